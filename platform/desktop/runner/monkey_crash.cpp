#include "runner/monkey_crash.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "runner/monkey.h"

namespace desktop {
namespace {

// Kept up to date as the run goes, read by the handlers below, which may only write (no
// allocation, no stdio).
volatile uint64_t g_seed = 0;
volatile int64_t g_event = -1;
volatile int g_launch = 0;

void writeText(const char* text) {
  [[maybe_unused]] const ssize_t written = write(2, text, std::strlen(text));
}

void writeNumber(uint64_t n) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0 && count < 24);
  char out[24];
  for (int k = 0; k < count; ++k) out[k] = digits[count - 1 - k];
  [[maybe_unused]] const ssize_t written = write(2, out, static_cast<size_t>(count));
}

// The monkey's last words: the seed, the event and the launch that were under way.
void sayWhereItDied() {
  if (g_event < 0) return;
  writeText("monkey: seed ");
  writeNumber(g_seed);
  writeText(": CRASH during event ");
  writeNumber(static_cast<uint64_t>(g_event));
  writeText(" (launch ");
  writeNumber(static_cast<uint64_t>(g_launch));
  writeText("); --script-out holds that launch up to it\n");
}

void onFatalSignal(int number) {
  sayWhereItDied();
  ::signal(number, SIG_DFL);
  raise(number);
}

}  // namespace
}  // namespace desktop

// Given by the sanitizer runtimes when they are linked in; called after their report.
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace desktop {

void installMonkeyCrashReport(uint64_t seed) {
  g_seed = seed;
  g_event = -1;
  if (&__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(sayWhereItDied);
  for (int number : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) ::signal(number, onFatalSignal);
}

void noteMonkeyEvent(int64_t event, int launch) {
  g_launch = launch;
  g_event = event;
}

}  // namespace desktop

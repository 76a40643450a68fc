#include "background_thread.h"

#if defined(__linux__)
#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace stage {
namespace {

// Android's THREAD_PRIORITY_BACKGROUND: below the frame thread, above what may wait for ever.
constexpr int kBackgroundNice = 10;

}  // namespace

void becomeBackgroundThread(const char* name) {
#if defined(__linux__)
  // On Linux (and Android) a nice value set for a thread id applies to that thread alone.
  char shortName[16] = {};
  for (int i = 0; i < 15 && name[i] != '\0'; ++i) shortName[i] = name[i];
  pthread_setname_np(pthread_self(), shortName);
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  (void)setpriority(PRIO_PROCESS, tid, kBackgroundNice);
#else
  (void)name;
#endif
}

}  // namespace stage

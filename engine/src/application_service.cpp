/*
 * Opens URLs and ends the program, each through a handler that can be replaced. openUrl filters
 * the URL and passes it to the current handler, which by default spawns xdg-open as a child
 * process. end runs the stop-loop hook and then the end handler, which by default exits the
 * process. Setting an empty handler restores the default, so both are called unchecked, while the
 * hook may be empty.
 */
#include "stage/application_service.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include "stage/log.h"

namespace stage {
namespace {

bool hasControlChar(const std::string& text) {
  // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and pass for control characters
  // where char is signed.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

void defaultOpen(const std::string& url) {
  ApplicationService::openDesktopUrl(url);
}

void defaultEnd(int status) {
  std::exit(status);
}

// Waits for the child on a thread of its own so that it never lingers as a zombie.
void reapInBackground(pid_t pid) {
  try {
    std::thread([pid] {
      int status = 0;
      // A signal can interrupt the wait with EINTR; any other failure ends the loop.
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error& e) {
    logf("app", "cannot start a thread to reap URL opener %d: %s", static_cast<int>(pid), e.what());
  }
}

}  // namespace

ApplicationService::ApplicationService() : urlHandler_(defaultOpen), endHandler_(defaultEnd) {}

void ApplicationService::openUrl(const std::string& url) {
  if (url.empty()) {
    log("app", "refusing to open an empty URL");
    return;
  }
  if (hasControlChar(url)) {
    log("app", "refusing to open a URL holding control characters");
    return;
  }
  urlHandler_(url);
}

void ApplicationService::end() {
  // The hook has to run first, since the default end handler calls std::exit and doesn't return.
  if (stopLoopHook_) stopLoopHook_();
  endHandler_(0);
}

void ApplicationService::setUrlHandler(UrlHandler handler) {
  urlHandler_ = handler ? std::move(handler) : UrlHandler(defaultOpen);
}

void ApplicationService::setEndHandler(EndHandler handler) {
  endHandler_ = handler ? std::move(handler) : EndHandler(defaultEnd);
}

void ApplicationService::setStopLoopHook(std::function<void()> hook) {
  stopLoopHook_ = std::move(hook);
}

bool ApplicationService::openDesktopUrl(const std::string& url, std::string* error) {
  // xdg-open would take a leading '-' for an option. openUrl lets such a URL through, so the check
  // belongs here.
  if (url.empty() || url[0] == '-' || hasControlChar(url)) {
    log("app", "not handing xdg-open an empty URL, one starting with '-' or control characters");
    if (error)
      *error = "not an URL to hand xdg-open: empty, starting with '-' or control characters";
    return false;
  }
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};

  // The opener starts with default signal handling and nothing blocked, whatever the game set.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  sigemptyset(&signals);
  // exec resets caught signals by itself but leaves ignored ones ignored, so these two are reset
  // explicitly.
  sigaddset(&signals, SIGPIPE);
  sigaddset(&signals, SIGCHLD);
  posix_spawnattr_setsigdefault(&attr, &signals);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = 0;
  // Returns the error number instead of setting errno. Success means that the opener started, not
  // that it opened the URL.
  const int failure = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (failure != 0) {
    logf("app", "cannot start xdg-open: %s", std::strerror(failure));
    if (error) *error = std::string("cannot start xdg-open: ") + std::strerror(failure);
    return false;
  }
  reapInBackground(pid);
  return true;
}

}  // namespace stage

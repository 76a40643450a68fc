/*
 * Holds the process-wide strict flag and the content error handler. A report is logged first; in
 * strict mode it then goes to the handler, or aborts the process if none is set.
 */
#include "stage/diagnostics.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "stage/log.h"

namespace stage {
namespace {

std::atomic<bool> g_strict{false};

std::mutex& handlerMutex() {
  static std::mutex m;
  return m;
}

ContentErrorHandler& currentHandler() {
  static ContentErrorHandler handler;
  return handler;
}

}  // namespace

void setStrictMode(bool on) {
  g_strict = on;
}
bool strictMode() {
  return g_strict;
}

ContentErrorHandler setContentErrorHandler(ContentErrorHandler handler) {
  std::lock_guard<std::mutex> lock(handlerMutex());
  ContentErrorHandler previous = std::move(currentHandler());
  currentHandler() = std::move(handler);
  return previous;
}

void reportContentError(const std::string& message) {
  log("content", message);
  if (!g_strict) return;
  ContentErrorHandler handler;
  {
    std::lock_guard<std::mutex> lock(handlerMutex());
    // Called from a copy after the lock is released, so a handler may itself call
    // setContentErrorHandler without deadlock.
    handler = currentHandler();
  }
  if (handler) {
    handler(message);
    return;
  }
  std::fprintf(stderr, "strict mode: %s\n", message.c_str());
  std::abort();
}

}  // namespace stage

/*
 * Passes tagged text to one process-wide sink, with a mutex covering both its use and its
 * replacement. While no sink is set, messages are dropped.
 */
#include "stage/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace stage {
namespace {

std::mutex& logMutex() {
  static std::mutex m;
  return m;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logMutex());
  LogSink previous = std::move(currentSink());
  currentSink() = std::move(sink);
  return previous;
}

LogSink stderrLogSink() {
  return [](const std::string& tag, const std::string& text) {
    std::fprintf(stderr, "[%s] %s\n", tag.c_str(), text.c_str());
  };
}

// The sink runs with the mutex held, so it must not call log or setLogSink itself: the mutex is
// not recursive.
void log(const std::string& tag, const std::string& text) {
  std::lock_guard<std::mutex> lock(logMutex());
  if (currentSink()) currentSink()(tag, text);
}

void logf(const char* tag, const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // Text beyond 4095 characters is cut off.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  log(tag, buffer);
}

}  // namespace stage

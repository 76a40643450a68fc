// The engine's debug log: free-form lines under a tag. Lines carry no behaviour.
// Thread-safe: the bridge logs from the Java side's threads.
#pragma once

#include <functional>
#include <string>

namespace stage {

// Receives every log line. Called under the log's lock, from whatever thread logged.
using LogSink = std::function<void(const std::string& tag, const std::string& text)>;

// Replaces the sink; an empty function discards lines (the default). Returns the previous sink.
LogSink setLogSink(LogSink sink);
// A sink writing "[tag] text" lines to standard error.
LogSink stderrLogSink();

void log(const std::string& tag, const std::string& text);
// printf-style; the text is cut at 4 KiB.
void logf(const char* tag, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace stage

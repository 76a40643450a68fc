// The trace of a run: one event per thing the game did, as JSON Lines.
//
// Every event carries "t" (simulated seconds since the launch), "f" (frame number) and "ev",
// then its own members in the order they were added. Numbers are written so that the same run
// always gives the same bytes: "t" with exactly 3 decimals, other fractional values rounded to
// 3 decimals with trailing zeros (and a trailing point) removed, integers as integers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace desktop {

// A member that is already JSON text (an object built elsewhere).
struct RawJson {
  std::string text;
};

using TraceValue = std::variant<std::nullptr_t, bool, int64_t, double, std::string, RawJson>;

struct TraceEvent {
  double t = 0.0;
  uint64_t f = 0;
  std::string ev;
  std::vector<std::pair<std::string, TraceValue>> members;

  // The member named `key`, or null.
  const TraceValue* member(const std::string& key) const;
};

// "%.3f", with -0.000 written as 0.000.
std::string formatTime(double seconds);
// Rounded to 3 decimals, trailing zeros trimmed: 480, 0.5, -12.125. Non-finite values give "null".
std::string formatNumber(double value);
// Appends `text` as a JSON string literal. Valid UTF-8 passes through; control characters, '"'
// and '\' are escaped; a byte that is not part of valid UTF-8 becomes U+FFFD.
void appendJsonString(std::string& out, const std::string& text);
// The event as one JSON object, without a line end.
std::string formatEvent(const TraceEvent& event);

// Where events go.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void write(const TraceEvent& event) = 0;
  // The run is over (also called just before the process exits on a content error).
  virtual void finish() {}
  // An event could not be written: the trace is incomplete, and the run may as well stop.
  virtual bool failed() const { return false; }
};

// One line per event to a stream, flushed after each line. Every write and flush is checked:
// after the first that fails nothing more is written, and failed() says so.
class JsonLinesSink : public TraceSink {
 public:
  // Does not take ownership of `stream`.
  explicit JsonLinesSink(std::FILE* stream) : stream_(stream) {}
  void write(const TraceEvent& event) override;
  void finish() override;
  bool failed() const override { return error_ != 0; }
  // The errno of the first write or flush that failed (EIO when the stream did not set one),
  // or 0.
  int error() const { return error_; }

 private:
  void check(bool ok);

  std::FILE* stream_;
  int error_ = 0;
};

// Keeps every event, for tests and the demo.
class MemorySink : public TraceSink {
 public:
  void write(const TraceEvent& event) override { events_.push_back(event); }
  const std::vector<TraceEvent>& events() const { return events_; }
  std::vector<std::string> lines() const;

 private:
  std::vector<TraceEvent> events_;
};

// Hands each event to several sinks in turn.
class FanOutSink : public TraceSink {
 public:
  void add(TraceSink* sink) { sinks_.push_back(sink); }
  void write(const TraceEvent& event) override;
  void finish() override;
  bool failed() const override;

 private:
  std::vector<TraceSink*> sinks_;
};

// The run's trace: stamps events with the simulated clock and hands them to the sink. Game code
// may log from other threads, so writes are serialised. Once closed, events are dropped.
class Trace {
 public:
  explicit Trace(TraceSink& sink) : sink_(sink) {}

  // Starts an event stamped with the scene runner's clock and frame counter.
  TraceEvent event(const std::string& ev) const;
  void write(const TraceEvent& event);
  // Writes nothing more; tells the sink the run is over. Safe to call twice.
  void close();
  bool closed() const;

 private:
  TraceSink& sink_;
  mutable std::mutex mutex_;
  bool closed_ = false;
};

}  // namespace desktop

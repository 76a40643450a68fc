/*
 * Turns trace events into JSON text and carries them to their sinks. Trace stamps an event with
 * the scene runner's clock and frame, then hands it under a lock to its sink, which may print it,
 * keep it or pass it on to others. A printed line is built as one string first, with strings
 * escaped and doubles put through fixed three-decimal formatting. Closing a Trace finishes its
 * sink once, and later events are dropped.
 */
#include "runner/trace.h"

#include <cerrno>
#include <cmath>

#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace desktop {
namespace {

// Length of the valid UTF-8 sequence starting at text[i], or 0 when there is none.
size_t utf8SequenceLength(const std::string& text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  size_t length = 0;
  unsigned char low = 0x80, high = 0xbf;  // allowed range of the second byte
  if (c < 0x80) return 1;
  // 0xc0 and 0xc1 could only start overlong forms of ASCII, and 0x80 to 0xbf are continuation
  // bytes, so they end in the last branch.
  if (c >= 0xc2 && c <= 0xdf) {
    length = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    length = 3;
    // A smaller second byte would encode a value below U+0800, which has a shorter form.
    if (c == 0xe0) low = 0xa0;
    if (c == 0xed) high = 0x9f;  // no surrogates
  } else if (c >= 0xf0 && c <= 0xf4) {
    length = 4;
    if (c == 0xf0) low = 0x90;
    // f4 90 would already be past U+10FFFF, the last code point.
    if (c == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  // Must come before the continuation bytes are read: a sequence cut off by the end of the text
  // counts as invalid.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (size_t k = 2; k < length; ++k) {
    if (byte(i + k) < 0x80 || byte(i + k) > 0xbf) return 0;
  }
  return length;
}

void appendValue(std::string& out, const TraceValue& value) {
  if (std::holds_alternative<std::nullptr_t>(value)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value)) {
    out += *b ? "true" : "false";
  } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
    out += std::to_string(*i);
  } else if (const double* d = std::get_if<double>(&value)) {
    out += formatNumber(*d);
  } else if (const std::string* s = std::get_if<std::string>(&value)) {
    appendJsonString(out, *s);
  } else {
    out += std::get<RawJson>(value).text;
  }
}

}  // namespace

// When a key was added twice the first one wins. The pointer is into `members`, so adding another
// member may invalidate it.
const TraceValue* TraceEvent::member(const std::string& key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

std::string formatTime(double seconds) {
  if (!std::isfinite(seconds)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", seconds);
  std::string text = buffer;
  if (text == "-0.000") text = "0.000";
  return text;
}

std::string formatNumber(double value) {
  if (!std::isfinite(value)) return "null";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.3f", value);
  std::string text = buffer;
  while (text.back() == '0') text.pop_back();
  // The point stops the loop above, so 480.000 shrinks to "480." and then "480", keeping its own
  // zero.
  if (text.back() == '.') text.pop_back();
  // -0.0004 prints as "-0.000" and is trimmed to "-0".
  if (text == "-0") text = "0";
  return text;
}

void appendJsonString(std::string& out, const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = utf8SequenceLength(text, i);
    // Just one byte is replaced before scanning resumes, so a text ending in the cut-off pair e2
    // 82 gives two replacement characters.
    if (length == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    if (length > 1) {
      out.append(text, i, length);
      i += length;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
}

std::string formatEvent(const TraceEvent& event) {
  std::string out =
      "{\"t\":" + formatTime(event.t) + ",\"f\":" + std::to_string(event.f) + ",\"ev\":";
  appendJsonString(out, event.ev);
  for (const auto& [key, value] : event.members) {
    out += ',';
    appendJsonString(out, key);
    out += ':';
    appendValue(out, value);
  }
  out += '}';
  return out;
}

void JsonLinesSink::check(bool ok) {
  // The first error is kept. EIO stands in for an unset errno, since 0 would leave failed() false.
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void JsonLinesSink::write(const TraceEvent& event) {
  if (failed()) return;
  const std::string line = formatEvent(event) + "\n";
  // A successful call need not reset errno, so a stale value could otherwise be reported as the
  // cause.
  errno = 0;
  check(std::fwrite(line.data(), 1, line.size(), stream_) == line.size());
  if (!failed()) check(std::fflush(stream_) == 0);
}

void JsonLinesSink::finish() {
  if (failed()) return;
  errno = 0;
  check(std::fflush(stream_) == 0);
}

std::vector<std::string> MemorySink::lines() const {
  std::vector<std::string> out;
  out.reserve(events_.size());
  for (const TraceEvent& event : events_) out.push_back(formatEvent(event));
  return out;
}

void FanOutSink::write(const TraceEvent& event) {
  // A sink that has failed does not keep the event from the ones after it.
  for (TraceSink* sink : sinks_) sink->write(event);
}

void FanOutSink::finish() {
  for (TraceSink* sink : sinks_) sink->finish();
}

bool FanOutSink::failed() const {
  for (const TraceSink* sink : sinks_) {
    if (sink->failed()) return true;
  }
  return false;
}

TraceEvent Trace::event(const std::string& ev) const {
  TraceEvent event;
  const stage::SceneRunner& runner = stage::runner();
  event.t = runner.time();
  event.f = runner.frameCount();
  event.ev = ev;
  return event;
}

void Trace::write(const TraceEvent& event) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The sink runs with the mutex held, so it must not call back into this Trace.
  if (!closed_) sink_.write(event);
}

void Trace::close() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  // Set under the same lock as the finish call, so no write can reach the sink after it.
  closed_ = true;
  sink_.finish();
}

bool Trace::closed() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return closed_;
}

}  // namespace desktop

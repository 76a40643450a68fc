/*
 * Decides whether a recorded run satisfies a list of expected events and explains the first
 * mismatch it meets. The expect text is parsed completely, then every trace line, and only then
 * are the entries walked in order over the events with a position that moves forward only.
 * Forbidden patterns wait in a list until the next positive match, or the end of the trace, fixes
 * the stretch they cover. The exit status is compared last, or added to an earlier failure's
 * report.
 */
#include "runner/expect.h"

#include <jansson.h>

#include <cmath>
#include <memory>

namespace desktop {
namespace {

struct JsonRelease {
  void operator()(json_t* json) const { json_decref(json); }
};
using JsonPtr = std::unique_ptr<json_t, JsonRelease>;

// Candidates listed when an entry finds no match.
constexpr size_t kMaxCandidates = 8;

struct Entry {
  int line = 0;
  bool none = false;
  std::string text;  // the JSON as written
  JsonPtr pattern;
};

// Compares two values recursively. Numbers go first and are compared as doubles, since jansson
// gives integers and reals different types and the type check below would make 1 differ from 1.0.
// Keys are unique within an object, so equal sizes plus every key of `a` found equal in `b` is
// enough.
bool sameJson(const json_t* a, const json_t* b) {
  if (json_is_number(a) && json_is_number(b)) return json_number_value(a) == json_number_value(b);
  if (json_typeof(a) != json_typeof(b)) return false;
  if (json_is_object(a)) {
    if (json_object_size(a) != json_object_size(b)) return false;
    const char* key;
    const json_t* value;
    json_object_foreach(const_cast<json_t*>(a), key, value) {
      const json_t* other = json_object_get(b, key);
      if (other == nullptr || !sameJson(value, other)) return false;
    }
    return true;
  }
  if (json_is_array(a)) {
    if (json_array_size(a) != json_array_size(b)) return false;
    for (size_t i = 0; i < json_array_size(a); ++i) {
      if (!sameJson(json_array_get(a, i), json_array_get(b, i))) return false;
    }
    return true;
  }
  return json_equal(a, b) != 0;  // strings, true, false, null
}

// Only the pattern's members are looked up, so extra members of the event are ignored and the
// pattern {} matches every event. The subset rule and the time tolerance hold at the top level
// alone: nested objects must be equal member for member.
bool matches(const json_t* pattern, const json_t* event) {
  const char* key;
  const json_t* want;
  json_object_foreach(const_cast<json_t*>(pattern), key, want) {
    const json_t* have = json_object_get(event, key);
    if (have == nullptr) return false;
    if (std::string(key) == "t" && json_is_number(want) && json_is_number(have)) {
      // The tiny extra absorbs binary rounding: 1.05 - 1.0 comes out slightly above 0.05 and would
      // otherwise miss the limit.
      if (std::fabs(json_number_value(want) - json_number_value(have)) > kTimeTolerance + 1e-9) {
        return false;
      }
    } else if (!sameJson(want, have)) {
      return false;
    }
  }
  return true;
}

JsonPtr parseObject(const std::string& text, std::string& error) {
  json_error_t failure;
  JsonPtr json(json_loadb(text.data(), text.size(), 0, &failure));
  if (json == nullptr) {
    error = std::string("not JSON: ") + failure.text;
    return nullptr;
  }
  if (!json_is_object(json.get())) {
    error = "not a JSON object";
    return nullptr;
  }
  return json;
}

// Dropping "\r" as well lets files with Windows line ends parse.
std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

std::string evOf(const json_t* event) {
  const json_t* ev = json_object_get(event, "ev");
  return json_is_string(ev) ? json_string_value(ev) : "";
}

}  // namespace

ExpectResult checkExpectations(const std::vector<std::string>& traceLines,
                               std::optional<int> status, const std::string& expectText,
                               const std::string& expectName) {
  ExpectResult result;
  int wantStatus = 0;
  bool expectParsed = false;
  // A wrong exit status is told along with whatever else failed: it often explains it.
  const auto failWith = [&](const std::string& report) {
    result.ok = false;
    result.report = report;
    // Before the whole expect file is read, wantStatus may still be the default 0, so a syntax
    // error there says nothing about the status.
    if (expectParsed && status && *status != wantStatus) {
      if (!result.report.empty()) result.report += "\n";
      result.report += expectName + ": the run ended with status " + std::to_string(*status) +
                       ", expected " + std::to_string(wantStatus);
    }
    return result;
  };

  // The expect file.
  std::vector<Entry> entries;
  size_t begin = 0;
  // `number` counts blank and comment lines too, so reports give the file's real line. The last
  // line needs no newline: `end` becomes the text's size, `begin` goes one past it and the loop
  // stops.
  for (int number = 1; begin <= expectText.size(); ++number) {
    size_t end = expectText.find('\n', begin);
    if (end == std::string::npos) end = expectText.size();
    const std::string line = trim(expectText.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    const std::string where = expectName + ":" + std::to_string(number) + ": ";
    if (line.rfind("status", 0) == 0 && (line.size() == 6 || line[6] == ' ' || line[6] == '\t')) {
      const std::string value = trim(line.substr(6));
      // Digits only and at most three of them, so std::stoi below can neither throw nor overflow.
      // If there are several status lines, the last one counts.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
          value.size() > 3) {
        return failWith(where + "status needs a number");
      }
      wantStatus = std::stoi(value);
      continue;
    }
    Entry entry;
    entry.line = number;
    entry.text = line;
    if (line.rfind("none", 0) == 0 && line.size() > 4 && (line[4] == ' ' || line[4] == '\t')) {
      entry.none = true;
      entry.text = trim(line.substr(5));
    }
    std::string error;
    entry.pattern = parseObject(entry.text, error);
    if (!entry.pattern) return failWith(where + error);
    entries.push_back(std::move(entry));
  }

  expectParsed = true;

  // The trace.
  std::vector<JsonPtr> events;
  for (size_t i = 0; i < traceLines.size(); ++i) {
    std::string error;
    JsonPtr event = parseObject(traceLines[i], error);
    // Stopping at the first bad line keeps events[i] and traceLines[i] the same event, which the
    // reports rely on.
    if (!event) return failWith("trace line " + std::to_string(i + 1) + ": " + error);
    events.push_back(std::move(event));
  }

  size_t from = 0;       // the first event after the previous match
  int previousLine = 0;  // the expect line of the previous match
  std::vector<const Entry*> nones;
  const auto checkNones = [&](size_t to) -> std::string {
    // Looks at the events from `from` up to but not including `to`, so it must run before `from`
    // moves on.
    for (const Entry* none : nones) {
      for (size_t i = from; i < to; ++i) {
        if (matches(none->pattern.get(), events[i].get())) {
          return expectName + ":" + std::to_string(none->line) + ": trace line " +
                 std::to_string(i + 1) + " matches none " + none->text + "\n  " + traceLines[i];
        }
      }
    }
    nones.clear();
    return "";
  };

  for (const Entry& entry : entries) {
    if (entry.none) {
      nones.push_back(&entry);
      continue;
    }
    size_t found = from;
    while (found < events.size() && !matches(entry.pattern.get(), events[found].get())) ++found;
    if (found == events.size()) {
      std::string report = expectName + ":" + std::to_string(entry.line) +
                           ": no trace event matches " + entry.text + "\n  searched trace lines " +
                           std::to_string(from + 1) + " to " + std::to_string(events.size());
      if (previousLine > 0) {
        report += " (after the match of line " + std::to_string(previousLine) + ")";
      }
      const std::string ev = evOf(entry.pattern.get());
      size_t listed = 0;
      for (size_t i = from; i < events.size() && listed < kMaxCandidates; ++i) {
        // Lists only events of the pattern's own kind; a pattern without a string "ev" lists
        // whatever comes next.
        if (!ev.empty() && evOf(events[i].get()) != ev) continue;
        report += "\n  trace line " + std::to_string(i + 1) + ": " + traceLines[i];
        ++listed;
      }
      return failWith(report);
    }
    const std::string violated = checkNones(found);
    if (!violated.empty()) return failWith(violated);
    // With `from` 0 and a match at index 2, the pending none entries were checked against events 0
    // and 1, and the next search starts at 3. One event thus never satisfies two entries.
    from = found + 1;
    previousLine = entry.line;
  }
  const std::string violated = checkNones(events.size());
  if (!violated.empty()) return failWith(violated);

  // The empty text leaves the status message as the whole report.
  if (status && *status != wantStatus) return failWith("");
  result.ok = true;
  return result;
}

}  // namespace desktop

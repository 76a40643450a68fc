/*
 * Compares a trace with an expect file, one line at a time, and builds the failure report. The
 * constructor parses the whole expect file into entries, and advance() then picks the next event
 * to find along with the none entries standing before it. Each fed line either matches that
 * target, which settles those nones and moves on, or is tested against the nones and perhaps kept
 * as a candidate for the report. Failures are stored as they are met, and finish() picks which one
 * to tell.
 */
#include "runner/expect.h"

#include <jansson.h>

#include <cmath>
#include <memory>

namespace desktop {
namespace {

// Gives back the reference json_loadb() returned, so a parsed value is freed on every return path.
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

// Compares whole values, unlike matches(): a nested object with an extra member is different.
// Numbers come first because the library gives 1 and 1.0 different types, which the type test
// would reject.
bool sameJson(const json_t* a, const json_t* b) {
  if (json_is_number(a) && json_is_number(b)) return json_number_value(a) == json_number_value(b);
  if (json_typeof(a) != json_typeof(b)) return false;
  if (json_is_object(a)) {
    // With equal sizes, finding each key of `a` in `b` is enough to show that neither has a key
    // the other lacks.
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

// Walks the pattern's members only, so extra members of the event are ignored and the pattern {}
// matches every event.
bool matches(const json_t* pattern, const json_t* event) {
  const char* key;
  const json_t* want;
  json_object_foreach(const_cast<json_t*>(pattern), key, want) {
    const json_t* have = json_object_get(event, key);
    if (have == nullptr) return false;
    if (std::string(key) == "t" && json_is_number(want) && json_is_number(have)) {
      // The small extra absorbs rounding: 1.05 - 1.0 comes out slightly above 0.05 in binary and
      // would otherwise miss the tolerance it exactly meets.
      if (std::fabs(json_number_value(want) - json_number_value(have)) > kTimeTolerance + 1e-9) {
        return false;
      }
    } else if (!sameJson(want, have)) {
      return false;
    }
  }
  return true;
}

// Returns null with `error` set when the text does not parse or is something other than an object,
// such as an array. Text after the object is a parse error too.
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

// Taking off "\r" lets expect files with Windows line ends read the same as others.
std::string trim(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  const size_t end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

// Gives "" when the member is missing or not a string; feed() takes that, in a pattern, as no
// limit on the candidates.
std::string evOf(const json_t* event) {
  const json_t* ev = json_object_get(event, "ev");
  return json_is_string(ev) ? json_string_value(ev) : "";
}

}  // namespace

class ExpectMatcher::State {
 public:
  State(const std::string& expectText, const std::string& expectName);
  void feed(const std::string& traceLine);
  ExpectResult finish(std::optional<int> status) const;

 private:
  // A none entry held until the next entry matches, with its first violation.
  struct Pending {
    // Points into `entries_`, as `target_` does. That holds because the vector stops growing
    // before the first advance().
    const Entry* entry = nullptr;
    size_t line = 0;  // the trace line that matches it; 0 = none yet
    std::string text;
  };

  // Takes the entries after the last one matched: the nones up to the next entry to find.
  void advance();
  // `report`, with the wrong exit status told along with it: it often explains the rest.
  ExpectResult failWith(const std::string& report, std::optional<int> status) const;
  std::string where(int line) const { return name_ + ":" + std::to_string(line) + ": "; }
  std::string violation(const Pending& none) const {
    return where(none.entry->line) + "trace line " + std::to_string(none.line) + " matches none " +
           none.entry->text + "\n  " + none.text;
  }

  std::string name_;
  std::vector<Entry> entries_;
  int wantStatus_ = 0;
  std::string expectError_;  // what is wrong with the expect file

  size_t next_ = 0;                // the first entry not yet taken by advance()
  const Entry* target_ = nullptr;  // the entry being looked for; null after the last
  std::vector<Pending> nones_;     // the nones before it
  std::vector<std::pair<size_t, std::string>> candidates_;  // lines shown when it is not found
  size_t lines_ = 0;                                        // trace lines fed
  size_t from_ = 1;       // the first trace line after the previous match
  int previousLine_ = 0;  // the expect line of the previous match
  std::string badLine_;   // the first trace line that is not a JSON object, as reported
  std::string verdict_;   // a failure of the matching that nothing later can change
};

ExpectMatcher::State::State(const std::string& expectText, const std::string& expectName)
    : name_(expectName) {
  size_t begin = 0;
  // The `<=` takes in a last line without a line end. For "a\n", of size 2, the passes begin at 0
  // and 2, the second being blank, and the next begin, 3, ends the loop. Skipped lines still raise
  // `number`, so reports give real line numbers.
  for (int number = 1; begin <= expectText.size(); ++number) {
    size_t end = expectText.find('\n', begin);
    if (end == std::string::npos) end = expectText.size();
    const std::string line = trim(expectText.substr(begin, end - begin));
    begin = end + 1;
    if (line.empty() || line[0] == '#') continue;
    // The character after the word is checked so that only the whole word counts: "status2" falls
    // through and is reported as not JSON.
    if (line.rfind("status", 0) == 0 && (line.size() == 6 || line[6] == ' ' || line[6] == '\t')) {
      const std::string value = trim(line.substr(6));
      // Digits only and at most three of them, so std::stoi() below can neither throw nor
      // overflow.
      if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
          value.size() > 3) {
        expectError_ = where(number) + "status needs a number";
        return;
      }
      wantStatus_ = std::stoi(value);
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
    if (!entry.pattern) {
      expectError_ = where(number) + error;
      return;
    }
    entries_.push_back(std::move(entry));
  }
  // Reached only when the whole file parsed. After an error there is no target, and feed() and
  // finish() look at `expectError_` first.
  advance();
}

// Clears what belonged to the previous target, then takes entries up to and including the next one
// to find. For none A, B, none C, the first call holds A with target B; the second holds C with no
// target, so C applies to the end of the trace.
void ExpectMatcher::State::advance() {
  nones_.clear();
  candidates_.clear();
  target_ = nullptr;
  while (next_ < entries_.size() && target_ == nullptr) {
    const Entry& entry = entries_[next_++];
    if (entry.none) {
      nones_.push_back(Pending{&entry, 0, ""});
    } else {
      target_ = &entry;
    }
  }
}

void ExpectMatcher::State::feed(const std::string& traceLine) {
  // Counted before any early return, so the number is the line's place among those fed, starting
  // at 1.
  const size_t line = ++lines_;
  // A trace line that is not an object fails the check wherever it stands.
  if (!expectError_.empty() || !badLine_.empty()) return;
  std::string error;
  const JsonPtr event = parseObject(traceLine, error);
  if (!event) {
    badLine_ = "trace line " + std::to_string(line) + ": " + error;
    return;
  }
  // Comes after the parse so that a malformed line is still noticed once the matching has failed.
  if (!verdict_.empty()) return;

  // The target is tried before the nones, so an event that fits both counts as the match and not
  // as a violation.
  if (target_ != nullptr && matches(target_->pattern.get(), event.get())) {
    // A none is judged only now, when the stretch it covers is known to have ended. The first
    // violated one in file order becomes the verdict.
    for (const Pending& none : nones_) {
      if (none.line == 0) continue;
      verdict_ = violation(none);
      return;
    }
    from_ = line + 1;
    // Must be read before advance(), which replaces the target.
    previousLine_ = target_->line;
    advance();
    return;
  }
  for (Pending& none : nones_) {
    // Only the first violation is kept, which bounds the memory used and gives the report the
    // earliest line.
    if (none.line == 0 && matches(none.entry->pattern.get(), event.get())) {
      none.line = line;
      none.text = traceLine;
    }
  }
  if (target_ != nullptr && candidates_.size() < kMaxCandidates) {
    // Near misses: events of the same kind as the target that differ in some other member, usually
    // the quickest clue to what went wrong.
    const std::string ev = evOf(target_->pattern.get());
    if (ev.empty() || evOf(event.get()) == ev) candidates_.emplace_back(line, traceLine);
  }
}

ExpectResult ExpectMatcher::State::failWith(const std::string& report,
                                            std::optional<int> status) const {
  ExpectResult result;
  result.report = report;
  // After an expect file error the wanted status may not have been read yet, so a difference would
  // mean nothing.
  if (expectError_.empty() && status && *status != wantStatus_) {
    if (!result.report.empty()) result.report += "\n";
    result.report += name_ + ": the run ended with status " + std::to_string(*status) +
                     ", expected " + std::to_string(wantStatus_);
  }
  return result;
}

// Goes from the cause to its effects: a broken expect file, then a broken trace line, then a
// violated none, then an entry not found. Nones after the last match are judged last, as only the
// end of the trace closes their stretch.
ExpectResult ExpectMatcher::State::finish(std::optional<int> status) const {
  if (!expectError_.empty()) return failWith(expectError_, status);
  if (!badLine_.empty()) return failWith(badLine_, status);
  if (!verdict_.empty()) return failWith(verdict_, status);
  if (target_ != nullptr) {
    std::string report = where(target_->line) + "no trace event matches " + target_->text +
                         "\n  searched trace lines " + std::to_string(from_) + " to " +
                         std::to_string(lines_);
    if (previousLine_ > 0) {
      report += " (after the match of line " + std::to_string(previousLine_) + ")";
    }
    for (const auto& [line, text] : candidates_) {
      report += "\n  trace line " + std::to_string(line) + ": " + text;
    }
    return failWith(report, status);
  }
  for (const Pending& none : nones_) {
    if (none.line != 0) return failWith(violation(none), status);
  }
  // Everything matched, so the report holds the status line alone.
  if (status && *status != wantStatus_) return failWith("", status);
  ExpectResult result;
  result.ok = true;
  return result;
}

ExpectMatcher::ExpectMatcher(const std::string& expectText, const std::string& expectName)
    : state_(std::make_unique<State>(expectText, expectName)) {}

// Defined here, where State is complete: the header only declares it, and unique_ptr needs the
// full type to delete it.
ExpectMatcher::~ExpectMatcher() = default;

void ExpectMatcher::feed(const std::string& traceLine) {
  state_->feed(traceLine);
}

ExpectResult ExpectMatcher::finish(std::optional<int> status) {
  return state_->finish(status);
}

ExpectResult checkExpectations(const std::vector<std::string>& traceLines,
                               std::optional<int> status, const std::string& expectText,
                               const std::string& expectName) {
  ExpectMatcher matcher(expectText, expectName);
  for (const std::string& line : traceLines) matcher.feed(line);
  return matcher.finish(status);
}

}  // namespace desktop

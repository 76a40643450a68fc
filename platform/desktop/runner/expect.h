// Checking a trace against an expect file: the events a scenario must produce, in order.
//
// An expect file holds one entry a line; blank lines and lines starting with '#' are skipped.
//   {"ev":"scene","name":"Policy"}   an event whose members all equal these (others may differ)
//   none {"ev":"bridge_out"}         no event like this between the previous entry's match and
//                                    the next one's (or the end of the trace, after the last)
//   status 2                         the run must end with this status (default 0)
// Entries are matched greedily: each to the first matching event after the previous entry's
// match; other events in between are allowed. "t" matches within kTimeTolerance; every other
// member must be equal (numbers by value: 1 equals 1.0).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

inline constexpr double kTimeTolerance = 0.05;

struct ExpectResult {
  bool ok = false;
  // Why the check failed (several lines), or "" when it passed.
  std::string report;
};

// Matches a trace against an expect file as the trace's lines come, so memory stays flat
// however long the trace: of the trace it keeps only the few lines a failure report quotes.
class ExpectMatcher {
 public:
  // Reads the expect file's text; `expectName` names the file in the report.
  ExpectMatcher(const std::string& expectText, const std::string& expectName);
  ~ExpectMatcher();
  ExpectMatcher(const ExpectMatcher&) = delete;
  ExpectMatcher& operator=(const ExpectMatcher&) = delete;

  // The trace's next line: one JSON object, as a run writes it (without the line end).
  void feed(const std::string& traceLine);
  // The trace has ended, and the run with `status`; without one (a trace read from a file) the
  // expect file's status line is not checked.
  ExpectResult finish(std::optional<int> status);

 private:
  class State;
  std::unique_ptr<State> state_;
};

// Checks `traceLines` and the run's exit status against the expect file's text (an
// ExpectMatcher fed every line).
ExpectResult checkExpectations(const std::vector<std::string>& traceLines,
                               std::optional<int> status, const std::string& expectText,
                               const std::string& expectName);

}  // namespace desktop

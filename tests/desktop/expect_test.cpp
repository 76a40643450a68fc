// The expect matcher: which traces an expect file accepts, and what it says when it does not.
#include "runner/expect.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kTrace = {
    R"({"t":0.000,"f":0,"ev":"setting","key":"isAdLoaded","value":false})",
    R"({"t":0.000,"f":0,"ev":"bridge_out","json":"{\"calling_method_name\":\"loadAdMobBanner\"}"})",
    R"({"t":0.000,"f":0,"ev":"scene","name":"Policy"})",
    R"({"t":1.000,"f":30,"ev":"music","op":"volume","value":0.5})",
    R"({"t":1.033,"f":31,"ev":"setting","key":"adData","value":100})",
    R"({"t":1.033,"f":31,"ev":"settings","values":{"adData":100,"scaleY":true}})",
};

// A row with ok true leaves report empty, and the loop then asks for an entirely empty report. A
// status of nullopt stands for a trace read back with no run behind it, so a status line in the
// expect file has nothing to be compared with.
struct Case {
  const char* name;
  const char* expect;
  std::optional<int> status;
  bool ok;
  const char* report;  // a part of the report when it fails
};

const Case kCases[] = {
    {"members are a subset", R"({"ev":"scene","name":"Policy"})", 0, true, ""},
    {"every member must equal", R"({"ev":"scene","name":"Splash"})", 0, false,
     "x:1: no trace event matches {\"ev\":\"scene\",\"name\":\"Splash\"}"},
    {"a member the event lacks", R"({"ev":"scene","loop":true})", 0, false,
     "no trace event matches"},
    {"in order with others between",
     "{\"ev\":\"setting\",\"key\":\"isAdLoaded\"}\n{\"ev\":\"setting\",\"key\":\"adData\"}", 0,
     true, ""},
    {"out of order", "{\"ev\":\"setting\",\"key\":\"adData\"}\n{\"ev\":\"scene\"}", 0, false,
     "x:2: no trace event matches {\"ev\":\"scene\"}\n  searched trace lines 6 to 6 (after the "
     "match of line 1)"},
    {"one event matches one line only", "{\"ev\":\"scene\"}\n{\"ev\":\"scene\"}", 0, false,
     "x:2: no trace event matches"},
    {"t within the tolerance", R"({"ev":"music","t":1.049})", 0, true, ""},
    {"t beyond the tolerance", R"({"ev":"music","t":1.06})", 0, false, "no trace event matches"},
    {"other numbers exactly", R"({"ev":"music","value":0.501})", 0, false,
     "no trace event matches"},
    {"numbers by value", R"({"ev":"music","value":0.50,"f":30.0})", 0, true, ""},
    {"a number is not a string", R"({"ev":"setting","value":"100"})", 0, false,
     "no trace event matches"},
    {"false is not null", R"({"ev":"setting","value":null})", 0, false, "no trace event matches"},
    {"nested objects whole", R"({"ev":"settings","values":{"adData":100,"scaleY":true}})", 0, true,
     ""},
    {"nested objects not in part", R"({"ev":"settings","values":{"adData":100}})", 0, false,
     "no trace event matches"},
    {"none kept", "{\"ev\":\"scene\"}\nnone {\"ev\":\"bridge_out\"}\n{\"ev\":\"settings\"}", 0,
     true, ""},
    {"none broken", "none {\"ev\":\"setting\"}\n{\"ev\":\"bridge_out\"}", 0, false,
     "x:1: trace line 1 matches none {\"ev\":\"setting\"}\n  "
     "{\"t\":0.000,\"f\":0,\"ev\":\"setting\""},
    {"none after the last entry reaches the end", "{\"ev\":\"scene\"}\nnone {\"ev\":\"settings\"}",
     0, false, "x:2: trace line 6 matches none"},
    {"none of anything: the trace ends there", "{\"ev\":\"settings\"}\nnone {}", 0, true, ""},
    {"the status line", "status 2\n{\"ev\":\"scene\"}", 2, true, ""},
    {"a wrong status", "status 2\n{\"ev\":\"scene\"}", 0, false,
     "x: the run ended with status 0, expected 2"},
    {"status 0 by default", R"({"ev":"scene"})", 2, false,
     "the run ended with status 2, expected 0"},
    {"a wrong status is told with a missing event", "{\"ev\":\"exit\"}", 2, false,
     "x:1: no trace event matches {\"ev\":\"exit\"}\n  searched trace lines 1 to 6\n"
     "x: the run ended with status 2, expected 0"},
    {"no status to check for a trace file", "status 2\n{\"ev\":\"scene\"}", std::nullopt, true, ""},
    {"comments and blank lines", "# the boot scene\n\n   {\"ev\":\"scene\"}  \n", 0, true, ""},
    {"not JSON", "{\"ev\":\"scene\"", 0, false, "x:1: not JSON"},
    {"not an object", "[1]", 0, false, "x:1: not a JSON object"},
    {"a bad status", "status two", 0, false, "x:1: status needs a number"},
    {"an empty expect file accepts anything", "", 0, true, ""},
};

TEST(ExpectTest, MatchesTheWayExpectFilesRead) {
  for (const Case& c : kCases) {
    // The last argument is the name that report lines start with, which is why the rows expect
    // "x:1:" for an entry and plain "x:" for the status.
    const desktop::ExpectResult result =
        desktop::checkExpectations(kTrace, c.status, c.expect, "x");
    EXPECT_EQ(result.ok, c.ok) << c.name << "\n" << result.report;
    // An empty c.report is found at position 0 in whatever text there is, so this says nothing
    // about the passing rows; the check below covers those.
    EXPECT_NE(result.report.find(c.report), std::string::npos)
        << c.name << "\nreport: " << result.report;
    if (c.ok) {
      EXPECT_EQ(result.report, "") << c.name;
    }
  }
}

// Here the report is compared whole, so its layout and the missing newline at the end are fixed
// too.
TEST(ExpectTest, ListsTheEventsOfTheSameKindWhenNothingMatches) {
  const desktop::ExpectResult result =
      desktop::checkExpectations(kTrace, 0, R"({"ev":"setting","key":"scaleY"})", "x");
  ASSERT_FALSE(result.ok);
  const std::string expected =
      "x:1: no trace event matches {\"ev\":\"setting\",\"key\":\"scaleY\"}\n"
      "  searched trace lines 1 to 6\n"
      "  trace line 1: " +
      kTrace[0] + "\n  trace line 5: " + kTrace[4];
  EXPECT_EQ(result.report, expected);
}

TEST(ExpectTest, ATraceLineThatIsNotJsonFails) {
  const desktop::ExpectResult result =
      desktop::checkExpectations({R"({"ev":"scene"})", "garbage"}, 0, R"({"ev":"scene"})", "x");
  EXPECT_FALSE(result.ok);
  EXPECT_NE(result.report.find("trace line 2: not JSON"), std::string::npos) << result.report;
}

// The memory the process holds now, in KiB (VmRSS), or 0 where the system does not say.
long residentKiB() {
  // Without this file the stream does not open, the loop body does not run and the result is 0.
  // The growth measured below is then 0 as well, and its limit holds without testing anything.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The label is 6 characters long, and atol skips the blanks after it and stops at the unit.
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return 0;
}

TEST(ExpectTest, ALongTraceIsMatchedAsItComesInFlatMemory) {
  // 400,000 events (about 50 MB of trace): what the matcher holds must not grow with them.
  constexpr int kEvents = 400000;
  const auto event = [](int i) {
    return "{\"t\":" + std::to_string(i / 30) + ".000,\"f\":" + std::to_string(i) +
           R"(,"ev":"sound","file":"pop_up_close.mp3","loop":false,"padding":"abcdefghijklmnop"})";
  };
  // The third entry waits for f 399990, so nearly 400,000 sound events of the very kind it asks
  // for go by without matching. A matcher that kept them for a possible report would grow with the
  // trace.
  desktop::ExpectMatcher matcher(
      "{\"ev\":\"scene\",\"name\":\"Policy\"}\nnone {\"ev\":\"error\"}\n"
      "{\"ev\":\"sound\",\"f\":399990}\nnone {\"ev\":\"sound\",\"loop\":true}",
      "x");
  matcher.feed(R"({"t":0.000,"f":0,"ev":"scene","name":"Policy"})");
  // Read after the matcher is built and has taken one line, so that its fixed cost is not counted
  // as growth.
  const long before = residentKiB();
  for (int i = 1; i < kEvents; ++i) matcher.feed(event(i));
  const long grown = residentKiB() - before;
  matcher.feed(R"({"t":20000.000,"f":600000,"ev":"sound","file":"a.mp3","loop":true})");
  const desktop::ExpectResult result = matcher.finish(0);
  // Only the lines a report quotes are kept: the one that breaks the last none.
  EXPECT_EQ(result.report,
            "x:4: trace line 400001 matches none {\"ev\":\"sound\",\"loop\":true}\n"
            R"(  {"t":20000.000,"f":600000,"ev":"sound","file":"a.mp3","loop":true})");
#if !defined(__SANITIZE_ADDRESS__)  // the sanitizer keeps freed memory aside for a while
  // The limit is 8 MiB, well below the size of the trace fed in, which leaves room for allocator
  // noise but not for keeping the lines.
  EXPECT_LT(grown, 8 * 1024) << "KiB held for " << kEvents << " events";
#else
  (void)grown;
#endif
}

}  // namespace

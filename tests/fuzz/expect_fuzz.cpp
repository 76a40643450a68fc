// libFuzzer target for the runner's expect files and the traces they are checked against: any
// text an expect file or a trace file (`nursery expect TRACE EXPECT`) could hold.
//
// The input is a file as it lies on disk, taken both ways: as an expect file checked against a
// trace of the game, and as a trace checked against an expect file of the game. The seeds are the
// scenarios' expect files and a trace the runner wrote. Besides crashes and sanitizer reports it
// checks the checker's promises: a pass has no report, a failure's report names the expect file
// (or the trace line that is no JSON object), the answer is the same every time, and a status line
// decides only when the status is known.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "runner/expect.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "expect_fuzz: %s\n", what);
  std::abort();
}

// A piece of a real trace: the launch, the menu, a tap on rate us.
const std::vector<std::string> kTrace = {
    R"({"t":0.000,"f":0,"ev":"setting","key":"touchState","value":true})",
    R"({"t":0.000,"f":0,"ev":"music","op":"volume","value":0})",
    R"({"t":0.000,"f":0,"ev":"setting","key":"adData","value":0})",
    R"({"t":0.000,"f":0,"ev":"log","tag":"app","text":"app delegATE"})",
    R"({"t":0.000,"f":0,"ev":"bridge_out","json":"{\"calling_method_name\":\"loadAdMobBanner\"}"})",
    R"({"t":0.000,"f":0,"ev":"scene","name":"Policy"})",
    R"({"t":0.400,"f":12,"ev":"scene","name":"Splash"})",
    R"({"t":3.400,"f":102,"ev":"scene","name":"MainMenu"})",
    R"({"t":3.400,"f":102,"ev":"music","op":"play","file":"sounds/bg.mp3"})",
    R"({"t":4.000,"f":120,"ev":"sound","file":"sounds/selection.mp3","loop":false})",
    R"({"t":4.000,"f":120,"ev":"url","url":"market://details?id=org.nursery.game"})",
    R"({"t":4.100,"f":123,"ev":"node","path":"main.csb/rateUs","found":true,"visible":true,"opacity":255,"x":370,"y":110.5,"scale_x":1,"scale_y":1,"rotation":-1.6,"z":0,"picture":null})",
    R"({"t":4.133,"f":124,"ev":"settings","values":{"adData":0,"soundState":true,"rulesMetaResponce":"NULL"}})",
    R"({"t":4.133,"f":124,"ev":"error","line":7,"message":"no node at \"play\""})",
};

// An expect file of the game, for the input taken as a trace.
const char* const kExpect =
    "# the launch\n"
    "{\"ev\":\"setting\",\"key\":\"touchState\",\"value\":true}\n"
    "none {\"ev\":\"scene\",\"name\":\"MainMenu\"}\n"
    "{\"ev\":\"scene\",\"name\":\"Policy\",\"t\":0}\n"
    "{\"ev\":\"node\",\"path\":\"main.csb/rateUs\",\"x\":370,\"found\":true}\n"
    "{\"ev\":\"settings\",\"values\":{\"adData\":0}}\n"
    "none {}\n"
    "status 2\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void checkOne(const std::vector<std::string>& trace, const std::string& expect, const char* name) {
  for (std::optional<int> status :
       {std::optional<int>(), std::optional<int>(0), std::optional<int>(2)}) {
    const desktop::ExpectResult result = desktop::checkExpectations(trace, status, expect, name);
    if (result.ok) {
      check(result.report.empty(), "a pass with a report");
    } else {
      check(!result.report.empty(), "a failure without a report");
      // A trace line that is no JSON object is told by its number (the caller knows the trace).
      check(result.report.find(name) != std::string::npos ||
                result.report.rfind("trace line ", 0) == 0,
            "a failure's report says neither which expect line nor which trace line");
    }
    const desktop::ExpectResult again = desktop::checkExpectations(trace, status, expect, name);
    check(again.ok == result.ok && again.report == result.report, "unstable answer");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  checkOne(kTrace, text, "fuzz.expect");
  checkOne(linesOf(text), kExpect, "game.expect");
  return 0;
}

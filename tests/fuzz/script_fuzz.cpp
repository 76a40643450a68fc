// libFuzzer target for the headless runner's script parser: any text a script file could hold.
//
// The input is a script as it lies on disk; the seeds are the scenario scripts and the demo.
// Besides crashes and sanitizer reports it checks the parser's promises: it never fails as a
// whole; commands come in line order, each with the number of a line of the text; an Invalid
// command says what is wrong; a valid one holds values inside the language's limits; a window
// command comes first or not at all; and each line parses on its own as it did in the script.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/script.h"

namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "script_fuzz: %s\n", what);
  std::abort();
}

bool sameTarget(const desktop::Target& a, const desktop::Target& b) {
  return a.kind == b.kind && a.text == b.text && a.names == b.names && a.picture == b.picture &&
         (a.point == b.point || (std::isnan(a.point.x) && std::isnan(b.point.x)));
}

bool same(const desktop::Command& a, const desktop::Command& b) {
  return a.line == b.line && a.op == b.op && a.message == b.message && a.window == b.window &&
         a.seconds == b.seconds && a.count == b.count && sameTarget(a.target, b.target) &&
         sameTarget(a.to, b.to) && a.keyCode == b.keyCode && a.text == b.text && a.value == b.value;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      if (start < text.size()) lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::vector<desktop::Command> commands = desktop::parseScript(text);
  const std::vector<std::string> lines = linesOf(text);

  int previous = 0;
  bool first = true;
  for (const desktop::Command& c : commands) {
    check(c.line > previous && c.line <= static_cast<int>(lines.size()),
          "line numbers out of order");
    previous = c.line;
    if (c.op == desktop::Op::Invalid) {
      check(!c.message.empty(), "an invalid command that does not say why");
    } else {
      check(c.message.empty(), "a valid command with an error message");
    }
    switch (c.op) {
      case desktop::Op::Window:
        check(first, "a window command after another command");
        check(c.window.width >= 1 && c.window.width <= 16384 && c.window.height >= 1 &&
                  c.window.height <= 16384,
              "window size out of range");
        break;
      case desktop::Op::Wait:
        check(std::isfinite(c.seconds) && c.seconds >= 0 && c.seconds <= desktop::kMaxWaitSeconds,
              "wait out of range");
        break;
      case desktop::Op::Frames:
      case desktop::Op::Move:
        check(c.count >= 0 && c.count <= desktop::kMaxCount, "count out of range");
        break;
      case desktop::Op::Key:
        check(c.keyCode == 6 || c.keyCode == 7, "a key the language does not have");
        break;
      default:
        break;
    }
    for (const desktop::Target* t : {&c.target, &c.to}) {
      if (t->kind == desktop::Target::Kind::Point) {
        check(std::isfinite(t->point.x) && std::isfinite(t->point.y),
              "a point target that is not a number");
      }
    }
    // The same line on its own parses the same way.
    desktop::Command alone;
    std::string line = lines[static_cast<size_t>(c.line - 1)];
    check(desktop::parseLine(line, c.line, first, alone),
          "a command line that is no command on its own");
    check(same(alone, c), "a line parses differently on its own");
    first = false;
  }

  // Deterministic.
  const std::vector<desktop::Command> again = desktop::parseScript(text);
  check(again.size() == commands.size(), "unstable parse");
  for (size_t i = 0; i < again.size(); ++i) check(same(again[i], commands[i]), "unstable parse");
  return 0;
}

// The demo: a built-in script (platform/desktop/demo.script, compiled into the program) that walks
// the game from the launch through every scene there is, summarised one line per scene.
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "runner/trace.h"

namespace desktop {

// The text of demo.script.
std::string demoScript();

// Prints, as the run goes, one line per scene:
//   Policy                  t=0.000   f=0      music 1, setting 20
// with how many events of each kind happened while it was the newest scene (the launch's own
// events count with the first scene), and a line for an error event.
class SceneSummarySink : public TraceSink {
 public:
  explicit SceneSummarySink(std::FILE* out) : out_(out) {}
  void write(const TraceEvent& event) override;
  void finish() override;

 private:
  void printScene();

  std::FILE* out_;
  bool haveScene_ = false;
  std::string name_;
  double t_ = 0.0;
  uint64_t f_ = 0;
  std::map<std::string, int> counts_;
};

}  // namespace desktop

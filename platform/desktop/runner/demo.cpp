/*
 * Turns the stream of trace events into a short text summary and supplies the demo script's text.
 * A scene's line is held back until the next scene, an error or finish() closes it, because its
 * counts are complete only then; without the call to finish() the last scene would go unprinted.
 */
#include "runner/demo.h"

#include <cinttypes>

// Generated from demo.script at build time.
extern const unsigned char kDemoScriptBytes[];
extern const unsigned long kDemoScriptSize;

namespace desktop {

std::string demoScript() {
  // The size is passed along, so the bytes need no terminating zero.
  return std::string(reinterpret_cast<const char*>(kDemoScriptBytes), kDemoScriptSize);
}

void SceneSummarySink::write(const TraceEvent& event) {
  if (event.ev == "scene") {
    if (haveScene_) printScene();
    haveScene_ = true;
    const TraceValue* name = event.member("name");
    name_ = name != nullptr && std::holds_alternative<std::string>(*name)
                ? std::get<std::string>(*name)
                : "?";
    t_ = event.t;
    f_ = event.f;
    return;
  }
  if (event.ev == "error") {
    if (haveScene_) printScene();
    // The scene's line is out; left true, the next scene event or finish() would print that scene
    // again.
    haveScene_ = false;
    const TraceValue* line = event.member("line");
    const TraceValue* message = event.member("message");
    std::fprintf(
        out_, "error at line %" PRId64 ", t=%s: %s\n",
        line != nullptr && std::holds_alternative<int64_t>(*line) ? std::get<int64_t>(*line) : 0,
        formatTime(event.t).c_str(),
        message != nullptr && std::holds_alternative<std::string>(*message)
            ? std::get<std::string>(*message).c_str()
            : "");
    std::fflush(out_);
    return;
  }
  ++counts_[event.ev];
}

void SceneSummarySink::finish() {
  if (haveScene_) printScene();
  haveScene_ = false;
  std::fflush(out_);
}

void SceneSummarySink::printScene() {
  std::string counts;
  for (const auto& [ev, n] : counts_) {
    if (!counts.empty()) counts += ", ";
    counts += ev + " " + std::to_string(n);
  }
  std::fprintf(out_, "%-24s t=%-8s f=%-6" PRIu64 " %s\n", name_.c_str(), formatTime(t_).c_str(), f_,
               counts.empty() ? "(nothing else)" : counts.c_str());
  std::fflush(out_);
  // Emptied only here, so events counted before the first scene stay for its line.
  counts_.clear();
}

}  // namespace desktop

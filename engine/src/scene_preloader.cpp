/*
 * Parses scene files ahead of need, a slice per call, so that the work spreads over many frames.
 * The first step() reads the index; each call then advances one file until the list runs out and
 * step() returns false.
 */
#include "stage/scene_preloader.h"

#include <algorithm>

#include "scene_file_internal.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/scene_file.h"
#include "text_lines.h"

namespace stage {
namespace {

constexpr const char* kFirstLine = "nursery-scene-index 1";

// An index with a different first line lists nothing. Blank lines are dropped, so no empty name is
// ever opened.
std::vector<std::string> listedFiles(const std::string& text) {
  std::vector<std::string> lines = textLines(text);
  if (lines.empty() || lines.front() != kFirstLine) return {};
  lines.erase(lines.begin());
  lines.erase(std::remove(lines.begin(), lines.end(), std::string()), lines.end());
  return lines;
}

}  // namespace

ScenePreloader::ScenePreloader() = default;
ScenePreloader::~ScenePreloader() = default;

bool ScenePreloader::step() {
  if (!indexRead_) {
    indexRead_ = true;
    std::string text;
    if (files().readText(kSceneIndexName, text)) files_ = listedFiles(text);
  }
  if (!current_) {
    if (next_ >= files_.size()) return false;
    current_ = std::make_unique<SlicedSceneFile>(files_[next_++], kPreloadSliceBytes);
  }
  // A false return means this file is done; it counts as parsed only if it ended up cached.
  if (!current_->step()) {
    if (current_->cached()) ++parsed_;
    current_.reset();
  }
  return true;
}

std::string ScenePreloader::writeIndex(const std::vector<std::string>& files) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const std::string& file : files) text += file + "\n";
  return text;
}

}  // namespace stage

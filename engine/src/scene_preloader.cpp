#include "stage/scene_preloader.h"

#include <algorithm>

#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/scene_file.h"

namespace stage {
namespace {

constexpr const char* kFirstLine = "nursery-scene-index 1";

std::vector<std::string> listedFiles(const std::string& text) {
  std::vector<std::string> files;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    const size_t end = std::min(text.find('\n', at), text.size());
    std::string line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kFirstLine) return {};
      first = false;
    } else if (!line.empty()) {
      files.push_back(std::move(line));
    }
  }
  return files;
}

}  // namespace

bool ScenePreloader::step() {
  if (!indexRead_) {
    indexRead_ = true;
    std::string text;
    if (files().readText(kSceneIndexName, text)) files_ = listedFiles(text);
  }
  if (next_ >= files_.size()) return false;
  if (preloadSceneFile(files_[next_++], kMaxPreloadBytes)) ++parsed_;
  return true;
}

std::string ScenePreloader::writeIndex(const std::vector<std::string>& files) {
  std::string text = std::string(kFirstLine) + "\n";
  for (const std::string& file : files) text += file + "\n";
  return text;
}

}  // namespace stage

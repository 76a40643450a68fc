// Parses the content pack's scene files ahead, one a frame, so that the frame that builds a
// scene finds them parsed: a first visit to an activity otherwise spends more on parsing its
// dozen files than on building its nodes.
//
// The files are those the pack's scene index lists: a text file named kSceneIndexName at the
// asset root, written by the content builder,
//
//   nursery-scene-index 1
//   scenes/spa.csb
//   ...
//
// one scene file per line, by its path under the asset root. Without an index (or with one
// that does not start so) nothing is preloaded. A file longer than kMaxPreloadBytes is left for
// the load that uses it: parsing it would make a long frame of its own. Preloading changes
// nothing a player sees: the files go into the parse cache (preloadSceneFile), and one that does
// not parse is left for the load that uses it to report.
//
// It works on the frame thread, between the frame's step and its commit, rather than on a
// thread of its own: a parsing thread running beside the frames slowed them more, on machines
// with few cores, than the parsing it saved.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace stage {

inline constexpr const char* kSceneIndexName = "scenes.index";
// Under a millisecond of parsing on a desktop machine (about 38 µs a kilobyte): every scene file
// of the pack but the eating activity's 84 KB one.
inline constexpr size_t kMaxPreloadBytes = 24 * 1024;

class ScenePreloader {
 public:
  // Parses the next listed file (reading the index through the engine's file search on the
  // first call). Returns false once every file has been tried; from then on does nothing.
  bool step();
  // Files parsed into the cache so far.
  size_t parsed() const { return parsed_; }

  // The index's text for `files`.
  static std::string writeIndex(const std::vector<std::string>& files);

 private:
  bool indexRead_ = false;
  std::vector<std::string> files_;
  size_t next_ = 0;
  size_t parsed_ = 0;
};

}  // namespace stage

// Parses the content pack's scene files ahead, a slice a frame, so that the frame that builds a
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
// that does not start so) nothing is preloaded. Each step parses about kPreloadSliceBytes of one
// file's text, so a long file (the eating activity's 84 KB) takes a few frames and no frame
// parses much; the step that parses a file's end also makes its definition (about 0.4 ms for
// that file). Preloading changes nothing a player sees: the files go into the parse cache, and
// one that does not parse is left for the load that uses it to report.
//
// It works on the frame thread, between the frame's step and its commit, rather than on a
// thread of its own: a parsing thread running beside the frames slowed them more, on machines
// with few cores, than the parsing it saved.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace stage {

inline constexpr const char* kSceneIndexName = "scenes.index";
// About 0.2 ms of parsing on a desktop machine (some 11 µs a kilobyte).
inline constexpr size_t kPreloadSliceBytes = size_t{16} * 1024;

class SlicedSceneFile;

class ScenePreloader {
 public:
  ScenePreloader();
  ~ScenePreloader();
  ScenePreloader(const ScenePreloader&) = delete;
  ScenePreloader& operator=(const ScenePreloader&) = delete;

  // Parses the next slice of the listed files (reading the index through the engine's file
  // search on the first call). Returns false once every file has been tried; from then on does
  // nothing.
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
  std::unique_ptr<SlicedSceneFile> current_;  // the file being parsed
};

}  // namespace stage

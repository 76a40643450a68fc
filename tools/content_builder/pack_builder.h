// Builds the content pack: generates the pictures and sounds the lists under CONTENT/pictures and
// CONTENT/sounds describe, and copies scene files, particle files and verbatim files into the
// asset folder (content/FORMAT-pack.md).
//
// A build is incremental: an output is rewritten only when it is missing or older than its source
// (the list that defines it, or the copied file) or than `notBefore` (the builder itself), and a
// sound also when the sounds were last rendered in another way (`soundStyle`). Files an earlier
// build wrote and this one no longer produces are removed, so the asset folder never holds
// content the sources have dropped; files the builder did not write are left alone. Names the
// sources give twice, or that two sources would both write, fail the build before anything is
// written. Pictures whose files come out byte for byte the same are stored once, the picture
// index listing the others as sharing the first one's file (content/FORMAT-pack.md).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "pack_sources.h"
#include "sound_renderer.h"

namespace content {

// The list of outputs a build leaves in the asset folder, one name per line.
constexpr const char* kManifestName = ".content-manifest";
// The soundStyle of the build that last rendered the sounds there.
constexpr const char* kSoundStyleName = ".content-sounds";

struct BuildOptions {
  std::string contentDir;
  std::string assetDir;
  SoundRenderer renderSound = renderSilentSound;
  // Names the way renderSound renders. When the last build rendered sounds another way, every
  // sound is rendered again, so that (say) silent placeholders do not outlive a missing tool.
  std::string soundStyle = kSilentSoundStyle;
  // Outputs older than this are rewritten even when their sources have not changed.
  std::filesystem::file_time_type notBefore = std::filesystem::file_time_type::min();
  unsigned threads = 0;  // 0 = one per hardware thread
};

struct StepCount {
  int total = 0;    // outputs of this kind
  int written = 0;  // of which (re)written by this build
};

struct BuildResult {
  bool ok = false;
  std::vector<std::string> errors;  // each names the source, and the output where there is one
  StepCount pictures, sounds, scenes, particles, files;
  int removed = 0;  // outputs of an earlier build no longer produced
  // Pictures with the same bytes as another, which the pack stores once (picture_index.h).
  int sharedPictures = 0;
  double seconds = 0;
};

BuildResult buildContentPack(const BuildOptions& options);

// One line for the build log: counts and time.
std::string describe(const BuildResult& result);

}  // namespace content

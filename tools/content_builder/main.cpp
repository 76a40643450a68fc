// nursery_content: builds the content pack from its text sources, and checks a built pack.
//
//   nursery_content build CONTENT_DIR ASSET_DIR
//   nursery_content check ASSET_DIR [--code GAME_SOURCE_DIR]...
//   nursery_content loudness FILE...   (MP3 or WAV: integrated loudness, peaks and length)
//
// The build renders sounds with festival, sox and lame from PATH; without them, or with
// NURSERY_SILENT_SOUNDS=1, as silence.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "loudness.h"
#include "pack_builder.h"
#include "pack_checker.h"
#include "picture_art.h"
#include "sound_samples.h"
#include "sound_tools.h"

namespace {

// Returns the exit status for a malformed command line, 2, so that main can return the call
// itself; work that fails gives 1.
int usage() {
  std::fprintf(stderr,
               "usage: nursery_content build CONTENT_DIR ASSET_DIR\n"
               "       nursery_content check ASSET_DIR [--code GAME_SOURCE_DIR]...\n"
               "       nursery_content loudness FILE...\n");
  return 2;
}

// When this program was built: outputs older than that were made by an older builder.
std::filesystem::file_time_type builderTime() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::file_time_type::max();  // unknown: rebuild everything
  const auto t = std::filesystem::last_write_time(self, ec);
  // The latest possible time makes every output look older than the builder, so nothing counts as
  // up to date.
  return ec ? std::filesystem::file_time_type::max() : t;
}

}  // namespace

// Picks the command by name and argument count together: `build` with a single folder matches no
// branch and ends at the usage text, as an unknown command does.
int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "build" && argc == 4) {
    content::BuildOptions options;
    options.contentDir = argv[2];
    options.assetDir = argv[3];
    options.notBefore = builderTime();
    const content::SoundRendering sounds = content::chooseSoundRendering(
        std::getenv("PATH"), std::getenv(content::kSilentSoundsVariable));
    // The note is only printed: it neither stops the build nor changes its exit status.
    if (!sounds.note.empty()) std::fprintf(stderr, "%s\n", sounds.note.c_str());
    const std::string font = artwork::installedFont(artwork::kTextFont);
    if (font != artwork::kTextFont) {
      std::fprintf(stderr,
                   "content build: the font %s is not installed (Debian: fonts-comic-neue): text "
                   "is set in %s instead\n",
                   artwork::kTextFont, font.empty() ? "a font fontconfig picks" : font.c_str());
    }
    options.renderSound = sounds.render;
    // The style must go with the renderer chosen: the build compares it with the one stored beside
    // the pack and makes every sound again when they differ, even those newer than their lists.
    options.soundStyle = sounds.style;
    const content::BuildResult result = content::buildContentPack(options);
    for (const std::string& error : result.errors) std::fprintf(stderr, "%s\n", error.c_str());
    if (!result.ok) {
      std::fprintf(stderr, "content build failed: %zu problem%s\n", result.errors.size(),
                   result.errors.size() == 1 ? "" : "s");
      return 1;
    }
    std::printf("%s\n", content::describe(result).c_str());
    return 0;
  }
  if (command == "check" && argc >= 3) {
    std::vector<std::string> codeDirs;
    // Options come in pairs from argv[3]: `check out --code a --code b` has argc 7, so i is 3,
    // then 5. A last `--code` without a folder fails the i + 1 test.
    for (int i = 3; i < argc; i += 2) {
      if (std::string(argv[i]) != "--code" || i + 1 >= argc) return usage();
      codeDirs.push_back(argv[i + 1]);
    }
    const content::CheckResult result = content::checkContentPack(argv[2], codeDirs);
    for (const std::string& problem : result.problems)
      std::fprintf(stderr, "%s\n", problem.c_str());
    // The summary is printed whether or not there were problems; a failed build prints none.
    std::printf("%s\n", content::describe(result).c_str());
    return result.ok() ? 0 : 1;
  }
  if (command == "loudness" && argc >= 3) {
    int failed = 0;
    std::printf("%-8s %-9s %-10s %-8s %s\n", "LUFS", "peak dBFS", "true dBTP", "seconds", "file");
    for (int i = 2; i < argc; ++i) {
      std::string bytes, error;
      content::SoundSamples samples;
      // The first four bytes choose the decoder, not the file's extension; anything without
      // "RIFF", even a file shorter than that, is tried as MP3.
      if (!content::readWhole(argv[i], bytes) ||
          !(bytes.compare(0, 4, "RIFF") == 0 ? content::readWavSamples(bytes, samples, error)
                                             : content::decodeMp3Samples(bytes, samples, error))) {
        // `error` is still empty when readWhole failed, as it reports no reason, hence the
        // fallback text.
        std::fprintf(stderr, "%s: %s\n", argv[i], error.empty() ? "cannot be read" : error.c_str());
        ++failed;
        continue;
      }
      const content::Loudness l =
          content::measureLoudness(samples.mono.data(), samples.mono.size(), samples.rate);
      // One channel means samples over rate is the length: 22050 samples at 44100 Hz print as
      // 0.50.
      std::printf("%-8.1f %-9.1f %-10.1f %-8.2f %s\n", l.integrated, l.samplePeak, l.truePeak,
                  static_cast<double>(samples.mono.size()) / samples.rate, argv[i]);
    }
    // A file that fails doesn't stop the ones after it, but one is enough for status 1.
    return failed ? 1 : 0;
  }
  return usage();
}

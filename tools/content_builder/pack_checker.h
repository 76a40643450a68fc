// Checks a built content pack the way the game will read it: every scene file and particle file
// is loaded with the engine's own loaders, and every picture, nested scene file and particle file
// they name must be found through the game's file search (and pictures must be PNG files).
// Every PNG and MP3 file in the pack is checked for a well-formed file structure as well.
#pragma once

#include <string>
#include <vector>

namespace content {

// The folders the game searches after the asset root, in the game's order.
inline constexpr const char* kGameSearchPaths[] = {"Armature", "misc", "scenes", "sounds",
                                                   "adLoading"};

struct CheckResult {
  std::vector<std::string> problems;  // each names the file it is about
  int sceneFiles = 0;
  int particleFiles = 0;
  int pictures = 0;
  int sounds = 0;

  bool ok() const { return problems.empty(); }
};

// Resets the engine (it runs a headless stage on `assetDir` while checking). Each of `codeDirs`
// is a folder of the game's C++ sources: every picture the code names as a whole string
// ("home.png") must be found, and every folder it numbers pictures in ("spa/Zoom1/Stickers/")
// must be in the pack and hold some.
CheckResult checkContentPack(const std::string& assetDir,
                             const std::vector<std::string>& codeDirs = {});

// The whole picture names ("home.png") and numbered folders ("Selection/Cat/") the string
// literals of C++ source text name. Parts of names put together ("folder" + "1.png") and text in
// comments are not names.
struct CodeNames {
  std::vector<std::string> pictures;
  std::vector<std::string> folders;
};
void findCodeNames(const std::string& source, CodeNames& out);

// The one-line summary: "content check: 12 scene files, 5 particle files, 340 pictures,
// 14 sounds: ok" (or the number of problems instead of "ok").
std::string describe(const CheckResult& result);

}  // namespace content

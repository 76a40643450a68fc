#include "pack_checker.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "file_bytes.h"
#include "loudness.h"
#include "mp3.h"
#include "pack_builder.h"
#include "sound_levels.h"
#include "sound_renderer.h"
#include "sound_samples.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/image.h"
#include "stage/particle_file.h"
#include "stage/picture_index.h"
#include "stage/scene_file.h"

namespace content {
namespace {

namespace fs = std::filesystem;

class Checker {
 public:
  Checker(const std::string& root, CheckResult& result) : root_(root), result_(result) {}

  // Each problem once, however often the content repeats it (a missing picture on every frame).
  void problem(std::string message) {
    if (reported_.insert(message).second) result_.problems.push_back(std::move(message));
  }

  // One spelling per file, for the "checked once" maps.
  static std::string normal(const std::string& path) {
    return fs::path(path).lexically_normal().string();
  }

  // The file's name relative to the asset root, for messages.
  std::string relative(const std::string& path) const {
    return fs::path(path).lexically_relative(root_).generic_string();
  }

  // "" when the PNG file at `path` has a sound structure, else the reason. Checked once per file.
  const std::string& pngProblem(const std::string& anyPath) {
    const std::string path = normal(anyPath);
    auto it = pngs_.find(path);
    if (it != pngs_.end()) return it->second;
    ++result_.pictures;
    int w = 0, h = 0;
    std::string error;
    if (stage::readPngLayout(path, w, h, error)) {
      // The game sizes a listed picture from the index alone: the two must agree.
      const auto listed = index().find(relative(path));
      if (listed && (listed->width != w || listed->height != h)) {
        error = std::string(stage::kPictureIndexName) + " gives " + std::to_string(listed->width) +
                "x" + std::to_string(listed->height) + ", the file is " + std::to_string(w) + "x" +
                std::to_string(h) + " (build the pack again)";
      }
    }
    return pngs_.emplace(path, error).first->second;
  }

  // The pack's picture index, read on first use; a malformed one is a problem (and empty).
  const stage::PictureIndex& index() {
    if (!index_) {
      std::string text, error;
      index_ = stage::PictureIndex();
      if (readWhole((fs::path(root_) / stage::kPictureIndexName).string(), text)) {
        index_ = stage::PictureIndex::parse(text, error);
        if (!error.empty()) problem(error);
      }
    }
    return *index_;
  }

  void checkSound(const std::string& path) {
    ++result_.sounds;
    std::string bytes;
    std::string error;
    content::Mp3Info info;
    if (!readWhole(path, bytes)) {
      problem(relative(path) + ": cannot be read");
    } else if (!readMp3Frames(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info,
                              error)) {
      problem(relative(path) + ": not an MP3 file: " + error);
    } else if (!madeSilent()) {
      checkLoudness(path, bytes);
    }
  }

  // A sound must be at its kind's loudness (the sound index gives the kind); one that the lists
  // did not make (an artist's file) anywhere from the music's range to the voices', and no sound
  // near clipping.
  void checkLoudness(const std::string& path, const std::string& bytes) {
    SoundSamples samples;
    std::string error;
    if (!decodeMp3Samples(bytes, samples, error)) {
      problem(relative(path) + ": " + error);
      return;
    }
    const Loudness l = measureLoudness(samples.mono.data(), samples.mono.size(), samples.rate);
    const auto kind = soundKinds().find(relative(path));
    if (kind != soundKinds().end()) {
      error = loudnessProblem(kind->second, l);
    } else if (l.truePeak > kTruePeakLimit || l.integrated < loudnessRange(SoundKind::Music).low ||
               l.integrated > loudnessRange(SoundKind::Voice).high) {
      error = "a sound of no list at " + describe(l) + ", outside what any kind may be";
    }
    if (!error.empty()) problem(relative(path) + ": " + error);
  }

  // True when the pack's sounds were made as silence (no tools, or asked for): then they have
  // no loudness to check.
  bool madeSilent() {
    if (!silent_) {
      std::string style;
      silent_ = readWhole(fs::path(root_) / kSoundStyleName, style) && style == kSilentSoundStyle;
    }
    return *silent_;
  }

  // The pack's sound index, read on first use; a malformed one is a problem (and empty).
  const std::map<std::string, SoundKind>& soundKinds() {
    if (!soundKinds_) {
      soundKinds_.emplace();
      std::string text, error;
      if (readWhole(fs::path(root_) / kSoundIndexName, text) &&
          !parseSoundIndex(text, *soundKinds_, error)) {
        problem(error);
      }
    }
    return *soundKinds_;
  }

  // Resolves a name a content file uses as the game would; "" (with the problem reported) when
  // it does not resolve.
  std::string resolveUsed(const std::string& owner, const char* what, const std::string& name) {
    if (!stage::FileSearch::isSafeName(name)) {
      problem(owner + ": " + what + " '" + name + "' is not a name inside the asset root");
      return "";
    }
    const std::string path = stage::files().resolve(name);
    if (path.empty()) problem(owner + ": " + what + " '" + name + "' not found");
    return path;
  }

  // Returns true when the picture is fine.
  bool usePicture(const std::string& owner, const std::string& name) {
    const std::string path = resolveUsed(owner, "picture", name);
    if (path.empty()) return false;
    const std::string& why = pngProblem(path);
    if (why.empty()) return true;
    problem(owner + ": picture '" + name + "' (" + relative(path) + "): " + why);
    return false;
  }

  // Checks a particle file once; true when it and its picture are fine.
  bool particleFile(const std::string& anyPath) {
    const std::string path = normal(anyPath);
    auto it = particles_.find(path);
    if (it != particles_.end()) return it->second;
    ++result_.particleFiles;
    const std::string name = relative(path);
    bool ok = false;
    std::string text, error;
    stage::ParticleDefinition definition;
    if (!readWhole(path, text)) {
      problem(name + ": cannot be read");
    } else if (!stage::parseParticleDefinition(text, name, definition, error)) {
      problem(error);
    } else {
      ok = definition.picture.empty() || usePicture(name, definition.picture);
    }
    return particles_[path] = ok;
  }

  // Checks a scene file's own references once, then the nested files it uses, each as a file of
  // its own; true when its own references are all fine.
  bool sceneFile(const std::string& anyPath) {
    const std::string path = normal(anyPath);
    auto it = scenes_.find(path);
    if (it != scenes_.end()) return it->second.ok;
    scenes_[path] = Scene{};  // marks it as under way: a cycle ends here
    ++result_.sceneFiles;
    const std::string name = relative(path);
    std::string text;
    if (!readWhole(path, text)) {
      problem(name + ": cannot be read");
      return scenes_[path].ok = false;
    }
    const stage::SceneFileResult parsed = stage::parseSceneFile(text, name);
    if (!parsed.ok) {
      problem(parsed.error);
      return scenes_[path].ok = false;
    }
    std::vector<std::string> nested;
    bool ok = node(name, parsed.scene->root, nested);
    for (const stage::TrackDef& track : parsed.scene->timeline.tracks) {
      if (track.property != stage::TrackProperty::Picture) continue;
      for (const stage::KeyframeDef& key : track.keyframes) {
        if (!key.picture.empty()) ok = usePicture(name, key.picture) && ok;
      }
    }
    scenes_[path].ok = ok;
    scenes_[path].nested = nested;
    for (const std::string& file : nested) sceneFile(file);
    return ok;
  }

  // After every file's own check: the engine's whole-file check (nested trees, cycles, tracks)
  // for each scene file whose own references and nested files are all fine. Files that use a
  // broken file are not reported again.
  void wholeSceneFiles() {
    for (const auto& [path, scene] : scenes_) {
      if (!scene.ok || !nestedClean(path)) continue;
      const stage::SceneFileResult checked = stage::checkSceneFile(relative(path));
      if (!checked.ok) problem(checked.error);
    }
  }

 private:
  struct Scene {
    bool ok = true;
    std::vector<std::string> nested;
  };

  bool node(const std::string& owner, const stage::NodeDef& def, std::vector<std::string>& nested) {
    bool ok = true;
    switch (def.kind) {
      case stage::NodeKind::Node:
        break;
      case stage::NodeKind::Sprite:
        if (!def.picture.empty()) ok = usePicture(owner, def.picture);
        break;
      case stage::NodeKind::Emitter: {
        const std::string path = resolveUsed(owner, "particle file", def.file);
        ok = !path.empty();
        if (ok) particleFile(path);  // its problems are its own
        break;
      }
      case stage::NodeKind::File: {
        const std::string path = resolveUsed(owner, "scene file", def.file);
        ok = !path.empty();
        if (ok) nested.push_back(normal(path));
        break;
      }
    }
    for (const stage::NodeDef& child : def.children) ok = node(owner, child, nested) && ok;
    return ok;
  }

  // True when every scene file `path` uses, directly or not, passed its own check.
  bool nestedClean(const std::string& path) {
    std::set<std::string> seen{path};
    std::vector<std::string> todo{path};
    while (!todo.empty()) {
      const auto it = scenes_.find(todo.back());
      todo.pop_back();
      if (it == scenes_.end()) continue;
      for (const std::string& file : it->second.nested) {
        if (!seen.insert(file).second) continue;
        const auto used = scenes_.find(file);
        if (used != scenes_.end() && !used->second.ok) return false;
        todo.push_back(file);
      }
    }
    return true;
  }

  std::string root_;
  CheckResult& result_;
  std::optional<stage::PictureIndex> index_;
  std::optional<bool> silent_;
  std::optional<std::map<std::string, SoundKind>> soundKinds_;
  std::set<std::string> reported_;
  std::map<std::string, std::string> pngs_;
  std::map<std::string, bool> particles_;
  std::map<std::string, Scene> scenes_;
};

}  // namespace

void findCodeNames(const std::string& source, CodeNames& out) {
  const size_t n = source.size();
  auto nonSpaceBefore = [&](size_t at) {
    while (at > 0 && std::isspace(static_cast<unsigned char>(source[at - 1]))) --at;
    return at > 0 ? source[at - 1] : '\0';
  };
  auto nonSpaceAfter = [&](size_t at) {
    while (at < n && std::isspace(static_cast<unsigned char>(source[at]))) ++at;
    return at < n ? source[at] : '\0';
  };
  for (size_t i = 0; i < n;) {
    const char c = source[i];
    if (c == '/' && i + 1 < n && source[i + 1] == '/') {
      i = source.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < n && source[i + 1] == '*') {
      i = source.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '\'') {
      for (++i; i < n && source[i] != '\''; ++i) {
        if (source[i] == '\\') ++i;
      }
      ++i;
    } else if (c == '"') {
      const size_t open = i;
      std::string text;
      bool plain = true;  // no escapes: a name as it is
      for (++i; i < n && source[i] != '"' && source[i] != '\n'; ++i) {
        if (source[i] == '\\') {
          plain = false;
          ++i;
        } else {
          text += source[i];
        }
      }
      ++i;
      if (!plain || text.empty() || nonSpaceBefore(open) == '+' || nonSpaceAfter(i) == '+') {
        // Only a folder may be the start of a name put together.
        if (plain && !text.empty() && nonSpaceAfter(i) == '+' && text.back() == '/' &&
            text.find(':') == std::string::npos &&
            std::isalpha(static_cast<unsigned char>(text[0]))) {
          out.folders.push_back(text);
        }
        continue;
      }
      const bool picture = text.size() > 4 && text.compare(text.size() - 4, 4, ".png") == 0 &&
                           text.find_first_of("<>%{}") == std::string::npos && text[0] != '.';
      if (picture) {
        out.pictures.push_back(text);
      } else if (text.back() == '/' && text.find(':') == std::string::npos &&
                 std::isalpha(static_cast<unsigned char>(text[0])) && nonSpaceBefore(open) == '(') {
        out.folders.push_back(text);  // numbered("spa/Zoom1/Stickers/", n)
      }
    } else {
      ++i;
    }
  }
}

CheckResult checkContentPack(const std::string& assetDir,
                             const std::vector<std::string>& codeDirs) {
  CheckResult result;
  std::error_code ec;
  if (!fs::is_directory(assetDir, ec)) {
    result.problems.push_back(assetDir + ": no such asset folder");
    return result;
  }
  stage::HeadlessOptions options;
  options.assetRoot = assetDir;
  options.strict = false;
  stage::HeadlessStage stage(std::move(options));
  for (const char* path : kGameSearchPaths) stage::files().addSearchPath(path);
  stage::clearSceneFileCache();
  stage::clearParticleDefinitionCache();
  // The file search's form of the root, so that walked and resolved paths compare equal.
  const std::string root = stage::files().root();

  std::vector<std::string> files;
  fs::recursive_directory_iterator it(root, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!name.empty() && name[0] == '.') {
      if (it->is_directory(ec)) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file(ec))
      files.push_back(it->path().lexically_relative(root).generic_string());
  }
  if (ec) result.problems.push_back(root + ": cannot list: " + ec.message());
  std::sort(files.begin(), files.end());

  Checker checker(root, result);
  for (const std::string& file : files) {
    const std::string extension = fs::path(file).extension().string();
    const std::string path = root + "/" + file;
    if (extension == ".png") {
      const std::string& why = checker.pngProblem(path);
      if (!why.empty()) checker.problem(file + ": " + why);
    } else if (extension == ".mp3" || extension.empty()) {  // sounds may have a bare name
      checker.checkSound(path);
    } else if (extension == ".plist") {
      checker.particleFile(path);
    } else if (extension == ".csb") {
      checker.sceneFile(path);
    }
  }
  checker.wholeSceneFiles();
  // A picture stored as another's file needs that file in the pack.
  for (const auto& [name, file] : checker.index().sharedFiles()) {
    if (!fs::is_regular_file(fs::path(root) / file, ec)) {
      checker.problem(std::string(stage::kPictureIndexName) + ": '" + name + "' shares '" + file +
                      "', which is not in the pack");
    }
  }

  // What the code names, each once, in the order of its files.
  for (const std::string& dir : codeDirs) {
    std::vector<std::string> sources;
    for (fs::recursive_directory_iterator walk(dir, ec), stop; !ec && walk != stop;
         walk.increment(ec)) {
      const std::string extension = walk->path().extension().string();
      if (walk->is_regular_file(ec) && (extension == ".cpp" || extension == ".h")) {
        sources.push_back(walk->path().string());
      }
    }
    if (ec || sources.empty()) {
      result.problems.push_back(dir + ": no C++ sources to read the game's picture names from");
      continue;
    }
    std::sort(sources.begin(), sources.end());
    std::set<std::string> seen;
    for (const std::string& file : sources) {
      std::string text;
      if (!readWhole(file, text)) {
        checker.problem(file + ": cannot be read");
        continue;
      }
      CodeNames names;
      findCodeNames(text, names);
      const std::string owner = fs::path(file).lexically_relative(dir).generic_string();
      for (const std::string& picture : names.pictures) {
        if (seen.insert(picture).second) checker.usePicture("code " + owner, picture);
      }
      for (const std::string& folder : names.folders) {
        if (!seen.insert(folder).second) continue;
        // A file of its own, or a picture sharing another's file, under the folder.
        const auto& shared = checker.index().sharedFiles();
        bool holds = std::any_of(shared.begin(), shared.end(), [&](const auto& entry) {
          return entry.first.compare(0, folder.size(), folder) == 0;
        });
        for (fs::recursive_directory_iterator walk(fs::path(root) / folder, ec), stop;
             !ec && walk != stop && !holds; walk.increment(ec)) {
          holds = walk->is_regular_file(ec);
        }
        if (!holds) {
          checker.problem("code " + owner + ": folder '" + folder +
                          "' is not in the pack or holds nothing");
        }
      }
    }
  }
  return result;
}

std::string describe(const CheckResult& result) {
  std::string line = "content check: " + std::to_string(result.sceneFiles) + " scene files, " +
                     std::to_string(result.particleFiles) + " particle files, " +
                     std::to_string(result.pictures) + " pictures, " +
                     std::to_string(result.sounds) + " sounds: ";
  if (result.ok()) return line + "ok";
  const size_t n = result.problems.size();
  return line + std::to_string(n) + (n == 1 ? " problem" : " problems");
}

}  // namespace content

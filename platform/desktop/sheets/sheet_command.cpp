// nursery sheet: a scene's picture sheet (tools/scene_sheet) from a script that plays it.
#include "sheets/sheet_command.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "offscreen.h"
#include "runner/commands.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "scene_sheet.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

// Every sprite of the scene that shows a picture, keyed by picture and node path ("?" for a node
// without a name); a part seen again keeps where it was first shown on the screen.
class PartCollector {
 public:
  void collect(const stage::Node& scene) {
    for (const auto& child : scene.children()) walk(*child, nameOf(*child), true);
  }
  std::vector<scenesheet::Part> parts() const {
    std::vector<scenesheet::Part> out;
    for (const std::string& key : order_) out.push_back(parts_.at(key));
    return out;
  }

 private:
  static std::string nameOf(const stage::Node& node) {
    return node.name().empty() ? "?" : node.name();
  }
  void walk(const stage::Node& node, const std::string& path, bool shown) {
    shown = shown && node.isVisible() && node.displayedOpacity() > 0;
    const std::string picture = node.picture();
    if (!picture.empty()) {
      const std::string key = picture + "\n" + path;
      auto it = parts_.find(key);
      if (it == parts_.end()) {
        Seen part;
        part.picture = picture;
        part.node = path;
        const std::string file = stage::files().resolve(picture);
        part.file = file.empty() ? "" : fs::absolute(file).string();
        it = parts_.emplace(key, part).first;
        order_.push_back(key);
      }
      const stage::Rect box = node.worldBoundingBox();
      // Where it sits: the first moment it is shown on the screen (or, failing that, anywhere).
      const bool onScreen =
          box.maxX() > 0 && box.minX() < 960 && box.maxY() > 0 && box.minY() < 640;
      if (shown && (!it->second.shown || (onScreen && !it->second.onScreen))) {
        it->second.onScreen = onScreen;
        it->second.shown = true;
        it->second.x = box.midX();
        it->second.y = box.midY();
        it->second.w = box.size.width;
        it->second.h = box.size.height;
      }
    }
    for (const auto& child : node.children()) {
      walk(*child, path + "/" + nameOf(*child), shown);
    }
  }

  struct Seen : scenesheet::Part {
    bool onScreen = false;
  };
  std::map<std::string, Seen> parts_;
  std::vector<std::string> order_;
};

class NullSink : public TraceSink {
 public:
  void write(const TraceEvent&) override {}
};

}  // namespace

int sheetCommand(const CommandLine& line) {
  RunOptions run;
  run.assetRoot = line.value(kAssetsOption.name, defaultAssetDir());
  run.storeDir = line.value(kStoreOption.name);
  const std::string scriptPath = line.positional(0), out = line.positional(1);
  const std::optional<std::vector<Command>> script = readScript(scriptPath);
  if (!script || !checkContentPack(run.assetRoot)) return kRunCannotStart;
  stage::soft::OffscreenRenderer offscreen(960, 640);
  std::error_code ec;
  // The moments go to --moments DIR when given (kept), else to a folder removed afterwards.
  const bool keep = line.has(kMomentsOption.name);
  const fs::path moments =
      keep ? fs::path(line.value(kMomentsOption.name))
           : fs::temp_directory_path() / ("nursery-sheet-" + std::to_string(getpid()));
  fs::create_directories(moments, ec);
  std::vector<scenesheet::Moment> shots;
  PartCollector collector;
  // Each `shot TITLE` of the script is a moment of the sheet.
  run.screenshot = [&](const std::string& title) {
    offscreen.draw(stage::runner());
    char name[32];
    std::snprintf(name, sizeof name, "%02zu.png", shots.size() + 1);
    const std::string file = (moments / name).string();
    if (!offscreen.writePng(file)) return false;
    shots.push_back({title, file});
    if (const stage::Scene* scene = stage::runner().runningScene()) collector.collect(*scene);
    return true;
  };
  NullSink sink;
  const int status = runScript(*script, run, sink);
  std::string error;
  bool written = false;
  if (shots.empty()) {
    error = "the script takes no shot";
  } else {
    written = scenesheet::writeSceneSheet(fs::path(scriptPath).stem().string(), shots,
                                          collector.parts(), out, error);
  }
  if (keep) {
    // The parts as text too, a line each: picture, node, shown, centre and size.
    if (std::FILE* list = std::fopen((moments / "parts.tsv").string().c_str(), "w")) {
      for (const scenesheet::Part& part : collector.parts()) {
        std::fprintf(list, "%s\t%s\t%s\t%.1f,%.1f\t%.1fx%.1f\n", part.picture.c_str(),
                     part.node.c_str(), part.shown ? "shown" : "hidden", part.x, part.y, part.w,
                     part.h);
      }
      std::fclose(list);
    }
  } else {
    fs::remove_all(moments, ec);
  }
  if (!written) {
    std::fprintf(stderr, "nursery: cannot write the sheet \"%s\": %s\n", out.c_str(),
                 error.c_str());
    return kRunCannotStart;
  }
  std::printf("%zu moments, %zu pictures in %s\n", shots.size(), collector.parts().size(),
              out.c_str());
  return status;
}

}  // namespace desktop

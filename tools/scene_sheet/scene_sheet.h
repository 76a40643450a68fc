// A scene's picture sheet: the scene drawn at a few moments, then every picture it used, each
// alone on a checkerboard with its name, the node that shows it, its drawn size and where it
// sits. It is made for reviewing the art: whether each picture is the thing its node is.
#pragma once

#include <string>
#include <vector>

namespace scenesheet {

// One picture of the whole scene, as a PNG file.
struct Moment {
  std::string title;    // "baby 1 in the tub"
  std::string pngPath;  // 960 x 640
};

// One sprite of the scene and the picture it showed.
struct Part {
  std::string picture;  // content name: "spa/tub.png"
  std::string file;     // the PNG in the pack, "" when it was not found
  std::string node;     // "spa/bathTub/rect", from the scene's root
  double x = 0, y = 0;  // the centre of its world box, design units, origin bottom left
  double w = 0, h = 0;  // its world box
  bool shown = false;   // visible (it and every ancestor) at some moment
};

// Writes the sheet as a PNG; false with the reason in `error`.
bool writeSceneSheet(const std::string& title, const std::vector<Moment>& moments,
                     const std::vector<Part>& parts, const std::string& pngPath,
                     std::string& error);

}  // namespace scenesheet

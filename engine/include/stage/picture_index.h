// The content pack's picture index: the pixel size of every picture of the pack, written by the
// content builder beside the pictures, so that sizing a new sprite needs no file opened (a scene
// build makes about a hundred; each file's header read costs more than the rest of the build).
//
// The index is a text file named kPictureIndexName at the asset root:
//
//   nursery-picture-index 1
//   <width> <height> <path>
//   ...
//
// one line per picture, `path` being the picture's file under the asset root as FileSearch
// resolves it ("spa/bg.png", "misc/star.png"; it may hold spaces), sides 1..kMaxImageSide.
#pragma once

#include <optional>
#include <string>
#include <unordered_map>

namespace stage {

inline constexpr const char* kPictureIndexName = "pictures.index";

class PictureIndex {
 public:
  struct Size {
    int width = 0;
    int height = 0;
  };

  // Reads an index's text. On any malformed line (or a wrong first line) returns an empty index
  // and says what is wrong, naming the line, in `error`.
  static PictureIndex parse(const std::string& text, std::string& error);

  // The size listed for `path`, if any.
  std::optional<Size> find(const std::string& path) const;
  size_t size() const { return sizes_.size(); }

  // The text of an index listing `sizes`, in `path` order.
  static std::string write(const std::unordered_map<std::string, Size>& sizes);

 private:
  std::unordered_map<std::string, Size> sizes_;
};

}  // namespace stage

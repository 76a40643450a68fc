// The content pack's picture index: the pixel size of every picture of the pack, written by the
// content builder beside the pictures, so that sizing a new sprite needs no file opened (a scene
// build makes about a hundred; each file's header read costs more than the rest of the build),
// and the pictures the pack stores once for several names.
//
// The index is a text file named kPictureIndexName at the asset root:
//
//   nursery-picture-index 2
//   <width> <height> <path>
//   + <path>
//   ...
//
// `<width> <height> <path>` lists a picture stored in its own file, `path` being that file under
// the asset root as FileSearch resolves it ("spa/bg.png", "misc/star.png"; it may hold spaces),
// sides 1..kMaxImageSide. `+ <path>` lists a picture with no file of its own: its bytes are
// those of the file on the last line above it with sizes (the builder stores byte-identical
// pictures once), and so is its size. FileSearch finds such a name at that file.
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

  // The size listed for `path` (a stored file or a name sharing one), if any.
  std::optional<Size> find(const std::string& path) const;
  // The file under the asset root that holds the bytes of `path` when `path` has no file of its
  // own; null otherwise.
  const std::string* sharedFile(const std::string& path) const;
  // Pictures listed, sharing names included.
  size_t size() const { return sizes_.size(); }
  // Names listed as sharing another's file.
  size_t sharing() const { return shared_.size(); }
  // Each of them, to the file it shares.
  const std::unordered_map<std::string, std::string>& sharedFiles() const { return shared_; }

  // The text of an index listing `sizes` (the stored files) and `shared` (each name without a
  // file of its own, to the stored file it shares, which `sizes` lists), in `path` order.
  static std::string write(const std::unordered_map<std::string, Size>& sizes,
                           const std::unordered_map<std::string, std::string>& shared = {});

 private:
  std::unordered_map<std::string, Size> sizes_;
  std::unordered_map<std::string, std::string> shared_;
};

}  // namespace stage

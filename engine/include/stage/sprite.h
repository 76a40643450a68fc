// Sprite: a node that shows a picture. The picture's pixel size is the content size (one pixel
// per design unit). Pictures are content names resolved by the engine's texture cache; a
// missing picture is a content error (see diagnostics.h) and leaves an empty 0 × 0 sprite.
#pragma once

#include <memory>
#include <string>

#include "stage/node.h"

namespace stage {

class Texture;

class Sprite : public Node {
 public:
  // A sprite showing `picture`; "" gives a sprite without a picture.
  static std::shared_ptr<Sprite> create(const std::string& picture = "");
  std::string typeName() const override { return "Sprite"; }

  // Changes the picture; the content size becomes the new picture's size. Returns false (and
  // keeps the old picture) when the picture cannot be loaded.
  bool setPicture(const std::string& picture);
  std::string picture() const override { return picture_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  bool flippedX() const { return flipX_; }
  void setFlippedX(bool on) { flipX_ = on; }

 public:
  // Prefer create(): it runs init().
  Sprite() = default;

 private:
  std::string picture_;
  std::shared_ptr<Texture> texture_;
  bool flipX_ = false;
};

}  // namespace stage

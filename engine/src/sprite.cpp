/*
 * Gives a sprite its picture: the texture comes from the cache by name, and the sprite takes on
 * its pixel size.
 */
#include "stage/sprite.h"

#include "stage/engine.h"
#include "stage/texture_cache.h"

namespace stage {

std::shared_ptr<Sprite> Sprite::create(const std::string& picture) {
  auto sprite = make<Sprite>();
  if (sprite && !picture.empty()) sprite->setPicture(picture);
  return sprite;
}

bool Sprite::setPicture(const std::string& picture) {
  std::shared_ptr<Texture> texture = textures().get(picture);
  if (!texture) return false;
  // Members change only once the texture is found, so a failed load leaves the old picture, name
  // and size matching.
  texture_ = std::move(texture);
  picture_ = picture;
  setContentSize({static_cast<float>(texture_->width()), static_cast<float>(texture_->height())});
  return true;
}

}  // namespace stage

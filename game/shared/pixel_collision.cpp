#include "shared/pixel_collision.h"

#include <cmath>

#include "stage/image.h"
#include "stage/sprite.h"
#include "stage/texture_cache.h"

PixelCollision* PixelCollision::getInstance() {
  static PixelCollision instance;
  return &instance;
}

bool PixelCollision::collisionWithPoint(stage::Sprite* sprite, stage::Vec2 worldPoint) const {
  if (!sprite || !sprite->texture()) return false;
  const stage::Image* image = sprite->texture()->pixels();
  if (!image || image->empty()) return false;
  const stage::Vec2 local = sprite->convertToNodeSpace(worldPoint);
  const stage::Size size = sprite->contentSize();
  // Written so that a point that has no place in the sprite's space (NaN) is outside too.
  if (!(local.x >= 0 && local.y >= 0 && local.x < size.width && local.y < size.height))
    return false;
  // Pictures are stored top row first; node space grows upwards.
  const int x = static_cast<int>(std::floor(local.x * image->width() / size.width));
  const int y =
      image->height() - 1 - static_cast<int>(std::floor(local.y * image->height() / size.height));
  if (x < 0 || y < 0 || x >= image->width() || y >= image->height()) return false;
  return image->pixel(x, y).a > 0;
}

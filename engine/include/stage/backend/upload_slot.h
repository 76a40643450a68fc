// What a renderer keeps of a picture it draws (a GPU texture, a premultiplied copy), held in the
// picture's own slot (Texture::uploadSlot()), so that a texture the cache drops takes its uploads
// with it.
//
// A slot holds one upload at a time; renderers tell theirs from another's (a window's and an
// offscreen one's take turns with a slot) by the owner id each one draws for itself. Slots are
// not locked: use them from the rendering thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace stage {

class Image;
class Texture;

// A renderer's upload of one picture; each renderer derives its own. Destroying one releases
// what it holds (a GL texture: its context must then be current).
class RendererUpload {
 public:
  explicit RendererUpload(uint64_t ownerId) : owner(ownerId) {}
  virtual ~RendererUpload() = default;
  RendererUpload(const RendererUpload&) = delete;
  RendererUpload& operator=(const RendererUpload&) = delete;

  const uint64_t owner;
  // An id no other renderer of this process has had; thread-safe.
  static uint64_t newOwnerId();
};

class UploadSlot {
 public:
  // The upload held, whoever made it; null when there is none.
  RendererUpload* get() const { return upload_.get(); }
  // The upload held when it is `owner`'s, as that renderer's own type; else null.
  template <typename Upload>
  Upload* of(uint64_t owner) const {
    return upload_ && upload_->owner == owner ? static_cast<Upload*>(upload_.get()) : nullptr;
  }
  // Holds `upload` (may be null), destroying the one it replaces.
  void hold(std::unique_ptr<RendererUpload> upload) { upload_ = std::move(upload); }
  // Hands the upload over without destroying it (a lost GL context's names are only forgotten).
  std::unique_ptr<RendererUpload> release() { return std::move(upload_); }

 private:
  std::unique_ptr<RendererUpload> upload_;
};

// The pixels a renderer uploads for `texture`, decoding them first when needed (a decoding
// failure is reported by the texture). Null when there is nothing to upload: the picture cannot
// be decoded, or it is of one colour, which the frame builder draws as a fill. Afterwards the
// texture knows whether it is of one colour and whether it is opaque.
const Image* pixelsToUpload(const Texture& texture);

// The textures a renderer has uploaded, held weakly (a texture the game drops is gone from it
// too), so that the renderer can release its uploads when it goes or loses its context. Dead
// entries are pruned as it grows, so it stays in proportion to the live textures.
class UploadedTextures {
 public:
  void add(const std::shared_ptr<Texture>& texture) {
    if (textures_.size() >= pruneAt_) {
      textures_.erase(std::remove_if(textures_.begin(), textures_.end(),
                                     [](const std::weak_ptr<Texture>& w) { return w.expired(); }),
                      textures_.end());
      pruneAt_ = std::max<size_t>(kFirstPrune, textures_.size() * 2);
    }
    textures_.push_back(texture);
  }
  // Calls `visit` with every live texture, then forgets them all.
  template <typename Visit>
  void takeAll(Visit&& visit) {
    for (const std::weak_ptr<Texture>& weak : textures_) {
      if (std::shared_ptr<Texture> texture = weak.lock()) visit(texture);
    }
    textures_.clear();
    pruneAt_ = kFirstPrune;
  }

 private:
  static constexpr size_t kFirstPrune = 64;
  std::vector<std::weak_ptr<Texture>> textures_;
  size_t pruneAt_ = kFirstPrune;
};

}  // namespace stage

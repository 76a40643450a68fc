// Pictures loaded from content: their sizes up front, their pixels on demand.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "stage/image.h"

namespace stage {

class FileSearch;

// One PNG picture. Its pixel size is known from the file header when the texture is made; the
// pixels are decoded on the first pixels() call. Name, path and size never change.
class Texture {
 public:
  // Releases a renderer's handle on the texture, e.g. deletes a GPU texture.
  using HandleDeleter = std::function<void(void* handle)>;

  // `name` is the content name, `path` the filesystem path it resolved to; sides in pixels.
  // With `packaged`, `path` is a path of that file search's source (a phone's packaged assets)
  // and the pixels are read through it; `packaged` must outlive the texture.
  Texture(std::string name, std::string path, int width, int height,
          const FileSearch* packaged = nullptr);
  // Runs the backend handle's deleter, if any.
  ~Texture();

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  // Size in pixels, from the PNG header.
  int width() const { return width_; }
  int height() const { return height_; }

  // The decoded pixels, decoding the file on the first call; null when decoding fails (reported
  // once through reportContentError). Thread-safe; the image stays valid until releasePixels().
  const Image* pixels() const;
  // Drops decoded pixels (e.g. once a renderer has uploaded them); a later pixels() decodes again.
  void releasePixels();

  // An opaque slot for the renderer; not locked, so use it from the rendering thread only.
  void* backendHandle() const { return backendHandle_; }
  // Attaches `handle`, first running the deleter of the handle it replaces.
  void setBackendHandle(void* handle, HandleDeleter deleter);
  // Forgets the handle without running its deleter (e.g. when the GPU context was lost) and
  // returns it.
  void* detachBackendHandle();

 private:
  friend class TextureCache;  // hands over the pixels it decoded to learn a packaged PNG's size

  const std::string name_;
  const std::string path_;
  const int width_;
  const int height_;
  const FileSearch* const packaged_;

  mutable std::mutex pixelsMutex_;
  mutable std::unique_ptr<Image> pixels_;
  mutable bool decodeFailed_ = false;

  void* backendHandle_ = nullptr;
  HandleDeleter backendDeleter_;
};

// Loads textures by content name through a FileSearch and keeps them until removeAll().
// Thread-safe.
class TextureCache {
 public:
  // `files` must outlive the cache.
  explicit TextureCache(FileSearch& files);

  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `name`, loaded on first use; the same object for the same name while cached.
  // Null when the file is missing or not a well-formed PNG: that is reported through
  // reportContentError with the name and the reason, and not cached (a later get tries again).
  std::shared_ptr<Texture> get(const std::string& name);
  // Drops every cached texture; holders of a texture keep it alive.
  void removeAll();
  // The number of cached textures.
  size_t size() const;

 private:
  FileSearch& files_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace stage

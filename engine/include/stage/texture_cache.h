// Pictures loaded from content: their sizes up front, their pixels on demand.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/image.h"
#include "stage/picture_index.h"

namespace stage {

class FileSearch;
class UploadSlot;

// One PNG picture. Its pixel size is known from the file header when the texture is made; the
// pixels are decoded on the first pixels() call. Name, path and size never change.
class Texture {
 public:
  // `name` is the content name, `path` the filesystem path it resolved to; sides in pixels.
  // With `packaged`, `path` is a path of that file search's source (a phone's packaged assets)
  // and the pixels are read through it; `packaged` must outlive the texture.
  Texture(std::string name, std::string path, int width, int height,
          const FileSearch* packaged = nullptr);
  // Destroys the upload in its slot, if any.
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
  // A caller of pixels() reads them beyond an upload (a pixel hit test), so from then on the
  // pixels are kept: releaseUploadedPixels() no longer drops them.
  const Image* pixels() const;
  // As pixels(), for a renderer that uploads them and then calls releaseUploadedPixels().
  const Image* pixelsForUpload() const;
  // Decodes the pixels now unless they were decoded before, for a renderer's decoding thread
  // (see PictureDecoder): a failure is not reported and not remembered, so the renderer's own
  // decode reports it on its thread. When it decodes a picture that is not of one colour, `use`
  // (if set) is called with the pixels before anyone else can see them (a renderer converts
  // them there). Returns whether it decoded.
  bool decodeAhead(const std::function<void(const Image&)>& use = {}) const;
  // Drops decoded pixels (e.g. once a renderer has uploaded them); a later pixels() decodes again.
  void releasePixels();
  // Drops the decoded pixels after an upload, unless pixels() was asked for them.
  void releaseUploadedPixels();
  // Whether the pixels have been decoded (successfully or not) at least once.
  bool decoded() const;
  // The colour of every pixel when the picture is of one uniform colour (a dimmer, a black band),
  // found when it is decoded; empty before the first decode and for any other picture.
  std::optional<Color4B> uniformColor() const;
  // Whether every pixel is fully opaque (a backdrop), found when it is decoded; false before.
  bool opaque() const;

  // Where a renderer keeps its upload of the picture (stage/backend/upload_slot.h); not locked,
  // so use it from the rendering thread only.
  UploadSlot& uploadSlot() const { return *slot_; }

 private:
  friend class TextureCache;  // hands over the pixels it decoded to learn a packaged PNG's size

  const std::string name_;
  const std::string path_;
  const int width_;
  const int height_;
  const FileSearch* const packaged_;

  const Image* decode(bool keep) const;
  // Reads and decodes the file (through the packaged source, if any); null with `error` set.
  std::unique_ptr<Image> readPixels(std::string& error) const;
  // Takes decoded pixels in, finding their uniform colour and opacity; call with pixelsMutex_ held.
  void adopt(std::unique_ptr<Image> decoded) const;

  mutable std::mutex pixelsMutex_;
  mutable std::unique_ptr<Image> pixels_;
  mutable bool decodeFailed_ = false;
  mutable bool decodedOnce_ = false;
  mutable bool keepPixels_ = false;
  // What decoding found, read without the lock (renderers ask every frame): kUniform with the
  // colour in the low 32 bits (RGBA, red highest), and kOpaque.
  static constexpr uint64_t kUniform = uint64_t{1} << 32;
  static constexpr uint64_t kOpaque = uint64_t{1} << 33;
  mutable std::atomic<uint64_t> found_{0};

  const std::unique_ptr<UploadSlot> slot_;
};

// Loads textures by content name through a FileSearch and keeps them until removeAll() or
// removeUnused(). Textures made since the last takeUndecoded() wait in a queue, so that a renderer
// can decode and upload a new scene's pictures ahead of its first drawn frame (see PictureDecoder).
// Thread-safe.
class TextureCache {
 public:
  // `files` must outlive the cache.
  explicit TextureCache(FileSearch& files);

  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The texture for `name`, loaded on first use; the same object for the same name while cached,
  // and for two names that resolve to the same file (a picture the pack stores once for both;
  // its name() is the one it was first loaded under), so that it is decoded and uploaded once.
  // A picture the pack's picture index lists (picture_index.h, as the file search reads it; a
  // malformed index is reported and not used) is sized from it without opening
  // its file, whose pixels are then read and checked when decoded. Any other picture is sized
  // from its file's header and chunk list: null when the file is missing or not a well-formed
  // PNG, reported through reportContentError with the name and the reason, and not cached (a
  // later get tries again).
  std::shared_ptr<Texture> get(const std::string& name);
  // Drops every cached texture; holders of a texture keep it alive.
  void removeAll();
  // Drops the textures that nothing but the cache (under any of their names) holds; those still
  // on the stage stay cached,
  // so a scene built again while its previous copy still shows (a replay) shares its pictures.
  void removeUnused();
  // The next cached texture not decoded yet, in the order they were made; null when none waits.
  std::shared_ptr<Texture> takeUndecoded();
  // The number of cached textures.
  size_t size() const;

 private:
  FileSearch& files_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Texture>> textures_;
  // Drops the queue's taken and dead entries, and the dead paths; call with mutex_ held.
  void pruneUndecoded();
  // The size the picture index (the file search's) lists for the resolved `path`; a malformed
  // index is reported when it is first seen.
  std::optional<PictureIndex::Size> indexedSize(const std::string& path);
  // Caches a new texture (another thread's texture for the same name wins) and queues it for
  // decoding.
  std::shared_ptr<Texture> add(const std::string& name, std::shared_ptr<Texture> texture);

  // The same textures by their resolved paths, for a second name of a file.
  std::unordered_map<std::string, std::weak_ptr<Texture>> byPath_;

  std::mutex indexMutex_;
  std::shared_ptr<const PictureIndex> reportedIndex_;  // the last index read, reported if bad

  std::vector<std::weak_ptr<Texture>> undecoded_;
  size_t undecodedNext_ = 0;
};

}  // namespace stage

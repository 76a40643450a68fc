/*
 * Finds PNG textures by name and shares one Texture between the names that resolve to the same
 * file. A Texture knows its size from the start, while its pixels usually come later through
 * decode() or decodeAhead(); both finish in adopt(), which publishes opacity and single colour in
 * the atomic found_. pixelsMutex_ guards a texture's pixels and flags, and the cache's mutex_
 * guards its maps and the queue behind takeUndecoded(). The cache lets go of mutex_ while it
 * resolves and reads files, so two threads may load the same name at once.
 */
#include "stage/texture_cache.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "stage/backend/upload_slot.h"
#include "stage/diagnostics.h"
#include "stage/file_search.h"

namespace stage {

uint64_t RendererUpload::newOwnerId() {
  static std::atomic<uint64_t> counter{0};
  return ++counter;
}

const Image* pixelsToUpload(const Texture& texture) {
  // The decode has to come first, as it fills in the colour that uniformColor() reads. A null
  // result therefore means either no pixels or a picture of one colour.
  const Image* image = texture.pixelsForUpload();
  if (!image || image->empty() || texture.uniformColor()) return nullptr;
  return image;
}

namespace {

// Reads and decodes a PNG through a file search's source.
bool decodePackaged(const FileSearch& files, const std::string& path, Image& out,
                    std::string& error) {
  std::vector<uint8_t> bytes;
  if (!files.readResolved(path, bytes)) {
    error = "cannot read file";
    return false;
  }
  return Image::decodePng(bytes.data(), bytes.size(), out, error);
}

}  // namespace

Texture::Texture(std::string name, std::string path, int width, int height,
                 const FileSearch* packaged)
    : name_(std::move(name)),
      path_(std::move(path)),
      width_(width),
      height_(height),
      packaged_(packaged),
      slot_(std::make_unique<UploadSlot>()) {}

Texture::~Texture() = default;

namespace {

// The one colour of every pixel, if the picture has a single colour.
std::optional<Color4B> singleColor(const Image& image) {
  if (image.empty()) return std::nullopt;
  const uint8_t* p = image.data();
  const size_t bytes = image.stride() * static_cast<size_t>(image.height());
  for (size_t i = 4; i < bytes; i += 4) {
    if (p[i] != p[0] || p[i + 1] != p[1] || p[i + 2] != p[2] || p[i + 3] != p[3])
      return std::nullopt;
  }
  return Color4B{p[0], p[1], p[2], p[3]};
}

bool everyPixelOpaque(const Image& image) {
  const uint8_t* p = image.data();
  const size_t bytes = image.stride() * static_cast<size_t>(image.height());
  for (size_t i = 3; i < bytes; i += 4) {
    if (p[i] != 255) return false;
  }
  // An empty picture has no pixel for the loop to refuse, so it is turned down here.
  return !image.empty();
}

}  // namespace

// Holds the lock through the read, so threads asking together decode the file once. A failure is
// remembered and reported once, until releasePixels() clears it. `keep` is sticky: after one call
// with it, releaseUploadedPixels() leaves the pixels in place.
const Image* Texture::decode(bool keep) const {
  std::string error;
  {
    std::lock_guard<std::mutex> lock(pixelsMutex_);
    if (keep) keepPixels_ = true;
    if (pixels_) return pixels_.get();
    if (decodeFailed_) return nullptr;
    std::unique_ptr<Image> decoded = readPixels(error);
    decodedOnce_ = true;
    if (decoded) {
      adopt(std::move(decoded));
      return pixels_.get();
    }
    decodeFailed_ = true;
  }
  // Reported outside the lock: a strict-mode handler may well look at this texture again.
  reportContentError("texture '" + name_ + "' (" + path_ + "): " + error);
  return nullptr;
}

// Decodes only a texture that has never been decoded. A failure is neither reported nor
// remembered, so a later decode() tries again and reports it. `use` runs with pixelsMutex_ held:
// it must not call pixels(), decoded() or anything else that locks it, while opaque() and
// uniformColor() take no lock.
bool Texture::decodeAhead(const std::function<void(const Image&)>& use) const {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  if (pixels_ || decodeFailed_ || decodedOnce_) return false;
  std::string error;
  std::unique_ptr<Image> decoded = readPixels(error);
  if (!decoded) return false;
  adopt(std::move(decoded));
  if (use && !(found_.load(std::memory_order_relaxed) & kUniform)) use(*pixels_);
  return true;
}

std::unique_ptr<Image> Texture::readPixels(std::string& error) const {
  auto decoded = std::make_unique<Image>();
  const bool ok = packaged_ ? decodePackaged(*packaged_, path_, *decoded, error)
                            : Image::loadPng(path_, *decoded, error);
  return ok ? std::move(decoded) : nullptr;
}

void Texture::adopt(std::unique_ptr<Image> decoded) const {
  decodedOnce_ = true;
  uint64_t found = everyPixelOpaque(*decoded) ? kOpaque : 0;
  if (const std::optional<Color4B> c = singleColor(*decoded)) {
    // Flags and colour share one word, so a reader without the lock sees them change together.
    // Opaque red (255, 0, 0, 255) fills the low 32 bits with 0xFF0000FF; the flags need bits above
    // those.
    found |= kUniform | uint64_t{c->r} << 24 | uint64_t{c->g} << 16 | uint64_t{c->b} << 8 | c->a;
  }
  // Pairs with the acquire loads in opaque() and uniformColor().
  found_.store(found, std::memory_order_release);
  pixels_ = std::move(decoded);
}

const Image* Texture::pixels() const {
  return decode(true);
}

const Image* Texture::pixelsForUpload() const {
  return decode(false);
}

// Drops even pixels that were asked to be kept, and lets a failed file be tried again. What found_
// and decodedOnce_ say stays valid.
void Texture::releasePixels() {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  pixels_.reset();
  decodeFailed_ = false;
}

void Texture::releaseUploadedPixels() {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  if (!keepPixels_) pixels_.reset();
}

bool Texture::opaque() const {
  return (found_.load(std::memory_order_acquire) & kOpaque) != 0;
}

// Stays true after the pixels are released, and is also true after a decode() that failed.
bool Texture::decoded() const {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  return decodedOnce_;
}

std::optional<Color4B> Texture::uniformColor() const {
  // Before the first decode no flag is set, so "not known yet" and "several colours" both give
  // nullopt.
  const uint64_t found = found_.load(std::memory_order_acquire);
  if (!(found & kUniform)) return std::nullopt;
  return Color4B{static_cast<uint8_t>(found >> 24), static_cast<uint8_t>(found >> 16),
                 static_cast<uint8_t>(found >> 8), static_cast<uint8_t>(found)};
}

TextureCache::TextureCache(FileSearch& files) : files_(files) {}

std::shared_ptr<Texture> TextureCache::get(const std::string& name) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
  }

  const std::string path = files_.resolve(name);
  if (path.empty()) {
    reportContentError("texture '" + name + "': file not found");
    return nullptr;
  }
  {
    // Another name for the same file (the pack stores byte-identical pictures once): the same
    // texture, decoded and uploaded once.
    std::lock_guard<std::mutex> lock(mutex_);
    auto same = byPath_.find(path);
    if (same != byPath_.end()) {
      // byPath_ does not keep textures alive; if the last holder has gone, lock() gives null and
      // the file is loaded anew.
      if (std::shared_ptr<Texture> texture = same->second.lock()) {
        return textures_.emplace(name, std::move(texture)).first->second;
      }
    }
  }
  if (const std::optional<PictureIndex::Size> listed = indexedSize(path)) {
    // The listed size spares opening the picture now. A null file search makes readPixels() load
    // straight from the path.
    return add(name, std::make_shared<Texture>(name, path, listed->width, listed->height,
                                               files_.onFilesystem() ? nullptr : &files_));
  }
  int width = 0;
  int height = 0;
  std::string error;
  if (!files_.onFilesystem()) {
    // Packaged assets have no cheap header read: the picture is decoded now, and kept.
    auto decoded = std::make_unique<Image>();
    if (!decodePackaged(files_, path, *decoded, error)) {
      reportContentError("texture '" + name + "' (" + path + "): " + error);
      return nullptr;
    }
    auto texture =
        std::make_shared<Texture>(name, path, decoded->width(), decoded->height(), &files_);
    {
      std::lock_guard<std::mutex> pixelsLock(texture->pixelsMutex_);
      texture->adopt(std::move(decoded));
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Does not go through add(), since a picture already decoded has no place in the undecoded_
    // queue.
    byPath_[path] = texture;
    return textures_.emplace(name, std::move(texture)).first->second;
  }
  if (!readPngLayout(path, width, height, error)) {
    reportContentError("texture '" + name + "' (" + path + "): " + error);
    return nullptr;
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    reportContentError("texture '" + name + "' (" + path + "): picture too large: " +
                       std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }

  return add(name, std::make_shared<Texture>(name, path, width, height));
}

std::shared_ptr<Texture> TextureCache::add(const std::string& name,
                                           std::shared_ptr<Texture> texture) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Another thread may have loaded the same name meanwhile; its texture wins.
  auto [it, added] = textures_.emplace(name, std::move(texture));
  // Only the texture that won the name is queued and listed by path; the loser is dropped by its
  // caller.
  if (added) {
    undecoded_.push_back(it->second);
    byPath_[it->second->path()] = it->second;
  }
  return it->second;
}

std::optional<PictureIndex::Size> TextureCache::indexedSize(const std::string& path) {
  std::string error;
  const std::shared_ptr<const PictureIndex> index = files_.pictureIndex(&error);
  {
    // A malformed index is reported once for each time it is read.
    std::lock_guard<std::mutex> lock(indexMutex_);
    if (index != reportedIndex_) {
      // Holding on to the index keeps its address from being reused, so a newly read one always
      // compares as different.
      reportedIndex_ = index;
      if (!error.empty()) reportContentError(error + " (the index is not used)");
    }
  }
  if (index->size() == 0) return std::nullopt;
  return index->find(files_.underRoot(path));
}

// The caller holds mutex_. With undecodedNext_ at 2 of 5 entries, the first two are erased, the
// position returns to 0, and then the dead ones among the other three go.
void TextureCache::pruneUndecoded() {
  for (auto it = byPath_.begin(); it != byPath_.end();) {
    it = it->second.expired() ? byPath_.erase(it) : std::next(it);
  }
  undecoded_.erase(undecoded_.begin(),
                   undecoded_.begin() + static_cast<std::ptrdiff_t>(undecodedNext_));
  undecodedNext_ = 0;
  undecoded_.erase(std::remove_if(undecoded_.begin(), undecoded_.end(),
                                  [](const std::weak_ptr<Texture>& w) { return w.expired(); }),
                   undecoded_.end());
}

void TextureCache::removeAll() {
  std::unordered_map<std::string, std::shared_ptr<Texture>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(textures_);
    byPath_.clear();  // a later get makes new textures, whoever still holds the old ones
  }
  // The dropped textures die here, outside the lock, so their backend deleters may use the cache.
  dropped.clear();
  // Pictures still held by a node stay in the queue; the dead ones leave it.
  std::lock_guard<std::mutex> lock(mutex_);
  // Has to follow dropped.clear(): until then the dropped textures still count as alive.
  pruneUndecoded();
}

void TextureCache::removeUnused() {
  std::vector<std::shared_ptr<Texture>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A texture under several names is held once by each of its entries.
    std::unordered_map<const Texture*, long> entries;
    for (const auto& entry : textures_) ++entries[entry.second.get()];
    for (auto it = textures_.begin(); it != textures_.end();) {
      // A texture under two names with a use count of 2 is held by the cache alone; a count of 3
      // means someone else holds it, and it stays.
      if (it->second.use_count() == entries[it->second.get()]) {
        // Moving leaves the use count as it was, so the texture's other names still pass the same
        // test.
        dropped.push_back(std::move(it->second));
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // As in removeAll(), the dropped textures die outside the lock.
  dropped.clear();
  std::lock_guard<std::mutex> lock(mutex_);
  pruneUndecoded();
}

// Hands out each queued texture at most once, passing over those that died or were decoded
// meanwhile. When the queue runs out it is emptied, so later additions start again from position
// 0.
std::shared_ptr<Texture> TextureCache::takeUndecoded() {
  std::lock_guard<std::mutex> lock(mutex_);
  while (undecodedNext_ < undecoded_.size()) {
    std::shared_ptr<Texture> texture = undecoded_[undecodedNext_++].lock();
    // decoded() locks pixelsMutex_ while mutex_ is held. Taking the two in the opposite order
    // could deadlock, which is why get() leaves its pixelsMutex_ block before locking mutex_.
    if (texture && !texture->decoded()) return texture;
  }
  undecoded_.clear();
  undecodedNext_ = 0;
  return nullptr;
}

size_t TextureCache::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return textures_.size();
}

}  // namespace stage

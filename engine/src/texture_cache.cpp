#include "stage/texture_cache.h"

#include <utility>
#include <vector>

#include "stage/diagnostics.h"
#include "stage/file_search.h"

namespace stage {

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
      packaged_(packaged) {}

Texture::~Texture() {
  if (backendHandle_ && backendDeleter_) backendDeleter_(backendHandle_);
}

const Image* Texture::pixels() const {
  std::string error;
  {
    std::lock_guard<std::mutex> lock(pixelsMutex_);
    if (pixels_) return pixels_.get();
    if (decodeFailed_) return nullptr;
    auto decoded = std::make_unique<Image>();
    const bool decodedOk = packaged_ ? decodePackaged(*packaged_, path_, *decoded, error)
                                     : Image::loadPng(path_, *decoded, error);
    if (decodedOk) {
      pixels_ = std::move(decoded);
      return pixels_.get();
    }
    decodeFailed_ = true;
  }
  // Reported outside the lock: a strict-mode handler may well look at this texture again.
  reportContentError("texture '" + name_ + "' (" + path_ + "): " + error);
  return nullptr;
}

void Texture::releasePixels() {
  std::lock_guard<std::mutex> lock(pixelsMutex_);
  pixels_.reset();
  decodeFailed_ = false;
}

void Texture::setBackendHandle(void* handle, HandleDeleter deleter) {
  if (backendHandle_ && backendDeleter_ && backendHandle_ != handle) {
    backendDeleter_(backendHandle_);
  }
  backendHandle_ = handle;
  backendDeleter_ = std::move(deleter);
}

void* Texture::detachBackendHandle() {
  void* handle = backendHandle_;
  backendHandle_ = nullptr;
  backendDeleter_ = nullptr;
  return handle;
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
    texture->pixels_ = std::move(decoded);
    std::lock_guard<std::mutex> lock(mutex_);
    return textures_.emplace(name, std::move(texture)).first->second;
  }
  if (!readPngSize(path, width, height, error) || !checkPngChunks(path, error)) {
    reportContentError("texture '" + name + "' (" + path + "): " + error);
    return nullptr;
  }
  if (width > kMaxImageSide || height > kMaxImageSide) {
    reportContentError("texture '" + name + "' (" + path + "): picture too large: " +
                       std::to_string(width) + "x" + std::to_string(height));
    return nullptr;
  }

  auto texture = std::make_shared<Texture>(name, path, width, height);
  std::lock_guard<std::mutex> lock(mutex_);
  // Another thread may have loaded the same name meanwhile; its texture wins.
  return textures_.emplace(name, std::move(texture)).first->second;
}

void TextureCache::removeAll() {
  std::unordered_map<std::string, std::shared_ptr<Texture>> dropped;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    dropped.swap(textures_);
  }
  // Textures die here, outside the lock, so their backend deleters may use the cache.
}

size_t TextureCache::size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return textures_.size();
}

}  // namespace stage

#include "stage/backend/picture_decoder.h"

#include <chrono>
#include <utility>

#include "background_thread.h"
#include "stage/image.h"
#include "stage/texture_cache.h"

namespace stage {

PictureDecoder::PictureDecoder(Convert convert)
    : convert_(std::move(convert)), thread_([this] { run(); }) {}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
  // decoded_ is released here, on the owner's thread.
}

void PictureDecoder::run() {
  becomeBackgroundThread("pictures");
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    wake_.wait(lock, [this] { return stop_ || !queued_.empty(); });
    if (stop_) return;
    std::shared_ptr<Texture> texture = queued_.front().lock();
    queued_.pop_front();
    if (!texture) {
      if (queued_.empty()) idle_.notify_all();
      continue;
    }
    busy_ = true;
    lock.unlock();
    std::shared_ptr<void> converted;
    const bool decodedHere = texture->decodeAhead([&](const Image& pixels) {
      if (convert_) converted = convert_(pixels);
    });
    lock.lock();
    busy_ = false;
    // Passed on even when it needed no decode (drawn meanwhile): the rendering thread drops the
    // reference, so this thread never destroys a texture.
    decoded_.push_back({std::move(texture), decodedHere, std::move(converted)});
    if (queued_.empty()) idle_.notify_all();
  }
}

int PictureDecoder::prepare(TextureCache& cache, double budgetSeconds, const Upload& upload) {
  startDecoding();  // what the last frame queued, when it was not started then
  const int handed = handBack(budgetSeconds, upload);
  take(cache);
  return handed;
}

void PictureDecoder::take(TextureCache& cache) {
  std::vector<std::weak_ptr<Texture>> made;
  while (std::shared_ptr<Texture> texture = cache.takeUndecoded()) made.push_back(texture);
  if (made.empty()) return;
  std::lock_guard<std::mutex> lock(mutex_);
  taken_.insert(taken_.end(), made.begin(), made.end());
}

void PictureDecoder::startDecoding() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (taken_.empty()) return;
    queued_.insert(queued_.end(), taken_.begin(), taken_.end());
    taken_.clear();
  }
  // Waking a sleeping thread is a system call, and on some machines a costly one: made once the
  // frame is done, not during it.
  wake_.notify_one();
}

int PictureDecoder::handBack(double budgetSeconds, const Upload& upload) {
  const auto start = std::chrono::steady_clock::now();
  int handed = 0;
  std::vector<Decoded> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(decoded_);
  }
  size_t i = 0;
  for (; i < done.size(); ++i) {
    if (!done[i].handBack) continue;
    if (handed > 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >=
            budgetSeconds) {
      break;
    }
    upload(done[i].texture, done[i].converted);
    ++handed;
  }
  if (i < done.size()) {
    // Over budget: the rest wait, in order and ahead of those decoded since, for the next frame.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Decoded> rest(
        std::make_move_iterator(done.begin() + static_cast<std::ptrdiff_t>(i)),
        std::make_move_iterator(done.end()));
    rest.insert(rest.end(), std::make_move_iterator(decoded_.begin()),
                std::make_move_iterator(decoded_.end()));
    decoded_.swap(rest);
  }
  // What is left in `done` was handed over or needed nothing: released here, on this thread.
  return handed;
}

void PictureDecoder::waitIdle() {
  startDecoding();
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queued_.empty() && !busy_; });
}

size_t PictureDecoder::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return taken_.size() + queued_.size() + decoded_.size() + (busy_ ? 1 : 0);
}

}  // namespace stage

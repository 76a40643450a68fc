// Decodes a renderer's new pictures on a thread of its own, so that the frames that build or
// fade in a scene do not stall on PNG decoding.
//
// Each frame the renderer calls prepare(): the pictures decoded since the last call (not those
// decoded meanwhile by the renderer itself) are handed back, in the order they were made, for
// the renderer to upload on its own thread within a time budget, and the texture cache's newly
// made textures (a scene being built) are queued. The thread starts on them when the frame is
// done (startDecoding(), which the renderer's frameShown() calls once the frame is presented),
// so that its work falls in the time between frames, or else at the next prepare(). A picture
// drawn before it was decoded is decoded by the renderer then, as without this object (it waits
// if the thread is decoding that very picture). A picture that fails to decode is left to the
// renderer's own decode, which reports it on the rendering thread.
//
// Threads: the decoding thread touches only the textures themselves (Texture is thread-safe for
// its pixels) and never holds the last reference to one: a texture the game drops while it is
// queued dies on the rendering thread, in prepare() or in the destructor, so a backend's deleter
// always runs where its context lives. The thread, named "pictures", runs at background priority,
// so that it does not take a busy core from the frame thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace stage {

class Texture;
class TextureCache;

// What each renderer spends at most, per frame, on uploading pictures decoded ahead.
inline constexpr double kPrepareAheadSeconds = 0.0015;

class Image;

class PictureDecoder {
 public:
  // What a renderer makes of decoded pixels on the decoding thread (the software rasterizer
  // premultiplies them there); handed over with the texture. Must be thread-safe.
  using Convert = std::function<std::shared_ptr<void>(const Image&)>;
  // What prepare() hands over: the texture and what `convert` made of it (null without one).
  using Upload =
      std::function<void(const std::shared_ptr<Texture>&, const std::shared_ptr<void>& converted)>;

  // Starts the decoding thread.
  explicit PictureDecoder(Convert convert = {});
  // Stops the thread (after the picture it is decoding) and joins it.
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // startDecoding(), handBack() then take(): call once per frame, on the rendering thread.
  // Returns how many pictures it handed back.
  int prepare(TextureCache& cache, double budgetSeconds, const Upload& upload);
  // Queues `cache`'s textures made since the last call; the thread does not begin on them
  // before startDecoding().
  void take(TextureCache& cache);
  // Hands the thread what take() queued, waking it; cheap when nothing waits.
  void startDecoding();
  // Hands the decoded textures, in order, to `upload` until `budgetSeconds` of wall time have
  // passed (at least one, when there is one); the rest wait for the next call. Releases, on the
  // calling thread, those that needed no decode. Returns how many it handed over.
  int handBack(double budgetSeconds, const Upload& upload);
  // Starts decoding and blocks until every texture queued so far has been decoded (or found
  // needing no decode).
  void waitIdle();
  // Textures queued and not yet handed back.
  size_t pending() const;

 private:
  void run();

  const Convert convert_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::vector<std::weak_ptr<Texture>> taken_;  // queued by take(), not started yet
  std::deque<std::weak_ptr<Texture>> queued_;  // for the thread
  struct Decoded {
    std::shared_ptr<Texture> texture;
    bool handBack = false;  // decoded by the thread (else it was decoded before: just released)
    std::shared_ptr<void> converted;
  };
  std::vector<Decoded> decoded_;  // passed back to prepare(), released on the renderer's thread
  bool busy_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace stage

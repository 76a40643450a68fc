// Draws the running stage with OpenGL ES 2.0 into the current framebuffer: the phone's GL
// surface, or an EGL pbuffer in tests and benchmarks (see egl_offscreen.h).
//
// The picture is the SDL renderer's: the scene the runner shows now (sceneToDraw()) in the
// engine's draw order, visible nodes only; sprites as textured quads (world transform with
// rotation and mirroring, cascaded opacity, colour tint, flip), particle emitters as one quad per
// particle (their picture, else a soft dot; additive or normal blending), then the black overlay
// of a fade. The design area is stretched to the whole viewport (exact fit); design y points up.
//
// Batching: a frame's quads go into one vertex buffer, uploaded once; consecutive quads that
// share a texture and a blend mode are one glDrawElements call.
//
// Textures are uploaded into the texture's backend handle slot, so a texture dropped by the
// texture cache deletes its GL texture with it (on the thread that owns the context: on Android
// the GL thread, which is also the logic thread). The texture cache's new pictures (a scene being
// built, or fading in) are decoded on a thread of the renderer's own (picture_decoder.h), started
// once the frame that found them is drawn (frameShown()), and
// each draw() first uploads those decoded since, for at most 1.5 ms; a picture not uploaded by
// its first drawn frame is uploaded then. The decoded pixels are freed after the upload unless a
// pixel hit test asked for them.
//
// Context life. Every GL call needs the context current on the calling thread. The owner calls
// contextCreated() once a context is current (the surface was created), setViewport() when the
// surface's size is known, draw() and frameShown() each frame, and contextLost() when the context
// is gone (Android drops it when the app is paused): every GL object of the old context is then
// forgotten without a GL call, and the next contextCreated() makes new ones; pictures are uploaded
// again on use.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stage/geometry.h"
#include "stage/picture_decoder.h"
#include "stage/texture_cache.h"

namespace stage {
class Node;
class SceneRunner;
class Sprite;
class ParticleEmitter;
}  // namespace stage

namespace stage::gles2 {

class Renderer {
 public:
  // Makes no GL call: call contextCreated() once a context is current.
  Renderer();
  // Deletes the GL objects of a live context (it must be current), or forgets them after
  // contextLost().
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // A context is current: compiles the shaders and makes the buffers. A second call without
  // contextLost() in between first deletes what the first one made. False (logged) when the
  // shaders do not build; draw() then draws nothing.
  bool contextCreated();
  // The context is gone: forgets every GL object (shaders, buffers, uploaded pictures) without
  // calling GL. Safe to call when no context was ever created.
  void contextLost();
  bool hasContext() const { return program_ != 0; }

  // The output size in pixels; the viewport is (0, 0, width, height). Sides below 1 count as 1.
  void setViewport(int width, int height);
  int viewportWidth() const { return width_; }
  int viewportHeight() const { return height_; }

  // Clears the viewport and draws the runner's current frame into it. Does not swap buffers.
  void draw(const SceneRunner& runner);
  // Call once the frame is drawn: the decoding thread starts on the new pictures the frame
  // found, between frames (else at the next draw()).
  void frameShown() { decoder_.startDecoding(); }
  // As draw(), for any tree: `root` (may be null) in draw order, stretched from `designSize`,
  // then a black overlay of opacity `fade` (0 = none).
  void drawTree(Node* root, Size designSize, uint8_t fade);

  // The colour the output is cleared to (black by default).
  void setClearColor(Color3B color) { clear_ = color; }

  struct FrameStats {
    int quads = 0;    // sprites, particles and the fade overlay sent
    int batches = 0;  // glDrawElements calls
    int uploads = 0;  // textures uploaded during the frame
  };
  const FrameStats& lastFrame() const { return stats_; }

  // Pictures uploaded since the context was created (each one once while it lives).
  int uploadsInContext() const { return uploadsInContext_; }

 private:
  struct Vertex {
    float x, y;  // clip space
    float u, v;
    uint8_t r, g, b, a;
  };
  enum class Blend : uint8_t { Normal, Additive };
  struct Batch {
    unsigned texture;
    Blend blend;
    int firstQuad;
    int quads;
  };
  struct Placement;  // design → clip space for one node

  void drawSprite(Sprite& sprite, const Placement& at);
  void drawEmitter(ParticleEmitter& emitter, const Placement& at);
  // The GL texture for `texture`, uploading it on first use; 0 when it cannot be made.
  unsigned textureFor(const std::shared_ptr<Texture>& texture);
  // Whether `texture`'s backend handle is an upload of this renderer's.
  bool ownsUpload(const Texture& texture) const;
  // Queues one quad: vertices top-left, top-right, bottom-left, bottom-right.
  void addQuad(unsigned texture, Blend blend, const Vertex (&quad)[4]);
  void submit();
  void deleteObjects();
  unsigned makeTexture(int width, int height, const uint8_t* rgba, int filter);

  const uint64_t id_;
  uint64_t generation_ = 0;  // counts contexts, so an upload of a lost one is never reused
  Color3B clear_ = Color3B::black();
  int width_ = 1;
  int height_ = 1;

  unsigned program_ = 0;
  int attrPosition_ = -1;
  int attrTexCoord_ = -1;
  int attrColor_ = -1;
  unsigned vertexBuffer_ = 0;
  unsigned indexBuffer_ = 0;
  unsigned dot_ = 0;    // the particles' soft dot
  unsigned white_ = 0;  // 1 × 1 white, for the fade overlay

  std::vector<Node*> order_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;

  UploadedTextures uploaded_;
  int uploadsInContext_ = 0;
  FrameStats stats_;
  PictureDecoder decoder_;  // last: its thread stops before the rest goes
};

}  // namespace stage::gles2

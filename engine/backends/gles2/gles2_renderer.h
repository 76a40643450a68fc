// Draws the running stage with OpenGL ES 2.0 into the current framebuffer: the phone's GL
// surface, the desktop window's, or an EGL pbuffer in tests and benchmarks (see egl_offscreen.h).
//
// A frame is the frame builder's list of quads (frame_builder.h), stretched to the whole viewport:
// pictures as textured quads (sampled linearly, edges clamped), fills and the fade's overlay as
// quads of a 1 × 1 white texture in their colour, the particles' dot as a texture of its own;
// copies are drawn with blending off. The viewport is cleared first, even under a backdrop that
// hides it (a tiled GPU then need not load the last frame).
//
// Batching: a frame's quads go into one vertex buffer, uploaded once; consecutive quads that
// share a texture and a blend mode are one glDrawElements call.
//
// Pictures are decoded and uploaded ahead (renderer.h), for at most 1.5 ms a draw(); a picture
// not uploaded by its first drawn frame is uploaded then. Uploads live in the pictures' slots, so
// a texture dropped by the texture cache deletes its GL texture with it (on the thread that owns
// the context: on Android the GL thread, which is also the logic thread). The decoded pixels are
// freed after the upload unless a pixel hit test asked for them.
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

#include "stage/backend/frame_builder.h"
#include "stage/backend/picture_decoder.h"
#include "stage/backend/renderer.h"
#include "stage/backend/upload_slot.h"
#include "stage/geometry.h"
#include "stage/image.h"

namespace stage::gles2 {

class Renderer : public stage::Renderer, private FrameBuilder::Uploads {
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

  // Does not swap buffers; draws nothing without a context.
  void draw(const SceneRunner& runner) override;
  // The decoding thread starts on the new pictures the frame found (else at the next draw()).
  void frameShown() override { decoder_.startDecoding(); }
  void drawTree(Node* root, Size designSize, uint8_t fade) override;
  void setClearColor(Color3B color) override { clear_ = color; }

  struct FrameStats {
    int quads = 0;    // sprites, particles and the fade overlay sent
    int batches = 0;  // glDrawElements calls
    int uploads = 0;  // textures uploaded during the frame
  };
  const FrameStats& lastFrame() const { return stats_; }

  // Pictures uploaded since the context was created (each one once while it lives).
  int uploadsInContext() const { return uploadsInContext_; }
  // Pictures handed to the decoding thread and not uploaded yet.
  size_t decodingPending() const { return decoder_.pending(); }

 private:
  struct Vertex {
    float x, y;  // clip space
    float u, v;
    uint8_t r, g, b, a;
  };
  struct Batch {
    unsigned texture;
    QuadBlend blend;
    int firstQuad;
    int quads;
  };
  struct Upload;

  // This renderer's upload of `texture` in this context, made on first use; null when it has no
  // GL texture (of one colour, broken, or refused by GL).
  const RendererUpload* uploadFor(const std::shared_ptr<Texture>& texture) override;
  const Upload& upload(const std::shared_ptr<Texture>& texture);
  void drawFrame(const Frame& frame);
  // Queues one quad of the frame.
  void addQuad(const FrameQuad& quad);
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

  FrameBuilder builder_;
  std::vector<Vertex> vertices_;
  std::vector<Batch> batches_;

  UploadedTextures uploaded_;
  int uploadsInContext_ = 0;
  FrameStats stats_;
  PictureDecoder decoder_;  // last: its thread stops before the rest goes
};

// The current framebuffer's pixels, width × height from the bottom-left corner (opaque RGBA,
// rows top to bottom), once the drawing is done.
Image readFramebuffer(int width, int height);

}  // namespace stage::gles2

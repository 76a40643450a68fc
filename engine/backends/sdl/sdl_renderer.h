// Draws the running stage with an SDL_Renderer: the desktop player's window. (Offscreen pictures
// are drawn by the engine's own rasterizer, see sdl_offscreen.h.)
//
// A frame is the scene the runner shows now (sceneToDraw()) in the engine's draw order,
// visible nodes only: sprites as textured quads (world transform, cascaded opacity, colour
// tint, flip), particle emitters as one quad per particle (their picture, else a soft dot;
// additive or normal blending), then the black overlay of a fade. The design area is stretched
// to the whole output (exact fit); design y points up.
//
// Pictures are decoded and uploaded ahead: the texture cache's new pictures (a scene being built,
// or fading in) are decoded on a thread of the renderer's own (picture_decoder.h), started once
// the frame that found them is presented (frameShown()), and each
// draw() first uploads those decoded since, for at most kPrepareAheadSeconds of the frame; a
// picture not prepared by its first drawn frame is decoded then. Uploads are kept in the texture's
// backend handle, so a texture dropped by the texture cache frees its SDL_Texture with it; the
// decoded pixels are then freed unless a pixel hit test asked for them. A picture of one uniform
// colour is not uploaded: it is drawn as a filled rectangle of that colour times the tint and
// opacity; a wholly opaque picture drawn at full opacity is copied without blending. The SDL
// backend owns that handle slot. Upright quads are texture copies (flipped as needed); turned
// ones are triangles, consecutive ones with the same texture and blending sent in one
// SDL_RenderGeometry call. Vertex storage is reused from frame to frame.
#pragma once

#include <SDL.h>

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
struct PixelPlacement;
}  // namespace stage

namespace stage::sdl {

class Renderer {
 public:
  // `target` is not owned and must outlive this object.
  explicit Renderer(SDL_Renderer* target);
  // Frees every SDL_Texture this renderer uploaded that is still attached to a live texture.
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Clears the output and draws the runner's current frame into it. Does not present.
  void draw(const SceneRunner& runner);
  // As draw(), for any tree: `root` (may be null) in draw order, stretched from `designSize`,
  // then a black overlay of opacity `fade` (0 = none).
  void drawTree(Node* root, Size designSize, uint8_t fade);

  // The colour the output is cleared to (black by default).
  void setClearColor(Color3B color) { clear_ = color; }

  struct FrameStats {
    int quads = 0;          // sprites and particles sent
    int batches = 0;        // texture copies and SDL_RenderGeometry calls
    int uploads = 0;        // textures uploaded during the frame
    int preparedAhead = 0;  // pictures decoded and uploaded ahead by the last draw()
  };
  const FrameStats& lastFrame() const { return stats_; }
  // Waits until the pictures handed to the decoding thread so far are decoded (tests).
  void finishDecoding() { decoder_.waitIdle(); }
  // Call once the frame is presented: the decoding thread starts on the new pictures the frame
  // found, between frames (else at the next draw()).
  void frameShown() { decoder_.startDecoding(); }

  SDL_Renderer* target() const { return target_; }

 private:
  void prepareAhead();
  // Clears the output and draws `root` (stats_ already reset for the frame).
  void drawFrame(Node* root, Size designSize, uint8_t fade);
  // Whether `texture`'s backend handle is an upload of this renderer's.
  bool ownsUpload(const Texture& texture) const;
  // Whether the quad shows on the output; `bounds` gets its bounding rectangle.
  bool onOutput(const SDL_Vertex (&quad)[4], SDL_FRect& bounds) const;
  // Queues a quad of one colour (the vertices' own), with normal blending.
  void addFilledQuad(const SDL_Vertex (&quad)[4]);
  void drawSprite(Sprite& sprite, const PixelPlacement& at);
  void drawEmitter(ParticleEmitter& emitter, const PixelPlacement& at);
  // The SDL texture for `texture`, uploading it on first use; null when it cannot be made.
  SDL_Texture* textureFor(const std::shared_ptr<Texture>& texture);
  // Queues one quad: vertices top-left, top-right, bottom-left, bottom-right.
  void addQuad(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex (&quad)[4]);
  // How many pieces each way a turned quad is cut into for the software renderer.
  static int piecesFor(SDL_Texture* texture, const SDL_Vertex (&quad)[4]);
  void flush();
  void makeDot();

  SDL_Renderer* const target_;
  const uint64_t id_;
  bool software_ = false;
  Color3B clear_ = Color3B::black();
  int outWidth_ = 0;
  int outHeight_ = 0;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;

  std::vector<Node*> order_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  SDL_Texture* batchTexture_ = nullptr;
  SDL_BlendMode batchBlend_ = SDL_BLENDMODE_BLEND;

  UploadedTextures uploaded_;
  SDL_Texture* dot_ = nullptr;
  FrameStats stats_;
  PictureDecoder decoder_;  // last: its thread stops before the rest goes
};

}  // namespace stage::sdl

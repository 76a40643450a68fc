// What every renderer of the engine does: draws the running stage's frames, each one the frame
// builder's list of quads (frame_builder.h), onto its output (a GL surface, a memory canvas).
//
// Pictures a frame finds new are decoded on a thread of the renderer's own (picture_decoder.h)
// and uploaded ahead of the frame that first draws them, for at most kPrepareAheadSeconds each
// draw(); the decoding thread starts once the frame that found them is shown (frameShown()), so
// that its work falls between frames. A renderer's uploads live in the pictures' slots
// (upload_slot.h): a texture the cache drops takes them with it.
#pragma once

#include <cstdint>

#include "stage/geometry.h"

namespace stage {

class Node;
class SceneRunner;

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Uploads pictures decoded ahead, clears the output and draws the runner's current frame (the
  // scene it shows now, then the fade's overlay).
  virtual void draw(const SceneRunner& runner) = 0;
  // As draw() without uploading ahead, for any tree: `root` (may be null) in draw order,
  // stretched from `designSize`, then a black overlay of opacity `fade` (0 = none).
  virtual void drawTree(Node* root, Size designSize, uint8_t fade) = 0;
  // Call once the frame is shown (presented, swapped), before idling until the next one.
  virtual void frameShown() = 0;
  // The colour the output is cleared to (black by default).
  virtual void setClearColor(Color3B color) = 0;
};

}  // namespace stage

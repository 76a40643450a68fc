// Timelines: frame-based animation of a scene file's node tree.
//
// A scene file may carry a timeline (content/FORMAT.md): tracks that animate one property of one
// node through keyframes, and named animations, which are frame ranges of the whole timeline.
// The whole content pack runs at one frame rate, TimelineDef::kFrameRate.
//
// A Timeline is an Action run on the file's root node. Time moves a playhead (in frames) and the
// tree shows the playhead's whole frame: every track's value at that frame. The state therefore
// depends only on how much time has passed, never on how it was cut into steps: one long step
// and many short ones end on the same frame with the same property values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "stage/action.h"

namespace stage {

class Node;

// The node property a track animates, and the meaning of its keyframes' values.
enum class TrackProperty {
  Position,  // value {x, y}
  Scale,     // value {sx, sy}
  Rotation,  // value {degrees clockwise}
  Opacity,   // value {0..255}
  Visible,   // value {0 or 1}; always step
  Picture,   // KeyframeDef::picture; always step; the node must be a sprite
  Color,     // value {r, g, b}, each 0..255
};

// How a keyframe's value goes over to the next keyframe's.
enum class Interpolation {
  Linear,  // straight line, frame by frame
  Step,    // holds until the next keyframe's frame
};

struct KeyframeDef {
  int frame = 0;                                        // required, >= 0
  Interpolation interpolation = Interpolation::Linear;  // of the segment starting here
  std::array<float, 3> value{};                         // see TrackProperty; unused slots 0
  std::string picture;                                  // Picture tracks only
};

struct TrackDef {
  // The animated node, relative to the node the timeline runs on: "" is that node itself,
  // "kidsBtn/btn1" a descendant along direct children (as Node::findPath). A "." in the file
  // is stored as "".
  std::string node;
  TrackProperty property = TrackProperty::Position;  // required in the file
  std::vector<KeyframeDef> keyframes;                // strictly increasing frames; may be empty
};

struct AnimationDef {
  std::string name;  // required, not empty, unique in the timeline
  int start = 0;     // required, first frame
  int end = 0;       // required, last frame, >= start
};

struct TimelineDef {
  static constexpr double kFrameRate = 60.0;  // frames per second, for the whole pack

  // Last frame of the timeline. When the file gives none: the largest keyframe frame or
  // animation end, 0 for an empty timeline.
  int length = 0;
  std::vector<AnimationDef> animations;
  std::vector<TrackDef> tracks;

  // The animation called `name`, or null.
  const AnimationDef* findAnimation(const std::string& name) const;
};

// A track's value at whole frame `frame`: before the first keyframe the first keyframe's value,
// after the last the last one's, in between the segment's interpolation. Visible and Picture
// tracks always step. `value` gets the numbers and `picture` the picture name (Picture tracks).
// A track without keyframes leaves both untouched and returns false.
bool sampleTrack(const TrackDef& track, int frame, std::array<float, 3>& value,
                 std::string& picture);

// Plays a TimelineDef on a node tree. Never done by itself: it lives as long as its target runs
// it (stop it with Node::stopAction).
//
// The playhead belongs to the timeline: play() and the goto functions may be called before or
// after the timeline is started on its target. start() binds the tracks to the nodes they name
// (a node missing under the target is a content error and that track is skipped) and shows the
// current frame; starting again rebinds without moving the playhead. A fresh timeline is paused
// at frame 0.
//
// The tree is updated whenever the shown frame changes (and by every play or goto call), so a
// property that the game sets by hand holds until the timeline next changes frame.
//
// Ranges: an animation from `start` to `end` lasts (end - start) frames. Played once, it stops on
// `end`, holds that frame and calls the end callback; looping, reaching `end` is the same moment
// as being back on `start`, and time left over in a step carries on into the next round.
class Timeline : public Action {
 public:
  // `file` names the scene file in messages.
  Timeline(std::shared_ptr<const TimelineDef> definition, std::string file);

  void start(Node* target) override;
  // Advances the playhead by dt × frameRate() frames; always returns 0 (the timeline is never
  // done).
  double step(double dt) override;
  bool isDone() const override { return false; }

  // Plays the named animation from its first frame, once or looping. An unknown name is a
  // content error: the playhead does not move and play returns false.
  bool play(const std::string& name, bool loop);
  // Shows `frame` (clamped to 0..length) and stops there.
  void gotoFrameAndPause(int frame);
  // Plays from `startFrame` to `endFrame` (each clamped to 0..length; an end before the start
  // is taken as the start), once or looping.
  void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
  // Plays from `startFrame` to the end of the timeline.
  void gotoFrameAndPlay(int startFrame, bool loop);

  // The whole frame shown now.
  int currentFrame() const;
  // True while the playhead moves: false when paused and once a play-once range has ended.
  bool isPlaying() const { return playing_; }
  bool isLooping() const { return loop_; }
  // The animation last started with play(); "" after a goto.
  const std::string& currentAnimation() const { return animation_; }

  double frameRate() const { return TimelineDef::kFrameRate; }
  int length() const { return definition_->length; }
  bool hasAnimation(const std::string& name) const;
  // Seconds the named animation lasts played once; 0 for an unknown name.
  double animationDuration(const std::string& name) const;

  // Called when a range played once reaches its end, with the animation's name ("" for a range
  // started with gotoFrameAndPlay). The callback may play something else: the rest of the step
  // then goes to the new range. It may also stop the timeline or remove its target.
  void setAnimationEndCallback(std::function<void(const std::string& animation)> callback) {
    endCallback_ = std::move(callback);
  }

  const TimelineDef& definition() const { return *definition_; }
  const std::string& file() const { return file_; }

 private:
  struct Binding {
    const TrackDef* track = nullptr;
    std::weak_ptr<Node> node;
  };

  void startRange(int startFrame, int endFrame, bool loop, bool playing, const std::string& name);
  int clampFrame(int frame) const;
  // Applies every bound track at the current frame; `force` even when the frame is unchanged.
  void show(bool force);

  std::shared_ptr<const TimelineDef> definition_;
  std::string file_;
  std::vector<Binding> bindings_;
  bool bound_ = false;

  double position_ = 0.0;  // playhead, in frames
  int rangeStart_ = 0;
  int rangeEnd_ = 0;
  bool playing_ = false;
  bool loop_ = false;
  std::string animation_;
  uint64_t generation_ = 0;  // counts play and goto calls, to spot one made inside a callback
  int shownFrame_ = -1;      // the frame last applied to the tree; -1 = none yet
  std::function<void(const std::string&)> endCallback_;
};

// Runs `timeline` on `root` (normally the root of the scene file it came from) and returns it,
// still owned by the node; null when either is null.
Timeline* runTimeline(Node* root, std::unique_ptr<Timeline> timeline);

}  // namespace stage

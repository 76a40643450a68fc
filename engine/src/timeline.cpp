/*
 * Plays keyframed tracks on a node and the nodes below it. start() ties each track to its node,
 * step() moves a fractional frame position through the current range, and show() samples the
 * tracks at the whole frame and writes the values to the nodes. The play and goto calls all set
 * the range through startRange(), which raises a generation count; step() compares it around the
 * end callback to learn whether something new began. A finished range holds its last frame until
 * another is set.
 */
#include "stage/timeline.h"

#include <algorithm>
#include <cmath>

#include "scene_file_internal.h"
#include "stage/diagnostics.h"
#include "stage/node.h"
#include "stage/sprite.h"

namespace stage {
namespace {

// Playhead positions within this many frames of a whole frame count as on it: frame times
// summed in binary fall a hair short of round numbers (60 × 1/60 s < 1 s).
constexpr double kFrameEpsilon = 1e-6;
// Ranges a single step may run through when end callbacks keep starting new ones (a callback
// that replays a zero-length range would otherwise never let the step end).
constexpr int kMaxRangesPerStep = 64;

uint8_t toByte(float v) {
  // Clamped before rounding, so the cast cannot overflow: -3 gives 0, 254.6 gives 255 and 300
  // gives 255.
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
}

}  // namespace

const AnimationDef* TimelineDef::findAnimation(const std::string& name) const {
  // With duplicate names the first one wins.
  for (const AnimationDef& a : animations) {
    if (a.name == name) return &a;
  }
  return nullptr;
}

// Needs keyframes sorted by frame. Before the first key its value holds, after the last key that
// one's, and between two keys the value is blended: 10 at frame 0 and 20 at frame 10 give 14 at
// frame 4. Without keys it returns false and leaves the outputs alone.
bool sampleTrack(const TrackDef& track, int frame, std::array<float, 3>& value,
                 std::string& picture) {
  const std::vector<KeyframeDef>& keys = track.keyframes;
  if (keys.empty()) return false;
  const KeyframeDef* from = &keys.front();
  const KeyframeDef* to = nullptr;
  if (frame >= keys.back().frame) {
    from = &keys.back();
  } else if (frame > keys.front().frame) {
    // Finds the first key after `frame`. The tests above rule out both ends, so it exists and has
    // a key before it; a frame exactly on a key takes that key as `from`.
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](int f, const KeyframeDef& k) { return f < k.frame; });
    to = &*next;
    from = &*(next - 1);
  }
  value = from->value;
  picture = from->picture;
  // Visibility and pictures have nothing in between, so they hold the earlier key whatever its
  // interpolation says.
  const bool stepped = track.property == TrackProperty::Visible ||
                       track.property == TrackProperty::Picture ||
                       from->interpolation == Interpolation::Step;
  if (to && !stepped) {
    // The cast avoids integer division, and `to` lies after `from`, so the divisor is above zero.
    const double t = static_cast<double>(frame - from->frame) / (to->frame - from->frame);
    for (size_t i = 0; i < value.size(); ++i) {
      value[i] = static_cast<float>(from->value[i] + (to->value[i] - from->value[i]) * t);
    }
  }
  return true;
}

Timeline::Timeline(std::shared_ptr<const TimelineDef> definition, std::string file)
    : definition_(definition ? std::move(definition) : std::make_shared<TimelineDef>()),
      file_(std::move(file)) {}

// Binds afresh on each start. A track whose node is missing or of the wrong kind is reported and
// left out, while the others still play.
void Timeline::start(Node* target) {
  Action::start(target);
  bindings_.clear();
  bound_ = target != nullptr;
  if (!target) return;
  const std::vector<TrackDef>& tracks = definition_->tracks;
  for (size_t i = 0; i < tracks.size(); ++i) {
    const TrackDef& track = tracks[i];
    Node* node = track.node.empty() ? target : target->findPath(track.node);
    const std::string where = "timeline.tracks[" + std::to_string(i) + "].node";
    if (!node) {
      reportContentError(scene_file_detail::fileError(
          file_, "member '" + where + "': no node \"" + track.node + "\" under \"" +
                     target->name() + "\", the node the timeline runs on"));
      continue;
    }
    if (track.property == TrackProperty::Picture && !dynamic_cast<Sprite*>(node)) {
      reportContentError(scene_file_detail::fileError(
          file_, "member '" + where + "': picture tracks need a sprite, \"" + track.node +
                     "\" is a " + node->typeName()));
      continue;
    }
    // The track pointer stays good because definition_ is held for the timeline's life; the node
    // reference is weak, so show() can skip a node that has since died.
    bindings_.push_back({&track, node->weak_from_this()});
  }
  show(true);
}

double Timeline::step(double dt) {
  if (stopped_) return 0.0;
  // A negative, infinite or NaN step counts as 0 frames, which still lets a zero-length range end
  // and call back.
  double frames = (dt > 0.0 && std::isfinite(dt)) ? dt * frameRate() : 0.0;
  for (int ranges = 0; playing_ && ranges < kMaxRangesPerStep; ++ranges) {
    const double span = rangeEnd_ - rangeStart_;
    if (loop_) {
      // A looped range of no length stays on its frame; fmod by 0 would give NaN.
      if (span <= 0.0) {
        position_ = rangeStart_;
        break;
      }
      // In the range 10 to 20, position 18 plus 5 frames gives 13 past the start, which wraps to 3
      // and lands on frame 13.
      double offset = std::fmod(position_ - rangeStart_ + frames, span);
      // The end of a round is the start of the next.
      if (span - offset < kFrameEpsilon) offset = 0.0;
      position_ = rangeStart_ + offset;
      break;
    }
    const double remaining = rangeEnd_ - position_;
    if (frames < remaining - kFrameEpsilon) {
      position_ += frames;
      break;
    }
    // What the range did not use is passed on: 5 frames with 2 remaining leave 3 for a range the
    // callback starts.
    frames = std::max(0.0, frames - remaining);
    position_ = rangeEnd_;
    // Stopped and shown on its last frame before the callback runs, so whatever the callback
    // starts is not overwritten afterwards.
    playing_ = false;
    show(false);
    const uint64_t generation = generation_;
    if (endCallback_) {
      // Copies: the callback may replace itself or start another animation.
      const auto callback = endCallback_;
      const std::string finished = animation_;
      callback(finished);
    }
    // The callback may also have stopped the timeline, and then nothing more may be shown.
    if (stopped_) return 0.0;
    // Nothing new started: hold the end. Otherwise the rest of the step goes to what started.
    if (generation_ == generation) break;
  }
  show(false);
  return 0.0;
}

bool Timeline::play(const std::string& name, bool loop) {
  const AnimationDef* animation = definition_->findAnimation(name);
  // An unknown name is reported and leaves the current range playing.
  if (!animation) {
    reportContentError(scene_file_detail::fileError(file_, "no animation \"" + name + "\""));
    return false;
  }
  startRange(animation->start, animation->end, loop, true, name);
  return true;
}

void Timeline::gotoFrameAndPause(int frame) {
  const int f = clampFrame(frame);
  // A range of one frame with playing off: step() does not advance it and the end callback does
  // not fire.
  startRange(f, f, false, false, "");
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
  startRange(startFrame, endFrame, loop, true, "");
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
  startRange(startFrame, length(), loop, true, "");
}

void Timeline::startRange(int startFrame, int endFrame, bool loop, bool playing,
                          const std::string& name) {
  rangeStart_ = clampFrame(startFrame);
  // An end before the start collapses to the start, so the span is never negative: 30 to 20
  // becomes 30 to 30.
  rangeEnd_ = std::max(rangeStart_, clampFrame(endFrame));
  loop_ = loop;
  playing_ = playing;
  animation_ = name;
  position_ = rangeStart_;
  // Counts pauses too, so a callback that only jumps to a frame is still seen as a change.
  ++generation_;
  show(true);
}

int Timeline::clampFrame(int frame) const {
  return std::clamp(frame, 0, length());
}

int Timeline::currentFrame() const {
  // The tolerance lifts a sum just short of a frame onto it: 29.9999995 shows frame 30, not 29.
  return static_cast<int>(std::floor(position_ + kFrameEpsilon));
}

bool Timeline::hasAnimation(const std::string& name) const {
  return definition_->findAnimation(name) != nullptr;
}

double Timeline::animationDuration(const std::string& name) const {
  const AnimationDef* animation = definition_->findAnimation(name);
  // Frames 10 to 40 at 30 frames a second last 1 s; an unknown name gives 0.
  return animation ? (animation->end - animation->start) / frameRate() : 0.0;
}

void Timeline::show(bool force) {
  if (!bound_) return;
  const int frame = currentFrame();
  // Nodes are written only when the whole frame changes. start() and startRange() force it, since
  // a new target or range must be shown even on the same frame number.
  if (!force && frame == shownFrame_) return;
  shownFrame_ = frame;
  std::array<float, 3> v{};
  std::string picture;
  for (const Binding& binding : bindings_) {
    const std::shared_ptr<Node> node = binding.node.lock();
    if (!node || !sampleTrack(*binding.track, frame, v, picture)) continue;
    switch (binding.track->property) {
      case TrackProperty::Position:
        node->setPosition(v[0], v[1]);
        break;
      case TrackProperty::Scale:
        node->setScale(v[0], v[1]);
        break;
      case TrackProperty::Rotation:
        node->setRotation(v[0]);
        break;
      case TrackProperty::Opacity:
        node->setOpacity(toByte(v[0]));
        break;
      case TrackProperty::Visible:
        node->setVisible(v[0] != 0.0f);
        break;
      case TrackProperty::Picture: {
        // Bound only to sprites (start checks).
        auto* sprite = static_cast<Sprite*>(node.get());
        // Skips the texture lookup while the picture stays the same.
        if (sprite->picture() != picture) sprite->setPicture(picture);
        break;
      }
      case TrackProperty::Color:
        node->setColor({toByte(v[0]), toByte(v[1]), toByte(v[2])});
        break;
    }
  }
}

// The node takes over the timeline; the returned pointer is for control and must not be deleted.
Timeline* runTimeline(Node* root, std::unique_ptr<Timeline> timeline) {
  if (!root || !timeline) return nullptr;
  return static_cast<Timeline*>(root->runAction(std::move(timeline)));
}

}  // namespace stage

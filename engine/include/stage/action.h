// Actions: time-driven changes of a node, stepped by the scheduler in simulated seconds.
//
// Contract shared by every action:
// - `start(target)` is called once when the action begins on its target (for actions run with
//   Node::runAction: at that call) and captures the start values it needs (for example MoveTo's
//   start position). Starting again restarts the action from its beginning.
// - `step(dt)` advances by dt ≥ 0 seconds and returns the part of dt it did not use: 0 while
//   it runs, the leftover once it finishes in this step. Sequences and repeats hand that leftover
//   to their next action in the same step, so time is never lost or invented: one 10 s step and
//   300 steps of 1/30 s end in the same state.
// - A finite action also offers `update(t)`: the state at normalised time t (0 = start, 1 = end).
//   Easings call it with t outside [0, 1] or going backwards; sequences then rewind or advance
//   their children so the target always shows the state of that moment. Callbacks inside a
//   sequence fire once per start, the first time their moment is reached.
// - A duration ≤ 0 (or NaN) is treated as 0: the action completes at its first step.
// - An action whose target has been destroyed is never stepped again (the scheduler drops it).
#pragma once

#include <memory>
#include <string>

namespace stage {

class Node;

class Action {
 public:
  virtual ~Action() = default;

  // Begins the action on `target` (not owned; the scheduler keeps the node alive while stepping).
  virtual void start(Node* target);
  // Advances by dt seconds; returns the unused part of dt (see above).
  virtual double step(double dt) = 0;
  // True once the action has finished (never for RepeatForever).
  virtual bool isDone() const = 0;

  // Stops the action for good: it changes nothing more, even in the middle of its own step
  // (a sequence whose callback stops it does not go on to its next action). Node::stopAction
  // and stopAllActions call it.
  virtual void stop() { stopped_ = true; }
  bool isStopped() const { return stopped_; }

  Node* target() const { return target_; }
  // A tag to find or stop the action with (Node::stopActionByTag). Default -1.
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;
  bool stopped_ = false;

 private:
  int tag_ = -1;
};

// An action with a known duration in seconds.
class FiniteAction : public Action {
 public:
  explicit FiniteAction(double duration);

  double duration() const { return duration_; }
  void start(Node* target) override;
  double step(double dt) override;
  bool isDone() const override { return done_; }

  // Shows the state at normalised time t; t may leave [0, 1] under overshooting easings.
  virtual void update(double t) = 0;

 protected:
  // Shows the state at `seconds` since the start; defaults to update(seconds / duration).
  virtual void seekTime(double seconds);

 private:
  double duration_;
  double elapsed_ = 0.0;
  bool done_ = false;
};

using ActionPtr = std::unique_ptr<Action>;
using FiniteActionPtr = std::unique_ptr<FiniteAction>;

}  // namespace stage

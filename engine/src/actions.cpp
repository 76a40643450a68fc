/*
 * Builds the ready-made actions (instants, groups, repeats, tweens, easing) that the factory
 * functions at the end hand out. Groups, Repeat and Eased do not step their children: they start
 * them and pass them a fraction through update(), while RepeatForever steps its body to get
 * leftover time back. start() must come before update(), since the tweens capture the node's
 * values there. An easing may push a fraction outside 0..1, and a callback may stop an action in
 * mid-walk, so the walking loops test stopped_ as they go.
 */
#include "stage/actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stage/node.h"
#include "stage/sprite.h"

namespace stage {
namespace {

// --- instants ----------------------------------------------------------------------------------

// Performs `fire` once per start, the first time its moment (t ≥ 1) is reached.
class Instant : public FiniteAction {
 public:
  explicit Instant(std::function<void(Node*)> fire) : FiniteAction(0.0), fire_(std::move(fire)) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    fired_ = false;
  }
  void update(double t) override {
    // An easing may take the fraction past 1, back and past it again; fired_ holds until the next
    // start(), so the callback still runs once. It is set before the call, so a nested update()
    // cannot fire again.
    if (t < 1.0 || fired_ || stopped_) return;
    fired_ = true;
    if (fire_ && target_) fire_(target_);
  }

 private:
  std::function<void(Node*)> fire_;
  bool fired_ = false;
};

class DelayTime : public FiniteAction {
 public:
  using FiniteAction::FiniteAction;
  void update(double) override {}
};

// --- sequence and spawn ------------------------------------------------------------------------

// An action made of child actions, shown by time; stopping it stops every child.
class Composite : public FiniteAction {
 public:
  Composite(std::vector<FiniteActionPtr> actions, double total)
      : FiniteAction(total), actions_(std::move(actions)) {}
  void update(double t) override { seekTime(t * duration()); }
  void stop() override {
    FiniteAction::stop();
    for (auto& a : actions_) a->stop();
  }

 protected:
  std::vector<FiniteActionPtr> actions_;
};

class Sequence : public Composite {
 public:
  Sequence(std::vector<FiniteActionPtr> actions, double total, std::vector<double> starts)
      : Composite(std::move(actions), total),
        starts_(std::move(starts)),
        started_(actions_.size(), false) {}

  void start(Node* target) override {
    FiniteAction::start(target);
    current_ = 0;
    std::fill(started_.begin(), started_.end(), false);
  }

 protected:
  // With children of 1 and 2 seconds, a jump from 0 to 1.5 gives the first 1.0, then starts the
  // second and gives it 0.25. A long step thus skips no child.
  void seekTime(double time) override {
    const size_t n = actions_.size();
    if (n == 0 || stopped_) return;
    // Going back in time (an easing may do it): rewind the children we passed.
    while (current_ > 0 && time < endOf(current_ - 1)) {
      // A rewound child keeps its started_ mark, so it goes back to the values it first captured
      // instead of reading the node anew. With two 1-second children, going from 1.5 to 0.5 puts
      // the second at 0 and then the first at 0.5.
      if (current_ < n && started_[current_]) actions_[current_]->update(0.0);
      --current_;
    }
    // Going forward: finish every child whose end we reached, in order.
    while (current_ < n && time >= endOf(current_)) {
      ensureStarted(current_);
      actions_[current_]->update(1.0);
      ++current_;
      // A callback stopped this chain or took the node off the stage: walk no further.
      if (stopped_ || !target_->isRunning()) return;
    }
    if (current_ < n) {
      ensureStarted(current_);
      const double d = actions_[current_]->duration();
      actions_[current_]->update(d > 0.0 ? (time - starts_[current_]) / d : 1.0);
    } else if (time > duration()) {
      // Overshoot past the end shows on the last child.
      const double d = actions_[n - 1]->duration();
      if (d > 0.0) actions_[n - 1]->update((time - starts_[n - 1]) / d);
    }
  }

 private:
  double endOf(size_t i) const { return starts_[i] + actions_[i]->duration(); }
  // Starts a child only when the walk gets to it, so that a tween reads the node as the earlier
  // children left it.
  void ensureStarted(size_t i) {
    if (started_[i]) return;
    started_[i] = true;
    actions_[i]->start(target_);
  }

  std::vector<double> starts_;
  std::vector<bool> started_;
  size_t current_ = 0;
};

class Spawn : public Composite {
 public:
  using Composite::Composite;
  void start(Node* target) override {
    FiniteAction::start(target);
    for (auto& a : actions_) a->start(target);
  }

 protected:
  void seekTime(double time) override {
    for (auto& a : actions_) {
      if (stopped_) return;
      const double d = a->duration();
      if (d <= 0.0) {
        a->update(time >= 0.0 ? 1.0 : 0.0);
      } else {
        a->update(time >= d ? std::max(1.0, time / d) : time / d);
      }
    }
  }
};

// --- repeat ------------------------------------------------------------------------------------

class Repeat : public FiniteAction {
 public:
  Repeat(FiniteActionPtr inner, uint32_t times)
      : FiniteAction(inner->duration() * static_cast<double>(times)),
        inner_(std::move(inner)),
        times_(times) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    loop_ = 0;
    if (times_ > 0) inner_->start(target);
  }
  void update(double t) override { seekTime(t * duration()); }
  void stop() override {
    FiniteAction::stop();
    inner_->stop();
  }

 protected:
  void seekTime(double time) override {
    // Zero rounds must leave here: times_ - 1 below is unsigned and would wrap to a huge count.
    if (times_ == 0 || stopped_) return;
    const double d = inner_->duration();
    if (d <= 0.0) {
      // Zero-length body: run every remaining loop now.
      while (loop_ < times_ && !stopped_) {
        inner_->update(1.0);
        // start() has already begun the first round, so 3 rounds need only two restarts.
        // Afterwards loop_ stays at 3, and further updates do nothing until the next start().
        if (++loop_ < times_) inner_->start(target_);
      }
      return;
    }
    double wanted = std::floor(time / d);
    // Keeps the last round current at the very end: a 2-second body repeated 3 times gives floor(6
    // / 2) = 3 at time 6, cut to 2, and its fraction is (6 - 4) / 2 = 1. It also keeps a negative
    // time out of the unsigned cast.
    wanted = std::clamp(wanted, 0.0, static_cast<double>(times_ - 1));
    const uint64_t target = static_cast<uint64_t>(wanted);
    while (loop_ < target) {
      // Completes each passed round before restarting, so that callbacks in the body run and
      // relative moves add up from round to round. After a stop from inside, the body must not be
      // started again.
      inner_->update(1.0);
      if (stopped_) return;
      inner_->start(target_);
      ++loop_;
    }
    inner_->update((time - static_cast<double>(loop_) * d) / d);
  }

 private:
  FiniteActionPtr inner_;
  uint32_t times_;
  uint64_t loop_ = 0;
};

class RepeatForever : public Action {
 public:
  explicit RepeatForever(FiniteActionPtr inner) : inner_(std::move(inner)) {}
  void start(Node* target) override {
    Action::start(target);
    inner_->start(target);
  }
  void stop() override {
    Action::stop();
    inner_->stop();
  }
  double step(double dt) override {
    if (stopped_) return dt;
    // A body without length uses up no time, so the loop below might never end; it is performed
    // once per step instead.
    if (inner_->duration() <= 0.0) {
      inner_->step(dt);
      inner_->start(target_);
      return 0.0;
    }
    double left = inner_->step(dt);
    // Leftover time goes into the next round, so the rhythm does not depend on the frame length: a
    // 0.5-second body stepped by 1.2 finishes twice, leaving 0.7 and then 0.2, which the third
    // round takes.
    while (inner_->isDone() && !stopped_) {
      inner_->start(target_);
      if (!target_->isRunning()) break;
      left = inner_->step(left);
    }
    return 0.0;
  }
  bool isDone() const override { return false; }

 private:
  FiniteActionPtr inner_;
};

// --- property tweens ---------------------------------------------------------------------------

template <typename T>
T lerp(T a, T b, double t) {
  return static_cast<T>(a + (b - a) * t);
}

class MoveTo : public FiniteAction {
 public:
  MoveTo(double d, Vec2 to, bool relative) : FiniteAction(d), to_(to), relative_(relative) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    from_ = target->position();
    // A relative move takes to_ as the offset itself. From x = 10, an absolute 30 is at 20
    // halfway, a relative 30 at 25.
    delta_ = relative_ ? to_ : to_ - from_;
  }
  void update(double t) override {
    // Computed from the captured start, so rounding does not build up over the steps; a position
    // set elsewhere in the meantime is overwritten.
    target_->setPosition(from_.x + static_cast<float>(delta_.x * t),
                         from_.y + static_cast<float>(delta_.y * t));
  }

 private:
  Vec2 to_, from_, delta_;
  bool relative_;
};

class ScaleTo : public FiniteAction {
 public:
  ScaleTo(double d, float sx, float sy) : FiniteAction(d), toX_(sx), toY_(sy) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    fromX_ = target->scaleX();
    fromY_ = target->scaleY();
  }
  void update(double t) override {
    target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
  }

 private:
  float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class RotateBy : public FiniteAction {
 public:
  RotateBy(double d, float degrees, bool absolute)
      : FiniteAction(d), degrees_(degrees), absolute_(absolute) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    from_ = target->rotation();
    // The plain difference, not the shorter way round: from 350 to 10 the turn is -340 degrees.
    delta_ = absolute_ ? degrees_ - from_ : degrees_;
  }
  void update(double t) override { target_->setRotation(from_ + static_cast<float>(delta_ * t)); }

 private:
  float degrees_, from_ = 0, delta_ = 0;
  bool absolute_;
};

class FadeTo : public FiniteAction {
 public:
  FadeTo(double d, uint8_t to) : FiniteAction(d), to_(to) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    from_ = target->opacity();
  }
  void update(double t) override {
    const double v = from_ + (static_cast<double>(to_) - from_) * t;
    // Clamped before the cast, since an easing past 1 can leave the byte range. From 255 to 0, t =
    // 0.5 gives 127.5, rounded to 128, while t = 1.1 gives a negative value, held at 0.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)));
  }

 private:
  uint8_t to_, from_ = 255;
};

class TintTo : public FiniteAction {
 public:
  TintTo(double d, Color3B to) : FiniteAction(d), to_(to) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    from_ = target->color();
  }
  void update(double t) override {
    auto channel = [t](uint8_t a, uint8_t b) {
      return static_cast<uint8_t>(std::clamp(std::lround(a + (double(b) - a) * t), 0L, 255L));
    };
    target_->setColor({channel(from_.r, to_.r), channel(from_.g, to_.g), channel(from_.b, to_.b)});
  }

 private:
  Color3B to_, from_;
};

class Animate : public FiniteAction {
 public:
  Animate(std::vector<std::string> pictures, double delay, uint32_t loops)
      : FiniteAction(delay * static_cast<double>(pictures.size()) * loops),
        pictures_(std::move(pictures)),
        loops_(loops) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    shown_ = -1;
  }
  void update(double t) override {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite || pictures_.empty() || loops_ == 0) return;
    const double total = static_cast<double>(pictures_.size()) * loops_;
    double frame = std::floor(std::clamp(t, 0.0, 1.0) * total);
    // At t = 1 the floor gives one frame too many, which would wrap to the first picture. With 4
    // pictures and 2 loops, t = 0.6 is frame 4, picture 0, and t = 1 is cut from 8 to frame 7,
    // picture 3.
    frame = std::min(frame, total - 1.0);
    const int index = static_cast<int>(static_cast<uint64_t>(frame) % pictures_.size());
    // Sets a picture only when the index changes; the -1 from start() makes the first update set
    // one.
    if (index == shown_) return;
    shown_ = index;
    sprite->setPicture(pictures_[static_cast<size_t>(index)]);
  }

 private:
  std::vector<std::string> pictures_;
  uint32_t loops_;
  int shown_ = -1;
};

// Runs the child on this action's clock: the curve bends the fraction and the child is never
// stepped itself, so a whole sequence can be eased as one.
class Eased : public FiniteAction {
 public:
  Eased(Ease curve, FiniteActionPtr inner)
      : FiniteAction(inner->duration()), curve_(curve), inner_(std::move(inner)) {}
  void start(Node* target) override {
    FiniteAction::start(target);
    inner_->start(target);
  }
  void update(double t) override {
    if (!stopped_) inner_->update(easeValue(curve_, t));
  }
  void stop() override {
    FiniteAction::stop();
    inner_->stop();
  }

 private:
  Ease curve_;
  FiniteActionPtr inner_;
};

FiniteActionPtr makeInstant(std::function<void(Node*)> fire) {
  return std::make_unique<Instant>(std::move(fire));
}

}  // namespace

FiniteActionPtr delayTime(double seconds) {
  return std::make_unique<DelayTime>(seconds);
}

FiniteActionPtr callFunc(std::function<void()> fn) {
  return makeInstant([fn = std::move(fn)](Node*) {
    if (fn) fn();
  });
}

FiniteActionPtr sequence(std::vector<FiniteActionPtr> actions) {
  // Null entries go first, because the code from here on calls the children unchecked.
  actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
  std::vector<double> starts;
  double total = 0.0;
  for (const auto& a : actions) {
    starts.push_back(total);
    // Durations of 1, 0 and 2 give starts 0, 1 and 1 and a total of 3. The last child's end is the
    // very same sum as the total, so seeking to the full duration finishes it without a rounding
    // gap.
    total += a->duration();
  }
  return std::make_unique<Sequence>(std::move(actions), total, std::move(starts));
}

FiniteActionPtr spawn(std::vector<FiniteActionPtr> actions) {
  actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
  double total = 0.0;
  for (const auto& a : actions) total = std::max(total, a->duration());
  return std::make_unique<Spawn>(std::move(actions), total);
}

FiniteActionPtr repeat(FiniteActionPtr action, uint32_t times) {
  if (!action) return delayTime(0);
  return std::make_unique<Repeat>(std::move(action), times);
}

ActionPtr repeatForever(FiniteActionPtr action) {
  if (!action) action = delayTime(0);
  return std::make_unique<RepeatForever>(std::move(action));
}

FiniteActionPtr moveTo(double s, Vec2 p) {
  return std::make_unique<MoveTo>(s, p, false);
}
FiniteActionPtr moveBy(double s, Vec2 d) {
  return std::make_unique<MoveTo>(s, d, true);
}
FiniteActionPtr scaleTo(double s, float k) {
  return std::make_unique<ScaleTo>(s, k, k);
}
FiniteActionPtr scaleTo(double s, float kx, float ky) {
  return std::make_unique<ScaleTo>(s, kx, ky);
}
FiniteActionPtr rotateBy(double s, float deg) {
  return std::make_unique<RotateBy>(s, deg, false);
}
FiniteActionPtr rotateTo(double s, float deg) {
  return std::make_unique<RotateBy>(s, deg, true);
}
FiniteActionPtr fadeIn(double s) {
  return std::make_unique<FadeTo>(s, 255);
}
FiniteActionPtr fadeOut(double s) {
  return std::make_unique<FadeTo>(s, 0);
}
FiniteActionPtr fadeTo(double s, uint8_t o) {
  return std::make_unique<FadeTo>(s, o);
}
FiniteActionPtr tintTo(double s, Color3B c) {
  return std::make_unique<TintTo>(s, c);
}

FiniteActionPtr show() {
  return makeInstant([](Node* n) { n->setVisible(true); });
}
FiniteActionPtr hide() {
  return makeInstant([](Node* n) { n->setVisible(false); });
}
FiniteActionPtr place(Vec2 p) {
  return makeInstant([p](Node* n) { n->setPosition(p); });
}
FiniteActionPtr removeSelf() {
  // Once the node no longer runs, a sequence around this goes no further, so actions placed after
  // it are not performed.
  return makeInstant([](Node* n) { n->removeFromParent(); });
}

FiniteActionPtr animate(std::vector<std::string> pictures, double frameDelay, uint32_t loops) {
  return std::make_unique<Animate>(std::move(pictures), frameDelay, loops);
}

FiniteActionPtr ease(Ease curve, FiniteActionPtr action) {
  if (!action) return delayTime(0);
  return std::make_unique<Eased>(curve, std::move(action));
}

}  // namespace stage

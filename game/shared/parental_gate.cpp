/*
 * Puts a number question over the running scene and opens a URL only after the right answer.
 * openOutsideUrl either opens the address directly or calls showOver, which builds one gate and
 * adds it to the scene. build loads the nodes, draws the question, registers the listeners and
 * marks the gate as up through up_, current_ and a stored flag. Every way out, whether a tap, the
 * back key or the scene leaving, passes through takeDown, which undoes those marks once.
 */
#include "shared/parental_gate.h"

#include <algorithm>

#include "build_settings.h"
#include "settings/settings_keys.h"
#include "shared/scene_files.h"
#include "stage/application_service.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/log.h"
#include "stage/random.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"
#include "stage/sprite.h"
#include "stage/timeline.h"

ParentalGate* ParentalGate::current_ = nullptr;

namespace {

// Both ends count: 39 - 11 + 1 = 29 numbers to draw from.
constexpr int kNumberCount = ParentalGate::kHighest - ParentalGate::kLowest + 1;
static_assert(kNumberCount >= ParentalGate::kAnswers, "the answers must all differ");

std::string gatePicture(const char* prefix, int n) {
  return std::string("parentalGate/") + prefix + std::to_string(n) + ".png";
}

// Every node of the gate draws (and is hit) above the scene's own panels.
void raise(stage::Node* node) {
  node->setGlobalZOrder(ParentalGate::kGlobalZ);
  for (const auto& child : node->children()) raise(child.get());
}

}  // namespace

ParentalGate* ParentalGate::showOver(stage::Scene* scene, const std::string& url) {
  // current_ is the lock that allows one gate at a time; it is set at the end of build and cleared
  // by takeDown.
  if (!scene || current_) return nullptr;
  auto gate = stage::Node::make<ParentalGate>();
  if (!gate || !gate->build(url)) return nullptr;
  return scene->add(gate, kSceneZ);
}

ParentalGate::~ParentalGate() {
  if (current_ == this) current_ = nullptr;
}

bool ParentalGate::build(const std::string& url) {
  url_ = url;

  auto root = loadSceneNode("parentalGate.csb");
  root->setPosition(480, 320);
  root->setAnchorPoint({0.5f, 0.5f});
  root_ = addChild(root, 0);
  timeline_ = runSceneTimeline(root_, "parentalGate.csb");
  bg_ = root_->require("bg");
  question_ = bg_->require("question");
  cross_ = bg_->require("cross");
  for (int i = 0; i < kAnswers; ++i) {
    answers_[static_cast<size_t>(i)] = bg_->require("answer" + std::to_string(i + 1));
  }
  drawQuestion();
  // raise walks the tree as it stands, so it must follow the adding of root_; a node added later
  // would keep its own global z.
  raise(this);

  stage::TouchListener touch;
  touch.swallowTouches = true;
  touch.onTouchBegan = [this](const stage::Touch& t) { return onTouchBegan(t); };
  touchListener_ = stage::events().addTouchListenerWithPriority(touch, kTouchPriority, this);
  stage::KeyListener key;
  key.onKeyReleased = [this](stage::KeyCode code) { onKeyReleased(code); };
  keyListener_ = stage::events().addKeyListenerWithPriority(key, kKeyPriority, this);

  up_ = true;
  current_ = this;
  keys::write(stage::settings(), keys::touchStateParentScene, true);
  stage::logf("gate", "asks %d for %s", asked_, url_.c_str());
  return true;
}

void ParentalGate::drawQuestion() {
  // Four draws every time: the asked number, two others without repeats, the right slot.
  asked_ = kLowest + static_cast<int>(stage::randomBelow(kNumberCount));
  std::array<int, kAnswers> picked{asked_};
  for (int k = 1; k < kAnswers; ++k) {
    // The draw counts the numbers not taken yet: step over each taken one, smallest first.
    int n = kLowest + static_cast<int>(stage::randomBelow(kNumberCount - k));
    // With 14 and 15 taken, a draw of 14 steps to 15 and then to 16. In the order 15, 14 it would
    // stop at 15, a duplicate, hence the sort. Only the first k entries are sorted, because the
    // rest are still zero and would move to the front.
    std::array<int, kAnswers> taken = picked;
    std::sort(taken.begin(), taken.begin() + k);
    for (int j = 0; j < k; ++j) {
      if (n >= taken[static_cast<size_t>(j)]) ++n;
    }
    picked[static_cast<size_t>(k)] = n;
  }
  const int right = static_cast<int>(stage::randomBelow(kAnswers));
  // The right number goes to its slot; the others keep their drawn order in the rest.
  for (int slot = 0, other = 1; slot < kAnswers; ++slot) {
    // other starts at 1 because picked[0] is the asked number. With picked 14, 30, 12 and right 1,
    // the slots show 30, 14, 12.
    numbers_[static_cast<size_t>(slot)] =
        slot == right ? asked_ : picked[static_cast<size_t>(other++)];
  }

  setPicture(question_, gatePicture("ask", asked_));
  for (int slot = 0; slot < kAnswers; ++slot) {
    const size_t s = static_cast<size_t>(slot);
    setPicture(answers_[s], gatePicture("number", numbers_[s]));
  }
}

int ParentalGate::rightSlot() const {
  for (int slot = 0; slot < kAnswers; ++slot) {
    // drawQuestion makes the numbers differ, so after it exactly one slot matches.
    if (numbers_[static_cast<size_t>(slot)] == asked_) return slot;
  }
  return -1;
}

void ParentalGate::onEnter() {
  Animations::onEnter();
  playTimeline(timeline_, "gateIn", false);
}

void ParentalGate::onExit() {
  // A gate that leaves with its scene must not leave the next scene deaf.
  takeDown();
  Animations::onExit();
}

bool ParentalGate::onTouchBegan(const stage::Touch& touch) {
  if (!up_) return false;
  // Closing drops the scene's reference: the gate lives until the handler has returned.
  const std::shared_ptr<stage::Node> keep = shared_from_this();
  const stage::Vec2 point = bg_->convertToNodeSpace(touch.location);
  if (cross_->boundingBox().containsPoint(point)) {
    stage::log("gate", "closed by the cross");
    close();
    return true;
  }
  for (int slot = 0; slot < kAnswers; ++slot) {
    if (!answers_[static_cast<size_t>(slot)]->boundingBox().containsPoint(point)) continue;
    const bool right = numbers_[static_cast<size_t>(slot)] == asked_;
    const std::string url = url_;
    stage::logf("gate", "answered %d: %s", numbers_[static_cast<size_t>(slot)],
                right ? "right" : "wrong");
    // The gate comes down before the address opens, so the listeners are gone and the stored flag
    // is cleared by the time the game hands over.
    close();
    if (right) stage::application().openUrl(url);
    return true;
  }
  return true;  // the scene below hears nothing while the gate is up
}

void ParentalGate::onKeyReleased(stage::KeyCode code) {
  if (!up_ || (code != stage::KeyCode::Back && code != stage::KeyCode::Backspace)) return;
  // As in onTouchBegan, this reference keeps the gate alive while close removes it from the scene.
  const std::shared_ptr<stage::Node> keep = shared_from_this();
  stage::log("gate", "closed by the back key");
  close();
}

void ParentalGate::takeDown() {
  // close and onExit can both reach this point for one gate. The check makes the second call do
  // nothing, so it cannot clear a flag that something else has stored since.
  if (!up_) return;
  up_ = false;
  if (current_ == this) current_ = nullptr;
  stage::events().removeListener(touchListener_);
  stage::events().removeListener(keyListener_);
  keys::write(stage::settings(), keys::touchStateParentScene, false);
}

void ParentalGate::close() {
  takeDown();
  removeFromParent();
}

void openOutsideUrl(const std::string& url) {
  if (!build_settings::kParentalGate) {
    stage::application().openUrl(url);
    return;
  }
  if (!ParentalGate::showOver(stage::runner().runningScene(), url)) {
    // showOver returns null without a scene, with a gate already up or after a failed build; in
    // each case the address stays closed.
    stage::log("gate", "no gate could be put up: nothing opened");
  }
}

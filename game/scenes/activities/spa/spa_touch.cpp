// The spa's touches: taps on the kid buttons, the tub and the powder; drags of the tissue, soap,
// sponge, shower head and towel onto the tub. The frame has already applied its gate, moved the
// finger's sparkle and tested home and next; the point is in the layer's space, which is also
// the space of every parent of the nodes tested here ("spa.csb" and its panels sit at (0, 0)).
#include "scenes/activities/spa/spa.h"
#include "scenes/activities/spa/spa_layout.h"
#include "shared/scene_files.h"
#include "stage/actions.h"
#include "stage/timeline.h"

using namespace spa;

namespace {

// A picked-up tool is drawn over the other tools.
constexpr int kRaisedZ = 3;

}  // namespace

// Released before its task is done, a tool flies home in 0.3 s and its task waits again.
const std::array<GamePlaySceneSpa::DraggedTool, 5> GamePlaySceneSpa::kDraggedTools = {{
    {&GamePlaySceneSpa::tissueActive, &GamePlaySceneSpa::tissue, &GamePlaySceneSpa::tissue,
     kTissueHome, nullptr},
    {&GamePlaySceneSpa::soapActive, &GamePlaySceneSpa::soapButton, &GamePlaySceneSpa::soapButton,
     kSoapHome, "soapBtnBlinks"},
    {&GamePlaySceneSpa::spongeActive, &GamePlaySceneSpa::spongeButton,
     &GamePlaySceneSpa::spongeButton, kSpongeHome, "spongeBtnBlinks"},
    {&GamePlaySceneSpa::showerActive, &GamePlaySceneSpa::showerButton, &GamePlaySceneSpa::shower,
     kShowerHome, "showerBtnBlinks"},
    {&GamePlaySceneSpa::towelActive, &GamePlaySceneSpa::towelButton, &GamePlaySceneSpa::towel,
     kTowelHome, "towelBtnBlinks"},
}};

// --- a touch begins ------------------------------------------------------------------------------

bool GamePlaySceneSpa::activityTouchBegan(stage::Vec2 point, const stage::Touch&) {
  for (int i = 0; i < kBabies; ++i) {
    if (kidButtonActive[i] && hits(kidButtons[i], point)) bringBabyIn(i);
  }
  if (diaperRemovalReady && hits(tubTarget, point)) {
    diaperRemovalReady = false;
    pauseHandHint();
    fireClick();
    takeDiaperOff();
  }
  if (tissueActive && !isDragging && hits(tissue, point)) {
    isDragging = true;
    loopHandHint();
    playEffect("selection.mp3");
  }
  // The soap, the sponge, the shower and the towel, in that order.
  for (size_t i = 1; i < kDraggedTools.size(); ++i) {
    const DraggedTool& t = kDraggedTools[i];
    if (!isDragging && this->*t.active && hits(this->*t.button, point)) {
      pickUp(t);
      return true;
    }
  }
  if (powderActive && hits(powderBottle, point)) applyPowder();
  if (diaperButtonActive && hits(diaperButton, point)) openDecorationPanel();
  return touchDecorationPanel(point);
}

void GamePlaySceneSpa::pickUp(const DraggedTool& t) {
  isDragging = true;
  loopHandHint();
  toolsTimeline->gotoFrameAndPause(kToolsRestFrame);
  stage::Node* tool = this->*t.tool;
  tool->setLocalZOrder(kRaisedZ);
  if (tool != this->*t.button) {  // the shower head or the towel takes the button's place
    (this->*t.button)->setVisible(false);
    tool->setVisible(true);
  }
  playEffect("selection.mp3");
}

// --- the finger moves ----------------------------------------------------------------------------

// Each block reads the flags afresh: a task finished by this move clears isDragging, so the
// blocks after it do nothing.
void GamePlaySceneSpa::activityTouchMoved(stage::Vec2 point, const stage::Touch&) {
  if (isDragging && tissueActive) moveTissue(point);
  if (isDragging && soapActive) moveSoap(point);
  if (isDragging && spongeActive) moveSponge(point);
  if (isDragging && showerActive) moveShower(point);
  if (isDragging && towelActive) moveTowel(point);
}

bool GamePlaySceneSpa::overTub(const stage::Node* tool) const {
  return tool->boundingBox().intersectsRect(tubTarget->boundingBox());
}

bool GamePlaySceneSpa::rubOnce(RubTool tool) {
  const RubRule& rule = rubRule(tool);
  pauseHandHint();
  if (!rubbing) {
    rubbing = true;
    playEffect(rule.sound, true);
  }
  return countRubMove(rule, rubLevel, foamLevel);
}

void GamePlaySceneSpa::finishRubTask(RubTool tool, bool& active) {
  const RubRule& rule = rubRule(tool);
  finishRub(rule, rubLevel, foamLevel);
  active = false;
  isDragging = false;
  rubbing = false;
  stopAllEffect();
  fireBurst();
  if (rule.completionSound) playEffect("completion.mp3");
  if (rule.expressionLine) playExpressionLine();
}

// The tissue wipes the dirt off: the dirt fades as the tissue darkens.
void GamePlaySceneSpa::moveTissue(stage::Vec2 point) {
  tissue->setPosition(point);
  if (!overTub(tissue)) return;
  const bool done = rubOnce(RubTool::Tissue);
  if (done) finishRubTask(RubTool::Tissue, tissueActive);
  dirtyTissue->setOpacity(counterOpacity(foamLevel));
  babyDirt[currentBaby]->setOpacity(counterOpacity(rubLevel));
  if (done) tissueDone();
}

// The soap only has to reach the tub: it pours at once.
void GamePlaySceneSpa::moveSoap(stage::Vec2 point) {
  soapButton->setPosition(point);
  if (!overTub(soapButton)) return;
  isDragging = false;
  soapActive = false;
  pauseHandHint();
  pourSoap();
}

// The sponge scrubs foam onto the baby, and onto itself.
void GamePlaySceneSpa::moveSponge(stage::Vec2 point) {
  spongeButton->setPosition(point);
  if (!overTub(spongeButton)) return;
  const bool done = rubOnce(RubTool::Sponge);
  dirtySponge->setOpacity(counterOpacity(foamLevel));
  spongeParticles->setVisible(true);
  if (done) finishRubTask(RubTool::Sponge, spongeActive);
  babyFoam[currentBaby]->setOpacity(counterOpacity(foamLevel));
  if (done) spongeDone();
}

// The shower rinses the foam off and leaves drops.
void GamePlaySceneSpa::moveShower(stage::Vec2 point) {
  shower->setPosition(point);
  if (!overTub(shower)) return;
  const bool done = rubOnce(RubTool::Shower);
  showerParticle->setVisible(!done);
  if (done) finishRubTask(RubTool::Shower, showerActive);
  babyDrops[currentBaby]->setOpacity(counterOpacity(rubLevel));
  babyFoam[currentBaby]->setOpacity(counterOpacity(foamLevel));
  if (done) showerDone();
}

// The towel dries the drops off.
void GamePlaySceneSpa::moveTowel(stage::Vec2 point) {
  towel->setPosition(point);
  if (!overTub(towel)) return;
  const bool done = rubOnce(RubTool::Towel);
  if (done) finishRubTask(RubTool::Towel, towelActive);
  babyDrops[currentBaby]->setOpacity(counterOpacity(rubLevel));
  if (done) towelDone();
}

// --- the touch ends ------------------------------------------------------------------------------

// The counters and the baby's look stay as they are, so a task picked up again goes on.
void GamePlaySceneSpa::activityTouchEnded(stage::Vec2, const stage::Touch&) {
  if (rubbing) {
    rubbing = false;
    stopAllEffect();
  }
  if (!isDragging) return;
  for (const DraggedTool& t : kDraggedTools) {
    bool& active = this->*t.active;
    if (!active) continue;
    isDragging = false;
    active = false;
    pauseHandHint();
    if (t.tool == &GamePlaySceneSpa::shower) showerParticle->setVisible(false);  // the spray stops
    sendHome(t);
    return;
  }
}

void GamePlaySceneSpa::sendHome(const DraggedTool& t) {
  (this->*t.tool)->runAction(beats(stage::moveTo(0.3, t.home), {{0, [this, &t] {
                                                                   waitAgain(t);
                                                                 }}}));
}

// Back home, the task waits again; a tool of the tools panel blinks again among the others, and
// the shower head or the towel gives its place back to its button.
void GamePlaySceneSpa::waitAgain(const DraggedTool& t) {
  if (t.blinks) playTimeline(toolsTimeline, t.blinks, true);
  this->*t.active = true;
  if (!t.blinks) return;  // the tissue
  stage::Node* tool = this->*t.tool;
  tool->setLocalZOrder(0);
  if (tool != this->*t.button) {
    tool->setVisible(false);
    (this->*t.button)->setVisible(true);
  }
}

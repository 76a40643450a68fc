// Sprites (picture size, picture changes, frame animations) and menus (taps through their own
// touch listener).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/actions.h"
#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/menu.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/sprite.h"
#include "support/test_support.h"

using namespace stage;

namespace {

// A scratch asset directory plus a headless stage that reads from it. The pictures are written
// before the stage is made, and because members are destroyed in reverse order the stage goes
// before the directory it was pointed at. The three pictures in f/ differ in width (8, 9 and 10),
// so a content size tells which one is shown.
struct PictureStage {
  testing_support::TempDir dir;
  std::unique_ptr<HeadlessStage> stage;
  PictureStage() {
    dir.writePng("a.png", 40, 20);
    dir.writePng("b.png", 10, 30);
    for (int i = 0; i < 3; ++i) dir.writePng("f/" + std::to_string(i) + ".png", 8 + i, 8);
    HeadlessOptions options;
    options.assetRoot = dir.path();
    stage = std::make_unique<HeadlessStage>(std::move(options));
  }
};

}  // namespace

TEST(Sprite, PictureGivesTheContentSizeAndCanBeChanged) {
  PictureStage s;
  auto sprite = Sprite::create("a.png");
  EXPECT_EQ(sprite->contentSize(), Size(40, 20));
  EXPECT_TRUE(sprite->setPicture("b.png"));
  EXPECT_EQ(sprite->contentSize(), Size(10, 30));
  EXPECT_EQ(sprite->picture(), "b.png");
  // With strict mode off the missing picture is expected to show only as a false return value,
  // which is what the next check reads.
  setStrictMode(false);
  EXPECT_FALSE(sprite->setPicture("missing.png"));  // keeps the old picture
  EXPECT_EQ(sprite->picture(), "b.png");
}

TEST(Sprite, FrameAnimationShowsFramesInOrderAndKeepsTheLast) {
  PictureStage s;
  auto scene = Scene::create();
  Sprite* sprite = scene->add(Sprite::create("a.png"));
  // Reversed, 0.2 s a frame: 2, 1, 0, 0.6 s in all.
  sprite->runAction(animate({"f/2.png", "f/1.png", "f/0.png"}, 0.2, 1));
  s.stage->run(scene);
  std::vector<std::string> shown;
  int framesRunning = 0;
  // The picture is sampled before each step, so the first entry is the one shown before the
  // animation starts. Repeats in a row are folded into one entry. Thirty steps leave room beyond
  // the 18 the animation needs.
  for (int frame = 0; frame < 30; ++frame) {
    if (shown.empty() || shown.back() != sprite->picture()) shown.push_back(sprite->picture());
    s.stage->step();
    if (sprite->runningActionCount() > 0) ++framesRunning;
  }
  EXPECT_EQ(framesRunning, 17);  // done on the 18th frame: 0.6 s at 30 frames a second
  EXPECT_EQ(shown, (std::vector<std::string>{"a.png", "f/2.png", "f/1.png", "f/0.png"}));
  EXPECT_EQ(sprite->runningActionCount(), 0u);
  // The size follows the last frame, f/0.png, which was written 8 + 0 wide and 8 high, and not
  // a.png's 40 by 20.
  EXPECT_EQ(sprite->contentSize(), Size(8, 8));
}

TEST(Menu, TapsActivateTheItemUnderTheFinger) {
  PictureStage s;
  auto scene = Scene::create();
  std::vector<std::string> log;
  auto a = MenuItemImage::create("a.png", "b.png", [&](MenuItemImage*) { log.push_back("a"); });
  auto hidden =
      MenuItemImage::create("a.png", "", [&](MenuItemImage*) { log.push_back("hidden"); });
  auto disabled =
      MenuItemImage::create("a.png", "", [&](MenuItemImage*) { log.push_back("disabled"); });
  a->setPosition(100, 100);
  hidden->setPosition(300, 100);
  hidden->setVisible(false);
  disabled->setPosition(500, 100);
  disabled->setEnabled(false);
  MenuItemImage* item = a.get();
  scene->addChild(Menu::create({a, hidden, disabled}));
  int below = 0;
  // Stands for whatever lies behind the menu. It claims each touch it is offered, so the count
  // shows exactly which touches the menu let through.
  TouchListener l;
  l.onTouchBegan = [&](const Touch&) {
    ++below;
    return true;
  };
  events().addTouchListenerWithPriority(l, 1);
  s.stage->run(scene);

  s.stage->touchDown({100, 100});
  EXPECT_EQ(item->picture(), "b.png");  // pressed picture while held
  s.stage->touchUp({100, 100});
  EXPECT_EQ(item->picture(), "a.png");
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  EXPECT_EQ(below, 0);  // the menu swallowed it

  s.stage->touchDown({100, 100});
  s.stage->touchMove({200, 200});  // slid off: released outside does nothing
  s.stage->touchUp({200, 200});
  s.stage->tap({300, 100});
  s.stage->tap({500, 100});
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  // The press that slid off is not among the two: the menu had claimed it at touch down, so its
  // move and release stayed with the menu as well.
  EXPECT_EQ(below, 2);  // taps on the hidden and the disabled item go on
}

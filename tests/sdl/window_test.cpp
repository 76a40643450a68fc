// The desktop window on SDL's dummy video driver, fed synthetic events.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdl_window.h"
#include "stage/backend/headless_stage.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"

namespace {

using stage::Vec2;

// Each test queues synthetic SDL events and then drains them with handleEvents() or run(). Touches
// and keys reach the listeners on scene_, which write them to events_ as strings, so one vector
// comparison checks kind, position and order together.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    // The last argument 1 overwrites a driver already named in the environment. This has to come
    // before Window::open, which needs the video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    scene_ = stage::Scene::create();
    stage_.run(scene_);
    stage::TouchListener touches;
    touches.onTouchBegan = [this](const stage::Touch& t) { return log("began", t.location); };
    touches.onTouchMoved = [this](const stage::Touch& t) { log("moved", t.location); };
    touches.onTouchEnded = [this](const stage::Touch& t) { log("ended", t.location); };
    touches.onTouchCancelled = [this](const stage::Touch& t) { log("cancelled", t.location); };
    stage::events().addTouchListener(touches, scene_.get());
    stage::KeyListener keys;
    keys.onKeyPressed = [this](stage::KeyCode k) {
      events_.push_back("down " + std::to_string(int(k)));
    };
    keys.onKeyReleased = [this](stage::KeyCode k) {
      events_.push_back("up " + std::to_string(int(k)));
    };
    stage::events().addKeyListener(keys, scene_.get());

    std::string error;
    // A failed open leaves window_ null, so each test asserts on it first: the event helpers below
    // dereference it.
    window_ = stage::sdl::Window::open({}, error);
  }

  // Rounds to whole units so that float error in the coordinate mapping cannot change the string.
  // The constant true is what the began handler returns as its answer.
  bool log(const std::string& what, Vec2 at) {
    events_.push_back(what + " " + std::to_string(std::lround(at.x)) + "," +
                      std::to_string(std::lround(at.y)));
    return true;
  }

  // Takes the event by value and stamps that copy. SDL copies it again into its queue, where it
  // waits until the window handles events.
  void push(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    SDL_PushEvent(&event);
  }
  // x and y are window coordinates, with y down from the top; the logged positions are design
  // coordinates, with y up from the bottom.
  void mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.motion.x = x;
      e.motion.y = y;
      // Every motion claims the left button is held, even with no press before it.
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.windowID = SDL_GetWindowID(window_->sdlWindow());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  void key(Uint32 type, SDL_Keycode code) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.key.keysym.sym = code;
    push(e);
  }
  void windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = SDL_GetWindowID(window_->sdlWindow());
    e.window.event = what;
    push(e);
  }

  // Members are destroyed in reverse order, so the window goes before the scene and the stage.
  stage::HeadlessStage stage_;
  std::shared_ptr<stage::Scene> scene_;
  std::unique_ptr<stage::sdl::Window> window_;
  std::vector<std::string> events_;
};

TEST_F(WindowTest, MouseIsOneFingerInDesignCoordinatesAfterAResize) {
  ASSERT_NE(window_, nullptr);
  std::vector<stage::Size> resizes;
  window_->setCallbacks({[&](stage::Size s) { resizes.push_back(s); }, {}, {}, {}, {}, {}});
  SDL_SetWindowSize(window_->sdlWindow(), 480, 960);
  window_->handleEvents();
  ASSERT_FALSE(resizes.empty());
  EXPECT_EQ(resizes.back(), stage::Size(480, 960));
  EXPECT_EQ(stage::runner().windowSize(), stage::Size(480, 960));

  // Ignored for want of an earlier press, since its state mask does say the button is held.
  mouse(SDL_MOUSEMOTION, 10, 10);  // not pressed: nothing
  mouse(SDL_MOUSEBUTTONDOWN, 240, 480);
  mouse(SDL_MOUSEMOTION, 120, 960);
  mouse(SDL_MOUSEBUTTONUP, 0, 0);
  window_->handleEvents();
  // The 960x640 design fills the 480x960 window, so x doubles and y becomes (960 - y) * 2 / 3:
  // 240,480 gives 480,320 and 120,960 gives 240,0.
  const std::vector<std::string> expected = {"began 480,320", "moved 240,0", "ended 0,640"};
  EXPECT_EQ(events_, expected);
}

TEST_F(WindowTest, KeysFocusAndClose) {
  ASSERT_NE(window_, nullptr);
  std::vector<std::string> calls;
  stage::sdl::WindowCallbacks callbacks;
  callbacks.onFocusLost = [&] { calls.push_back("background"); };
  callbacks.onFocusGained = [&] { calls.push_back("foreground"); };
  callbacks.onQuit = [&] { calls.push_back("quit"); };
  window_->setCallbacks(callbacks);

  key(SDL_KEYDOWN, SDLK_ESCAPE);
  key(SDL_KEYUP, SDLK_ESCAPE);
  key(SDL_KEYDOWN, SDLK_BACKSPACE);
  key(SDL_KEYUP, SDLK_BACKSPACE);
  key(SDL_KEYDOWN, SDLK_a);
  mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
  windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // a finger down is cancelled
  windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_TRUE(window_->handleEvents());
  // SDLK_a leaves no entry. The press at 100,100 logs y as 640 - 100 = 540, and the cancel repeats
  // that position.
  const std::vector<std::string> expected = {"down 6", "up 6",          "down 7",
                                             "up 7",   "began 100,540", "cancelled 100,540"};
  EXPECT_EQ(events_, expected);

  // Close and quit are both queued, yet onQuit is expected just once.
  windowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_FALSE(window_->handleEvents());
  const std::vector<std::string> lifecycle = {"background", "foreground", "quit"};
  EXPECT_EQ(calls, lifecycle);
}

TEST_F(WindowTest, FrameLoopStepsAtTheAnimationInterval) {
  ASSERT_NE(window_, nullptr);
  stage::runner().setAnimationInterval(1.0 / 30.0);
  const uint64_t firstFrame = stage::runner().frameCount();
  int frames = 0;
  stage::sdl::WindowCallbacks callbacks;
  callbacks.onFrame = [&] {
    if (++frames == 6) window_->requestQuit();
  };
  window_->setCallbacks(callbacks);
  const Uint64 start = SDL_GetTicks64();
  window_->run();
  const Uint64 elapsed = SDL_GetTicks64() - start;
  EXPECT_EQ(stage::runner().frameCount() - firstFrame, 6u);
  EXPECT_NEAR(stage::runner().time(), 6.0 / 30.0, 1e-9) << "fixed steps";
  // Five waits come to about 167 ms; 150 leaves room for timer rounding. With no upper limit, a
  // slow machine still passes.
  EXPECT_GE(elapsed, 150u) << "five waits of a thirtieth of a second";
}

}  // namespace

// The desktop window's frames under Xvfb: drawn by the GLES2 renderer in the window's OpenGL ES
// context and read back, set against the software rasterizer's picture of the same frame (the
// comparison's tolerances are the GLES2 tests'); and, in a window without a context, the
// software rasterizer's frames in the window's surface.
#include "player/window_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gles2/picture_compare.h"
#include "offscreen.h"
#include "runner/demo.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "sdl_window.h"
#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 640;
constexpr int kTolerance = 24;
constexpr int kSlack = 1;
constexpr double kOutlierShare = 0.005;

std::unique_ptr<stage::sdl::Window> openWindow(bool gles) {
  stage::sdl::WindowOptions options;
  options.resizable = false;
  options.gles = gles;
  std::string error;
  std::unique_ptr<stage::sdl::Window> window = stage::sdl::Window::open(options, error);
  EXPECT_NE(window, nullptr) << error;
  return window;
}

// Plays the demo headless and calls `compare` on a frame every few seconds of play, and in the
// middle of a fade; returns how many frames it compared.
int compareDemoFrames(const std::function<void(const char* moment)>& compare) {
  int compared = 0;
  desktop::RunOptions run;
  run.assetRoot = NURSERY_ASSET_DIR;
  bool fadeSeen = false;
  run.afterFrame = [&] {
    const stage::SceneRunner& runner = stage::runner();
    if (!fadeSeen && runner.inTransition() && runner.fadeOpacity() > 100) {
      fadeSeen = true;
      compare("in a fade");
      ++compared;
    } else if (runner.frameCount() % 600 == 0) {
      compare("in play");
      ++compared;
    }
  };
  desktop::FanOutSink trace;  // to no one
  EXPECT_EQ(desktop::runScript(desktop::parseScript(desktop::demoScript()), run, trace),
            desktop::kRunOk);
  return compared;
}

TEST(WindowGles2, TheWindowsFramesAreTheSoftwareRasterizersPictures) {
  std::unique_ptr<stage::sdl::Window> window = openWindow(true);
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->hasGlesContext()) << window->glesFailure();
  ASSERT_EQ(window->pixelSize(), stage::Size(kWidth, kHeight));
  std::unique_ptr<desktop::WindowView> view = desktop::WindowView::create(*window);
  ASSERT_TRUE(view->gles()) << view->description();
  EXPECT_NE(view->description().find("OpenGL ES"), std::string::npos) << view->description();
  view->setKeepLastFrame(true);
  stage::soft::OffscreenRenderer software(kWidth, kHeight);
  const int compared = compareDemoFrames([&](const char* moment) {
    view->present();
    const stage::Image shown = view->lastFrame();
    software.draw(stage::runner());
    const stage::Image theirs = software.capture();
    gles2_test::Difference d = gles2_test::compare(shown, theirs, kTolerance, kSlack);
    d.denseBlocks =
        gles2_test::denseBlocks(gles2_test::differenceMask(shown, theirs, kTolerance, kSlack));
    EXPECT_FALSE(d.sizesDiffer) << moment;
    EXPECT_LE(d.pixels, kOutlierShare * kWidth * kHeight)
        << moment << ", frame " << stage::runner().frameCount() << ": largest " << d.largest
        << " first at " << d.firstX << "," << d.firstY;
    EXPECT_EQ(d.denseBlocks, 0) << moment << ", frame " << stage::runner().frameCount();
  });
  EXPECT_GT(compared, 10);
}

TEST(WindowSoftware, AWindowWithoutAContextShowsTheRasterizersFramesInItsSurface) {
  std::unique_ptr<stage::sdl::Window> window = openWindow(false);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->hasGlesContext());
  std::unique_ptr<desktop::WindowView> view = desktop::WindowView::create(*window);
  ASSERT_FALSE(view->gles());
  view->setKeepLastFrame(true);
  stage::soft::OffscreenRenderer software(kWidth, kHeight);
  const int compared = compareDemoFrames([&](const char* moment) {
    view->present();
    software.draw(stage::runner());
    const stage::Image theirs = software.capture();
    EXPECT_EQ(gles2_test::compare(view->lastFrame(), theirs, 0).pixels, 0) << moment;
    // What the surface holds, as the window shows it.
    SDL_Surface* surface = window->surface();
    ASSERT_NE(surface, nullptr);
    stage::Image shown(surface->w, surface->h);
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels,
                      surface->pitch, SDL_PIXELFORMAT_RGBA32, shown.data(),
                      static_cast<int>(shown.stride()));
    const gles2_test::Difference d = gles2_test::compare(shown, theirs, 0);
    EXPECT_FALSE(d.sizesDiffer) << moment;
    EXPECT_EQ(d.pixels, 0) << moment << ": first at " << d.firstX << "," << d.firstY;
  });
  EXPECT_GT(compared, 10);
}

}  // namespace

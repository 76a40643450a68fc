#include "player/window_session.h"

#include <deque>
#include <memory>

#include "player/frame_clock.h"
#include "player/node_path.h"
#include "player/overlay.h"
#include "player/window_view.h"
#include "runner/monkey_stage.h"
#include "sdl_audio.h"
#include "sdl_window.h"
#include "stage/audio.h"
#include "stage/engine.h"
#include "stage/node.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace desktop {
namespace {

constexpr double kGameFrameRate = 30.0;
// The widest and tallest a node under the finger may be to be touched by its path (design
// units): a button, a tool, a house; not a backdrop or a band, whose centre may be far from the
// finger.
constexpr float kNamedNodeSide = 240.0f;

// The game's sounds, through the sound device when there is one.
void playSounds() {
  auto audio = std::make_unique<stage::sdl::SdlMixerAudioBackend>();
  if (!audio->isOpen()) {
    std::fprintf(stderr, "nursery: no sound (%s): playing silently\n", audio->failure().c_str());
  }
  stage::audio().setBackend(std::move(audio));
}

// One input from the window, for the recorder.
struct Input {
  enum class Kind { Down, Move, Up, Cancel, Key } kind;
  stage::Vec2 point;  // design units
  const char* key = nullptr;
};

// The window around a session: after every frame the session steps it is drawn, the overlay
// updated, the window's events read and the frame paced.
class SessionWindow {
 public:
  SessionWindow(WindowRun& run, double framesPerSecond, bool takesInput)
      : run_(run), interval_(1.0 / framesPerSecond), takesInput_(takesInput) {
    run_.view.setOverlay(&run_.overlay.boxes());
    lastEnd_ = clock_.now();
  }
  ~SessionWindow() { run_.view.setOverlay(nullptr); }

  void attach(Session* session) { session_ = session; }
  bool closed() const { return closed_; }
  std::deque<Input>& inputs() { return inputs_; }

  // After each frame the session steps.
  void frame() {
    const double stepped = clock_.now();
    double drawn = stepped;
    if (onTime_ || stepped - lastDraw_ >= 1.0 / kGameFrameRate) {
      run_.view.present();
      drawn = clock_.now();
      lastDraw_ = drawn;
    }
    run_.overlay.update(stepped - lastEnd_, drawn - stepped,
                        pointerInDesign(run_.window.sdlWindow()));
    pump();
    if (closed_ && session_) session_->interrupt();
    onTime_ = clock_.waitFor(interval_);
    lastEnd_ = clock_.now();
  }

  // Shows the last frame until the window is closed.
  void hold() {
    while (!closed_) {
      run_.overlay.update(0.0, 0.0, pointerInDesign(run_.window.sdlWindow()));
      run_.view.present();
      pump();
      clock_.waitFor(1.0 / kGameFrameRate);
    }
  }

  // Reads every pending event of the window.
  void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle(event);
  }

 private:
  void handle(const SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        closed_ = true;
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && pressed_) {
          pressed_ = false;
          inputs_.push_back({Input::Kind::Cancel, {}});
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.repeat != 0) break;
        if (event.key.keysym.sym == Overlay::kKey) {
          run_.overlay.toggle();
        } else if (takesInput_ && event.key.keysym.sym == SDLK_ESCAPE) {
          inputs_.push_back({Input::Kind::Key, {}, "back"});
        } else if (takesInput_ && event.key.keysym.sym == SDLK_BACKSPACE) {
          inputs_.push_back({Input::Kind::Key, {}, "backspace"});
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (takesInput_ && event.button.button == SDL_BUTTON_LEFT && !pressed_) {
          pressed_ = true;
          inputs_.push_back({Input::Kind::Down, designOf(event.button.x, event.button.y)});
        }
        break;
      case SDL_MOUSEMOTION:
        if (pressed_) {
          const stage::Vec2 at = designOf(event.motion.x, event.motion.y);
          if (!inputs_.empty() && inputs_.back().kind == Input::Kind::Move) {
            inputs_.back().point = at;  // moves between two frames are one
          } else {
            inputs_.push_back({Input::Kind::Move, at});
          }
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && pressed_) {
          pressed_ = false;
          inputs_.push_back({Input::Kind::Up, {}});
        }
        break;
      default:
        break;
    }
  }

  stage::Vec2 designOf(int x, int y) const { return windowToDesign(run_.window.sdlWindow(), x, y); }

  WindowRun& run_;
  Session* session_ = nullptr;
  FrameClock clock_;
  double interval_;
  bool takesInput_;
  bool closed_ = false;
  bool pressed_ = false;
  bool onTime_ = true;
  double lastEnd_ = 0.0;
  double lastDraw_ = 0.0;
  std::deque<Input> inputs_;
};

// The run's options with every frame drawn in the window (the session keeps a reference: the
// caller keeps them).
RunOptions withFrames(RunOptions options, SessionWindow& window) {
  options.afterFrame = [&window] { window.frame(); };
  return options;
}

// The recorder: plays each command through the session and writes it to the script.
class Recorder {
 public:
  Recorder(Session& session, std::FILE* script) : session_(session), script_(script) {}

  // Plays `line` and writes it.
  void play(const std::string& line) {
    execute(line, written_ + 1);
    emit(line);
  }
  void comment(const std::string& text) { emit("# " + text); }
  void idleFrame() {
    // The frames are written later, after a down still held back.
    execute("frames 1", written_ + (held_.empty() ? 1 : 2));
    ++idle_;
  }
  void take(const Input& input) {
    switch (input.kind) {
      case Input::Kind::Down:
        if (session_.touching()) return;
        flushIdle();
        held_ = targetAt(input.point);
        execute("down " + held_, written_ + 1);
        break;
      case Input::Kind::Move:
        if (!session_.touching()) return;
        flush();
        play("move " + pointText(input.point));
        break;
      case Input::Kind::Up:
        if (!session_.touching()) return;
        if (!held_.empty() && idle_ == 0) {
          execute("up", written_ + 1);
          emit("tap " + held_);  // a down and an up a frame later: what a tap plays
          held_.clear();
          break;
        }
        flush();
        play("up");
        break;
      case Input::Kind::Cancel:
        if (!session_.touching()) return;
        flush();
        play("cancel");
        break;
      case Input::Kind::Key:
        flush();
        play(std::string("key ") + input.key);
        break;
    }
  }
  // Writes what is still held back.
  void flush() {
    if (!held_.empty()) emit("down " + held_);
    held_.clear();
    flushIdle();
  }

 private:
  void flushIdle() {
    if (idle_ > 0) emit("frames " + std::to_string(idle_));
    idle_ = 0;
  }
  // Plays `line` as the script's line `number` (so that an error names the line the replay's
  // error names).
  void execute(const std::string& line, int number) {
    Command command;
    if (parseLine(line, number, line.rfind("window ", 0) == 0, command)) session_.execute(command);
  }
  void emit(const std::string& line) {
    std::fprintf(script_, "%s\n", line.c_str());
    std::fflush(script_);
    ++written_;
  }
  // The path of the small node under the finger whose centre is on that node too, else the
  // point itself.
  static std::string targetAt(stage::Vec2 point) {
    stage::Node* node = nodeUnder(point);
    if (node != nullptr) {
      const stage::Rect box = node->worldBoundingBox();
      const std::optional<std::string> path = scriptPathOf(node);
      if (path && box.size.width <= kNamedNodeSide && box.size.height <= kNamedNodeSide &&
          nodeUnder(box.center()) == node) {
        return *path;
      }
    }
    return pointText(point);
  }

  Session& session_;
  std::FILE* script_;
  int written_ = 0;  // lines written
  int64_t idle_ = 0;
  std::string held_;  // the target of a down not written yet: it may be a tap's
};

}  // namespace

int playScriptInWindow(WindowRun& run, const std::vector<Command>& commands, double speed) {
  SessionWindow window(run, kGameFrameRate * speed, false);
  const RunOptions options = withFrames(run.options, window);
  Session session(options, run.sink);
  window.attach(&session);
  stage::Size pixels{960, 640};
  if (!commands.empty() && commands.front().op == Op::Window) pixels = commands.front().window;
  if (!session.open(pixels)) return kRunCannotStart;
  playSounds();
  int line = 0;
  for (const Command& command : commands) {
    window.pump();
    if (window.closed() || session.stopped()) break;
    line = command.line;
    session.execute(command);
  }
  if (!window.closed()) {
    const char* how = session.exited()   ? "the game quit on"
                      : session.failed() ? "stopped at an error (see the trace) on"
                                         : "ran to its end, at";
    std::fprintf(stderr,
                 "nursery: the script %s line %d; the window shows its last frame until it is "
                 "closed\n",
                 how, line);
    window.hold();
  }
  return session.finish();
}

int recordInWindow(WindowRun& run, stage::Size pixels, std::FILE* script) {
  SessionWindow window(run, kGameFrameRate, true);
  const RunOptions options = withFrames(run.options, window);
  Session session(options, run.sink);
  window.attach(&session);
  if (!session.open(pixels)) return kRunCannotStart;
  playSounds();
  Recorder recorder(session, script);
  recorder.comment("played in the window by nursery play --record; nursery run replays it");
  recorder.play("window " + std::to_string(static_cast<int>(pixels.width)) + " " +
                std::to_string(static_cast<int>(pixels.height)));
  for (const stage::SettingEntry& entry : stage::settings().all()) {
    const std::string line = settingLine(entry);
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      std::fprintf(stderr,
                   "nursery: the store's \"%s\" holds a line end: the script cannot set it, "
                   "and its replay may differ\n",
                   entry.key.c_str());
      continue;
    }
    recorder.play(line);
  }
  window.pump();
  while (!window.closed() && !session.stopped()) {
    if (window.inputs().empty()) {
      recorder.idleFrame();
    } else {
      const Input input = window.inputs().front();
      window.inputs().pop_front();
      recorder.take(input);
    }
  }
  recorder.flush();
  return session.finish();
}

}  // namespace desktop

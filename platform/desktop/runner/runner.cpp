/*
 * Plays script commands against the game on a headless stage and writes what happens to a trace.
 * Session::open() takes the store, builds the stage and hooks the engine's observers to the trace;
 * execute() launches the game when a command first needs it, then play() turns the command into
 * touches, frames or setting writes. A quit, an error or an interrupt each set a flag and close
 * the trace, and the code checks stopped() after the calls that can run game code. finish() fixes
 * the exit status before it tears the stage down and puts the earlier handlers back.
 */
#include "runner/runner.h"

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/app_delegate.h"
#include "bridge/bridge_channel.h"
#include "runner/settings_open.h"
#include "runner/target.h"
#include "stage/application_service.h"
#include "stage/audio.h"
#include "stage/backend/headless_stage.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/events.h"
#include "stage/log.h"
#include "stage/node.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace desktop {
namespace {

// Seconds per frame, used both to run the stage and to turn a wait into a number of frames, so the
// two agree.
constexpr double kFrameInterval = 1.0 / 30.0;
// Points of a drag after its start; the last one is the end target.
constexpr int kDragMoves = 8;

// Integers are widened to 64 bits, the only integer type the trace values are read back as here.
TraceValue settingValue(const stage::SettingValue& value) {
  if (const bool* b = std::get_if<bool>(&value)) return *b;
  if (const int32_t* i = std::get_if<int32_t>(&value)) return static_cast<int64_t>(*i);
  return std::get<std::string>(value);
}

std::string settingsObject(const std::vector<stage::SettingEntry>& entries) {
  std::string out = "{";
  for (const stage::SettingEntry& entry : entries) {
    // Anything longer than the opening brace means a member is already there and a comma is due.
    if (out.size() > 1) out += ',';
    appendJsonString(out, entry.key);
    out += ':';
    const TraceValue value = settingValue(entry.value);
    if (const bool* b = std::get_if<bool>(&value)) {
      out += *b ? "true" : "false";
    } else if (const int64_t* i = std::get_if<int64_t>(&value)) {
      out += std::to_string(*i);
    } else {
      appendJsonString(out, std::get<std::string>(value));
    }
  }
  return out + "}";
}

// Commands that fall to the default run without the game, so a `set` placed before the first touch
// or wait is in the store when the game launches.
bool needsLaunch(Op op) {
  switch (op) {
    case Op::Wait:
    case Op::Frames:
    case Op::Tap:
    case Op::Down:
    case Op::Move:
    case Op::Up:
    case Op::Cancel:
    case Op::Drag:
    case Op::Key:
    case Op::Bridge:
    case Op::Background:
    case Op::Foreground:
      return true;
    default:
      return false;
  }
}

// mkdtemp creates the folder and writes its name over the X's in place. On failure the result is
// "", which open() takes as having no store.
std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nursery-run-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

void removeFolder(const std::string& path) {
  // The error_code overload reports a failure without throwing, which matters because finish()
  // also runs from the Session destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// Outgoing bridge messages become bridge_out events.
class TraceChannel : public BridgeChannel {
 public:
  explicit TraceChannel(Trace& trace) : trace_(trace) {}
  void sendToJava(const std::string& json) override {
    TraceEvent event = trace_.event("bridge_out");
    // The message goes in as a string member, not as nested JSON, so its text need not parse.
    event.members.emplace_back("json", json);
    trace_.write(event);
  }

 private:
  Trace& trace_;
};

}  // namespace

class Session::Impl {
 public:
  Impl(const RunOptions& options, TraceSink& sink)
      : options_(options), trace_(sink), channel_(trace_) {}

  bool open(stage::Size window);
  void execute(const Command& command);
  int finish();

  // Once true it stays true: no code here resets the three flags.
  bool stopped() const { return exited_ || failed_ || interrupted_; }
  // Leaves failed_ alone, so finish() still returns kRunOk for a run that had no error.
  void interrupt() {
    interrupted_ = true;
    trace_.close();
  }
  bool exited() const { return exited_; }
  bool failed() const { return failed_; }
  bool launched() const { return launched_; }
  bool touching() const { return touching_; }

 private:
  void play(const Command& command);
  // Writes an error event and stops the run with the script-error status.
  void fail(int line, const std::string& message);
  // The message, about the command under way, led by where it comes from when that is an
  // included file.
  std::string sourced(const std::string& message) const;
  void launch();
  void installObservers();

  // One frame; false once the run has stopped.
  bool step();
  void stepFrames(int64_t frames);
  // The target's point, or a failed run when it names no node.
  bool resolve(const Command& command, const Target& target, stage::Vec2& point);
  bool requireTouch(const Command& command, bool down);
  // The next point of the touch: `point`, moved 1 unit right when the touch is there already.
  stage::Vec2 moveTo(stage::Vec2 point) const;
  void touchDown(stage::Vec2 point);
  void touchMove(stage::Vec2 point);

  void dump(const Command& command);
  void writeSettings();

  // Held by reference: the caller's options must outlive the session, as finish() reads them too.
  const RunOptions& options_;
  // Declared before channel_, which is constructed with a reference to it and must be destroyed
  // first.
  Trace trace_;
  TraceChannel channel_;
  std::unique_ptr<stage::HeadlessStage> stage_;
  AppDelegate app_;
  stage::Size window_{960, 640};
  int line_ = 0;        // the command being played
  std::string source_;  // and its included file's line, if it comes from one
  bool launched_ = false;
  bool exited_ = false;
  bool failed_ = false;
  bool interrupted_ = false;
  bool touching_ = false;
  bool opened_ = false;
  bool finished_ = false;
  // True when open() was given no folder; only then is the folder deleted at the end.
  bool freshStore_ = false;
  std::string storeDir_;
  // The last point handed to the stage, where an up or a cancel ends the touch.
  stage::Vec2 touchPoint_;
  stage::ContentErrorHandler previousHandler_;
  stage::LogSink previousSink_;
  BridgeChannel* previousChannel_ = nullptr;
};

// Only the first failure is reported. A content error can strike in the middle of a command, and
// whatever follows from it finds the run stopped and adds nothing. The event is written before the
// trace closes.
void Session::Impl::fail(int line, const std::string& message) {
  if (stopped()) return;
  TraceEvent event = trace_.event("error");
  event.members.emplace_back("line", static_cast<int64_t>(line));
  event.members.emplace_back("message", sourced(message));
  trace_.write(event);
  failed_ = true;
  trace_.close();
}

std::string Session::Impl::sourced(const std::string& message) const {
  return source_.empty() ? message : source_ + ": " + message;
}

// The callbacks all capture this session, so they must not fire after it is gone. They write
// events without checking stopped(), except the end handler, which must not record an exit after a
// failure.
void Session::Impl::installObservers() {
  stage::settings().setWriteObserver(
      [this](const std::string& key, const stage::SettingValue& value) {
        TraceEvent event = trace_.event("setting");
        event.members.emplace_back("key", key);
        event.members.emplace_back("value", settingValue(value));
        trace_.write(event);
      });

  stage::AudioObserver audio;
  audio.onEffect = [this](const std::string& name, bool loop) {
    TraceEvent event = trace_.event("sound");
    event.members.emplace_back("file", name);
    event.members.emplace_back("loop", loop);
    trace_.write(event);
  };
  audio.onEffectsStopped = [this] { trace_.write(trace_.event("effects_stopped")); };
  audio.onMusicPlay = [this](const std::string& name, bool) {
    TraceEvent event = trace_.event("music");
    event.members.emplace_back("op", std::string("play"));
    event.members.emplace_back("file", name);
    trace_.write(event);
  };
  audio.onMusicStop = [this] {
    // Play, stop and volume share the "music" event and are told apart by "op".
    TraceEvent event = trace_.event("music");
    event.members.emplace_back("op", std::string("stop"));
    trace_.write(event);
  };
  audio.onMusicVolume = [this](float volume) {
    TraceEvent event = trace_.event("music");
    event.members.emplace_back("op", std::string("volume"));
    event.members.emplace_back("value", static_cast<double>(volume));
    trace_.write(event);
  };
  stage::audio().setObserver(std::move(audio));

  stage::application().setUrlHandler([this](const std::string& url) {
    TraceEvent event = trace_.event("url");
    event.members.emplace_back("url", url);
    trace_.write(event);
  });
  // end() has stopped the frame loop by now; the run ends with this event.
  stage::application().setEndHandler([this](int status) {
    if (stopped()) return;
    TraceEvent event = trace_.event("exit");
    // The game's status goes into the event only: an exit leaves failed_ unset, so finish()
    // returns kRunOk whatever the number.
    event.members.emplace_back("status", static_cast<int64_t>(status));
    trace_.write(event);
    exited_ = true;
    trace_.close();
  });

  stage::runner().setSceneEnterObserver([this](stage::Scene* scene) {
    TraceEvent event = trace_.event("scene");
    event.members.emplace_back("name", scene->contentTypeName());
    trace_.write(event);
  });
}

void Session::Impl::launch() {
  // Set first, so that neither execute() nor finish() launches a second time if the launch itself
  // ends the run.
  launched_ = true;
  setWindowSizeInPixels(window_);  // as the platform reports it when the surface appears
  app_.applicationDidFinishLaunching();
}

bool Session::Impl::step() {
  if (stopped()) return false;
  stage_->step(1);
  // The hook runs only after a frame that left the run going. It may stop the run itself, hence
  // the fresh check for the result.
  if (options_.afterFrame && !stopped()) options_.afterFrame();
  return !stopped();
}

void Session::Impl::stepFrames(int64_t frames) {
  // The count is tested before step(), so a count of 0 or less plays no frame; a stopped run ends
  // the loop early.
  for (int64_t i = 0; i < frames && step(); ++i) {
  }
}

// On failure the run has already been failed and `point` is unchanged, so callers just leave the
// command.
bool Session::Impl::resolve(const Command& command, const Target& target, stage::Vec2& point) {
  const std::optional<stage::Vec2> found = targetPoint(target);
  if (!found) {
    fail(command.line, "no node at \"" + target.text + "\"");
    return false;
  }
  point = *found;
  return true;
}

bool Session::Impl::requireTouch(const Command& command, bool down) {
  // `down` is the state the command needs: true for move, up and cancel, false for tap, down and
  // drag.
  if (touching_ == down) return true;
  fail(command.line, down ? "no touch is down (start one with down)"
                          : "a touch is down already (end it with up or cancel)");
  return false;
}

stage::Vec2 Session::Impl::moveTo(stage::Vec2 point) const {
  // Makes every move a real change of place. With the touch at (100,50), three moves to (100,50)
  // go to x 101, 100 and 101.
  if (point == touchPoint_) point.x += 1.0f;
  return point;
}

void Session::Impl::touchDown(stage::Vec2 point) {
  if (options_.aroundTouchBegan) options_.aroundTouchBegan(false);
  stage_->touchDown(point);
  if (options_.aroundTouchBegan) options_.aroundTouchBegan(true);
  // Set even if the touch handler just ended the run, so callers test stopped() before they go on.
  touching_ = true;
  touchPoint_ = point;
}

void Session::Impl::touchMove(stage::Vec2 point) {
  stage_->touchMove(point);
  touchPoint_ = point;
}

// A target that matches no node is not an error here: the event says "found" false and leaves out
// the other members.
void Session::Impl::dump(const Command& command) {
  TraceEvent event = trace_.event("node");
  event.members.emplace_back("path", command.target.text);
  const stage::Node* node = findTargetNode(command.target);
  event.members.emplace_back("found", node != nullptr);
  if (node != nullptr) {
    // The x and y reported are the centre of the node's box on the stage, not its own position,
    // which is relative to its parent.
    const stage::Vec2 centre = node->worldBoundingBox().center();
    event.members.emplace_back("visible", isShown(node));
    event.members.emplace_back("opacity", static_cast<int64_t>(node->displayedOpacity()));
    event.members.emplace_back("x", static_cast<double>(centre.x));
    event.members.emplace_back("y", static_cast<double>(centre.y));
    event.members.emplace_back("scale_x", static_cast<double>(node->scaleX()));
    event.members.emplace_back("scale_y", static_cast<double>(node->scaleY()));
    event.members.emplace_back("rotation", static_cast<double>(node->rotation()));
    event.members.emplace_back("z", static_cast<int64_t>(node->localZOrder()));
    const std::string picture = node->picture();
    if (picture.empty()) {
      event.members.emplace_back("picture", nullptr);
    } else {
      event.members.emplace_back("picture", picture);
    }
  }
  trace_.write(event);
}

void Session::Impl::writeSettings() {
  TraceEvent event = trace_.event("settings");
  // The object is already JSON text, so it is passed as RawJson to keep it from being quoted as a
  // string.
  event.members.emplace_back("values", RawJson{settingsObject(stage::settings().all())});
  trace_.write(event);
}

void Session::Impl::play(const Command& command) {
  stage::Vec2 point, end;
  switch (command.op) {
    case Op::Invalid:
      fail(command.line, command.message);
      break;
    case Op::Include:  // a script parsed from text, its includes not read in
      fail(command.line, kIncludeWithoutFile);
      break;
    case Op::Window:
      break;  // taken before the stage was made
    case Op::Wait:
      if (command.seconds > 0.0) {
        // Rounds up to whole frames: 0.11 s is 3.3 frames and plays 4. The small subtraction keeps
        // 0.1 s at 3 frames even if the division lands a hair above 3.
        stepFrames(static_cast<int64_t>(std::ceil(command.seconds / kFrameInterval - 1e-9)));
      }
      break;
    case Op::Frames:
      stepFrames(command.count);
      break;
    case Op::Tap:
      // Checks run in this order so that a touch already down is reported before the target is
      // looked up. The finger then stays down for one frame, and a second frame lets the game
      // react to the release. If the first frame stops the run, no release is sent.
      if (!requireTouch(command, false) || !resolve(command, command.target, point)) break;
      touchDown(point);
      if (!step()) break;
      stage_->touchUp(point);
      touching_ = false;
      if (!stopped()) step();
      break;
    case Op::Down:
      if (!requireTouch(command, false) || !resolve(command, command.target, point)) break;
      touchDown(point);
      if (!stopped()) step();
      break;
    case Op::Move:
      if (!requireTouch(command, true) || !resolve(command, command.target, point)) break;
      // The point was looked up once, before the loop, so a node that moves meanwhile is not
      // followed.
      for (int64_t i = 0; i < command.count && !stopped(); ++i) {
        touchMove(moveTo(point));
        if (!stopped()) step();
      }
      break;
    case Op::Up:
    case Op::Cancel:
      if (!requireTouch(command, true)) break;
      if (command.op == Op::Up) {
        // Ends where the touch really is, which may be 1 unit right of the point the script named.
        stage_->touchUp(touchPoint_);
      } else {
        stage_->touchCancel(touchPoint_);
      }
      touching_ = false;
      if (!stopped()) step();
      break;
    case Op::Drag: {
      // Both ends are looked up before the finger goes down, so a node carried along by the drag
      // cannot shift the end target.
      if (!requireTouch(command, false) || !resolve(command, command.target, point) ||
          !resolve(command, command.to, end)) {
        break;
      }
      touchDown(point);
      if (!step()) break;
      for (int k = 1; k <= kDragMoves && !stopped(); ++k) {
        // Evenly spaced steps with a frame after each: from x 100 to 180 the moves go to 110, 120
        // and so on to 180. When start and end are both 100, moveTo() makes them alternate between
        // 101 and 100, and the eighth is back at 100.
        const float along = static_cast<float>(k) / kDragMoves;
        touchMove(moveTo(point + (end - point) * along));
        if (!stopped()) step();
      }
      if (stopped()) break;
      stage_->touchUp(touchPoint_);
      touching_ = false;
      if (!stopped()) step();
      break;
    }
    case Op::Key:
      // No step() follows a key, a bridge message or a background change; the script adds frames
      // itself if it wants them.
      stage_->key(static_cast<stage::KeyCode>(command.keyCode));
      break;
    case Op::Bridge:
      handleIncomingBridgeText(command.text);
      break;
    case Op::Background:
      app_.applicationDidEnterBackground();
      break;
    case Op::Foreground:
      app_.applicationWillEnterForeground();
      break;
    case Op::Set:
      if (const bool* b = std::get_if<bool>(&command.value)) {
        stage::settings().setBool(command.text, *b);
      } else if (const int32_t* i = std::get_if<int32_t>(&command.value)) {
        stage::settings().setInt(command.text, *i);
      } else {
        stage::settings().setString(command.text, std::get<std::string>(command.value));
      }
      break;
    case Op::Dump:
      dump(command);
      break;
    case Op::Settings:
      writeSettings();
      break;
    case Op::Shot: {
      // Success leaves the switch here. Otherwise the event is written directly, not through
      // fail(), which would end the run.
      if (options_.screenshot && options_.screenshot(command.text)) break;
      // Not a script error: the run goes on.
      TraceEvent event = trace_.event("error");
      event.members.emplace_back("line", static_cast<int64_t>(command.line));
      event.members.emplace_back(
          "message",
          sourced(options_.screenshot ? "cannot write the screenshot \"" + command.text + "\""
                                      : std::string(kShotUnavailable)));
      trace_.write(event);
      break;
    }
  }
}

// On failure opened_ stays false, so execute() does nothing and finish() returns kRunCannotStart
// without touching the engine. Whatever was set up by then, the fresh folder and the log sink, is
// undone before returning.
bool Session::Impl::open(stage::Size window) {
  storeDir_ = options_.storeDir;
  freshStore_ = storeDir_.empty();
  if (freshStore_) storeDir_ = makeTempDir();
  // The log goes to the trace from before the store is opened: a store set aside says so there.
  if (options_.log) {
    previousSink_ = stage::setLogSink([this](const std::string& tag, const std::string& text) {
      TraceEvent event = trace_.event("log");
      event.members.emplace_back("tag", tag);
      event.members.emplace_back("text", text);
      trace_.write(event);
    });
  }
  std::unique_ptr<stage::SettingsStore> store =
      storeDir_.empty() ? nullptr : openSettingsStore(storeDir_);
  if (!store) {
    std::fprintf(stderr, "nursery: cannot open a settings store in \"%s\"\n", storeDir_.c_str());
    if (freshStore_ && !storeDir_.empty()) removeFolder(storeDir_);
    if (options_.log) stage::setLogSink(std::move(previousSink_));
    return false;
  }
  window_ = window;
  // The game's random generator starts every run where the C library starts a process, so a
  // run gives the same trace whatever ran before it in the process.
  // (glibc's: a state of 0 with the standard multiplier and addend; seed48 sets those too).
  unsigned short initialState[3] = {0, 0, 0};
  seed48(initialState);

  stage::HeadlessOptions stageOptions;
  stageOptions.windowSize = window_;
  stageOptions.assetRoot = options_.assetRoot;
  // Strict mode is switched off again in finish(), before the stage is torn down.
  stageOptions.strict = true;
  stageOptions.frameInterval = kFrameInterval;
  stageOptions.settings = std::move(store);
  stageOptions.preloadSceneFiles = true;
  stage_ = std::make_unique<stage::HeadlessStage>(std::move(stageOptions));

  // A failed look-up of content ends the run; the engine carries on with an inert stand-in until
  // the command under way returns, and nothing more is traced.
  previousHandler_ =
      stage::setContentErrorHandler([this](const std::string& message) { fail(line_, message); });
  previousChannel_ = setBridgeChannel(&channel_);
  installObservers();
  opened_ = true;
  return true;
}

void Session::Impl::execute(const Command& command) {
  if (!opened_ || finished_ || stopped()) return;
  // Set before the launch, so an error while the game starts is put down to the command that
  // caused the launch.
  line_ = command.line;
  source_ = command.source;
  if (command.op != Op::Invalid && needsLaunch(command.op) && !launched_) {
    launch();
    if (stopped()) return;
  }
  play(command);
}

// May be called more than once: the Session destructor calls it again after an explicit finish(),
// and finished_ keeps the teardown from running twice.
int Session::Impl::finish() {
  if (!opened_) return kRunCannotStart;
  if (finished_) return failed_ ? kRunScriptError : kRunOk;
  if (!stopped() && !launched_) {
    line_ = 0;  // the launch at the end of a script that never needed it
    source_.clear();
    launch();
  }
  finished_ = true;
  // Taken before the teardown, so an error raised by the scene's exit code cannot change what this
  // call returns.
  const int status = failed_ ? kRunScriptError : kRunOk;

  // Tearing the stage down runs the scene's exit code: none of it belongs in the trace, and
  // none of it may fail the run.
  trace_.close();
  stage::setStrictMode(false);
  setBridgeChannel(previousChannel_);
  // The order matters: the log sink and content error handler of this session stay in place while
  // the stage goes, so its last messages end at the closed trace. The store's folder is deleted
  // only after the stage that was given the store is gone.
  stage_.reset();
  if (options_.log) stage::setLogSink(std::move(previousSink_));
  stage::setContentErrorHandler(std::move(previousHandler_));
  if (freshStore_) removeFolder(storeDir_);
  return status;
}

Session::Session(const RunOptions& options, TraceSink& sink)
    : impl_(std::make_unique<Impl>(options, sink)) {}

Session::~Session() {
  impl_->finish();
}

bool Session::open(stage::Size window) {
  return impl_->open(window);
}
void Session::execute(const Command& command) {
  impl_->execute(command);
}
int Session::finish() {
  return impl_->finish();
}
void Session::interrupt() {
  impl_->interrupt();
}
bool Session::stopped() const {
  return impl_->stopped();
}
bool Session::exited() const {
  return impl_->exited();
}
bool Session::failed() const {
  return impl_->failed();
}
bool Session::launched() const {
  return impl_->launched();
}
bool Session::touching() const {
  return impl_->touching();
}

int runScript(const std::vector<Command>& commands, const RunOptions& options, TraceSink& sink) {
  stage::Size window{960, 640};
  // Only a window command in first place counts, since the size is needed to build the stage;
  // play() skips later ones.
  if (!commands.empty() && commands.front().op == Op::Window) window = commands.front().window;
  Session session(options, sink);
  if (!session.open(window)) return kRunCannotStart;
  for (const Command& command : commands) {
    if (session.stopped() || sink.failed()) break;  // a trace that cannot be written is lost
    session.execute(command);
  }
  // Reached after a lost trace as well, so the stage is torn down on that path too.
  return session.finish();
}

namespace {
// A static inside a function is built on first use, so start-up code in another source file can
// install a writer whatever the order of static initialisation. Until then the slot is empty,
// which a run given it reports as kShotUnavailable.
std::function<bool(const std::string&)>& screenshotSlot() {
  static std::function<bool(const std::string&)> slot;
  return slot;
}
}  // namespace

void setDefaultScreenshot(std::function<bool(const std::string& path)> screenshot) {
  screenshotSlot() = std::move(screenshot);
}

// Returns a reference to the slot itself, so a later setDefaultScreenshot() shows through it; a
// copy keeps the writer it was made from.
const std::function<bool(const std::string& path)>& defaultScreenshot() {
  return screenshotSlot();
}

}  // namespace desktop

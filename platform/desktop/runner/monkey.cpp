#include "runner/monkey.h"

#include <stdlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "build_settings.h"
#include "runner/monkey_bridge.h"
#include "runner/monkey_crash.h"
#include "runner/monkey_hints.h"
#include "runner/monkey_random.h"
#include "runner/monkey_stage.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/script_file.h"
#include "runner/target.h"
#include "runner/trace.h"
#include "scenes/activities/play_time/play_time.h"
#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/node.h"
#include "stage/particle_emitter.h"
#include "stage/scene.h"
#include "stage/scene_runner.h"
#include "stage/settings_store.h"

namespace desktop {
namespace {

constexpr float kDesignWidth = kMonkeyWidth;
constexpr float kDesignHeight = kMonkeyHeight;
// The exit menu's panel takes 0.5 s to slide; the probe looks 0.6 s after each press.
constexpr const char* kProbeWait = "wait 0.6";
constexpr const char* kExitDoor = "(the game quits)";
// How many events the monkey plays in a scene before it goes through a door on purpose.
constexpr int64_t kStayMin = 100;
constexpr int64_t kStayMax = 2500;
// A scene that is only passed through (the hub between the activities) is stayed in at most this
// long: long enough to find a door it has not yet taken now and then.
constexpr int64_t kPassThroughMax = 300;
// The most a node the game animates may cover to be taken for a tool to pick up (design units²).
constexpr float kToolArea = 0.1f * kDesignWidth * kDesignHeight;
// Each sound first heard in a scene lengthens the stay there by this many events, up to the cap.
constexpr int64_t kStayPerNovelty = 300;
constexpr int64_t kStayCap = 4000;
// In an activity, each sound not yet heard in the visit and each node hinted for the first time in
// it (a task done, the next one opening) keep the monkey there at least this many events longer,
// up to the cap.
constexpr int64_t kStayPerProgress = 500;
// How much of the play follows the game's hints, in an activity and elsewhere.
constexpr double kHintShareActivity = 0.45;
constexpr double kHintShareElsewhere = 0.12;
// A touch on a level-end overlay button is taken for pressing it when the scene changes this
// soon after.
constexpr double kButtonSeconds = 1.0;
// A visit this long means the monkey found no door out, although it looks for one once its stay
// there is over (kStayCap events at most).
constexpr int64_t kMaxVisitEvents = 6000;
// Window sizes a session may run in (pixels): the design size and a few phone and tablet ones.
constexpr int kWindows[][2] = {{960, 640}, {1280, 720},  {2400, 1080},
                               {800, 480}, {2048, 1536}, {1920, 1200}};

// A script line can hold any byte but a line end (and a "\r" before it would be dropped).
bool fitsOnALine(const std::string& text) {
  return text.find_first_of("\r\n") == std::string::npos && text.find('\0') == std::string::npos;
}

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "nursery-monkey-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

struct FileCloser {
  void operator()(std::FILE* file) const {
    if (file != nullptr) std::fclose(file);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

class Monkey;

// The monkey's view of the trace: scene changes, the game quitting, errors, effects.
class WatchSink : public TraceSink {
 public:
  explicit WatchSink(Monkey& monkey) : monkey_(monkey) {}
  void write(const TraceEvent& event) override;

 private:
  Monkey& monkey_;
};

class Monkey {
 public:
  Monkey(const MonkeyOptions& options, std::FILE* out)
      : options_(options), out_(out), random_(options.seed) {}

  MonkeyReport run();
  void onTrace(const TraceEvent& event);

 private:
  // --- sessions ---
  bool startSession();
  void endSession();
  // Plays one script line (and writes it to the session's script).
  void play(const std::string& line);
  void comment(const std::string& text);

  // --- events ---
  void playEvent();
  void tapEvent(bool onNode);
  void dragEvent(bool onNodes);
  void rubEvent();
  void scribbleEvent();
  void holdEvent();
  void keyEvent();
  void pauseEvent(bool longPause);
  void backgroundEvent();
  void bridgeEvent(bool valid);
  void rapidTapsEvent();
  bool exitProbe();
  // Following the game's hints: taps on what it points at, and tools picked up there, carried
  // over the nodes around and rubbed on them; then a wait for the chain it started.
  void hintTapEvent();
  void hintDragEvent();
  void waitForChain(int64_t soundsBefore);
  // The level-end overlay's buttons and the grown-ups' gate's right answer.
  bool levelEndEvent();
  bool gateAnswerEvent();
  // Plays the --from script up to the line the seed chooses.
  void playFrom();

  // --- choosing where ---
  // The running scene's visible nodes in draw order, kept until the next command is played.
  const std::vector<stage::Node*>& drawn() const;
  std::vector<stage::Node*> visibleNodes() const;
  stage::Node* pickNode(bool preferBusy);
  // A node the game draws attention to (mostly not a known door), else any node; null when none.
  stage::Node* pickHint();
  // A node around `tool` to carry it onto: not the tool, nor one of its parts or parents.
  stage::Node* pickAround(const stage::Node* tool);
  // A node to pick up: one that answered a pick-up in this visit, or any small picture.
  stage::Node* pickTool();
  // Whether to touch `node` now: always unless it is a known door, then rarely.
  bool mayTouch(const stage::Node* node);
  // How often a touch may start on a known door (on one that quits the game, if `quits`).
  double doorChance(bool quits);
  bool mayTouchAt(stage::Vec2 point);
  // What a touch at `point` is known to do.
  enum class Door { None, Stays, Leaves, Quits };
  Door doorAt(stage::Vec2 point) const;
  // A point on `node` (its centre with `centreChance`) that is not a known door, most often.
  stage::Vec2 touchPointOn(const stage::Node* node, double centreChance);
  stage::Vec2 pointOn(const stage::Node* node);
  stage::Vec2 randomPoint();
  // A start point for a touch, mostly not on a known door.
  stage::Vec2 startPoint(bool onNode, bool preferBusy);
  std::string nodeKeyAt(stage::Vec2 point) const;
  std::string nodeKey(const stage::Node* node) const;
  void learnDoor(const std::string& door);
  // Goes through a known door on purpose; false when none is on show.
  bool doorEvent();

  // --- watching ---
  void aroundTouchBegan(bool after);
  void checkStuck();
  // The notice rule; true when it played or found something.
  bool checkNotice();
  void find(int status, const std::string& message);
  double now() const { return stage::runner().time(); }
  void resetWatch();
  void newVisit();
  void enteredScene();
  void afterCommand();
  ActivityTally* activity();

  const MonkeyOptions& options_;
  std::FILE* out_;
  MonkeyRandom random_;
  MonkeyReport report_;
  std::string storeDir_;
  bool tempStore_ = false;

  std::unique_ptr<Session> session_;
  std::unique_ptr<WatchSink> watch_;
  std::unique_ptr<JsonLinesSink> traceSink_;
  std::unique_ptr<FanOutSink> sinks_;
  FilePtr traceFile_;
  FilePtr scriptFile_;
  RunOptions runOptions_;
  int scriptLine_ = 0;
  mutable std::vector<stage::Node*> drawn_;
  mutable bool drawnValid_ = false;
  std::string errorMessage_;
  std::vector<std::string> fromLines_;  // the --from script

  // Nodes a touch on which left the scene, and where to: the scene entered, or kExitDoor.
  std::map<std::string, std::string> doors_;
  // The look (name, picture, type) of every door that led to another scene.
  std::set<std::string> doorLooks_;
  std::string visitScene_;
  std::set<std::string> heard_;  // scene|sound pairs heard so far in the run
  int64_t novelties_ = 0;
  int64_t loopingSounds_ = 0;  // looping effects asked for so far
  int64_t visitEvents_ = 0;    // events played since the scene entered
  int64_t stayFor_ = 0;        // events to play there before going through doors on purpose
  std::string sceneName_;
  bool sceneChanged_ = false;  // during the event under way
  bool exited_ = false;

  // Hints, endings, gates.
  HintWatch hints_;
  std::set<std::string> visitSounds_;  // sounds heard in this visit
  // A sound new to the visit, or a node hinted for the first time in it, since the last event.
  bool progressed_ = false;
  int64_t soundsTraced_ = 0;
  int64_t effectsStops_ = 0;
  std::string pendingButton_;  // the overlay button the last touch began on
  std::string pendingActivity_;
  double pendingAt_ = 0.0;
  bool puzzleBoxReady_ = true;  // play time: its first game waits (a round starts there)
  bool gateWasUp_ = false;
  bool answeringGate_ = false;        // the command under way touches the gate's right answer
  std::set<std::string> tools_;       // nodes whose last pick-up in this visit the game answered
  std::map<std::string, int> tried_;  // pick-ups the game did not answer, by node, in this visit
  std::set<std::string> hintedKeys_;  // nodes hinted so far in this visit
  bool touchClaimed_ = false;         // the last touch begin was claimed by a listener

  // Touch answers.
  bool inDispatch_ = false;
  bool tracedInDispatch_ = false;
  bool gateOpenAtTouch_ = false;
  bool acceptingAtTouch_ = false;
  uint64_t fingerprint_ = 0;
  double answeredAt_ = 0.0;
  int unanswered_ = 0;
  // The touch gate.
  bool gateClosed_ = false;
  double gateClosedAt_ = 0.0;
  // The privacy notice's hold ("isAdShowing").
  bool noticeUp_ = false;
  double noticeUpAt_ = 0.0;
  int noticeTouches_ = 0;
  // Fades.
  bool fading_ = false;
  double fadeAt_ = 0.0;
};

void WatchSink::write(const TraceEvent& event) {
  monkey_.onTrace(event);
}

void Monkey::onTrace(const TraceEvent& event) {
  if (event.ev == "scene") {
    sceneChanged_ = true;
    if (const TraceValue* name = event.member("name")) {
      if (const std::string* text = std::get_if<std::string>(name)) {
        sceneName_ = *text;
        ++report_.sceneVisits[*text];
        enteredScene();
      }
    }
    return;
  }
  if (event.ev == "exit") {
    exited_ = true;
    return;
  }
  if (event.ev == "error") {
    if (const TraceValue* message = event.member("message")) {
      if (const std::string* text = std::get_if<std::string>(message)) errorMessage_ = *text;
    }
    return;
  }
  if (event.ev == "effects_stopped") ++effectsStops_;
  if (event.ev == "url") {
    ++report_.urlsOpened;
    if (build_settings::kParentalGate && !answeringGate_)
      find(kMonkeyUngatedUrl,
           "a URL opened without the grown-ups' gate's right answer in " + sceneName_);
  }
  if (event.ev == "sound") {
    ++soundsTraced_;
    if (const TraceValue* file = event.member("file")) {
      if (const TraceValue* loop = event.member("loop")) {
        if (const bool* on = std::get_if<bool>(loop); on != nullptr && *on) ++loopingSounds_;
      }
      if (const std::string* text = std::get_if<std::string>(file)) {
        ++report_.sounds[*text];
        // A sound never heard in this scene: the monkey got somewhere new, and stays longer.
        if (heard_.insert(sceneName_ + "|" + *text).second) ++novelties_;
        if (visitSounds_.insert(*text).second) progressed_ = true;
        // The hand-over to the level-end overlay plays it, in every activity that has an end.
        if (*text == "congratulation.mp3") {
          if (ActivityTally* tally = activity()) ++tally->levelEnds;
        }
      }
    }
  }
  if (inDispatch_ && event.ev != "log") tracedInDispatch_ = true;
}

ActivityTally* Monkey::activity() {
  for (const char* name : kActivityScenes) {
    if (sceneName_ == name) return &report_.activities[sceneName_];
  }
  return nullptr;
}

void Monkey::enteredScene() {
  if (!pendingButton_.empty() && now() - pendingAt_ <= kButtonSeconds) {
    ActivityTally& tally = report_.activities[pendingActivity_];
    if (pendingButton_ == "replay") ++tally.replay;
    if (pendingButton_ == "next") ++tally.next;
    if (pendingButton_ == "home") ++tally.home;
  }
  pendingButton_.clear();
  puzzleBoxReady_ = true;
  if (ActivityTally* tally = activity()) ++tally->entries;
}

void Monkey::afterCommand() {
  stage::Scene* scene = stage::runner().runningScene();
  if (scene != nullptr && scene->childCount() > 0) {
    if (const auto* playTime =
            dynamic_cast<const GamePlayScenePlayTime*>(scene->children().front().get())) {
      const bool ready = playTime->isPuzzleBoxReady();
      if (ready && !puzzleBoxReady_) {
        if (ActivityTally* tally = activity()) ++tally->loops;
      }
      puzzleBoxReady_ = ready;
    }
  }
  const bool up = gateUp();
  if (up && !gateWasUp_) ++report_.gatesShown;
  gateWasUp_ = up;
}

void Monkey::newVisit() {
  visitScene_ = sceneName_;
  visitEvents_ = 0;
  visitSounds_.clear();
  tools_.clear();
  tried_.clear();
  hintedKeys_.clear();
  progressed_ = false;
  stayFor_ = random_.between(kStayMin, kStayMax);
  // A scene that has had more events than some scene its doors lead to (the hub between the
  // activities) is only passed through.
  const auto played = [this](const std::string& scene) {
    const auto found = report_.sceneEvents.find(scene);
    return found == report_.sceneEvents.end() ? int64_t{0} : found->second;
  };
  const std::string prefix = sceneName_ + "|";
  for (const auto& [key, to] : doors_) {
    if (key.compare(0, prefix.size(), prefix) != 0 || to == kExitDoor || to == sceneName_) continue;
    if (played(sceneName_) > played(to)) {
      stayFor_ = random_.between(1, kPassThroughMax);
      break;
    }
  }
}

void Monkey::resetWatch() {
  answeredAt_ = now();
  unanswered_ = 0;
  gateClosed_ = false;
}

bool Monkey::startSession() {
  const auto& size = kWindows[random_.below(std::size(kWindows))];
  int window[2] = {size[0], size[1]};
  // A launch that plays a scenario first plays it in the window it was written for.
  if (report_.sessions == 0 && !fromLines_.empty()) {
    window[0] = 960;
    window[1] = 640;
    for (size_t i = 0; i < fromLines_.size(); ++i) {
      Command command;
      if (!parseLine(fromLines_[i], static_cast<int>(i + 1), true, command)) continue;
      if (command.op == Op::Window) {
        window[0] = static_cast<int>(command.window.width);
        window[1] = static_cast<int>(command.window.height);
      }
      break;
    }
  }
  if (!options_.tracePath.empty()) {
    traceFile_.reset(std::fopen(options_.tracePath.c_str(), "wb"));
    if (!traceFile_) {
      std::fprintf(out_, "monkey: cannot write \"%s\"\n", options_.tracePath.c_str());
      return false;
    }
  }
  if (!options_.scriptPath.empty()) {
    scriptFile_.reset(std::fopen(options_.scriptPath.c_str(), "wb"));
    if (!scriptFile_) {
      std::fprintf(out_, "monkey: cannot write \"%s\"\n", options_.scriptPath.c_str());
      return false;
    }
  }
  watch_ = std::make_unique<WatchSink>(*this);
  sinks_ = std::make_unique<FanOutSink>();
  sinks_->add(watch_.get());
  if (traceFile_) {
    traceSink_ = std::make_unique<JsonLinesSink>(traceFile_.get());
    sinks_->add(traceSink_.get());
  }
  runOptions_ = RunOptions{};
  runOptions_.assetRoot = options_.assetRoot;
  runOptions_.storeDir = storeDir_;
  runOptions_.log = options_.log;
  runOptions_.aroundTouchBegan = [this](bool after) { aroundTouchBegan(after); };
  session_ = std::make_unique<Session>(runOptions_, *sinks_);
  if (!session_->open({static_cast<float>(window[0]), static_cast<float>(window[1])})) return false;

  ++report_.sessions;
  scriptLine_ = 0;
  sceneName_.clear();
  exited_ = false;
  fading_ = false;
  noticeUp_ = false;
  gateWasUp_ = false;
  comment("nursery monkey --seed " + std::to_string(options_.seed) + ": launch " +
          std::to_string(report_.sessions) + ", from event " + std::to_string(report_.events));
  play("window " + std::to_string(window[0]) + " " + std::to_string(window[1]));
  for (const stage::SettingEntry& entry : stage::settings().all()) {
    const std::string line = settingLine(entry);
    if (fitsOnALine(line) && entry.key.find_first_of(" \t") == std::string::npos) play(line);
  }
  if (report_.sessions == 1 && !fromLines_.empty()) playFrom();
  play("frames 1");  // the launch
  hints_.clear();
  resetWatch();
  newVisit();
  return true;
}

void Monkey::playFrom() {
  // The lines that hold a command (a window line aside: the launch has its own window).
  std::vector<size_t> commands;
  for (size_t i = 0; i < fromLines_.size(); ++i) {
    Command command;
    if (parseLine(fromLines_[i], static_cast<int>(i + 1), /*first=*/true, command) &&
        command.op != Op::Window)
      commands.push_back(i);
  }
  if (commands.empty()) return;
  const size_t last = commands[random_.below(commands.size())];
  report_.fromLine = static_cast<int>(last + 1);
  comment("from " + options_.fromScript + ", up to its command " + std::to_string(last + 1) +
          " (its includes' commands counted in place)");
  for (size_t i : commands) {
    if (i > last || session_->stopped()) break;
    play(fromLines_[i]);
  }
  // The chosen line may leave the finger down (a down or a move of a drag): it lets go first.
  if (session_->touching()) play("up");
  comment("random from here");
}

void Monkey::endSession() {
  if (!session_) return;
  report_.simulatedSeconds += stage::runner().time();
  session_->finish();
  session_.reset();
  drawnValid_ = false;
  sinks_.reset();
  traceSink_.reset();
  watch_.reset();
  if (scriptFile_) std::fflush(scriptFile_.get());
}

void Monkey::comment(const std::string& text) {
  ++scriptLine_;
  if (scriptFile_) std::fprintf(scriptFile_.get(), "# %s\n", text.c_str());
}

void Monkey::play(const std::string& line) {
  drawnValid_ = false;
  ++scriptLine_;
  if (scriptFile_) {
    std::fwrite(line.data(), 1, line.size(), scriptFile_.get());
    std::fputc('\n', scriptFile_.get());
  }
  ++report_.commands;
  Command command;
  if (!parseLine(line, scriptLine_, scriptLine_ == 2, command)) return;
  if (command.op == Op::Window) return;  // the session's window is open()'s
  bool answersGate = false;
  if (command.op == Op::Tap || command.op == Op::Down || command.op == Op::Drag) {
    if (const std::optional<stage::Vec2> point = targetPoint(command.target)) {
      const std::string button = levelEndButtonAt(stage::runner().runningScene(), *point);
      if (!button.empty()) {
        pendingButton_ = button;
        pendingActivity_ = sceneName_;
        pendingAt_ = now();
      }
      const stage::Node* right = gateRightAnswer();
      answersGate = right != nullptr && right->worldBoundingBox().containsPoint(*point);
    }
  }
  answeringGate_ = answersGate;
  session_->execute(command);
  drawnValid_ = false;  // what was looked at before the command may be gone
  answeringGate_ = false;
  if (answersGate && !gateUp()) ++report_.gatesAnsweredRight;
  afterCommand();
}

// --- choosing where ------------------------------------------------------------------------------

const std::vector<stage::Node*>& Monkey::drawn() const {
  if (!drawnValid_) {
    drawn_.clear();
    if (stage::Scene* scene = stage::runner().runningScene()) {
      stage::collectDrawOrder(scene, drawn_, /*visibleOnly=*/true);
    }
    drawnValid_ = true;
  }
  return drawn_;
}

std::vector<stage::Node*> Monkey::visibleNodes() const {
  std::vector<stage::Node*> nodes;
  stage::Scene* scene = stage::runner().runningScene();
  if (scene == nullptr) return nodes;
  const stage::Rect screen(0, 0, kDesignWidth, kDesignHeight);
  for (stage::Node* node : drawn()) {
    if (node == scene) continue;
    const stage::Rect box = node->worldBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) continue;
    if (box.maxX() < 0 || box.maxY() < 0 || box.minX() > screen.maxX() ||
        box.minY() > screen.maxY())
      continue;
    nodes.push_back(node);
  }
  return nodes;
}

stage::Node* Monkey::pickNode(bool preferBusy) {
  const std::vector<stage::Node*> nodes = visibleNodes();
  if (nodes.empty()) return nullptr;
  if (preferBusy && random_.chance(0.6)) {
    // The node the game makes blink, or moves: most often the next thing to pick up.
    std::vector<stage::Node*> busy;
    // Small ones only: a root that plays a timeline or a background that sways is no tool.
    for (stage::Node* node : nodes) {
      const stage::Size size = node->worldBoundingBox().size;
      if (node->runningActionCount() > 0 && size.width * size.height < kToolArea)
        busy.push_back(node);
    }
    if (!busy.empty()) return busy[random_.below(busy.size())];
  }
  return nodes[random_.below(nodes.size())];
}

stage::Vec2 Monkey::pointOn(const stage::Node* node) {
  const stage::Rect box = node->worldBoundingBox();
  if (random_.chance(0.5)) return clampToScreen(box.center());
  return clampToScreen({static_cast<float>(random_.uniform(box.minX(), box.maxX())),
                        static_cast<float>(random_.uniform(box.minY(), box.maxY()))});
}

stage::Vec2 Monkey::randomPoint() {
  return {static_cast<float>(random_.uniform(0, kDesignWidth - 0.01)),
          static_cast<float>(random_.uniform(0, kDesignHeight - 0.01))};
}

std::string Monkey::nodeKey(const stage::Node* node) const {
  return sceneName_ + "|" + node->name() + "|" + node->picture() + "|" + node->typeName();
}

void Monkey::learnDoor(const std::string& door) {
  if (door.empty()) return;
  if (exited_) {
    doors_[door] = kExitDoor;
  } else if (sceneChanged_) {
    doors_[door] = sceneName_;
    if (door.compare(0, sceneName_.size() + 1, sceneName_ + "|") != 0)
      doorLooks_.insert(door.substr(door.find('|') + 1));
  }
}

bool Monkey::doorEvent() {
  // Of the doors on show, the one to the scene the run has played least in; one that only looks
  // like a door that left another scene leads somewhere not known yet, first of all.
  stage::Node* best = nullptr;
  int64_t bestEvents = 0;
  for (stage::Node* node : visibleNodes()) {
    const std::string key = nodeKey(node);
    const auto door = doors_.find(key);
    int64_t events = -1;
    if (door == doors_.end()) {
      if (doorLooks_.count(key.substr(key.find('|') + 1)) == 0) continue;
    } else {
      if (door->second == kExitDoor || door->second == sceneName_) continue;
      const auto played = report_.sceneEvents.find(door->second);
      events = played == report_.sceneEvents.end() ? 0 : played->second;
    }
    if (best == nullptr || events < bestEvents || (events == bestEvents && random_.chance(0.5))) {
      best = node;
      bestEvents = events;
    }
  }
  if (best == nullptr) return false;
  const stage::Vec2 point = clampToScreen(best->worldBoundingBox().center());
  const std::string door = nodeKeyAt(point);
  play("tap " + pointText(point));
  learnDoor(door);
  return true;
}

std::string Monkey::nodeKeyAt(stage::Vec2 point) const {
  stage::Scene* scene = stage::runner().runningScene();
  if (scene == nullptr) return "";
  const std::vector<stage::Node*>& nodes = drawn();
  // The topmost picture under the point: what a child would say they touched. Layers and other
  // pictureless nodes count only when no picture is there.
  const stage::Node* fallback = nullptr;
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
    const stage::Node* node = *it;
    if (node == scene || !node->worldBoundingBox().containsPoint(point)) continue;
    // The sparkles that follow the finger are no part of what is touched.
    if (dynamic_cast<const stage::ParticleEmitter*>(node) != nullptr) continue;
    if (!node->picture().empty()) return nodeKey(node);
    if (fallback == nullptr) fallback = node;
  }
  return fallback ? nodeKey(fallback) : "";
}

stage::Vec2 Monkey::startPoint(bool onNode, bool preferBusy) {
  stage::Vec2 point;
  for (int attempt = 0; attempt < 12; ++attempt) {
    // Nodes all over a door (a panel under its buttons) give way to points anywhere.
    const stage::Node* node = onNode && attempt < 8 ? pickNode(preferBusy) : nullptr;
    point = node ? pointOn(node) : randomPoint();
    const Door door = doorAt(point);
    if (door == Door::None) break;
    // Quitting ends the launch: rarer than any other door, even after the stay.
    const bool quits = door == Door::Quits;
    const bool elsewhere = door == Door::Leaves;
    if (random_.chance(doorChance(quits)) || (elsewhere && visitEvents_ >= stayFor_)) {
      break;
    }
  }
  return point;
}

// --- events --------------------------------------------------------------------------------------

void Monkey::tapEvent(bool onNode) {
  const stage::Vec2 point = startPoint(onNode, false);
  const std::string door = nodeKeyAt(point);
  play("tap " + pointText(point));
  learnDoor(door);
}

void Monkey::rapidTapsEvent() {
  const stage::Vec2 point = startPoint(random_.chance(0.7), false);
  const int64_t taps = random_.between(2, 6);
  for (int64_t i = 0; i < taps && !session_->stopped(); ++i) play("tap " + pointText(point));
}

void Monkey::dragEvent(bool onNodes) {
  const stage::Vec2 from = startPoint(onNodes, true);
  const std::string door = nodeKeyAt(from);
  stage::Node* target = onNodes ? pickNode(false) : nullptr;
  const stage::Vec2 to = target ? pointOn(target) : randomPoint();
  play("drag " + pointText(from) + " to " + pointText(to));
  learnDoor(door);
}

void Monkey::scribbleEvent() {
  // Picks something up and scribbles with it all over: whatever it has to be rubbed on, some of
  // the moves land there, and the game keeps its rub counters from one scribble to the next.
  stage::Vec2 at = startPoint(true, true);
  play("down " + pointText(at));
  int64_t moves = random_.between(60, 240);
  const int64_t loopsBefore = loopingSounds_;
  bool heard = false;
  stage::Vec2 heading{static_cast<float>(random_.uniform(-30, 30)),
                      static_cast<float>(random_.uniform(-30, 30))};
  for (int64_t i = 0; i < moves && !session_->stopped(); ++i) {
    if (random_.chance(0.15)) {
      heading = {static_cast<float>(random_.uniform(-30, 30)),
                 static_cast<float>(random_.uniform(-30, 30))};
    }
    stage::Vec2 next = at + heading;
    // Bounce off the edges.
    if (next.x < 0 || next.x >= kDesignWidth) heading.x = -heading.x;
    if (next.y < 0 || next.y >= kDesignHeight) heading.y = -heading.y;
    at = clampToScreen(at + heading);
    play("move " + pointText(at));
    if (!heard && loopingSounds_ > loopsBefore) {
      // The game answers with its rubbing noise: rub on here.
      heard = true;
      const stage::Vec2 here = at;
      const int64_t rubs = random_.between(100, 220);
      for (int64_t r = 0; r < rubs && !session_->stopped(); ++r) {
        at = clampToScreen(here + stage::Vec2{static_cast<float>(random_.uniform(-15, 15)),
                                              static_cast<float>(random_.uniform(-15, 15))});
        play("move " + pointText(at));
      }
      moves = i + 1;
    }
  }
  play(random_.chance(0.9) ? "up" : "cancel");
}

void Monkey::rubEvent() {
  if (random_.chance(0.3)) {
    scribbleEvent();
    return;
  }
  const stage::Vec2 from = startPoint(true, true);
  play("down " + pointText(from));
  stage::Node* target = pickNode(false);
  const stage::Vec2 over = target ? pointOn(target) : randomPoint();
  // Towards the target in a few steps, then back and forth over it.
  for (int k = 1; k <= 4 && !session_->stopped(); ++k) {
    const float along = static_cast<float>(k) / 4.0f;
    play("move " + pointText(from + (over - from) * along));
  }
  // Mostly short rubs; one in ten long enough to finish any rubbing task (over 150 moves). A rub
  // that starts a looping sound (the game's rubbing noise) goes on as long as a long one.
  const int64_t loopsBefore = loopingSounds_;
  const bool longRub = random_.chance(0.1);
  int64_t strokes = longRub ? random_.between(3, 6) : random_.between(1, 2);
  bool heard = longRub;
  for (int64_t s = 0; s < strokes && !session_->stopped(); ++s) {
    const stage::Vec2 jitter{static_cast<float>(random_.uniform(-12, 12)),
                             static_cast<float>(random_.uniform(-12, 12))};
    play("move " + pointText(clampToScreen(over + jitter)) + " x" +
         std::to_string(longRub ? random_.between(30, 80) : random_.between(5, 30)));
    if (!heard && loopingSounds_ > loopsBefore) {
      heard = true;
      strokes += random_.between(3, 6);
    }
  }
  play(random_.chance(0.9) ? "up" : "cancel");
}

void Monkey::holdEvent() {
  play("down " + pointText(startPoint(random_.chance(0.6), true)));
  const int64_t steps = random_.between(0, 4);
  for (int64_t i = 0; i < steps && !session_->stopped(); ++i) {
    switch (random_.below(5)) {
      case 0:
        play(random_.chance(0.8) ? "key back" : "key backspace");
        break;
      case 1:
        bridgeEvent(random_.chance(0.7));
        break;
      case 2:
        play("wait " + std::to_string(random_.between(1, 20) / 10.0).substr(0, 3));
        break;
      default:
        play("move " + pointText(randomPoint()) + " x" + std::to_string(random_.between(1, 10)));
        break;
    }
  }
  play(random_.chance(0.5) ? "cancel" : "up");
}

void Monkey::keyEvent() {
  const bool back = random_.chance(0.8);
  play(back ? "key back" : "key backspace");
  if (back && random_.chance(0.2)) play("key back");  // a double press
}

void Monkey::pauseEvent(bool longPause) {
  if (longPause) {
    play("wait " + std::to_string(random_.between(5, 40)));
  } else if (random_.chance(0.5)) {
    play("frames " + std::to_string(random_.between(1, 6)));
  } else {
    char text[32];
    std::snprintf(text, sizeof text, "wait %.1f", random_.uniform(0.1, 3.0));
    play(text);
  }
}

void Monkey::backgroundEvent() {
  play("background");
  // Input does not reach a stopped game; time does not pass for it either.
  if (random_.chance(0.5)) play("wait 2");
  if (random_.chance(0.3)) bridgeEvent(true);
  play("foreground");
}

void Monkey::bridgeEvent(bool valid) {
  const std::string text = randomBridgeText(random_, valid);
  if (fitsOnALine(text)) play("bridge " + text);
}

bool Monkey::exitProbe() {
  stage::SceneRunner& runner = stage::runner();
  stage::Scene* scene = runner.runningScene();
  if (scene == nullptr || runner.inTransition() || !runner.isAnimating() || session_->touching() ||
      !holdsExitMenu(scene)) {
    return false;
  }
  sceneChanged_ = false;
  comment("the exit menu opens within two back presses and closes with one more");
  bool opened = false;
  for (int press = 0; press < 2 && !opened; ++press) {
    play("key back");
    play(kProbeWait);
    if (session_->stopped() || sceneChanged_) return true;
    opened = keys::read(stage::settings(), keys::statusExit);
  }
  if (!opened) {
    find(kMonkeyStuck, "two back presses do not open the exit menu in " + sceneName_);
    return true;
  }
  if (!exitButtonOnScreen(scene)) {
    find(kMonkeyStuck, "the exit menu opens off the screen in " + sceneName_);
    return true;
  }
  play("key back");
  play(kProbeWait);
  if (session_->stopped() || sceneChanged_) return true;
  if (keys::read(stage::settings(), keys::statusExit) ||
      keys::read(stage::settings(), keys::touchStateParentScene)) {
    find(kMonkeyStuck, "a back press does not close the open exit menu in " + sceneName_);
  }
  return true;
}

// --- following the hints -------------------------------------------------------------------------

double Monkey::doorChance(bool quits) {
  double chance = options_.doorChance;
  // Quitting ends the launch: rarer than any other door.
  if (quits) chance /= 4;
  // In an activity still being played, rarer still: a level end is a long way.
  if (visitEvents_ < stayFor_ && activity() != nullptr) chance /= 10;
  return chance;
}

bool Monkey::mayTouch(const stage::Node* node) {
  return mayTouchAt(clampToScreen(node->worldBoundingBox().center()));
}

stage::Vec2 Monkey::touchPointOn(const stage::Node* node, double centreChance) {
  stage::Vec2 point;
  for (int attempt = 0; attempt < 12; ++attempt) {
    if (attempt < 4) {
      point = random_.chance(centreChance) ? clampToScreen(node->worldBoundingBox().center())
                                           : pointOn(node);
    } else {
      point = randomPoint();  // the node is all door: anywhere else
    }
    if (mayTouchAt(point)) break;
  }
  return point;
}

bool Monkey::mayTouchAt(stage::Vec2 point) {
  const Door door = doorAt(point);
  return door == Door::None || random_.chance(doorChance(door == Door::Quits));
}

Monkey::Door Monkey::doorAt(stage::Vec2 point) const {
  // The exit menu's "yes" is known for what it is from the start.
  if (quitsAt(stage::runner().runningScene(), point)) return Door::Quits;
  const std::string key = nodeKeyAt(point);
  const auto door = doors_.find(key);
  if (door != doors_.end()) {
    if (door->second == kExitDoor) return Door::Quits;
    return door->second == sceneName_ ? Door::Stays : Door::Leaves;
  }
  // A button that left another scene (the home button of every activity) likely leaves this one.
  if (!key.empty() && doorLooks_.count(key.substr(key.find('|') + 1)) > 0) return Door::Leaves;
  return Door::None;
}

stage::Node* Monkey::pickHint() {
  const std::vector<stage::Node*>& pointed = hints_.pointedAt();
  const std::vector<stage::Node*>& hinted = hints_.hinted();
  for (int attempt = 0; attempt < 6; ++attempt) {
    stage::Node* node = nullptr;
    if (!pointed.empty() && (hinted.empty() || random_.chance(0.4))) {
      // The topmost under the hand, most often.
      node = random_.chance(0.6) ? pointed.back() : pointed[random_.below(pointed.size())];
    } else if (!hinted.empty()) {
      node = hinted[random_.below(hinted.size())];
    } else {
      return pickNode(true);
    }
    // A hint that has not answered a few pick-ups in this visit is most often passed over.
    const auto tried = tried_.find(nodeKey(node));
    if (tried != tried_.end() && tried->second > 2 && !random_.chance(0.2)) continue;
    if (mayTouch(node)) return node;
  }
  return pickTool();
}

stage::Node* Monkey::pickTool() {
  std::vector<stage::Node*> known, small;
  for (stage::Node* node : visibleNodes()) {
    const stage::Size size = node->worldBoundingBox().size;
    if (size.width * size.height >= kToolArea) continue;
    if (tools_.count(nodeKey(node)) > 0) known.push_back(node);
    if (!node->picture().empty()) small.push_back(node);
  }
  if (!known.empty() && random_.chance(0.5)) return known[random_.below(known.size())];
  // Of a few, the one tried least in this visit: what has not been picked up yet comes first.
  stage::Node* best = nullptr;
  int bestTries = 0;
  for (int attempt = 0; attempt < 4 && !small.empty(); ++attempt) {
    stage::Node* node = small[random_.below(small.size())];
    const auto found = tried_.find(nodeKey(node));
    const int tries = found == tried_.end() ? 0 : found->second;
    if ((best == nullptr || tries < bestTries) && mayTouch(node)) {
      best = node;
      bestTries = tries;
    }
  }
  return best;
}

stage::Node* Monkey::pickAround(const stage::Node* tool) {
  const std::vector<stage::Node*> nodes = visibleNodes();
  std::vector<stage::Node*> near, any, alike;
  const stage::Rect toolBox = tool->worldBoundingBox();
  const stage::Vec2 from = toolBox.center();
  const auto close = [](float a, float b) {
    return a > 0 && b > 0 && a < 1.4f * b && b < 1.4f * a;
  };
  for (stage::Node* node : nodes) {
    bool related = false;
    for (const stage::Node* up = node; up != nullptr && !related; up = up->parent())
      related = up == tool;
    for (const stage::Node* up = tool->parent(); up != nullptr && !related; up = up->parent())
      related = up == node;
    if (related) continue;
    const stage::Rect box = node->worldBoundingBox();
    if (box.size.width * box.size.height > 0.5f * kDesignWidth * kDesignHeight) continue;
    any.push_back(node);
    const stage::Vec2 d = box.center() - from;
    if (d.x * d.x + d.y * d.y < 400.0f * 400.0f) near.push_back(node);
    // A place the shape of the piece (its outline, its slot) is where it most likely goes.
    if (close(box.size.width, toolBox.size.width) && close(box.size.height, toolBox.size.height) &&
        (d.x * d.x + d.y * d.y) > 100.0f)
      alike.push_back(node);
  }
  if (!alike.empty() && random_.chance(0.4)) return alike[random_.below(alike.size())];
  if (!near.empty() && random_.chance(0.6)) return near[random_.below(near.size())];
  if (!any.empty()) return any[random_.below(any.size())];
  return nullptr;
}

void Monkey::waitForChain(int64_t soundsBefore) {
  // The game answered: let its chain play out (voice lines, bursts, the next task coming in).
  if (soundsTraced_ > soundsBefore && !session_->stopped()) {
    char text[32];
    std::snprintf(text, sizeof text, "wait %.1f", random_.uniform(0.5, 4.0));
    play(text);
  } else if (random_.chance(0.3)) {
    play("frames " + std::to_string(random_.between(1, 10)));
  }
}

void Monkey::hintTapEvent() {
  const int64_t soundsBefore = soundsTraced_;
  stage::Node* node = pickHint();
  const stage::Vec2 point = node ? touchPointOn(node, 0.5) : randomPoint();
  const std::string door = nodeKeyAt(point);
  play("tap " + pointText(point));
  learnDoor(door);
  waitForChain(soundsBefore);
}

void Monkey::hintDragEvent() {
  stage::Node* tool = pickHint();
  if (tool == nullptr) {
    hintTapEvent();
    return;
  }
  const int64_t soundsBefore = soundsTraced_;
  const int64_t loopsBefore = loopingSounds_;
  const int64_t stopsBefore = effectsStops_;
  // Finds a tool: the game answers its pick-up (a sound, or its listener claims the touch); now
  // and then one that does not is carried anyway (it may answer only where it lands).
  stage::Vec2 at;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) tool = pickTool();
    if (tool == nullptr || session_->stopped() || sceneChanged_) break;
    at = touchPointOn(tool, 0.7);
    const std::string door = nodeKeyAt(at);
    const std::string key = nodeKey(tool);
    const int64_t soundsAtDown = soundsTraced_;
    play("down " + pointText(at));
    learnDoor(door);
    if (soundsTraced_ > soundsAtDown || touchClaimed_) {
      tools_.insert(key);
      break;
    }
    tools_.erase(key);  // it answered once, no longer
    ++tried_[key];
    if (random_.chance(0.25)) break;
    play("up");
    tool = nullptr;
  }
  if (tool == nullptr || !session_->touching()) {
    if (session_->touching()) play("up");
    waitForChain(soundsBefore);
    return;
  }
  // Over one node after another; where the game answers with its rubbing noise, rub on until
  // the noise stops (the task is done) or the finger tires. One drag in four rubs long anyway.
  const auto rubbing = [&] { return loopingSounds_ > loopsBefore; };
  // Rubs where the finger is, in small strokes, until the noise stops or `moves` are played.
  const auto rubHere = [&](int64_t moves) {
    const stage::Vec2 here = at;
    for (int64_t done = 0;
         done < moves && effectsStops_ == stopsBefore && !sceneChanged_ && !session_->stopped();) {
      const int64_t chunk = random_.between(10, 40);
      const stage::Vec2 jitter{static_cast<float>(random_.uniform(-6, 6)),
                               static_cast<float>(random_.uniform(-6, 6))};
      at = clampToScreen(here + jitter);
      play("move " + pointText(at) + " x" + std::to_string(chunk));
      done += chunk;
    }
  };
  const int64_t targets = random_.between(1, 4);
  for (int64_t n = 0; n < targets && !session_->stopped() && !sceneChanged_; ++n) {
    stage::Node* target = pickAround(tool);
    const stage::Vec2 over = target ? pointOn(target) : randomPoint();
    const stage::Vec2 from = at;
    bool started = false;
    for (int k = 1; k <= 3 && !session_->stopped() && !started; ++k) {
      const float along = static_cast<float>(k) / 3.0f;
      at = clampToScreen(from + (over - from) * along);
      play("move " + pointText(at));
      started = rubbing();
    }
    const int64_t soundsThere = soundsTraced_;
    if (!started) {
      play("move " + pointText(at) + " x" + std::to_string(random_.between(6, 24)));
      started = rubbing();
    }
    if (started || random_.chance(0.25)) {
      rubHere(started ? random_.between(200, 700) : random_.between(100, 400));
      break;
    }
    // Dropped where the game wanted it (it answered): mostly let go there.
    if (soundsTraced_ > soundsThere && random_.chance(0.7)) break;
  }
  play(random_.chance(0.9) ? "up" : "cancel");
  waitForChain(soundsBefore);
}

bool Monkey::levelEndEvent() {
  const LevelEndButtons buttons = levelEndButtons(stage::runner().runningScene());
  std::vector<stage::Node*> shown;
  for (stage::Node* node : {buttons.replay, buttons.next, buttons.home}) {
    if (node != nullptr && isShown(node)) shown.push_back(node);
  }
  if (shown.empty()) return false;
  const stage::Vec2 point = pointOn(shown[random_.below(shown.size())]);
  const std::string door = nodeKeyAt(point);
  play("tap " + pointText(point));
  learnDoor(door);
  return true;
}

bool Monkey::gateAnswerEvent() {
  const stage::Node* right = gateRightAnswer();
  if (right == nullptr) return false;
  // A grown-up answers.
  play("tap " + pointText(clampToScreen(right->worldBoundingBox().center())));
  return true;
}

void Monkey::playEvent() {
  sceneChanged_ = false;
  ++visitEvents_;
  if (novelties_ > 0) {
    stayFor_ = std::min(stayFor_ + kStayPerNovelty * novelties_, kStayCap);
    novelties_ = 0;
  }
  const bool inActivity = activity() != nullptr;
  const auto extendStay = [&] {
    if (progressed_ && inActivity)
      stayFor_ = std::max(stayFor_, std::min(visitEvents_ + kStayPerProgress, kStayCap));
    progressed_ = false;
  };
  extendStay();
  if (stage::Scene* scene = stage::runner().runningScene()) {
    hints_.observe(drawn(), scene);
    // The game drawing the eye to something new in this visit: the next task has opened.
    for (const stage::Node* node : hints_.hinted()) {
      if (hintedKeys_.insert(nodeKey(node)).second && visitEvents_ > 1) progressed_ = true;
    }
    extendStay();
  }
  // Under the level-end overlay a while, then one of its buttons; a gate now and then answered.
  if (random_.chance(0.1) && levelEndEvent()) return;
  if (random_.chance(0.3) && gateAnswerEvent()) return;
  if (visitEvents_ > stayFor_ && random_.chance(0.2) && doorEvent()) return;
  if (random_.chance(inActivity ? kHintShareActivity : kHintShareElsewhere)) {
    if (random_.chance(0.4)) {
      hintTapEvent();
    } else {
      hintDragEvent();
    }
    return;
  }
  // Weights out of 1000.
  const uint64_t roll = random_.below(1000);
  if (roll < 150) {
    tapEvent(false);
  } else if (roll < 400) {
    tapEvent(true);
  } else if (roll < 450) {
    dragEvent(false);
  } else if (roll < 570) {
    dragEvent(true);
  } else if (roll < 670) {
    rubEvent();
  } else if (roll < 710) {
    holdEvent();
  } else if (roll < 740) {
    rapidTapsEvent();
  } else if (roll < 790) {
    keyEvent();
  } else if (roll < 810) {
    if (!exitProbe()) tapEvent(true);
  } else if (roll < 880) {
    pauseEvent(false);
  } else if (roll < 883) {
    pauseEvent(true);
  } else if (roll < 893) {
    backgroundEvent();
  } else if (roll < 955) {
    bridgeEvent(true);
  } else {
    bridgeEvent(false);
  }
}

// --- watching ------------------------------------------------------------------------------------

void Monkey::aroundTouchBegan(bool after) {
  if (!after) {
    acceptingAtTouch_ = stage::runner().acceptsInput();
    // The main menu's privacy notice holds the menu's touches too, until its cross or OK button.
    const bool notice = keys::read(stage::settings(), keys::isAdShowing);
    gateOpenAtTouch_ = gateOpen() && !notice;
    if (notice) ++noticeTouches_;
    fingerprint_ = stageFingerprint();
    tracedInDispatch_ = false;
    inDispatch_ = true;
    return;
  }
  inDispatch_ = false;
  touchClaimed_ = stage::events().touchClaimed(0);
  if (!acceptingAtTouch_) return;
  const bool answered =
      tracedInDispatch_ || stage::events().touchClaimed(0) || stageFingerprint() != fingerprint_;
  if (answered) {
    answeredAt_ = now();
    unanswered_ = 0;
  } else if (gateOpenAtTouch_) {
    ++unanswered_;
  }
}

void Monkey::find(int status, const std::string& message) {
  if (report_.status != kMonkeyOk) return;
  report_.status = status;
  char where[160];
  std::snprintf(where, sizeof where, " (event %" PRId64 ", launch %d, t=%.3f s)", report_.events,
                report_.sessions, now());
  report_.finding = message + where;
}

void Monkey::checkStuck() {
  if (!session_ || session_->stopped()) return;
  stage::SceneRunner& runner = stage::runner();
  if (sceneChanged_) {
    resetWatch();
    // A scene that opens itself again (a house whose activity is not built) is the same visit.
    if (sceneName_ != visitScene_) newVisit();
  }
  const double t = now();
  if (runner.inTransition() || runner.runningScene() == nullptr) {
    if (!fading_) {
      fading_ = true;
      fadeAt_ = t;
    } else if (t - fadeAt_ > kStuckFadeSeconds) {
      find(kMonkeyStuck,
           runner.runningScene() == nullptr ? "no scene runs" : "a scene change does not finish");
    }
    resetWatch();
    return;
  }
  fading_ = false;
  if (checkNotice()) return;
  if (visitEvents_ >= kMaxVisitEvents) {
    find(kMonkeyStuck,
         "no way out of " + sceneName_ + " in " + std::to_string(visitEvents_) + " events");
    return;
  }
  if (t - answeredAt_ >= options_.stuckSeconds && unanswered_ >= kStuckTouches) {
    find(kMonkeyStuck, "no touch has had any effect for " +
                           std::to_string(static_cast<int>(t - answeredAt_)) + " s in " +
                           sceneName_ + " (" + std::to_string(unanswered_) + " touches)");
    return;
  }
  if (gateOpen()) {
    gateClosed_ = false;
    return;
  }
  if (!gateClosed_) {
    gateClosed_ = true;
    gateClosedAt_ = t;
    return;
  }
  if (t - gateClosedAt_ < options_.stuckSeconds || session_->touching() || !runner.isAnimating())
    return;
  // Closed for long: two back presses, each left to settle, must open it (they close whatever
  // panel holds the scene's touches).
  const double closedFor = t - gateClosedAt_;
  comment("the scene's touches have been off for " + std::to_string(static_cast<int>(closedFor)) +
          " s: two back presses switch them on again");
  sceneChanged_ = false;
  for (int press = 0; press < 2; ++press) {
    play("key back");
    play(kProbeWait);
    if (session_->stopped() || sceneChanged_ || gateOpen()) {
      gateClosed_ = false;
      return;
    }
  }
  find(kMonkeyStuck, "scene touches stay switched off in " + sceneName_ + " for " +
                         std::to_string(static_cast<int>(closedFor)) +
                         " s and after two back presses");
}

bool Monkey::checkNotice() {
  const double t = now();
  if (!keys::read(stage::settings(), keys::isAdShowing)) {
    noticeUp_ = false;
    return false;
  }
  if (!noticeUp_) {
    noticeUp_ = true;
    noticeUpAt_ = t;
    noticeTouches_ = 0;
    return false;
  }
  if (t - noticeUpAt_ < options_.stuckSeconds || noticeTouches_ < kStuckTouches ||
      session_->touching() || !stage::runner().isAnimating())
    return false;
  // Held for long: the notice's close buttons, each left to settle, must clear it.
  const double heldFor = t - noticeUpAt_;
  comment("\"isAdShowing\" has held the touches for " + std::to_string(static_cast<int>(heldFor)) +
          " s: the notice's cross or OK clears it");
  sceneChanged_ = false;
  std::vector<stage::Vec2> closers;
  for (stage::Node* node : visibleNodes()) {
    if (node->name() == "cross" || node->name() == "btnOk")
      closers.push_back(clampToScreen(node->worldBoundingBox().center()));
  }
  for (const stage::Vec2 point : closers) {
    play("tap " + pointText(point));
    play("wait 1.2");
    if (session_->stopped() || sceneChanged_ || !keys::read(stage::settings(), keys::isAdShowing)) {
      noticeUp_ = false;
      return true;
    }
  }
  find(kMonkeyStuck,
       "\"isAdShowing\" stays true in " + sceneName_ + " for " +
           std::to_string(static_cast<int>(heldFor)) + " s" +
           (closers.empty() ? ", with no cross or OK on show" : " and after its cross and OK"));
  return true;
}

MonkeyReport Monkey::run() {
  if (!options_.fromScript.empty()) {
    std::string error;
    std::optional<std::vector<std::string>> lines = loadScriptLines(options_.fromScript, error);
    if (!lines) {
      std::fprintf(out_, "monkey: cannot read \"%s\": %s\n", options_.fromScript.c_str(),
                   error.c_str());
      report_.status = kMonkeyCannotStart;
      return report_;
    }
    fromLines_ = std::move(*lines);
  }
  storeDir_ = options_.storeDir;
  if (storeDir_.empty()) {
    storeDir_ = makeTempDir();
    tempStore_ = true;
    if (storeDir_.empty()) {
      std::fprintf(out_, "monkey: cannot make a folder for the settings store\n");
      report_.status = kMonkeyCannotStart;
      return report_;
    }
  }
  while (report_.events < options_.events && report_.status == kMonkeyOk) {
    if (!session_ || session_->stopped()) {
      if (session_ && session_->failed()) {
        find(kMonkeyContentError, "missing content: " + errorMessage_);
        break;
      }
      endSession();
      if (!startSession()) {
        report_.status = kMonkeyCannotStart;
        break;
      }
      continue;
    }
    ++report_.sceneEvents[sceneName_];
    noteMonkeyEvent(report_.events, report_.sessions);
    playEvent();
    ++report_.events;
    if (scriptFile_) std::fflush(scriptFile_.get());
    if (session_->failed()) {
      find(kMonkeyContentError, "missing content: " + errorMessage_);
      break;
    }
    checkStuck();
  }
  if (session_ && !session_->stopped() && report_.status == kMonkeyOk) play("frames 1");
  report_.doors = static_cast<int>(doors_.size());
  if (options_.verbose) {
    for (const auto& [key, to] : doors_)
      std::fprintf(out_, "  door %s -> %s\n", key.c_str(), to.c_str());
  }
  endSession();
  if (tempStore_) {
    std::error_code ignored;
    std::filesystem::remove_all(storeDir_, ignored);
  }
  if (report_.status == kMonkeyOk && options_.requireEveryActivity) {
    int built = 0, entered = 0;
    for (int n = 1; n <= 6; ++n) built += activityBuilt(n) ? 1 : 0;
    for (const auto& [name, visits] : report_.sceneVisits) {
      if (name.rfind("GamePlayScene", 0) == 0 && name != "GamePlaySceneSelection" && visits > 0)
        ++entered;
    }
    if (entered < built) {
      report_.status = kMonkeyUnreached;
      report_.finding = std::to_string(built - entered) + " of the " + std::to_string(built) +
                        " activities were never entered";
    }
  }
  return report_;
}

}  // namespace

int gameEnds(const MonkeyReport& report) {
  const auto last = report.activities.find(std::end(kActivityScenes)[-1]);
  return last == report.activities.end() ? 0 : last->second.levelEnds;
}

std::string tallyLines(const MonkeyReport& report) {
  std::string text;
  const auto line = [&text](const std::string& what, int count) {
    text += what + " " + std::to_string(count) + "\n";
  };
  for (const char* name : kActivityScenes) {
    const auto found = report.activities.find(name);
    const ActivityTally tally = found == report.activities.end() ? ActivityTally{} : found->second;
    const std::string scene = name;
    line("entries " + scene, tally.entries);
    line("level_end " + scene, tally.levelEnds);
    line("replay " + scene, tally.replay);
    line("next " + scene, tally.next);
    line("home " + scene, tally.home);
    line("loops " + scene, tally.loops);
  }
  line("game_end", gameEnds(report));
  line("gates_shown", report.gatesShown);
  line("gates_right", report.gatesAnsweredRight);
  line("urls", report.urlsOpened);
  return text;
}

MonkeyReport runMonkey(const MonkeyOptions& options, std::FILE* out) {
  Monkey monkey(options, out);
  return monkey.run();
}

}  // namespace desktop

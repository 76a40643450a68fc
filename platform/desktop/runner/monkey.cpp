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

#include "runner/monkey_bridge.h"
#include "runner/monkey_crash.h"
#include "runner/monkey_random.h"
#include "runner/monkey_stage.h"
#include "runner/runner.h"
#include "runner/script.h"
#include "runner/trace.h"
#include "settings/settings_keys.h"
#include "shared/scene_table.h"
#include "stage/backend/draw_order.h"
#include "stage/engine.h"
#include "stage/event_dispatcher.h"
#include "stage/node.h"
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
// The most a node the game animates may cover to be taken for a tool to pick up (design units²).
constexpr float kToolArea = 0.1f * kDesignWidth * kDesignHeight;
// Each sound first heard in a scene lengthens the stay there by this many events, up to the cap.
constexpr int64_t kStayPerNovelty = 300;
constexpr int64_t kStayCap = 4000;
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

  // --- choosing where ---
  // The running scene's visible nodes in draw order, kept until the next command is played.
  const std::vector<stage::Node*>& drawn() const;
  std::vector<stage::Node*> visibleNodes() const;
  stage::Node* pickNode(bool preferBusy);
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
  void find(int status, const std::string& message);
  double now() const { return stage::runner().time(); }
  void resetWatch();
  void newVisit();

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

  // Nodes a touch on which left the scene, and where to: the scene entered, or kExitDoor.
  std::map<std::string, std::string> doors_;
  std::string visitScene_;
  std::set<std::string> heard_;  // scene|sound pairs heard so far in the run
  int64_t novelties_ = 0;
  int64_t loopingSounds_ = 0;  // looping effects asked for so far
  int64_t visitEvents_ = 0;    // events played since the scene entered
  int64_t stayFor_ = 0;        // events to play there before going through doors on purpose
  std::string sceneName_;
  bool sceneChanged_ = false;  // during the event under way
  bool exited_ = false;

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
  if (event.ev == "sound") {
    if (const TraceValue* file = event.member("file")) {
      if (const TraceValue* loop = event.member("loop")) {
        if (const bool* on = std::get_if<bool>(loop); on != nullptr && *on) ++loopingSounds_;
      }
      if (const std::string* text = std::get_if<std::string>(file)) {
        ++report_.sounds[*text];
        // A sound never heard in this scene: the monkey got somewhere new, and stays longer.
        if (heard_.insert(sceneName_ + "|" + *text).second) ++novelties_;
      }
    }
  }
  if (inDispatch_ && event.ev != "log") tracedInDispatch_ = true;
}

void Monkey::newVisit() {
  visitScene_ = sceneName_;
  visitEvents_ = 0;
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
      stayFor_ = random_.between(1, kStayMin);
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
  const auto& window = kWindows[random_.below(std::size(kWindows))];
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
  comment("nursery monkey --seed " + std::to_string(options_.seed) + ": launch " +
          std::to_string(report_.sessions) + ", from event " + std::to_string(report_.events));
  play("window " + std::to_string(window[0]) + " " + std::to_string(window[1]));
  for (const stage::SettingEntry& entry : stage::settings().all()) {
    const std::string line = settingLine(entry);
    if (fitsOnALine(line) && entry.key.find_first_of(" \t") == std::string::npos) play(line);
  }
  play("frames 1");  // the launch
  resetWatch();
  newVisit();
  return true;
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
  session_->execute(command);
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
  }
}

bool Monkey::doorEvent() {
  // Of the doors on show, the one to the scene the run has played least in.
  stage::Node* best = nullptr;
  int64_t bestEvents = 0;
  for (stage::Node* node : visibleNodes()) {
    const auto door = doors_.find(nodeKey(node));
    if (door == doors_.end() || door->second == kExitDoor || door->second == sceneName_) continue;
    const auto played = report_.sceneEvents.find(door->second);
    const int64_t events = played == report_.sceneEvents.end() ? 0 : played->second;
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
    if (!node->picture().empty()) return nodeKey(node);
    if (fallback == nullptr) fallback = node;
  }
  return fallback ? nodeKey(fallback) : "";
}

stage::Vec2 Monkey::startPoint(bool onNode, bool preferBusy) {
  stage::Vec2 point;
  for (int attempt = 0; attempt < 12; ++attempt) {
    const stage::Node* node = onNode ? pickNode(preferBusy) : nullptr;
    point = node ? pointOn(node) : randomPoint();
    const auto door = doors_.find(nodeKeyAt(point));
    if (door == doors_.end()) break;
    // Quitting ends the launch: rarer than any other door, even after the stay.
    const bool quits = door->second == kExitDoor;
    const bool elsewhere = !quits && door->second != sceneName_;
    if (random_.chance(quits ? options_.doorChance / 4 : options_.doorChance) ||
        (elsewhere && visitEvents_ >= stayFor_)) {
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

void Monkey::playEvent() {
  sceneChanged_ = false;
  ++visitEvents_;
  if (novelties_ > 0) {
    stayFor_ = std::min(stayFor_ + kStayPerNovelty * novelties_, kStayCap);
    novelties_ = 0;
  }
  if (visitEvents_ > stayFor_ && random_.chance(0.2) && doorEvent()) return;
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
    gateOpenAtTouch_ = gateOpen() && !keys::read(stage::settings(), keys::isAdShowing);
    fingerprint_ = stageFingerprint();
    tracedInDispatch_ = false;
    inDispatch_ = true;
    return;
  }
  inDispatch_ = false;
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

MonkeyReport Monkey::run() {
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

MonkeyReport runMonkey(const MonkeyOptions& options, std::FILE* out) {
  Monkey monkey(options, out);
  return monkey.run();
}

}  // namespace desktop

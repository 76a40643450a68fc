// libFuzzer target for the scene-file parser: any text a content file could hold.
//
// Text that parses is also played: its node tree is mirrored in plain nodes (names and z-order,
// so track paths resolve as they would), its timeline is started on the mirror, and every
// animation is played once and looping through steps of several lengths, with an end callback
// that chains into the next animation. Besides crashes and sanitizer reports it checks that a
// parse gives either a definition or an error naming the file, and that the playhead stays on the
// timeline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "stage/node.h"
#include "stage/scene_file.h"
#include "stage/timeline.h"

namespace {

constexpr const char* kFileName = "fuzz.csb";

void check(bool condition) {
  if (!condition) std::abort();
}

std::shared_ptr<stage::Node> mirror(const stage::NodeDef& def) {
  auto node = stage::Node::create();
  node->setName(def.name);
  node->setLocalZOrder(def.z);
  for (const stage::NodeDef& child : def.children) node->addChild(mirror(child));
  return node;
}

void play(const stage::SceneFileDef& scene) {
  auto root = mirror(scene.root);
  auto definition = std::make_shared<stage::TimelineDef>(scene.timeline);
  stage::Timeline timeline(definition, kFileName);
  timeline.start(root.get());
  const size_t count = definition->animations.size();
  size_t next = 0;
  timeline.setAnimationEndCallback([&](const std::string&) {
    if (count > 0 && next < 4) timeline.play(definition->animations[next++ % count].name, false);
  });
  const double steps[] = {0.0, 1.0 / 60.0, 0.07, 1.9, 45.0};
  for (size_t i = 0; i < count && i < 8; ++i) {
    for (bool loop : {false, true}) {
      check(timeline.play(definition->animations[i].name, loop));
      for (double dt : steps) {
        timeline.step(dt);
        check(timeline.currentFrame() >= 0 && timeline.currentFrame() <= timeline.length());
      }
    }
  }
  timeline.gotoFrameAndPlay(timeline.length() / 2, true);
  timeline.step(0.5);
  timeline.gotoFrameAndPause(timeline.length());
  check(timeline.currentFrame() == timeline.length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const stage::SceneFileResult result = stage::parseSceneFile(text, kFileName);
  if (!result.ok) {
    check(!result.scene && result.error.find(kFileName) != std::string::npos);
    return 0;
  }
  check(result.scene != nullptr && result.error.empty());
  play(*result.scene);
  return 0;
}

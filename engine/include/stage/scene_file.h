// Scene files: node trees, and optionally a timeline, stored as content files.
//
// The files are JSON documents ({"format": "nursery-scene", "version": 1, ...}) even though their
// names end in ".csb"; content/FORMAT.md lists every member. Reading a file gives definitions
// (SceneFileDef, NodeDef, TimelineDef), whose defaults are the values a member takes when it is
// absent; building turns a definition into a fresh node tree each time.
//
// The content pack is read-only while the game runs, so each file is parsed once per resolved
// path and the definition is shared; the nodes never are. Likewise a file's check against its
// nested files (they read, form no cycle, hold every track's node) is made once, and made again
// only when one of the names in its tree resolves to another file or the cache is cleared.
//
// Errors (malformed JSON, a wrong type, a missing or unknown member, a nested file that is missing
// or part of a cycle, a track naming a node the tree does not have, a picture or particle file
// that cannot be loaded) name the scene file and the member, and the line and column for
// malformed JSON. The loaders report them through reportContentError and return null: never a
// partial tree. The read/parse/check functions return them instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "stage/geometry.h"
#include "stage/timeline.h"

namespace stage {

class Node;

enum class NodeKind {
  Node,     // a plain node
  Sprite,   // shows NodeDef::picture
  Emitter,  // a ParticleEmitter for the particle file NodeDef::file
  File,     // the root of the scene file NodeDef::file, built in place
};

struct NodeDef {
  // Bits of `given`: the members that appear in the file.
  enum Member : uint32_t {
    kName = 1u << 0,
    kPosition = 1u << 1,
    kAnchor = 1u << 2,
    kSize = 1u << 3,
    kScale = 1u << 4,
    kRotation = 1u << 5,
    kOpacity = 1u << 6,
    kVisible = 1u << 7,
    kColor = 1u << 8,
    kZ = 1u << 9,
    kGlobalZ = 1u << 10,
    kTag = 1u << 11,
  };

  std::string name;  // ""
  NodeKind kind = NodeKind::Node;
  std::string picture;  // sprites: the picture; "" = a sprite without one
  std::string file;     // emitters: particle file; nested files: scene file (required)
  Vec2 position;        // (0, 0), in the parent's space
  Vec2 anchor{0.5f, 0.5f};
  Size size;  // content size; used only when given (sprites: picture size)
  Vec2 scale{1.0f, 1.0f};
  float rotation = 0.0f;  // degrees clockwise
  uint8_t opacity = 255;
  bool visible = true;
  Color3B color;  // white
  int z = 0;      // local z-order
  float globalZ = 0.0f;
  int tag = -1;
  std::vector<NodeDef> children;  // in file order; drawn by z, then file order
  // Members given in the file. Building applies only these, so a nested file's root keeps its
  // own values for every member its outer node leaves out.
  uint32_t given = 0;

  bool has(Member member) const { return (given & member) != 0; }
};

struct SceneFileDef {
  NodeDef root;
  bool hasTimeline = false;
  TimelineDef timeline;  // empty when the file has none
};

struct SceneFileResult {
  bool ok = false;
  std::string error;                          // when !ok: names the file and the member
  std::shared_ptr<const SceneFileDef> scene;  // when ok
};

// Parses the text of a scene file. Checks everything the text alone can tell, track paths
// included as far as they stay inside this file's own tree; nested files are not read.
SceneFileResult parseSceneFile(const std::string& text, const std::string& fileName);

// Reads and parses `file` through the engine's file search (using the parse cache), then reads
// every nested scene file it uses and checks what needs them: that they exist and parse, that
// they form no cycle, and that every track's node (and, for picture tracks, sprite) is there.
// Reports nothing.
SceneFileResult readSceneFile(const std::string& file);

// readSceneFile, plus the content the file uses, for the content check: every picture (sprites
// and picture keyframes, nested files included) must be a readable PNG and every particle file
// must parse. Reports nothing and creates no node.
SceneFileResult checkSceneFile(const std::string& file);

// A fresh node tree built from `file`, or null with a content error. The root is marked with
// setSourceFile(file, serial), serial growing with every tree any scene file gives (the roots of
// nested files are marked too, with their own file name), so the most recently loaded tree of a
// file is the one with the highest serial.
std::shared_ptr<Node> loadSceneFile(const std::string& file);

// The timeline of `file`, to run on a tree loaded from the same file (runTimeline), or null with
// a content error when the file does not read. A file without a timeline gives an empty one.
std::unique_ptr<Timeline> loadTimeline(const std::string& file);

// The serial of the most recent tree loadSceneFile marked; 0 before the first.
uint64_t lastSceneFileSerial();

// Forgets every parsed file (for tools and tests that rewrite scene files while running).
void clearSceneFileCache();

// Reads and parses `file` into the parse cache unless it is there already, so that a later load
// of it does no parsing; nested files are not followed, and a file of more than `maxBytes` is
// not parsed. Reports nothing (the load that uses the file reports what is wrong with it).
// Returns whether the file is in the cache now.
bool preloadSceneFile(const std::string& file, size_t maxBytes = SIZE_MAX);

}  // namespace stage

// Scene files: the parse cache, nested files, the content check and building node trees.
#include "stage/scene_file.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <unordered_map>

#include "scene_file_internal.h"
#include "sliced_json.h"
#include "stage/diagnostics.h"
#include "stage/engine.h"
#include "stage/file_search.h"
#include "stage/image.h"
#include "stage/node.h"
#include "stage/particle_emitter.h"
#include "stage/particle_file.h"
#include "stage/sprite.h"

namespace stage {
namespace {

using scene_file_detail::fileError;
using SceneMap = std::map<std::string, std::shared_ptr<const SceneFileDef>>;

// As deep as the track check looks through nested files (scene_file_parser.cpp).
constexpr size_t kMaxNestedFiles = 64;

std::atomic<uint64_t> g_lastSerial{0};

// Counts the times the parse cache was emptied; guarded by cacheMutex().
uint64_t g_cacheGeneration = 0;

std::mutex& cacheMutex() {
  static std::mutex m;
  return m;
}

// Keyed by resolved path, so the same name under two asset roots never shares a definition.
std::unordered_map<std::string, std::shared_ptr<const SceneFileDef>>& cache() {
  static std::unordered_map<std::string, std::shared_ptr<const SceneFileDef>> c;
  return c;
}

// The cached definition of the file at the resolved `path`, if any.
std::shared_ptr<const SceneFileDef> cachedFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  auto it = cache().find(path);
  return it == cache().end() ? nullptr : it->second;
}

// Caches `scene` for `path` and returns the cached definition: another thread may have parsed the
// same file meanwhile, and the first one stays.
std::shared_ptr<const SceneFileDef> cacheFile(const std::string& path,
                                              std::shared_ptr<const SceneFileDef> scene) {
  std::lock_guard<std::mutex> lock(cacheMutex());
  return cache().emplace(path, std::move(scene)).first->second;
}

// One file, read and parsed through the cache (unless it is longer than `maxBytes`). Failures
// are not cached.
SceneFileResult parsedFile(const std::string& file, size_t maxBytes = SIZE_MAX) {
  SceneFileResult result;
  const std::string path = files().resolve(file);
  if (path.empty()) {
    result.error = fileError(file, "file not found");
    return result;
  }
  if ((result.scene = cachedFile(path))) {
    result.ok = true;
    return result;
  }
  std::string text;
  if (!files().readText(file, text)) {
    result.error = fileError(file, "cannot be read (" + path + ")");
    return result;
  }
  if (text.size() > maxBytes) {
    result.error = fileError(file, "longer than asked for");
    return result;
  }
  result = parseSceneFile(text, file);
  if (result.ok) result.scene = cacheFile(path, result.scene);
  return result;
}

// Where a node is in its file ("root.children[2].children[0]"), from the child indices that lead
// to it.
std::string whereOf(const std::vector<size_t>& trail) {
  std::string where = "root";
  for (size_t i : trail) where += ".children[" + std::to_string(i) + "]";
  return where;
}

// Calls `visit(def, trail)` for `def` and every node below it, parents first, `trail` holding the
// child indices from the root (whereOf names the place; it is built only when needed); stops at
// the first false.
bool walk(const NodeDef& def, std::vector<size_t>& trail,
          const std::function<bool(const NodeDef&, const std::vector<size_t>&)>& visit) {
  if (!visit(def, trail)) return false;
  for (size_t i = 0; i < def.children.size(); ++i) {
    trail.push_back(i);
    const bool ok = walk(def.children[i], trail, visit);
    trail.pop_back();
    if (!ok) return false;
  }
  return true;
}

bool walk(const NodeDef& root,
          const std::function<bool(const NodeDef&, const std::vector<size_t>&)>& visit) {
  std::vector<size_t> trail;
  return walk(root, trail, visit);
}

// Reads `file` and, depth first, every nested file it uses, into `known` (by file name). A file
// enters `known` only once everything below it has checked out. `stack` holds the files being
// read, outermost first, to catch cycles.
bool readTree(const std::string& file, std::vector<std::string>& stack, SceneMap& known,
              std::string& error) {
  if (stack.size() >= kMaxNestedFiles) {
    error = fileError(
        file, "nested scene files go deeper than " + std::to_string(kMaxNestedFiles) + " levels");
    return false;
  }
  SceneFileResult parsed = parsedFile(file);
  if (!parsed.ok) {
    error = parsed.error;
    return false;
  }
  stack.push_back(file);
  const bool nestedOk =
      walk(parsed.scene->root, [&](const NodeDef& d, const std::vector<size_t>& trail) {
        if (d.kind != NodeKind::File) return true;
        auto at = [&] { return "member '" + whereOf(trail) + ".file': "; };
        auto loop = std::find(stack.begin(), stack.end(), d.file);
        if (loop != stack.end()) {
          std::string chain;
          for (auto it = loop; it != stack.end(); ++it) chain += *it + " -> ";
          error = fileError(file, at() + "nested scene files form a cycle: " + chain + d.file);
          return false;
        }
        if (known.count(d.file)) return true;
        std::string inner;
        if (!readTree(d.file, stack, known, inner)) {
          error = fileError(file, at() + inner);
          return false;
        }
        return true;
      });
  stack.pop_back();
  if (!nestedOk) return false;
  const scene_file_detail::NestedLookup lookup = [&known](const std::string& name) {
    auto it = known.find(name);
    return it == known.end() ? nullptr : it->second.get();
  };
  if (!scene_file_detail::checkTrackTargets(*parsed.scene, file, lookup, error)) return false;
  known[file] = parsed.scene;
  return true;
}

// A file whose nested files were all read and whose tracks checked out against them: every file
// of its tree by name (the file itself included), with the path each name resolved to then.
struct CheckedTree {
  SceneMap known;
  std::vector<std::pair<std::string, std::string>> paths;
};

// Keyed by the resolved path of the tree's outermost file; emptied with the parse cache.
std::unordered_map<std::string, std::shared_ptr<const CheckedTree>>& checkedTrees() {
  static std::unordered_map<std::string, std::shared_ptr<const CheckedTree>> c;
  return c;
}

// The checked tree of the file at `path`, if one was kept and every name in it still resolves
// to the file it was checked with (the search paths may have changed since).
std::shared_ptr<const CheckedTree> checkedTree(const std::string& path) {
  std::shared_ptr<const CheckedTree> tree;
  {
    std::lock_guard<std::mutex> lock(cacheMutex());
    auto it = checkedTrees().find(path);
    if (it == checkedTrees().end()) return nullptr;
    tree = it->second;
  }
  for (const auto& [name, resolved] : tree->paths) {
    if (files().resolve(name) != resolved) return nullptr;
  }
  return tree;
}

// Keeps `tree` as the checked tree of the file at `path`, with the path each of its names
// resolves to now, unless the parse cache was emptied since `generation`.
void keepCheckedTree(const std::string& path, const std::shared_ptr<CheckedTree>& tree,
                     uint64_t generation) {
  for (const auto& entry : tree->known) {
    std::string resolved = files().resolve(entry.first);
    if (resolved.empty()) return;  // gone meanwhile: checked again next time
    tree->paths.emplace_back(entry.first, std::move(resolved));
  }
  std::lock_guard<std::mutex> lock(cacheMutex());
  if (generation == g_cacheGeneration) checkedTrees()[path] = tree;
}

// `file` and its nested files, checked, into `tree`. A tree that checked out before is not
// checked again while its names resolve to the same files.
SceneFileResult readWithNested(const std::string& file, std::shared_ptr<const CheckedTree>& tree) {
  SceneFileResult result;
  const std::string path = files().resolve(file);
  tree = path.empty() ? nullptr : checkedTree(path);
  if (!tree) {
    uint64_t generation = 0;
    {
      std::lock_guard<std::mutex> lock(cacheMutex());
      generation = g_cacheGeneration;
    }
    auto read = std::make_shared<CheckedTree>();
    std::vector<std::string> stack;
    if (!readTree(file, stack, read->known, result.error)) return result;
    if (!path.empty()) keepCheckedTree(path, read, generation);
    tree = std::move(read);
  }
  result.ok = true;
  result.scene = tree->known.at(file);
  return result;
}

std::string checkPicture(const std::string& picture) {
  const std::string path = files().resolve(picture);
  if (path.empty()) return "picture '" + picture + "': file not found";
  int w = 0;
  int h = 0;
  std::string error;
  if (!readPngLayout(path, w, h, error)) {
    return "picture '" + picture + "' (" + path + "): " + error;
  }
  if (w > kMaxImageSide || h > kMaxImageSide) {
    return "picture '" + picture + "' (" + path + "): picture too large: " + std::to_string(w) +
           "x" + std::to_string(h);
  }
  return {};
}

std::string checkParticleFile(const std::string& particleFile) {
  std::string text;
  if (!files().readText(particleFile, text)) {
    return "particle file '" + particleFile + "': file not found";
  }
  ParticleDefinition definition;
  std::string error;
  if (!parseParticleDefinition(text, particleFile, definition, error)) return error;
  return {};
}

// The content one file uses directly (its nested files are checked on their own).
bool checkContent(const std::string& file, const SceneFileDef& scene, std::string& error) {
  const bool nodesOk = walk(scene.root, [&](const NodeDef& d, const std::vector<size_t>& trail) {
    std::string problem;
    std::string member;
    if (d.kind == NodeKind::Sprite && !d.picture.empty()) {
      problem = checkPicture(d.picture);
      member = whereOf(trail) + ".picture";
    } else if (d.kind == NodeKind::Emitter) {
      problem = checkParticleFile(d.file);
      member = whereOf(trail) + ".file";
    }
    if (problem.empty()) return true;
    error = fileError(file, "member '" + member + "': " + problem);
    return false;
  });
  if (!nodesOk) return false;
  const auto& tracks = scene.timeline.tracks;
  for (size_t t = 0; t < tracks.size(); ++t) {
    if (tracks[t].property != TrackProperty::Picture) continue;
    for (size_t k = 0; k < tracks[t].keyframes.size(); ++k) {
      const std::string problem = checkPicture(tracks[t].keyframes[k].picture);
      if (problem.empty()) continue;
      error = fileError(file, "member 'timeline.tracks[" + std::to_string(t) + "].keyframes[" +
                                  std::to_string(k) + "].value': " + problem);
      return false;
    }
  }
  return true;
}

// Builds node trees from checked definitions. Every failure leaves a message in `error` and
// gives null, all the way up: a tree is built whole or not at all.
class Builder {
 public:
  explicit Builder(const SceneMap& known) : known_(known) {}

  std::string error;

  Node::Ptr tree(const std::string& file) {
    auto it = known_.find(file);
    if (it == known_.end()) {  // readTree lets no such tree through; be safe all the same
      error = fileError(file, "not read");
      return nullptr;
    }
    std::vector<size_t> trail;
    return node(it->second->root, file, trail);
  }

 private:
  // `trail`: the child indices from the file's root to `def` (whereOf names the place).
  Node::Ptr node(const NodeDef& def, const std::string& file, std::vector<size_t>& trail) {
    Node::Ptr built;
    switch (def.kind) {
      case NodeKind::Node:
        built = Node::create();
        break;
      case NodeKind::Sprite: {
        auto sprite = Sprite::create();
        // The texture cache reports why a picture fails; this says where it was wanted.
        if (sprite && !def.picture.empty() && !sprite->setPicture(def.picture)) {
          std::string why = checkPicture(def.picture);
          if (why.empty()) why = "picture '" + def.picture + "' cannot be loaded";
          error = fileError(file, "member '" + whereOf(trail) + ".picture': " + why);
          return nullptr;
        }
        built = std::move(sprite);
        break;
      }
      case NodeKind::Emitter:
        built = ParticleEmitter::create(def.file);
        if (!built) {
          error = fileError(file, "member '" + whereOf(trail) + ".file': particle file '" +
                                      def.file + "' cannot be loaded");
          return nullptr;
        }
        break;
      case NodeKind::File: {
        Builder nested(known_);
        built = nested.tree(def.file);
        if (!built) {
          error = fileError(file, "member '" + whereOf(trail) + ".file': " + nested.error);
          return nullptr;
        }
        built->setSourceFile(def.file, ++g_lastSerial);
        break;
      }
    }
    if (!built) {
      error = fileError(file, "member '" + whereOf(trail) + "': the node cannot be created");
      return nullptr;
    }
    apply(def, *built);
    for (size_t i = 0; i < def.children.size(); ++i) {
      trail.push_back(i);
      Node::Ptr child = node(def.children[i], file, trail);
      trail.pop_back();
      if (!child) return nullptr;
      built->addChild(std::move(child));  // keeps the child's own z and name
    }
    return built;
  }

  // Only the members the file gives: the rest keep the node's own values, which for a fresh
  // node are the format's defaults and for a nested file's root what that file says.
  static void apply(const NodeDef& def, Node& n) {
    if (def.has(NodeDef::kName)) n.setName(def.name);
    if (def.has(NodeDef::kPosition)) n.setPosition(def.position);
    if (def.has(NodeDef::kAnchor)) n.setAnchorPoint(def.anchor);
    if (def.has(NodeDef::kSize)) n.setContentSize(def.size);
    if (def.has(NodeDef::kScale)) n.setScale(def.scale.x, def.scale.y);
    if (def.has(NodeDef::kRotation)) n.setRotation(def.rotation);
    if (def.has(NodeDef::kOpacity)) n.setOpacity(def.opacity);
    if (def.has(NodeDef::kVisible)) n.setVisible(def.visible);
    if (def.has(NodeDef::kColor)) n.setColor(def.color);
    if (def.has(NodeDef::kZ)) n.setLocalZOrder(def.z);
    if (def.has(NodeDef::kGlobalZ)) n.setGlobalZOrder(def.globalZ);
    if (def.has(NodeDef::kTag)) n.setTag(def.tag);
  }

  const SceneMap& known_;
};

}  // namespace

SceneFileResult readSceneFile(const std::string& file) {
  std::shared_ptr<const CheckedTree> tree;
  return readWithNested(file, tree);
}

SceneFileResult checkSceneFile(const std::string& file) {
  std::shared_ptr<const CheckedTree> tree;
  SceneFileResult result = readWithNested(file, tree);
  if (!result.ok) return result;
  for (const auto& [name, scene] : tree->known) {
    if (!checkContent(name, *scene, result.error)) {
      result.ok = false;
      result.scene.reset();
      return result;
    }
  }
  return result;
}

std::shared_ptr<Node> loadSceneFile(const std::string& file) {
  std::shared_ptr<const CheckedTree> tree;
  SceneFileResult read = readWithNested(file, tree);
  if (!read.ok) {
    reportContentError(read.error);
    return nullptr;
  }
  Builder builder(tree->known);
  Node::Ptr root = builder.tree(file);
  if (!root) {
    reportContentError(builder.error);
    return nullptr;
  }
  root->setSourceFile(file, ++g_lastSerial);
  return root;
}

std::unique_ptr<Timeline> loadTimeline(const std::string& file) {
  SceneFileResult read = readSceneFile(file);
  if (!read.ok) {
    reportContentError(read.error);
    return nullptr;
  }
  // The timeline shares the cached definition's lifetime.
  std::shared_ptr<const TimelineDef> timeline(read.scene, &read.scene->timeline);
  return std::make_unique<Timeline>(std::move(timeline), file);
}

uint64_t lastSceneFileSerial() {
  return g_lastSerial.load();
}

bool preloadSceneFile(const std::string& file, size_t maxBytes) {
  return parsedFile(file, maxBytes).ok;
}

SlicedSceneFile::SlicedSceneFile(const std::string& file, size_t sliceBytes)
    : file_(file), path_(files().resolve(file)) {
  if (path_.empty()) return;
  if (cachedFile(path_)) {
    cached_ = true;
    return;
  }
  std::string text;
  if (files().readText(file, text))
    json_ = std::make_unique<SlicedJson>(std::move(text), sliceBytes);
}

SlicedSceneFile::~SlicedSceneFile() = default;

bool SlicedSceneFile::step() {
  if (!json_) return false;
  if (json_->step()) return true;
  json_t* root = json_->take();
  json_.reset();
  if (!root) return false;
  const SceneFileResult parsed = scene_file_detail::parseSceneJson(root, file_);
  json_decref(root);
  if (parsed.ok) {
    cacheFile(path_, parsed.scene);
    cached_ = true;
  }
  return false;
}

void clearSceneFileCache() {
  std::lock_guard<std::mutex> lock(cacheMutex());
  cache().clear();
  checkedTrees().clear();
  ++g_cacheGeneration;
}

}  // namespace stage

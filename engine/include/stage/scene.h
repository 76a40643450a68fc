// Scene and Layer: the roots of what the scene runner shows.
#pragma once

#include <memory>

#include "stage/node.h"

namespace stage {

// A layer covers the design area: content size 960 × 640 (the runner's design size), anchor
// (0.5, 0.5), positioned by its lower-left corner.
class Layer : public Node {
 public:
  static std::shared_ptr<Layer> create();
  bool init() override;
  std::string typeName() const override { return "Layer"; }

 public:
  // Prefer create(): it runs init().
  Layer() = default;
};

// The stand-in for a physics world: it records that the scene has one and its gravity.
class PhysicsWorld {
 public:
  Vec2 gravity{0.0f, -98.0f};
};

// The stand-in for a physics body: only static edge boxes exist here.
class PhysicsBody {
 public:
  // A static box of edges around a `size` rectangle centred on the node's anchor.
  static std::shared_ptr<PhysicsBody> createEdgeBox(Size size, float border = 1.0f);
  Size size() const { return size_; }
  float border() const { return border_; }
  bool isEdgeBox() const { return true; }
  bool isDynamic() const { return false; }

 private:
  Size size_;
  float border_ = 1.0f;
};

// A scene: the root node of the stage. Same geometry as a layer.
class Scene : public Node {
 public:
  static std::shared_ptr<Scene> create();
  // A scene that carries a physics world.
  static std::shared_ptr<Scene> createWithPhysics();
  bool init() override;
  std::string typeName() const override { return "Scene"; }

  PhysicsWorld* physicsWorld() const { return physicsWorld_.get(); }
  // The type name of the scene's first child (the layer a game puts in its scene), or the
  // scene's own when it is empty. For traces and tools.
  std::string contentTypeName() const;

 public:
  // Prefer create(): it runs init().
  Scene() = default;

 private:
  std::unique_ptr<PhysicsWorld> physicsWorld_;
};

}  // namespace stage

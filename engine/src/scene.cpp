/*
 * Creates layers and scenes that take the runner's design size as their own when initialised, and
 * gives a scene a physics world only on request.
 */
#include "stage/scene.h"

#include "stage/engine.h"
#include "stage/scene_runner.h"

namespace stage {
namespace {
void coverDesignArea(Node& node) {
  node.setAnchorPoint({0.5f, 0.5f});
  node.setIgnoreAnchorPointForPosition(true);
  // Read once, so the runner needs its design size before a layer or scene is initialised.
  node.setContentSize(runner().designSize());
}
}  // namespace

std::shared_ptr<Layer> Layer::create() {
  return make<Layer>();
}

bool Layer::init() {
  coverDesignArea(*this);
  return true;
}

std::shared_ptr<PhysicsBody> PhysicsBody::createEdgeBox(Size size, float border) {
  auto body = std::make_shared<PhysicsBody>();
  body->size_ = size;
  body->border_ = border;
  return body;
}

std::shared_ptr<Scene> Scene::create() {
  return make<Scene>();
}

std::shared_ptr<Scene> Scene::createWithPhysics() {
  auto scene = make<Scene>();
  if (scene) scene->physicsWorld_ = std::make_unique<PhysicsWorld>();
  return scene;
}

std::string Scene::contentTypeName() const {
  // The first child stands for the content; an empty scene gives its own type name.
  return children().empty() ? typeName() : children().front()->typeName();
}

bool Scene::init() {
  coverDesignArea(*this);
  return true;
}

}  // namespace stage

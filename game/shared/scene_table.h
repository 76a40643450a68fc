// The scenes the game moves between. Each factory returns a new scene holding its layer.
#pragma once

#include <memory>

#include "stage/node.h"
#include "stage/scene.h"

std::shared_ptr<stage::Scene> createMainMenuScene();
std::shared_ptr<stage::Scene> createSelectionScene();
// Activity n: 1 spa, 2 room cleaning, 3 festival, 4 eating, 5 play time, 6 arts and crafts;
// 7 is the selection hub. Null for any other number.
std::shared_ptr<stage::Scene> createActivityScene(int n);

// A new scene holding a new L as its only child; a layer whose build fails is left out.
template <typename L>
std::shared_ptr<stage::Scene> createSceneWithLayer() {
  auto scene = stage::Scene::create();
  if (auto layer = stage::Node::make<L>()) scene->addChild(layer);
  return scene;
}

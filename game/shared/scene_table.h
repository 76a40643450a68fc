// The scenes the game moves between. The table is filled by the application at launch (each
// scene hands over its factory), so that the shared services that move between scenes name none.
#pragma once

#include <array>
#include <memory>

#include "stage/node.h"
#include "stage/scene.h"

// Builds a new scene holding its layer.
using SceneFactory = std::shared_ptr<stage::Scene> (*)();

// Every scene another scene can open; the application names all of them.
struct SceneTable {
  SceneFactory mainMenu = nullptr;
  SceneFactory selection = nullptr;
  // Activities 1 to 6, in the order the next buttons follow.
  std::array<SceneFactory, 6> activities{};
};

// Replaces the table; called once by the launch (and by tests that build scenes directly).
void installSceneTable(const SceneTable& table);

// Null until the table names the scene.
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

// Whether activity n (1 to 6) is built, i.e. its house and the next buttons before it open it.
bool activityBuilt(int n);

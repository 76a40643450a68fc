/*
 * Holds two setup steps for full-screen scenes: one turns on the accelerometer with an empty
 * listener, the other adds a black band above the picture.
 */
#include "shared/scene_setup.h"

#include "stage/node.h"
#include "stage/sprite.h"

void listenToAccelerometer(stage::Node* layer) {
  stage::events().setAccelerometerEnabled(true);
  stage::events().addAccelerationListener({[](const stage::Acceleration&) {}}, layer);
}

stage::Sprite* addBlackBand(stage::Node* layer) {
  stage::Sprite* band = layer->add(stage::Sprite::create("black.png"), 20);
  band->setAnchorPoint({0, 0});
  band->setPosition(0, 640);
  band->setScale(9.8f, 10.0f);
  return band;
}

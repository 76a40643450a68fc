// Where the eating activity puts things, in the scene layer's space (the design space); the scene
// files place everything else. The blender group "milkShake" and the potato group "potato" sit at
// the layer's origin while their pieces are touched, so their pieces' points are layer points too.
#pragma once

#include <array>
#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace eating {

// Where the six fruits wait, in the blender group's space.
constexpr std::array<stage::Vec2, 6> kFruitHomes = {{{313.17f, 127.14f},
                                                     {145.83f, 114.55f},
                                                     {144.03f, 400.76f},
                                                     {316.77f, 398.85f},
                                                     {469.72f, 397.05f},
                                                     {482.31f, 128.94f}}};
constexpr stage::Vec2 kFruitIntoJar{794.3f, 506.21f};  // a dropped fruit falls into the jar here

// The potato tools: where they wait, where they work, and for how long.
constexpr std::array<stage::Vec2, 3> kToolHomes = {
    {{222.81f, 131.07f}, {440.56f, 131.14f}, {715.44f, 143.95f}}};
constexpr std::array<stage::Vec2, 3> kToolWorkPoints = {
    {{598.71f, 345.04f}, {561.82f, 343.35f}, {712.91f, 351.1f}}};
constexpr std::array<double, 3> kToolWorkSeconds = {3.83, 3.0, 3.5};
constexpr stage::Vec2 kPotatoGone{0, -700};
constexpr int kPotatoDoneFrame = 350;  // the potato timeline's last frame: chips cut

// The hand hint's places.
constexpr stage::Vec2 kHintAtJarTop{754.12f, 509.51f};  // drop the fruit here
constexpr stage::Vec2 kHintAtJar{763.53f, 283.95f};     // tap the blender
constexpr stage::Vec2 kHintAtPotato{456.79f, 462.19f};
constexpr stage::Vec2 kHintAtBaby1{318.16f, 482.1f};
constexpr stage::Vec2 kHintAtBaby2{633.26f, 479.95f};
constexpr float kHintFeedingRotation = 90;

// The main timeline's frames the sugar spoon and the chips spoon rest on while they are used.
constexpr int kSugarRestFrame = 530;
constexpr int kChipsSpoonRestFrame = 1090;

// Where the feeding items go back to when let go.
constexpr stage::Vec2 kFeeder1Home{151.39f, 224.02f};
constexpr stage::Vec2 kFeeder2Home{225.6f, 212.13f};
constexpr stage::Vec2 kSpoonHome{390.35f, 124.43f};
constexpr stage::Vec2 kCookie0Home{562.42f, 110.85f};
constexpr stage::Vec2 kCookie1Home{622.6f, 108.76f};
constexpr stage::Vec2 kGlass1Home{783.27f, 288.61f};
constexpr stage::Vec2 kGlass2Home{874.89f, 293.01f};

// "f" and 3 give "f3".
}  // namespace eating

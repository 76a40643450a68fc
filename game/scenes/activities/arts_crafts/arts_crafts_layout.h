// Where arts and crafts puts things, in the parents' spaces the scene files give them (the root
// and the panels sit at the layer's origin whenever something of theirs is touched), the frames
// its timelines wait on.
#pragma once

#include <array>
#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace crafts {

// The cans and the trays slide here in 0.3 s once one of them is picked.
constexpr std::array<stage::Vec2, 3> kCanPlaces = {
    {{268.14f, 179.28f}, {331.03f, 221.68f}, {335.65f, 156.64f}}};
constexpr std::array<stage::Vec2, 2> kTrayPlaces = {{{456.87f, 252.29f}, {469.04f, 179.93f}}};
constexpr double kSlide = 0.3;

// The deflated balloon on the cylinder, and the balloons' places on the wall (pink, then green).
constexpr stage::Vec2 kOnCylinder{127.36f, 193.96f};
constexpr std::array<std::array<stage::Vec2, 4>, 2> kBalloonPlaces = {{
    {{{61.41f, 482.87f}, {157.41f, 498.79f}, {689.17f, 525.85f}, {754.0f, 485.59f}}},
    {{{107.75f, 485.38f}, {196.94f, 519.25f}, {659.76f, 511.93f}, {749.08f, 487.97f}}},
}};

// The grids' four slots, a column: item n of a list sits in slot (n - 1) mod 4.
constexpr std::array<stage::Vec2, 4> kTinGridSlots = {
    {{335.51f, 484.04f}, {335.51f, 383.2f}, {335.51f, 262.45f}, {335.51f, 155.38f}}};
constexpr std::array<stage::Vec2, 4> kRibbonGridSlots = {
    {{325.94f, 478.67f}, {325.94f, 367.85f}, {325.94f, 266.73f}, {325.94f, 171.48f}}};

// The hand hint points at the sketch once the ribbon is chosen.
constexpr stage::Vec2 kHandAtSketch{490.46f, 416.25f};

// The making panel's timeline waits on this frame while the ribbon grid is open.
constexpr int kRibbonRestFrame = 40;

// "btn" and 3 give "btn3".
}  // namespace crafts

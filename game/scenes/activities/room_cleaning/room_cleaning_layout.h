// Where room cleaning puts things, in the scene layer's space (the design space), and the frames
// its timelines rest on; the scene file places everything else.
#pragma once

#include <array>
#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace room {

// An item that has gone into the box or the dustbin waits out of sight here.
constexpr stage::Vec2 kParked{1100, 1100};
constexpr stage::Vec2 kIntoBox{257.92f, 219.46f};
constexpr stage::Vec2 kIntoBin{855.82f, 324.51f};
// The box and the dustbin leave to the sides once the items are in.
constexpr stage::Vec2 kBinLeaves{300, 0};
constexpr stage::Vec2 kBoxLeaves{-300, 0};
// The broom's places: by the dust, then by the water; it leaves downwards.
constexpr stage::Vec2 kBroomByDust{312.56f, 166.76f};
constexpr stage::Vec2 kBroomByWater{775.9f, 277.33f};
constexpr stage::Vec2 kBroomLeaves{0, -500};
// The brush rests here (hidden) between strokes; the hand hint shows where to brush.
constexpr stage::Vec2 kBrushHome{127.61f, 198.2f};
constexpr stage::Vec2 kHandOverCover{389.2f, 377.1f};
// The decoration area slides out to here once the room is done.
constexpr stage::Vec2 kDecorAreaOut{-300, 0};
// The new wall picture is drawn larger than the grid's.
constexpr stage::Vec2 kWallAt{480, 410};
constexpr float kWallScale = 1.3f;

// Grid slots, in the parent's space: picture N sits in slot (N - 1) mod 3.
constexpr std::array<stage::Vec2, 3> kFirstGridSlots = {
    {{881, 423.47f}, {881, 294.03f}, {881, 141.44f}}};
constexpr std::array<stage::Vec2, 3> kSecondGridSlots = {
    {{904.37f, 418.34f}, {904.37f, 284.72f}, {904.37f, 147.19f}}};

// The frames the timelines rest on while their part is not wanted.
constexpr int kItemsRestFrame = 10;      // item area: nothing blinks
constexpr int kBoxLandFrame = 50;        // item box: an item is falling in
constexpr int kContainerRestFrame = 10;  // item box and dustbin: nothing blinks
constexpr int kBroomDustFrame = 40;      // main: the broom by the dust, the hand over it
constexpr int kBroomWaterFrame = 110;    // main: the broom by the water, the hand over it
constexpr int kColourFrame = 340;        // bed: made, the colour button still
constexpr int kStickerFrame = 390;       // bed: the sticker button still

// "btn" and 3 give "btn3".
}  // namespace room

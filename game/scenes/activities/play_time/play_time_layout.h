// Where the play room puts things, in the scene layer's space (every panel of the three games is
// at (0, 0) while it is in, so its children's boxes are in the layer's space then).
#pragma once

#include <array>
#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace play_time {

constexpr int kStages = 3;
constexpr int kPieces = 4;
constexpr int kPuzzlePictures = 4;
constexpr int kLetters = 26;
constexpr int kQuizPictures = 9;
constexpr int kTools = 3;  // 0 colour and brush, 1 decoration, 2 sticker

// Where piece i of every stage waits, in the tray on the left.
constexpr std::array<stage::Vec2, kPieces> kPieceStarts = {
    {{170.98f, 544.46f}, {170.98f, 393.33f}, {170.98f, 243.84f}, {170.98f, 95.69f}}};
constexpr float kPieceScale = 0.5f;
constexpr int kPieceZ = 5;

// Where the wrong mark goes over quiz picture j (1..8); picture 0 is always the right one.
constexpr std::array<stage::Vec2, kQuizPictures> kWrongMarkAt = {{{0, 0},
                                                                  {425.09f, 368.39f},
                                                                  {641.2f, 368.39f},
                                                                  {227.48f, 229.45f},
                                                                  {428.17f, 229.45f},
                                                                  {656.65f, 229.45f},
                                                                  {223.65f, 96.68f},
                                                                  {446.69f, 96.68f},
                                                                  {647.38f, 96.68f}}};

// The colouring grid: pictures N = 1..12 sit in row (N − 1) / 3 and these slots, in "coloring".
constexpr std::array<stage::Vec2, 3> kGridSlots = {
    {{441.08f, 63.14f}, {581.38f, 63.14f}, {723.11f, 63.14f}}};

constexpr stage::Vec2 kBrushHome{192.52f, 509.43f};
constexpr stage::Vec2 kParked{1100, 1100};  // a flying picture waits off the board
// Where the flying pictures start from again after the board has closed.
constexpr stage::Vec2 kPlacedColorStart{583.03f, -144.92f};
constexpr stage::Vec2 kPlacedDecoStart{577.15f, 46.3f};
constexpr stage::Vec2 kPlacedStickerStart{568.33f, 49.24f};

// The colouring timeline's rest frames while a grid is open, by tool.
constexpr std::array<int, kTools> kToolRestFrames = {40, 90, 150};

// The colour layer is brushed in once the count of brushing moves exceeds this.
constexpr int kColourDoneAbove = 200;

// "btn" and 3 give "btn3".
}  // namespace play_time

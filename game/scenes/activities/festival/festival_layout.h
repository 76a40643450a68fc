// Where the festival puts things, in the scene layer's space (the design space, which is also the
// space of "festival.csb" and, once it has come in, of the dress-up panel); the scene file places
// everything else. And the frames the root timeline rests on.
#pragma once

#include <array>
#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace festival {

constexpr int kSticks = 6;
constexpr int kFolds = 5;
constexpr int kFlags = 7;
constexpr int kBabies = 4;
constexpr int kCategories = 4;  // clothes, glasses, stick, cap

constexpr stage::Vec2 kOffScreen{1100, 1100};  // where a placed stick or folded cloth is parked

// Where a piece goes back to when it is let go of away from its outline.
constexpr std::array<stage::Vec2, kSticks> kStickHome = {{{134.99f, 230.4f},
                                                          {147.57f, 256.01f},
                                                          {132.98f, 251.43f},
                                                          {787.77f, 219.1f},
                                                          {908.42f, 195.31f},
                                                          {829.9f, 196.33f}}};
constexpr std::array<stage::Vec2, kFolds> kFoldHome = {
    {{812.35f, 59.05f}, {625.43f, 59.05f}, {433.25f, 64.31f}, {254.01f, 59.39f}, {108.9f, 62.03f}}};
constexpr std::array<stage::Vec2, kFlags> kGridFlagHome = {{{255.84f, 50.61f},
                                                            {327.49f, 50.61f},
                                                            {400.47f, 50.61f},
                                                            {467.68f, 50.61f},
                                                            {534.13f, 50.61f},
                                                            {607.85f, 50.61f},
                                                            {685.02f, 50.61f}}};

// The dress-up grid's three slots, in the panel's space: item n sits in slot (n − 1) mod 3.
constexpr std::array<stage::Vec2, 3> kGridSlots = {
    {{163.74f, 439.77f}, {163.74f, 305.98f}, {163.74f, 167.14f}}};

// The root timeline's frame that ends stick i's looping "stickAnim": 240 + 100 × i.
constexpr int stickRestFrame(int i) {
  return 240 + 100 * i;
}
// The frame that ends the looping "flagsBlink".
constexpr int kFlagsRestFrame = 950;
// The dress-up timeline's frame with every category button at rest.
constexpr int kButtonsRestFrame = 10;

// "stick" and 3 give "stick3".
}  // namespace festival

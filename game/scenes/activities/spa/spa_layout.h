// Where the spa puts things, in the scene layer's space (the design space); the scene file places
// everything else.
#pragma once

#include <string>

#include "shared/scene_files.h"
#include "stage/geometry.h"

namespace spa {

constexpr stage::Vec2 kSeat{616, 199};       // a baby in the tub
constexpr stage::Vec2 kGone{216.78f, -400};  // a bathed baby drops out down here
constexpr stage::Vec2 kTissueHome{350.75f, 191.42f};
constexpr stage::Vec2 kTissueOut{250.75f, 191.42f};  // the used tissue, before it goes
constexpr stage::Vec2 kSoapHome{867.37f, 508.79f};
constexpr stage::Vec2 kSoapPour{523.14f, 128.77f};  // the soap pours from here
constexpr stage::Vec2 kSpongeHome{867.2f, 377.24f};
constexpr stage::Vec2 kShowerHome{918.8f, 212.1f};
constexpr stage::Vec2 kTowelHome{874.32f, 187.92f};
constexpr stage::Vec2 kPanelOpen{0, 0};       // the decoration panel, in
constexpr stage::Vec2 kPanelClosed{0, -670};  // and out again

// The frames the kids panel and the tools panel rest on while nothing of theirs is wanted.
constexpr int kKidsRestFrame = 60;
constexpr int kToolsRestFrame = 90;

// "btn" and 3 give "btn3".
}  // namespace spa

// A carried piece that the player lets go before it reached its target flies back to where it
// waits and then waits again. Several activities have such pieces (tools, fruits, food, flags);
// this is the one way they go home.
#pragma once

#include <functional>

#include "stage/action.h"
#include "stage/geometry.h"

namespace stage {
class Node;
}

// Runs on `piece`: a move to `home` in `seconds` (linear), then `onArrival` (which re-arms the
// piece's ready flag, restarts its waiting sway and so on). The piece's other actions are left
// running; the caller stops them first when it must. Returns the action, owned by the piece.
stage::Action* glideHome(stage::Node* piece, stage::Vec2 home, double seconds,
                         std::function<void()> onArrival);

// What the monkey says to the game through the bridge.
#pragma once

#include <string>

#include "runner/monkey_random.h"

namespace desktop {

// An incoming bridge text: with `valid`, a message of the wire form with one of the names the
// game understands (or a few it does not) and random parameters (banner heights, "bundleid"
// numbers and non-numbers, missing or wrong parameters); else garbage (broken JSON, stray bytes,
// deep nesting). It may hold any byte but NUL.
std::string randomBridgeText(MonkeyRandom& random, bool valid);

}  // namespace desktop

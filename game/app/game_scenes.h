// The game's scene table: which factory builds each scene that another scene can open.
#pragma once

// Hands every scene's factory to the shared scene table. Idempotent; the launch calls it, and so
// do tests that build scenes without a launch.
void installGameScenes();

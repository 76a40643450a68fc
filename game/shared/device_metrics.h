// Screen figures the game derives from the view.
#pragma once

// The view's vertical scale times the design height: the window height in device pixels,
// truncated toward zero.
int currentDeviceSceneHeight();

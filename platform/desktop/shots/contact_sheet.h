// The contact sheet: every scene's picture at a third of its size, tiled in rows of three.
#pragma once

#include <string>
#include <vector>

#include "stage/image.h"

namespace desktop {

// Writes the pictures (all of one size) as one PNG; false when there are none or writing fails.
bool writeContactSheet(const std::vector<stage::Image>& pictures, const std::string& path);

}  // namespace desktop

// The lines of a small text file the engine reads whole (the pack's indexes).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace stage {

// `text` split at each '\n', without the '\n's; a line end at the very end closes the last line
// rather than starting an empty one ("a\n" is one line, "a\n\n" two, "" none).
inline std::vector<std::string> textLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

}  // namespace stage

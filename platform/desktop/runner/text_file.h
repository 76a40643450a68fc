// Reading the runner's text files: scripts and expect files whole, traces a line at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace desktop {

// The text of the file at `path`, at most `limit` bytes; nullopt with `error` set (the reason,
// without the path: "No such file or directory", "Is a directory", "larger than 1048576 bytes")
// when it cannot be read.
std::optional<std::string> readWholeFile(const std::string& path, size_t limit, std::string& error);

// Hands every line of the file at `path` to `line`, in order, without its "\n" (nor a "\r"
// before it); the last line needs no "\n". At most `maxLine` bytes of a line are held: a longer
// line ends the reading. False with `error` set (as readWholeFile's, or "line N is longer than
// M bytes") when the file cannot be read to its end.
bool forEachLine(const std::string& path, size_t maxLine,
                 const std::function<void(const std::string& line)>& line, std::string& error);

}  // namespace desktop

/*
 * Converts between a text index of picture sizes and its lookup maps. After a fixed first line,
 * each stored file has a line with its width, height and path, and "+ " lines below it name
 * further paths that share that file. parse() puts both kinds into sizes_, and the sharing paths
 * also into shared_, so find() answers for either while sharedFile() tells them apart. write()
 * produces the same format.
 */
#include "stage/picture_index.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "stage/image.h"
#include "text_lines.h"

namespace stage {
namespace {

constexpr const char* kFirstLine = "nursery-picture-index 2";

// A side written as 1 to 5 decimal digits, at most kMaxImageSide.
bool parseSide(const std::string& text, int& side) {
  // The five-character limit keeps atoi within int range, and the digit test refuses signs and
  // spaces. Leading zeros pass: "00064" is 64.
  if (text.empty() || text.size() > 5 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  side = std::atoi(text.c_str());
  return side >= 1 && side <= kMaxImageSide;
}

}  // namespace

PictureIndex PictureIndex::parse(const std::string& text, std::string& error) {
  PictureIndex index;
  int lineNumber = 0;
  // Every failure returns a fresh, empty index, so a caller never gets the lines read before the
  // bad one.
  auto fail = [&](const std::string& why) {
    error = std::string(kPictureIndexName) + " line " + std::to_string(lineNumber) + ": " + why;
    return PictureIndex();
  };
  // Points at a key inside sizes_, which must therefore be a container whose keys stay put as
  // entries are added.
  const std::string* stored = nullptr;  // the last file listed with its sizes
  for (const std::string& line : textLines(text)) {
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kFirstLine) return fail("not \"" + std::string(kFirstLine) + "\"");
      continue;
    }
    if (line.compare(0, 2, "+ ") == 0) {
      const std::string path = line.substr(2);
      if (path.empty()) return fail("not \"+ <path>\"");
      if (!stored) return fail("'" + path + "' shares the file of no line above it");
      // The size is copied from the stored file's entry. A path already listed in either form
      // makes emplace fail. `stored` stays as it is, so several "+ " lines in a row share one
      // file.
      if (!index.sizes_.emplace(path, index.sizes_.at(*stored)).second) {
        return fail("'" + path + "' is listed twice");
      }
      index.shared_.emplace(path, *stored);
      continue;
    }
    const size_t space1 = line.find(' ');
    // When there is no first space, npos is passed on as it is, since npos + 1 would wrap to 0 and
    // search from the start.
    const size_t space2 = space1 == std::string::npos ? space1 : line.find(' ', space1 + 1);
    if (space2 == std::string::npos || space2 + 1 >= line.size()) {
      return fail("not \"<width> <height> <path>\"");
    }
    Size size;
    if (!parseSide(line.substr(0, space1), size.width) ||
        !parseSide(line.substr(space1 + 1, space2 - space1 - 1), size.height)) {
      return fail("a side is not a whole number from 1 to " + std::to_string(kMaxImageSide));
    }
    // Only the first two spaces separate fields: "64 32 a b.png" gives the path "a b.png".
    auto [entry, added] = index.sizes_.emplace(line.substr(space2 + 1), size);
    if (!added) return fail("'" + entry->first + "' is listed twice");
    stored = &entry->first;
  }
  if (lineNumber == 0) return fail("empty");
  return index;
}

std::optional<PictureIndex::Size> PictureIndex::find(const std::string& path) const {
  auto it = sizes_.find(path);
  if (it == sizes_.end()) return std::nullopt;
  return it->second;
}

// Null for a path that has its own file as well as for one not listed. The pointer refers into
// this index and must not outlive it.
const std::string* PictureIndex::sharedFile(const std::string& path) const {
  auto it = shared_.find(path);
  return it == shared_.end() ? nullptr : &it->second;
}

// `shared` maps each sharing path to its stored file, and `sizes` should hold the stored files
// only: a path written both ways would be refused by parse() as listed twice. A sharer whose file
// is not in `sizes` is left out.
std::string PictureIndex::write(const std::unordered_map<std::string, Size>& sizes,
                                const std::unordered_map<std::string, std::string>& shared) {
  std::unordered_map<std::string, std::vector<std::string>> sharers;
  for (const auto& [name, file] : shared) sharers[file].push_back(name);
  std::vector<std::string> paths;
  paths.reserve(sizes.size());
  for (const auto& entry : sizes) paths.push_back(entry.first);
  // Hash maps have no fixed order; sorting here and below makes equal input give identical text.
  std::sort(paths.begin(), paths.end());
  std::string text = std::string(kFirstLine) + "\n";
  for (const std::string& path : paths) {
    const Size& size = sizes.at(path);
    text += std::to_string(size.width) + " " + std::to_string(size.height) + " " + path + "\n";
    auto names = sharers.find(path);
    if (names == sharers.end()) continue;
    std::sort(names->second.begin(), names->second.end());
    for (const std::string& name : names->second) text += "+ " + name + "\n";
  }
  return text;
}

}  // namespace stage

// A paged decoration grid: a panel, an up and a down arrow (all from the scene file) and lists of
// 12 item sprites each; a page shows `pageSize` consecutive items of one list.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "stage/geometry.h"

namespace stage {
class Node;
}

struct DecorationGrid {
  static constexpr int kItemsPerList = 12;

  stage::Node* panel = nullptr;
  stage::Node* up = nullptr;
  stage::Node* down = nullptr;
  std::vector<std::vector<stage::Node*>> lists;
  int pageSize = 3;
  int listOffset = 0;  // the list shown is k − listOffset

  // The panel `panelName` and the arrows "up" and "down", children of `parent`.
  void findIn(stage::Node* parent, const std::string& panelName);

  // One list per folder: item n (1 to 12) is the sprite "<folder><n>.png", hidden, at
  // slots[(n − 1) mod slots], a child of `parent` at z-order 3. A page is one row of slots, so
  // pageSize becomes the number of slots. The sprites are made item by item, every list's item 1
  // before any list's item 2.
  void fill(stage::Node* parent, const std::vector<std::string>& folders,
            const std::vector<stage::Vec2>& slots);
  template <size_t N>
  void fill(stage::Node* parent, const std::vector<std::string>& folders,
            const std::array<stage::Vec2, N>& slots) {
    fill(parent, folders, std::vector<stage::Vec2>(slots.begin(), slots.end()));
  }

  // A visible item that `point` (in the parent's space of the items) falls on: list index and
  // item number (1 to 12), the lowest number first. A grid shows one list at a time.
  struct Pick {
    int list;
    int number;
  };
  std::optional<Pick> itemAt(stage::Vec2 point) const;

  // Shows the panel, both arrows and items p·P … p·P + P − 1 of list k − listOffset (none when
  // no such list); every other item is hidden.
  void show(int k, int p);
  // Hides the panel, both arrows and every item.
  void hide();
};

// The `gridFolder` of every row of an activity's table of grid categories, in order.
template <typename Table>
std::vector<std::string> gridFolders(const Table& table) {
  std::vector<std::string> folders;
  for (const auto& row : table) folders.emplace_back(row.gridFolder);
  return folders;
}

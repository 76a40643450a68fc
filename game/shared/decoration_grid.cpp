/*
 * Builds a grid's item sprites once, all hidden, and afterwards changes pages purely by switching
 * visibility. The current list and page are not stored here: the caller passes them to show, and
 * itemAt relies on the visibility that show left behind.
 */
#include "shared/decoration_grid.h"

#include "shared/scene_files.h"
#include "stage/node.h"
#include "stage/sprite.h"

namespace {
constexpr int kItemZ = 3;
}  // namespace

void DecorationGrid::findIn(stage::Node* parent, const std::string& panelName) {
  panel = parent->require(panelName);
  up = parent->require("up");
  down = parent->require("down");
}

void DecorationGrid::fill(stage::Node* parent, const std::vector<std::string>& folders,
                          const std::vector<stage::Vec2>& slots) {
  pageSize = static_cast<int>(slots.size());
  lists.assign(folders.size(), {});
  for (int number = 1; number <= kItemsPerList; ++number) {
    // Items a page apart share a place: with 3 slots, numbers 1, 4, 7 and 10 all land on slots[0].
    const stage::Vec2 slot = slots[static_cast<size_t>(number - 1) % slots.size()];
    for (size_t list = 0; list < folders.size(); ++list) {
      auto item = stage::Sprite::create(numbered(folders[list], number) + ".png");
      item->setPosition(slot);
      item->setVisible(false);
      lists[list].push_back(parent->add(item, kItemZ));
    }
  }
}

std::optional<DecorationGrid::Pick> DecorationGrid::itemAt(stage::Vec2 point) const {
  for (int number = 1; number <= kItemsPerList; ++number) {
    for (size_t list = 0; list < lists.size(); ++list) {
      if (static_cast<size_t>(number) > lists[list].size()) continue;
      const stage::Node* item = lists[list][static_cast<size_t>(number - 1)];
      // Hidden items lie under the same point as the shown one, so visibility decides which is
      // picked.
      if (item && item->isVisible() && item->boundingBox().containsPoint(point)) {
        return Pick{static_cast<int>(list), number};
      }
    }
  }
  return std::nullopt;
}

void DecorationGrid::hide() {
  for (stage::Node* n : {panel, up, down}) {
    if (n) n->setVisible(false);
  }
  for (auto& list : lists) {
    for (stage::Node* item : list) {
      if (item) item->setVisible(false);
    }
  }
}

void DecorationGrid::show(int k, int p) {
  hide();
  for (stage::Node* n : {panel, up, down}) {
    if (n) n->setVisible(true);
  }
  // With listOffset 1, k = 1 gives lists[0]; k = 0 gives -1 and leaves the panel and arrows up
  // without items.
  const int list = k - listOffset;
  if (list < 0 || list >= static_cast<int>(lists.size())) return;
  const auto& items = lists[static_cast<size_t>(list)];
  // With pageSize 3, p = 1 covers indices 3 to 5, which are items 4 to 6.
  for (int i = p * pageSize; i < (p + 1) * pageSize; ++i) {
    if (i < static_cast<int>(items.size()) && items[static_cast<size_t>(i)]) {
      items[static_cast<size_t>(i)]->setVisible(true);
    }
  }
}

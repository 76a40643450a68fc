// The decoration grid on its own: how it fills its lists, and which item a touch picks.
#include "shared/decoration_grid.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game_fixture.h"
#include "stage/sprite.h"

namespace {

const std::vector<std::string> kFolders = {"spa/Zoom1/Grid/DiaperColor/",
                                           "spa/Zoom1/Grid/Stickers/"};
const std::array<stage::Vec2, 3> kSlots = {{{200, 100}, {400, 100}, {600, 100}}};

struct FilledGrid {
  GameStage game;
  std::shared_ptr<stage::Node> parent = stage::Node::create();
  DecorationGrid grid;
  FilledGrid() { grid.fill(parent.get(), kFolders, kSlots); }
};

}  // namespace

// Item n of each list is its folder's picture n in slot (n − 1) mod 3, hidden, at z-order 3; the
// parent gets them item by item, so the lists' items interleave in its children.
TEST(DecorationGrid, FillMakesTwelveHiddenItemsPerFolderRowByRow) {
  FilledGrid g;
  EXPECT_EQ(g.grid.pageSize, 3);
  ASSERT_EQ(g.grid.lists.size(), kFolders.size());
  for (size_t list = 0; list < kFolders.size(); ++list) {
    ASSERT_EQ(g.grid.lists[list].size(), 12u);
    for (int n = 1; n <= 12; ++n) {
      SCOPED_TRACE(kFolders[list] + std::to_string(n));
      const stage::Node* item = g.grid.lists[list][static_cast<size_t>(n - 1)];
      EXPECT_EQ(item->picture(), kFolders[list] + std::to_string(n) + ".png");
      EXPECT_EQ(item->position(), kSlots[static_cast<size_t>(n - 1) % 3]);
      EXPECT_FALSE(item->isVisible());
      EXPECT_EQ(item->localZOrder(), 3);
      EXPECT_EQ(item->parent(), g.parent.get());
    }
  }
  const auto& children = g.parent->children();
  ASSERT_EQ(children.size(), 24u);
  EXPECT_EQ(children[0].get(), g.grid.lists[0][0]);
  EXPECT_EQ(children[1].get(), g.grid.lists[1][0]);
  EXPECT_EQ(children[2].get(), g.grid.lists[0][1]);
}

// Every list puts its item n in the same slot: only the shown one may answer.
TEST(DecorationGrid, ATouchPicksTheShownItemUnderItOnly) {
  FilledGrid g;
  EXPECT_FALSE(g.grid.itemAt(kSlots[0]).has_value());  // nothing shows yet
  g.grid.show(1, 2);                                   // the stickers' third page: 7, 8, 9
  const auto pick = g.grid.itemAt(kSlots[1]);
  ASSERT_TRUE(pick.has_value());
  EXPECT_EQ(pick->list, 1);
  EXPECT_EQ(pick->number, 8);
  EXPECT_FALSE(g.grid.itemAt({400, 400}).has_value());  // beside every item
  g.grid.hide();
  EXPECT_FALSE(g.grid.itemAt(kSlots[1]).has_value());
  // A grid whose lists start at list 5 shows its first for k = 5, and nothing for another k.
  g.grid.listOffset = 5;
  g.grid.show(5, 0);
  ASSERT_TRUE(g.grid.itemAt(kSlots[2]).has_value());
  EXPECT_EQ(g.grid.itemAt(kSlots[2])->list, 0);
  EXPECT_EQ(g.grid.itemAt(kSlots[2])->number, 3);
  g.grid.show(1, 0);
  EXPECT_FALSE(g.grid.itemAt(kSlots[2]).has_value());
}

#include "cv/styles/rsttreeitems.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/tyrnmap.h"
#include "projectfixture.h"
#include "wux/window.h"

namespace rsttreeitems_test {

namespace {

// A table read from the file of that number.
struct FiledTable : RSTIndirect {
  FiledTable(const char* name, int file) : RSTIndirect(1, name, 0) { fileId = file; }
};

// A vector layer over a memory data set of two lines.
struct LineLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit LineLayer(const char* name) : TYRNMapVectorLayer(-1, -1, nullptr, 0) {
    gdb = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, name, 10, 10, 0, 1, ""), "L", "D", "");
    for (int i = 0; i < 2; ++i) {
      const int id = GDBCreateShape(gdb, -1);
      GDBVertex line[] = {{0.0 + i, 0, 0}, {5.0 + i, 5, 0}};
      GDBSetVertices(gdb, id, 2, line);
    }
    SetDescription(name);
  }
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

std::vector<std::string> Texts(const YXTTreeItem* item) {
  std::vector<std::string> texts;
  for (int i = 0; item && i < item->GetCount(); ++i) texts.push_back(item->GetItem(i)->GetText());
  return texts;
}

// Groups 3, 1 and 2; group 1 holds keys "10", "9" and "100" (points),
// group 2 a line, group 3 a text.
class RSTTreeTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    rst = new RSTIndirect(1, "Towns", 0);
    for (int id : {3, 1, 2}) rst->CreateGroup(("G" + std::to_string(id)).c_str(), id, 0);
    for (const char* key : {"10", "9", "100"}) AddStyle(key, 1, REPCreatePointSymbolPart(7, nullptr, 1.0, nullptr, 0));
    AddStyle("road", 2, REPCreateLineSolidPart(8, nullptr, 1.0, 0, 0, 0));
    AddStyle("name", 3, REPCreateVectorTextPart(9, nullptr, "Arial\tWestern", 3.0, nullptr));
    tree = new YXTTree(window, "RSTTree", wuxEnd);
  }
  void TearDown() override {
    tree->DestroyNow();
    rst->DestroyNow();
    ProjectFixture::TearDown();
  }
  void AddStyle(const char* key, int group, ARTPart_t* part) {
    ASSERT_NE(rst->CreateDefaultREPStyle(key, group, -1, 0), nullptr);
    rst->ChangeREPCodeDesc(rst->GetREPCodeByKey(key), key);
    rst->AddPart(rst->GetREPCodeByKey(key), part, 0);
  }
  RSTRSTItem* Build(int filter) {
    auto* item = new RSTRSTItem(tree, rst, rst->GetName(), 0, filter);
    tree->RemakeTree();
    return item;
  }
  RSTIndirect* rst = nullptr;
  YXTTree* tree = nullptr;
};

}  // namespace

// Groups by id, keys by their numbers; the info record says what an item is.
TEST_F(RSTTreeTest, GroupsAndKeysSortByValue) {
  RSTRSTItem* item = Build(0);
  EXPECT_EQ(Texts(item), (std::vector<std::string>{"1-G1", "2-G2", "3-G3"}));
  EXPECT_EQ(Texts(item->GetItem(0)), (std::vector<std::string>{"9-9", "10-10", "100-100"}));
  RSTItemInfo info{};
  ASSERT_EQ(GetItemInfo(item->GetItem(0)->GetItem(1), &info), &info);
  EXPECT_EQ(info.kind, RSTItemREPCode);
  EXPECT_STREQ(info.key, "10");
  EXPECT_EQ(info.repCode, rst->GetREPCodeByKey("10"));
  EXPECT_EQ(info.rst, rst);
  EXPECT_EQ(GetItemInfo(item, nullptr), nullptr);
}

// The text filter hides the groups without a text style.
TEST_F(RSTTreeTest, TheFilterHidesGroupsWithoutMatchingStyles) {
  RSTRSTItem* item = Build(ART_PRIM_TEXT);
  ASSERT_EQ(item->GetCount(), 3);
  EXPECT_FALSE(item->GetItem(0)->IsDisplayable());
  EXPECT_FALSE(item->GetItem(1)->IsDisplayable());
  EXPECT_TRUE(item->GetItem(2)->IsDisplayable());
  EXPECT_EQ(Texts(item->GetItem(2)), (std::vector<std::string>{"name-name"}));
}

// A new group id re-texts and re-sorts the group; deleting a code removes
// the item of that key whatever its case.
TEST_F(RSTTreeTest, GroupIdsAndDeletedCodesFollowTheTable) {
  rst->CreateGroup("G5", 5, 0);
  RSTRSTItem* item = Build(0);
  rst->ChangeGroupId(2, 7);
  tree->RemakeTree();
  EXPECT_EQ(Texts(item), (std::vector<std::string>{"1-G1", "3-G3", "5-G5", "7-G2"}));
  rst->DeleteStyle(rst->GetREPCodeByKey("10"), -1, 1);
  tree->RemakeTree();
  EXPECT_EQ(Texts(item->GetItem(0)), (std::vector<std::string>{"9-9", "100-100"}));
  rst->SendEvent(new RSTDeleteREPCodeEvent(-1, "ROAD", -1, -1, nullptr));
  EXPECT_EQ(item->GetItem(3)->GetCount(), 0);
  EXPECT_EQ(item->GetItem(0)->GetCount(), 2);
}

// A map whose only table is hidden shows the root alone.
TEST_F(RSTTreeTest, AMapWithOnlyAHiddenTableShowsTheRootAlone) {
  TYRNMap* map = NewMap("Towns");
  auto* hidden = new RSTIndirect(1, "Hidden", 0);
  hidden->SetUserVisible(0);
  map->AddRST(hidden);
  RSTMapRSTTree builder(map, tree, 0);
  ASSERT_NE(tree->GetRoot(), nullptr);
  EXPECT_STREQ(tree->GetRoot()->GetText(), "RST");
  EXPECT_EQ(tree->GetRoot()->GetCount(), 0);
  EXPECT_EQ(builder.GetItemCount(), 1);
}

// The area's tree lists each table its vector layers use once, even when
// two layers share it, and none of another area's; the map finds a table
// by the file it came from.
TEST_F(RSTTreeTest, AnAreasTreeListsEachTableOfItsLayersOnce) {
  TYRNMap* map = NewMap("Parcels");
  TYRNMapArea* north = map->FindAreaByIndex(map->NewArea(-1, -1));
  TYRNMapArea* south = map->FindAreaByIndex(map->NewArea(-1, -1));
  ASSERT_TRUE(north && south && north->GetAreaId() != south->GetAreaId());
  auto* shared = new FiledTable("Shared", 7);
  auto* own = new FiledTable("Own", 9);
  auto* other = new FiledTable("Other", 11);
  for (RST* table : {static_cast<RST*>(shared), static_cast<RST*>(own), static_cast<RST*>(other)}) map->AddRST(table);
  struct Placed {
    TYRNMapArea* area;
    RST* table;
  } placed[] = {{north, shared}, {north, shared}, {north, own}, {south, other}};
  std::vector<TYRNMapVectorLayer*> layers;
  for (const Placed& p : placed) {
    auto* layer = new TYRNMapVectorLayer(-1, -1, nullptr, 0);
    p.area->AddLayer(layer, 0, 1);
    layer->SetRST(p.table);
    layers.push_back(layer);
  }
  ASSERT_EQ(layers[0]->GetRST(0), shared);
  ASSERT_EQ(layers[1]->GetRST(0), shared);
  EXPECT_EQ(map->FindRSTByFileIndex(9), own);
  EXPECT_EQ(map->FindRSTByFileIndex(42), nullptr);
  RSTAreaRSTTree builder(layers[1], tree, 0);
  ASSERT_NE(tree->GetRoot(), nullptr);
  EXPECT_STREQ(tree->GetRoot()->GetText(), "RST");
  std::vector<std::string> names = Texts(tree->GetRoot());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Own", "Shared"}));
  EXPECT_EQ(builder.GetItemCount(), 3);
}

// Asked for vector layers, the map's tree adds a table generated for each
// shown vector layer; AddLayer fills one with the styles of the layer's
// table of the kind; a layer of another kind adds nothing.
TEST_F(RSTTreeTest, AMapsTreeAddsATableGeneratedForEachShownVectorLayer) {
  TYRNMap* map = NewMap("Roads");
  TYRNMapArea* area = map->FindAreaByIndex(map->NewArea(-1, -1));
  auto* lines = new LineLayer("Lines");
  area->AddLayer(lines, 0, 1);
  lines->SetUserVisible(1);
  lines->SetRST(rst);
  auto* hidden = new LineLayer("Hidden");
  area->AddLayer(hidden, 0, 1);
  hidden->SetUserVisible(0);
  {
    RSTMapRSTTree builder(map, tree, 0, 1, 1);
    ASSERT_EQ(builder.GetGeneratedCount(), 1);
    const int before = tree->GetRoot()->GetCount();
    builder.AddLayer(lines, 0, 1);
    ASSERT_EQ(builder.GetGeneratedCount(), 2);
    ASSERT_EQ(tree->GetRoot()->GetCount(), before + 1);
    auto* item = dynamic_cast<RSTRSTItem*>(tree->GetRoot()->GetItem(before));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetRST()->GetNumREPStyles(), rst->GetNumREPStyles());
    EXPECT_NE(item->GetRST()->GetEntryByKey("road"), nullptr);
    projectfixture::PlainLayer plain("Plain");
    builder.AddLayer(&plain, 8, 1);
    EXPECT_EQ(builder.GetGeneratedCount(), 2);
    tree->GetRoot()->DestroyNow();
  }
  lines->SetRST(nullptr);
}

}  // namespace rsttreeitems_test

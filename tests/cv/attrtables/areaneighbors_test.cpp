// The area neighbours dialog on a layer of three squares, two of them
// side by side: the options the layer's kind offers, the operation's hold
// on them, the attribute flags and their menus, and a run whose neighbours
// are selected in the input layer.
#include "cv/attrtables/areaneighbors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "guitestsupport.h"
#include "projectfixture.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/window.h"
#include "wux/yxt/yxttable.h"

namespace areaneighbors_test {
namespace {

struct AreasLayer : TYRNMapVectorLayer {
  GDBLayer_t* gdb;
  explicit AreasLayer(GDBLayer_t* layer) : TYRNMapVectorLayer(-1, -1, nullptr, 0), gdb(layer) {}
  GDBLayer_t* GetGDBLayer() override { return gdb; }
};

class AreaNeighborsTest : public projectfixture::ProjectFixture {
 protected:
  void SetUp() override {
    ProjectFixture::SetUp();
    MRYRegister();
  }
  void TearDown() override {
    if (AreaNeighborsDialog* open = AreaNeighborsDialog::Current()) open->DestroyNow();
    if (layer) layer->DestroyNow();
    ProjectFixture::TearDown();
  }
  // Squares of 10 from x 0 ("West"), 10 ("East") and 30 ("Far"), with
  // the fields "Zone" and "Code".
  void Make(unsigned type) {
    data = GDBCreateLayer(GDBCreate(GDB_FORMAT_MEMORY, "areas", 10, 10, 0, 1, ""), "Areas", "Areas", "");
    GDBSetLayerType(data, type);
    GDBAddField(data, "Zone", GDB_FIELD_STRING, nullptr);
    GDBAddField(data, "Code", GDB_FIELD_INTEGER, nullptr);
    const struct {
      double x;
      const char* zone;
    } squares[] = {{0, "West"}, {10, "East"}, {30, "Far"}};
    for (const auto& s : squares) {
      const int id = GDBCreateShape(data, -1);
      const GDBVertex ring[5] = {{s.x, 0, 0}, {s.x + 10, 0, 0}, {s.x + 10, 10, 0}, {s.x, 10, 0}, {s.x, 0, 0}};
      GDBSetVertices(data, id, 5, ring);
      GDBSetValueString(data, id, 0, s.zone);
      GDBSetValue(data, id, 1, id + 100);
      ids.push_back(id);
    }
    layer = new AreasLayer(data);
  }
  AreaNeighborsDialog* Open() {
    return AreaNeighborsDialog::Open(display.get(), layer, "AreaNeighbors", "Area Neighbors: areas - Areas",
                                     "Vezide_Rozezi|Layer|Area_Neighbors");
  }
  ProgramWidgets widgets;
  GDBLayer_t* data = nullptr;
  AreasLayer* layer = nullptr;
  std::vector<int> ids;
};

TEST_F(AreaNeighborsTest, TheLayersKindAndSelectionDecideTheOptionsOffered) {
  Make(GDB_LTYPE_WHOLE_POLYGONS);
  AreaNeighborsDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_STREQ(dialog->GetWindow()->GetText(), "Area Neighbors: areas - Areas");
  // Whole polygons have no outside area, but two records.
  EXPECT_FALSE(dialog->GetOutsideBox()->IsVisible());
  EXPECT_TRUE(dialog->GetTwoRecordsBox()->IsVisible());
  EXPECT_FALSE(dialog->GetSelectedOnlyBox()->IsSensitive()) << "nothing selected";
  EXPECT_STREQ(dialog->GetSelectedLabel()->GetText(), "(0 of 3 Areas Selected)");
  // Both boxes checked, then a surround operation clears and greys them.
  dialog->GetTwoRecordsBox()->SetPressed(1, 1);
  EXPECT_EQ(dialog->IsSeparateReported(), 1);
  dialog->SetOperation(1);
  EXPECT_EQ(dialog->IsSeparateReported(), 0);
  EXPECT_FALSE(dialog->GetTwoRecordsBox()->GetPressed());
  EXPECT_FALSE(dialog->GetTwoRecordsBox()->IsSensitive());
  dialog->SetOperation(0);
  EXPECT_TRUE(dialog->GetTwoRecordsBox()->IsSensitive());
  dialog->DestroyNow();
  layer->DestroyNow();
  layer = nullptr;

  // Another kind: the outside box alone; a selection offers the box.
  Make(GDB_LTYPE_TOPO_ARCS);
  GDBSetLayerSelection(data, &ids[0], 1);
  dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->GetOutsideBox()->IsVisible());
  EXPECT_FALSE(dialog->GetTwoRecordsBox()->IsVisible());
  EXPECT_TRUE(dialog->GetSelectedOnlyBox()->IsSensitive());
  EXPECT_STREQ(dialog->GetSelectedLabel()->GetText(), "(1 of 3 Areas Selected)");
}

TEST_F(AreaNeighborsTest, FlagsFollowTheirFieldsThroughTheColumnMenus) {
  Make(GDB_LTYPE_WHOLE_POLYGONS);
  AreaNeighborsDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  const int zone = GDBGetFieldIndex(data, "Zone"), code = GDBGetFieldIndex(data, "Code");
  ASSERT_EQ(dialog->GetRowOrder().size(), 2u);
  EXPECT_TRUE(dialog->CheckedFields(0).empty());
  dialog->ToggleFlag(0, zone);
  EXPECT_EQ(dialog->CheckedFields(0), std::vector<int>{zone});
  EXPECT_EQ(dialog->CellText(0, zone), "x");
  // Same as the other column, check all, uncheck all.
  dialog->ColumnCommand(1, 2);
  EXPECT_EQ(dialog->CheckedFields(1), std::vector<int>{zone});
  dialog->ColumnCommand(1, 0);
  EXPECT_EQ(dialog->CheckedFields(1).size(), dialog->GetRowOrder().size());
  dialog->ColumnCommand(1, 1);
  EXPECT_TRUE(dialog->CheckedFields(1).empty());
  // Sorted descending the rows change order; the flag stays with Zone.
  dialog->ColumnCommand(2, 2);
  const std::vector<int>& order = dialog->GetRowOrder();
  const int zoneRow = static_cast<int>(std::find(order.begin(), order.end(), zone) - order.begin());
  const int codeRow = static_cast<int>(std::find(order.begin(), order.end(), code) - order.begin());
  EXPECT_LT(zoneRow, codeRow);
  EXPECT_EQ(dialog->CellText(2, zoneRow), "Zone");
  EXPECT_EQ(dialog->CellText(0, zoneRow), "x");
  dialog->ColumnCommand(2, 0);
  EXPECT_EQ(dialog->GetRowOrder()[zone], zone);
}

TEST_F(AreaNeighborsTest, ARunWritesTheNeighboursAndSelectsTheOnesFound) {
  Make(GDB_LTYPE_WHOLE_POLYGONS);
  AreaNeighborsDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  const int zone = GDBGetFieldIndex(data, "Zone");
  dialog->ToggleFlag(0, zone);
  dialog->ToggleFlag(1, zone);
  dialog->GetSelectResultBox()->SetPressed(1, 0);
  ASSERT_EQ(dialog->Run(), 1);
  GDBLayer_t* result = dialog->GetResult();
  ASSERT_NE(result, nullptr);
  EXPECT_GE(GDBGetFieldIndex(result, "Adj.Id"), 0);
  const int inputZone = GDBGetFieldIndex(result, "Input(Zone)"),
            neighbourZone = GDBGetFieldIndex(result, "Nghbr(Zone)");
  ASSERT_GE(inputZone, 0);
  ASSERT_GE(neighbourZone, 0);
  // West and East touch: each is the other's neighbour.
  std::vector<std::string> pairs;
  for (int id = GDBGetFirst(result); id >= 0; id = GDBGetNext(result, id)) {
    // Each value is read before the next: the layer shows them in one
    // buffer.
    const std::string from = GDBGetValueString(result, id, inputZone);
    const std::string to = GDBGetValueString(result, id, neighbourZone);
    pairs.push_back(from + ">" + to);
  }
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), "West>East"), pairs.end()) << ::testing::PrintToString(pairs);
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), "East>West"), pairs.end()) << ::testing::PrintToString(pairs);
  // The found neighbours, each once, are the input layer's selection.
  std::vector<int> selected(GDBGetLayerSelectionRef(data),
                            GDBGetLayerSelectionRef(data) + GDBGetLayerSelectionCount(data));
  std::sort(selected.begin(), selected.end());
  EXPECT_EQ(selected, (std::vector<int>{ids[0], ids[1]}));
  EXPECT_EQ(AreaNeighborsDialog::Current(), nullptr) << "OK closes the dialog";
}

}  // namespace
}  // namespace areaneighbors_test

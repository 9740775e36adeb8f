/*
 * Checks how a raster highlight turns a table's selected records into lookup data: one flag per
 * possible cell value for integer rasters, a set of exact numbers for real ones. The fixture
 * builds a six-record memory table; a test selects record ids, then calls BuildSelection with a
 * data type and a join field, where -1 takes the record id itself as the value. One highlight
 * object serves the successive builds of a test, so a build must also replace what the one before
 * it left.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnnodata.h"
#include "cv/mapmodel/selectionhighlight.h"

namespace selectionhighlight_test {

namespace {

// An attribute table in memory: record ids 0 to 5, each with the value of
// its one real field.
class SelectionHighlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp = GDBCreate(GDB_FORMAT_MEMORY, "classes", 10, 10, 0, 1, "");
    ASSERT_NE(fp, nullptr);
    table = GDBCreateLayer(fp, "Classes", "D", "");
    ASSERT_NE(table, nullptr);
    GDBAddField(table, "Code", GDB_FIELD_DOUBLE, nullptr);
    const double codes[] = {0.5, -2, 70000, 3, 3, 2.25};
    for (int id = 0; id < 6; ++id) {
      ASSERT_EQ(GDBCreateShape(table, id), id);
      GDBField value;
      value.d = codes[id];
      GDBSetFieldValue(table, id, 0, value);
    }
  }
  // gtest runs TearDown even when an assertion in SetUp failed, so fp can still be null here.
  void TearDown() override {
    if (fp) GDBClose(fp);
  }
  void Select(std::vector<int> ids) { GDBSetLayerSelection(table, ids.data(), static_cast<int>(ids.size())); }
  static std::vector<int> Set(const TYRNSelectionHighlightRaster& h) {
    std::vector<int> set;
    for (int i = 0; i < h.GetSelectedFlagCount(); ++i)
      if (h.GetSelectedFlags()[i]) set.push_back(i);
    return set;
  }

  FILE* fp = nullptr;
  GDBLayer_t* table = nullptr;
  TYRNOwned<TYRNSelectionHighlightRaster> highlight{
      new TYRNSelectionHighlightRaster(nullptr, "SelectionHighlightRaster")};
};

TEST_F(SelectionHighlightTest, SelectedRecordsGiveTheFlagsOfTheirValues) {
  // Records 1, 3 and 5 hold -2, 3 and 2.25. Joined on field 0, 2.25 loses its fraction and raises
  // flag 2, while -2 wraps in the signed 16-bit table to 65536 - 2 = 65534.
  Select({1, 3, 5});
  struct Case {
    int dataType;
    int joinField;
    int flagCount;
    std::vector<int> flags;
  } cases[] = {
      {TYRN_DATA_8U, -1, 256, {1, 3, 5}},
      {TYRN_DATA_8U, 0, 256, {2, 3}},  // -2 has no place among 8-bit values
      {TYRN_DATA_16S, 0, 65536, {2, 3, 65534}},
      {TYRN_DATA_16U, -1, 65536, {1, 3, 5}},
      {TYRN_DATA_1BIT, -1, 2, {1}},
      {7, -1, 0, {}},
  };
  for (const Case& c : cases) {
    highlight->BuildSelection(c.dataType, table, c.joinField);
    EXPECT_EQ(highlight->GetSelectedFlagCount(), c.flagCount) << c.dataType;
    EXPECT_EQ(Set(*highlight), c.flags) << c.dataType << " " << c.joinField;
    EXPECT_EQ(highlight->GetSelectedRealValues(), nullptr);
  }
}

TEST_F(SelectionHighlightTest, RealLayersKeepTheExactValues) {
  // Records 3 and 4 both hold 3, so four selected records leave three values in the set.
  Select({0, 3, 4, 5});
  highlight->BuildSelection(TYRN_DATA_32R, table, 0);
  EXPECT_EQ(highlight->GetSelectedFlags(), nullptr);
  ASSERT_NE(highlight->GetSelectedRealValues(), nullptr);
  EXPECT_EQ(*highlight->GetSelectedRealValues(), (std::set<double>{0.5, 2.25, 3}));
}

TEST_F(SelectionHighlightTest, NoSelectionKeepsNothing) {
  Select({2});
  highlight->BuildSelection(TYRN_DATA_8U, table, -1);
  ASSERT_NE(highlight->GetSelectedFlags(), nullptr);
  // Flags exist from the build above, so the next one has to drop them and not merely skip its
  // work.
  Select({});
  highlight->BuildSelection(TYRN_DATA_8U, table, -1);
  EXPECT_EQ(highlight->GetSelectedFlags(), nullptr);
  EXPECT_EQ(highlight->GetSelectedFlagCount(), 0);
  Select({2});
  highlight->BuildSelection(TYRN_DATA_32R, nullptr, -1);
  EXPECT_EQ(highlight->GetSelectedRealValues(), nullptr);
}

}  // namespace

}  // namespace selectionhighlight_test

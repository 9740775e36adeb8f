// The attribute table joined to an image channel: records and shapes by
// pixel value, the join's setup and its refusals.
#include <gtest/gtest.h>

#include <string>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "thematic_testutil.h"

namespace rasterjoin_test {

using namespace thematic;

namespace {

// Checks how pixel values of an image channel lead to the records and shapes of an attribute
// table. The fixture opens one thematic file whose columns below 5 hold class 5 and the others
// class 7, and gives the table shape 0 for class 5 and shape 1 for class 7. The join itself is
// left to the tests, which call Join or add their own, so that the unjoined state and unusual
// joins can be checked too.
class RasterJoinTest : public ThematicTest {
 protected:
  void SetUp() override {
    ThematicTest::SetUp();
    fp_ = OpenThematic("VEC:classes", [](int col, int) { return col < 5 ? 5 : 7; });
    AddClass(fp_, 0, 5);
    AddClass(fp_, 1, 7);
    table_ = GDBGetLayer(fp_, 1);
    value_ = GDBGetFieldIndex(table_, "Value");
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* table_ = nullptr;
  int value_ = -1;
};

TEST_F(RasterJoinTest, RecordsAndShapesByPixelValue) {
  EXPECT_EQ(GDBRasterGetJoinLayer(fp_, 1, nullptr), nullptr);  // not joined yet
  Join(fp_);
  // A starting value that is no field index, so the check below proves the call wrote the key.
  int key = -9;
  EXPECT_EQ(GDBRasterGetJoinLayer(fp_, 1, &key), table_);
  EXPECT_EQ(key, value_);
  EXPECT_EQ(GDBRasterGetJoinLayer(fp_, 2, nullptr), nullptr);  // no such channel

  GDBField* record = GDBRasterGetRecordRef(fp_, 1, 7.0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record[value_].i, 7);
  EXPECT_EQ(Raster(fp_)->ValueToShapeId(7.9), 1) << "integer keys take the value truncated";
  // No record has the key 6, and a missing key gives null rather than an error.
  EXPECT_EQ(GDBRasterGetRecord(fp_, 1, 6.0), nullptr);
  EXPECT_EQ(GDBRasterGetShape(fp_, 1, 6.0), nullptr);
  EXPECT_EQ(GDBRasterGetRecordRef(fp_, 9, 5.0), nullptr);

  GDBField* copy = GDBRasterGetRecord(fp_, 1, 5.0);
  ASSERT_NE(copy, nullptr);
  // The Ref call lends the table's own record, while GetRecord makes a copy that the caller must
  // free. The shape calls below follow the same pair of rules.
  EXPECT_NE(copy, GDBRasterGetRecordRef(fp_, 1, 5.0));
  EXPECT_EQ(copy[value_].i, 5);
  GDBRecordFree(table_, copy);
  GDBShape* shape = GDBRasterGetShape(fp_, 1, 5.0);
  ASSERT_NE(shape, nullptr);
  EXPECT_NE(shape, GDBRasterGetShapeRef(fp_, 1, 5.0));
  GDBShapeFree(table_, shape);
}

TEST_F(RasterJoinTest, SettingARecordOfANewKeyCreatesItsShape) {
  Join(fp_);
  // Key 11 is in neither of the two records, so setting it has to add a shape.
  GDBShape* model = MakeShape(table_, {}, "new class", 11);
  GDBRasterSetRecord(fp_, 1, model->pasRecord);
  const int id = Raster(fp_)->ValueToShapeId(11);
  ASSERT_NE(id, -1);
  EXPECT_STREQ(GDBGetRecordRef(table_, id)[GDBGetFieldIndex(table_, "Name")].s, "new class");
  // The same key again changes that shape, it makes no second one.
  std::free(model->pasRecord[0].s);
  // The string must come from malloc's family, as strdup's does, because the record's previous
  // string was released with free.
  model->pasRecord[0].s = strdup("renamed");
  GDBRasterSetShape(fp_, 1, model);
  EXPECT_EQ(Raster(fp_)->ValueToShapeId(11), id);
  EXPECT_STREQ(GDBGetRecordRef(table_, id)[0].s, "renamed");
  // Two shapes from SetUp and one for key 11; the second call with that key added none.
  EXPECT_EQ(GDBGetNumShapes(table_), 3);

  // A channel the file does not have.
  Warnings shown;
  EXPECT_FALSE(IMPTrap([&] { GDBRasterSetRecord(fp_, 4, model->pasRecord); }));
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(std::string(imp_errstring).find("GDBRasterSetRecord: No such image channel, 4, on file, VEC:classes."),
            std::string::npos)
      << imp_errstring;
  EXPECT_FALSE(IMPTrap([&] { GDBRasterSetShape(fp_, 4, model); }));
  EXPECT_NE(std::string(imp_errstring).find("GDBRasterSetShape: No such image channel, 4"), std::string::npos);
  // The model stays the test's own after both set calls and is freed here.
  GDBShapeFree(table_, model);
}

TEST_F(RasterJoinTest, CreateJoinAddsAnIntegerKeyAndRecordsTheJoin) {
  GDBLayer_t* made = GDBRasterCreateJoin(fp_, 1, "Class", "Classes", "Class table");
  ASSERT_NE(made, nullptr);
  const int field = GDBGetFieldIndex(made, "Class");
  ASSERT_GE(field, 0);
  EXPECT_EQ(made->pasFieldDefn[field].nType, GDB_FIELD_INTEGER);
  // Type 2 with index 1 names the image channel: the join is recorded on the channel, not on the
  // table, and its entries are numbered from 1.
  EXPECT_EQ(GDBGetNumberJoins(fp_, 2, 1), 1);
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 2, 1, "Join1_ForeignKey"), "Class");
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp_, 2, 1, "Join1_Status"), "activated");
}

TEST_F(RasterJoinTest, TwoActiveJoinsGiveNoJoinUntilOneIsDeactivated) {
  Join(fp_);
  // The second call joins the same table again, so even two identical joins count as two active
  // ones.
  Join(fp_);
  {
    Warnings shown;
    EXPECT_EQ(GDBRasterGetJoinLayer(fp_, 1, nullptr), nullptr);
    ASSERT_EQ(shown.seen.size(), 1u);
    EXPECT_NE(shown.seen[0].find("Raster Join with more than 1 active join is not supported."), std::string::npos);
  }
  // Joins count from 1; this switches off the second and leaves the first as the single active
  // one.
  GDBRasterDeactivateJoin(fp_, 1, 2);
  EXPECT_EQ(GDBRasterGetJoinLayer(fp_, 1, nullptr), table_) << "a later call tries again";
}

TEST_F(RasterJoinTest, KeysOfOtherTypesAreRefused) {
  GDBRasterAddJoin(fp_, 1, table_, GDBGetFieldIndex(table_, "Name"));
  // Joining on a text field is accepted and the layer is found. The refusal comes later, when a
  // pixel value has to be looked up.
  ASSERT_EQ(GDBRasterGetJoinLayer(fp_, 1, nullptr), table_);
  Warnings shown;
  EXPECT_FALSE(IMPTrap([&] { GDBRasterGetRecordRef(fp_, 1, 5.0); }));
  EXPECT_EQ(IMPErrno(), -1);
  EXPECT_NE(std::string(imp_errstring).find("Unsupported data type, 3, for raster join."), std::string::npos);
}

TEST_F(RasterJoinTest, DestroyingTheTableObjectEndsTheJoinInTheFile) {
  Join(fp_);
  TYRNRasterLayer* raster = Raster(fp_);
  TYRNVectorLayer* tableObject = Vector(fp_, 1);
  // The join must be set up in the raster object before the table object goes, since the test is
  // about the raster letting go of a layer it already holds.
  ASSERT_EQ(raster->InitializeJoin(nullptr), table_);
  EXPECT_EQ(raster->GetGDBLayer(), table_);
  tableObject->DestroyNow();
  EXPECT_EQ(raster->GetGDBLayer(), nullptr);
  EXPECT_EQ(GDBGetNumberJoins(fp_, 2, 1), 0);
}

}  // namespace

}  // namespace rasterjoin_test

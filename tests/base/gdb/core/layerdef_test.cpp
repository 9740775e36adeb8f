/*
 * Tests LayerDef, which designates a layer by file, kind, index and selection and carries a list
 * of AttAggrDef attribute definitions. The fixture tests open fake vector files to check how a
 * designation resolves to a table and how field names resolve to indices. The LayerDefCopies tests
 * need no file: they check that copying duplicates the definitions, while Set between definitions
 * leaves each list alone.
 */
#include "base/gdb/core/layerdef.h"

#include <gtest/gtest.h>

#include "../vector/vectorfakes.h"
#include "base/gdb/raster/rasterattr.h"

namespace layerdef_test {

using namespace vecfakes;

namespace {

class LayerDefTest : public VectorTest {};

TEST_F(LayerDefTest, DesignatesLayersByKind) {
  const LayerDef none;
  EXPECT_EQ(none.GetType(), -1);
  EXPECT_EQ(none.GetIndex(), -1);
  EXPECT_EQ(none.GetFILEPtr(), nullptr);
  EXPECT_EQ(none.GetGDBLayer(), nullptr);

  FILE* fp = Open("VEC:defs");
  const LayerDef vector(fp, LAYERDEF_VECTOR, 2, 1);
  EXPECT_EQ(vector.GetType(), 116);
  EXPECT_EQ(vector.GetIndex(), 2);
  EXPECT_EQ(vector.GetSelection(), 1);
  EXPECT_EQ(vector.GetGDBLayer(), GDBGetLayer(fp, 2));
  // The same file and index as above, yet a bitmap kind gives no table: the kind decides how the
  // index is read.
  EXPECT_EQ(LayerDef(fp, LAYERDEF_BITMAP, 2, 0).GetGDBLayer(), nullptr);

  // An image channel gives the table joined to it; none without a join.
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 1, 0).GetGDBLayer(), nullptr);
  // Static, so that the lambda below can read it without a capture.
  static GDBLayer_t* table = nullptr;
  table = GDBGetLayer(fp, 1);
  GDBRasterJoinHooks hooks = {};
  hooks.GetJoinLayer = [](FILE*, int channel, int*, int*) { return channel == 1 ? table : nullptr; };
  GDBSetRasterJoinHooks(&hooks);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 1, 0).GetGDBLayer(), table);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_THEMATIC, 1, 0).GetGDBLayer(), table);
  EXPECT_EQ(LayerDef(fp, LAYERDEF_IMAGE, 2, 0).GetGDBLayer(), nullptr);
  // Takes the join out again, so it does not outlast the local hooks or reach later tests.
  GDBSetRasterJoinHooks(nullptr);

  LayerDef copy;
  copy.Set(&vector);
  EXPECT_EQ(copy.GetFILEPtr(), fp);
  EXPECT_EQ(copy.GetType(), 116);
  EXPECT_EQ(copy.GetIndex(), 2);
  EXPECT_EQ(copy.GetSelection(), 1);
  // The index survives losing the file, but the layer can no longer be looked up.
  copy.SetFILEPtr(nullptr);
  EXPECT_EQ(copy.GetIndex(), 2);
  EXPECT_EQ(copy.GetGDBLayer(), nullptr);
}

TEST_F(LayerDefTest, AttributeDefinitionsByName) {
  FILE* fp = Open("VEC:attdefs");
  LayerDef def(fp, LAYERDEF_VECTOR, 1, 0);
  // The vertices' z needs no field: it is found even without a layer.
  LayerDef none;
  // The z pseudo-field is stored as index -2, apart from the -1 that means no field.
  EXPECT_EQ(none.SetAttDef("(Z-COORD)"), 1);
  ASSERT_EQ(none.GetAttDefs().size(), 1u);
  EXPECT_EQ(none.GetAttDefs()[0].GetFieldIndex(), -2);
  EXPECT_STREQ(none.GetAttDefs()[0].GetOutputName(), "(Z-COORD)");
  EXPECT_EQ(none.GetAttDefs()[0].GetAggrFunc(), AGGR_NONE);
  EXPECT_EQ(none.GetAttDefs()[0].GetWeightField(), -1);

  const int value = GDBGetFieldIndex(def.GetGDBLayer(), "Value");
  ASSERT_GE(value, 0);
  // The match ignores case, and the output name keeps the caller's spelling, not the field's.
  EXPECT_EQ(def.SetAttDef("vALUE"), 1);
  // A failed lookup returns 0 and appends nothing, so the list still holds one entry afterwards.
  EXPECT_EQ(def.SetAttDef("NoSuchField"), 0);
  EXPECT_EQ(def.SetAttDef(static_cast<const char*>(nullptr)), 0);
  ASSERT_EQ(def.GetAttDefs().size(), 1u);
  EXPECT_EQ(def.GetAttDefs()[0].GetFieldIndex(), value);
  EXPECT_STREQ(def.GetAttDefs()[0].GetOutputName(), "vALUE");
  // Without a layer no field name is found.
  EXPECT_EQ(none.SetAttDef("Value"), 0);
  EXPECT_EQ(none.GetAttDefs().size(), 1u);
}

TEST(LayerDefCopies, DefinitionsTravelWithTheCopyOnly) {
  LayerDef def(nullptr, LAYERDEF_VECTOR, 3, 1);
  GDBField seven;
  seven.i = 7;
  // Definitions given by index are stored without a lookup, so the null file does not matter here.
  def.SetAttDef(0, AGGR_SUM, -1, "SUM(POP)", seven);
  def.SetAttDef(1, AGGR_WEIGHTED, 2, nullptr, GDBField{});
  def.SetAttDef(-1, AGGR_COUNT, -1, "Count", GDBField{});

  LayerDef copy(def);
  ASSERT_EQ(copy.GetAttDefs().size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(copy.GetAttDefs()[k].GetFieldIndex(), def.GetAttDefs()[k].GetFieldIndex());
    EXPECT_EQ(copy.GetAttDefs()[k].GetAggrFunc(), def.GetAttDefs()[k].GetAggrFunc());
    EXPECT_STREQ(copy.GetAttDefs()[k].GetOutputName(), def.GetAttDefs()[k].GetOutputName());
  }
  EXPECT_EQ(copy.GetAttDefs()[0].GetDefaulValue().i, 7);
  EXPECT_EQ(copy.GetAttDefs()[1].GetWeightField(), 2);
  // Changes the copy's first entry and shortens its list; the original must still show three
  // entries, field 0 and its old name.
  copy.GetAttDefs()[0].Set(5, AGGR_MAX, -1, "MAX(X)", GDBField{});
  copy.GetAttDefs().pop_back();
  EXPECT_EQ(def.GetAttDefs().size(), 3u);
  EXPECT_EQ(def.GetAttDefs()[0].GetFieldIndex(), 0);
  EXPECT_STREQ(def.GetAttDefs()[0].GetOutputName(), "SUM(POP)");

  LayerDef assigned;
  assigned = def;
  // Self-assignment must keep the list: clearing it before copying would leave 0 entries instead
  // of 3.
  assigned = *&assigned;
  EXPECT_EQ(assigned.GetAttDefs().size(), 3u);
  EXPECT_EQ(assigned.GetIndex(), 3);

  // Set from another definition takes the four scalars, not the list.
  LayerDef other(nullptr, LAYERDEF_BITMAP, 9, 0);
  other.Set(&def);
  EXPECT_EQ(other.GetType(), 116);
  EXPECT_EQ(other.GetIndex(), 3);
  EXPECT_EQ(other.GetSelection(), 1);
  EXPECT_TRUE(other.GetAttDefs().empty());
  // The source list is empty here, yet the three definitions stay, so Set neither copies nor
  // clears them.
  def.Set(&other);
  EXPECT_EQ(def.GetAttDefs().size(), 3u);
  def.Set(nullptr, LAYERDEF_IMAGE, 1, 0);
  EXPECT_EQ(def.GetAttDefs().size(), 3u);
}

TEST(LayerDefCopies, AttAggrDefNames) {
  AttAggrDef def;
  EXPECT_EQ(def.GetFieldIndex(), -1);
  EXPECT_EQ(def.GetWeightField(), -1);
  ASSERT_NE(def.GetOutputName(), nullptr);
  EXPECT_STREQ(def.GetOutputName(), "");
  def.Set(2, AGGR_MEAN, -1, "MEAN(A)", GDBField{});
  // A null name keeps the earlier one while the numbers change: field 2 becomes 3 and the weight
  // field -1 becomes 4.
  def.Set(3, AGGR_MIN, 4, nullptr, GDBField{});
  EXPECT_STREQ(def.GetOutputName(), "MEAN(A)");
  EXPECT_EQ(def.GetFieldIndex(), 3);
  EXPECT_EQ(def.GetWeightField(), 4);
  // The short form replaces the field and function only; the weight field stays 4.
  def.Set(6, AGGR_LAST);
  EXPECT_EQ(def.GetFieldIndex(), 6);
  EXPECT_EQ(def.GetAggrFunc(), AGGR_LAST);
  EXPECT_EQ(def.GetWeightField(), 4);
  // With no earlier name to keep, a null name reads back as an empty string, not null.
  EXPECT_STREQ(AttAggrDef(0, AGGR_SUM, -1, nullptr, GDBField{}).GetOutputName(), "");
  AttAggrDef copy = def;
  // Renaming the copy must not show through in the original, so the two cannot share one name
  // buffer.
  copy.Set(0, AGGR_SUM, -1, "other", GDBField{});
  EXPECT_STREQ(def.GetOutputName(), "MEAN(A)");
}

}  // namespace

}  // namespace layerdef_test

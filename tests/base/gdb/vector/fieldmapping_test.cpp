/*
 * Checks how the fields of one layer are matched to those of another and how a record is converted
 * along that match. A mapping has one entry per target field, holding the index of the source
 * field or -1. GDBRemapRecord then rebuilds the record of a shape in place, after which the shape
 * follows the target layer.
 */
#include "base/gdb/vector/fieldmapping.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"

namespace fieldmapping_test {

namespace {

struct FieldDef {
  const char* name;
  int type;
};

GDBLayer_t* Layer(std::vector<FieldDef> fields) {
  GDBLayer_t* layer = GDBLayerAlloc(nullptr);
  for (const FieldDef& f : fields) GDBAddAttInfo(layer, f.name, f.type, nullptr);
  return layer;
}

std::vector<int> Mapping(const GDBLayer_t* a, const GDBLayer_t* b) {
  int* m = GDBGetLayerStructureMapping(a, b);
  // A null mapping becomes an empty vector, so tests that expect null call the function directly.
  if (!m) return {};
  std::vector<int> v(m, m + b->nFields);
  std::free(m);
  return v;
}

TEST(FieldMapping, MatchesByNameThenByNumericType) {
  GDBLayer_t* a = Layer({{"Name", GDB_FIELD_STRING}, {"Area", GDB_FIELD_DOUBLE}, {"Pop", GDB_FIELD_INTEGER}});
  GDBLayer_t* same = Layer({{"NAME", GDB_FIELD_STRING}, {"area", GDB_FIELD_DOUBLE}, {"Pop", GDB_FIELD_INTEGER}});
  GDBLayer_t* other = Layer(
      {{"Pop", GDB_FIELD_INTEGER}, {"AREA", GDB_FIELD_FLOAT}, {"Name", GDB_FIELD_STRING}, {"Extra", GDB_FIELD_DOUBLE}});
  GDBLayer_t* text = Layer({{"Area", GDB_FIELD_STRING}, {"Code", GDB_FIELD_INTEGER}});
  // The names differ only in case and the types agree in order, so no mapping is needed and null
  // says so.
  EXPECT_EQ(GDBGetLayerStructureMapping(a, same), nullptr);
  // Double "Area" may feed float "AREA", while "Extra" has no namesake and gets -1.
  EXPECT_EQ(Mapping(a, other), (std::vector<int>{2, 1, 0, -1}));
  // Never by type alone, and a string never takes a number of its name.
  EXPECT_EQ(Mapping(a, text), (std::vector<int>{-1, -1}));
  EXPECT_EQ(GDBGetLayerStructureMapping(nullptr, a), nullptr);
  for (GDBLayer_t* l : {a, same, other, text}) GDBLayerFree(l);
}

TEST(FieldMapping, RemapConvertsAndDefaults) {
  GDBLayer_t* a = Layer({{"Name", GDB_FIELD_STRING},
                         {"Area", GDB_FIELD_DOUBLE},
                         {"Low", GDB_FIELD_DOUBLE},
                         {"Parts", GDB_FIELD_COUNTED_INT}});
  GDBLayer_t* b = Layer({{"Area", GDB_FIELD_INTEGER},
                         {"Low", GDB_FIELD_INTEGER},
                         {"Label", GDB_FIELD_STRING},
                         {"Parts", GDB_FIELD_COUNTED_INT},
                         {"Kept", GDB_FIELD_INTEGER}});
  GDBField def = {};
  def.i = 42;
  b->pasFieldDefn[4].uDefault = def;
  GDBShape* shape = GDBShapeAlloc(a);
  std::free(shape->pasRecord[0].s);
  shape->pasRecord[0].s = strdup("lake");
  shape->pasRecord[1].d = 2.9;
  shape->pasRecord[2].d = -2.9;
  std::free(shape->pasRecord[3].l);
  shape->pasRecord[3].l = static_cast<int32_t*>(std::malloc(3 * sizeof(int32_t)));
  // A counted list starts with its length: two values, 5 and 6.
  shape->pasRecord[3].l[0] = 2, shape->pasRecord[3].l[1] = 5, shape->pasRecord[3].l[2] = 6;

  // A hand-made mapping naming a numeric source for the string field.
  int mapping[] = {1, 2, 1, 3, -1};
  GDBRemapRecord(a, b, mapping, shape);
  // Conversion to integer cuts toward zero: 2.9 becomes 2 and -2.9 becomes -2.
  EXPECT_EQ(shape->pasRecord[0].i, 2);
  EXPECT_EQ(shape->pasRecord[1].i, -2);
  // A number is not turned into text; the string field ends up empty.
  EXPECT_STREQ(shape->pasRecord[2].s, "");
  EXPECT_EQ(shape->pasRecord[3].l[0], 2);
  EXPECT_EQ(shape->pasRecord[3].l[2], 6);
  // The entry -1 has no source, so the default of the target field is used.
  EXPECT_EQ(shape->pasRecord[4].i, 42);
  // The record now has the layout of the target layer, so it must be freed through that layer and
  // not the one that allocated it.
  GDBShapeFree(b, shape);
  GDBLayerFree(a);
  GDBLayerFree(b);
}

}  // namespace

}  // namespace fieldmapping_test

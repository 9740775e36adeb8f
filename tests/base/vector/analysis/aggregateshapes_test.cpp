// Aggregated records of groups of shapes: the output fields and their
// order, names, types, defaults and no-data values, reuse of the key field
// in place, refused definitions, one record per group, and a real layer
// against ogr2ogr's GROUP BY.
#include "base/vector/analysis/aggregateshapes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/gdbfrmts/shp/shp.h"
#include "base/low/vocabulary.h"
#include "base/vector/geometry/shapegroup.h"
#include "testsupport.h"

namespace aggregateshapes_test {

namespace {

// Gives each test an in-memory layer of five point shapes, already grouped by ZONE: in POP, A
// holds 10 and 30, B holds 20 and 50, C holds 40. The definitions in defs_ are bound to that layer
// but start empty, so a test adds its own before it aggregates.
class AggregateShapesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "zones", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    in_ = GDBCreateLayer(fp_, "Zones", "D", "");
    zone_ = GDBAddField(in_, "ZONE", GDB_FIELD_STRING, nullptr);
    pop_ = GDBAddField(in_, "POP", GDB_FIELD_INTEGER, nullptr);
    name_ = GDBAddField(in_, "NAME", GDB_FIELD_STRING, nullptr);
    const struct {
      const char* zone;
      int pop;
      const char* name;
    } rows[] = {{"A", 10, "a1"}, {"B", 20, "b1"}, {"A", 30, "a2"}, {"C", 40, "c1"}, {"B", 50, "b2"}};
    for (auto& r : rows) {
      const int id = GDBCreateShape(in_, -1);
      const GDBVertex v{1, 1, 0};
      GDBSetVertices(in_, id, 1, &v);
      // One value serves all three fields, so the member set has to fit the type of the field
      // written next: s for ZONE and NAME, i for POP.
      GDBField f;
      f.s = const_cast<char*>(r.zone);
      GDBSetFieldValue(in_, id, zone_, f);
      f.i = r.pop;
      GDBSetFieldValue(in_, id, pop_, f);
      f.s = const_cast<char*>(r.name);
      GDBSetFieldValue(in_, id, name_, f);
    }
    // The shape ids go in first and are then split by the value of ZONE, so the rows have to be
    // written before this point.
    ASSERT_EQ(groups_.SetShapeIds(in_, 0), 1);
    ASSERT_EQ(groups_.AttrGrouping(&zone_, 1, nullptr, nullptr), 1);
    defs_ = LayerDef(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(in_), 0);
  }
  void TearDown() override { GDBClose(fp_); }
  // The order of the calls is the order of the output fields: ZONE, SUM(POP), Count. The count is
  // given field -1 because it counts the group's shapes and reads no field.
  void ZoneSumCount() {
    defs_.SetAttDef(zone_, AGGR_BASED_ON, -1, nullptr, GDBField{});
    defs_.SetAttDef(pop_, AGGR_SUM, -1, nullptr, GDBField{});
    defs_.SetAttDef(-1, AGGR_COUNT, -1, nullptr, GDBField{});
  }
  static std::vector<std::string> Names(GDBLayer_t* layer) {
    std::vector<std::string> names;
    for (int f = 0; f < GDBGetNumFields(layer); ++f) names.push_back(GDBGetFieldName(layer, f));
    return names;
  }
  // The records as text, "value|value|..." per shape in id order.
  static std::vector<std::string> Records(GDBLayer_t* layer, int from = 0) {
    std::vector<std::string> out;
    int k = 0;
    // The step of k sits in the loop header so that a skipped shape is counted too: with from = 5
    // the text starts at the sixth shape.
    for (int id = GDBGetNext(layer, -1); id >= 0; id = GDBGetNext(layer, id), ++k) {
      if (k < from) continue;
      std::string row;
      for (int f = 0; f < GDBGetNumFields(layer); ++f) {
        const GDBField* v = GDBGetFieldValue(layer, id, f);
        if (f) row += "|";
        // A null string becomes empty text, and a double gets the six decimals of std::to_string,
        // so a mean of 20 reads 20.000000.
        row += GDBGetFieldType(layer, f) == GDB_FIELD_STRING   ? std::string(v->s ? v->s : "")
               : GDBGetFieldType(layer, f) == GDB_FIELD_DOUBLE ? std::to_string(v->d)
                                                               : std::to_string(v->i);
      }
      out.push_back(row);
    }
    return out;
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* in_ = nullptr;
  int zone_ = -1, pop_ = -1, name_ = -1;
  ShapeGroup groups_;
  LayerDef defs_;
};

}  // namespace

// Files of the working directory named as temporary files.
int TempFilesHere() {
  int n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".tmp") ++n;
  return n;
}

TEST_F(AggregateShapesTest, OneRecordPerGroupInANewLayer) {
  ZoneSumCount();
  // A folder of its own: other test programs make files of their own in
  // theirs at the same time.
  TempDir here;
  // Declared after the folder, so it is destroyed before the folder is.
  InFolder working(here.path());
  DLAggregateShapes aggregate(in_, &defs_, &groups_);
  const int tempFiles = TempFilesHere();
  // Called without an output layer, it makes one in a data set apart from fp_, which is why the
  // test closes that data set itself at the end.
  GDBLayer_t* out = aggregate.AggregateShapes();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(TempFilesHere(), tempFiles);  // the memory file leaves none behind
  EXPECT_EQ(Names(out), (std::vector<std::string>{"ZONE", "SUM(POP)", "Count"}));
  EXPECT_EQ(GDBGetFieldType(out, 0), GDB_FIELD_STRING);
  EXPECT_EQ(GDBGetFieldType(out, 1), GDB_FIELD_INTEGER);
  EXPECT_EQ(GDBGetFieldType(out, 2), GDB_FIELD_INTEGER);
  EXPECT_STREQ(GDBGetFieldDesc(out, 2), "Count");
  EXPECT_STREQ(GDBGetFieldFormat(out, 2), "%8d");
  EXPECT_STREQ(GDBGetFieldNoDataValue(out, 0), "NoData");
  EXPECT_STREQ(GDBGetFieldNoDataValue(out, 1), "-2147483648");
  // A sums 10 + 30 over two shapes, B 20 + 50 over two, and C has its single 40.
  EXPECT_EQ(Records(out), (std::vector<std::string>{"A|40|2", "B|70|2", "C|40|1"}));
  EXPECT_EQ(GDBGetNumShapes(in_), 5);  // the input is left alone
  GDBClose(GDBLayer2fp(out));
}

TEST_F(AggregateShapesTest, InPlaceTheKeyFieldIsReused) {
  ZoneSumCount();
  DLAggregateShapes inPlace(in_, &defs_, &groups_);
  // A null output layer means that the input layer itself receives the new fields and records.
  ASSERT_EQ(inPlace.AggregateShapes(nullptr), 1);
  EXPECT_EQ(Names(in_), (std::vector<std::string>{"ZONE", "POP", "NAME", "SUM(POP)", "Count"}));
  // Starts after the five input shapes. The added records fill only the key and the two new
  // fields, so POP reads 0 and NAME is empty.
  EXPECT_EQ(Records(in_, 5), (std::vector<std::string>{"A|0||40|2", "B|0||70|2", "C|0||40|1"}));

  // A field of the name in other letters takes the key, no second one.
  GDBLayer_t* out = GDBCreateLayer(fp_, "Out", "D", "");
  GDBAddField(out, "zone", GDB_FIELD_STRING, nullptr);
  // The input layer holds eight shapes by now, but groups_ still lists the five it was built from,
  // so the sums stay 40, 70 and 40.
  DLAggregateShapes other(in_, &defs_, &groups_);
  ASSERT_EQ(other.AggregateShapes(out), 1);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"zone", "SUM(POP)", "Count"}));
  EXPECT_EQ(Records(out), (std::vector<std::string>{"A|40|2", "B|70|2", "C|40|1"}));
}

TEST_F(AggregateShapesTest, DefinitionsThatCannotBeAggregated) {
  GDBLayer_t* out = GDBCreateLayer(fp_, "Out", "D", "");
  // Besides functions that are refused for POP, the list has two field indexes that name no field:
  // -2 lies below the -1 used for a count, and 99 is past the layer's three fields.
  struct Case {
    int field, func;
  } refused[] = {{pop_, AGGR_NONE}, {pop_, AGGR_VALID_COUNT}, {pop_, 13}, {-2, AGGR_SUM}, {99, AGGR_MAX}};
  for (const Case& c : refused) {
    LayerDef defs(fp_, LAYERDEF_VECTOR, GDBLayer2Segment(in_), 0);
    // A valid definition goes first in each round, so the refusal comes at the second one and
    // shows what happens to a field already added.
    defs.SetAttDef(pop_, AGGR_SUM, -1, nullptr, GDBField{});
    defs.SetAttDef(c.field, c.func, -1, nullptr, GDBField{});
    DLAggregateShapes aggregate(in_, &defs, &groups_);
    // Read anew in each round because out keeps the SUM field of the earlier ones: 0 fields before
    // the first round, 4 before the fifth.
    const int before = GDBGetNumFields(out);
    EXPECT_EQ(aggregate.AddFieldsToLayer(out), 0) << c.field << " " << c.func;
    EXPECT_EQ(GDBGetNumFields(out), before + 1);  // the field before it stays
  }
  // A weighted mean needs its weight field.
  DLAggregateShapes aggregate(in_, &defs_, &groups_);
  EXPECT_EQ(aggregate.AddFieldToLayer(out, AttAggrDef(pop_, AGGR_WEIGHTED, -1, nullptr, GDBField{})), 0);
  // POP may serve as its own weight. The name joins value and weight with a slash, and the type is
  // double though both are integers.
  EXPECT_EQ(aggregate.AddFieldToLayer(out, AttAggrDef(pop_, AGGR_WEIGHTED, pop_, nullptr, GDBField{})), 1);
  EXPECT_EQ(Names(out).back(), "WEIGHTED(POP/POP)");
  EXPECT_EQ(GDBGetFieldType(out, GDBGetNumFields(out) - 1), GDB_FIELD_DOUBLE);
}

TEST_F(AggregateShapesTest, TextFieldsAndEmptyGroupings) {
  // No definition is based on ZONE, so the records have no key field, though the groups are still
  // those of the zones.
  defs_.SetAttDef(name_, AGGR_FIRST, -1, nullptr, GDBField{});
  defs_.SetAttDef(pop_, AGGR_MEAN, -1, nullptr, GDBField{});
  DLAggregateShapes aggregate(in_, &defs_, &groups_);
  GDBLayer_t* out = GDBCreateLayer(fp_, "Out", "D", "");
  ASSERT_EQ(aggregate.AggregateShapes(out), 1);
  EXPECT_EQ(Names(out), (std::vector<std::string>{"FIRST(NAME)", "MEAN(POP)"}));
  EXPECT_STREQ(GDBGetFieldDefault(out, 0)->s, "NoData");
  EXPECT_STREQ(GDBGetFieldNoDataValue(out, 0), "NoData");
  EXPECT_STREQ(GDBGetFieldFormat(out, 1), "%.8lf");
  // FIRST gives the name from the group's earliest shape, and the means are (10 + 30) / 2 = 20,
  // (20 + 50) / 2 = 35 and 40 / 1 = 40.
  EXPECT_EQ(Records(out), (std::vector<std::string>{"a1|20.000000", "b1|35.000000", "c1|40.000000"}));

  // A grouping without groups writes no record.
  ShapeGroup none;
  DLAggregateShapes empty(in_, &defs_, &none);
  GDBLayer_t* nothing = GDBCreateLayer(fp_, "Nothing", "D", "");
  EXPECT_EQ(empty.AggregateShapes(nothing), 1);
  EXPECT_EQ(GDBGetNumShapes(nothing), 0);
  EXPECT_EQ(GDBGetNumFields(nothing), 2);
}

TEST(AggregateShapesAgainstOgr, DistrictsOfLuxembourgByProvince) {
  const std::string shp = std::string(ZYQ_TERRA_DIR) + "/lux.shp";
  if (access(shp.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << shp << " (fetched by tools/install-deps.sh test)";
  int status = 0;
  const std::string csv = CommandOutput("ogr2ogr -f CSV /vsistdout/ '" + shp +
                                            "' -dialect sqlite -sql 'SELECT NAME_1, SUM(POP), COUNT(*) FROM lux "
                                            "GROUP BY NAME_1'",
                                        &status);
  ASSERT_EQ(status, 0);
  std::map<std::string, std::string> expected;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // the header
  while (std::getline(lines, line)) {
    std::string name = line.substr(0, line.find(','));
    std::string rest = line.substr(line.find(',') + 1);
    std::string digits;
    // Quotes are dropped and the comma becomes a bar, so a rest of "100",12 turns into 100|12, the
    // form in which the aggregated values are joined below.
    for (char c : rest) digits += c == '"' ? "" : std::string(1, c == ',' ? '|' : c);
    expected[name] = digits;
  }
  // Without this check, output that held no rows could go unnoticed until the maps are compared.
  ASSERT_EQ(expected.size(), 3u);

  SHPRegister();
  MRYRegister();
  FILE* fp = GDBOpen(shp.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GDBLayer_t* lux = GDBGetLayer(fp, 1);
  ASSERT_NE(lux, nullptr);
  const int province = GDBGetFieldIndex(lux, "NAME_1"), pop = GDBGetFieldIndex(lux, "POP");
  ASSERT_GE(province, 0);
  ASSERT_GE(pop, 0);
  ShapeGroup groups;
  ASSERT_EQ(groups.SetShapeIds(lux, 0), 1);
  ASSERT_EQ(groups.AttrGrouping(&province, 1, nullptr, nullptr), 1);
  LayerDef defs(fp, LAYERDEF_VECTOR, 1, 0);
  defs.SetAttDef(province, AGGR_BASED_ON, -1, nullptr, GDBField{});
  defs.SetAttDef(pop, AGGR_SUM, -1, nullptr, GDBField{});
  defs.SetAttDef(-1, AGGR_COUNT, -1, nullptr, GDBField{});
  DLAggregateShapes aggregate(lux, &defs, &groups);
  GDBLayer_t* out = aggregate.AggregateShapes();
  ASSERT_NE(out, nullptr);
  std::map<std::string, std::string> got;
  for (int id = GDBGetNext(out, -1); id >= 0; id = GDBGetNext(out, id)) {
    // The sum may be an integer or a double field. A double is cut to a whole number first, since
    // std::to_string would otherwise add six decimals that the expected text lacks.
    auto number = [&](int f) {
      return GDBGetFieldType(out, f) == GDB_FIELD_DOUBLE
                 ? std::to_string(static_cast<long long>(GDBGetFieldValue(out, id, f)->d))
                 : std::to_string(GDBGetFieldValue(out, id, f)->i);
    };
    got[GDBGetFieldValue(out, id, 0)->s] = number(1) + "|" + number(2);
  }
  EXPECT_EQ(got, expected);
  GDBClose(GDBLayer2fp(out));
  GDBClose(fp);
}

}  // namespace aggregateshapes_test

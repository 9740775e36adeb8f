/*
 * Checks copying the attributes of point layers onto the polygons that contain the points, and the
 * report that comes with it. The fixture opens a target with three squares, and Source builds
 * point layers that each carry a "Pop" field. The copy adds the source's fields to the target and
 * matches by position; the report has a header, a line per problem and a total.
 */
#include "base/gdb/vector/copyattributes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/layertype.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "vectorfakes.h"

namespace copyattributes_test {

using namespace vecfakes;

namespace {

std::vector<std::string> Lines(StringList list) {
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.push_back(list[i]);
  // The report belongs to the caller, so it is released once its lines are copied. A null list
  // gives no lines.
  DestroyStringList(list);
  return out;
}

// Target: three whole-polygon squares (ids 1..3) side by side; sources:
// point layers with a "Pop" field.
class CopyAttributesTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    target_ = GDBGetLayer(Open("VEC:target"), 1);
    ASSERT_NE(target_, nullptr);
    GDBSetLayerType(target_, GDB_LTYPE_WHOLE_POLYGONS);
    for (int k = 0; k < 3; ++k) {
      // The squares span x 0 to 10, 20 to 30 and 40 to 50, with gaps between them.
      const double x = 20.0 * k;
      Seed(target_, k + 1, {{x, 0, 0}, {x, 10, 0}, {x + 10, 10, 0}, {x + 10, 0, 0}, {x, 0, 0}});
    }
    // Set after the target was opened, so only the source layers start out with "Pop".
    gNextFields = {{"Pop", GDB_FIELD_INTEGER}};
  }
  GDBLayer_t* Source(const char* path, const char* label, std::vector<std::pair<double, int>> points) {
    GDBLayer_t* layer = GDBGetLayer(Open(path), 1);
    std::free(layer->pszDescription);
    // The description is the name under which the report lists the layer.
    layer->pszDescription = strdup(label);
    int id = 1;
    for (auto [x, pop] : points) {
      Seed(layer, id, {{x, 5, 0}});
      SegmentOf(layer).shapes[id++]->pasRecord[0].i = pop;
    }
    return layer;
  }
  // Looks up the field by name, so after a second copy it still reads the field from the first.
  int Pop(int id) { return GDBGetFieldValue(target_, id, GDBGetFieldIndex(target_, "Pop"))->i; }
  GDBLayer_t* target_ = nullptr;
};

// Compared as whole text with the report, so widths and spelling must stay exactly as they are.
const std::string kHeader = MkName("%-26.20s %-30.30s %s", "NewLayShapeId", "2ndLayerName", "ErrorMassage");

TEST_F(CopyAttributesTest, OneMatchPerAreaIsCleanAndSeveralAreReported) {
  GDBLayer_t* one[] = {Source("VEC:s1", "towns", {{5, 100}, {25, 200}, {45, 300}})};
  EXPECT_EQ(Lines(GDBCopyAttributes(target_, 1, one, 1)), (std::vector<std::string>{kHeader, "Total 0 Errors"}));
  EXPECT_EQ(Pop(1), 100);
  EXPECT_EQ(Pop(3), 300);

  // Three points in area 1 (the last one's values stay), one on the edge
  // of area 2, none in area 3.
  GDBLayer_t* many[] = {Source("VEC:s2", "wells", {{2, 7}, {4, 8}, {6, 9}, {20, 4}})};
  const std::vector<std::string> lines = Lines(GDBCopyAttributes(target_, 1, many, 1));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[1], std::string(MkName("Shape:%-20d %-30.30s More then one Match:", 1, "wells")) + "Id is:1, 2, 3, ");
  EXPECT_EQ(lines[2], MkName("Shape:%-20d %-30.30s No Match", 3, "wells"));
  EXPECT_EQ(lines[3], "Total 2 Errors");
  EXPECT_EQ(Pop(1), 100);                                                       // the first copy's field
  // The second copy adds its own field at the end. Point 3, at x 6, is the last match in area 1,
  // hence 9.
  EXPECT_EQ(GDBGetFieldValue(target_, 1, GDBGetNumFields(target_) - 1)->i, 9);  // the second's
  // The last argument asks for the report; with 0 the result is null.
  EXPECT_EQ(GDBCopyAttributes(target_, 0, nullptr, 0), nullptr);
}

TEST_F(CopyAttributesTest, EachSourceIsJudgedOnItsOwnAndRefusedFieldsAreReported) {
  GDBLayer_t* two[] = {Source("VEC:a", "roads", {{5, 1}}), Source("VEC:b", "rivers", {{25, 2}})};
  std::vector<std::string> lines = Lines(GDBCopyAttributes(target_, 2, two, 1));
  // Problems are grouped by source, then by shape. The point at x 5 serves area 1 only, so "roads"
  // misses areas 2 and 3, and "rivers" at x 25 misses 1 and 3.
  EXPECT_EQ(lines, (std::vector<std::string>{kHeader, MkName("Shape:%-20d %-30.30s No Match", 2, "roads"),
                                             MkName("Shape:%-20d %-30.30s No Match", 3, "roads"),
                                             MkName("Shape:%-20d %-30.30s No Match", 1, "rivers"),
                                             MkName("Shape:%-20d %-30.30s No Match", 3, "rivers"), "Total 4 Errors"}));
  EXPECT_EQ(Lines(GDBCopyAttributes(target_, 0, nullptr, 1)), (std::vector<std::string>{kHeader, "Total 0 Errors"}));

  gRefuseFieldChanges = true;
  const int fields = GDBGetNumFields(target_);
  GDBLayer_t* one[] = {Source("VEC:c", "lakes", {{5, 1}, {25, 2}, {45, 3}})};
  lines = Lines(GDBCopyAttributes(target_, 1, one, 1));
  EXPECT_EQ(GDBGetNumFields(target_), fields);
  // The header, one line for the refused field and the total. The shapes themselves match, so they
  // add no errors.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find("Pop"), std::string::npos);
  EXPECT_EQ(lines[2], "Total 1 Errors");
}

}  // namespace

}  // namespace copyattributes_test

// UNGENERATE TIN texts: triangles as closed rings of their nodes with heights, the third node taken from either
// end of the second edge, missing node ids, the sections' ends, and the errors of each section's lines.
#include "base/gdbfrmts/tin/tin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace tin_test {

namespace {

// Nodes 1, 2, 5, 6 (3 and 4 missing) and 9 (7 and 8 missing).
const char kNodes[] =
    "NODES\n"
    "1 0.0 0.0 10.0\n"
    "2 100.0 0.0 20.0\n"
    "5 100.0 100.0 30.0\n"
    "6 0.0 100.0 40.0\n"
    "9 50.0 150.0 50.0\n";

class TINDriver : public ::testing::Test {
 protected:
  void SetUp() override { TINRegister(); }
  // Opens a text; null when the open fails.
  FILE* Open(const std::string& text, const char* mode = "r") {
    const std::string path = dir_.file("t.tin");
    WriteFile(path, text);
    return GDBOpen(path.c_str(), mode);
  }
  std::string Error() const { return imp_errstring ? imp_errstring : ""; }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(TINDriver, TrianglesAreClosedRingsOfTheirNodes) {
  // Triangle 1 of edges (1,2), (2,5), (5,1); triangle 2's second edge is
  // written the other way round, (9,5), and names the third node 9.
  FILE* fp = Open(std::string(kNodes) +
                  "EDGES\n1 1 2 0\n2 2 5 0\n3 5 1 0\n4 5 6 0\n5 9 5 0\n6 6 9 0\n"
                  "TRIANGLES\n1 1 2 3\n2 4 5 6\n\n7 1 2 99\n");
  ASSERT_NE(fp, nullptr) << Error();
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(GDBGetNumShapes(layer), 2);
  GDBVertex low{}, high{};
  GDBGetExtents(layer, &low, &high);
  EXPECT_EQ(low.x, 0);
  EXPECT_EQ(low.y, 0);
  EXPECT_EQ(high.x, 100);
  EXPECT_EQ(high.y, 150);
  const struct {
    int id;
    std::vector<double> zs;
  } expected[] = {{1, {10, 20, 30, 10}}, {2, {30, 40, 50, 30}}};
  for (const auto& e : expected) {
    GDBShape* shape = GDBGetShape(layer, e.id);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->nVertices, 4);
    std::vector<double> zs;
    for (int k = 0; k < 4; ++k) zs.push_back(shape->pasVertices[k].z);
    EXPECT_EQ(zs, e.zs);
    EXPECT_EQ(shape->pasVertices[3].x, shape->pasVertices[0].x);
    GDBShapeFree(layer, shape);
  }
  GDBClose(fp);
  // An empty TRIANGLES section: no shapes.
  fp = Open(std::string(kNodes) + "EDGES\n1 1 2 0\nTRIANGLES\n");
  ASSERT_NE(fp, nullptr) << Error();
  EXPECT_EQ(GDBGetNumShapes(GDBGetLayer(fp, 1)), 0);
  GDBClose(fp);
}

TEST_F(TINDriver, EachSectionsFaultsEndTheOpen) {
  const std::string edges = "EDGES\n1 1 2 0\n2 2 5 0\n3 5 1 0\n";
  struct Case {
    std::string text;
    int error;
    const char* message;
  } cases[] = {
      {std::string(kNodes) + "EDGES\n1 1 4 0\nTRIANGLES\n", 19, "Corrupt edge at line 8 in"},
      {std::string(kNodes) + "EDGES\n1 1 8 0\nTRIANGLES\n", 19, "Reference to missing node 8"},
      {"NODES\n1 0.0 0.0\nEDGES\n", 19, "Corrupt node at line 2 in"},
      {std::string(kNodes) + edges + "TRIANGLES\n7 1 2 99\n", 19, "Triangle 7 on line 12"},
      {std::string(kNodes) + edges, 19, "Can't find TRIANGLES header"},
      {std::string(kNodes), 19, "Can't find EDGES header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Open(c.text), nullptr);
    EXPECT_EQ(IMPErrno(), c.error);
    EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
  }
  EXPECT_EQ(Open(std::string(kNodes) + edges + "TRIANGLES\n", "r+"), nullptr);
  EXPECT_NE(Error().find("Unable to open Arc/Info TIN files for update access"), std::string::npos) << Error();
}

}  // namespace

}  // namespace tin_test

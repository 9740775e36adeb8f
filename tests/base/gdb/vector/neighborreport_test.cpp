/*
 * Checks the report that turns a neighbour analysis into a table layer. The analysis is replaced
 * through GDBSetAreaNeighborsMaker by one with fixed results, which notes in gAsked what it was
 * asked. A test builds an input layer in a memory file, calls GDBGetNeighbors with an empty output
 * layer, then reads back the output's fields and rows. MemoryFilesScope has to be in force while
 * the layers are made, because it routes GDBCreateLayer to the memory driver.
 */
#include "base/gdb/vector/neighborreport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/layerdef.h"
#include "base/gdb/vector/areaneighbors.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "memoryfixture.h"

namespace neighborreport_test {

namespace {

// What the stand-in analysis was asked, and the rows it answers: shape 0
// has neighbour 1 and the outside.
struct Asked {
  // A kind of -1 means that the maker has not been called since the last reset.
  int kind = -1, selectedOnly = 0, outsideReport = 0, separateReport = 0, runs = 0;
};
// Global because the maker is a plain function and the test never gets hold of the object it
// makes.
Asked gAsked;

// The results are parallel arrays: entry k of each belongs to row k, and Count must match their
// length. Row 1 is input 0 with neighbour -1, the outside.
class StandIn : public AreaNeighbors {
 public:
  void Run() override {
    gAsked.selectedOnly = SelectedOnly;
    gAsked.outsideReport = OutsideReport;
    gAsked.separateReport = SeparateReport;
    ++gAsked.runs;
    Count = 2;
    InputIds = Ints({0, 0});
    NeighborIds = Ints({1, -1});
    Levels = Ints({1, 2});
    SharedPerimeters = Doubles({3.5, 1.25});
    SharedPercentages = Doubles({50.0, 12.5});
  }

 private:
  static int* Ints(std::vector<int> v) {
    // The values are copied to the heap because the vector is gone when the function returns.
    int* a = static_cast<int*>(std::malloc(sizeof(int) * v.size()));
    std::memcpy(a, v.data(), sizeof(int) * v.size());
    return a;
  }
  static double* Doubles(std::vector<double> v) {
    double* a = static_cast<double*>(std::malloc(sizeof(double) * v.size()));
    std::memcpy(a, v.data(), sizeof(double) * v.size());
    return a;
  }
};

AreaNeighbors* MakeStandIn(GDBAreaNeighborsKind kind, const LayerDef&) {
  gAsked.kind = kind;
  // Nothing here keeps the pointer, so the object belongs to the caller.
  return new StandIn;
}

class NeighborReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAsked = {};
    GDBSetAreaNeighborsMaker(MakeStandIn);
    // The member memory_ is constructed before SetUp runs, so the memory driver is already
    // registered here.
    mem_ = GDBCreate(GDB_FORMAT_MEMORY, "neighbours", 100, 100, 0, 1, "");
    ASSERT_NE(mem_, nullptr);
  }
  void TearDown() override {
    // The maker is global and would otherwise stay installed for later tests. The file is closed
    // while memory_ still holds its hooks, as members are destroyed after TearDown.
    GDBSetAreaNeighborsMaker(nullptr);
    GDBClose(mem_);
  }
  // A layer with a "Name" field ("s0", "s1", ...) and one shape per
  // entry: 1 vertex a point, 2 a line, 5 a closed square.
  LayerDef Input(const std::vector<int>& shapes) {
    GDBLayer_t* layer = GDBCreateLayer(mem_, "input", "", nullptr);
    EXPECT_NE(layer, nullptr);
    GDBField none{};
    none.s = const_cast<char*>("none");
    GDBAddField(layer, "Name", GDB_FIELD_STRING, &none);
    for (size_t k = 0; k < shapes.size(); ++k) {
      static const GDBVertex square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
      const int id = GDBCreateShape(layer, -1);
      GDBShape* shape = GDBShapeAlloc(layer);
      // The first vertices of the square decide the kind: 5 come back to (0, 0) and close it, 2
      // are just the edge from (0, 0) to (1, 0), and 1 is a point.
      shape->pasVertices = GDBVertexCopy(square, shapes[k]);
      shape->nVertices = shapes[k];
      // The record owns its string, so the old one is freed before the new one is put in.
      std::free(shape->pasRecord[0].s);
      shape->pasRecord[0].s = strdup(("s" + std::to_string(k)).c_str());
      GDBSetShape(layer, id, shape);
      // The shape is a working copy that the caller frees after storing it.
      GDBShapeFree(layer, shape);
    }
    return LayerDef(mem_, LAYERDEF_VECTOR, layer->nSegment, 0);
  }
  GDBLayer_t* Output() { return GDBCreateLayer(mem_, "report", "", nullptr); }
  static std::vector<std::string> FieldNames(GDBLayer_t* layer) {
    std::vector<std::string> names;
    for (int i = 0; i < layer->nFields; ++i) names.push_back(GDBGetFieldName(layer, i));
    return names;
  }
  FILE* mem_ = nullptr;
  MemoryFilesScope memory_;
};

TEST_F(NeighborReportTest, InputsWithoutAreasOnlyOrBadOperationsAddNothing) {
  struct Case {
    const char* what;
    std::vector<int> shapes;
    int operation;
    bool maker;
  } cases[] = {
      {"lines", {2, 2}, 0, true},
      {"areas and points", {5, 1}, 0, true},
      {"operation 3", {5, 5}, 3, true},
      {"no analysis installed", {5, 5}, 0, false},
  };
  // A single point among the areas is enough to refuse the input. Refusal means a result of 0 and
  // an output with neither fields nor shapes.
  for (const Case& c : cases) {
    GDBSetAreaNeighborsMaker(c.maker ? MakeStandIn : nullptr);
    const LayerDef input = Input(c.shapes);
    GDBLayer_t* output = Output();
    EXPECT_EQ(GDBGetNeighbors(input, 0, c.operation, 0, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, output), 0)
        << c.what;
    EXPECT_EQ(output->nFields, 0) << c.what;
    EXPECT_EQ(GDBGetFirst(output), -1) << c.what;
  }
  // The refusals come before the analysis is run, not after its results are in.
  EXPECT_EQ(gAsked.runs, 0);
}

TEST_F(NeighborReportTest, FieldsComeInOrderPerOperation) {
  struct Case {
    int operation;
    std::vector<std::string> fields;
  } cases[] = {
      {0, {"InputId", "Adj.Id", "SharedPerim", "%Perim"}},
      {1, {"InputId", "Sur.Id", "Level", "SharedPerim", "%Perim"}},
      {2, {"InputId", "SurBy.Id", "Level", "SharedPerim", "%Perim"}},
  };
  for (const Case& c : cases) {
    const LayerDef input = Input({5, 5});
    GDBLayer_t* output = Output();
    ASSERT_EQ(GDBGetNeighbors(input, 0, c.operation, 0, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, output), 1);
    EXPECT_EQ(FieldNames(output), c.fields) << c.operation;
    // The kinds follow one another in the order of the operations, so the operation is simply
    // added to the first kind.
    EXPECT_EQ(gAsked.kind, GDB_NEIGHBOR_ADJACENT_PLG + c.operation);
    // Looked up by name because the position shifts: SharedPerim is field 2 for operation 0, which
    // has no Level, and field 3 for the others.
    const int shared = GDBGetFieldIndex(output, "SharedPerim");
    const int percent = GDBGetFieldIndex(output, "%Perim");
    EXPECT_STREQ(output->pasFieldDefn[shared].pszFormat, "%.2f");
    EXPECT_STREQ(output->pasFieldDefn[percent].pszFormat, "%2.1f");
  }
}

TEST_F(NeighborReportTest, RowsCarryTheResultsAndFieldCopies) {
  const LayerDef input = Input({5, 5});
  GDBLayer_t* output = Output();
  const int name = 0;
  // The same field index is passed for the input and for the neighbour, which gives two copied
  // columns, Input(Name) and Nghbr(Name).
  ASSERT_EQ(GDBGetNeighbors(input, 1, 1, 1, 1, &name, 1, &name, 1, nullptr, nullptr, output), 1);
  // Each flag was passed as 1, so a sum of 3 shows that none was dropped on the way.
  EXPECT_EQ(gAsked.selectedOnly + gAsked.outsideReport + gAsked.separateReport, 3);
  EXPECT_EQ(FieldNames(output), (std::vector<std::string>{"InputId", "Sur.Id", "Level", "SharedPerim", "%Perim",
                                                          "Input(Name)", "Nghbr(Name)"}));
  struct Row {
    int input, neighbor, level;
    double shared, percent;
    const char *inputName, *neighborName;
  } rows[] = {{0, 1, 1, 3.5, 50.0, "s0", "s1"}, {0, -1, 2, 1.25, 12.5, "s0", ""}};
  int id = GDBGetFirst(output);
  // Rows come out in the order of the analysis. The outside has no shape to copy a name from, so
  // its neighbour name is an empty string.
  for (const Row& r : rows) {
    ASSERT_NE(id, -1);
    GDBShape* shape = GDBGetShape(output, id);
    const GDBField* f = shape->pasRecord;
    EXPECT_EQ(f[0].i, r.input);
    EXPECT_EQ(f[1].i, r.neighbor);
    EXPECT_EQ(f[2].i, r.level);
    EXPECT_EQ(f[3].d, r.shared);
    EXPECT_EQ(f[4].d, r.percent);
    EXPECT_STREQ(f[5].s, r.inputName);
    EXPECT_STREQ(f[6].s, r.neighborName) << r.neighbor;
    GDBShapeFree(output, shape);
    id = GDBGetNext(output, id);
  }
  // The walk ends after two rows, so no further ones were added.
  EXPECT_EQ(id, -1);
}

}  // namespace

}  // namespace neighborreport_test

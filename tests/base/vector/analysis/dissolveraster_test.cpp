// The raster dissolve on small class maps of the native format: which
// channels can be dissolved, the recoding of all features of a group, the
// regions of the adjacent mode with one record each, point tables, the
// dissolve into the input channel, and the regions against those that
// gdal_polygonize.py finds in the same channel.
#include "base/vector/analysis/dissolveraster.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/raster/rasterattr.h"
#include "base/gdb/vector/fieldvalues.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layertype.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/vector/analysis/analysisinit.h"
#include "testsupport.h"

namespace dissolveraster_test {

namespace {

using Grid = std::vector<std::vector<int>>;

// One row of the class table: the pixel value it describes, the group it dissolves into, the
// number to be summed and, optionally, vertices. An empty point leaves the shape without vertices.
struct Record {
  int key;
  int group;
  int pop;
  std::vector<GDBVertex> point;
};

// Pixels of 2 by 3 map units: one pixel covers 6.
constexpr double kPixelArea = 6.0;

// A test calls ClassMap first, since it sets the field indices and the table pointer, and then
// Configure, which reads the indices. Settings beyond Configure's own are changed after it,
// because it resets the state.
class RasterDissolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IDBRegister();
    VCTAnalysisInitLayer();
  }
  void TearDown() override {
    // Closing happens here, before the members and with them the temporary folder are destroyed. A
    // test that closes a file itself has to take it out of the list first, or it would be closed
    // twice.
    for (FILE* fp : opened_) GDBClose(fp);
  }

  // A file whose channel 1 holds the grid, joined by "CLASS" to a table of
  // the records.
  FILE* ClassMap(const Grid& grid, const std::vector<Record>& records, const char* name = "classes.zyq") {
    // The first row sets the width, so the grid must not be empty and its rows must be equally
    // long: a shorter row would give the channel write too small a buffer.
    const int height = static_cast<int>(grid.size()), width = static_cast<int>(grid[0].size());
    FILE* fp = IDBCreate(dir_.file(name).c_str(), width, height, 0, 1, 0, 0, "BAND");
    EXPECT_NE(fp, nullptr) << IMPErrString();
    if (!fp) return nullptr;
    opened_.push_back(fp);
    ProjInfo_t p{};
    // The upper left corner lies at (100, 200), and the negative height makes y fall from row to
    // row. The areas in the expected rows are multiples of the resulting 6 units per pixel.
    Geosys2ProjInfo2(&p, "METRE", 100, 200, 2, -3, 0, 0);
    GDBProjectionIO(fp, 1, &p);
    const int channel = 1;
    for (int y = 0; y < height; ++y) {
      std::vector<float> row(grid[static_cast<size_t>(y)].begin(), grid[static_cast<size_t>(y)].end());
      // The 1 after the file selects writing, where Read passes 0. One full row goes out per call.
      GDBRealChanIO(fp, 1, 0, y, width, 1, row.data(), width, 1, 1, &channel);
    }
    GDBLayer_t* table = GDBCreateLayer(fp, "Classes", "", nullptr);
    const int key = GDBAddField(table, "CLASS", GDB_FIELD_INTEGER, nullptr);
    // The indices are kept for Configure. Every table gets its fields in the same order, so they
    // suit the table made last as well as an earlier one.
    group_ = GDBAddField(table, "GRP", GDB_FIELD_INTEGER, nullptr);
    pop_ = GDBAddField(table, "POP", GDB_FIELD_INTEGER, nullptr);
    bool points = false;
    for (const Record& r : records) {
      const int id = GDBCreateShape(table, -1);
      if (!r.point.empty()) {
        GDBSetVertices(table, id, static_cast<int>(r.point.size()), r.point.data());
        points = true;
      }
      GDBSetValue(table, id, key, r.key);
      GDBSetValue(table, id, group_, r.group);
      GDBSetValue(table, id, pop_, r.pop);
    }
    // One record with vertices is enough to make the whole table a point layer. Without any it
    // keeps the type it was created with.
    if (points) GDBSetLayerType(table, GDB_LTYPE_POINTS);
    GDBRasterAddJoin(fp, channel, table, key);
    // Only the latest table is remembered. A test with two files therefore makes the output file
    // first and the input file last when it later compares against this pointer.
    table_ = table;
    return fp;
  }

  // Grouped by GRP with the sum of POP.
  void Configure(FILE* fp, int mode, int outChannel) {
    // Starting from a fresh state keeps a progress callback, a diagonal setting or an existing
    // output table of an earlier loop pass from leaking into the next run.
    state_ = DLWindowState();
    state_.DissolveMode = mode;
    state_.InputLayer = LayerDef(fp, LAYERDEF_IMAGE, 1, 0);
    // GRP decides which records belong together, while POP is summed over them and comes back as
    // the field "SUM(POP)" that Rows looks up.
    state_.InputLayer.SetAttDef(group_, AGGR_BASED_ON, -1, nullptr, GDBField{});
    state_.InputLayer.SetAttDef(pop_, AGGR_SUM, -1, nullptr, GDBField{});
    // An outChannel of -1 asks for a new channel. A positive number names the channel to be
    // replaced, and 1 is the input itself.
    state_.OutputLayer = LayerDef(fp, LAYERDEF_IMAGE, outChannel, 0);
    state_.LayerName = "Dissolved";
    state_.LayerDescription = "Dissolved classes";
  }

  // A run of a treatable channel; its result.
  GDBLayer_t* Dissolve() {
    DLRasterLayer dissolve(&state_);
    // EXPECT is used because ASSERT cannot return from a function with a result. The run goes on
    // after a failure here, and callers check the returned layer for null themselves.
    EXPECT_EQ(dissolve.IsChannelTreatable(), 1);
    GDBLayer_t* out = dissolve.StartDissolve();
    EXPECT_NE(out, nullptr) << IMPErrString();
    return out;
  }

  // Reads the whole channel row by row through a float buffer. The conversion to int drops
  // fractions, which loses nothing for the whole numbers these tests store.
  static Grid Read(FILE* fp, int channel) {
    Grid grid(static_cast<size_t>(GDBChanYSize(fp)));
    std::vector<float> row(static_cast<size_t>(GDBChanXSize(fp)));
    for (size_t y = 0; y < grid.size(); ++y) {
      GDBRealChanIO(fp, 0, 0, static_cast<int>(y), static_cast<int>(row.size()), 1, row.data(),
                    static_cast<int>(row.size()), 1, 1, &channel);
      grid[y].assign(row.begin(), row.end());
    }
    return grid;
  }

  // "PixelValue Area SUM(POP)" of every record in id order.
  static std::vector<std::string> Rows(GDBLayer_t* layer) {
    // A layer without the sum field shows -1 in the third column. With it, a value 3 on five
    // pixels whose group sums to 30 reads "3 30 30": 5 * 6 units of area, then the sum.
    const int value = GDBGetFieldIndex(layer, "PixelValue"), area = GDBGetFieldIndex(layer, "Area");
    const int sum = GDBGetFieldIndex(layer, "SUM(POP)");
    std::vector<std::string> rows;
    for (int id = GDBGetFirst(layer); id != -1; id = GDBGetNext(layer, id)) {
      std::ostringstream row;
      row << GDBGetValue(layer, id, value) << " " << GDBGetValue(layer, id, area) << " "
          << (sum >= 0 ? GDBGetValue(layer, id, sum) : -1);
      rows.push_back(row.str());
    }
    return rows;
  }

  TempDir dir_;
  std::vector<FILE*> opened_;
  DLWindowState state_;
  // Belongs to its file and is valid only while that file is open.
  GDBLayer_t* table_ = nullptr;
  int group_ = -1, pop_ = -1;
};

// Exposes the no-data value found by the validation.
class Probe : public DLRasterLayer {
 public:
  using DLRasterLayer::DLRasterLayer;
  using DLRasterLayer::NoDataValue;
};

// Collects the fraction of every progress report and returns 1 so that the run carries on. The
// callback is static, so the object to fill travels through the data pointer.
struct Calls {
  std::vector<double> fractions;
  static int Take(double fraction, const char*, void* data) {
    static_cast<Calls*>(data)->fractions.push_back(fraction);
    return 1;
  }
};

// Temporary names are made in the working folder.
// Runs the scope in a folder of its own: temporary names are made in the
// working folder, where other test programs running beside this one make
// theirs too.
class InFolder {
 public:
  // If the current folder cannot be read, was_ stays empty and the destructor leaves the folder as
  // it is. Callers check ok() before they rely on the change.
  explicit InFolder(const std::string& folder) {
    char here[4096];
    if (getcwd(here, sizeof here)) was_ = here;
    ok_ = chdir(folder.c_str()) == 0;
  }
  ~InFolder() {
    // Ending the program is preferred to going on in the wrong folder, since later tests in the
    // same process would then resolve relative names in a temporary folder.
    if (ok_ && !was_.empty() && chdir(was_.c_str()) != 0) std::abort();
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  bool ok() const { return ok_; }

 private:
  std::string was_;
  bool ok_ = false;
};

// Looks only at the top level of the current folder, so the count means something only while an
// InFolder keeps other programs' files out.
size_t TemporaryFiles() {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.path().extension() == ".tmp") ++n;
  return n;
}

// Keys 3 and 7 share group 1 with a sum of 30, and key 5 is alone in group 2 with 5. The order is
// deliberate for no result: a merged group is painted with its smallest key, 3.
const std::vector<Record> kThreeClasses = {{3, 1, 10, {}}, {7, 1, 20, {}}, {5, 2, 5, {}}};

}  // namespace

// One value without a record is tolerated if it equals the no-data entry, and two are refused even
// if one of them equals it. The entry is cut to an integer, not rounded: "9.75" matches pixels of
// 9. The expected no-data value remains 0 where the entry is absent or two values are unmatched.
TEST_F(RasterDissolveTest, ATreatableChannelHasARecordForEveryValueButTheNoDataValue) {
  struct Case {
    const char* what;
    Grid grid;
    const char* noData;
    int treatable;
    int noDataValue;
  };
  const Case cases[] = {
      {"every value has a record", {{3, 7}, {5, 3}}, nullptr, 1, 0},
      {"the one value without a record is the no-data value", {{3, 9}, {5, 9}}, "9.0", 1, 9},
      {"the no-data value as an integer", {{3, 9}, {5, 9}}, "9.75", 1, 9},
      {"the one value without a record is another", {{3, 8}, {5, 3}}, "9", 0, 9},
      {"one value without a record and no metadata", {{3, 9}, {5, 3}}, nullptr, 0, 0},
      {"two values without a record", {{3, 9}, {8, 3}}, "9", 0, 0},
  };
  for (const Case& c : cases) {
    FILE* fp = ClassMap(c.grid, kThreeClasses, (std::string(c.what) + ".zyq").c_str());
    ASSERT_NE(fp, nullptr);
    if (c.noData) GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", c.noData);
    Configure(fp, 2, -1);
    // The probe validates without dissolving, so the channel and its table can be judged on their
    // own, and the value found stays readable afterwards.
    Probe probe(&state_);
    EXPECT_EQ(probe.IsChannelTreatable(), c.treatable) << c.what;
    EXPECT_EQ(probe.NoDataValue, c.noDataValue) << c.what;
  }
}

TEST_F(RasterDissolveTest, ValidationReportsProgressOnlyAboveAThousandRows) {
  for (int rows : {1000, 1001}) {
    // With parentheses this is the count-and-value constructor: that many copies of the row {3,
    // 5}, both of which have records.
    FILE* fp = ClassMap(Grid(static_cast<size_t>(rows), {3, 5}), kThreeClasses,
                        ("rows" + std::to_string(rows) + ".zyq").c_str());
    ASSERT_NE(fp, nullptr);
    Configure(fp, 2, -1);
    Calls calls;
    state_.Progress = Calls::Take;
    state_.ProgressData = &calls;
    DLRasterLayer dissolve(&state_);
    EXPECT_EQ(dissolve.IsChannelTreatable(), 1);
    if (rows == 1000) {
      EXPECT_TRUE(calls.fractions.empty());
    } else {
      // The count fits one opening report of 0, one for each of the 1001 rows and a closing one of
      // 1.01. Index 1001 is thus the last row, number 1000, with the fraction 1000/1001.
      ASSERT_EQ(calls.fractions.size(), 1003u);
      EXPECT_EQ(calls.fractions.front(), 0.0);
      EXPECT_DOUBLE_EQ(calls.fractions[1001], 1000.0 / 1001.0);
      EXPECT_EQ(calls.fractions.back(), 1.01);
    }
  }
}

TEST_F(RasterDissolveTest, AllFeaturesRecodeAGroupToItsSmallestKey) {
  FILE* fp = ClassMap({{3, 7, 5, 9}, {7, 7, 3, 5}}, kThreeClasses);
  ASSERT_NE(fp, nullptr);
  GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", "9");
  Configure(fp, 2, -1);
  GDBLayer_t* out = Dissolve();
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(GDBChanNum(fp), 2);
  EXPECT_EQ(Read(fp, 2), (Grid{{3, 3, 5, 9}, {3, 3, 3, 5}}));
  // The input channel must come through unchanged, because the result went into a channel of its
  // own.
  EXPECT_EQ(Read(fp, 1), (Grid{{3, 7, 5, 9}, {7, 7, 3, 5}}));
  // Keys 3 and 7 cover five pixels, key 5 two.
  EXPECT_EQ(Rows(out), (std::vector<std::string>{"3 30 30", "5 12 5"}));
  EXPECT_EQ(GDBGetAreaFieldIndex(out), GDBGetFieldIndex(out, "Area"));
  EXPECT_EQ(GDBGetLayerType(out, 0), static_cast<unsigned>(GDB_LTYPE_TABLE));
  const char* noData = GDBFetchMetaDataEntry(fp, LAYERDEF_IMAGE, 2, "NO_DATA_VALUE");
  ASSERT_NE(noData, nullptr);
  // The new entry is the number formatted afresh, not a copy of the text "9" set on the input.
  EXPECT_STREQ(noData, "   9.000000000000000E+00");
  // Starting at -2 shows whether the call stored an index at all, since -2 is neither a field
  // index nor the usual -1 for none.
  int key = -2;
  EXPECT_EQ(GDBRasterGetJoinLayer(fp, 2, &key), out);
  EXPECT_EQ(key, GDBGetFieldIndex(out, "PixelValue"));
}

TEST_F(RasterDissolveTest, WithoutAnOutputFileANewOneTakesTheChannelAndItsTable) {
  FILE* fp = ClassMap({{3, 7, 5}}, kThreeClasses);
  ASSERT_NE(fp, nullptr);
  Configure(fp, 2, -1);
  // Neither a file nor a channel is given, so the run has to create the file named in
  // OutputFileName.
  state_.OutputLayer = LayerDef(nullptr, LAYERDEF_IMAGE, -1, 0);
  state_.OutputFileName = dir_.file("new.zyq");
  GDBLayer_t* out = Dissolve();
  ASSERT_NE(out, nullptr);
  FILE* made = GDBLayer2fp(out);
  // Checked before the file is added to the list: were it the input file, it would be closed
  // twice.
  ASSERT_NE(made, fp);
  opened_.push_back(made);
  EXPECT_EQ(GDBChanNum(made), 1);
  EXPECT_EQ(Read(made, 1), (Grid{{3, 3, 5}}));
  EXPECT_EQ(Rows(out), (std::vector<std::string>{"3 12 30", "5 6 5"}));
  EXPECT_EQ(GDBRasterGetJoinLayer(made, 1, nullptr), out);
  // The entry is expected even though the input channel had none.
  EXPECT_NE(GDBFetchMetaDataEntry(made, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE"), nullptr);
}

TEST_F(RasterDissolveTest, AdjacentRegionsAddOneRecordPerFirstRegionOfAValue) {
  // Two patches of 3 apart; a single pixel of 7 inside 5; 3 and 7 are of
  // one group but do not touch.
  FILE* fp = ClassMap({{3, 3, 5, 5, 5},  //
                       {5, 5, 5, 7, 5},  //
                       {3, 5, 5, 5, 5}},
                      kThreeClasses);
  ASSERT_NE(fp, nullptr);
  Configure(fp, 1, -1);
  // The 3s at the top cover two pixels, giving 12, and the lone 3 at the lower left is not added
  // to that area. The 5s form one region of eleven pixels, giving 66. Although 3 and 7 share a
  // group, each keeps its own sum, 10 and 20, as they do not touch.
  GDBLayer_t* out = Dissolve();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Read(fp, 2), Read(fp, 1));
  // The second patch of 3 repeats the first's record and adds none.
  std::vector<std::string> rows = Rows(out);
  // Sorting leaves the order of the records out of the comparison.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<std::string>{"3 12 10", "5 66 5", "7 6 20"}));
}

// The no-data value 2 is also the number the grouping gives the second
// group: its pixels still stay apart from that group's.
TEST_F(RasterDissolveTest, NoDataPixelsNeverJoinTheRegionOfAGroup) {
  FILE* fp = ClassMap({{2, 5}, {5, 5}}, {{3, 1, 1, {}}, {5, 2, 2, {}}});
  ASSERT_NE(fp, nullptr);
  GDBSetMetaDataEntry(fp, LAYERDEF_IMAGE, 1, "NO_DATA_VALUE", "2");
  Configure(fp, 1, -1);
  GDBLayer_t* out = Dissolve();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Read(fp, 2), (Grid{{2, 5}, {5, 5}}));
  // Only the three pixels of 5 get a record, with 3 * 6 = 18. The no-data pixel keeps its value in
  // the channel but has no row in the table.
  EXPECT_EQ(Rows(out), (std::vector<std::string>{"5 18 2"}));
}

TEST_F(RasterDissolveTest, TouchingValuesOfOneGroupFormOneRegionAndDiagonalsJoinWhenAsked) {
  // 3 and 7 touch at an edge; the lower 3 meets them only at a corner.
  const Grid grid = {{3, 7, 5}, {5, 5, 3}};
  for (int diagonal : {0, 1}) {
    FILE* fp = ClassMap(grid, kThreeClasses, diagonal ? "diagonal.zyq" : "edges.zyq");
    ASSERT_NE(fp, nullptr);
    Configure(fp, 1, -1);
    // By edges alone, the upper right 5 is a region of one pixel and comes first, so the record
    // for 5 has area 6. With diagonals it joins the two lower 5s for 18, and the lower 3 joins 3
    // and 7 for 18 as well.
    state_.DiagonalConnect = diagonal;
    GDBLayer_t* out = Dissolve();
    ASSERT_NE(out, nullptr);
    std::vector<std::string> rows = Rows(out);
    std::sort(rows.begin(), rows.end());
    // The region holding 3 and 7 paints and sums both.
    EXPECT_EQ(rows, diagonal ? (std::vector<std::string>{"3 18 30", "5 18 5"})
                             : (std::vector<std::string>{"3 12 30", "5 6 5"}))
        << diagonal;
    // The picture is the same either way: the lower 3 is painted 3 whether it is a region of its
    // own or part of the larger one. Only the table shows the difference.
    EXPECT_EQ(Read(fp, 2), (Grid{{3, 3, 5}, {5, 5, 3}})) << diagonal;
  }
}

TEST_F(RasterDissolveTest, APointTableGivesEachRecordTheFirstPointOfItsGroup) {
  const std::vector<Record> records = {
      {3, 1, 10, {{1, 1, 0}, {2, 2, 0}}}, {7, 1, 20, {{4, 5, 0}}}, {5, 2, 5, {{8, 9, 0}}}};
  FILE* fp = ClassMap({{3, 7, 5}}, records);
  ASSERT_NE(fp, nullptr);
  // Both passes dissolve channel 1 of the same file. This works because each run writes to a new
  // channel and leaves the input and its table alone.
  for (int mode : {2, 1}) {
    Configure(fp, mode, -1);
    GDBLayer_t* out = Dissolve();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(GDBGetLayerType(out, 0), static_cast<unsigned>(GDB_LTYPE_POINTS)) << mode;
    std::map<int, std::pair<double, double>> points;
    for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id)) {
      int n = 0;
      const GDBVertex* v = GDBGetVerticesRef(out, id, &n);
      ASSERT_EQ(n, 1) << mode;
      points[static_cast<int>(GDBGetValue(out, id, GDBGetFieldIndex(out, "PixelValue")))] = {v[0].x, v[0].y};
    }
    // Key 3's record has two vertices: its group takes 7's point.
    EXPECT_EQ(points, (std::map<int, std::pair<double, double>>{{3, {4, 5}}, {5, {8, 9}}})) << mode;
  }
}

TEST_F(RasterDissolveTest, IntoTheInputChannelTheLinkedTableHoldsOnlyTheNewRecords) {
  const std::string folder = dir_.file("work");
  std::filesystem::create_directory(folder);
  // Declared before the runs so that their temporary files land here. It is destroyed when the
  // test body ends, before the fixture removes the folder.
  InFolder here(folder);
  ASSERT_TRUE(here.ok());
  for (int mode : {2, 1}) {
    // Each mode needs a file of its own, as the run overwrites its input channel and rewrites the
    // linked table.
    FILE* fp = ClassMap({{3, 7, 5}, {3, 5, 5}}, kThreeClasses, mode == 2 ? "all.zyq" : "adjacent.zyq");
    ASSERT_NE(fp, nullptr);
    Configure(fp, mode, 1);
    const size_t temporary = TemporaryFiles();
    GDBLayer_t* out = Dissolve();
    // The result is the very table that was joined to the input, not a new layer. Its three old
    // records must be gone, leaving one row per group with 3 * 6 = 18 each.
    ASSERT_EQ(out, table_) << mode;
    EXPECT_EQ(TemporaryFiles(), temporary) << mode;
    EXPECT_EQ(GDBChanNum(fp), 1) << mode;
    EXPECT_EQ(Read(fp, 1), (Grid{{3, 3, 5}, {3, 5, 5}})) << mode;
    std::vector<std::string> rows = Rows(out);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"3 18 30", "5 18 5"})) << mode;
    int key = -2;
    EXPECT_EQ(GDBRasterGetJoinLayer(fp, 1, &key), table_) << mode;
    EXPECT_EQ(key, GDBGetFieldIndex(table_, "PixelValue")) << mode;
    // The join by PixelValue has to take the place of the one by CLASS: a second join beside it
    // would make the count 2.
    EXPECT_EQ(GDBGetNumberJoins(fp, LAYERDEF_IMAGE, 1), 1) << mode;
  }
}

TEST_F(RasterDissolveTest, NoJoinOrAnOutputThatIsNoChannelGivesNoLayer) {
  FILE* fp = ClassMap({{3, 7}}, kThreeClasses);
  ASSERT_NE(fp, nullptr);
  Configure(fp, 2, -1);
  // The output names a vector layer instead of a channel, which makes the run return null even
  // though the input is properly joined.
  state_.OutputLayer = LayerDef(fp, LAYERDEF_VECTOR, -1, 0);
  DLRasterLayer vectorOut(&state_);
  EXPECT_EQ(vectorOut.StartDissolve(), nullptr);
  GDBRasterRemoveJoin(fp, 1, 1);
  Configure(fp, 2, -1);
  DLRasterLayer unjoined(&state_);
  EXPECT_EQ(unjoined.StartDissolve(), nullptr);
  // Neither refused run may have added a channel before giving up.
  EXPECT_EQ(GDBChanNum(fp), 1);
  EXPECT_EQ(DLRasterLayer::Test(5), 1);
}

// Refuses at the very first progress report.
struct Cancel {
  static int Take(double, const char*, void*) { return 0; }
};

// A run into a new channel that is cancelled leaves the output file with
// the channels and layers it had, on disk as in memory.
TEST_F(RasterDissolveTest, ACancelledRunIntoANewChannelLeavesTheFileAsItWas) {
  struct Case {
    const char* what;
    int mode;
    bool otherFile;
  };
  const Case cases[] = {
      {"all features, same file", 2, false},
      {"adjacent, same file", 1, false},
      {"all features, other file", 2, true},
      {"adjacent, other file", 1, true},
  };
  const Grid grid = {{3, 7, 5}, {3, 5, 5}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.what) + ".zyq";
    // Made before the input file, so that table_ ends up pointing to the input's table, which is
    // compared further down.
    FILE* other = c.otherFile ? ClassMap(grid, kThreeClasses, ("out " + name).c_str()) : nullptr;
    FILE* fp = ClassMap(grid, kThreeClasses, name.c_str());
    ASSERT_NE(fp, nullptr);
    FILE* out = other ? other : fp;
    Configure(fp, c.mode, -1);
    state_.OutputLayer = LayerDef(out, LAYERDEF_IMAGE, -1, 0);
    state_.Progress = Cancel::Take;
    // Counted before the run, because a new result table would be an additional vector segment of
    // the output file.
    const int layers = GDBSegCount(out, LAYERDEF_VECTOR);
    {
      // The inner scope ends the object before the checks, so that they see the file after its
      // destructor has run too.
      DLRasterLayer dissolve(&state_);
      EXPECT_EQ(dissolve.StartDissolve(), nullptr) << c.what;
    }
    EXPECT_EQ(GDBChanNum(out), 1) << c.what;
    EXPECT_EQ(GDBSegCount(out, LAYERDEF_VECTOR), layers) << c.what;
    EXPECT_EQ(Read(fp, 1), grid) << c.what;
    EXPECT_EQ(GDBRasterGetJoinLayer(fp, 1, nullptr), table_) << c.what;
    EXPECT_EQ(GDBGetNumShapes(table_), 3) << c.what;
    // Written so: the file opened again has the one channel.
    const std::string path = fp2filename(out);
    // Taken off the list before closing, so that TearDown does not close it again. In the
    // same-file cases this is also the input, which is not touched after this point.
    opened_.erase(std::find(opened_.begin(), opened_.end(), out));
    GDBClose(out);
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr) << c.what;
    opened_.push_back(again);
    EXPECT_EQ(GDBChanNum(again), 1) << c.what;
    EXPECT_EQ(GDBSegCount(again, LAYERDEF_VECTOR), layers) << c.what;
  }
}

// Cancels once the message names the phase; a later phase's first report
// with a fraction above `after` is the first refused.
struct CancelAt {
  const char* phase;
  double after;
  static int Take(double fraction, const char* message, void* data) {
    const CancelAt* at = static_cast<const CancelAt*>(data);
    // A report without a message, or from another phase, lets the run continue. With an `after` of
    // -1 even a fraction of 0 is refused; with 0.1 a report of 0 still passes, while one of 1/3
    // would be refused.
    return message && std::strstr(message, at->phase) && fraction > at->after ? 0 : 1;
  }
};

// A run that replaces a channel and fails leaves the channel's table, its
// fields, its pixels and its no-data entry as they were; a cancel once the
// channel is being rewritten finishes the channel.
TEST_F(RasterDissolveTest, AFailedRunIntoAReplacedChannelKeepsItsTableAndPixels) {
  struct Case {
    const char* what;
    int mode;
    bool otherFile;
    CancelAt cancel;
    bool completes;
  };
  const Case cases[] = {
      {"adjacent, grouping cancelled, same file", 1, false, {"Grouping", -1}, false},
      {"all features, converting cancelled, same file", 2, false, {"Converting", -1}, false},
      {"all features, converting cancelled, other file", 2, true, {"Converting", -1}, false},
      {"all features, cancelled after the first row", 2, false, {"Converting", 0.1}, true},
  };
  const Grid grid = {{3, 7, 5}, {3, 5, 5}, {7, 7, 3}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.what) + ".zyq";
    FILE* other = c.otherFile ? ClassMap(grid, kThreeClasses, ("out " + name).c_str()) : nullptr;
    if (other) {
      // The other file needs a channel 2 with its own table before it can be replaced, so an
      // ordinary run by groups makes both.
      Configure(other, 2, -1);
      ASSERT_NE(Dissolve(), nullptr) << c.what;
    }
    FILE* fp = ClassMap(grid, kThreeClasses, name.c_str());
    ASSERT_NE(fp, nullptr);
    FILE* out = other ? other : fp;
    if (!other) {
      // Channel 2 and its table come from an earlier run by groups.
      Configure(fp, 2, -1);
      ASSERT_NE(Dissolve(), nullptr) << c.what;
    }
    GDBLayer_t* table = GDBRasterGetJoinLayer(out, 2, nullptr);
    ASSERT_NE(table, nullptr) << c.what;
    // The replaced channel's own pixels and no-data entry differ from what
    // the run would write.
    const Grid before = {{9, 9, 9}, {8, 8, 8}, {9, 8, 9}};
    for (int y = 0; y < 3; ++y) {
      std::vector<float> row(before[y].begin(), before[y].end());
      const int channel = 2;
      GDBRealChanIO(out, 1, 0, y, 3, 1, row.data(), 3, 1, 1, &channel);
    }
    GDBSetMetaDataEntry(out, LAYERDEF_IMAGE, 2, "NO_DATA_VALUE", "-99");
    const int fields = table->nFields;
    // Field count and rows are noted before the run, since the run is handed this very table to
    // work on and the pointer alone could not reveal a change.
    const std::vector<std::string> rows = Rows(table);

    Configure(fp, c.mode, -1);
    state_.OutputLayer = LayerDef(out, LAYERDEF_IMAGE, 2, 0);
    state_.ExistingOutputLayer = table;
    // A copy that can be modified, as the progress data is passed as a plain void pointer and the
    // cases are const. It must live until the run is over.
    CancelAt cancel = c.cancel;
    state_.Progress = CancelAt::Take;
    state_.ProgressData = &cancel;
    GDBLayer_t* result = nullptr;
    {
      DLRasterLayer dissolve(&state_);
      result = dissolve.StartDissolve();
    }
    if (c.completes) {
      // The cancel came too late to keep the old state, so the whole channel has to be finished,
      // including the last row, where both 7s become 3. The checks on disk below apply only to
      // failed runs.
      EXPECT_EQ(result, table) << c.what;
      EXPECT_EQ(Read(out, 2), (Grid{{3, 3, 5}, {3, 5, 5}, {3, 3, 3}})) << c.what;
      continue;
    }
    EXPECT_EQ(result, nullptr) << c.what;
    const std::string path = fp2filename(out);
    opened_.erase(std::find(opened_.begin(), opened_.end(), out));
    GDBClose(out);
    // Reopening compares what was written to disk, so a change made only in memory, or one undone
    // only there, would be noticed.
    FILE* again = GDBOpen(path.c_str(), "r");
    ASSERT_NE(again, nullptr) << c.what;
    opened_.push_back(again);
    EXPECT_EQ(GDBChanNum(again), 2) << c.what;
    EXPECT_EQ(Read(again, 2), before) << c.what;
    const char* noData = GDBFetchMetaDataEntry(again, LAYERDEF_IMAGE, 2, "NO_DATA_VALUE");
    EXPECT_STREQ(noData ? noData : "", "-99") << c.what;
    GDBLayer_t* kept = GDBRasterGetJoinLayer(again, 2, nullptr);
    ASSERT_NE(kept, nullptr) << c.what;
    EXPECT_EQ(kept->nFields, fields) << c.what;
    EXPECT_EQ(Rows(kept), rows) << c.what;
  }
}

// The regions of the adjacent mode, one key per group, against the
// polygons gdal_polygonize.py makes of the same channel: a value's record
// has the area of its topmost polygon.
TEST_F(RasterDissolveTest, RegionsMatchThePolygonsOfGdalPolygonize) {
  const int width = 23, height = 17;
  Grid grid(height, std::vector<int>(width));
  // The last term is 1 only where x * y leaves remainder 3 on division by 4, which scatters odd
  // pixels over blocks of 3 by 2. At y = 1, x = 3 gives (7 + 0 + 1) % 6 + 1 = 3, but x = 4 gives 7
  // % 6 + 1 = 2.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) grid[y][x] = ((x / 3) * 7 + (y / 2) * 5 + (x * y) % 4 / 3) % 6 + 1;
  std::vector<Record> records;
  // With a group for every value nothing is merged or recoded, so the regions depend on the pixels
  // alone and the output channel must equal the grid.
  for (int v = 1; v <= 6; ++v) records.push_back({v, v, v, {}});
  FILE* fp = ClassMap(grid, records);
  ASSERT_NE(fp, nullptr);
  Configure(fp, 1, -1);
  GDBLayer_t* out = Dissolve();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Read(fp, 2), grid);
  std::map<int, double> ours;
  for (int id = GDBGetFirst(out); id != -1; id = GDBGetNext(out, id))
    ours[static_cast<int>(GDBGetValue(out, id, GDBGetFieldIndex(out, "PixelValue")))] =
        GDBGetValue(out, id, GDBGetFieldIndex(out, "Area"));

  // The same pixels as an ASCII grid, 2 by 3 units each.
  std::ostringstream asc;
  // The format gives the lower left corner, so the height is taken off the top: 200 - 3 * 17 =
  // 149. Rows follow from the top down, in the order of the channel.
  asc << "ncols " << width << "\nnrows " << height << "\nxllcorner 100\nyllcorner " << 200 - 3 * height
      << "\ndx 2\ndy 3\n";
  for (const auto& row : grid) {
    for (int v : row) asc << v << " ";
    asc << "\n";
  }
  WriteFile(dir_.file("classes.asc"), asc.str());
  // Without -8 the tool joins pixels by their edges only, which corresponds to the adjacent mode
  // without diagonals.
  CommandOutput("gdal_polygonize.py -q " + ShellWord(dir_.file("classes.asc")) + " -f GeoJSON " +
                ShellWord(dir_.file("regions.json")) + " regions DN");
  // Per value: the area of the polygon reaching highest, and how many tie.
  const std::string said = GdalPython(dir_,
                                      "from osgeo import ogr\n"
                                      "ds = ogr.Open(" +
                                          ShellWord(dir_.file("regions.json")) +
                                          ")\n"
                                          "top = {}\n"
                                          "for f in ds.GetLayer():\n"
                                          "  g = f.GetGeometryRef(); dn = f.GetField('DN')\n"
                                          "  t = g.GetEnvelope()[3]\n"
                                          "  if dn not in top or t > top[dn][0]: top[dn] = (t, [g.GetArea()])\n"
                                          "  elif t == top[dn][0]: top[dn][1].append(g.GetArea())\n"
                                          "for dn in sorted(top): print(dn, ' '.join(repr(a) for a in "
                                          "top[dn][1]))\n");
  std::istringstream lines(said);
  std::string line;
  int values = 0;
  // Each line holds a value and then the areas of its highest polygons. Several can share the same
  // top, and the envelope does not tell which is met first, so agreement with one of them is
  // enough.
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    int dn = 0;
    ASSERT_TRUE(words >> dn) << said;
    // Has to come before the comparison, where ours[dn] would quietly insert a missing value with
    // area 0 and upset the final count.
    ASSERT_TRUE(ours.count(dn)) << dn;
    bool matched = false;
    for (double area; words >> area;) matched = matched || std::fabs(area - ours[dn]) <= 1e-9;
    EXPECT_TRUE(matched) << "value " << dn << " area " << ours[dn] << ": " << line;
    ++values;
  }
  // Together with the check that every printed value is known, equal counts show that both sides
  // found the same set of values. Empty output from the script fails here too.
  EXPECT_EQ(values, static_cast<int>(ours.size())) << said;
}

}  // namespace dissolveraster_test

/*
 * Searches a small computed thematic image for the values inside a polygon, a circle or a distance
 * from a line, and checks how a layer's representation table is read and replaced. The image
 * driver evaluates a function per pixel and logs each window read, so a test sees both the values
 * found and how much was read. A join hook supplies a table for the image, which the search needs
 * before it looks at any pixel. The last test puts its own slots into the vector driver and
 * removes them at the end.
 */
#include "base/gdb/raster/rasterattr.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../vector/vectorfakes.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/layerdef.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"

namespace rasterattr_test {

using namespace vecfakes;

namespace {

// A thematic image of one or more integer channels with a georeferencing
// of its own; every window read is logged.
enum { kThematic = 164, kStyles = 165 };

struct Window {
  int x, y, w, h;
};

// By default the image covers 100 to 110 in x and 190 to 200 in y, with row 0 at the top. The
// centre of pixel (column, row) is therefore (100.5 + column, 199.5 - row).
struct Image {
  int width = 10, height = 10;
  double ulx = 100, uly = 200, dx = 1, dy = 1;
  std::vector<std::function<int(int, int)>> channels;
  std::vector<Window> reads;
};

std::map<FILE*, Image>& Images() {
  static std::map<FILE*, Image> images;
  return images;
}

// Takes null for a size the caller does not want.
int SizeInfo(FILE* fp, int* w, int* h, int* n) {
  const Image& im = Images()[fp];
  if (w) *w = im.width;
  if (h) *h = im.height;
  if (n) *n = static_cast<int>(im.channels.size());
  return 1;
}

// Serves the first listed channel only and fills the buffer at the size of the window, without
// resampling.
int IntChanIO(FILE* fp, int, int x, int y, int w, int h, int32_t* buffer, int, int, int, const int* channels) {
  Image& im = Images()[fp];
  im.reads.push_back({x, y, w, h});
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) buffer[row * w + col] = im.channels[channels[0] - 1](x + col, y + row);
  return 0;
}

int ProjectionIO(FILE* fp, int, ProjInfo_t* projection) {
  const Image& im = Images()[fp];
  // dy is kept positive in Image and negated here, in step with rows that run down from the upper
  // left corner.
  return Geosys2ProjInfo(projection, "UTM 11 S E000", im.ulx, im.uly, im.dx, -im.dy);
}

// The table joined to channel `channel` of a thematic image.
GDBLayer_t* gTable = nullptr;

class RasterSearchTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    if (GDBInfo_s* r = GDBRegister(kThematic)) {
      r->SizeInfo = SizeInfo;
      r->IntChanIO = IntChanIO;
      r->ProjectionIO = ProjectionIO;
    }
    gTable = GDBGetLayer(Open("VEC:table"), 1);
    GDBRasterJoinHooks hooks = {};
    // The hook has no captures, so the table has to reach it through gTable. count() is used
    // because indexing the map would add an entry for a foreign handle.
    hooks.GetJoinLayer = [](FILE* fp, int, int*, int*) { return Images().count(fp) ? gTable : nullptr; };
    GDBSetRasterJoinHooks(&hooks);
  }
  void TearDown() override {
    // The hooks go first, so none is left answering for images that are about to be released.
    GDBSetRasterJoinHooks(nullptr);
    for (auto& [fp, im] : Images()) fpDealloc(fp);
    Images().clear();
    VectorTest::TearDown();
  }
  // The image's channels: 1 a class map, 2 a distinct value per pixel
  // (row * 10 + column).
  LayerDef Thematic(int channel, Image image = Image()) {
    FILE* fp = static_cast<FILE*>(fpAlloc("thematic", kThematic, nullptr));
    // The single pixel of class 3 is tested first, since it lies inside the block of class 5.
    // Class 5 fills the upper left quarter, 7 the lower left and 9 the right half.
    image.channels = {[](int col, int row) {
                        if (col == 1 && row == 2) return 3;
                        return col < 5 ? (row < 5 ? 5 : 7) : 9;
                      },
                      [](int col, int row) { return row * 10 + col; }};
    // The map keeps its own copy. fp_ follows the latest image, so Im() shows the reads of the one
    // made last.
    Images()[fp] = image;
    fp_ = fp;
    return LayerDef(fp, LAYERDEF_IMAGE, channel, 0);
  }
  Image& Im() { return Images()[fp_]; }
  // Takes over the array a search allocated and frees it. With nothing found the pointer is not
  // touched, as it may never have been set.
  static std::vector<int> Take(int n, int* values) {
    std::vector<int> out(values, values + (n > 0 ? n : 0));
    if (n > 0) std::free(values);
    return out;
  }
  // The first corner is repeated at the end, because a ring that is not closed selects nothing.
  static std::vector<GDBVertex> Box(double x0, double y0, double x1, double y1) {
    return {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
  }
  FILE* fp_ = nullptr;
};

TEST_F(RasterSearchTest, WithinAPolygonPlainAndWhollyWithin) {
  const LayerDef def = Thematic(1);
  // Columns 0..2 of every row: classes 5 and 7 reach outside, 3 does not.
  const std::vector<GDBVertex> box = Box(100, 190, 103, 200);
  int* values = nullptr;
  int n = GDBGetRasterWithin(def, box.data(), 5, nullptr, 0, &values);
  // The values come back in ascending order and once each, however many pixels carry them.
  EXPECT_EQ(Take(n, values), (std::vector<int>{3, 5, 7}));
  ASSERT_EQ(Im().reads.size(), 1u);
  EXPECT_EQ(Im().reads[0].w, 4);  // the window the box covers, its right edge on column 3
  EXPECT_EQ(Im().reads[0].h, 10);

  values = nullptr;
  // The switch asks for classes lying wholly inside. That cannot be told from the box's own
  // window, so the read grows to the whole image.
  n = GDBGetRasterWithin(def, box.data(), 5, nullptr, 1, &values);
  EXPECT_EQ(Take(n, values), (std::vector<int>{3}));
  ASSERT_EQ(Im().reads.size(), 2u);
  EXPECT_EQ(Im().reads[1].w, 10);  // the whole channel
  EXPECT_EQ(Im().reads[1].h, 10);
}

TEST_F(RasterSearchTest, PolygonsThatSelectNothingReadNothing) {
  const LayerDef def = Thematic(1);
  int* values = reinterpret_cast<int*>(0x1);  // left alone when nothing is found
  const std::vector<GDBVertex> away = Box(300, 300, 310, 310);
  EXPECT_EQ(GDBGetRasterWithin(def, away.data(), 5, nullptr, 0, &values), 0);
  // Its last point differs from its first, so it encloses nothing although it overlaps the image.
  const std::vector<GDBVertex> open = {{100, 190, 0}, {100, 200, 0}, {110, 200, 0}};
  EXPECT_EQ(GDBGetRasterWithin(def, open.data(), 3, nullptr, 0, &values), 0);
  EXPECT_TRUE(Im().reads.empty());
  EXPECT_EQ(values, reinterpret_cast<int*>(0x1));

  // A table-less channel is not searched.
  EXPECT_EQ(GDBGetRasterWithin(LayerDef(nullptr, LAYERDEF_IMAGE, 1, 0), open.data(), 3, nullptr, 0, &values), 0);

  // The same triangle closed is searched: the pixels whose centres it
  // holds (row 0: columns 0..8; below the diagonal fewer).
  const std::vector<GDBVertex> closed = {{100, 190, 0}, {100, 200, 0}, {110, 200, 0}, {100, 190, 0}};
  values = nullptr;
  const int n = GDBGetRasterWithin(Thematic(2), closed.data(), 4, nullptr, 0, &values);
  const std::vector<int> found = Take(n, values);
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front(), 0);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
  // The centre of pixel 90, at (100.5, 190.5), lies on the diagonal edge itself and still counts.
  EXPECT_EQ(std::count(found.begin(), found.end(), 90), 1);  // bottom-left corner
  EXPECT_EQ(std::count(found.begin(), found.end(), 99), 0);  // bottom-right corner
}

TEST_F(RasterSearchTest, RadiusLeavesOutSamplesOnTheCircle) {
  const LayerDef def = Thematic(2);
  const GDBVertex centre = {102.5, 197.5, 0};  // the centre of pixel (2, 2)
  int* values = nullptr;
  // The four direct neighbours are exactly 1.0 away and are left out. At 1.01 they come in, while
  // the diagonal ones, about 1.41 away, still do not.
  int n = GDBGetRasterRadius(def, &centre, 1.0, 0, &values);
  EXPECT_EQ(Take(n, values), (std::vector<int>{22}));
  values = nullptr;
  n = GDBGetRasterRadius(def, &centre, 1.01, 0, &values);
  EXPECT_EQ(Take(n, values), (std::vector<int>{12, 21, 22, 23, 32}));
}

TEST_F(RasterSearchTest, DistanceCountsTheLineAndWithThePolygonSwitchItsInside) {
  const LayerDef def = Thematic(2);
  // Along the centres of row 2, columns 1..4.
  const std::vector<GDBVertex> line = {{101.5, 197.5, 0}, {104.5, 197.5, 0}};
  int* values = nullptr;
  // Neighbouring rows and columns are 1.0 from the line, so 0.6 reaches just the pixels whose
  // centres lie on it.
  int n = GDBGetRasterDistance(def, line.data(), 2, nullptr, 0.6, 0, &values, 0);
  EXPECT_EQ(Take(n, values), (std::vector<int>{21, 22, 23, 24}));

  // A closed ring through the centres of rows 2..5, columns 1..4.
  const std::vector<GDBVertex> ring = Box(101.5, 194.5, 104.5, 197.5);
  values = nullptr;
  n = GDBGetRasterDistance(def, ring.data(), 5, nullptr, 0.6, 0, &values, 0);
  const std::vector<int> edge = {21, 22, 23, 24, 31, 34, 41, 44, 51, 52, 53, 54};
  EXPECT_EQ(Take(n, values), edge);
  values = nullptr;
  // The last argument adds the inside of the ring: pixels 32, 33, 42 and 43 are 1.0 from the
  // nearest edge and are missing from the list above.
  n = GDBGetRasterDistance(def, ring.data(), 5, nullptr, 0.6, 0, &values, 1);
  EXPECT_EQ(Take(n, values), (std::vector<int>{21, 22, 23, 24, 31, 32, 33, 34, 41, 42, 43, 44, 51, 52, 53, 54}));
}

TEST_F(RasterSearchTest, CellsSmallerThanAMapUnitAreAllFound) {
  Image fine;
  fine.dx = fine.dy = 0.1;  // the image covers 100..101 by 199..200
  const LayerDef def = Thematic(2, fine);
  // Centres of columns 5..8 of row 3.
  const std::vector<GDBVertex> box = Box(100.5, 199.6, 100.9, 199.7);
  int* values = nullptr;
  const int n = GDBGetRasterWithin(def, box.data(), 5, nullptr, 0, &values);
  EXPECT_EQ(Take(n, values), (std::vector<int>{35, 36, 37, 38}));
}

// ---- representation tables ----

struct StyleDriver {
  ARTStyleList_t* table = nullptr;
  int sets = 0;
};
// The driver slots below are plain function pointers without captures, so their state has to be
// global.
StyleDriver gStyles;
std::vector<std::pair<GDBLayer_t*, const ARTStyleList_t*>> gJournal;

// Gives distinct addresses for n from 0 to 3. They serve as tokens to compare and must not be
// dereferenced.
ARTStyleList_t* Table(int n) {
  static int tags[4];
  return reinterpret_cast<ARTStyleList_t*>(&tags[n]);
}

TEST_F(RasterSearchTest, RepresentationTableGoesThroughTheDriverAndItsJournal) {
  EXPECT_EQ(GDBGetRepTable(nullptr), nullptr);
  FILE* fp = Open("VEC:styled");
  GDBLayer_t* layer = GDBGetLayer(fp, 1);
  EXPECT_EQ(GDBGetRepTable(layer), nullptr);  // a driver without the slot

  GDBInfo_s* driver = layer->psInfo;
  driver->GetRst = [](GDBLayer_t*) { return gStyles.table; };
  driver->SetRst = [](GDBLayer_t*, ARTStyleList_t* table) {
    gStyles.table = table;
    ++gStyles.sets;
    return 1;
  };
  GDBRasterAttrHooks hooks = {};
  hooks.JournalRepTable = [](GDBLayer_t* l, const ARTStyleList_t* current) { gJournal.push_back({l, current}); };
  GDBSetRasterAttrHooks(&hooks);
  gStyles = {Table(0), 0};
  gJournal.clear();

  // Cleared first, so that the flag seen below must have been set by GDBSetRepTable.
  layer->nFlags &= ~static_cast<uint32_t>(GDB_LAYER_MODIFIED);
  GDBSetRepTable(layer, Table(1));
  EXPECT_EQ(GDBGetRepTable(layer), Table(1));
  EXPECT_TRUE(layer->nFlags & GDB_LAYER_MODIFIED);
  EXPECT_TRUE(gJournal.empty());  // no journal open

  int journal = 0;
  // A non-null pointer is enough to count as an open journal here, since the hook ignores it. It
  // is taken away again right after the call because it points to a plain int.
  layer->psUndoJournal = reinterpret_cast<GDBUndoJournal*>(&journal);
  GDBSetRepTable(layer, Table(2));
  layer->psUndoJournal = nullptr;
  ASSERT_EQ(gJournal.size(), 1u);
  EXPECT_EQ(gJournal[0].second, Table(1));  // the table as it was

  // A read-only file keeps its table.
  FILE* readOnly = Open("VEC:readonly", "r");
  GDBLayer_t* fixed = GDBGetLayer(readOnly, 1);
  Warnings shown;
  GDBSetRepTable(fixed, Table(3));
  EXPECT_EQ(IMPErrno(), 46);
  EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("GDBSetRst() called on read-only file."),
            std::string::npos);
  // The two earlier calls account for both sets, so the refused one never reached the driver. The
  // table read next is still the second one, because both files share the driver and gStyles.
  EXPECT_EQ(gStyles.sets, 2);
  EXPECT_EQ(GDBGetRepTable(fixed), Table(2));

  // The slots belong to the driver and not to the layer, so they would stay in force for other
  // tests that use it.
  driver->GetRst = nullptr;
  driver->SetRst = nullptr;
  GDBSetRasterAttrHooks(nullptr);
}

}  // namespace

}  // namespace rasterattr_test

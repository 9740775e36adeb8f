// Gridding vector lines and polygons into channels and bitmaps: the worked
// examples, strips under small memory budgets, the background and its
// no-data entry, the range warning, kept values, and random polygons
// against gdal_rasterize.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/grdpol.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace grdpol_test {

namespace {

using Ring = std::vector<std::pair<double, double>>;
// The numbers follow the order of the channel counts given to IDBCreate in GridFile: one 8-bit,
// one 16-bit signed, no further integer channel, one real. Changing those counts changes what
// these constants select.
enum { kByte = 1, kSigned = 2, kReal = 3 };

// A native file of width x height pixels: an 8-bit, a 16-bit signed and
// a 32-bit real channel, a bitmap, and a vector layer "Shapes" with a
// value field, all on a grid whose pixel (c, r) spans map x c ... c + 1
// and map y height - r - 1 ... height - r.
class GridFile {
 public:
  GridFile(int width, int height) : width_(width), height_(height) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("g.zyq").c_str(), width, height, 1, 1, 0, 1, "BAND");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    // The origin is the map point (0, height) with steps of 1 and -1, so map y falls as lines
    // increase. The same record goes to the file and to the layer, which keeps pixels and vertices
    // in one system.
    Geosys2ProjInfo2(&proj_, "METRE", 0, height, 1, -1, 0, 0);
    GDBProjectionIO(fp_, 1, &proj_);
    bitmap_ = GDBSegCreate(fp_, "Bitmap", "", 101);
    layer_ = GDBCreateLayer(fp_, "Shapes", "", nullptr);
    GDBAddField(layer_, "RingStart", GDB_FIELD_COUNTED_INT, nullptr);
    value_ = GDBAddField(layer_, "V", GDB_FIELD_DOUBLE, nullptr);
    GDBSetProjectionInfo(layer_, &proj_);
  }
  ~GridFile() {
    if (fp_) IDBClose(fp_);
  }
  GridFile(const GridFile&) = delete;
  GridFile& operator=(const GridFile&) = delete;

  // A shape of the rings, given in pixel coordinates, with the value.
  // Polygon rings are closed by repeating their first vertex unless
  // close is false.
  int Add(const std::vector<Ring>& rings, double value, bool close = true) {
    GDBShape* shape = GDBShapeAlloc(layer_);
    for (const Ring& ring : rings) {
      std::vector<GDBVertex> v;
      // Tests give y downwards from the top line while the map's y runs upwards: in a file of 10
      // lines, pixel y 3.7 is stored as 6.3.
      for (auto [x, y] : ring) v.push_back({x, height_ - y, 0});
      // Points and two-vertex lines are left as they are, so they can be added without passing
      // false. A ring that already ends on its first vertex gets it once more.
      if (close && ring.size() > 2) v.push_back(v.front());
      GDBAddRingToShape(layer_, shape, v.data(), static_cast<int>(v.size()));
    }
    const int id = GDBCreateShape(layer_, -1);
    GDBSetShape(layer_, id, shape);
    GDBShapeFree(layer_, shape);
    GDBField f{};
    f.d = value;
    GDBSetFieldValue(layer_, id, value_, f);
    return id;
  }
  // The record points at members of this object, so it must not outlive the GridFile. A later call
  // sets the same channel_ and thereby changes the target of every record handed out before; use
  // one record up before asking for the next.
  GrdpolParams Params(int channel, float lineWidth = 1) {
    GrdpolParams p;
    GrdpolParamInit(&p);
    channel_ = channel;
    p.input = p.output = fp_;
    p.layerCount = 1;
    segment_ = GDBLayer2Segment(layer_);
    p.segments = &segment_;
    source_ = value_;
    p.valueSources = &source_;
    p.channel = &channel_;
    p.lineWidth = lineWidth;
    return p;
  }
  std::vector<float> Read(int channel) const {
    std::vector<float> v(static_cast<size_t>(width_) * height_);
    GDBRealChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
    return v;
  }
  void Fill(int channel, float value) {
    std::vector<float> v(static_cast<size_t>(width_) * height_, value);
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
  }
  std::vector<int> Bits() const {
    // The extra byte holds the last pixels when their number is not a multiple of eight: 36 pixels
    // need five bytes, and 36 / 8 gives four.
    std::vector<uint8_t> bits(static_cast<size_t>(width_) * height_ / 8 + 1);
    GDBBitmapIO(fp_, 0, bitmap_, 0, 0, width_, height_, bits.data(), width_, height_);
    std::vector<int> out(static_cast<size_t>(width_) * height_);
    // Bits run from the highest down, without a break at line ends. Pixel 10 is in byte 1, shifted
    // down by 7 - 2 = 5.
    for (size_t k = 0; k < out.size(); ++k) out[k] = (bits[k / 8] >> (7 - k % 8)) & 1;
    return out;
  }
  std::string NoData(int channel) const {
    // A missing entry becomes a text of its own, so tests can compare it like any value.
    const char* v = GDBFetchMetaDataEntry(fp_, 2, channel, "NO_DATA_VALUE");
    return v ? v : "(none)";
  }
  FILE* fp() const { return fp_; }
  int bitmap() const { return bitmap_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  int width_, height_;
  FILE* fp_ = nullptr;
  ProjInfo_t proj_{};
  GDBLayer_t* layer_ = nullptr;
  int bitmap_ = 0, value_ = 0, segment_ = 0, source_ = 0, channel_ = 0;
};

// The pixels (column, line) holding something other than the background.
std::vector<std::pair<int, int>> Burnt(const std::vector<float>& values, int width, float background = 0) {
  // The list runs line by line and from left to right, the same order as Block's, so the two
  // compare directly with ==.
  std::vector<std::pair<int, int>> out;
  for (size_t k = 0; k < values.size(); ++k)
    if (values[k] != background) out.emplace_back(static_cast<int>(k % width), static_cast<int>(k / width));
  return out;
}

// Both ends are included: Block(1, 3, 1, 3) has nine pixels.
std::vector<std::pair<int, int>> Block(int c0, int c1, int r0, int r1) {
  std::vector<std::pair<int, int>> out;
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) out.emplace_back(c, r);
  return out;
}

}  // namespace

// The tests set only the files, the layer and its value field, the target and the line width, so
// the rest of the record must be usable as initialised.
TEST(GrdpolTest, InitialisedRecordTakesAShareOfMemory) {
  GrdpolParams p;
  GrdpolParamInit(&p);
  EXPECT_GT(p.memory, 0);
  EXPECT_EQ(p.progress, &IMPDummyProgress);
  EXPECT_EQ(p.layerCount, 0);
  EXPECT_EQ(p.keep, 0);
}

// The steep line gets one pixel per line, by where it crosses the line's centre: at y = 1.5 it is
// at x = 1.85, in column 1, and at y = 2.5 at x = 2.12, in column 2. The thick line at x = 2 draws
// nothing at all, rather than a clipped part.
TEST(GrdpolTest, ArcsOfTheWorkedExamples) {
  struct Case {
    const char* what;
    Ring line;
    float width;
    std::vector<std::pair<int, int>> pixels;
  } cases[] = {
      {"horizontal line", {{0.2, 3.7}, {5.9, 3.7}}, 1, Block(0, 5, 3, 3)},
      {"point", {{3.5, 4.5}}, 1, {{3, 4}}},
      {"point, thick", {{5.5, 5.5}}, 3, Block(4, 6, 4, 6)},
      {"thick line too near the border", {{2, 3}, {2, 8}}, 3, {}},
      {"steep line", {{1.5, 0.2}, {2.5, 3.9}}, 1, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& c : cases) {
    GridFile f(12, 10);
    // The lines stay open here; closing one of three or more vertices would draw an extra arc back
    // to its start.
    f.Add({c.line}, 9, false);
    GrdpolParams p = f.Params(kReal, c.width);
    GridArcs(&p);
    const std::vector<float> values = f.Read(kReal);
    EXPECT_EQ(Burnt(values, 12), c.pixels) << c.what;
    for (auto [x, y] : c.pixels) EXPECT_EQ(values[y * 12 + x], 9.0f) << c.what;
  }
}

// The same three shapes are drawn with room for the whole image, for 20 lines and for the least
// the code accepts. The strips must not show, so all three images have to be equal.
TEST(GrdpolTest, StripsOfAnyBudgetDrawTheSameLines) {
  // Diagonals and zig-zags crossing many strip boundaries, thin and thick.
  for (float width : {1.0f, 3.0f}) {
    std::vector<std::vector<float>> results;
    for (int lines : {1000, 20, 0}) {
      // A new file for each budget keeps pixels of the previous run out of the comparison.
      GridFile f(30, 100);
      f.Add({{{4, 4}, {25, 95}}}, 1);
      f.Add({{{26, 5}, {5, 50}, {24, 94}}}, 2, false);
      f.Add({{{10.3, 33.3}}}, 3);
      GrdpolParams p = f.Params(kReal, width);
      // The budget is in bytes, at four per pixel: 20 lines of 30 pixels are 2400.
      p.memory = 30 * 4 * lines;  // 0: below five lines
      GridArcs(&p);
      results.push_back(f.Read(kReal));
    }
    // Three empty images would also be equal, so the first must have drawn something.
    EXPECT_FALSE(Burnt(results[0], 30).empty());
    EXPECT_EQ(results[1], results[0]) << "strips of 20 lines, width " << width;
    EXPECT_EQ(results[2], results[0]) << "strips of 5 lines, width " << width;
  }
}

TEST(GrdpolTest, ArcsIntoABitmap) {
  GridFile f(10, 8);
  // The value is 0, yet the bits below must be set: in a bitmap the line itself counts, not its
  // value.
  f.Add({{{0.2, 3.7}, {5.9, 3.7}}}, 0);
  GrdpolParams p = f.Params(f.bitmap());
  // With this set, the number in `channel` is taken as a bitmap segment instead of an image
  // channel.
  p.bitmap = 1;
  GridArcs(&p);
  const std::vector<int> bits = f.Bits();
  for (int k = 0; k < 80; ++k) EXPECT_EQ(bits[k], k >= 30 && k <= 35 ? 1 : 0) << k;
}

TEST(GrdpolTest, PolygonsFillTheirPixelCentres) {
  const Ring square = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
  // This ring brings its closing vertex along and Add repeats it again; neither the pixels nor the
  // ring count may change.
  Ring closed = square;
  closed.push_back(square.front());
  const Ring outer = {{0, 0}, {8, 0}, {8, 8}, {0, 8}}, hole = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};
  // The hole from 2 to 5 covers the centres 2.5, 3.5 and 4.5 both ways, so 9 of the 64 pixels of
  // the outer square stay empty.
  std::vector<std::pair<int, int>> ring;
  for (auto px : Block(0, 7, 0, 7))
    if (!(px.first >= 2 && px.first <= 4 && px.second >= 2 && px.second <= 4)) ring.push_back(px);
  struct Case {
    const char* what;
    std::vector<Ring> rings;
    std::vector<std::pair<int, int>> pixels;
  } cases[] = {
      {"square", {square}, Block(1, 3, 1, 3)},
      {"square given closed", {closed}, Block(1, 3, 1, 3)},
      {"with a hole", {outer, hole}, ring},
  };
  for (const Case& c : cases) {
    GridFile f(10, 10);
    // Starting from 99 shows that pixels outside the polygons are set to the background too, not
    // left as they were.
    f.Fill(kByte, 99);
    f.Add(c.rings, 5);
    GrdpolParams p = f.Params(kByte);
    GrdpolStats stats{};
    GridPolygons(&p, &stats);
    const std::vector<float> values = f.Read(kByte);
    EXPECT_EQ(Burnt(values, 10), c.pixels) << c.what;
    EXPECT_EQ(f.NoData(kByte), "   0.000000000000000E+00") << c.what;
    EXPECT_EQ(stats.griddedPolygons, 1) << c.what;
    EXPECT_EQ(stats.rings, static_cast<int>(c.rings.size())) << c.what;
    EXPECT_EQ(stats.shapes, 1) << c.what;
  }
}

TEST(GrdpolTest, TheBurnerFillsRingsGivenWithoutTheirClosingVertex) {
  // The square (1, 1) (4, 1) (4, 4) (1, 4), and a triangle whose edge
  // runs through pixel centres, into a strip of lines 2 ... 5.
  float square[] = {1, 1, 4, 1, 4, 4, 1, 4};
  float triangle[] = {6, 0, 10, 4, 6, 4};
  float* rings[] = {square};
  const int counts[] = {4};
  std::vector<float> values(10 * 4, 0.0f);
  std::vector<uint8_t> bits(10 * 4 / 8, 0);
  GrdpolStrip strip{10, 10, 2, 4, values.data(), bits.data(), 0, 0};
  BurnPolygonsInImage(1, counts, rings, 5, &strip);
  float* other[] = {triangle};
  const int three[] = {3};
  BurnPolygonsInImage(1, three, other, 2, &strip);
  std::vector<std::pair<int, int>> burnt;
  for (auto [c, r] : Burnt(values, 10)) burnt.emplace_back(c, r + 2);
  // A centre on the right-hand crossing is inside, one on the left-hand
  // crossing outside.
  std::vector<std::pair<int, int>> expected = {{1, 2}, {2, 2}, {3, 2}, {6, 2}, {7, 2}, {8, 2}, {1, 3},
                                               {2, 3}, {3, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}};
  EXPECT_EQ(burnt, expected);
  // One call fills both arrays, so a bit has to be set exactly where a value was burnt.
  for (size_t k = 0; k < values.size(); ++k) EXPECT_EQ((bits[k / 8] >> (7 - k % 8)) & 1, values[k] != 0 ? 1 : 0) << k;
  // Fewer than three vertices burn nothing.
  std::vector<float> before = values;
  const int two[] = {2};
  BurnPolygonsInImage(1, two, rings, 9, &strip);
  EXPECT_EQ(values, before);
}

// The first square has the value 0, so 0 cannot also stand for "no polygon". The background
// becomes -1, which a signed channel can hold, and the NO_DATA_VALUE entry has to say so.
TEST(GrdpolTest, TheBackgroundAvoidsEveryValue) {
  GridFile f(6, 6);
  f.Add({{{0, 0}, {3, 0}, {3, 3}, {0, 3}}}, 0);
  f.Add({{{3, 3}, {6, 3}, {6, 6}, {3, 6}}}, 4);
  GrdpolParams p = f.Params(kSigned);
  GridPolygons(&p);
  const std::vector<float> values = f.Read(kSigned);
  EXPECT_EQ(f.NoData(kSigned), "  -1.000000000000000E+00");
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(values[5 * 6 + 5], 4.0f);
  EXPECT_EQ(values[5], -1.0f);
  EXPECT_EQ(values[5 * 6], -1.0f);
}

TEST(GrdpolTest, ValuesTheChannelCannotHoldWriteNothing) {
  struct Case {
    const char* what;
    std::vector<double> values;
  } cases[] = {
      {"300 into 8 bits", {300}},
      // A background of -1 would read back as class 0 in an 8-bit channel.
      {"0 into 8 bits, background -1", {0, 5}},
  };
  for (const Case& c : cases) {
    GridFile f(6, 6);
    f.Fill(kByte, 7);
    for (double v : c.values) f.Add({{{1, 1}, {4, 1}, {4, 4}, {1, 4}}}, v);
    GrdpolParams p = f.Params(kByte);
    // Created before the call so that it collects what GridPolygons reports.
    Warnings warnings;
    GridPolygons(&p);
    ASSERT_EQ(warnings.seen.size(), 1u) << c.what;
    EXPECT_NE(warnings.seen[0].find("Values being rasterized out of range for raster type"), std::string::npos)
        << warnings.seen[0];
    // The old 7 must remain everywhere, so the range is checked before even the background is
    // written.
    EXPECT_EQ(f.Read(kByte), std::vector<float>(36, 7.0f)) << c.what;
    EXPECT_EQ(f.NoData(kByte), "(none)") << c.what;
  }
}

TEST(GrdpolTest, KeepLeavesPixelsThatHoldAValue) {
  GridFile f(6, 6);
  std::vector<float> start(36, 0.0f);
  // Pixel (2, 2) lies in the middle of the square burnt below. It keeps its 7, while the pixels
  // around it, holding 0, count as empty and take the 3.
  start[2 * 6 + 2] = 7;
  int channel = kByte;
  GDBRealChanIO(f.fp(), 1, 0, 0, 6, 6, start.data(), 6, 6, 1, &channel);
  f.Add({{{1, 1}, {4, 1}, {4, 4}, {1, 4}}}, 3);
  GrdpolParams p = f.Params(kByte);
  p.keep = 1;
  GridPolygons(&p);
  const std::vector<float> values = f.Read(kByte);
  EXPECT_EQ(values[2 * 6 + 2], 7.0f);
  EXPECT_EQ(values[1 * 6 + 1], 3.0f);
  EXPECT_EQ(values[3 * 6 + 3], 3.0f);
  EXPECT_EQ(values[0], 0.0f);
}

// Each of the three shapes ends up under a different count: open, too short, and gridded. A
// skipped shape must not stop the ones after it.
TEST(GrdpolTest, ShortAndOpenRingsAreSkippedAndCounted) {
  GridFile f(8, 8);
  f.Add({{{1, 1}, {4, 1}, {4, 4}}}, 2, false);  // one open ring of three vertices
  f.Add({{{1, 1}, {4, 1}}}, 3);                 // closed, two vertices left
  f.Add({{{4, 4}, {8, 4}, {8, 8}}}, 4);         // a triangle
  GrdpolParams p = f.Params(kReal);
  GrdpolStats stats{};
  GridPolygons(&p, &stats);
  EXPECT_EQ(stats.nonClosedShapes, 1);
  EXPECT_EQ(stats.shortRings, 1);
  EXPECT_EQ(stats.griddedPolygons, 1);
  const std::vector<float> values = f.Read(kReal);
  EXPECT_EQ(values[5 * 8 + 7], 4.0f);
  EXPECT_EQ(values[2 * 8 + 2], 0.0f);
}

TEST(GrdpolTest, PolygonsIntoABitmapInStrips) {
  GridFile f(10, 12);
  f.Add({{{1, 1}, {4, 1}, {4, 9}, {1, 9}}}, 5);
  GrdpolParams p = f.Params(f.bitmap());
  p.bitmap = 1;
  p.memory = 10 * 4 * 5;
  GridPolygons(&p);
  const std::vector<int> bits = f.Bits();
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(bits[r * 10 + c], c >= 1 && c <= 3 && r >= 1 && r <= 8 ? 1 : 0) << c << "," << r;
}

TEST(GrdpolTest, EdgeAndFillGivesEveryAreaTheValueOfItsSeed) {
  const Ring square = {{2, 2}, {7, 2}, {7, 7}, {2, 7}};
  // The last vertex stops at (2, 3.5) instead of going back to (2, 2), and the shape is added
  // open, so the upper part of the left side is missing and the seed's value runs out through it.
  const Ring gap = {{2, 2}, {7, 2}, {7, 7}, {2, 7}, {2, 3.5}};
  auto inside = [](int c, int r) { return c >= 2 && c <= 6 && r >= 2 && r <= 6; };
  struct Case {
    const char* what;
    Ring arc;
    bool closed;
    std::vector<std::pair<std::pair<double, double>, double>> seeds;
    float in, out;
    int gridded, unresolved, tooClose, duplicates;
  } cases[] = {
      {"one seed inside", square, true, {{{4.5, 4.5}, 7}}, 7, 0, 1, 1, 0, 0},
      {"a seed on the arc", square, true, {{{2.0, 4.5}, 7}}, 0, 0, 0, 2, 1, 0},
      {"two seeds, the first line wins", square, true, {{{5.5, 5.5}, 7}, {{3.5, 3.5}, 9}}, 9, 0, 1, 1, 0, 1},
      {"a gap joins inside and out", gap, false, {{{4.5, 4.5}, 7}}, 7, 7, 1, 0, 0, 0},
  };
  // A closed arc makes two areas. With a seed inside, one is gridded and the outside stays
  // unresolved with 0; a seed on the arc counts for neither, so both are unresolved. Of two seeds
  // in one area, the one on the upper line wins: 9 at y = 3.5 beats 7 at y = 5.5, although 7 was
  // added first.
  for (const Case& c : cases) {
    GridFile f(10, 10);
    f.Add({c.arc}, 1, c.closed);
    // Seeds are one-vertex shapes in the same layer as the arc. The arc has the value 1, which
    // must not appear in the result.
    for (auto [at, value] : c.seeds) f.Add({{at}}, value);
    // The second budget, 21 * 4 * 6 = 504 bytes, forces the work into parts, and both the values
    // and the counts must stay the same.
    for (int lines : {1000, 6}) {
      GrdpolParams p = f.Params(kReal);
      p.memory = 21 * 4 * lines;
      GrdpolStats stats{};
      GridEdgeAndFill(&p, &stats);
      const std::vector<float> values = f.Read(kReal);
      for (int r = 0; r < 10; ++r)
        for (int k = 0; k < 10; ++k)
          ASSERT_EQ(values[r * 10 + k], inside(k, r) ? c.in : c.out) << c.what << " " << k << "," << r;
      EXPECT_EQ(stats.griddedPolygons, c.gridded) << c.what;
      EXPECT_EQ(stats.unresolvedPolygons, c.unresolved) << c.what;
      EXPECT_EQ(stats.seedsTooClose, c.tooClose) << c.what;
      EXPECT_EQ(stats.duplicateSeeds, c.duplicates) << c.what;
      EXPECT_EQ(stats.seeds, static_cast<int>(c.seeds.size())) << c.what;
    }
  }
}

TEST(GrdpolTest, EdgeAndFillCentresOnAnArcTakeTheAreaToTheirRight) {
  GridFile f(10, 6);
  // The line runs past the file's top and bottom, so it leaves no gap through which the two sides
  // could join.
  f.Add({{{4.25, -1}, {4.25, 8}}}, 1, false);
  f.Add({{{1.5, 2.5}}}, 3);
  f.Add({{{7.5, 2.5}}}, 5);
  GrdpolParams p = f.Params(kReal);
  GridEdgeAndFill(&p);
  const std::vector<float> values = f.Read(kReal);
  // The first line of centres borrows from the left where the line below
  // is on the arc too.
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 10; ++c)
      EXPECT_EQ(values[r * 10 + c], c < 4 || (c == 4 && r == 0) ? 3.0f : 5.0f) << c << "," << r;
  // Into a bitmap: every pixel of a seeded area is set.
  GrdpolParams b = f.Params(f.bitmap());
  b.bitmap = 1;
  GridEdgeAndFill(&b);
  // All 10 * 6 pixels are set, including column 4 beside the arc, since both areas have a seed.
  EXPECT_EQ(f.Bits(), std::vector<int>(60, 1));
}

// Random polygons, some with holes, vertices a quarter pixel off the
// grid, overlapping in layer order, filled by both and compared pixel by
// pixel with gdal_rasterize's GeoTIFF.
TEST(GrdpolTest, RandomPolygonsEqualGdalRasterize) {
  const int width = 64, height = 48;
  GridFile f(width, height);
  // A fixed seed repeats the same polygons from run to run with the same standard library, so a
  // differing pixel can be looked into.
  std::mt19937 random(20261231);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // Vertices such as 7.9 move to 7.25, so none lies on a line of pixel centres. Quarters are also
  // exact in binary, so the text given to gdal_rasterize carries the same coordinates.
  auto quarter = [](double v) { return std::floor(v) + 0.25; };
  // A crossing exactly on a pixel centre is decided differently by the
  // two rules for a tie; such polygons are drawn again.
  auto tie = [&](const Ring& r) {
    for (size_t i = 0; i < r.size(); ++i) {
      auto [x1, y1] = r[i];
      auto [x2, y2] = r[(i + 1) % r.size()];
      // A level edge crosses no line of centres, and the division below would be by zero.
      if (y1 == y2) continue;
      // This walks the lines of centres that the edge crosses. From (1.25, 0.25) to (3.25, 2.25)
      // the first is y = 0.5, where x is 1.5, a pixel centre, so the ring is rejected.
      for (double yc = std::floor(std::min(y1, y2)) + 0.5; yc < std::max(y1, y2); yc += 1) {
        const double x = x1 + (x2 - x1) * (yc - y1) / (y2 - y1);
        if (std::fabs(x - std::floor(x) - 0.5) < 1e-9) return true;
      }
    }
    return false;
  };
  auto star = [&](double cx, double cy, double radius, int n) {
    Ring r;
    for (int k = 0; k < n; ++k) {
      // Each vertex stays within the first 0.8 of its own slice of the circle, so the angles keep
      // increasing and the ring goes round its centre in order, before the corners are snapped.
      const double a = 2 * M_PI * (k + 0.8 * unit(random)) / n;
      const double d = radius * (0.3 + 0.7 * unit(random));
      r.emplace_back(quarter(cx + d * std::cos(a)), quarter(cy + d * std::sin(a)));
    }
    return r;
  };
  std::ostringstream json;
  json.precision(17);
  json << "{\"type\":\"FeatureCollection\",\"features\":[";
  for (int k = 0; k < 40; ++k) {
    std::vector<Ring> rings;
    // The whole polygon is drawn again until neither its outer ring nor its hole has a tie.
    do {
      const double cx = 4 + unit(random) * (width - 8), cy = 4 + unit(random) * (height - 8);
      const double radius = 3 + unit(random) * 14;
      rings = {star(cx, cy, radius, 3 + static_cast<int>(unit(random) * 9))};
      if (k % 3 == 0) rings.push_back(star(cx, cy, radius / 4, 4));
    } while (tie(rings[0]) || (rings.size() > 1 && tie(rings[1])));
    // Values start at 1, so 0 means background in both images. Where polygons overlap, the later
    // one has to win in both.
    f.Add(rings, k + 1);
    json << (k ? "," : "") << "{\"type\":\"Feature\",\"properties\":{\"V\":" << k + 1
         << "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[";
    for (size_t r = 0; r < rings.size(); ++r) {
      json << (r ? "," : "") << "[";
      Ring closed = rings[r];
      // GeoJSON wants the first position repeated at the end. The y written below is turned over
      // as in Add, so both programs get the same map coordinates.
      closed.push_back(closed.front());
      for (size_t i = 0; i < closed.size(); ++i)
        json << (i ? "," : "") << "[" << closed[i].first << "," << height - closed[i].second << "]";
      json << "]";
    }
    json << "]}}";
  }
  json << "]}";
  const std::string shapes = f.dir().file("shapes.geojson"), tif = f.dir().file("oracle.tif");
  WriteFile(shapes, json.str());
  // The extent 0 0 width height with as many pixels gives cells of one map unit, the same grid as
  // the GridFile, and -init 0 matches the background.
  CommandOutput("gdal_rasterize -q -a V -init 0 -ot Float32 -te 0 0 " + std::to_string(width) + " " +
                std::to_string(height) + " -ts " + std::to_string(width) + " " + std::to_string(height) + " " +
                ShellWord(shapes) + " " + ShellWord(tif));
  const std::string printed = GdalPython(f.dir(), "d = gdal.Open('" + tif +
                                                      "')\n"
                                                      "b = d.GetRasterBand(1).ReadRaster()\n"
                                                      "print(' '.join('%g' % v for v in struct.unpack('%df' % "
                                                      "(len(b) // 4), b)))\n");
  std::istringstream in(printed);
  std::vector<float> oracle;
  for (float v; in >> v;) oracle.push_back(v);
  // If either command failed, the count is wrong, and the start of what was printed goes into the
  // message.
  ASSERT_EQ(oracle.size(), static_cast<size_t>(width * height)) << printed.substr(0, 400);

  GrdpolParams p = f.Params(kReal);
  p.memory = width * 4 * 7;  // strips of seven lines
  GridPolygons(&p);
  const std::vector<float> ours = f.Read(kReal);
  int differing = 0, filled = 0;
  for (int k = 0; k < width * height; ++k) {
    if (ours[k] != 0) ++filled;
    if (ours[k] != oracle[k]) {
      // At most ten pixels are listed, to keep a failure readable; `differing` still counts them
      // all.
      if (++differing <= 10)
        ADD_FAILURE() << "pixel " << k % width << "," << k / width << ": " << ours[k] << " vs " << oracle[k];
    }
  }
  EXPECT_EQ(differing, 0);
  // Two blank images would agree as well, so at least a quarter of the 3072 pixels must be filled.
  EXPECT_GT(filled, width * height / 4);
}

}  // namespace grdpol_test

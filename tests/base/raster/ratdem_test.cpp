// Flow routing over DEMs and direction rasters: flats, ties, pits, masks,
// unit conversions and their metadata, deadlocked pairs, and D8 directions
// and accumulation on elev.tif against an independent numpy D8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/random.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"
#include "base/raster/ratdem.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "testsupport.h"

namespace ratdem_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A DEM of the rows given, in memory, with 10-unit pixels.
void Fill(RATProcessingImage& image, const std::vector<std::vector<double>>& rows) {
  // The outer vector is the line and the inner one the pixel, while SetValue takes the pixel
  // first, so a table in a test reads as the raster lies, north at the top.
  for (size_t l = 0; l < rows.size(); ++l)
    for (size_t p = 0; p < rows[l].size(); ++p) image.SetValue(static_cast<int>(p), static_cast<int>(l), rows[l][p]);
}

// The status of GetValue is dropped. The start value lies outside what these tests expect, so a
// read that left v alone would fail the comparison instead of passing for a real value.
double At(RATProcessingImage& image, int p, int l) {
  double v = -12345;
  image.GetValue(p, l, v);
  return v;
}

// One routing problem ready to run: heights from the rows, a unit of flow on every pixel and a
// constant mask that lets every pixel take part. The rows must be non-empty and equally long,
// since the width is taken from the first one.
struct Flow {
  explicit Flow(const std::vector<std::vector<double>>& rows)
      : w(static_cast<int>(rows[0].size())),
        h(static_cast<int>(rows.size())),
        dem(w, h, 10, 10, RAT_BUFFER_LINES, 8, nullptr, "dem"),
        amounts(4, w, h, 10, 10, RAT_BUFFER_LINES, 8, nullptr, "amounts"),
        cumulative(4, w, h, 10, 10, RAT_BUFFER_LINES, 8, nullptr, "cumulative"),
        mask(w, h, 10, 10, 1.0, nullptr, "mask") {
    Fill(dem, rows);
    // Both rasters start at 1 because SumRaster moves what is in amounts and adds what arrives to
    // cumulative. A pixel that nothing reaches thus ends with cumulative 1, its own unit.
    amounts.FillTheImage(1);
    cumulative.FillTheImage(1);
  }
  // Members are initialised in the order they are declared, so w and h have to stay above the
  // images whose constructors use them.
  int w, h;
  RATDEM dem;
  RATNeighbor amounts, cumulative;
  RATNeighbor mask;
};

}  // namespace

TEST(RATDEMTest, FlatsTiesAndPits) {
  {
    Flow flat({{4, 4, 4}, {4, 4, 4}, {4, 4, 4}});
    EXPECT_EQ(RAT_SUM_OK, flat.dem.SumRaster(flat.amounts, flat.cumulative, flat.mask));
    // No pixel is higher than a neighbour, so nothing may move. The visits expected next are 2
    // windows of 2 lines of 3 pixels: 2 x 2 x 3 = 12.
    EXPECT_EQ(0.0, flat.dem.transfers);
    // One upward pass only: windows of lines 1-2 and 0-1, swept once each.
    EXPECT_EQ(12.0, flat.dem.visits);
    for (int l = 0; l < 3; ++l)
      for (int p = 0; p < 3; ++p) EXPECT_EQ(1.0, At(flat.cumulative, p, l));
  }
  {
    // East and south of the centre are equally low: east, the lower
    // direction number, takes the centre's amount (its own and the
    // northwest corner's); the southeast corner's goes north, not west.
    Flow tie({{9, 9, 9}, {9, 5, 1}, {9, 1, 9}});
    EXPECT_EQ(RAT_SUM_OK, tie.dem.SumRaster(tie.amounts, tie.cumulative, tie.mask));
    // The six units are its own, one each from the north, the northwest and the southeast corner's
    // step north, and two from the centre. The three at (1, 2) are its own and those of the two
    // lower pixels on the west edge.
    EXPECT_EQ(6.0, At(tie.cumulative, 2, 1));
    EXPECT_EQ(3.0, At(tie.cumulative, 1, 2));
  }
  {
    // All eight neighbours of the 2 drain into it. The 7 in the corner sees three equal 5s and
    // picks north, the lowest direction number, so its unit ends at (3, 1), which has no lower
    // neighbour to pass it on to.
    Flow pit({{5, 5, 5, 5}, {5, 2, 5, 5}, {5, 5, 5, 7}});
    EXPECT_EQ(RAT_SUM_OK, pit.dem.SumRaster(pit.amounts, pit.cumulative, pit.mask));
    EXPECT_EQ(9.0, At(pit.amounts, 1, 1)) << "the pit keeps its own and its neighbours' amounts";
    EXPECT_EQ(2.0, At(pit.amounts, 3, 1)) << "a flat takes the high corner's";
    EXPECT_EQ(0.0, At(pit.amounts, 3, 2));
    int count = 0;
    // The return value reports success and count the pixels raised. The pit goes from 2 to 5, the
    // height shared by its eight neighbours.
    EXPECT_EQ(1, pit.dem.FillSinglePixelPotholes(count, pit.mask));
    EXPECT_EQ(1, count);
    EXPECT_EQ(5.0, At(pit.dem, 1, 1));
  }
  {
    Flow pit({{5, 5, 5}, {5, 2, 5}, {5, 5, 5}});
    RATDirection directions(3, 3, 10, 10, RAT_NEIGHBOR, RAT_BUFFER_LINES, 4, nullptr, "directions");
    // Every pixel but the pit drains into it; the pit itself has nowhere
    // to go.
    EXPECT_EQ(1, pit.dem.CreateFlowDirectionRaster(directions, pit.mask));
    // The 1 returned above is the number of pixels without an outlet, not a success flag; the
    // elev.tif test compares the same return value with a larger count. Such a pixel is stored as
    // 8, one past the directions 0 to 7.
    EXPECT_EQ(8.0, At(directions, 1, 1));
    // Directions count clockwise from north in steps of 45 degrees, so southeast is 3 and west,
    // the way from (2, 1) to the pit, is 6.
    EXPECT_EQ(3.0, At(directions, 0, 0)) << "northwest corner drains southeast";
    EXPECT_EQ(6.0, At(directions, 2, 1));
  }
}

// What counts as inside depends on the mask's no-data value: without one, or with 0, a 1 is
// inside; with 255 a 0 is inside and a 1 is outside. The second half checks that only masked flat
// pixels are raised.
TEST(RATDEMTest, MaskValuesAndTheFlatFix) {
  struct Case {
    int hasNoData;
    double noData, inside;
  } cases[] = {{0, 0, 1}, {1, 0, 1}, {1, 255, 0}};
  for (const auto& c : cases) {
    Flow run({{3, 2, 1}});
    RATNeighbor mask(1, 3, 1, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "mask");
    if (c.hasNoData) mask.SetNoDataValue(c.noData);
    mask.FillTheImage(c.inside);
    EXPECT_EQ(RAT_SUM_OK, run.dem.SumRaster(run.amounts, run.cumulative, mask));
    // On the slope 3, 2, 1 the units run east and pile up: 1, then 2, then 3 in the last pixel.
    EXPECT_EQ(3.0, At(run.cumulative, 2, 0)) << c.noData;
    // The other value of the pair 0 and 1 puts the whole line outside, so the same slope must move
    // nothing. A fresh Flow is needed because the first run has already shifted the amounts.
    mask.FillTheImage(1 - c.inside);
    Flow outside({{3, 2, 1}});
    outside.dem.SumRaster(outside.amounts, outside.cumulative, mask);
    EXPECT_EQ(0.0, outside.dem.transfers) << c.noData;
  }

  Flow flat({{6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}});
  int count = 0;
  RATProcessingImage only(1, 5, 5, 10, 10, RAT_BUFFER_LINES, -1, nullptr, "centre only");
  // An image in memory starts at 0, so this single 1 leaves the other 24 pixels outside the mask.
  only.SetValue(2, 2, 1);
  EXPECT_EQ(1, flat.dem.EliminateFlatAreas(count, only));
  EXPECT_EQ(1, count);
  // The centre is raised by one part in ten thousand, to about 6.0006, just enough to give it a
  // way down. The factor is a float and the comparison allows for float rounding.
  EXPECT_FLOAT_EQ(6 * 1.0001f, At(flat.dem, 2, 2));
  EXPECT_EQ(6.0, At(flat.dem, 1, 1));
  // The 5 lies directly east of the centre, so the centre already has an outlet. The count left at
  // 1 by the call before must come back as 0.
  Flow slope({{6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 5, 6}, {6, 6, 6, 6, 6}, {6, 6, 6, 6, 6}});
  EXPECT_EQ(1, slope.dem.EliminateFlatAreas(count, only));
  EXPECT_EQ(0, count) << "a pixel with a lower neighbour is left alone";
}

TEST(RATDEMTest, BumpingAndTracedLines) {
  // Random bumping draws directions 0 to 6: an amount one step from the
  // centre never lands northwest of it, and next to the border it may
  // leave the image. (An amount moved to a pixel the scan has still to
  // reach is bumped again there, so only the earlier places are counted.)
  IMPInitRandom(275);
  // Index i stands for pixel i % 3 of line i / 3: 0 is northwest, 1 north, 2 northeast, 3 west and
  // 4 the centre.
  std::vector<int> landed(9, 0);
  int lost = 0;
  for (int run = 0; run < 200; ++run) {
    Flow flat({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    // Flow fills amounts with 1, so it is cleared first; one single unit can then be followed to
    // the place where it ends.
    flat.amounts.FillTheImage(0);
    flat.amounts.SetValue(1, 1, 1);
    int count = 0;
    ASSERT_EQ(1, flat.dem.RandomlyBumpDeadlockedPixels(flat.amounts, flat.mask, 1, count));
    // The count may exceed 1, since a unit moved to a pixel further along the scan is bumped again
    // when the scan gets there.
    EXPECT_GE(count, 1);
    for (int i = 0; i < 9; ++i) landed[static_cast<size_t>(i)] += At(flat.amounts, i % 3, i / 3) == 1;
    flat.amounts.FillTheImage(0);
    // From the west edge a draw of southwest or west carries the unit off the raster, after which
    // the amounts add up to 0.
    flat.amounts.SetValue(0, 1, 1);
    flat.dem.RandomlyBumpDeadlockedPixels(flat.amounts, flat.mask, 3, count);
    double total = 0;
    for (int i = 0; i < 9; ++i) total += At(flat.amounts, i % 3, i / 3);
    lost += total == 0;
  }
  EXPECT_EQ(0, landed[0]) << "northwest";
  // West, index 3, needs direction 6, the highest one drawn, so this also shows that the upper end
  // of the range is reached.
  for (int i : {1, 2, 3}) EXPECT_GT(landed[static_cast<size_t>(i)], 0) << i;
  EXPECT_GT(lost, 0);

  // Cells at or above the threshold joined into lines through their
  // centres, in the layer's map units.
  IDBRegister();
  TempDir dir;
  FILE* fp = IDBCreate(dir.file("lines.zyq").c_str(), 5, 4, 0, 0, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t proj{};
  // The upper left corner is at (100, 40) with pixels of 10, so the centre of pixel p, line l is
  // at x = 100 + 10(p + 0.5), y = 40 - 10(l + 0.5).
  Geosys2ProjInfo2(&proj, "METRE", 100, 40, 10, -10, 0, 0);
  GDBProjectionIO(fp, 1, &proj);
  std::vector<float> cells = {0, 0, 0, 0, 0, 0, 5, 6, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const int channel = 1;
  GDBRealChanIO(fp, 1, 0, 0, 5, 4, cells.data(), 5, 4, 1, &channel);
  GDBLayer_t* layer = GDBCreateLayer(fp, "Traced", "", nullptr);
  GDBSetProjectionInfo(layer, &proj);
  {
    // The raster has its own scope so that it is destroyed before GDBClose takes away the file it
    // works on.
    RATNeighbor raster(fp, 1, 0, RAT_BUFFER_LINES, 4, nullptr, "raster");
    EXPECT_EQ(1, raster.CreateVectors(layer, 5));
  }
  const int id = GDBGetFirst(layer);
  ASSERT_GE(id, 0);
  EXPECT_EQ(-1, GDBGetNext(layer, id)) << "one joined line";
  const GDBShape* shape = GDBGetShapeRef(layer, id);
  ASSERT_EQ(3, shape->nVertices);
  // The line may be traced from either end, so the x values are sorted before they are compared; y
  // is the same for all three vertices.
  std::vector<double> xs;
  for (int k = 0; k < 3; ++k) {
    xs.push_back(shape->pasVertices[k].x);
    EXPECT_DOUBLE_EQ(25, shape->pasVertices[k].y);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ((std::vector<double>{115, 125, 135}), xs);
  GDBClose(fp);
}

TEST(RATDirectionTest, UnitsConversionsAndMetadata) {
  IDBRegister();
  TempDir dir;
  const std::string path = dir.file("dir.zyq");
  FILE* fp = IDBCreate(path.c_str(), 4, 3, 0, 0, 0, 1, "BAND");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t proj{};
  Geosys2ProjInfo2(&proj, "METRE", 0, 30, 10, -10, 0, 0);
  GDBProjectionIO(fp, 1, &proj);
  // The unit recorded in the file wins over the RAT_DEGREES passed to the constructor, and its
  // letter case does not matter.
  GDBSetMetaDataEntry(fp, 2, 1, "UNITS", "rAdIaNs");
  {
    RATDirection radians(fp, 1, RAT_DEGREES, RAT_BUFFER_LINES, nullptr, "radians");
    EXPECT_EQ(RAT_RADIANS, radians.Unit());
    radians.SetDeg(1, 1, 90);
    EXPECT_FLOAT_EQ(kPi / 2, At(radians, 1, 1));
  }
  // The image is gone but the file is still open: its entry has been rewritten in the standard
  // spelling and the raster type recorded beside it.
  EXPECT_STREQ("Radians", GDBFetchMetaDataEntry(fp, 2, 1, "UNITS"));
  EXPECT_STREQ("Direction", GDBFetchMetaDataEntry(fp, 2, 1, "RASTER_TYPE"));
  GDBClose(fp);

  RATDirection degrees(3, 3, 10, 10, RAT_DEGREES, RAT_BUFFER_LINES, nullptr, "degrees");
  EXPECT_EQ(PIE_NO_ERROR, degrees.SetDeg(0, 0, -90));
  EXPECT_EQ(270.0, At(degrees, 0, 0));
  int d = -1;
  uint8_t mask = 0;
  // The stored 270 degrees is converted on each read: direction 6 as a number, and 32 as a mask,
  // where direction n from 1 to 7 is the bit 1 << (n - 1) and north is 128.
  degrees.GetNeigh(0, 0, d);
  degrees.GetBitMaskedNeigh(0, 0, mask);
  EXPECT_EQ(RAT_WEST, d);
  EXPECT_EQ(32, mask);
  degrees.FigureOutAppropriateNoDataValue();
  // 361 lies beyond the full circle, so it cannot be mistaken for a direction in degrees.
  EXPECT_EQ(361.0, degrees.GetNoDataValue());
  degrees.SetNoDataValue(-5);
  degrees.FigureOutAppropriateNoDataValue();
  EXPECT_EQ(-5.0, degrees.GetNoDataValue()) << "an existing value stays";

  RATDirection neighbours(3, 3, 10, 10, RAT_NEIGHBOR, RAT_BUFFER_LINES, nullptr, "neighbours");
  neighbours.SetRads(1, 1, kPi / 4 + 0.01);
  EXPECT_EQ(1.0, At(neighbours, 1, 1));
  // Numbers outside 0..8 have no angle: refused, never looked up.
  neighbours.SetValue(2, 2, 12);
  // Starting from -1 shows that GetRads sets the angle to 0 even when it refuses the pixel.
  double angle = -1;
  EXPECT_NE(PIE_NO_ERROR, neighbours.GetRads(2, 2, angle));
  EXPECT_EQ(0.0, angle);
  EXPECT_NE(PIE_NO_ERROR, neighbours.GetNeigh(2, 2, d));
  neighbours.SetValue(2, 2, -3);
  EXPECT_NE(PIE_NO_ERROR, neighbours.GetNeigh(2, 2, d));

  RATDirection bits(3, 3, 10, 10, RAT_BITMASKED, RAT_BUFFER_LINES, nullptr, "bits");
  bits.SetNeigh(0, 1, RAT_SOUTH);
  EXPECT_EQ(8.0, At(bits, 0, 1));
  // 3 has two bits set, so it names no single direction.
  bits.SetValue(0, 2, 3);
  bits.GetDeg(0, 2, angle);
  EXPECT_EQ(0.0, angle) << "a byte that is no mask reads as north";
}

TEST(RATDirectionTest, DeadlockedPairsAndBlockedFlow) {
  for (int method : {1, 0}) {
    // Two pixels in the middle of a 4 x 3 raster point at each other.
    RATDirection directions(4, 3, 10, 10, RAT_NEIGHBOR, RAT_BUFFER_LINES, 5, nullptr, "pair");
    // An 8 that is also the no-data value keeps every pixel but the pair out of the flow, so
    // whatever moves comes from the deadlock.
    directions.FillTheImage(8);
    directions.SetNoDataValue(8);
    directions.SetNeigh(1, 1, RAT_EAST);
    directions.SetNeigh(2, 1, RAT_WEST);
    directions.eSumImageDeadLockMethod = method;
    RATNeighbor amounts(4, 4, 3, 10, 10, RAT_BUFFER_LINES, 5, nullptr, "amounts");
    RATNeighbor cumulative(4, 4, 3, 10, 10, RAT_BUFFER_LINES, 5, nullptr, "cumulative");
    RATNeighbor mask(4, 3, 10, 10, 1.0, nullptr, "mask");
    amounts.SetValue(1, 1, 1);
    amounts.SetValue(2, 1, 1);
    EXPECT_EQ(RAT_SUM_OK, directions.SumRaster(amounts, cumulative, mask)) << method;
    double total = 0;
    for (int l = 0; l < 3; ++l)
      for (int p = 0; p < 4; ++p) total += At(amounts, p, l);
    EXPECT_EQ(2.0, total) << "nothing lost, method " << method;
    EXPECT_GT(directions.transfers, 0) << method;
    if (method == 1) {
      // One of the two was turned by 45 degrees.
      const double a = At(directions, 1, 1), b = At(directions, 2, 1);
      // The != between the two conditions is an exclusive or: either the east pointer went from 2
      // to 1 or 3, or the west pointer from 6 to 5 or 7, but not both.
      EXPECT_TRUE((a == 1 || a == 3) != (b == 5 || b == 7)) << a << " " << b;
    } else {
      // With method 0 one pixel of the pair becomes an end, 8, and the other drains into it, so
      // both units gather in one place.
      EXPECT_EQ(1.0, directions.deadlocksRepaired);
      EXPECT_TRUE(At(directions, 1, 1) == 8 || At(directions, 2, 1) == 8);
      EXPECT_TRUE(At(amounts, 1, 1) == 2 || At(amounts, 2, 1) == 2);
    }
  }
}

namespace {

bool HaveGdalNumpy() {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy, osgeo.gdal' 2>/dev/null", &status);
  return status == 0;
}

// The bytes are taken as 32-bit floats in the byte order of the machine, and a tail shorter than
// four bytes is dropped. The empty case is skipped because data() may then be null, which memcpy
// does not accept even for size 0.
std::vector<float> Floats(const std::string& bytes) {
  std::vector<float> v(bytes.size() / 4);
  if (!v.empty()) std::memcpy(v.data(), bytes.data(), v.size() * 4);
  return v;
}

}  // namespace

// The numpy D8 takes the lowest neighbour inside the mask, the first of
// equal ones; elev.tif's whole-metre heights give many equal neighbours.
TEST(RATDEMTest, D8OnElevTifEqualsNumpy) {
  const std::string tif = ZYQ_TERRA_DIR "/elev.tif";
  if (!HaveGdalNumpy()) GTEST_SKIP() << "numpy and python3-gdal are not installed";
  if (ReadFile(tif).empty()) GTEST_SKIP() << tif << " was not fetched (tools/install-deps.sh test)";
  TempDir dir;
  // The script is looked for in the directory of this source file, so the test does not depend on
  // the directory it is run from.
  const std::string oracle = std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/d8_oracle.py";
  // The script prints the size it found. It must match the constants w and h below, which every
  // later buffer relies on.
  ASSERT_EQ("95 90\n", CommandOutput("/usr/bin/python3 " + ShellWord(oracle) + " " + ShellWord(tif) + " " +
                                     ShellWord(dir.path())));
  const int w = 95, h = 90;
  const std::string maskBytes = ReadFile(dir.file("mask.u8"));
  const std::vector<float> dem = Floats(ReadFile(dir.file("dem.f32")));
  const std::vector<float> directions = Floats(ReadFile(dir.file("directions.f32")));
  const std::vector<float> accumulation = Floats(ReadFile(dir.file("accumulation.f32")));
  // The channel write below takes w * h values from this vector, so its length is asserted before
  // it is used.
  ASSERT_EQ(static_cast<size_t>(w * h), dem.size());

  IDBRegister();
  const std::string path = dir.file("flow.zyq");
  FILE* fp = IDBCreate(path.c_str(), w, h, 1, 0, 0, 3, "BAND");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ProjInfo_t proj{};
  Geosys2ProjInfo2(&proj, "METRE", 0, h * 30.0, 30, -30, 0, 0);
  GDBProjectionIO(fp, 1, &proj);
  const int maskChannel = 1, demChannel = 2, sumChannel = 3, directionChannel = 4;
  // The same call reads and writes and therefore takes a pointer to non-const data; with the flag
  // 1 it writes to the file, which is why the const_cast is acceptable here.
  GDBByteChanIO(fp, 1, 0, 0, w, h, reinterpret_cast<uint8_t*>(const_cast<char*>(maskBytes.data())), w, h, 1,
                &maskChannel);
  GDBRealChanIO(fp, 1, 0, 0, w, h, const_cast<float*>(dem.data()), w, h, 1, &demChannel);
  {
    RATDEM elevations(fp, demChannel, RAT_BUFFER_LINES, 20, nullptr, "dem");
    RATNeighbor mask(fp, maskChannel, 0, RAT_BUFFER_LINES, 20, nullptr, "mask");
    RATNeighbor amounts(4, w, h, 30, 30, RAT_BUFFER_LINES, 20, nullptr, "amounts");
    // The sums and directions are images on channels of the file so that they can be read back
    // afterwards, while the amounts are only working storage in memory.
    RATNeighbor cumulative(fp, sumChannel, 0, RAT_BUFFER_LINES, 20, nullptr, "cumulative");
    RATDirection flow(fp, directionChannel, RAT_NEIGHBOR, RAT_BUFFER_LINES, 20, nullptr, "directions");
    amounts.FillTheImage(1);
    ASSERT_EQ(1, cumulative.CopyValues(amounts));
    EXPECT_EQ(RAT_SUM_OK, elevations.SumRaster(amounts, cumulative, mask));
    // The script marks a pixel without an outlet as 8, and CreateFlowDirectionRaster must return
    // exactly that many.
    int ends = 0;
    for (float d : directions) ends += d == 8;
    EXPECT_EQ(ends, elevations.CreateFlowDirectionRaster(flow, mask));
  }
  // The images went out of scope above, which writes their buffered blocks to the file; reading
  // the channels any earlier could miss them.
  std::vector<float> sums(static_cast<size_t>(w) * h), dirs(static_cast<size_t>(w) * h);
  GDBRealChanIO(fp, 0, 0, 0, w, h, sums.data(), w, h, 1, &sumChannel);
  GDBRealChanIO(fp, 0, 0, 0, w, h, dirs.data(), w, h, 1, &directionChannel);
  GDBClose(fp);
  int inside = 0;
  for (size_t i = 0; i < sums.size(); ++i) {
    // Exact comparison is sound: a sum is a whole number of at most 95 x 90 = 8550, which a float
    // holds exactly.
    ASSERT_EQ(accumulation[i], sums[i]) << "pixel " << i % w << ", line " << i / w;
    // Negative directions in the script's output mark pixels outside the mask, where only the
    // accumulation is compared.
    if (directions[i] >= 0) {
      ++inside;
      ASSERT_EQ(directions[i], dirs[i]) << "pixel " << i % w << ", line " << i / w;
    }
  }
  // Guards against a mask so small that the loop would compare hardly any directions.
  EXPECT_GT(inside, 4000);
}

}  // namespace ratdem_test

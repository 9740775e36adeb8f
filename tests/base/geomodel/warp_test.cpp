// The warp engine with nearest-neighbour resampling on small native files:
// what is copied, what is left alone, cutline and blend band, no-data
// merging, the cache-nearest member, bad modes, bitmaps, a source in
// memory, metadata, progress and the restart after thrashing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdbfrmts/cml/cml.h"
#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "warp_testutil.h"

namespace warp_test {

namespace {

using warptest::Image;
using warptest::Request;

// Values run from 1 to 251, so they fit an 8-bit channel and never equal 0. Pattern(3, 2, 1) is 21
// + 26 + 50 + 1 = 98.
float Pattern(int x, int y, int c) { return static_cast<float>((x * 7 + y * 13 + c * 50) % 251 + 1); }

// A transform takes a position in the output and gives the one to read in the source, so a
// negative offset moves the picture to the right. The data must point to two doubles, the x and y
// offsets.
void Shift(void* data, double x, double y, double* u, double* v) {
  const double* d = static_cast<const double*>(data);
  *u = x + d[0];
  *v = y + d[1];
}
// Sends each output pixel to a place far outside the source.
void Nowhere(void*, double, double, double* u, double* v) { *u = *v = -5000.0; }
// Output column x comes from source line x, output line y from source
// column y: a quarter turn (mirrored) that walks down the source lines.
void Transpose(void*, double x, double y, double* u, double* v) {
  *u = y;
  *v = x;
}

// The callback receives only the fraction and no user pointer, so the reports have to be kept in a
// global. A test that reads them must clear it first.
std::vector<double> gProgress;
void KeepProgress(double f) { gProgress.push_back(f); }

TEST(WarpImage, IdentityCopiesAndLeavesTheRestAlone) {
  Image src(8, 6, 3), dst(12, 10, 3);
  src.Fill(Pattern);
  dst.Fill([](int, int, int) { return 9.0f; });
  Request r(src, dst, 3);
  // These three are the defaults set by InitWarpOptions, which the other tests here rely on where
  // they don't set a member themselves.
  EXPECT_EQ(r.o.resampling, 1);
  EXPECT_EQ(r.o.stripMegabytes, 5);
  EXPECT_EQ(r.o.transform, IdentityTransform);
  gProgress.clear();
  r.o.stripProgress = KeepProgress;
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  // The source covers only the first 8 columns and 6 lines of the output; beyond them the 9
  // written beforehand must survive.
  const std::vector<float> out = dst.Get();
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(out[(y * 12 + x) * 3 + c], x < 8 && y < 6 ? Pattern(x, y, c) : 9.0f) << x << "," << y;
  ASSERT_EQ(gProgress.size(), 10u);
  // The last fraction is 13/12, about 1.083, so a callback must not take 1 as the upper limit.
  EXPECT_DOUBLE_EQ(gProgress.back(), 1.0 + 1.0 / 12);
}

TEST(WarpImage, ATransformThatMapsNothingChangesNothing) {
  Image src(8, 8, 1), dst(50, 45, 1);
  src.Fill(Pattern);
  dst.Fill([](int x, int y, int) { return static_cast<float>(x + y); });
  Request r(src, dst, 1);
  r.o.transform = Nowhere;
  int window[4], span = -1;
  WarpBounds(&r.o, window, &span);
  // Although no pixel maps into the source, the window is still the whole output; it is the span
  // of 0 that tells there is nothing to read.
  EXPECT_EQ(std::vector<int>(window, window + 4), std::vector<int>({0, 0, 50, 45}));
  EXPECT_EQ(span, 0);
  // A warp that changes nothing still counts as a success.
  EXPECT_EQ(WarpImage(&r.o), 1);
  EXPECT_EQ(dst.At(10, 20), 30.0f);
  EXPECT_EQ(dst.At(49, 44), 93.0f);
}

TEST(WarpImage, CutlineAndBlendBand) {
  // The left side of the cutline runs through the centres of column 5.
  const std::vector<double> cut = {5.5, 2, 30, 2, 30, 18, 5.5, 18, 5.5, 2};
  struct Case {
    double width;
    std::vector<float> row;  // columns 2 .. 9 of line 10
  } cases[] = {{0, {100, 100, 100, 100, 200, 200, 200, 200}}, {2, {100, 100, 125, 150, 175, 200, 200, 200}}};
  // With width 0 the centre of column 5, lying on the line, stays outside. With width 2 the
  // source's share grows from 0 to 1 between 2 pixels outside and 2 inside: column 4 is 1 outside
  // and gets 1/4, giving 125, column 5 gets 1/2 and column 6 gets 3/4.
  for (const auto& c : cases) {
    Image src(20, 20, 1), dst(20, 20, 1);
    src.Fill([](int, int, int) { return 200.0f; });
    dst.Fill([](int, int, int) { return 100.0f; });
    Request r(src, dst, 1);
    r.o.cutline = cut.data();
    // Counts points, not doubles; the ring repeats its first point at the end, so four corners
    // make five.
    r.o.cutlineCount = 5;
    r.o.featherWidth = c.width;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    std::vector<float> row;
    for (int x = 2; x <= 9; ++x) row.push_back(dst.At(x, 10));
    EXPECT_EQ(row, c.row) << "blend width " << c.width;
  }
}

TEST(WarpImage, NoDataMerging) {
  struct Case {
    double noData;
    float missing;
  } cases[] = {{0.0, 0.0f}, {-1.0, 255.0f}};
  // A missing source pixel leaves the output alone, and a valid one replaces it whether or not the
  // output held data. In an 8-bit channel a no-data value of -1 is matched by 255.
  for (const auto& c : cases) {
    Image src(4, 1, 1), dst(4, 1, 1);
    src.Put({c.missing, 30, c.missing, 40});
    dst.Put({7, c.missing, c.missing, 8});
    Request r(src, dst, 1);
    r.o.noDataValue = c.noData;
    // The switch is a pointer, here into the same options, so the request must stay in place until
    // the warp has run.
    r.o.noDataEnabled = &r.o.noDataValue;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    EXPECT_EQ(dst.Get(), std::vector<float>({7, 30, c.missing, 40})) << c.noData;
  }
}

TEST(WarpImage, CacheNearestTakesWholePixels) {
  struct Case {
    int mode;
    std::vector<float> out;
  } cases[] = {{6, {0, 0, 5, 7, 7, 7}}, {1, {7, 7, 5, 7, 7, 7}}};
  // The first source pixel is (0, 0, 5). Mode 6 takes it whole because one channel holds data,
  // zeros included; mode 1 decides channel by channel and takes only the 5. The second pixel is 0
  // throughout and is skipped by both.
  for (const auto& c : cases) {
    Image src(2, 1, 3), dst(2, 1, 3);
    src.Put({0, 0, 5, 0, 0, 0});
    dst.Put({7, 7, 7, 7, 7, 7});
    Request r(src, dst, 3);
    r.o.resampling = c.mode;
    r.o.noDataEnabled = &r.o.noDataValue;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    EXPECT_EQ(dst.Get(), c.out) << "mode " << c.mode;
  }
}

TEST(WarpImage, IllegalModesAreError11) {
  Image src(4, 4, 1), dst(4, 4, 1);
  // The two values lie on either side of the modes 1, 3 and 6 used in this file.
  for (int mode : {0, 7}) {
    Request r(src, dst, 1);
    r.o.resampling = mode;
    Warnings shown;
    EXPECT_EQ(WarpImage(&r.o), 0);
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_NE(std::string(IMPErrString()).find("Illegal Resample Mode passed to WarpImage():" + std::to_string(mode)),
              std::string::npos);
  }
}

TEST(WarpImage, BitmapsGoByNearestNeighbour) {
  Image src(16, 4, 1), dst(16, 4, 1);
  const int s = IDBSegCreate(src.fp(), "MASK", "", 101, 0);
  const int d = IDBSegCreate(dst.fp(), "MASK", "", 101, 0);
  // Sixteen columns pack into two bytes a line, so four lines take eight bytes.
  std::vector<uint8_t> bits = {0xF0, 0x0F, 0xAA, 0x55, 0x81, 0x18, 0xFF, 0x00};
  GDBBitmapIO(src.fp(), 1, s, 0, 0, 16, 4, bits.data(), 16, 4);
  Request r(src, dst, 1);
  const int32_t in = s, out = d;
  // For bitmaps the channel lists hold segment numbers, and the flags below say so for each side.
  r.o.inputChannels = &in;
  r.o.outputChannels = &out;
  r.o.bitChannelInput = r.o.bitmapOutput = 1;
  // Asks for another mode on purpose: the warp must warn once and still go ahead with nearest
  // neighbour.
  r.o.resampling = 3;
  const double by[2] = {-4.0, 0.0};  // four columns to the right
  r.o.transform = Shift;
  // The options take a pointer to non-const data, but Shift only reads it.
  r.o.transformData = const_cast<double*>(by);
  Warnings shown;
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  ASSERT_EQ(shown.seen.size(), 1u);
  EXPECT_NE(shown.seen[0].find("only nearest neighbor resampling is supported"), std::string::npos);
  std::vector<uint8_t> back(8, 0);
  GDBBitmapIO(dst.fp(), 0, d, 0, 0, 16, 4, back.data(), 16, 4);
  // Each line moves right by four bits, the leftmost pixel being the highest bit: F0 0F becomes 0F
  // 00. The last four columns fall off the edge, and the first four have no source and stay 0.
  EXPECT_EQ(back, std::vector<uint8_t>({0x0F, 0x00, 0x0A, 0xA5, 0x08, 0x11, 0x0F, 0xF0}));
  // Into an 8-bit channel the bitmap arrives as 0 and 255.
  ASSERT_GT(s, 1);  // a segment number beyond the file's one channel
  // Only the output side changes; the input is still read as the bitmap segment.
  r.o.bitmapOutput = 0;
  r.o.resampling = 1;
  const int32_t channel = 1;
  r.o.outputChannels = &channel;
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  std::vector<float> line;
  for (int x = 0; x < 16; ++x) line.push_back(dst.At(x, 0));
  // Source columns 0 to 3 of the first line are set and land in 4 to 7. Columns 12 to 15 are set
  // too but would land beyond the width.
  EXPECT_EQ(line, std::vector<float>({0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WarpImage, ASourceInMemoryIsUsedInPlace) {
  CMLRegister();
  FILE* mem = CMLCreate("warp-source", 6, 5, 2, 1, "");
  ASSERT_NE(mem, nullptr);
  std::vector<uint8_t> pixels(60);
  // The largest value is 59 * 3 + 1 = 178, so nothing wraps in a byte.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 3 + 1);
  const int both[2] = {1, 2};
  GDBByteChanIO(mem, 1, 0, 0, 6, 5, pixels.data(), 6, 5, 2, both);
  Image dst(6, 5, 2);
  Request r(dst, dst, 2);
  // The request is first built from dst to itself just to get its channel lists; the real source
  // replaces the input here.
  r.o.inputFile = mem;
  TraceCapture trace(1);
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  // The pixels would be the same with a cache, so only the trace can tell which way the source was
  // read.
  EXPECT_NE(trace.text().find(" <Using Cache Attachment to Memory Image> "), std::string::npos);
  EXPECT_EQ(trace.text().find("cache_size="), std::string::npos);
  const std::vector<float> out = dst.Get();
  EXPECT_EQ(std::vector<float>(pixels.begin(), pixels.end()), out);
  // The request only borrows its files, so the test closes this one itself.
  GDBClose(mem);
}

TEST(WarpImage, TransferLayersCopiesMetadata) {
  Image src(4, 4, 1), dst(4, 4, 1);
  GDBSetMetaDataEntry(src.fp(), 1, 0, "SENSOR", "TM");
  GDBSetMetaDataEntry(src.fp(), 2, 1, "UNITS", "DN");
  Request r(src, dst, 1);
  // Both entries, stored under different kinds and numbers, have to arrive through this one
  // switch.
  r.o.transferLayers = 1;
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  const char* sensor = GDBFetchMetaDataEntry(dst.fp(), 1, 0, "SENSOR");
  const char* units = GDBFetchMetaDataEntry(dst.fp(), 2, 1, "UNITS");
  EXPECT_STREQ(sensor ? sensor : "", "TM");
  EXPECT_STREQ(units ? units : "", "DN");
}

// A ten-line cache for a quarter turn thrashes; the strip narrows and the
// result is that of a cache holding every line, blend band included.
TEST(WarpImage, ThrashingRestartsWithANarrowerStrip) {
  const std::vector<double> cut = {4, 1, 60, 1, 60, 11, 4, 11, 4, 1};
  // The negative width stands for a run without a cutline; 3 runs with the cutline and a blend
  // band.
  for (double blend : {-1.0, 3.0}) {
    Image src(12, 64, 2);
    src.Fill(Pattern);
    std::vector<float> outputs[2];
    std::vector<std::string> warnings[2];
    for (int small = 0; small < 2; ++small) {
      Image dst(64, 12, 2);
      // The background varies by column, so a pixel blended twice or left out after the restart
      // would show in the comparison.
      dst.Fill([](int x, int, int) { return static_cast<float>(x); });
      Request r(src, dst, 2);
      r.o.transform = Transpose;
      if (blend >= 0) {
        r.o.cutline = cut.data();
        r.o.cutlineCount = 5;
        r.o.featherWidth = blend;
      }
      // Room for 10 lines of 12 pixels in 2 one-byte channels, 240 bytes. An output line crosses
      // all 64 source lines, so the cache can't hold what a full-width strip needs.
      if (small) r.o.cacheSize = 10 * 12 * 2;
      Warnings shown;
      ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
      outputs[small] = dst.Get();
      warnings[small] = shown.seen;
    }
    EXPECT_TRUE(warnings[0].empty());
    ASSERT_FALSE(warnings[1].empty());
    EXPECT_NE(warnings[1][0].find("Thrashing detected.  Restarting with a smaller strip size."), std::string::npos);
    EXPECT_EQ(outputs[0], outputs[1]) << "blend " << blend;
    EXPECT_EQ(outputs[0][(5 * 64 + 30) * 2], Pattern(5, 30, 0));
  }
}

}  // namespace

}  // namespace warp_test

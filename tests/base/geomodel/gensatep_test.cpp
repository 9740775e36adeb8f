// The epipolar pair generator on a synthetic stereo pair: conjugate
// targets on the same output line, the reduced pair's sizes and values,
// the replaced output, the histories and a cancelled run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/gensatep.h"
#include "base/geomodel/satepipolar.h"
#include "base/geomodel/sensorconv.h"
#include "base/low/imperror.h"
#include "orbitrecords.h"
#include "rfscene.h"
#include "sritscene.h"
#include "stereoscene.h"
#include "testsupport.h"

namespace gensatep_test {

namespace {

using stereoscene::Blob;
using stereoscene::Camera;
using stereoscene::kSize;

struct Image {
  int width = 0, lines = 0, channels = 0;
  // Holds channel 1 only, one byte per pixel in row order, while channels reports how many the
  // file has.
  std::vector<uint8_t> pixels;
  std::string history;
};

// A value-returning function cannot use ASSERT, so a failed open is recorded as an EXPECT failure
// and an empty Image with zero sizes comes back for the caller's size checks to reject.
Image Read(const std::string& name) {
  Image im;
  FILE* fp = GDBOpen(name.c_str(), "r");
  EXPECT_NE(fp, nullptr) << name;
  if (!fp) return im;
  GDBSizeInfo(fp, &im.width, &im.lines, &im.channels);
  im.pixels.resize(static_cast<size_t>(im.width) * im.lines);
  const int channel = 1;
  GDBByteChanIO(fp, 0, 0, 0, im.width, im.lines, im.pixels.data(), im.width, im.lines, 1, &channel);
  // Zero-filled, so history becomes an empty string if the read leaves the buffer alone.
  char line[96] = {};
  IDBChanReadHis(fp, 1, 1, line);
  im.history = line;
  GDBClose(fp);
  return im;
}

// Blobs in rows of the target grid (split where y jumps by more than 20),
// each row from left to right.
std::vector<Blob> Ordered(std::vector<Blob> blobs) {
  // Sorting by y first makes the members of a row neighbours. The gap is measured between
  // consecutive blobs, not from the row's start, so a slightly tilted row stays whole.
  std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.y < b.y; });
  std::vector<Blob> out;
  size_t start = 0;
  // k runs one past the last blob so that the final row is closed too. With y values 10, 12, 40,
  // 41 the jump of 28 closes the first row at k = 2, and k = 4 closes the second. An empty list
  // skips the loop.
  for (size_t k = 1; k <= blobs.size(); ++k)
    if (k == blobs.size() || blobs[k].y - blobs[k - 1].y > 20) {
      // Once both images are ordered this way, index k means the same target in each, which the
      // comparisons below depend on.
      std::sort(blobs.begin() + start, blobs.begin() + k, [](const Blob& a, const Blob& b) { return a.x < b.x; });
      out.insert(out.end(), blobs.begin() + start, blobs.begin() + k);
      start = k;
    }
  return out;
}

// Members initialise in declaration order: dir must precede the four paths built from it, and left
// must precede targets.
struct Scene {
  TempDir dir;
  Camera left{-0.05, 0, 0}, right{0.15, 0.02, 0.02};
  stereoscene::Targets targets{left};
  std::string in1 = dir.file("left.zyq"), in2 = dir.file("right.zyq");
  std::string out1 = dir.file("epi1.zyq"), out2 = dir.file("epi2.zyq");
  explicit Scene(bool smooth, uint8_t dark = 20, uint8_t bright = 250) {
    ImageRegister();
    // The target settings must be in place before the first Render, and both cameras draw the same
    // targets, which is what makes the two images a stereo pair.
    targets.smooth = smooth;
    targets.dark = dark;
    targets.bright = bright;
    stereoscene::Render(left, targets, in1);
    stereoscene::Render(right, targets, in2);
  }
  // Passes on the generator's result, 1 for a finished pair and 0 for a cancelled one. The same
  // one-entry channel list serves both inputs.
  int Run(int factor, IMPProgressFunc progress = nullptr) {
    const int channel = 1;
    return GenSatEpipolar(in1.c_str(), in2.c_str(), out1.c_str(), out2.c_str(), 1, &channel, &channel, factor, 0,
                          SENSOR_RF, left.m, right.m, nullptr, nullptr, 0, progress, nullptr);
  }
};

}  // namespace

TEST(GenSatEpipolar, ConjugateTargetsShareAnOutputLine) {
  Scene s(true);
  // The raw pair is not epipolar: the targets' rows differ between the images.
  const std::vector<Blob> rawLeft = Ordered(stereoscene::Blobs(Read(s.in1).pixels, kSize, kSize));
  const std::vector<Blob> rawRight = Ordered(stereoscene::Blobs(Read(s.in2).pixels, kSize, kSize));
  // The loops below index 50 entries in both lists, so a wrong count has to end the test here.
  ASSERT_EQ(rawLeft.size(), 50u);
  ASSERT_EQ(rawRight.size(), 50u);
  double rawWorst = 0;
  for (size_t k = 0; k < 50; ++k) rawWorst = std::max(rawWorst, std::fabs(rawLeft[k].y - rawRight[k].y));
  EXPECT_GT(rawWorst, 3.0);

  ASSERT_EQ(s.Run(1), 1);
  const Image e1 = Read(s.out1), e2 = Read(s.out2);
  EXPECT_EQ(e1.width, kSize);
  EXPECT_EQ(e1.lines, kSize);
  const std::vector<Blob> a = Ordered(stereoscene::Blobs(e1.pixels, e1.width, e1.lines));
  const std::vector<Blob> b = Ordered(stereoscene::Blobs(e2.pixels, e2.width, e2.lines));
  ASSERT_EQ(a.size(), 50u);
  ASSERT_EQ(b.size(), 50u);
  double worst = 0, parallax = 0;
  // After resampling, y differences are errors while x differences are the wanted parallax, so the
  // two are tracked separately.
  for (size_t k = 0; k < 50; ++k) {
    worst = std::max(worst, std::fabs(a[k].y - b[k].y));
    parallax = std::max(parallax, std::fabs(a[k].x - b[k].x));
  }
  EXPECT_LT(worst, 0.5);
  // The hill is still there, as a shift along the line.
  EXPECT_GT(parallax, 5.0);
  // Each output names its own input, and the check uses no more than the first 20 characters of
  // that path.
  EXPECT_NE(e2.history.find(" Epipolar Channel 1 from " + s.in2.substr(0, 20)), std::string::npos) << e2.history;
  EXPECT_NE(e1.history.find(" Epipolar Channel 1 from " + s.in1.substr(0, 20)), std::string::npos) << e1.history;
}

TEST(GenSatEpipolar, ReducedPairHalvesTheSizesAndKeepsBytesInside) {
  // Black and white ground: the reduced pixels never reach 0 or 255.
  Scene s(false, 0, 255);
  ASSERT_EQ(s.Run(2), 1);
  for (const std::string& name : {s.out1, s.out2}) {
    const Image e = Read(name);
    EXPECT_EQ(e.width, kSize / 2);
    EXPECT_EQ(e.lines, kSize / 2);
    int lowest = 255, highest = 0;
    // The window starts 40 pixels in from the top and left, so border pixels cannot decide the
    // extremes.
    for (int y = 40; y < 110; ++y)
      for (int x = 40; x < 110; ++x) {
        const int v = e.pixels[static_cast<size_t>(y) * e.width + x];
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
      }
    // Equality, not a bound, also proves that the window contains both the darkest and the
    // brightest ground; a uniformly grey result would fail.
    EXPECT_EQ(lowest, 1) << name;
    EXPECT_EQ(highest, 254) << name;
  }
}

TEST(GenSatEpipolar, ExistingOutputIsReplacedAndCancelStops) {
  Scene s(false);
  // Size, channel count and type all differ from what the run should produce, so any leftover of
  // this file would show in the width or channels read back.
  FILE* old = GDBCreate(3, s.out2.c_str(), 17, 9, 3, GDB_CHAN_16S, "");
  ASSERT_NE(old, nullptr);
  GDBClose(old);
  // Returning 1 lets the run go on and 0 stops it, here at the first report of a quarter or more.
  const auto stop = [](double fraction, const char*, void*) { return fraction < 0.25 ? 1 : 0; };
  EXPECT_EQ(s.Run(1, stop), 0);
  const Image cut = Read(s.out2);
  EXPECT_EQ(cut.width, kSize);
  EXPECT_EQ(cut.channels, 1);
  // The right pass was cut short: its history keeps the aborted mark, and
  // the left image was never resampled.
  EXPECT_EQ(cut.history.find(" Epipolar Channel"), std::string::npos) << cut.history;
  const Image never = Read(s.out1);
  // The first output already exists at this point, still zero-filled. all_of is also true for an
  // empty range, so the open check inside Read counts here.
  EXPECT_TRUE(std::all_of(never.pixels.begin(), never.pixels.end(), [](uint8_t v) { return v == 0; }));
}

TEST(GenSatEpipolar, SatelliteModelSegmentsOfAVerticalPair) {
  ImageRegister();
  // The second scene turned a quarter from the first: the parallax runs
  // down its columns.
  sritscene::SritModel first(25, 0.1), second(25, 0.001);
  second.m.Parameters[8] += 1.5707963267948966;
  // Set on the first model alone, this value is looked up again in the output segments below.
  first.m.MinElevation = 120;
  for (sritscene::SritModel* m : {&first, &second}) {
    std::strcpy(m->m.GCPUnit, "UTM 11 S E000");
    // release() gives up the holder's ownership, leaving the model with a raw pointer that stays
    // valid after this statement.
    m->m.Orbit = orbittest::Make(GDB_ORBIT_ATTITUDE, 2).release();
    std::strcpy(m->m.Orbit->SatelliteSensor, "PLA");
  }
  const double trial[3] = {0, 5000, 10000};
  double anchor = 0;
  // Pins the direction of this pair before the generator runs on the same two models.
  ASSERT_EQ(SatEpDirection(SENSOR_SRIT, &first.m, &second.m, 64, 64, trial, &anchor), 0);
  TempDir dir;
  const std::string in1 = dir.file("a.zyq"), in2 = dir.file("b.zyq"), out1 = dir.file("ea.zyq"),
                    out2 = dir.file("eb.zyq");
  // The inputs stay blank because the checks below concern the model segments, not the pixels.
  for (const std::string& name : {in1, in2}) GDBClose(GDBCreate(3, name.c_str(), 64, 64, 1, GDB_CHAN_8U, ""));
  const int channel = 1;
  ASSERT_EQ(GenSatEpipolar(in1.c_str(), in2.c_str(), out1.c_str(), out2.c_str(), 1, &channel, &channel, 1, 0,
                           SENSOR_SRIT, &first.m, &second.m, nullptr, nullptr, 0, nullptr, nullptr),
            1)
      << (IMPErrString() ? IMPErrString() : "");
  for (const std::string& name : {out1, out2}) {
    FILE* fp = GDBOpen(name.c_str(), "r");
    ASSERT_NE(fp, nullptr);
    const int segment = IDBSegNext(fp, GDB_SEG_BINARY, 0);
    // Three blocks of 512 bytes: index 511 is the last byte of the first block, and offset 1024 +
    // 72 lies in the third.
    uint8_t blocks[1536] = {};
    ASSERT_EQ(GDBBinaryIO(fp, 0, segment, 0, sizeof blocks, blocks), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(blocks), 8), "MODEL   ");
    EXPECT_EQ(blocks[511], 'V') << name;
    // The reference elevation, in the first output only.
    const std::string text(reinterpret_cast<char*>(blocks) + 1024 + 72, 22);
    if (name == out1)
      EXPECT_EQ(text, "  1.20000000000000e+02");
    else
      EXPECT_NE(text, "  1.20000000000000e+02");
    GDBClose(fp);
  }
}

TEST(GenSatEpipolar, NarrowStripsGiveTheSamePair) {
  ImageRegister();
  // 9,000 x 160 pixels whose epipolar lines cross the second image from
  // top to bottom: the smallest cache holds 145 of its lines, so the
  // strips narrow until the lines of one output line fit.
  constexpr int kWidth = 9000, kLines = 160;
  rfscene::Rational first, second(0.1, 1.0, 0);
  // Both models get the same frame, with 4500 for parameters 6 and 7 and 80 for 8 and 9, matching
  // the size of the files created below.
  for (RFInfo* m : {first.m, second.m}) {
    m->parameters[6] = m->parameters[7] = kWidth / 2;
    m->parameters[8] = m->parameters[9] = kLines / 2;
    m->imagePixels = kWidth;
    m->imageLines = kLines;
  }
  TempDir dir;
  const std::string in1 = dir.file("a.zyq"), in2 = dir.file("b.zyq");
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kLines);
  // Bits 24 to 31 of the product give scattered values: k = 0, 1, 2 yield 0, 158, 60. Neighbouring
  // pixels and lines differ, so a strip that fetched the wrong line would change the result.
  for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>((k * 2654435761u) >> 24);
  const int channel = 1;
  for (const std::string& name : {in1, in2}) {
    FILE* fp = GDBCreate(3, name.c_str(), kWidth, kLines, 1, GDB_CHAN_8U, "");
    GDBByteChanIO(fp, 1, 0, 0, kWidth, kLines, pixels.data(), kWidth, kLines, 1, &channel);
    GDBClose(fp);
  }
  std::vector<uint8_t> results[2][2];
  // The first run has the small cache that forces narrow strips; the second has ample room and
  // serves as the reference.
  const int caches[2] = {1, 200};
  for (int run = 0; run < 2; ++run) {
    // Both runs write to the same two names, so the results are copied into memory before the next
    // run replaces the files.
    const std::string out1 = dir.file("e1.zyq"), out2 = dir.file("e2.zyq");
    ASSERT_EQ(GenSatEpipolar(in1.c_str(), in2.c_str(), out1.c_str(), out2.c_str(), 1, &channel, &channel, 1, 0,
                             SENSOR_RF, first.m, second.m, nullptr, nullptr, caches[run], nullptr, nullptr),
              1);
    int k = 0;
    for (const std::string& name : {out1, out2}) {
      FILE* fp = GDBOpen(name.c_str(), "r");
      ASSERT_NE(fp, nullptr);
      results[run][k].resize(pixels.size());
      GDBByteChanIO(fp, 0, 0, 0, kWidth, kLines, results[run][k].data(), kWidth, kLines, 1, &channel);
      GDBClose(fp);
      ++k;
    }
  }
  // Comparing inside EXPECT_TRUE keeps a failure from printing vectors of 1,440,000 elements.
  EXPECT_TRUE(results[0][0] == results[1][0]);
  EXPECT_TRUE(results[0][1] == results[1][1]);
  // Two blank images would also be equal, so the second output must have some zeros but fewer than
  // half, that is below 720,000.
  EXPECT_GT(std::count(results[0][1].begin(), results[0][1].end(), 0), 0);
  EXPECT_LT(std::count(results[0][1].begin(), results[0][1].end(), 0), static_cast<long>(pixels.size() / 2));
}

}  // namespace gensatep_test

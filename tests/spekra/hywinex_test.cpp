// Explicit-sample windows: their layouts, the checks of reading and
// writing, the transforms applied per band, and a read compared with the
// same window read through GDAL.
#include "spekra/hywinex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imperror.h"
#include "hytestutil.h"

namespace hywinex_test {

using hytest::Created;
using hytest::DataSetOwner;
using hytest::Failure;
using hytest::Trans;
using hytest::Window;

// A 7 by 5 window at interval 2 has 7 / 2 = 3 by 5 / 2 = 2 samples, the remainders dropped. One
// vector then makes a round trip through each layout, with the raw buffer checked in between so
// that an insert and an extract sharing the same mistake would not pass.
TEST(HYWinExTest, LayoutsRemaindersAndVectors) {
  for (int intlv : {HY_BAND_SEQ, HY_PIXEL_INTLV, HY_LINE_INTLV}) {
    Window w(intlv, 0, 0, 7, 5, {4, 1, 2}, 2, 2);
    ASSERT_NE(w.pafSamples, nullptr);
    EXPECT_EQ(w.nNumXSamples, 3);
    EXPECT_EQ(w.nNumYSamples, 2);
    VEC* v = v_get(3);
    // All three values are exact in single precision, so comparing for equality still holds after
    // the doubles have passed through the float buffer.
    v->ve[0] = 1.5;
    v->ve[1] = 2.5;
    v->ve[2] = 3.25;
    ASSERT_EQ(HYInsertVectWinEx(v, &w, 2, 1), 0);
    // Where band position 1 of sample (2, 1) lives in each layout.
    float at = intlv == HY_BAND_SEQ      ? w.papafStart[1][1 * 3 + 2]
               : intlv == HY_PIXEL_INTLV ? w.papafStart[1][2 * 3 + 1]
                                         : w.papafStart[1][1 * 3 + 2];
    // Two of the expressions look alike because band and line are both 1 here: band-sequential is
    // start[band][y * 3 + x], line-interleaved is start[y][band * 3 + x]. Pixel-interleaved is
    // start[y][x * bands + band].
    EXPECT_EQ(at, 2.5f) << intlv;
    // Cleared so that the 3.25 checked below must have come out of the window and not be left over
    // from the insert.
    v_zero(v);
    ASSERT_EQ(HYExtractVectWinEx(v, &w, 2, 1), 0);
    EXPECT_EQ(v->ve[2], 3.25);
    // Sample numbers run from 0 to 2, so 3 is the first one refused. The next check shows a
    // negative line refused by the same test as one that is too large.
    EXPECT_NE(Failure([&] { HYExtractVectWinEx(v, &w, 3, 0); }).find("nXSample >= pWinEx->nNumXSamples"),
              std::string::npos);
    EXPECT_NE(Failure([&] {
                HYInsertVectWinEx(v, &w, 0, -1);
              }).find("nYSample (-1) >= pWinEx->nNumYSamples (2) || nYSample < 0."),
              std::string::npos);
    v_free(v);
    // The new shape gives 4 / 1 = 4 by 6 / 3 = 2 samples. The band map has to survive the resize,
    // since the caller passes sizes and intervals but no bands.
    ASSERT_EQ(HYResizeWinEx(&w, 4, 6, 1, 3), 0);
    EXPECT_EQ(w.nNumXSamples, 4);
    EXPECT_EQ(w.nNumYSamples, 2);
    EXPECT_EQ(w.SampDesc.panBandMap[0], 4);
  }
}

// Sizes past what a window can index are refused, and leave the window
// freed; so does a bad resize.
TEST(HYWinExTest, OversizedAndInvalidShapesAreRefused) {
  HYWinEx w;
  HYInitWinEx(&w);
  EXPECT_EQ(w.eBandIntlv, HY_PIXEL_INTLV);
  // 70000 * 70000 is 4,900,000,000 samples, more than a signed 32-bit count can hold.
  w.nXSize = w.nYSize = 70000;
  w.SampDesc.nXSampleInt = w.SampDesc.nYSampleInt = w.SampDesc.nNumBands = 1;
  EXPECT_NE(Failure([&] { HYAllocWinEx(&w); }).find("samples is more than"), std::string::npos);
  EXPECT_EQ(w.pafSamples, nullptr);
  EXPECT_EQ(w.SampDesc.panBandMap, nullptr);
  // The same record is used again after each refusal. This works because a refused allocation
  // leaves null pointers behind, while the intervals and the band count set above stay in place.
  w.nXSize = 5;
  w.nYSize = 0;
  EXPECT_NE(Failure([&] { HYAllocWinEx(&w); }).find("pWinEx->nYSize <= 0."), std::string::npos);
  w.nYSize = 5;
  w.eBandIntlv = 7;
  EXPECT_NE(Failure([&] { HYAllocWinEx(&w); }).find("_HYAllocWinEx()"), std::string::npos);
  w.eBandIntlv = HY_BAND_SEQ;
  ASSERT_EQ(HYAllocWinEx(&w), 0);
  // The window is allocated at this point, so the null pointers checked next show that a refused
  // resize gives up the old buffers too. That is why the test ends without freeing w.
  EXPECT_NE(Failure([&] { HYResizeWinEx(&w, 5, 5, 0, 1); }).find("nXSampleInt <= 0."), std::string::npos);
  EXPECT_EQ(w.pafSamples, nullptr);
  EXPECT_EQ(w.SampDesc.panBandMap, nullptr);
  EXPECT_EQ(HYFreeWinEx(nullptr), 0);
}

TEST(HYWinExTest, ReadChecksAndLevels) {
  TempDir dir;
  DataSetOwner ds = Created(dir.file("read.pix"), 6, 4, 2);
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_APPRAD, {2, 3}, {1, 4})), 0);
  {
    // The file has 4 lines and the window would end at 3 + 2 = 5.
    Window past(HY_PIXEL_INTLV, 0, 3, 6, 2, {0, 1});
    EXPECT_NE(Failure([&] {
                HYReadWinEx(ds.get(), &past);
              }).find("pWinEx->nYOff (3) + pWinEx->nYSize (2) > pDataSet->nYSize (4)."),
              std::string::npos);
  }
  // Level 2 asks for two transforms where the data set has one. Each later step repairs the last
  // fault and brings in the next, so the messages are met one at a time on a single window.
  Window w(HY_PIXEL_INTLV, 0, 0, 6, 4, {0, 1}, 1, 1, 2);
  EXPECT_NE(Failure([&] { HYReadWinEx(ds.get(), &w); }).find("nRadTransLev > pDataSet->nNumRadTrans."),
            std::string::npos);
  w.nRadTransLev = 1;
  // Changing the size without a resize leaves nNumXSamples at 6 while 5 / 1 gives 5. The read
  // compares the two, because the buffer is still laid out for the old count.
  w.nXSize = 5;
  EXPECT_NE(Failure([&] { HYReadWinEx(ds.get(), &w); }).find("pWinEx->nNumXSamples != pWinEx->nXSize"),
            std::string::npos);
  w.nXSize = 6;
  // Band map entries count from 0, so 2 is the first index past a data set of two bands.
  w.SampDesc.panBandMap[1] = 2;
  EXPECT_NE(Failure([&] { HYReadWinEx(ds.get(), &w); }).find("is not a band of the data set"), std::string::npos);
  w.SampDesc.panBandMap[1] = 1;
  ASSERT_EQ(HYReadWinEx(ds.get(), &w), 0);
  // The new file holds zeros: each band gets its own offset.
  EXPECT_EQ(w.pafSamples[0], 1.0f);
  // A stored 0 becomes 0 * 3 + 4 = 4 in band 1, and 0 * 2 + 1 = 1 in band 0.
  EXPECT_EQ(w.pafSamples[1], 4.0f);
}

// Written through a permuted band map at a transform level: the file gets
// each band's value with its own transform undone, a pixel-interleaved
// window is left holding file values, a band-sequential one keeps its own.
TEST(HYWinExTest, WriteUndoesEachBandsTransform) {
  TempDir dir;
  DataSetOwner ds = Created(dir.file("write.pix"), 3, 2, 2);
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_APPRAD, {2, 4}, {1, -2})), 0);
  // Position 0 of each pixel is band 1 and position 1 is band 0. The first sample, 10, is
  // therefore stored as (10 + 2) / 4 = 3 and the second, 11, as (11 - 1) / 2 = 5.
  Window w(HY_PIXEL_INTLV, 0, 0, 3, 2, {1, 0}, 1, 1, 1);
  for (int i = 0; i < 12; ++i) w.pafSamples[i] = 10.0f + i;
  ASSERT_EQ(HYWriteWinEx(ds.get(), &w), 0);
  EXPECT_EQ(w.pafSamples[0], (10.0f + 2) / 4);
  EXPECT_EQ(w.pafSamples[1], (11.0f - 1) / 2);
  Window seq(HY_BAND_SEQ, 0, 0, 3, 2, {0, 1}, 1, 1, 1);
  for (int i = 0; i < 12; ++i) seq.pafSamples[i] = 100.0f + i;
  ASSERT_EQ(HYWriteWinEx(ds.get(), &seq), 0);
  EXPECT_EQ(seq.pafSamples[7], 107.0f);
  // Read at the default level, so the stored values come back with no transform applied. Sample 7
  // of the band-sequential window was band 1 at pixel (1, 0), because each band takes 6 samples:
  // (107 + 2) / 4 = 27.25.
  Window raw(HY_LINE_INTLV, 0, 0, 3, 2, {0, 1});
  ASSERT_EQ(HYReadWinEx(ds.get(), &raw), 0);
  // Line-interleaved: band 1 of sample (1, 0) is start 0 at 1 * 3 + 1.
  EXPECT_FLOAT_EQ(raw.papafStart[0][1 * 3 + 1], (107.0f + 2) / 4);
  EXPECT_FLOAT_EQ(raw.papafStart[0][0], (100.0f - 1) / 2);

  // Index 1 is the band that the message calls 2, as messages count bands from 1.
  ds->pBandRefs[1].bExplicit = 0;
  EXPECT_NE(Failure([&] {
              HYWriteWinEx(ds.get(), &seq);
            }).find("window contains data for a band 2, which is not stored in explicit format."),
            std::string::npos);
  // Uses band 0 alone, which is still explicit, so the interval is what gets refused.
  Window sub(HY_PIXEL_INTLV, 0, 0, 2, 2, {0}, 2, 1);
  EXPECT_NE(Failure([&] { HYWriteWinEx(ds.get(), &sub); }).find("nXSampleInt != 1."), std::string::npos);
}

// The source holds no zero, so a zero in the destination can come only from the fill. Destination
// (0, 1) is source (2, 0), whose band 7 is the second of the pair: index 2 * 2 + 1 = 5, value 6.
TEST(HYWinExTest, CopiesBetweenOffsetWindowsZeroFill) {
  Window src(HY_PIXEL_INTLV, 10, 10, 4, 3, {5, 7});
  for (int i = 0; i < 24; ++i) src.pafSamples[i] = 1.0f + i;
  Window dst(HY_BAND_SEQ, 12, 9, 4, 3, {7});
  ASSERT_EQ(HYCopyWinEx(&src, &dst), 0);
  // Destination (x, y) is source (x + 2, y - 1).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      float want = (x + 2 < 4 && y - 1 >= 0) ? src.papafStart[y - 1][(x + 2) * 2 + 1] : 0.0f;
      EXPECT_EQ(dst.papafStart[0][y * 4 + x], want) << x << "," << y;
    }
  Window other(HY_PIXEL_INTLV, 10, 10, 4, 3, {5, 6});
  for (int i = 0; i < 24; ++i) other.pafSamples[i] = -1.0f;
  EXPECT_NE(Failure([&] { HYCopyWinEx(&src, &other); }).find("Destination band vector component 1 does not match"),
            std::string::npos);
  // The missing band was found before the copy wrote anything.
  EXPECT_EQ(other.pafSamples[0], -1.0f);
  Window coarse(HY_PIXEL_INTLV, 10, 10, 4, 4, {5}, 2, 2);
  EXPECT_NE(Failure([&] { HYCopyWinEx(&src, &coarse); }).find("X-sample intervals for the windows differ."),
            std::string::npos);
}

// A window of a file GDAL wrote, read at level 2 through a permuted band
// map, equals GDAL's read of the same window times each band's composed
// gain plus its offset.
TEST(HYWinExTest, ReadEqualsGdalWithComposedTransforms) {
  // Level 2 is the first transform followed by the second, so gains multiply and the first offset
  // is scaled by the second gain. For band 0, a raw 100 gives 100 * 2 + 1 = 201, then 201 * 0.001
  // + 5 = 5.201, the same as 100 * 0.002 + 5.001.
  if (!hytest::HavePython(true)) GTEST_SKIP() << "/usr/bin/python3 has no numpy or osgeo.gdal";
  TempDir dir;
  const std::string path = dir.file("cube.hdr");
  std::string out = GdalPython(dir, R"(
import numpy as np
d = gdal.GetDriverByName('ENVI').Create(sys.argv[0].replace('script.py', 'cube'), 8, 6, 3, gdal.GDT_Int16,
                                        ['INTERLEAVE=BIP'])
rng = np.random.default_rng(7)
for b in range(3):
    d.GetRasterBand(b + 1).WriteArray(rng.integers(-3000, 3000, size=(6, 8)).astype(np.int16))
d = None
d = gdal.Open(sys.argv[0].replace('script.py', 'cube'))
g1 = np.array([2.0, 0.5, 3.0], np.float32); o1 = np.array([1.0, -2.0, 0.25], np.float32)
g2 = np.array([0.001, 0.01, 0.1], np.float32); o2 = np.array([5.0, 0.0, -1.0], np.float32)
g = g1 * g2; o = o1 * g2 + o2
bands = [2, 0, 1]
raw = d.ReadAsArray(1, 2, 6, 3).astype(np.float32)
win = np.stack([raw[b] * g[b] + o[b] for b in bands])
print(' '.join('%.9g' % v for v in win.transpose(1, 2, 0).ravel()))
)");
  std::vector<double> want;
  std::istringstream in(out);
  for (double v; in >> v;) want.push_back(v);
  ASSERT_EQ(want.size(), 3u * 6 * 3) << out;

  // The formats must be registered before the open, or the ENVI header would not be recognised.
  ImageRegister();
  DataSetOwner ds(nullptr);
  ASSERT_TRUE(IMPTrap([&] { ds.reset(HYOpen(path.c_str(), "r")); })) << IMPErrString();
  ASSERT_EQ(ds->Sensor.nNumBands, 3);
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_APPRAD, {2.0f, 0.5f, 3.0f}, {1.0f, -2.0f, 0.25f})), 0);
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_REFL, {0.001f, 0.01f, 0.1f}, {5.0f, 0.0f, -1.0f})), 0);
  for (int intlv : {HY_PIXEL_INTLV, HY_BAND_SEQ}) {
    Window w(intlv, 1, 2, 6, 3, {2, 0, 1}, 1, 1, 2);
    ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(HYReadWinEx(ds.get(), &w), 0); })) << IMPErrString();
    VEC* v = v_get(3);
    size_t i = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 6; ++x) {
        ASSERT_EQ(HYExtractVectWinEx(v, &w, x, y), 0);
        // The script prints line by line, pixel by pixel, band by band, and i follows that order
        // whatever the layout of the window. The tolerance is relative for values above 1 and a
        // fixed 1e-4 below.
        for (int b = 0; b < 3; ++b, ++i)
          EXPECT_NEAR(v->ve[b], want[i], 1e-4 * std::max(1.0, std::fabs(want[i]))) << x << "," << y << "," << b;
      }
    v_free(v);
  }
}

}  // namespace hywinex_test

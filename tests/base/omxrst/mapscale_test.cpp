/*
 * Checks the conversions between vector, paper and pixel coordinates, and the choice of paper
 * scale, resolution and band size for printing. A scale info holds the paper and window extents,
 * the pixel size and a table of layers; its setters work out the scales that the converters then
 * use. Converters return 1 when they have written a result, and return 0 and leave the output
 * alone when a layer or range is unusable. The paper functions at the end need no scale info and
 * work from plain numbers.
 */
#include "base/omxrst/mapscale.h"

#include "base/gdb/vector/gdbvertex.h"

#include <gtest/gtest.h>

#include <vector>

#include "testsupport.h"

namespace mapscale_test {

namespace {

const double kPaper[4] = {0, 0, 100, 100};
// Extents run min x, min y, max x, max y. 1000 vector units on 100 paper units give a layer scale
// of 0.1, and 1000 pixels on 100 paper units give 10 pixels per unit.
const double kVector[4] = {1000, 1000, 2000, 2000};

// Paper and window (0, 0, 100, 100) on 1000 by 1000 pixels, with layer 0
// showing the vector square (1000, 1000, 2000, 2000) on the whole paper.
struct OneLayerMap {
  MAPScaleInfo_t* info = MAPScaleBuildInfo(kPaper, kPaper, 1000, 1000);
  // The setter returns the number of layers now in the table, so setting layer 0 gives 1.
  OneLayerMap() { EXPECT_EQ(MAPSetLayerExtents(info, 0, kPaper, kVector), 1); }
  ~OneLayerMap() { MAPScaleDestroyInfo(info); }
};

void ExpectNear(const GDBVertex& v, double x, double y, double z) {
  EXPECT_NEAR(v.x, x, 1e-9);
  EXPECT_NEAR(v.y, y, 1e-9);
  EXPECT_NEAR(v.z, z, 1e-9);
}

}  // namespace

TEST(MAPScaleTest, ConvertsBetweenVectorPaperAndPixels) {
  OneLayerMap map;
  GDBVertex out;
  const GDBVertex centre{1500, 1500, 7};
  ASSERT_EQ(MAPVec2Pix(map.info, 0, &centre, &out), 1);
  // (1500 - 1000) * 0.1 is 50 on paper, times 10 is 500 pixels. Height has no meaning in pixels,
  // so z comes out as 0.
  ExpectNear(out, 500, 500, 0);
  const GDBVertex corner{1000, 2000, 7};
  MAPVec2Pix(map.info, 0, &corner, &out);
  // The top left corner lands on pixel row 0 because rows count downwards unless told otherwise;
  // with reversal off, the same corner moves to row 1000.
  ExpectNear(out, 0, 0, 0);
  EXPECT_EQ(MAPSetReverseYPix(map.info, 0), 1);
  MAPVec2Pix(map.info, 0, &corner, &out);
  ExpectNear(out, 0, 1000, 0);
  MAPVec2Pap(map.info, 0, &corner, &out);
  ExpectNear(out, 0, 100, 7);

  // Every array form and its inverse bring points back, in place too.
  for (int reverse : {0, 1}) {
    SCOPED_TRACE(reverse);
    MAPSetReverseYPix(map.info, reverse);
    // The last point lies outside the layer's square: conversion does not clip. After a round trip
    // through pixels z is 0, while paper keeps the 3.
    const std::vector<GDBVertex> points = {{1000, 1000, 3}, {1234.5, 1987.25, 3}, {2500, 900, 3}};
    std::vector<GDBVertex> there(points.size()), back(points.size());
    const int n = static_cast<int>(points.size());
    ASSERT_EQ(MAPaVec2aPix(map.info, 0, n, points.data(), there.data()), 1);
    ASSERT_EQ(MAPaPix2aVec(map.info, 0, n, there.data(), back.data()), 1);
    for (int i = 0; i < n; ++i) ExpectNear(back[i], points[i].x, points[i].y, 0);
    ASSERT_EQ(MAPaVec2aPap(map.info, 0, n, points.data(), there.data()), 1);
    ASSERT_EQ(MAPaPap2aVec(map.info, 0, n, there.data(), back.data()), 1);
    for (int i = 0; i < n; ++i) ExpectNear(back[i], points[i].x, points[i].y, 3);
    // From here the points are taken as paper coordinates, and source and target are the same
    // buffer.
    back = points;
    ASSERT_EQ(MAPaPap2aPix(map.info, n, back.data(), back.data()), 1);
    ASSERT_EQ(MAPaPix2aPap(map.info, n, back.data(), back.data()), 1);
    for (int i = 0; i < n; ++i) ExpectNear(back[i], points[i].x, points[i].y, 0);
  }
}

TEST(MAPScaleTest, UnsetOrMissingLayersLeaveOutputAlone) {
  OneLayerMap map;
  // Setting layer 3 first grows the table to four entries, so layers 1 and 2 exist but are unset,
  // while 4, 99 and -1 lie outside the table.
  EXPECT_EQ(MAPSetLayerExtents(map.info, 3, kPaper, kVector), 4);
  const GDBVertex in{1500, 1500, 0};
  const GDBVertex untouched{-1, -2, -3};
  for (int layer : {1, 2, 4, 99, -1}) {
    SCOPED_TRACE(layer);
    GDBVertex out = untouched;
    EXPECT_EQ(MAPVec2Pix(map.info, layer, &in, &out), 0);
    EXPECT_EQ(MAPPap2Vec(map.info, layer, &in, &out), 0);
    EXPECT_EQ(out.x, untouched.x);
  }
  GDBVertex out;
  EXPECT_EQ(MAPVec2Pix(map.info, 3, &in, &out), 1);
  EXPECT_EQ(MAPVec2Pix(nullptr, 0, &in, &out), 0);
  EXPECT_EQ(MAPSetPaperExtents(nullptr, kPaper), 0);
}

TEST(MAPScaleTest, EmptyRangesWarnAndRefuseToConvert) {
  Warnings warnings;
  OneLayerMap map;
  // Both x values are 1000, so the width is zero. It serves as vector extents for layer 1 and as
  // paper extents for layer 2; either one makes the layer unusable in both directions.
  const double flat[4] = {1000, 1000, 1000, 2000};
  MAPSetLayerExtents(map.info, 1, kPaper, flat);
  MAPSetLayerExtents(map.info, 2, flat, kVector);
  EXPECT_FALSE(warnings.seen.empty());
  const GDBVertex in{1000, 1500, 0};
  GDBVertex out{-1, -1, -1};
  for (int layer : {1, 2}) {
    EXPECT_EQ(MAPVec2Pap(map.info, layer, &in, &out), 0);
    EXPECT_EQ(MAPPap2Vec(map.info, layer, &in, &out), 0);
  }
  EXPECT_EQ(out.x, -1);

  // No pixels: nothing converts to or from pixels, paper still works.
  warnings.seen.clear();
  // A pixel width of zero alone is enough to rule out pixel conversions, although the height is
  // fine.
  MAPSetWindowExtents(map.info, kPaper, 0, 1000);
  EXPECT_FALSE(warnings.seen.empty());
  EXPECT_EQ(MAPPix2Pap(map.info, &in, &out), 0);
  EXPECT_EQ(MAPPix2Vec(map.info, 0, &in, &out), 0);
  EXPECT_EQ(MAPVec2Pap(map.info, 0, &in, &out), 1);

  // An empty window still yields an info, which has to be destroyed like any other.
  MAPScaleInfo_t* empty = MAPScaleBuildInfo(kPaper, flat, 100, 100);
  EXPECT_EQ(MAPPap2Pix(empty, &in, &out), 0);
  MAPScaleDestroyInfo(empty);
}

TEST(MAPScaleTest, WindowsAreCappedOrIgnored) {
  OneLayerMap map;
  // Twenty times the paper both ways: ten paper widths around its centre.
  const double far[4] = {-950, -950, 1050, 1050};
  TraceCapture traces(1);
  // The window is 2000 wide on a paper of 100. It is cut to 1000 around the centre at 50, which
  // gives -450 to 550, and 1000 pixels over 1000 units make a scale of 1.
  MAPSetWindowExtents(map.info, far, 1000, 1000);
  EXPECT_NE(traces.text().find("dx = 100.000000"), std::string::npos) << traces.text();
  EXPECT_NE(traces.text().find("dfXCenter = 50.000000"), std::string::npos) << traces.text();
  // Points into the info itself, so it also shows what the later calls do to the window.
  const double* w = map.info->windowExtents;
  EXPECT_DOUBLE_EQ(w[0], -450);
  EXPECT_DOUBLE_EQ(w[1], -450);
  EXPECT_DOUBLE_EQ(w[2], 550);
  EXPECT_DOUBLE_EQ(w[3], 550);
  EXPECT_DOUBLE_EQ(map.info->xPixScale, 1);

  // Too narrow a window is ignored, the pixel size still taken.
  const double narrow[4] = {10, 10, 10.05, 50};
  // The width of 0.05 is refused although the height of 40 is ample. The kept window of 1000 units
  // now spreads over 500 pixels, hence the scale of 0.5.
  MAPSetWindowExtents(map.info, narrow, 500, 500);
  EXPECT_DOUBLE_EQ(w[0], -450);
  EXPECT_DOUBLE_EQ(map.info->xPixScale, 0.5);

  MAPSetWindowExtents(map.info, kPaper, 1000, 1000);
  EXPECT_DOUBLE_EQ(map.info->xPixScale, 10);
}

TEST(MAPScaleTest, FitFactorScalesAndOneRestores) {
  OneLayerMap map;
  MAPSetPaperFitFactor(map.info, 2);
  // Factors build up: 100 * 2 * 0.25 is 50. A factor of 1 does not multiply but undoes all that
  // came before.
  MAPSetPaperFitFactor(map.info, 0.25);
  EXPECT_DOUBLE_EQ(map.info->paperExtents[2], 50);
  EXPECT_DOUBLE_EQ(map.info->layers[0].paperExtents[3], 50);
  // The scales follow at the next setter only.
  EXPECT_DOUBLE_EQ(map.info->layers[0].xScale, 0.1);
  MAPSetPaperFitFactor(map.info, 1);
  EXPECT_DOUBLE_EQ(map.info->paperExtents[2], 100);
  EXPECT_DOUBLE_EQ(map.info->layers[0].paperExtents[3], 100);

  MAPSetReverseYPix(map.info, 0);
  // The copy does not take over the row direction: it is switched off in the source and on in the
  // copy. The centre point maps to (500, 500) either way.
  MAPScaleInfo_t* copy = MAPScaleCopy(map.info);
  EXPECT_EQ(copy->reverseY, 1);
  EXPECT_EQ(copy->layerCount, 1);
  const GDBVertex centre{1500, 1500, 0};
  GDBVertex out;
  EXPECT_EQ(MAPVec2Pix(copy, 0, &centre, &out), 1);
  ExpectNear(out, 500, 500, 0);
  MAPScaleDestroyInfo(copy);
}

TEST(MapPaperTest, RoundedScales) {
  // The raw scale is the width times 1000 over the paper width, then brought to a round figure:
  // 5300 on 200 gives 26500, which becomes 25000, and 5300 * 1000 / 25000 is 212 on paper. The
  // last case shows the ceiling of 100000000.
  struct Case {
    double width, paperWidth, scale, paperRange;
  } cases[] = {
      {5300, 200, 25000, 212}, {12000, 1, 10000000, 1.2},       {0.5, 1000, 1, 500},       {0.0005, 1000, 0.001, 500},
      {0.3, 1, 500, 0.6},      {9.999, 1, 9500, 9999.0 / 9500}, {1e12, 1, 100000000, 1e7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The extents start at y = 20 and are half as high as wide, so the checks show that the paper
    // range is moved to start at 0 and keeps the proportions.
    const double extents[4] = {0, 20, c.width, 20 + c.width / 2};
    double range[4] = {-1, -1, -1, -1}, scale = -1;
    ASSERT_EQ(LSCGetPaperSizeThatMakeSense(extents, c.paperWidth, range, &scale), 1);
    EXPECT_DOUBLE_EQ(scale, c.scale);
    EXPECT_EQ(range[0], 0);
    EXPECT_EQ(range[1], 0);
    EXPECT_NEAR(range[2], c.paperRange, c.paperRange * 1e-9);
    EXPECT_NEAR(range[3], c.paperRange / 2, c.paperRange * 1e-9);
  }
  Warnings warnings;
  double range[4] = {-1, -1, -1, -1}, scale = -1;
  const double extents[4] = {0, 0, 10, 10};
  EXPECT_EQ(LSCGetPaperSizeThatMakeSense(extents, 0, range, &scale), 0);
  EXPECT_EQ(scale, -1);
  EXPECT_EQ(warnings.seen.size(), 1u);
}

TEST(MapPaperTest, ResolutionCapAndBands) {
  // 2000 mm is 78.74 inches, and a side may have at most 25600 pixels, so 600 comes down to about
  // 325. The longer side decides, whichever it is.
  EXPECT_NEAR(Validate_DPI(600, 2000, 100), 25600 / 78.74015748031496, 1e-9);
  EXPECT_NEAR(Validate_DPI(600, 100, 2000), 25600 / 78.74015748031496, 1e-9);
  EXPECT_EQ(Validate_DPI(300, 254, 254), 300);

  // A band holds about a million pixels, with its rows rounded up to a multiple of 8: 254 mm at
  // 300 per inch is 3000 pixels wide, 1000000 / 3000 is 333, and that becomes 336.
  struct Case {
    double mm, dpi;
    int width, rows, height;
    double bandMm;
  } cases[] = {
      {254, 100, 1000, 1000, 1000, 254},
      {254, 300, 3000, 336, 3000, 336 * 25.4 / 300},
      {10, 100, 40, 40, 40, 40 * 25.4 / 100},  // 39 pixels rounded up to 40
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi);
    int width = 0, rows = 0, height = 0;
    double bandMm = 0;
    ASSERT_EQ(ComputeOffsetParams(c.mm, c.mm, c.dpi, &width, &rows, &height, &bandMm), 1);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(height, c.height);
    EXPECT_DOUBLE_EQ(bandMm, c.bandMm);
  }
  // The band outputs may be left out.
  int width = 0, height = 0;
  EXPECT_EQ(ComputeOffsetParams(254, 254, 100, &width, nullptr, &height, nullptr), 1);
  EXPECT_EQ(height, 1000);

  // A row of more than a million pixels is a band of its own.
  int rows = 0;
  // 25400 mm is 1000 inches, at 2000 per inch 2000000 pixels, so the division leaves less than one
  // row.
  ASSERT_EQ(ComputeOffsetParams(25400, 25.4, 2000, &width, &rows, &height, nullptr), 1);
  EXPECT_EQ(width, 2000000);
  EXPECT_EQ(rows, 8);  // one row, rounded up to 8

  Warnings warnings;
  width = -5;
  EXPECT_EQ(ComputeOffsetParams(0, 254, 100, &width, &rows, &height, nullptr), 0);
  // 10 inches at 1e12 per inch is far more than an int can hold. Refused calls leave the outputs
  // alone, as the -5 shows, and warn once per call.
  EXPECT_EQ(ComputeOffsetParams(254, 254, 1e12, &width, &rows, &height, nullptr), 0);
  EXPECT_EQ(width, -5);
  EXPECT_EQ(warnings.seen.size(), 2u);
}

}  // namespace mapscale_test

// Spatial data integration on a small native file: the unique conditions,
// the counts, the operators and the written output layer.
#include "base/raster/sdi.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/layerdef.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace sdi_test {

const int W = 4, H = 3;

// A file of three 8-bit channels: the layers 1 and 2 and an output.
struct Fixture {
  TempDir dir;
  FILE* fp = nullptr;
  Fixture(const std::vector<int32_t>& one, const std::vector<int32_t>& two) {
    IDBRegister();
    fp = IDBCreate(dir.file("sdi.zyq").c_str(), W, H, 3, 0, 0, 0, "BAND");
    const int c1 = 1, c2 = 2;
    GDBIntChanIO(fp, 1, 0, 0, W, H, const_cast<int32_t*>(one.data()), W, H, 1, &c1);
    GDBIntChanIO(fp, 1, 0, 0, W, H, const_cast<int32_t*>(two.data()), W, H, 1, &c2);
  }
  ~Fixture() {
    if (fp) IDBClose(fp);
  }
  // A bitmap with the given pixels set (a string of W x H '0'/'1').
  int Bitmap(const std::string& bits) {
    const int segment = GDBSegCreate(fp, "Bitmap", "", LAYERDEF_BITMAP);
    std::vector<uint8_t> packed((W * H + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
      if (bits[i] == '1') packed[i >> 3] |= 0x80 >> (i & 7);
    GDBBitmapIO(fp, 1, segment, 0, 0, W, H, packed.data(), W, H);
    return segment;
  }
};

struct Info {
  SDIInfo info;
  Info() {
    std::memset(&info, 0, sizeof info);
    InitSDIInfo(&info);
  }
  ~Info() { FreeSDIInfo(&info); }
};

// Layers of 3 and 4 classes: the conditions are numbered in scan order of
// first appearance, at most 12; without study bitmaps S is N.
TEST(SDITest, GroupsUniqueConditionsInScanOrder) {
  Fixture f({0, 1, 2, 0,  //
             1, 2, 0, 1,  //
             2, 0, 1, 2},
            {3, 3, 1, 3,  //
             0, 1, 2, 3,  //
             0, 3, 3, 1});
  const int training = f.Bitmap("010000100000");
  const int layers[2] = {1, 2};
  SDIGroupParams p{f.fp, f.fp, 2, layers, 0, 0, W, H, 1, &training, 0, nullptr};
  Info i;
  ASSERT_EQ(SDIGroupLayers(&p, &i.info), 2);
  const SDIInfo& s = i.info;
  EXPECT_EQ(s.holdsData, 1);
  EXPECT_EQ(s.pixelCount, 12);
  EXPECT_EQ(s.secondMaskPixels, 12);
  // (0,3) (1,3) (2,1) (0,3) | (1,0) (2,1) (0,2) (1,3) | (2,0) (0,3) (1,3) (2,1)
  const uint16_t labels[12] = {0, 1, 2, 0, 3, 2, 4, 1, 5, 0, 1, 2};
  EXPECT_EQ(std::vector<uint16_t>(s.labels, s.labels + 12), std::vector<uint16_t>(labels, labels + 12));
  ASSERT_EQ(s.labelCount, 6);
  EXPECT_EQ(std::vector<int32_t>(s.labelPixels, s.labelPixels + 6), (std::vector<int32_t>{3, 3, 3, 1, 1, 1}));
  EXPECT_EQ(std::vector<int32_t>(s.labelBothMasksPixels, s.labelBothMasksPixels + 6),
            (std::vector<int32_t>{0, 1, 0, 0, 1, 0}));
  EXPECT_EQ(s.labelClasses[4 * 2 + 1], 2);
  EXPECT_EQ(s.histogram[256 + 3], 6);
  EXPECT_EQ(s.bothMasksHistogram[1], 1);
  // The training pixel on the outer row counts in T but in no fold: only
  // pixel 6 (fold 1) scores, the class areas before it in ratio order.
  EXPECT_NEAR(s.layerScores[0], (1.0 / 6) / 2, 1e-6);
  EXPECT_NEAR(s.layerScores[1], (5.0 / 12 + 1.0 / 24) / 2, 1e-6);
}

// The operators by name; the direct estimate by hand; an unknown
// operator and an empty study area give zero estimates with a warning; a
// layer whose classes all have one probability makes the regression
// singular.
TEST(SDITest, EstimationOperators) {
  Fixture f({0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 2, 2}, {5, 5, 5, 5, 6, 6, 6, 6, 5, 5, 5, 5});
  const int training = f.Bitmap("100010100010");
  const int layers[2] = {1, 2};
  SDIGroupParams p{f.fp, f.fp, 1, layers, 0, 0, W, H, 1, &training, 0, nullptr};
  Info i;
  ASSERT_EQ(SDIGroupLayers(&p, &i.info), 4);
  // Classes 0, 1, 2 each with 4 pixels of which 2, 1, 1 are training.
  SDIEstAlgo(&i.info, 1, 0);
  EXPECT_FLOAT_EQ(i.info.labelEstimates[0], 0.5f);
  EXPECT_FLOAT_EQ(i.info.labelEstimates[1], 0.25f);
  // Ranked by estimate: classes 1 and 2 (4 pixels each) below class 0.
  EXPECT_EQ(i.info.labelOutputs[1], static_cast<int16_t>((2.5 - 1) / 12 * 256));
  EXPECT_EQ(i.info.labelOutputs[0], static_cast<int16_t>((2.5 + 8 - 1) / 12 * 256));
  {
    Warnings w;
    SDIEstAlgo(&i.info, 3, 0);
    EXPECT_TRUE(w.seen.empty());
    EXPECT_NEAR(i.info.labelEstimates[0], 0.5, 1e-6);  // the fit is exact with one layer
    SDIEstAlgo(&i.info, 9, 0);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_NE(w.seen[0].find("Unknown Operator"), std::string::npos);
    EXPECT_EQ(i.info.labelEstimates[0], 0);
  }
  const char* names[9] = {"Certainty Factors",
                          "Prob. Direct Estimation",
                          "Prob. Bayesian Estimation",
                          "Prob. Regression Estimation",
                          "Fuzzy Logic Gamma (%.3f)",
                          "Fuzzy Logic Sum Operator",
                          "Fuzzy Logic Average Operator",
                          "Fuzzy Logic Maximum Operator",
                          "Fuzzy Logic Minimum Operator"};
  for (int op = 0; op < 9; ++op) EXPECT_STREQ(SDIOperatorName(op), names[op]);
  EXPECT_STREQ(SDIOperatorName(-1), "Unknown Operator");

  // Two layers: certainty factors, Bayes and the fuzzy operators by hand.
  p.layerCount = 2;
  ASSERT_EQ(SDIGroupLayers(&p, &i.info), 4);
  const double p0 = 4.0 / 12;
  // Condition 0: class 0 of layer 1 (Pjc 0.5), class 5 of layer 2 (8
  // pixels, 2 training: 0.25).
  const double m1 = 0.5, m2 = 0.25;
  const double cf1 = ((m1 - p0) / m1) / (1 - p0), cf2 = ((m2 - p0) / m2) / (1 - p0);
  struct Case {
    int op;
    float gamma;
    double expected;
  } cases[] = {{0, 0, cf1 + cf2 - cf1 * cf2},
               {2, 0, p0 / (2.0 / 12) * (m1 * 4 / (p0 * 12)) * (m2 * 8 / (p0 * 12))},
               {4, 0.5f, m1 * m2 * std::pow((m1 + m2 - m1 * m2) / (m1 * m2), 0.5)},
               {5, 0, m1 + m2 - m1 * m2},
               {6, 0, (m1 + m2) / 2},
               {7, 0, m1},
               {8, 0, m2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    SDIEstAlgo(&i.info, c.op, c.gamma);
    EXPECT_NEAR(i.info.labelEstimates[0], c.expected, 1e-6);
  }

  // Classes 0 and 1 of one layer with one training pixel of two each.
  Fixture g({0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1}, std::vector<int32_t>(12, 0));
  const int t2 = g.Bitmap("100000100000");
  SDIGroupParams q{g.fp, g.fp, 1, layers, 0, 0, W, H, 1, &t2, 0, nullptr};
  Info j;
  ASSERT_EQ(SDIGroupLayers(&q, &j.info), 2);
  {
    Warnings w;
    SDIEstAlgo(&j.info, 3, 0);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_NE(w.seen[0].find("Regression estimation failed. Singular system.\n"), std::string::npos);
    EXPECT_EQ(j.info.labelEstimates[0], 0);
    EXPECT_EQ(j.info.labelEstimates[1], 0);
  }
  // A study area without pixels: S = 0.
  const int none = g.Bitmap("000000000000");
  q.studyCount = 1;
  q.studyBitmaps = &none;
  EXPECT_EQ(SDIGroupLayers(&q, &j.info), 0);
  EXPECT_EQ(j.info.secondMaskPixels, 0);
  Warnings w;
  SDIEstAlgo(&j.info, 1, 0);
  ASSERT_EQ(w.seen.size(), 1u);
  EXPECT_EQ(j.info.labelEstimates[0], 0);
}

// The output layer holds each pixel's condition value and names the
// operator; a window of another size is refused.
TEST(SDITest, EstimationWritesTheOutputChannel) {
  Fixture f({0, 0, 1, 1, 0, 0, 1, 1, 2, 2, 2, 2}, std::vector<int32_t>(12, 0));
  const int training = f.Bitmap("100010100010");
  const int layers[1] = {1};
  SDIGroupParams p{f.fp, f.fp, 1, layers, 0, 0, W, H, 1, &training, 0, nullptr};
  Info i;
  ASSERT_EQ(SDIGroupLayers(&p, &i.info), 4);
  SDIEstimationParams e{f.fp, 0, 0, W, H, 3, 4, 0.25f};
  SDIEstimation(&e, &i.info);
  std::vector<int32_t> out(12);
  const int c3 = 3;
  GDBIntChanIO(f.fp, 0, 0, 0, W, H, out.data(), W, H, 1, &c3);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(out[k], i.info.labelOutputs[i.info.labels[k]]) << k;
  char text[GDB_DESCRIPTION_SIZE] = {};
  GDBChanDescIO(f.fp, 0, 3, text);
  EXPECT_STREQ(text, "Fuzzy Logic Gamma (0.250)");

  e.width = 3;
  e.op = 1;
  SDIEstimation(&e, &i.info);
  EXPECT_NE(std::string(IMPErrString()).find("Output image size does not match Unicon image size"), std::string::npos);
  GDBChanDescIO(f.fp, 0, 3, text);
  EXPECT_STREQ(text, "Fuzzy Logic Gamma (0.250)");
}

}  // namespace sdi_test

// The frequency-domain filter: no filter keeps the data, the responses at
// r = 1, notches drawn in a bitmap with their mirrors, hard and soft
// edges, an empty window and a cancel.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/raster/bitmapfilter.h"
#include "testsupport.h"

namespace bitmapfilter_test {

namespace {

const int kSize = 16;

// Two 32-bit real input channels (1, 2) and two output channels (3, 4).
struct Spectrum {
  TempDir dir;
  FILE* fp = nullptr;
  const int32_t in[2] = {1, 2}, out[2] = {3, 4};
  const int32_t window[4] = {0, 0, kSize, kSize}, origin[2] = {0, 0};
  std::vector<float> values;
  Spectrum() {
    IDBRegister();
    fp = IDBCreate(dir.file("spectrum.zyq").c_str(), kSize, kSize, 0, 0, 0, 4, "BAND");
    for (int i = 0; i < kSize * kSize * 2; ++i) values.push_back(i % 2 ? 1.0f : 2.0f + (i * 13) % 7);
    GDBRealChanIO(fp, 1, 0, 0, kSize, kSize, values.data(), kSize, kSize, 2, in);
  }
  ~Spectrum() {
    if (fp) IDBClose(fp);
  }
  Spectrum(const Spectrum&) = delete;
  Spectrum& operator=(const Spectrum&) = delete;

  BitmapFilterRequest Request(int filterType, int transformType) const {
    BitmapFilterRequest r{};
    r.inputFile = r.outputFile = fp;
    r.channelCount = 2;
    r.inputChannels = in;
    r.outputChannels = out;
    r.window = window;
    r.outputOrigin = origin;
    r.Cutoff_Freq = 0.5f;  // R = 8
    r.FilterType = filterType;
    r.TransformType = transformType;
    return r;
  }
  // The factor at (x, y): output over input of the second channel (all 1).
  float Factor(int x, int y) const {
    std::vector<float> v(kSize * kSize * 2);
    GDBRealChanIO(fp, 0, 0, 0, kSize, kSize, v.data(), kSize, kSize, 2, out);
    return v[(static_cast<size_t>(y) * kSize + x) * 2 + 1];
  }
};

}  // namespace

TEST(BitmapFilter, NoFilterKeepsTheDataAndResponsesAtRadiusOne) {
  Spectrum s;
  BitmapFilterRequest none = s.Request(0, 1);
  ASSERT_EQ(BitmapFilter(&none, nullptr, nullptr), 1);
  std::vector<float> v(kSize * kSize * 2);
  GDBRealChanIO(s.fp, 0, 0, 0, kSize, kSize, v.data(), kSize, kSize, 2, s.out);
  EXPECT_EQ(v, s.values);

  struct Case {
    int filter, transform, x, y;
    double factor;
  };
  // r = 1 lies R/2 = 4 from the centre (8, 8) of a centred spectrum, R = 8
  // from the corner otherwise.
  for (const Case c : {Case{1, 0, 12, 8, 0.70710678}, Case{2, 1, 8, 4, 0.70710678}, Case{2, 5, 8, 0, 0.70710678},
                       Case{1, 5, 0, 8, 0.70710678}, Case{3, 1, 8, 12, 1 - std::exp(-0.5)},
                       Case{4, 5, 8, 0, std::exp(-0.5)}, Case{2, 1, 8, 8, 1.0}}) {
    BitmapFilterRequest r = s.Request(c.filter, c.transform);
    ASSERT_EQ(BitmapFilter(&r, nullptr, nullptr), 1);
    EXPECT_NEAR(s.Factor(c.x, c.y), c.factor, 1e-6) << c.filter << " " << c.transform;
  }
}

TEST(BitmapFilter, NotchesSuppressTheirMirrorsWithHardOrSoftEdges) {
  Spectrum s;
  const int segment = GDBSegCreate(s.fp, "notch", "", 101);
  ASSERT_GT(segment, 0);
  // One marked position on the centre row, left of the centre.
  std::vector<uint8_t> bits(kSize * kSize / 8, 0);
  const int bit = 8 * kSize + 3;
  bits[bit >> 3] |= static_cast<uint8_t>(0x80 >> (bit & 7));
  GDBBitmapIO(s.fp, 1, segment, 0, 0, kSize, kSize, bits.data(), kSize, kSize);
  const int32_t segments[1] = {segment};
  for (int border : {0, 1, 6}) {
    BitmapFilterRequest r = s.Request(0, 1);
    r.bitmapCount = 1;
    r.bitmapSegments = segments;
    r.BorderWidth = border;
    ASSERT_EQ(BitmapFilter(&r, nullptr, nullptr), 1);
    EXPECT_EQ(s.Factor(3, 8), 0) << border;
    EXPECT_EQ(s.Factor(kSize - 3, 8), 0) << border;  // the mirror
    if (border < 2) {
      EXPECT_EQ(s.Factor(4, 8), 1) << border;
      EXPECT_EQ(s.Factor(3, 7), 1) << border;
    } else {
      EXPECT_GT(s.Factor(4, 8), 0);
      EXPECT_LT(s.Factor(4, 8), 1);
      EXPECT_EQ(s.Factor(3, 1), 1);
    }
  }
}

TEST(BitmapFilter, EmptyWindowAndCancel) {
  Spectrum s;
  BitmapFilterRequest r = s.Request(2, 1);
  const int32_t empty[4] = {0, 0, kSize, 0};
  r.window = empty;
  EXPECT_EQ(BitmapFilter(&r, nullptr, nullptr), 1);
  r = s.Request(2, 1);
  auto stop = [](double fraction, const char*, void*) { return fraction < 0.3 ? 1 : 0; };
  EXPECT_EQ(BitmapFilter(&r, stop, nullptr), 0);
  EXPECT_EQ(s.Factor(8, 4), 0);  // nothing written
}

}  // namespace bitmapfilter_test

// Histograms, percentage limits and statistics of small channels, the
// rules on hand-made values and the figures against numpy.
#include "base/raster/imagestats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/bitmapio.h"
#include "classify_testutil.h"

namespace imagestats_test {

namespace {

using classifytest::BandFile;

std::vector<int> Histogram(BandFile& file, int channel, const SampledWindow* w, int bins, double centre, double width,
                           int clamp, int* counted, int segment = 0) {
  std::vector<int> h(bins, -1);
  *counted = ImageSampledHistogram(file.fp(), 1, &channel, segment, w, h.data(), bins, &centre, &width, 0, clamp,
                                   nullptr, nullptr);
  return h;
}

}  // namespace

TEST(ImageStats, HistogramRules) {
  // Band 2 of a 4 x 6 file: value = line * 4 + pixel, 0 ... 23.
  BandFile file(4, 6, 1);
  std::vector<float> values(24);
  for (int i = 0; i < 24; ++i) values[i] = static_cast<float>(i);
  file.PutBands(values);
  int counted = 0;
  // Bins of 4 centred on 6, 10, 14: 4 ... 16 counted, the rest left out.
  EXPECT_EQ((std::vector<int>{4, 4, 4}), Histogram(file, 2, nullptr, 3, 6, 4, 0, &counted));
  EXPECT_EQ(12, counted);
  EXPECT_EQ((std::vector<int>{8, 4, 12}), Histogram(file, 2, nullptr, 3, 6, 4, 1, &counted));
  EXPECT_EQ(24, counted);
  // Lines 0 and 3 of the window only.
  SampledWindow every3{{0, 0, 4, 6}, 1, 3};
  EXPECT_EQ((std::vector<int>{4, 0, 4, 0}), Histogram(file, 2, &every3, 4, 3, 6, 0, &counted));
  // A pixel step of 2 reads two values of each line.
  SampledWindow every2{{0, 0, 4, 6}, 2, 1};
  Histogram(file, 2, &every2, 2, 0.5, 2, 1, &counted);
  EXPECT_EQ(12, counted);
  // A width of 0 comes back as 1.
  double centre = 0, width = 0;
  std::vector<int> h(24);
  int channel = 2;
  EXPECT_EQ(24,
            ImageHistogram(file.fp(), 1, &channel, 0, nullptr, h.data(), 24, &centre, &width, 0, 0, nullptr, nullptr));
  EXPECT_EQ(1.0, width);
  EXPECT_EQ(std::vector<int>(24, 1), h);

  // A line of 16 channels wider than a block still makes one block.
  {
    BandFile wide(15700, 1, 16);
    std::vector<int> wideBins(16);
    double c = 0, bw = 1;
    EXPECT_EQ(15700, ImageHistogram(wide.fp(), 16, wide.channels(), 0, nullptr, wideBins.data(), 1, &c, &bw, 0, 0,
                                    nullptr, nullptr));
  }

  // Percentage limits of the 8-bit channel: 0 % gives the extremes.
  std::vector<int32_t> codes(24);
  for (int i = 0; i < 24; ++i) codes[i] = 3 + (i * 7) % 50;
  file.PutCodes(codes);
  int low = -1, high = -1;
  ImageHis(file.fp(), 1, &low, &high, 0);
  EXPECT_EQ(3, low);
  EXPECT_EQ(52, high);
  low = high = -1;
  ImageHis(file.fp(), 2, &low, &high, 0);
  EXPECT_EQ(-1, low) << "a real channel is refused";
  EXPECT_EQ(22, IMPErrno());

  // A constant channel has no spread and no correlation.
  file.PutBands(std::vector<float>(24, 5.5f));
  int both[2] = {2, 1};
  float sd[2], cor[4], cov[4];
  EXPECT_EQ(24, ImageStats(file.fp(), 2, both, 0, nullptr, cov, cor, nullptr, sd));
  EXPECT_EQ(0.0f, sd[0]);
  EXPECT_EQ(0.0f, cor[0]);
  EXPECT_EQ(0.0f, cor[1]);
  EXPECT_EQ(0.0f, cor[2]);
}

TEST(ImageStats, AgreesWithNumpy) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  const int w = 20, h = 15, n = 3;
  std::mt19937 rng(1871);
  std::normal_distribution<double> value(50, 15);
  std::vector<float> values(static_cast<size_t>(w) * h * n);
  for (size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<float>(std::round(value(rng) * 4) / 4 + (i % n == 2 ? values[i - 1] * 0.5 : 0));
  BandFile file(w, h, n);
  file.PutBands(values);
  // A window and a bitmap of every third pixel.
  std::vector<std::pair<int, int>> set;
  for (int i = 0; i < w * h; i += 3) set.emplace_back(i % w, i / w);
  const int s = IDBSegCreate(file.fp(), "MASK", "", 101, 0);
  std::vector<uint8_t> bits((w * h + 7) / 8, 0);
  for (auto [x, y] : set) bits[(y * w + x) / 8] |= static_cast<uint8_t>(0x80 >> ((y * w + x) % 8));
  GDBBitmapIO(file.fp(), 1, s, 0, 0, w, h, bits.data(), w, h);

  const TempDir& dir = file.dir();
  WriteFile(dir.file("x.f32"), std::string(reinterpret_cast<const char*>(values.data()), values.size() * 4));
  WriteFile(dir.file("run.py"),
            "import numpy as np\n"
            "a = np.fromfile('" +
                dir.file("x.f32") + "', np.float32).reshape(15, 20, 3).astype(float)\n" + R"(
win = a[2:13, 3:17].reshape(-1, 3)
m = a.reshape(-1, 3)[::3]
out = [np.histogram(win[:, c], bins=40, range=(0, 160))[0] for c in range(3)]
for v in (win, m):
  out += [v.mean(0), v.std(0), np.cov(v.T, bias=True).ravel(), np.corrcoef(v.T).ravel()]
print(' '.join(repr(float(x)) for o in out for x in o))
)");
  std::istringstream printed(CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("run.py"))));
  std::vector<double> expected;
  for (double v = 0; printed >> v;) expected.push_back(v);
  ASSERT_EQ(3u * 40 + 2 * (3 + 3 + 9 + 9), expected.size());

  int bands[3] = {2, 3, 4};
  ChannelWindow window{3, 2, 14, 11};
  std::vector<int> histograms(3 * 40);
  double centre = 2, width = 4;
  const int inRange = static_cast<int>(std::accumulate(expected.begin(), expected.begin() + 40, 0.0));
  EXPECT_EQ(inRange, ImageHistogram(file.fp(), 3, bands, 0, &window, histograms.data(), 40, &centre, &width, 0, 0,
                                    nullptr, nullptr));
  for (int i = 0; i < 120; ++i) EXPECT_EQ(expected[i], histograms[i]) << i;
  const ChannelWindow* windows[2] = {&window, nullptr};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    float mean[3], sd[3], cov[9], cor[9];
    EXPECT_EQ(k == 0 ? 14 * 11 : static_cast<int>(set.size()),
              ImageStats(file.fp(), 3, bands, k == 0 ? 0 : s, windows[k], cov, cor, mean, sd));
    const double* e = &expected[120 + k * 24];
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(e[c], mean[c], 1e-4);
      EXPECT_NEAR(e[3 + c], sd[c], 1e-4);
    }
    for (int i = 0; i < 9; ++i) {
      EXPECT_NEAR(e[6 + i], cov[i], 1e-2);
      EXPECT_NEAR(e[15 + i], cor[i], 1e-5);
    }
  }
}

TEST(ImageStats, ChannelHistogramAndDefaultLut) {
  BandFile file(16, 16, 1);
  ChannelWindow all{0, 0, 16, 16};
  int h[256];
  double lo = -1, hi = -1;
  // An 8-bit channel of 0 and 255 only counts nothing.
  std::vector<int32_t> codes(256);
  for (int i = 0; i < 256; ++i) codes[i] = i % 2 ? 255 : 0;
  file.PutCodes(codes);
  GetHistogram(file.fp(), 1, &all, h, &lo, &hi, 1);
  EXPECT_EQ(std::vector<int>(256, 0), std::vector<int>(h, h + 256));
  EXPECT_EQ(0.0, lo);
  EXPECT_EQ(255.0, hi);

  // A real channel whose smallest values are 0: bin 0 stays out of the
  // trim, so the minimum moves up by at least a bin.
  std::vector<float> values(256);
  for (int i = 0; i < 256; ++i) values[i] = i < 64 ? 0.0f : static_cast<float>(i);
  file.PutBands(values);
  GetHistogram(file.fp(), 2, &all, h, &lo, &hi, 1);
  EXPECT_GE(lo, 0.0 + 248.0 / 255 - 1e-9);
  EXPECT_LT(hi, 252.0);
  int64_t total = 0;
  for (int b = 0; b < 256; ++b) total += h[b];
  EXPECT_EQ(64, total) << "16^0.75 squared values";
  // A window read as one value still has a fifth smallest and a fourth
  // largest: that value.
  ChannelWindow tiny{5, 5, 2, 2};
  GetHistogram(file.fp(), 2, &tiny, h, &lo, &hi, 1);
  EXPECT_EQ(lo, hi);
  EXPECT_EQ(1, h[0]);

  // Default tables: fewer than 1650 counts keep bin 0 in the search.
  struct Case {
    int kind, perBin;
    std::vector<std::pair<int, int>> entries;  // index, value
  } cases[] = {
      {2, 6, {{0, 0}, {4, 0}, {5, 1}, {128, 128}, {250, 254}, {251, 255}}},
      {2, 10, {{0, 77}, {6, 0}, {7, 1}, {249, 254}, {250, 255}}},
      {4, 10, {{0, 77}, {6, 0}, {7, static_cast<int>(255 / std::sqrt(244.0))}, {250, 255}}},
      {3, 10, {{0, 77}, {6, 0}, {7, 1}, {128, 128}, {249, 255}}},
      {9, 10, {{0, 0}, {7, 7}, {200, 200}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 100 + c.perBin);
    std::vector<int> bins(256, c.perBin);
    uint8_t lut[256];
    std::fill(lut, lut + 256, 77);
    GetDefaultLut(bins.data(), c.kind, lut);
    for (auto [index, value] : c.entries) EXPECT_EQ(value, lut[index]) << index;
    for (int k = 1; k < 256; ++k) EXPECT_LE(lut[k - 1] == 77 ? 0 : lut[k - 1], lut[k]) << k;
  }
}

}  // namespace imagestats_test

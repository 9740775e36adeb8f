// The contrast stretch that maps 2-byte images down to 1-byte pixels: its table from a window's histogram, its
// refusals, each window's table equal to the stretch worked out entry by entry, and windows of a 2-byte image
// loaded through it.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "imgtestutil.h"

namespace imgchain_test {

using imgtest::Complaints;
using imgtest::Handles;

img_buffer_def Window(int lines, int samples, uint16_t fill) {
  img_buffer_def def;
  def.lines = lines;
  def.samples = samples;
  def.stride = samples;
  def.bytes = 2;
  def.bits = 12;
  def.fill = fill;
  return def;
}

TEST(StretchTable, FromTheWindowsHistogram) {
  // 4096 entries, bins 20 to 4054 counted; 8 output bits are a 4-bit shift.
  const img_buffer_def def = Window(2, 100, 7);
  std::vector<uint16_t> onlyFill(200, 7), oneValue(200, 7);
  // 50 counted samples (every fourth) of 1000, fewer than 200: i = 20, j = 1001.
  for (int k = 0; k < 200; k += 4) oneValue[k] = 1000;
  const struct Case {
    const char* what;
    const std::vector<uint16_t>* pixels;
    std::vector<std::pair<int, int>> entries;
  } cases[] = {
      {"fill only: gain 1", &onlyFill, {{0, 0}, {19, 0}, {20, 0}, {35, 0}, {36, 1}, {4095, 254}}},
      {"one value", &oneValue, {{0, 0}, {20, 0}, {510, 127}, {1001, 255}, {4095, 255}}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> table(4096, 0xffff);
    ASSERT_EQ(img_chain_create_16to8_lut(c.pixels->data(), &def, table.data(), 8), 0) << c.what;
    for (const auto& [k, v] : c.entries) EXPECT_EQ(table[k], v) << c.what << " entry " << k;
  }
}

TEST(StretchTable, CutsTheDarkestHalfPercentAndBrightestPercent) {
  // 1000 samples spread evenly over bins 100 to 1099: the cuts fall at 5 and 990 samples.
  std::vector<uint32_t> histogram(4096, 0);
  for (int k = 100; k < 1100; ++k) histogram[k] = 1;
  const img_lut_desc desc{12, 8, 4096, nullptr, 0};
  std::vector<uint16_t> table(4096);
  ASSERT_EQ(img_chain_compute_stretch_lut(histogram.data(), 12, &desc, table.data()), 0);
  // i = 105 and j = 1090: 985 bins spread over 256 levels.
  const std::pair<int, int> entries[] = {{108, 0}, {109, 1}, {597, 127}, {1086, 254}, {1087, 255}};
  for (const auto& [k, v] : entries) EXPECT_EQ(table[k], v) << k;
}

TEST(StretchTable, Refusals) {
  std::vector<uint32_t> histogram(1 << 16, 0);
  std::vector<uint16_t> table(1 << 16);
  const img_lut_desc eightBits{8, 8, 256, nullptr, 0};
  const img_buffer_def deep = [] {
    img_buffer_def d = Window(1, 4, 0);
    d.bits = 17;
    return d;
  }();
  const struct Case {
    std::function<int()> call;
    const char* message;
  } cases[] = {
      {[&] { return img_chain_compute_stretch_lut(histogram.data(), 0, nullptr, table.data()); },
       "img_chain_compute_stretch_lut: Invalid arguments\n"},
      {[&] { return img_chain_compute_stretch_lut(histogram.data(), 17, nullptr, table.data()); },
       "img_chain_compute_stretch_lut: Invalid arguments\n"},
      {[&] { return img_chain_compute_stretch_lut(nullptr, 12, nullptr, table.data()); },
       "img_chain_compute_stretch_lut: Invalid arguments\n"},
      {[&] { return img_chain_compute_stretch_lut(histogram.data(), 12, &eightBits, table.data()); },
       "img_chain_compute_stretch_lut: histogram doesnt match lut bits_in\n"},
      {[&] { return img_chain_create_16to8_lut(table.data(), &deep, table.data(), 8); },
       "img_chain_create_16to8_lut:image resolution overflow\n"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    int result = 0;
    EXPECT_EQ(Complaints([&] { result = cases[i].call(); }), cases[i].message) << i;
    EXPECT_EQ(result, -1) << i;
  }
}

// The stretch worked out entry by entry from a full histogram of the window: what each table must equal.
std::vector<uint16_t> StretchByEntry(const std::vector<uint16_t>& pixels, const img_buffer_def& def, int bitsOut) {
  const int n = 1 << def.bits;
  std::vector<uint64_t> histogram(static_cast<size_t>(n), 0);
  for (int l = 0; l < def.lines; ++l)
    for (int s = 0; s < def.samples; s += 4) ++histogram[std::min<int>(pixels[l * def.stride + s], n - 1)];
  histogram[std::min<int>(def.fill, n - 1)] = 0;
  const int lo = static_cast<int>((n * 0.005 * 10 + 0.5) * 0.1), hi = static_cast<int>((n * 0.99 * 10 + 0.5) * 0.1);
  uint64_t total = 0;
  for (int k = lo; k < hi; ++k) total += histogram[k];
  uint64_t f = histogram[lo];
  int i = lo;
  while (f < static_cast<uint64_t>(total * 0.005) && i < n) f += histogram[i++];
  int j = i;
  while (f < static_cast<uint64_t>(total * 0.99) && j < n) f += histogram[j++];
  const double gain = j == i ? 1.0 : static_cast<double>(n) / (j - i);
  const int shift = def.bits - bitsOut;
  const int64_t top = (int64_t{1} << bitsOut) - 1;
  std::vector<uint16_t> table(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    int64_t v = static_cast<int64_t>((k - i) * gain);
    if (v < 0) v = 0;
    v = shift >= 0 ? v >> shift : v * (int64_t{1} << -shift);
    table[k] = static_cast<uint16_t>(std::min(v, top));
  }
  return table;
}

TEST(StretchTable, EachWindowInTurnGivesItsOwnTable) {
  // Windows one after another, so that no count of an earlier window may reach a later table.
  std::mt19937 random(3);
  const struct Case {
    const char* what;
    int bits, lines, samples, bitsOut;
    uint16_t low, high, fill;
  } cases[] = {
      {"12 bits, a wide spread", 12, 2, 500, 8, 0, 4095, 0},
      {"12 bits, a narrow spread, the fill inside it", 12, 1, 4096, 8, 1000, 1200, 1100},
      {"12 bits, samples past the table", 12, 3, 64, 8, 3000, 65535, 7},
      {"16 bits, a wide spread", 16, 1, 4096, 8, 0, 65535, 0},
      {"16 bits, a narrow spread", 16, 4, 300, 8, 30000, 30100, 0},
      {"12 bits to 16 bits", 12, 2, 700, 16, 200, 3900, 0},
      {"12 bits, one sample", 12, 1, 1, 8, 5, 5, 0},
  };
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      img_buffer_def def = Window(c.lines, c.samples, c.fill);
      def.bits = c.bits;
      std::uniform_int_distribution<int> value(c.low, c.high);
      std::vector<uint16_t> pixels(static_cast<size_t>(c.lines) * c.samples);
      for (uint16_t& v : pixels) v = static_cast<uint16_t>(value(random));
      std::vector<uint16_t> table(static_cast<size_t>(1) << c.bits, 0xABCD);
      ASSERT_EQ(img_chain_create_16to8_lut(pixels.data(), &def, table.data(), c.bitsOut), 0);
      EXPECT_EQ(table, StretchByEntry(pixels, def, c.bitsOut));
    }
}

// A 2-byte image whose line l holds base[l] + s on sample s, and samples past 4095 on its last line.
class DeepImage : public testing::Test {
 protected:
  void SetUp() override {
    const int h = img_createfile(path_.c_str(), 3, 64, 1, IMG_TYPE_VITEC, 0, 0, 2);
    ASSERT_GE(h, 0);
    const unsigned char fill[2] = {};
    for (int l = 0; l < 3; ++l) {
      std::vector<uint16_t> line(64);
      for (int s = 0; s < 64; ++s) line[s] = static_cast<uint16_t>(l == 2 ? 60000 + s : (l == 0 ? 100 : 3000) + s);
      ASSERT_EQ(img_dump_buffer(h, l, 0, 1, 64, 0, line.data(), 64, fill), 0);
    }
    img_closefile(h);
  }
  std::vector<unsigned char> Load(int h, int line, int sample, int nlines, int nsamps) {
    std::vector<unsigned char> out(static_cast<size_t>(nlines) * 70, 0xAB);
    const unsigned char fill[1] = {0};
    EXPECT_EQ(img_load_buffer(h, line, sample, nlines, nsamps, 0, out.data(), 70, fill), 0);
    return out;
  }
  TempDir dir_;
  std::string path_ = dir_.file("deep.img");
};

TEST_F(DeepImage, LoadsAsBytesStretchedOverEachWindow) {
  Handles handles;
  const int h = handles.Add(img_openfile(path_.c_str(), 0));
  ASSERT_GE(h, 0);
  // Line 0 alone: every fourth of 100 to 163 counted, i = 20, j = 157.
  const std::vector<unsigned char> first = Load(h, 0, 0, 1, 64);
  EXPECT_EQ(first[0], 149);
  EXPECT_EQ(first[10], 168);
  EXPECT_EQ(first[63], 255);
  // The caller's stride is kept: bytes past the window are untouched.
  EXPECT_EQ(first[64], 0xAB);
  EXPECT_EQ(Load(h, 0, 0, 1, 64), first);
  // Lines 0 and 1 together stretch from 20 to 3057: the same file value comes out darker.
  const std::vector<unsigned char> both = Load(h, 0, 0, 2, 64);
  EXPECT_EQ(both[10], 7);
  EXPECT_EQ(both[70 + 10], 252);
}

TEST_F(DeepImage, SamplesPastTheTablesTakeItsLastEntry) {
  Handles handles;
  const int h = handles.Add(img_openfile(path_.c_str(), 0));
  ASSERT_GE(h, 0);
  // Every sample of line 2 lies past 4095: none is counted, and each maps as 4095 with gain 1.
  std::vector<unsigned char> want(70, 254);
  want.resize(64);
  want.resize(70, 0xAB);
  EXPECT_EQ(Load(h, 2, 0, 1, 64), want);
}

}  // namespace imgchain_test

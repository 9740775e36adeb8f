// Histograms of raster layers: real ranges read in strips, histograms from
// the file, bitmaps, the stored form in a channel's metadata and its
// refusals, and a native file whose stored histogram comes back without
// pixel reads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../objects/raster_testutil.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/render/renderers/tyrnenhance.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "histogram_testutil.h"
#include "testsupport.h"

namespace tyrnhistogram_raster_test {

namespace {

using histtest::Bins;
using histtest::CountValues;
using rastertest::Images;
using rastertest::RasterTest;

// Fixture for tests on the fake raster format. The histogram hooks go in after the base SetUp, so
// every test below starts with both in place.
class HistogramRasterTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    TYRNInstallHistogramHooks();
  }
  // Hands out a reference into the fake image, so a test can read, replace or break the stored
  // entries behind the layer's back. Anything changed this way has to be followed by a cache flush
  // before the layer is asked again.
  std::vector<std::string>& MetaData(FILE* fp, int channel) {
    return Images()[fp].metadata[rastertest::Key(2, channel)];
  }
  // Returns the value of a "key: value" entry. Comparing key.size() + 1 characters takes in the
  // colon, so a key that is only the start of a longer one does not match; the value starts two
  // characters after the key, past the colon and the space. An absent key gives "<missing>", which
  // differs from an empty value.
  std::string Entry(FILE* fp, int channel, const std::string& key) {
    for (const std::string& e : MetaData(fp, channel))
      if (e.compare(0, key.size() + 1, key + ":") == 0) return e.substr(key.size() + 2);
    return "<missing>";
  }
  // Rewrites an existing entry in place and keeps its position. A key that is not there is not
  // added.
  void SetEntry(FILE* fp, int channel, const std::string& key, const std::string& value) {
    for (std::string& e : MetaData(fp, channel))
      if (e.compare(0, key.size() + 1, key + ":") == 0) e = key + ": " + value;
    // The entry was changed directly in the image, so whatever the layer has cached from earlier
    // reads must go, or the next read could still see the old text.
    Layer(fp, channel)->FlushReadCache();
  }
};

// Configuring a 32-bit real channel needs the data range first, so it reads pixels. A row of 1000
// reals is 4000 bytes, hence 500 rows a strip and a last strip of 200. A row of 500001 reals is
// 2,000,004 bytes, just above the limit, and must still be read one row at a time rather than as
// zero rows.
TEST_F(HistogramRasterTest, RealRangeReadsWholeChannelInStrips) {
  struct Case {
    int width, height;
    std::vector<int> strips;
  } cases[] = {
      {1000, 1200, {500, 500, 200}},  // 2,000,000 / 4000 rows a strip
      {500001, 2, {1, 1}},            // one row is larger than a strip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    FILE* fp = Open(c.width, c.height, {4}, true, [](int, int x, int y) { return double((x + y) % 11); });
    TYRNRasterLayer* layer = Layer(fp, 1);
    // Forgets reads made while opening, so the list holds just those of ConfigureBinning.
    Images()[fp].reads.clear();
    // A tiny rectangle far from covering all eleven values. (x + y) % 11 runs from 0 to 10 over
    // the channel, so a width of 10 / 65536 shows that the rectangle did not narrow the range.
    const XOMRect small(3, 1, 4, 1);
    TYRNHistogram h(nullptr, "H", 4, 0);
    h.ConfigureBinning(layer->GetTileLayerRef(), &small);
    std::vector<int> heights;
    // Each strip has to span full rows from column 0; the heights in order then prove that the
    // rows are covered without a gap or overlap in size.
    for (const rastertest::Window& w : Images()[fp].reads) {
      EXPECT_EQ(w.x, 0);
      EXPECT_EQ(w.w, c.width);
      heights.push_back(w.h);
    }
    EXPECT_EQ(heights, c.strips);
    EXPECT_DOUBLE_EQ(h.GetFirstBin(), 0);
    EXPECT_DOUBLE_EQ(h.GetBinWidth(), 10.0 / 65536) << "the whole channel's range, not the rectangle's";
  }
}

TEST_F(HistogramRasterTest, RasterLayerGivesActualHistogramFromTheFile) {
  // The value depends on the column alone: column 49 holds 4900 in all 40 rows, so bin 4900 must
  // count 40. For 16-bit unsigned data the bin number is the value itself.
  FILE* fp = Open(50, 40, {3}, true, [](int, int x, int) { return double(x * 100); });
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNHistogram* h = TYRNHistogram::TileHistogram(layer->GetTileLayerRef(), nullptr, 0, nullptr, nullptr, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_STREQ(h->GetNameRef(), "ActualHistogram");
  EXPECT_EQ(h->GetTotalPixelCount(), 50 * 40);
  EXPECT_EQ(Bins(*h)[4900], 40);
  EXPECT_DOUBLE_EQ(h->GetMaxDataValue(), 4900);
  // The histogram returned by TileHistogram belongs to the caller, who ends it with DestroyNow.
  h->DestroyNow();
}

// 16-bit channels are tallied per value and folded into the bins at the
// end; 32-bit reals are binned by a multiplication, falling back to the
// division near a bin edge. Every pixel must land where the division puts
// it, and the statistics must be those of the pixels.
TEST_F(HistogramRasterTest, FileHistogramPutsEveryPixelInItsBin) {
  struct Case {
    const char* name;
    int type;
    double (*value)(int, int, int);
  } cases[] = {
      {"16S with negatives", 2, [](int, int x, int y) { return double((x * 37 + y * 11) % 2000 - 1000); }},
      {"16U to the top", 3, [](int, int x, int y) { return double(65535 - (x * 613 + y * 7) % 3000); }},
      // The range 0 .. 1000.3 gives a width whose reciprocal is not exact:
      // values on bin edges (where the product and the quotient part at
      // powers of two), just below them and between them.
      {"32R", 4,
       [](int, int x, int y) {
         // Kept as a float because that is what the channel stores. The width below is derived
         // from this rounded value, not from the decimal 1000.3, so it agrees with the range found
         // in the pixels.
         const float top = 1000.3f;
         // Plants the two extremes in the first row. Without them the range, and with it every bin
         // edge computed below, would depend on the other pixels.
         if (y == 0 && x < 2) return x == 0 ? double{top} : 0.0;
         const double width = double{top} / 65536;
         // Even columns take bins 1, 2, 4 up to 32768, odd columns other bins. All stay well below
         // 65536, so no value passes the planted top.
         const int bin = x % 2 == 0 ? 1 << ((x / 2 + y) % 16) : (x * 7 + y * 13) % 60000 + 1;
         const float edge = static_cast<float>(bin * width);
         // The row picks one of three values: the edge rounded to float, the next float below it,
         // and the middle of the bin. The first two are where a product and a quotient can
         // disagree about the bin.
         const float values[] = {edge, std::nextafter(edge, 0.0f), static_cast<float>((bin + 0.5) * width)};
         return double{values[y % 3]};
       }},
  };
  const int width = 67, height = 45;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = Open(width, height, {c.type}, true, c.value);
    TYRNHistogram* h = TYRNHistogram::TileHistogram(Layer(fp, 1)->GetTileLayerRef(), nullptr, 0, nullptr, nullptr, 1);
    ASSERT_NE(h, nullptr);
    // The reference counts come from ValueToBin, one pixel at a time, independent of the faster
    // paths used for whole blocks.
    std::vector<int64_t> expected(static_cast<size_t>(h->GetBinCount()), 0);
    double sum = 0, lo = 1e300, hi = -1e300;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const double v = rastertest::Typed(c.type, c.value(1, x, y));
        ++expected[static_cast<size_t>(h->ValueToBin(v))];
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
    const double mean = sum / (width * height);
    // Second pass around the finished mean, the plain textbook way, as a reference for the
    // deviation.
    double squares = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) squares += std::pow(rastertest::Typed(c.type, c.value(1, x, y)) - mean, 2);
    EXPECT_EQ(Bins(*h), expected);
    EXPECT_EQ(h->GetTotalPixelCount(), width * height);
    EXPECT_DOUBLE_EQ(h->GetMinDataValue(), lo);
    EXPECT_DOUBLE_EQ(h->GetMaxDataValue(), hi);
    // The relative part follows the size of the mean; the small constant keeps the tolerance above
    // zero when negatives and positives nearly cancel.
    EXPECT_NEAR(h->GetMean(), mean, 1e-9 * std::fabs(mean) + 1e-12);
    // Sample deviation: the divisor is the pixel count less one, 3014 for 67 * 45 = 3015 pixels.
    const double deviation = std::sqrt(squares / (width * height - 1));
    EXPECT_NEAR(h->GetStandardDeviation(), deviation, 1e-9 * deviation);
    h->DestroyNow();
  }
}

// Stands in for the driver's real read: it reports an error and returns 0 without touching the
// buffer.
int FailingRead(FILE*, int, int, int, int, int, float*, int, int, int, const int*) {
  IMPError(-1, IMP_ERROR, "read failed\n");
  return 0;
}

TEST_F(HistogramRasterTest, FailedReadGivesNoHistogram) {
  FILE* fp = Open(20, 20, {3});
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNHistogram h(nullptr, "H", 3, 0);
  h.ConfigureBinning(layer->GetTileLayerRef(), nullptr);
  // The format record is shared by everything that uses the fake format, so the function swapped
  // in here would reach later tests too. It is put back right after the one call, before the
  // result is checked.
  GDBInfo_s* driver = GDBGetFormatInfo(rastertest::kFakeFormat);
  auto saved = driver->RealChanIO;
  driver->RealChanIO = FailingRead;
  const int result = h.GenerateRawHistogram(layer, nullptr, nullptr, nullptr);
  driver->RealChanIO = saved;
  EXPECT_EQ(result, 0);
}

// A bitmap segment seen as a raster layer of one-bit pixels.
class BitmapLayer : public TYRNRasterLayer {
 public:
  explicit BitmapLayer(FILE* fp) : TYRNRasterLayer(fp, nullptr, "Bits", 3, 101, 1.0, 1.0, nullptr) {}
  // Type 10 is the one-bit type, binned as two bins of width 1 starting at 0.
  int GetDataType() const override { return 10; }
};

// Pixel (i, j) of the window is set when (i + j) % 3 is 0.
int PatternBitmap(FILE*, int, int, int x, int y, int, int, uint8_t* buffer, int bw, int bh) {
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      // Bits are packed across rows with no padding, highest bit first. With a window 11 wide,
      // pixel 0 of row 1 is n = 11: byte 1, mask 0x80 >> 3 = 0x10.
      const int64_t n = int64_t{j} * bw + i;
      // Adding the window's origin ties the pattern to the image, so the counts are the same
      // however the reads are divided. Bits are only set here, so clear pixels rely on a buffer
      // that arrives zeroed.
      if ((x + i + y + j) % 3 == 0) buffer[n >> 3] |= static_cast<uint8_t>(0x80 >> (n & 7));
    }
  return 1;
}

TEST_F(HistogramRasterTest, BitmapCountsSetAndClearPixels) {
  FILE* fp = Open(11, 7, {1});
  GDBInfo_s* driver = GDBGetFormatInfo(rastertest::kFakeFormat);
  driver->BitmapIO = PatternBitmap;
  BitmapLayer* layer = new BitmapLayer(fp);
  TYRNHistogram h(nullptr, "H", 10, 0);
  h.ConfigureBinning(layer->GetTileLayerRef(), nullptr);
  const int result = h.GenerateRawHistogram(layer, nullptr, nullptr, nullptr);
  // The driver slot and the layer are both released before the ASSERT, which would leave the test
  // early on failure.
  driver->BitmapIO = nullptr;
  layer->DestroyNow();
  ASSERT_EQ(result, 1);
  // Of the 77 pixels 26 are set, so the bins should read 51 clear and 26 set.
  int set = 0;
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 11; ++x) set += (x + y) % 3 == 0;
  EXPECT_EQ(Bins(h), (std::vector<int64_t>{77 - set, set}));
}

TEST_F(HistogramRasterTest, MetaDataKeysAndRunLengthBins) {
  FILE* fp = Open(4, 4, {3});
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNHistogram h(nullptr, "H", 3, 8, 0.0, 1.0, 0);
  CountValues(h, {2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4});  // 0 0 5 0 7 0 0 0
  h.ComputeStandardDevAndMean();
  ASSERT_EQ(h.WriteToMetaData(layer), 1);
  EXPECT_TRUE(h.IsStored());
  std::vector<std::string> keys;
  // rfind with position 0 can match at the start only, which makes it a prefix test. The keys are
  // collected in stored order, so the comparison checks the order too.
  for (const std::string& e : MetaData(fp, 1))
    if (e.rfind("Histogram_", 0) == 0) keys.push_back(e.substr(0, e.find(':')));
  EXPECT_EQ(keys, (std::vector<std::string>{"Histogram_Status", "Histogram_FirstBin", "Histogram_BinWidth",
                                            "Histogram_BinCount", "Histogram_PixelCount", "Histogram_MinimumDataValue",
                                            "Histogram_MaximumDataValue", "Histogram_DataSum", "Histogram_SLast",
                                            "Histogram_Data"}));
  EXPECT_EQ(Entry(fp, 1, "Histogram_Status"), "ActualHistogram");
  EXPECT_EQ(Entry(fp, 1, "Histogram_FirstBin"), "    0.000000000000000E+00");
  EXPECT_EQ(Entry(fp, 1, "Histogram_BinWidth"), "    1.000000000000000E+00");
  EXPECT_EQ(Entry(fp, 1, "Histogram_BinCount"), "8");
  EXPECT_EQ(Entry(fp, 1, "Histogram_PixelCount"), "12");
  // Five pixels of 2 and seven of 4: 10 + 28 = 38.
  EXPECT_EQ(Entry(fp, 1, "Histogram_DataSum"), "    3.800000000000000E+01");
  // A negative number stands for a run of empty bins, a positive one for the count of a single
  // bin. Here 2 + 1 + 1 + 1 + 3 gives back the 8 bins, and 5 + 7 the 12 pixels.
  EXPECT_EQ(Entry(fp, 1, "Histogram_Data"), " -2 5 -1 7 -3");

  // Starts without any binning, so bins, range and statistics can come from the entries alone.
  TYRNHistogram back(nullptr, "Back", 3, 0);
  ASSERT_EQ(back.ReadFromMetaData(layer, 1), 1);
  EXPECT_EQ(Bins(back), Bins(h));
  EXPECT_EQ(back.GetTotalPixelCount(), 12);
  EXPECT_DOUBLE_EQ(back.GetMean(), h.GetMean());
  EXPECT_DOUBLE_EQ(back.GetStandardDeviation(), h.GetStandardDeviation());
  EXPECT_TRUE(back.IsStored());

  // The last argument of ReadFromMetaData decides which status is accepted: with 1 only
  // "ActualHistogram", with 0 an approximate one as well.
  SetEntry(fp, 1, "Histogram_Status", "ApproxHistogram");
  TYRNHistogram approx(nullptr, "Approx", 3, 0);
  EXPECT_EQ(approx.ReadFromMetaData(layer, 1), 0) << "actual only";
  EXPECT_EQ(approx.ReadFromMetaData(layer, 0), 1);

  // Removes the entries and the stored mark. The read with 0 is the lenient one, so its refusal
  // shows that nothing usable is left.
  back.CleanUpMetaData(layer);
  EXPECT_FALSE(back.IsStored());
  TYRNHistogram gone(nullptr, "Gone", 3, 0);
  EXPECT_EQ(gone.ReadFromMetaData(layer, 0), 0);
}

TEST_F(HistogramRasterTest, UnsavedEditsRefuseStoredHistogram) {
  FILE* fp = Open(4, 4, {3});
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNHistogram h(nullptr, "H", 3, 4, 0.0, 1.0, 0);
  CountValues(h, {1});
  ASSERT_EQ(h.WriteToMetaData(layer), 1);
  // Held until commit, the edit below stays pending: the layer shows a new pixel while the
  // metadata still describes the old ones.
  layer->SetHoldTillCommit(1);
  layer->GetTileLayerRef()->SetValue(0, 0, 3);
  // Checks the premise; without a pending edit the refusal below would prove nothing.
  ASSERT_TRUE(layer->GetModified());
  TYRNHistogram back(nullptr, "Back", 3, 0);
  EXPECT_EQ(back.ReadFromMetaData(layer, 1), 0);
  layer->DiscardChanges();
}

// The stored histogram has 8 bins. Nine counts overrun it, as do " -7 1 1" (7 + 1 + 1 = 9) and "
// -9". -2147483648 has no positive counterpart in 32 bits, and the twenty-digit count does not fit
// in 64. The rest are bad numbers, trailing characters or values outside their range.
TEST_F(HistogramRasterTest, MalformedStoredHistogramIsRefused) {
  struct Case {
    const char* key;
    const char* value;
  } cases[] = {
      {"Histogram_BinCount", "0"},          {"Histogram_BinCount", "-1"},
      {"Histogram_BinCount", "1000000000"}, {"Histogram_BinCount", "8x"},
      {"Histogram_BinWidth", "nan"},        {"Histogram_BinWidth", "-1"},
      {"Histogram_FirstBin", "inf"},        {"Histogram_PixelCount", "-3"},
      {"Histogram_Data", "-2147483648"},    {"Histogram_Data", " 1 2 3 4 5 6 7 8 9"},
      {"Histogram_Data", " -7 1 1"},        {"Histogram_Data", " -9"},
      {"Histogram_Data", " 5 x"},           {"Histogram_Data", " 99999999999999999999"},
  };
  FILE* fp = Open(4, 4, {3});
  TYRNRasterLayer* layer = Layer(fp, 1);
  TYRNHistogram good(nullptr, "Good", 3, 8, 0.0, 1.0, 0);
  CountValues(good, {2, 4});
  ASSERT_EQ(good.WriteToMetaData(layer), 1);
  const std::vector<std::string> stored = MetaData(fp, 1);
  for (const Case& c : cases) {
    // Starts again from the good entries, so each case has one broken entry and a refusal can be
    // put down to it.
    MetaData(fp, 1) = stored;
    SetEntry(fp, 1, c.key, c.value);
    // Filled beforehand with a different binning: 7 falls in bin (7 - 5) / 2 = 1. A refused read
    // must leave all of this as it was, not half replaced.
    TYRNHistogram h(nullptr, "H", 3, 3, 5.0, 2.0, 0);
    CountValues(h, {7});
    EXPECT_EQ(h.ReadFromMetaData(layer, 1), 0) << c.key << " = " << c.value;
    EXPECT_EQ(h.GetBinCount(), 3);
    EXPECT_DOUBLE_EQ(h.GetFirstBin(), 5.0);
    EXPECT_EQ(Bins(h), (std::vector<int64_t>{0, 1, 0})) << c.key << " = " << c.value;
  }
}

// ---- a native file from histogram to reopen ----------------------------------------------------

int gChannelReads = 0;
// The driver's own functions, kept for the counting wrappers to call. One the driver does not have
// stays null, and its wrapper is then not installed.
decltype(GDBInfo_s::ByteChanIO) gByteRead = nullptr;
decltype(GDBInfo_s::IntChanIO) gIntRead = nullptr;
decltype(GDBInfo_s::RealChanIO) gRealRead = nullptr;

// Mode 0 is a read and is counted; writes pass through uncounted. The three wrappers share one
// counter because the test does not care which type the pixels are read as.
int CountedByteRead(FILE* fp, int mode, int x, int y, int w, int h, uint8_t* b, int bw, int bh, int n, const int* c) {
  gChannelReads += mode == 0;
  return gByteRead(fp, mode, x, y, w, h, b, bw, bh, n, c);
}
int CountedIntRead(FILE* fp, int mode, int x, int y, int w, int h, int32_t* b, int bw, int bh, int n, const int* c) {
  gChannelReads += mode == 0;
  return gIntRead(fp, mode, x, y, w, h, b, bw, bh, n, c);
}
int CountedRealRead(FILE* fp, int mode, int x, int y, int w, int h, float* b, int bw, int bh, int n, const int* c) {
  gChannelReads += mode == 0;
  return gRealRead(fp, mode, x, y, w, h, b, bw, bh, n, c);
}

// Builds a histogram, commits it and closes the file, then reopens it and expects the same bins
// with the read counter still at 0. The counter is cleared after the pixels are written and again
// after reopening, so each check covers its own stage.
TEST(HistogramNativeFile, StoredHistogramComesBackWithoutPixelReads) {
  TempDir dir;
  const std::string path = dir.file("histogram.zyq");
  // The body runs in a child process, so the registered formats, hooks and replaced driver
  // functions end with it. Standard output is joined to standard error, where the verdict is
  // matched; the exit code is 0 either way, so the text decides. The 3072 pixels hold i % 7 - 3:
  // 438 full cycles and 6 more, so -3 occurs 439 times, in bin 32768 - 3.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        IDBRegister();
        TYRNInstallDataAccessHooks();
        TYRNInstallRasterLayerHooks();
        TYRNInstallHistogramHooks();
        if (!TYRNTileManager::GetDefaultManager()) TYRNTileManager::InitializeTileManager();
        FILE* created = IDBCreate(path.c_str(), 64, 48, 0, 1, 0, 0, "BAND");
        ASSERT_NE(created, nullptr);
        IDBClose(created);
        GDBInfo_s* driver = GDBGetFormatInfo(3);
        gByteRead = driver->ByteChanIO;
        gIntRead = driver->IntChanIO;
        gRealRead = driver->RealChanIO;
        if (gByteRead) driver->ByteChanIO = CountedByteRead;
        if (gIntRead) driver->IntChanIO = CountedIntRead;
        if (gRealRead) driver->RealChanIO = CountedRealRead;

        FILE* fp = GDBOpen(path.c_str(), "r+");
        ASSERT_NE(fp, nullptr);
        std::vector<int32_t> pixels(64 * 48);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<int32_t>(i % 7) - 3;
        const int channel = 1;
        GDBIntChanIOLow(fp, 1, 0, 0, 64, 48, pixels.data(), 64, 48, 1, &channel);
        TYRNRasterLayer* layer = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1));
        gChannelReads = 0;
        TYRNHistogram* built = layer->BuildActualHistogram();
        ASSERT_NE(built, nullptr);
        EXPECT_GT(gChannelReads, 0) << "the first histogram reads the channel";
        const std::vector<int64_t> bins = Bins(*built);
        EXPECT_EQ(bins[32768 - 3], 439);
        layer->Commit();
        GDBClose(fp);

        fp = GDBOpen(path.c_str(), "r");
        ASSERT_NE(fp, nullptr);
        layer = static_cast<TYRNRasterLayer*>(fp2TYRNFile(fp)->GetLayerRef(2, 1));
        gChannelReads = 0;
        TYRNHistogram* back = layer->GetActualHistogram();
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(gChannelReads, 0);
        EXPECT_EQ(Bins(*back), bins);
        EXPECT_EQ(back->GetTotalPixelCount(), 64 * 48);
        EXPECT_DOUBLE_EQ(layer->GetMinValue(), -3);
        EXPECT_EQ(gChannelReads, 0);
        GDBClose(fp);
        std::fputs(::testing::Test::HasFailure() ? "native failed\n" : "native passed\n", stderr);
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "native passed");
}

}  // namespace

}  // namespace tyrnhistogram_raster_test

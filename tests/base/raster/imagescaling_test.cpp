// Scaling channels by named functions on tiny native files, and the
// sample sizes of the percentile estimate.
#include "base/raster/imagescaling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace imagescaling_test {

namespace {

// Channel 1 8-bit, 2 16-bit signed, 3 32-bit real.
class ScaleFile {
 public:
  // A failed create is only recorded as a test failure, so construction goes on with a null fp_.
  ScaleFile(int width, int height) : width_(width), height_(height) {
    IDBRegister();
    // The four counts fix the channel numbers the tests rely on: real data goes in through channel
    // 3, and scaled output lands in 1 or 2.
    fp_ = IDBCreate(dir_.file("s.zyq").c_str(), width, height, 1, 1, 0, 1, "PIXEL");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
  }
  ~ScaleFile() {
    // The handle is closed in the destructor body, so before the member dir_ that holds the file
    // is destroyed.
    if (fp_) IDBClose(fp_);
  }
  // A copy would hold the same fp_ and close it a second time.
  ScaleFile(const ScaleFile&) = delete;
  ScaleFile& operator=(const ScaleFile&) = delete;
  FILE* fp() const { return fp_; }
  // Needs width_ * height_ values in line order, since the whole buffer is written in one call.
  // The second argument 1 writes; Values passes 0 to read.
  void PutReals(std::vector<float> v) {
    int three = 3;
    GDBRealChanIO(fp_, 1, 0, 0, width_, height_, v.data(), width_, height_, 1, &three);
  }
  std::vector<int32_t> Values(int channel) const {
    std::vector<int32_t> v(static_cast<size_t>(width_) * height_);
    GDBIntChanIO(fp_, 0, 0, 0, width_, height_, v.data(), width_, height_, 1, &channel);
    return v;
  }
  // Zeroes each option first, so a test sets just the fields it is about. The name must fit in
  // SFUNCT, as strcpy does not check its length.
  ScalingOptions Options(const char* function) const {
    ScalingOptions o;
    std::memset(&o, 0, sizeof o);
    std::strcpy(o.SFUNCT, function);
    // ScaleImage refuses windows of different sizes, so both start as the full file.
    o.inputWindow = o.outputWindow = ChannelWindow{0, 0, width_, height_};
    return o;
  }
  // Scales real channel 3 into `channel`; the error text, "" for none.
  std::string Scale(ScalingOptions& o, int channel) {
    int in = 3;
    // IMPTrap gives nonzero when the call ran to its end; otherwise the error text is still there
    // to be returned.
    if (IMPTrap([&] { ScaleImage(&o, fp_, 1, &in, fp_, &channel); })) return "";
    return IMPErrString();
  }

 private:
  TempDir dir_;
  int width_, height_;
  FILE* fp_ = nullptr;
};

}  // namespace

TEST(ScaleImage, LinearIntoBytesWithAndWithoutNoData) {
  ScaleFile file(6, 1);
  file.PutReals({0, 500, 999, 1001, 1000, -5});
  ScalingOptions o = file.Options("LIN");
  o.inputRangeGiven = 1;
  o.inputMin = 0;
  o.inputMax = 1000;
  EXPECT_EQ("", file.Scale(o, 1));
  // With 0 to 1000 mapped onto 0 to 255, 500 gives 127.5 and rounds to 128, 999 gives 254.7 and
  // rounds to 255, and 1001 and -5 are clamped to the ends.
  EXPECT_EQ((std::vector<int32_t>{0, 128, 255, 255, 255, 0}), file.Values(1));
  const char* history = GDBReadHistory(file.fp(), 2, 1, 0);
  ASSERT_NE(nullptr, history);
  EXPECT_NE(nullptr, std::strstr(history, "Scaled from DBIC=3. SFUNCT=LIN, OUTRANGE=0,255 ")) << history;
  EXPECT_EQ(nullptr, GDBFetchMetaDataEntry(file.fp(), 2, 1, "NO_DATA_VALUE"));

  // The no-data input alone takes the reserved top value.
  GDBSetMetaDataEntry(file.fp(), 2, 3, "NO_DATA_VALUE", "1000");
  EXPECT_EQ("", file.Scale(o, 1));
  // With 255 reserved, valid values share 0 to 254: 500 gives 127, 999 gives 253.7 and rounds to
  // 254, and 1001 is clamped to 254 rather than reaching the no-data code.
  EXPECT_EQ((std::vector<int32_t>{0, 127, 254, 254, 255, 0}), file.Values(1));
  EXPECT_STREQ("255", GDBFetchMetaDataEntry(file.fp(), 2, 1, "NO_DATA_VALUE"));
}

TEST(ScaleImage, EqualPopulationIntoSignedShorts) {
  ScaleFile file(10, 10);
  std::vector<float> v;
  // 37 and 100 have no common factor, so each value from 0 to 99 occurs exactly once, in scrambled
  // order.
  for (int i = 0; i < 100; ++i) v.push_back(static_cast<float>((i * 37) % 100));
  file.PutReals(v);
  ScalingOptions o = file.Options("eq");
  Warnings w;
  EXPECT_EQ("", file.Scale(o, 2));
  ASSERT_EQ(1u, w.seen.size());
  EXPECT_NE(std::string::npos, w.seen[0].find("Using [-32767,32767] for quantization output range.")) << w.seen[0];
  const std::vector<int32_t> out = file.Values(2);
  for (int i = 0; i < 100; ++i) {
    if (v[i] == 0) {
      EXPECT_EQ(-32767, out[i]);
    }
    if (v[i] == 99) {
      EXPECT_GT(out[i], 32000);
    }
    for (int j = 0; j < 100; ++j) {
      // Distinct inputs must stay distinct and in order, which is stricter than a merely
      // non-decreasing mapping.
      if (v[i] < v[j]) {
        EXPECT_LT(out[i], out[j]) << v[i] << " " << v[j];
      }
    }
  }
}

TEST(ScaleImage, FunctionNamesAndRefusals) {
  ScaleFile file(4, 1);
  file.PutReals({1, 2, 3, 4});
  // An empty error means the set-up must succeed; method is compared in that case alone.
  struct Case {
    const char* name;
    float exponent;
    int method;
    std::string error;
  } cases[] = {
      {"pow 0.75", 0.75f, 6, ""},
      {"Power", 2, 6, ""},
      {"POW", 20, 6, "Exponent must be specified and must be in [0.1,10] for POW algorithm."},
      {"root", 0, 5, ""},
      {"Log", 0, 4, ""},
      {"sqr", 0, 3, ""},
      {"NQ", 0, 0, ""},
      {"gamma", 0, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScalingOptions o = file.Options(c.name);
    o.exponent = c.exponent;
    ScalingLookupInfo l;
    // The lookup is cleared outside the trap so that, if the call fails before filling it, levels
    // is null and free does nothing.
    std::memset(&l, 0, sizeof l);
    const int ran = IMPTrap([&] { l = ScalingLookupInitialize(file.fp(), 3, GDB_CHAN_8U, &o); });
    std::free(l.levels);
    EXPECT_EQ(c.error.empty(), ran);
    if (!ran) {
      EXPECT_NE(std::string::npos, std::string(IMPErrString()).find(c.error)) << IMPErrString();
    } else {
      EXPECT_EQ(c.method, l.method);
    }
  }
  ScalingOptions o = file.Options("LIN");
  o.outputWindow.width = 3;
  EXPECT_NE(std::string::npos, file.Scale(o, 1).find("Output window size must be the same as input window size."));
}

TEST(SampleHistogram, SampleSizesAndSparseInput) {
  struct Case {
    int width, height;
    int64_t least, most;
  } cases[] = {{1000, 1000, 1000000, 1000000}, {3000, 3000, 30000, 33132}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    ScaleFile file(c.width, c.height);
    // The array goes in as fractions and comes back holding the percentile values, so it is
    // declared afresh for each call.
    double f[] = {0.5};
    SampleHistogram(file.fp(), 1, nullptr, 1, f);
    EXPECT_EQ(0.0, f[0]);
    // The count belongs to the latest SampleHistogram call. One million pixels are all kept, while
    // nine million are thinned to some thirty thousand.
    EXPECT_GE(SampleHistogramKept(), c.least);
    EXPECT_LE(SampleHistogramKept(), c.most);
  }
  // One valid pixel, then none: the percentile never reads past the sample.
  ScaleFile file(2, 1);
  file.PutReals({7, -1});
  GDBSetMetaDataEntry(file.fp(), 2, 3, "NO_DATA_VALUE", "-1");
  double one[] = {0, 0.5, 1};
  SampleHistogram(file.fp(), 3, nullptr, 3, one);
  EXPECT_EQ((std::vector<double>{7, 7, 7}), std::vector<double>(one, one + 3));
  file.PutReals({-1, -1});
  double none[] = {0, 0.5, 1};
  SampleHistogram(file.fp(), 3, nullptr, 3, none);
  // With no valid pixel the results are sentinels: 3e38 for fractions 0 and 0.5, and -3e38 for
  // fraction 1.
  EXPECT_EQ((std::vector<double>{3e38, 3e38, -3e38}), std::vector<double>(none, none + 3));
}

}  // namespace imagescaling_test

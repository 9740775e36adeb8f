// Plane histograms against numpy's, the saved histogram's life, the
// enhancement tables with their tails, the burning of tables into pixels
// and the bit-plane transfers.

#include "cv/viewer/legacyplanes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "base/low/debug.h"
#include "base/xom/dispatcher.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"
#include "gearkit/wuutil.h"
#include "testsupport.h"

namespace legacyplanes_test {

namespace {

// Runs queued events until the dispatcher reports none left above the lowest priority. Events sent
// with SendEvent or SendDestroy may still be waiting, so a test must call this before it relies on
// their effect.
void Pump() {
  while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
  }
}

// Kept outside the test because the debug handler is a lambda without captures and can only reach
// a variable like this one. A test clears it before each stretch it wants to check.
std::string gTrace;

class PlanesTest : public ::testing::Test {
 protected:
  void SetUp() override { WUEnsureDispatcher(); }
  // The fixture destroys every plane it handed out, so a test must not destroy one itself. Pumping
  // afterwards lets the queued destructions run before the next test starts.
  void TearDown() override {
    for (ImageData_t* p : planes_) SendDestroy(p);
    Pump();
  }
  // Makes a plane that the fixture owns. The tests fill type 1 through 8-bit pixels and type 4
  // through floats.
  ImageData_t* Plane(int w, int h, int type) {
    planes_.push_back(CreateImageData(w, h, type, 1));
    return planes_.back();
  }
  std::vector<ImageData_t*> planes_;
  TempDir dir_;
};

// numpy's bins of the raw pixels in the file, by the same rule: values
// below the range in the first bin, above it in the last.
std::vector<long> NumpyBins(const std::string& path, const char* dtype, double min, double max) {
  // An empty result stands for a missing interpreter; the caller's check for 256 bins turns that
  // into a failure.
  if (access("/usr/bin/python3", X_OK) != 0) return {};
  std::ostringstream script;
  // np.histogram drops values outside its range, so they are clipped into it first. With a range
  // of 0 to 256, -20 becomes 0 and lands in bin 0, while 280 becomes just under 256 and lands in
  // bin 255.
  script << "import numpy as np\n"
         << "v = np.fromfile('" << path << "', dtype=np." << dtype << ").astype(np.float64)\n"
         << "h, _ = np.histogram(np.clip(v, " << min << ", " << max << " - 1e-9), bins=256, range=(" << min << ", "
         << max << "))\n"
         << "print(' '.join(str(int(x)) for x in h))\n";
  const std::string file = path + ".py";
  FILE* f = std::fopen(file.c_str(), "w");
  std::fputs(script.str().c_str(), f);
  std::fclose(f);
  int status = 0;
  // Error output is merged in, and reading stops at the first word that is not a number. A script
  // that fails therefore yields too few bins instead of wrong ones.
  const std::string out = CommandOutput("/usr/bin/python3 " + ShellWord(file) + " 2>&1", &status);
  std::vector<long> bins;
  std::istringstream in(out);
  for (long v; in >> v;) bins.push_back(v);
  return bins;
}

TEST_F(PlanesTest, HistogramsEqualNumpysOnTheSamePlane) {
  // A successful import prints nothing, so any output at all means numpy cannot be used.
  if (access("/usr/bin/python3", X_OK) != 0 || CommandOutput("/usr/bin/python3 -c 'import numpy' 2>&1").size())
    GTEST_SKIP() << "numpy is not installed for /usr/bin/python3";
  // The fixed seed gives the same pixels on each run.
  std::mt19937 random(151);
  ImageData_t* bytes = Plane(97, 61, 1);
  for (int64_t k = 0; k < 97 * 61; k++) bytes->pixels[k] = static_cast<uint8_t>(random() % 256);
  ImageData_t* real = Plane(80, 50, 4);
  auto* values = reinterpret_cast<float*>(real->pixels);
  // The values reach past both ends of the fixed range 0 to 256, so the two end bins have
  // outsiders to collect.
  std::uniform_real_distribution<float> spread(-20, 280);
  for (int64_t k = 0; k < 80 * 50; k++) values[k] = spread(random);
  real->rangeFixed = 1;
  real->rangeMin = 0;
  real->rangeMax = 256;
  struct Case {
    ImageData_t* plane;
    const char* dtype;
    // A range of 0 to 256 makes each bin one unit wide, so a byte value is its own bin number.
    double min, max;
  } cases[] = {{bytes, "uint8", 0, 256}, {real, "float32", 0, 256}};
  for (const Case& c : cases) {
    const std::string path = dir_.file(std::string(c.dtype) + ".raw");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.plane->pixels, 1, static_cast<size_t>(c.plane->bufferLength), f);
    std::fclose(f);
    const std::vector<long> expected = NumpyBins(path, c.dtype, c.min, c.max);
    ASSERT_EQ(expected.size(), 256u) << c.dtype;
    int32_t bins[256];
    float min, max;
    // The returned count is the whole plane, outsiders included.
    EXPECT_EQ(ComputePlaneHistogram(c.plane, nullptr, 0, bins, &min, &max, nullptr), c.plane->width * c.plane->height);
    for (int i = 0; i < 256; i++) EXPECT_EQ(bins[i], expected[static_cast<size_t>(i)]) << c.dtype << " bin " << i;
  }
}

TEST_F(PlanesTest, ARealPlaneWithAFixedRangeCountsOutsidersInTheEndBins) {
  ImageData_t* real = Plane(3, 1, 4);
  const float values[3] = {150, -3, 75.5f};
  std::memcpy(real->pixels, values, sizeof(values));
  real->rangeFixed = 1;
  real->rangeMin = 0;
  real->rangeMax = 100;
  int32_t bins[256];
  float min, max;
  ComputePlaneHistogram(real, nullptr, 0, bins, &min, &max, nullptr);
  EXPECT_EQ(bins[255], 1);
  EXPECT_EQ(bins[0], 1);
  // 75.5 of a range of 100 is 75.5 * 256 / 100 = 193.28, hence bin 193.
  EXPECT_EQ(bins[193], 1);
  // The reported limits are the fixed range, not the data's own extremes of -3 and 150.
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
}

TEST_F(PlanesTest, TheSavedHistogramServesWholePlanesUntilThePixelsChange) {
  ImageData_t* plane = Plane(10, 10, 1);
  int32_t bins[256];
  gTrace.clear();
  DebugON();
  InstallDebugHandler([](const char* text) { gTrace += text; });
  ComputePlaneHistogram(plane, nullptr, 0, bins, nullptr, nullptr, nullptr);
  ComputePlaneHistogram(plane, nullptr, 0, bins, nullptr, nullptr, nullptr);
  // Two calls leave three entries: the first call counts and saves, the second takes the saved
  // bins and saves them again.
  EXPECT_EQ(gTrace, " <Setting Saved Histogram>  <Using Saved Histogram>  <Setting Saved Histogram> ");
  // A rectangle neither uses nor replaces it, nor does a bit plane.
  gTrace.clear();
  XOMRect part(0, 0, 5, 5);
  EXPECT_EQ(ComputePlaneHistogram(plane, nullptr, 0, bins, nullptr, nullptr, &part), 25);
  GraphicData_t* graphic = CreateGraphicData(2, 10, 10);
  // Bit planes are numbered from 1, so the value 2 sets plane 2 at a single pixel, which is the
  // count expected below.
  graphic->mask8[3] = 2;
  EXPECT_EQ(ComputePlaneHistogram(plane, graphic, 2, bins, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(gTrace, "");
  // A change of pixels reaches the plane through the dispatcher; until
  // then the old histogram still serves.
  plane->pixels[0] = 9;
  // Writing to the pixels does not by itself mark the histogram stale; this event does, once it is
  // dispatched.
  plane->SendEvent(new WDataChangeEvent(plane));
  ComputePlaneHistogram(plane, nullptr, 0, bins, nullptr, nullptr, nullptr);
  EXPECT_EQ(bins[9], 0);
  Pump();
  EXPECT_EQ(plane->histogramStale, 1);
  ComputePlaneHistogram(plane, nullptr, 0, bins, nullptr, nullptr, nullptr);
  EXPECT_EQ(bins[9], 1);
  InstallDebugHandler(nullptr);
  DebugRESTORE();
  SendDestroy(graphic);
}

TEST_F(PlanesTest, EnhancementTablesHonourTheirTailsAndIgnoreTheEndBins) {
  int32_t one[256] = {};
  one[100] = 60;
  uint8_t lut[256];
  for (int i = 0; i < 256; i++) lut[i] = static_cast<uint8_t>(i);
  // All counts sit in bin 100, so the table becomes a step: 0 below it and 255 from it on. The
  // result 1 says the table was changed.
  EXPECT_EQ(ComputeEnhancementLUT(2, one, lut), 1);
  EXPECT_EQ(lut[99], 0);
  EXPECT_EQ(lut[100], 255);
  EXPECT_EQ(lut[255], 255);
  // Counts in bins 0 and 255 change no table.
  std::mt19937 random(7);
  int32_t h[256];
  for (int32_t& v : h) v = static_cast<int32_t>(random() % 1000);
  // Types 6 and 8 are left out because they write no table; they are checked further down.
  for (int type : {2, 3, 4, 5, 7, 9, 11}) {
    uint8_t a[256] = {}, b[256] = {};
    ComputeEnhancementLUT(type, h, a);
    int32_t h2[256];
    std::memcpy(h2, h, sizeof(h2));
    // The other bins hold less than 1000 each, so this count would outweigh them all together if
    // it were included.
    h2[0] = 1000000;
    h2[255] = 7;
    ComputeEnhancementLUT(type, h2, b);
    EXPECT_EQ(std::memcmp(a, b, 256), 0) << type;
  }
  // The median bin is the adaptive stretch's middle grey.
  int32_t spread[256] = {};
  // Bins 50 to 150 hold 10 each, with 50 filled bins on either side of 100, which makes 100 the
  // median.
  for (int i = 50; i <= 150; i++) spread[i] = 10;
  uint8_t adaptive[256] = {};
  ComputeEnhancementLUT(11, spread, adaptive);
  EXPECT_EQ(adaptive[100], 128);
  // Types 6 and 8 leave the table alone; the identity asks nothing new.
  uint8_t untouched[256];
  std::memset(untouched, 42, sizeof(untouched));
  EXPECT_EQ(ComputeEnhancementLUT(6, h, untouched), 0);
  EXPECT_EQ(ComputeEnhancementLUT(8, h, untouched), 0);
  EXPECT_EQ(untouched[0], 42);
  // The table is reset to the identity, since the step test above overwrote it.
  for (int i = 0; i < 256; i++) lut[i] = static_cast<uint8_t>(i);
  EXPECT_EQ(ComputeEnhancementLUT(1, h, lut), 0);
}

int gLutEvents = 0;
void CountLUT(XOMEvent*) { gLutEvents++; }

TEST_F(PlanesTest, EnhancingSetsTheRangeAndAnnouncesIt) {
  ImageData_t* plane = Plane(4, 4, 1);
  plane->rangeMin = 10;
  plane->rangeMax = 20;
  gLutEvents = 0;
  // An immediate callback runs during the call that raises the event, so the counts below need no
  // pumping.
  plane->AddCallback(WLUTChangeEvent::Code, CountLUT, EvImmediate, nullptr, nullptr);
  // An empty histogram gives 0 below the tail and 255 from it; the range
  // changed in any case.
  EnhancePlane(plane, 6, nullptr, -1);
  EXPECT_EQ(plane->rangeMin, 0);
  EXPECT_EQ(plane->rangeMax, 255);
  EXPECT_EQ(gLutEvents, 1);
  EnhancePlane(plane, 6, nullptr, -1);
  // The range is already 0 to 255, so the repeated call announces nothing.
  EXPECT_EQ(gLutEvents, 1);
}

TEST_F(PlanesTest, BurningATableIntoPixels) {
  ImageData_t* real = Plane(3, 1, 4);
  const float values[3] = {100.7f, 300, -5};
  std::memcpy(real->pixels, values, sizeof(values));
  real->rangeMin = 0;
  real->rangeMax = 256;
  uint8_t identity[256];
  for (int i = 0; i < 256; i++) identity[i] = static_cast<uint8_t>(i);
  // With a range of 0 to 256 a value's whole part is its table index: 100.7 uses entry 100 and
  // loses its fraction, while 300 and -5 are held to entries 255 and 0.
  ApplyLUTToPlane(real, identity, nullptr);
  const auto* out = reinterpret_cast<const float*>(real->pixels);
  EXPECT_EQ(out[0], 100.0f);
  EXPECT_EQ(out[1], 255.0f);
  EXPECT_EQ(out[2], 0.0f);
  ImageData_t* bytes = Plane(2, 2, 1);
  bytes->pixels[3] = 5;
  uint8_t invert[256];
  for (int i = 0; i < 256; i++) invert[i] = static_cast<uint8_t>(255 - i);
  // One pixel at column 1, row 1, which is index 1 * 2 + 1 = 3. Its 5 becomes 250, and pixel 0
  // stays 0 where the table would have made it 255.
  XOMRect corner(1, 1, 1, 1);
  ApplyLUTToPlane(bytes, invert, &corner);
  EXPECT_EQ(bytes->pixels[3], 250);
  EXPECT_EQ(bytes->pixels[0], 0);
}

TEST_F(PlanesTest, BitPlanesTakeAndGivePackedRows) {
  // Three planes fit the 8-bit mask; the twelfth plane is bit 2048 and needs the 16-bit one.
  for (int planes : {3, 12}) {
    GraphicData_t* graphic = CreateGraphicData(planes, 10, 2);
    // Two rows of 10 bits, the first bit of each byte the leftmost.
    const uint8_t in[4] = {0xA5, 0x80, 0x3C, 0x40};
    // Each packed row takes 16 bits, of which 10 are used, so the second row starts at the third
    // byte.
    PutBitPlaneBits(0, 0, 0, 0, 10, 2, in, 16, graphic, planes);
    const int bit = 1 << (planes - 1);
    auto at = [&](int k) { return graphic->mask8 ? graphic->mask8[k] : graphic->mask16[k]; };
    EXPECT_EQ(at(0) & bit, bit);
    EXPECT_EQ(at(1) & bit, 0);
    EXPECT_EQ(at(8) & bit, bit);
    // The second row's 0x3C is 00111100, so its pixel 2 is set; the top bits of 0x40 are 01, which
    // set pixel 9.
    EXPECT_EQ(at(10 + 2) & bit, bit);
    EXPECT_EQ(at(10 + 9) & bit, bit);
    uint8_t out[4];
    // Starting from all ones shows which bits the transfer leaves alone: only the top two of the
    // second byte are written, giving 10111111, or 0xBF.
    std::memset(out, 0xFF, sizeof(out));
    GetBitPlaneBits(0, 0, 0, 0, 10, 2, graphic, planes, out, 16);
    EXPECT_EQ(out[0], 0xA5);
    EXPECT_EQ(out[1], 0xBF) << "bits past the row are kept";
    EXPECT_EQ(out[2], 0x3C);
    EXPECT_EQ(out[3], 0x7F);
    SendDestroy(graphic);
  }
}

}  // namespace

}  // namespace legacyplanes_test

// The public channel transfers once raster layers are loaded: checks of the
// request, the choice between tile layers and the data set, resampling to
// the buffer, and tiles left stale by direct writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/chanio.h"
#include "base/low/imperror.h"
#include "raster_testutil.h"

using rastertest::ImageOf;

namespace {

class TYRNChanIOTest : public rastertest::RasterTest {};

TEST_F(TYRNChanIOTest, RequestsAreCheckedInOrder) {
  FILE* fp = Open(10, 8, {1, 1});
  FILE* readOnly = Open(10, 8, {1}, false);
  uint8_t buffer[400] = {};
  const int one[] = {1}, bad[] = {3}, below[] = {-2}, skipped[] = {-1, 0};
  struct Case {
    const char* what;
    FILE* fp;
    int mode, x, y, w, h;
    uint8_t* buffer;
    int count;
    const int* channels;
    int error;
  };
  const Case cases[] = {
      {"zero width", fp, 0, 0, 0, 0, 8, buffer, 1, one, 0},
      {"zero width, even on a bad handle", nullptr, 0, 0, 0, 0, 8, buffer, 1, one, 0},
      {"bad handle", reinterpret_cast<FILE*>(buffer), 0, 0, 0, 4, 4, buffer, 1, one, 11},
      {"no buffer", fp, 0, 0, 0, 4, 4, nullptr, 1, one, 62},
      {"x offset at the width", fp, 0, 10, 0, 1, 1, buffer, 1, one, 62},
      {"window past the right edge", fp, 0, 5, 0, 6, 1, buffer, 1, one, 133},
      {"window past the bottom", fp, 0, 0, 7, 1, 2, buffer, 1, one, 133},
      {"negative count", fp, 0, 0, 0, 1, 1, buffer, -1, one, 49},
      {"channel above the count", fp, 0, 0, 0, 1, 1, buffer, 1, bad, 21},
      {"channel below -1", fp, 0, 0, 0, 1, 1, buffer, 1, below, 21},
      {"entries -1 and 0 are allowed", fp, 0, 0, 0, 1, 1, buffer, 2, skipped, 0},
      {"write to a read-only data set", readOnly, 1, 0, 0, 1, 1, buffer, 1, one, 46},
      {"whole window", fp, 0, 0, 0, 10, 8, buffer, 1, one, 0},
  };
  for (const Case& c : cases) {
    IMPSetErrno(0);
    GDBByteChanIO(c.fp, c.mode, c.x, c.y, c.w, c.h, c.buffer, c.w ? c.w : 1, c.h ? c.h : 1, c.count, c.channels);
    EXPECT_EQ(IMPErrno(), c.error) << c.what;
  }
  EXPECT_TRUE(ImageOf(readOnly)->writes.empty());
}

// A read sees the unsaved edits of the tile layers, resampled to the buffer
// as the data set would be; without edits in the window it goes to the data
// set.
TEST_F(TYRNChanIOTest, ReadsSeeUnsavedEditsResampledToAnyBuffer) {
  FILE* fp = Open(300, 20, {2, 4}, true, [](int c, int x, int y) { return c * 1000.0 + x + 0.25 * y; });
  TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
  for (int x = 0; x < 10; ++x) tiles->SetValue(x, 3, -x);  // line 3 of columns 0..9 edited
  ImageOf(fp)->reads.clear();

  // 10 samples to 4 take samples 1, 3, 6, 8; channel 2 interleaved beside.
  float out[8] = {};
  const int both[] = {1, 2};
  GDBRealChanIO(fp, 0, 0, 3, 10, 1, out, 4, 1, 2, both);
  EXPECT_EQ(std::vector<float>(out, out + 8), (std::vector<float>{-1, 2001.75, -3, 2003.75, -6, 2006.75, -8, 2008.75}));
  for (const rastertest::Window& r : ImageOf(fp)->reads) EXPECT_EQ(r.channel, 2);  // channel 1's tiles were loaded

  // Enlarging: 4 samples to 8 take each twice.
  int32_t wide[8] = {};
  const int first[] = {1};
  GDBIntChanIO(fp, 0, 2, 3, 4, 1, wide, 8, 1, 1, first);
  EXPECT_EQ(std::vector<int32_t>(wide, wide + 8), (std::vector<int32_t>{-2, -2, -3, -3, -4, -4, -5, -5}));

  // Outside the edited tiles the data set answers.
  ImageOf(fp)->reads.clear();
  GDBIntChanIO(fp, 0, 200, 3, 4, 1, wide, 4, 1, 1, first);
  EXPECT_EQ(ImageOf(fp)->reads.size(), 1u);
  EXPECT_EQ(wide[0], 1200);
}

TEST_F(TYRNChanIOTest, WritesGoToEditedTileLayersUntilCommit) {
  FILE* fp = Open(300, 20, {1});
  TYRNRasterLayer* layer = Layer(fp, 1);
  layer->GetTileLayerRef()->SetValue(0, 0, 5);
  const uint8_t values[4] = {10, 20, 30, 40};
  const int first[] = {1};
  GDBByteChanIO(fp, 1, 2, 2, 2, 2, const_cast<uint8_t*>(values), 2, 2, 1, first);
  EXPECT_TRUE(ImageOf(fp)->writes.empty());
  uint8_t back[4] = {};
  GDBByteChanIO(fp, 0, 2, 2, 2, 2, back, 2, 2, 1, first);
  EXPECT_EQ(std::vector<int>(back, back + 4), (std::vector<int>{10, 20, 30, 40}));
  layer->Commit();
  EXPECT_EQ(ImageOf(fp)->At(1, 3, 3), 40);
  EXPECT_EQ(ImageOf(fp)->At(1, 0, 0), 5);
}

TEST_F(TYRNChanIOTest, DirectWritesLeaveNoStaleTiles) {
  FILE* fp = Open(300, 20, {1});
  TYRNTileLayer* tiles = Layer(fp, 1)->GetTileLayerRef();
  const double before = tiles->GetValue(4, 4, nullptr);  // tile loaded, not modified
  const uint8_t value = 222;
  const int first[] = {1};
  GDBByteChanIO(fp, 1, 4, 4, 1, 1, const_cast<uint8_t*>(&value), 1, 1, 1, first);
  ASSERT_EQ(ImageOf(fp)->writes.size(), 1u);  // straight to the data set
  EXPECT_NE(before, 222);
  EXPECT_EQ(tiles->GetValue(4, 4, nullptr), 222);
}

}  // namespace

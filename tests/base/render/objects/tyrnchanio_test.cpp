// The public channel transfers once raster layers are loaded: checks of the
// request, the choice between tile layers and the data set, resampling to
// the buffer, and tiles left stale by direct writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnmatrix.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilebuffers.h"
#include "raster_testutil.h"

namespace tyrnchanio_test {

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

namespace {

// Everything a later transfer or a caller can see of a tile layer: which
// tiles are there, and each one's flags, mask and samples.
struct TileSeen {
  int column, row, valid, modified, referenced;
  std::vector<int> mask;
  std::vector<uint8_t> samples;
  bool operator==(const TileSeen& o) const {
    return column == o.column && row == o.row && valid == o.valid && modified == o.modified &&
           referenced == o.referenced && mask == o.mask && samples == o.samples;
  }
};

std::vector<TileSeen> Seen(TYRNTileLayer* tiles) {
  std::vector<TileSeen> seen;
  for (int r = 0; r < tiles->GetNumRows(); ++r)
    for (int c = 0; c < tiles->GetNumCols(); ++c) {
      TYRNTile* tile = static_cast<TYRNTile*>(tiles->GetTileMatrixRef()->Get(c, r));
      if (!tile) continue;
      TileSeen s{c, r, tile->IsValid(), tile->IsModified(), tile->IsReferenced(), {}, {}};
      for (int64_t i = 0; i < int64_t{tile->GetXSize()} * tile->GetYSize(); ++i)
        s.mask.push_back(tile->GetMaskRef()->IsSet(static_cast<unsigned>(i)));
      const uint8_t* data = tile->GetDataRef();
      s.samples.assign(data, data + tile->GetMemSize());
      seen.push_back(s);
    }
  return seen;
}

}  // namespace

// Byte reads of one channel at full size take their own way through the
// tiles (bands whose tiles are all missing are read straight into the
// caller's rows); whatever the window, the quota or the channel, the bytes,
// errors and tiles left behind are those of the general tile transfer.
TEST_F(TYRNChanIOTest, StripReadsMatchTheGeneralTileTransfer) {
  struct Read {
    int channel, x, y, w, h;
  };
  struct Case {
    const char* what;
    int64_t limit;  // tile memory; tiles are 8 x 5 bytes (16-bit: 80)
    int failLine;
    bool straight;  // some band is expected to be read straight
    std::vector<Read> reads;
  };
  const int64_t plenty = int64_t{1} << 40;
  const std::vector<Read> strips = {{1, 0, 0, 30, 7}, {1, 0, 7, 30, 7}, {1, 0, 14, 30, 7}, {1, 0, 21, 30, 2}};
  const Case cases[] = {
      {"full-width strips off the tile lines, partial tiles at the edges", plenty, -1, true, strips},
      {"tile-aligned columns inside and to the right edge",
       plenty,
       -1,
       true,
       {{1, 8, 2, 16, 21}, {1, 24, 0, 6, 23}, {1, 8, 0, 22, 11}}},
      {"columns off the tile grid", plenty, -1, false, {{1, 3, 0, 20, 10}, {1, 0, 0, 29, 23}, {1, 29, 4, 1, 9}}},
      {"one line, then the whole channel", plenty, -1, true, {{1, 0, 12, 30, 1}, {1, 0, 0, 30, 23}}},
      {"a quota smaller than one strip", 5 * 40, -1, true, strips},
      {"two channels sharing a small quota",
       12 * 40,
       -1,
       true,
       {{1, 0, 0, 30, 7}, {2, 0, 0, 30, 7}, {1, 0, 7, 30, 9}, {2, 0, 7, 30, 9}, {2, 0, 16, 30, 7}, {1, 0, 0, 30, 23}}},
      {"a 16-bit channel", plenty, -1, false, {{3, 0, 0, 30, 7}, {3, 0, 7, 30, 16}}},
      {"a read that fails inside the caller's rows", plenty, 8, true, strips},
      {"a read that fails below the caller's rows", plenty, 9, true, {{1, 0, 5, 30, 3}, {1, 0, 0, 30, 23}}},
  };
  struct Outcome {
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<int> errors;
    std::vector<std::vector<TileSeen>> tiles;
    bool straight = false;
  };
  auto run = [&](const Case& c, bool fast) {
    FILE* fp = Open(30, 23, {1, 1, 3}, true, [](int ch, int x, int y) { return double((x * 7 + y * 13 + ch) % 256); });
    std::vector<TYRNTileLayer*> layers;
    for (int ch = 1; ch <= 3; ++ch) {
      layers.push_back(Layer(fp, ch)->GetTileLayerRef(8, 5));
      // Edits at two corners: every window is served by the tiles.
      layers.back()->SetValue(0, 0, 250);
      layers.back()->SetValue(29, 22, 251);
    }
    ImageOf(fp)->failLine = c.failLine;
    ImageOf(fp)->reads.clear();
    TYRNMemoryManager::SetTotalMemLimit(c.limit, 1);
    Outcome out;
    for (const Read& r : c.reads) {
      std::vector<uint8_t> bytes(static_cast<size_t>(r.w) * r.h, 0xEE);
      IMPSetErrno(0);
      if (fast)
        GDBByteChanIO(fp, 0, r.x, r.y, r.w, r.h, bytes.data(), r.w, r.h, 1, &r.channel);
      else
        TYRNResampleBufferFromTileLayer(bytes.data(), TYRN_RESAMPLE_8U, 1, r.w, r.h, r.w,
                                        layers[static_cast<size_t>(r.channel - 1)], r.x, r.y, r.w, r.h);
      out.bytes.push_back(bytes);
      out.errors.push_back(IMPErrno());
    }
    TYRNMemoryManager::SetTotalMemLimit(plenty, 1);
    for (TYRNTileLayer* layer : layers) out.tiles.push_back(Seen(layer));
    for (const rastertest::Window& w : ImageOf(fp)->reads) out.straight |= w.y % 5 != 0;
    // Gone before the other run starts, so that both start from the same
    // tile memory.
    for (TYRNTileLayer* layer : layers) layer->SetModified(0, nullptr);
    GDBCloseTYRNFile(fp);
    rastertest::Images().erase(fp);
    fpDealloc(fp);
    handles.pop_back();
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome general = run(c, false);
    // The small tiles here keep their buffers in blocks on this side, as
    // large ones always do: what they hold must not differ.
    const int64_t smallest = TYRNSetTileBufferSmallest(1);
    const Outcome fast = run(c, true);
    TYRNSetTileBufferSmallest(smallest);
    EXPECT_EQ(fast.straight, c.straight);
    ASSERT_EQ(fast.bytes.size(), general.bytes.size());
    for (size_t i = 0; i < fast.bytes.size(); ++i) {
      EXPECT_EQ(fast.bytes[i], general.bytes[i]) << "read " << i;
      EXPECT_EQ(fast.errors[i], general.errors[i]) << "read " << i;
    }
    for (size_t i = 0; i < fast.tiles.size(); ++i)
      EXPECT_TRUE(fast.tiles[i] == general.tiles[i]) << "channel " << i + 1;
    if (c.failLine < 0) {
      // And they are the channel's bytes with the edits.
      const Read& first = c.reads.front();
      EXPECT_EQ(general.bytes[0][0],
                first.x == 0 && first.y == 0 ? 250 : (first.x * 7 + first.y * 13 + first.channel) % 256);
    } else {
      EXPECT_EQ(fast.errors.front(), 77);
    }
  }
}

// Bands of a megabyte or more are copied into and out of their tiles by two
// threads side by side: every byte still lands where one thread puts it,
// for bands read straight into the caller's rows and bands served from
// tiles already made, at the channel's ragged right and bottom edges too.
TEST_F(TYRNChanIOTest, WideBandsCopiedByTwoThreadsKeepEveryByte) {
  const int width = 9001, height = 300, channel = 1;
  auto value = [](int, int x, int y) { return double((x * 7 + y * 13 + x / 251) % 256); };
  FILE* fp = Open(width, height, {1}, true, value);
  TYRNTileLayer* tiles = Layer(fp, channel)->GetTileLayerRef(128, 128);
  tiles->SetValue(0, 0, value(1, 0, 0));
  tiles->SetValue(width - 1, height - 1, value(1, width - 1, height - 1));
  auto expect = [&](const std::vector<uint8_t>& bytes, int y, int h, const char* what) {
    int wrong = 0;
    for (int l = 0; l < h; ++l)
      for (int x = 0; x < width; ++x)
        wrong += bytes[static_cast<size_t>(l) * width + x] != static_cast<uint8_t>(value(1, x, y + l));
    EXPECT_EQ(wrong, 0) << what;
  };
  // The first read fills the tiles of its bands from the caller's rows, the
  // second takes the bands' tiles as they are.
  for (const char* what : {"filled", "from tiles"}) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height, 0xEE);
    GDBByteChanIO(fp, 0, 0, 0, width, height, bytes.data(), width, height, 1, &channel);
    expect(bytes, 0, height, what);
    std::fill(bytes.begin(), bytes.end(), 0xEE);
    TYRNResampleBufferFromTileLayer(bytes.data(), TYRN_RESAMPLE_8U, 1, width, height, width, tiles, 0, 0, width,
                                    height);
    expect(bytes, 0, height, what);
  }
}

// The caller's rows of a band of a megabyte or more go into their tiles
// past the caches, tile rows of any alignment in buffers of any alignment;
// the lines of the band above and below them go the ordinary way. Strips
// that start inside a tile row, tiles cut at the ragged edges and tile
// buffers from the heap keep every byte, in the strips and in the tiles.
TEST_F(TYRNChanIOTest, BandsStoredPastTheCachesKeepEveryByte) {
  const int width = 9001, height = 300, channel = 1;
  auto value = [](int, int x, int y) { return double((x * 7 + y * 13 + x / 251) % 256); };
  std::vector<uint8_t> want(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) want[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(value(1, x, y));
  auto same = [&](const std::vector<uint8_t>& bytes, int y) {
    return std::equal(bytes.begin(), bytes.end(), want.begin() + static_cast<int64_t>(y) * width);
  };
  struct Strip {
    int y, h;
  };
  const struct {
    const char* what;
    bool heap;  // tile buffers from the heap, else from the pool's pages
    std::vector<Strip> strips;
  } cases[] = {
      {"strips from the top, the second tile row read half straight", false, {{0, 200}, {200, 100}}},
      {"a strip from inside a tile row, lines above it in the scratch buffer", false, {{200, 100}, {0, 200}}},
      {"the same, tile buffers from the heap", true, {{200, 100}, {0, 200}}},
      {"tile rows one line off the strips", true, {{0, 128}, {128, 126}, {254, 46}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t smallest = TYRNSetTileBufferSmallest(c.heap ? INT64_MAX : 1);
    FILE* fp = Open(width, height, {1}, true, value);
    TYRNTileLayer* tiles = Layer(fp, channel)->GetTileLayerRef(127, 127);
    tiles->SetValue(0, 0, value(1, 0, 0));
    tiles->SetValue(width - 1, height - 1, value(1, width - 1, height - 1));
    for (const Strip& strip : c.strips) {
      std::vector<uint8_t> bytes(static_cast<size_t>(width) * strip.h, 0xEE);
      GDBByteChanIO(fp, 0, 0, strip.y, width, strip.h, bytes.data(), width, strip.h, 1, &channel);
      EXPECT_TRUE(same(bytes, strip.y)) << "strip at " << strip.y;
    }
    std::vector<uint8_t> all(want.size(), 0xEE);
    TYRNResampleBufferFromTileLayer(all.data(), TYRN_RESAMPLE_8U, 1, width, height, width, tiles, 0, 0, width, height);
    EXPECT_TRUE(same(all, 0)) << "the tiles";
    tiles->SetModified(0, nullptr);
    GDBCloseTYRNFile(fp);
    rastertest::Images().erase(fp);
    fpDealloc(fp);
    handles.pop_back();
    TYRNSetTileBufferSmallest(smallest);
  }
}

}  // namespace tyrnchanio_test

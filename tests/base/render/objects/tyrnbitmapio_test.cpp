// Bitmap windows through the loaded tile layer of a bitmap's layer object:
// the pixel under each centre in both directions, and the driver left
// alone while the tiles serve.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/bitmapio.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnbitmapio.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntilelayer.h"
#include "raster_testutil.h"

namespace tyrnbitmapio_test {

namespace {

enum { kBitmapFormat = 151, kWidth = 9, kHeight = 3 };

// One bitmap (segment 1) of 9 x 3 per handle, and the driver's requests.
struct Store {
  // Pixel (x, y) is kept at y * kWidth + x, one entry per pixel, unlike the packed bits of the
  // request buffers.
  std::map<FILE*, std::vector<bool>> bits;
  int reads = 0, writes = 0;
};
// One store serves the driver callbacks, which get no user pointer; SetUp replaces it so that
// counts start at zero.
Store& TheStore() {
  static Store store;
  return store;
}

// Bits are numbered from the high end of each byte, so n = 0 tests 0x80 and n = 8 tests 0x80 of
// the next byte.
bool Bit(const uint8_t* buffer, int64_t n) { return (buffer[n >> 3] >> (7 - (n & 7))) & 1; }

int BitmapIO(FILE* fp, int mode, int, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh) {
  ++(mode == 0 ? TheStore().reads : TheStore().writes);
  std::vector<bool>& bits = TheStore().bits[fp];
  for (int j = 0; j < bh; ++j)
    for (int i = 0; i < bw; ++i) {
      // Each buffer pixel uses the window pixel under its centre. For 9 columns into 3, (i * 2 +
      // 1) * 9 / 6 gives 1, 4 and 7 in integer division.
      const size_t at = static_cast<size_t>(y + (j * 2 + 1) * h / (2 * bh)) * kWidth + x + (i * 2 + 1) * w / (2 * bw);
      // Rows are packed without padding, so with bw = 3 the second row starts at bit 3, inside the
      // first byte.
      const int64_t n = int64_t{j} * bw + i;
      if (mode == 1) {
        bits[at] = Bit(buffer, n);
      } else if (bits[at]) {
        buffer[n >> 3] |= static_cast<uint8_t>(0x80 >> (n & 7));
      } else {
        // Clear pixels are written as well, so old buffer contents do not survive, while bits
        // outside the request keep their value.
        buffer[n >> 3] &= static_cast<uint8_t>(~(0x80 >> (n & 7)));
      }
    }
  return 0;
}

class BitmapLayer : public TYRNRasterLayer {
 public:
  BitmapLayer(int index, FILE* fp, TYRNObject* parent, const char* name)
      : TYRNRasterLayer(fp, parent, name, index, 101, 1.0, 1.0, nullptr) {
    mcRegisterTYRNClass("TestBitmapLayer", "TYRNRasterLayer", nullptr);
  }
  const char* GetClassName() const override { return "TestBitmapLayer"; }
  int GetDataType() const override { return 10; }
};

class TileBitmapTest : public rastertest::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    if (GDBInfo_s* d = GDBRegister(kBitmapFormat)) {
      std::strcpy(d->ShortName, "TBM");
      d->SizeInfo = [](FILE*, int* w, int* h, int* n) {
        *w = kWidth;
        *h = kHeight;
        *n = 0;
        return 1;
      };
      // Reports segment 1 once for type 101, then -1 to end the listing; other types get -1 at
      // once.
      d->SegNext = [](FILE*, int type, int previous) { return type == 101 && previous < 1 ? 1 : -1; };
      d->BitmapIO = BitmapIO;
    }
    TYRNRegisterLayerMaker("TYRNBitmapLayer", [](int index, FILE* fp, TYRNObject* parent, const char* name) {
      return static_cast<TYRNLayer*>(new BitmapLayer(index, fp, parent, name));
    });
    TYRNInstallBitmapHooks();
    // Drops bits and counts left by an earlier test, whose handles are gone.
    TheStore() = Store{};
  }
  void TearDown() override {
    // The layer objects are closed first because GDBCloseTYRNFile is given the handle that
    // fpDealloc then releases.
    for (FILE* fp : bitmaps) {
      GDBCloseTYRNFile(fp);
      fpDealloc(fp);
    }
    TYRNRegisterLayerMaker("TYRNBitmapLayer", nullptr);
    RasterTest::TearDown();
  }
  // A writable bitmap file whose bit (x, y) is set(x); its tile layer
  // loaded when asked.
  FILE* Bitmap(bool (*set)(int), bool loadTiles) {
    FILE* fp = static_cast<FILE*>(fpAlloc("mask.img", kBitmapFormat, nullptr));
    fpSETflag(fp, FPF_WRITE);
    bitmaps.push_back(fp);
    std::vector<bool>& bits = TheStore().bits[fp];
    // The bits are in place before the layer is requested, so tiles read through the driver find
    // the finished pattern.
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) bits.push_back(set(x));
    TYRNLayer* layer = fp2TYRNFile(fp)->GetLayerRef(101, 1);
    EXPECT_TRUE(layer && layer->IsA("TYRNRasterLayer"));
    // This call is what separates the two tests: with a tile layer loaded the tiles answer
    // requests, otherwise the driver does.
    if (loadTiles && layer) static_cast<TYRNRasterLayer*>(layer)->GetTileLayerRef(-1, -1);
    return fp;
  }
  std::vector<FILE*> bitmaps;
};

TEST_F(TileBitmapTest, NineColumnsIntoThreeTakeTheCentres) {
  // Set exactly at columns 1, 4 and 7, and everywhere but there.
  FILE* only = Bitmap([](int x) { return x % 3 == 1; }, true);
  FILE* allBut = Bitmap([](int x) { return x % 3 != 1; }, true);
  uint8_t out[2] = {0, 0xFF};
  GDBBitmapIO(only, 0, 1, 0, 0, 9, 3, out, 3, 3);
  EXPECT_EQ(imp_errno, 0) << (imp_errstring ? imp_errstring : "");
  // Nine result bits fill out[0] and the top bit of out[1], which is why the second byte is
  // masked.
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1] & 0x80, 0x80);
  // Filled with the opposite of the expected result, so a read that writes nothing would fail.
  out[0] = 0xFF;
  GDBBitmapIO(allBut, 0, 1, 0, 0, 9, 3, out, 3, 3);
  EXPECT_EQ(out[0], 0x00);
  EXPECT_EQ(out[1] & 0x80, 0);
  // Taken after the sampling reads, so the later comparison covers just the write and the read
  // back.
  const int driverReads = TheStore().reads;

  // Writing 3 buffer columns over 9: window columns 0-2, 3-5 and 6-8 take
  // buffer columns 0, 1 and 2.
  const uint8_t pattern[2] = {0xB6, 0x80};  // rows 101 101 101
  GDBBitmapIO(only, 1, 1, 0, 0, 9, 3, const_cast<uint8_t*>(pattern), 3, 3);
  EXPECT_EQ(imp_errno, 0) << (imp_errstring ? imp_errstring : "");
  // 9 x 3 bits are 27, which need four bytes.
  uint8_t back[4] = {};
  GDBBitmapIO(only, 0, 1, 0, 0, 9, 3, back, 9, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(Bit(back, y * 9 + x), x < 3 || x > 5) << x << "," << y;
  EXPECT_EQ(TheStore().writes, 0) << "the tiles hold the write";
  EXPECT_EQ(TheStore().reads, driverReads) << "the tiles serve the reads";
  TYRNTileLayer* tiles = static_cast<TYRNRasterLayer*>(fp2TYRNFile(only)->GetLayerRef(101, 1))->GetTileLayerRef();
  // The written pixels are still pending in the tiles, marked as modified, which fits the driver's
  // write count of zero.
  EXPECT_TRUE(tiles->IsIntersectModifiedTiles(0, 0, 9, 3));
}

TEST_F(TileBitmapTest, WithoutLoadedTilesTheDriverServes) {
  FILE* fp = Bitmap([](int x) { return x == 4; }, false);
  uint8_t out[2] = {};
  // Columns 1, 4 and 7 are sampled and just column 4 is set, so each row reads 010.
  GDBBitmapIO(fp, 0, 1, 0, 0, 9, 3, out, 3, 3);
  EXPECT_EQ(TheStore().reads, 1);
  EXPECT_EQ(out[0], 0x49);  // 010 010 01(0)
}

}  // namespace

}  // namespace tyrnbitmapio_test

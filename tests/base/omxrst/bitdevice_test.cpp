// The bit-memory device as raster clipping opens it: buffer ownership,
// media changes and the bits a fill and a clear leave.

#include "base/omxrst/bitdevice.h"

#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace bitdevice_test {

namespace {

struct BitRaster {
  VDS_t* vds;
  BitRaster() {
    RegisterOMXDevice();
    vds = OMXCreateVDS();
  }
  ~BitRaster() { OMXDestroyVDS(vds); }
  BitRaster(const BitRaster&) = delete;
  BitRaster& operator=(const BitRaster&) = delete;
};

// The set bits of a packed bitmap of the given size, as "x,y" row by row.
std::vector<std::pair<int, int>> SetBits(const uint8_t* bits, int width, int height) {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int64_t k = int64_t{y} * width + x;
      if ((bits[k / 8] >> (7 - k % 8)) & 1) out.push_back({x, y});
    }
  return out;
}

}  // namespace

TEST(MEMBitDeviceTest, OwnBufferHoldsEveryPixelAndFollowsTheMedia) {
  BitRaster r;
  ASSERT_EQ(OMXOpenDevice(r.vds, "MemoryBit", 10, 3, 1, nullptr), 1);
  EXPECT_STREQ(r.vds->funcs->name, "MemoryBit");
  EXPECT_EQ(r.vds->pixWidth, 10);
  EXPECT_EQ(r.vds->pixHeight, 3);
  ASSERT_NE(r.vds->firstRow, nullptr);
  // The last pixel is bit 29, in the fourth byte (ASan guards the end).
  r.vds->scaling = 0;
  OMXSetPixel(r.vds, 9, 2);  // no single-pixel slot: nothing happens
  OMXRedraw(r.vds);
  EXPECT_EQ(r.vds->firstRow[3] & 0xFC, 0xFC);
  EXPECT_EQ(SetBits(r.vds->firstRow, 10, 3).size(), 30u);

  // A new size brings a new own buffer of that size, cleared.
  uint8_t ignored[1] = {0};
  ASSERT_EQ(OMXSetMedia(r.vds, 20, 4, ignored), 1);
  EXPECT_NE(r.vds->firstRow, ignored);
  EXPECT_EQ(r.vds->clipX1, 20);
  EXPECT_EQ(r.vds->clipY1, 4);
  EXPECT_TRUE(SetBits(r.vds->firstRow, 20, 4).empty());
  OMXRedraw(r.vds);
  EXPECT_EQ(SetBits(r.vds->firstRow, 20, 4).size(), 80u);
}

TEST(MEMBitDeviceTest, CallerBufferTakesTheFillBitsExactly) {
  BitRaster r;
  uint8_t bits[4] = {0, 0, 0, 0};
  ASSERT_EQ(OMXOpenDevice(r.vds, "MemoryBit", 10, 3, 0, bits), 1);
  EXPECT_EQ(r.vds->firstRow, bits);
  r.vds->scaling = 0;
  const GDBVertex square[] = {{1, 0, 0}, {4, 0, 0}, {4, 2, 0}, {1, 2, 0}};
  OMXFilledPolygon(r.vds, square, 4);
  using Bits = std::vector<std::pair<int, int>>;
  EXPECT_EQ(SetBits(bits, 10, 3), (Bits{{1, 0}, {2, 0}, {3, 0}, {1, 1}, {2, 1}, {3, 1}}));
  // Row 1 starts at bit 10: its pixels 1..3 are bits 11..13 of byte 1.
  EXPECT_EQ(bits[0], 0x70);
  EXPECT_EQ(bits[1], 0x1C);
  EXPECT_EQ(bits[2], 0);

  // Another caller buffer is taken as it is.
  uint8_t other[2] = {0, 0};
  ASSERT_EQ(OMXSetMedia(r.vds, 4, 4, other), 1);
  EXPECT_EQ(r.vds->firstRow, other);
  OMXRedraw(r.vds);
  EXPECT_EQ(other[0], 0xFF);
  EXPECT_EQ(other[1], 0xFF);
  EXPECT_EQ(bits[2], 0);
  OMXCloseDevice(r.vds);
  EXPECT_EQ(other[0], 0xFF);  // the caller's buffer outlives the device
}

TEST(MEMBitDeviceTest, FilledEllipseDrawsItsOutline) {
  BitRaster r;
  ASSERT_EQ(OMXOpenDevice(r.vds, "MemoryBit", 21, 21, 1, nullptr), 1);
  r.vds->scaling = 0;
  const GDBVertex centre{10, 10, 0};
  OMXFilledEllipse(r.vds, &centre, 6, 6);
  const auto set = SetBits(r.vds->firstRow, 21, 21);
  EXPECT_FALSE(set.empty());
  for (const auto& p : set) EXPECT_FALSE(p.first == 10 && p.second == 10);
}

}  // namespace bitdevice_test

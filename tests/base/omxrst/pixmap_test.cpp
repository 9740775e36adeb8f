#include "base/omxrst/pixmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

PMHPreferPixmap Layout(int bytes, int align, int topDown, int tables = 0) {
  PMHPreferPixmap l{};
  l.bytesPerPixel = bytes;
  l.rowAlignment = align;
  l.redShift = 16;
  l.greenShift = 8;
  l.blueShift = 0;
  l.rowsTopDown = topDown;
  l.useTables = tables;
  return l;
}

std::vector<unsigned char> Pack(const PMHPreferPixmap& l, const std::vector<unsigned char>& r,
                                const std::vector<unsigned char>& g, const std::vector<unsigned char>& b, int width,
                                int height) {
  unsigned char* p = PMHPackPixmap(&l, r.data(), g.data(), b.data(), width, height, 0, 0, width, height);
  std::vector<unsigned char> out(p, p + PMHPackedRowBytes(&l, width) * height);
  std::free(p);
  return out;
}

TEST(PMHPackPixmap, PixelFormats) {
  struct Case {
    int bytes;
    int tables;
    unsigned char r, g, b;
    std::vector<unsigned char> want;
  } cases[] = {
      {4, 0, 0x12, 0x34, 0x56, {0x56, 0x34, 0x12, 0x00}},
      {3, 0, 0x12, 0x34, 0x56, {0x56, 0x34, 0x12}},
      {2, 0, 255, 255, 255, {0xFF, 0xFF}},
      {2, 0, 0x08, 0x04, 0x08, {0x21, 0x08}},
      {3, 1, 1, 2, 3, {0, 0, 0}},  // not packed: left zero
      {1, 0, 1, 2, 3, {0}},
  };
  for (const Case& c : cases) {
    const PMHPreferPixmap l = Layout(c.bytes, 1, 1, c.tables);
    EXPECT_EQ(Pack(l, {c.r}, {c.g}, {c.b}, 1, 1), c.want) << c.bytes << " bytes, tables " << c.tables;
  }
}

TEST(PMHPackPixmap, MappedPixelsUseTheGreyRampForGrey) {
  PMHPreferPixmap l = Layout(1, 1, 1, 1);
  for (int i = 0; i < 256; ++i) {
    l.abyMap8Index[i] = static_cast<uint8_t>(255 - i);
    l.redTable[i] = 1;
    l.greenTable[i] = 2;
    l.blueTable[i] = 4;
    l.greyTable[i] = 100;
  }
  EXPECT_EQ(Pack(l, {9, 9}, {9, 8}, {9, 9}, 2, 1), (std::vector<unsigned char>{155, 248}));
}

TEST(PMHPackPixmap, RowsAlignAndRunBottomUp) {
  const PMHPreferPixmap l = Layout(3, 4, 0);
  EXPECT_EQ(PMHPackedRowBytes(&l, 100), 300);
  EXPECT_EQ(PMHPackedRowBytes(&l, 101), 304);

  // Two rows of one pixel: row 0 ends up last in memory.
  const std::vector<unsigned char> packed = Pack(l, {1, 2}, {1, 2}, {1, 2}, 1, 2);
  ASSERT_EQ(packed.size(), 8u);
  EXPECT_EQ(packed[0], 2);
  EXPECT_EQ(packed[4], 1);
  EXPECT_EQ(Pack(Layout(3, 4, 1), {1, 2}, {1, 2}, {1, 2}, 1, 2)[0], 1);

  // A window of a wider plane.
  const std::vector<unsigned char> plane = {0, 1, 2, 3, 4, 5};
  const PMHPreferPixmap top = Layout(4, 1, 1);
  unsigned char* p = PMHPackPixmap(&top, plane.data(), plane.data(), plane.data(), 3, 2, 1, 1, 2, 1);
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[4], 5);
  std::free(p);
  EXPECT_EQ(PMHPackPixmap(&top, plane.data(), plane.data(), plane.data(), 3, 2, 0, 0, 0, 1), nullptr);
}

}  // namespace

/*
 * Checks the conversion between three separate colour planes and a display's packed pixel layout,
 * in both directions. Layout builds the description of the format; Pack and Unpack wrap the
 * library calls, copy the results into vectors and free the returned buffers. The packing tests
 * compare exact bytes, and the unpacking tests feed bytes in or send planes on a round trip. The
 * last tests build the lookup tables for a colour table through PMHUsePCT, then pack and unpack
 * through them.
 */
#include "base/omxrst/pixmap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <vector>
#include "base/low/imperror.h"

namespace pixmap_test {

namespace {

// Everything not set here is zero, lookup tables and colorTable included. With these shifts blue
// is the lowest byte of a pixel, so 3 and 4 byte pixels lie in memory as blue, green, red.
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

// Packs whole planes, with the window equal to the plane. The result must not be null, since its
// bytes are copied before the buffer is freed; the null answer is therefore tested by a direct
// call.
std::vector<unsigned char> Pack(const PMHPreferPixmap& l, const std::vector<unsigned char>& r,
                                const std::vector<unsigned char>& g, const std::vector<unsigned char>& b, int width,
                                int height) {
  unsigned char* p = PMHPackPixmap(&l, r.data(), g.data(), b.data(), width, height, 0, 0, width, height);
  std::vector<unsigned char> out(p, p + PMHPackedRowBytes(&l, width) * height);
  std::free(p);
  return out;
}

TEST(PMHPackPixmap, PixelFormats) {
  // Two-byte pixels keep 5, 6 and 5 bits. For 0x08, 0x04, 0x08 each channel is reduced to 1,
  // giving 0x0800 + 0x0020 + 0x0001 = 0x0821, stored low byte first as 0x21, 0x08.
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
  // The table values 1, 2 and 4 give each mix of channels its own sum, and the reversed index map
  // shows that the sum is looked up and not stored directly.
  for (int i = 0; i < 256; ++i) {
    l.abyMap8Index[i] = static_cast<uint8_t>(255 - i);
    l.redTable[i] = 1;
    l.greenTable[i] = 2;
    l.blueTable[i] = 4;
    l.greyTable[i] = 100;
  }
  // The first pixel has equal channels, so it takes the grey entry: 255 - 100 = 155. The second
  // differs in green and takes the sum of the three tables: 255 - (1 + 2 + 4) = 248.
  EXPECT_EQ(Pack(l, {9, 9}, {9, 8}, {9, 9}, 2, 1), (std::vector<unsigned char>{155, 248}));
}

TEST(PMHPackPixmap, RowsAlignAndRunBottomUp) {
  const PMHPreferPixmap l = Layout(3, 4, 0);
  EXPECT_EQ(PMHPackedRowBytes(&l, 100), 300);
  // 101 pixels need 303 bytes, and the row is padded up to the next multiple of 4.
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
  // The window starts at column 1, row 1 of a plane 3 wide, so its first sample is at 1 * 3 + 1 =
  // 4. The second pixel begins 4 bytes on in the output.
  unsigned char* p = PMHPackPixmap(&top, plane.data(), plane.data(), plane.data(), 3, 2, 1, 1, 2, 1);
  EXPECT_EQ(p[0], 4);
  EXPECT_EQ(p[4], 5);
  std::free(p);
  // A window of zero width yields no buffer, so there is nothing to free.
  EXPECT_EQ(PMHPackPixmap(&top, plane.data(), plane.data(), plane.data(), 3, 2, 0, 0, 0, 1), nullptr);
}

struct Planes {
  std::vector<unsigned char> r, g, b;
};

// The library allocates the three planes and the caller frees them. They hold width * height
// samples without row padding, whatever the alignment of the packed rows.
Planes Unpack(const PMHPreferPixmap& l, const std::vector<unsigned char>& packed, int width, int height) {
  unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
  EXPECT_EQ(PMHUnpackPixmap(&l, packed.data(), width, height, &r, &g, &b), 1);
  const size_t n = static_cast<size_t>(width) * height;
  Planes out{{r, r + n}, {g, g + n}, {b, b + n}};
  std::free(r);
  std::free(g);
  std::free(b);
  return out;
}

TEST(PMHUnpackPixmap, PixelFormatsOfWhatThePackerWrites) {
  PMHPreferPixmap mapped = Layout(1, 1, 1, 1);
  // The colour table is three planes of 256 entries, reds first, then greens, then blues, so index
  // 7 reads offsets 7, 263 and 519. The array lives on the stack and must not be freed through the
  // layout.
  unsigned char colours[3 * 256] = {};
  colours[7] = 10;
  colours[256 + 7] = 20;
  colours[512 + 7] = 30;
  mapped.colorTable = colours;
  // Two-byte pixels do not return to the full range: white gives 248 + 4, 252 + 2 and 248 + 3, and
  // black gives just the added 4, 2 and 3.
  struct Case {
    PMHPreferPixmap layout;
    std::vector<unsigned char> packed;
    unsigned char r, g, b;
  } cases[] = {
      {Layout(4, 1, 1), {0x56, 0x34, 0x12, 0x00}, 0x12, 0x34, 0x56},
      {Layout(3, 1, 1), {0x56, 0x34, 0x12}, 0x12, 0x34, 0x56},
      {Layout(2, 1, 1), {0xFF, 0xFF}, 252, 254, 251},
      {Layout(2, 1, 1), {0x00, 0x00}, 4, 2, 3},
      {mapped, {7}, 10, 20, 30},
      {Layout(3, 1, 1, 1), {1, 2, 3}, 0, 0, 0},  // not unpacked: planes stay zero
      {Layout(1, 1, 1, 0), {9}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const Planes p = Unpack(c.layout, c.packed, 1, 1);
    EXPECT_EQ(p.r[0], c.r) << c.layout.bytesPerPixel << " bytes";
    EXPECT_EQ(p.g[0], c.g) << c.layout.bytesPerPixel << " bytes";
    EXPECT_EQ(p.b[0], c.b) << c.layout.bytesPerPixel << " bytes";
  }
  // White and black through the 5-6-5 packer and back.
  EXPECT_EQ(Pack(Layout(2, 1, 1), {255}, {255}, {255}, 1, 1), (std::vector<unsigned char>{0xFF, 0xFF}));

  // The pointers start as null so that the check after the refused calls can show that r was left
  // alone.
  unsigned char *r = nullptr, *g = nullptr, *b = nullptr;
  EXPECT_EQ(PMHUnpackPixmap(&mapped, nullptr, 1, 1, &r, &g, &b), 0);
  EXPECT_EQ(PMHUnpackPixmap(&mapped, colours, 0, 1, &r, &g, &b), 0);
  EXPECT_EQ(r, nullptr);
}

TEST(PMHUnpackPixmap, RoundTripOfPaddedBottomUpRows) {
  const int width = 101, height = 3;
  Planes in;
  // The indices run to 302, so the casts wrap and the three planes get different patterns; a
  // swapped channel or shifted row would show.
  for (int i = 0; i < width * height; ++i) {
    in.r.push_back(static_cast<unsigned char>(i));
    in.g.push_back(static_cast<unsigned char>(i * 7));
    in.b.push_back(static_cast<unsigned char>(255 - i));
  }
  for (int topDown : {0, 1}) {
    const PMHPreferPixmap l = Layout(3, 4, topDown);
    const std::vector<unsigned char> packed = Pack(l, in.r, in.g, in.b, width, height);
    ASSERT_EQ(packed.size(), 304u * height);
    // Row 0 sits last in memory when the rows run bottom-up.
    EXPECT_EQ(packed[topDown ? 2 : 2 * 304 + 2], in.r[0]);
    const Planes out = Unpack(l, packed, width, height);
    EXPECT_EQ(out.r, in.r);
    EXPECT_EQ(out.g, in.g);
    EXPECT_EQ(out.b, in.b);
  }
}

TEST(PMHUsePCT, VirtualCubeOverAColourTable) {
  // A table of 240 entries: a 6 x 6 x 6 cube in red-fastest order, then 24
  // greys, so every position finds its own entry, except black and white
  // of the ramp, which the cube's own entries win as the first of equals.
  const int size = 240;
  // The table is planar: 240 reds, then 240 greens, then 240 blues.
  std::vector<unsigned char> table(3 * size);
  for (int b = 0, i = 0; b < 6; ++b)
    for (int g = 0; g < 6; ++g)
      for (int r = 0; r < 6; ++r, ++i) {
        table[i] = static_cast<unsigned char>(51 * r);
        table[size + i] = static_cast<unsigned char>(51 * g);
        table[2 * size + i] = static_cast<unsigned char>(51 * b);
      }
  for (int k = 0; k < 24; ++k)
    for (int c = 0; c < 3; ++c) table[c * size + 216 + k] = static_cast<unsigned char>(255 * k / 23);

  PMHPreferPixmap l = Layout(3, 4, 0);
  // The arguments after the table are the cube's red, green and blue levels, the number of greys,
  // and whether to apply the result to the layout. 6 * 6 * 6 + 24 uses all 240 positions.
  EXPECT_EQ(PMHUsePCT(&l, size, table.data(), 6, 6, 6, 24, 1), 1);
  for (int i = 0; i < 240; ++i) ASSERT_EQ(l.abyMap8Index[i], i == 216 ? 0 : i == 239 ? 215 : i) << i;
  EXPECT_EQ(l.greyTable[255], 216 + 23);
  // White is the cube's last position: 5 + 5 * 6 + 5 * 36 = 215. The three tables already carry
  // these strides, so a plain sum gives the position.
  EXPECT_EQ(l.redTable[255] + l.greenTable[255] + l.blueTable[255], 215);
  EXPECT_EQ(l.bytesPerPixel, 1);
  EXPECT_EQ(l.depth, 8);
  EXPECT_EQ(l.rowsTopDown, 1);
  // Mapped pixels pack through the cube and unpack through the copy.
  const std::vector<unsigned char> packed = Pack(l, {255, 40}, {0, 40}, {0, 40}, 2, 1);
  // Pure red is level 5 of red and 0 of the others, position 5, which maps to itself.
  EXPECT_EQ(packed[0], 5);
  const Planes back = Unpack(l, packed, 2, 1);
  EXPECT_EQ(back.r, (std::vector<unsigned char>{255, table[packed[1]]}));
  // PMHUsePCT leaves a heap copy of the table in the layout, and the caller has to free it.
  std::free(l.colorTable);
}

TEST(PMHUsePCT, OversizedOrDegenerateCubesAreRefused) {
  const unsigned char table[3 * 2] = {0, 255, 0, 255, 0, 255};
  // The first cube needs 6 * 7 * 6 + 5 = 257 positions, one more than a byte can index. The others
  // have a channel with fewer than two levels, or a ramp of a single grey; no greys at all is
  // accepted further down.
  struct Case {
    int r, g, b, n;
  } cases[] = {{6, 7, 6, 5}, {1, 6, 6, 0}, {6, 6, 0, 0}, {4, 4, 4, 1}};
  for (const Case& c : cases) {
    PMHPreferPixmap l = Layout(3, 4, 0);
    // A mark in a table that would otherwise be all zero, so that a refused call which cleared the
    // tables would be noticed.
    l.redTable[9] = 77;
    const PMHPreferPixmap before = l;
    IMPFatalScope trappable;
    EXPECT_EQ(IMPTrap([&] { PMHUsePCT(&l, 2, table, c.r, c.g, c.b, c.n, 1); }), 0) << c.r << c.g << c.b << c.n;
    EXPECT_EQ(std::memcmp(&l, &before, sizeof l), 0);
  }
  // A short table is kept zero-padded to three planes of 256.
  PMHPreferPixmap l = Layout(3, 4, 0);
  EXPECT_EQ(PMHUsePCT(&l, 2, table, 2, 2, 2, 0, 0), 1);
  // The two entries per channel are spread out to planes of 256: the reds' second entry stays at
  // 1, while the blues' moves from 5 to 512 + 1.
  EXPECT_EQ(l.colorTable[1], 255);
  EXPECT_EQ(l.colorTable[2], 0);
  EXPECT_EQ(l.colorTable[256 + 0], 0);
  EXPECT_EQ(l.colorTable[512 + 1], 255);
  EXPECT_EQ(l.bytesPerPixel, 3);  // not applied
  std::free(l.colorTable);
}

}  // namespace

}  // namespace pixmap_test

// The packing of three byte planes into a display's preferred pixel layout and the unpacking back, with row sizes,
// and the colour cube and nearest-entry map that an 8-bit pseudo-colour display is given.

#include "base/omxrst/pixmap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

// Packs separate red, green and blue byte planes into one block of display pixels and unpacks such
// a block again, both steered by a single PMHPreferPixmap. The two directions share this row size
// and the same rule for row order, so a block must be unpacked with the layout it was packed with.
// Pixels of one byte need tables: PMHUsePCT fills them from a colour table and can switch the
// layout over, and it has to run before such pixels are packed or unpacked.
int64_t PMHPackedRowBytes(const PMHPreferPixmap* layout, int width) {
  if (!layout || width <= 0) return 0;
  const int64_t raw = int64_t{layout->bytesPerPixel} * width;
  // An alignment of 0 or less counts as 1, which means no padding and keeps the division below
  // valid.
  const int64_t align = layout->rowAlignment > 1 ? layout->rowAlignment : 1;
  // Rounds up to the next multiple: 5 pixels of 3 bytes are 15 bytes, and an alignment of 4 makes
  // the row 16.
  return (raw + align - 1) / align * align;
}

namespace {

// The values are not masked, so each must fit its own field or it runs into its neighbour's bits.
uint32_t Word(const PMHPreferPixmap* l, uint32_t r, uint32_t g, uint32_t b) {
  return (r << l->redShift) | (g << l->greenShift) | (b << l->blueShift);
}

// Writes one packed pixel; false for a layout that is not packed here.
bool PackPixel(const PMHPreferPixmap* l, unsigned char* out, uint8_t r, uint8_t g, uint8_t b) {
  switch (l->bytesPerPixel) {
    case 4: {
      const uint32_t v = l->useTables ? Word(l, l->redTable[r], l->greenTable[g], l->blueTable[b]) : Word(l, r, g, b);
      // The bytes are stored one by one, lowest first, so the result does not depend on the
      // machine's own byte order.
      out[0] = static_cast<unsigned char>(v);
      out[1] = static_cast<unsigned char>(v >> 8);
      out[2] = static_cast<unsigned char>(v >> 16);
      out[3] = static_cast<unsigned char>(v >> 24);
      return true;
    }
    case 3: {
      if (l->useTables) return false;
      const uint32_t v = Word(l, r, g, b);
      out[0] = static_cast<unsigned char>(v);
      out[1] = static_cast<unsigned char>(v >> 8);
      out[2] = static_cast<unsigned char>(v >> 16);
      return true;
    }
    case 2: {
      // Two-byte pixels have a fixed 5-6-5 form and ignore the shifts and tables. For example 255,
      // 128, 8 gives 0xF800, 0x0400 and 1, together 0xFC01.
      const uint32_t v = ((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | (b >> 3);
      out[0] = static_cast<unsigned char>(v);
      out[1] = static_cast<unsigned char>(v >> 8);
      return true;
    }
    case 1: {
      if (!l->useTables) return false;
      // Tables filled for another cube could add up past the colour map.
      const int at = r == g && g == b ? l->greyTable[r] : l->redTable[r] + l->greenTable[g] + l->blueTable[b];
      // The sum is a place in the cube or, for equal channels, on the grey ramp; abyMap8Index
      // turns it into the colour table entry.
      out[0] = l->abyMap8Index[std::min(at, 255)];
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

// Packs the window at x0, y0 out of planes whose rows are rowLength bytes long. The window is not
// compared with the planes' size, so the caller must keep it inside them. The block is allocated
// with calloc and is the caller's to free.
unsigned char* PMHPackPixmap(const PMHPreferPixmap* layout, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int rowLength, int /*rowCount*/, int x0, int y0, int width,
                             int height) {
  if (!layout || !red || !green || !blue || width <= 0 || height <= 0) return nullptr;
  const int64_t rowBytes = PMHPackedRowBytes(layout, width);
  if (rowBytes <= 0) return nullptr;
  // Zeroed memory gives the padding at the row ends a fixed value.
  auto* packed = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes * height), 1));
  if (!packed) return nullptr;
  for (int y = 0; y < height; ++y) {
    // For a bottom-up layout the first source row goes last: with a height of 3, row 0 lands in
    // row 2.
    const int64_t target = layout->rowsTopDown ? int64_t{y} : int64_t{height} - 1 - y;
    unsigned char* out = packed + target * rowBytes;
    const int64_t source = int64_t{y0 + y} * rowLength + x0;
    for (int x = 0; x < width; ++x, out += layout->bytesPerPixel) {
      // Whether a pixel can be packed depends on the layout alone, so a refusal comes at the very
      // first pixel. The caller then gets a block of zeros, not null.
      if (!PackPixel(layout, out, red[source + x], green[source + x], blue[source + x])) {
        Debug(" <PMHPackPixmap()>\n");
        return packed;
      }
    }
  }
  return packed;
}

namespace {

uint32_t Channel(uint32_t v, int shift) { return (v >> shift) & 0xFFu; }

}  // namespace

int PMHUnpackPixmap(const PMHPreferPixmap* layout, const unsigned char* packed, int width, int height,
                    unsigned char** red, unsigned char** green, unsigned char** blue) {
  // The outputs are cleared before the arguments are checked, so a refused call leaves no stale
  // pointers behind.
  if (red) *red = nullptr;
  if (green) *green = nullptr;
  if (blue) *blue = nullptr;
  if (!layout || !packed || !red || !green || !blue || width <= 0 || height <= 0) return 0;
  const int64_t rowBytes = PMHPackedRowBytes(layout, width);
  const size_t plane = static_cast<size_t>(int64_t{width} * height);
  auto* r = static_cast<unsigned char*>(std::calloc(plane, 1));
  auto* g = static_cast<unsigned char*>(std::calloc(plane, 1));
  auto* b = static_cast<unsigned char*>(std::calloc(plane, 1));
  *red = r;
  *green = g;
  *blue = b;
  // Planes that were allocated have already been handed out, so after this 0 the caller still has
  // to free those that are not null.
  if (!r || !g || !b) return 0;
  const int bpp = layout->bytesPerPixel;
  // These are the forms PackPixel writes, with the further need of a colour table for one-byte
  // pixels. Any other layout answers 1 with planes of zeros.
  const bool known =
      bpp == 4 || (bpp == 3 && !layout->useTables) || bpp == 2 || (bpp == 1 && layout->useTables && layout->colorTable);
  if (!known) {
    Debug(" <PMHUnpackPixmap()>\n");
    return 1;
  }
  for (int y = 0; y < height; ++y) {
    const int64_t source = layout->rowsTopDown ? int64_t{y} : int64_t{height} - 1 - y;
    const unsigned char* in = packed + source * rowBytes;
    const size_t out = static_cast<size_t>(int64_t{y} * width);
    for (int x = 0; x < width; ++x, in += bpp) {
      uint32_t v;
      switch (bpp) {
        case 4:
        case 3:
          v = in[0] | (uint32_t{in[1]} << 8) | (uint32_t{in[2]} << 16) | (bpp == 4 ? uint32_t{in[3]} << 24 : 0);
          r[out + x] = static_cast<unsigned char>(Channel(v, layout->redShift));
          g[out + x] = static_cast<unsigned char>(Channel(v, layout->greenShift));
          b[out + x] = static_cast<unsigned char>(Channel(v, layout->blueShift));
          break;
        case 2:
          v = in[0] | (uint32_t{in[1]} << 8);
          // The low bits lost in packing are replaced by about half a step, which keeps the error
          // small: red 255 comes back as 248 + 4 = 252, green 128 as 130 and blue 8 as 11.
          r[out + x] = static_cast<unsigned char>(((v >> 8) & 0xF8u) + 4);
          g[out + x] = static_cast<unsigned char>(((v >> 3) & 0xFCu) + 2);
          b[out + x] = static_cast<unsigned char>(((v & 0x1Fu) << 3) + 3);
          break;
        default:
          // The colour table is three planes of 256 bytes, red first, whatever the size of the
          // table given to PMHUsePCT.
          r[out + x] = layout->colorTable[in[0]];
          g[out + x] = layout->colorTable[256 + in[0]];
          b[out + x] = layout->colorTable[512 + in[0]];
          break;
      }
    }
  }
  return 1;
}

namespace {

// The first table entry with the smallest sum of absolute differences;
// entry 0 for an empty table.
int Nearest(const unsigned char* planes, int entries, int stride, int red, int green, int blue, int* distance) {
  int best = 0;
  // The largest possible sum is 3 * 255 = 765, so the first entry is always taken. With no entries
  // the distance stays at 768.
  int bestDistance = 768;
  for (int i = 0; i < entries; ++i) {
    const int d =
        std::abs(red - planes[i]) + std::abs(green - planes[stride + i]) + std::abs(blue - planes[2 * stride + i]);
    // The strict comparison leaves a tie with the lower index.
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  *distance = bestDistance;
  DebugOver(2, "<%3d  - Wanted %d,%d,%d - Got %d,%d,%d/%d>\n", best, red, green, blue, entries ? planes[best] : 0,
            entries ? planes[stride + best] : 0, entries ? planes[2 * stride + best] : 0, bestDistance);
  return best;
}

}  // namespace

// Builds a cube of R by G by B colours and a ramp of N greys, and maps each to the nearest table
// entry. A refused call answers 0 and leaves the layout unchanged.
int PMHUsePCT(PMHPreferPixmap* layout, int tableSize, const unsigned char* table, int R, int G, int B, int N,
              int apply) {
  if (!layout) return 0;
  // Cube and ramp share the 256 places of abyMap8Index: 6x6x6 + 40 just fits.
  if (int64_t{R} * G * B + N > 256) {
    IMPError(11, IMP_ERROR,
             NLSLookup("@AllocColorCube_NUM_NUM_NUM_NUM_LanrgerThan_NUM_:Attempt to allocate virtual colorcube "
                       "(%dx%dx%d+%d)larger than abyMap8Index[] size (%d)."),
             R, G, B, N, 256);
    return 0;
  }
  // Each level count is divided by itself less one.
  if (R < 2 || G < 2 || B < 2 || N == 1 || N < 0) {
    IMPError(11, IMP_ERROR, "Virtual colorcube (%dx%dx%d+%d) needs at least 2 levels of each colour.", R, G, B, N);
    return 0;
  }
  // A missing table counts as an empty one, and every place then maps to entry 0.
  if (tableSize < 0 || !table) tableSize = 0;
  // The colour map holds byte indices, so entries past 256 cannot be used.
  const int entries = std::min(tableSize, 256);
  for (int i = 0; i < entries; ++i)
    DebugOver(2, "<%3d -> %3d,%3d,%3d>\n", i, table[i], table[tableSize + i], table[2 * tableSize + i]);

  int worst = 0;
  int64_t total = 0;
  int searches = 0;
  auto map = [&](int at, int red, int green, int blue) {
    int d = 0;
    layout->abyMap8Index[at] = static_cast<uint8_t>(Nearest(table, entries, tableSize, red, green, blue, &d));
    worst = std::max(worst, d);
    total += d;
    ++searches;
  };
  // Red runs fastest. In a 6x6x6 cube the levels 1, 2, 3 take place 1 + 6 * (2 + 18) = 121 and
  // stand for the colour 51, 102, 153.
  for (int b = 0; b < B; ++b)
    for (int g = 0; g < G; ++g)
      for (int r = 0; r < R; ++r) map(r + R * (g + G * b), 255 * r / (R - 1), 255 * g / (G - 1), 255 * b / (B - 1));
  const int cube = R * G * B;
  for (int k = 0; k < N; ++k) {
    // The ramp spans black to white, both ends included.
    const int v = 255 * k / (N - 1);
    map(cube + k, v, v, v);
  }
  Debug("<Worst Distance = %d>\n", worst);
  Debug("<Average Distance = %.1f>\n", searches ? static_cast<double>(total) / searches : 0.0);

  for (int v = 0; v < 256; ++v) {
    // Green and blue are stored already multiplied, so PackPixel only adds. With 6 levels each,
    // 128 gives 3, 18 and 108, place 129. The highest sum is R * G * B - 1, which the check above
    // keeps within a byte. With 40 greys, grey 128 goes to 216 + 20 = 236.
    layout->redTable[v] = static_cast<uint8_t>(v * R / 256);
    layout->greenTable[v] = static_cast<uint8_t>(R * (v * G / 256));
    layout->blueTable[v] = static_cast<uint8_t>(R * G * (v * B / 256));
    // Without a grey ramp grey pixels take their place in the cube rather
    // than one past it.
    layout->greyTable[v] = static_cast<uint8_t>(
        N > 0 ? cube + v * N / 256 : layout->redTable[v] + layout->greenTable[v] + layout->blueTable[v]);
  }

  // Unpacking reads the copy as three planes of 256, so a shorter table is
  // padded with zeros.
  if (!layout->colorTable) layout->colorTable = static_cast<uint8_t*>(std::malloc(3 * 256));
  std::memset(layout->colorTable, 0, 3 * 256);
  // The source planes lie tableSize apart and the copies 256 apart, so each plane is moved
  // separately.
  for (int c = 0; c < 3; ++c)
    if (entries) std::memcpy(layout->colorTable + 256 * c, table + int64_t{tableSize} * c, entries);

  // Without apply only the tables change and the pixel format stays. With it the layout becomes
  // the one-byte, table-driven form, with unpadded rows from the top down.
  if (apply) {
    layout->bytesPerPixel = 1;
    layout->depth = 8;
    layout->rowAlignment = 1;
    layout->redShift = layout->greenShift = layout->blueShift = 0;
    layout->rowsTopDown = 1;
    layout->useTables = 1;
  }
  return 1;
}

// Composition of the gun planes and overlays into display pixels, the
// enlargements by replication and cubic convolution, and the placing of
// the result in the window.
#include "cv/viewer/legacycompose.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/omxrst/pixmap.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "cv/viewer/legacycoords.h"
#include "gearkit/wpref.h"
#include "gearkit/wuutil.h"
#include "wux/drawcontext.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace {

// Turns the image planes and graphic overlay of a window into display pixels and puts them on
// screen. StandardRepaintImage fetches the data views for a window rectangle and picks one of four
// handlers, by zoom direction and by true colour or palette. Each handler reads colours through a
// Source, writes into the shared scratch buffer, enlarges in place where needed, and passes the
// result to PlaceIWindowImage. The overlay tables must have been built by BuildOverlayColourTables
// before an overlay can show. Buffer rows may run bottom-up; OutRow is used both when writing and
// when reading them back.
uint32_t Pack(const PMHPreferPixmap* f, int r, int g, int b) {
  return (static_cast<uint32_t>(r) << f->redShift) + (static_cast<uint32_t>(g) << f->greenShift) +
         (static_cast<uint32_t>(b) << f->blueShift);
}

// A table set on the window for this gun takes precedence over the one belonging to the image
// plane. The result is null when the gun has neither.
const uint8_t* GunTable(const ImageWindow_t* w, int gun) {
  if (w->gunTables[gun]) return w->gunTables[gun];
  return w->guns[gun] ? w->guns[gun]->lut : nullptr;
}

// What every handler reads the same way: where the colour of a data pixel
// comes from and which overlay covers it.
struct Source {
  const ImageWindow_t* w;
  const uint8_t *r = nullptr, *g = nullptr, *b = nullptr;
  int rs = 0, gs = 0, bs = 0;
  const uint8_t *tR = nullptr, *tG = nullptr, *tB = nullptr;
  // 0 no image, 1 grey, 2 colour.
  int kind = 0;
  const GraphicData_t* overlay = nullptr;
  int mask = 0;

  // The views hold just the fetched rectangle, so their row 0 is the first row repainted, while
  // the overlay mask is indexed over the whole image. Handlers therefore pass two different
  // positions for one pixel.
  Source(const ImageWindow_t* window, const DataView_t* red, const DataView_t* green, const DataView_t* blue)
      : w(window) {
    auto data = [](const DataView_t* v) { return v ? static_cast<const uint8_t*>(v->data) : nullptr; };
    if (w->mode == 2 && red && red->data) {
      // In mode 2 a single plane holds palette numbers. The table at pct is three runs of 256
      // bytes, red, green and blue, each indexed by the same data byte.
      r = g = b = data(red);
      rs = gs = bs = red->stride;
      tR = w->pct;
      tG = w->pct + 256;
      tB = w->pct + 512;
      kind = 2;
    } else if ((w->mode == 1 || w->mode == 3) && data(red) && data(green) && data(blue)) {
      r = data(red);
      g = data(green);
      b = data(blue);
      rs = red->stride;
      gs = green->stride;
      bs = blue->stride;
      tR = GunTable(w, 0);
      tG = GunTable(w, 1);
      tB = GunTable(w, 2);
      // Three guns on one buffer count as grey, and Colour then does one table lookup instead of
      // three.
      kind = r == g && g == b ? 1 : 2;
      // Without all three tables the image is treated as absent, because Colour reads them with no
      // test of its own.
      if (!tR || !tG || !tB) kind = 0;
    }
    // An overlay takes part when some plane is switched on in bitMask and the colour tables exist.
    // With more than 8 planes the high table is tested, as both are filled in the same call.
    if (w->graphicData && w->bitMask && w->graphicData->planeCount > 0 &&
        !(w->graphicData->planeCount > 8 ? w->overlayHigh.empty() : w->overlayLow.empty())) {
      overlay = w->graphicData;
      mask = w->bitMask;
    }
  }
  // The overlay colour at the index of the bit-plane mask, if any.
  bool Overlay(int64_t index, uint32_t* out) const {
    if (!overlay) return false;
    // The mask is 16 bits wide if mask16 is present and 8 bits otherwise; bitMask then drops the
    // planes that are switched off.
    const int m = (overlay->mask16 ? overlay->mask16[index] : overlay->mask8[index]) & mask;
    if (m == 0) return false;
    // Planes 8 and up win over the lower ones: for 0x0104 the high part is 1, so the colour of
    // plane 8 is used and plane 2 stays hidden.
    if (m >> 8)
      *out = w->overlayHigh[static_cast<size_t>(m >> 8)];
    else
      *out = w->overlayLow[static_cast<size_t>(m)];
    return true;
  }
  // Valid just when kind is not 0; callers test that first. Each plane has its own stride, so the
  // three offsets are worked out separately.
  void Colour(int row, int column, int* red, int* green, int* blue) const {
    *red = tR[r[static_cast<int64_t>(row) * rs + column]];
    if (kind == 1) {
      *green = *blue = *red;
      return;
    }
    *green = tG[g[static_cast<int64_t>(row) * gs + column]];
    *blue = tB[b[static_cast<int64_t>(row) * bs + column]];
  }
};

// The buffer is shared and does not shrink here, so its contents last only until the next use, and
// a pointer to it may go stale when a later call enlarges it.
uint8_t* Scratch(const ImageWindow_t* w, int bytesPerPixel, int64_t atLeast) {
  // Rounds up to a multiple of 128: a window of 600 by 400 reserves 640 by 512, and a resize
  // within that block needs no new buffer.
  auto next = [](int v) { return (v + 127) / 128 * 128; };
  int64_t size = int64_t{next(w->windowHeight)} * next(w->windowWidth) * bytesPerPixel;
  size = std::max(size, atLeast);
  if (WUGetScratchBufferSize() < size) WUSetScratchBufferSize(static_cast<int>(size));
  return WUGetScratchBuffer();
}

// The 32-bit pixels into the display's layout, in place.
void ConvertFormat(const PMHPreferPixmap* f, uint8_t* buffer, int width, int height) {
  // Formats of 4 bytes are already in the display's layout, so they pass through untouched.
  if (f->bytesPerPixel != 3 && f->bytesPerPixel != 2) return;
  const int64_t rowBytes = PMHPackedRowBytes(f, width);
  Debug(f->bytesPerPixel == 3 ? " <RGBA --> RGB> " : " <RGBa --> 16bit RGB> ");
  const auto* in = reinterpret_cast<const uint32_t*>(buffer);
  // Rows only ever shrink, so writing from the front never overtakes the
  // pixels still to be read.
  for (int j = 0; j < height; j++) {
    uint8_t* out = buffer + j * rowBytes;
    for (int i = 0; i < width; i++) {
      const uint32_t p = in[static_cast<int64_t>(j) * width + i];
      if (f->bytesPerPixel == 3) {
        // Takes the first three bytes in memory order and drops the fourth.
        uint8_t bytes[4];
        std::memcpy(bytes, &p, 4);
        std::memcpy(out + 3 * i, bytes, 3);
      } else {
        // Keeps the top 5, 6 and 5 bits of red, green and blue. For 0xFF8040 these are 31, 32 and
        // 8, giving 0xFC08, which is stored low byte first.
        const uint16_t v =
            static_cast<uint16_t>(((p >> 19) & 0x1f) << 11 | ((p >> 10) & 0x3f) << 5 | ((p >> 3) & 0x1f));
        out[2 * i] = static_cast<uint8_t>(v & 0xff);
        out[2 * i + 1] = static_cast<uint8_t>(v >> 8);
      }
    }
    // Clears the padding behind the last pixel, so that no remains of the 32-bit data are left
    // there.
    std::memset(out + int64_t{f->bytesPerPixel} * width, 0,
                static_cast<size_t>(rowBytes - int64_t{f->bytesPerPixel} * width));
  }
}

void Correct(const PMHPreferPixmap* f, uint32_t* pixels, int64_t count) {
  // Works on 32-bit pixels in place, so it has to run before ConvertFormat repacks them.
  if (!f->useTables) return;
  for (int64_t k = 0; k < count; k++) {
    const uint32_t p = pixels[k];
    const int r = (p >> f->redShift) & 0xff, g = (p >> f->greenShift) & 0xff, b = (p >> f->blueShift) & 0xff;
    pixels[k] = Pack(f, f->redTable[r], f->greenTable[g], f->blueTable[b]);
  }
}

// Row j of the data goes to buffer row j, or counted from the end for a
// bottom-up layout.
int64_t OutRow(const PMHPreferPixmap* f, int j, int height) { return f->rowsTopDown ? j : height - 1 - j; }

}  // namespace

// The tables are a stored copy of the plane colours in the pixel format, so they must be rebuilt
// when the colours, the plane count or the format changes.
void BuildOverlayColourTables(ImageWindow_t* window) {
  GraphicData_t* graphic = window->graphicData;
  if (!graphic) return;
  const PMHPreferPixmap* f = window->pixelFormat;
  auto colourOf = [&](int plane) -> uint32_t {
    const int r = graphic->colours[static_cast<size_t>(plane) * 3], g = graphic->colours[plane * 3 + 1],
              b = graphic->colours[plane * 3 + 2];
    // At depth 8 an entry is a sum of the three table values, which PaletteIndex later maps to a
    // display index. At other depths it is a packed pixel, left uncorrected because Correct runs
    // over the finished image.
    if (f && f->depth == 8) return f->redTable[r] + f->greenTable[g] + f->blueTable[b];
    return f ? Pack(f, r, g, b) : (static_cast<uint32_t>(r) << 16 | g << 8 | b);
  };
  // Entry 0 stays 0 and is not looked up, since Overlay returns early for a mask without set bits.
  if (graphic->planeCount >= 1) window->overlayLow.assign(256, 0);
  if (graphic->planeCount > 8) window->overlayHigh.assign(256, 0);
  // Plane i fills the entries from 2^i up to 2^(i+1)-1, that is, all masks whose highest set bit
  // is i. Mask 5 has planes 0 and 2 set and lies in 4 to 7, so plane 2 gives its colour.
  for (int i = 0; i < 8 && i < graphic->planeCount; i++)
    for (int k = 1 << i; k < (2 << i); k++) window->overlayLow[static_cast<size_t>(k)] = colourOf(i);
  for (int i = 8; i < 16 && i < graphic->planeCount; i++)
    for (int k = 1 << (i - 8); k < (2 << (i - 8)); k++) window->overlayHigh[static_cast<size_t>(k)] = colourOf(i);
}

// Enlarges in place, so the buffer must have room for columns * zx * rows * zy pixels, with the
// small image packed at its start.
void ReplicateZoomPixels(int columns, int rows, int zx, int zy, uint32_t* buffer) {
  const int64_t wide = int64_t{columns} * zx;
  // Runs from the last row and the last pixel backwards, because a pixel never moves to a lower
  // address. At zoom 2, pixel 2 goes to 4 and 5 before pixel 1 takes 2 and 3; going forwards would
  // overwrite pixels still to be read.
  for (int j = rows - 1; j >= 0; j--) {
    uint32_t* out = buffer + j * wide * zy;
    const uint32_t* in = buffer + int64_t{j} * columns;
    for (int i = columns - 1; i >= 0; i--)
      for (int k = zx - 1; k >= 0; k--) out[int64_t{i} * zx + k] = in[i];
    // The remaining zy - 1 rows are copies of the first, made once that row is complete.
    for (int k = 1; k < zy; k++) std::memcpy(out + k * wide, out, static_cast<size_t>(wide) * 4);
  }
}

// The same backward scheme for one-byte pixels. The row length includes the padding, which is
// enlarged along with the pixels.
void ReplicateZoomBytes(int rowLength, int rows, int zx, int zy, uint8_t* buffer) {
  const int64_t wide = int64_t{rowLength} * zx;
  for (int j = rows - 1; j >= 0; j--) {
    uint8_t* out = buffer + j * wide * zy;
    const uint8_t* in = buffer + int64_t{j} * rowLength;
    for (int i = rowLength - 1; i >= 0; i--)
      for (int k = zx - 1; k >= 0; k--) out[int64_t{i} * zx + k] = in[i];
    for (int k = 1; k < zy; k++) std::memcpy(out + k * wide, out, static_cast<size_t>(wide));
  }
}

void CubicZoomPixels(int columns, int rows, int zx, int zy, uint32_t* buffer) {
  // The source is read from a copy: the enlargement overwrites it.
  const std::vector<uint32_t> source(buffer, buffer + int64_t{columns} * rows);
  auto channel = [&](int row, int column, int shift) {
    return static_cast<double>((source[static_cast<size_t>(int64_t{row} * columns + column)] >> shift) & 0xff);
  };
  // A cubic through four neighbours: f = 0 gives exactly p1, f = 1 exactly p2, and four equal
  // inputs give that same value, so flat areas keep their colour.
  auto conv = [](double p0, double p1, double p2, double p3, double f) {
    return p1 + f * (p2 - p0) + f * f * (2 * p0 - 2 * p1 + p2 - p3) + f * f * f * (p1 - p0 - p2 + p3);
  };
  const int64_t outColumns = int64_t{columns} * zx;
  for (int64_t y = int64_t{rows} * zy - 1; y >= 0; y--) {
    // The shift by a whole row makes u the lower of the two rows being blended, which is why the
    // list below starts at u - 2. At zoom 2, y = 4 gives t = 2.5, so rows 1 and 2 are mixed half
    // and half.
    const double t = static_cast<double>(y + zy) / zy - 0.5;
    const int u = std::clamp(static_cast<int>(t), 0, rows - 1);
    const double fy = t - u;
    int rowsUsed[4] = {u - 2, u - 1, u, u + 1};
    // A neighbour beyond the edge is replaced by row u, so the image needs no border and a single
    // row works as well.
    for (int& r : rowsUsed)
      if (r < 0 || r >= rows) r = u;
    for (int64_t x = 0; x < outColumns; x++) {
      // Here a is the left of the two columns, so the list starts at a - 1. At zoom 2, x = 4 gives
      // w = 1.5 and mixes columns 1 and 2 equally, matching the vertical case.
      const double w = static_cast<double>(x) / zx - 0.5;
      const int a = std::clamp(static_cast<int>(w), 0, columns - 1);
      const double fx = w - a;
      int cols[4] = {a - 1, a, a + 1, a + 2};
      for (int& c : cols)
        if (c < 0 || c >= columns) c = a;
      uint32_t pixel = 0;
      // Each byte is filtered by itself, so no colour carries into the next, and the format's
      // shifts need not be known.
      for (int shift = 0; shift < 32; shift += 8) {
        double across[4];
        for (int k = 0; k < 4; k++)
          across[k] = conv(channel(rowsUsed[k], cols[0], shift), channel(rowsUsed[k], cols[1], shift),
                           channel(rowsUsed[k], cols[2], shift), channel(rowsUsed[k], cols[3], shift), fx);
        const double v = conv(across[0], across[1], across[2], across[3], fy);
        // A cubic can overshoot beside a sharp edge; without the clamp a result such as 260 would
        // spill into the neighbouring byte. Adding 0.5 rounds to the nearest value.
        pixel |= static_cast<uint32_t>(std::clamp(static_cast<int>(v + 0.5), 0, 255)) << shift;
      }
      buffer[y * outColumns + x] = pixel;
    }
  }
}

void ComposeTrueColourZoomIn(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                             const DataView_t* green, const DataView_t* blue, int dataWidth, int dataHeight) {
  const PMHPreferPixmap* f = window->pixelFormat;
  if (!f || dataWidth <= 0 || dataHeight <= 0) return;
  int zx, zy;
  ImageWindowZoomFactors(window, &zx, &zy);
  // A factor below 1 would give an empty result, so both are raised to at least 1.
  zx = std::max(zx, 1);
  zy = std::max(zy, 1);
  XOMRect data = *repaint;
  // Needed for the overlay alone: data.x and data.y give the place in the whole image, whereas the
  // views begin at the rectangle itself.
  WindowRectToData(window, &data);
  const Source s(window, red, green, blue);
  // Sized for the enlarged image, because the small one is composed at the start of the same
  // buffer and then grown in place.
  const int64_t bytes = int64_t{dataWidth} * zx * dataHeight * zy * 4;
  auto* out = reinterpret_cast<uint32_t*>(Scratch(window, 4, bytes));
  const int overlayWidth = s.overlay ? s.overlay->width : 0;
  for (int j = 0; j < dataHeight; j++) {
    uint32_t* row = out + OutRow(f, j, dataHeight) * dataWidth;
    for (int i = 0; i < dataWidth; i++) {
      uint32_t p = 0;
      // The empty branch is intended: Overlay has already stored the colour in p. With neither
      // overlay nor image, p stays 0.
      if (s.Overlay(int64_t{data.y + j} * overlayWidth + data.x + i, &p)) {
      } else if (s.kind) {
        int r, g, b;
        s.Colour(j, i, &r, &g, &b);
        p = Pack(f, r, g, b);
      }
      row[i] = p;
    }
  }
  // Done before the enlargement, so each data pixel is corrected once and not zx * zy times.
  Correct(f, out, int64_t{dataWidth} * dataHeight);
  if (zx != 1 || zy != 1) {
    // A non-empty CubicZoom preference selects the interpolation, otherwise pixels are repeated.
    // The overlay is already part of the image here, so its edges are smoothed too.
    const char* cubic = WPrefFetch("CubicZoom");
    if (cubic && *cubic)
      CubicZoomPixels(dataWidth, dataHeight, zx, zy, out);
    else
      ReplicateZoomPixels(dataWidth, dataHeight, zx, zy, out);
  }
  ConvertFormat(f, reinterpret_cast<uint8_t*>(out), dataWidth * zx, dataHeight * zy);
  PlaceIWindowImage(window, reinterpret_cast<uint8_t*>(out), repaint->x, repaint->y, dataWidth * zx, dataHeight * zy);
}

void ComposeTrueColourZoomOut(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                              const DataView_t* green, const DataView_t* blue) {
  const PMHPreferPixmap* f = window->pixelFormat;
  if (!f || window->windowWidth <= 0 || window->windowHeight <= 0) return;
  const int dataWidth = window->width, dataHeight = window->height;
  // Steps in 16.16 fixed point. For 1000 data columns in a window of 400 the step is 163840, or
  // 2.5, so the window columns read data columns 0, 2, 5, 7 and so on.
  const int64_t sx = int64_t{dataWidth} * 65536 / window->windowWidth;
  const int64_t sy = int64_t{dataHeight} * 65536 / window->windowHeight;
  // The data position under the rectangle's corner. It is added for the overlay index only, since
  // the views already start there.
  const int x0 = static_cast<int>(static_cast<double>(dataWidth) / window->windowWidth * repaint->x);
  const int y0 = static_cast<int>(static_cast<double>(dataHeight) / window->windowHeight * repaint->y);
  const Source s(window, red, green, blue);
  auto* out = reinterpret_cast<uint32_t*>(Scratch(window, 4, int64_t{repaint->width} * repaint->height * 4));
  const int overlayWidth = s.overlay ? s.overlay->width : 0;
  int64_t ry = 0;
  for (int j = 0; j < repaint->height; j++, ry += sy) {
    uint32_t* row = out + OutRow(f, j, repaint->height) * repaint->width;
    // The shift drops the fraction, so the nearest earlier row is taken; skipped rows are not
    // averaged in.
    const int vr = static_cast<int>(ry >> 16);
    int64_t rx = 0;
    for (int i = 0; i < repaint->width; i++, rx += sx) {
      const int vc = static_cast<int>(rx >> 16);
      uint32_t p = 0;
      if (s.Overlay(int64_t{vr + y0} * overlayWidth + x0 + vc, &p)) {
      } else if (s.kind) {
        int r, g, b;
        s.Colour(vr, vc, &r, &g, &b);
        p = Pack(f, r, g, b);
      }
      row[i] = p;
    }
  }
  Correct(f, out, int64_t{repaint->width} * repaint->height);
  ConvertFormat(f, reinterpret_cast<uint8_t*>(out), repaint->width, repaint->height);
  PlaceIWindowImage(window, reinterpret_cast<uint8_t*>(out), repaint->x, repaint->y, repaint->width, repaint->height);
}

namespace {

// The palette index of a data pixel's colour.
uint8_t PaletteIndex(const PMHPreferPixmap* f, const Source& s, int row, int column, int64_t overlayIndex) {
  uint32_t p;
  // At depth 8 the overlay entry is a sum of table values, not yet a display index, so it goes
  // through the same final map as the image colours.
  if (s.Overlay(overlayIndex, &p)) return f->abyMap8Index[p & 0xff];
  if (!s.kind) return f->abyMap8Index[f->greyTable[0]];
  int r, g, b;
  s.Colour(row, column, &r, &g, &b);
  // Equal components use the grey table, so neutral colours do not depend on the sum of the three
  // colour tables.
  const int index = r == g && g == b ? f->greyTable[r] : f->redTable[r] + f->greenTable[g] + f->blueTable[b];
  return f->abyMap8Index[index & 0xff];
}

}  // namespace

void ComposePaletteZoomIn(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red, const DataView_t* green,
                          const DataView_t* blue, int dataWidth, int dataHeight) {
  const PMHPreferPixmap* f = window->pixelFormat;
  if (!f || dataWidth <= 0 || dataHeight <= 0) return;
  int zx, zy;
  ImageWindowZoomFactors(window, &zx, &zy);
  zx = std::max(zx, 1);
  zy = std::max(zy, 1);
  XOMRect data = *repaint;
  WindowRectToData(window, &data);
  // Pads the small row so that the enlarged one has the length PlaceIWindowImage expects. Five
  // pixels become 8 at zoom 1; at zoom 2 they become 6, which doubles to 12, the same as ten
  // pixels rounded up to four.
  const int rowLength = zx == 1 ? (dataWidth + 3) / 4 * 4 : zx == 2 ? (dataWidth + 1) / 2 * 2 : dataWidth;
  const Source s(window, red, green, blue);
  uint8_t* out = Scratch(window, 1, int64_t{rowLength} * zx * dataHeight * zy);
  const int overlayWidth = s.overlay ? s.overlay->width : 0;
  for (int j = 0; j < dataHeight; j++) {
    uint8_t* row = out + OutRow(f, j, dataHeight) * rowLength;
    for (int i = 0; i < dataWidth; i++)
      row[i] = PaletteIndex(f, s, j, i, int64_t{data.y + j} * overlayWidth + data.x + i);
  }
  // Pixels are always repeated here, as an average of two palette indices would name an unrelated
  // colour.
  if (zx != 1 || zy != 1) ReplicateZoomBytes(rowLength, dataHeight, zx, zy, out);
  // Just a trace message: PlaceIWindowImage leaves out pixels beyond the window.
  if (repaint->x + dataWidth * zx > window->windowWidth) Debug("Writing off right side of window\n");
  PlaceIWindowImage(window, out, repaint->x, repaint->y, dataWidth * zx, dataHeight * zy);
}

void ComposePaletteZoomOut(ImageWindow_t* window, const XOMRect* repaint, const DataView_t* red,
                           const DataView_t* green, const DataView_t* blue) {
  const PMHPreferPixmap* f = window->pixelFormat;
  if (!f || window->windowWidth <= 0 || window->windowHeight <= 0) return;
  const int dataWidth = window->width, dataHeight = window->height;
  const int64_t sx = int64_t{dataWidth} * 65536 / window->windowWidth;
  const int64_t sy = int64_t{dataHeight} * 65536 / window->windowHeight;
  const int x0 = static_cast<int>(static_cast<double>(dataWidth) / window->windowWidth * repaint->x);
  const int y0 = static_cast<int>(static_cast<double>(dataHeight) / window->windowHeight * repaint->y);
  // Rows are padded to a multiple of four, the length PlaceIWindowImage steps by for one-byte
  // pixels. The padding is not filled, nor is it copied later.
  const int rowLength = (repaint->width + 3) / 4 * 4;
  const Source s(window, red, green, blue);
  uint8_t* out = Scratch(window, 1, int64_t{rowLength} * repaint->height);
  const int overlayWidth = s.overlay ? s.overlay->width : 0;
  int64_t ry = 0;
  for (int j = 0; j < repaint->height; j++, ry += sy) {
    uint8_t* row = out + OutRow(f, j, repaint->height) * rowLength;
    const int vr = static_cast<int>(ry >> 16);
    int64_t rx = 0;
    for (int i = 0; i < repaint->width; i++, rx += sx) {
      const int vc = static_cast<int>(rx >> 16);
      row[i] = PaletteIndex(f, s, vr, vc, int64_t{vr + y0} * overlayWidth + x0 + vc);
    }
  }
  PlaceIWindowImage(window, out, repaint->x, repaint->y, repaint->width, repaint->height);
}

void PlaceIWindowImage(ImageWindow_t* window, const uint8_t* pixels, int x, int y, int width, int height) {
  Debug("Entered PlaceIWindowImage...\n");
  const PMHPreferPixmap* f = window->pixelFormat;
  if (!f || width <= 0 || height <= 0) return;
  const int bpp = f->bytesPerPixel;
  // One byte per pixel rows are padded to four by the handlers.
  const int64_t inRow = bpp == 1 ? (width + 3) / 4 * 4 : bpp == 4 ? int64_t{width} * 4 : PMHPackedRowBytes(f, width);
  const int64_t frameRow = int64_t{window->windowWidth} * bpp;
  // A frame of the whole window without row padding. When the size is unchanged, resize keeps the
  // bytes, so a partial repaint replaces only its own rectangle.
  window->placed.resize(static_cast<size_t>(frameRow * window->windowHeight));
  // Records the rectangle as asked for, before the parts outside the window are cut off below.
  window->placedRect = XOMRect(x, y, width, height);
  for (int j = 0; j < height; j++) {
    const int wy = y + j;
    if (wy < 0 || wy >= window->windowHeight) continue;
    // Undoes the row order of the handlers, so the placed frame runs top-down for both layouts.
    const uint8_t* in = pixels + OutRow(f, j, height) * inRow;
    for (int i = 0; i < width; i++) {
      const int wx = x + i;
      if (wx < 0 || wx >= window->windowWidth) continue;
      std::memcpy(&window->placed[static_cast<size_t>(wy * frameRow + int64_t{wx} * bpp)], in + int64_t{i} * bpp,
                  static_cast<size_t>(bpp));
    }
  }
  // Formats other than 4 bytes per pixel end here, with the placed frame filled but nothing drawn
  // to the pixmap.
  if (!ImageWindowDrawContext(window) || bpp != 4) return;
  // The pixmap takes the placed true-colour pixels as three planes.
  const size_t count = static_cast<size_t>(width) * height;
  std::vector<unsigned char> planes(3 * count);
  for (int j = 0; j < height; j++) {
    const auto* in = reinterpret_cast<const uint32_t*>(pixels + OutRow(f, j, height) * inRow);
    for (int i = 0; i < width; i++) {
      const size_t k = static_cast<size_t>(j) * width + i;
      // The cast keeps the low 8 bits, so no mask is needed after the shift.
      planes[k] = static_cast<unsigned char>(in[i] >> f->redShift);
      planes[count + k] = static_cast<unsigned char>(in[i] >> f->greenShift);
      planes[2 * count + k] = static_cast<unsigned char>(in[i] >> f->blueShift);
    }
  }
  // Declared after the planes it points into, so it is destroyed before them.
  WUXImage image(WUXImageRGB, width, height, planes.data(), planes.data() + count, planes.data() + 2 * count, 0);
  window->drawContext->DrawImage(&image, 0, 0, x, y, width, height);
}

// Gives null until the pixmap is realized; callers have to test for that. A later call tries
// again, and once made the context is kept in the window.
WUXDrawContext* ImageWindowDrawContext(ImageWindow_t* window) {
  // Made at the first drawing on the realized pixmap.
  if (!window->drawContext && window->pixmap && window->pixmap->IsRealized())
    window->drawContext = new WUXDrawContext(window->pixmap, wuxEnd);
  return window->drawContext;
}

void StandardRepaintImage(ImageWindow_t* window, const XOMRect* rect) {
  XOMRect data = *rect;
  WindowRectToData(window, &data);
  if (data.width <= 0 || data.height <= 0) {
    Debug(" <StandardRepaintImage - negative area> ");
    return;
  }
  // A gun without a plane or an access function gives null, which the test for missing data picks
  // up later.
  auto fetch = [&](int gun) -> DataView_t* {
    ImageData_t* plane = window->guns[gun];
    if (!plane || !plane->access) return nullptr;
    return plane->access(plane->accessData, plane, &data, 1);
  };
  DataView_t* red = fetch(0);
  // Guns that share a plane share its view as well. This saves a second fetch, and the equal data
  // pointers are what lets Source recognise grey.
  DataView_t* green = window->guns[1] == window->guns[0] ? red : fetch(1);
  DataView_t* blue = window->guns[2] == window->guns[1] ? green : window->guns[2] == window->guns[0] ? red : fetch(2);
  // Mode 2 needs the red view alone, modes 1 and 3 all three. In any other mode nothing counts as
  // missing, and the handlers draw just the overlay or the empty colour.
  const bool missing =
      (window->mode == 2 && !red) || ((window->mode == 1 || window->mode == 3) && !(red && green && blue));
  if (!missing) {
    const PMHPreferPixmap* f = window->pixelFormat;
    // Without a pixel format this is false, and the palette handlers return before using it.
    const bool trueColour = f && (f->depth == 16 || f->depth == 24 || f->depth == 32);
    int fx, fy;
    ImageWindowZoomFactors(window, &fx, &fy);
    // A positive horizontal factor means enlarging; otherwise the zoom-out handlers work out their
    // own steps from the image and window sizes.
    if (fx > 0) {
      if (trueColour)
        ComposeTrueColourZoomIn(window, rect, red, green, blue, data.width, data.height);
      else
        ComposePaletteZoomIn(window, rect, red, green, blue, data.width, data.height);
    } else if (trueColour) {
      ComposeTrueColourZoomOut(window, rect, red, green, blue);
    } else {
      ComposePaletteZoomOut(window, rect, red, green, blue);
    }
  }
  // Shared views are compared first, so that one used by two or three guns is released a single
  // time.
  if (blue != green && blue != red) DestroyDataView(blue);
  if (green != red) DestroyDataView(green);
  DestroyDataView(red);
  // Reported after the views are released, so the failure path gives back what was fetched as
  // well.
  if (missing) IMPError(999, IMP_ERROR, "%s", "StandardRepaintImage");
}

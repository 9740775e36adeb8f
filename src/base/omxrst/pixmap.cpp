#include "base/omxrst/pixmap.h"

#include <algorithm>
#include <cstdlib>

#include "base/low/debug.h"

int64_t PMHPackedRowBytes(const PMHPreferPixmap* layout, int width) {
  if (!layout || width <= 0) return 0;
  const int64_t raw = int64_t{layout->bytesPerPixel} * width;
  const int64_t align = layout->rowAlignment > 1 ? layout->rowAlignment : 1;
  return (raw + align - 1) / align * align;
}

namespace {

uint32_t Word(const PMHPreferPixmap* l, uint32_t r, uint32_t g, uint32_t b) {
  return (r << l->redShift) | (g << l->greenShift) | (b << l->blueShift);
}

// Writes one packed pixel; false for a layout that is not packed here.
bool PackPixel(const PMHPreferPixmap* l, unsigned char* out, uint8_t r, uint8_t g, uint8_t b) {
  switch (l->bytesPerPixel) {
    case 4: {
      const uint32_t v = l->useTables ? Word(l, l->redTable[r], l->greenTable[g], l->blueTable[b]) : Word(l, r, g, b);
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
      const uint32_t v = ((r & 0xF8u) << 8) | ((g & 0xFCu) << 3) | (b >> 3);
      out[0] = static_cast<unsigned char>(v);
      out[1] = static_cast<unsigned char>(v >> 8);
      return true;
    }
    case 1: {
      if (!l->useTables) return false;
      // Tables filled for another cube could add up past the colour map.
      const int at = r == g && g == b ? l->greyTable[r] : l->redTable[r] + l->greenTable[g] + l->blueTable[b];
      out[0] = l->abyMap8Index[std::min(at, 255)];
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

unsigned char* PMHPackPixmap(const PMHPreferPixmap* layout, const unsigned char* red, const unsigned char* green,
                             const unsigned char* blue, int rowLength, int /*rowCount*/, int x0, int y0, int width,
                             int height) {
  if (!layout || !red || !green || !blue || width <= 0 || height <= 0) return nullptr;
  const int64_t rowBytes = PMHPackedRowBytes(layout, width);
  if (rowBytes <= 0) return nullptr;
  auto* packed = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(rowBytes * height), 1));
  if (!packed) return nullptr;
  for (int y = 0; y < height; ++y) {
    const int64_t target = layout->rowsTopDown ? int64_t{y} : int64_t{height} - 1 - y;
    unsigned char* out = packed + target * rowBytes;
    const int64_t source = int64_t{y0 + y} * rowLength + x0;
    for (int x = 0; x < width; ++x, out += layout->bytesPerPixel) {
      if (!PackPixel(layout, out, red[source + x], green[source + x], blue[source + x])) {
        Debug(" <PMHPackPixmap()>\n");
        return packed;
      }
    }
  }
  return packed;
}

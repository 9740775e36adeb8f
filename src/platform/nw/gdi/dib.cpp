// Device-independent bitmaps: their row layouts, and DIB sections, whose
// bits the caller shares with the drawing calls.
#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_map>

#include "platform/nw/gdi/gdiint.h"

namespace nw {

// Converts device-independent bitmaps to and from rows of 0xRRGGBB pixels, and keeps sections
// whose picture lives twice: as DIB bits the caller can touch and as the image that drawing uses.
// Rows are counted from the top of the picture, and the sign of biHeight decides which scan line
// that is. The imageAhead flag tells which copy is newer: DibSectionIn decodes the bits and sets
// it, FlushDibSections encodes the image back and clears it. A registry of sections lets the flush
// find them. DibRow checks nothing about the header, so headers from callers go through ValidDib
// first.
struct DibSection {
  NWGdiObject* owner = nullptr;
  NWBitmapInfo info{};  // colours resolved to RGB
  std::vector<uint8_t> bits;
  // True while the pixels hold drawing the bits have not had yet.
  bool imageAhead = false;
  ~DibSection();
};

namespace {

// Allocated once and never deleted, so a section destroyed while the program exits can still take
// itself out of the set.
std::set<DibSection*>& Sections() {
  static auto* s = new std::set<DibSection*>;
  return *s;
}

struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;
  // Scales a channel to 0..255 with rounding; put does the reverse. With a 5-bit channel max is
  // 31, so 16 becomes (16 * 255 + 15) / 31 = 132, and put(132) gives (132 * 31 + 127) / 255 = 16
  // again. An empty mask has max 0, which must not reach the division.
  uint8_t get(uint32_t v) const { return max ? (uint8_t)((((v & mask) >> shift) * 255 + max / 2) / max) : 0; }
  uint32_t put(uint8_t c) const { return ((((uint32_t)c * max + 127) / 255) << shift) & mask; }
};

// Finds the lowest set bit and the largest value of a mask: 0x03E0 gives shift 5 and max 31. A
// zero mask returns early because the loop below would find no bit to stop at.
Channel ChannelOf(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (!mask) return c;
  while (!((mask >> c.shift) & 1)) ++c.shift;
  c.max = mask >> c.shift;
  return c;
}

// The red, green and blue channels of a 16 or 32-bit DIB.
void Masks(const NWBitmapInfo* info, Channel ch[3]) {
  uint32_t m[3];
  if (info->bmiHeader.biCompression == NW_BI_BITFIELDS) {
    // The masks are stored little-endian, whatever the host does.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(info->bmiColors);
    for (int i = 0; i < 3; ++i)
      m[i] = (uint32_t)p[4 * i] | (uint32_t)p[4 * i + 1] << 8 | (uint32_t)p[4 * i + 2] << 16 |
             (uint32_t)p[4 * i + 3] << 24;
  } else if (info->bmiHeader.biBitCount == 16) {
    // Without explicit masks a 16-bit pixel is 5-5-5: red in bits 10 to 14, green in 5 to 9, blue
    // in 0 to 4, with bit 15 unused.
    m[0] = 0x7C00, m[1] = 0x03E0, m[2] = 0x001F;
  } else {
    m[0] = 0xFF0000, m[1] = 0xFF00, m[2] = 0xFF;
  }
  for (int i = 0; i < 3; ++i) ch[i] = ChannelOf(m[i]);
}

bool ContiguousMask(uint32_t m) {
  if (!m) return false;
  while (!(m & 1)) m >>= 1;
  // Adding one to an unbroken run of low ones clears them all: 0x1F & 0x20 is 0. A gap leaves
  // something behind, as 0x15 & 0x16 is 0x14. A full 32-bit mask wraps to 0 and passes too.
  return (m & (m + 1)) == 0;
}

// Number of colour table entries. At 4 bits a biClrUsed of 0 or of 20 both give 16, while 5 gives
// 5; depths above 8 have no table.
int TableSize(const NWBitmapInfoHeader& h) {
  if (h.biBitCount > 8) return 0;
  int full = 1 << h.biBitCount;
  return h.biClrUsed && (int)h.biClrUsed < full ? (int)h.biClrUsed : full;
}

uint32_t QuadPixel(const NWRgbQuad& q) { return ((uint32_t)q.rgbRed << 16) | ((uint32_t)q.rgbGreen << 8) | q.rgbBlue; }

// Encodes pixels into one row of a DIB of resolved colours; palette
// depths take the nearest entry of the colour table.
void EncodeRow(const NWBitmapInfo& info, const uint32_t* px, uint8_t* out,
               std::unordered_map<uint32_t, uint8_t>* nearest) {
  const NWBitmapInfoHeader& h = info.bmiHeader;
  int w = h.biWidth, bpp = h.biBitCount;
  if (bpp == 24) {
    for (int x = 0; x < w; ++x)
      out[3 * x] = (uint8_t)px[x], out[3 * x + 1] = (uint8_t)(px[x] >> 8), out[3 * x + 2] = (uint8_t)(px[x] >> 16);
    return;
  }
  if (bpp == 16 || bpp == 32) {
    Channel ch[3];
    Masks(&info, ch);
    for (int x = 0; x < w; ++x) {
      uint32_t v = ch[0].put((uint8_t)(px[x] >> 16)) | ch[1].put((uint8_t)(px[x] >> 8)) | ch[2].put((uint8_t)px[x]);
      for (int b = 0; b < bpp / 8; ++b) out[(size_t)x * (size_t)(bpp / 8) + (size_t)b] = (uint8_t)(v >> (8 * b));
    }
    return;
  }
  int n = TableSize(h);
  // The search over the colour table runs once per distinct colour; the map remembers the answer,
  // so it must not be shared between DIBs with different tables. On equal distance the lower index
  // wins, because only a strictly smaller distance replaces the best.
  auto index = [&](uint32_t p) -> uint8_t {
    auto it = nearest->find(p);
    if (it != nearest->end()) return it->second;
    int best = 0;
    int64_t bestD = INT64_MAX;
    for (int i = 0; i < n; ++i) {
      uint32_t q = QuadPixel(info.bmiColors[i]);
      int64_t dr = (int64_t)((p >> 16) & 0xff) - ((q >> 16) & 0xff),
              dg = (int64_t)((p >> 8) & 0xff) - ((q >> 8) & 0xff), db = (int64_t)(p & 0xff) - (q & 0xff);
      int64_t d = dr * dr + dg * dg + db * db;
      if (d < bestD) bestD = d, best = i;
    }
    return (*nearest)[p] = (uint8_t)best;
  };
  // Pixels below a byte in size are ORed into place, so the row has to start at zero. The leftmost
  // pixel takes the highest bits: at 1 bit per pixel, x = 10 lands in byte 1, bit 5.
  std::memset(out, 0, DibStride(w, bpp));
  for (int x = 0; x < w; ++x) {
    uint8_t i = index(px[x]);
    if (bpp == 8)
      out[x] = i;
    else if (bpp == 4)
      out[x / 2] |= (uint8_t)(i << (x % 2 ? 0 : 4));
    else
      out[x / 8] |= (uint8_t)((i & 1) << (7 - x % 8));
  }
}

void SectionOut(DibSection* d) {
  const NWBitmapInfoHeader& h = d->info.bmiHeader;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  size_t stride = DibStride(h.biWidth, h.biBitCount);
  std::unordered_map<uint32_t, uint8_t> nearest;
  const Image& img = d->owner->bitmap;
  for (int top = 0; top < height; ++top) {
    int scan = h.biHeight > 0 ? height - 1 - top : top;
    EncodeRow(d->info, img.row(top), d->bits.data() + (size_t)scan * stride, &nearest);
  }
  d->imageAhead = false;
}

}  // namespace

// A flush walks raw pointers, so a section must leave the registry before its memory goes.
DibSection::~DibSection() { Sections().erase(this); }

// Bytes per row, rounded up to a multiple of four: 3 pixels at 24 bits take 9 bytes and get 12.
size_t DibStride(int width, int bpp) { return (((size_t)width * (size_t)bpp + 31) / 32) * 4; }

// Checks the header and masks only, not whether the bits are long enough. The size limits also
// make it possible to negate biHeight and to compute byte offsets within a row as int. The masks
// are examined last, once the depth is known to be 16 or 32.
bool ValidDib(const NWBitmapInfo* info) {
  if (!info) return false;
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int bpp = h.biBitCount;
  bool depth = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
  bool compression = h.biCompression == NW_BI_RGB || (h.biCompression == NW_BI_BITFIELDS && (bpp == 16 || bpp == 32));
  if (!(h.biWidth > 0 && h.biHeight != 0 && depth && compression && h.biWidth <= 1 << 20 && h.biHeight <= 1 << 20 &&
        h.biHeight >= -(1 << 20)))
    return false;
  if (h.biCompression == NW_BI_BITFIELDS) {
    Channel ch[3];
    Masks(info, ch);
    for (auto& c : ch)
      if (!ContiguousMask(c.mask) || (bpp == 16 && c.mask > 0xffff)) return false;
  }
  return true;
}

bool DibRow(NWHDC hdc, const NWBitmapInfo* info, const uint8_t* bits, int topRow, int firstRowInBits, int rowsInBits,
            uint32_t usage, uint32_t* out) {
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  int bpp = h.biBitCount;
  // Scan lines count from the bottom of a bottom-up DIB.
  int scan = h.biHeight > 0 ? height - 1 - topRow : topRow;
  int k = scan - firstRowInBits;
  if (k < 0 || k >= rowsInBits) return false;
  const uint8_t* p = bits + (size_t)k * DibStride(width, bpp);
  auto colour = [&](unsigned idx) -> uint32_t {
    // In this mode the colour table holds 16-bit indexes into the DC's palette instead of colours.
    // Without a DC, or with an index past the palette, the pixel is black.
    if (usage == NW_DIB_PAL_COLORS) {
      const uint16_t* ix = reinterpret_cast<const uint16_t*>(info->bmiColors);
      unsigned pi = ix[idx & 0xff];
      NWGdiObject* pal = hdc ? hdc->palette : nullptr;
      if (pal && pi < pal->palette.size())
        return ((uint32_t)pal->palette[pi].peRed << 16) | ((uint32_t)pal->palette[pi].peGreen << 8) |
               pal->palette[pi].peBlue;
      return 0;
    }
    return QuadPixel(info->bmiColors[idx & 0xff]);
  };
  switch (bpp) {
    case 32:
    case 16:
      if (bpp == 32 && h.biCompression == NW_BI_RGB) {
        for (int x = 0; x < width; ++x)
          out[x] = ((uint32_t)p[4 * x + 2] << 16) | ((uint32_t)p[4 * x + 1] << 8) | p[4 * x];
        return true;
      } else {
        Channel ch[3];
        Masks(info, ch);
        for (int x = 0; x < width; ++x) {
          uint32_t v = bpp == 16 ? (uint32_t)p[2 * x] | (uint32_t)p[2 * x + 1] << 8
                                 : (uint32_t)p[4 * x] | (uint32_t)p[4 * x + 1] << 8 | (uint32_t)p[4 * x + 2] << 16 |
                                       (uint32_t)p[4 * x + 3] << 24;
          out[x] = ((uint32_t)ch[0].get(v) << 16) | ((uint32_t)ch[1].get(v) << 8) | ch[2].get(v);
        }
        return true;
      }
    case 24:
      for (int x = 0; x < width; ++x)
        out[x] = ((uint32_t)p[3 * x + 2] << 16) | ((uint32_t)p[3 * x + 1] << 8) | p[3 * x];
      return true;
    case 8:
      for (int x = 0; x < width; ++x) out[x] = colour(p[x]);
      return true;
    case 4:
      for (int x = 0; x < width; ++x) out[x] = colour((p[x / 2] >> (x % 2 ? 0 : 4)) & 0x0f);
      return true;
    case 1:
      for (int x = 0; x < width; ++x) out[x] = colour((p[x / 8] >> (7 - x % 8)) & 1);
      return true;
  }
  return false;
}

// Brings the image up to date before it is read or drawn on. The flag is set at once because the
// caller may be about to draw; until a flush clears it, later calls return early and the image
// counts as the newer copy.
void DibSectionIn(NWGdiObject* bitmap) {
  DibSection* d = bitmap ? bitmap->dib.get() : nullptr;
  if (!d || d->imageAhead) return;
  const NWBitmapInfoHeader& h = d->info.bmiHeader;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  for (int top = 0; top < height; ++top)
    DibRow(nullptr, &d->info, d->bits.data(), top, 0, height, NW_DIB_RGB_COLORS, bitmap->bitmap.row(top));
  d->imageAhead = true;
}

void FlushDibSections() {
  for (DibSection* d : Sections())
    if (d->imageAhead) SectionOut(d);
}

}  // namespace nw

using namespace nw;

NWHBITMAP NWCreateDIBSection(NWHDC hdc, const NWBitmapInfo* info, uint32_t usage, void** bits, void* section,
                             uint32_t offset) {
  // Cleared before the checks, so the caller finds null here after each failure.
  if (bits) *bits = nullptr;
  if (section || offset) {
    SetError(NW_ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  if (!ValidDib(info) || (usage != NW_DIB_RGB_COLORS && usage != NW_DIB_PAL_COLORS)) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const NWBitmapInfoHeader& h = info->bmiHeader;
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if ((int64_t)h.biWidth * height > (int64_t)1 << 28) {
    SetError(NW_ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto d = std::make_shared<DibSection>();
  d->info.bmiHeader = h;
  // The three channel masks occupy the first 12 bytes of the table area, and the section needs
  // them for later encoding and decoding.
  if (h.biCompression == NW_BI_BITFIELDS) std::memcpy(d->info.bmiColors, info->bmiColors, 12);
  int n = TableSize(h);
  for (int i = 0; i < n; ++i) {
    if (usage == NW_DIB_RGB_COLORS) {
      d->info.bmiColors[i] = info->bmiColors[i];
      continue;
    }
    const uint16_t* ix = reinterpret_cast<const uint16_t*>(info->bmiColors);
    // Palette indexes are resolved to colours here, once, so the section does not depend on the DC
    // or its palette afterwards. An index with no entry becomes black.
    NWGdiObject* pal = IsLiveDC(hdc) ? hdc->palette : nullptr;
    NWPaletteEntry e = pal && ix[i] < pal->palette.size() ? pal->palette[ix[i]] : NWPaletteEntry{0, 0, 0, 0};
    d->info.bmiColors[i] = NWRgbQuad{e.peBlue, e.peGreen, e.peRed, 0};
  }
  d->bits.assign(DibStride(h.biWidth, h.biBitCount) * (size_t)height, 0);
  NWGdiObject* o = NewObject(OBJ_BITMAP);
  o->bitmap.resize(h.biWidth, height, 0);
  o->bitmapDepth = h.biBitCount;
  d->owner = o;
  // The bitmap object shares ownership of the section, while the section's pointer back to the
  // object is plain.
  o->dib = d;
  Sections().insert(d.get());
  // Decodes the zeroed bits, so at palette depths the image starts as entry 0 of the colour table,
  // whatever colour that is.
  DibSectionIn(o);
  if (bits) *bits = d->bits.data();
  return o;
}

// Builds a bitmap from top-down rows, or a black one when bits is null. At 1 bit a set bit is
// white. The fourth byte of a 32-bit pixel is dropped.
NWHBITMAP NWCreateBitmapEx(int width, int height, int planes, int bitsPixel, const void* bits) {
  if (planes != 1 || (bitsPixel != 1 && bitsPixel != 32)) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  NWHBITMAP b = NWCreateBitmap(width, height);
  if (!b) {
    SetError(NW_ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  b->bitmapDepth = bitsPixel;
  const uint8_t* p = static_cast<const uint8_t*>(bits);
  // These rows are padded to 16 bits, not to 32 as in a DIB: 10 pixels at 1 bit take 2 bytes here,
  // where DibStride gives 4.
  size_t stride = ((size_t)width * (size_t)bitsPixel + 15) / 16 * 2;
  for (int y = 0; y < height; ++y) {
    uint32_t* row = b->bitmap.row(y);
    for (int x = 0; x < width; ++x) {
      const uint8_t* r = p ? p + (size_t)y * stride : nullptr;
      if (bitsPixel == 1)
        row[x] = r && ((r[x / 8] >> (7 - x % 8)) & 1) ? 0xffffff : 0;
      else
        row[x] = r ? ((uint32_t)r[4 * x + 2] << 16) | ((uint32_t)r[4 * x + 1] << 8) | r[4 * x] : 0;
    }
  }
  return b;
}

int NWSetStretchBltMode(NWHDC hdc, int mode) {
  if (!IsLiveDC(hdc) || mode < (int)NW_BLACKONWHITE || mode > (int)NW_HALFTONE) {
    // IsLiveDC records no error for a null handle, so the handle error is set here as well.
    SetError(IsLiveDC(hdc) ? NW_ERROR_INVALID_PARAMETER : NW_ERROR_INVALID_HANDLE);
    return 0;
  }
  int old = hdc->stretchMode;
  hdc->stretchMode = mode;
  return old;
}

int NWGetStretchBltMode(NWHDC hdc) { return IsLiveDC(hdc) ? hdc->stretchMode : 0; }

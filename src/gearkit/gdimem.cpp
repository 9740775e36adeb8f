// "GDIMEMDevice": GDI drawing into a 24-bit DIB section whose picture
// Flush hands to the caller as three byte planes.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"

// Draws through GDI into a top-down 24-bit DIB and copies the result out as separate red, green
// and blue byte planes. Opening sizes the context, allocates the planes or takes the caller's,
// makes the record with its work DC and attaches the alpha renderer. Drawing then reaches only the
// DIB, and the planes change when GDIMemFlush copies it across. A media change rebuilds the DIB
// and planes but keeps the record, and closing takes things down in the reverse order.
NWHBITMAP GDICreateDibSection(NWHDC dc, int width, int height, int bitCount, void** bits) {
  NWBitmapInfo info{};
  info.bmiHeader = {40, width, height, 1, static_cast<uint16_t>(bitCount), NW_BI_RGB, 0, 0, 0, 0, 0};
  NWRgbQuad* table = info.bmiColors;
  if (bitCount == 1) {
    table[1] = {255, 255, 255, 0};
  } else if (bitCount == 4) {
    static const uint8_t kColours[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                                            {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {192, 192, 192},
                                            {128, 128, 128}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                            {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
    for (int i = 0; i < 16; ++i) table[i] = {kColours[i][2], kColours[i][1], kColours[i][0], 0};
  } else if (bitCount == 8) {
    // The index splits into two bits of blue, three of green and three of red: entry 203 becomes
    // blue 192, green 32, red 96.
    for (int i = 0; i < 256; ++i)
      table[i] = {static_cast<uint8_t>((i / 64) * 64), static_cast<uint8_t>(((i / 8) % 8) * 32),
                  static_cast<uint8_t>((i % 8) * 32), 0};
  } else if (bitCount == 16 || bitCount == 32) {
    // With bit fields GDI reads three channel masks from where the colour table would start, so
    // they are copied over its first entries.
    info.bmiHeader.biCompression = NW_BI_BITFIELDS;
    const uint32_t masks[3] = {bitCount == 16 ? 0x7C00u : 0xFF0000u, bitCount == 16 ? 0x03E0u : 0xFF00u,
                               bitCount == 16 ? 0x001Fu : 0xFFu};
    std::memcpy(table, masks, sizeof masks);
  }
  NWHBITMAP bitmap = NWCreateDIBSection(dc, &info, NW_DIB_RGB_COLORS, bits, nullptr, 0);
  if (!bitmap) {
    GDIReportLastError();
    Debug("[GDICreateDibSection] Error the bitmap is NULL()\n");
  }
  return bitmap;
}

// A memory DC holding a top-down 24-bit DIB of the context's size. Every
// context has its own, also on caller planes, so that two contexts of
// different sizes never draw into each other's picture.
void GDIMakeWorkDIB(VDS_t* vds, GDIDevice_t* d) {
  // The old DC goes first, so a resize does not leak it, and an empty size leaves the record
  // without a DIB.
  GDIReleaseWorkDC(vds);
  if (vds->pixWidth <= 0 || vds->pixHeight <= 0) return;
  void* bits = nullptr;
  NWHBITMAP bitmap = GDICreateDibSection(nullptr, vds->pixWidth, -vds->pixHeight, 24, &bits);
  if (!bitmap) return;
  d->workDC = NWCreateCompatibleDC(nullptr);
  d->workBitmap = bitmap;
  d->workPrevious = NWSelectObject(d->workDC, bitmap);
  d->dibBits = static_cast<uint8_t*>(bits);
  d->dibStride = GDIDibStride(vds->pixWidth);
}

// GDIGetRGB reads only the context's drawing colour, so the background colour is swapped in for
// that one call.
void GDIFillBackground(VDS_t* vds, NWHDC dc, const NWRect* box) {
  const OMXColor2_t saved = vds->color;
  vds->color = vds->backColor;
  NWHBRUSH brush = NWCreateSolidBrush(GDIGetRGB(vds));
  vds->color = saved;
  NWFillRect(dc, box, brush);
  NWDeleteObject(brush);
}

// The set windowFlag sends patterns to a bitmap tile and selects the plain renderer. The clip is
// set last because a newly made DC carries none.
void GDIOpenWorkRecord(VDS_t* vds) {
  GDIDevice_t* d = GDICreateDevice(vds);
  d->windowFlag = 1;
  vds->devInfo->priv = d;
  GDIMakeWorkDIB(vds, d);
  vds->stride = d->dibStride;
  GDIInitClip(vds);
}

// Rows of a DIB are padded to four bytes: width 5 needs 15 and gets 16.
int GDIDibStride(int width) { return (width * 3 + 3) & ~3; }

// The mask is one bit per pixel, high bit first, without padding between rows: at width 8, pixel 2
// of row 1 is bit 10, byte 1 under 0x20. Masked-out pixels keep what the planes held. The step is
// the distance between output pixels, 1 for separate planes.
void GDIDibToRGB(VDS_t* vds, const uint8_t* bits, int stride, int width, int rows, uint8_t* red, uint8_t* green,
                 uint8_t* blue, int step) {
  const bool masked = vds->maskOn && vds->mask;
  for (int y = 0; y < rows; ++y) {
    const uint8_t* row = bits + static_cast<size_t>(y) * stride;
    const size_t at = static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const size_t bit = at + x;
      if (masked && !(vds->mask[bit >> 3] & (0x80 >> (bit & 7)))) continue;
      const size_t to = bit * step;
      blue[to] = row[3 * x];
      green[to] = row[3 * x + 1];
      red[to] = row[3 * x + 2];
    }
  }
}

namespace {

void FreePlanes(VDS_t* vds) {
  for (auto& plane : vds->planes) {
    std::free(plane);
    plane = nullptr;
  }
}

// An empty size succeeds with null planes, which GDIMemFlush later refuses.
bool AllocatePlanes(VDS_t* vds, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (auto& plane : vds->planes) {
    plane = bytes ? static_cast<uint8_t*>(std::calloc(bytes, 1)) : nullptr;
    if (bytes && !plane) {
      FreePlanes(vds);
      return false;
    }
  }
  return true;
}

void TakePlanes(VDS_t* vds, uint8_t* red, uint8_t* green, uint8_t* blue) {
  vds->planes[0] = red;
  vds->planes[1] = red ? green : nullptr;
  vds->planes[2] = red ? blue : nullptr;
}

int GDIMemOpen(VDS_t* vds, va_list* args) {
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  const int own = va_arg(*args, int);
  auto* red = va_arg(*args, uint8_t*);
  auto* green = va_arg(*args, uint8_t*);
  auto* blue = va_arg(*args, uint8_t*);
  vds->pixWidth = width > 0 ? width : 0;
  vds->pixHeight = height > 0 ? height : 0;
  vds->ownBuffers = own ? 1 : 0;
  // Planes come before the record, so a failed allocation returns with no device made.
  if (own) {
    if (!AllocatePlanes(vds, vds->pixWidth, vds->pixHeight)) return 0;
  } else {
    TakePlanes(vds, red, green, blue);
  }
  GDIOpenWorkRecord(vds);
  GDIAttachRenderer(vds);
  return 1;
}

int GDIMemSetMedia(VDS_t* vds, va_list* args) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return 0;
  const int width = va_arg(*args, int);
  const int height = va_arg(*args, int);
  auto* red = va_arg(*args, uint8_t*);
  auto* green = va_arg(*args, uint8_t*);
  auto* blue = va_arg(*args, uint8_t*);
  vds->pixWidth = width > 0 ? width : 0;
  vds->pixHeight = height > 0 ? height : 0;
  if (vds->ownBuffers) {
    FreePlanes(vds);
    AllocatePlanes(vds, vds->pixWidth, vds->pixHeight);
  } else {
    TakePlanes(vds, red, green, blue);
  }
  GDIMakeWorkDIB(vds, d);
  vds->stride = d->dibStride;
  GDIInitClip(vds);
  return 1;
}

int GDIMemRedraw(VDS_t* vds) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  NWRect box;
  NWGetClipBox(dc, &box);
  GDIFillBackground(vds, dc, &box);
  return 1;
}

int GDIMemFlush(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  // GDI batches its calls, so pending drawing must be finished before the DIB's memory is read
  // directly.
  NWGdiFlush();
  if (!d || !d->dibBits || !vds->planes[0] || !vds->planes[1] || !vds->planes[2]) return 0;
  GDIDibToRGB(vds, d->dibBits, d->dibStride, vds->pixWidth, vds->pixHeight, vds->planes[0], vds->planes[1],
              vds->planes[2], 1);
  return 1;
}

int GDIMemClose(VDS_t* vds) {
  // The renderer is found through the record and must go before the record does. Planes given by
  // the caller are only forgotten.
  GDIDetachRenderer(vds);
  GDIDestroyDevice(vds);
  if (vds->ownBuffers) FreePlanes(vds);
  vds->planes[0] = vds->planes[1] = vds->planes[2] = nullptr;
  vds->pixWidth = vds->pixHeight = vds->stride = 0;
  std::free(vds->devInfo->name);
  vds->devInfo->name = nullptr;
  vds->devInfo->caps = 0;
  return 1;
}

}  // namespace

void GDIMemFunctions(OMXDeviceFuncs_t* t) {
  t->Open = GDIMemOpen;
  t->Close = GDIMemClose;
  t->SetMedia = GDIMemSetMedia;
  t->Redraw = GDIMemRedraw;
  t->Flush = GDIMemFlush;
  t->PutImage = GDIPutImageDIB;
}

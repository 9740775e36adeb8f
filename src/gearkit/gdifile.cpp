// The raster-file devices drawn with GDI: each band is drawn into the work
// DIB section and written to its file at the flush, as interleaved RGB, as
// three native 8-bit channels or as three dithered one-bit bitmaps.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/omxrst/prndevice.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"

const uint8_t GDIBayer[8][8] = {{0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
                                {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
                                {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
                                {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};

namespace {

enum { kTiffFormat = 7, kBitmapSegment = 101 };

// The clustered-dot table by (row mod 6) + 6 x (column mod 6). It holds 19
// twice and no 16: plots made with it are what users compare against, so
// it stays as it always was.
constexpr uint8_t kCluster[36] = {15, 9,  17, 32, 22, 30, 7,  1,  3,  19, 35, 23, 13, 5,  11, 27, 26, 33,
                                  31, 21, 29, 19, 10, 18, 20, 36, 24, 8,  2,  4,  28, 25, 34, 14, 6,  12};

// What "GDI HPRTL" keeps between its steps.
struct HPRTLInfo {
  int32_t segments[3];
  int32_t dithering;
};

// The band's DIB ready to read, or null; lines is what the band puts on
// the page (nothing below 1).
const uint8_t* BandBits(VDS_t* vds, int* lines) {
  *lines = PRNBandLines(vds);
  GDIDevice_t* d = GDIRecord(vds);
  if (*lines < 1 || !d || !d->dibBits) return nullptr;
  NWGdiFlush();
  return d->dibBits;
}

FILE* CreateRGBFile(VDS_t* vds, const std::string& options) {
  // Drawing goes on into the band when the file cannot be made, so that the
  // caller's band loop runs through; nothing is then written.
  FILE* fp = GDBCreate(PRNGetFileFormat(vds), PRNGetFileName(vds), PRNGetXSize(vds), PRNGetYMaxSize(vds), 3, 1,
                       options.c_str());
  PRNSetFP(vds, fp);
  if (fp) {
    const char* const names[] = {"Red Channel", "Green Channel", "Blue Channel"};
    PRNDescribePage(fp, names);
    // A band of 600-DPI A0 rows passes 2^31 bytes: counted in 64 bits.
    const int64_t bytes = int64_t{PRNGetXSize(vds)} * PRNGetYSize(vds) * 3;
    PRNSetPrinterInfo(vds, bytes > 0 ? std::calloc(static_cast<size_t>(bytes), 1) : nullptr);
  }
  GDIOpenWorkRecord(vds);
  return fp;
}

int GDBBegin(VDS_t* vds) {
  std::string options = PRNGetCompressionType(vds);
  if (PRNGetFileFormat(vds) == kTiffFormat) {
    // Rounded: dots per inch come back through dots per millimetre, and 72
    // must not become 71.
    options += " DPI" + std::to_string(std::lround(PRNGetResolution(vds) * 25.4));
  }
  return CreateRGBFile(vds, options) ? 1 : 0;
}

int TIFFBegin(VDS_t* vds) { return CreateRGBFile(vds, PRNGetCompressionType(vds)) ? 1 : 0; }

int RGBBand(VDS_t* vds) {
  int lines = 0;
  const uint8_t* bits = BandBits(vds, &lines);
  FILE* fp = PRNGetFP(vds);
  auto* buffer = static_cast<uint8_t*>(PRNGetPrinterInfo(vds));
  if (!bits || !fp || !buffer) return 0;
  const int width = PRNGetXSize(vds);
  GDIDibToRGB(vds, bits, GDIDibStride(width), width, lines, buffer, buffer + 1, buffer + 2, 3);
  const int channels[] = {1, 2, 3};
  GDBByteChanIO(fp, 1, 0, PRNGetOffsetLine(vds), width, lines, buffer, width, lines, 3, channels);
  return 1;
}

// Every close: the record, the step's own data, then the file.
template <typename Closer>
int CloseFile(VDS_t* vds, Closer close) {
  GDIDestroyDevice(vds);
  std::free(PRNGetPrinterInfo(vds));
  PRNSetPrinterInfo(vds, nullptr);
  if (FILE* fp = PRNGetFP(vds)) close(fp);
  PRNSetFP(vds, nullptr);
  return 1;
}

int RGBClose(VDS_t* vds) { return CloseFile(vds, GDBClose); }

FILE* CreateNative(VDS_t* vds, int channels, const char* options) {
  FILE* fp = IDBCreate(PRNGetFileName(vds), PRNGetXSize(vds), PRNGetYMaxSize(vds), channels, 0, 0, 0, options);
  PRNSetFP(vds, fp);
  return fp;
}

int ZYQDSKBegin(VDS_t* vds) {
  FILE* fp = CreateNative(vds, 3, "RLE");
  if (fp) {
    const char* const names[] = {"RED", "GREEN", "BLUE"};
    PRNDescribePage(fp, names);
    PRNAllocatePlanes(vds, false);
  }
  GDIOpenWorkRecord(vds);
  return fp ? 1 : 0;
}

int ZYQDSKBand(VDS_t* vds) {
  int lines = 0;
  const uint8_t* bits = BandBits(vds, &lines);
  FILE* fp = PRNGetFP(vds);
  if (!bits || !fp || !vds->planes[0] || !vds->planes[1] || !vds->planes[2]) return 0;
  const int width = PRNGetXSize(vds);
  GDIDibToRGB(vds, bits, GDIDibStride(width), width, lines, vds->planes[0], vds->planes[1], vds->planes[2], 1);
  for (int c = 0; c < 3; ++c) {
    const int channel = c + 1;
    GDBByteChanIO(fp, 1, 0, PRNGetOffsetLine(vds), width, lines, vds->planes[c], width, lines, 1, &channel);
  }
  return 1;
}

int NativeClose(VDS_t* vds) { return CloseFile(vds, IDBClose); }

int HPRTLBegin(VDS_t* vds) {
  FILE* fp = CreateNative(vds, 0, "pixel");
  int made = 0;
  if (fp) {
    PRNDescribePage(fp, nullptr);
    auto* info = static_cast<HPRTLInfo*>(std::calloc(1, sizeof(HPRTLInfo)));
    info->dithering = PRNGetDitheringType(vds);
    for (auto& segment : info->segments) segment = IDBSegCreate(fp, "", "", kBitmapSegment, 0);
    PRNSetPrinterInfo(vds, info);
    made = info->segments[0] && info->segments[1] && info->segments[2];
  }
  GDIOpenWorkRecord(vds);
  return made;
}

int HPRTLBand(VDS_t* vds) {
  int lines = 0;
  const uint8_t* bits = BandBits(vds, &lines);
  FILE* fp = PRNGetFP(vds);
  const auto* info = static_cast<const HPRTLInfo*>(PRNGetPrinterInfo(vds));
  if (!bits || !fp || !info) return 0;
  const int width = PRNGetXSize(vds);
  const size_t bytes = static_cast<size_t>((int64_t{width} * lines + 7) / 8);
  uint8_t* planes[3] = {};
  for (auto& plane : planes) plane = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (planes[0] && planes[1] && planes[2]) {
    GDIDitherPlanes(bits, GDIDibStride(width), width, lines, PRNGetBlackWhite(vds), info->dithering, planes);
    for (int c = 0; c < 3; ++c)
      if (info->segments[c])
        IDBBitmapIO(fp, 1, info->segments[c], 0, PRNGetOffsetLine(vds), width, lines, planes[c], width, lines);
  }
  for (auto* plane : planes) std::free(plane);
  return 1;
}

}  // namespace

void GDIDitherPlanes(const uint8_t* bits, int stride, int width, int rows, int blackWhite, int dithering,
                     uint8_t* const planes[3]) {
  const size_t bytes = static_cast<size_t>((int64_t{width} * rows + 7) / 8);
  for (int c = 0; c < 3; ++c) std::memset(planes[c], 0, bytes);
  // Other dithering types have no pattern: their planes carry no ink.
  if (dithering != 0 && dithering != 1) return;
  for (int row = 0; row < rows; ++row) {
    const uint8_t* pixel = bits + static_cast<size_t>(row) * stride;
    for (int column = 0; column < width; ++column, pixel += 3) {
      int values[3] = {pixel[2], pixel[1], pixel[0]};
      if (blackWhite) {
        const int grey = static_cast<int>(std::lround(0.299 * values[0] + 0.587 * values[1] + 0.114 * values[2]));
        values[0] = values[1] = values[2] = grey;
      }
      const int64_t k = column + int64_t{width} * row;
      const uint8_t bit = static_cast<uint8_t>(0x80 >> (k & 7));
      for (int c = 0; c < 3; ++c) {
        bool ink;
        if (dithering == 0) {
          ink = !(4 * GDIBayer[row % 8][column % 8] < values[c]);
        } else {
          const int t = static_cast<int>(values[c] * 36.0 / 255 + 1);
          ink = t > 0 && kCluster[(row % 6) + 6 * (column % 6)] >= t;
        }
        if (ink) planes[c][k >> 3] |= bit;
      }
    }
  }
}

int GDIFileRedraw(VDS_t* vds) {
  NWHDC dc = GDIDrawingDC(vds);
  if (!dc) return 0;
  const NWRect band = {0, 0, vds->pixWidth, vds->pixHeight};
  GDIFillBackground(vds, dc, &band);
  return 1;
}

namespace {

// The caller of an open does not use its answer; whether the file could be
// made shows in the printer record's file.
int OpenFileDevice(VDS_t* vds, va_list* args, PRNCallback begin, PRNCallback band, PRNCallback close) {
  PRNOpenDevice(vds, begin, nullptr, band, nullptr, close, args);
  return 1;
}

}  // namespace

int GDIGDBFileOpen(VDS_t* vds, va_list* args) { return OpenFileDevice(vds, args, GDBBegin, RGBBand, RGBClose); }
int GDITIFFFileOpen(VDS_t* vds, va_list* args) { return OpenFileDevice(vds, args, TIFFBegin, RGBBand, RGBClose); }
int GDIZYQDSKFileOpen(VDS_t* vds, va_list* args) {
  return OpenFileDevice(vds, args, ZYQDSKBegin, ZYQDSKBand, NativeClose);
}
int GDIHPRTLFileOpen(VDS_t* vds, va_list* args) {
  return OpenFileDevice(vds, args, HPRTLBegin, HPRTLBand, NativeClose);
}

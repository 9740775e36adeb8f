// The banded printer framework: the shared function table, opening a device from its arguments and callbacks,
// allocating the band's planes, running the band and page callbacks on redraw and flush, text and binary output, and
// the accessors of the printer state.

#include "base/omxrst/prndevice.h"

#include "base/gdb/raster/chaninfo.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/memdevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// One record per open device, allocated zeroed by PRNOpenDevice and freed by PRNCloseDevice. It
// owns its copies of fileName and options.
struct PRNState_t {
  int32_t fileFormat;
  char* fileName;
  FILE* fp;
  char* options;
  // Running total of both writers. PRNOutBIN also uses it as the file position, so binary output
  // continues after the text.
  int64_t bytesWritten;
  int32_t depth;
  int32_t pageWidth;
  int32_t bandHeight;
  // Page line on which the current band starts; 0 marks the first band of a page.
  int32_t offsetLine;
  int32_t pageHeight;
  double resolution;  // dots per millimetre
  int32_t blackWhite;
  int32_t dithering;
  PRNCallback open, pageStart, band, pageEnd, close;
  // Belongs to the device callbacks: the framework stores the pointer and does not free it on
  // close.
  void* printerInfo;
};

PRNState_t* State(VDS_t* vds) { return vds ? static_cast<PRNState_t*>(vds->printerState) : nullptr; }

// Such a device manages its own output handle: the framework neither opens nor closes it, and fp
// stays null until PRNSetFP.
bool OwnFile(const VDS_t* vds) { return vds->devInfo && (vds->devInfo->caps & OMX_CAPS_OWNFILE); }

char* Copy(const char* text) { return strdup(text ? text : ""); }

}  // namespace

void PRNFillTable(OMXDeviceFuncs_t* t, const char* name, int (*open)(VDS_t*, va_list*)) {
  t->name = strdup(name);
  t->Open = open;
  t->Close = PRNCloseDevice;
  t->GetResolution = PRNGetResolution;
  t->Redraw = PRNRedraw;
  t->Flush = PRNFlush;
  MEMFillDrawingSlots(t);
}

void PRNDescribePage(FILE* fp, const char* const names[3]) {
  char units[] = "PIXEL";
  double x0 = 0, dx = 1, y0 = 0, dy = 1;
  GDBGeorefIO(fp, 1, units, &x0, &dx, &y0, &dy);
  if (!names) return;
  // names may be null as a whole, but its three entries may not, since each becomes a string. The
  // copy supplies a writable buffer for the call.
  for (int c = 0; c < 3; ++c) {
    std::string text = names[c];
    GDBChanDescIO(fp, 1, c + 1, &text[0]);
  }
}

bool PRNAllocatePlanes(VDS_t* vds, bool bits) {
  const PRNState_t* s = State(vds);
  for (auto& plane : vds->planes) plane = nullptr;
  if (!s || s->pageWidth <= 0 || s->bandHeight <= 0) return false;
  int64_t bytes = int64_t{s->pageWidth} * s->bandHeight;
  // The band is one continuous run of bits, without padding at row ends: 10 pixels by 3 rows is 30
  // bits, so 4 bytes.
  if (bits) bytes = (bytes + 7) / 8;
  for (auto& plane : vds->planes) {
    plane = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (plane) continue;
    // One failed allocation gives up all the planes. Nulling them keeps PRNCloseDevice from
    // freeing them a second time.
    for (auto& p : vds->planes) {
      std::free(p);
      p = nullptr;
    }
    IMPErrMsg(18, IMP_WARNING);
    return false;
  }
  return true;
}

int PRNBandLines(VDS_t* vds) {
  const PRNState_t* s = State(vds);
  if (!s) return 0;
  // With a page of 1000 lines and bands of 300, the band at offset 900 has 100 lines left.
  return std::min(s->bandHeight, s->pageHeight - s->offsetLine);
}

int PRNOpenDevice(VDS_t* vds, PRNCallback open, PRNCallback pageStart, PRNCallback band, PRNCallback pageEnd,
                  PRNCallback close, va_list* args) {
  // The arguments must be taken in exactly this order and with these types, because a va_list
  // carries neither names nor types.
  auto* s = static_cast<PRNState_t*>(std::calloc(1, sizeof(PRNState_t)));
  s->fileFormat = va_arg(*args, int);
  s->fileName = Copy(va_arg(*args, const char*));
  s->depth = va_arg(*args, int);
  s->pageWidth = std::max(va_arg(*args, int), 0);
  s->bandHeight = std::max(va_arg(*args, int), 0);
  s->pageHeight = std::max(va_arg(*args, int), 0);
  // Divides by 25.4 to turn dots per inch into dots per millimetre: 300 becomes about 11.81.
  s->resolution = va_arg(*args, double) * 0.03937007874015748;
  s->blackWhite = va_arg(*args, int);
  s->options = Copy(va_arg(*args, const char*));
  s->dithering = va_arg(*args, int);
  s->open = open;
  s->pageStart = pageStart;
  s->band = band;
  s->pageEnd = pageEnd;
  s->close = close;
  // DKOpen reports its own failure; the device then has no output and its
  // writers answer -1.
  if (!OwnFile(vds)) s->fp = DKOpen(s->fileName, 1, "w");
  // The state and raster size are in place before the open step runs, because the accessors and
  // PRNAllocatePlanes work from them.
  vds->printerState = s;
  vds->pixWidth = s->pageWidth;
  vds->pixHeight = s->bandHeight;
  vds->clipX0 = vds->clipY0 = 0;
  vds->clipX1 = vds->pixWidth;
  vds->clipY1 = vds->pixHeight;
  vds->ownBuffers = 0;
  vds->preferred = nullptr;
  int result = 1;
  if (s->open) result = s->open(vds) ? 1 : 0;
  // Set after the open step, so a ppNormal or convert that the step installs is picked up here.
  vds->pp = vds->ppNormal;
  vds->cc = vds->convert;
  vds->recolor = 1;
  return result;
}

int PRNCloseDevice(VDS_t* vds) {
  PRNState_t* s = State(vds);
  if (!s) return 0;
  // Runs first, while the planes, the handle and the state still exist, so the device can write
  // its last bytes.
  if (s->close) s->close(vds);
  if (!OwnFile(vds) && s->fp) DKClose(s->fp);
  for (auto& plane : vds->planes) {
    std::free(plane);
    plane = nullptr;
  }
  vds->firstRow = nullptr;
  if (vds->devInfo) {
    std::free(vds->devInfo->name);
    vds->devInfo->name = nullptr;
    // Cleared only after the handle was dealt with, since OwnFile reads these bits.
    vds->devInfo->caps = 0;
  }
  std::free(s->fileName);
  std::free(s->options);
  std::free(s);
  vds->printerState = nullptr;
  return 1;
}

int PRNRedraw(VDS_t* vds) {
  PRNState_t* s = State(vds);
  if (!s) return 0;
  if (s->offsetLine == 0 && s->pageStart) s->pageStart(vds);
  // The last column and row are inclusive, so the raster's own limit wins: a raster 800 wide is
  // cleared up to column 799.
  LLRClear(vds, 0, 0, std::min(s->pageWidth, vds->pixWidth - 1), std::min(s->bandHeight, vds->pixHeight - 1));
  return 1;
}

int PRNFlush(VDS_t* vds) {
  PRNState_t* s = State(vds);
  if (!s) return 0;
  // Runs before the offset moves, so PRNGetOffsetLine and PRNBandLines still describe the band
  // just drawn.
  if (s->band) s->band(vds);
  s->offsetLine += s->bandHeight;
  // A page of 1000 lines in bands of 300 starts bands at 0, 300, 600 and 900; the next offset,
  // 1200, ends the page.
  if (s->offsetLine >= s->pageHeight) {
    if (s->pageEnd) s->pageEnd(vds);
    s->offsetLine = 0;
  }
  return 1;
}

int PRNOutTXT(VDS_t* vds, const char* format, ...) {
  PRNState_t* s = State(vds);
  if (!s || !s->fp || !format) return -1;
  va_list args;
  va_start(args, format);
  const int n = std::vfprintf(s->fp, format, args);
  va_end(args);
  if (n > 0) s->bytesWritten += n;
  return n;
}

int64_t PRNOutBIN(VDS_t* vds, const void* bytes, int64_t length) {
  PRNState_t* s = State(vds);
  if (!s || !s->fp) return -1;
  if (!bytes || length <= 0) return 0;
  const int64_t n = DKWrite(s->fp, bytes, s->bytesWritten, length);
  if (n > 0) s->bytesWritten += n;
  return n;
}

int PRNGetFileFormat(VDS_t* vds) { return State(vds) ? State(vds)->fileFormat : 0; }
const char* PRNGetFileName(VDS_t* vds) { return State(vds) ? State(vds)->fileName : nullptr; }
FILE* PRNGetFP(VDS_t* vds) { return State(vds) ? State(vds)->fp : nullptr; }
// The byte count is not reset, so PRNOutBIN goes on at the old running position in the new handle.
void PRNSetFP(VDS_t* vds, FILE* fp) {
  if (State(vds)) State(vds)->fp = fp;
}
const char* PRNGetCompressionType(VDS_t* vds) { return State(vds) ? State(vds)->options : nullptr; }
int PRNGetXSize(VDS_t* vds) { return State(vds) ? State(vds)->pageWidth : 0; }
int PRNGetYSize(VDS_t* vds) { return State(vds) ? State(vds)->bandHeight : 0; }
int PRNGetYMaxSize(VDS_t* vds) { return State(vds) ? State(vds)->pageHeight : 0; }
int PRNGetOffsetLine(VDS_t* vds) { return State(vds) ? State(vds)->offsetLine : 0; }
// Moves on one band without running any callback. PRNFlush advances by itself, so calling both
// skips a band.
void PRNIncOffsetLine(VDS_t* vds) {
  if (State(vds)) State(vds)->offsetLine += State(vds)->bandHeight;
}
double PRNGetResolution(VDS_t* vds) { return State(vds) ? State(vds)->resolution : 0; }
int PRNGetBlackWhite(VDS_t* vds) { return State(vds) ? State(vds)->blackWhite : 0; }
int PRNGetDitheringType(VDS_t* vds) { return State(vds) ? State(vds)->dithering : 0; }
void PRNSetPrinterInfo(VDS_t* vds, void* info) {
  if (State(vds)) State(vds)->printerInfo = info;
}
void* PRNGetPrinterInfo(VDS_t* vds) { return State(vds) ? State(vds)->printerInfo : nullptr; }

// The raster-file devices: "ZYQDSK file" renders a printed page into a
// native raster file of three 8-bit channels, "HP RTL" into three one-bit
// bitmap segments of one. Both are banded printer raster devices.

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/memdevice.h"
#include "base/omxrst/prndevice.h"
#include "base/omxrst/seams.h"

#include <cstdlib>
#include <cstring>

namespace {

enum { kBitmapSegment = 101 };

// Both devices keep drawing into the band when the file cannot be made, so
// that the caller's band loop runs through; nothing is then written.
FILE* CreatePage(VDS_t* vds, int channels) {
  FILE* fp = IDBCreate(PRNGetFileName(vds), PRNGetXSize(vds), PRNGetYMaxSize(vds), channels, 0, 0, 0, "BAND");
  PRNSetFP(vds, fp);
  if (fp) PRNDescribePage(fp, nullptr);
  return fp;
}

int DSK24Start(VDS_t* vds) {
  LLRInstallSet(vds, kLLRPlanar24, true);
  PRNAllocatePlanes(vds, false);
  FILE* fp = CreatePage(vds, 3);
  if (!fp) return 0;
  const char* const names[] = {"RED", "GREEN", "BLUE"};
  PRNDescribePage(fp, names);
  return 1;
}

int DSK24Band(VDS_t* vds) {
  FILE* fp = PRNGetFP(vds);
  const int lines = PRNBandLines(vds);
  if (!fp || lines <= 0 || !vds->planes[0]) return 0;
  const int width = PRNGetXSize(vds);
  for (int c = 0; c < 3; ++c) {
    const int channel = c + 1;
    GDBByteChanIO(fp, 1, 0, PRNGetOffsetLine(vds), width, lines, vds->planes[c], width, lines, 1, &channel);
  }
  return 1;
}

int DSKEnd(VDS_t* vds) {
  std::free(PRNGetPrinterInfo(vds));
  PRNSetPrinterInfo(vds, nullptr);
  if (FILE* fp = PRNGetFP(vds)) IDBClose(fp);
  PRNSetFP(vds, nullptr);
  return 1;
}

int DSK3Start(VDS_t* vds) {
  LLRInstallSet(vds, kLLRBit3, true);
  vds->convert = PRNGetBlackWhite(vds) ? LLRCCRgb2Grey : LLRCC2RGB;
  PRNAllocatePlanes(vds, true);
  FILE* fp = CreatePage(vds, 0);
  if (!fp) return 0;
  auto* segments = static_cast<int*>(std::calloc(3, sizeof(int)));
  PRNSetPrinterInfo(vds, segments);
  for (int c = 0; c < 3; ++c) segments[c] = IDBSegCreate(fp, "", "", kBitmapSegment, 0);
  return segments[0] && segments[1] && segments[2] ? 1 : 0;
}

int DSK3Band(VDS_t* vds) {
  FILE* fp = PRNGetFP(vds);
  const auto* segments = static_cast<const int*>(PRNGetPrinterInfo(vds));
  const int lines = PRNBandLines(vds);
  if (!fp || !segments || lines <= 0 || !vds->planes[0]) return 0;
  const int width = PRNGetXSize(vds);
  for (int c = 0; c < 3; ++c)
    if (segments[c])
      IDBBitmapIO(fp, 1, segments[c], 0, PRNGetOffsetLine(vds), width, lines, vds->planes[c], width, lines);
  return 1;
}

int DSK24OpenDevice(VDS_t* vds, va_list* args) {
  return PRNOpenDevice(vds, DSK24Start, nullptr, DSK24Band, nullptr, DSKEnd, args);
}

int DSK3OpenDevice(VDS_t* vds, va_list* args) {
  return PRNOpenDevice(vds, DSK3Start, nullptr, DSK3Band, nullptr, DSKEnd, args);
}

void FillRasterFileTable(OMXDeviceFuncs_t* t, const char* name, int (*open)(VDS_t*, va_list*)) {
  PRNFillTable(t, name, open);
  // Printed pages outline their ellipses, filled or not.
  t->FilledEllipse = MEMEllipse;
}

}  // namespace

void DSK24NativeFunction(OMXDeviceFuncs_t* t) { FillRasterFileTable(t, "ZYQDSK24", DSK24OpenDevice); }
void DSK3NativeFunction(OMXDeviceFuncs_t* t) { FillRasterFileTable(t, "ZYQDSK3", DSK3OpenDevice); }

// The raster export device "GDBExportFormat": a page drawn band by band
// and written as a three-channel 8-bit raster file of any format the data
// access layer can create.

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/prndevice.h"
#include "base/omxrst/seams.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

enum { kTiffFormat = 7 };

int GDBExport24Open(VDS_t* vds) {
  std::string options = PRNGetCompressionType(vds);
  if (PRNGetFileFormat(vds) == kTiffFormat) {
    const long dpi = std::lround(PRNGetResolution(vds) * 25.4);
    options += " DPI" + std::to_string(dpi);
  }
  // Drawing goes on into the band even when the file cannot be made, so
  // that the caller's band loop runs through; nothing is then written.
  LLRInstallSet(vds, kLLRPlanar24, true);
  vds->convert = LLRCC2RGB;
  PRNAllocatePlanes(vds, false);
  FILE* fp = GDBCreate(PRNGetFileFormat(vds), PRNGetFileName(vds), PRNGetXSize(vds), PRNGetYMaxSize(vds), 3, 1,
                       options.c_str());
  PRNSetFP(vds, fp);
  if (!fp) return 0;
  const char* const names[] = {"Red Channel", "Green Channel", "Blue Channel"};
  PRNDescribePage(fp, names);
  return 1;
}

int GDBExport24Flush(VDS_t* vds) {
  FILE* fp = PRNGetFP(vds);
  const int lines = PRNBandLines(vds);
  if (!fp || lines <= 0 || !vds->planes[0]) return 0;
  const int width = PRNGetXSize(vds);
  const int64_t pixels = int64_t{width} * lines;
  auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pixels) * 3));
  if (!buffer) return 0;
  for (int64_t k = 0; k < pixels; ++k)
    for (int c = 0; c < 3; ++c) buffer[3 * k + c] = vds->planes[c][k];
  const int channels[] = {1, 2, 3};
  GDBByteChanIO(fp, 1, 0, PRNGetOffsetLine(vds), width, lines, buffer, width, lines, 3, channels);
  std::free(buffer);
  return 1;
}

int GDBExport24Close(VDS_t* vds) {
  if (FILE* fp = PRNGetFP(vds)) GDBClose(fp);
  PRNSetFP(vds, nullptr);
  return 1;
}

int GDBExport24OpenDevice(VDS_t* vds, va_list* args) {
  return PRNOpenDevice(vds, GDBExport24Open, nullptr, GDBExport24Flush, nullptr, GDBExport24Close, args);
}

}  // namespace

void GDBExport24NativeFunction(OMXDeviceFuncs_t* t) {
  // No single-pixel slot: the call does nothing on this device.
  PRNFillTable(t, "GDBExport24", GDBExport24OpenDevice);
}

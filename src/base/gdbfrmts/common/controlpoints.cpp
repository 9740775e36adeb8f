// The control points and header text of read-only header formats, handed out the one way every such driver does.
#include "base/gdbfrmts/common/controlpoints.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/gdb/core/textaccess.h"
#include "base/low/imperror.h"

// Hands out what a driver kept from its header: control points copied into whichever outputs the
// caller supplied, and header lines delivered one at a time. ReadHeaderTextHandle must ready the
// handle first, since each ReadKeptLine takes the line at the handle's position and moves it on.
// The string outputs are filled without a size, so a unit needs room for six bytes.
void CopyHeaderPoints(const HeaderPoints& points, int* count, char* rasterGeosys, char* groundGeosys,
                      char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                      double* rasterElevation, double* groundX, double* groundY, double* groundElevation) {
  if (count) *count = points.count;
  if (rasterGeosys) std::strcpy(rasterGeosys, "PIXEL");
  if (groundGeosys) std::strcpy(groundGeosys, points.groundGeosys);
  if (rasterElevationUnit) std::strcpy(rasterElevationUnit, "METER");
  if (groundElevationUnit) std::strcpy(groundElevationUnit, "METER");
  for (int i = 0; i < points.count; ++i) {
    if (ids) ids[i] = i + 1;
    if (pixel) pixel[i] = points.pixel[i];
    if (line) line[i] = points.line[i];
    if (rasterElevation) rasterElevation[i] = 0;
    if (groundX) groundX[i] = points.x[i];
    if (groundY) groundY[i] = points.y[i];
    if (groundElevation) groundElevation[i] = 0;
  }
}

void ReadHeaderTextHandle(FILE* fp, GDBTextHandle* handle, const char* mode, int segment) {
  if (!mode || strcasecmp(mode, "r") != 0) IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  if (!handle) IMPErrChar(11, IMP_ERROR, "tinfo", "");
  handle->access = 0;
  handle->fp = fp;
  handle->segment = segment;
  // Counts lines, not bytes: ReadKeptLine uses it as an index into the kept lines.
  handle->position = 0;
}

int ReadKeptLine(const std::vector<std::string>& lines, GDBTextHandle* handle, char* buffer, int size) {
  if (!handle || !buffer || size < 1 || handle->position < 0 || handle->position >= static_cast<int>(lines.size()))
    return 0;
  // The position advances a whole line even when the text is cut: with size 5, "ABCDEFG" gives
  // "ABCD" and the rest is not delivered later.
  std::snprintf(buffer, static_cast<size_t>(size), "%s", lines[static_cast<size_t>(handle->position++)].c_str());
  return 1;
}

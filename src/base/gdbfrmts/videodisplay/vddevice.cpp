// Opening a display from its parameter-file entry, the server's own description taking the entry's place, and the
// checking VD functions that pass each request on to the display's link.
#include "base/gdbfrmts/videodisplay/vddevice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/videodisplay/v19messages.h"
#include "base/gdbfrmts/videodisplay/vdinternal.h"
#include "base/gdbfrmts/videodisplay/videodisplay.h"
#include "base/low/imperror.h"
#include "base/low/prmfile.h"
#include "base/low/v19link.h"

namespace {

// The check also promotes the handle, so the returned record is the head of the display list and
// the current display. Failure is error 12 here, while the driver's entries report error 11 for
// the same argument.
VDDisplay* Device(FILE* handle) { return VDCheckDevice(handle, 12, "vd_fp"); }

// The link of a device that is served over one: error 169 for any other
// kind.
int LinkOfServed(const VDDisplay* d) {
  // Callers evaluate this as an argument of the V19 call, after their own range checks, so a bad
  // plane or mode is reported before a wrong device kind.
  if (d->kind != VD_KIND_SOCKET && d->kind != VD_KIND_V19) IMPErrInt(169, IMP_FATAL, "kind", d->kind, -1);
  return d->link;
}

// Mode 0 reads from the display and mode 1 writes to it. The error names the argument "func"
// unless the caller gives another name.
void CheckMode(int mode, const char* name = "func") {
  if (mode != 0 && mode != 1) IMPErrInt(43, IMP_FATAL, name, mode, -1);
}

// Both bounds are inclusive. A display with 0 planes of a sort makes the range 1 to 0, so every
// plane number is refused.
void CheckRange(int value, int low, int high, int error, const char* name) {
  if (value < low || value > high) IMPErrInt(error, IMP_FATAL, name, value, -1);
}

// Device parameters: kind, x size, y size, image planes, graphic planes,
// the link's port and argument, then room to the 16 integers of an entry.
struct Entry {
  // The zeros matter: an entry that gives just the five required integers leaves the port and the
  // link argument at 0.
  int32_t values[16] = {};
};

// The device name up to its first blank or semicolon.
std::string FirstWord(const char* text) {
  std::string word;
  // A null text is read as an empty one, which OpenDevice then refuses as a bad device name.
  for (const char* p = text ? text : ""; *p && *p != ' ' && *p != ';'; p++) word.push_back(*p);
  return word;
}

FILE* OpenDevice(const char* deviceName, int* openedLink) {
  // Only eight characters serve as the parameter name; the full text is still needed later, when
  // the link is opened.
  const std::string name = FirstWord(deviceName).substr(0, 8);
  char value[65] = {};
  if (name.empty() || IMPGetChar(name.c_str(), value, 64) != 0) IMPErrChar(4, IMP_FATAL, "devname", name.c_str());
  std::string device(value);
  while (!device.empty() && device.back() == ' ') device.pop_back();
  // Trailing blanks are gone by now, so the value must be exactly four characters, such as "VD1:".
  if (device.size() != 4 || device.compare(0, 2, "VD") != 0 || device[3] != ':')
    IMPErrChar(4, IMP_FATAL, "devname", device.c_str());
  std::string entryKey = device;
  // The entry's key differs from the device value in its last character alone: "VD1:" is looked up
  // as "VD1#".
  entryKey[3] = '#';
  Entry entry;
  // Kind, both sizes and both plane counts are required; values 5 and 6, for the link, may be
  // absent and then stay 0.
  if (IMPGetNumeric(entryKey.c_str(), "I", entry.values, 16) < 5) IMPErrChar(4, IMP_FATAL, "devname", entryKey.c_str());
  int kind = entry.values[0], xSize = entry.values[1], ySize = entry.values[2];
  int imagePlanes = entry.values[3], graphicPlanes = entry.values[4], vectorSegments = 0;
  if (xSize <= 0) IMPErrInt(11, IMP_FATAL, "xsize", xSize, -1);
  if (ySize <= 0) IMPErrInt(11, IMP_FATAL, "ysize", ySize, -1);
  // An unserved kind is refused before the link is opened, so there is nothing to close on this
  // path.
  if (kind != VD_KIND_SOCKET && kind != VD_KIND_V19) IMPErrInt(169, IMP_FATAL, "kind", kind, -1);

  // The whole device text is passed, not the shortened name, because the words after the first may
  // carry the server's host and port.
  const int link = V19Open(deviceName, entry.values[5], entry.values[6]);
  if (link < 0) IMPErrChar(4, IMP_FATAL, "devname", name.c_str());
  *openedLink = link;
  const int flags = V19Flags(link);
  // The record goes in holding the entry's values and is read with mode 0. Until it has passed the
  // checks below, none of its values replaces the local ones.
  if (flags & V19_FLAG_CONFIG) {
    V19DeviceConfig config{kind, xSize, ySize, imagePlanes, graphicPlanes, 0};
    if (!V19ConfigIO(link, 0, &config)) IMPErrChar(4, IMP_FATAL, "devname", name.c_str());
    // The server's description replaces the entry's; it must describe a
    // display this side can address.
    if (config.xSize <= 0) IMPErrInt(11, IMP_FATAL, "xsize", config.xSize, -1);
    // An error from here on unwinds to VDOpen, which closes the link because openedLink already
    // holds it.
    if (config.ySize <= 0) IMPErrInt(11, IMP_FATAL, "ysize", config.ySize, -1);
    if (config.imagePlanes < 0) IMPErrInt(11, IMP_FATAL, "imageplanes", config.imagePlanes, -1);
    if (config.graphicPlanes < 0) IMPErrInt(11, IMP_FATAL, "graphicplanes", config.graphicPlanes, -1);
    xSize = config.xSize;
    ySize = config.ySize;
    imagePlanes = config.imagePlanes;
    graphicPlanes = config.graphicPlanes;
    // The segment count is taken only from a link that announces vectors, and a negative count
    // becomes 0, so SegNext finds no segments.
    if (flags & V19_FLAG_VECTORS) vectorSegments = std::max(config.vectorSegments, 0);
  }
  // The entry's own plane counts have not been checked above. When the server sends no
  // description, a negative count is caught here, by the null handle.
  FILE* handle = VDAddDisplay(link, kind, xSize, ySize, imagePlanes, graphicPlanes, name.c_str());
  if (!handle) IMPErrInt(11, IMP_FATAL, "imageplanes", imagePlanes, -1);
  *openedLink = -1;  // the display owns the link from here on
  // VDCurrent returns the head of the list, so the handle must be promoted before its record is
  // changed through it.
  VDPromote(handle);
  VDCurrent()->vectorSegments = vectorSegments;
  // The null that VDRegister gives for a format registered earlier is ignored, so a second display
  // opens like the first.
  VDRegister();
  // The raw engine learns the handle's size and its image planes as channels here. The driver
  // table depends on this, since it uses the raw engine's size, channel type and hint functions.
  if (RawDefine(handle, xSize, ySize, imagePlanes, 1, RAW_INTERLEAVE_BAND, 0) != 0) {
    // VDOpen no longer knows the link at this point, so it is closed here, and the display record
    // is removed before the error unwinds.
    V19Close(link);
    VDRemoveDisplay(handle);
    IMPErrChar(4, IMP_FATAL, "devname", name.c_str());
  }
  return handle;
}

}  // namespace

// Raises no error for a null or unknown handle, but a successful lookup makes that display the
// current one.
int VDLinkOf(FILE* handle) { return handle && VDPromote(handle) ? VDCurrent()->link : -1; }

// Runs OpenDevice inside a trap. The link variable lives outside the trap so that it can still be
// closed after the error has unwound.
FILE* VDOpen(const char* deviceName) {
  int link = -1;
  FILE* handle = nullptr;
  if (!IMPTrap([&] { handle = OpenDevice(deviceName, &link); })) {
    // A link of -1 means that none was opened or that a display record had taken it over; closing
    // it here would then be wrong.
    if (link >= 0) V19Close(link);
    return nullptr;
  }
  return handle;
}

// The order counts: the link number is read from the record, the raw engine still needs the
// handle, and VDRemoveDisplay frees both, so it comes last.
int VDClose(FILE* handle) {
  return IMPTrap([&] {
    VDDisplay* d = VDCheckDevice(handle, 11, "vd_fp");
    if (d->kind == VD_KIND_SOCKET || d->kind == VD_KIND_V19) V19Close(d->link);
    RawClose(handle);
    VDRemoveDisplay(handle);
  })
             ? 0
             : -1;
}

// Answers from the display record without a request to the server; any output pointer may be null.
int VDSizeInfo(FILE* handle, int* xSize, int* ySize, int* imagePlanes, int* graphicPlanes) {
  const VDDisplay* d = Device(handle);
  if (xSize) *xSize = d->width;
  if (ySize) *ySize = d->height;
  if (imagePlanes) *imagePlanes = d->imagePlanes;
  if (graphicPlanes) *graphicPlanes = d->graphicPlanes;
  return 0;
}

int VDFlags(FILE* handle) {
  const VDDisplay* d = Device(handle);
  return d->kind == VD_KIND_V19 ? V19Flags(d->link) : 0;
}

int VDArithmetic(FILE* handle, int function, int imageOut, int image1, int image2, int constant) {
  const VDDisplay* d = Device(handle);
  // The function code runs from 1 to 8, and all three image numbers count from 1. The output plane
  // is held to the same range as the two inputs.
  CheckRange(function, 1, 8, 43, "func");
  CheckRange(imageOut, 1, d->imagePlanes, 71, "imageout");
  CheckRange(image1, 1, d->imagePlanes, 71, "image1");
  CheckRange(image2, 1, d->imagePlanes, 71, "image2");
  if (constant < 0) IMPErrInt(11, IMP_FATAL, "constant", constant, -1);
  return V19Arithmetic(LinkOfServed(d), function, imageOut, image1, image2, constant);
}

int VDClear(FILE* handle, int function, int plane) {
  const VDDisplay* d = Device(handle);
  // The function chooses the sort of plane: 0 clears an image plane (error 71 when out of range),
  // 1 a graphic plane (error 72).
  if (function == 0)
    CheckRange(plane, 1, d->imagePlanes, 71, "plane");
  else if (function == 1)
    CheckRange(plane, 1, d->graphicPlanes, 72, "plane");
  else
    IMPErrInt(43, IMP_FATAL, "func", function, -1);
  return V19Clear(LinkOfServed(d), function, plane);
}

int VDCursorPos(FILE* handle, int mode, int* x, int* y) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  // The position is an input only when writing; on a read the two values may hold anything.
  // Positions count from 1, so a 512-wide display takes 1 to 512.
  if (mode == 1) {
    CheckRange(*x, 1, d->width, 181, "x");
    CheckRange(*y, 1, d->height, 181, "y");
  }
  return V19CursorPos(LinkOfServed(d), mode, x, y);
}

int VDBitmapIO(FILE* handle, int mode, int plane, int x, int y, int width, int height, uint8_t* bits) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  // Offsets count from 0 here. Comparing x with the width left over avoids the overflow that x +
  // width could cause: on a 512-wide display a 100-wide window may start at 412 at most.
  if (x < 0 || y < 0 || width < 1 || height < 1 || x > d->width - width || y > d->height - height)
    IMPErrMsg(133, IMP_FATAL);
  CheckRange(plane, 1, d->graphicPlanes, 72, "plane");
  return V19BitmapIO(LinkOfServed(d), mode, plane, x, y, width, height, bits);
}

int VDHistogram(FILE* handle, int imagePlane, int graphicPlane, int32_t* counts256) {
  const VDDisplay* d = Device(handle);
  CheckRange(imagePlane, 1, d->imagePlanes, 71, "imageplane");
  // Unlike the image plane, the graphic plane may be 0, so a display without graphic planes can
  // still be asked.
  CheckRange(graphicPlane, 0, d->graphicPlanes, 72, "graphicplane");
  return V19Histogram(LinkOfServed(d), imagePlane, graphicPlane, counts256);
}

int VDLutIO(FILE* handle, int mode, int table, uint8_t* lut256) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  CheckRange(table, 1, d->imagePlanes, 73, "lutnum");
  int32_t values[V19_LUT_ENTRIES];
  // The table is widened in both modes, so the caller's 256 bytes must be readable even for a
  // read.
  for (int i = 0; i < V19_LUT_ENTRIES; i++) values[i] = lut256[i];
  const int done = V19LutIO(LinkOfServed(d), mode, table, values);
  // The caller's table changes only after a successful read. Each integer keeps its low byte, so
  // 300 would come back as 44.
  if (done && mode == 0)
    for (int i = 0; i < V19_LUT_ENTRIES; i++) lut256[i] = static_cast<uint8_t>(values[i] & 0xff);
  return done;
}

int VDPctIO(FILE* handle, int mode, uint8_t* pct768) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  int32_t values[V19_PCT_ENTRIES];
  for (int i = 0; i < V19_PCT_ENTRIES; i++) values[i] = pct768[i];
  // As with the lookup table, a failed read leaves the caller's 768 bytes as they were.
  const int done = V19PctIO(LinkOfServed(d), mode, values);
  if (done && mode == 0)
    for (int i = 0; i < V19_PCT_ENTRIES; i++) pct768[i] = static_cast<uint8_t>(values[i] & 0xff);
  return done;
}

int VDReset(FILE* handle) { return V19Reset(LinkOfServed(Device(handle))); }

int VDStatusIO(FILE* handle, int mode, uint8_t* status320) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  return V19StatusIO(LinkOfServed(d), mode, status320);
}

int VDVector(FILE* handle, int function, int plane, int count, const int32_t* values) {
  const VDDisplay* d = Device(handle);
  // The function is limited to 0 and 1 like a mode, and a bad one is error 43 naming "func".
  CheckMode(function);
  CheckRange(plane, 1, d->graphicPlanes, 72, "graphicplane");
  return V19Vector(LinkOfServed(d), function, plane, count, values);
}

int VDView(FILE* handle, int mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll) {
  const VDDisplay* d = Device(handle);
  CheckMode(mode);
  // Zooms and scrolls are checked only when they are sent. A zoom of 0 passes; scrolls count from
  // 0, so the last one allowed is the size less 1.
  if (mode == 1) {
    if (*xZoom < 0) IMPErrReal(11, IMP_FATAL, "xzoom", *xZoom, -1);
    if (*yZoom < 0) IMPErrReal(11, IMP_FATAL, "yzoom", *yZoom, -1);
    CheckRange(*xScroll, 0, d->width - 1, 11, "xscroll");
    CheckRange(*yScroll, 0, d->height - 1, 11, "yscroll");
  }
  return V19View(LinkOfServed(d), mode, xZoom, yZoom, xScroll, yScroll);
}

int VDZoom(FILE* handle, float xZoom, float yZoom) {
  const VDDisplay* d = Device(handle);
  if (xZoom < 0) IMPErrReal(11, IMP_FATAL, "xzoom", xZoom, -1);
  if (yZoom < 0) IMPErrReal(11, IMP_FATAL, "yzoom", yZoom, -1);
  return V19Zoom(LinkOfServed(d), xZoom, yZoom);
}

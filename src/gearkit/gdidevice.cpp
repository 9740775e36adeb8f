// The device record and its work DCs, the process-wide buffer of
// converted points with its rounding and ring handling, and the filling
// and registration of each device's function table.
#include "gearkit/gdidevice.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/prndevice.h"
#include "base/vector/geometry/polyclip.h"
#include "platform/nw/nwgdi.h"

namespace {

// Converted points of every GDI device: one buffer for the process, so
// that drawing a map allocates nothing per polygon.
NWPoint* gPoints = nullptr;
int gCapacity = 0;

void FreePoints() {
  std::free(gPoints);
  gPoints = nullptr;
  gCapacity = 0;
}

bool EnsurePoints(int n) {
  if (!gPoints) {
    gCapacity = 1024;
    gPoints = static_cast<NWPoint*>(std::malloc(sizeof(NWPoint) * gCapacity));
    IMPAtExit(FreePoints);
  }
  if (n >= gCapacity) {
    auto* grown = static_cast<NWPoint*>(std::realloc(gPoints, sizeof(NWPoint) * (static_cast<size_t>(n) + 1)));
    if (!grown) return false;
    gPoints = grown;
    gCapacity = n + 1;
  }
  return gPoints != nullptr;
}

// Floor as the drawing code always took it: negative values lose one ulp
// of 1 before truncation, so that -0.5 lands on -1 and -1.0 stays -1.
double Floor(double v) { return v < 0 ? std::trunc(v - (1 - 2.220446049250313e-16)) : std::trunc(v); }

int32_t RoundCell(double v) {
  const double n = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return static_cast<int32_t>(std::trunc(n + 0.25));
}

int32_t Clamp32(double v) {
  if (v > 2147483647.0) return 2147483647;
  if (v < -2147483648.0) return -2147483647 - 1;
  return static_cast<int32_t>(v);
}

bool AllSpeedBits(const VDS_t* vds) { return (vds->speed & 15u) == 15u; }

}  // namespace

GDIDevice_t* GDIRecord(VDS_t* vds) {
  if (!vds || !vds->devInfo || !(vds->devInfo->caps & OMX_CAPS_NATIVE)) return nullptr;
  return static_cast<GDIDevice_t*>(vds->devInfo->priv);
}

GDIDevice_t* GDICreateDevice(VDS_t*) {
  auto* d = static_cast<GDIDevice_t*>(std::calloc(1, sizeof(GDIDevice_t)));
  d->currentRGB = static_cast<uint8_t*>(std::calloc(3, 1));
  return d;
}

void GDIReleaseTile(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d || !d->tileDC) return;
  NWSelectObject(d->tileDC, d->tilePrevious);
  if (d->tileBitmap) NWDeleteObject(d->tileBitmap);
  NWDeleteDC(d->tileDC);
  d->tileDC = nullptr;
  d->tileBitmap = nullptr;
  d->tilePrevious = nullptr;
}

void GDIReleaseWorkDC(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return;
  GDIReleaseTile(vds);
  if (!d->workDC) return;
  NWSelectObject(d->workDC, d->workPrevious);
  if (d->workBitmap) NWDeleteObject(d->workBitmap);
  NWDeleteDC(d->workDC);
  d->workDC = nullptr;
  d->workBitmap = nullptr;
  d->workPrevious = nullptr;
  d->dibBits = nullptr;
}

void GDIDestroyDevice(VDS_t* vds) {
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return;
  GDIReleaseWorkDC(vds);
  std::free(d->currentRGB);
  if (d->clipPolygon) {
    gpc_free_polygon(d->clipPolygon);
    std::free(d->clipPolygon);
  }
  if (d->penCache) {
    if (d->penCache->pen) NWDeleteObject(d->penCache->pen);
    std::free(d->penCache);
  }
  if (d->brushCache) {
    if (d->brushCache->brush) NWDeleteObject(d->brushCache->brush);
    std::free(d->brushCache);
  }
  std::free(d);
  vds->devInfo->priv = nullptr;
}

NWHDC GDIDrawingDC(VDS_t* vds) {
  if (!vds || !vds->devInfo) return nullptr;
  if (!(vds->devInfo->caps & OMX_CAPS_NATIVE)) {
    // The PostScript device keeps its printer DC in its own record.
    return vds->printerState ? *static_cast<NWHDC*>(vds->printerState) : nullptr;
  }
  GDIDevice_t* d = GDIRecord(vds);
  if (!d) return nullptr;
  return d->tileFlag ? d->tileDC : d->workDC;
}

int GDIPointCapacity() { return gCapacity; }

NWPoint* GDIVertsToPoints(VDS_t* vds, const GDBVertex* vertices, int* count, int32_t* flags) {
  int n = count ? *count : 0;
  if (n < 0) n = 0;
  if (!EnsurePoints(n)) {
    *count = 0;
    return gPoints;
  }
  if (!vertices || n == 0) {
    if (count) *count = 0;
    return gPoints;
  }
  if (!vds->scaling) {
    for (int i = 0; i < n; ++i) gPoints[i] = {Clamp32(std::trunc(vertices[i].x)), Clamp32(std::trunc(vertices[i].y))};
    *count = n;
    return gPoints;
  }
  const double sx = vds->vec2pixX, sy = vds->vec2pixY, ox = vds->originX, oy = vds->originY;
  const double H = vds->pixHeight;
  double px = 0, py = 0;
  GDIDevice_t* d = GDIRecord(vds);
  if (d && d->printJob) {
    px = d->printJob->offsetX;
    py = d->printJob->offsetY;
  }
  if (vds->cellMode) {
    for (int i = 0; i < n; ++i)
      gPoints[i] = {RoundCell((vertices[i].x - ox) * sx - px - 0.25),
                    RoundCell(H - (vertices[i].y - oy) * sy - py - 0.25)};
  } else {
    // An area's ring flags mark the seams between rings: those points stay
    // even when they repeat the last one, so that the rings can be cut.
    const bool keepFlags = flags && vds->outsideArea;
    int kept = 0;
    int32_t lastX = -32768, lastY = -32768;
    for (int i = 0; i < n; ++i) {
      const double X = Floor((vertices[i].x - ox) * sx) - px;
      const double Y = H - Floor((vertices[i].y - oy) * sy) - py;
      const int32_t x = Clamp32(X), y = Clamp32(Y);
      if (x != lastX || y != lastY || (keepFlags && flags[i])) {
        gPoints[kept] = {x, y};
        if (keepFlags) flags[kept] = flags[i];
        ++kept;
        lastX = x;
        lastY = y;
      }
    }
    n = kept;
  }
  // An area's list ends on its flagged start point, so the closing point
  // would only make a ring of one point: areas are left as they are.
  if (!flags && n > 1 && n < gCapacity && AllSpeedBits(vds) && gPoints[0].x == gPoints[n - 1].x &&
      gPoints[0].y == gPoints[n - 1].y) {
    gPoints[n] = gPoints[1];
    ++n;
  }
  *count = n;
  return gPoints;
}

double GDIGetResolution(VDS_t* vds) { return vds ? vds->rep2pix : 1; }

void GDIReportLastError() {
  const uint32_t code = NWGetLastError();
  char text[512];
  NWGetErrorText(code, text, sizeof text);
  Debug("[GDI]Error  Get Last error() = %s [error code]= %d\n", text, static_cast<int>(code));
}

namespace {

void SetName(OMXDeviceFuncs_t* t, const char* text) {
  std::free(t->name);
  t->name = strdup(text);
}

void ScreenFill(OMXDeviceFuncs_t* t) {
  SetName(t, "Screen");
  ScreenFunctions(t);
}

void GDIScreenFill(OMXDeviceFuncs_t* t) {
  SetName(t, "GDIScreen");
  GDIFillSharedSlots(t);
  GDIScreenFunctions(t);
}

void GDIPrinterFill(OMXDeviceFuncs_t* t) {
  SetName(t, "GDIPRNScreen");
  GDIPrinterFunctions(t);
}

void GDIPSGFill(OMXDeviceFuncs_t* t) {
  GDIPSGFunctions(t);
  SetName(t, "GDI PostScript Level 2");
}

void GDIMemFill(OMXDeviceFuncs_t* t) {
  SetName(t, "GDIMEMDevice");
  GDIFillSharedSlots(t);
  GDIMemFunctions(t);
}

// The raster-file devices share the band output of the printer layer.
void FileSlots(OMXDeviceFuncs_t* t, const char* description) {
  SetName(t, description);
  GDIFillSharedSlots(t);
  t->SetPixel = nullptr;
  t->Close = PRNCloseDevice;
  t->Flush = PRNFlush;
  t->PutImage = GDIPutImageDIB;
  t->Redraw = GDIFileRedraw;
}

void GDIZyqdskFill(OMXDeviceFuncs_t* t) {
  FileSlots(t, "GDIZYQDSK file");
  t->Open = GDIZYQDSKFileOpen;
}
void GDITiffFill(OMXDeviceFuncs_t* t) {
  FileSlots(t, "GDITIFF file");
  t->Open = GDITIFFFileOpen;
}
void GDIHprtlFill(OMXDeviceFuncs_t* t) {
  FileSlots(t, "GDIZYQDSK3 file");
  t->Open = GDIHPRTLFileOpen;
  t->GetResolution = PRNGetResolution;
}
void GDIGdbFill(OMXDeviceFuncs_t* t) {
  FileSlots(t, "GDI GDB Export File");
  t->Open = GDIGDBFileOpen;
}

}  // namespace

void GDIRegisterDevices() {
  static const struct {
    const char* name;
    uint32_t kind;
    OMXFillFunc fill;
  } kDevices[] = {
      {"Screen", 1, ScreenFill},
      {"GDIScreen", 17, GDIScreenFill},
      {"GDIPRNScreen", 27, GDIPrinterFill},
      {"GDI PostScript Level 2", 2, GDIPSGFill},
      {"GDIMEMDevice", 20, GDIMemFill},
      {"GDIZYQDSK file", 26, GDIZyqdskFill},
      {"GDITIFF file", 26, GDITiffFill},
      {"GDI HPRTL", 26, GDIHprtlFill},
      {"GDIGDB file", 26, GDIGdbFill},
  };
  for (const auto& device : kDevices) OMXRegister(device.name, device.kind, device.fill);
}

// The raster export formats, their engine and its raster view: the map
// rendered band by band onto a raster-file device at the panel's dots per
// inch, with the estimate of the space the file takes.
#include "cv/printing/rasterexport.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/mapscale.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/renderers/viewlayer.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/printing/printview.h"
#include "cv/viewer/viewwindow.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"

namespace {

// The numbers go to OMXOpenDevice as the format. JPEG and bitmap open the same device name,
// "GDIGDB file", so the number is what tells them apart.
enum { kNativeFormat = 0, kJpegFormat = 26, kBmpFormat = 59 };

// The map's paper size in millimetres.
void PaperSize(TYRNMap* map, double* width, double* height) {
  *width = map ? map->GetPaperWidth() : 0;
  *height = map ? map->GetPaperHeight() : 0;
}

// The format registers itself as the target of the callback, so a change in the DPI field or the
// compression menu comes back here and recomputes the estimate.
void EstimateCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportFormat*>(event->GetTarget())) format->UpdateEstimate();
}
// Goes through CheckQuality rather than straight to the estimate, so that the text is put in range
// before the estimate reads it.
void QualityCB(XOMEvent* event) {
  if (auto* format = dynamic_cast<TKVExportJPEG*>(event->GetTarget())) format->CheckQuality();
}

}  // namespace

TYRNExportRasterView::TYRNExportRasterView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further)
    : TYRNRasterView(owner, name, map, further) {
  mcRegisterTYRNClass("TYRNExportRasterView", "TYRNRasterView", nullptr);
  SetSerializable(0);
}

// The scales handed over are raster pixels per millimetre of paper: 2100 pixels across 210 mm give
// 10. The paper is checked first because both sizes are divisors. The viewport is left alone, so
// RunBands has to set it after this call.
void TYRNExportRasterView::SetRasterSize(double xSize, double ySize) {
  // The layer the view lets go as it is destroyed asks for another; one
  // made then would outlive the view and point at it.
  if (IsDestroyed()) return;
  auto* m = dynamic_cast<TYRNMap*>(map);
  if (!m || m->GetPaperWidth() <= 0 || m->GetPaperHeight() <= 0) return;
  TYRNViewLayer* made = m->CreateViewLayer(this, nullptr, xSize, ySize, 0);
  // The layer that was in use comes back to the caller, which has to destroy it.
  if (TYRNViewLayer* former = ReplaceViewLayer(made, xSize / m->GetPaperWidth(), ySize / m->GetPaperHeight()))
    former->DestroyNow();
}

TYRNExportRaster::TYRNExportRaster(TYRNMap* map, TYRNObject* owner)
    : TYRNObject(nullptr, "TYRNExportRaster"), map(map) {
  mcRegisterTYRNClass("TYRNExportRaster", "TYRNObject", nullptr);
  SetSerializable(0);
  view = new TYRNExportRasterView(this, "TYRNExportRasterView", map, owner);
}

// The task is uninstalled before the base class tears the children down, so that it does not stay
// current. Clearing both pointers also makes RunBands refuse to start or leave its loop.
void TYRNExportRaster::DestroyRespond() {
  // The task and the view are children and go with the object.
  if (task) task->Uninstall();
  task = nullptr;
  view = nullptr;
  TYRNObject::DestroyRespond();
}

void TYRNExportRaster::StartTask() { task = TYRNRestartPrintTask(this, task); }

// Has to run before RunBands, which takes its sizes, device and region from here. The four region
// numbers are copied, so the caller's array may change afterwards, but the device is kept as a
// pointer and must stay open until the bands are done. Without an area the old numbers remain and
// hasRegion keeps them from being read.
void TYRNExportRaster::SetUp(const TYRNExportBands& bandsToRun, VDS_t* device, const int* area) {
  bands = bandsToRun;
  vds = device;
  hasRegion = area != nullptr;
  if (area) std::memcpy(region, area, sizeof region);
}

// Walks down the raster a band at a time and returns the number of bands handled. With 842 rows
// and 100 rows a band, the bands start at 0, 100 and so on to 800, which makes nine, the last
// holding 42 rows of the raster. A missing view or device, or an empty band height, gives 0, which
// Export reports as failure.
int TYRNExportRaster::RunBands() {
  const int bandRows = bands.bandRows;
  if (!view || !vds || bandRows <= 0) return 0;
  view->SetRasterSize(bands.rasterWidth, bands.rasterHeight);
  view->SetViewport(0, 0, static_cast<int>(bands.rasterWidth), static_cast<int>(bands.rasterHeight));
  // Setting the viewport cancels whatever rendering runs: the bands start
  // with a task of their own, its flag clear.
  StartTask();
  XOMRect band(0, 0, bands.pixels, bandRows);
  int end = bands.rows;
  if (hasRegion) {
    // Bands now start at the area's own top row and end is an absolute row too: top 300 and height
    // 250 give bands at 300, 400 and 500 when a band has 100 rows.
    band = XOMRect(region[0], region[1], region[2], bandRows);
    end = region[1] + region[3];
  }
  int written = 0;
  // Both conditions are tested again for each band: destroying the object clears task, and a
  // cancel raises its flag. A cancel therefore takes effect between bands, not within one.
  while (task && !task->Check() && band.y < end) {
    OMXInitClip(vds);
    OMXRedraw(vds);
    // A copy, because the call below may change the rectangle to what it really rendered, while
    // band must keep its full size for the step to the next one.
    XOMRect rendered = band;
    unsigned char *red = nullptr, *green = nullptr, *blue = nullptr;
    view->GetRenderedBuffers(&rendered, &red, &green, &blue);
    // A band without pixels puts no image but is still flushed and counted, so the device moves on
    // by a band and later ones keep their place.
    if (rendered.width > 0 && rendered.height > 0 && red && green && blue) {
      // The output is as wide as the area, not the paper, so the area's left column, region[0] on
      // the raster, lands at column 0 of the file.
      const double left = hasRegion ? 0 : band.x;
      // A short band is offset by the rows it lacks: 42 rendered rows in a band of 100 give an
      // offset of 58.
      OMXPutImage(vds, red, green, blue, rendered.width, rendered.height, left, band.width, bandRows - rendered.height,
                  bandRows);
    }
    OMXFlush(vds);
    ++written;
    band.y += bandRows;
    // The buffers belong to this loop once they are returned. They start as null for each band,
    // and freeing null does nothing.
    std::free(red);
    std::free(green);
    std::free(blue);
  }
  return written;
}

TKVExportRaster::TKVExportRaster(WUXParent* manager, const char* name, TYRNViewWindow* window)
    : TKVExportMapFormat(manager, name, window) {}

// The exporter is made by the first Export and reused by later ones, so it is let go here rather
// than after an export.
TKVExportRaster::~TKVExportRaster() {
  if (exporter) exporter->DestroyNow();
}

// Called from the constructors of the concrete formats. Without an options area the widgets stay
// null, and ReadDPI and ShowEstimate allow for that. The starting text is set before the callback
// is attached, so it does not set off an estimate during construction.
void TKVExportRaster::BuildDPIRow(const char* workspaceText) {
  WUXArea* area = GetOptionsArea();
  if (!area) return;
  auto* dpiLabel = new WUXLabel(area, "ExportDPIL", wuxText, "@TKVExport-DotPerInch:DPI: ", wuxEnd);
  dpiField = new WUXTextField(area, "ExportDPITF", wuxWidthInChars, 8, wuxEnd);
  dpiField->Place(wuxLeftAttach, dpiLabel, wuxEnd);
  dpiField->SetText("72.0", 0);
  dpiField->AddCallback(WUXValueChangedEvent::Code, EstimateCB, EvImmediate, this, nullptr);
  workspace = new WUXLabel(area, "ExportWorkspaceL", wuxText, workspaceText, wuxEnd);
  workspace->Place(wuxTopAttach, dpiField, wuxEnd);
  estimate = new WUXLabel(area, "ExportWorkspaceLFileSizeL", wuxText, "", wuxEnd);
  estimate->Place(wuxTopAttach, dpiField, wuxLeftAttach, workspace, wuxEnd);
}

// Switches unit at 1: 1.5 gives "1.5 Mb" and 0.5 gives "512.0 Kb". The looked-up text serves as
// the format, so a translation must keep exactly one conversion for a double. Text longer than
// size is cut.
void TKVExportRaster::FormatEstimate(double megabytes, char* text, int size) {
  if (megabytes >= 1)
    std::snprintf(text, size, NLSLookup("@TKVExport-MegNeededMB: %.1f Mb"), megabytes);
  else
    std::snprintf(text, size, NLSLookup("@TKVExport-MegNeededKB: %.1f Kb"), megabytes * 1024);
}

void TKVExportRaster::ShowEstimate(double megabytes) {
  char text[64];
  FormatEstimate(megabytes, text, sizeof text);
  if (estimate) estimate->SetText(text, 0);
}

// Reads the leading number of the field, so text such as "abc", an empty field or no field counts
// as 0 and takes the fallback. Otherwise the value goes through Validate_DPI with the paper size
// and is rounded down: a result of 150.7 is used, and shown, as 150.
double TKVExportRaster::ReadDPI(double paperWidth, double paperHeight, double fallback, const char* fallbackText) {
  const char* text = dpiField ? dpiField->GetText() : nullptr;
  const double typed = text ? std::strtod(text, nullptr) : 0;
  if (typed < 1) {
    if (dpiField) dpiField->SetText(fallbackText, 0);
    return fallback;
  }
  const double resolution = std::floor(Validate_DPI(typed, paperWidth, paperHeight));
  const std::string shown = std::to_string(static_cast<int>(resolution));
  // Written back only when the text differs, since a change of the field is what triggers the
  // estimate that leads here.
  if (dpiField && shown != dpiField->GetText()) dpiField->SetText(shown.c_str(), 0);
  return resolution;
}

// Computes everything afresh into the one params member and returns its address, so the next call
// overwrites what an earlier caller holds. Without a map or paper size, pixels and rows stay 0,
// and ExportThrough refuses to start.
TKVRasterParams_t* TKVExportRaster::GetRasterParameters() {
  params = TKVRasterParams_t{};
  params.bitsPerPixel = 24;
  TYRNViewWindow* window = GetViewWindow();
  TYRNMap* map = window ? window->GetMap() : nullptr;
  PaperSize(map, &params.paperWidth, &params.paperHeight);
  params.resolution = ReadDPI(params.paperWidth, params.paperHeight, 72, "72.0");
  if (params.paperWidth <= 0 || params.paperHeight <= 0) return &params;
  ComputeOffsetParams(params.paperWidth, params.paperHeight, params.resolution, &params.pixels, &params.bandRows,
                      &params.rows, &params.bandHeight);
  // With no area, or with the whole paper asked for, region stays null and the sizes computed
  // above stand.
  TYRNMapArea* area = (window && !wholePaper) ? window->GetArea() : nullptr;
  if (area) {
    double x = 0, y = 0, width = 0, height = 0;
    area->GetPaperPosition(&x, &y);
    area->GetPaperSize(&width, &height);
    if (width > 0 && height > 0) {
      // The area's rectangle on the whole paper's raster, to the pixel;
      // paper y runs up from the bottom, raster rows down from the top.
      const double perMm = params.resolution / 25.4;
      region[0] = static_cast<int>(std::lround(x * perMm));
      // At 254 dots per inch perMm is 10. An area 100 mm high that starts 20 mm above the bottom
      // of a 297 mm paper has its top at 297 - 20 - 100 = 177 mm, so row 1770.
      region[1] = static_cast<int>(std::lround((params.paperHeight - y - height) * perMm));
      int areaPixels = 0, areaRows = 0;
      // The band layout is computed again for the area's own size, replacing the band rows and
      // band height found for the whole paper.
      ComputeOffsetParams(width, height, params.resolution, &areaPixels, &params.bandRows, &areaRows,
                          &params.bandHeight);
      // Rounding here and the count from ComputeOffsetParams can differ by a pixel; the smaller
      // one keeps the region within the output's width and, below, its height.
      region[2] = std::min(static_cast<int>(std::lround(width * perMm)), areaPixels);
      region[3] = std::min(static_cast<int>(std::lround(height * perMm)), areaRows);
      params.paperWidth = width;
      params.paperHeight = height;
      params.pixels = areaPixels;
      params.rows = areaRows;
      // Points at this object's own array. A region that is not null also tells Export that pixels
      // and rows describe the area, not the raster the view has to cover.
      params.region = region;
    }
  }
  return &params;
}

// Works on an already open device and ignores the file name; ExportThrough opens the device, and
// without one this returns 0. It uses the parameters as last computed, so GetRasterParameters must
// have run before.
int TKVExportRaster::Export(const char*) {
  TKVRasterParams_t* p = GetParams();
  TYRNViewWindow* window = GetViewWindow();
  TYRNMap* map = window ? window->GetMap() : nullptr;
  if (!map || !device) return 0;
  if (!exporter) exporter = new TYRNExportRaster(map, wholePaper ? nullptr : window->GetArea());
  double rasterWidth = p->pixels, rasterHeight = p->rows;
  // GetRasterParameters leaves this raster size at 0, so an area normally takes the next branch; a
  // size put into the parameters afterwards wins over the computed one.
  if (p->region && p->rasterWidth > 0 && p->rasterHeight > 0) {
    rasterWidth = p->rasterWidth;
    rasterHeight = p->rasterHeight;
  } else if (p->region) {
    // The raster view covers the whole paper; the region picks the area.
    int wholePixels = 0, wholeRows = 0;
    ComputeOffsetParams(map->GetPaperWidth(), map->GetPaperHeight(), p->resolution, &wholePixels, nullptr, &wholeRows,
                        nullptr);
    rasterWidth = wholePixels;
    rasterHeight = wholeRows;
  }
  exporter->SetUp({p->pixels, p->bandRows, p->rows, rasterWidth, rasterHeight}, device, p->region);
  // A named object, so what it does to the map lasts through RunBands and ends when this function
  // returns.
  const TYRNScaleRangeOff scaleRange(map);
  OMXRedraw(device);
  const int bands = exporter->RunBands();
  // Uninstalled once the bands are done, so that no finished export stays the current task.
  if (exporter->GetTask()) exporter->GetTask()->Uninstall();
  if (TKVApp* app = GetTKVApp()) {
    app->ShowProgress(0);
    app->ShowMessage("", 0, 0);
  }
  return bands > 0 ? 1 : 0;
}

// Reaches the running export through its raster view, by an event rather than by touching the
// task. Before the first export there is no exporter and nothing happens.
void TKVExportRaster::Cancel() {
  if (exporter && exporter->GetRasterView())
    exporter->GetRasterView()->SendRecordableEvent(new JRPrintJobCancelledEvent(exporter->GetRasterView()));
}

// Runs one whole export: parameters, device, bands, and release in reverse order. An empty raster
// is turned away before anything is created, so from there on a single path resets the cursor and
// destroys the device, whether or not it opened.
int TKVExportRaster::ExportThrough(const char* name, int format, const char* options, const char* fileName,
                                   int bitsPerPixel, int blackWhite, int dithering) {
  TKVRasterParams_t* p = GetRasterParameters();
  if (p->pixels <= 0 || p->rows <= 0) return 0;
  // Must follow GetRasterParameters, which sets 24 bits again on each call.
  p->bitsPerPixel = bitsPerPixel;
  device = OMXCreateVDS();
  TKVApp* app = GetTKVApp();
  if (app) app->SetCursor(1, 0);
  int done = 0;
  if (OMXOpenDevice(device, name, format, fileName, p->bitsPerPixel, p->pixels, p->bandRows, p->rows, p->resolution,
                    blackWhite, options, dithering)) {
    // Named with its class to bypass the virtual call: the formats' own Export calls this
    // function, and a plain Export would come back here without end.
    done = TKVExportRaster::Export(fileName);
    OMXCloseDevice(device);
  }
  if (app) app->SetCursor(0, 0);
  OMXDestroyVDS(device);
  // Export tests this member, so clearing it makes a later direct call return 0 instead of drawing
  // on a destroyed device.
  device = nullptr;
  return done;
}

TKVExportZYQDSK::TKVExportZYQDSK(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportZYQDSK", window) {
  BuildDPIRow("@TKVExport-Workspace:Workspace\nNeeded  ");
}

int TKVExportZYQDSK::Export(const char* fileName) {
  return ExportThrough("GDIZYQDSK file", kNativeFormat, "", fileName);
}

// Three bytes a pixel, turned into megabytes, plus a fixed 0.031: 1000 by 1000 pixels give 2.861 +
// 0.031, shown as "2.9 Mb".
void TKVExportZYQDSK::UpdateEstimate() {
  const TKVRasterParams_t* p = GetRasterParameters();
  ShowEstimate(double(p->pixels) * p->rows * 3 / 1048576 + 0.031);
}

TKVExportTIFF::TKVExportTIFF(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportTIFF", window) {
  BuildDPIRow("@TKVExport-WorkspaceNeeded:Approx. Workspace\nneeded   ");
  if (WUXArea* area = GetOptionsArea()) {
    compression = new WUXOptionMenu(area, "TKVExportCompressManagerOM", wuxTokenString,
                                    "@TKVExport-None:No compression|@TKVExport-PACKBITS:PACKBITS compression", wuxEnd);
    compression->Place(wuxLeftAttach, dpiField, wuxEnd);
    // PACKBITS is preselected, before the callback is attached. UpdateEstimate relies on 1 being
    // its place in the menu.
    compression->SetSelection(1, 0, 0);
    compression->AddCallback(WUXValueChangedEvent::Code, EstimateCB, EvImmediate, this, nullptr);
    note = new WUXLabel(area, "ExportNoteL", wuxText,
                        "@TKVExport-OutputFileRatio:The size is an approximation of the output file with a ratio\nof "
                        "1:8 compression factor.",
                        wuxEnd);
    note->Place(wuxTopAttach, workspace, wuxEnd);
  }
}

int TKVExportTIFF::Export(const char* fileName) {
  // TIFF is written by a plug-in that is not part of the system.
  IMPError(-1, IMP_WARNING,
           NLSLookup("@TKVExport-NoTIFF:Unable to find TIFF support shared libraries (%s).\n  Open of %s failed.\n"),
           "TIFF", fileName ? fileName : "");
  return 0;
}

// PACKBITS counts as 0.13 of the raw size, near the 1:8 the note speaks of, so the note shows only
// with it. 1000 by 1000 pixels then come to about 390000 bytes, shown as "380.9 Kb".
void TKVExportTIFF::UpdateEstimate() {
  const TKVRasterParams_t* p = GetRasterParameters();
  const bool packbits = compression && compression->GetSelection() == 1;
  if (note) note->SetVisible(packbits);
  ShowEstimate((double(p->pixels) * p->rows * 3 + 0.031) * (packbits ? 0.13 : 1) / 1048576);
}

TKVExportBITMAP::TKVExportBITMAP(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportBITMAP", window) {
  BuildDPIRow("@TKVExport-Workspace:Workspace\nNeeded  ");
}

int TKVExportBITMAP::Export(const char* fileName) { return ExportThrough("GDIGDB file", kBmpFormat, "", fileName); }

void TKVExportBITMAP::UpdateEstimate() {
  const TKVRasterParams_t* p = GetRasterParameters();
  ShowEstimate(double(p->pixels) * p->rows * 3 / 1048576 + 0.031);
}

TKVExportJPEG::TKVExportJPEG(WUXParent* manager, TYRNViewWindow* window)
    : TKVExportRaster(manager, "TKVExportJPEG", window) {
  BuildDPIRow("@TKVExport-WorkspaceNeeded:Approx. Workspace\nneeded   ");
  if (WUXArea* area = GetOptionsArea()) {
    auto* label = new WUXLabel(area, "ExportCompressL", wuxText, "@TKVExport-Compression:Compression: ", wuxEnd);
    label->Place(wuxLeftAttach, dpiField, wuxEnd);
    quality = new WUXTextField(area, "ExportCompressTF", wuxWidthInChars, 4, wuxEnd);
    quality->Place(wuxLeftAttach, label, wuxEnd);
    quality->SetText("75", 0);
    quality->AddCallback(WUXValueChangedEvent::Code, QualityCB, EvImmediate, this, nullptr);
  }
}

// Accepts one to three digits worth 1 to 100 and replaces anything else by "75". So "7" and "007"
// stay, while an empty text, "85%", "0", "101" and "0100" are replaced. The length is tested
// before the conversion, so a long row of digits cannot overflow.
void TKVExportJPEG::KeepQuality(WUXTextField* field) {
  if (!field) return;
  const char* text = field->GetText();
  bool digits = text && *text;
  for (const char* c = text; digits && *c; ++c) digits = *c >= '0' && *c <= '9';
  const long value = digits && std::strlen(text) <= 3 ? std::strtol(text, nullptr, 10) : 0;
  if (value < 1 || value > 100) field->SetText("75", 0);
}

void TKVExportJPEG::CheckQuality() {
  if (!quality) return;
  KeepQuality(quality);
  UpdateEstimate();
}

// The check comes first because the field's text goes to the device as its options string. Without
// the field, "75" is passed instead.
int TKVExportJPEG::Export(const char* fileName) {
  CheckQuality();
  return ExportThrough("GDIGDB file", kJpegFormat, quality ? quality->GetText() : "75", fileName);
}

// The share of the raw size falls in steps: 0.03 up to 25, 0.01 up to 75 and 0.005 above. At 75,
// 1000 by 1000 pixels give 30000 bytes, shown as "29.3 Kb".
void TKVExportJPEG::UpdateEstimate() {
  const TKVRasterParams_t* p = GetRasterParameters();
  const long value = quality && quality->GetText() ? std::strtol(quality->GetText(), nullptr, 10) : 75;
  const double f = value <= 25 ? 0.03 : value <= 75 ? 0.01 : 0.005;
  ShowEstimate(double(p->pixels) * p->rows * f * 3 / 1048576);
}

// Raster export: the map of a viewer window written as a 24-bit raster
// file at a chosen resolution, rendered band by band through an export
// raster view onto a raster-file output device, in the native format, as
// a bitmap or as JPEG; TIFF comes from an outside plug-in.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/render/objects/tyrnobject.h"
#include "base/render/renderers/rasterview.h"
#include "cv/printing/exportformats.h"

class TYRNMap;
class TYRNPrintTask;
class WUXLabel;
class WUXOptionMenu;
class WUXTextField;
struct VDS_t;

// A raster view whose raster size makes a view layer in screen mode and
// leaves the viewport as it is.
class ZYQ_API TYRNExportRasterView : public TYRNRasterView {
 public:
  TYRNExportRasterView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further = nullptr);
  const char* GetClassName() const override { return "TYRNExportRasterView"; }
  void SetRasterSize(double xSize, double ySize) override;
};

// The rows of one export: pixels a row, rows a band, rows, and the raster
// the view covers (the whole paper when a region picks an area of it).
struct TYRNExportBands {
  int pixels = -1, bandRows = -1, rows = -1;
  double rasterWidth = 0, rasterHeight = 0;
};

// The export engine: the raster view, the print task a cancel reaches, and
// the band loop onto the device.
class ZYQ_API TYRNExportRaster : public TYRNObject {
 public:
  TYRNExportRaster(TYRNMap* map, TYRNObject* owner);
  const char* GetClassName() const override { return "TYRNExportRaster"; }
  void DestroyRespond() override;
  virtual TYRNMap* GetMap() const { return map; }

  // A fresh task, installed as current, with its cancel flag clear.
  void StartTask();
  TYRNPrintTask* GetTask() const { return task; }
  TYRNExportRasterView* GetRasterView() const { return view; }
  // region: left, top, width, height in raster pixels, or null.
  void SetUp(const TYRNExportBands& bands, VDS_t* vds, const int* region);
  // Puts every band onto the device until the end row or a cancel; the
  // bands written.
  int RunBands();

 private:
  TYRNMap* map;
  TYRNExportRasterView* view = nullptr;
  TYRNPrintTask* task = nullptr;
  VDS_t* vds = nullptr;
  int region[4] = {0, 0, 0, 0};
  bool hasRegion = false;
  TYRNExportBands bands;
};

// What a raster format computes from the panel and the map.
struct TKVRasterParams_t {
  double paperWidth;
  double paperHeight;
  double resolution;  // dots per inch
  double bandHeight;  // millimetres of paper a band
  int32_t pixels;
  int32_t bandRows;
  int32_t rows;
  int32_t bitsPerPixel;
  const int* region;
  // The raster the view covers when a region picks part of it; 0 for the
  // whole paper at the resolution.
  double rasterWidth = 0;
  double rasterHeight = 0;
};

class ZYQ_API TKVExportRaster : public TKVExportMapFormat {
 public:
  TKVExportRaster(WUXParent* manager, const char* name, TYRNViewWindow* window);
  ~TKVExportRaster() override;
  const char* GetClassName() const override { return "TKVExportRaster"; }
  int Export(const char* fileName) override;
  void Cancel() override;
  virtual TKVRasterParams_t* GetRasterParameters();
  virtual VDS_t* GetDevice() { return device; }
  virtual TKVRasterParams_t* GetParams() { return &params; }

  WUXTextField* GetDPIField() const { return dpiField; }
  WUXLabel* GetEstimateLabel() const { return estimate; }
  TYRNExportRaster* GetExporter() const { return exporter; }
  // Whole map paper rather than the viewer's map area.
  void SetWholePaper(int whole) { wholePaper = whole; }

  // The estimate text of megabytes: "%.1f Mb" from 1 up, "%.1f Kb" below.
  static void FormatEstimate(double megabytes, char* text, int size);

 protected:
  // The DPI pair and the workspace pair laid out in the options area.
  void BuildDPIRow(const char* workspaceText);
  void ShowEstimate(double megabytes);
  // The DPI field as dots per inch within what the paper allows, written
  // back as a whole number; below 1 the fallback, its text put back.
  double ReadDPI(double paperWidth, double paperHeight, double fallback, const char* fallbackText);
  // Opens the device with the format's number and options, runs the
  // export, closes it. Plotter devices take fewer bits, black and white
  // and a dithering; the others leave them as they are.
  int ExportThrough(const char* device, int format, const char* options, const char* fileName, int bitsPerPixel = 24,
                    int blackWhite = 0, int dithering = -1);

  WUXTextField* dpiField = nullptr;
  WUXLabel* workspace = nullptr;
  WUXLabel* estimate = nullptr;

 private:
  TYRNExportRaster* exporter = nullptr;
  VDS_t* device = nullptr;
  TKVRasterParams_t params{};
  int region[4] = {0, 0, 0, 0};
  int wholePaper = 0;
};

class ZYQ_API TKVExportZYQDSK : public TKVExportRaster {
 public:
  TKVExportZYQDSK(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportZYQDSK"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "zyq"; }
  const char* GetDescription() override { return "@@ZYQDSK"; }
};

// TIFF support is an outside plug-in: without it the export warns and
// writes nothing.
class ZYQ_API TKVExportTIFF : public TKVExportRaster {
 public:
  TKVExportTIFF(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportTIFF"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "tif"; }
  const char* GetDescription() override { return "@@TIFF"; }
  WUXOptionMenu* GetCompressionMenu() const { return compression; }

 private:
  WUXOptionMenu* compression = nullptr;
  WUXLabel* note = nullptr;
};

class ZYQ_API TKVExportBITMAP : public TKVExportRaster {
 public:
  TKVExportBITMAP(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportBITMAP"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "bmp"; }
  const char* GetDescription() override { return "@TKVExport-BITMAP:OS/2 or Windows Bitmap (bmp)"; }
};

class ZYQ_API TKVExportJPEG : public TKVExportRaster {
 public:
  TKVExportJPEG(WUXParent* manager, TYRNViewWindow* window);
  const char* GetClassName() const override { return "TKVExportJPEG"; }
  int Export(const char* fileName) override;
  void UpdateEstimate() override;
  const char* GetExtension() override { return "jpg"; }
  const char* GetDescription() override { return "@TKVExport-JPEG:JPEG"; }
  WUXTextField* GetCompressionField() const { return quality; }
  // The field kept a whole number from 1 to 100 in digits, else "75".
  void CheckQuality();
  static void KeepQuality(WUXTextField* field);

 private:
  WUXTextField* quality = nullptr;
};

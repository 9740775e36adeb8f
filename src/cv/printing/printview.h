// The map print view: a raster view of a map whose picture goes straight
// onto an output device instead of into pixels. The layers are drawn tile
// by tile through a view layer in print mode, group by group (consecutive
// layers of one class together, a bitmap layer alone), with the map paper
// laid on the page at actual size over as many pages as it takes, or
// fitted to the page. The export print view draws every layer that is not
// imagery in one group at paper scale, for vector files.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

#include "base/render/renderers/rasterview.h"

class TYRNMap;
class TYRNPrintTask;
class XOMArray;
struct VDS_t;
struct GDIPrintJob_t;

class ZYQ_API TYRNPrintView : public TYRNRasterView {
 public:
  // How the map paper lies on the page.
  enum { kActualSize = 0, kFitToPage = 1, kPrintScreen = 2 };
  static constexpr int kTileSize = 127;

  TYRNPrintView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further = nullptr);
  ~TYRNPrintView() override;
  const char* GetClassName() const override { return "TYRNPrintView"; }
  void DestroyRespond() override;

  // A new view layer in print mode of the size; the resolution follows
  // from it and the viewport becomes the whole map paper.
  void SetRasterSize(double xSize, double ySize) override;
  // Clamped to the raster; the view's paper window follows.
  void SetViewport(int x, int y, int width, int height) override;
  void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue) override;

  // Activates the next group of the queue: 1, or 0 past its end.
  virtual int NextRenderingGroup();
  // Sets the device and the resolution up for the active group.
  virtual void PrepareRenderingGroup() {}
  virtual VDS_t* GetVDS() { return vds; }

  // Prints every group: one page, or at actual size as many pages as the
  // map paper takes (only the first with separate colour plates).
  void PrintGroups(int mode, int separation);
  // Draws the region (raster pixels) tile by tile, the print origin at
  // (originX, originY).
  void RenderRegion(const XOMRect& region, double originX, double originY);

  TYRNMap* GetPrintMap() const;
  XOMArray* GetRenderingQueue() const { return queue; }
  TYRNPrintTask* GetTask() const { return task; }
  double GetResolutionX() const { return resolutionX; }
  double GetResolutionY() const { return resolutionY; }
  void SetPage(double width, double height, double xMargin, double yMargin, double pageOverlap);
  // The scale that fits the map paper into the usable page.
  double GetFitScale() const;

 protected:
  // The queue of every map area to be drawn; 0 when it is empty.
  int BuildQueue();
  // The task that a cancel reaches, installed as the current one.
  void StartTask();
  void EndTask();
  // Vector layers alone: the whole map paper in one tile, and the device's
  // vector scale for a device of the dots per inch.
  void SetVectorOnlyResolution(double dotsPerInch);
  void SetResolution(double x, double y) {
    resolutionX = x;
    resolutionY = y;
  }
  // One page window (millimetres of map paper, from its top-left corner).
  void PrintPageWindow(double left, double top, double right, double bottom);
  void ResetGroups();

  // The index of the next group of the queue.
  int nextGroup = 0;

 private:
  void PrintPages(int separation);
  void PrintScreen();
  void PrintWindowPage(double left, double top, double right, double bottom);
  // Whether an area of the map lies in the page window (millimetres of map
  // paper from its top-left corner).
  bool WindowHoldsAnArea(double left, double top, double right, double bottom) const;
  int Cancelled() const;

  VDS_t* vds;
  TYRNPrintTask* task = nullptr;
  XOMArray* queue = nullptr;
  double pageWidth = 0, pageHeight = 0;
  double marginX = 0, marginY = 0, overlap = 0;
  double resolutionX = 1, resolutionY = 1;
};

// The print view on a printer: the print set-up dialog chooses the
// printer and the options, and the whole print runs in the constructor.
class ZYQ_API TYRNWinPrintView : public TYRNPrintView {
 public:
  TYRNWinPrintView(TYRNObject* owner, const char* name, TYRNMap* map, TYRNObject* further = nullptr);
  ~TYRNWinPrintView() override;
  const char* GetClassName() const override { return "TYRNWinPrintView"; }

  // The clip reset and the resolution of the active group from the
  // printer's dots per inch, the quality and the scaling mode.
  void PrepareRenderingGroup() override;
  GDIPrintJob_t* GetPrintJob() const { return job; }

  // The dots per inch a group prints at: the finest of its raster layers
  // (best, 0 when none says), at most the quality limit (-1: none) and
  // the printer's; fitted to the page a coarser one is enlarged by the
  // fit scale.
  static double GroupDotsPerInch(double best, double printer, int quality, int scaling, double fitScale);

 private:
  void OpenDevice();
  void Print();
  void BuildPlates();
  static int Abort(void* self);

  GDIPrintJob_t* job;
  int noDevice = 0;
};

class ZYQ_API TYRNExportPrintView : public TYRNPrintView {
 public:
  TYRNExportPrintView(TYRNObject* owner, const char* name, TYRNMap* map);
  const char* GetClassName() const override { return "TYRNExportPrintView"; }

  // Every group whose first layer is no imagery, as one group.
  int NextRenderingGroup() override;
  // Coordinates reach the device in millimetres of map paper.
  void PrepareRenderingGroup() override;
  virtual void CancelTask();
  // The map's paper rectangle when the view was made: left, top, right,
  // bottom.
  virtual const double* GetPaperRect() const { return paper; }

  // Draws the map onto the device open on the view's context: 1, or 0
  // (with a warning) when the map has nothing to draw.
  int Export();

 private:
  double paper[4] = {0, 0, 0, 0};
};

// Every layer drawn whatever its display scale range while the owner
// lives; the map's setting comes back however the drawing ends.
class ZYQ_API TYRNScaleRangeOff {
 public:
  explicit TYRNScaleRangeOff(TYRNMap* map);
  ~TYRNScaleRangeOff();
  TYRNScaleRangeOff(const TYRNScaleRangeOff&) = delete;
  TYRNScaleRangeOff& operator=(const TYRNScaleRangeOff&) = delete;

 private:
  TYRNMap* map;
  int32_t former;
};

// Ends and destroys the previous task (none: nothing) and answers a new
// print task of the owner, installed as current and linked to it.
ZYQ_API TYRNPrintTask* TYRNRestartPrintTask(TYRNObject* owner, TYRNPrintTask* previous);

class TYRNViewWindow;
// The viewer's Print command: a "PrintView" under the window for the map
// its view shows, which prints while it is built and goes at once.
void TYRNPrintViewerWindow(TYRNViewWindow* window);

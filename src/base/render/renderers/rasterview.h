// Views onto an abstract map. A view holds the map rectangle being looked
// at, in map units; a raster view adds the picture: a view layer of the map
// at the chosen raster resolution, the viewport (the visible part of that
// raster) and the hardware shifts by which an already drawn picture has
// moved since its last refresh. The main program derives its screen, print
// and export views from the raster view and draws in Refresh, taking the
// pixels from GetRenderedBuffers. Changes are announced with view events;
// refresh requests arrive as events answered on dispatcher queue 3.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/render/objects/tyrnobject.h"
#include "base/xom/rect.h"

class TYRNAbstractMap;
struct VDS_t;
class TYRNViewLayer;

class ZYQ_API MapRasterConverterIF {
 public:
  virtual ~MapRasterConverterIF();
  virtual int RasterToMap(double x, double y, double* mapX, double* mapY) = 0;
  virtual int RasterToMap(int x, int y, double* mapX, double* mapY) = 0;
  virtual int MapToRaster(double mapX, double mapY, double* x, double* y) = 0;
  virtual int MapToRaster(double mapX, double mapY, int* x, int* y) = 0;
};

class ZYQ_API TYRNView : public TYRNObject {
 public:
  TYRNView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area);
  ~TYRNView() override;
  TYRNView(const TYRNView&) = delete;
  TYRNView& operator=(const TYRNView&) = delete;

  void Dump(FILE* file) const override;
  const char* GetClassName() const override { return "TYRNView"; }
  int Serialize(PTNSubTree* info) const override;

  virtual void SetOffset(double x, double y);
  virtual void Resize(double xSize, double ySize);
  virtual void ChangeResolution(double factor, double mapX, double mapY) = 0;
  virtual double GetResolution() = 0;
  virtual int Refresh(XOMRect* rect, int flags);
  virtual void SetPaperViewport(double x, double y, double width, double height);
  virtual double GetXOff() { return xOff; }
  virtual double GetYOff() { return yOff; }
  virtual double GetXSize() { return xSize; }
  virtual double GetYSize() { return ySize; }

  TYRNAbstractMap* GetMap() const { return map; }
  TYRNObject* GetArea() const;
  // What a drawing that bypasses Refresh tells the view when it completed:
  // the next viewport move starts its shifts afresh, and a refresh event no
  // longer takes the view for a new resolution.
  void RefreshCompleted() {
    resolutionChanged = 0;
    refreshedSinceShift = 1;
  }
  int Contains(double x, double y) const;

  static void RefreshCB(XOMEvent* event);
  // The map is gone: the view asks it for nothing more.
  void ForgetMap();

 protected:
  TYRNAbstractMap* map;
  int resolutionChanged = 0;
  int refreshedSinceShift = 0;
  double xOff = 0, yOff = 0;
  double xSize = 0, ySize = 0;

 private:
  int listens = 0;
};

class ZYQ_API TYRNRasterView : public TYRNView, public MapRasterConverterIF {
 public:
  ~TYRNRasterView() override;
  const char* GetClassName() const override { return "TYRNRasterView"; }
  void DestroyRespond() override;
  void Dump(FILE* file) const override;
  int Serialize(PTNSubTree* info) const override;

  void SetOffset(double x, double y) override;
  void Resize(double xSize, double ySize) override;
  void ChangeResolution(double factor, double mapX, double mapY) override;
  double GetResolution() override { return xResolution; }
  virtual double GetMinXDPmm();
  virtual double GetMinYDPmm();
  virtual double GetMaxXDPmm() { return 400.0; }
  virtual double GetMaxYDPmm() { return 300.0; }
  virtual void SetRasterSize(double xSize, double ySize);
  virtual int GetViewportXOff() { return viewport.x; }
  virtual int GetViewportYOff() { return viewport.y; }
  virtual int GetViewportXSize() { return viewport.width; }
  virtual int GetViewportYSize() { return viewport.height; }
  virtual void SetViewport(int x, int y, int width, int height);
  virtual void GetRenderedBuffers(XOMRect* rect, unsigned char** red, unsigned char** green, unsigned char** blue);
  // The output device that draws straight onto the view's picture on
  // screen, for highlights drawn between refreshes; none for a view that
  // is not shown.
  virtual VDS_t* GetScreenDevice() { return nullptr; }

  int RasterToMap(double x, double y, double* mapX, double* mapY) override;
  int RasterToMap(int x, int y, double* mapX, double* mapY) override;
  int MapToRaster(double mapX, double mapY, double* x, double* y) override;
  int MapToRaster(double mapX, double mapY, int* x, int* y) override;

  TYRNViewLayer* GetViewLayerRef() const { return viewLayer; }
  XOMRect GetViewport() const { return viewport; }
  int GetXShift() const { return xShift; }
  int GetYShift() const { return yShift; }
  void SetXShift(int shift) { xShift = shift; }
  void SetYShift(int shift) { yShift = shift; }
  void ResetHardwareShifts();
  double GetRasterXSize() const;
  double GetRasterYSize() const;
  int Contains(int x, int y) const;

  int ViewToViewLayer(int x, int y, int* outX, int* outY);
  int ViewToViewLayer(double x, double y, double* outX, double* outY);
  int ViewLayerToView(int x, int y, int* outX, int* outY);
  int ViewLayerToView(double x, double y, double* outX, double* outY);
  // factor becomes what the raster can take: limited to the largest
  // raster of 2147483646 pixels a side and at least one pixel; -1 for a
  // negative raster size.
  void ValidatezoomFactor(double* factor);

 protected:
  TYRNRasterView(TYRNObject* parent, const char* name, TYRNAbstractMap* map, TYRNObject* area);
  // For views that make their own view layers (printing): puts layer in
  // place of the view layer, linked as "Uses", at the resolution given,
  // and hands back the one it replaced, released as the view releases it.
  TYRNViewLayer* ReplaceViewLayer(TYRNViewLayer* layer, double xResolution, double yResolution);
  // Stores the viewport as it is, without the events and the cancelling of
  // a running render that SetViewport brings.
  void StoreViewport(const XOMRect& rect) { viewport = rect; }
  // The viewport clamped to the raster: at least a pixel, at most the
  // raster, placed inside it.
  XOMRect ClampViewport(int x, int y, int width, int height) const;

 private:
  static void ViewLayerDestroyedCB(XOMEvent* event);
  void AddViewLayerCallbacks();
  void RemoveViewLayerCallbacks();
  // Gives the view layer back to the map and breaks its links to this view.
  void ReleaseViewLayer();

  TYRNViewLayer* viewLayer = nullptr;
  XOMRect viewport;
  int xShift = 0, yShift = 0;
  double xResolution = 1.0, yResolution = 1.0;
};

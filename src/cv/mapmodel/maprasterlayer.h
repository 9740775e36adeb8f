// Raster map layers: what the layers that show raster channels share.
// Each source channel has a transparency set-up (ranges of values drawn
// transparent, no-data visibility); the opacity and the no-data colour
// are pixel operators chained behind the "PixelOperator" port the
// renderer reads; histograms of the channels feed the stretches; the
// layer follows the no-data value and the GDB selection of what it
// shows, and can burn itself into a clipping bitmap.
#pragma once

#include <cstdint>
#include <cstdio>

#include "cv/mapmodel/maplayer.h"

class TYRNHistogram;
class TYRNRasterLayer;
class TYRNTileLayer;
class XOMEvent;
class XOMRect;

// What the raster layers ask of subsystems built later. A null entry
// leaves that step out.
struct TYRNMapRasterLayerHooks {
  // The tile layer a view draws for the layer's port `portName` and the
  // view's visible rectangle; null when the view shows no renderer for
  // the layer. `view` is null for the application's active view.
  TYRNTileLayer* (*visibleTileLayer)(TYRNObject* view, TYRNMapLayer* layer, const char* portName, XOMRect* rect);
  // The raster-to-bitmap overlay: burns channel `channel` of the file
  // `source` (all pixels, or those of selected classes) into bitmap
  // segment `segment` of the file `clip`. 1 on success.
  int (*convertRasterToBitmap)(FILE* source, int channel, int selectedOnly, FILE* clip, int segment);
};
ZYQ_API void TYRNSetMapRasterLayerHooks(const TYRNMapRasterLayerHooks* seams);
ZYQ_API const TYRNMapRasterLayerHooks& TYRNGetMapRasterLayerHooks();

class ZYQ_API TYRNMapRasterLayer : public TYRNMapLayer {
 public:
  explicit TYRNMapRasterLayer(TYRNObject* parent);
  ~TYRNMapRasterLayer() override;
  const char* GetClassName() const override { return "TYRNMapRasterLayer"; }

  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  void DestroyRespond() override;

  GDBLayer_t* GetGDBLayer() override;
  void PortChanged(TYRNMapLayerPort* port, TYRNObject* previous) override;
  void RasterizeShapesInto(TYRNMapLayer* clip, const int* ids, int count) override;
  void RasterizeInto(TYRNMapLayer* clip, int selectedOnly) override;
  void GetExtents(GDBVertex* lower, GDBVertex* upper) override;
  void GetBounds(double* bounds) override;
  ProjInfo_t* GetProjection() override { return nullptr; }
  void SetSelectable(int on) override;

  int HasOpacity() override;
  int HasNoDataColor() override;
  double GetOpacity() override;
  StringList GetTransparencyRanges(int* count) override;
  double* GetNoDataValues(int* count) override;
  TYRNColor** GetNoDataColors(int* count) override;
  int SetOpacity(double percent) override;
  int SetNoDataColor(TYRNColor** colours, int count) override;
  int SetTransparencyRanges(StringList ranges, int count, int enable) override;

  int GetRasterSize(int* xSize, int* ySize);
  int GetPixelSizeInArea(double* width, double* height);
  int GetPaperResolution(double* perInchX, double* perInchY);
  void SetNoDataTransparent(int on);
  int ResyncNoData(const char* portName);

  // ---- histograms ----
  // A new copy of the source port name that `name` stands for ("RedLUT"
  // stands for "RedImage"); null for any other name. The caller frees it.
  static char* NormalizeChannelName(const char* name);
  TYRNHistogram* GetHistogram(const char* name, int recompute, int actual, TYRNObject* view);
  TYRNHistogram* GetHistogramWithTransparency(const char* name, int recompute);
  TYRNHistogram* ComputeHistogramFromVisibleRegion(const char* name, int useTransparency, TYRNObject* view);
  TYRNHistogram* BuildActualHistogram(const char* name);
  int GetApproximateHistogram() const { return approximateHistogram; }
  void SetApproximateHistogram(int on) { approximateHistogram = on; }

  // ---- selection ----
  int WatchSelection(int on);
  void UpdateSelectionHighlight();

  int GetOverviewResampling() const { return overviewResampling; }

  // The set-up that goes with the i-th source layer (i = 0, 1, 2), or null.
  TYRNObject* GetTransparencySetup(int index) const;
  static const char* TransparencySetupName(int index);

  // Every set-up's no-data pixels visible again; used when a project is
  // read back with a no-data colour.
  void ShowNoDataPixels();

  static void NoDataChangedCB(XOMEvent* event);
  static void DataLayerCB(XOMEvent* event);

 private:
  // The raster layer bound to a port, or null.
  TYRNRasterLayer* BoundRaster(const char* portName) const;
  // The pixel operator the "PixelOperator" port should show now.
  void RebindPixelOperator();

  int32_t overviewResampling = 0;
  int32_t approximateHistogram = 0;
};

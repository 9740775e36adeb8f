// The graph: an x-y plot on an off-screen pixmap with axes, round tick
// labels, titles and a legend. It holds no curves: each redraw paints the
// frame and asks its owner (GraphExpose) to draw the curves with the
// primitives here, in graph units, then asks once per legend entry
// (GraphDrawLegend) for the entry's sample. It zooms by rubber band and
// clicks, marks x positions under the plot and writes itself as a raster
// file or as encapsulated PostScript.
#pragma once

#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "wux/image.h"
#include "wux/parent.h"
#include "wux/wuxapi.h"
#include "wux/yxt/yxtresources.h"

class WUXDrawContext;
class WUXPixmap;
class WUXPopupItem;
class WUXRegion;
class XOMEvObject;
class YXTGraphControls;
class XOMEvent;

// Which font a part of the graph is measured and drawn in.
enum YXTGraphFont { YXTGFYLabels = 1, YXTGFXAxisHeight = 2, YXTGFAxisWidth = 3, YXTGFLegend = 5 };

class WUX_API YXTGraph : public WUXArea {
 public:
  // The area's own resources and 1058, 1059 and 1060.
  template <class... A>
  YXTGraph(WUXParent* parent, const char* name, A... args) : YXTGraph(parent, name, ParseResources(args...)) {}
  YXTGraph(WUXParent* parent, const char* name, const WUXResList& resources);
  ~YXTGraph() override;

  const char* GetClassName() const override { return "YXTGraph"; }
  int GetClassIndex() const override { return 36; }
  void ChangeGeometry() override;
  // An empty list builds nothing; the first non-empty one builds the parts.
  void SetResources(const WUXResList& resources) override;

  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXRegion* GetPlotRegion() const { return plotRegion; }
  WUXRegion* GetXAxisRegion() const { return xAxisRegion; }
  WUXRegion* GetYAxisRegion() const { return yAxisRegion; }
  WUXRegion* GetLegendRegion() const { return legendRegion; }
  WUXDrawContext* GetDrawContext() const { return context; }
  int GetYAxisMode() const { return yAxisMode; }
  int GetXAxisMode() const { return xAxisMode; }
  int HasControls() const { return controls != nullptr; }
  YXTGraphControls* GetControls() const { return controls; }
  // -1, the element's own font, for every part.
  WUXFont GetFont(YXTGraphFont) const { return -1; }

  // Ranges and transforms, in graph units.
  void SetXRange(double min, double max);
  void SetYRange(double min, double max);
  void SetRightYRange(double min, double max);
  void GetXRange(double* min, double* max) const;
  void GetYRange(double* min, double* max) const;
  void GetRightYRange(double* min, double* max) const;
  void GetCurXRange(double* min, double* max) const;
  void GetCurYRange(double* min, double* max) const;
  void GetCurRightYRange(double* min, double* max) const;
  const XOMTranslate& GetLeftTransform() const { return leftTransform; }
  const XOMTranslate& GetRightTransform() const { return rightTransform; }
  void Graph2Screen(double* x, double* y) const;
  void Screen2Graph(double* x, double* y) const;
  void Graph2Pixmap(double* x, double* y) const;
  void Pixmap2Graph(double* x, double* y) const;
  void UseRightAxisRange(int flag) { useRightAxis = flag; }
  void UseYAxisLabels(int flag) { useYAxisLabels = flag; }
  void SetAspectRatio(int fixed) { aspectFixed = fixed; }
  int GetAspectRatio() const { return aspectFixed; }

  // Titles and legend.
  void SetXAxisTitle(const char* title);
  void SetYAxisTitle(const char* title);
  // Only where a right axis is shown (y-axis modes 2 to 4).
  void SetRtYAxisTitle(const char* title);
  const char* GetXAxisTitle() const { return xTitle; }
  const char* GetYAxisTitle() const { return yTitle; }
  const char* GetRtYAxisTitle() const { return rtYTitle; }
  void SetLegendText(const char** list);
  void SetLegendTitle(const char* title);
  void SetLegendSize(int w, int h);
  void GetLegendSize(int* w, int* h) const;
  int GetLegendColumns() const { return legendColumns; }
  void DisableLegendToggle(int disabled);

  // Drawing, into the back buffer relative to the plot region.
  void SetColor(const XOMColor* color);
  const XOMColor& GetColor() const { return color; }
  void SetGraphBackground(const XOMColor* color);
  const XOMColor& GetGraphBackground() const { return background; }
  // 0 asks for a redraw on the next round of the dispatcher (requests of
  // one round give one redraw); 1 redraws now.
  void Refresh(int immediate);
  void DrawLine(double x1, double y1, double x2, double y2, const XOMColor* color, int xorDraw);
  void DrawLineArray(const double* points, int count, const XOMColor* color);
  void FillLineArray(const double* points, int count, const XOMColor* color);
  void DrawCross(double x, double y, const XOMColor* color, int size);
  void DrawFillRect(double x1, double y1, double x2, double y2, const XOMColor* color);
  void DrawText(double x, double y, const char* text, const XOMColor* color);
  // A new image the caller deletes; null before realisation.
  WUXImage* GetImage(WUXImageFormat format, int x, int y, int w, int h);

  // Layout, axes, titles and legend.
  void RecomputeRegions();
  void DrawXAxisLabels();
  void DrawYAxisLabels();
  void DrawTitles();
  void DrawGraphFrame(const XOMColor* color);
  void DrawGraphBackground(const XOMColor* color);
  void CalculateLegendSize();
  void RefreshLegend();
  // The plot region's place in the pixmap and its size.
  XOMRect GetPlotRect() const;
  int GetLeftAxisWidth() const { return leftAxisWidth; }
  int GetRightAxisWidth() const { return rightAxisWidth; }
  int GetXAxisHeight() const { return xAxisHeight; }

  // Zoom and pan.
  void SetZoom(int zoomable);
  void SetZoom(int modifier, int button);
  int IsZoomable() const { return zoomable; }
  int GetZoomModifier() const { return zoomModifier; }
  int GetZoomButton() const { return zoomButton; }
  int IsDragModeOn() const { return dragMode; }
  void SetInitDrag(int x, int y);
  void SetDrag(int x, int y) {
    dragX = x;
    dragY = y;
  }
  void GetDrag(int* x, int* y) const {
    if (x) *x = dragX;
    if (y) *y = dragY;
  }
  void GetInitDrag(int* x, int* y) const {
    if (x) *x = dragStartX;
    if (y) *y = dragStartY;
  }
  void SetDragMode(int on) { dragMode = on; }
  void Zoom(double cx, double cy, double fx, double fy);
  void Roam(double x, double y) { Zoom(x, y, 1, 1); }
  int BoxDrag(double x1, double y1, double x2, double y2, int larger);
  int CheckZoom(double w, double h, double rw) const;
  void ViewAll();
  // The controls window; nothing for a graph without controls.
  void OpenGraphControls(int viewMode);
  void InstallPrintCB(void (*callback)(XOMEvent*), XOMEvObject* target);
  int ClickOnGraph(int x, int y) const;
  void EnablePopupControl(int button, int modifier);
  void DisablePopupControl();
  int IsPopupControlEnabled() const { return popupEnabled; }
  WUXPopupItem* GetPopupControl() const { return popup; }
  // The nearest enclosing top-level element, the element itself included.
  static WUXParent* GetParentWindow(WUXParent* element);

  // x markers.
  void SetXMarkers(int count, const double* values);
  int GetXMarkerCount() const { return markerCount; }
  const double* GetXMarkers() const { return markers; }
  void EraseXMarkers();
  void DrawXMarkers();

  // The cache that DrawFillRect writes into instead of drawing.
  void StartCache();
  void FlushCache();
  WUXImage* GetCache() const { return cache; }

  // Output: 1 written, 0 when the file could not be made.
  int CreateZyqFile(const char* name, int format);
  int CreatePSFile(const char* name);

  static void BMotionCB(XOMEvent* event);
  static void BPressCB(XOMEvent* event);
  static void BReleaseCB(XOMEvent* event);
  static void ZoomCB(XOMEvent* event);
  static void PopupControlCB(XOMEvent* event);
  static void ZoomInCB(XOMEvent* event);
  static void ZoomOutCB(XOMEvent* event);
  static void ShowAllCB(XOMEvent* event);
  static void GraphControlsCB(XOMEvent* event);
  static void RefreshCB(XOMEvent* event);
  static void LeaveCB(XOMEvent* event);
  static void GraphResizeCB(XOMEvent* event);

 private:
  template <class... A>
  static WUXResList ParseResources(A... args) {
    YXTRegisterResources();
    return WUXResList(wuxKeyFromList, args...);
  }
  void Build(const WUXResList& resources);
  const XOMTranslate& Transform() const { return useRightAxis ? rightTransform : leftTransform; }
  // The context draws relative to the plot region, or in pixmap pixels.
  void TargetPlot();
  void TargetPixmap();
  void DrawMappedLine(double x1, double y1, double x2, double y2);
  void DragRectangle();
  // One pixel inside the plot region, in pixmap pixels.
  void ClampToPlot(int* x, int* y) const;
  int MarkerPixel(double value) const;
  // Labels of an axis: a new list, its widest label and the label height.
  char** GetXAxisLabels(int* w, int* h);
  char** GetYAxisLabels(int* w, int* h, const XOMTranslate* transform);
  int CalculateYAxisWidth();
  int CalculateRtYAxisWidth();
  int LegendFits() const;
  void DrawVerticalTitle(const char* title, int x);
  // The box stays inside the data unless the controls edit the data ranges.
  int ClampsToData() const;
  // The pixmap as an RGB image in planes; null before realisation.
  WUXImage* TakePicture();

  int yAxisMode = 1;
  int xAxisMode = 1;
  int popupX = 0;
  int popupY = 0;
  WUXPopupItem* popup = nullptr;
  int popupButton = 3;
  int popupModifier = 0;
  int popupEnabled = 0;
  int popupRegistered = 0;
  WUXPixmap* pixmap = nullptr;
  WUXRegion* plotRegion = nullptr;
  WUXRegion* xAxisRegion = nullptr;
  WUXRegion* yAxisRegion = nullptr;
  WUXRegion* legendRegion = nullptr;
  WUXRegion* legendIconRegion = nullptr;
  WUXDrawContext* context = nullptr;
  XOMTranslate leftTransform;
  XOMTranslate rightTransform;
  int useRightAxis = 0;
  int useYAxisLabels = 1;
  XOMColor color;
  char* xTitle = nullptr;
  char* yTitle = nullptr;
  char* rtYTitle = nullptr;
  char* legendTitle = nullptr;
  char** legendTexts = nullptr;
  double xLabelSpacing = 1.1;
  double yLabelSpacing = 1.0;
  int yTick = 10;
  int xTick = 10;
  int plotWidth = 0;
  int leftAxisWidth = 0;
  int rightAxisWidth = 0;
  int xOffset = 0;
  int xAxisHeight = 0;
  double xMin = 0, xMax = 0, yMin = 0, yMax = 0, rtYMin = 0, rtYMax = 0;
  int dragStartX = 0, dragStartY = 0, dragX = 0, dragY = 0;
  int legendWidth = 0;
  int legendHeight = 0;
  int legendColumns = 0;
  int iconWidth = 0;
  int iconHeight = 0;
  int legendSpacing = 3;
  int markersOn = 0;
  int markerCount = 0;
  double* markers = nullptr;
  double viewAspect = 1;
  int aspectFixed = 0;
  int dragMode = 0;
  int zoomable = 1;
  int zoomModifier = 0;
  int zoomButton = 1;
  XOMColor background;
  WUXImage* cache = nullptr;
  YXTGraphControls* controls = nullptr;
};

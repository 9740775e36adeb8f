// The histogram panels of a map layer's images: the miniatures of the
// multi-histogram window (a click opens the statistics or the lookup-table
// editor), the statistics window with its chart, and the chart's export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class REPSliderTextField;
class TYRNHistogram;
class TYRNMapRasterLayer;
class TYRNRasterLayer;
class WUXArea;
class WUXCheckBox;
class WUXDrawContext;
class WUXLabel;
class WUXOptionMenu;
class WUXParent;
class WUXPixmap;
class WUXTextField;
class WUXWindow;
class XOMEvent;
class YXTFileSel;
class YXTGraph;

class ZYQ_API TYRNMiniHistogram : public TYRNObject {
 public:
  TYRNMiniHistogram(TYRNObject* owner, const char* name, WUXParent* parentArea, TYRNRasterLayer* layer,
                    const char* label, int width, int height, double maxPercent, int mode, const char* imageName);
  ~TYRNMiniHistogram() override;
  const char* GetClassName() const override { return "TYRNMiniHistogram"; }

  void SetMaxPercent(double percent);
  double GetMaxPercent() const { return maxPercent; }
  // "BLACK", "RED", "GREEN" or "BLUE".
  void SetBarColour(const char* name);
  const std::string& GetBarColourName() const { return colourName; }
  TYRNRasterLayer* GetLayer() const { return layer; }
  TYRNHistogram* GetHistogram() const { return histogram; }
  WUXArea* GetArea() const { return area; }
  WUXPixmap* GetPixmap() const { return pixmap; }
  WUXLabel* GetMaxLabel() const { return maxLabel; }
  // The rectangles the last drawing filled with the bar colour.
  const std::vector<XOMRect>& GetBars() const { return bars; }

  // The bars of bins first..last (inclusive) when total pixels and the
  // maximum percent make 128 pixels; nothing for an empty histogram or
  // layer, where the scale and the step would divide by zero.
  static std::vector<XOMRect> Bars(const int64_t* counts, int first, int last, int64_t total, double maxPercent);

 private:
  void Fetch();
  void Draw();
  static void EventCB(XOMEvent* event);
  static void HistogramCB(XOMEvent* event);
  static void PixmapCB(XOMEvent* event);

  TYRNRasterLayer* layer = nullptr;
  std::string imageName;
  int mode = 0;
  TYRNHistogram* histogram = nullptr;
  double maxPercent = 5.0;
  std::string colourName = "BLACK";
  XOMColor colour;
  WUXArea* area = nullptr;
  WUXLabel* maxLabel = nullptr;
  WUXLabel* minLabel = nullptr;
  WUXPixmap* pixmap = nullptr;
  WUXDrawContext* context = nullptr;
  std::vector<XOMRect> bars;
};

class ZYQ_API TYRNMultiHistPanel : public TYRNObject {
 public:
  // mode 1: the statistics mode ("MultiHistogramsNorm"), 0: the
  // lookup-table mode ("MultiHistogramsLUT").
  TYRNMultiHistPanel(TYRNMapRasterLayer* mapLayer, int mode);
  ~TYRNMultiHistPanel() override;
  const char* GetClassName() const override { return "TYRNMultiHistPanel"; }

  WUXWindow* GetWindow() const { return window; }
  int GetMiniatureCount() const { return static_cast<int>(miniatures.size()); }
  TYRNMiniHistogram* GetMiniature(int index) const;
  double GetMaxPercent() const { return maxPercent; }
  REPSliderTextField* GetPercentSlider() const { return percent; }
  void Popup();
  void Close();

 private:
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  void Layout();
  void Unhook();

  TYRNMapRasterLayer* mapLayer = nullptr;
  int mode = 1;
  std::vector<TYRNRasterLayer*> layers;
  std::vector<TYRNObject*> images;
  std::vector<TYRNMiniHistogram*> miniatures;
  double maxPercent = 5.0;
  WUXWindow* window = nullptr;
  WUXArea* histArea = nullptr;
  WUXLabel* info = nullptr;
  WUXArea* percentArea = nullptr;
  REPSliderTextField* percent = nullptr;
  int closing = 0;
};

class ZYQ_API TYRNStatHistPanel : public TYRNObject {
 public:
  explicit TYRNStatHistPanel(TYRNRasterLayer* layer);
  ~TYRNStatHistPanel() override;
  const char* GetClassName() const override { return "TYRNStatHistPanel"; }

  void Popup(int resize);
  void Close();
  WUXWindow* GetWindow() const { return window; }
  YXTGraph* GetGraph() const { return graph; }
  TYRNHistogram* GetHistogram() const { return histogram; }
  void GetValueRange(double* lo, double* hi) const {
    *lo = valueMin;
    *hi = valueMax;
  }
  // The rectangles (in chart values) the last drawing filled.
  int GetDrawnBarCount() const { return drawnBars; }
  // The value range shown for a histogram of data minimum..maximum: all
  // in one value widens it by 128 on both sides, not below 0 for 8-bit
  // unsigned data.
  static void ValueRangeFor(double minimum, double maximum, int dataType, double* lo, double* hi);
  // What the four range fields do with a typed text: 1 taken (the range
  // changed), 0 refused (the field shows the current value again).
  int TypeRange(int field, const char* text);
  void ClickAt(int pixmapX, int pixmapY);

 private:
  void Bind();
  void Repaint();
  static void EventCB(XOMEvent* event);
  static void ControlCB(XOMEvent* event);
  static void DrawGraphCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  void ShowRangeFields();
  void Layout();

  TYRNRasterLayer* layer = nullptr;
  TYRNHistogram* histogram = nullptr;
  TYRNObject* tiles = nullptr;
  int binCount = 0, firstBin = 0, lastBin = 0;
  double median = 0;
  int64_t largest = 0;
  double valueMin = 0, valueMax = 0, countMin = 0, countMax = 0;
  int minWidth = 0, minHeight = 0;
  int drawnBars = 0;
  WUXWindow* window = nullptr;
  YXTGraph* graph = nullptr;
  WUXArea* statArea = nullptr;
  WUXArea* greyArea = nullptr;
  WUXArea* countArea = nullptr;
  WUXArea* optionsArea = nullptr;
  WUXLabel* values[6] = {};
  WUXTextField* fields[4] = {};
  WUXCheckBox* aspect = nullptr;
  int closing = 0;
};

class ZYQ_API TYRNExportPanel : public TYRNObject {
 public:
  TYRNExportPanel(TYRNStatHistPanel* owner, YXTGraph* graph);
  ~TYRNExportPanel() override;
  const char* GetClassName() const override { return "TYRNExportPanel"; }

  void Popup();
  WUXWindow* GetWindow() const { return window; }
  YXTFileSel* GetFileSelector() const { return fileSel; }
  WUXOptionMenu* GetFormatMenu() const { return formatMenu; }
  // The name written for a typed name and a format entry (0 the native
  // raster file, 1 TIFF, 2 BMP, 3 PostScript).
  static std::string ExportName(const std::string& typed, int entry);
  // 1 written; 0 refused or failed, with the dialogs a person sees.
  int Export();

 private:
  static void ControlCB(XOMEvent* event);

  YXTGraph* graph = nullptr;
  WUXWindow* window = nullptr;
  YXTFileSel* fileSel = nullptr;
  WUXOptionMenu* formatMenu = nullptr;
};

// The entries the raster tool commands open the panels through; each
// finds the panel among the object's children, builds it when missing and
// pops it up. The histogram entry answers a new heap text naming the
// window, or null.
ZYQ_API char* TYRNOpenHistograms(TYRNObject* mapLayer, int lutMode);
ZYQ_API void TYRNOpenHistogramStats(TYRNObject* rasterLayer);

// Fills the viewer's histogram and lookup-table editor commands.
ZYQ_API void TYRNInstallHistogramPanels();

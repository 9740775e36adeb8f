// The scatter plot panel: two channels of a file plotted against each
// other, optionally through their lookup tables and under a bitmap mask
// shown in the viewer, with the regression line and the correlation the
// plot computes. The program has at most one.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNMapBitmapLayer;
class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXWindow;
class XOMEvent;
class YXTScatterPlotJT;

class ZYQ_API TYRNScatterplotPanel : public TYRNObject {
 public:
  // Null arrays: no masks (the mask menu insensitive) or no tables.
  TYRNScatterplotPanel(TYRNObject* const* channels, int channelCount, TYRNObject* const* masks, int maskCount,
                       TYRNObject* const* luts, int lutCount, TYRNObject* object);
  ~TYRNScatterplotPanel() override;
  const char* GetClassName() const override { return "TYRNScatterplotPanel"; }

  static TYRNScatterplotPanel* Current();
  void Popup();
  void Close();
  void ChooseX(int index);
  void ChooseY(int index);
  void ApplyLUT(int axis, int on);
  void ChooseMask(int index);
  void SetMaskLayer(TYRNMapBitmapLayer* layer);
  void UpdateStatistics();
  void ToggleControls();
  // "%.2fx + %.2f", "%.2fx" or "%.2fx - %.2f"; "N/A" without a regression.
  static std::string Equation(int valid, double slope, double intercept);

  WUXWindow* GetWindow() const { return window; }
  YXTScatterPlotJT* GetPlot() const { return plot; }
  TYRNMapBitmapLayer* GetMaskLayer() const { return maskLayer; }
  int GetMaskIndex() const { return maskIndex; }

 private:
  static void ControlCB(XOMEvent* event);
  static void ObjectGoneCB(XOMEvent* event);
  static void MaskLayerGoneCB(XOMEvent* event);
  static void RecomputeCB(XOMEvent* event);
  static void PlotRecomputedCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  void ApplyMask();
  void SizeRule();

  std::vector<TYRNObject*> channels, masks, luts;
  int haveMasks = 0;
  TYRNObject* object = nullptr;
  WUXWindow* window = nullptr;
  YXTScatterPlotJT* plot = nullptr;
  WUXArea* controls = nullptr;
  WUXOptionMenu* xMenu = nullptr;
  WUXOptionMenu* yMenu = nullptr;
  WUXOptionMenu* maskMenu = nullptr;
  WUXCheckBox* xLut = nullptr;
  WUXCheckBox* yLut = nullptr;
  WUXRadioManager* colours = nullptr;
  WUXArea* statistics = nullptr;
  WUXLabel* equation = nullptr;
  WUXLabel* correlation = nullptr;
  WUXElement* toggleButton = nullptr;
  int maskIndex = 0;
  TYRNMapBitmapLayer* maskLayer = nullptr;
  int controlsHidden = 0;
  int minWidth = 0, minHeight = 0;
  int fullWidth = 0, fullHeight = 0;
  int xIndex = 0, yIndex = 0;
  const int maskValues[1] = {62};
  int closing = 0;
};

ZYQ_API void OpenScatterplotPanel(TYRNObject* const* channels, int channelCount, TYRNObject* const* masks,
                                  int maskCount, TYRNObject* const* luts, int lutCount, TYRNObject* object);

// Fills the viewer's profile and scatter-plot commands.
ZYQ_API void TYRNInstallProfileAndScatterPanels();

// The hyperspectral scatter plot of the region-of-interest editor: any two
// channels of the session's file against each other, through the RGB
// layer's lookup tables, restricted to chosen regions or a bitmap mask,
// with the regression line, the correlation and the regions' means and
// ellipses from their band statistics.
#pragma once

#include <string>

#include "base/xom/containers.h"
#include "cv/classification/sigstats.h"
#include "platform/export/zyqapi.h"

class ROIEditPanel;
class TYRNHYDataSet;
class TYRNLUT;
class TYRNMapBitmapLayer;
class TYRNMapLayer;
class WUXCheckBox;
class WUXLabel;
struct HYBandStats;

class ZYQ_API ROIScatter : public JTClassifyScatter {
 public:
  ROIScatter(TYRNSession* session, ROIEditPanel* editor);
  ~ROIScatter() override;
  const char* GetClassName() const override { return "ROIScatter"; }

  // The one window, or null.
  static ROIScatter* Current();

  void Show() override;
  void BuildWindow() override;
  void UpdateClasses(int refresh) override;
  void SampleModeChanged() override;
  void ClassSelectionChanged() override;
  void UpdateTitles() override;
  void Close() override;
  void DrawGraph() override;

  // The red, green and blue tables of the RGB slot as they are now.
  void CollectRGBLUTs();
  // What the apply-LUT boxes ask for, from the tables as they are now.
  void ApplyLUTs();
  void ChooseMask(int index);
  void SetMaskLayer(TYRNMapBitmapLayer* layer);
  TYRNMapBitmapLayer* GetMaskLayer() const { return maskLayer; }
  int GetMaskIndex() const { return maskIndex; }
  const XOMArray& GetRGBLUTs() const { return luts; }
  WUXLabel* GetEquationLabel() const { return equation; }
  WUXLabel* GetCorrelationLabel() const { return correlation; }
  int GetMeansDrawn() const { return meansDrawn; }
  int GetRegionEllipsesDrawn() const { return regionEllipsesDrawn; }

 private:
  static void ControlCB(XOMEvent* event);
  static void RecomputeCB(XOMEvent* event);
  static void RefreshScatterplotCB(XOMEvent* event);
  static void RGBSlotCB(XOMEvent* event);
  static void MaskDestroyedCB(XOMEvent* event);
  void ShowReadout();
  void ForgetRGBSlot();

  WUXCheckBox* xLut = nullptr;
  WUXCheckBox* yLut = nullptr;
  WUXOptionMenu* maskMenu = nullptr;
  WUXLabel* equation = nullptr;
  WUXLabel* correlation = nullptr;
  TYRNMapBitmapLayer* maskLayer = nullptr;
  TYRNMapLayer* rgbSlot = nullptr;
  ROIEditPanel* editor = nullptr;
  TYRNHYDataSet* dataSet = nullptr;
  XOMArray maskEntries;
  XOMArray luts;
  int maskIndex = 0;
  int meansDrawn = 0, regionEllipsesDrawn = 0;
};

// The points of the three-sigma ellipse of two bands of the statistics.
ZYQ_API void GenerateROIEllipse(const HYBandStats* stats, int xBand, int yBand, int count, double* points);

// The one window for the session and editor, made when there is none,
// shown with its plot computed.
ZYQ_API ROIScatter* OpenROIScatter(TYRNSession* session, ROIEditPanel* editor);

// A file name shortened to fourteen characters for titles and menus.
ZYQ_API std::string TYRNShortFileName(const char* fileName);

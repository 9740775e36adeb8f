// The filter panel of a raster map layer: a low-pass, high-pass or custom
// kernel filter of odd size shown in the view or written into a file.
#pragma once

#include <string>
#include <vector>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

class TYRNFilter;
class TYRNMapLayer;
class WUXElement;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXRadioButton;
class WUXTextField;
class WUXWindow;
class XOMEvent;

class ZYQ_API TYRNFilterPanel : public TYRNObject {
 public:
  // The kinds of filter, by radio index; kCustom is the custom tab's.
  enum Kind {
    kNone = 0,
    kAverage,
    kMedian,
    kMode,
    kGamma,
    kGaussian,
    kLaplace1,
    kLaplace2,
    kSobel,
    kPrewitt,
    kEdgeSharp,
    kKindCount,
    kCustom = 99
  };
  // The tabs: low pass, high pass, custom kernel.
  enum Tab { kLowPassTab = 0, kHighPassTab, kCustomTab };

  explicit TYRNFilterPanel(TYRNMapLayer* layer);
  ~TYRNFilterPanel() override;
  TYRNFilterPanel(const TYRNFilterPanel&) = delete;
  TYRNFilterPanel& operator=(const TYRNFilterPanel&) = delete;
  const char* GetClassName() const override { return "TYRNFilterPanel"; }

  void Popup();
  void Close();
  // One filter object of the chosen kind and size, or null for no filter.
  TYRNFilter* CreateFilter(const char* name);
  void ApplyToView();
  void ApplyToFile();
  void ShowViewFilter();
  int IsGammaSelected() const;
  void Relayout();

  // The kernel table of the custom tab.
  void LabelKernelTable();
  void ResetKernel();
  void ResizeKernel(int columns, int rows);
  // Reads the size fields again against the chosen kind's largest size.
  void CheckKernelSize();
  // A typed cell: an invalid text is refused and the old value shown.
  void SetCell(int column, int row, const char* text);
  const std::string& GetCell(int column, int row) const;
  // 0 (and a warning) when the coefficients add up to zero.
  int Normalize();
  // The plain-text kernel file: one line per row, blank-separated values.
  int ImportKernel(const char* fileName);
  int ExportKernel(const char* fileName);

  void SelectTab(int tab);
  void ChooseKind(int kind);
  int GetTab() const { return tab; }
  int GetChosenKind() const;
  int GetColumns() const { return columns; }
  int GetRows() const { return rows; }
  const std::vector<double>& GetKernel() const { return kernel; }
  TYRNMapLayer* GetMapLayer() const { return mapLayer; }
  WUXWindow* GetWindow() const { return window; }
  // The kind last set on a view, shared by every panel.
  static int GetViewFilterKind();
  // The largest kernel side of a kind.
  static int LargestSize(int kind);

 private:
  void BuildWindow();
  void ChoiceChanged(int tabSwitched);
  std::vector<double> CoefficientsFromCells() const;
  static void ButtonCB(XOMEvent* event);
  static void RadioCB(XOMEvent* event);
  static void SizeCB(XOMEvent* event);
  static void LayerGoneCB(XOMEvent* event);
  static void CloseRequestCB(XOMEvent* event);
  static void RefreshDoneCB(XOMEvent* event);
  static void TaskDoneCB(XOMEvent* event);

  TYRNMapLayer* mapLayer = nullptr;
  WUXWindow* window = nullptr;
  WUXTextField* kernelX = nullptr;
  WUXTextField* kernelY = nullptr;
  WUXRadioManager* radios = nullptr;
  WUXRadioButton* radioButtons[kKindCount] = {};
  WUXTextField* looks = nullptr;
  WUXOptionMenu* formats = nullptr;
  WUXElement* speckleSetup = nullptr;
  WUXElement* monitor = nullptr;
  WUXElement* applyViewButton = nullptr;
  WUXElement* applyFileButton = nullptr;
  WUXElement* removeViewButton = nullptr;
  WUXLabel* viewLabel = nullptr;
  XOMEvObject* task = nullptr;
  std::vector<double> kernel;
  std::vector<std::string> cells;
  int columns = 3;
  int rows = 3;
  int tab = kLowPassTab;
  int lastLowPass = kAverage;
  int lastHighPass = kGaussian;
  int removeSensitive = 0;
  int closing = 0;
};

// Finds the layer's panel or makes one, and pops it up; RGB, pseudo-colour
// and thematic map layers only.
ZYQ_API TYRNFilterPanel* OpenFilterPanel(TYRNObject* layer);
// Fills the viewer's filter command with the panel.
ZYQ_API void TYRNInstallFilterPanel();

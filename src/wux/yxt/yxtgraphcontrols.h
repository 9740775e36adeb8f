// The graph's companion that owns its "Graph Controls" window: the x and y
// range, export to a file, and the legend, aspect and background options.
// The object lives as long as its graph; the window is built on the first
// Open and only shown again afterwards.
#pragma once

#include "base/xom/events.h"
#include "wux/wuxapi.h"

class WUXArea;
class WUXCheckBox;
class WUXElement;
class WUXOptionMenu;
class WUXTextField;
class WUXWindow;
class YXTFileSel;
class YXTGraph;
class YXTGraphicList;

class WUX_API YXTGraphControls : public XOMEvObject {
 public:
  explicit YXTGraphControls(YXTGraph* graph);
  ~YXTGraphControls() override;
  YXTGraphControls(const YXTGraphControls&) = delete;
  YXTGraphControls& operator=(const YXTGraphControls&) = delete;
  const char* GetClassName() const override { return "YXTGraphControls"; }

  void Open(int viewMode);
  void Refresh();
  void SetXRange(double min, double max);
  void SetYRange(double min, double max);
  // Whether the legend is to be shown: 1 until the window is built.
  int DrawLegend() const;
  void DisableLegendToggle(int disabled);
  void InstallPrintCB(XOMEventCallback callback, XOMEvObject* target);
  // 1 written; 0 refused, answered or failed (the user was told why).
  int Export();
  // Clamps the value into min..max; 1 when it was inside already.
  static int EnsureRange(double* value, double min, double max);
  void Geometry();

  int GetViewMode() const { return viewMode; }
  WUXWindow* GetWindow() const { return window; }
  YXTFileSel* GetFileSel() const { return fileSel; }
  WUXOptionMenu* GetFormatMenu() const { return formatMenu; }
  WUXCheckBox* GetShowLegendBox() const { return showLegend; }
  WUXCheckBox* GetAspectBox() const { return aspect; }
  YXTGraphicList* GetBackgroundList() const { return backgroundList; }
  WUXElement* GetColorPanel() const { return colorPanel; }
  WUXTextField* GetRangeField(int axis, int max) const { return fields[axis ? 2 + max : max]; }

  static void CloseCB(XOMEvent* event);
  static void ExportCB(XOMEvent* event);
  static void GeometryCB(XOMEvent* event);
  static void ViewRangeCB(XOMEvent* event);
  static void FileFormatCB(XOMEvent* event);
  static void ShowLegendCB(XOMEvent* event);
  static void AspectRatioCB(XOMEvent* event);
  static void BackgroundCB(XOMEvent* event);
  static void MoreColorCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);

 private:
  void Build();
  WUXArea* RangeArea(const char* name, const char* title, const char* prefix, WUXTextField** min, WUXTextField** max);
  void SetFields(int first, double min, double max);
  void Warn(const char* message) const;

  YXTGraph* graph = nullptr;
  int savedLegendWidth = 0;
  int savedLegendHeight = 0;
  XOMEventCallback printCallback = nullptr;
  XOMEvObject* printTarget = nullptr;
  int initialWidth = 0, initialHeight = 0, lastWidth = 0, lastHeight = 0;
  int viewMode = 0;
  WUXWindow* window = nullptr;
  // x min, x max, y min, y max.
  WUXTextField* fields[4] = {nullptr, nullptr, nullptr, nullptr};
  YXTFileSel* fileSel = nullptr;
  WUXOptionMenu* formatMenu = nullptr;
  WUXCheckBox* showLegend = nullptr;
  WUXCheckBox* aspect = nullptr;
  WUXArea* exportArea = nullptr;
  WUXArea* optionsArea = nullptr;
  int legendToggleDisabled = 0;
  YXTGraphicList* backgroundList = nullptr;
  WUXElement* colorPanel = nullptr;
};

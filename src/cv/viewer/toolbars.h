// The persistent objects behind a window's tool bars: docking stations
// holding tool bars on a grid of columns and rows, tool bars holding one
// button object per tool button, and the factories that turn them into an
// area of button bars. A button stands for the command of its own name and
// is left out when no such command exists; a tool bar left without buttons
// is dropped from its station.
#pragma once

#include "cv/mapmodel/factorybuilder.h"
#include "cv/shellbase/guiconfig.h"
#include "platform/export/zyqapi.h"

class TBToolbar;
class TYRNViewWindow;
class JTPullIcon;
class WUXArea;
class WUXResList;
class XOMEvObject;
class YXTButconBar;

class ZYQ_API TBDockingStation : public TYRNFactoryBuilder {
 public:
  TBDockingStation(TYRNObject* parent, const char* name);
  const char* GetClassName() const override { return "TBDockingStation"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  TYRNFactory* CreateFactory() override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  // 0 north (above the working area), 1 west, 2 south, 3 east.
  int GetPosition() const { return position; }
  void SetPosition(int side) { position = side; }
  int GetMargin() const { return margin; }
  void SetMargin(int value) { margin = value; }
  void SetArea(WUXArea* built);
  WUXArea* GetArea() const;

  // ---- the grid of tool bars ----
  // The first tool bar at the cell, or null.
  TBToolbar* FindToolbarAt(int column, int row) const;
  // The first tool bar whose looked-up label is the looked-up name, case
  // ignored.
  TBToolbar* FindToolbarByLabel(const char* name) const;
  // Sorts and renumbers the bars, sizes the area and places the bars.
  void Layout();
  // Tool bars first, by row, column and address; then renumbered so that
  // rows and the cells of each row run on from 1.
  void SortTollbars();
  void RenumberToolbars();
  // Sizes the area to hold its visible bars (twice its border added).
  void Geometry();
  // The height a horizontal station's area needs at that width, its rows
  // wrapped as the area's bars are; a vertical station's present height.
  int HeightAt(int width) const;
  void ArrangeHorizontal();
  void ArrangeVertical();
  void SetAllVisible(int flag);
  int IsVisible() const;

 private:
  int margin = 2;
  int position = 0;
  GUIElementRef area{this};
};

class ZYQ_API TBToolbar : public TYRNFactoryBuilder {
 public:
  // The name is the tool bar's label key ("@@Zoom").
  TBToolbar(TYRNObject* parent, const char* labelKey);
  const char* GetClassName() const override { return "TBToolbar"; }
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  TYRNFactory* CreateFactory() override;
  static TYRNObject* Create(TYRNObject* parent, const char* name, PTNSubTree* tree);

  // Each answers 1 when the value changed. SetVisible shows or hides the
  // bar when there is one.
  int SetVisible(int value);
  int SetColumn(int value);
  int SetRow(int value);
  // Sets both; 1 when either changed.
  int SetPosition(int column, int row);
  int SetSystemToolbar(int value);
  void SetElement(YXTButconBar* bar);
  YXTButconBar* GetElement() const;

  int GetVisible() const { return visible; }
  int GetFloating() const { return floating; }
  int GetOrientation() const { return orientation; }
  void SetOrientation(int value) { orientation = value; }
  int GetColumn() const { return column; }
  int GetRow() const { return row; }
  int IsSystemToolbar() const { return systemTB; }

 private:
  int visible = 1;
  int floating = 0;
  int orientation = 1;
  int column = 1;
  int row = 1;
  int systemTB = 0;
  GUIElementRef element{this};
};

// The name is the command's.
class ZYQ_API TBButton : public TYRNFactoryBuilder {
 public:
  TBButton(TYRNObject* parent, const char* name, int firstInGroup = 0);
  const char* GetClassName() const override { return "TBButton"; }
  // "FirstInGroup" only when set.
  int Serialize(PTNSubTree* tree) const override;
  int Deserialize(const PTNSubTree* tree) override;
  int GetFirstInGroup() const { return firstInGroup; }
  void SetFirstInGroup(int value) { firstInGroup = value; }

 private:
  int firstInGroup = 0;
};

class ZYQ_API TBActionButton : public TBButton {
 public:
  TBActionButton(TYRNObject* parent, const char* name, int firstInGroup = 0);
  const char* GetClassName() const override { return "TBActionButton"; }
  TYRNFactory* CreateFactory() override;
};

// The button of an edit-mode command, shown pressed while the mode is on.
class ZYQ_API TBPEDModeButton : public TBButton {
 public:
  TBPEDModeButton(TYRNObject* parent, const char* name, int firstInGroup = 0);
  const char* GetClassName() const override { return "TBPEDModeButton"; }
  TYRNFactory* CreateFactory() override;
};

// A button opening a pull-down of further buttons, built by the
// registered pull-down factory.
class ZYQ_API TBPulldownButton : public TBButton {
 public:
  TBPulldownButton(TYRNObject* parent, const char* name, int firstInGroup = 0);
  const char* GetClassName() const override { return "TBPulldownButton"; }
  TYRNFactory* CreateFactory() override;
};

// A style operation on the active layer; its factory comes with the style
// buttons.
class ZYQ_API TBSpecialOpButton : public TBButton {
 public:
  TBSpecialOpButton(TYRNObject* parent, const char* name, int firstInGroup = 0);
  const char* GetClassName() const override { return "TBSpecialOpButton"; }
  TYRNFactory* CreateFactory() override;
};

// ---- factories ----

class ZYQ_API TBDockingStationFactory : public TYRNFactory {
 public:
  explicit TBDockingStationFactory(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "TBDockingStationFactory"; }
  // The station's area "<window>_<station>_Area" under the window's tool
  // parent, a bar per tool bar that has buttons, then the pull-downs;
  // answers the station.
  TBDockingStation* BuildStation(TYRNViewWindow* window);
};

class ZYQ_API TBToolbarFactory : public TYRNFactory {
 public:
  explicit TBToolbarFactory(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "TBToolbarFactory"; }
  // Appends a definition per button that can be built to the list (key 12).
  void CreateButtons(TBToolbar* toolbar, TYRNViewWindow* window, WUXResList* definitions);
  void AttachPulldowns(TBToolbar* toolbar, YXTButconBar* bar);
};

class ZYQ_API TBButtonFactory : public TYRNFactory {
 public:
  TBButtonFactory(TYRNFactoryBuilder* builder, const char* name);
  const char* GetClassName() const override { return "TBButtonFactory"; }
  // The button's definition, or null when it cannot be built.
  virtual XOMEvObject* CreateButton(TYRNViewWindow* window, const WUXResList* resources) = 0;
};

class ZYQ_API TBActionButtonFactory : public TBButtonFactory {
 public:
  explicit TBActionButtonFactory(TYRNFactoryBuilder* builder);
  const char* GetClassName() const override { return "TBActionButtonFactory"; }
  // The definition of the command named like the button; null when there
  // is no such command.
  XOMEvObject* CreateButton(TYRNViewWindow* window, const WUXResList* resources) override;
};

// Builds the pull icon named like its button: enhancement, contrast and
// brightness, the selection tools, the drawing tools ("NewShapes",
// "NewPoints", their symbol-editor forms), raster erasing, spatial query
// and measuring; any other name gives no button.
class ZYQ_API TBPulldownButtonFactory : public TBButtonFactory {
 public:
  TBPulldownButtonFactory(TYRNFactoryBuilder* builder, const char* name);
  const char* GetClassName() const override { return "TBPulldownButtonFactory"; }
  // The pull icon's definition, its sensitivity given to the window's
  // rules; null for a name without a pull icon or a window without a tool
  // parent.
  XOMEvObject* CreateButton(TYRNViewWindow* window, const WUXResList* resources) override;
  // Binds the pull icon built last to the bar, once every bar of the
  // station exists: it shows its first item's picture there.
  virtual void AttachPulldown(YXTButconBar* bar);
  JTPullIcon* GetPullIcon() const { return pullIcon; }

 private:
  // Not owned: the window owns its pull icons.
  JTPullIcon* pullIcon = nullptr;
};

// The colour and style buttons of vector drawing ("SetSymbolColor",
// "SetLineColor", "SetAreaColor", "SetTextColor", "SetSymbolStyle",
// "SetLineStyle", "SetAreaStyle", "SetTextStyle"); a click applies the
// map's present colour or style of its part to the selection, the combo
// arrow opens the chooser. The definition also goes to the window's
// drawing tool-bar manager, which keeps it in step with the current layer.
class ZYQ_API TBSpecialOpButtonFactory : public TBButtonFactory {
 public:
  TBSpecialOpButtonFactory(TYRNFactoryBuilder* builder, const char* name);
  const char* GetClassName() const override { return "TBSpecialOpButtonFactory"; }
  // Null for another name or a window without a tool parent.
  XOMEvObject* CreateButton(TYRNViewWindow* window, const WUXResList* resources) override;
};

// Registers the station, tool-bar and button classes with their create
// functions and the factory classes without; safe to call more than once.
ZYQ_API void RegisterToolbarClasses();

// The layout grid window: the style, colour, spacing, subdivisions and the
// show and snap switches of the grid of the map in the current viewer
// window, read from the grid and written back on Apply or OK.
#pragma once

#include <memory>

#include "platform/export/zyqapi.h"
#include "wux/window.h"

class GraphicListPanel;
class JGOLayoutGrid;
class TYRNMap;
class TYRNProject;
class TYRNViewWindow;
class UpdateUnitsWidget;
class WUXCheckBox;
class WUXLabel;
class WUXOptionMenu;
class WUXRadioManager;
class WUXTextField;
class XOMEvent;

class ZYQ_API LayoutGridPanel : public WUXWindow {
 public:
  // The one panel, made on first use over the current project's viewer
  // window; null without a project or a viewer window.
  static LayoutGridPanel* Instance();
  static int Exists();
  // The viewer's "LayoutGridSetup": the panel, popped up.
  static void Open();
  ~LayoutGridPanel() override;

  void Reload();
  void Apply();
  TYRNMap* GetMap() const { return map; }

 private:
  explicit LayoutGridPanel(WUXParent* parent);
  JGOLayoutGrid* Grid() const;
  // The looked-up text of the units chosen.
  const char* Units() const;
  void FollowWindow(TYRNViewWindow* next);
  void Retarget();
  void ForgetMap();
  void CheckSpacing(WUXTextField* field);
  void CheckSubdivisions(WUXTextField* field);
  // Copies one spacing field into the other: its text when it shows the
  // value exactly, else the value in the current units.
  void CopySpacing(WUXTextField* from, WUXTextField* to);
  static void ButtonCB(XOMEvent* event);
  static void FieldCB(XOMEvent* event);
  static void PopupCB(XOMEvent* event);
  static void PopdownCB(XOMEvent* event);
  static void ProjectGoneCB(XOMEvent* event);
  static void CurrentViewCB(XOMEvent* event);
  static void CurrentMapCB(XOMEvent* event);
  static void WindowGoneCB(XOMEvent* event);
  static void MapGoneCB(XOMEvent* event);
  static void GridChangedCB(XOMEvent* event);

  TYRNViewWindow* window = nullptr;
  TYRNMap* map = nullptr;
  JGOLayoutGrid* watchedGrid = nullptr;
  TYRNProject* followed = nullptr;
  std::unique_ptr<UpdateUnitsWidget> units;
  WUXRadioManager* style = nullptr;
  GraphicListPanel* colors = nullptr;
  WUXTextField* gridH = nullptr;
  WUXTextField* gridV = nullptr;
  WUXOptionMenu* unitsMenu = nullptr;
  WUXLabel* verticalUnits = nullptr;
  WUXCheckBox* gridKeepEqual = nullptr;
  WUXTextField* indexH = nullptr;
  WUXTextField* indexV = nullptr;
  WUXCheckBox* indexKeepEqual = nullptr;
  WUXCheckBox* showGrid = nullptr;
  WUXCheckBox* snapToGrid = nullptr;
};

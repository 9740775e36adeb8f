// The program's main viewer window, "CommonViewer" of a project: around
// the map view of the plain viewer window it adds a left column split off
// by a draggable bar, with the project view above a small overview of the
// map, the menu bar read from the menu configuration with the Help menu,
// the tool bars read from the tool-bar configuration, and the view's
// right-button pop-up menu.
#pragma once

#include <string>
#include <vector>

#include "cv/viewer/viewwindow.h"
#include "platform/export/zyqapi.h"

class FSMPED;
class GUIConfig;
class PEDOverview;
class TBToolbarConfig;
class WUXPopupItem;
class YXTSplitter;

class ZYQ_API TYRNMainView : public TYRNViewWindow {
 public:
  TYRNMainView(TYRNObject* parent, const char* name);
  ~TYRNMainView() override;
  const char* GetClassName() const override { return "TYRNMainView"; }
  void DestroyRespond() override;

  // ---- the stages of the base window ----
  // The menus from the menu configuration, then Help, then the
  // "disable-menu" and "menu" preference entries; built before the first
  // popup, into the window's menu bar.
  void OnFirstPopup(WUXWindow* window) override;
  // The Help menu of the menu bar (a WUXParent).
  void HookOne(void* menuBar) override;
  void InitOverviewState() override;
  void CreateWorkingAreaContents() override;
  void CreateProjectView(WUXParent* parent, int height) override;
  TYRNObject* CreateToolbarManager() override;
  void Redraw() override;
  void InitButconBarState() override;
  void UpdateSensitivity() override;
  void PopupContextMenu(int x, int y) override;

  // Builds "ViewPopupPI" in place of the one before and pops it up at
  // (x, y) of the window's client area; nothing without a view.
  void ShowViewPopup(int x, int y);
  // The same pop-up built without showing it; null without a view.
  WUXPopupItem* BuildViewPopup();
  WUXPopupItem* GetViewPopup() const { return viewPopup; }

  YXTSplitter* GetSplitter() const { return splitter; }
  FSMPED* GetOverviewMachine() const { return overviewMachine; }
  PEDOverview* GetOverviewMode() const { return overviewMode; }
  GUIConfig* GetMenuConfig() const { return menuConfig; }
  GUIConfig* GetToolbarGUIConfig() const { return toolbarGUIConfig; }
  TBToolbarConfig* GetToolbarConfig() const { return toolbarConfig; }

  // The mouse entered (1) or left (0) the overview's drawing surface.
  void OnOverviewCrossing(int entered);

 private:
  static void SplitterCB(XOMEvent* event);
  static void OverviewCB(XOMEvent* event);
  static void HelpCB(XOMEvent* event);
  static void MapItemCB(XOMEvent* event);
  static void WebLinkCB(XOMEvent* event);
  // Help's sub-menu of web pages, one entry per "weblink" preference value
  // "text|address" with a web address; greyed without one.
  void BuildWebLinks(WUXParent* help);
  void ForgetSplitter();

  FSMPED* overviewMachine = nullptr;
  PEDOverview* overviewMode = nullptr;
  WUXPopupItem* viewPopup = nullptr;
  YXTSplitter* splitter = nullptr;
  SplitArea panes{};
  WUXElement* overviewPixmap = nullptr;
  GUIConfig* menuConfig = nullptr;
  GUIConfig* toolbarGUIConfig = nullptr;
  TBToolbarConfig* toolbarConfig = nullptr;
  std::vector<std::string> webLinks;
};

// Fills a menu (or a pop-up menu) with one "ZoomToNamedRegion" item per
// named region of the current map area of the current project's viewer
// window (of its map without an area). The menu is sensitive exactly when
// it got one; without regions it holds one empty child,
// "ZoomToNamedRegionsChildMI", so that it still shows as a menu.
ZYQ_API void FillNamedRegionMenu(WUXElement* menu);

// What the main window reaches of pieces built elsewhere. A null entry
// leaves that step out.
struct TYRNMainViewHooks {
  // The drawing tool bar's manager for the window, or null.
  TYRNObject* (*createToolbarManager)(TYRNMainView* window);
  // Shows a help topic ("Vezide_Rozezi|Main_Panel"); without it the
  // toolkit's help shows it.
  void (*showHelp)(const char* topic);
};
// Answers the table installed before (null when none).
ZYQ_API const TYRNMainViewHooks* TYRNSetMainViewHooks(const TYRNMainViewHooks* hooks);

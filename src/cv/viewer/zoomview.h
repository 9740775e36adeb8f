// The zoom window: a second, small viewer window over the main one that
// shows the map around the main window's cursor at its own zoom, its
// cursor and the main window's following each other, with its own tool
// bars (read from "zoomtoolbars.cfg"), message bar and context menu.
#pragma once

#include "cv/viewer/viewwindow.h"
#include "platform/export/zyqapi.h"

class WUXPopupItem;
class WUXWindow;

class ZYQ_API TYRNZoomView : public TYRNViewWindow {
 public:
  TYRNZoomView(TYRNObject* project, const char* name, WUXWindow* parentWindow);
  ~TYRNZoomView() override;
  const char* GetClassName() const override { return "TYRNZoomView"; }

  WUXWindow* CreateToolkitWindow(WUXParent* parent, int x, int y) override;
  MessageBar* CreateMessageBar() override { return BuildMessageBar(); }
  void InitButconBarState() override { BuildToolbars(); }
  int Activate() override { return UpdateState(); }
  void PopupContextMenu(int x, int y) override { ShowPopupMenu(x, y); }
  // The window keeps the title it was built with, whatever map it shows.
  void UpdateTitle() override;

  MessageBar* BuildMessageBar();
  void BuildToolbars();
  // The tool bars and message bar as the preferences say; the window
  // becomes the project's viewer window.
  int UpdateState();
  void ShowPopupMenu(int x, int y);
  // The context menu, built afresh for where the cursor is now.
  WUXPopupItem* BuildPopupMenu();
  // Takes the main window's cursor and raster size, and follows it from
  // then on; nothing unless both windows have a view.
  void SetSourceView(TYRNViewWindow* mainView);
  // A locked window stops following the main window; unlocking catches up.
  void SetLocked(int locked);
  int IsLocked() const { return locked; }
  int AreToolbarsBuilt() const { return toolbarsBuilt; }
  TYRNViewWindow* GetSourceView() const;
  WUXPopupItem* GetPopup() const { return popup; }

 private:
  class Observer;
  void DropZoomObserver();
  static void ObserverGoneCB(XOMEvent* event);
  static void IconBarCB(XOMEvent* event);
  static void StatusBarCB(XOMEvent* event);

  WUXPopupItem* popup = nullptr;
  WUXWindow* parentWindow = nullptr;
  int locked = 0;
  Observer* zoomObserver = nullptr;
  int toolbarsBuilt = 0;
};

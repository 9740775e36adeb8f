// The zoom window: its toolkit window under the main one, its message bar and tool bars, the state the
// preferences give them, its context menu, and the two observers that keep its cursor and the main window's
// in step.
#include "cv/viewer/zoomview.h"

#include <strings.h>

#include <cstdint>
#include <cstring>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/app/tkvprefs.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/viewer/dockingstations.h"
#include "cv/viewer/messagebar.h"
#include "cv/viewer/tkvcursor.h"
#include "cv/viewer/toolbarconfig.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/wuxview.h"
#include "cv/viewer/zoomstack.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/menu.h"
#include "wux/window.h"

// Watches one window's cursor (and, for the main window, its current map)
// and moves the other window's cursor to the same map position.
class TYRNZoomView::Observer : public TYRNObject {
 public:
  // The watched window doubles as the parent object, which is how GetNamedChild on the zoom window
  // finds the observer named "TYRNMainViewObserver". SetSourceView makes these in pairs, one for
  // each direction.
  Observer(TYRNViewWindow* watched, const char* name, TYRNViewWindow* follower, TYRNZoomView* zoom)
      : TYRNObject(watched, name), watched(watched), follower(follower), zoom(zoom) {
    // Both events lead to FollowCB, which reads the cursors afresh, so a change of map copies the
    // position just as a cursor move does.
    for (int code : {int(JCursorPositionChangedEvent::Code), int(JCurrentMapChangedEvent::Code)})
      watched->AddCallback(code, FollowCB, EvUrgent, this, nullptr);
  }
  ~Observer() override { Detach(); }
  const char* GetClassName() const override { return "TYRNViewObserver"; }
  TYRNViewWindow* Watched() const { return watched; }
  // Clearing watched makes a second call skip the removal, makes FollowCB return at once and lets
  // Watched() report null. Deleting the observer without this would leave callbacks on the window
  // that point at freed memory.
  void Detach() {
    XOMGetDispatcher()->DestroyObjectsEvents(this);
    if (watched) watched->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    watched = nullptr;
  }

 private:
  static void FollowCB(XOMEvent* event) {
    // The target is the observer itself, because the constructor passed this when it registered
    // the callback.
    auto* self = static_cast<Observer*>(event->GetTarget());
    // A locked zoom window stays where it is; the main window still
    // follows its cursor.
    if (!self->watched || !self->follower || (self->follower == self->zoom && self->zoom->IsLocked())) return;
    TKVCursor* from = self->watched->GetCursor();
    TKVCursor* to = self->follower->GetCursor();
    if (!from || !to) return;
    double x = 0, y = 0;
    from->GetPosition(&x, &y);
    // With the watched cursor at (10, 20) and the other at (5, 5), the other is set to (10, 20).
    // When that move reaches the paired observer, it finds equal positions and stops, so the pair
    // cannot chase each other.
    double tx = 0, ty = 0;
    to->GetPosition(&tx, &ty);
    // Each cursor tells the other only of a real move, so the two settle.
    if (x != tx || y != ty) to->SetPosition(x, y);
  }

  TYRNViewWindow* watched;
  // Not owned, and not cleared when that window goes. The observer has to be destroyed before its
  // follower is, which the destructor and ObserverGoneCB see to.
  TYRNViewWindow* follower;
  // Compared with follower to tell the two directions apart: the lock counts just for the observer
  // that moves the zoom window.
  TYRNZoomView* zoom;
};

TYRNZoomView::TYRNZoomView(TYRNObject* project, const char* name, WUXWindow* parentWindow)
    : TYRNViewWindow(project, name), parentWindow(parentWindow) {
  // The class is registered when the first zoom window is built, and the flag keeps later ones
  // from registering it again.
  static int registered = 0;
  if (!registered) {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNZoomView", "TYRNViewWindow", nullptr);
    registered = 1;
  }
}

// The observer on the main window is a child of that window, so it would outlive this one and keep
// a dangling follower unless it is dropped here.
TYRNZoomView::~TYRNZoomView() {
  if (auto* own = dynamic_cast<Observer*>(GetNamedChild("TYRNMainViewObserver"))) own->DestroyNow();
  DropZoomObserver();
}

// The window given to the constructor wins over the caller's parent, which is used just when there
// was none.
WUXWindow* TYRNZoomView::CreateToolkitWindow(WUXParent* parent, int x, int y) {
  return TYRNViewWindow::CreateToolkitWindow(parentWindow ? parentWindow : parent, x, y);
}

void TYRNZoomView::UpdateTitle() {
  if (WUXWindow* window = GetToolkitWindow()) window->SetText(GetTitle() ? GetTitle() : "", 0);
}

MessageBar* TYRNZoomView::BuildMessageBar() {
  static const MessageBarPaneLayout kPanes[] = {
      {"Messages", "A Full Message Bar Description Component...", 0, 0},
      {"Zoom Image Pixel", "12345678", 0, 1},
  };
  return CreateMessageBarWithPanes(this, GetToolkitWindow(), 0, kPanes, 2);
}

void TYRNZoomView::BuildToolbars() {
  if (!dockingManager) dockingManager = new TBDSManager(this);
  // When the search finds no file the path is null, and the bare file name is handed on instead.
  HeapText path(IMPFindFile("etc", "zoomtoolbars.cfg"));
  toolbarsBuilt = TBBuildToolbarsFrom(this, dockingManager, path ? path.get() : "zoomtoolbars.cfg", 0) != nullptr;
  for (int side = 0; side < 4; ++side) dockAreas[side] = dockingManager->GetStationArea(side);
}

// The bars get their visibility before the base class activates the window. The lock button is
// pressed or released from the locked field afterwards, and the base class's result is returned.
int TYRNZoomView::UpdateState() {
  if (dockingManager) {
    dockingManager->SetAllVisible(TKVAppPreferences::GetShowZoomWindowToolbar());
    dockingManager->LayoutStations();
  }
  if (GetMessageBar()) ShowMessageBar(TKVAppPreferences::GetShowZoomWindowMessageBar());
  const int shown = TYRNViewWindow::Activate();
  if (TYRNAction* lock = FindAction("LockWindow")) ViewerSetCommandButtonPressed(this, lock, locked);
  return shown;
}

void TYRNZoomView::ShowPopupMenu(int x, int y) {
  if (WUXPopupItem* menu = BuildPopupMenu()) menu->Popup(x, y, 3);
}

WUXPopupItem* TYRNZoomView::BuildPopupMenu() {
  WUXWindow* window = GetToolkitWindow();
  if (!GetView() || !window) return nullptr;
  if (popup) popup->DestroyNow();
  popup = new WUXPopupItem(window, "ViewPopupPI", wuxEnd);
  // The handler compares the source with popup, so the end of an older menu cannot clear the
  // pointer to a newer one. Without it popup would dangle once the menu is destroyed, and the next
  // BuildPopupMenu would destroy it twice.
  popup->AddCallback(
      WObjectDestroyEvent::Code,
      [](XOMEvent* event) {
        auto* self = static_cast<TYRNZoomView*>(event->GetTarget());
        if (self->popup == event->GetSource()) self->popup = nullptr;
      },
      EvImmediate, this, nullptr);
  // Names without a registered action are skipped. The overview entry depends on whether the
  // window has an area: "ZoomOverviewArea" with one, "ZoomOverviewMap" without.
  for (const char* name :
       {"ZoomIn", "ZoomOut", "ZoomOneToOne", GetArea() ? "ZoomOverviewArea" : "ZoomOverviewMap", "LockWindow"})
    if (TYRNAction* action = FindAction(name)) {
      WUXElement* item = action->CreatePopupItem(popup, nullptr);
      // One to one is a zoom to the image's own pixels: beside the image
      // there is none to go by.
      if (item && !strcmp(name, "ZoomOneToOne")) {
        // A window without an update item cannot answer the condition, so the entry is then greyed
        // out as well.
        TYRNUpdateItem* rules = GetUpdateItem();
        item->SetSensitive(rules && rules->EvaluateCondition("CursorIsOverImage"));
      }
    }
  new WUXPopupItem(popup, "SEPARATOR", wuxEnd);
  auto* options =
      new WUXPopupItem(popup, "ZoomWindowOptionsPI", wuxText, "@ZoomWindowOptions:Zoom Window Options", wuxEnd);
  auto* icons = new WUXCheckBox(options, "IconBarCB", wuxText, "@CV-ZoomMsgBar-IconBar:Icon Bar", wuxEnd);
  icons->SetPressed(dockingManager && dockingManager->IsStationVisible(0), 0);
  icons->AddCallback(WUXSelectEvent::Code, IconBarCB, EvNormal, this, nullptr);
  auto* status = new WUXCheckBox(options, "ShowStatusBarCB", wuxText, "@StatusBar:Status Bar", wuxEnd);
  status->SetPressed(TKVAppPreferences::GetShowZoomWindowMessageBar() && HasMessageBar(), 0);
  status->AddCallback(WUXSelectEvent::Code, StatusBarCB, EvNormal, this, nullptr);
  return popup;
}

void TYRNZoomView::IconBarCB(XOMEvent* event) {
  auto* self = static_cast<TYRNZoomView*>(event->GetTarget());
  if (!self->dockingManager) return;
  // Station 0 speaks for all of them: if it is visible every station is hidden, otherwise every
  // station is shown. The menu's tick reads the same station.
  self->dockingManager->SetAllVisible(!self->dockingManager->IsStationVisible(0));
  self->dockingManager->Relayout();
}

void TYRNZoomView::StatusBarCB(XOMEvent* event) {
  auto* self = static_cast<TYRNZoomView*>(event->GetTarget());
  self->ShowMessageBar(!self->HasMessageBar());
  // The tick is taken from the window after the change, so it stays right even if ShowMessageBar
  // had no effect.
  if (auto* box = dynamic_cast<WUXCheckBox*>(event->GetSource())) box->SetPressed(self->HasMessageBar(), 0);
}

TYRNViewWindow* TYRNZoomView::GetSourceView() const { return zoomObserver ? zoomObserver->Watched() : nullptr; }

// The field is cleared and the destroy callback removed before the observer dies. Otherwise
// ObserverGoneCB could take this for the end of the main window and destroy the opposite observer
// too.
void TYRNZoomView::DropZoomObserver() {
  Observer* old = zoomObserver;
  zoomObserver = nullptr;
  if (!old) return;
  old->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  old->DestroyNow();
}

void TYRNZoomView::ObserverGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNZoomView*>(event->GetTarget());
  if (self->zoomObserver != event->GetSource()) return;
  self->zoomObserver = nullptr;
  // The main window is going: nothing follows this window's cursor any
  // more.
  if (TYRNObject* own = self->GetNamedChild("TYRNMainViewObserver")) own->DestroyNow();
}

void TYRNZoomView::SetSourceView(TYRNViewWindow* mainView) {
  if (!mainView || !mainView->GetView() || !GetView()) return;
  TKVCursor* mainCursor = mainView->GetCursor();
  TKVCursor* cursor = GetCursor();
  if (mainCursor && cursor) {
    double x = 0, y = 0;
    mainCursor->GetPosition(&x, &y);
    cursor->SetPosition(x, y);
  }
  GetView()->SetRasterSize(mainView->GetView()->GetRasterXSize(), mainView->GetView()->GetRasterYSize());
  if (XOMArray* stack = GetView()->GetZoomStack()) ZoomStackPush(stack);
  // Calling again with the same main window keeps the existing pair and just brings cursor and
  // raster size up to date.
  if (GetSourceView() != mainView) {
    DropZoomObserver();
    zoomObserver = new Observer(mainView, "TYRNZoomViewObserver", this, this);
    zoomObserver->AddCallback(WObjectDestroyEvent::Code, ObserverGoneCB, EvImmediate, this, nullptr);
    // The old observer goes before the new one is made, since both carry the same name and are
    // found by it.
    if (auto* own = dynamic_cast<Observer*>(GetNamedChild("TYRNMainViewObserver"))) own->DestroyNow();
    auto* own = new Observer(this, "TYRNMainViewObserver", mainView, this);
    (void)own;
  }
  if (mainCursor) mainCursor->SendEvent(new JCursorPositionChangedEvent);
  if (cursor) cursor->SendEvent(new JCursorPositionChangedEvent);
}

void TYRNZoomView::SetLocked(int flag) {
  // Any nonzero flag is stored as 1. The events below go out on locking too, but FollowCB ignores
  // them while locked is 1, so the zoom cursor moves just on unlocking.
  locked = flag ? 1 : 0;
  TYRNViewWindow* main = GetSourceView();
  if (!main) return;
  main->SendEvent(new JCurrentMapChangedEvent);
  if (TKVCursor* cursor = main->GetCursor()) cursor->SendEvent(new JCursorPositionChangedEvent);
}

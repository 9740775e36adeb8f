// Finding or making an owner's layer selection panel through the hooks, popping it up and destroying it when it
// pops down; the panel itself with its icon, layer chooser and buttons.
#include "cv/panels/layerselect.h"

#include <cstdlib>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/render/objects/tyrnobject.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "cv/app/tkvapp.h"
#include "cv/panels/layerchooser.h"
#include "gearkit/iconmanager.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/pixmap.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// Both pointers start null, so until TYRNSetLayerSelectPanelHooks fills the table
// FindOrCreateLayerSelectPanel cannot make a panel and returns null.
TYRNLayerSelectPanelHooks gLayerSelectHooks{};

// Runs on the panel's own popdown event, with the panel as user data. Popdown sends that event as
// its last statement, and OkCB, CloseCB and WindowDownCB call Popdown last; keep it so, because
// the panel may be gone afterwards.
void DestroyOnPopdownCB(XOMEvent* event) {
  if (auto* panel = static_cast<TYRNObject*>(event->GetUserData())) panel->DestroyNow();
}

}  // namespace

// The table is copied, so the caller's struct need not stay alive. Null empties both hooks again.
void TYRNSetLayerSelectPanelHooks(const TYRNLayerSelectPanelHooks* hooks) {
  gLayerSelectHooks = hooks ? *hooks : TYRNLayerSelectPanelHooks{};
}

// For a panel found by name only popupMode counts; title, texts and flags matter just when a new
// one is made. Without an owner or a name there is no lookup, so each call asks the create hook
// for a new panel.
TYRNObject* FindOrCreateLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                                         const char* const* texts, int flags, int popupMode) {
  TKVBusyCursor busy;
  TYRNObject* panel = owner && name ? owner->GetNamedChild(name) : nullptr;
  if (panel) {
    if (gLayerSelectHooks.popup) gLayerSelectHooks.popup(panel, popupMode);
    return panel;
  }
  if (!gLayerSelectHooks.create) return nullptr;
  panel = gLayerSelectHooks.create(parent, owner, name, title, texts, flags, popupMode);
  if (!panel) return nullptr;
  // Added on creation only, so popping up a found panel does not stack a second callback. It goes
  // on before the popup, so a popdown that follows at once is also caught.
  panel->AddCallback(WUXPopdownEvent::Code, DestroyOnPopdownCB, EvLow, nullptr, panel);
  if (gLayerSelectHooks.popup) gLayerSelectHooks.popup(panel, popupMode);
  return panel;
}

// ------------------------------------------------------------ the panel

namespace {

constexpr const char* kDefaultIcon = "cv_lyrsel.bmp";

}  // namespace

TYRNLayerSelectPanel::TYRNLayerSelectPanel(WUXParent* parent, TYRNObject* owner, const char* name, const char* title,
                                           const char* chooserLabel, const char* iconName, const char* filePattern,
                                           const char* topic, const int* kinds, int kindCount, int chooserFlag,
                                           int listFlag)
    : TYRNObject(owner, name) {
  // The static's initialiser registers the class once, when the first panel is built; later
  // constructions skip it.
  static const int registered = [] {
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNLayerSelectPanel", "TYRNObject", nullptr);
    return 1;
  }();
  (void)registered;
  // The panel owns this copy and releases it with std::free. It stays null without a topic, which
  // HelpCB checks.
  helpTopic = topic ? _HString(topic) : nullptr;
  const HeapText windowName(HSPrintf("%s:MainW", name ? name : ""));
  window = new WUXWindow(parent, windowName.get(), wuxTitle, title ? title : "", wuxEnd);
  // A close request and a popdown of the window both lead to Popdown, so the panel's listeners
  // hear of either.
  window->AddCallback(WUXCloseRequestEvent::Code, WindowDownCB, EvImmediate, nullptr, this);
  window->AddCallback(WUXPopdownEvent::Code, WindowDownCB, EvImmediate, nullptr, this);
  window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, OkCB,
                          wuxCallbackData, this, wuxEnd);
  window->AddActionButton("CloseB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          CloseCB, wuxCallbackData, this, wuxEnd);
  window->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          HelpCB, wuxCallbackData, this, wuxEnd);
  // The default icon replaces a named icon that could not be loaded; with no name at all the panel
  // has no icon.
  if (iconName && *iconName) {
    icon = PrepareIcon(iconName);
    if (!icon) icon = PrepareIcon(kDefaultIcon);
  }
  if (icon) {
    const XOMColor white(255, 255, 255);
    iconPixmap = new WUXPixmap(window, "IconP", wuxXSize, icon->GetXSize(), wuxYSize, icon->GetYSize(), wuxBackground,
                               &white, wuxEnd);
  }
  controlArea = new WUXArea(window, "ControlA", wuxMargin, 0, wuxEnd);
  auto* dummy = new WUXLabel(controlArea, "DummyL", wuxText, chooserLabel ? chooserLabel : "", wuxXSize, 64, wuxEnd);
  dummy->SetVisible(0);
  const int accepted = 1;
  // The caller's kinds count only with a positive kindCount; otherwise the chooser gets the single
  // kind 1. A missing pattern becomes "*.*".
  chooser = new LayerChooser(controlArea, "LayerSelector", kinds && kindCount > 0 ? kinds : &accepted,
                             kinds && kindCount > 0 ? kindCount : 1, chooserFlag,
                             WUXResList(wuxKeyFromList, wuxFileMask, filePattern ? filePattern : "*.*", wuxEnd));
  chooser->SetFlags(listFlag);
  if (iconPixmap) controlArea->Place(wuxLeftAttach, iconPixmap, wuxEnd);
}

TYRNLayerSelectPanel::~TYRNLayerSelectPanel() {
  // Callbacks are taken off the panel and the window before DestroyNow, so that events raised
  // while the window goes down cannot call into a panel half destroyed.
  RemoveCallback(-1, nullptr, EvAny, nullptr, nullptr);
  if (window) {
    window->RemoveCallback(-1, WindowDownCB, EvAny, nullptr, this);
    window->DestroyNow();
  }
  delete icon;
  std::free(helpTopic);
}

void TYRNLayerSelectPanel::Popup(int modal) {
  if (!window) return;
  window->Popup(modal, static_cast<const WUXArray*>(nullptr));
  // Drawing has to follow the window's popup, since it needs a realized pixmap.
  if (icon && iconPixmap && iconPixmap->IsRealized()) {
    WUXDrawContext context(iconPixmap, wuxEnd);
    context.DrawImage(icon, 0, 0, 0, 0, icon->GetXSize(), icon->GetYSize());
  }
  SendEvent(new WUXPopupEvent(this));
}

// The panel's popdown event goes out even when the window was not showing. The callback is put
// back afterwards so that a later popdown of the window is still noticed.
void TYRNLayerSelectPanel::Popdown() {
  if (window && window->IsShowing()) {
    // The window's own popdown must not tell a second one.
    window->RemoveCallback(WUXPopdownEvent::Code, WindowDownCB, EvAny, nullptr, this);
    window->Popdown();
    window->AddCallback(WUXPopdownEvent::Code, WindowDownCB, EvImmediate, nullptr, this);
  }
  SendEvent(new WUXPopdownEvent(this));
}

TYRNLayer* TYRNLayerSelectPanel::GetLayer() { return chooser ? chooser->GetLayer() : nullptr; }

// The value event must come before Popdown: listeners read GetLayer from the panel, and the
// popdown event may destroy it.
void TYRNLayerSelectPanel::OkCB(XOMEvent* event) {
  auto* self = static_cast<TYRNLayerSelectPanel*>(event->GetUserData());
  self->SendEvent(new WUXValueChangedEvent(self));
  self->Popdown();
}

// Cancel sends no value event, so listeners learn only that the panel went down.
void TYRNLayerSelectPanel::CloseCB(XOMEvent* event) {
  static_cast<TYRNLayerSelectPanel*>(event->GetUserData())->Popdown();
}

void TYRNLayerSelectPanel::HelpCB(XOMEvent* event) {
  auto* self = static_cast<TYRNLayerSelectPanel*>(event->GetUserData());
  if (self->helpTopic) YXTShowHelp(self->helpTopic);
}

void TYRNLayerSelectPanel::WindowDownCB(XOMEvent* event) {
  static_cast<TYRNLayerSelectPanel*>(event->GetUserData())->Popdown();
}

namespace {

// The list ends at its first null, so the walk checks each entry up to index before reading on.
// For {"A", null} and index 2 it stops at entry 1 and returns null without touching entry 2.
const char* TextAt(const char* const* texts, int index) {
  for (int i = 0; texts && i <= index; ++i)
    if (!texts[i]) return nullptr;
  return texts ? texts[index] : nullptr;
}

const TYRNLayerSelectPanelHooks kSelectPanelHooks{
    [](WUXParent* parent, TYRNObject* owner, const char* name, const char* title, const char* const* texts, int flags,
       int) -> TYRNObject* {
      // Without a parent the window goes under the default display; with no display either, no
      // panel is made.
      WUXParent* under = parent ? parent : WUXDisplay::GetDefaultDisplay();
      if (!under) return nullptr;
      // No kinds are passed, so the constructor falls back to kind 1. The flags go to the chooser,
      // and the popup mode is left to the popup hook.
      return new TYRNLayerSelectPanel(under, owner, name, title, TextAt(texts, 0), TextAt(texts, 1), TextAt(texts, 2),
                                      TextAt(texts, 3), nullptr, 0, flags, 0);
    },
    [](TYRNObject* panel, int popupMode) {
      // A child that has the right name but is of another class is left alone.
      if (auto* own = dynamic_cast<TYRNLayerSelectPanel*>(panel)) own->Popup(popupMode);
    }};

}  // namespace

void TYRNInstallLayerSelectPanel() { TYRNSetLayerSelectPanelHooks(&kSelectPanelHooks); }

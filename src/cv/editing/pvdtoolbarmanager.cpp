// The vector drawing tool-bar manager: following the window, its map and the map's current layer, refreshing
// the eight buttons, the style preview pictures, and the images the style buttons are drawn with.
#include "cv/editing/pvdtoolbarmanager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/stylepools.h"
#include "base/low/impexit.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "base/xom/omxcolor.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/fieldlist.h"
#include "cv/styles/stylebuttons.h"
#include "cv/viewer/mainview.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/iconmanager.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/region.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace {

// Shared by every manager: the previews are drawn one at a time.
RST* gPreviewTable = nullptr;
// The group the preview styles are filed under; -1 as long as gPreviewTable does not exist.
int gPreviewGroup = -1;
RSTPreview* gPreview = nullptr;

// Runs at exit, registered by MakeStyleIcon when it makes the shared objects. The preview goes
// before the table it draws from, and the three variables return to their starting values.
void ReleasePreview() {
  delete gPreview;
  gPreview = nullptr;
  if (gPreviewTable) gPreviewTable->DestroyNow();
  gPreviewTable = nullptr;
  gPreviewGroup = -1;
}

// ---- the images of the style buttons ----

XOMColor ButtonBackground(WUXElement* button) {
  // Without a button or a display there is no system colour to ask for, so a fixed light grey
  // (192, 192, 192) stands in.
  WUXDisplay* display = button ? button->GetDisplay() : nullptr;
  return display ? display->GetCtrlColor(WUXCtrlColors(0)) : XOMColor(192, 192, 192);
}

// Two routes to the icon: without a layer colour it is recoloured with cyan and the button's
// background; with one it is tinted in that colour, brought to RGB first.
WUXImage* StyleIcon(WUXElement* button, const char* file, const TYRNColor* layerColour) {
  if (!layerColour) {
    const XOMColor cyan(0, 255, 255), background = ButtonBackground(button);
    return PrepareIconRecolored(file, &cyan, &background);
  }
  OMXColor2_t rgb{};
  layerColour->ConvertToOMXColor2(&rgb);
  // The layer's colour may be held in another colour model, so it is converted before its first
  // three bytes are read as red, green and blue.
  OMXColor2_t converted{};
  OMXConvertColor(&rgb, &converted, OMX_RGB);
  return TintColourIcon(button, file, converted.c.byte[0], converted.c.byte[1], converted.c.byte[2]);
}

// The colour comes from the first source there is: the settings, then the layer, then plain red.
// Both given colours pass through OMXConvertColor, so the bytes handed on are RGB.
WUXImage* ColourSwatch(WUXElement* button, int kind, const OMXColor2_t* settingsColour, const TYRNColor* layerColour) {
  OMXColor2_t rgb{};
  if (settingsColour) {
    OMXConvertColor(settingsColour, &rgb, OMX_RGB);
  } else if (layerColour) {
    OMXColor2_t device{};
    layerColour->ConvertToOMXColor2(&device);
    OMXConvertColor(&device, &rgb, OMX_RGB);
  } else {
    // The other bytes are zero from the initialiser, which makes this (255, 0, 0).
    rgb.c.byte[0] = 255;
  }
  return GetColourButtonImage(button, kind, rgb.c.byte[0], rgb.c.byte[1], rgb.c.byte[2]);
}

// Fits MakeStyleIcon to the hook's signature; the record and the button play no part, as the
// picture depends on the style alone.
WUXImage* Preview(TYRNStyleButtons*, WUXElement*, ARTStyle_t* style) { return PVDToolbarManager::MakeStyleIcon(style); }

// Takes over the image: it is deleted even when the element is no region and nothing was shown, so
// the caller must not use it afterwards.
void ShowImage(WUXElement* button, WUXImage* image) {
  // The button keeps a copy.
  if (auto* region = dynamic_cast<WUXRegion*>(button)) region->SetImage(image, 1, 0);
  delete image;
}

// Filled by position, so the order here has to follow the order of the members in
// TYRNStyleButtonHooks.
const TYRNStyleButtonHooks kStyleImages{StyleIcon, ColourSwatch, Preview, ShowImage};

// ---- the seams of the main window ----

TYRNObject* CreateManager(TYRNMainView* window) { return new PVDToolbarManager(window); }

// Refreshing comes after finding, so that the states go to the buttons on this bar and not to
// their definitions. A manager of another class is left alone.
void TakeDisplayToolbar(TYRNObject* manager, YXTButconBar* bar) {
  if (auto* pvd = dynamic_cast<PVDToolbarManager*>(manager)) {
    pvd->FindButtons(bar);
    pvd->RefreshButtons();
  }
}

}  // namespace

// The members start out null, so this first SetViewWindow has no callbacks to remove and just
// attaches the manager.
PVDToolbarManager::PVDToolbarManager(TYRNViewWindow* viewWindow) : TYRNObject(nullptr, "PVDToolbarManager") {
  SetViewWindow(viewWindow);
}

// Letting go of the window also lets go of the map; a callback left on either would later be
// called with a destroyed manager as its target.
PVDToolbarManager::~PVDToolbarManager() { SetViewWindow(nullptr); }

// Stores the pointer without taking ownership, and ignores a slot outside 0 to 7. The button
// itself is looked up later, by FindButtons.
void PVDToolbarManager::SetButtonDefinition(int slot, YXTButconDefn* definition) {
  if (slot >= 0 && slot < kSlots) definitions[slot] = definition;
}

YXTButconDefn* PVDToolbarManager::GetButtonDefinition(int slot) const {
  return slot >= 0 && slot < kSlots ? definitions[slot] : nullptr;
}

YXTButcon* PVDToolbarManager::GetButton(int slot) const { return slot >= 0 && slot < kSlots ? buttons[slot] : nullptr; }

// A null bar keeps the buttons found before, and a slot without a definition keeps its old button.
// Where a slot's button is null, RefreshButtons works through the definition.
void PVDToolbarManager::FindButtons(YXTButconBar* newBar) {
  if (!newBar) return;
  bar = newBar;
  for (int i = 0; i < kSlots; ++i)
    if (definitions[i]) buttons[i] = definitions[i]->FindButcon(bar);
}

// The old window and its map are let go before the new window is stored, so callbacks from two
// windows are never mixed. Null just detaches.
void PVDToolbarManager::SetViewWindow(TYRNViewWindow* newWindow) {
  if (window) {
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    if (watched) watched->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  }
  // With no map, the refresh inside SetMap returns at once, so the buttons are not touched between
  // the two windows.
  SetMap(nullptr);
  watched = nullptr;
  window = newWindow;
  if (!window) return;
  // WindowEventCB serves the three events: a change of map leads to SetMap, the other two only to
  // a refresh.
  window->AddCallback(JCurrentMapChangedEvent::Code, WindowEventCB, EvNormal, this, nullptr);
  window->AddCallback(WUXValueChangedEvent::Code, WindowEventCB, EvLow, this, nullptr);
  window->AddCallback(JActiveObjectChangedEvent::Code, WindowEventCB, EvLow, this, nullptr);
  // The window's own destruction goes first of all: it destroys this
  // manager, which lets go of it then.
  SetMap(window->GetMap());
}

// Moves the callbacks from the old map to the new one and refreshes the buttons; null only
// detaches.
void PVDToolbarManager::SetMap(TYRNMap* newMap) {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = newMap;
  if (map) {
    map->AddCallback(MAPSelectionChangedEvent::Code, MapEventCB, EvLow, this, nullptr);
    map->AddCallback(MAPVectorLayerAddedEvent::Code, MapEventCB, EvLow, this, nullptr);
    // This callback clears the map pointer when the map dies, so that a later SetMap does not call
    // RemoveCallback on a destroyed map.
    map->AddCallback(WObjectDestroyEvent::Code, MapEventCB, EvImmediate, this, nullptr);
  }
  RefreshButtons();
}

// Without a window or a map the buttons keep the state they last had.
void PVDToolbarManager::RefreshButtons() {
  if (!window || !map) return;
  TYRNStyleButtons record;
  record.window = window;
  record.map = map;
  // Before the buttons are found on their bar, their definitions stand for
  // them: a definition's state goes to every button of it.
  for (int kind = 0; kind < 4; ++kind) {
    // A colour slot and its style slot lie four apart: kind 2 pairs slot 2 (kAreaColour) with slot
    // 6 (kAreaStyle). The cast gives both branches of the conditional one common pointer type.
    record.colour[kind] = buttons[kind] ? static_cast<WUXElement*>(buttons[kind]) : definitions[kind];
    record.style[kind] = buttons[kind + 4] ? static_cast<WUXElement*>(buttons[kind + 4]) : definitions[kind + 4];
  }
  RefreshStyleButtons(&record);
}

// The manager arrives as the event's target, the fourth argument of AddCallback.
void PVDToolbarManager::WindowEventCB(XOMEvent* event) {
  auto* self = static_cast<PVDToolbarManager*>(event->GetTarget());
  if (!self || !self->window) return;
  // SetMap refreshes the buttons itself, so this branch needs no refresh of its own.
  if (event->GetCode() == JCurrentMapChangedEvent::Code)
    self->SetMap(self->window->GetMap());
  else
    self->RefreshButtons();
}

void PVDToolbarManager::MapEventCB(XOMEvent* event) {
  auto* self = static_cast<PVDToolbarManager*>(event->GetTarget());
  if (!self) return;
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    // The map goes with its callbacks: nothing is left to remove.
    self->map = nullptr;
    return;
  }
  self->RefreshButtons();
}

// Draws by way of the private table: a copy of the style is added, drawn and deleted again, so the
// caller's style stays unchanged. Null also comes back when the copy, its adding or the picture
// fails.
WUXImage* PVDToolbarManager::MakeStyleIcon(const ARTStyle_t* style) {
  if (!style) return nullptr;
  ARTStyle_t* copy = ARTCreateStyleCopy(style);
  if (!copy) return nullptr;
  // The table, its group and the preview are made on the first call and kept for later ones.
  if (!gPreviewTable) {
    IMPAtExit(ReleasePreview);
    gPreviewTable = new RST(1, "PVDToolbarManager", 0);
    gPreviewGroup = gPreviewTable->CreateGroup("test", -1, 0);
    gPreview = new RSTPreview(nullptr, 24, 22);
  }
  gPreviewTable->LinkStyleSymbolDataSet(copy);
  // The copy is named after its id, so a style with id 12 becomes "12". The old name is released
  // first, and strdup gives the new one the same kind of allocation.
  char name[32];
  std::snprintf(name, sizeof name, "%d", copy->id);
  std::free(copy->name);
  copy->name = strdup(name);
  copy->group = gPreviewGroup;
  const int code = gPreviewTable->AddStyle(copy, name, 0);
  // The table did not take the copy, so it is still owned here. After success it is removed
  // through DeleteStyle instead.
  if (code < 0) {
    ARTDestroyStyle(copy);
    return nullptr;
  }
  gPreview->DrawStyle(gPreviewTable, 1.0, code, -1, nullptr, 0.0, "T", 2, 6);
  // Emptying the table after the drawing keeps previews from piling up and lets a style with the
  // same id be added next time.
  gPreviewTable->DeleteStyle(code, -1, 0);
  // The preview's picture lies over its drawing planes, which the next
  // preview draws over: the caller gets a picture of its own.
  WUXImage* drawn = gPreview->GetImage();
  WUXImage* image = drawn ? new WUXImage(*drawn) : nullptr;
  delete drawn;
  return image;
}

const RSTAbstract* PVDToolbarManager::GetStyleTable() { return gPreviewTable; }

// Puts the style images in outright, but merges into the two window hook tables: the former table
// is fetched by setting null, copied, and given an entry here just where it had none.
void PVDInstallToolbarManager() {
  TYRNSetStyleButtonHooks(&kStyleImages);
  // Static, because the setter is handed a pointer to it that is used after this function returns.
  // On a second call the former table is this very object, and its entry is already filled.
  static TYRNMainViewHooks mainSeams;
  const TYRNMainViewHooks* former = TYRNSetMainViewHooks(nullptr);
  mainSeams = former ? *former : TYRNMainViewHooks{};
  if (!mainSeams.createToolbarManager) mainSeams.createToolbarManager = CreateManager;
  TYRNSetMainViewHooks(&mainSeams);
  static TYRNViewWindowHooks windowSeams;
  const TYRNViewWindowHooks* formerWindow = TYRNSetViewWindowHooks(nullptr);
  windowSeams = formerWindow ? *formerWindow : TYRNViewWindowHooks{};
  if (!windowSeams.takeDisplayToolbar) windowSeams.takeDisplayToolbar = TakeDisplayToolbar;
  TYRNSetViewWindowHooks(&windowSeams);
}

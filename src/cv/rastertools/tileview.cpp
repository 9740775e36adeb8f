// The tile view window: its thumbnails and controls, the four colour slots filled by clicks or typed channels,
// the layer it adds to the main view's map, its common enhancement and the tooltip naming a thumbnail.
#include "cv/rastertools/tileview.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/nls.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrnenhancement.h"
#include "base/render/renderers/tyrnhistogram.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/display/drawingstrategy.h"
#include "cv/editing/fsmped.h"
#include "cv/editing/pedmode.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/maplayerfactory.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/rastertools/tiletoolviewer.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/viewcommands.h"
#include "cv/viewer/wuxview.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxthelp.h"

namespace {

// The index is the slot number, grey first and then red, green and blue. BuildControls names the
// fields from this table and EnterChannel turns a field's name back into its slot, so the order
// must follow the slot enum.
constexpr const char* kSlotFields[4] = {"GreyTF", "RedTF", "GreenTF", "BlueTF"};

// The thumbnails of one open file: a grey layer on each channel.
class FileTiles : public TYRNTileToolViewer {
 public:
  // Channels count from 1, and a null file gives a count of 0, so BuildThumbnails then gets an
  // empty list. A channel for which the factory makes no layer is left out of the list.
  FileTiles(TYRNObject* parent, FILE* fp) : TYRNTileToolViewer(parent, "TileToolSetup") {
    SetDataSet(fp);
    XOMArray layers;
    TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(nullptr);
    const int channels = fp ? GDBChanNum(fp) : 0;
    for (int c = 1; c <= channels; ++c)
      if (TYRNMapLayer* layer = factory->CreateGreyLayer(fp, c)) layers.Add(layer);
    BuildThumbnails(&layers);
  }
};

// The element's name, by which ControlCB and GetControl find it, next to the text shown to the
// user.
struct ButtonText {
  const char* name;
  const char* text;
};

// Two radio buttons under one manager, the first selected.
WUXRadioManager* RadioPair(WUXParent* area, const char* name, ButtonText first, ButtonText second,
                           WUXRadioButton** firstButton, WUXRadioButton** secondButton) {
  // The manager carries the name that ControlCB compares, not the buttons. Its selection is 0 for
  // the first button and 1 for the second, so 1 means RGB in one pair and wavelength in the other.
  auto* manager = new WUXRadioManager(area, name, wuxEnd);
  *firstButton = new WUXRadioButton(area, first.name, wuxText, first.text, wuxEnd);
  *secondButton = new WUXRadioButton(area, second.name, wuxText, second.text, wuxEnd);
  manager->AddRadioButton(*firstButton);
  manager->AddRadioButton(*secondButton);
  manager->SetSelection(0, 0, 0);
  return manager;
}

}  // namespace

// The tile view's mouse mode: a left click picks the thumbnail under it
// for the current colour slot. The press is always consumed.
class PEDSelectToolViewer : public PEDMode {
 public:
  // The mode registers its class name on first construction; the check keeps a second tile view
  // from registering it again.
  PEDSelectToolViewer(TYRNObject* machine, TYRNTileView* view) : PEDMode(machine, "PEDSelectToolViewer"), view(view) {
    if (!GetTYRNRegistry()->IsClassRegistered("PEDSelectToolViewer"))
      GetTYRNRegistry()->RegisterClass(nullptr, "PEDSelectToolViewer", "PEDMode", nullptr);
  }
  const char* GetClassName() const override { return "PEDSelectToolViewer"; }
  int LeftButtonPressed(TKVMouseButtonEvent* event) override {
    // The event's map coordinates are in the same space as the paper rectangles that TileAt
    // compares. A click between thumbnails yields null, which PickTile ignores, so the colour slot
    // does not move on.
    if (event && view) view->PickTile(view->TileAt(event->MapX, event->MapY));
    return 0;
  }

 private:
  TYRNTileView* view;
};

// The enhancement starts with the application's default type, a tail trim of 0.02 and its three
// flags set. SetEnhancement later replaces the whole object; the window owns it and deletes it in
// the destructor.
TYRNTileView::TYRNTileView(TYRNObject* project, const char* name) : TYRNViewWindow(project, name) {
  if (!GetTYRNRegistry()->IsClassRegistered("TYRNTileView"))
    GetTYRNRegistry()->RegisterClass(nullptr, "TYRNTileView", "TYRNViewWindow", nullptr);
  SetSerializable(0);
  enhancement = new TYRNEnhancement(TKVAppPreferences::GetDefaultEnhancement(), nullptr, 0.02, 1, 1, 1);
}

TYRNTileView::~TYRNTileView() { delete enhancement; }

// Callbacks come off first, so that neither the observed file nor the target map can call back
// into a window that is going. The pointers are cleared as they are let go.
void TYRNTileView::DestroyRespond() {
  UnwatchObserved();
  if (targetMap) targetMap->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  targetMap = nullptr;
  SetView(nullptr);
  strategy = nullptr;
  // The window lets go of the thumbnail map before the thumbnails go.
  TYRNViewWindow::DestroyRespond();
  // The base class may already have destroyed its children, so the pointer is only compared with
  // the child found by name, and is used only when that child still exists.
  if (tiles && GetNamedChild("TileToolSetup") == tiles) tiles->DestroyNow();
  tiles = nullptr;
}

// Null when nothing is observed or when the observed object is not a file. The callers handle null
// by leaving controls insensitive or by doing nothing.
FILE* TYRNTileView::GetDataSet() const {
  if (auto* file = dynamic_cast<TYRNFile*>(observed)) return file->GetFilePointer();
  return nullptr;
}

void TYRNTileView::UnwatchObserved() {
  if (observed) observed->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  observed = nullptr;
}

// Watching the same object again changes nothing. For a new one, the old callback is removed
// before the pointer changes, since UnwatchObserved works on the current pointer. This must run
// before Activate, because Setup reads the file from the observed object.
void TYRNTileView::SetObservedObject(TYRNObject* object) {
  if (object == observed) return;
  UnwatchObserved();
  observed = object;
  if (observed) observed->AddCallback(WObjectDestroyEvent::Code, ObservedGoneCB, EvImmediate, this, nullptr);
}

// The pointer is cleared before Close, so that the later UnwatchObserved in DestroyRespond does
// not reach for an object that has been destroyed.
void TYRNTileView::ObservedGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNTileView*>(event->GetTarget());
  self->observed = nullptr;
  self->Close();
}

// Losing the map counts as a change: the layer shown there is gone too, so the next View must not
// stop at the unchanged test, and ViewInMainWindow creates a new map for the null pointer.
void TYRNTileView::TargetMapGoneCB(XOMEvent* event) {
  auto* self = static_cast<TYRNTileView*>(event->GetTarget());
  self->targetMap = nullptr;
  self->changed = 1;
}

// The flag stops a second pass, for example when the observed file goes while the window is
// already closing. The FM-Close action is preferred; without it the window pops down and asks for
// its deletion to be deferred, as Close may be running inside one of the window's own callbacks.
void TYRNTileView::Close() {
  if (closing) return;
  closing = 1;
  if (TYRNAction* close = FindAction("FM-Close")) {
    close->Invoke(this, 0, nullptr);
    return;
  }
  Popdown();
  RequestDeferredDelete();
}

// Called before Activate, this fixes the viewer that receives the new map. With a null window
// Setup falls back to the project's current view window.
void TYRNTileView::MakeMainViewLink(TYRNViewWindow* window) {
  mainView = window;
  if (window) MakeLink(window, "TYRNMainViewLink", 0);
}

void TYRNTileView::UpdateTitle() {
  if (WUXWindow* window = GetToolkitWindow()) window->SetText(GetTitle() ? GetTitle() : "", 0);
}

// Setup comes first so that the thumbnails and controls exist when the base class activates the
// window.
int TYRNTileView::Activate() {
  Setup();
  return TYRNViewWindow::Activate();
}

// Existing thumbnails mark the work as done, so a repeated Activate does not build a second set.
// The observed file and the main view link should be set by then.
void TYRNTileView::Setup() {
  if (tiles) return;
  auto* project = dynamic_cast<TYRNProject*>(GetParent());
  if (project) {
    // The map current at this moment becomes the target of View. It has to be read before the
    // thumbnails bring a map of their own, and it is watched because the user may delete it while
    // this window is open.
    targetMap = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    if (targetMap) targetMap->AddCallback(WObjectDestroyEvent::Code, TargetMapGoneCB, EvImmediate, this, nullptr);
    // The fallback viewer must be read before the next statement clears the project's view window.
    if (!mainView) mainView = dynamic_cast<TYRNViewWindow*>(project->GetViewWindow());
    // The project has no view window while the thumbnails are built, and afterwards this window
    // takes that place.
    project->SetViewWindow(nullptr);
  }
  tiles = new FileTiles(this, GetDataSet());
  if (project) project->SetViewWindow(this);
  TYRNMap* map = tiles->GetThumbnailMap();
  // The thumbnail map's current area is shown; if it has none, the first thumbnail is used
  // instead.
  if (map) ShowArea(map, map->GetCurrentArea() ? map->GetCurrentArea() : tiles->FindThumbnail(1));
  // The strategy draws the coloured outlines around the chosen thumbnails; ApplySlots hands it the
  // list.
  if (TYRNWUXView* view = GetView()) strategy = new TYRNDisplayTileToolsStrategy(view, "TileToolsStrategy");
  if (FSMPED* machine = GetEditMachine()) machine->InstallMode(new PEDSelectToolViewer(machine, this), 1, 1);
  BuildControls();
}

// Thumbnails are tried in number order and the edges count as inside, so a point on an edge shared
// by two thumbnails goes to the lower number. Hidden thumbnails are skipped.
TYRNMapArea* TYRNTileView::TileAt(double x, double y) const {
  for (int n = 1; TYRNMapArea* area = tiles ? tiles->FindThumbnail(n) : nullptr; ++n) {
    if (!area->IsUserVisible()) continue;
    // The corners may come in either order, so each axis is sorted: with y0 = 10 and y1 = 4, a
    // point at y = 7 is inside.
    const ANCRect r = area->GetPaperRect();
    if (x >= std::min(r.x0, r.x1) && x <= std::max(r.x0, r.x1) && y >= std::min(r.y0, r.y1) &&
        y <= std::max(r.y0, r.y1))
      return area;
  }
  return nullptr;
}

// Null until BuildControls has made the control area, and also when no element has that name.
WUXElement* TYRNTileView::GetControl(const char* name) const {
  auto* area = dynamic_cast<WUXParent*>(rangeArea);
  return area ? area->FindElement(name) : nullptr;
}

// The control area doubles as the mark that the controls exist, so a second call does nothing. The
// thumbnails must be built first, because their number decides whether RGB is offered.
void TYRNTileView::BuildControls() {
  WUXWindow* window = GetToolkitWindow();
  if (!window || rangeArea) return;
  auto* area = new WUXArea(window, "RangeArea", wuxEnd);
  rangeArea = area;
  auto* label = new WUXLabel(area, "DisplayRange", wuxText, "@DisplayRange:Display Range(s):", wuxEnd);
  rangesField = new WUXTextField(area, "RangesTF", wuxText, "", wuxEnd);
  WUXRadioButton* byChannel = nullptr;
  WUXRadioButton* byWave = nullptr;
  rangeChoice =
      RadioPair(area, "RangeSectionRM", {"RangeRB", "@@Channel"}, {"waveRB", "@@Wavelength"}, &byChannel, &byWave);
  FILE* fp = GetDataSet();
  // Wavelength ranges need the channels' centre wavelengths.
  if (!fp || !GDBFetchMetaDataEntry(fp, 2, 1, "ResponseProfile_Centre")) byWave->SetSensitive(0);
  intensity = new WUXCheckBox(area, "IntensityCB", wuxText, "@IntensityNormalization:Intensity Normalization", wuxEnd);
  if (!fp) intensity->SetSensitive(0);
  WUXRadioButton* greyButton = nullptr;
  WUXRadioButton* rgbButton = nullptr;
  rgbChoice = RadioPair(area, "RGBSectionRM", {"GreyRB", "@@Grayscale"}, {"RGBRB", "@@RGB"}, &greyButton, &rgbButton);
  auto* grey = new WUXArea(area, "GreyArea", wuxEnd);
  greyArea = grey;
  slotFields[kGrey] = new WUXTextField(grey, kSlotFields[kGrey], wuxText, "", wuxEnd);
  auto* rgb = new WUXArea(area, "GreyArea", wuxEnd);
  rgbArea = rgb;
  const char* colours[3][2] = {{"RedB", "@@Red"}, {"GreenB", "@@Green"}, {"BlueB", "@@Blue"}};
  for (int i = 0; i < 3; ++i) {
    auto* button = new WUXButton(rgb, colours[i][0], wuxText, colours[i][1], wuxEnd);
    // ControlCB takes the window from the event's user data and not from its target, so the target
    // is null here and the window is passed last. The other controls follow the same pattern.
    button->AddCallback(WUXSelectEvent::Code, ControlCB, EvImmediate, nullptr, this);
    slotFields[i + 1] = new WUXTextField(rgb, kSlotFields[i + 1], wuxText, "", wuxEnd);
  }
  // The window starts in grey mode, so the RGB fields begin insensitive and SetRGBMode swaps the
  // two areas.
  rgb->SetSensitive(0);
  WUXArrangeGrid(WUXOHorizontal, 5, 0, 0, wuxElement, label, wuxElement, rangesField, wuxElement, byChannel, wuxElement,
                 byWave, wuxElement, intensity, wuxElement, greyButton, wuxElement, grey, wuxElement, rgbButton,
                 wuxElement, rgb, wuxEnd);
  // Counts by asking for thumbnail 1, 2, 3 and so on until one is missing, so the numbering must
  // have no gaps.
  const int count = tiles ? [this] {
    int n = 0;
    while (tiles->FindThumbnail(n + 1)) ++n;
    return n;
  }()
                          : 0;
  // Three colours need three thumbnails. A file with two channels keeps the RGB button greyed and
  // stays in grey mode.
  if (count < 3) {
    rgb->SetSensitive(0);
    rgbButton->SetSensitive(0);
  }
  for (WUXElement* element : {static_cast<WUXElement*>(rangesField), static_cast<WUXElement*>(rangeChoice),
                              static_cast<WUXElement*>(intensity), static_cast<WUXElement*>(rgbChoice)})
    for (int code : {int(WUXSelectEvent::Code), int(WUXValueChangedEvent::Code)})
      element->AddCallback(code, ControlCB, EvImmediate, nullptr, this);
  for (WUXTextField* field : slotFields)
    field->AddCallback(WUXValueChangedEvent::Code, ControlCB, EvImmediate, nullptr, this);
  static const char* const kButtons[4][2] = {
      {"OkB", "@@OK"}, {"CancelB", "@@Cancel"}, {"ViewB", "@@View"}, {"HelpB", "@@Help"}};
  for (const auto& b : kButtons)
    window->AddActionButton(b[0], wuxText, b[1], wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction, ControlCB,
                            wuxCallbackData, this, wuxEnd);
  MarkSlotButtons();
  Redraw();
}

void TYRNTileView::LoadToolbars() {
  // The tile view keeps to the window's default tool bar.
  TYRNViewWindow::InitButconBarState();
}

// One handler serves all the controls and chooses by element name, so renaming a control means
// changing it here too. The slot fields are not named: they fall through to the last branch, which
// takes any other text field. RangesTF is also a text field and must therefore be tested before
// it.
void TYRNTileView::ControlCB(XOMEvent* event) {
  auto* self = static_cast<TYRNTileView*>(event->GetUserData());
  auto* element = dynamic_cast<WUXElement*>(static_cast<XOMObject*>(event->GetSource()));
  if (!self || !element) return;
  const char* name = element->GetName() ? element->GetName() : "";
  if (!std::strcmp(name, "OkB")) {
    // The layer is added before closing, since ViewInMainWindow needs the observed file and the
    // slots.
    self->ViewInMainWindow();
    self->Close();
  } else if (!std::strcmp(name, "CancelB")) {
    self->Close();
  } else if (!std::strcmp(name, "ViewB")) {
    self->ViewInMainWindow();
  } else if (!std::strcmp(name, "HelpB")) {
    YXTShowHelp("Vezide_Rozezi|TileTool_Panel");
  } else if (!std::strcmp(name, "RGBSectionRM")) {
    self->SetRGBMode(self->rgbChoice->GetSelection() == 1);
  } else if (!std::strcmp(name, "RangeSectionRM")) {
    self->SetRangeMode(self->rangeChoice->GetSelection());
  } else if (!std::strcmp(name, "IntensityCB")) {
    self->ApplyIntensity();
  } else if (!std::strcmp(name, "RangesTF")) {
    if (self->tiles) self->tiles->ShowChannels(self->rangeMode, self->rangesField->GetText());
  } else if (!std::strcmp(name, "RedB")) {
    self->SetDisplayMode(kRed);
  } else if (!std::strcmp(name, "GreenB")) {
    self->SetDisplayMode(kGreen);
  } else if (!std::strcmp(name, "BlueB")) {
    self->SetDisplayMode(kBlue);
  } else if (auto* field = dynamic_cast<WUXTextField*>(element)) {
    self->EnterChannel(field);
  }
}

// A request for RGB with fewer than three thumbnails turns into grey. The current slot restarts at
// red or grey, while the tiles already held in the slots stay, so switching back and forth keeps
// earlier choices.
void TYRNTileView::SetRGBMode(int rgb) {
  int count = 0;
  while (tiles && tiles->FindThumbnail(count + 1)) ++count;
  if (rgb && count < 3) rgb = 0;
  rgbMode = rgb ? 1 : 0;
  if (greyArea) greyArea->SetSensitive(!rgbMode);
  if (rgbArea) rgbArea->SetSensitive(rgbMode);
  displayMode = rgbMode ? kRed : kGrey;
  ShowSelectedSlot();
  MarkSlotButtons();
}

// Numbers outside grey to blue are ignored, which keeps displayMode a valid index into slots and
// slotFields.
void TYRNTileView::SetDisplayMode(int slot) {
  if (slot < kGrey || slot > kBlue) return;
  displayMode = slot;
  MarkSlotButtons();
}

// Any value but 1 counts as channel mode.
void TYRNTileView::SetRangeMode(int mode) { rangeMode = mode == 1 ? 1 : 0; }

// Within the area in use, only the current slot's field can be typed in. The fields of the other
// area are left alone, since that whole area is already insensitive.
void TYRNTileView::MarkSlotButtons() {
  for (int i = 0; i < 4; ++i) {
    if (!slotFields[i]) continue;
    const bool shown = i == kGrey ? !rgbMode : rgbMode;
    if (shown) slotFields[i]->SetSensitive(i == displayMode);
  }
}

// Returns -1 for an invalid slot or an empty one, so callers can test for a usable channel with a
// comparison against 1.
int TYRNTileView::GetSlotChannel(int slot) const {
  return slot >= 0 && slot < 4 && slots[slot] ? TYRNTileToolViewer::GetThumbnailNumber(slots[slot]) : -1;
}

// Writes into the current slot and leaves displayMode as it is; PickTile adds the step to the next
// slot. Areas without a thumbnail number are refused.
void TYRNTileView::AssignTile(TYRNMapArea* tile) {
  if (!tile || TYRNTileToolViewer::GetThumbnailNumber(tile) < 1 || displayMode > kBlue) return;
  // Choosing the tile the slot already holds leaves the flag alone, so View does not add the same
  // layer twice.
  if (slots[displayMode] != tile) changed = 1;
  slots[displayMode] = tile;
  if (WUXTextField* field = slotFields[displayMode]) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", TYRNTileToolViewer::GetThumbnailNumber(tile));
    field->SetText(text, 0);
  }
  ApplySlots();
}

void TYRNTileView::PickTile(TYRNMapArea* tile) {
  if (!tile) return;
  AssignTile(tile);
  NextSlot();
}

// Goes round red, green, blue and back to red: three clicks on thumbnails 4, 3 and 2 starting at
// red give red 4, green 3 and blue 2, and a fourth click replaces red. Grey mode has one slot and
// stays there.
void TYRNTileView::NextSlot() {
  if (!rgbMode) return;
  displayMode = displayMode >= kBlue ? kRed : displayMode + 1;
  MarkSlotButtons();
  ShowSelectedSlot();
}

void TYRNTileView::ShowSelectedSlot() { ApplySlots(); }

// The list has room for three colours and the closing kNoSlot entry, and the count passed on
// includes that entry: 4 in RGB mode, 2 in grey mode. Empty slots go in as null tiles.
void TYRNTileView::ApplySlots() {
  TYRNTileOutline list[4];
  int n = 0;
  if (rgbMode) {
    for (int slot = kRed; slot <= kBlue; ++slot) list[n++] = {slots[slot], slot};
  } else {
    list[n++] = {slots[kGrey], kGrey};
  }
  list[n++] = {nullptr, kNoSlot};
  if (auto* outlines = dynamic_cast<TYRNDisplayTileToolsStrategy*>(strategy)) outlines->SetTileOutlines(list, n);
  if (TYRNWUXView* view = GetView()) view->SendEvent(new JViewRefreshEvent(view));
}

// The first three names are compared and anything else means blue. The slot becomes current before
// AssignTile runs, because AssignTile writes to the current slot.
void TYRNTileView::EnterChannel(WUXTextField* field) {
  if (!field) return;
  const char* name = field->GetName() ? field->GetName() : "";
  int slot = kBlue;
  for (int i = 0; i < 3; ++i)
    if (!std::strcmp(name, kSlotFields[i])) slot = i;
  displayMode = slot;
  const char* text = field->GetText() ? field->GetText() : "";
  // Empty text is not looked up. Otherwise atoi reads the leading digits, so "3 " finds thumbnail
  // 3.
  TYRNMapArea* tile = tiles && *text ? tiles->FindThumbnail(std::atoi(text)) : nullptr;
  if (tile) {
    AssignTile(tile);
    return;
  }
  // A channel without a thumbnail: the field shows the slot's channel again.
  char again[16] = "";
  if (slots[slot]) std::snprintf(again, sizeof again, "%d", GetSlotChannel(slot));
  field->SetText(again, 0);
}

// Nothing happens without a change or a file. The flag is cleared at the very end, so a call that
// stops early, say with an empty blue slot, can be repeated once the slots are filled.
void TYRNTileView::ViewInMainWindow() {
  if (!changed) return;
  FILE* fp = GetDataSet();
  if (!fp) return;
  int created = 0;
  TYRNMapArea* area = nullptr;
  // With no current map at Setup, or after that map was destroyed, a new one is created in the
  // project, watched like the first and shown in the main view.
  if (!targetMap) {
    auto* project = dynamic_cast<TYRNProject*>(GetParent());
    if (!project) return;
    targetMap = new TYRNMap(project, "TileToolMap");
    targetMap->AddCallback(WObjectDestroyEvent::Code, TargetMapGoneCB, EvImmediate, this, nullptr);
    area = targetMap->GetCurrentArea();
    if (!area) area = targetMap->FindAreaByIndex(targetMap->NewArea(-1, -1));
    if (area && mainView) mainView->ShowArea(targetMap, area);
    created = 1;
  } else {
    area = targetMap->GetCurrentArea();
  }
  if (!area) return;
  TYRNMapLayerFactory* factory = TYRNMapLayerFactory::Instance(nullptr);
  TYRNMapLayer* layer = nullptr;
  if (rgbMode) {
    // Each colour needs a thumbnail; GetSlotChannel gives -1 for an empty slot.
    if (GetSlotChannel(kRed) < 1 || GetSlotChannel(kGreen) < 1 || GetSlotChannel(kBlue) < 1) return;
    layer = factory->CreateRGBLayer(fp, GetSlotChannel(kRed), GetSlotChannel(kGreen), GetSlotChannel(kBlue));
  } else {
    if (GetSlotChannel(kGrey) < 1) return;
    layer = factory->CreateGreyLayer(fp, GetSlotChannel(kGrey));
  }
  if (!layer) return;
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(layer);
  // Normalization applies to RGB layers alone, because a grey layer fails the cast. One table
  // computed from the combined histogram goes to all three guns, so they share the same stretch.
  if (intensity && intensity->GetPressed() && enhancement && rgb && tiles) {
    TYRNHistogram* histogram = tiles->GetCombinedHistogram(nullptr);
    TYRNLUT* table = histogram ? histogram->ComputeEnhancement(*enhancement) : nullptr;
    for (const char* name : {"RedLUT", "GreenLUT", "BlueLUT"}) {
      TYRNMapLayerPort* port = table ? rgb->FindPort(name) : nullptr;
      if (!port) continue;
      // Each port gets a TYRNLUT of its own, created under the layer and filled from the shared
      // table.
      auto* lut = new TYRNLUT(rgb, name);
      lut->SetFrom(table);
      port->SetObject(lut);
    }
    if (table) rgb->SetEnhancementRange(13, 0);
  }
  targetMap->AddLayer(layer, area, 1, 1, 1);
  (void)created;
  changed = 0;
}

// The ticked box stretches all thumbnails with one common histogram, which keeps their brightness
// comparable; otherwise each thumbnail is stretched by itself.
void TYRNTileView::ApplyIntensity() {
  if (!tiles || !enhancement) return;
  if (intensity && intensity->GetPressed())
    tiles->EnhanceCombined(*enhancement);
  else
    tiles->EnhanceEach(*enhancement);
}

// The old object is deleted before the new one is made, and the thumbnails are then redrawn with
// it through ApplyIntensity.
void TYRNTileView::SetEnhancement(int type, double tailTrim, int flag1, int flag2, int flag3) {
  delete enhancement;
  enhancement = new TYRNEnhancement(type, nullptr, tailTrim, flag1, flag2, flag3);
  ApplyIntensity();
}

// The text lives in the window's own buffer, so the pointer is good until the next call or the end
// of the window. It is empty for an area that is not a thumbnail, and longer text is cut to the
// buffer's size.
const char* TYRNTileView::TooltipText(TYRNMapArea* tile) {
  tooltip[0] = 0;
  const int channel = TYRNTileToolViewer::GetThumbnailNumber(tile);
  if (channel < 1) return tooltip;
  if (rangeMode == 1) {
    FILE* fp = GetDataSet();
    const char* wave = fp ? GDBFetchMetaDataEntry(fp, 2, channel, "ResponseProfile_Centre") : nullptr;
    std::snprintf(tooltip, sizeof tooltip, "Channel = %d, Wavelength = %s", channel,
                  wave ? wave : NLSLookup("@WaveNotAvailable:Not Available"));
  } else {
    std::snprintf(tooltip, sizeof tooltip, "Channel = %d", channel);
  }
  return tooltip;
}

void TYRNTileView::ShowTooltip(int) {}

// Passing null fetches the hooks installed so far. They are copied, only the empty entries are
// filled, and the copy is installed, so entries set by others survive. The tables are static
// because the registry keeps using them after this function returns.
void TYRNInstallTileView() {
  static TYRNViewCommandHooks views{};
  const TYRNViewCommandHooks* formerViews = TYRNSetViewCommandHooks(nullptr);
  views = formerViews ? *formerViews : TYRNViewCommandHooks{};
  if (!views.openTileView)
    views.openTileView = [](TYRNProject* project, TYRNFile* file, TYRNViewWindow* viewer) {
      if (!project || !file) return;
      auto* view = new TYRNTileView(project, "TileToolViewWindow");
      view->Build(project, nullptr, nullptr, "Tile Window", -1, -1, 0, 0);
      // The file, the viewer link and then Activate: Setup runs inside Activate and needs the
      // first two.
      view->SetObservedObject(file);
      view->MakeMainViewLink(viewer);
      view->Activate();
    };
  TYRNSetViewCommandHooks(&views);
  static TYRNRasterToolHooks tools{};
  const TYRNRasterToolHooks* formerTools = TYRNSetRasterToolHooks(nullptr);
  tools = formerTools ? *formerTools : TYRNRasterToolHooks{};
  if (!tools.tileViewEnhancement)
    tools.tileViewEnhancement = [](TYRNViewWindow* window, int type, double trim, int tailTrim, int excludeMinimum,
                                   int excludeMaximum) {
      // Returns 0 for a window that is not a tile view, so the caller can tell that the
      // enhancement was not taken here.
      auto* view = dynamic_cast<TYRNTileView*>(window);
      if (!view) return 0;
      view->SetEnhancement(type, trim, tailTrim, excludeMinimum, excludeMaximum);
      return 1;
    };
  TYRNSetRasterToolHooks(&tools);
}

// The representation-code panel's window, its tree of the current layer's
// style table, the filter and the search, its sizing, the events it follows,
// and the chooser's Apply onto the layer and the selected shapes.
#include "cv/styles/repcodepanel.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/selection.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/rsttreeitems.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxttree.h"

namespace {

const int kSelectCode = 213;
const char kNoText[] = "@NoText:Specified text cannot be found";
// The position in this array is the value of representationFilter, so a choice of "@@Line" stores
// 2 and the default 0 is "@@All". The order also sets the order of the menu's entries.
const char* const kRepresentations[] = {"@@All", "@@Point", "@@Line", "@@Polygon", "@@Text"};
// Changes inside the bound style table that alter what the tree shows; each leads to a forced
// rebuild through StyleTableChangedCB.
const int kStyleTableCodes[] = {
    RSTAddREPCodePartEvent::Code, RSTAddREPCodeEvent::Code,        RSTDeleteREPCodePartEvent::Code,
    RSTDeleteREPCodeEvent::Code,  RSTModifiedStyleEvent::Code,     RSTAddGroupEvent::Code,
    RSTDeleteGroupEvent::Code,    RSTModifiedGroupDescEvent::Code, RSTModifiedREPCodeDescEvent::Code};
const int kMinimumTreeHeight = 100;

// The values index kActions in ButtonCB, so both must keep the same order: kClear is 4 and
// kActions[4] is ClearLookField.
enum Button { kOk, kCancel, kApply, kHelp, kClear, kFindFirst, kFindNext };

// Works because the callbacks here are registered with the panel as target; that leaves the user
// data free to carry a button's role.
RepCodePanel* PanelOf(XOMEvent* event) { return static_cast<RepCodePanel*>(event->GetTarget()); }

// Lower case with every blank, tab and line end taken out.
std::string Squeezed(const char* text) {
  // Both sides of a search go through this, so "Dash Line" and "dashline" match. Null gives an
  // empty string. The casts to unsigned char are needed because isspace and tolower are undefined
  // for other negative values.
  std::string out;
  for (const char* c = text ? text : ""; *c; ++c)
    if (!std::isspace(static_cast<unsigned char>(*c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  return out;
}

WUXButton* AddButton(WUXWindow* window, const char* name, const char* text, RepCodePanel* panel, Button role,
                     XOMEventCallback callback) {
  // The role travels inside the callback's data pointer and is turned back into a number by
  // ButtonCB. The result is null if the window's action button is not a WUXButton.
  return dynamic_cast<WUXButton*>(window->AddActionButton(
      name, wuxText, text, wuxCallbackCode, kSelectCode, wuxCallbackFunction, callback, wuxCallbackTarget, panel,
      wuxCallbackData, reinterpret_cast<void*>(static_cast<intptr_t>(role)), wuxEnd));
}

}  // namespace

// BuildTree comes last because it fills the tree control made by BuildWindow from the style table
// that SetMap binds.
RepCodePanel::RepCodePanel(TYRNMap* givenMap, WUXParent* parent, const char* title, TYRNObject*, int)
    : Panel(parent, 0) {
  mcRegisterTYRNClass("RepCodePanel", "Panel", nullptr);
  BuildWindow(title ? title : "");
  SetMap(givenMap);
  // The project's viewer tells of a new active layer.
  auto* project = map ? dynamic_cast<TYRNProject*>(map->FindAncestorMatchingClassName("TYRNProject")) : nullptr;
  // Stays null without a map or a project around it; the panel then gets no word of a new active
  // layer.
  activeObjects = project ? project->GetViewWindow() : nullptr;
  if (activeObjects) {
    activeObjects->AddCallback(JActiveObjectChangedEvent::Code, ActiveObjectCB, EvNormal, this, nullptr);
    activeObjects->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
  }
  BuildTree();
}

// The followed objects can outlive the panel, so each callback aimed at it is taken off before its
// memory goes.
RepCodePanel::~RepCodePanel() {
  ForgetLayer();
  ForgetStyleTable();
  ForgetMap();
  if (activeObjects) activeObjects->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  activeObjects = nullptr;
  if (WUXWindow* window = pWindow) {
    // Taken off before Destroy, so that the window's end does not call WindowGoneCB on a panel
    // already being destroyed.
    window->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    ForgetWindow();
    // The panel is often ended from one of its own buttons: the window
    // goes once that button's callback has returned.
    window->Destroy();
  }
}

void RepCodePanel::BuildWindow(const char* title) {
  // Only the element name is limited, to 299 characters and the closing zero; the window gets the
  // whole title. A title "Codes" names the window "CodesW".
  char name[300];
  std::snprintf(name, sizeof name, "%sW", title);
  auto* window = new WUXWindow(pParentElement, name, wuxTitle, title, wuxEnd);
  pWindow = window;
  okButton = AddButton(window, "PropOkB", "@@OK", this, kOk, ButtonCB);
  cancelButton = AddButton(window, "PropCancelB", "@@Cancel", this, kCancel, ButtonCB);
  applyButton = AddButton(window, "PropApplyB", "@@Apply", this, kApply, ButtonCB);
  helpButton = AddButton(window, "PropHelpB", "@@Help", this, kHelp, ButtonCB);

  findArea = new WUXArea(window, "FindArea", wuxFrame, 1, wuxTitle, "@FindAreaA:Find RepCode", wuxEnd);
  lookField = new WUXTextField(findArea, "LookTF", wuxXSize, 125, WUXTextField::OptionsKey, 1, wuxEnd);
  // Each key typed changes the value as much as a committed text does.
  lookField->AddCallback(WUXValueChangedEvent::Code, LookChangedCB, EvImmediate, this, nullptr);
  lookField->AddCallback(WUXTextElementKeyPressEvent::Code, LookChangedCB, EvImmediate, this, nullptr);
  // A width of 0 leaves the size to the button itself. The role goes along as user data, as in
  // AddButton, so ButtonCB serves both sets of buttons.
  auto button = [this](const char* element, const char* text, Button role, int width) {
    auto* made = width ? new WUXButton(findArea, element, wuxText, text, wuxXSize, width, wuxEnd)
                       : new WUXButton(findArea, element, wuxText, text, wuxEnd);
    made->AddCallback(WUXSelectEvent::Code, ButtonCB, EvImmediate, this,
                      reinterpret_cast<void*>(static_cast<intptr_t>(role)));
    return made;
  };
  clearButton = button("ClearB", "@@Clear", kClear, 50);
  findFirstButton = button("FindFirstB", "@FindFirstB:Find First", kFindFirst, 0);
  findNextButton = button("FindNextB", "@FindNextB:Find Next", kFindNext, 0);
  labelRepresentation =
      new WUXLabel(findArea, "LabelRepresentation", wuxText, "@LabelRepresentation:Graphical\nRepresentation", wuxEnd);
  std::string entries;
  // Joins the translated names with bars, the form the menu takes its entries in.
  // OnRepresentationChosen later compares the menu's text with these same translations.
  for (const char* key : kRepresentations) entries += (entries.empty() ? "" : "|") + std::string(NLSLookup(key));
  representationMenu = new WUXOptionMenu(findArea, "RepresentationOM", wuxTokenString, entries.c_str(), wuxEnd);
  representationMenu->AddCallback(WUXSelectEvent::Code, RepresentationCB, EvImmediate, this, nullptr);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, lookField, wuxElement, clearButton, wuxElement, findFirstButton,
                 wuxElement, findNextButton, wuxElement, labelRepresentation, wuxElement, representationMenu, wuxEnd);

  mainTreeArea = new WUXArea(window, "MainTreeAreaA", wuxEnd);
  mainTreeArea->Place(wuxTopAttach, findArea, wuxEnd);
  treeArea = new WUXArea(mainTreeArea, "TreeArea", wuxEnd);
  tree = new YXTTree(treeArea, "MainTree", wuxXSize, 250, wuxYSize, 250, wuxEnd);
  labelArea = new WUXArea(mainTreeArea, "LabelArea", wuxFrame, 1, wuxEnd);
  labelArea->Place(wuxTopAttach, treeArea, wuxEnd);
  searchLabel = new WUXLabel(labelArea, "LabelSearch", wuxText, "", wuxRightStretch, 1, wuxEnd);

  window->AddCallback(WUXGeometryEvent::Code, GeometryCB, EvImmediate, this, nullptr);
  window->AddCallback(WObjectDestroyEvent::Code, WindowGoneCB, EvImmediate, this, nullptr);
  // A popdown ends the panel as the window's destruction does; WindowGoneCB tells the two apart by
  // the event code.
  window->AddCallback(WUXPopdownEvent::Code, WindowGoneCB, EvNormal, this, nullptr);
  // First measurements, taken before the window is shown; Popup takes them again the first time it
  // runs.
  treeWidth = treeArea->GetXSize();
  treeHeight = treeArea->GetYSize();
  fixedHeight = findArea->GetYSize() + labelArea->GetYSize();
  fixedWidth = findArea->GetXSize() + labelArea->GetXSize();
}

// ------------------------------------------------------------ what it follows

void RepCodePanel::SetMap(TYRNMap* given) {
  // The same map again only binds the style table anew. This is also the path of a panel made
  // without a map, since map starts out null.
  if (given == map) {
    BindStyleTable();
    return;
  }
  ForgetMap();
  map = given;
  if (map) {
    map->AddCallback(WObjectDestroyEvent::Code, MapGoneCB, EvImmediate, this, nullptr);
    map->AddCallback(MAPDefaultRSTChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
  }
  BindStyleTable();
}

void RepCodePanel::ForgetMap() {
  if (map) map->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  map = nullptr;
}

void RepCodePanel::ForgetLayer() {
  if (currentLayer) currentLayer->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  currentLayer = nullptr;
}

void RepCodePanel::ForgetStyleTable() {
  if (styleTable) styleTable->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  styleTable = nullptr;
}

// Switches the callbacks to the map's current vector layer but leaves styleTable alone. Refresh
// relies on that difference to see that the tree is out of date.
void RepCodePanel::UpdateCurrentLayer() {
  if (!map) return;
  auto* current = dynamic_cast<TYRNMapLayer*>(map->GetCurrentLayer("TYRNMapVectorLayer"));
  // No current vector layer keeps the one shown.
  if (currentLayer && !current) return;
  // Going on with the same layer would take its callbacks off and add them again for nothing.
  if (current == currentLayer) return;
  ForgetLayer();
  currentLayer = current;
  if (!dynamic_cast<TYRNMapVectorLayer*>(currentLayer)) return;
  currentLayer->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
  if (currentLayer->GetRST(0)) currentLayer->AddCallback(LYRRSTChangedEvent::Code, RefreshCB, EvNormal, this, nullptr);
}

void RepCodePanel::BindStyleTable() {
  // The old table's callbacks go first, so binding the same table twice still leaves one callback
  // per code.
  ForgetStyleTable();
  UpdateCurrentLayer();
  // Read afresh from the layer, which may have been given another table since the last binding.
  // Null leaves the panel with nothing to follow or show.
  styleTable = dynamic_cast<TYRNMapVectorLayer*>(currentLayer) ? currentLayer->GetRST(0) : nullptr;
  if (!styleTable) return;
  styleTable->AddCallback(WObjectDestroyEvent::Code, ObjectGoneCB, EvImmediate, this, nullptr);
  for (int code : kStyleTableCodes) styleTable->AddCallback(code, StyleTableChangedCB, EvNormal, this, nullptr);
}

// ------------------------------------------------------------------- the tree

void RepCodePanel::BuildTree() {
  // Adds a new root without removing an old one, so the tree must be empty; Refresh sees to that
  // before it calls this.
  if (!tree) return;
  // Catches a layer whose table is no longer the bound one, which is the state ActiveObjectCB
  // leaves after a switch of layers.
  if (!currentLayer || currentLayer->GetRST(0) != styleTable) BindStyleTable();
  styleTableItem = nullptr;
  if (!currentLayer || !styleTable) {
    tree->Draw();
    return;
  }
  auto* root = new YXTTreeItem(tree, "RST", wuxEnd);
  root->SetEditable(0);
  root->SetState(YXTExpanded, 0);
  auto* item =
      new RSTRSTItem(root, styleTable, styleTable->GetName() ? styleTable->GetName() : "", 0, representationFilter);
  item->LinkToNewImage("VLC20x24.ppm");
  item->SetEditable(0);
  item->SetState(YXTExpanded, 0);
  styleTableItem = item;
  tree->RemakeTree();
  tree->Draw();
}

// Throws the whole tree away and builds it anew, then tries to select again what was selected, by
// its label because the old items are gone.
void RepCodePanel::Refresh(int force) {
  if (!tree) return;
  // Without force, a tree that already shows the layer's present table is left alone. Changes
  // within that same table therefore need force.
  if (!force && dynamic_cast<TYRNMapVectorLayer*>(currentLayer) && currentLayer->GetRST(0) == styleTable) return;
  std::string remembered;
  bool hadSelection = false;
  if (tree->GetSelectionCount() > 0) {
    YXTTreeItem* first = tree->GetSelection()[0];
    // The label is copied because the item that holds it is deleted below. Only the first of
    // several selected items is remembered.
    if (first && first->GetText()) remembered = first->GetText(), hadSelection = true;
  }
  // Must come before the delete, or the selection would still point at deleted items.
  tree->FlushSelection(nullptr);
  // The items leave the tree as they go.
  delete tree->GetRoot();
  styleTableItem = nullptr;
  BuildTree();
  // An ordinary search from searchPosition on: it takes the first label that contains the text and
  // moves searchPosition past it.
  if (hadSelection) FindText(remembered.c_str());
}

YXTTreeItem* RepCodePanel::GetSelectedCodeItem() const {
  if (!tree || tree->GetSelectionCount() != 1) return nullptr;
  auto* item = dynamic_cast<RSTGenericItem*>(tree->GetSelection()[0]);
  // The key is checked here, so callers may use GetKey of the result without a test of their own.
  return item && item->GetKind() == RSTItemREPCode && item->GetREPCode() != -1 && item->GetKey() ? item : nullptr;
}

// ----------------------------------------------------------------- the search

int RepCodePanel::FindText(const char* text) {
  if (!tree) return 0;
  const std::string pattern = Squeezed(text);
  // An empty pattern would be found in every label. It selects the first item instead, clears the
  // message and returns 0 without moving searchPosition.
  if (pattern.empty()) {
    if (YXTTreeItem* first = tree->GetItem(0))
      if (!first->IsSelected()) tree->SelectAndHighligth(first, 0);
    searchLabel->SetText("", 0);
    return 0;
  }
  int count = 0;
  tree->GetChildren(&count);
  // Positions count from 1 and GetItem from 0: with searchPosition 3 the first item tried is
  // GetItem(2). A hit at position 5 stores 6, so the next call goes on below it. A miss leaves
  // searchPosition as it was.
  for (int position = std::max(1, static_cast<int>(searchPosition)); position <= count; ++position) {
    YXTTreeItem* item = tree->GetItem(position - 1);
    if (!item || !item->IsDisplayable()) continue;
    if (Squeezed(item->GetText()).find(pattern) == std::string::npos) continue;
    searchPosition = position + 1;
    // The item may lie in a closed branch, so its parents are opened before it is selected and
    // scrolled into view.
    item->ExpandParents();
    tree->SelectAndHighligth(item, 0);
    tree->VScrollUntilDrawn(item);
    return 1;
  }
  return 0;
}

void RepCodePanel::FindNext() {
  if (!tree) return;
  int count = 0;
  tree->GetChildren(&count);
  // The search does not wrap round. With 20 items and a hit on the last, searchPosition is 21 and
  // each further call reports a miss until something sets it back to 1. An empty tree ends here
  // too.
  if (searchPosition < 1 || searchPosition > count) {
    searchLabel->SetText(NLSLookup(kNoText), 0);
    return;
  }
  // What the field shows, typed but not yet committed too.
  HeapText shown(lookField->IsRealized() ? lookField->GetNTVText() : nullptr);
  // The text may point into shown, which has to stay alive until the last use below.
  const char* text = shown ? shown.get() : lookField->GetText();
  if (FindText(text))
    searchLabel->SetText("", 0);
  else if (!Squeezed(text).empty())
    // An empty text selects the first item and is no miss.
    searchLabel->SetText(NLSLookup(kNoText), 0);
}

// Buttons and typing share this path: going back to 1 makes FindNext start at the top.
void RepCodePanel::FindFirst() {
  searchPosition = 1;
  FindNext();
}

void RepCodePanel::OnRepresentationChosen() {
  const char* chosen = representationMenu->GetText();
  // The menu gives back translated text, so it is matched against the translated keys and the
  // index is kept. No match leaves the filter as it was. The 5 must follow the length of
  // kRepresentations.
  for (int i = 0; chosen && i < 5; ++i)
    if (strcasecmp(chosen, NLSLookup(kRepresentations[i])) == 0) representationFilter = i;
  // Forced, because the style table is the same one and Refresh(0) would return without applying
  // the new filter.
  Refresh(1);
}

// ---------------------------------------------------------------- the window

void RepCodePanel::Apply() { SendEvent(new PANApplyEvent(this)); }

void RepCodePanel::Popup() {
  Panel::Popup();
  // A zero initialWindowWidth means not yet measured. The sizes are taken once, at the first
  // showing, and OnGeometry ignores geometry events until then.
  if (pWindow && !initialWindowWidth) {
    initialWindowWidth = pWindow->GetXSize();
    initialWindowHeight = pWindow->GetYSize();
    lastWindowWidth = initialWindowWidth;
    lastWindowHeight = initialWindowHeight;
    treeWidth = treeArea->GetXSize();
    treeHeight = treeArea->GetYSize();
    fixedHeight = findArea->GetYSize() + labelArea->GetYSize();
    fixedWidth = findArea->GetXSize() + labelArea->GetXSize();
  }
  if (tree) tree->Draw();
}

void RepCodePanel::Popdown() {
  Panel::Popdown();
  // Whatever the followed objects queued for the panel goes with it.
  for (TYRNObject* source :
       {static_cast<TYRNObject*>(map), static_cast<TYRNObject*>(styleTable), static_cast<TYRNObject*>(currentLayer)})
    if (source) DestroyMatchingEvents(EvAny, -1, source, this, nullptr, nullptr);
  // Comes last, after the queued events are dropped, because it ends the panel; nothing of it may
  // be used afterwards.
  DestroyNow();
}

void RepCodePanel::OnGeometry() {
  // The Resize calls below can raise geometry events of their own; the flag keeps those from
  // running this method inside itself.
  if (!pWindow || !initialWindowWidth || resizing) return;
  resizing = 1;
  int h = pWindow->GetYSize();
  const int width = pWindow->GetXSize();
  // With a last height of 400, a tree of 250 and fixedHeight 100, a window of 450 gives a tree of
  // 300. A window of 200 would leave 50, so the tree gets the minimum of 100.
  if (h > lastWindowHeight || (h < lastWindowHeight && h > fixedHeight)) {
    // The tree takes what the window gained or lost, never going below
    // its least height.
    const int height = std::max(kMinimumTreeHeight, treeHeight + h - lastWindowHeight);
    treeArea->Resize(treeWidth, height);
    tree->Resize(treeWidth, height);
    // The width is not the user's to change: the window goes back to its initial width and keeps
    // the new height.
    if (width != lastWindowWidth) pWindow->Resize(initialWindowWidth, h);
  } else if (h < fixedHeight) {
    treeArea->Resize(treeWidth, kMinimumTreeHeight);
    tree->Resize(treeWidth, kMinimumTreeHeight);
    pWindow->Resize(initialWindowWidth, fixedHeight + kMinimumTreeHeight);
    h = labelArea->GetYSize() + fixedHeight + kMinimumTreeHeight;
  } else {
    // Reached for a change of width alone: the tree keeps its size and the window returns to its
    // initial width and last height.
    treeArea->Resize(treeWidth, treeHeight);
    tree->Resize(treeWidth, treeHeight);
    pWindow->Resize(initialWindowWidth, lastWindowHeight);
  }
  // The label area hangs below the tree area, whose height may just have changed, so it is
  // attached again.
  labelArea->Place(wuxTopAttach, treeArea, wuxEnd);
  lastWindowWidth = pWindow->GetXSize();
  lastWindowHeight = h;
  // Read back from the area instead of computed, so the next difference is added to the height it
  // really has.
  treeHeight = treeArea->GetYSize();
  resizing = 0;
}

// ------------------------------------------------------------------ callbacks

void RepCodePanel::MapGoneCB(XOMEvent* event) {
  RepCodePanel* panel = PanelOf(event);
  // Cleared before the panel ends, so that ForgetMap does not call into a map that is being
  // destroyed.
  panel->map = nullptr;
  panel->DestroyNow();
}

// Serves three sources. The end of the view window only stops the following of active layers,
// while the end of the layer or its style table ends the panel. The pointer is cleared first, so
// that no callback is removed from an object on its way out.
void RepCodePanel::ObjectGoneCB(XOMEvent* event) {
  RepCodePanel* panel = PanelOf(event);
  if (event->GetSource() == panel->activeObjects) {
    panel->activeObjects = nullptr;
    return;
  }
  if (event->GetSource() == panel->currentLayer) panel->currentLayer = nullptr;
  if (event->GetSource() == panel->styleTable) panel->styleTable = nullptr;
  panel->DestroyNow();
}

void RepCodePanel::WindowGoneCB(XOMEvent* event) {
  RepCodePanel* panel = PanelOf(event);
  // Only a destroyed window is forgotten. After a mere popdown it still exists, and the destructor
  // has to destroy it.
  if (event->GetCode() == WObjectDestroyEvent::Code) panel->ForgetWindow();
  panel->DestroyNow();
}

// Unforced, so a change of the map's default table or of the layer's table rebuilds the tree only
// if the layer now has a table other than the one shown.
void RepCodePanel::RefreshCB(XOMEvent* event) { PanelOf(event)->Refresh(0); }

void RepCodePanel::ActiveObjectCB(XOMEvent* event) {
  RepCodePanel* panel = PanelOf(event);
  // Must run before Refresh, which compares the new layer's table with the one still bound. Two
  // layers that share one table leave the tree untouched.
  panel->UpdateCurrentLayer();
  panel->Refresh(0);
}

void RepCodePanel::StyleTableChangedCB(XOMEvent* event) {
  RepCodePanel* panel = PanelOf(event);
  // Old positions mean nothing in a rebuilt tree, and from 1 the search for the remembered label
  // in Refresh covers the whole of it.
  panel->searchPosition = 1;
  panel->Refresh(1);
}

void RepCodePanel::GeometryCB(XOMEvent* event) { PanelOf(event)->OnGeometry(); }

// Each edit searches from the top again, so a longer text can stay on the item already found.
void RepCodePanel::LookChangedCB(XOMEvent* event) { PanelOf(event)->FindFirst(); }

void RepCodePanel::RepresentationCB(XOMEvent* event) { PanelOf(event)->OnRepresentationChosen(); }

void RepCodePanel::ShowHelp() { WUXHelpSetTopic("RUZedo|Rep_Code_Panel", nullptr); }

void RepCodePanel::ClearLookField() { lookField->SetText("", 1); }

void RepCodePanel::ButtonCB(XOMEvent* event) {
  // In the order of the buttons' roles.
  using Action = void (RepCodePanel::*)();
  static const Action kActions[] = {&RepCodePanel::Ok,       &RepCodePanel::Cancel,         &RepCodePanel::Apply,
                                    &RepCodePanel::ShowHelp, &RepCodePanel::ClearLookField, &RepCodePanel::FindFirst,
                                    &RepCodePanel::FindNext};
  // A negative role would become a huge unsigned number, so the single comparison below rejects
  // values out of range on both sides.
  const auto role = static_cast<size_t>(reinterpret_cast<intptr_t>(event->GetUserData()));
  // A call through a member pointer still picks the override, so Apply in a RepCodeSelection runs
  // that class's own version.
  if (role < sizeof kActions / sizeof kActions[0]) (PanelOf(event)->*kActions[role])();
}

// ------------------------------------------------------------- the chooser

RepCodeSelection::RepCodeSelection(TYRNMap* map, WUXParent* parent, const char* title, TYRNObject* editor, int unused)
    : RepCodePanel(map, parent, title, editor, unused) {
  // Its parent class name is already registered by then, since the base constructor has run.
  mcRegisterTYRNClass("RepCodeSelection", "RepCodePanel", nullptr);
}

// Replaces the base method without calling it, so no PANApplyEvent is sent from here. With no
// single code selected both steps do nothing.
void RepCodeSelection::Apply() {
  SetDrawingCode();
  AssignToSelectedShapes();
}

void RepCodeSelection::SetDrawingCode() {
  auto* item = dynamic_cast<RSTGenericItem*>(GetSelectedCodeItem());
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(currentLayer);
  // Goes to the layer the panel shows, whereas AssignToSelectedShapes visits all vector layers of
  // the map.
  if (item && layer) layer->SetDrawingRepCode(item->GetKey());
}

void RepCodeSelection::AssignToSelectedShapes() {
  auto* item = dynamic_cast<RSTGenericItem*>(GetSelectedCodeItem());
  if (!map || !item) return;
  // Copied because assigning codes can set off a rebuild of the tree, which deletes the item that
  // holds the key.
  const std::string code = item->GetKey();
  // The array is the caller's to free, and the unique_ptr does so on return.
  std::unique_ptr<XOMArray> layers(map->GetVectorLayers());
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>((*layers)[i]);
    Selection* selection = layer ? layer->GetSelection() : nullptr;
    if (!selection) continue;
    // Another table than the GetRST(0) shown in the tree: this one is searched by shape id for a
    // style of the shape's own. A layer without it still gets the codes.
    RSTAbstract* own = layer->GetRST(1);
    // The ids are copied: assigning a code may change the selection.
    std::vector<int> ids(selection->GetShapeIds(), selection->GetShapeIds() + selection->GetCount());
    for (int id : ids) {
      layer->SetShapeRepCode(id, code.c_str());
      ARTStyle_t* style = own ? own->GetStyleById(id) : nullptr;
      if (!style) continue;
      // Drawn with the assigned code alone: the shape's own style parts go.
      const int styleCode = style->id;
      // Deleted from the last part to the first, so the numbers of those still to go do not shift:
      // three parts go as 2, 1, 0. The style's id was saved beforehand, because the style itself
      // may not outlast its parts.
      for (int part = own->GetNumOfParts(style) - 1; part >= 0; --part) own->DeleteStyle(styleCode, part, 1);
    }
  }
}

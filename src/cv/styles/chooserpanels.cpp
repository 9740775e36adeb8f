// The style and symbol choosers: their window and tabs by the kind of the
// edited style, the folding edit area, and what Apply gives the table or
// the map's selected shapes.
#include "cv/styles/chooserpanels.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/gdb/core/lutkeyindex.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/events.h"
#include "cv/app/appevents.h"
#include "cv/editing/selectioniterator.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/shapeevents.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/repeditorpanel.h"
#include "cv/styles/rsteditor.h"
#include "cv/styles/stylechoosers.h"
#include "cv/styles/stylegrids.h"
#include "gearkit/wpref.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/window.h"
#include "wux/yxt/yxtevents.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The values travel as callback user data: Tag turns them into pointers and ButtonCB turns them
// back.
enum Button { kOkButton = 1, kCancelButton, kApplyButton, kHelpButton, kMoreButton };
void* Tag(Button b) { return reinterpret_cast<void*>(static_cast<intptr_t>(b)); }

const char kMoreText[] = "@More_LL:More >>";
const char kLessText[] = "@Less_LL:Less <<";

// The symbol file a point part names in parameter 9, or null.
const char* SymbolFileOf(const ARTStyle_t* style, int part) {
  const void* value = nullptr;
  // A nonzero result means the parameter could not be read. An empty name counts as no file, so
  // callers can pass the result on to LinkSymbolDataSet without a further test.
  if (ARTGetStyleParam(const_cast<ARTStyle_t*>(style), part, 9, &value) != 0 || !value) return nullptr;
  const char* name = static_cast<const char*>(value);
  return *name ? name : nullptr;
}

}  // namespace

// ================================================================ tab

CREChooserTab::CREChooserTab(WUXParent* parent, const char* name, const char* label, int flag,
                             RSTAbstract* symbolSource, int symbols)
    : WUXArea(parent, name, WUXResList(wuxKeyFromList, wuxText, label, wuxEnd)), kindFlag(flag) {
  // The tab holds one of two grids behind the same member. Code that needs the style grid, such as
  // SetTables, finds out by a cast.
  if (symbols) {
    grid = new SymbolGridArea(this, "SymbolGridA", SymbolGridResSourceRST, symbolSource, SymbolGridResSymbolFiles, 7,
                              wuxEnd);
  } else {
    auto* styles = new StyleGridArea(this, "StyleGridA");
    styles->SetKindMask(flag);
    grid = styles;
  }
  grid->AddCallback(WUXValueChangedEvent::Code, CellPickedCB, EvImmediate, this, nullptr);
}

CREChooserTab::~CREChooserTab() {
  // The callback names this tab as its target, so it has to go before the tab does.
  if (grid) grid->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (picked) ARTDestroyStyle(picked);
}

void CREChooserTab::SetTableAndCode(RSTAbstract* given, int code) {
  // A pick belongs to the table and code it was made for. Giving the same pair again keeps it, so
  // Popup and ActivateSelectedTab can call this repeatedly without losing the user's choice.
  if (given != table || code != repCode) SetPickedStyle(nullptr);
  table = given;
  repCode = code;
}

void CREChooserTab::SetTables(const std::vector<RSTAbstract*>& tables) {
  // Symbol tabs have no style grid and ignore the ticked tables.
  auto* styles = dynamic_cast<StyleGridArea*>(grid);
  if (!styles) return;
  std::vector<RSTAbstract*> list(tables);
  // AddTables receives a bare pointer without a count, so the list is closed with a null.
  list.push_back(nullptr);
  styles->RemoveAllTables();
  styles->AddTables(list.data());
}

// The pick wins over the table's stored style. The result stays owned by the tab or the table:
// callers copy it before they change it.
ARTStyle_t* CREChooserTab::GetCurrentStyle() const {
  if (picked) return picked;
  return table ? table->GetStyleById(repCode) : nullptr;
}

void CREChooserTab::SetPickedStyle(const ARTStyle_t* style) {
  // Handing in the tab's own copy changes nothing. A null style clears the pick.
  if (style == picked) return;
  // The grid's own copy goes with its next fill: the page keeps one of its
  // own.
  ARTStyle_t* copy = style ? ARTCreateStyleCopy(style) : nullptr;
  if (picked) ARTDestroyStyle(picked);
  picked = copy;
}

void CREChooserTab::CellPickedCB(XOMEvent* event) {
  auto* tab = static_cast<CREChooserTab*>(event->GetTarget());
  ARTStyle_t* style = tab->grid ? tab->grid->GetSelectedStyle(-1, -1) : nullptr;
  if (!style) return;
  // The pick must be stored before the event goes out, because the panel's PickedCB reads it back
  // through GetPickedStyle.
  tab->SetPickedStyle(style);
  tab->SendEvent(new WUXValueChangedEvent(tab));
}

// ================================================================ panel

CREChooserPanel::CREChooserPanel(WUXParent* parent, const char* title, RSTAbstract* edited, int code, int type,
                                 int modal, int symbolChooser)
    : Panel(parent, modal), symbols(symbolChooser), table(edited), repCode(code), primitiveType(type) {
  mcRegisterTYRNClass("CREChooserPanel", "Panel", nullptr);
  // Type 6 is replaced by the kind of the edited style. When that style is not found the type
  // becomes 0, for which BuildTabs offers every tab that suits the table.
  if (primitiveType == 6) {
    ARTStyle_t* style = table ? table->GetStyleById(repCode) : nullptr;
    primitiveType = style ? static_cast<int>(table->GetPrimitiveType(style, -1)) : 0;
  }
  drawStyles.Reset(nullptr);
  // The edited table belongs to the caller and can vanish while the panel is open; TableGoneCB
  // then closes the panel.
  Watch(table);
  Build(title);
}

CREChooserPanel::CREChooserPanel(WUXParent* parent, const char* title, TYRNMap* shown, ARTStyle_t* style, int type,
                                 int modal, int symbolChooser)
    : Panel(parent, modal), symbols(symbolChooser), primitiveType(type), map(shown) {
  mcRegisterTYRNClass("CREChooserPanel", "Panel", nullptr);
  drawStyles.Reset(nullptr);
  // There is no table to edit for a map's shapes, so the style is held in a working table that the
  // panel owns and destroys itself. That is why it is not watched.
  table = RSTMgr::NewWorkingRSTCopy(1, nullptr);
  ownsTable = 1;
  if (table && style) {
    const int group = table->CreateGroup("Temp", style->group, 1);
    ARTStyle_t* copy = table->CreateStyleCopy(style);
    // The group number of the given style means nothing in the working table, so the copy is moved
    // to the group just created there.
    copy->group = group;
    repCode = table->AddStyle(copy, nullptr, 1);
    // A negative code means the table did not take the copy, which is then still ours to free.
    if (repCode < 0) ARTDestroyStyle(copy);
    if (primitiveType == 1)
      if (const char* file = SymbolFileOf(style, 0)) table->LinkSymbolDataSet(file);
  }
  Build(title);
}

CREChooserPanel::~CREChooserPanel() {
  // All callbacks aimed at the panel are taken off first, so that tearing down the window can't
  // call into a half-destroyed panel.
  if (table) table->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (styleEditor) styleEditor->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (tabControl) tabControl->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  if (fileChooser) fileChooser->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  WPrefSet(AspectKey(), more ? "TRUE" : "FALSE");
  // The local pointer keeps the window reachable after ForgetWindow. The window goes before the
  // tables, since its tabs and editor were built on them.
  if (WUXWindow* own = pWindow) {
    ForgetWindow();
    own->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
    own->DestroyNow();
  }
  // A table given by the caller is left alone; only the working table of the map variant and the
  // table for picks are destroyed here.
  if (ownsTable && table) table->DestroyNow();
  if (pickedTable) pickedTable->DestroyNow();
}

// Style and symbol choosers remember separately whether their edit area was unfolded.
const char* CREChooserPanel::AspectKey() const {
  return symbols ? "CRE_SYM_CHOOSER_WINDOW_ASPECT" : "CRE_STYLE_CHOOSER_WINDOW_ASPECT";
}

void CREChooserPanel::Watch(RSTAbstract* watched) {
  if (watched) watched->AddCallback(WObjectDestroyEvent::Code, TableGoneCB, EvImmediate, this, nullptr);
}

// The order matters: BuildTabs sets masks on the file chooser, OfferTickedTables needs both the
// chooser and the tabs, and the stacking at the end needs all four areas.
void CREChooserPanel::Build(const char* title) {
  // Both kinds register here, as the kind is known once the base is built.
  mcRegisterTYRNClass(symbols ? "CRESymbolChooserPanel" : "CREStyleChooserPanel", "CREChooserPanel", nullptr);
  char name[256];
  std::snprintf(name, sizeof name, "StyleChooserW-%s-%d", title ? title : "", primitiveType);
  pWindow = new WUXWindow(pParentElement, name, wuxTitle, title ? title : "", wuxEnd);
  const struct {
    const char* name;
    const char* text;
    Button tag;
  } kButtons[] = {{"PropOkB", "@@OK", kOkButton},
                  {"PropCancelB", "@@Cancel", kCancelButton},
                  {"PropApplyB", "@@Apply", kApplyButton},
                  {"PropHelpB", "@@Help", kHelpButton}};
  for (const auto& b : kButtons) {
    // A modal panel gets no Apply button and is left by OK or Cancel.
    if (b.tag == kApplyButton && bModal) continue;
    pWindow->AddActionButton(b.name, wuxText, b.text, wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                             ButtonCB, wuxCallbackTarget, this, wuxCallbackData, Tag(b.tag), wuxEnd);
  }
  fileArea = new WUXArea(pWindow, "FileA", wuxEnd);
  fileChooser = new CREFileChooserArea(fileArea, "RSTFileChooser", table, 0);
  fileChooser->AddCallback(WUXValueChangedEvent::Code, FilesChangedCB, EvImmediate, this, nullptr);
  tableArea = new WUXArea(pWindow, "TableA", wuxEnd);
  tabControl = new YXTTabControl(tableArea, "GeneralTC", wuxXSize, 320, wuxYSize, 240, wuxEnd);
  tabControl->AddCallback(YXTTabSelectEvent::Code, TabCB, EvUrgent, this, nullptr);
  moreArea = new WUXArea(pWindow, "MoreA", wuxEnd);
  moreButton = new WUXButton(moreArea, "MoreBBD", wuxText, kMoreText, wuxEnd);
  moreButton->AddCallback(WUXSelectEvent::Code, ButtonCB, EvLow, this, Tag(kMoreButton));
  BuildTabs();
  OfferTickedTables();
  BuildEditArea();
  const char* aspect = WPrefFetch(AspectKey());
  // A missing preference leaves the area folded, and so does "FALSE" in any letter case. Any other
  // value unfolds it.
  more = aspect && strcasecmp(aspect, "FALSE") != 0;
  if (more) moreButton->SetText(kLessText, 0);
  // The areas stack from the top; the edit area folds away below.
  int y = 0;
  for (WUXElement* area : {static_cast<WUXElement*>(fileArea), static_cast<WUXElement*>(tableArea),
                           static_cast<WUXElement*>(moreArea), static_cast<WUXElement*>(editArea)}) {
    // Each area starts where the former one ends: with heights of 40, 240 and 30 the edit area
    // lands at 310. It is placed even when folded, so ToggleMore only has to show it.
    area->Move(0, y);
    y += area->GetYSize();
  }
  editArea->SetVisible(more);
}

void CREChooserPanel::AddTab(const char* name, const char* label, int flag) {
  auto* tab = new CREChooserTab(tabControl, name, label, flag, table, symbols);
  tab->SetTableAndCode(table, repCode);
  tab->AddCallback(WUXValueChangedEvent::Code, PickedCB, EvImmediate, this, nullptr);
  // ActivateSelectedTab uses the tab control's index on this list, so tabs have to be appended in
  // the order in which they are created in the control.
  tabs.push_back(tab);
}

void CREChooserPanel::OfferTickedTables() {
  if (!fileChooser) return;
  const std::vector<RSTAbstract*> ticked = fileChooser->GetTickedRSTs();
  // The tabs replace their former tables by this list, so unticking a file also removes its styles
  // from the grids.
  for (CREChooserTab* tab : tabs) tab->SetTables(ticked);
}

void CREChooserPanel::BuildTabs() {
  if (symbols) {
    // Symbols exist only for points: other types get no tab here.
    if (primitiveType == 1 || primitiveType == 0) AddTab("SymbolStyleChooserTab", "@@Symbol", 1);
    fileChooser->SetKindMask(8);
    fileChooser->SetStyleTypeMask(1);
    return;
  }
  const int vector = table && table->IsVectorRST();
  const int isDefault = dynamic_cast<RSTDefault*>(table) != nullptr;
  // Type 0 means no fixed kind. For a vector table, type 3 gives the line and polygon tabs and so
  // the mask 2 | 4 = 6. Type 1 gives point and text, 1 | 8 = 9, but only point when it is the
  // default table. A table that is not a vector one, or none at all, can get only the raster tab.
  const int t = primitiveType;
  if (!vector && (t == 5 || t == 0)) AddTab("RasterStyleChooserTab", "@@Raster", 16);
  if (vector && (t == 1 || t == 0)) AddTab("PointStyleChooserTab", "@@Point", 1);
  if (vector && (t == 0 || t == 2 || t == 3)) AddTab("LineStyleChooserTab", "@@Line", 2);
  if (vector && (t == 3 || t == 0)) AddTab("AreaStyleChooserTab", "@@Polygon", 4);
  if (vector && (t == 4 || (t == 1 && !isDefault) || t == 0)) AddTab("TextStyleChooserTab", "@@Text", 8);
  int flags = 0;
  // The file chooser is limited to the kinds that the tabs just made can show.
  for (CREChooserTab* tab : tabs) flags |= tab->GetKindFlag();
  fileChooser->SetKindMask(vector ? 1 : 2);
  fileChooser->SetStyleTypeMask(flags);
}

void CREChooserPanel::BuildEditArea() {
  editArea = new WUXArea(pWindow, symbols ? "FileA" : "EditA", wuxEnd);
  // A symbol chooser has a preview and no style editor, so styleEditor stays null and the other
  // methods test for that.
  if (symbols) {
    preview = new CREStylePreviewArea(editArea, "CRERepStylePreviewA", table, repCode, -1, 250, 250);
    return;
  }
  styleEditor = new CREStyleEditorTab(editArea, "CRERepStyleEditorA", "", primitiveType, table, repCode);
  styleEditor->SetStyle(repCode);
  // The editor passes itself as user data, by which TabCB tells an edit from a change of tab.
  styleEditor->AddCallback(WUXValueChangedEvent::Code, TabCB, EvUrgent, this, styleEditor);
}

std::vector<std::string> CREChooserPanel::GetTabNames() const {
  std::vector<std::string> names;
  for (const CREChooserTab* tab : tabs) names.emplace_back(tab->GetName());
  return names;
}

const char* CREChooserPanel::HelpTopic() const {
  // The first three codes are the default table's point, line and area
  // styles; any other code goes by its kind, a text style by the point
  // topic.
  const int kind = repCode >= 0 && repCode <= 2 ? repCode + 1 : primitiveType == 4 ? 1 : primitiveType;
  static const char* const kTopics[] = {"Vezide_Rozezi|Point_Style_Chooser", "Vezide_Rozezi|Line_Style_Chooser",
                                        "Vezide_Rozezi|Polygon_Style_Chooser"};
  // Code 1 gives kind 2 and the line topic, whatever the primitive type is. Code 7 with type 4
  // gives kind 1, the point topic or, in a symbol chooser, the symbol topic. Code 7 with type 5
  // falls outside 1 to 3 and has no topic, so the Help button does nothing.
  if (kind == 1 && symbols) return "Vezide_Rozezi|Symbol_Style_Chooser";
  return kind >= 1 && kind <= 3 ? kTopics[kind - 1] : nullptr;
}

void CREChooserPanel::Popup() {
  for (CREChooserTab* tab : tabs) tab->SetTableAndCode(table, repCode);
  // A window already on screen is only raised. Its file list is not rebuilt, which leaves the
  // user's state as it is.
  if (pWindow && pWindow->IsShowing()) {
    pWindow->ZOrderPromote(0);
    return;
  }
  Panel::Popup();
  // The chooser is rebuilt before its ticks are read, so that the tabs get the tables of the fresh
  // list.
  if (fileChooser) fileChooser->Rebuild();
  OfferTickedTables();
}

void CREChooserPanel::ToggleMore() {
  if (!editArea) return;
  more = !more;
  moreButton->SetText(more ? kLessText : kMoreText, 0);
  editArea->SetVisible(more);
  if (pWindow) {
    // The window grows or shrinks by exactly the edit area's height, for instance from 400 to 650
    // and back for an area of 250. The height never goes below 1.
    const int height = pWindow->GetClientYSize() + (more ? 1 : -1) * editArea->GetYSize();
    pWindow->ResizeClientRegion(pWindow->GetClientXSize(), std::max(height, 1));
  }
}

void CREChooserPanel::ActivateSelectedTab() {
  const int index = tabControl ? tabControl->GetSelectedTabIndex() : -1;
  // Events for the tab that is already active are ignored unless TabCB noted an edit in the
  // meantime.
  if (index == lastTab && !refreshPending) return;
  lastTab = index;
  refreshPending = 0;
  // The index is -1 when there is no tab control, and the range test also covers a panel without
  // tabs.
  if (index >= 0 && index < static_cast<int>(tabs.size())) tabs[index]->SetTableAndCode(table, repCode);
}

void CREChooserPanel::ApplyStyle() {
  // A panel opened for a map styles the selected shapes and sends no PANApplyEvent. One opened for
  // a table replaces the edited style and then sends the event, even if there was no style to
  // replace.
  if (map) {
    ApplyToSelection();
    return;
  }
  ARTStyle_t* current = GetChosenStyle();
  ARTStyle_t* existing = table ? table->GetStyleById(repCode) : nullptr;
  if (current && existing) {
    ARTStyle_t* copy = table->CreateStyleCopy(current);
    // With the id and group of the existing style the copy takes its place, so whatever refers to
    // that code shows the new look.
    copy->id = existing->id;
    copy->group = existing->group;
    for (int i = 0; i < table->GetNumOfParts(copy); ++i)
      if (const char* file = SymbolFileOf(copy, i)) table->LinkSymbolDataSet(file);
    // A nonzero result means that the table refused the copy, so it is freed here; otherwise it is
    // the table's.
    if (table->ModifyStyle(copy, 1) != 0) ARTDestroyStyle(copy);
  }
  SendEvent(new PANApplyEvent(this));
}

// Gives each selected shape a style of its own in its layer's direct table, under the shape number
// both as id and as key: shape 57 gets id 57 and key "57". Shapes on layers without such a table
// are skipped.
void CREChooserPanel::ApplyToSelection() {
  if (!map) return;
  ARTStyle_t* chosen = GetChosenStyle();
  if (!chosen) return;
  TYRNProject* project = TYRNGetCurrentProject();
  if (auto* active = dynamic_cast<TYRNMapVectorLayer*>(project ? project->GetActiveObject(nullptr) : nullptr))
    active->SetDrawingRepCode(nullptr);
  map->GetDrawingSettings().SetName("");
  SelectionIterator walk(map);
  int layerId = -1;
  for (int shape = walk.First(&layerId); shape != -1; shape = walk.Next(&layerId)) {
    auto* layer = dynamic_cast<TYRNMapVectorLayer*>(map->FindLayerById(layerId));
    RST* direct = layer ? dynamic_cast<RST*>(layer->GetRST(1)) : nullptr;
    if (!direct) continue;
    // Copied as text because the key may belong to the very style that is deleted below, while the
    // event at the end of the loop still needs it.
    std::string former;
    RST* formerTable = layer->GetActiveRST();
    if (const char* key = formerTable ? formerTable->GetShapeKey(layer->GetGDBLayer(), shape, 0) : nullptr)
      former = key;
    const std::string key = std::to_string(shape);
    // The shape's earlier own style goes first, so that the key is free for the new one.
    if (direct->StyleExists(key.c_str())) direct->DeleteStyle(direct->GetREPCodeByKey(key.c_str()), -1, 1);
    drawStyles.SetStyle(chosen, primitiveType, 0, 0);
    // A layer's own table without a group gets one for its shapes' styles.
    TKVLutGroup_t* group = direct->GetFirstGroup();
    const int groupId = group ? group->id : direct->CreateGroup("Default", -1, 1);
    // Every shape needs a separate copy, as the table keeps the one it is given.
    ARTStyle_t* copy = direct->CreateStyleCopy(chosen);
    copy->id = shape;
    copy->group = groupId;
    if (direct->AddStyle(copy, key.c_str(), 1) < 0) {
      ARTDestroyStyle(copy);
      continue;
    }
    // Sent only after the new style is in the table, so receivers can already find it. It also
    // carries the former key and table.
    layer->SendEvent(new VLYRShapeRSTModifiedEvent(layer, shape, -1, former.c_str(), formerTable));
  }
  // Runs after the loop and therefore also with an empty selection: the chosen style becomes the
  // map's drawing style either way.
  map->GetDrawingSettings().SetStyle(chosen, primitiveType, 0, 0);
}

// What the editor holds comes first, since it includes the user's fine-tuning of a pick. A symbol
// chooser has no editor and goes by the tab last picked in, or the first tab before any pick.
ARTStyle_t* CREChooserPanel::GetChosenStyle() const {
  if (ARTStyle_t* edited = styleEditor ? styleEditor->GetEditor()->GetStyle() : nullptr) return edited;
  if (pickedTab) return pickedTab->GetCurrentStyle();
  return tabs.empty() ? nullptr : tabs.front()->GetCurrentStyle();
}

void CREChooserPanel::ShowPicked(CREChooserTab* tab) {
  ARTStyle_t* style = tab ? tab->GetPickedStyle() : nullptr;
  if (!style) return;
  // Noted before the editor test, because GetChosenStyle relies on it in symbol choosers.
  pickedTab = tab;
  if (!styleEditor) return;
  // The picked style goes into a table of the chooser's own, so that the
  // editor can fine-tune it without touching the edited table before
  // Apply.
  if (!pickedTable) pickedTable = RSTMgr::NewWorkingRSTCopy(1, nullptr);
  if (!pickedTable) return;
  if (!pickedTable->GetFirstGroup()) pickedTable->CreateGroup("Picked", -1, 0);
  // Only the latest pick is kept. The loop takes the first style until none is left, and has to
  // stop at a failed deletion or it would meet the same style forever.
  for (ARTStyle_t* old = pickedTable->GetFirstStyle(); old; old = pickedTable->GetFirstStyle())
    if (pickedTable->DeleteStyle(old->id, -1, 0) != 0) break;
  ARTStyle_t* copy = pickedTable->CreateStyleCopy(style);
  copy->group = pickedTable->GetFirstGroup()->id;
  // The symbol files the copy names are linked before it is added, so that its point parts can
  // find their symbols in this table.
  for (int i = 0; i < pickedTable->GetNumOfParts(copy); ++i)
    if (const char* file = SymbolFileOf(copy, i)) pickedTable->LinkSymbolDataSet(file);
  const int id = pickedTable->AddStyle(copy, nullptr, 0);
  if (id < 0) {
    ARTDestroyStyle(copy);
    return;
  }
  // The table has to be set first: the id is one of pickedTable's and means nothing in the table
  // the editor showed before.
  styleEditor->SetTable(pickedTable);
  styleEditor->SetStyle(id);
}

void CREChooserPanel::FilesChangedCB(XOMEvent* event) {
  static_cast<CREChooserPanel*>(event->GetTarget())->OfferTickedTables();
}

void CREChooserPanel::PickedCB(XOMEvent* event) {
  auto* panel = static_cast<CREChooserPanel*>(event->GetTarget());
  // The event's source is the tab that was picked in. For any other source the cast gives null,
  // and ShowPicked returns at once.
  panel->ShowPicked(dynamic_cast<CREChooserTab*>(event->GetSource()));
}

void CREChooserPanel::ButtonCB(XOMEvent* event) {
  auto* panel = static_cast<CREChooserPanel*>(event->GetTarget());
  // Undoes Tag. More, Help, Apply and Cancel are tested by value, and what remains is treated as
  // OK.
  const auto pressed = static_cast<Button>(reinterpret_cast<intptr_t>(event->GetUserData()));
  if (pressed == kMoreButton) {
    panel->ToggleMore();
  } else if (pressed == kHelpButton) {
    if (const char* topic = panel->HelpTopic()) YXTShowHelp(topic);
  } else if (pressed == kApplyButton) {
    panel->Apply();
  } else if (pressed == kCancelButton) {
    panel->Cancel();
  } else {
    // OK: the style goes where Apply puts it, then the window goes.
    panel->Ok();
    panel->Popdown();
  }
}

void CREChooserPanel::TableGoneCB(XOMEvent* event) {
  auto* panel = static_cast<CREChooserPanel*>(event->GetTarget());
  // The table is let go before the panel is destroyed. With the pointer null, the panel's
  // destructor does not touch a table that is itself being destroyed.
  panel->table->RemoveCallback(-1, nullptr, EvAny, panel, nullptr);
  panel->table = nullptr;
  panel->DestroyNow();
}

void CREChooserPanel::TabCB(XOMEvent* event) {
  auto* panel = static_cast<CREChooserPanel*>(event->GetTarget());
  // An edit does not change the tab index, so without this flag ActivateSelectedTab would return
  // early.
  if (event->GetUserData() == panel->styleEditor) panel->refreshPending = 1;
  panel->ActivateSelectedTab();
}

// ================================================================ kinds

CREStyleChooserPanel::CREStyleChooserPanel(WUXParent* parent, const char* title, RSTAbstract* table, int repCode,
                                           int primitiveType, int modal)
    : CREChooserPanel(parent, title, table, repCode, primitiveType, modal, 0) {}
CREStyleChooserPanel::CREStyleChooserPanel(WUXParent* parent, const char* title, TYRNMap* map, ARTStyle_t* style,
                                           int primitiveType, int modal)
    : CREChooserPanel(parent, title, map, style, primitiveType, modal, 0) {}
// Differs from the style chooser in the last argument alone: 1 selects the symbol grid, the
// preview and the symbol preference key.
CRESymbolChooserPanel::CRESymbolChooserPanel(WUXParent* parent, const char* title, RSTAbstract* table, int repCode,
                                             int primitiveType, int modal)
    : CREChooserPanel(parent, title, table, repCode, primitiveType, modal, 1) {}
CRESymbolChooserPanel::CRESymbolChooserPanel(WUXParent* parent, const char* title, TYRNMap* map, ARTStyle_t* style,
                                             int primitiveType, int modal)
    : CREChooserPanel(parent, title, map, style, primitiveType, modal, 1) {}

// Runs before the base destructor takes down the window, while the fold state is still that of the
// open panel.
CRESymbolChooserPanel::~CRESymbolChooserPanel() { WPrefSet(AspectKey(), more ? "TRUE" : "FALSE"); }

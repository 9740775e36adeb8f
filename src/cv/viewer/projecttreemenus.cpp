// What the user does to the maps tree's items beyond selecting them: their
// pop-ups and the delete key. Everything that can lose work goes through
// the commands that ask first.
#include <strings.h>

#include <cstdint>
#include <cstring>

#include "base/low/nls.h"
#include "base/omxrst/artsymbols.h"
#include "cv/layout/srdsurround.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/stylecommands.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/clipboardcommands.h"
#include "cv/viewer/layercolorcallbacks.h"
#include "cv/viewer/mapcommands.h"
#include "cv/viewer/projectview.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/viewwindow.h"
#include "wux/menu.h"

namespace {

// Ids given to AddCommand and acted on in the items' RunCommand methods. One list serves several
// kinds of item: maps and areas act on kRename alone and ignore the rest, while representation
// tables handle all five.
enum Command { kRemove, kRename, kSetDefault, kProperties, kEditor };

// The pop-up's parent for the panels its entries open.
WUXParent* PanelParent(const GenericItem* item) { return item->GetTree(); }

// The rule of the entries that open a style panel.
const char kStylePanels[] = "StylePanelsAvailable";

// The rule holds and the program has that panel.
int OffersPanel(const GenericItem* item, const char* panelClass) {
  // The rule is tested first, so the panel lookup is skipped when it fails. The result is 0 or 1
  // and goes straight to SetSensitive.
  return PopupRuleHolds(item, kStylePanels) && StylePanelAvailable(panelClass);
}

// A null area gives false, because the loop condition tests it before asking for the child count.
// The cast also accepts classes derived from the vector layer and skips null children.
bool HasVectorLayer(const TYRNMapArea* area) {
  for (int i = 0; area && i < area->GetChildCount(); ++i)
    if (dynamic_cast<TYRNMapVectorLayer*>(area->GetChild(i))) return true;
  return false;
}

}  // namespace

// ------------------------------------------------------------ MapItem

void MapItem::ActionWhenDeleteKey() {
  if (TYRNMap* map = GetMap()) RemoveMap(map);
}

// Entries work in two ways. Those made with AddCommand carry only an id, and RunCommand looks the
// map up again when it acts. Those given to LayerColorCallbacks::Bind hold the map pointer taken
// here, while the menu is built.
void MapItem::BuildPopupMenu() {
  TYRNMap* map = GetMap();
  // The window is not used further down, but a map item without one gets no pop-up.
  if (!map || !GetViewWindow()) return;
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "MapItemPopup");
  if (!popup) return;
  AddActionItem(popup, "NewArea", map);
  AddSeparator(popup);
  BuildActionPopupMenu(popup, map, 1, 1, 1, 0, 1);
  // The order of the two bound pointers belongs to the callback, not to Bind: removal takes the
  // map first and null second, while New takes null first and the map second. Keep each pair as
  // its callback expects.
  LayerColorCallbacks::Bind(AddPopupEntry(popup, "Popup7", "@@Remove"), LayerColorCallbacks::RemoveMapCommand, map,
                            nullptr);
  AddCommand(popup, "Popup6", "@@Rename", kRename);
  WUXPopupItem* styles = AddPopupEntry(popup, "Popup7", "@@Representation");
  LayerColorCallbacks::Bind(AddPopupEntry(styles, "Popup7", "@@New"), LayerColorCallbacks::NewVectorRST, nullptr, map);
  LayerColorCallbacks::Bind(AddPopupEntry(styles, "Popup7", "@@Load..."), LayerColorCallbacks::LoadRSTIntoMap,
                            PanelParent(this), map);
  AddSeparator(popup);
  WUXPopupItem* properties = AddPopupEntry(popup, "Popup8", "@@Properties...");
  // An unavailable panel greys the entry rather than hiding it, and the callback is bound either
  // way.
  properties->SetSensitive(OffersPanel(this, "MapPropertiesPanel"));
  LayerColorCallbacks::Bind(properties, LayerColorCallbacks::OpenMapPropertiesPanel, PanelParent(this), map);
}

void MapItem::ActionWhenDoubleClicked() {
  if (TYRNMap* map = GetMap()) OpenMapProperties(map, PanelParent(this));
}

void MapItem::RunCommand(int command) {
  TYRNMap* map = GetMap();
  if (!map) return;
  switch (command) {
    case kRename:
      EditText();
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ AreaItem

void AreaItem::ActionWhenDeleteKey() {
  if (TYRNMapArea* area = GetArea()) RemoveArea(area);
}

// Unlike the map's pop-up, this one does not ask for a view window. Removal and properties are
// bound to the area itself; renaming comes back through RunCommand.
void AreaItem::BuildPopupMenu() {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "MapItemPopup");
  if (!popup) return;
  for (const char* name : {"AddLayer", "NewImageLayer", "NewVectorLayer", "NewBitmapLayer"})
    AddActionItem(popup, name, area);
  AddSeparator(popup);
  BuildActionPopupMenu(popup, area, 1, 1, 1, 0, 1);
  LayerColorCallbacks::Bind(AddPopupEntry(popup, "Popup7", "@@Remove"), LayerColorCallbacks::RemoveAreaCommand, area,
                            nullptr);
  AddCommand(popup, "Popup6", "@@Rename", kRename);
  AddSeparator(popup);
  AddActionItem(popup, "OpenSurroundWizard", area);
  WUXPopupItem* elements = AddPopupEntry(popup, "CreateSurroundElement", "@@Create");
  // Null when the area has no surround or one of another class; the neatline entry then keeps the
  // state it was created with.
  auto* surround = dynamic_cast<SRDSurround*>(area->GetSurround());
  const char* units = area->GetUnitsLabel();
  for (const char* name :
       {"CreateDefaultNeatline", "CreateDefaultBorder", "CreateDefaultGrid", "CreateDefaultTitle",
        "CreateDefaultScalebar", "CreateDefaultNorthArrow", "CreateDefaultLegend", "CreateDefaultLogo"}) {
    // An action that yields no entry is skipped and the loop goes on. The tests below can only
    // grey an entry, so one that is already grey stays so.
    WUXElement* entry = AddActionItem(elements, name, area);
    if (!entry) continue;
    // One neatline per surround; a scale bar means nothing in degrees.
    if (strcasecmp(name, "CreateDefaultNeatline") == 0 && surround && surround->GetNeatline()) entry->SetSensitive(0);
    // The label is compared with the translated word, so the test follows the language in use;
    // comparing with the bare key would miss it. Without a label the entry is left as it is.
    if (strcasecmp(name, "CreateDefaultScalebar") == 0 && units && strcmp(units, NLSLookup("@@Degrees")) == 0)
      entry->SetSensitive(0);
  }
  // The entry's own state is kept in the condition. An entry already grey stays grey even with a
  // vector layer present, and a sensitive one turns grey when the area has none.
  if (WUXElement* index = AddActionItem(popup, "OpenIndexationWizard", area))
    index->SetSensitive(index->IsSensitive() && HasVectorLayer(area));
  AddSeparator(popup);
  AddActionItem(popup, "ZoomOverviewArea", area);
  AddSeparator(popup);
  // The area's panel comes with its own piece; until then the entry is
  // greyed by the panel table.
  WUXPopupItem* properties = AddPopupEntry(popup, "Popup8a", "@@Properties...");
  properties->SetSensitive(OffersPanel(this, "AreaPropertiesPanel"));
  // The area comes first and the parent second here, the reverse of the map's properties entry.
  LayerColorCallbacks::Bind(properties, LayerColorCallbacks::OpenAreaPropertiesPanel, area, PanelParent(this));
}

void AreaItem::ActionWhenDoubleClicked() {
  if (TYRNMapArea* area = GetArea()) OpenAreaProperties(PanelParent(this), area);
}

void AreaItem::RunCommand(int command) {
  TYRNMapArea* area = GetArea();
  if (!area) return;
  if (command == kRename) EditText();
}

// ------------------------------------------------------------ RstItem

void RstItem::ActionWhenDeleteKey() {
  // Removal needs both the owning map and the table; if either is null the key does nothing.
  if (map && GetRST()) RemoveRSTFromMap(map, GetRST());
}

void RstItem::BuildPopupMenu() {
  RSTAbstract* rst = GetRST();
  if (!rst) return;
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "RSTItemPopup");
  if (!popup) return;
  // The editor opens on a table with style data only.
  AddCommand(popup, "Popup1", "@RepEditMenuItem:Representation Editor...", kEditor)
      ->SetSensitive(OffersPanel(this, "CRERepEditorPanel") && rst->GetREPStyleList());
  AddCommand(popup, "Popup1a", "@SetAsMapDefault:Set As Map's Default", kSetDefault);
  AddSeparator(popup);
  WUXPopupItem* save = AddPopupEntry(popup, "Popup2", "@@Save");
  // Save needs a table that is both changed and writable. Save As below has no such condition, so
  // an unchanged or read-only table can still be written under another name.
  save->SetSensitive(rst->IsModified() && rst->CanBeModified());
  LayerColorCallbacks::Bind(save, LayerColorCallbacks::SaveRSTWithSymbols, nullptr, rst);
  LayerColorCallbacks::Bind(AddPopupEntry(popup, "Popup3", "@SaveAsLLL:Save As..."),
                            LayerColorCallbacks::SaveRSTWithSymbolsAs, nullptr, rst);
  AddSeparator(popup);
  WUXPopupItem* files = AddPopupEntry(popup, "Popup4", "@SymbolFile:Symbol File");
  AddActionItem(files, "CreateSymbolDataset", rst);
  AddActionItem(files, "LinkSymbolDataset", rst);
  AddSeparator(popup);
  AddCommand(popup, "Popup5", "@@Rename", kRename);
  AddCommand(popup, "Popup6", "@RemoveRST:Remove from Map", kRemove);
  AddSeparator(popup);
  AddCommand(popup, "Popup7", "@@Properties...", kProperties)->SetSensitive(OffersPanel(this, "RSTPropertiesPanel"));
}

void RstItem::ActionWhenDoubleClicked() {
  RSTAbstract* rst = GetRST();
  // The double click and the kEditor command test different things: here a classification table is
  // passed over, there the table must have style data.
  if (rst && !rst->IsClassificationRST()) OpenRepresentationEditor(GetViewWindow(), rst);
}

// The class name has to match the one the pop-up's properties entry uses, and the table tells
// which panel is meant.
void RstItem::ClosePanels() { CloseStylePanel("RSTPropertiesPanel", GetRST(), nullptr); }

void RstItem::RunCommand(int command) {
  RSTAbstract* rst = GetRST();
  if (!rst) return;
  switch (command) {
    case kEditor:
      // A table without style data has nothing to edit.
      if (rst->GetREPStyleList()) OpenRepresentationEditor(GetViewWindow(), rst);
      break;
    case kSetDefault:
      // The map is told the table's position, not its pointer, so rstIndex must still match the
      // table's place in the map.
      if (map) map->SetDefaultRST(rstIndex, 1);
      break;
    case kProperties:
      OpenRSTPropertiesPanel(rst, PanelParent(this));
      break;
    case kRename:
      EditText();
      break;
    case kRemove:
      if (map) RemoveRSTFromMap(map, rst);
      break;
    default:
      break;
  }
}

// ------------------------------------------------------------ SymbolFileItem

void SymbolFileItem::BuildPopupMenu() {
  if (!rst) return;
  WUXPopupItem* popup = NewTreePopup(this, popupMenu, GetTree(), "SymItemPopup");
  if (!popup) return;
  // One node holding the index serves as the single argument of both actions below. It belongs to
  // this method and must live until both entries are made.
  VORNNode* argument = NewNumberValue(index);
  AddActionItem(popup, "EditSymbolDatasetByIndex", rst, 1, &argument);
  AddActionItem(popup, "UnlinkSymbolDatasetByIndex", rst, 1, &argument);
  FreeValueNode(argument);
  AddSeparator(popup);
  const ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(rst->GetREPStyleList(), index);
  // The index travels in the pointer argument itself: index 2 becomes a pointer of value 2, and
  // index 0 arrives as null. The callbacks must convert it back and never dereference it. Going
  // through intptr_t matches the integer to the pointer's width.
  void* symbols = reinterpret_cast<void*>(static_cast<intptr_t>(index));
  WUXPopupItem* save = AddPopupEntry(popup, "Popup2", "@@Save");
  // The set is tested first because the lookup may find none; Save is then grey.
  save->SetSensitive(set && set->modified && ARTSymbolFileCanBeModifiedUsingIndex(rst->GetREPStyleList(), index));
  LayerColorCallbacks::Bind(save, LayerColorCallbacks::SaveSymbolDataSet, rst, symbols);
  LayerColorCallbacks::Bind(AddPopupEntry(popup, "Popup3", "@SaveAsLLL:Save As..."),
                            LayerColorCallbacks::SaveSymbolDataSetAs, rst, symbols);
  AddSeparator(popup);
  WUXPopupItem* properties = AddPopupEntry(popup, "Popup5", "@@Properties...");
  properties->SetSensitive(OffersPanel(this, "SymbolPropertiesPanel"));
  LayerColorCallbacks::Bind(properties, LayerColorCallbacks::OpenSymbolPropertiesPanel, rst, symbols);
}

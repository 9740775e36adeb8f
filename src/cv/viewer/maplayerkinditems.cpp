// The map-layer items of the RGB, pseudo-colour, thematic, bitmap and vector families: kind icons, pop-up menus,
// properties panels and the style tables that may be dropped on them.
#include "cv/viewer/maplayerkinditems.h"

#include <cstdio>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/joins.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/layertype.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrnpct.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "cv/mapmodel/actionregistry.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/mapbitmaplayer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/maprgblayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/scriptvalues.h"
#include "cv/mapmodel/tyrnaction.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/panels/rasterlayerpanels.h"
#include "cv/panels/vlayerpanel.h"
#include "cv/styles/stylepanels.h"
#include "cv/viewer/colourlegenditems.h"
#include "cv/viewer/rastercommands.h"
#include "cv/viewer/thematiclegenditem.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/vectorlegenditem.h"
#include "wux/menu.h"
#include "wux/yxt/yxttree.h"

namespace {

// The entries select or clear every shape of the layer's own data; the
// layer hears of the change from its selection and redraws.
void SelectEveryShape(TYRNMapLayer* layer) {
  // A layer without shape data is passed over silently, so the handler may be called for a layer
  // of a family that has none.
  if (GDBLayer_t* shapes = layer->GetGDBLayer()) GDBSelectEntireLayer(shapes);
}
void UnselectEveryShape(TYRNMapLayer* layer) {
  if (GDBLayer_t* shapes = layer->GetGDBLayer()) GDBUnselectEntireLayer(shapes);
}
const TYRNMapLayerSelectionHandlers kWholeLayerSelection{SelectEveryShape, UnselectEveryShape};
// The table in force for the items of this file, shared by them all. It is never null: a null
// passed to the setter puts the whole-layer table back, so code here tests only the two members,
// which may be null in a table set from outside.
const TYRNMapLayerSelectionHandlers* gSelection = &kWholeLayerSelection;

// These ids share one number space with the base class's commands such as kProperties, and
// RunCommand takes its own first; an id equal to one of the base's would hide that one.
// kFirstColour must stay last, because the colour entries take the ids from it upwards: with six
// colours, 104 to 109.
enum FamilyCommand {
  kSelectAll = 100,
  kUnselectAll,
  kClassificationEditor,
  kMoreColour,
  kFirstColour,
};

// The colour submenu's entries: element name, label, colour name.
struct ColourEntry {
  const char* element;
  const char* label;
  const char* colour;
};
// The position in this table is the command's offset from kFirstColour, so menu and RunCommand
// agree as long as both read it. The third column is the argument handed to the colour action; the
// second is only the label shown.
const ColourEntry kColours[] = {
    {"PopupColor2", "@@Red", "Red"},   {"PopupColor3", "@@Blue", "Blue"},     {"PopupColor5", "@@Green", "Green"},
    {"PopupColor6", "@@Pink", "Pink"}, {"PopupColor7", "@@Yellow", "Yellow"}, {"PopupColor8", "@@Cyan", "Cyan"},
};
const int kColourCount = static_cast<int>(sizeof kColours / sizeof kColours[0]);

int IsRaster(const RSTAbstract* rst) { return rst->IsRasterRST(); }
int IsVector(const RSTAbstract* rst) { return rst->IsVectorRST(); }

// A null layer counts as hidden, so callers need not test it first.
const char* VisibleOr(const TYRNMapLayer* layer, const char* shown, const char* hidden) {
  return layer && layer->IsDisplayable() ? shown : hidden;
}

}  // namespace

// Answers the table that was in force, or null when it was the built-in one, so passing the answer
// back later restores the former state in both cases. Only the pointer is kept: the caller's table
// must outlive its use here.
const TYRNMapLayerSelectionHandlers* TYRNSetMapLayerSelectionHandlers(const TYRNMapLayerSelectionHandlers* handlers) {
  const TYRNMapLayerSelectionHandlers* former = gSelection == &kWholeLayerSelection ? nullptr : gSelection;
  gSelection = handlers ? handlers : &kWholeLayerSelection;
  return former;
}

// ------------------------------------------------------------ shared

TYRNMapLayerKindTI::TYRNMapLayerKindTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent,
                                       const char* icon)
    : TYRNMapLayerTI(view, layer, parent, icon) {
  mcRegisterTYRNClass("TYRNMapLayerKindTI", "TYRNMapLayerTI", nullptr);
}

// A kind icon of null means "leave the icon alone", which the vector family uses when its data is
// absent. The prefix is set before the base class refreshes the row.
void TYRNMapLayerKindTI::RefreshAppearance() {
  if (const char* icon = GetLayer() ? KindIcon() : nullptr) SetIconPrefix(icon);
  TYRNMapLayerTI::RefreshAppearance();
}

int TYRNMapLayerKindTI::InMetaLayer() const { return GetLayer() && GetLayer()->GetMetaLayer() != nullptr; }

// Inside a meta layer only a thematic item opens its properties on a double click; the other
// families stay silent there, in line with their pop-up menus, which are not built inside one
// either.
void TYRNMapLayerKindTI::ActionWhenDoubleClicked() {
  if (!GetLayer() || !GetTree()) return;
  if (InMetaLayer() && !dynamic_cast<TYRNMapThematicLayerTI*>(this)) return;
  OpenProperties();
}

// Sensitivity is only ever narrowed: an entry that AddActionItem left greyed stays greyed even on
// a visible layer. With whenVisible the layer must not be null, which the menu builders check
// before they come here. The answer may be null when no entry was made.
WUXElement* TYRNMapLayerKindTI::AddLayerAction(WUXParent* menu, const char* name, int whenVisible, TYRNObject* target) {
  WUXElement* entry = AddActionItem(menu, name, target);
  if (entry && whenVisible) entry->SetSensitive(entry->IsSensitive() && GetLayer()->IsDisplayable());
  // A tool whose panel is not in the program is greyed, not a dead entry.
  if (entry && !TYRNRasterToolAvailable(name)) entry->SetSensitive(0);
  return entry;
}

// Both entries are always added and merely greyed when the layer is not selectable or the table in
// force lacks that function. RunCommand reads the table again when the entry is chosen, so a table
// changed while the menu is open takes effect.
void TYRNMapLayerKindTI::AddSelectionItems(WUXParent* menu) {
  const int selectable = GetLayer()->IsSelectable();
  AddCommand(menu, "PopupSelectAll", "@SelectAllShapes:Select all shapes", kSelectAll)
      ->SetSensitive(selectable && gSelection->selectAll != nullptr);
  AddCommand(menu, "PopupUnselectAll", "@UnselectAll:Unselect all shapes", kUnselectAll)
      ->SetSensitive(selectable && gSelection->unselectAll != nullptr);
}

void TYRNMapLayerKindTI::AddZoomItems(WUXParent* menu) {
  AddLayerAction(menu, "ZoomOverviewLayer", 1, nullptr);
  AddLayerAction(menu, "ZoomLayerOneToOne", 1, nullptr);
}

// The fixed colours need the registered action that applies them, whereas the "More..." entry
// depends on the colour panel instead, so one can be greyed while the other works. The ids follow
// the table: Green, at index 2, gets 104 + 2 = 106.
void TYRNMapLayerKindTI::AddColourMenu(WUXParent* menu) {
  WUXPopupItem* colours = AddPopupEntry(menu, "PopupColor1", "@@Color");
  const int colourable = FindAction("ChangeLayerColorByName") != nullptr;
  for (int i = 0; i < kColourCount; ++i)
    AddCommand(colours, kColours[i].element, kColours[i].label, kFirstColour + i)->SetSensitive(colourable);
  AddCommand(colours, "PopupColor9", "@More_SuspensionPoints:More...", kMoreColour)
      ->SetSensitive(TYRNLayerColourPanelAvailable());
}

// Both forms show the same element and label but send different commands. The general one goes
// through to the base class; the classification one is handled in this class and is greyed unless
// the layer's first table is a classification.
void TYRNMapLayerKindTI::AddRepresentationEditor(WUXParent* menu, int classificationOnly) {
  if (!classificationOnly) {
    AddCommand(menu, "Popup1", "@RepEditMenuItem:Representation Editor...", kRepresentationEditor)
        ->SetSensitive(RepresentationEditorAvailable());
    return;
  }
  // The image families edit a classification's table only.
  RSTAbstract* rst = GetLayer()->GetRST(0);
  AddCommand(menu, "Popup1", "@RepEditMenuItem:Representation Editor...", kClassificationEditor)
      ->SetSensitive(RepresentationEditorAvailable() && rst && rst->IsClassificationRST());
}

void TYRNMapLayerKindTI::AddPropertiesItem(WUXParent* menu) {
  AddCommand(menu, "PropertiesPI", "@@Properties...", kProperties);
}

// Without an entry or a port the method leaves things as AddActionItem made them. Otherwise the
// entry is greyed when the port has no open file, or when its channel has no joins and the file's
// type is not 3. A count of 0 with type 3 therefore keeps the entry usable, as does a count of 1
// with another type.
void TYRNMapLayerKindTI::AddImageSpreadsheet(WUXParent* menu, const char* sourcePort) {
  WUXElement* entry = AddActionItem(menu, "SpreadSheet", GetLayer());
  TYRNMapLayerPort* port = GetLayer()->FindPort(sourcePort);
  if (!entry || !port) return;
  TYRNProject* project = GetLayer()->GetProject();
  FMFileManager* files = project ? project->GetFileManager() : nullptr;
  // A negative file id means there is no file to ask for, so it is tested before the file manager
  // is called.
  FILE* fp = files && port->GetFileId() >= 0 ? files->GetFileHandle(port->GetFileId()) : nullptr;
  // Attributes of an image channel live in its joins, or in a native file.
  if (!fp || (GDBGetNumberJoins(fp, 2, port->GetLayerIndex()) <= 0 && fp2type(fp) != 3)) entry->SetSensitive(0);
}

// Four things must hold for a drop: the dragged row is a table row of kind 5, it carries an RST,
// the map of this layer already knows a table with that file id, and the family's own test accepts
// it. A table from outside the map is thus refused even when its type fits.
int TYRNMapLayerKindTI::IsMapStyleTable(YXTTreeItem* dragged, int (*accepts)(const RSTAbstract* rst)) const {
  auto* row = dynamic_cast<RstItem*>(dragged);
  auto* rst = row && row->GetKind() == 5 ? dynamic_cast<RST*>(row->GetRST()) : nullptr;
  TYRNMap* map = GetLayer() ? GetLayer()->GetMap() : nullptr;
  return rst && map && map->FindRSTByFileIndex(rst->GetFileId()) && accepts(rst);
}

// Colour ids form a range and are dealt with before the switch; ids unknown here end in the
// default branch and go to the base class. Id 106, for example, gives index 106 - 104 = 2 and the
// colour name "Green".
void TYRNMapLayerKindTI::RunCommand(int command) {
  TYRNMapLayer* layer = GetLayer();
  if (!layer) return;
  if (command >= kFirstColour && command < kFirstColour + kColourCount) {
    // The viewer's command colours each family its own way (a thematic
    // layer through its table).
    VORNNode* argument = NewStringValue(kColours[command - kFirstColour].colour);
    // The action's result is freed at once and the argument after the call, whether or not the
    // action was found; returning early between the two would leak the argument.
    if (TYRNAction* colour = FindAction("ChangeLayerColorByName")) FreeValueNode(colour->Invoke(layer, 1, &argument));
    FreeValueNode(argument);
    return;
  }
  switch (command) {
    case kSelectAll:
      if (gSelection->selectAll) gSelection->selectAll(layer);
      break;
    case kUnselectAll:
      if (gSelection->unselectAll) gSelection->unselectAll(layer);
      break;
    case kMoreColour:
      TYRNOpenMoreLayerColour(layer, GetTree());
      break;
    case kClassificationEditor:
      // The classification test made for the menu is repeated, since the layer's table is looked
      // up afresh when the command runs and may no longer be the one the menu saw.
      if (RSTAbstract* rst = layer->GetRST(0))
        if (rst->IsClassificationRST()) OpenLayerRepresentationEditor(GetViewWindow(), layer);
      break;
    default:
      TYRNMapLayerTI::RunCommand(command);
      break;
  }
}

// ------------------------------------------------------------ thematic

TYRNMapThematicLayerTI::TYRNMapThematicLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
    : TYRNMapLayerKindTI(view, layer, parent, "tl_pc.bmp") {
  mcRegisterTYRNClass("TYRNMapThematicLayerTI", "TYRNMapLayerTI", nullptr);
  // The refresh is called here and not in the base constructor, because a virtual call made there
  // would not yet reach this class's KindIcon. The other families' constructors do the same.
  RefreshAppearance();
}

const char* TYRNMapThematicLayerTI::KindIcon() const {
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(GetLayer());
  if (thematic && thematic->IsBitmapSource()) return VisibleOr(GetLayer(), "tl_bitmap.bmp", "tl_bitmap_off.bmp");
  return VisibleOr(GetLayer(), "tl_pc.bmp", "tl_pc_off.bmp");
}

// This is the one family menu here that is also built inside a meta layer. A layer with a bitmap
// source gets the colour submenu in place of the filter, spreadsheet and analysis entries, which
// are offered for the other sources only.
void TYRNMapThematicLayerTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetTree() || !NewTreePopup(this, popupMenu, GetTree(), "ThematicPopupMenu")) return;
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(layer);
  const int bitmapSource = thematic && thematic->IsBitmapSource();
  TYRNMapLayerTI::BuildPopupMenu(popupMenu, 1);
  AddSeparator(popupMenu);
  if (WUXElement* toggle = AddActionItem(popupMenu, "LayerToggleSelectable", layer))
    toggle->SetSensitive(toggle->IsSensitive() && layer->IsSelectable());
  AddSelectionItems(popupMenu);
  AddZoomItems(popupMenu);
  AddSeparator(popupMenu);
  if (bitmapSource) AddColourMenu(popupMenu);
  AddRepresentationEditor(popupMenu, 0);
  BuildLegendMenu(popupMenu);
  if (!bitmapSource) {
    AddLayerAction(popupMenu, "FilterPanel", 1, layer);
    // The action is looked up first so that the separator is not added on its own when there is no
    // spreadsheet entry to follow it.
    if (FindAction("SpreadSheet")) {
      AddSeparator(popupMenu);
      AddActionItem(popupMenu, "SpreadSheet", layer);
    }
    AddLayerAction(popupMenu, "NumericValues", 1, layer);
    AddLayerAction(popupMenu, "Histograms", 0, layer);
    AddLayerAction(popupMenu, "Profile", 1, layer);
  }
  AddSeparator(popupMenu);
  AddPropertiesItem(popupMenu);
}

// Walks the table group by group and makes one row per entry, identified by the entry's key; two
// groups of 3 and 1 entries give 4 rows. Zero is answered without a table or with an empty one,
// and legendState is then left untouched so that the caller can put a placeholder in.
int TYRNMapThematicLayerTI::BuildLegend(TYRNMapLayer* shown) {
  auto* thematic = dynamic_cast<TYRNMapThematicLayer*>(shown);
  RSTAbstract* table = thematic ? thematic->GetRST(0) : nullptr;
  if (!table) return 0;
  int made = 0;
  for (TKVLutGroup_t* group = table->GetFirstGroup(); group; group = table->GetNextGroup(group))
    for (TKVLutEntry_t* entry = table->GetFirstEntryByGroup(group->id); entry;
         entry = table->GetNextEntryByGroup(entry, group->id)) {
      auto* item = new TYRNMapLayerThematicLegendTI(GetProjectView(), entry->key, table, this, "tl_red.bmp", 1);
      item->UpdateText();
      ++made;
    }
  if (made) legendState = kBuiltLegend;
  return made;
}

// The old rows go first, as BuildLegend only adds and would otherwise leave the former legend
// beside the new one. The other families rebuild in the same way.
void TYRNMapThematicLayerTI::RebuildLegend() {
  RemoveLegendItems();
  if (BuildLegend(GetLayer()) == 0) AddPlaceholderLegend();
}

int TYRNMapThematicLayerTI::IsValidLink(YXTTreeItem* dragged) { return IsMapStyleTable(dragged, IsRaster); }

void TYRNMapThematicLayerTI::OpenProperties() {
  OpenThematicLayerPropertiesPanel(GetLayer(), GetTree(), NLSLookup("@ThematicPropTitle:Thematic Layer Properties"),
                                   nullptr);
}

// ------------------------------------------------------------ bitmap

TYRNMapBitmapLayerTI::TYRNMapBitmapLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
    : TYRNMapLayerKindTI(view, layer, parent, "tl_bitmap.bmp") {
  mcRegisterTYRNClass("TYRNMapBitmapLayerTI", "TYRNMapLayerTI", nullptr);
  RefreshAppearance();
}

const char* TYRNMapBitmapLayerTI::KindIcon() const {
  return VisibleOr(GetLayer(), "tl_bitmap.bmp", "tl_bitmap_off.bmp");
}

void TYRNMapBitmapLayerTI::BuildPopupMenu() {
  if (!GetLayer() || !GetTree() || InMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "RGBPopupMenu")) return;
  TYRNMapLayerTI::BuildPopupMenu(popupMenu, 1);
  AddSeparator(popupMenu);
  AddZoomItems(popupMenu);
  AddSeparator(popupMenu);
  AddColourMenu(popupMenu);
  AddRepresentationEditor(popupMenu, 1);
  AddSeparator(popupMenu);
  AddPropertiesItem(popupMenu);
}

// Unlike the other families this needs no table or port: a bitmap layer has one row in the layer's
// colour, or in a default XOMColor when the layer has none set. The answer is thus 1 for any
// bitmap layer.
int TYRNMapBitmapLayerTI::BuildLegend(TYRNMapLayer* shown) {
  if (!dynamic_cast<TYRNMapBitmapLayer*>(shown)) return 0;
  const TYRNColor* current = shown->GetColor();
  auto* item = new TYRNMapLayerBitmapLegendTI(GetProjectView(), current ? current->GetXOMColor() : XOMColor(), this,
                                              "tl_grey.bmp");
  item->RefreshLabel();
  legendState = kBuiltLegend;
  return 1;
}

void TYRNMapBitmapLayerTI::RebuildLegend() {
  RemoveLegendItems();
  if (BuildLegend(GetLayer()) == 0) AddPlaceholderLegend();
}

void TYRNMapBitmapLayerTI::OpenProperties() {
  OpenBitmapLayerPropertiesPanel(GetLayer(), GetTree(), NLSLookup("@BitmapPropTitle:Bitmap Layer Properties"), nullptr);
}

// ------------------------------------------------------------ pseudo-colour

TYRNMapPCTLayerTI::TYRNMapPCTLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
    : TYRNMapLayerKindTI(view, layer, parent, "tl_pc.bmp") {
  mcRegisterTYRNClass("TYRNMapPCTLayerTI", "TYRNMapLayerTI", nullptr);
  RefreshAppearance();
}

const char* TYRNMapPCTLayerTI::KindIcon() const { return VisibleOr(GetLayer(), "tl_pc.bmp", "tl_pc_off.bmp"); }

void TYRNMapPCTLayerTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetTree() || InMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "PCTPopupMenu")) return;
  TYRNMapLayerTI::BuildPopupMenu(popupMenu, 1);
  AddSeparator(popupMenu);
  // Here the toggle depends on the layer having shape data, while the select and unselect entries
  // below it ask IsSelectable, so the toggle can stay usable on a layer that is not selectable at
  // the moment.
  if (WUXElement* toggle = AddActionItem(popupMenu, "LayerToggleSelectable", layer))
    toggle->SetSensitive(toggle->IsSensitive() && layer->GetGDBLayer() != nullptr);
  AddSelectionItems(popupMenu);
  AddZoomItems(popupMenu);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "EditPCT", layer);
  AddRepresentationEditor(popupMenu, 1);
  BuildLegendMenu(popupMenu);
  AddLayerAction(popupMenu, "FilterPanel", 1, layer);
  AddSeparator(popupMenu);
  AddImageSpreadsheet(popupMenu, "PCTImage");
  AddLayerAction(popupMenu, "NumericValues", 1, layer);
  AddLayerAction(popupMenu, "Histograms", 0, layer);
  AddLayerAction(popupMenu, "CubeViewer", 0, layer);
  AddLayerAction(popupMenu, "Profile", 1, layer);
  AddSeparator(popupMenu);
  AddPropertiesItem(popupMenu);
}

// Each row carries its index in the colour table, not its place in the legend, so a missing entry
// leaves a gap: with entries 0 and 2 present and 1 missing, two rows are made, with the indices 0
// and 2.
int TYRNMapPCTLayerTI::BuildLegend(TYRNMapLayer* shown) {
  auto* pctLayer = dynamic_cast<TYRNMapPCTLayer*>(shown);
  TYRNPCT* table = pctLayer ? pctLayer->GetPCT() : nullptr;
  if (!table) return 0;
  int made = 0;
  for (int i = 0; i < table->GetSize(); ++i) {
    const TYRNPCTEntry* entry = table->GetEntryRef(i);
    if (!entry) continue;
    auto* item = new TYRNMapLayerPCTLegendTI(GetProjectView(), XOMColor(entry->red, entry->green, entry->blue), i, this,
                                             "tl_red.bmp", 1);
    item->RefreshText();
    ++made;
  }
  if (made) legendState = kBuiltLegend;
  return made;
}

void TYRNMapPCTLayerTI::RebuildLegend() {
  RemoveLegendItems();
  if (BuildLegend(GetLayer()) == 0) AddPlaceholderLegend();
}

int TYRNMapPCTLayerTI::IsValidLink(YXTTreeItem* dragged) { return IsMapStyleTable(dragged, IsRaster); }

void TYRNMapPCTLayerTI::OpenProperties() {
  OpenPCTLayerPropertiesPanel(GetLayer(), GetTree(), NLSLookup("@PCTPropTitle:PCT Layer Properties"), nullptr);
}

// ------------------------------------------------------------ RGB and grey

TYRNMapRGBLayerTI::TYRNMapRGBLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
    : TYRNMapLayerKindTI(view, layer, parent, "tl_rgb.bmp") {
  mcRegisterTYRNClass("TYRNMapRGBLayerTI", "TYRNMapLayerTI", nullptr);
  RefreshAppearance();
}

// A missing layer, or one of another class, counts as not grey, so callers get the colour variant.
int TYRNMapRGBLayerTI::IsGrey() const {
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(GetLayer());
  return rgb && rgb->IsGreyLayer();
}

const char* TYRNMapRGBLayerTI::KindIcon() const {
  return IsGrey() ? VisibleOr(GetLayer(), "tl_bw.bmp", "tl_bw_off.bmp")
                  : VisibleOr(GetLayer(), "tl_rgb.bmp", "tl_rgb_off.bmp");
}

// A grey layer is treated as a single image channel: only it gets the selection, representation
// editor and spreadsheet entries. The colour variant has the same enhancement, analysis and
// classification entries without them.
void TYRNMapRGBLayerTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetTree() || InMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "RGBPopupMenu")) return;
  const int grey = IsGrey();
  const int visible = layer->IsDisplayable();
  TYRNMapLayerTI::BuildPopupMenu(popupMenu, 1);
  AddSeparator(popupMenu);
  if (grey) {
    if (WUXElement* toggle = AddActionItem(popupMenu, "LayerToggleSelectable", layer))
      toggle->SetSensitive(toggle->IsSensitive() && layer->GetGDBLayer() != nullptr);
    AddSelectionItems(popupMenu);
  }
  AddZoomItems(popupMenu);
  AddSeparator(popupMenu);
  WUXPopupItem* enhance = AddPopupEntry(popupMenu, "EnhanceMI", "@@Enhance");
  // The whole submenu is greyed for a hidden layer, which is why its entries are added below
  // without a visibility test of their own. The classification submenu works the same way.
  enhance->SetSensitive(visible);
  for (const char* name : {"NoEnhancement", "LinearEnhancement", "RootEnhancement", "AdaptiveEnhancement",
                           "EqualizationEnhancement", "InfrequencyEnhancement", "HistogramsLUT"})
    AddLayerAction(enhance, name, 0, layer);
  if (grey) AddRepresentationEditor(popupMenu, 1);
  AddLayerAction(popupMenu, "FilterPanel", 1, layer);
  AddSeparator(popupMenu);
  if (grey) AddImageSpreadsheet(popupMenu, "RedImage");
  AddLayerAction(popupMenu, "NumericValues", 1, layer);
  // These entries are added with whenVisible 0, so hiding the layer does not grey them, unlike the
  // filter and numeric value entries above.
  for (const char* name : {"Histograms", "Spectralplot", "Scatterplot", "CubeViewer", "Profile"})
    AddLayerAction(popupMenu, name, 0, layer);
  AddSeparator(popupMenu);
  WUXPopupItem* classify = AddPopupEntry(popupMenu, "ClassMI", "@ImageClassification:Image Classification");
  classify->SetSensitive(visible);
  for (const char* name : {"SuperClass", "UnsuperClass"}) AddLayerAction(classify, name, 0, layer);
  AddSeparator(popupMenu);
  AddPropertiesItem(popupMenu);
}

// One row per image port that exists: band 0 for the grey image, 1 to 3 for red, green and blue. A
// missing port is skipped without renumbering, so a layer lacking only the green one gets two rows
// with bands 1 and 3.
int TYRNMapRGBLayerTI::BuildLegend(TYRNMapLayer* shown) {
  auto* rgb = dynamic_cast<TYRNMapRGBLayer*>(shown);
  if (!rgb) return 0;
  struct Band {
    const char* port;
    int band;
  };
  static const Band kGrey[] = {{"RedImage", 0}};
  static const Band kColour[] = {{"RedImage", 1}, {"GreenImage", 2}, {"BlueImage", 3}};
  const int grey = rgb->IsGreyLayer();
  int made = 0;
  // The two arrays differ in length and hence in type, so they are copied into vectors to give
  // both arms of the choice one type. The lengths 1 and 3 are written out and must follow any
  // change to the arrays.
  for (const Band& b : grey ? std::vector<Band>(kGrey, kGrey + 1) : std::vector<Band>(kColour, kColour + 3)) {
    TYRNMapLayerPort* port = rgb->FindPort(b.port);
    if (!port) continue;
    auto* item = new TYRNMapLayerRGBLegendTI(GetProjectView(), port, b.band, this, "tl_grey.bmp");
    item->BuildRamp(rgb, b.band);
    ++made;
  }
  if (made) legendState = kBuiltLegend;
  return made;
}

void TYRNMapRGBLayerTI::RebuildLegend() {
  RemoveLegendItems();
  if (BuildLegend(GetLayer()) == 0) AddPlaceholderLegend();
}

// A colour layer takes no table by dropping; only the grey variant does, and then only a raster
// table of its map.
int TYRNMapRGBLayerTI::IsValidLink(YXTTreeItem* dragged) { return IsGrey() && IsMapStyleTable(dragged, IsRaster); }

void TYRNMapRGBLayerTI::OpenProperties() {
  const int grey = IsGrey();
  OpenRGBLayerPropertiesPanel(
      GetLayer(), GetTree(),
      NLSLookup(grey ? "@RGBPropGreyscaleLayerProp:Grayscale Layer Properties"
                     : "@RGBPropRGBLayerProp:RGB Layer Properties"),
      nullptr, grey ? "Vezide_Rozezi|GreyscaleLayer_Properties_Panel" : "Vezide_Rozezi|RGBLayer_Properties_Panel");
}

// ------------------------------------------------------------ vector

TYRNMapVectorLayerTI::TYRNMapVectorLayerTI(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent)
    : TYRNMapLayerKindTI(view, layer, parent, "tl_vector.bmp") {
  mcRegisterTYRNClass("TYRNMapVectorLayerTI", "TYRNMapLayerTI", nullptr);
  RefreshAppearance();
}

const char* TYRNMapVectorLayerTI::KindIcon() const {
  struct Icons {
    const char* plain;
    const char* styled;
    const char* hidden;
  };
  // Indexed by the layer type, 0 to 7, so the order of the rows is fixed and the bound tested
  // below must follow the number of rows. Some types share their icons: 5 with 3, 6 with 1 and 7
  // with 0.
  static const Icons kByType[] = {
      {"tl_vector.bmp", "tl_vectorrst.bmp", "tl_vector_off.bmp"},
      {"tl_vecline_topo.bmp", "tl_vecline_topo_rst.bmp", "tl_vecline_off.bmp"},
      {"tl_vecpoly_topo.bmp", "tl_vecpoly_topo_rst.bmp", "tl_vecpoly_off.bmp"},
      {"tl_vecpnt_topo.bmp", "tl_vecpnt_topo_rst.bmp", "tl_vecpnt_off.bmp"},
      {"tl_vecwholep_topo.bmp", "tl_vecwholep_topo_rst.bmp", "tl_vecwholep_off.bmp"},
      {"tl_vecpnt_topo.bmp", "tl_vecpnt_topo_rst.bmp", "tl_vecpnt_off.bmp"},
      {"tl_vecline_topo.bmp", "tl_vecline_topo_rst.bmp", "tl_vecline_off.bmp"},
      {"tl_vector.bmp", "tl_vectorrst.bmp", "tl_vector_off.bmp"},
  };
  TYRNMapLayer* layer = GetLayer();
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // Without its data the row keeps the icon it has.
  if (!gdb) return nullptr;
  // Held unsigned so that a negative answer turns into a large number and is refused by the same
  // single test as a type above 7.
  const unsigned type = GDBGetLayerType(gdb, 0);
  if (type > 7) return nullptr;
  // Hidden is tested before the table, so a hidden layer shows the same icon with or without a
  // style table.
  if (!layer->IsDisplayable()) return kByType[type].hidden;
  return layer->GetRST(0) ? kByType[type].styled : kByType[type].plain;
}

void TYRNMapVectorLayerTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!layer || !GetTree() || InMetaLayer()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "VectorPopupMenu")) return;
  TYRNMapLayerTI::BuildPopupMenu(popupMenu, 1);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "LayerToggleSelectable", layer);
  AddSelectionItems(popupMenu);
  if (WUXElement* zoom = AddActionItem(popupMenu, "ZoomOverviewLayer", nullptr))
    zoom->SetSensitive(zoom->IsSensitive() && layer->IsDisplayable());
  AddSeparator(popupMenu);
  AddColourMenu(popupMenu);
  AddRepresentationEditor(popupMenu, 0);
  BuildLegendMenu(popupMenu);
  AddSeparator(popupMenu);
  AddActionItem(popupMenu, "SpreadSheet", nullptr);
  AddSeparator(popupMenu);
  AddPropertiesItem(popupMenu);
}

// Works like the thematic legend, one row per entry of each group, but for a vector layer's first
// table. A vector layer drawn without a table answers 0 and gets the placeholder from
// RebuildLegend.
int TYRNMapVectorLayerTI::BuildLegend(TYRNMapLayer* shown) {
  auto* vector = dynamic_cast<TYRNMapVectorLayer*>(shown);
  RSTAbstract* table = vector ? vector->GetRST(0) : nullptr;
  if (!table) return 0;
  int made = 0;
  for (TKVLutGroup_t* group = table->GetFirstGroup(); group; group = table->GetNextGroup(group))
    for (TKVLutEntry_t* entry = table->GetFirstEntryByGroup(group->id); entry;
         entry = table->GetNextEntryByGroup(entry, group->id)) {
      auto* item = new TYRNMapLayerVectorLegendTI(GetProjectView(), entry->key, table, this, "tl_red.bmp", 1);
      item->RefreshText();
      ++made;
    }
  if (made) legendState = kBuiltLegend;
  return made;
}

void TYRNMapVectorLayerTI::RebuildLegend() {
  RemoveLegendItems();
  if (BuildLegend(GetLayer()) == 0) AddPlaceholderLegend();
}

int TYRNMapVectorLayerTI::IsValidLink(YXTTreeItem* dragged) { return IsMapStyleTable(dragged, IsVector); }

// Nothing opens when the layer is missing or is not a vector layer, since the panel takes the
// derived type.
void TYRNMapVectorLayerTI::OpenProperties() {
  if (auto* vector = dynamic_cast<TYRNMapVectorLayer*>(GetLayer()))
    ShowVectorLayerPropertiesPanel(vector, GetTree(), NLSLookup("@VectorProp:Vector Layer Properties"), nullptr);
}

// ------------------------------------------------------------ the maker

TYRNMapLayerTI* TYRNMakeMapLayerItem(TYRNProjectView* view, TYRNMapLayer* layer, YXTTreeItem* parent) {
  // The first cast that fits decides, so a layer class derived from another one in this chain must
  // be tested before its base or it would get the base's item.
  if (dynamic_cast<TYRNMapVectorLayer*>(layer)) return new TYRNMapVectorLayerTI(view, layer, parent);
  if (dynamic_cast<TYRNMapRGBLayer*>(layer)) return new TYRNMapRGBLayerTI(view, layer, parent);
  if (dynamic_cast<TYRNMapPCTLayer*>(layer)) return new TYRNMapPCTLayerTI(view, layer, parent);
  if (dynamic_cast<TYRNMapBitmapLayer*>(layer)) return new TYRNMapBitmapLayerTI(view, layer, parent);
  if (dynamic_cast<TYRNMapThematicLayer*>(layer)) return new TYRNMapThematicLayerTI(view, layer, parent);
  // Reached for a null layer as well as for a layer of another family, because a dynamic_cast of
  // null gives null; callers must be ready for a null answer.
  return nullptr;
}

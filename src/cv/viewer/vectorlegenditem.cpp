// The vector legend entry: its key, whether the layer draws the key's
// shapes, its text and in-place renaming, its order among its siblings and
// its pop-up of the style's colours and the style chooser.
#include "cv/viewer/vectorlegenditem.h"

#include <cstdio>
#include <memory>

#include "base/gdb/vector/layertype.h"
#include "base/low/textutil.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rsttable.h"
#include "cv/app/mapevents.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/viewer/thematiclegenditem.h"
#include "cv/viewer/treepopups.h"
#include "cv/viewer/updateitem.h"
#include "cv/viewer/viewercommands.h"
#include "cv/viewer/viewwindow.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttree.h"

namespace {

// The order of the table kinds among a layer's legend entries.
int TableKind(RSTAbstract* table) {
  // The number is the first sort key in CompareItems, so entries of the default table come before
  // direct and indirect ones. A table of another class gets 4, and an entry without a table gets 5
  // and sorts last.
  if (!table) return 5;
  if (table->IsA("RSTDefault")) return 0;
  if (table->IsA("RSTDirect")) return 1;
  if (table->IsA("RSTIndirect")) return 2;
  return 4;
}

// The preview's shape for the layer's geometry: point, line, area, or the
// style's own for mixed layers.
int ShapeKindOf(TYRNMapLayer* layer) {
  // A null layer and a layer without a GDB layer both ask for the kind of type 0. A zero answer
  // becomes 6, so the preview is never handed 0.
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  const int kind = RSTGeometryKindOfType(gdb ? GDBGetLayerType(gdb, 0) : 0);
  return kind ? kind : 6;
}

constexpr int kTextSample = 1;

// A direct table's entries act only while the viewer's rules allow direct
// styles on the active layer; without a viewer nothing stops them.
int DirectStylesAllowed() {
  // A viewer without an update item counts as no viewer here. Where there are rules, a rule text
  // that does not compile answers false and so blocks the entry.
  TYRNViewWindow* window = ViewerWindow();
  TYRNUpdateItem* rules = window ? window->GetUpdateItem() : nullptr;
  return !rules || rules->EvaluateCondition("VectorLayerValidForDirectRST&ActiveNoClassLayer");
}

}  // namespace

// A null key becomes the empty string, which the style lookup, the check state and ShowCode treat
// as no key. The table is only borrowed: the destructor does not delete it.
TYRNMapLayerVectorLegendTI::TYRNMapLayerVectorLegendTI(TYRNProjectView* view, const char* k, RSTAbstract* t,
                                                       YXTTreeItem* parent, const char* icon, int checkBox)
    : TYRNMapLayerLegendTI(view, parent, icon, checkBox), key(k ? k : ""), table(t) {
  RefreshChecked();
}

// Both callbacks carry this entry as their user data, so they must be removed before it goes. The
// panel's is removed before Popdown, so that nothing the closing panel reports reaches a
// half-destroyed entry.
TYRNMapLayerVectorLegendTI::~TYRNMapLayerVectorLegendTI() {
  if (preview) preview->Close();
  delete preview;
  if (watched) watched->RemoveCallback(-1, WritableCB, EvAny, nullptr, this);
  if (colourPanel) {
    colourPanel->RemoveCallback(-1, ColourCB, EvAny, nullptr, this);
    colourPanel->Popdown();
    colourPanel->RequestDeferredDelete();
  }
}

int TYRNMapLayerVectorLegendTI::IsDirect() const { return table && table->IsA("RSTDirect"); }

// The style is looked up afresh on each call and no pointer to it is stored in the entry. Callers
// must handle null, which stands for an empty key or a missing layer or table as well as a failed
// lookup.
ARTStyle_t* TYRNMapLayerVectorLegendTI::GetStyle() const {
  if (key.empty() || !GetLayer() || !table) return nullptr;
  return table->GetStyleByKey(key.c_str());
}

ARTPart_t* TYRNMapLayerVectorLegendTI::GetStylePart(int index) const {
  ARTStyle_t* style = GetStyle();
  return style ? ARTGetPart(style, index) : nullptr;
}

void TYRNMapLayerVectorLegendTI::RefreshText() {
  if (!GetLayer()) return;
  const char* description = table ? table->GetDescriptionByKey(key.c_str()) : nullptr;
  if (!IsDirect()) {
    SetText(description ? description : "", 0);
    return;
  }
  // A direct entry shows its key as well: key "12" with description "Road" reads "12 - Road", and
  // with a null or empty description "12 - 12". Text beyond 511 bytes is cut off.
  char text[512];
  std::snprintf(text, sizeof text, "%s - %s", key.c_str(), description && *description ? description : key.c_str());
  SetText(text, 0);
}

void TYRNMapLayerVectorLegendTI::RefreshChecked() {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetLayer());
  if (!layer || key.empty() || !table) return;
  SetChecked(layer->IsRepCodeInUse(table, key.c_str()), 1);
  if (!IsDirect()) return;
  // The watch moves only when the layer differs, so repeated refreshes do not stack up callbacks.
  // Entries of other tables have returned by now and watch nothing.
  if (watched != layer) {
    if (watched) watched->RemoveCallback(-1, WritableCB, EvAny, nullptr, this);
    watched = layer;
    layer->AddCallback(LYRReadWriteChangedEvent::Code, WritableCB, EvUrgent, nullptr, this);
  }
  // The callback reports later changes only, so the present state has to be set here.
  SetEditable(layer->IsWritable() ? 1 : 0);
}

void TYRNMapLayerVectorLegendTI::WritableCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerVectorLegendTI*>(event->GetUserData());
  if (self && self->watched) self->SetEditable(self->watched->IsWritable() ? 1 : 0);
}

// The description alone is offered for editing, without the "key - " prefix that RefreshText puts
// before a direct entry's text.
const char* TYRNMapLayerVectorLegendTI::GetEditText() {
  const char* description = table ? table->GetDescriptionByKey(key.c_str()) : nullptr;
  return description ? description : "";
}

void TYRNMapLayerVectorLegendTI::ActionWhenNameChanged() {
  // Renaming rewrites the description stored under the key; the key itself stays, so lookups by it
  // go on working.
  if (GetLayer() && table) table->ChangeREPCodeDesc(key.c_str(), GetStyle(), GetText() ? GetText() : "");
}

void TYRNMapLayerVectorLegendTI::ShowCode(int visible) {
  auto* layer = dynamic_cast<TYRNMapVectorLayer*>(GetLayer());
  if (!layer || !table || key.empty()) return;
  // Both sides are reduced to true or false first, so that two different nonzero values do not
  // count as a change. The layer is told only when its state really differs.
  if ((layer->IsRepCodeInUse(table, key.c_str()) != 0) != (visible != 0))
    layer->SetRepCodeInUse(table, key.c_str(), visible, 1);
}

// The table kind outranks the key: a default entry (0) precedes an indirect one (2) whatever their
// keys. Within one kind SpecialStrCmp decides, reduced to -1, 0 or 1. An item of another class
// compares as equal.
int TYRNMapLayerVectorLegendTI::CompareItems(YXTTreeItem* item) {
  auto* other = dynamic_cast<TYRNMapLayerVectorLegendTI*>(item);
  if (!other) return 0;
  const int mine = TableKind(table), theirs = TableKind(other->table);
  if (mine != theirs) return mine < theirs ? -1 : 1;
  const int order = SpecialStrCmp(key.c_str(), other->key.c_str());
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

void TYRNMapLayerVectorLegendTI::BuildPopupMenu() {
  TYRNMapLayer* layer = GetLayer();
  if (!GetTree() || !layer || layer->GetMetaLayer()) return;
  if (IsDirect() && !DirectStylesAllowed()) return;
  if (!NewTreePopup(this, popupMenu, GetTree(), "VectorLegendItemPopup")) return;
  BuildRenameItem(popupMenu);
  AddSeparator(popupMenu);
  ARTStyle_t* style = GetStyle();
  // Labels count from 1 but commands from 0: the third part reads "Part 3" and sends
  // kColourCommand + 2, from which RunCommand gets index 2 back. Without a style the loop adds
  // nothing.
  for (int i = 0; style && i < style->partCount; ++i) {
    const ARTPart_t* part = style->parts[i];
    const char* primitive = part ? ARTGetPrimNameById(part->primitive) : nullptr;
    char name[128];
    std::snprintf(name, sizeof name, "Part %d : %s", i + 1, primitive ? primitive : "");
    auto* entry = dynamic_cast<WUXPopupItem*>(AddCommand(popupMenu, name, "@ColorDotted:Color...", kColourCommand + i));
    if (entry) entry->SetImage(new WUXImage(16, 12, TYRNLegendPartColour(part, ART_PARAM_COLOR)));
  }
  AddSeparator(popupMenu);
  AddCommand(popupMenu, "Properties", "@SelectStyle:Select Style...", kSelectStyle);
}

int TYRNMapLayerVectorLegendTI::DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) {
  if (!dc || !rect) return -1;
  ARTStyle_t* style = GetStyle();
  if (!style || rect->width < 1 || rect->height < 1) return rect->width;
  // The preview is made at the first drawing, with that rectangle's size, and reused from then on;
  // a later rectangle of another size does not make a new one.
  if (!preview) preview = new RSTPreview(nullptr, rect->width, rect->height);
  preview->DrawStyle(table, 1.0, style->id, -1, nullptr, 0.0, "Text", kTextSample, ShapeKindOf(GetLayer()));
  // The image from GetImage belongs to the caller, and the unique_ptr frees it after drawing.
  std::unique_ptr<WUXImage> picture(preview->GetImage());
  if (picture) dc->DrawImage(picture.get(), 0, 0, rect->x, rect->y, rect->width, rect->height);
  return rect->width;
}

void TYRNMapLayerVectorLegendTI::RunCommand(int command) {
  // Every number from kColourCommand upward is taken as a part index, so kSelectStyle and the base
  // class's commands must stay below it.
  if (command >= kColourCommand) return ChangeColor(command - kColourCommand);
  if (command == kSelectStyle) return OpenStyleChooser();
  TYRNMapLayerLegendTI::RunCommand(command);
}

void TYRNMapLayerVectorLegendTI::ChangeColor(int part) {
  ARTPart_t* shown = GetStylePart(part);
  if (!shown) return;
  // ColourCB reads the part from this field when a colour arrives, so it is set before the panel
  // is shown. The panel already held is passed in, and the one returned replaces it.
  colourPart = part;
  colourPanel = TYRNShowLegendColourPanel(colourPanel, TYRNLegendPartColour(shown, ART_PARAM_COLOR),
                                          "@ChangeVectorEntryColor:Change Vector Entry Color", ColourCB, this);
}

void TYRNMapLayerVectorLegendTI::ColourCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerVectorLegendTI*>(event->GetUserData());
  if (!self || event->GetSource() != self->colourPanel) return;
  // Forgetting the destroyed panel keeps the destructor and the next ChangeColor from using a dead
  // pointer.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->colourPanel = nullptr;
    return;
  }
  const ColorIF* chosen = self->colourPanel->GetColorRef();
  if (!chosen || !self->GetLayer()) return;
  const XOMColor colour = XOMColorEx(chosen).GetXOMColor();
  // An unchanged colour leaves the style and its table alone.
  if (TYRNLegendPartColour(self->GetStylePart(self->colourPart), ART_PARAM_COLOR) == colour) return;
  TYRNSetLegendPartColour(self->table, self->key.c_str(), self->colourPart, ART_PARAM_COLOR, colour);
}

void TYRNMapLayerVectorLegendTI::ActionWhenDoubleClicked() {
  if (!IsDirect() || DirectStylesAllowed()) OpenStyleChooser();
}

void TYRNMapLayerVectorLegendTI::OpenStyleChooser() {
  ARTStyle_t* style = GetStyle();
  TYRNMapLayer* layer = GetLayer();
  // A meta layer gets no chooser, just as it gets no pop-up; the test is repeated because a double
  // click comes here without the menu.
  if (!style || !table || !layer || layer->GetMetaLayer() || !table->GetREPStyleList()) return;
  TYRNOpenLegendStyleChooser(table, key.c_str(), style);
}

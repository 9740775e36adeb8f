// The thematic legend entry: its key, the class it shows or hides, its
// description, its place among its siblings, its pop-up of the style's
// colours and the style drawn on its icon.
#include "cv/viewer/thematiclegenditem.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/low/textutil.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/rsttable.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/omxcolor.h"
#include "cv/app/tkvapp.h"
#include "cv/app/uniquepanel.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/rstpreview.h"
#include "cv/styles/chooserpanels.h"
#include "cv/viewer/treepopups.h"
#include "wux/display.h"
#include "wux/drawcontext.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/menu.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxttree.h"

namespace {

// The second colour is read and written under this parameter, the first under ART_PARAM_COLOR. The
// pop-up, the panel's starting colour and the final write must agree on the pair, or the user
// would see one colour and change another.
constexpr int kSecondColourParam = 22;
constexpr int kAnyFamily = 6;
constexpr int kTextInMiddle = 3;
constexpr int kOwnShapeKind = 6;

}  // namespace

// The caller keeps the returned pointer and passes it back next time, so one panel serves an
// entry. Callbacks are added only when the panel is made; adding them on reuse would report each
// change several times. The callback must clear the caller's pointer on WObjectDestroyEvent,
// because a stale pointer would be taken here for a living panel.
YXTColorPanel* TYRNShowLegendColourPanel(YXTColorPanel* panel, const XOMColor& start, const char* title,
                                         void (*callback)(XOMEvent*), void* entry) {
  const XOMColorEx startEx(&start);
  if (!panel) {
    panel = new YXTColorPanel(WUXDisplay::GetDefaultDisplay(), "LayerColorPanel", &startEx, wuxTitle, title, wuxEnd);
    panel->AddCallback(WUXValueChangedEvent::Code, callback, EvImmediate, nullptr, entry);
    panel->AddCallback(WObjectDestroyEvent::Code, callback, EvImmediate, nullptr, entry);
  } else {
    panel->SetColorRef(&startEx);
  }
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
  return panel;
}

XOMColor TYRNLegendPartColour(const ARTPart_t* part, int param) {
  const void* value = nullptr;
  // A null part, a failed lookup (a result other than 0) and a null value all end in black, so
  // callers need no test of their own.
  if (!part || ARTGetPartParam(part, param, &value) != 0 || !value) return XOMColor(0, 0, 0);
  const TYRNColor colour(nullptr, "LegendPartColour", *static_cast<const OMXColor2_t*>(value));
  return colour.GetXOMColor();
}

// Works in the order find, copy, change, replace, announce. A null table or key and a part outside
// 0 to partCount - 1 answer 0 before anything is copied; with two parts, 0 and 1 pass and 2 is
// refused.
int TYRNSetLegendPartColour(RSTAbstract* table, const char* key, int part, int param, const XOMColor& colour) {
  ARTStyle_t* style = table && key ? table->GetStyleByKey(key) : nullptr;
  if (!style || part < 0 || part >= style->partCount) return 0;
  // Parts are pooled: the colour goes into a copy that replaces the style.
  ARTStyle_t* copy = ARTCreateStyleCopy(style);
  if (!copy) return 0;
  const TYRNColor converted(nullptr, "LegendChosenColour", &colour);
  OMXColor2_t value{};
  converted.ConvertToOMXColor2(&value);
  ARTSetPartParam(copy, part, param, ART_TYPE_COLOR, ARTValue_t::Ptr(&value));
  // The id is read while the copy still belongs to this function. Once ModifyStyle has accepted
  // the copy it is left to the table, and it is destroyed here only when the table refuses it.
  const int code = copy->id;
  if (table->ModifyStyle(copy, 0) != 0) {
    ARTDestroyStyle(copy);
    return 0;
  }
  table->SendEvent(new RSTModifiedStyleEvent(code, key, part, -1, table));
  return 1;
}

TYRNMapLayerThematicLegendTI::TYRNMapLayerThematicLegendTI(TYRNProjectView* view, const char* k, RSTAbstract* t,
                                                           YXTTreeItem* parent, const char* icon, int checkBox)
    : TYRNMapLayerLegendTI(view, parent, icon, checkBox), key(k ? k : ""), table(t) {
  // Room for any parameter's value; only its presence counts.
  uint8_t scratch[256] = {};
  // The first part alone decides whether the pop-up offers second colours, and the answer is taken
  // once, at construction. The key and table must be set by then, since GetStylePart looks the
  // style up through both.
  ARTPart_t* first = GetStylePart(0);
  secondColour = first && ARTGetPartParam(first, 22, scratch) == 0 ? 1 : 0;
  UpdateCheck();
}

// The callbacks come off before the panel is popped down and its deletion requested. The panel
// outlives this entry for a while, and its later destroy event would otherwise reach ColourCB with
// a deleted entry as user data.
TYRNMapLayerThematicLegendTI::~TYRNMapLayerThematicLegendTI() {
  if (preview) preview->Close();
  delete preview;
  delete colourTarget;
  if (colourPanel) {
    colourPanel->RemoveCallback(-1, ColourCB, EvAny, nullptr, this);
    colourPanel->Popdown();
    colourPanel->RequestDeferredDelete();
  }
}

// The style is looked up afresh on each call and not kept, because a colour change replaces the
// table's style with a copy. An empty key, a missing layer or a missing table gives null, which
// callers must expect.
ARTStyle_t* TYRNMapLayerThematicLegendTI::GetStyle() const {
  if (key.empty() || !GetLayer() || !table) return nullptr;
  return table->GetStyleByKey(key.c_str());
}

ARTPart_t* TYRNMapLayerThematicLegendTI::GetStylePart(int index) const {
  ARTStyle_t* style = GetStyle();
  return style ? ARTGetPart(style, index) : nullptr;
}

void TYRNMapLayerThematicLegendTI::UpdateText() {
  const char* description = table ? table->GetDescriptionByKey(key.c_str()) : nullptr;
  SetText(description ? description : "", 0);
}

void TYRNMapLayerThematicLegendTI::UpdateCheck() {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(GetLayer());
  if (!layer || !table) return;
  SetChecked(layer->IsClassValueUsed(table, key.c_str()), 1);
}

void TYRNMapLayerThematicLegendTI::CommitRename() {
  if (table) table->ChangeREPCodeDesc(key.c_str(), GetStyle(), GetText() ? GetText() : "");
}

// Both sides are reduced to yes or no before they are compared, so the layer is told only of a
// real change. If the class is already used and visible is 1, nothing is called; with visible 0
// the layer is switched.
void TYRNMapLayerThematicLegendTI::ShowClass(int visible) {
  auto* layer = dynamic_cast<TYRNMapThematicLayer*>(GetLayer());
  if (!layer || !table) return;
  if ((layer->IsClassValueUsed(table, key.c_str()) != 0) != (visible != 0))
    layer->SetClassValueUsed(table, key.c_str(), visible, 1);
}

void TYRNMapLayerThematicLegendTI::ShowObject() { ShowClass(1); }

void TYRNMapLayerThematicLegendTI::HideObject() { ShowClass(0); }

int TYRNMapLayerThematicLegendTI::CompareOrder(const TYRNMapLayerThematicLegendTI* other) const {
  return other ? SpecialStrCmp(key.c_str(), other->key.c_str()) : 0;
}

// An item of another class casts to null, and CompareOrder then answers 0, so it ranks as equal to
// this one.
int TYRNMapLayerThematicLegendTI::CompareItems(YXTTreeItem* other) {
  return CompareOrder(dynamic_cast<TYRNMapLayerThematicLegendTI*>(other));
}

void TYRNMapLayerThematicLegendTI::BuildPopupMenu() {
  if (!GetTree() || !NewTreePopup(this, popupMenu, GetTree(), "ThematicLegendItemPopup")) return;
  BuildRenameItem(popupMenu);
  AddSeparator(popupMenu);
  ARTStyle_t* style = GetStyle();
  // Without a style the loop does not run, and the pop-up holds just the rename and properties
  // entries. Labels count parts from 1 while commands count from 0.
  for (int i = 0; style && i < style->partCount; ++i) {
    const ARTPart_t* part = style->parts[i];
    const char* primitive = part ? ARTGetPrimNameById(part->primitive) : nullptr;
    char name[128];
    std::snprintf(name, sizeof name, "Part %d : %s", i + 1, primitive ? primitive : "");
    for (int second = 0; second <= secondColour; ++second) {
      // Part and colour are packed into one command number, two numbers to a part. With the base
      // of 1000, the second colour of part index 1 gets 1000 + 2 + 1 = 1003. RunCommand unpacks
      // it, so both places must change together.
      auto* entry = dynamic_cast<WUXPopupItem*>(
          AddCommand(popupMenu, name, "@ColorDotted:Color...", kColourCommand + 2 * i + second));
      if (entry)
        entry->SetImage(
            new WUXImage(16, 12, TYRNLegendPartColour(part, second ? kSecondColourParam : ART_PARAM_COLOR)));
    }
  }
  AddSeparator(popupMenu);
  BuildPropertiesItem(popupMenu);
}

void TYRNMapLayerThematicLegendTI::RunCommand(int command) {
  // Undoes the packing of BuildPopupMenu: 1003 gives part 3 / 2 = 1 and second 3 % 2 = 1. Numbers
  // from kColourCommand upwards are taken as colours, so the commands of the base class must stay
  // below it.
  if (command >= kColourCommand) return ChangeColor((command - kColourCommand) / 2, (command - kColourCommand) % 2);
  TYRNMapLayerLegendTI::RunCommand(command);
}

// Records which part and colour are being edited before the panel is shown, since the panel
// reports a colour but not what it is for. Choosing another entry while the panel is open
// redirects it to that part. A part that no longer exists leaves the former target in place.
void TYRNMapLayerThematicLegendTI::ChangeColor(int part, int second) {
  ARTPart_t* shown = GetStylePart(part);
  if (!shown) return;
  delete colourTarget;
  colourTarget = new ColourTarget{part, second ? 1 : 0};
  const XOMColor start = TYRNLegendPartColour(shown, second ? kSecondColourParam : ART_PARAM_COLOR);
  colourPanel = TYRNShowLegendColourPanel(colourPanel, start, "@ChangeThemEntryColor:Change Thematic Entry Color",
                                          ColourCB, this);
}

void TYRNMapLayerThematicLegendTI::ColourCB(XOMEvent* event) {
  auto* self = static_cast<TYRNMapLayerThematicLegendTI*>(event->GetUserData());
  if (!self || event->GetSource() != self->colourPanel) return;
  // A destroyed panel is only forgotten: the next ChangeColor makes a new one, and the destructor
  // leaves the old one alone. This test comes before GetColorRef so that a panel being destroyed
  // is not asked for its colour.
  if (event->GetCode() == WObjectDestroyEvent::Code) {
    self->colourPanel = nullptr;
    return;
  }
  const ColorIF* chosen = self->colourPanel->GetColorRef();
  if (chosen) self->ApplyColour(XOMColorEx(chosen).GetXOMColor());
}

// The target holds an index and not a part pointer, because each accepted colour replaces the
// style and its parts. The general RSTModifiedEvent follows the style event of
// TYRNSetLegendPartColour, and only when the change went through.
void TYRNMapLayerThematicLegendTI::ApplyColour(const XOMColor& colour) {
  if (!GetLayer() || !colourTarget) return;
  if (TYRNSetLegendPartColour(table, key.c_str(), colourTarget->part,
                              colourTarget->second ? kSecondColourParam : ART_PARAM_COLOR, colour))
    table->SendEvent(new RSTModifiedEvent(table));
}

// An open chooser for the same table and key is raised again instead of a second one being made.
// Without an application there is no panel register, so a new chooser is made on each call.
void TYRNOpenLegendStyleChooser(RSTAbstract* table, const char* key, const ARTStyle_t* style) {
  if (!style || !table || !key) return;
  UniquePanel* open = GetTKVApp() ? GetTKVApp()->GetUniquePanel() : nullptr;
  auto* chooser = open ? dynamic_cast<CREChooserPanel*>(open->Find("CREStyleChooserPanel", table, key)) : nullptr;
  if (!chooser) {
    chooser = new CREStyleChooserPanel(WUXDisplay::GetDefaultDisplay(), "@CREStyleEditor:Style Selector", table,
                                       style->id, kAnyFamily, 0);
    if (open) open->Add(chooser, table, key);
  }
  chooser->Popup();
}

void TYRNMapLayerThematicLegendTI::OpenStyleChooser() { TYRNOpenLegendStyleChooser(table, key.c_str(), GetStyle()); }

// Answers the width drawn, or -1 when nothing was drawn. The preview is made at the first draw,
// takes its size from that rectangle and is kept until the destructor.
int TYRNMapLayerThematicLegendTI::DrawOnTopOfIcon(WUXDrawContext* dc, XOMRect* rect) {
  ARTStyle_t* style = GetStyle();
  if (!dc || !rect || !style || rect->x < 0 || rect->width < 1 || rect->height < 1) return -1;
  if (!preview) preview = new RSTPreview(nullptr, rect->width, rect->height);
  preview->DrawStyle(table, 1.0, style->id, -1, nullptr, 0.0, nullptr, kTextInMiddle, kOwnShapeKind);
  // The image handed out by the preview belongs to this call and is freed when the function ends,
  // on the early return too.
  std::unique_ptr<WUXImage> picture(preview->GetImage());
  if (!picture) return -1;
  dc->DrawImage(picture.get(), 0, 0, rect->x, rect->y, rect->width, rect->height);
  return rect->width;
}

// The colour swatch list's samples, its selection and custom colour, and opening the colour dialog for more
// colours.
#include "cv/panels/graphiclistpanel.h"

#include "base/xom/events.h"
#include "cv/panels/colorselect.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/window.h"
#include "wux/yxt/yxtresources.h"

namespace {

// 25 grey levels as three equal planes; the ladder skips 115.
const unsigned char kGreys[25] = {255, 245, 235, 225, 215, 205, 195, 185, 175, 165, 155, 145, 135,
                                  125, 105, 95,  85,  75,  65,  55,  45,  35,  25,  15,  5};

}  // namespace

GraphicListPanel::GraphicListPanel(WUXParent* parent, const char* name)
    : YXTGraphicList(parent, name, YXTResRows, 7, YXTResColumns, 7, wuxEnd) {}

// The list's own callbacks go on before the further resources are applied; the custom colour flag
// is cleared and the standard samples are loaded after them.
GraphicListPanel* GraphicListPanel::Create(WUXParent* parent, const char* name, const WUXResList& further) {
  auto* list = new GraphicListPanel(parent, name);
  list->AddCallback(WUXRealizeEvent::Code, RealizeCB, EvLow, nullptr, list);
  list->AddCallback(WUXSelectEvent::Code, SelectCB, EvImmediate, nullptr, list);
  if (!further.IsEmpty()) list->SetupResources(further);
  list->customSet = 0;
  list->table.clear();
  int count = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&count);
  list->SetSamples(samples, count);
  return list;
}

// ForgetPanel clears the member, so the pointer is kept in a local for Destroy. Detaching first
// keeps PanelDestroyCB from running on a list that is being destroyed.
GraphicListPanel::~GraphicListPanel() {
  if (!panel) return;
  ColorPanel* open = panel;
  ForgetPanel();
  open->Destroy();
}

// The bytes are three planes, not triples: with 75 bytes n is 25, and colour 3 takes bytes 3, 28
// and 53. Null or fewer than 3 bytes leaves the list empty.
void GraphicListPanel::SetSamples(const unsigned char* samples, int byteCount) {
  Empty(0);
  table.clear();
  if (!samples || byteCount < 3) return;
  Add(samples, byteCount, 0);
  const int n = byteCount / 3;
  table.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) table.emplace_back(samples[i], samples[n + i], samples[2 * n + i]);
}

void GraphicListPanel::SetDefaultSamples() {
  unsigned char planes[3 * 25];
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < 25; ++i) planes[p * 25 + i] = kGreys[i];
  SetSamples(planes, static_cast<int>(sizeof planes));
}

// The colour is stored before the selection changes, so GetItemColor already answers it. Before
// realization nothing is drawn; RealizeCB does that later.
void GraphicListPanel::SetSelectionColor(const XOMColor& colour) {
  customSet = 1;
  current = colour;
  SetSelection(kCustom, 1);
  if (IsRealized()) DrawSelection(&current);
}

// Null means no choice, or a custom choice before any colour was set. Otherwise the pointer is to
// the list's own current colour, which the next choice overwrites.
const XOMColor* GraphicListPanel::GetItemColor() const {
  const int chosen = GetSelection();
  if (chosen == kCustom) return customSet ? &current : nullptr;
  if (chosen == kNone) return nullptr;
  return &current;
}

// An index outside the table gives null, which SelectCB relies on. The pointer lasts only until
// the samples are replaced.
const XOMColor* GraphicListPanel::GetSampleColor(int i) const {
  return i >= 0 && i < static_cast<int>(table.size()) ? &table[static_cast<size_t>(i)] : nullptr;
}

XOMColor GraphicListPanel::PanelColour() const {
  XOMColor colour = current;
  if (panel) panel->GetColor(&colour);
  return colour;
}

// The panel's callbacks were added with this list as user data, by which they are removed here.
// The panel itself is not destroyed.
void GraphicListPanel::ForgetPanel() {
  if (panel) panel->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  panel = nullptr;
}

// At most one panel is open per list; a further request pops up the existing one.
void GraphicListPanel::OpenColorPanel() {
  if (panel) {
    panel->Popup(0);
    return;
  }
  // The selection now stands on the entry for more colours, so the current colour is drawn in its
  // place.
  DrawSelection(&current);
  WUXParent* owner = GetWindow() ? static_cast<WUXParent*>(GetWindow()) : static_cast<WUXParent*>(GetDisplay());
  panel = new ColorPanel(owner, nullptr, "GraphicListColorPanel", "@ColorSelector:Color Selector", &current);
  panel->AddCallback(WUXValueChangedEvent::Code, PanelValueCB, EvUrgent, nullptr, this);
  panel->AddCallback(WUXPopdownEvent::Code, PanelPopdownCB, EvNormal, nullptr, this);
  panel->AddCallback(WObjectDestroyEvent::Code, PanelDestroyCB, EvImmediate, nullptr, this);
  panel->Popup(0);
}

void GraphicListPanel::RealizeCB(XOMEvent* event) {
  auto* self = static_cast<GraphicListPanel*>(event->GetUserData());
  if (self->GetSelection() == kCustom && self->customSet) self->DrawSelection(&self->current);
}

void GraphicListPanel::SelectCB(XOMEvent* event) {
  auto* self = static_cast<GraphicListPanel*>(event->GetUserData());
  const int chosen = self->GetSelection();
  // SetSelectionColor has already stored and drawn a custom colour.
  if (chosen == kCustom) return;
  if (chosen == kNone) {
    self->DrawTextSelection(self->GetNoneText());
  } else if (chosen == kMore) {
    self->OpenColorPanel();
  } else if (const XOMColor* swatch = self->GetSampleColor(chosen)) {
    self->current = *swatch;
  }
}

void GraphicListPanel::PanelValueCB(XOMEvent* event) {
  auto* self = static_cast<GraphicListPanel*>(event->GetUserData());
  self->SetSelectionColor(self->PanelColour());
}

void GraphicListPanel::PanelPopdownCB(XOMEvent* event) {
  auto* self = static_cast<GraphicListPanel*>(event->GetUserData());
  if (!self->panel) return;
  self->SetSelectionColor(self->PanelColour());
  ColorPanel* open = self->panel;
  // Forgetting comes before Destroy, so PanelDestroyCB does not handle the same closing again.
  self->ForgetPanel();
  open->Destroy();
}

void GraphicListPanel::PanelDestroyCB(XOMEvent* event) {
  auto* self = static_cast<GraphicListPanel*>(event->GetUserData());
  if (!self->panel) return;
  // The colour is read while the panel still stands: a panel closed any
  // way still gives its choice.
  const XOMColor chosen = self->PanelColour();
  // The panel is already being destroyed, so it is only forgotten. Without the copy above,
  // PanelColour would now fall back to the old current colour.
  self->ForgetPanel();
  self->SetSelectionColor(chosen);
}

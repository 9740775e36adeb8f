// The pipe and port colour panel's rows, its refresh while it shows, its
// defaults and the sources it listens to.
#include "modelgui/mpipeportcolour.h"

#include <algorithm>
#include <string>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "model/m_model.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/parent.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// An entry's position, counted from 0, is the colour index itself: Black is 0, Grey 2, Cyan 8.
// Default gives the same number to the menu and to the canvas, and Refresh selects by the number
// the canvas returns, so reordering these names would change the meaning of each defaultIndex
// below.
const char* const kColours = "Black|White|Grey|Red|Green|Blue|Yellow|Magenta|Cyan";

// One line of the panel. A row's place in kRowTable is also its place in labels_ and menus_, so
// the table must hold exactly kRows rows, now 13.
struct Row {
  const char* label;
  const char* labelName;
  const char* menuName;
  // Layer type codes that the row's colour is stored under. Places left out of the initialiser are
  // zero, and Default skips zeros, so 0 cannot serve as a code. Refresh reads the first code
  // alone.
  int codes[5];
  int defaultIndex;
  int group;
};

// In the order of the groups top to bottom.
const Row kRowTable[] = {{"@@Raster", "RasterL", "RasterOM", {2}, 4, 0},
                         {"@@Vector", "VectorL", "VectorOM", {116, 65652, 131188, 262260, 524404}, 1, 0},
                         {"@@Bitmap", "BitmapL", "BitmapOM", {101}, 3, 0},
                         {"@MPipePortColour-PCTL:Pseudo Color Table", "PCTL", "PCTOM", {171}, 5, 1},
                         {"@MPipePortColour-LUTL:Lookup Table", "LUTL", "LUTOM", {170}, 6, 1},
                         {"@@Text", "TextL", "TextOM", {140}, 5, 2},
                         {"@@Binary", "BINL", "BINOM", {180, 181}, 8, 2},
                         {"@@Georeference", "GEOL", "GEOOM", {150}, 7, 3},
                         {"@MPipePortColour-GCPL:Ground Control Point", "GCPL", "GCPOM", {214}, 8, 3},
                         {"@@Signature", "SIGL", "SIGOM", {121}, 7, 3},
                         {"@@Orbital", "ORBL", "ORBOM", {160}, 0, 3},
                         {"@@Global", "AnyL", "AnyOM", {1}, 1, 4},
                         {"@@Unknown", "UnknownL", "UnknownOM", {-1}, 1, 4}};
const char* const kGroupNames[] = {"RasterA", "TableA", "TextA", "GCPA", "OthersA", "DefaultA"};
constexpr int kGap = 6;

// Asked for anew at each use, so the panel works on whichever canvas is current. Null without an
// application, or when its current canvas is not an MCanvas.
MCanvas* CurrentCanvas(ModelApp* app) { return app ? dynamic_cast<MCanvas*>(app->GetCurrentCanvas()) : nullptr; }

}  // namespace

MPipePortColour::MPipePortColour(ModelApp* app, WUXParent* tabArea) : app_(app), area_(tabArea) { ArrangeComponents(); }

// The sources may outlive the panel, and their callbacks carry a pointer to it.
MPipePortColour::~MPipePortColour() { StopListening(); }

void MPipePortColour::ArrangeComponents() {
  if (!area_) return;
  MCanvas* canvas = CurrentCanvas(app_);
  if (canvas) canvas->SetStatusHint("Edit Pipe/Port Colours");
  // The widest label of all groups is measured first, so that the menus of different groups line
  // up in one column.
  int labelWidth = 0;
  for (const Row& r : kRowTable) {
    int w = 0, h = 0;
    WUXStringSize(area_, NLSLookup(r.label), &w, &h, WUXFNormal);
    labelWidth = std::max(labelWidth, w);
  }
  int y = 0;
  for (int g = 0; g < 6; ++g) {
    auto* group = new WUXArea(area_, kGroupNames[g], wuxXOff, 0, wuxYOff, y, wuxEnd);
    int rowY = 0;
    if (g < 5) {
      // The whole table is scanned for each group, so i stays the table index and menus_[i]
      // belongs to kRowTable[i].
      for (int i = 0; i < kRows; ++i) {
        if (kRowTable[i].group != g) continue;
        labels_[i] = new WUXLabel(group, kRowTable[i].labelName, wuxText, kRowTable[i].label, wuxXOff, 0, wuxYOff,
                                  rowY + 4, wuxXSize, labelWidth + 4, wuxEnd);
        auto* menu = new WUXOptionMenu(group, kRowTable[i].menuName, wuxTokenString, kColours, wuxXOff, labelWidth + 10,
                                       wuxYOff, rowY, wuxEnd);
        if (canvas)
          menu->AddCallback(WUXSelectEvent::Code, MCanvas::HandleChangePipeColourCB, EvImmediate, canvas, canvas);
        menus_[i] = menu;
        rowY += std::max(menu->GetYSize(), labels_[i]->GetYSize()) + 2;
      }
    } else {
      defaultLabel_ = new WUXLabel(group, "DefaultL", wuxText, "Set to Defaults", wuxXOff, 0, wuxYOff, 4, wuxXSize,
                                   labelWidth + 4, wuxEnd);
      defaultButton_ =
          new WUXButton(group, "DefaultCB", wuxText, "Default", wuxXOff, labelWidth + 10, wuxYOff, 0, wuxEnd);
      defaultButton_->AddCallback(WUXSelectEvent::Code, DefaultCB, EvImmediate, this, this);
      rowY = std::max(defaultButton_->GetYSize(), defaultLabel_->GetYSize());
    }
    // Sized last, since the height is known once the rows are stacked; y then moves on by the same
    // height plus kGap.
    group->Resize(std::max(group->GetXSize(), labelWidth + 200), rowY + 2);
    y += rowY + 2 + kGap;
  }
  Listen(app_ ? app_->GetCurrentModel() : nullptr, MModelChangedEvent::Code, &model_);
  Listen(canvas, MCanvasChangedEvent::Code, &canvas_);
  Listen(app_, MBufferChangedEvent::Code, &appSource_);
  // The first filling does not ask IsShowing, as the later ones through ChangedCB do.
  Refresh();
}

// Fills the slot even for a null source, so StopListening and SourceGoneCB can treat an empty slot
// as nothing to do.
void MPipePortColour::Listen(XOMEvObject* source, int code, XOMEvObject** slot) {
  *slot = source;
  if (!source) return;
  source->AddCallback(code, ChangedCB, EvLow, this, this);
  // A source that goes first is forgotten, so that nothing later reaches it.
  source->AddCallback(6, SourceGoneCB, EvImmediate, this, this);
}

void MPipePortColour::StopListening() {
  for (XOMEvObject** slot : {&model_, &canvas_, &appSource_}) {
    if (*slot) (*slot)->RemoveCallback(-1, nullptr, EvAny, this, this);
    *slot = nullptr;
  }
}

// Clears the slot of a source that is going, so that StopListening does not call into it
// afterwards. All three slots are compared, without assuming that a source fills just one.
void MPipePortColour::SourceGoneCB(XOMEvent* event) {
  auto* panel = static_cast<MPipePortColour*>(event->GetUserData());
  for (XOMEvObject** slot : {&panel->model_, &panel->canvas_, &panel->appSource_})
    if (*slot == event->GetSource()) *slot = nullptr;
}

void MPipePortColour::ChangedCB(XOMEvent* event) {
  auto* panel = static_cast<MPipePortColour*>(event->GetUserData());
  // While hidden, the menus keep their old selections until the next Refresh.
  if (panel->IsShowing()) panel->Refresh();
}

int MPipePortColour::IsShowing() const {
  // Indices count from 0, so 3 is the fourth tab. Until SetTabControl is called, the window's
  // visibility alone decides.
  if (tabs_ && tabs_->GetSelectedTabIndex() != 3) return 0;
  WUXWindow* window = area_ ? area_->GetWindow() : nullptr;
  return window ? window->IsVisible() : 0;
}

void MPipePortColour::Refresh() {
  MCanvas* canvas = CurrentCanvas(app_);
  if (!canvas) return;
  for (int i = 0; i < kRows; ++i)
    if (menus_[i]) menus_[i]->SetSelection(canvas->GetPipeColourIndex(kRowTable[i].codes[0]), 0, 0);
}

WUXElement* MPipePortColour::GetMenu(const char* name) const {
  for (int i = 0; i < kRows; ++i)
    if (menus_[i] && name && std::string(kRowTable[i].menuName) == name) return menus_[i];
  return nullptr;
}

// Sets menus and canvas side by side, so no Refresh is needed after it. The Vector row, for
// example, puts index 1 (White) under all five of its codes.
void MPipePortColour::Default() {
  MCanvas* canvas = CurrentCanvas(app_);
  for (int i = 0; i < kRows; ++i) {
    const Row& r = kRowTable[i];
    if (menus_[i]) menus_[i]->SetSelection(r.defaultIndex, 0, 0);
    // Without a canvas the remaining menus still get their defaults.
    if (!canvas) continue;
    // Lookup and pseudo-colour tables share their slots with their
    // break-point forms.
    for (int code : r.codes)
      if (code) canvas->SetPipeColourIndex(code, r.defaultIndex);
  }
  if (!canvas) return;
  // At once, not on the next burst of repaints.
  canvas->ClearPixmap();
  canvas->Draw(1, 1);
}

void MPipePortColour::DefaultCB(XOMEvent* event) { static_cast<MPipePortColour*>(event->GetUserData())->Default(); }

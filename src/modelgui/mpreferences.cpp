// The preference window's tabs and buttons, and its canvas, window and
// model pages with their checks of typed sizes, spacings and times.
#include "modelgui/mpreferences.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "gearkit/compat.h"
#include "model/m_model.h"
#include "model/m_module.h"
#include "modelgui/mcanvas.h"
#include "modelgui/modelapp.h"
#include "modelgui/mpipeportcolour.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// The entries stand in the same order as kColourNames, because PositionOfColour's index is used as
// the menu selection: Black is 0, White 1, Cyan 8. A colour added, removed or moved in one list
// needs the same change in the other, and in the count of 9 in the loop below.
const char* const kColours = "Black|White|Grey|Red|Green|Blue|Yellow|Magenta|Cyan";
const char* const kColourNames[] = {"Black", "White", "Grey", "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};

// Letter case is ignored, so "grey" and "Grey" both give 2. A null or unknown name gives 1, the
// position of White, which means a menu shows a valid entry whatever name comes in.
int PositionOfColour(const char* name) {
  for (int i = 0; i < 9; ++i)
    if (name && strcasecmp(name, kColourNames[i]) == 0) return i;
  return 1;
}

// The looked-up text goes in as an argument of "%s", so a percent sign in a message or its
// translation is printed and not taken as a format.
void Warn(const char* message) { IMPError(-1, IMP_WARNING, "%s", NLSLookup(message)); }

// A null element or one that is no check box is passed over, so callers hand in the result of Find
// unchecked. The Update methods pass notify 0 to show a state; Default and Cancel pass 1 and rely
// on the page's BoxCB to carry the change to the model or canvas.
void SetBox(WUXElement* e, int on, int notify) {
  if (auto* box = dynamic_cast<WUXCheckBox*>(e)) box->SetPressed(on ? 1 : 0, notify);
}

int Pressed(WUXElement* e) { return e ? e->GetSelection() : 0; }

// The format must have its conversion letter right after the percent sign to count as an integer:
// "%d" takes the int branch, "%.2f" the double one. A format such as "%4d" would land in the wrong
// branch.
void SetNumber(WUXElement* field, const char* format, double value) {
  if (!field) return;
  char text[32];
  // The value arrives as a double in both cases, and printing a double through %d is undefined,
  // hence the cast.
  if (format[1] == 'd')
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, format, value);
  field->SetText(text, 0);
}

}  // namespace

// Answers 1 and fills value if the number lies within low and high, both included. Otherwise it
// warns, answers 0 and leaves value untouched: an empty or absent field gets the need text, a
// number out of range the invalid text. With limits 16 and 128, "20abc" reads as 20 and passes,
// while "-5" reads as 0 and is refused.
int MCheckIntegerField(WUXElement* field, int low, int high, const char* need, const char* invalid, int* value) {
  const char* text = field ? field->GetText() : nullptr;
  if (!text || !*text) {
    Warn(need);
    return 0;
  }
  // The leading digits count; a text that starts otherwise is 0.
  long v = 0;
  // Reading stops once v has passed 1000000, so a long row of digits cannot overflow:
  // "99999999999" ends at 9999999, which is still above the limits used here. The cast is needed
  // because isdigit is undefined for negative char values.
  for (const char* c = text; *c && std::isdigit(static_cast<unsigned char>(*c)) && v <= 1000000; ++c)
    v = v * 10 + (*c - '0');
  // Written back before the range test, so the user sees the number that was judged even when it
  // is refused; "20abc" becomes "20".
  SetNumber(field, "%d", static_cast<double>(v));
  if (v < low || v > high) {
    Warn(invalid);
    return 0;
  }
  *value = static_cast<int>(v);
  return 1;
}

// Works like MCheckIntegerField but judges the value after rounding to two decimals, and hands
// back that rounded value. With limits 0.1 and 0.75, a typed 0.754 turns into "0.75" and passes,
// while 0.756 turns into "0.76" and is refused.
int MCheckDecimalField(WUXElement* field, double low, double high, const char* need, const char* invalid,
                       double* value) {
  const char* text = field ? field->GetText() : nullptr;
  if (!text || !*text) {
    Warn(need);
    return 0;
  }
  // Text after the number is ignored, so "0.5s" reads as 0.5, and a text that does not start with
  // a number reads as 0.
  const double v = std::strtod(text, nullptr);
  SetNumber(field, "%.2f", v);
  // Compared as shown, so that 0.75 typed stays 0.75.
  const double shown = std::strtod(field->GetText(), nullptr);
  // The tolerance keeps a limit itself acceptable in spite of binary rounding. It is far smaller
  // than the 0.01 step of the shown text, so it lets no further displayed value through.
  if (shown < low - 1e-9 || shown > high + 1e-9) {
    Warn(invalid);
    return 0;
  }
  *value = shown;
  return 1;
}

// ------------------------------------------------------------------ pages

MPreferencePage::MPreferencePage(ModelApp* app, WUXParent* area, int tab) : app_(app), area_(area), tab_(tab) {}

// The sources may outlive the page and hold it as callback data, so the callbacks have to go
// before the page does.
MPreferencePage::~MPreferencePage() { StopListening(); }

// Looked up afresh at each call and not kept, so the page follows the application when its current
// canvas changes. The answer is null without an application or when the current canvas is not an
// MCanvas; callers must test it.
MCanvas* MPreferencePage::Canvas() const { return app_ ? dynamic_cast<MCanvas*>(app_->GetCurrentCanvas()) : nullptr; }

MModel* MPreferencePage::Model() const { return Canvas() ? Canvas()->GetModel() : nullptr; }

// Controls are children of the groups made by StartArea, not of the page's area, so the groups are
// searched first and the area itself last. The first match wins, which means control names must be
// unique within a page.
WUXElement* MPreferencePage::Find(const char* name) const {
  if (!area_ || !name) return nullptr;
  for (int i = 0; i < area_->GetChildren().GetCount(); ++i) {
    // Children that cannot hold others fail the cast and are skipped.
    auto* group = dynamic_cast<WUXParent*>(static_cast<WUXElement*>(area_->GetChildren()[i]));
    if (WUXElement* e = group ? group->FindElement(name) : nullptr) return e;
  }
  return area_->FindElement(name);
}

// Measures the looked-up texts, so a longer translation widens the column. It has to run before
// the first AddRow, which places label and control by labelWidth_; a later call can widen the
// column but does not move rows already placed.
void MPreferencePage::SetLabelWidth(const char* const* texts, int count) {
  for (int i = 0; i < count; ++i) {
    int w = 0, h = 0;
    WUXStringSize(area_, NLSLookup(texts[i]), &w, &h, WUXFNormal);
    labelWidth_ = std::max(labelWidth_, w);
  }
}

// Places the new group 6 pixels below the previous one, using the height that group has by now.
// All rows of a group must therefore be added before the next group is started: a group at 0 that
// has grown to 60 pixels puts the next at 66.
WUXParent* MPreferencePage::StartArea(const char* name, const char* title) {
  if (current_) y_ += current_->GetYSize() + 6;
  current_ = new WUXArea(area_, name, wuxText, title, wuxFrame, 1, wuxXOff, 0, wuxYOff, y_, wuxEnd);
  rowY_ = 16;
  return current_;
}

// The control must already have been made as a child of current_, as the Add helpers do, so
// StartArea comes first. With labelWidth_ at 100 the label runs from 6 to 110 and the control
// starts at 116.
void MPreferencePage::AddRow(const char* labelName, const char* labelText, WUXElement* control) {
  auto* label = new WUXLabel(current_, labelName, wuxText, labelText, wuxXOff, 6, wuxYOff, rowY_ + 4, wuxXSize,
                             labelWidth_ + 4, wuxEnd);
  control->Move(labelWidth_ + 16, rowY_);
  // The taller of the two sets the step. A control 24 high beside a label 18 high moves rowY_ from
  // 16 to 44, and the group is then made 48 high.
  rowY_ += std::max(control->GetYSize(), label->GetYSize()) + 4;
  // The width grows to the widest row and does not shrink again: a control 80 wide at 116 asks for
  // 204 pixels. The height follows the last row, and StartArea reads it to place the next group.
  current_->Resize(std::max(current_->GetXSize(), labelWidth_ + 16 + control->GetXSize() + 8), rowY_ + 4);
}

// The box has no text of its own, since AddRow puts the label beside it. The pages here pass
// themselves as data, which their BoxCB casts back to the page type.
WUXElement* MPreferencePage::AddCheck(const char* name, XOMEventCallback handler, void* data) {
  auto* box = new WUXCheckBox(current_, name, wuxText, "", wuxEnd);
  box->AddCallback(WUXSelectEvent::Code, handler, EvImmediate, this, data);
  return box;
}

// The callers in this file pass the canvas as data together with one of its static handlers, so a
// chosen colour goes to the canvas directly and not through the page.
WUXElement* MPreferencePage::AddColours(const char* name, XOMEventCallback handler, void* data) {
  auto* menu = new WUXOptionMenu(current_, name, wuxTokenString, kColours, wuxEnd);
  menu->AddCallback(WUXSelectEvent::Code, handler, EvImmediate, static_cast<XOMEvObject*>(data), data);
  return menu;
}

WUXElement* MPreferencePage::AddField(const char* name, int columns, XOMEventCallback handler) {
  auto* field = new WUXTextField(current_, name, wuxWidthInChars, columns, wuxEnd);
  // Enter sends Select; a step of the arrows a value change.
  field->AddCallback(WUXSelectEvent::Code, handler, EvImmediate, this, this);
  return field;
}

// The button gets a group of its own, so this is called after the other rows to stand at the
// bottom. Its callback runs the Default of the page it sits on.
void MPreferencePage::AddDefault(const char* buttonName) {
  StartArea("DefaultA", "");
  auto* button = new WUXButton(current_, buttonName, wuxText, "Default", wuxEnd);
  button->AddCallback(WUXSelectEvent::Code, DefaultCB, EvImmediate, this, this);
  AddRow("DefaultL", "Set to Defaults", button);
}

void MPreferencePage::DefaultCB(XOMEvent* event) { static_cast<MPreferencePage*>(event->GetUserData())->Default(); }

// A source takes one slot however many event codes are listened to, and a null source is ignored,
// so callers need not test the canvas or its window. When no slot is free the call does nothing,
// so the slot array must have room for the different sources of a page.
void MPreferencePage::Listen(XOMEvObject* source, int code) {
  if (!source) return;
  for (XOMEvObject*& slot : sources_) {
    if (slot && slot != source) continue;
    // Registered just when the source takes an empty slot, so a second code on the same source
    // does not add a second SourceGoneCB.
    if (!slot) source->AddCallback(6, SourceGoneCB, EvImmediate, this, this);
    slot = source;
    source->AddCallback(code, UpdateCB, EvLow, this, this);
    return;
  }
}

// The callbacks are removed by the owner and data pair Listen registered them with, both this
// page. Clearing the slots makes a repeated call do nothing.
void MPreferencePage::StopListening() {
  for (XOMEvObject*& slot : sources_) {
    if (slot) slot->RemoveCallback(-1, nullptr, EvAny, this, this);
    slot = nullptr;
  }
}

// Empties the slot of a source that is going away, so that StopListening does not later call
// RemoveCallback on a dead object.
void MPreferencePage::SourceGoneCB(XOMEvent* event) {
  auto* page = static_cast<MPreferencePage*>(event->GetUserData());
  for (XOMEvObject*& slot : page->sources_)
    if (slot == event->GetSource()) slot = nullptr;
}

// Change notices are dropped while the page is out of sight, either because another tab is
// selected or because the window is not visible; otherwise they refill the controls through the
// page's Update.
void MPreferencePage::UpdateCB(XOMEvent* event) {
  auto* page = static_cast<MPreferencePage*>(event->GetUserData());
  // tab_ is the page's place among the tabs, so the numbers given in the constructors must match
  // the order in which MMainPreference::OpenWindow makes the tab areas. Until SetTabControl has
  // been called this test is left out.
  if (page->tabs_ && page->tabs_->GetSelectedTabIndex() != page->tab_) return;
  WUXWindow* window = page->area_ ? page->area_->GetWindow() : nullptr;
  if (window && !window->IsVisible()) return;
  page->Update();
}

// The pixmap is cleared before drawing, so that the canvas is drawn anew with the changed settings
// and not from what was kept.
void MPreferencePage::Redraw() const {
  if (MCanvas* canvas = Canvas()) {
    canvas->ClearPixmap();
    canvas->Draw(0, 1);
  }
}

// ----------------------------------------------------------------- canvas

namespace {
// These texts are measured, not shown from here: the rows name their texts again. A new row's text
// belongs in this list too, or its label may be wider than the column AddRow gives it.
const char* const kCanvasLabels[] = {"@BGColor:Background Color",
                                     "@MCanvasPreference-CursorColourL:Cursor Color",
                                     "@MCanvasPreference-FontL:Fonts",
                                     "@MCanvasPreference-MetaphorL:Metaphor",
                                     "@MCanvasPreference-DoubleClickL:Double Click",
                                     "@ButtonBar:Button Bar",
                                     "@ProgressMonitor:Progress Monitor",
                                     "@@Grid",
                                     "@SnapToGrid:Snap To Grid",
                                     "@MCanvasPreference-GridColourL:Grid Color",
                                     "@MCanvasPreference-GridXL:X-size:",
                                     "@MCanvasPreference-GridYL:Y-size:"};
}  // namespace

MCanvasPreference::MCanvasPreference(ModelApp* app, WUXParent* area) : MPreferencePage(app, area, 0) {
  ArrangeComponents();
}

MCanvasPreference::~MCanvasPreference() = default;

// The order matters: label widths first, then the rows, then the values Cancel goes back to, and
// at the end the listening and the first Update, which needs the controls to exist.
void MCanvasPreference::ArrangeComponents() {
  if (!area_) return;
  SetLabelWidth(kCanvasLabels, static_cast<int>(sizeof kCanvasLabels / sizeof *kCanvasLabels));
  MCanvas* canvas = Canvas();
  StartArea("CanvasA", "Canvas Attributes");
  AddRow("BackgroundColourL", "@BGColor:Background Color",
         AddColours("BackgroundColourOM", MCanvas::HandleCanvasBackgroundCB, canvas));
  AddRow("DoubleClickL", "@MCanvasPreference-DoubleClickL:Double Click",
         AddField("DoubleClickTF", 7, DoubleClickFieldCB));
  StartArea("GridA", "Grid Attributes");
  AddRow("GridL", "@@Grid", AddCheck("GridCB", BoxCB, this));
  AddRow("SnapToGridL", "@SnapToGrid:Snap To Grid", AddCheck("SnapToGridCB", BoxCB, this));
  AddRow("GridColourL", "@MCanvasPreference-GridColourL:Grid Color",
         AddColours("GridColourOM", MCanvas::HandleGridCB, canvas));
  AddRow("GridXL", "@MCanvasPreference-GridXL:X-size:", AddField("GridXTF", 7, GridFieldCB));
  AddRow("GridYL", "@MCanvasPreference-GridYL:Y-size:", AddField("GridYTF", 7, GridFieldCB));
  AddDefault("DefaultB");
  // Taken once while the page is built, before the user can change a thing, and not renewed by
  // later edits. Cancel restores these values however many changes were applied in between.
  if (canvas) {
    background_ = canvas->GetBackgroundColourName();
    gridColour_ = canvas->GetGridColourName();
    doubleClick_ = canvas->GetDoubleClickTime();
  }
  if (MModel* model = Model()) {
    snap_ = model->IsSnapToGrid();
    grid_ = model->IsShowGrid();
    model->GetGridSpacing(&gridX_, &gridY_);
  }
  // The canvas may be null here, which Listen ignores. The second source is the application, so a
  // switch to another buffer also refreshes the page.
  Listen(canvas, MCanvasChangedEvent::Code);
  Listen(app_, MBufferChangedEvent::Code);
  Update();
}

// Without a canvas and a model the controls stay as they are. The boxes are set without notice,
// because showing a state is not a user's choice and need not run BoxCB.
void MCanvasPreference::Update() {
  MCanvas* canvas = Canvas();
  MModel* model = Model();
  if (!canvas || !model) return;
  SetBox(Find("GridCB"), model->IsShowGrid(), 0);
  SetBox(Find("SnapToGridCB"), model->IsSnapToGrid(), 0);
  // Set with notice, as a choice would be, but only on a difference: the
  // handler's own change notice comes back here.
  for (auto [name, colour] :
       {std::pair<const char*, const char*>{"BackgroundColourOM", canvas->GetBackgroundColourName()},
        {"GridColourOM", canvas->GetGridColourName()}})
    if (WUXElement* m = Find(name))
      if (m->GetSelection() != PositionOfColour(colour)) m->SetSelection(PositionOfColour(colour), 1, 0);
  SetNumber(Find("DoubleClickTF"), "%.2f", canvas->GetDoubleClickTime());
  int gx = 16, gy = 16;
  model->GetGridSpacing(&gx, &gy);
  SetNumber(Find("GridXTF"), "%d", gx);
  SetNumber(Find("GridYTF"), "%d", gy);
}

// The canvas handlers take no wanted state, so one is called just when the box and the model
// disagree. This makes a repeated notice harmless: if Default clears a box for a grid that is
// already hidden, nothing is switched. Comparing with 0 on both sides keeps different non-zero
// flags equal.
void MCanvasPreference::BoxCB(XOMEvent* event) {
  auto* page = static_cast<MCanvasPreference*>(event->GetUserData());
  MCanvas* canvas = page->Canvas();
  MModel* model = page->Model();
  if (!canvas || !model) return;
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  const int on = Pressed(source);
  // Any source other than GridCB is treated as the snap box, so a third check box using this
  // handler needs a branch of its own.
  if (source == page->Find("GridCB")) {
    if ((model->IsShowGrid() != 0) != (on != 0)) canvas->HandleHideGridCB();
  } else if ((model->IsSnapToGrid() != 0) != (on != 0)) {
    canvas->HandleSnapGridCB();
  }
}

// The limits also stand in the message texts, so a change of 16 or 128 has to be made in both
// places, and in the translations.
int MCanvasPreference::CheckXAxis(int* value) {
  return MCheckIntegerField(
      Find("GridXTF"), 16, 128,
      "@MCanvasPreference-Close-NeedXAxis:Please specify the X-axis grid spacing (between 16 and 128).",
      "@MCanvasPreference-Close-InvalidXAxis:Please specify a valid X-axis grid spacing (between 16 and 128).", value);
}

int MCanvasPreference::CheckYAxis(int* value) {
  return MCheckIntegerField(
      Find("GridYTF"), 16, 128,
      "@MCanvasPreference-Close-NeedYAxis:Please specify the Y-axis grid spacing (between 16 and 128).",
      "@MCanvasPreference-Close-InvalidYAxis:Please specify a valid Y-axis grid spacing (between 16 and 128).", value);
}

// The lower and upper limits are repeated in the two messages and must be changed along with them.
int MCanvasPreference::CheckDoubleClick(double* value) {
  return MCheckDecimalField(
      Find("DoubleClickTF"), 0.1, 0.75,
      "@MCanvasPreference-Close-Need-Double-Click:Please specify the double click time between 0.1 and 0.75.",
      "@MCanvasPreference-Close-Invalid-Double-Click-Time:Please specify a valid double click time between 0.1 and "
      "0.75.",
      value);
}

// Both axes must pass before either is set, so the model does not get half of a new spacing. With
// 32 for X and 200 for Y the model keeps its old pair. The test stops at the first bad field, so
// the user gets one warning at a time.
void MCanvasPreference::KeyPressGrid() {
  int x = 0, y = 0;
  if (!CheckXAxis(&x) || !CheckYAxis(&y)) return;
  if (MModel* model = Model()) model->SetGridSpacing(x, y);
  Redraw();
}

// Handles the double click field alone, so a bad grid spacing on the same page does not stop a new
// time from being taken.
void MCanvasPreference::KeyPress() {
  double t = 0;
  if (!CheckDoubleClick(&t)) return;
  if (MCanvas* canvas = Canvas()) canvas->SetDoubleClickTime(t);
  Redraw();
}

void MCanvasPreference::GridFieldCB(XOMEvent* event) {
  static_cast<MCanvasPreference*>(event->GetUserData())->KeyPressGrid();
}

void MCanvasPreference::DoubleClickFieldCB(XOMEvent* event) {
  static_cast<MCanvasPreference*>(event->GetUserData())->KeyPress();
}

// The boxes are set with notice, and BoxCB passes the change to the model. The number fields are
// written without going through their handlers, so the time and the spacing are also set directly
// on the canvas and the model.
void MCanvasPreference::Default() {
  MCanvas* canvas = Canvas();
  if (!canvas) return;
  canvas->SetBackgroundColourName("Grey");
  SetNumber(Find("DoubleClickTF"), "%.2f", 0.25);
  canvas->SetDoubleClickTime(0.25);
  SetBox(Find("GridCB"), 0, 1);
  SetBox(Find("SnapToGridCB"), 0, 1);
  canvas->SetGridColourName("Blue");
  SetNumber(Find("GridXTF"), "%d", 16);
  SetNumber(Find("GridYTF"), "%d", 16);
  if (MModel* model = Model()) model->SetGridSpacing(16, 16);
  Redraw();
}

// Goes back to the values taken when the page was built. The number fields are not rewritten,
// because MMainPreference::Cancel closes the window straight afterwards.
void MCanvasPreference::Cancel() {
  MCanvas* canvas = Canvas();
  if (!canvas) return;
  canvas->SetBackgroundColourName(background_.c_str());
  canvas->SetDoubleClickTime(doubleClick_);
  SetBox(Find("GridCB"), grid_, 1);
  SetBox(Find("SnapToGridCB"), snap_, 1);
  canvas->SetGridColourName(gridColour_.c_str());
  if (MModel* model = Model()) model->SetGridSpacing(gridX_, gridY_);
  Redraw();
}

// Fields and boxes have been applied by their own callbacks as they were used, so accepting the
// page leaves just the drawing to do.
void MCanvasPreference::Close() { Redraw(); }

// ----------------------------------------------------------------- window

namespace {
// The cache size rows use the same X-Size and Y-Size texts as the window size rows, so they need
// no entries of their own.
const char* const kWindowLabels[] = {
    "@ButtonBar:Button Bar", "@StatusArea:Status Area", "@MWindowPreference-ResizeBndsL:Use Model Bounds",
    "@MWindowPreference-WindowSizeXL:X-Size:", "@MWindowPreference-WindowSizeYL:Y-Size:"};
}  // namespace

MWindowPreference::MWindowPreference(ModelApp* app, WUXParent* area) : MPreferencePage(app, area, 1) {
  ArrangeComponents();
}

MWindowPreference::~MWindowPreference() = default;

// Builds the rows, keeps the values for Cancel, then listens and fills the controls. The window
// size is the client region's, the same measure that Geometry and Cancel later pass to
// ResizeClientRegion.
void MWindowPreference::ArrangeComponents() {
  if (!area_) return;
  MCanvas* canvas = Canvas();
  if (canvas) canvas->SetStatusHint("Edit Window Preference");
  SetLabelWidth(kWindowLabels, static_cast<int>(sizeof kWindowLabels / sizeof *kWindowLabels));
  StartArea("CheckBoxA", "Window Attributes");
  AddRow("ButtonBar1L", "@ButtonBar:Button Bar", AddCheck("ButtonBar1CB", BoxCB, this));
  AddRow("StatusAreaL", "@StatusArea:Status Area", AddCheck("StatusAreaCB", BoxCB, this));
  AddRow("ResizeBndsL", "@MWindowPreference-ResizeBndsL:Use Model Bounds", AddCheck("ResizeBndsCB", BoxCB, this));
  StartArea("WindowSizeA", "Window Size");
  AddRow("WindowSizeXL", "@MWindowPreference-WindowSizeXL:X-Size:", AddField("WindowSizeXTF", 4, SizeFieldCB));
  AddRow("WindowSizeYL", "@MWindowPreference-WindowSizeYL:Y-Size:", AddField("WindowSizeYTF", 4, SizeFieldCB));
  StartArea("CacheWindowSizeA", "Cache Window Size");
  AddRow("CacheWindowSizeXL",
         "@MWindowPreference-WindowSizeXL:X-Size:", AddField("CacheWindowSizeXTF", 4, CacheFieldCB));
  AddRow("CacheWindowSizeYL",
         "@MWindowPreference-WindowSizeYL:Y-Size:", AddField("CacheWindowSizeYTF", 4, CacheFieldCB));
  AddDefault("DefaultCB");
  if (canvas) {
    buttonBar_ = canvas->IsButtonBarShown();
    status_ = canvas->IsStatusAreaShown();
    bounds_ = canvas->IsResizeToModelBounds();
    if (canvas->GetWindow()) {
      width_ = canvas->GetWindow()->GetClientXSize();
      height_ = canvas->GetWindow()->GetClientYSize();
    }
    Listen(canvas, MCanvasChangedEvent::Code);
    // Lets the size fields follow when the canvas window is resized by other means than this page.
    Listen(canvas->GetWindow(), WUXGeometryEvent::Code);
  }
  Listen(app_, MBufferChangedEvent::Code);
  Update();
}

// Sizes are shown from the live window, so what stands in the fields after a geometry notice is
// the real client size and not the one last typed.
void MWindowPreference::Update() {
  MCanvas* canvas = Canvas();
  if (!canvas || !canvas->GetModel()) return;
  SetBox(Find("ButtonBar1CB"), canvas->IsButtonBarShown(), 0);
  SetBox(Find("StatusAreaCB"), canvas->IsStatusAreaShown(), 0);
  SetBox(Find("ResizeBndsCB"), canvas->IsResizeToModelBounds(), 0);
  if (WUXWindow* w = canvas->GetWindow()) {
    SetNumber(Find("WindowSizeXTF"), "%d", w->GetClientXSize());
    SetNumber(Find("WindowSizeYTF"), "%d", w->GetClientYSize());
  }
  // app_ needs no test here: Canvas answers null without an application, and that case has
  // returned above.
  SetNumber(Find("CacheWindowSizeXTF"), "%d", app_->GetCacheWindowWidth());
  SetNumber(Find("CacheWindowSizeYTF"), "%d", app_->GetCacheWindowHeight());
}

// As on the canvas page, the handlers are given no wanted state and are called on a difference
// alone. A source that is neither of the two named boxes is taken for ResizeBndsCB.
void MWindowPreference::BoxCB(XOMEvent* event) {
  auto* page = static_cast<MWindowPreference*>(event->GetUserData());
  MCanvas* canvas = page->Canvas();
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  if (!canvas || !source) return;
  const int on = Pressed(source);
  if (source == page->Find("ButtonBar1CB")) {
    if ((canvas->IsButtonBarShown() != 0) != (on != 0)) canvas->HandleShowButtonBarCB();
  } else if (source == page->Find("StatusAreaCB")) {
    if ((canvas->IsStatusAreaShown() != 0) != (on != 0)) canvas->HandleShowStatusAreaCB();
  } else if ((canvas->IsResizeToModelBounds() != 0) != (on != 0)) {
    canvas->HandleResizeBndsCB();
  }
}

// The window cannot be narrower than the canvas's least width, so that is
// the lower bound of its X size.
int MWindowPreference::CheckXWindow(int* value) {
  // The message texts spell out the limits as numbers, so they have to be kept in step with
  // kMinWidth.
  return MCheckIntegerField(
      Find("WindowSizeXTF"), MCanvas::kMinWidth, 4096,
      "@MWindowPreference-Accept-NeedXAxis:Please specify a X window size between 256 and 4096 pixels.",
      "@MWindowPreference-Accept-InvalidXAxis:Please specify a valid X value (between 256 and 4096) for window size.",
      value);
}

int MWindowPreference::CheckYWindow(int* value) {
  return MCheckIntegerField(
      Find("WindowSizeYTF"), 256, 4096,
      "@MWindowPreference-Accept-NeedYAxis:Please specify a Y value (between 256 and 4096) for Window size.",
      "@MWindowPreference-Accept-InvalidYAxis:Please specify a valid Y value (between 256 and 4096) for window size.",
      value);
}

// The cache window has its own, lower limit of 64 and its own messages, so the checks of the
// canvas window cannot be shared for it.
int MWindowPreference::CheckCacheXWindow(int* value) {
  return MCheckIntegerField(Find("CacheWindowSizeXTF"), 64, 4096,
                            "@MWindowPreference-Accept-NeedXAxis-Cache:Please specify an X Cache Window size between "
                            "64 and 4096 pixels.",
                            "@MWindowPreference-Accept-InvalidXAxis-Cache:Please specify a valid X value (between 64 "
                            "and 4096) for Cache Window size.",
                            value);
}

int MWindowPreference::CheckCacheYWindow(int* value) {
  return MCheckIntegerField(Find("CacheWindowSizeYTF"), 64, 4096,
                            "@MWindowPreference-Accept-NeedYAxis-Cache:Please specify a Y value (between 64 and 4096) "
                            "for Cache Window size.",
                            "@MWindowPreference-Accept-InvalidYAxis-Cache:Please specify a valid Y value (between 64 "
                            "and 4096) for Cache Window size.",
                            value);
}

// Both sizes must pass before the window is touched; with a bad Y a valid X is not applied either.
// The accepted pair is also stored in width_ and height_, which Cancel uses.
void MWindowPreference::Geometry() {
  int x = 0, y = 0;
  if (!CheckXWindow(&x) || !CheckYWindow(&y)) return;
  width_ = x;
  height_ = y;
  MCanvas* canvas = Canvas();
  if (canvas && canvas->GetWindow()) canvas->GetWindow()->ResizeClientRegion(x, y);
  Redraw();
}

// The size is handed to the application and not to a window, and the canvas needs no redraw for
// it.
void MWindowPreference::SetCacheWindowSize() {
  int x = 0, y = 0;
  if (!CheckCacheXWindow(&x) || !CheckCacheYWindow(&y)) return;
  if (app_) app_->SetCacheWindowSize(x, y);
}

void MWindowPreference::SizeFieldCB(XOMEvent* event) {
  static_cast<MWindowPreference*>(event->GetUserData())->Geometry();
}

void MWindowPreference::CacheFieldCB(XOMEvent* event) {
  static_cast<MWindowPreference*>(event->GetUserData())->SetCacheWindowSize();
}

// Set with notice, so each box that changes reaches the canvas through BoxCB. Default and Cancel
// differ just in the values they pass.
void MWindowPreference::SetBoxes(int buttonBar, int status, int bounds) {
  SetBox(Find("ButtonBar1CB"), buttonBar, 1);
  SetBox(Find("StatusAreaCB"), status, 1);
  SetBox(Find("ResizeBndsCB"), bounds, 1);
}

// The window is resized after the boxes, so 600 by 400 is applied on top of whatever their
// handlers did to it. This does not go through Geometry, so width_ and height_ keep their values
// and a later Cancel still finds the earlier size.
void MWindowPreference::Default() {
  SetBoxes(1, 1, 1);
  SetNumber(Find("WindowSizeXTF"), "%d", 600);
  SetNumber(Find("WindowSizeYTF"), "%d", 400);
  MCanvas* canvas = Canvas();
  if (canvas && canvas->GetWindow()) canvas->GetWindow()->ResizeClientRegion(600, 400);
  Redraw();
}

// The order is that of Default: boxes first, then the size, so that the restored size is the last
// one applied.
void MWindowPreference::Cancel() {
  SetBoxes(buttonBar_, status_, bounds_);
  SetNumber(Find("WindowSizeXTF"), "%d", width_);
  SetNumber(Find("WindowSizeYTF"), "%d", height_);
  MCanvas* canvas = Canvas();
  if (canvas && canvas->GetWindow()) canvas->GetWindow()->ResizeClientRegion(width_, height_);
  Redraw();
}

// Accepting takes the typed window size even if Enter was not pressed in the field. A size that
// fails the check gives a warning and leaves the window as it is, but the preferences still close,
// since MMainPreference::Close goes on to CloseWindow.
void MWindowPreference::Close() { Geometry(); }

// ---------------------------------------------------------------- general

namespace {
const char* const kGeneralLabels[] = {"@MGeneralPreference-IconVisibleL:Icon Visible",
                                      "@MGeneralPreference-IconCompactL:Icon Compact Mode",
                                      "@MGeneralPreference-ModuleColourL:Module Color",
                                      "@MGeneralPreference-ModuleSelectionL:Module Selection Color",
                                      "@MGeneralPreference-ModuleOrientationL:Module Data Flow",
                                      "@MGeneralPreference-PipeStyleL:Pipe Style",
                                      "@MGeneralPreference-PipeSelecColL:Pipe Selection Color",
                                      "@MGeneralPreference-PipeColourL:Pipe Color",
                                      "@MGeneralPreference-GlyphL:Glyph",
                                      "@MGeneralPreference-MandatoryL:Mandatory",
                                      "@MGeneralPreference-OptionalL:Optional",
                                      "@MGeneralPreference-LanguageL:Language",
                                      "@MGeneralPreference-PassWordL:PassWord",
                                      "@MGeneralPreference-ImportExportL:Import/Export Capability",
                                      "@MGeneralPreference-PrevParam:Retain Previous Parameters"};
}  // namespace

MGeneralPreference::MGeneralPreference(ModelApp* app, WUXParent* area) : MPreferencePage(app, area, 2) { OpenWindow(); }

MGeneralPreference::~MGeneralPreference() = default;

// Follows the same order as the other pages: widths, rows, values for Cancel, listening, Update.
// The level menu is made by hand because its entries are Off and On, not the colours, and its
// handler belongs to the page.
void MGeneralPreference::OpenWindow() {
  if (!area_) return;
  MCanvas* canvas = Canvas();
  SetLabelWidth(kGeneralLabels, static_cast<int>(sizeof kGeneralLabels / sizeof *kGeneralLabels));
  StartArea("ModuleA", "Module Attributes");
  AddRow("IconVisibleL", "@MGeneralPreference-IconVisibleL:Icon Visible", AddCheck("IconVisibleCB", BoxCB, this));
  AddRow("IconCompactL", "@MGeneralPreference-IconCompactL:Icon Compact Mode", AddCheck("IconCompactCB", BoxCB, this));
  AddRow("ModuleColourL", "@MGeneralPreference-ModuleColourL:Module Color",
         AddColours("ModuleColourOM", MCanvas::HandleModuleColourCB, canvas));
  AddRow("ModuleSelectionL", "@MGeneralPreference-ModuleSelectionL:Module Selection Color",
         AddColours("ModuleSelectionOM", MCanvas::HandleModuleSelectionColourCB, canvas));
  StartArea("PipeA", "Pipe Attributes");
  AddRow("MPipeSelectionL", "@MGeneralPreference-PipeSelecColL:Pipe Selection Color",
         AddColours("PipeSelectionOM", MCanvas::HandlePipeSelectionColourCB, canvas));
  StartArea("OthersA", "Control Panel Attributes");
  // The order of the entries is relied on elsewhere: position 1, On, is what the handler, Update
  // and Default take as enabled.
  auto* level = new WUXOptionMenu(current_, "LevelOM", wuxTokenString, "Off|On", wuxEnd);
  level->AddCallback(WUXSelectEvent::Code, HandleEnableParameterCB, EvImmediate, this, this);
  AddRow("LevelL", "@MGeneralPreference-ImportExportL:Import/Export Capability", level);
  // The box is named RatainParamCB here and in Update. Find goes by the exact name, so the two
  // spellings must stay the same.
  AddRow("RetainParamL", "@MGeneralPreference-PrevParam:Retain Previous Parameters",
         AddCheck("RatainParamCB", BoxCB, this));
  AddDefault("DefaultB");
  if (MModel* model = Model()) {
    iconVisible_ = model->IsIconVisible();
    compact_ = model->IsCompactLook();
  }
  if (canvas) {
    moduleColour_ = canvas->GetModuleColourIndex();
    moduleSelection_ = canvas->GetModuleSelectionColourIndex();
    pipeSelection_ = canvas->GetPipeSelectionColourIndex();
  }
  level_ = app_ ? app_->AreGlobalParamsEnabled() : 0;
  Listen(app_, MBufferChangedEvent::Code);
  Update();
}

// The selections are set without notice, so that showing a colour does not run the canvas's
// handlers. The colours come as canvas indexes and go through their names to a menu position,
// since the two numberings differ.
void MGeneralPreference::Update() {
  MCanvas* canvas = Canvas();
  MModel* model = Model();
  if (!canvas || !model) return;
  SetBox(Find("IconVisibleCB"), model->IsIconVisible(), 0);
  SetBox(Find("IconCompactCB"), model->IsCompactLook(), 0);
  SetBox(Find("RatainParamCB"), canvas->IsRetainPreviousParameters(), 0);
  // Shown by name: index 11 and index 2 are both Grey.
  if (WUXElement* m = Find("ModuleColourOM"))
    m->SetSelection(PositionOfColour(MCanvas::ColourNameOfIndex(canvas->GetModuleColourIndex())), 0, 0);
  if (WUXElement* m = Find("ModuleSelectionOM"))
    m->SetSelection(PositionOfColour(MCanvas::ColourNameOfIndex(canvas->GetModuleSelectionColourIndex())), 0, 0);
  if (WUXElement* m = Find("PipeSelectionOM"))
    m->SetSelection(PositionOfColour(MCanvas::ColourNameOfIndex(canvas->GetPipeSelectionColourIndex())), 0, 0);
  // app_ is known to be set, because a canvas was found through it.
  if (WUXElement* m = Find("LevelOM")) m->SetSelection(app_->AreGlobalParamsEnabled() ? 1 : 0, 0, 0);
}

// The first two settings are switched by handlers that take no wanted state, so the comparison
// decides whether to call them. The last branch, for any other box, hands the wanted state over
// directly.
void MGeneralPreference::BoxCB(XOMEvent* event) {
  auto* page = static_cast<MGeneralPreference*>(event->GetUserData());
  MCanvas* canvas = page->Canvas();
  MModel* model = page->Model();
  auto* source = dynamic_cast<WUXElement*>(event->GetSource());
  if (!canvas || !model || !source) return;
  const int on = Pressed(source);
  if (source == page->Find("IconVisibleCB")) {
    if ((model->IsIconVisible() != 0) != (on != 0)) canvas->HandleIconVisibilityModeCB();
  } else if (source == page->Find("IconCompactCB")) {
    if ((model->IsCompactLook() != 0) != (on != 0)) canvas->HandleCompactModeCB();
  } else if ((canvas->IsRetainPreviousParameters() != 0) != (on != 0)) {
    canvas->SetRetainPreviousParameters(on);
  }
}

// The setting is changed before the panels are reopened, so that the new panels are made under it.
void MGeneralPreference::HandleEnableParameterCB(XOMEvent* event) {
  auto* page = static_cast<MGeneralPreference*>(event->GetUserData());
  WUXElement* menu = page->Find("LevelOM");
  if (!page->app_ || !menu) return;
  page->app_->EnableGlobalParams(menu->GetSelection() == 1 ? 1 : 0);
  page->ReopenControlPanels();
}

// Closes the control panels and opens those of the current model's modules again, so that they are
// built with the present setting. Without an application or a model nothing is closed.
void MGeneralPreference::ReopenControlPanels() {
  MModel* model = Model();
  if (!app_ || !model) return;
  std::vector<MModule*> open;
  // The modules are collected before the closing, because afterwards GetModuleControlPanel could
  // no longer tell which of them had a panel open.
  for (int i = 0; i < model->GetModuleCount(); ++i)
    if (app_->GetModuleControlPanel(model->GetModuleAt(i, 0))) open.push_back(model->GetModuleAt(i, 0));
  app_->CloseModuleControlPanels();
  for (MModule* m : open) app_->OpenModuleControlPanel(m);
}

// The notice is sent once, after the three colours are set, so a listener such as the canvas page
// does not see a mix of old and new ones.
void MGeneralPreference::SetColours(int module, int selection, int pipe) {
  MCanvas* canvas = Canvas();
  if (!canvas) return;
  canvas->SetModuleColourIndex(module);
  canvas->SetModuleSelectionColourIndex(selection);
  canvas->SetPipeSelectionColourIndex(pipe);
  canvas->SendEvent(new MCanvasChangedEvent(canvas));
}

void MGeneralPreference::Default() {
  SetBox(Find("IconVisibleCB"), 1, 1);
  SetBox(Find("IconCompactCB"), 0, 1);
  // These are canvas colour indexes, not positions in kColours; White is therefore looked up by
  // name.
  SetColours(MCanvas::ColourIndexOfName("White"), 5, 5);
  // The level menu keeps its choice: Default applies the entry that is selected and does not move
  // it to Off or On.
  if (WUXElement* level = Find("LevelOM"))
    if (app_) app_->EnableGlobalParams(level->GetSelection() == 1 ? 1 : 0);
  ReopenControlPanels();
}

// The boxes are restored with notice so that BoxCB does the work. The level menu is set without it
// and the application is told directly, so the panels are reopened once, after everything is back.
void MGeneralPreference::Cancel() {
  SetBox(Find("IconVisibleCB"), iconVisible_, 1);
  SetBox(Find("IconCompactCB"), compact_, 1);
  SetColours(moduleColour_, moduleSelection_, pipeSelection_);
  if (WUXElement* level = Find("LevelOM")) level->SetSelection(level_, 0, 0);
  if (app_) app_->EnableGlobalParams(level_);
  ReopenControlPanels();
}

void MGeneralPreference::Close() { Redraw(); }

// ----------------------------------------------------------------- window

MMainPreference::MMainPreference(ModelApp* app) : app_(app) {}

// The pages go first, since they hold pointers to areas inside the window and callbacks on its
// sources.
MMainPreference::~MMainPreference() {
  DeleteTabPages();
  if (window_) window_->Destroy();
}

// Fills the application's entry for the preference window once; a second call finds the object and
// returns. Nothing is drawn yet, as the window is made at the first open. The functions get the
// object as XOMEvObject and cast it back, so w.object must stay an MMainPreference.
void MMainPreference::Install(ModelApp* app) {
  if (!app || app->MainPreference().object) return;
  MEditorWindow& w = app->MainPreference();
  auto* preference = new MMainPreference(app);
  w.object = preference;
  w.open = [](XOMEvObject* o) { static_cast<MMainPreference*>(o)->OpenWindow(); };
  w.close = [](XOMEvObject* o) { static_cast<MMainPreference*>(o)->CloseWindow(); };
  w.isOpen = [](XOMEvObject* o) { return static_cast<MMainPreference*>(o)->GetWindow() != nullptr ? 1 : 0; };
}

// Makes the window and its pages if there is none, otherwise just brings up the existing one with
// its pages as they are. Without a display nothing happens and window_ stays null, so a later call
// tries again.
void MMainPreference::OpenWindow() {
  DebugOver(2, "<MMainPreference::OpenWindow>\n");
  if (!window_) {
    WUXDisplay* display = app_ ? app_->GetDisplay() : nullptr;
    if (!display) return;
    window_ = new WUXWindow(display, "MainPreferenceW", wuxTitle, "Main Preferences", wuxEnd);
    // Both ways of leaving the window come to CloseWindowCB, so the pages are deleted whether the
    // user closes it or it is popped down.
    window_->AddCallback(WUXCloseRequestEvent::Code, CloseWindowCB, EvImmediate, this, this);
    window_->AddCallback(WUXPopdownEvent::Code, CloseWindowCB, EvImmediate, this, this);
    tabArea_ = new WUXArea(window_, "TabA", wuxEnd);
    tabs_ = new YXTTabControl(tabArea_, "MainTC", wuxXSize, 460, wuxYSize, 420, wuxEnd);
    // The areas are made in tab order: canvas 0, window 1, model 2, pipe colours 3. The pages
    // compare their own number with the selected tab, so moving an area means changing the number
    // in its page's constructor.
    auto* canvasArea = new WUXArea(tabs_, "CanvasA", wuxText, "Canvas", wuxEnd);
    canvas_ = new MCanvasPreference(app_, canvasArea);
    auto* windowArea = new WUXArea(tabs_, "WindowA", wuxText, "Window", wuxEnd);
    windowPage_ = new MWindowPreference(app_, windowArea);
    auto* generalArea = new WUXArea(tabs_, "GeneralA", wuxText, "Model", wuxEnd);
    general_ = new MGeneralPreference(app_, generalArea);
    auto* colourArea = new WUXArea(tabs_, "ColourA", wuxText, "Pipe Colors", wuxEnd);
    colour_ = new MPipePortColour(app_, colourArea);
    // Done after the pages are built, so their first Update and any notice during the building are
    // not held back by the tab test. colour_ is set separately, as it is not part of this list,
    // nor of those in Close and Cancel.
    for (MPreferencePage* page : {static_cast<MPreferencePage*>(canvas_), static_cast<MPreferencePage*>(windowPage_),
                                  static_cast<MPreferencePage*>(general_)})
      page->SetTabControl(tabs_);
    colour_->SetTabControl(tabs_);
    window_->AddActionButton("CloseB", wuxText, "@@Accept", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                             CloseCB, wuxCallbackData, this, wuxEnd);
    window_->AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                             CancelCB, wuxCallbackData, this, wuxEnd);
    window_->AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                             WUHelpTopicCB, wuxCallbackData, "MODELLER|Preferences|ModelPreference", wuxEnd);
  }
  window_->Popup(0, static_cast<const WUXArray*>(nullptr));
}

// The pages are closed while the window still stands, because the window page reads its size
// fields once more. Pages are null when the window is not open and are skipped then.
void MMainPreference::Close() {
  for (MPreferencePage* page : {static_cast<MPreferencePage*>(canvas_), static_cast<MPreferencePage*>(windowPage_),
                                static_cast<MPreferencePage*>(general_)})
    if (page) page->Close();
  CloseWindow();
}

// The pages put back their values through the check boxes and their callbacks, so this too must
// come before CloseWindow deletes the controls.
void MMainPreference::Cancel() {
  for (MPreferencePage* page : {static_cast<MPreferencePage*>(canvas_), static_cast<MPreferencePage*>(windowPage_),
                                static_cast<MPreferencePage*>(general_)})
    if (page) page->Cancel();
  CloseWindow();
}

// The pages are deleted before the window that holds their areas. Setting the pointers to null
// makes a second call do nothing, lets the next OpenWindow build everything anew, and is what the
// isOpen function from Install looks at.
void MMainPreference::CloseWindow() {
  DeleteTabPages();
  if (window_) {
    // Removed before Destroy, so that a popdown notice from the dying window cannot lead back into
    // CloseWindow.
    window_->RemoveCallback(-1, nullptr, EvAny, this, this);
    window_->Destroy();
  }
  window_ = nullptr;
  tabArea_ = nullptr;
  tabs_ = nullptr;
}

// Works in the reverse order of creation and clears the pointers, because both CloseWindow and the
// destructor come here and the second call must find nothing left to delete.
void MMainPreference::DeleteTabPages() {
  if (colour_) colour_->DestroyNow();
  if (general_) general_->DestroyNow();
  if (windowPage_) windowPage_->DestroyNow();
  if (canvas_) canvas_->DestroyNow();
  colour_ = nullptr;
  general_ = nullptr;
  windowPage_ = nullptr;
  canvas_ = nullptr;
}

void MMainPreference::CloseCB(XOMEvent* event) { static_cast<MMainPreference*>(event->GetUserData())->Close(); }

void MMainPreference::CancelCB(XOMEvent* event) { static_cast<MMainPreference*>(event->GetUserData())->Cancel(); }

// Closing the window this way is neither accepting nor cancelling: no page's Close or Cancel runs,
// so changes already applied stay and a size typed without Enter is dropped.
void MMainPreference::CloseWindowCB(XOMEvent* event) {
  static_cast<MMainPreference*>(event->GetUserData())->CloseWindow();
}

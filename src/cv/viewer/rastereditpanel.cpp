// The raster editing settings dialog: its controls, the pixel value and line width as typed, the range check
// of OK against the current raster layer's data type, and its life with the project.
#include "cv/viewer/rastereditpanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/xom/dispatcher.h"
#include "base/xom/events.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/rasterediting.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/toolbarpanels.h"
#include "cv/viewer/viewwindow.h"
#include "gearkit/compat.h"
#include "wux/button.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/yxt/yxthelp.h"

namespace {

// GetInstance sets this pointer, and PopdownCB or the destructor clears it, whichever runs first.
// RunUntilClosed ends its loop when the pointer changes, so each way of ending the panel has to
// clear it.
RasterEditPanel* gPanel = nullptr;

// Null without an application, and also when project 0 is not a TYRNProject. GetInstance and
// PopupCB both handle the null.
TYRNProject* CurrentProject() {
  TKVApp* app = GetTKVApp();
  return app ? dynamic_cast<TYRNProject*>(app->GetProject(0)) : nullptr;
}

// Real values get the six decimals of %f, so 0.5 shows as "0.500000". Otherwise the cast cuts the
// value to an int, and 7.0 shows as "7".
void ShowNumber(WUXTextField* field, double value, int real) {
  char text[64];
  if (real)
    std::snprintf(text, sizeof text, "%f", value);
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  field->SetText(text, 0);
}

// The keyboard goes to the field, its text selected for typing over.
void FocusAndSelect(WUXTextField* field) {
  if (!field) return;
  field->SetFocus();
  field->SelectAllText();
}

// Training channels take their class values from the classification.
bool EditsTrainingChannel() {
  TKVApp* app = GetTKVApp();
  auto* map = app ? dynamic_cast<TYRNMap*>(app->GetActiveMap()) : nullptr;
  TYRNObject* layer = map ? map->GetCurrentLayer(nullptr) : nullptr;
  const char* name = layer ? layer->GetNameRef() : nullptr;
  // The words may stand anywhere in the name and case counts: "My Training Channel 2" matches,
  // "training channel" does not. A missing name counts as no match.
  return name && std::strstr(name, "Training Channel");
}

}  // namespace

// The Cancel button of RasterEditPanel runs this with the panel as target. Popping down leads on
// to PopdownCB, which destroys the panel, and nothing is stored on that way.
void PopdownTargetCB(XOMEvent* event) {
  if (auto* window = dynamic_cast<WUXWindow*>(event->GetTarget())) window->Popdown();
}

// PopupCB registers this on the project with the panel as target, so the end of the project
// destroys the panel and not the project a second time.
void DestroyTargetCB(XOMEvent* event) {
  if (XOMEvObject* object = event->GetTarget()) object->DestroyNow();
}

RasterEditPanel* RasterEditPanel::Current() { return gPanel; }

// Each link from project to viewer to window may be missing, and nothing is created until a parent
// window is found. gPanel is set only after the constructor returns, so Current() still gives null
// while Build runs.
RasterEditPanel* RasterEditPanel::GetInstance() {
  if (gPanel) return gPanel;
  TYRNProject* project = CurrentProject();
  auto* viewer = project ? dynamic_cast<TYRNViewWindow*>(project->GetViewWindow()) : nullptr;
  WUXWindow* parent = viewer ? viewer->GetToolkitWindow() : nullptr;
  if (!parent) return nullptr;
  gPanel = new RasterEditPanel(parent);
  return gPanel;
}

// Returns right after the popup, unlike RunUntilClosed. If there is a panel already, that one is
// popped up and its controls are not built again.
void RasterEditPanel::Open() {
  Debug("<RasterEditingCB()>\n");
  if (RasterEditPanel* panel = GetInstance()) panel->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void RasterEditPanel::RunUntilClosed() {
  RasterEditPanel* panel = GetInstance();
  if (!panel) return;
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
  // The loop only compares pointers and never follows panel, which may be destroyed by the time
  // Dispatch returns. Without a dispatcher the call returns at once and leaves the panel up.
  XOMDispatcher* dispatcher = XOMGetDispatcher();
  // The panel destroys itself once popped down.
  while (dispatcher && gPanel == panel) dispatcher->Dispatch(EvLow);
}

RasterEditPanel::RasterEditPanel(WUXParent* parent)
    : WUXWindow(parent, "RasterEditP",
                WUXResList(wuxKeyFromList, wuxTitle, "@RasterEditing:Raster Editing", wuxResizable, 0, wuxEnd)) {
  // The panel passes itself as the target, and the callbacks cast GetTarget() back to
  // RasterEditPanel. Registering anything else here would break those casts.
  AddCallback(WUXPopupEvent::Code, PopupCB, EvNormal, this, nullptr);
  AddCallback(WUXPopdownEvent::Code, PopdownCB, EvLow, this, nullptr);
  Build();
}

RasterEditPanel::~RasterEditPanel() {
  // The project may outlive the panel, and it must not keep a callback whose target is gone. After
  // PopdownCB has run, hooked is null and there is nothing left to remove.
  if (hooked) hooked->RemoveCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvAny, this, nullptr);
  if (gPanel == this) gPanel = nullptr;
  RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

// Creates the controls, fills them from the settings, lays them out and only then connects the
// callbacks. When it returns early the control pointers stay null, which is why the other methods
// test them before use.
void RasterEditPanel::Build() {
  TYRNRasterEditing* settings = GetRasterEditing();
  // Without settings there is nothing to edit.
  if (!settings) return;
  // The dialog works on these copies. The settings stay as they were until Store writes the copies
  // back, so closing without OK changes nothing.
  pixelValue = settings->GetPixelValue();
  lineWidth = settings->GetLineWidth();
  // Decides only how the first text is written. TakePixelValue and Ok ask for the layer's type
  // again, since the current layer can change while the panel is up.
  const int real = IsActiveLayerReal();

  pixelArea = new WUXArea(this, "PixelValueA", wuxResizable, 1, wuxEnd);
  pixelLabel =
      new WUXLabel(static_cast<WUXParent*>(pixelArea), "PixelValueL", wuxText, "@PixelValueL:Pixel Value:", wuxEnd);
  pixelField =
      new WUXTextField(static_cast<WUXParent*>(pixelArea), "PixelValueTF", wuxResizable, 1, wuxFieldType, 1, wuxEnd);
  ShowNumber(pixelField, pixelValue, real);
  fillBox = new WUXCheckBox(this, "FillPolygonCB", wuxText, "@FillPolygon:Fill Polygon", wuxEnd);
  fillBox->SetPressed(settings->GetFillPolygon(), 0);
  widthArea = new WUXArea(this, "LineWidthA", wuxResizable, 1, wuxEnd);
  widthLabel =
      new WUXLabel(static_cast<WUXParent*>(widthArea), "LineWidthL", wuxText, "@LineWidth:Line Width:", wuxEnd);
  widthField = new WUXTextField(static_cast<WUXParent*>(widthArea), "LineWidthTF", wuxResizable, 1, wuxFieldType, 1,
                                wuxMin, 1.0, wuxEnd);
  ShowNumber(widthField, lineWidth, 0);
  pixelsLabel = new WUXLabel(static_cast<WUXParent*>(widthArea), "PixelsL", wuxText, "@@pixel(s)", wuxEnd);
  // The fields line up under each other.
  const int labelWidth = std::max(pixelLabel->GetXSize(), widthLabel->GetXSize());
  pixelLabel->Resize(labelWidth, pixelLabel->GetYSize());
  widthLabel->Resize(labelWidth, widthLabel->GetYSize());
  WUXArrangeGrid(1, 2, 0, 0, wuxElement, pixelLabel, wuxElement, pixelField, wuxEnd);
  WUXArrangeGrid(1, 3, 0, 0, wuxElement, widthLabel, wuxElement, widthField, wuxElement, pixelsLabel, wuxEnd);
  WUXArrangeGrid(1, 1, 0, 0, wuxElement, pixelArea, wuxElement, fillBox, wuxElement, widthArea, wuxEnd);
  // With the field insensitive, Ok skips reading it, and Store writes back the pixel value that
  // was read from the settings above.
  if (EditsTrainingChannel()) pixelField->SetSensitive(0);

  // The callbacks are attached after both fields have their starting text, so that text does not
  // pass through PixelValueCB and LineWidthCB.
  pixelField->AddCallback(WUXValueChangedEvent::Code, PixelValueCB, EvImmediate, this, nullptr);
  widthField->AddCallback(WUXValueChangedEvent::Code, LineWidthCB, EvImmediate, this, nullptr);
  AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, OkCB,
                  wuxCallbackTarget, this, wuxEnd);
  AddActionButton("CancelB", wuxText, "@@Cancel", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction,
                  PopdownTargetCB, wuxCallbackTarget, this, wuxEnd);
  AddActionButton("HelpB", wuxText, "@@Help", wuxCallbackCode, int(WUXSelectEvent::Code), wuxCallbackFunction, HelpCB,
                  wuxCallbackTarget, this, wuxEnd);
}

// Writes the members and not the field texts; only the fill box is read directly. Typed text must
// have gone through TakePixelValue and WholePixelWidth before, as Ok sees to. No range is checked
// here.
void RasterEditPanel::Store() {
  TYRNRasterEditing* settings = GetRasterEditing();
  if (!settings) return;
  settings->SetPixelValue(pixelValue);
  if (fillBox) settings->SetFillPolygon(fillBox->GetPressed());
  settings->SetLineWidth(lineWidth);
}

// What is typed in the field and not yet committed counts as committed:
// OK may come before the field tells of its last keys.
static void CommitTyped(WUXTextField* field) {
  HeapText typed(field ? field->GetNTVText() : nullptr);
  // Nothing is set when there is no typed text or when it equals the committed text.
  if (!typed || (field->GetText() && std::strcmp(typed.get(), field->GetText()) == 0)) return;
  field->SetText(typed.get(), 1);
}

// Takes over both fields first, then checks the pixel value and last the width, so the user gets
// one warning at a time. A failed check leaves the members changed but the settings untouched, and
// the panel stays up for another try.
void RasterEditPanel::Ok() {
  if (pixelField && pixelField->IsSensitive()) {
    CommitTyped(pixelField);
    TakePixelValue();
  }
  if (widthField) {
    CommitTyped(widthField);
    WholePixelWidth(widthField, &lineWidth);
  }
  double minimum = 0, maximum = 0;
  TYRNRasterEditing* settings = GetRasterEditing();
  // A panel built without settings has no fields, so OK just closes it.
  if (!settings || !pixelField) {
    Popdown();
    return;
  }
  settings->GetPixelValueRange(&minimum, &maximum);
  // Both bounds are allowed: with a range of 0 to 255, 255 passes and 256 brings the warning.
  if (pixelValue < minimum || pixelValue > maximum) {
    char message[256];
    // The conversions in the looked-up text must match the arguments: %f takes the doubles as they
    // are, %d needs the casts to int. A translation has to keep them in the same order.
    if (IsActiveLayerReal())
      std::snprintf(message, sizeof message,
                    NLSLookup("@PixelValueMustBeInFloatRange:The pixel value must be between %f and %f!"), minimum,
                    maximum);
    else
      std::snprintf(message, sizeof message,
                    NLSLookup("@PixelValueMustBeInIntegerRange:The pixel value must be between %d and %d!"),
                    static_cast<int>(minimum), static_cast<int>(maximum));
    PopupWarning(message, nullptr);
    FocusAndSelect(pixelField);
    return;
  }
  if (lineWidth > 0) {
    // Store has to come before Popdown, because popping down leads to PopdownCB, which destroys
    // this panel. No member may be touched after it.
    Store();
    Popdown();
    return;
  }
  PopupWarning(NLSLookup("@LineWidthMustBeGreaterThanZero:The line width must be greater than 0!"), nullptr);
  FocusAndSelect(widthField);
}

void RasterEditPanel::PopupCB(XOMEvent* event) {
  auto* self = static_cast<RasterEditPanel*>(event->GetTarget());
  TYRNProject* project = CurrentProject();
  // The comparison keeps a repeated popup from registering a second callback on the same project.
  // When the project has changed, the old one is let go before the new one is hooked.
  if (project && project != self->hooked) {
    if (self->hooked) self->hooked->RemoveCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvAny, self, nullptr);
    self->hooked = project;
    project->AddCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvImmediate, self, nullptr);
  }
  TYRNRasterEditing* settings = GetRasterEditing();
  // If the stored value does not fit the current layer, the user starts in the field that has to
  // change. OK would refuse that value anyway.
  if (settings && !settings->IsPixelValueInRange()) FocusAndSelect(self->pixelField);
}

// OK and Cancel both end here. The project is unhooked and gPanel cleared before DestroyNow, so
// Current() no longer gives out the dying panel and RunUntilClosed stops. DestroyNow stays last
// because self is gone after it.
void RasterEditPanel::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<RasterEditPanel*>(event->GetTarget());
  if (self->hooked) self->hooked->RemoveCallback(WObjectDestroyEvent::Code, DestroyTargetCB, EvAny, self, nullptr);
  self->hooked = nullptr;
  if (gPanel == self) gPanel = nullptr;
  self->DestroyNow();
}

void RasterEditPanel::TakePixelValue() {
  const char* text = pixelField ? pixelField->GetText() : nullptr;
  if (!text) return;
  // Text that does not start with a number gives 0, and anything after the number is ignored:
  // "12abc" gives 12.
  pixelValue = std::atof(text);
  // Integer layers take whole values; the field shows what is kept.
  if (!IsActiveLayerReal() && pixelValue != std::floor(pixelValue)) {
    // Rounds down and not towards zero: 3.7 becomes 3, -2.5 becomes -3. The field is rewritten
    // only when the value really changed.
    pixelValue = std::floor(pixelValue);
    ShowNumber(pixelField, pixelValue, 0);
  }
}

void RasterEditPanel::PixelValueCB(XOMEvent* event) {
  static_cast<RasterEditPanel*>(event->GetTarget())->TakePixelValue();
}

// Keeps lineWidth in step with the field as it changes. Ok calls the same WholePixelWidth once
// more, so both ways read the width by one rule.
void RasterEditPanel::LineWidthCB(XOMEvent* event) {
  auto* self = static_cast<RasterEditPanel*>(event->GetTarget());
  WholePixelWidth(self->widthField, &self->lineWidth);
}

// Ok can end with the panel destroyed, so nothing may follow the call here.
void RasterEditPanel::OkCB(XOMEvent* event) { static_cast<RasterEditPanel*>(event->GetTarget())->Ok(); }

void RasterEditPanel::HelpCB(XOMEvent*) { YXTShowHelp("Vezide_Rozezi|Raster_Editing"); }

// The zoom-scale page: its controls, the check of the typed scale
// denominators before they reach the layer, and the active view it follows
// for the scale shown now.
#include "cv/panels/zoomscaletab.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/omxrst/lsctext.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/rasterview.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/panel.h"
#include "cv/mapmodel/project.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/parent.h"
#include "wux/resources.h"
#include "wux/window.h"
#include "wux/yxt/yxttabcontrol.h"

namespace {

// Edits the range of map scales within which one layer is displayed, and shows the scale of the
// active view beside it. The constructor watches the active view and the project, builds the
// controls and then fills them from the layer through Update. A resized view, or a change to
// another view, runs Update again. The user's entries stay in the controls until Apply checks them
// and writes both denominators and the on/off flag to the layer. StopListening ends all the
// watching and must run before the object goes, as the callbacks target it.
const char kEmptyFields[] = "Input Minimum and Maximum value\nOr Turn off Display within Zoom Scale Check Box";
const char kNoCharacter[] = "@DISINZ-NoCharacter:Can not enter character('s)";
// The first slot takes the maximum and the second the minimum, the order in which Apply passes
// them.
const char kMinNotBigger[] =
    "@DISINZPanel-MinBiggerThanMax:Maximum Scale 1:%s, should be less than Minimum Scale 1:%s.";
const char kCurrentScale[] = "@CurrentZoomScale:Current Zoom Scale  1:";

TYRNDisinzsTab* TabOf(XOMEvent* event) { return static_cast<TYRNDisinzsTab*>(event->GetTarget()); }

// Null and empty text pass, so Apply tests for emptiness separately. A sign, a blank or a
// thousands separator fails: "1,000" is refused, "1000" is not.
bool DigitsAndPoints(const char* text) {
  for (const char* c = text ? text : ""; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)) && *c != '.') return false;
  return true;
}

bool Empty(const WUXTextField* field) { return !field->GetText() || !*field->GetText(); }

void ShowScale(WUXTextField* field, double value) {
  char text[32];
  // The fraction is cut off, not rounded: 2500.75 is shown as 2500.
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  field->SetText(text, 0);
}

}  // namespace

TYRNDisinzsTab::TYRNDisinzsTab(PropertiesPanel* panel, TYRNMapLayer* layer, const char* elementName, const char* title,
                               const char*)
    : TYRNObject(panel, elementName), panel(panel), layer(layer), elementName(elementName), title(title) {
  mcRegisterTYRNClass("TYRNDisinzsTab", "TYRNObject", nullptr);
  dialogParent = panel ? panel->GetParentElement() : nullptr;
  // Must precede Update, which takes the current scale from watchedView.
  WatchActiveView();
  if (TKVApp* app = GetTKVApp()) project = app->GetProject(0);
  if (project) {
    project->AddCallback(JCurrentViewChangedEvent::Code, CurrentViewChangedCB, EvImmediate, this, nullptr);
    // Immediate, so that the pointer is dropped while the project is going and StopListening does
    // not use it afterwards.
    project->AddCallback(WObjectDestroyEvent::Code, ProjectGoneCB, EvImmediate, this, nullptr);
  }
  BuildPage();
  Update();
}

TYRNDisinzsTab::~TYRNDisinzsTab() { StopListening(); }

void TYRNDisinzsTab::DestroyRespond() {
  StopListening();
  TYRNObject::DestroyRespond();
}

// Called from both DestroyRespond and the destructor; the second call finds null pointers and does
// nothing.
void TYRNDisinzsTab::StopListening() {
  if (project) project->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  project = nullptr;
  UnwatchView();
}

void TYRNDisinzsTab::BuildPage() {
  YXTTabControl* tabs = panel ? panel->GetTabs() : nullptr;
  // Without a tab control no controls are made, which is why Update, Apply and OnCheckBox test
  // checkBox first.
  if (!tabs) return;
  page = new WUXArea(tabs, elementName, wuxText, title ? title : "", wuxEnd);
  checkBox = new WUXCheckBox(page, "DIZSCK", wuxText, "@maplayer_Dis_Inzs:Display within Zoom Scale", wuxEnd);
  checkBox->AddCallback(WUXSelectEvent::Code, CheckBoxCB, EvImmediate, this, nullptr);
  auto* grid = new WUXArea(page, "DIZSGridA", wuxMargin, 18, wuxEnd);
  grid->Place(wuxTopAttach, checkBox, wuxEnd);
  minLabel = new WUXLabel(grid, "DIZSMinScaleL", wuxText, "@MinScale:Minimum Scale         1:", wuxEnd);
  minField = new WUXTextField(grid, "DIZSMinScaleTF", wuxWidthInChars, 12, wuxEnd);
  maxLabel = new WUXLabel(grid, "DIZSMaxScaleL", wuxText, "@MaxScale:Maximum Scale        1:", wuxEnd);
  maxField = new WUXTextField(grid, "DIZSMaxScaleTF", wuxWidthInChars, 12, wuxEnd);
  currentLabel = new WUXLabel(grid, "DIZSCurrScaleL", wuxText, kCurrentScale, wuxEnd);
  currentValueLabel = new WUXLabel(grid, "DIZSCurrScaleValueL", wuxText, "XXXXXXXXXXXXXX", wuxEnd);
  auto* dummy = new WUXLabel(page, "RDummyL", wuxText, "", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 1, 1, wuxElement, minLabel, wuxElement, minField, wuxElement, maxLabel, wuxElement,
                 maxField, wuxElement, currentLabel, wuxElement, currentValueLabel, wuxEnd);
  dummy->Place(wuxTopAttach, checkBox, wuxLeftAttach, grid, wuxEnd);
  // The fields start disabled, to match the box before it is pressed; Update enables them if the
  // layer has the limit switched on.
  minField->SetSensitive(0);
  maxField->SetSensitive(0);
}

void TYRNDisinzsTab::CheckBoxCB(XOMEvent* event) { TabOf(event)->OnCheckBox(); }

// Changes nothing but the fields' sensitivity: their text is kept, and the layer is untouched
// until Apply.
void TYRNDisinzsTab::OnCheckBox() {
  if (!checkBox) return;
  const int on = checkBox->GetPressed();
  minField->SetSensitive(on);
  maxField->SetSensitive(on);
}

void TYRNDisinzsTab::Update() {
  if (!layer || !checkBox) return;
  const double minimum = layer->GetMinimumZoomScale(), maximum = layer->GetMaximumZoomScale();
  // Judged on the whole part, so 0.4 counts as unset. If either value is unset, neither field is
  // filled.
  const bool bothSet = static_cast<int>(minimum) != 0 && static_cast<int>(maximum) != 0;
  if (layer->GetDisplayWithinZoomScale()) {
    checkBox->SetPressed(1, 0);
    if (bothSet) ShowScale(minField, minimum), ShowScale(maxField, maximum);
    // Enabled even when no values were shown, so the user can type them.
    minField->SetSensitive(1);
    maxField->SetSensitive(1);
  } else if (bothSet) {
    ShowScale(minField, minimum);
    ShowScale(maxField, maximum);
  }
  double scale = 0;
  TYRNMapArea* area = layer->GetArea();
  // Without an active raster view, or a map area for the layer, the scale stays 0 and is shown as
  // such.
  if (auto* view = dynamic_cast<TYRNRasterView*>(watchedView))
    if (area) scale = area->GetDisplayScale(view->GetViewLayerRef(), 1);
  currentLabel->SetText(kCurrentScale, 0);
  // Rounded to the nearest whole number, unlike the limits: 2499.6 counts as 2500 here.
  currentValueLabel->SetText(ConvertIntegerToThousandNotation(static_cast<int>(std::lround(scale))), 0);
}

int TYRNDisinzsTab::Warn(int type, const char* message, const char* buttons, int defaultButton) const {
  WUXDisplay* display = dialogParent ? dialogParent->GetDisplay() : nullptr;
  if (!display) display = WUXDisplay::GetDefaultDisplay();
  // With no display to ask on, the default button is the answer; for the switch question that is
  // 2, Cancel.
  return display ? display->PopupDialog(type, "Warning", message, buttons, defaultButton) : defaultButton;
}

// Returns 1 when the entries were accepted and 0 when they were refused or there is nothing to
// apply to.
int TYRNDisinzsTab::Apply() {
  if (!layer || !checkBox) return 0;
  const int on = checkBox->GetPressed();
  bool failed = false;
  // Empty fields matter only with the box pressed; with it off they are read as 0, which Update
  // treats as unset.
  if (on && (Empty(minField) || Empty(maxField))) {
    Warn(3, NLSLookup(kEmptyFields), "Ok", 1);
    failed = true;
  }
  // Applies whether the box is pressed or not, since the numbers are stored in both cases. The
  // failed test keeps a second warning from following the first.
  if (!failed && (!DigitsAndPoints(minField->GetText()) || !DigitsAndPoints(maxField->GetText()))) {
    Warn(3, NLSLookup(kNoCharacter), "Ok", 1);
    failed = true;
  }
  double minimum = std::atof(minField->GetText() ? minField->GetText() : "");
  double maximum = std::atof(maxField->GetText() ? maxField->GetText() : "");
  // A refusal still stores the two numbers as read, but switches the limit off. The capture is by
  // reference, so it uses the values held at the time of the call.
  auto refuse = [&] {
    layer->SetMinimumZoomScale(minimum);
    layer->SetMaximumZoomScale(maximum);
    layer->SetDisplayWithinZoomScale(0);
    return 0;
  };
  if (failed) return refuse();
  // These are denominators, so the minimum scale has the larger number: 1:50000 as minimum and
  // 1:1000 as maximum pass. Typed the other way round, or equal, they bring up the question.
  if (on && !(minimum > maximum)) {
    // The message names each field by what it holds: the maximum typed
    // first, the minimum second.
    const std::string minText = minField->GetText() ? minField->GetText() : "";
    const std::string maxText = maxField->GetText() ? maxField->GetText() : "";
    const char* question = MkName(NLSLookup(kMinNotBigger), maxText.c_str(), minText.c_str());
    // Button 1 is Switch Values; any other answer refuses the entries.
    if (Warn(2, question, "Switch Values|Cancel", 2) != 1) return refuse();
    minField->SetText(maxText.c_str(), 0);
    maxField->SetText(minText.c_str(), 0);
    // Keeps the numbers in step with the exchanged fields: 1000 and 50000 become 50000 and 1000
    // before they are stored.
    std::swap(minimum, maximum);
  }
  layer->SetMinimumZoomScale(minimum);
  layer->SetMaximumZoomScale(maximum);
  layer->SetDisplayWithinZoomScale(on);
  return 1;
}

// ------------------------------------------------------------ the active view

void TYRNDisinzsTab::WatchActiveView() {
  // Letting go of the former view first keeps the tab registered with one view at a time.
  UnwatchView();
  TKVApp* app = GetTKVApp();
  watchedView = app ? app->GetActiveWUXView() : nullptr;
  if (!watchedView) return;
  // Immediate, so watchedView is cleared before the view is gone; the resize below can wait for
  // normal delivery.
  watchedView->AddCallback(WObjectDestroyEvent::Code, ViewGoneCB, EvImmediate, this, nullptr);
  watchedView->AddCallback(JRasterSizeChangedEvent::Code, ViewResizedCB, EvNormal, this, nullptr);
}

void TYRNDisinzsTab::UnwatchView() {
  if (watchedView) watchedView->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
  watchedView = nullptr;
}

void TYRNDisinzsTab::CurrentViewChangedCB(XOMEvent* event) {
  TYRNDisinzsTab* tab = TabOf(event);
  tab->WatchActiveView();
  // With no view active any more, the label keeps the last scale instead of falling to 0.
  if (tab->watchedView) tab->Update();
}

void TYRNDisinzsTab::ViewGoneCB(XOMEvent* event) { TabOf(event)->UnwatchView(); }

void TYRNDisinzsTab::ViewResizedCB(XOMEvent* event) { TabOf(event)->Update(); }

void TYRNDisinzsTab::ProjectGoneCB(XOMEvent* event) {
  TYRNDisinzsTab* tab = TabOf(event);
  // Only the pointer is dropped; the active view stays watched, so the scale goes on following its
  // size.
  tab->project = nullptr;
}

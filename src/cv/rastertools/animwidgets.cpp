// The speed, control, position, step-size and label widgets of the
// visualisation tools, each bound to one display frame.
#include "cv/rastertools/animwidgets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/xom/color.h"
#include "cv/display/displayframes.h"
#include "gearkit/iconmanager.h"
#include "gearkit/vtextfield.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/resources.h"

namespace {

// The frame's panels with one entry changed; the other widgets' entries
// stay as they are.
template <class Change>
void UpdatePanels(TYRNDisplayFrame* frame, Change change) {
  // A widget may be made without a frame; it then registers nowhere.
  if (!frame) return;
  TYRNFramePanels panels = frame->GetPanels();
  change(&panels);
  frame->SetPanels(&panels);
}

// The frame holds the panel as void* beside the function that uses it. The cast is valid only if
// exactly this type was stored, so a panel and its function must be changed together.
void ShowRate(void* panel, const char* text) { static_cast<TYRNWUXSpeedFrame*>(panel)->ShowActualSpeed(text); }

void MoveSlider(void* panel, int position) {
  if (auto* slider = static_cast<REPSliderTextField*>(panel)) slider->SetValue(position);
}

void ShowLabel(void* panel, const char* text) { static_cast<WUXFrameLabel*>(panel)->SetDescription(text); }

// A tape-deck button, its icon on the background of the element given.
WUXButton* DeckButton(WUXArea* row, const char* name, const char* icon, const char* hint, WUXElement* colourSource) {
  WUXElement* source = colourSource ? colourSource : row;
  // An element not yet on the screen answers black: the display's colour
  // is the one it will show.
  WUXDisplay* display = row->GetDisplay();
  // The display's background is used only if the source is not realized and a display exists.
  // Without a display the source's own answer is all there is, so that case shares the first
  // branch.
  const XOMColor back = source->IsRealized() || !display ? source->GetBackground() : display->GetBackground();
  return MakeIconButton(row, name, icon, hint, hint, back);
}

}  // namespace

// ---- speed ----

TYRNWUXSpeedFrame::TYRNWUXSpeedFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame)
    : WUXArea(parent, name, wuxEnd), frame(frame) {
  auto* title = new WUXLabel(this, "SpeedFrameL", wuxText, "@TYRNWUXSpeedFrame-SpeedActual:Speed(frame/sec):", wuxEnd);
  field = new WUXTextField(this, "SpeedTF", wuxWidthInChars, 3, wuxFieldType, 1, wuxMin, 0.0, wuxMax, 100.0,
                           wuxClickInc, 0.1, wuxEnd);
  auto* actualTitle = new WUXLabel(this, "ActualSpeedL", wuxText, "@ActualSpeed:Actual: ", wuxEnd);
  actual = new WUXLabel(this, "SpeedL", wuxText, "0.5   ", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, title, wuxElement, field, wuxElement, actualTitle, wuxElement,
                 actual, wuxEnd);
  field->AddCallback(WUXValueChangedEvent::Code, TypedCB, EvImmediate, this, nullptr);
  // Registers in the constructor, unlike the position and label widgets, which wait for their
  // Become call. The panel stored is this widget, as ShowRate casts back to it.
  UpdatePanels(frame, [this](TYRNFramePanels* p) {
    p->speedPanel = this;
    p->setRateText = ShowRate;
  });
  // Set last, when the callback and the panel entry are in place, so whatever the change of text
  // sets off finds a complete widget.
  field->SetText("0.5", 1);
}

void TYRNWUXSpeedFrame::SetSpeedText(const char* text) {
  char* end = nullptr;
  const double v = text ? std::strtod(text, &end) : 0;
  // The rate must be a number above zero. "2.5" and "2.5x" both give 2.5, because strtod stops at
  // the first character it cannot use; "x", "0", "-3" and null fall through to the default of 0.1.
  // No upper limit is applied in this method.
  if (text && end != text && v > 0) {
    if (frame) frame->SetRate(v);
    return;
  }
  char shown[16];
  std::snprintf(shown, sizeof shown, "%.1f", 0.1);
  // The field is rewritten as well, so that it shows the rate the frame is given and not the
  // rejected text.
  field->SetText(shown, 0);
  if (frame) frame->SetRate(0.1);
}

void TYRNWUXSpeedFrame::ShowActualSpeed(const char* text) {
  if (actual) actual->SetText(text, 0);
}

void TYRNWUXSpeedFrame::TypedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXSpeedFrame*>(event->GetTarget());
  self->SetSpeedText(self->field->GetText());
}

// ---- control ----

TYRNWUXControlFrame::TYRNWUXControlFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame, int withStep,
                                         const char* stopHint, const char* startHint, const char* stepHint,
                                         WUXElement* colourSource)
    : WUXArea(parent, name, wuxEnd), frame(frame), withStep(withStep) {
  auto* title = new WUXLabel(this, "ControlL", wuxText, "@TYRNWUXControlFrame-Control:Control:", wuxEnd);
  WUXButton* stop = DeckButton(this, "StopB", "cv_vcr_stop.bmp", stopHint, colourSource);
  WUXButton* play = DeckButton(this, "PlayB", "cv_vcr_fwd.bmp", startHint, colourSource);
  stop->AddCallback(WUXSelectEvent::Code, StopCB, EvImmediate, this, nullptr);
  play->AddCallback(WUXSelectEvent::Code, PlayCB, EvImmediate, this, nullptr);
  // The grid is told its number of columns, so the two cases are laid out separately: four
  // elements with the step button, three without.
  if (withStep) {
    next = DeckButton(this, "NextB", "cv_vcr_back.bmp", stepHint, colourSource);
    next->AddCallback(WUXSelectEvent::Code, NextCB, EvImmediate, this, nullptr);
    WUXArrangeGrid(WUXOHorizontal, 4, 0, 0, wuxElement, title, wuxElement, stop, wuxElement, play, wuxElement, next,
                   wuxEnd);
  } else {
    WUXArrangeGrid(WUXOHorizontal, 3, 0, 0, wuxElement, title, wuxElement, stop, wuxElement, play, wuxEnd);
  }
}

void TYRNWUXControlFrame::StopCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXControlFrame*>(event->GetTarget());
  // Without a frame the buttons are still shown but do nothing.
  if (self->frame) self->frame->Stop();
}

void TYRNWUXControlFrame::PlayCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXControlFrame*>(event->GetTarget());
  if (self->frame) self->frame->Start();
}

void TYRNWUXControlFrame::NextCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXControlFrame*>(event->GetTarget());
  if (self->frame) self->frame->ShowNextFrame();
}

// ---- position ----

TYRNWUXPositionFrame::TYRNWUXPositionFrame(WUXParent* parent, const char* name, TYRNDisplayFrame* frame)
    : WUXArea(parent, name, wuxEnd), frame(frame) {
  auto* title = new WUXLabel(this, "PositionL", wuxText, "@TYRNWUXPositionFrame-Position:Position(%):", wuxEnd);
  slider = new REPSliderTextField(this, 0, 100, 1, "SliderTextFieldA", WUXResList(wuxEnd));
  // The start value is set before the callback is attached, so it is not passed to the frame as if
  // the user had moved the slider.
  slider->SetValue(0);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, title, wuxElement, slider, wuxEnd);
  slider->AddCallback(WUXValueChangedEvent::Code, MovedCB, EvImmediate, this, nullptr);
}

// Tells the frame alone and leaves the slider where it is. The frame can move the slider through
// MoveSlider once BecomePositionWidget has registered it.
void TYRNWUXPositionFrame::SetPosition(int percent) {
  if (frame) frame->SetPosition(percent);
}

void TYRNWUXPositionFrame::BecomePositionWidget() {
  UpdatePanels(frame, [this](TYRNFramePanels* p) {
    // The slider is stored and not this widget, because MoveSlider casts the pointer to
    // REPSliderTextField. A widget registered earlier in the same frame loses its place.
    p->controlPanel = slider;
    p->setSlider = MoveSlider;
  });
}

void TYRNWUXPositionFrame::MovedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXPositionFrame*>(event->GetTarget());
  // The cast drops the fraction, so 41.7 is sent as 41.
  if (self->frame) self->frame->SetPosition(static_cast<int>(self->slider->GetValue()));
}

// ---- step size ----

TYRNWUXStepSize::TYRNWUXStepSize(WUXParent* parent, const char* name, TYRNDisplayFrame* frame)
    : WUXArea(parent, name, wuxEnd), frame(frame) {
  auto* title = new WUXLabel(this, "StepL", wuxText, "@TYRNWUXStepSize-Step:Step Size (%) ", wuxEnd);
  field = new WUXTextField(this, "SpeedTF", wuxWidthInChars, 3, wuxFieldType, 1, wuxMin, 0.0, wuxMax, 100.0,
                           wuxClickInc, 1.0, wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, title, wuxElement, field, wuxEnd);
  // No step is set during construction: the field stays empty and the frame keeps its own step
  // until SetStep is called.
  field->AddCallback(WUXValueChangedEvent::Code, TypedCB, EvImmediate, this, nullptr);
}

// Keeps the member, the frame and the field in step. The value is taken as given; the limits are
// applied in SetStepText, so a direct caller has to pass a sensible percentage.
void TYRNWUXStepSize::SetStep(int percent) {
  step = percent;
  if (frame) frame->SetStep(percent);
  char text[16];
  std::snprintf(text, sizeof text, "%d", percent);
  field->SetText(text, 0);
}

void TYRNWUXStepSize::SetStepText(const char* text) {
  // Text without a leading number gives 0 and so becomes 1, as do null and negative input. "250"
  // becomes 100, and "12.7" becomes 12 because atoi stops at the point. The result is written back
  // to the field by SetStep.
  int n = text ? std::atoi(text) : 0;
  if (n <= 0) n = 1;
  if (n > 100) n = 100;
  SetStep(n);
}

void TYRNWUXStepSize::TypedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNWUXStepSize*>(event->GetTarget());
  self->SetStepText(self->field->GetText());
}

// ---- the label of the top layer ----

WUXFrameLabel::WUXFrameLabel(WUXParent* parent, const char* name, TYRNDisplayFrame* frame)
    : WUXArea(parent, name, wuxEnd), frame(frame) {
  fixed = new WUXLabel(this, "SpeedCurrentL", wuxText, "@CurrentLayer:Current Top Layer: ", wuxEnd);
  // Wide enough for a layer's description from the start: the row is laid
  // out once, and a later, longer text would be cut.
  description = new WUXLabel(this, "SpeedDescriptionL", wuxText, "                                        ", wuxEnd);
  WUXArrangeGrid(WUXOHorizontal, 2, 0, 0, wuxElement, fixed, wuxElement, description, wuxEnd);
  // Emptied only after the grid is arranged, since the blanks are what gives the label its width.
  description->SetText("", 0);
}

void WUXFrameLabel::SetDescription(const char* text) {
  // Null clears the label, so the frame can pass on a missing description.
  if (description) description->SetText(text ? text : "", 0);
}

// Makes this widget the one that shows the frame's layer name. Until it is called the label stays
// empty unless SetDescription is used directly; a later call by another label on the same frame
// takes over.
void WUXFrameLabel::BecomeFrameLabel() {
  UpdatePanels(frame, [this](TYRNFramePanels* p) {
    p->nameLabel = this;
    p->setLabel = ShowLabel;
  });
}

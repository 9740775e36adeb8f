// The embedded colour chooser and the colour dialog: setting and reading their colour, and following the toolkit
// widget's changes and its going.
#include "cv/panels/colorselect.h"

#include "base/render/objects/tyrnregistry.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/xom/color.h"
#include "base/xom/events.h"
#include "gearkit/wuevents.h"
#include "wux/events.h"
#include "wux/win/winmain.h"
#include "wux/yxt/yxtcolorsel.h"

namespace {

// Wraps two toolkit colour widgets, one embedded and one a dialog, and keeps a TYRNColor of its
// own in step with each. A change by the user arrives through a toolkit callback, is copied into
// that colour and goes out again as an event of the wrapper. The callbacks carry the wrapper as
// user data, so whichever side goes first has to cut the link: the widget's end clears the pointer
// and destroys the wrapper, the wrapper's end removes the callbacks. Without a toolkit parent no
// widget is made, and only the stored colour remains to be read or set.
constexpr const char* kColourName = "TYRNColorSelect_Color";

// The owner becomes the colour's parent, which is why neither destructor below deletes it.
TYRNColor* MakeColour(TYRNObject* owner, const XOMColor* initial) {
  auto* colour = new TYRNColor(owner, kColourName, static_cast<unsigned char>(0), static_cast<unsigned char>(0),
                               static_cast<unsigned char>(0));
  if (initial)
    colour->SetRGBColor(static_cast<unsigned char>(initial->GetRed()), static_cast<unsigned char>(initial->GetGreen()),
                        static_cast<unsigned char>(initial->GetBlue()));
  return colour;
}

// Without a colour, out keeps what it held, so a caller that needs a defined value sets one
// beforehand.
void ReadColour(const ColorIF* colour, XOMColor* out) {
  if (!colour || !out) return;
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  out->SetRGB(r, g, b);
}

// Copies the colour space along with the components, so the result does not depend on the chooser
// staying alive.
TYRNColor* CopyOf(const ColorIF* colour) {
  if (!colour) return nullptr;
  auto* copy = new TYRNColor(nullptr, kColourName);
  copy->SetColorAndSpace(colour);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------- selector

TYRNColorSelect::TYRNColorSelect(TYRNObject* parent, const char* name, WUXParent* toolkitParent,
                                 const XOMColor* initial)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNColorSelect", "TYRNObject", nullptr);
  colour = MakeColour(this, initial);
  if (!toolkitParent) return;
  widget = new YXTColorSelector(toolkitParent, "TYRNColorSelector", colour, wuxEnd);
  widget->AddCallback(WUXValueChangedEvent::Code, SampleChangeCB, EvNormal, nullptr, this);
  // At once: the widget must not be reached once it is gone.
  widget->AddCallback(WObjectDestroyEvent::Code, SelectorDestroyedCB, EvImmediate, nullptr, this);
}

TYRNColorSelect::~TYRNColorSelect() {
  DebugOver(2, "<TYRNColorSelect::~TYRNColorSelect>\n");
  // The widget belongs to its toolkit parent; only the callbacks are ours.
  if (widget) widget->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
}

void TYRNColorSelect::SetColor(const ColorIF* given) {
  DebugOver(2, "<TYRNColorSelect::SetColor>\n");
  if (!colour || !given || colour->IsEqual(given)) return;
  // The stored colour changes first because the widget is then set from it, not from the argument.
  colour->SetColorAndSpace(given);
  if (widget) widget->SetColor(colour);
}

void TYRNColorSelect::SetVisibility() {
  DebugOver(2, "<TYRNColorSelect::SetVisibility>\n");
  if (widget) widget->SetVisibility();
}

void TYRNColorSelect::ApplyColor() {
  DebugOver(2, "<TYRNColorSelect::ApplyColor>\n");
  if (widget) widget->ApplyColor();
}

void TYRNColorSelect::GetColor(XOMColor* out) const { ReadColour(colour, out); }

// Takes the colour being edited, not an applied one. Equal colours end here, so when SetColor has
// just stored a colour, a report of that same colour from the widget sends no second event to the
// listeners.
void TYRNColorSelect::SampleChangeCB(XOMEvent* event) {
  auto* self = static_cast<TYRNColorSelect*>(event->GetUserData());
  self->DebugOver(2, "<TYRNColorSelect::SampleChangeCB>\n");
  const ColorIF* current = self->widget ? self->widget->GetCurrentColorRef() : nullptr;
  if (!current || !self->colour || self->colour->IsEqual(current)) return;
  self->colour->SetColorAndSpace(current);
  self->SendEvent(new WColorChangeEvent(self));
}

void TYRNColorSelect::SelectorDestroyedCB(XOMEvent* event) {
  auto* self = static_cast<TYRNColorSelect*>(event->GetUserData());
  self->DebugOver(2, "<TYRNColorSelect::SelectorDestroyedCB>\n");
  // Cleared before Destroy, or the destructor would call RemoveCallback on a widget that is
  // already going.
  self->widget = nullptr;
  self->Destroy();
}

// ---------------------------------------------------------------- panel

ColorPanel::ColorPanel(WUXParent* toolkitParent, TYRNObject* parent, const char* name, const char* title,
                       const XOMColor* initial)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("ColorPanel", "TYRNObject", nullptr);
  colour = MakeColour(this, initial);
  if (!toolkitParent) return;
  widget = new YXTColorPanel(toolkitParent, "TYRNColorPanelW", colour, wuxTitle, title ? title : "", wuxEnd);
  widget->AddCallback(WUXValueChangedEvent::Code, ValueChangedCB, EvUrgent, nullptr, this);
  widget->AddCallback(WObjectDestroyEvent::Code, DialogGoneCB, EvImmediate, nullptr, this);
  // Before the dialog's own handler, which drops every callback on it.
  widget->AddCallback(WUXCloseRequestEvent::Code, DialogGoneCB, EvImmediate, nullptr, this);
  widget->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvUrgent, nullptr, this);
}

ColorPanel::~ColorPanel() {
  DebugOver(2, "<ColorPanel::~ColorPanel>\n");
  if (!widget) return;
  // Detach clears the member, so the dialog is held here for the two calls after it. Detaching
  // first also keeps Popdown from coming back through PopdownCB or DialogGoneCB into a panel that
  // is being destroyed.
  YXTColorPanel* dialog = widget;
  Detach();
  dialog->Popdown();
  dialog->RequestDeferredDelete();
}

// Removes callbacks by user data, so those that callers put on the dialog for themselves stay. A
// second call does nothing.
void ColorPanel::Detach() {
  if (widget) widget->RemoveCallback(-1, nullptr, EvAny, nullptr, this);
  widget = nullptr;
}

void ColorPanel::Popup(int modal) {
  DebugOver(2, "<ColorPanel::Popup>\n");
  if (!widget) return;
  widget->Popup(modal, static_cast<const WUXArray*>(nullptr));
  // Works off pending events until none is left, so listeners get the popup event only after them.
  // Handlers of other events can therefore run before Popup returns.
  while (WUXProcessEvent()) {
  }
  SendEvent(new WUXPopupEvent(this));
}

void ColorPanel::SetColorSpace(int space) {
  if (widget) widget->SetColorSpace(space);
}

void ColorPanel::GetColor(XOMColor* out) const { ReadColour(colour, out); }

YXTColorSelector* ColorPanel::GetChooser() const { return widget ? widget->GetSelector() : nullptr; }

TYRNColor* ColorPanel::CreateColor() const {
  YXTColorSelector* chooser = GetChooser();
  return chooser ? CopyOf(chooser->GetColorRef()) : nullptr;
}

TYRNColor* ColorPanel::CreateCurrentColor() const {
  YXTColorSelector* chooser = GetChooser();
  return chooser ? CopyOf(chooser->GetCurrentColorRef()) : nullptr;
}

// Sends the event without comparing colours, unlike the embedded chooser, so choosing the same
// colour again is still heard. The copy comes first so that a listener calling GetColor reads the
// new value.
void ColorPanel::ValueChangedCB(XOMEvent* event) {
  auto* self = static_cast<ColorPanel*>(event->GetUserData());
  self->DebugOver(2, "<ColorPanel::ValueChangedCB>\n");
  const ColorIF* chosen = self->widget ? self->widget->GetColorRef() : nullptr;
  if (chosen && self->colour) self->colour->SetColorAndSpace(chosen);
  self->SendEvent(new WUXValueChangedEvent(self));
}

// Serves both the close request and the destruction of the dialog. After Detach the later of the
// two no longer reaches this object, and the destructor finds no dialog to pop down or delete.
void ColorPanel::DialogGoneCB(XOMEvent* event) {
  auto* self = static_cast<ColorPanel*>(event->GetUserData());
  self->DebugOver(2, "<ColorPanel::DialogGoneCB>\n");
  self->Detach();
  self->Destroy();
}

// Popping down leaves panel and dialog in place, so Popup can show the dialog again.
void ColorPanel::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<ColorPanel*>(event->GetUserData());
  self->DebugOver(2, "<ColorPanel::PopdownCB>\n");
  self->SendEvent(new WUXPopdownEvent(self));
}

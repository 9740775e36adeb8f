// The integer and real range validators that check and correct a field's
// text, the validating field that puts a corrected text back selected, and
// the slider and field kept on one value.
#include "gearkit/vtextfield.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "gearkit/validate.h"
#include "wux/events.h"
#include "wux/scrollbar.h"

namespace {

// Keeps typed numbers inside a range by pairing a field with a validator it owns, which can check
// the text or produce a corrected one. In mode 1 a change event leads here and on to ValidateNow,
// which warns and puts an acceptable text back; in mode 0 checking waits until a caller asks. The
// last accepted text is what a bad entry falls back to. The slider and field pair shares one
// integer, and whichever side the user moves updates the other silently before a change event goes
// out.
void ValidateOnChangeCB(XOMEvent* event) { static_cast<WUXVTextField*>(event->GetUserData())->ValidateNow(); }

// Returns a copy because the checks trim their text in place.
std::string CurrentText(const WUXTextField* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

// The resource list with its text looked up in the message catalogue.
WUXResList Translated(const WUXResList& resources) {
  // The first entry of a key is the one read: the looked-up text goes in
  // before the caller's.
  WUXResList copy;
  if (const char* text = static_cast<const char*>(resources.GetPtr(wuxText, nullptr)))
    copy.AddPtr(wuxText, const_cast<char*>(NLSLookup(text)));
  copy.AddResList(resources);
  copy.AttachResList(resources.GetFallback());
  return copy;
}

// Gives the field's character limit: 255 has log10 of about 2.4, floored to 2, plus 1 makes 3.
// Zero and negative maxima have no usable logarithm and give 1.
int DecimalDigits(int maximum) {
  return maximum > 0 ? static_cast<int>(std::floor(std::log10(static_cast<double>(maximum)))) + 1 : 1;
}

}  // namespace

TextFieldValidator::~TextFieldValidator() { std::free(corrected); }

// Copies before freeing, since the text may be the buffer kept from an earlier call. The validator
// owns the result, which lasts until the next Keep or the validator's end.
const char* TextFieldValidator::Keep(const char* text) {
  char* copy = strdup(text);
  std::free(corrected);
  corrected = copy;
  return corrected;
}

int IntRangeValidator::Check(int report) {
  std::string text = CurrentText(field);
  return ValidateIntText(field, &text[0], minimum, maximum, report);
}

// A valid text comes back as given, blanks included, because only the copy is trimmed. Otherwise a
// number above the maximum gives the maximum and the rest the minimum: with 1 to 10, "12" gives
// "10", while "abc" reads as 0 and gives "1".
const char* IntRangeValidator::Correct(const char* text) {
  std::string copy = text ? text : "";
  if (text && ValidateIntText(field, &copy[0], minimum, maximum, 0)) return Keep(text);
  char bound[32];
  std::snprintf(bound, sizeof bound, "%d", text && std::atol(text) > maximum ? maximum : minimum);
  return Keep(bound);
}

int FloatRangeValidator::Check(int report) {
  std::string text = CurrentText(field);
  return ValidateRealText(field, &text[0], minimum, maximum, report);
}

const char* FloatRangeValidator::Correct(const char* text) {
  std::string copy = text ? text : "";
  if (text && ValidateRealText(field, &copy[0], minimum, maximum, 0)) return Keep(text);
  // Large enough for the widest double in "%f", which runs to over 300 digits.
  char bound[512];
  std::snprintf(bound, sizeof bound, "%f", text && std::atof(text) > maximum ? maximum : minimum);
  return Keep(bound);
}

WUXVTextField::WUXVTextField(WUXParent* parent, const char* name, const WUXResList& resources)
    : WUXTextField(parent, name, Translated(resources)), lastAccepted(strdup("")) {}

WUXVTextField::~WUXVTextField() {
  if (mode == 1) RemoveCallback(WUXValueChangedEvent::Code, ValidateOnChangeCB, EvImmediate, nullptr, this);
  delete validator;
  std::free(lastAccepted);
}

// The copy is made first because the caller may pass lastAccepted itself, which GetValidatedText
// can hand out. Null is stored as an empty text.
void WUXVTextField::Accept(const char* text) {
  char* copy = strdup(text ? text : "");
  std::free(lastAccepted);
  lastAccepted = copy;
}

// Takes ownership of the new validator. The old callback is removed first, so setting a range
// twice in mode 1 does not register it twice.
void WUXVTextField::Replace(TextFieldValidator* next, int nextMode) {
  if (mode == 1) RemoveCallback(WUXValueChangedEvent::Code, ValidateOnChangeCB, EvImmediate, nullptr, this);
  delete validator;
  validator = next;
  mode = nextMode == 1 ? 1 : 0;
  if (mode == 1) AddCallback(WUXValueChangedEvent::Code, ValidateOnChangeCB, EvImmediate, nullptr, this);
  // Gives the fallback a value that fits the new range; the text on screen is left alone.
  Accept(validator->Correct(GetText()));
}

void WUXVTextField::SetIntRange(int minimum, int maximum, int nextMode) {
  Replace(new IntRangeValidator(this, minimum, maximum), nextMode);
}

void WUXVTextField::SetFloatRange(double minimum, double maximum, int nextMode) {
  Replace(new FloatRangeValidator(this, minimum, maximum), nextMode);
}

// Shows the warning on failure, where IsValid stays silent; without a validator both answer 1.
int WUXVTextField::Validate() { return validator ? validator->Check(1) : 1; }

int WUXVTextField::IsValid() { return validator ? validator->Check(0) : 1; }

// The last accepted text, corrected into the range, goes back selected,
// so that the user's next keystroke replaces it.
void WUXVTextField::PutBackCorrected() {
  // Correction starts from the last accepted text, not the rejected one: with 1 to 10, "5"
  // accepted and "99" typed, "5" returns rather than "10". The string copy outlives the
  // validator's buffer, which its next Correct frees.
  const std::string corrected = validator->Correct(lastAccepted);
  // Calls the base version because the override would run ValidateNow again in mode 1.
  WUXTextField::SetText(corrected.c_str(), 0);
  SelectAllText();
}

// Checks without a warning. On a bad text, mode 1 answers the last accepted text and leaves the
// field as it is, while mode 0 rewrites the field with the corrected text and accepts that.
const char* WUXVTextField::GetValidatedText(int validate) {
  if (!validator || validate != 1) return GetText();
  if (validator->Check(0)) {
    if (mode == 0) Accept(GetText());
    return GetText();
  }
  if (mode == 1) return lastAccepted;
  PutBackCorrected();
  Accept(GetText());
  return GetText();
}

void WUXVTextField::SetText(const char* text, int notify) {
  WUXTextField::SetText(text, notify);
  // A silent change in mode 1 is checked here directly; one with notify set is left to the change
  // callback.
  if (validator && !notify && mode == 1) ValidateNow();
}

void WUXVTextField::ValidateNow() {
  if (!validator) return;
  if (!validator->Check(1)) PutBackCorrected();
  // Reached after success and failure alike, so it records either the user's text or the one just
  // put back.
  Accept(GetText());
}

REPSliderTextField::REPSliderTextField(WUXParent* parent, int minimum, int maximum, int step, const char* name,
                                       const WUXResList& resources)
    : WUXArea(parent, name, Translated(resources)), minimum(minimum), maximum(maximum), value(minimum) {
  slider = new WUXSlider(this, "SliderS", wuxMin, static_cast<double>(minimum), wuxMax, static_cast<double>(maximum),
                         wuxClickInc, static_cast<double>(step), wuxEnd);
  slider->AddCallback(WUXValueChangedEvent::Code, SliderMovedCB, EvImmediate, nullptr, this);
  slider->AddCallback(WUXSelectEvent::Code, SliderMovedCB, EvImmediate, nullptr, this);
  field =
      new WUXVTextField(this, "TextL", WUXResList(wuxMaxChars, DecimalDigits(maximum), wuxLeftAttach, slider, wuxEnd));
  // Mode 1 makes the field validate as it changes, and gives FieldTypedCB an accepted text to fall
  // back on.
  field->SetIntRange(minimum, maximum, 1);
  field->AddCallback(WUXValueChangedEvent::Code, FieldTypedCB, EvImmediate, nullptr, this);
}

// Both bounds are allowed; outside them nothing changes and the answer is 0. This object sends no
// event of its own here, so a caller that sets the value must tell its listeners itself.
int REPSliderTextField::SetValue(int next) {
  if (next < minimum || next > maximum) return 0;
  value = next;
  slider->SetValue(next, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%d", next);
  field->SetText(text, 0);
  return 1;
}

void REPSliderTextField::SliderMovedCB(XOMEvent* event) {
  auto* self = static_cast<REPSliderTextField*>(event->GetUserData());
  // The cast drops the fraction, so a slider at 7.9 gives 7.
  self->value = static_cast<int>(self->slider->GetValue());
  char text[32];
  std::snprintf(text, sizeof text, "%d", self->value);
  // Notify is 0 so that this update does not come back through FieldTypedCB and send a second
  // change event.
  self->field->SetText(text, 0);
  self->SendEvent(new WUXValueChangedEvent);
}

void REPSliderTextField::FieldTypedCB(XOMEvent* event) {
  auto* self = static_cast<REPSliderTextField*>(event->GetUserData());
  // Goes out before the new text is read, so a listener to this event still finds the old value;
  // the change event at the end follows the update.
  self->SendEvent(new WUXSelectEvent);
  // For a text out of range this is the last accepted one, so atoi reads a number the slider can
  // show.
  const char* text = self->field->GetValidatedText(1);
  self->value = text ? std::atoi(text) : self->minimum;
  self->slider->SetValue(self->value, 0);
  self->SendEvent(new WUXValueChangedEvent);
}

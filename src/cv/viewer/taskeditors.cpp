// The task parameter editors: numbers with a slider, texts, items, files,
// the lists of tables, planes, segments and channels, and image windows.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "cv/viewer/taskhelpers.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/fileselector.h"
#include "wux/htmlhelp.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/scrollbar.h"
#include "wux/window.h"

namespace {

// The first argument names the widget, while key appears in the title, as in "key Parameter". The
// window goes on the default display and has no parent.
WUXWindow* EditorWindow(const char* name, const char* key) {
  return new WUXWindow(WUXDisplay::GetDefaultDisplay(), name, wuxTitle, GKFormat("%s Parameter", key).c_str(), wuxEnd);
}

// A value without a fraction is written without a decimal point: 2.0 gives "2" and 2.5 gives
// "2.5". With whole set the fraction is cut, not rounded, so 2.7 gives "2". Other values keep six
// significant digits, and whole ones must fit in an int.
std::string Number(double value, bool whole) {
  return whole || value == std::floor(value) ? GKFormat("%d", static_cast<int>(value)) : GKFormat("%g", value);
}

// The text up to its last comma, or none when there is no comma but one
// in first place.
std::string WithoutLast(const std::string& text) {
  // "1,2,3" gives "1,2", while "5" and ",5" both give an empty text. The number editor uses this
  // to drop the value that it is replacing or deleting.
  const size_t comma = text.rfind(',');
  if (comma == std::string::npos || comma == 0) return "";
  return text.substr(0, comma);
}

// Checks single characters and not the form of a number, so digits in any arrangement with the
// allowed characters pass. Null counts as empty text, and empty text passes.
bool OnlyOf(const char* text, const char* allowed) {
  for (const char* c = text ? text : ""; *c; ++c)
    if (!std::isdigit(static_cast<unsigned char>(*c)) && !std::strchr(allowed, *c)) return false;
  return true;
}

// Gives null for a null object and for one that is not a WUXWindow, such as the MessageWindow that
// editorWindow can also hold.
WUXWindow* AsWindow(XOMEvObject* object) { return dynamic_cast<WUXWindow*>(object); }

// An editor's window member may hold the editor itself or a message, and each is closed in its own
// way. A window that is already down is left alone.
void PopdownEditor(XOMEvObject* object) {
  if (WUXWindow* window = AsWindow(object)) {
    if (window->IsShowing()) window->Popdown();
  } else if (auto* message = dynamic_cast<MessageWindow*>(object)) {
    message->Close();
  }
}

}  // namespace

// ---- the number editor ----

WUXWindow* NumbParm::GetWindow() const { return AsWindow(editorWindow); }

// Reads the parameter and builds the window from the record, which this method owns and deletes on
// both ways out. After a failed read no window is made, and Edit reports the failure.
void NumbParm::Build() {
  ParmValueRecord* record = ReadForBuild();
  if (!record->ok) {
    delete record;
    return;
  }
  WUXWindow* window = EditorWindow("NumbParmW", name);
  editorWindow = window;
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  // Exactly two items are the lower and upper limit of the slider, and Clear, Next and Delete
  // appear only along with it.
  const int itemCount = GetItemCount();
  taskhelpers::ActionButton(window, "OKB", "@@OK", EventCB, this);
  if (itemCount == 2) {
    taskhelpers::ActionButton(window, "ClearB", "@@Clear", EventCB, this);
    taskhelpers::ActionButton(window, "NextB", "@@Next", EventCB, this);
    taskhelpers::ActionButton(window, "DeleteB", "@@Delete", EventCB, this);
  }
  taskhelpers::ActionButton(window, "CancelB", "@@Cancel", EventCB, this);
  auto* label = new WUXLabel(window, "NumbParmL", wuxText, record->description, wuxEnd);
  field = new WUXTextField(window, "NumbParmTF", wuxWidthInChars, 32, wuxTopAttach, label, wuxLeftAlign, label, wuxEnd);
  std::string text;
  // No more values are shown than the parameter can take, even if the record counts more.
  const int shown = std::min(record->count, maximum);
  for (int i = 0; i < shown; ++i) text += (i ? "," : "") + Number(record->values[i], false);
  field->SetText(text.c_str(), 0);
  // An empty list is kept as null rather than as empty text; NextPressed tests for null to tell
  // whether there is a last value to repeat.
  taskhelpers::ReplaceText(workingText, text.empty() ? nullptr : text.c_str());
  // Kept unchanged while the user edits, so that Cancel can write it back.
  taskhelpers::ReplaceText(openingText, workingText);
  // Connected after the field has its opening text, so filling it does not write the parameter.
  field->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  // One item, or more than two, has no slider's range: the value field
  // alone edits such a parameter.
  if (itemCount == 2) {
    low = std::atof(items[0]);
    high = std::atof(items[1]);
    // The slider and the small field edit the last value of the list: for "3,7" they start at 7.
    // With no values they start at the lower limit.
    current = shown > 0 ? record->values[shown - 1] : low;
    smallField = new WUXTextField(window, "NumbParmSTF", wuxWidthInChars, 4, wuxTopAttach, field, wuxEnd);
    slider = new WUXSlider(window, "NumbParmS", wuxMin, low, wuxMax, high, wuxTopAttach, field, wuxLeftAttach,
                           smallField, wuxXSize, 200, wuxEnd);
    slider->SetValue(current, 0);
    smallField->SetText(Number(current, type == 'I').c_str(), 0);
    slider->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
    smallField->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  }
  delete record;
}

void NumbParm::Edit() {
  // An editor that was built before is shown again as it is, unless readState is -1, which forces
  // a new read.
  if (!editorWindow || readState == -1) Build();
  if (readState == 0 && !editorWindow) ShowReadFailure();
  if (WUXWindow* window = GetWindow()) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void NumbParm::Close() {
  // The window goes down first; then the pointers to its fields are dropped, and Build sets them
  // again.
  PopdownEditor(editorWindow);
  field = nullptr;
  slider = nullptr;
  smallField = nullptr;
}

// Checks and writes the whole list from the value field. The close argument is 0 for a mere change
// of the text and 1 for the OK button or a select event, and even then the editor closes only if
// the write succeeds.
void NumbParm::OkPressed(int close) {
  const std::string text = taskhelpers::TextOf(field);
  if (!OnlyOf(text.c_str(), " \t+,-.Ee")) {
    PopupWarning("Invalid parameter is entered, reverting to previous value", nullptr);
    // Goes back to the last accepted list, not to the one the editor opened with.
    field->SetText(workingText ? workingText : "", 0);
    return;
  }
  taskhelpers::ReplaceText(workingText, text.c_str());
  // An empty list is written as a run of blanks rather than as empty text; Cancel, Clear and
  // Delete do the same.
  if (WriteBack(workingText[0] ? workingText : "       ", 1) == 0 && close) Close();
}

void NumbParm::CancelPressed() {
  // Edits are written to the parameter as they are made, so cancelling has to write the opening
  // list back. If that fails the editor stays up.
  if (WriteBack(openingText ? openingText : "       ", 1) == 0) Close();
}

void NumbParm::ClearPressed() {
  taskhelpers::ReplaceText(workingText, nullptr);
  field->SetText("", 0);
  WriteBack("       ", 1);
}

// Appends a copy of the last value, which then becomes the one that the slider edits: "3" becomes
// "3,3" and "3,7" becomes "3,7,7". After Clear there is nothing to repeat, and the list starts
// with the small field's value.
void NumbParm::NextPressed() {
  std::string text;
  if (!workingText) {
    text = taskhelpers::TextOf(smallField);
  } else {
    const std::string working = workingText;
    const size_t comma = working.rfind(',');
    // The part from the last comma on already includes that comma, so it can be appended as it is;
    // a single value needs a comma added.
    text = comma != std::string::npos && comma != 0 ? working + working.substr(comma) : working + "," + working;
  }
  taskhelpers::ReplaceText(workingText, text.c_str());
  field->SetText(text.c_str(), 0);
  WriteBack(text.c_str(), 1);
}

// Drops the last value: "3,7" becomes "3". Deleting the only value leaves the list null, as Clear
// does.
void NumbParm::DeletePressed() {
  const std::string text = WithoutLast(workingText ? workingText : "");
  taskhelpers::ReplaceText(workingText, text.empty() ? nullptr : text.c_str());
  field->SetText(text.c_str(), 0);
  WriteBack(text.empty() ? "       " : text.c_str(), 1);
}

// Puts a new number in place of the last one, so 9 turns "3,7" into "3,9", and writes the list.
// The slider and the small field both end here once their value has been checked against the
// limits.
void NumbParm::ReplaceLast(double value) {
  // Remembered as the last accepted value, to which the slider and the small field return when a
  // later one is refused.
  current = value;
  const std::string number = Number(value, type == 'I');
  smallField->SetText(number.c_str(), 0);
  const std::string kept = WithoutLast(workingText ? workingText : "");
  const std::string text = kept.empty() ? number : kept + "," + number;
  taskhelpers::ReplaceText(workingText, text.c_str());
  field->SetText(text.c_str(), 0);
  WriteBack(text.c_str(), 1);
}

void NumbParm::SliderMoved(double value) {
  if (value < low || value > high) {
    // Puts the slider back without touching the list or the parameter.
    slider->SetValue(current, 0);
    return;
  }
  ReplaceLast(value);
}

void NumbParm::SmallFieldChanged() {
  const std::string text = taskhelpers::TextOf(smallField);
  const double value = std::atof(text.c_str());
  // The small field takes a single number, so blanks and commas are refused here although the
  // value field allows them. With limits 0 and 255, "300" is refused and the previous number comes
  // back.
  if (!OnlyOf(text.c_str(), "+-.Ee") || value < low || value > high) {
    smallField->SetText(Number(current, type == 'I').c_str(), 0);
    return;
  }
  // The slider is moved here because ReplaceLast updates both text fields but not the slider.
  slider->SetValue(value, 0);
  ReplaceLast(value);
}

// The fields and the slider are recognised by pointer. Build keeps no pointers to the buttons, so
// those are told apart by the widget names it gave them; a renamed button would stop responding.
void NumbParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<NumbParm*>(event->GetTarget());
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (!self || !self->editorWindow) return;
  const bool select = event->GetCode() == WUXSelectEvent::Code;
  // A select event in the value field writes and closes, while a changed value is written with the
  // editor left open.
  if (source == self->field) return self->OkPressed(select);
  if (source == self->slider && !select) return self->SliderMoved(self->slider->GetValue());
  if (source == self->smallField) return self->SmallFieldChanged();
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* button = element ? element->GetName() : "";
  if (std::strcmp(button, "OKB") == 0) self->OkPressed(1);
  if (std::strcmp(button, "CancelB") == 0) self->CancelPressed();
  if (std::strcmp(button, "ClearB") == 0) self->ClearPressed();
  if (std::strcmp(button, "NextB") == 0) self->NextPressed();
  if (std::strcmp(button, "DeleteB") == 0) self->DeletePressed();
}

// ---- the text editor ----

void TextParm::Build() {
  // The record belongs to this method, which deletes it after a failed read as well as at the end.
  ParmValueRecord* record = ReadForBuild();
  if (!record->ok) {
    delete record;
    return;
  }
  WUXWindow* window = EditorWindow("TextParmW", name);
  editorWindow = window;
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  taskhelpers::ActionButton(window, "OKB", "@@OK", EventCB, this);
  taskhelpers::ActionButton(window, "CancelB", "@@Cancel", EventCB, this);
  auto* label = new WUXLabel(window, "TextParmL", wuxText, record->description, wuxEnd);
  field = new WUXTextField(window, "TextParmTF", wuxWidthInChars, 32, wuxTopAttach, label, wuxLeftAlign, label, wuxEnd);
  // Set before the callbacks are connected, so that showing the stored text does not write it
  // back.
  field->SetText(record->text, 0);
  // The text that Cancel restores.
  taskhelpers::ReplaceText(openingText, record->text);
  field->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  delete record;
}

void TextParm::Edit() {
  // As in the number editor, an existing window is reused unless readState is -1.
  if (!editorWindow || readState == -1) Build();
  if (readState == 0 && !editorWindow) ShowReadFailure();
  if (WUXWindow* window = AsWindow(editorWindow)) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void TextParm::Close() {
  PopdownEditor(editorWindow);
  field = nullptr;
}

// Each change of the field is written at once; a select event or OK writes and then closes. If a
// write fails the editor stays open with the user's text.
void TextParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<TextParm*>(event->GetTarget());
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (!self || !self->editorWindow) return;
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* button = element ? element->GetName() : "";
  if (source == self->field) {
    if (self->WriteBack(taskhelpers::TextOf(self->field), 0) == 0 && event->GetCode() == WUXSelectEvent::Code)
      self->Close();
  } else if (std::strcmp(button, "OKB") == 0) {
    if (self->WriteBack(taskhelpers::TextOf(self->field), 0) == 0) self->Close();
  } else if (std::strcmp(button, "CancelB") == 0) {
    // Changes have already reached the parameter by now, so cancelling means writing the opening
    // text again.
    if (self->WriteBack(self->openingText ? self->openingText : "", 0) == 0) self->Close();
  }
}

// ---- the item editor ----

int ItemParm::Write(const char* text) { return WriteBack(text, type != 'C' && type != 'U'); }

// Offers the parameter's items in a list above a free text field. The field holds the value that
// OK writes; a row picked from the list is copied into it.
void ItemParm::Build() {
  ParmValueRecord* record = ReadForBuild();
  if (!record->ok) {
    delete record;
    return;
  }
  WUXWindow* window = EditorWindow("ItemParmW", name);
  editorWindow = window;
  window->AddCallback(WUXPopdownEvent::Code, PopdownCB, EvNormal, this, nullptr);
  taskhelpers::ActionButton(window, "OKB", "@@OK", EventCB, this);
  taskhelpers::ActionButton(window, "CancelB", "@@Cancel", EventCB, this);
  auto* label = new WUXLabel(window, "ItemParmL", wuxText, "@ItemParm-ItemsL:Items", wuxEnd);
  int width = 0, height = 0, described = 0;
  WUXStringSize(window, "MMMMMMMMMMMMMMMM", &width, &height, 0);
  WUXStringSize(window, record->description, &described, &height, 0);
  // The list and the field share one width: room for sixteen capital Ms plus 30, or the
  // description's width if that is larger.
  width = std::max(width + 30, described);
  // Shows between 1 and 10 rows: no items still give one row, and 25 items give ten.
  const int rows = std::min(std::max(GetItemCount(), 1), 10);
  list = new WUXList(window, "ItemParmLST", wuxHeightInChars, rows, wuxXSize, width, wuxTopAttach, label, wuxEnd);
  list->SetList(0, wuxStringList, items, wuxEnd);
  auto* title =
      new WUXLabel(window, "ItemParmTitleL", wuxText, record->description, wuxTopAttach, list, wuxYOff, 8, wuxEnd);
  field = new WUXTextField(window, "ItemParmTF", wuxXSize, width, wuxTopAttach, title, wuxEnd);
  // Types 'C' and 'U' hold text and show it as stored. Other types show their first value as a
  // number, or nothing when the record has no values. Write makes the same distinction in the flag
  // it passes to WriteBack.
  const std::string text = type == 'C' || type == 'U' ? std::string(record->text)
                           : record->count > 0        ? GKFormat("%g", static_cast<double>(record->values[0]))
                                                      : std::string();
  field->SetText(text.c_str(), 0);
  taskhelpers::ReplaceText(openingText, text.c_str());
  list->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
  field->AddCallback(WUXValueChangedEvent::Code, EventCB, EvNormal, this, nullptr);
  delete record;
}

void ItemParm::Edit() {
  if (!editorWindow || readState == -1) Build();
  if (readState == 0 && !editorWindow) ShowReadFailure();
  if (WUXWindow* window = AsWindow(editorWindow)) window->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void ItemParm::Close() {
  PopdownEditor(editorWindow);
  field = nullptr;
  list = nullptr;
}

// Picking a row, typing in the field and pressing OK all write through Write, so the value is
// treated by type in the same way each time.
void ItemParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<ItemParm*>(event->GetTarget());
  auto* source = static_cast<XOMEvObject*>(event->GetSource());
  if (!self || !self->editorWindow) return;
  auto* element = dynamic_cast<WUXElement*>(source);
  const char* button = element ? element->GetName() : "";
  if (source == self->list) {
    const std::string row = taskhelpers::TextOf(self->list);
    // The row goes into the field as well as the parameter, so a later OK writes the same text.
    // The editor stays open, and the user can try another row.
    self->field->SetText(row.c_str(), 0);
    self->Write(row.c_str());
  } else if (source == self->field) {
    if (self->Write(taskhelpers::TextOf(self->field)) == 0 && event->GetCode() == WUXSelectEvent::Code) self->Close();
  } else if (std::strcmp(button, "OKB") == 0) {
    if (self->Write(taskhelpers::TextOf(self->field)) == 0) self->Close();
  } else if (std::strcmp(button, "CancelB") == 0) {
    if (self->Write(self->openingText ? self->openingText : "") == 0) self->Close();
  }
}

// ---- the file editor ----

const char* FileParm::FileFilter() const {
  // A single item "ZYQDSK", in upper or lower case, puts the *.zyq files first and keeps "*" as
  // the second choice. The count is tested first, so items[0] is read only when it exists.
  return GetItemCount() == 1 && strcasecmp(items[0], "ZYQDSK") == 0 ? "*.zyq|*" : "*";
}

// Returns 0 once the path is written. On a refusal or a failed write it returns another value and
// leaves the selector up for a new choice: 63 characters pass and 64 are refused.
int FileParm::Choose(const char* path) {
  // The parameter file holds 63 characters of a value: a longer name is
  // refused rather than cut to the name of another file.
  if (!path || std::strlen(path) > 63) {
    auto* window = new MessageWindow("Qorex warning",
                                     NLSLookup("@FileParm-LongFileL:File selected exceeds 63 characters.  Please use "
                                               "symbolic link to \nshorten the file name."),
                                     2, 65);
    window->Show();
    return 1;
  }
  const int failed = WriteBack(path, 0);
  // Going down leads to the popdown event, in which EventCB gives the selector up, so it must not
  // be used after this call.
  if (!failed && selector) selector->Popdown();
  return failed;
}

// Reads the parameter on each call, even while the selector is up, so that the current file name
// is shown. The selector is created only when there is none.
void FileParm::Edit() {
  ParmValueRecord* record = ReadForBuild();
  if (!record->ok) {
    delete record;
    ShowReadFailure();
    return;
  }
  if (!selector) {
    selector = new WUXFileSelector(WUXDisplay::GetDefaultDisplay(), "FileParmFS", wuxTitle,
                                   GKFormat("%s Parameter", name).c_str(), wuxFileMask, FileFilter(), wuxEnd);
    selector->AddCallback(WUXSelectEvent::Code, EventCB, EvNormal, this, nullptr);
    selector->AddCallback(WUXPopdownEvent::Code, EventCB, EvNormal, this, nullptr);
    selector->AddCallback(WUXHelpEvent::Code, EventCB, EvNormal, this, nullptr);
  }
  // With no file stored, the selector keeps the text it has.
  if (record->text[0]) selector->SetText(record->text, 0);
  delete record;
  selector->Popup(0, static_cast<const WUXArray*>(nullptr));
}

void FileParm::Close() {
  // When editorWindow holds a message, that message is what gets closed, and the selector is left
  // as it is.
  if (auto* message = dynamic_cast<MessageWindow*>(editorWindow)) {
    message->Close();
    return;
  }
  if (selector) selector->Popdown();
}

void FileParm::EventCB(XOMEvent* event) {
  auto* self = static_cast<FileParm*>(event->GetTarget());
  // The selector becomes null once it has gone down, so events that arrive later are ignored here.
  if (!self || !self->selector) return;
  if (event->GetCode() == WUXSelectEvent::Code) {
    self->Choose(self->selector->GetText());
  } else if (event->GetCode() == WUXPopdownEvent::Code) {
    // The event comes from the selector itself, which is still in use while this callback runs, so
    // deletion is deferred. Clearing the pointer makes the next Edit build a new selector.
    self->selector->RequestDeferredDelete();
    self->selector = nullptr;
  } else if (event->GetCode() == WUXHelpEvent::Code && self->owner) {
    // The help topic is made of the owner's name, the word param and the parameter's name, joined
    // by bars; without an owner no topic is set.
    WUXHelpSetTopic(GKFormat("%s|param|%s", self->owner->GetName(), self->name).c_str(), nullptr);
  }
}

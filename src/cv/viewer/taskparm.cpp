// The value side of a task parameter: reading it from the parameter file,
// showing it with its missing and extra marks in the task panel, writing a
// new value back and telling every interested party.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/debug.h"
#include "base/low/imptrapcall.h"
#include "base/low/nls.h"
#include "base/low/prmfile.h"
#include "cv/viewer/taskhelpers.h"
#include "cv/viewer/taskpanel.h"
#include "gearkit/compat.h"
#include "gearkit/textformat.h"
#include "gearkit/wuutil.h"
#include "wux/events.h"
#include "wux/label.h"
#include "wux/window.h"

namespace {

// The count an integer list stands for: a value of 0 or less after
// another closes a range from the value before it.
int DenotedCount(const int* values, int count) {
  // A first value of 0 or less counts by its absolute size, so a lone -5 stands for 5 items. For
  // 3, -7, 10 the total is 1 + 4 + 1 = 6: the items 3 to 7 and the item 10. An empty list gives 0.
  int total = 0;
  for (int i = 0; i < count; ++i) {
    if (values[i] >= 1)
      total += 1;
    else if (i == 0)
      total += std::abs(values[i]);
    else
      total += std::abs(std::abs(values[i]) - std::abs(values[i - 1]));
  }
  return total;
}

// Type 'I' drops the fraction, so 2.9 shows as 2. Other types get the %g form with its six
// significant digits, so 1234567 shows as 1.23457e+06.
std::string Number(float value, char type) {
  if (type == 'I') return GKFormat("%d", static_cast<int>(value));
  return GKFormat("%g", static_cast<double>(value));
}

// Both writers end here after a successful store. The application's event is the one that reaches
// the other bound parameters, since BindValueField registers RefreshCB there too; a linked row has
// to be redrawn when the parameter before it changes.
void SendSetParm(XOMEvObject* parm, XOMEvObject* task) {
  parm->SendEvent(new XPSetParmEvent(parm));
  if (task) task->SendEvent(new XPSetParmEvent(task));
  if (GearApp* app = WUGetGearApp()) app->SendEvent(new XPSetParmEvent(app));
}

// Shared by both writers for the "=NAME" form; they return 1 right after it, with nothing stored.
void AssignmentWarning(const char* key) {
  auto* window =
      new MessageWindow(NLSLookup("@ParmTextW:Qorex warning"),
                        GKFormat(NLSLookup("@Parm-WriteStringTF:Unable to make requested assignment from parameter "
                                           "%s.\nThis parameter does not exist or is the wrong type."),
                                 key)
                            .c_str(),
                        3, 80);
  window->Show();
}

}  // namespace

// The message is released with free(), so it has to be a heap copy such as CopyText makes, not a
// literal or a c_str().
ParmValueRecord::~ParmValueRecord() { free(message); }

// Field 0 is the keyword; then come name, type, maximum, minimum, editor word and any number of
// optional items. Missing fields fall back to an empty name, type 'R' and limits of 0.
ParmInfo::ParmInfo(const StringList fields, TaskInfo* task, ParmInfo* before) : owner(task), previous(before) {
  const int count = CountStringList(fields);
  name = taskhelpers::CopyText(count > 1 ? fields[1] : "");
  // The cast matters because toupper is undefined for negative char values.
  type = static_cast<char>(std::toupper(static_cast<unsigned char>(count > 2 ? fields[2][0] : 'R')));
  maximum = count > 3 ? std::atoi(fields[3]) : 0;
  const char* least = count > 4 ? fields[4] : "0";
  minimum = std::atoi(least);
  // "**" is tested before "*" because both start with a star. atoi turns a starred minimum into 0,
  // and ShownValue works out the real limits from the previous parameter: 1 ties both limits to
  // it, 2 ties the maximum alone.
  link = std::strncmp(least, "**", 2) == 0 ? 2 : least[0] == '*' ? 1 : 0;
  // The very first parameter of the file has nothing to be counted from.
  if (!previous) link = 0;
  editorLetter = count > 5 ? fields[5][0] : ' ';
  for (int i = 6; i < count; ++i) items = AddStringToList(items, fields[i]);
}

ParmInfo::~ParmInfo() {
  // BindValueField registered these with this object as the target; left in place, the application
  // would later call RefreshCB for a deleted parameter.
  if (callbacksAdded) {
    RemoveCallback(XPSetParmEvent::Code, RefreshCB, EvNormal, this, nullptr);
    if (GearApp* app = WUGetGearApp()) app->RemoveCallback(XPSetParmEvent::Code, RefreshCB, EvNormal, this, nullptr);
  }
  free(name);
  free(readMessage);
  free(workingText);
  free(openingText);
  DestroyStringList(items);
}

void ParmInfo::SetEditorWindow(XOMEvObject* window) { editorWindow = window; }
void ParmInfo::ClearEditorWindow() { editorWindow = nullptr; }

// Returns a new record that the caller owns. A parameter that is undefined or of the wrong kind
// yields a record with a message; a usable one has ok set to 1.
ParmValueRecord* ParmInfo::ReadValue() const {
  auto* record = new ParmValueRecord;
  char description[33] = {};
  // The letter is the kind the parameter file itself knows: '*' for undefined, 'C' for character,
  // 'N' for numeric. It is checked below against the type given in the setup file.
  const char kind = IMPGetDefault(name, description, nullptr, nullptr, nullptr, nullptr);
  description[32] = '\0';
  std::string text = description;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::strncpy(record->description, text.c_str(), 32);
  const std::string conflict =
      GKFormat(NLSLookup("@Parm-ConflictParameterT:Use of parameter %s in Qorex.dat file conflicts with its\n"
                         "definition in the PRM.PRM file.  Typcially a numeric parameter\nused as character, or "
                         "character used as numeric.  Check Qorex.dat\nfile for errors in using this parameter."),
               name);
  if (kind == '*') {
    record->message = taskhelpers::CopyText(
        GKFormat(NLSLookup("@Parm-UndefParameterT:Parameter %s not defined in file PRM.PRM.  Possible causes:\n"
                           "an old PRM.PRM file or an error in the Qorex.dat file describing\nthe task or "
                           "procedure.  An old PRM.PRM file problem can usually\nbe corrected by exiting Qorex "
                           "and copying the PRM.PRM into\nyour local directory and restarting Qorex."),
                 name)
            .c_str());
    return record;
  }
  if (kind == 'C') {
    if (type == 'I' || type == 'R') {
      record->message = taskhelpers::CopyText(conflict.c_str());
      return record;
    }
    // A text that cannot be fetched is treated as an empty one, and the record still counts as
    // read.
    if (IMPGetChar(name, record->text, 64) != 0) record->text[0] = '\0';
    record->ok = 1;
    return record;
  }
  if (kind == 'N' && (type == 'U' || type == 'C')) {
    record->message = taskhelpers::CopyText(conflict.c_str());
    return record;
  }
  // Numbers are fetched as reals whatever the numeric type, 16 at most, and the integers are
  // derived by dropping the fraction. A negative count becomes an empty list, not a failure.
  const int count = IMPGetNumeric(name, "R", record->values, 16);
  record->count = std::max(count, 0);
  for (int i = 0; i < record->count; ++i) record->integers[i] = static_cast<int>(record->values[i]);
  record->ok = 1;
  return record;
}

// Built afresh from the parameter file at each call, so the field shows what is stored and not
// what was typed.
std::string ParmInfo::ShownValue() const {
  int least = minimum, most = maximum;
  // If the previous parameter holds 1, -5 it denotes 5 items, held within its own minimum and
  // maximum. With link 1 this parameter then needs exactly 5 values; with link 2 it takes up to 5
  // and keeps its own minimum.
  if (link && previous) {
    int values[16] = {};
    const int count = std::max(IMPGetNumeric(previous->GetName(), "I", values, 16), 0);
    int denoted = DenotedCount(values, count);
    denoted = std::min(std::max(denoted, previous->GetMinimum()), previous->GetMaximum());
    most = denoted;
    if (link == 1) least = denoted;
  }
  if (type == 'C' || type == 'U') {
    char text[65] = {};
    if (IMPGetChar(name, text, 64) != 0) text[0] = '\0';
    // For text the minimum is a length in characters: with a minimum of 1 an empty value shows as
    // missing, with 0 it shows as blank.
    return static_cast<int>(std::strlen(text)) < minimum ? "(MISSING)" : text;
  }
  std::string shown;
  if (type == 'L') {
    int values[16] = {};
    const int count = std::max(IMPGetNumeric(name, "I", values, 16), 0);
    for (int i = 0; i < count; ++i) shown += GKFormat(i ? ", %d" : "%d", values[i]);
    // A list is judged by the items it denotes, not by how many numbers it has: 1, -10 with a
    // maximum of 8 shows "1, -10  (2*EXTRA)".
    const int denoted = DenotedCount(values, count);
    if (denoted > most) shown += GKFormat("  (%d*EXTRA)", denoted - most);
    if (denoted < least) shown += GKFormat("  (%d*MISSING)", least - denoted);
    return shown;
  }
  float values[16] = {};
  const int count = std::max(IMPGetNumeric(name, "R", values, 16), 0);
  // Stored values beyond the maximum are left out of the display without a mark.
  const int showing = std::min(count, most);
  for (int i = 0; i < showing; ++i) shown += (i ? ", " : "") + Number(values[i], type);
  // With the values 1 and 2 stored and a minimum of 4 the text is "1,2,(MISSING),(MISSING)". After
  // 45 marks a single ",..." stands for the rest, which keeps the field bounded.
  for (int position = count; position < least; ++position) {
    const int beyond = position - count + 1;
    if (beyond <= 45)
      shown += position == 0 ? "(MISSING)" : ",(MISSING)";
    else if (beyond == 46)
      shown += ",...";
  }
  return shown;
}

void ParmInfo::RefreshValueField() {
  if (!valueField) return;
  valueField->SetText(ShownValue().c_str(), 0);
}

// The target is the parameter named at registration, not the sender, so one handler serves events
// from the parameter itself and from the application.
void ParmInfo::RefreshCB(XOMEvent* event) {
  if (auto* self = static_cast<ParmInfo*>(event->GetTarget())) self->RefreshValueField();
}

void ParmInfo::FieldChangedCB(XOMEvent* event) {
  auto* self = static_cast<ParmInfo*>(event->GetTarget());
  // Comparing the source drops a late event from the field of a panel that has since been closed
  // or rebuilt.
  if (self && self->valueField && event->GetSource() == self->valueField) self->OnValueFieldChanged();
}

void ParmInfo::BindValueField(WUXTextField* field) {
  if (!field) {
    valueField = nullptr;
    return;
  }
  field->AddCallback(WUXValueChangedEvent::Code, FieldChangedCB, EvUrgent, this, nullptr);
  // These registrations belong to the parameter and outlast the panel; the flag keeps a reopened
  // panel from adding them twice. The callback above belongs to the field and is added for each
  // new one.
  if (!callbacksAdded) {
    AddCallback(XPSetParmEvent::Code, RefreshCB, EvNormal, this, nullptr);
    if (GearApp* app = WUGetGearApp()) app->AddCallback(XPSetParmEvent::Code, RefreshCB, EvNormal, this, nullptr);
    callbacksAdded = 1;
  }
  valueField = field;
  // Sent after valueField is set, so that RefreshCB fills the new field with the stored value.
  SendEvent(new XPSetParmEvent(this));
}

void ParmInfo::OnValueFieldChanged() {
  if (!valueField) return;
  const std::string text = valueField->GetText() ? valueField->GetText() : "";
  if (type == 'C' || type == 'U')
    WriteText(text.c_str());
  else
    WriteNumbers(text.c_str());
}

// Returns 0 when the value is stored and 1 when it is refused, in which case no event goes out.
int ParmInfo::WriteText(const char* given) {
  std::string text = given ? given : "";
  // A report path whose last part is TERM or OFF, in any case, shrinks to the bare word:
  // "C:\work\term" becomes "TERM". Other paths stay whole.
  if (strcasecmp(name, "REPORT") == 0) {
    const size_t cut = text.find_last_of('\\');
    const std::string last = cut == std::string::npos ? text : text.substr(cut + 1);
    if (strcasecmp(last.c_str(), "TERM") == 0) text = "TERM";
    if (strcasecmp(last.c_str(), "OFF") == 0) text = "OFF";
  }
  // A value the parameter file cannot hold whole is refused: a file name
  // cut short would name another file.
  if (text.size() > 63) {
    auto* window = new MessageWindow(
        NLSLookup("@ParmTextW:Qorex warning"),
        GKFormat(NLSLookup("@Parm-TooLongT:The value of parameter %s exceeds 63 characters and is not stored."), name)
            .c_str(),
        2, 80);
    window->Show();
    return 1;
  }
  // "=NAME" copies the value of another parameter, which must be of character kind and readable.
  if (!text.empty() && text[0] == '=') {
    const std::string other = text.substr(1);
    char copied[65] = {};
    if (IMPGetDefault(other.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr) != 'C' ||
        IMPGetChar(other.c_str(), copied, 64) != 0) {
      AssignmentWarning(other.c_str());
      return 1;
    }
    text = copied;
  }
  const std::string value = text;
  if (!IMPTrapCallHere([&] { IMPPutChar(name, value.c_str()); })) return 1;
  SendSetParm(this, owner);
  return 0;
}

int ParmInfo::WriteNumbers(const char* given) {
  const std::string text = given ? given : "";
  float values[16] = {};
  int count = 0;
  if (!text.empty() && text[0] == '=') {
    const std::string other = text.substr(1);
    // A negative count refuses the assignment; a count of 0 goes on to the write below with no
    // values.
    count = IMPGetNumeric(other.c_str(), "R", values, 16);
    if (count < 0) {
      AssignmentWarning(other.c_str());
      return 1;
    }
  } else {
    // As "%f,%f,...": blanks may lead a number, the comma follows it.
    const char* at = text.c_str();
    // Reading stops at the first thing that is not a number, at a missing comma or after 16
    // values, and keeps what it has. "1, 2,x" gives 1 and 2, while "1 ,2" gives just 1 because a
    // blank follows it.
    while (count < 16) {
      char* end = nullptr;
      const float value = std::strtof(at, &end);
      if (end == at) break;
      values[count++] = value;
      if (*end != ',') break;
      at = end + 1;
    }
  }
  int failed = 0;
  // There are two ways to fail: the call is trapped, or it returns a nonzero code.
  if (!IMPTrapCallHere([&] { failed = IMPPutReal(name, values, count); }) || failed) return 1;
  SendSetParm(this, owner);
  return 0;
}

void ParmInfo::Dump() const {
  Debug(" Name: %s, type: %c, max: %d, min: %d\n", name, type, maximum, minimum);
  Debug("     widgtyp: %c, itemcount: %d\n", editorLetter, GetItemCount());
  if (!items) return;
  Debug(" + Optional parameters are\n");
  for (int i = 0; items[i]; ++i) Debug("   %s\n", items[i]);
}

ParmValueRecord* ParmInfo::ReadForBuild() {
  ParmValueRecord* record = ReadValue();
  readState = record->ok;
  free(readMessage);
  // The text is copied because the record, with its own message, passes to the caller and may be
  // deleted first.
  readMessage = record->ok ? nullptr : taskhelpers::CopyText(record->message);
  return record;
}

void ParmInfo::ShowReadFailure() {
  // Passing this parameter makes the window register itself as the editor window, and unregister
  // when it closes.
  auto* window = new MessageWindow(NLSLookup("@ParmTextW:Qorex warning"), readMessage ? readMessage : "", 5, 65, this);
  window->Show();
}

int ParmInfo::WriteBack(const char* text, int numeric, const char* failure) {
  const int failed = numeric ? WriteNumbers(text) : WriteText(text);
  if (failed)
    PopupWarning(
        failure ? failure : "Failure to write back parameter, please make sure the parameter entered is correct",
        nullptr);
  return failed;
}

void ParmInfo::PopdownCB(XOMEvent* event) {
  auto* self = static_cast<ParmInfo*>(event->GetTarget());
  auto* window = dynamic_cast<WUXWindow*>(static_cast<XOMEvObject*>(event->GetSource()));
  // A window that is no longer the current editor must not wipe the working text of its successor.
  if (!self || !window || self->editorWindow != window) return;
  free(self->workingText);
  self->workingText = nullptr;
  self->editorWindow = nullptr;
  // Deletion is deferred because the window is still delivering its own pop-down event.
  window->RequestDeferredDelete();
}

int BaseFileName(char* destination, const char* path) {
  const char* text = path ? path : "";
  const char* cut = std::strrchr(text, '\\');
  const char* slash = std::strrchr(text, '/');
  // The later of the two separators wins, so "a/b\c.txt" gives "c.txt"; without any separator the
  // whole text is the name.
  if (!cut || (slash && slash > cut)) cut = slash;
  const char* base = cut ? cut + 1 : text;
  // The destination needs room for 64 bytes: strncpy pads short names with zeros up to 63, and the
  // last byte ends a longer name, which is cut.
  std::strncpy(destination, base, 63);
  destination[63] = '\0';
  return static_cast<int>(std::strlen(destination));
}

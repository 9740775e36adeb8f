// The number checks: the form of an integer or real text, its range with
// overflow caught, the warning window that reports a failure, and the
// counting and trimming of one character in a text.
#include "gearkit/validate.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/nls.h"
#include "gearkit/legacylayer.h"
#include "gearkit/wuutil.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/parent.h"
#include "wux/window.h"

namespace {

enum Failure { kValid, kNumeric, kInteger, kRange };

// Messages are cut to what the window can show; the user's text in them
// is cut to 15 characters by the formats themselves.
constexpr size_t kMessageSize = 2000;

WUXParent* WarningParent(WUXElement* field) {
  if (field && field->GetDisplay()) return field->GetDisplay();
  return WUGetPrimaryDisplay();
}

void ReportFormFailure(WUXElement* field, const char* text, Failure failure) {
  std::string entry = NLSLookup("@Validate-Msg10Field:Field entry");
  const char* why = failure == kInteger ? "@Validate-Msg11Int:must be integer" : "@Validate-Msg12Int:must be numeric";
  std::string reason = NLSLookup(why);
  ShowFieldWarning(WarningParent(field), "%s %.15s %s", entry.c_str(), text, reason.c_str());
}

struct RangeWords {
  std::string value, between, andWord;
  RangeWords()
      : value(NLSLookup("@@Value")),
        between(NLSLookup("@Validate-Msg21Between:must be between")),
        andWord(NLSLookup("@Validate-Msg22And:and")) {}
};

// The range format takes the bounds as the check's own type.
template <class Bound>
void ReportFailure(WUXElement* field, const char* text, Failure failure, const char* format, Bound minimum,
                   Bound maximum) {
  if (failure != kRange) return ReportFormFailure(field, text, failure);
  RangeWords w;
  ShowFieldWarning(WarningParent(field), format, w.value.c_str(), text, w.between.c_str(), minimum, w.andWord.c_str(),
                   maximum);
}

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The form of an integer: an optional sign, then digits, carriage returns
// and line feeds only. The value is read with 64 bits and an overflow
// flag, so that a number too large for its type is a range failure and
// never a wrapped value.
Failure CheckIntegerForm(const char* text, long long* value, bool* overflow) {
  if (!*text) return kNumeric;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (CountChar(p, '.') >= 1) return kInteger;
  for (const char* q = p; *q; ++q)
    if (!IsDigit(*q) && !IsLineEnd(*q)) return kNumeric;
  errno = 0;
  *value = std::strtoll(text, nullptr, 10);
  *overflow = errno == ERANGE;
  return kValid;
}

Failure CheckRealForm(const char* text) {
  if (!*text) return kNumeric;
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  if (!IsDigit(*p) && *p != '.') return kNumeric;
  int digits = 0;
  while (IsDigit(*p)) ++p, ++digits;
  if (*p == '.') {
    ++p;
    if (*p && !IsLineEnd(*p) && !IsDigit(*p)) return kNumeric;
    while (IsDigit(*p)) ++p, ++digits;
  }
  // A lone point is no number.
  if (!digits) return kNumeric;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!IsDigit(*p)) return kNumeric;
    while (IsDigit(*p)) ++p;
  }
  while (IsLineEnd(*p)) ++p;
  return *p ? kNumeric : kValid;
}

template <class Int>
int ValidateInteger(WUXElement* field, char* text, Int minimum, Int maximum, int report, const char* format) {
  const char* trimmed = text ? TrimChar(text, ' ', 0) : "";
  long long value = 0;
  bool overflow = false;
  Failure failure = CheckIntegerForm(trimmed, &value, &overflow);
  if (failure == kValid) {
    if (!overflow && value >= minimum && value <= maximum) return 1;
    failure = kRange;
  }
  if (report == 1) ReportFailure(field, trimmed, failure, format, minimum, maximum);
  return 0;
}

// The field's text as a copy the checks may trim.
std::string FieldText(const WUXElement* field) {
  const char* text = field ? field->GetText() : nullptr;
  return text ? text : "";
}

void DeleteLaterCB(XOMEvent* event) {
  if (auto* window = dynamic_cast<WUXElement*>(event->GetSource())) window->RequestDeferredDelete();
}

}  // namespace

int CountChar(const char* text, char c) {
  int count = 0;
  for (const char* p = text; p && *p; ++p)
    if (*p == c) ++count;
  return count;
}

char* TrimChar(char* text, char c, int mode) {
  if (!text) return nullptr;
  char* start = text;
  if (mode <= 0) {
    while (*start == c) ++start;
    if (mode < 0) return start;
  }
  for (char* end = start + std::strlen(start); end > start && end[-1] == c; --end) end[-1] = '\0';
  return start;
}

int ValidateIntText(WUXElement* field, char* text, int minimum, int maximum, int report) {
  return ValidateInteger<int>(field, text, minimum, maximum, report, "%s %.15s %s %i %s %i");
}

int ValidateLongText(WUXElement* field, char* text, long minimum, long maximum, int report) {
  return ValidateInteger<long>(field, text, minimum, maximum, report, "%s %.15s %s %ld %s %ld");
}

int ValidateRealText(WUXElement* field, char* text, double minimum, double maximum, int report) {
  const char* trimmed = text ? TrimChar(text, ' ', 0) : "";
  Failure failure = CheckRealForm(trimmed);
  if (failure == kValid) {
    const double value = std::strtod(trimmed, nullptr);
    if (value >= minimum && value <= maximum) return 1;
    failure = kRange;
  }
  if (report == 1) ReportFailure(field, trimmed, failure, "%s %.15s %s %lg %s %lg", minimum, maximum);
  return 0;
}

int ValidateIntField(WUXElement* field, int minimum, int maximum, int report) {
  std::string text = FieldText(field);
  return ValidateIntText(field, &text[0], minimum, maximum, report);
}

int ValidateRealField(WUXElement* field, double minimum, double maximum, int report) {
  std::string text = FieldText(field);
  return ValidateRealText(field, &text[0], minimum, maximum, report);
}

void ShowFieldWarning(WUXParent* parent, const char* format, ...) {
  char message[kMessageSize];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, NLSLookup(format ? format : ""), args);
  va_end(args);
  ShowWarningWindow(parent, "@@Warning", message);
}

void ShowWarningWindow(WUXParent* parent, const char* title, const char* text) {
  if (!parent) parent = WUGetPrimaryDisplay();
  auto* window = new WUXWindow(parent, "ErrorWindowW", wuxTitle, title, wuxEnd);
  window->AddCallback(WUXCloseRequestEvent::Code, DeleteLaterCB, EvImmediate, nullptr, nullptr);
  window->AddCallback(WUXPopdownEvent::Code, DeleteLaterCB, EvImmediate, nullptr, nullptr);
  auto* area = new WUXArea(window, "AreaA", wuxEnd);
  if (const WUElementFactories* factories = WUGetElementFactories())
    if (factories->label) factories->label(area, "LabelL", WUXResList(wuxText, text ? text : "", wuxEnd));
  window->AddActionButton("OkB", wuxText, "@@OK", wuxCallbackCode, WUXSelectEvent::Code, wuxCallbackFunction,
                          WUXPopdownWindowCB, wuxEnd);
  window->Popup(1, static_cast<const WUXArray*>(nullptr));
}

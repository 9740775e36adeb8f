// Reading and writing one attribute as a number or as text: stored formats used only when they fit the type,
// values parsed and validated from text, and quick readers of text, angle and height fields.
#include "base/gdb/vector/fieldvalues.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdb/vector/vectorcalls.h"
#include "base/low/fptable.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

namespace {

// Shared by the text functions here: a returned pointer holds until the next call that formats,
// which may overwrite or move the text. The buffer only grows from 512 characters, so copying
// "NoData" into it needs no size check.
std::vector<char> gText(512);

const char* kCharsMessage = "@AttManagerChars:Invalid data - you cannot use characters in a numerical field.";
const char* kOverflowMessage = "@AttManagerOverflow:Invalid data - the value is too large.";

// Formats are stored with the layer and may come from any file: one is
// used only when it holds exactly one conversion, and of a kind that
// reads the argument's type, so a wrong format cannot read past the
// argument list.
bool FormatFits(const char* format, const char* conversions) {
  if (!format) return false;
  int found = 0;
  for (const char* p = format; *p; ++p) {
    // Plain text is skipped, and so is "%%", which prints a percent sign and takes no argument.
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++p;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    // A width or precision of more than three digits would have one value
    // fill megabytes.
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p) ++digits;
    if (*p == '.') {
      ++p;
      int decimals = 0;
      for (; *p >= '0' && *p <= '9'; ++p) ++decimals;
      digits = std::max(digits, decimals);
    }
    // Counts digits, not the value: "%20.8f" has two and one and passes, "%1000f" has four and is
    // refused.
    if (digits > 3) return false;
    // Lets through the "%lf" that GDBGenFieldFormat makes for width -1.
    if (*p == 'l') ++p;
    // The end of the text is tested first because strchr also finds the terminating zero. A '*'
    // width, which would take a further argument, is refused here as it is no listed conversion.
    if (!*p || !std::strchr(conversions, *p)) return false;
    ++found;
  }
  // No conversion at all fails too, since the value would not appear in the text.
  return found == 1;
}

const char* kRealConversions = "fFeEgG";
const char* kIntegerConversions = "di";

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// The format must be a literal or have passed FormatFits for this value's type, and a string value
// must not lie in gText.
template <typename T>
void Print(const char* format, T value) {
  int needed = std::snprintf(gText.data(), gText.size(), format, value);
  // snprintf answers the full length even when it cuts the text. Printing -DBL_MAX with "%.300f"
  // needs 611 characters, so the buffer grows to 612 and the value is printed again. The size is
  // cast to int so that a negative error result does not compare as a huge unsigned number.
  if (needed >= static_cast<int>(gText.size())) {
    gText.resize(needed + 1);
    std::snprintf(gText.data(), gText.size(), format, value);
  }
  if (needed < 0) gText[0] = '\0';
}
#pragma GCC diagnostic pop

void Clear() { gText[0] = '\0'; }

// Values beyond 32 bits stop at the limits, so "3000000000" gives 2147483647; text without a
// number gives 0.
int32_t ParseInt(const char* text) {
  long long n = std::strtoll(text ? text : "", nullptr, 10);
  if (n > INT32_MAX) return INT32_MAX;
  if (n < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(n);
}

bool IsField(const GDBLayer_t* layer, int field) { return layer && field >= 0 && field < layer->nFields; }

// A value of a quick reader's field as a double; 0 when the shape or its
// record is missing.
double QuickNumber(const GDBLayer_t* layer, const GDBShape* shape, int field) {
  const GDBField* value = GDBGetFieldValueQuickly(layer, shape, field);
  if (!value) return 0;
  int type = GDBGetFieldType(layer, field);
  return type == GDB_FIELD_FLOAT || type == GDB_FIELD_INTEGER ? GDBFieldNumber(type, *value) : value->d;
}

}  // namespace

double GDBSetValue(GDBLayer_t* layer, int id, int field, double x) {
  int type = GDBGetFieldType(layer, field);
  GDBField value = {};
  double stored;
  switch (type) {
    case GDB_FIELD_FLOAT:
      value.f = static_cast<float>(x);
      // The caller gets x back as given, though the float in the record may be a rounded form of
      // it.
      stored = x;
      break;
    case GDB_FIELD_DOUBLE:
      value.d = x;
      stored = x;
      break;
    case GDB_FIELD_INTEGER:
      // Half is added away from zero so that dropping the fraction rounds to the nearest: 2.6
      // becomes 3.1 and then 3, -2.6 becomes -3.1 and then -3.
      value.i = GDBDoubleToInt32(x >= 0 ? x + 0.5 : x - 0.5);
      stored = value.i;
      break;
    default:
      // String and list fields are not written.
      return 0;
  }
  GDBSetFieldValue(layer, id, field, value);
  return stored;
}

const char* GDBFormatNumber(const char* format, int type, double number) {
  Clear();
  if (type == GDB_FIELD_INTEGER) {
    // An Integer field can carry a real format, as the scientific setting turns "%8d" into "%8e";
    // the number is then printed as a double.
    if (FormatFits(format, kRealConversions))
      Print(format, number);
    else
      Print(FormatFits(format, kIntegerConversions) ? format : "%d", static_cast<int32_t>(number));
    return gText.data();
  }
  bool own = FormatFits(format, kRealConversions);
  Print(own ? format : "%f", number);
  // A fixed count of decimals would show a small value as 0.
  if (own && std::atof(gText.data()) == 0 && number != 0) Print("%g", number);
  return gText.data();
}

const char* GDBGetValueString(GDBLayer_t* layer, int id, int field) {
  Clear();
  const GDBField* value = GDBGetFieldValue(layer, id, field);
  // A missing value gives empty text, whereas an unknown type at the end gives null.
  if (!value) return gText.data();
  int type = GDBGetFieldType(layer, field);
  const char* format = GDBGetFieldFormat(layer, field);
  if (format && !*format) format = nullptr;
  switch (type) {
    case GDB_FIELD_FLOAT:
    case GDB_FIELD_DOUBLE: {
      if (GDBIsNoData(layer, value, field)) return std::strcpy(gText.data(), "NoData");
      return GDBFormatNumber(format, type, GDBFieldNumber(type, *value));
    }
    case GDB_FIELD_STRING: {
      const char* noData = GDBGetQuickFieldNoDataString(layer, field);
      // A null string shows as "NoData", and so does text equal to the field's no-data value in
      // any case.
      if (!value->s || !noData || strcasecmp(value->s, noData) == 0) return std::strcpy(gText.data(), "NoData");
      int width = GDBGetFieldWidth(layer, field, nullptr, nullptr);
      // Just a first estimate that spares a second print in the usual case; Print still grows the
      // buffer if the format needs more.
      size_t size = std::max<size_t>(std::max<size_t>(width > 0 ? width : 0, std::strlen(value->s) + 1), 512);
      if (gText.size() < size) gText.resize(size);
      Print(FormatFits(format, "s") ? format : "%s", value->s);
      return gText.data();
    }
    case GDB_FIELD_INTEGER: {
      if (GDBIsNoData(layer, value, field)) return std::strcpy(gText.data(), "NoData");
      return GDBFormatNumber(format, type, value->i);
    }
    case GDB_FIELD_COUNTED_INT: {
      const int32_t* list = value->l;
      // The first element is the count and the items follow from 1, so {3, 5, 8, 13} prints as
      // "5,8,13". A null or empty list gives empty text.
      if (!list || list[0] <= 0) return gText.data();
      std::string text;
      for (int k = 1; k <= list[0]; ++k) text += (k > 1 ? "," : "") + std::to_string(list[k]);
      if (gText.size() < text.size() + 1) gText.resize(text.size() + 1);
      std::memcpy(gText.data(), text.c_str(), text.size() + 1);
      return gText.data();
    }
    default:
      return nullptr;
  }
}

// Overwrites the value without freeing what it held, so pass one that owns nothing. For String and
// list types the caller then owns the new memory.
void GDBSetFieldValueString(GDBField* value, int type, const char* text) {
  if (!value) return;
  const char* t = text ? text : "";
  switch (type) {
    case GDB_FIELD_FLOAT:
      value->f = static_cast<float>(std::atof(t));
      break;
    case GDB_FIELD_DOUBLE:
      value->d = std::atof(t);
      break;
    case GDB_FIELD_STRING:
      value->s = strdup(t);
      break;
    case GDB_FIELD_INTEGER:
      value->i = ParseInt(t);
      break;
    case GDB_FIELD_COUNTED_INT: {
      std::vector<int32_t> items;
      // strtok writes into the text it splits, so it works on a copy. "5:8, 13" yields 5, 8 and
      // 13, stored as {3, 5, 8, 13}.
      std::string copy = t;
      for (char* token = std::strtok(copy.data(), ":, "); token; token = std::strtok(nullptr, ":, "))
        items.push_back(ParseInt(token));
      // One element more than the items, for the count in front; an empty text still gives a list,
      // with count 0.
      int32_t* list = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * (items.size() + 1)));
      list[0] = static_cast<int32_t>(items.size());
      for (size_t k = 0; k < items.size(); ++k) list[k + 1] = items[k];
      value->l = list;
      break;
    }
    default:
      break;
  }
}

void GDBSetFieldValueDouble(GDBField* value, int type, double x) {
  if (value) GDBStoreNumber(type, value, x);
}

int GDBSetValueString(GDBLayer_t* layer, int id, int field, const char* text) {
  if (!IsField(layer, field)) return 0;
  int type = GDBGetFieldType(layer, field);
  GDBField value = {};
  GDBSetFieldValueString(&value, type, text);
  // The parsed value stays owned here and is freed on leaving the function, even by an exception.
  // It starts zeroed, so a type that parses nothing leaves nothing to free.
  struct Freed {
    int type;
    GDBField* value;
    ~Freed() { GDBFieldFree(type, value); }
  } freed{type, &value};
  GDBSetFieldValue(layer, id, field, value);
  return 1;
}

int GDBValidateNewValue(GDBLayer_t* layer, int field, const char* text, const char** message, int type) {
  const char* found = nullptr;
  if (message) *message = nullptr;
  // Type 0 means the field's own type; a type passed in also switches off the length check for
  // strings below.
  bool typeFromField = type == 0;
  if (typeFromField) type = GDBGetFieldType(layer, field);
  // Null text is refused without a message, so a caller must not rely on one after a 0.
  if (!text) return 0;
  if (strcasecmp(text, "NoData") == 0) return 1;
  char* end = nullptr;
  // The parsers set errno on failure but do not clear it on success, so an old ERANGE would look
  // like an overflow.
  errno = 0;
  switch (type) {
    case GDB_FIELD_DOUBLE:
    case GDB_FIELD_FLOAT: {
      double number = std::strtod(text, &end);
      // ERANGE is also reported for underflow, so the size is checked as well: "1e400" is refused,
      // "1e-400" passes.
      bool overflow = errno == ERANGE && std::fabs(number) == HUGE_VAL;
      // Beyond the float range a float field would store infinity.
      if (type == GDB_FIELD_FLOAT && std::isfinite(number) && std::fabs(number) > FLT_MAX) overflow = true;
      // Anything left after the number is refused, such as the "abc" of "12abc" or a trailing
      // blank. Empty text leaves nothing over and passes.
      if (*end)
        found = kCharsMessage;
      else if (overflow)
        found = kOverflowMessage;
      break;
    }
    case GDB_FIELD_INTEGER: {
      long long number = std::strtoll(text, &end, 10);
      if (*end)
        found = kCharsMessage;
      else if (errno == ERANGE || number > INT32_MAX || number < INT32_MIN)
        found = kOverflowMessage;
      break;
    }
    case GDB_FIELD_STRING: {
      // Native files set no limit on the string length; a layer without a file is still checked
      // against its display width.
      if (!typeFromField || !layer || (layer->fp && fp2type(layer->fp) == GDB_FORMAT_NATIVE)) break;
      int width = GDBGetFieldWidth(layer, field, nullptr, nullptr);
      if (static_cast<int>(std::strlen(text)) > width)
        found =
            MkName("@AttManagerStringTooLong:Invalid data - there are more than %d characters in the string.", width);
      break;
    }
    default:
      break;
  }
  if (message) *message = found;
  return found ? 0 : 1;
}

// Answers a pointer into the shape's record, not a copy. Without a layer the upper bound cannot be
// checked, and the caller must know that the field exists.
GDBField* GDBGetFieldValueQuickly(const GDBLayer_t* layer, const GDBShape* shape, int field) {
  if (!shape || !shape->pasRecord || field < 0) return nullptr;
  if (layer && field >= layer->nFields) return nullptr;
  return &shape->pasRecord[field];
}

const char* GDBGetTextQuickly(const GDBLayer_t* layer, const GDBShape* shape) {
  if (!layer || !shape || layer->nTextField < 0) return "";
  const char* text =
      GDBGetTextFromAnyField(layer, GDBGetFieldValueQuickly(layer, shape, layer->nTextField), layer->nTextField);
  return text ? text : "";
}

int GDBGetAngleQuickly(const GDBLayer_t* layer, const GDBShape* shape, double* angle) {
  if (!layer || layer->nAngleField < 0 || !angle) return 0;
  double value = QuickNumber(layer, shape, layer->nAngleField);
  const GDBField* raw = GDBGetFieldValueQuickly(layer, shape, layer->nAngleField);
  // QuickNumber reads d for types it does not convert, which is no number in a String or list
  // field, so such an angle counts as 0.
  if (raw && !GDBIsNumericType(GDBGetFieldType(layer, layer->nAngleField))) value = 0;
  GDBConvertAngle(layer->nAngleUnit, GDB_ANGLE_RADIAN, &value);
  *angle = value;
  // Success means that the layer has an angle field; a shape without a record also answers 1, with
  // the angle taken as 0.
  return 1;
}

int GDBGetHeightQuickly(const GDBLayer_t* layer, const GDBShape* shape, double* height) {
  // As with the angle, a missing record gives 0 and still succeeds; the height is passed on
  // without any unit conversion.
  if (!layer || layer->nHeightField < 0 || !height) return 0;
  *height = QuickNumber(layer, shape, layer->nHeightField);
  return 1;
}

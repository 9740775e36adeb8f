// Parameters of the parameter file as script variables, and assignment.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <malloc.h>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/low/prmfile.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// Capacity of one numeric parameter's value list. The float arrays passed to the parameter calls
// have the same length, so raising it here changes both together.
constexpr int kMaxValues = 16;
// Longest text of a string parameter without its terminator; buffers made for it add one byte, 81
// in all.
constexpr size_t kTextRoom = 80;
// Kept in typeCode of parameter entries (kinds 517 and 518), where it is a state and not a type.
// ReadParameter moves kUnread to kRead, an assignment sets kChanged, FlushParameters writes the
// value out and returns to kRead, and MarkParametersStale sets kUnread so that the next use reads
// again.
enum { kUnread = 1, kRead = 2, kChanged = 3 };

// What the buffer of a kind 517 entry points to. Values are held as double, although the parameter
// calls exchange them as float, so they are widened on reading and narrowed on writing.
struct NumericParameter {
  int count;
  // A value outside the limits that equals this one still ends the list, but without an error
  // message.
  double exempt;
  double lower;
  double upper;
  double values[kMaxValues];
  char description[33];
  double standard;
};

// An id without a name gives an empty text, so the result can go straight into a %s format.
const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

NumericParameter* Numeric(VORNVariable* entry) { return static_cast<NumericParameter*>(entry->buffer); }

// Parameter calls end the task on some errors; here they only fail.
template <class F>
bool Quietly(F&& body) {
  // The scope lasts until the return, so it covers the whole body. Callers don't look at the
  // result; they preset the variable the body fills to its failure value, which then survives when
  // the body is cut short.
  IMPFatalScope nonFatal;
  return IMPTrapCallBody(body) != 0;
}

// Reads a cached entry that is not read yet; false when it cannot be read.
bool ReadParameter(VORNVariable* entry) {
  // A changed entry also counts as read; fetching it again here would replace the script's new
  // value with the old one from the file.
  if (entry->typeCode != kUnread) return true;
  const char* name = NameOf(entry->head.code);
  bool ok = false;
  if (entry->head.kind == 517) {
    float values[kMaxValues] = {};
    // Minus one stands for failure, because 0 is a valid answer: a parameter without values.
    int count = -1;
    Quietly([&] { count = IMPGetNumeric(name, "R", values, kMaxValues); });
    if (count >= 0) {
      // The entry is touched only after a successful read, so a failure leaves its former values
      // in place.
      NumericParameter* numeric = Numeric(entry);
      numeric->count = count;
      for (int i = 0; i < count; ++i) numeric->values[i] = values[i];
      ok = true;
    }
  } else {
    char text[kTextRoom + 1] = {};
    int failed = 1;
    Quietly([&] { failed = IMPGetChar(name, text, kTextRoom); });
    if (!failed) {
      std::snprintf(entry->texts[1], kTextRoom + 1, "%s", text);
      ok = true;
    }
  }
  // The state stays kUnread, so the next use tries the read again.
  if (!ok) return false;
  entry->typeCode = kRead;
  return true;
}

// Accepts null, so a failed evaluation can be tested directly. NumberOf doesn't, and needs this
// test first.
bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// An integer node carries its value in code, the other kind in value.number.
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }

// Sets character n (1-based) of a heap text: n = length + 1 appends.
void SetCharacter(char** text, int64_t n, const char* value, size_t limit) {
  // A null text counts as empty, so n = 1 starts a new one.
  const size_t length = *text ? std::strlen(*text) : 0;
  // Positions that would leave a gap, or pass the limit, are ignored without a message. For "abc",
  // n may run from 1 to 4, where 4 appends.
  if (n < 1 || static_cast<size_t>(n) > length + 1 || static_cast<size_t>(n) > limit) return;
  if (static_cast<size_t>(n) == length + 1) {
    char* grown = static_cast<char*>(std::realloc(*text, length + 2));
    grown[length + 1] = 0;
    *text = grown;
  }
  (*text)[n - 1] = value[0] ? value[0] : ' ';
}

void LogNumeric(const char* name, const NumericParameter* numeric) {
  std::string line = std::string(name) + " = ";
  for (int i = 0; i < numeric->count; ++i) {
    char field[32] = {};
    // The field is zeroed and one byte longer than the width of 31, so it stays terminated. The
    // number may come with leading blanks, which are skipped below.
    IMPRealEncode(numeric->values[i], 31, field);
    const char* start = field;
    while (*start == ' ') ++start;
    if (i) line += ",";
    line += start;
  }
  DebugOver(4, "%s\n", line.c_str());
}

// Changes the list in memory first, then marks it, cuts it at values outside the limits, logs what
// is left and writes it out. The caller has already refused subscripts below 1.
void AssignNumericParameter(VORNVariable* entry, const char* name, int64_t n, bool subscripted, VORNNode* value) {
  NumericParameter* numeric = Numeric(entry);
  // A subscripted store changes one value of the present list, so a stale entry has to be read
  // before it is altered.
  ReadParameter(entry);
  if (subscripted && IsNumber(value)) {
    if (n > kMaxValues) return;
    numeric->values[n - 1] = NumberOf(value);
    // Writing right behind the last value lengthens the list by one: with count 2, n = 3 makes it
    // 3.
    if (n == numeric->count + 1) numeric->count = static_cast<int>(n);
  } else if (!subscripted && IsNumber(value)) {
    numeric->values[0] = NumberOf(value);
    // A plain number replaces the whole list, however long it was.
    numeric->count = 1;
  } else if (!subscripted && value && value->kind == VORN_VECTOR) {
    // A vector node has its length in code; values past the sixteenth are dropped.
    numeric->count = value->code < kMaxValues ? value->code : kMaxValues;
    for (int i = 0; i < numeric->count; ++i) numeric->values[i] = value->value.vector[i];
  } else {
    ScriptError(600,
                subscripted ? "Attempt to assign non-numeric value to numeric parameter `%s'."
                            : "Attempt to assign non-numeric value to to numeric parameter `%s'.",
                name);
    // Leaves before the entry is marked, so a refused value causes no write.
    return;
  }
  entry->typeCode = kChanged;
  // Going from the last value to the first, count ends at the lowest offending index, and
  // offenders behind that point are still reported. With limits 0 to 10 and values 5, 20, 7, -1,
  // index 3 cuts the list to three, index 1 to one, and only 5 remains.
  for (int i = numeric->count - 1; i >= 0; --i) {
    const double v = numeric->values[i];
    // Both limits belong to the range.
    if (v >= numeric->lower && v <= numeric->upper) continue;
    numeric->count = i;
    if (v != numeric->exempt) ScriptError(600, "Value (%f) out-of-range for numeric parameter `%s'.", v, name);
  }
  LogNumeric(name, numeric);
  // Writes at once the entry marked above, with the count the range check left, which may be 0.
  FlushParameters();
}

void AssignStringParameter(VORNVariable* entry, const char* name, int64_t n, bool subscripted, VORNNode* value) {
  // The conversion works on the node itself; from here on its text is in value.text.
  if (!CoerceBufferToString(value)) {
    ScriptError(600, "Attempt to assign non-string value to string parameter `%s'.", name);
    return;
  }
  // Needed for a subscripted store, which changes one character of the present text.
  ReadParameter(entry);
  if (subscripted)
    SetCharacter(&entry->texts[1], n, value->value.text, kTextRoom);
  else
    std::snprintf(entry->texts[1], kTextRoom + 1, "%s", value->value.text);
  entry->typeCode = kChanged;
  std::string line = std::string(name) + " = \"";
  for (const char* c = entry->texts[1]; *c; ++c) {
    // Quotes inside the text are escaped so that the logged line still shows where the value ends.
    if (*c == '"') line += '\\';
    line += *c;
  }
  DebugOver(4, "%s\"\n", line.c_str());
  FlushParameters();
}

// Frees the lines but keeps the pointer array with a null in front, so that callers can resize it,
// or free it when they bring another.
void FreeLines(VORNStringList* list) {
  for (int i = 0; i < list->count; ++i) std::free(list->texts[i]);
  list->count = 0;
  list->texts[0] = nullptr;
}

// A subscript replaces or appends one line. Without one the whole list is replaced: by a single
// line, by taking over a temporary list, or by copying a list that belongs to another variable.
void AssignStringList(VORNVariable* entry, const char* name, int64_t n, bool subscripted, VORNNode* value) {
  const bool isString = CoerceBufferToString(value) != 0;
  VORNStringList* list = entry->list;
  if (subscripted) {
    if (!isString) {
      ScriptError(600, "Type mismatch in assignment to MString `%s'.", name);
      return;
    }
    // Growth is one line at a time, which keeps the list without holes.
    if (n > list->count + 1) {
      ScriptError(605, "Subscript (%ld) more than 1 larger than multi-line array `%s'.", static_cast<long>(n), name);
      return;
    }
    // Appends an empty line first, so the replacement below serves both cases. With two lines and
    // n = 3 the array grows to four pointers: three lines and the closing null.
    if (n == list->count + 1) {
      list->texts =
          static_cast<char**>(std::realloc(list->texts, (static_cast<size_t>(list->count) + 2) * sizeof(char*)));
      list->texts[list->count++] = strdup("");
      list->texts[list->count] = nullptr;
    }
    std::free(list->texts[n - 1]);
    list->texts[n - 1] = strdup(value->value.text);
    return;
  }
  if (!isString && !(value && (value->kind == VORN_STRINGLIST || value->kind == VORN_STRINGLIST_REF))) {
    ScriptError(600, "Type mismatch in assignment to MString `%s'.", name);
    return;
  }
  // Assigning a variable to itself must stop here, since the next step frees the very lines that
  // would be copied.
  if (value->kind == VORN_STRINGLIST_REF && value->value.list == list) return;
  FreeLines(list);
  if (isString) {
    list->texts = static_cast<char**>(std::realloc(list->texts, 2 * sizeof(char*)));
    list->texts[0] = strdup(value->value.text);
    list->texts[1] = nullptr;
    list->count = 1;
    return;
  }
  VORNStringList* from = value->value.list;
  if (value->kind == VORN_STRINGLIST) {
    // The variable takes the lines over; the value refers to them now.
    char** empty = list->texts;
    list->texts = from->texts;
    list->count = from->count;
    // FreeLines has already released the lines, so the bare array is all that is left to free.
    std::free(empty);
    std::free(from);
    // The node must give up ownership along with the lines; left as it was, freeing it would
    // release the list the variable now holds.
    value->kind = VORN_STRINGLIST_REF;
    value->value.list = list;
    return;
  }
  // One more pointer than lines, for the closing null.
  list->texts = static_cast<char**>(std::realloc(list->texts, (static_cast<size_t>(from->count) + 1) * sizeof(char*)));
  for (int i = 0; i < from->count; ++i) list->texts[i] = strdup(from->texts[i]);
  list->count = from->count;
  list->texts[list->count] = nullptr;
}

void AssignPointer(VORNVariable* entry, const char* name, VORNNode* value) {
  // The number 0 is the null pointer; other numbers fall through to the error at the end.
  if (IsNumber(value) && NumberOf(value) == 0) {
    entry->address = nullptr;
    entry->count = 0;
    return;
  }
  // How many pointer levels lie above the base type.
  const int levels = (entry->typeCode & ~VORN_TYPE_MASK) / VORN_PTR_LEVEL;
  // A value of characters is left to the text copy below, which fills the target instead of aiming
  // the pointer elsewhere.
  if (value && (value->kind == VORN_POINTER || value->kind == VORN_BUFFER) && value->code != VORN_TYPE_CHAR) {
    // A pointer level counts one address of this platform.
    auto size = [](int typeCode) { return VORNElementSize(typeCode); };
    const int64_t bytes = static_cast<int64_t>(value->value.pointer.count) * size(value->code);
    const int64_t element = levels > 1 ? static_cast<int64_t>(sizeof(void*)) : size(entry->typeCode & VORN_TYPE_MASK);
    entry->address = value->value.pointer.address;
    // The reach is carried over in bytes and counted again in the variable's own elements: ten
    // elements of 8 bytes seen as elements of 4 give 20. An unknown size counts as one byte, which
    // avoids dividing by zero.
    entry->count = bytes / (element > 0 ? element : 1);
    // The variable now holds the address, so the value stops being its owner.
    if (value->kind == VORN_BUFFER) value->kind = VORN_POINTER;
    return;
  }
  if ((entry->typeCode & VORN_TYPE_MASK) == VORN_TYPE_CHAR && levels <= 1 && CoerceBufferToString(value) &&
      entry->address) {
    const size_t room = entry->count > 0 ? static_cast<size_t>(entry->count) : 0;
    // Copies into the memory pointed to; strncpy stops at the room given and fills what the text
    // leaves over with zeros.
    std::strncpy(static_cast<char*>(entry->address), value->value.text, room);
    return;
  }
  ScriptError(600, "Illegal value assigned to %s, a pointer to %s\n", name, NameOf(entry->typeCode & VORN_TYPE_MASK));
}

// A store into a typed array of a basic type: true when the type is one
// (an error reported counts as done).
bool StoreBasicElement(VORNVariable* entry, int64_t n, VORNNode* value, const char* name) {
  const int type = entry->typeCode;
  // Pointer types are not handled here; false sends the caller on to VORNStoreElement.
  if (type & ~VORN_TYPE_MASK) return false;
  if (type != VT_BYTE && type != VT_CHAR && type != VT_INTEGER && type != VT_INT && type != VT_FLOAT &&
      type != VT_DOUBLE && type != VT_INT16S && type != VT_INT16U)
    return false;
  // This also stops a null pointer, whose count AssignPointer sets to 0, before its address is
  // used.
  if (n < 1 || n > entry->count) {
    ScriptError(605, "Subscript (%ld) outside the %ld elements of `%s'.", static_cast<long>(n),
                static_cast<long>(entry->count), name);
    return true;
  }
  // A text stored into one character leaves its first character, or 0 when there is no text.
  if (type == VT_CHAR && value && value->kind == VORN_STRING) {
    static_cast<char*>(entry->address)[n - 1] = value->value.text ? value->value.text[0] : 0;
    return true;
  }
  if (!IsNumber(value)) {
    ScriptError(600, "Attempt to assign non-numeric value to numeric variable `%s'.", name);
    return true;
  }
  const double x = NumberOf(value);
  const int64_t i = n - 1;
  switch (type) {
    case VT_BYTE:
    case VT_CHAR:
      // Going through a 64-bit integer makes larger or negative values wrap: 300 is stored as 44
      // and -1 as 255.
      static_cast<uint8_t*>(entry->address)[i] = static_cast<uint8_t>(static_cast<int64_t>(x));
      break;
    case VT_INTEGER:
    case VT_INT:
      static_cast<int32_t*>(entry->address)[i] = static_cast<int32_t>(static_cast<int64_t>(x));
      break;
    case VT_FLOAT:
      static_cast<float*>(entry->address)[i] = static_cast<float>(x);
      break;
    case VT_INT16S:
      static_cast<int16_t*>(entry->address)[i] = static_cast<int16_t>(static_cast<int64_t>(x));
      break;
    case VT_INT16U:
      static_cast<uint16_t*>(entry->address)[i] = static_cast<uint16_t>(static_cast<int64_t>(x));
      break;
    // VT_DOUBLE is the one type of the test above that still gets here.
    default:
      static_cast<double*>(entry->address)[i] = x;
  }
  return true;
}

}  // namespace

// Looks the parameter up among the cached entries, or builds an entry from the parameter file's
// declaration on first use, then makes sure its value has been read. Null means that no such
// parameter exists or that its value can't be read.
VORNNode* FindParameter(int id) {
  VORNNode* found = FindInList(17, id);
  if (!found) {
    const char* name = SymbolIdName(id);
    if (!name) return nullptr;
    char description[33] = {}, defaultText[13] = {};
    float exempt = 0, lower = 0, upper = 0;
    // Stays '*' when the call is cut short, which the test below treats like an unknown name.
    char kind = '*';
    Quietly([&] { kind = IMPGetDefault(name, description, defaultText, &exempt, &lower, &upper); });
    if (kind == '*') return nullptr;
    auto* entry = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
    entry->head.code = id;
    entry->typeCode = kUnread;
    if (kind == 'N') {
      entry->head.kind = 517;
      auto* numeric = static_cast<NumericParameter*>(std::calloc(1, sizeof(NumericParameter)));
      numeric->exempt = exempt;
      numeric->lower = lower;
      numeric->upper = upper;
      std::snprintf(numeric->description, sizeof numeric->description, "%s", description);
      numeric->standard = std::atof(defaultText);
      entry->buffer = numeric;
    } else if (kind == 'C') {
      // The three texts are the description, the current value and the default, in that order.
      entry->head.kind = 518;
      entry->texts[0] = strdup(description);
      entry->texts[1] = static_cast<char*>(std::calloc(kTextRoom + 1, 1));
      entry->texts[2] = strdup(defaultText);
    } else {
      // The entry is not in the list yet and owns nothing so far, so freeing it alone is enough.
      std::free(entry);
      ScriptError(604, "Unknown parameter type in FindParameter().");
      return nullptr;
    }
    AddToList(17, &entry->head);
    found = &entry->head;
  }
  auto* entry = reinterpret_cast<VORNVariable*>(found);
  if (!ReadParameter(entry)) {
    ForgetSymbol(id);
    return nullptr;
  }
  return found;
}

const char* VORNParameterDescription(const VORNNode* entry) {
  auto* variable = reinterpret_cast<VORNVariable*>(const_cast<VORNNode*>(entry));
  if (entry->kind == 517) return Numeric(variable)->description;
  return entry->kind == 518 ? variable->texts[0] : nullptr;
}

// Returns 0 for entries that aren't numeric and leaves the three results untouched then.
int VORNParameterLimits(const VORNNode* entry, double* lower, double* upper, double* standard) {
  if (entry->kind != 517) return 0;
  const NumericParameter* numeric = Numeric(reinterpret_cast<VORNVariable*>(const_cast<VORNNode*>(entry)));
  *lower = numeric->lower;
  *upper = numeric->upper;
  *standard = numeric->standard;
  return 1;
}

// Writes out the entries that assignments marked kChanged and passes over the rest, so calling it
// when nothing changed costs just the walk.
void FlushParameters() {
  VORNListIterator walk;
  ListIteratorInit(&walk, 17);
  while (VORNNode* at = ListIteratorNext(&walk)) {
    auto* entry = reinterpret_cast<VORNVariable*>(at);
    if (entry->typeCode != kChanged) continue;
    const char* name = NameOf(at->code);
    if (at->kind == 517) {
      const NumericParameter* numeric = Numeric(entry);
      float values[kMaxValues];
      for (int i = 0; i < numeric->count; ++i) values[i] = static_cast<float>(numeric->values[i]);
      Quietly([&] { IMPPutReal(name, values, numeric->count); });
    } else {
      Quietly([&] { IMPPutChar(name, entry->texts[1]); });
    }
    // Until the next assignment, later flushes pass over this entry.
    entry->typeCode = kRead;
  }
}

void VORNOpenParameterFile() {
  // Once it opened, the runtime keeps it at hand; until then every RESET
  // tries again (the file may have been made since).
  static int opened = 0;
  if (opened) return;
  // Failure is assumed beforehand, so an open that is cut short leaves opened at 0 and is tried
  // again.
  int result = 1;
  Quietly([&] { result = IMPOpen(1); });
  opened = result == 0;
}

// Resets changed entries as well; nothing unwritten is lost because the assignments flush before
// they return.
void MarkParametersStale() {
  VORNListIterator walk;
  ListIteratorInit(&walk, 17);
  while (VORNNode* at = ListIteratorNext(&walk)) reinterpret_cast<VORNVariable*>(at)->typeCode = kUnread;
}

VORNNode* VORNParameterValue(VORNNode* found, VORNNode* node) {
  auto* entry = reinterpret_cast<VORNVariable*>(found);
  const char* name = NameOf(found->code);
  VORNNode* child = node->child;
  // The first child is the subscript, and a subfield name would follow it in the chain.
  VORNNode* member = child ? child->next : nullptr;
  if (member) {
    ScriptError(601,
                found->kind == 517
                    ? "Attempt to access subfield `%s' of of parameter `%s'.  Parameters\ncannot have subfield.\n"
                    : "Attempt to access subfield `%s' of of parameter `%s'.  Parameters\ncannot have subfields.\n",
                NameOf(member->code), name);
    // Errors still hand back a number node, so the caller has a value to go on with.
    return NewNumberValue(0);
  }
  // The entry may have been marked stale since it was looked up.
  ReadParameter(entry);
  int64_t n = 0;
  if (child) {
    VORNNode* index = EvaluateExpression(child);
    if (!IsNumber(index)) {
      FreeValueNode(index);
      VORNFatalError(600, "Type mismatch in intrinsic function arguments.");
      return NewNumberValue(0);
    }
    n = static_cast<int64_t>(NumberOf(index));
    FreeValueNode(index);
  }
  if (found->kind == 517) {
    const NumericParameter* numeric = Numeric(entry);
    if (child) return NewNumberValue(n >= 1 && n <= numeric->count ? numeric->values[n - 1] : 0);
    // A single value reads as a number, while any other count, including none, reads as a vector.
    if (numeric->count == 1) return NewNumberValue(numeric->values[0]);
    return NewVectorValue(numeric->count, numeric->values);
  }
  const char* text = entry->texts[1];
  if (!child) return NewStringValue(text);
  const size_t length = std::strlen(text);
  // A position outside the text gives an empty string; for "abc", n = 2 gives "b".
  const char one[2] = {n >= 1 && static_cast<size_t>(n) <= length ? text[n - 1] : '\0', 0};
  return NewStringValue(one);
}

// Finds what the target names, evaluates its subscript and then branches on the kind of entry.
// Type conversion and error messages are left to the branch, since each kind accepts different
// values.
void VORNAssign(VORNNode* target, VORNNode* value) {
  if (target && target->kind == VORN_KEYWORD && (target->code == '%' || target->code == VK_MVAR_REF)) {
    VORNWriteChannel(target, value);
    return;
  }
  if (!target || target->kind != VORN_IDENTIFIER) {
    ScriptError(602, "Illegal target of assignment.");
    return;
  }
  const char* name = NameOf(target->code);
  VORNNode* found = LookupName(target->code);
  if (!found) {
    ScriptError(602, "Assignment to undefined variable or parameter:%s.\n", name);
    return;
  }
  VORNNode* child = target->child;
  // An empty node holds the place of an absent subscript when a subfield follows.
  const bool subscripted = child && child->kind != VORN_EMPTY;
  VORNNode* member = child ? child->next : nullptr;
  int64_t n = 0;
  if (subscripted) {
    VORNNode* index = EvalExpressionProtected(child);
    if (!IsNumber(index)) {
      FreeValueNode(index);
      ScriptError(600, "Illegal subscript expression type.");
      return;
    }
    n = static_cast<int64_t>(NumberOf(index));
    FreeValueNode(index);
    // From here on n is at least 1 with a subscript and 0 without, which the branches rely on when
    // they index with n - 1.
    if (n < 1) {
      ScriptError(605, "Subscript value less than 1 (%ld).", static_cast<long>(n));
      return;
    }
  }
  auto* entry = reinterpret_cast<VORNVariable*>(found);
  switch (found->kind) {
    case 513:
      if (subscripted)
        ScriptError(607, "Numeric variable (%s) can not have subscript.", name);
      else if (IsNumber(value))
        entry->number = NumberOf(value);
      else
        ScriptError(600, "Attempt to assign non-numeric value to numeric variable `%s'.", name);
      return;
    case 514:
      if (!CoerceBufferToString(value)) {
        ScriptError(600, "Attempt to assign non-string value to string variable `%s'.", name);
      } else if (!subscripted) {
        std::free(entry->text);
        entry->text = strdup(value->value.text);
      } else {
        // The largest size_t as limit leaves the text's own length as the only bound.
        SetCharacter(&entry->text, n, value->value.text, static_cast<size_t>(-1));
      }
      // The text's length is no longer the one the appends kept.
      entry->address = nullptr;
      return;
    case 517:
      AssignNumericParameter(entry, name, n, subscripted, value);
      return;
    case 518:
      AssignStringParameter(entry, name, n, subscripted, value);
      return;
    case 519:
    case 520:
      AssignStringList(entry, name, n, subscripted, value);
      return;
    case 532:
      // The bare name of a pointer aims it elsewhere; with a subscript or subfield the store goes
      // through it, as for an array.
      if (!subscripted && !member) {
        AssignPointer(entry, name, value);
        return;
      }
      [[fallthrough]];
    case 531:
      // Without a subscript the store goes to the first element. False means that the type isn't a
      // basic one, and the general store below takes over.
      if (!member && StoreBasicElement(entry, subscripted ? n : 1, value, name)) return;
      if (found->kind == 532 && !entry->address) {
        ScriptError(608, "Attempt to assign through NULL data pointer.");
        return;
      }
      // A pointer that claims fewer than two elements may lie in a block known to be larger, so
      // the greater of its own count and the known reach bounds the subscript.
      VORNStoreElement(
          entry->typeCode, entry->address, member, n, value,
          found->kind == 532 && entry->count < 2
              ? std::max<int64_t>(entry->count, VORNKnownCount(entry->address, VORNElementSize(entry->typeCode)))
              : entry->count);
      return;
    case 533:
      if (subscripted || member) {
        ScriptError(602, "Illegal LValue in assignment.");
        return;
      }
      VORNAssignModelVariable(static_cast<float*>(entry->buffer), entry->count, value);
      return;
    case 534:
      ScriptError(602, "Illegal LValue in assignment.");
      return;
    default:
      ScriptError(602, "Illegal LValue in assignment.");
      return;
  }
}

// Appends in place while the block has room. With five characters present and a piece of three, 9
// bytes are needed: a block of 24 takes them as it is, and one of 8 grows to 16, the greater of 9
// and twice the room.
void VORNAppendToStringVariable(VORNVariable* variable, const char* piece) {
  // The length is kept in the count while the address still names the
  // text the last append left; any other store clears the address.
  const bool known = variable->text && variable->address == variable->text;
  const size_t length =
      known ? static_cast<size_t>(variable->count) : (variable->text ? std::strlen(variable->text) : 0);
  const size_t more = std::strlen(piece);
  const size_t needed = length + more + 1;
  // The allocator may have given more than was asked for, and that surplus is used before the text
  // is moved.
  const size_t room = variable->text ? malloc_usable_size(variable->text) : 0;
  if (needed > room) {
    // Doubling keeps a text built a piece at a time linear in its length.
    char* grown = static_cast<char*>(std::realloc(variable->text, std::max(needed, 2 * room)));
    // A failed realloc leaves the old block alone, so the variable keeps its former text.
    if (!grown) {
      ScriptError(605, "Unable to extend string variable to %zu characters.", needed - 1);
      return;
    }
    variable->text = grown;
  }
  // The extra byte copies the terminator along.
  std::memcpy(variable->text + length, piece, more + 1);
  variable->count = static_cast<int64_t>(length + more);
  // Set after the text is final: the equality of the two pointers is what tells the next append
  // that the count can be used as the length.
  variable->address = variable->text;
}

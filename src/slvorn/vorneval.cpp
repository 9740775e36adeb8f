// Expression evaluation: the value of a parse tree in the current context.
#include <fnmatch.h>
#include <strings.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// Computes the value of a parse tree as a new value node that the caller must free.
// EvaluateExpression picks the path by node kind; Identifier and Operator evaluate subscripts and
// operands by calling back into it. The operator helpers consume their operand values, either
// reusing the left node for the result or freeing both. Most failures raise a script error and
// still hand back the number 0, so callers have to look at the error state and not at the value. A
// variable's string list travels as a reference and is copied before it is changed.
VORNIntrinsicCaller gIntrinsicCaller = nullptr;

const char* NameOf(int id) {
  const char* name = SymbolIdName(id);
  return name ? name : "";
}

bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// Requires a number node: any kind other than VORN_NUMBER is read through its code, and null is
// not checked. Callers test IsNumber first.
double NumberOf(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
bool IsList(const VORNNode* v) { return v && (v->kind == VORN_STRINGLIST || v->kind == VORN_STRINGLIST_REF); }

// Returns null and raises no script error itself, unlike the other failure paths here, which give
// the number 0.
VORNNode* Unsupported(VORNNode* node) {
  DKPrintf("Currently unsupported expression:\n");
  DumpTree(node, 0);
  return nullptr;
}

// Consumes both operands; a unary operator passes null for b. The format leaves its parenthesis
// open, so op has to close it: "+)." yields "Expression type mismatch (+).".
VORNNode* Mismatch(VORNNode* a, VORNNode* b, const char* op) {
  FreeValueNode(a);
  FreeValueNode(b);
  ScriptError(600, "Expression type mismatch (%s", op);
  return NewNumberValue(0);
}

// The result takes the left operand's node when that is a number.
VORNNode* Number(VORNNode* a, VORNNode* b, double value) {
  // The value was computed before the call, so both operands may be freed or overwritten from here
  // on.
  FreeValueNode(b);
  // A node with siblings or children is not reused, since they would stay attached to the result.
  if (a && a->kind == VORN_NUMBER && !a->next && !a->child) {
    a->value.number = value;
    return a;
  }
  FreeValueNode(a);
  return NewNumberValue(value);
}

// Inserts a copy of the text at position (0-based) of the list.
void ListInsert(VORNStringList* list, int position, const char* text) {
  // Room for the new text and the closing null pointer. The move takes that null along: inserting
  // at 1 in a list of 3 shifts 3 entries, two texts and the null.
  list->texts = static_cast<char**>(std::realloc(list->texts, (static_cast<size_t>(list->count) + 2) * sizeof(char*)));
  std::memmove(list->texts + position + 1, list->texts + position,
               (static_cast<size_t>(list->count - position) + 1) * sizeof(char*));
  list->texts[position] = strdup(text ? text : "");
  ++list->count;
}

// A string-list value that is its own (a reference is copied first).
VORNNode* OwnList(VORNNode* value) {
  OwnStringList(value);
  value->kind = VORN_STRINGLIST;
  return value;
}

int64_t ElementSize(int typeCode) {
  // Bits outside the type mask mark a pointer type, whose elements are pointers whatever they
  // point to.
  if (typeCode & ~VORN_TYPE_MASK) return static_cast<int64_t>(sizeof(void*));
  switch (typeCode) {
    case VT_BYTE:
    case VT_CHAR:
      return 1;
    case VT_INT16S:
    case VT_INT16U:
      return 2;
    case VT_INTEGER:
    case VT_INT:
    case VT_FLOAT:
      return 4;
    case VT_DOUBLE:
      return 8;
    default: {
      const int64_t size = VORNTypeSize(typeCode);
      // A type of unknown size counts as one byte, so the result is at least 1 and can be used as
      // a stride.
      return size > 0 ? size : 1;
    }
  }
}

// Tries the operand pairs in a fixed order: numbers, strings, list with string, two lists, pointer
// with number. Buffers are turned into strings where possible before the pointer case is reached.
// Both operands are consumed on every path.
VORNNode* Plus(VORNNode* a, VORNNode* b) {
  if (IsNumber(a) && IsNumber(b)) return Number(a, b, NumberOf(a) + NumberOf(b));
  // Both conversions run even when the first fails, because the mixed list cases below need each
  // answer by itself.
  const bool sa = CoerceBufferToString(a), sb = CoerceBufferToString(b);
  if (sa && sb) {
    const size_t la = std::strlen(a->value.text), lb = std::strlen(b->value.text);
    char* joined = static_cast<char*>(std::malloc(la + lb + 1));
    std::memcpy(joined, a->value.text, la);
    // Copies the terminator too: "ab" + "cde" allocates 6 bytes and this second copy takes 4.
    std::memcpy(joined + la, b->value.text, lb + 1);
    std::free(a->value.text);
    a->value.text = joined;
    FreeValueNode(b);
    return a;
  }
  if (IsList(a) && sb) {
    OwnList(a);
    ListInsert(a->value.list, a->value.list->count, b->value.text);
    // The node's code mirrors the list's count and has to be renewed after each insertion.
    a->code = a->value.list->count;
    FreeValueNode(b);
    return a;
  }
  if (sa && IsList(b)) {
    OwnList(b);
    ListInsert(b->value.list, 0, a->value.text);
    b->code = b->value.list->count;
    FreeValueNode(a);
    return b;
  }
  if (IsList(a) && IsList(b)) {
    // Copying a reference first keeps the two lists apart when both operands name the same
    // variable; otherwise the loop would append to the list it is reading.
    OwnList(a);
    VORNStringList* right = b->value.list;
    for (int i = 0; i < right->count; ++i) ListInsert(a->value.list, a->value.list->count, right->texts[i]);
    if (b->kind == VORN_STRINGLIST_REF) {
      // The right operand is a variable's list: it is emptied.
      for (int i = 0; i < right->count; ++i) std::free(right->texts[i]);
      right->count = 0;
      right->texts[0] = nullptr;
    }
    a->code = a->value.list->count;
    FreeValueNode(b);
    return a;
  }
  if (a && a->kind == VORN_POINTER && IsNumber(b)) {
    const double n = NumberOf(b);
    // A step past the elements pointed to, or backwards, would leave a
    // count that later bounds checks trust.
    if (n < 0 || n > static_cast<double>(a->value.pointer.count)) {
      ScriptError(605, "Pointer offset (%g) outside the %ld elements pointed to.", n,
                  static_cast<long>(a->value.pointer.count));
      return Number(a, b, 0);
    }
    const int64_t steps = static_cast<int64_t>(n);
    // The step is counted in elements: a VT_FLOAT pointer with count 10, plus 3, moves 12 bytes
    // and keeps count 7. A step equal to the count is allowed and leaves count 0.
    a->value.pointer.address = static_cast<char*>(a->value.pointer.address) + steps * ElementSize(a->code);
    a->value.pointer.count -= steps;
    FreeValueNode(b);
    return a;
  }
  // State 611 is what STOP raises; the operands are dropped without reporting a mismatch on top of
  // it.
  if (VORNGetErrorState() == 611) {
    FreeValueNode(a);
    FreeValueNode(b);
    return NewNumberValue(0);
  }
  return Mismatch(a, b, "+).");
}

// A leading '!' inverts the match, and case is ignored: "Abc" against "!a*" gives false, because
// "a*" hits. Without the pathname flag, '*' matches slashes as well.
bool Matches(const char* text, const char* pattern) {
  bool negate = false;
  if (*pattern == '!') {
    negate = true;
    ++pattern;
  }
  const bool hit = fnmatch(pattern, text, FNM_CASEFOLD) == 0;
  return hit != negate;
}

bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }

// '=' and 349: -1 for operands that cannot be compared.
int Equal(VORNNode* a, VORNNode* b) {
  if (IsNumber(a) && IsNumber(b)) return NumberOf(a) == NumberOf(b);
  if (IsPointer(a) && IsPointer(b)) return a->value.pointer.address == b->value.pointer.address;
  if (IsPointer(a) && IsNumber(b) && NumberOf(b) == 0) return a->value.pointer.address == nullptr;
  if (CoerceBufferToString(a) && CoerceBufferToString(b)) return VORNTextEquals(a->value.text, b->value.text);
  return -1;
}

bool IsWindow(const VORNNode* node) {
  return node && node->kind == VORN_KEYWORD && (node->code == '[' || node->code == '(');
}

// A data file that a pixel read opened by its name, closed once read.
struct NamedFile {
  FILE* file = nullptr;
  // The close runs under a trap, so that an error raised in it ends here instead of passing out of
  // the destructor. Files that the script itself opened are not stored here and stay open.
  ~NamedFile() {
    if (!file) return;
    IMPFatalScope nonFatal;
    IMPTrapCallHere([this] { GDBClose(file); });
  }
};

// The file of a channel expression: the open script file it names, else a
// data file of that name opened for this read, else the default database.
FILE* PixelFile(VORNNode* specifier, NamedFile* named) {
  if (!specifier) {
    // The default database is looked up like a number written in the script, through a temporary
    // node on the stack that must not be freed.
    VORNNode number = {};
    number.kind = VORN_NUMBER;
    number.value.number = VORNDefaultDatabase();
    return number.value.number > 0 ? EvalFileSpecifier(&number, 0) : nullptr;
  }
  VORNNode* value = EvaluateExpression(specifier);
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return nullptr;
  }
  CoerceBufferToString(value);
  FILE* file = EvalFileSpecifier(value, 0);
  if (!file && value->kind == VORN_STRING && value->value.text && *value->value.text) {
    IMPFatalScope nonFatal;
    const char* path = value->value.text;
    IMPTrapCallHere([&] { named->file = GDBOpen(path, "r"); });
    // A failed open is told to the caller by a null file alone, so the library's error is cleared
    // here.
    IMPSetErrno(0);
    file = named->file;
  }
  // The path points into this value, so it may be freed only after the open.
  FreeValueNode(value);
  return file;
}

// A channel expression outside a model reads the one pixel at its 1-based
// [column, row] as a number.
VORNNode* ReadPixel(VORNNode* node) {
  VORNNode* window = nullptr;
  VORNNode* operands[2] = {};
  int count = 0;
  for (VORNNode* c = node->child; c; c = c->next) {
    // Only the last child can be the window; a bracket node further forward counts as an operand.
    if (IsWindow(c) && !c->next)
      window = c;
    else if (count < 2)
      operands[count++] = c;
  }
  if (!window || count == 0) {
    ScriptError(607, "Attempt to use modelling expression outside modelling mode.");
    return NewNumberValue(0);
  }
  // With two operands the first names the file and the second the channel; a single operand is the
  // channel, read from the default database.
  VORNNode* specifier = count == 2 ? operands[0] : nullptr;
  VORNNode* channelExpression = count == 2 ? operands[1] : operands[0];
  NamedFile named;
  FILE* file = PixelFile(specifier, &named);
  // Checked before the null file, so that an error in the file expression is not followed by a
  // second report.
  if (VORNGetErrorState()) return NewNumberValue(0);
  if (!file) {
    ScriptError(609, "Bad file in channel expression");
    return NewNumberValue(0);
  }
  const int64_t channel = EvalInteger(channelExpression);
  const int64_t column = VORNGetErrorState() ? 0 : EvalInteger(window->child);
  // Each step is skipped once an earlier one failed. A missing row evaluates as a null expression,
  // which yields 1, so a window holding just a column reads the first row.
  const int64_t row = VORNGetErrorState() ? 0 : EvalInteger(window->child ? window->child->next : nullptr);
  if (VORNGetErrorState()) return NewNumberValue(0);
  int pixels = 0, lines = 0, channels = 0;
  {
    IMPFatalScope nonFatal;
    // A failed size query leaves no channels, which makes the range check below reject every
    // channel number.
    if (!GDBSizeInfo(file, &pixels, &lines, &channels)) channels = 0;
  }
  if (channel < 1 || channel > channels) {
    ScriptError(608, "Channel does not exist");
    return NewNumberValue(0);
  }
  if (column < 1 || column > pixels || row < 1 || row > lines) {
    ScriptError(605, "Pixel (%lld, %lld) lies outside the image of %d by %d pixels.", static_cast<long long>(column),
                static_cast<long long>(row), pixels, lines);
    return NewNumberValue(0);
  }
  float pixel = 0;
  const int which = static_cast<int>(channel);
  IMPFatalScope nonFatal;
  const int read = IMPTrapCallHere([&] {
    // Script positions start at 1 and the library's at 0, so [1, 1] reads offset (0, 0). A 1 by 1
    // window goes into a single float.
    GDBRealChanIO(file, 0, static_cast<int>(column - 1), static_cast<int>(row - 1), 1, 1, &pixel, 1, 1, 1, &which);
  });
  // The call can return normally and still leave an error number, so both are tested before the
  // pixel is used.
  if (!read || IMPErrno() != 0) {
    const char* text = IMPErrString();
    IMPSetErrno(0);
    ScriptError(609, "%s", text && *text ? text : "Bad file in channel expression");
    return NewNumberValue(0);
  }
  return NewNumberValue(pixel);
}

// Works in three stages. Operators that must control their own operands (channels, model
// variables, vectors, logic) return from the first switch. For the rest both sides are evaluated,
// left first; model values then go to the tile operations, and plain values to the second switch.
VORNNode* Operator(VORNNode* node) {
  VORNNode* left = node->child;
  VORNNode* right = left ? left->next : nullptr;
  const int code = node->code;
  switch (code) {
    case '%':
      return VORNModelActive() ? VORNReadChannel(node) : ReadPixel(node);
    case VK_MVAR_REF:
      if (VORNModelActive()) return VORNReadChannel(node);
      ScriptError(607, "Attempt to use channel expression outside model");
      return NewNumberValue(0);
    case '@':
      return VORNModelVariable(node);
    case ',': {
      int count = 0;
      for (VORNNode* c = left; c; c = c->next) ++count;
      VORNNode* vector = NewVectorValue(count, nullptr);
      int i = 0;
      for (VORNNode* c = left; c; c = c->next, ++i) {
        VORNNode* value = EvaluateExpression(c);
        if (!IsNumber(value)) {
          FreeValueNode(value);
          // The vector is only partly filled at this point and is dropped whole.
          FreeValueNode(vector);
          ScriptError(600, "Illegal type in vector expression");
          return NewNumberValue(0);
        }
        vector->value.vector[i] = NumberOf(value);
        FreeValueNode(value);
      }
      return vector;
    }
    case '!': {
      VORNNode* a = EvaluateExpression(left);
      if (VORNIsModelValue(a)) return EvalModelLogOperation('!', a, nullptr);
      if (!IsNumber(a)) return Mismatch(a, nullptr, "!)");
      return Number(a, nullptr, NumberOf(a) == 0);
    }
    case '&': {
      VORNNode* a = EvaluateExpression(left);
      if (VORNIsModelValue(a)) return EvalModelLogOperation('&', a, EvaluateExpression(right));
      // A zero on the left settles the result, so the right side is not evaluated and its side
      // effects do not happen. Model values were taken out above, since there both sides are
      // needed.
      if (IsNumber(a) && NumberOf(a) == 0) return a;
      VORNNode* b = EvaluateExpression(right);
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch(a, b, "&).");
      if (NumberOf(b) == 0) return Number(a, b, 0);
      FreeValueNode(b);
      // The result is the left operand itself, not 1: 5 & 3 gives 5.
      return a;
    }
    case '|': {
      VORNNode* a = EvaluateExpression(left);
      if (VORNIsModelValue(a)) return EvalModelLogOperation('|', a, EvaluateExpression(right));
      // A left operand other than zero is returned as it is, without evaluating the right: 3 | x
      // gives 3. If the right side decides, the result is 0 or 1, so 0 | 7 gives 1.
      if (IsNumber(a) && NumberOf(a) != 0) return a;
      VORNNode* b = EvaluateExpression(right);
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch(a, b, "|).");
      return Number(a, b, NumberOf(b) != 0);
    }
    default:
      break;
  }
  VORNNode* a = EvaluateExpression(left);
  VORNNode* b = EvaluateExpression(right);
  if (VORNIsModelValue(a) || VORNIsModelValue(b)) {
    // A pixel operand makes the operator work on whole tiles.
    if (code == '+' || code == '-' || code == '*' || code == '/' || code == '^') return EvalModelOperation(code, a, b);
    if (code != VK_MATCH) return EvalModelLogOperation(code, a, b);
  }
  switch (code) {
    case '+':
      return Plus(a, b);
    case '-':
      if (IsNumber(a) && IsNumber(b)) return Number(a, b, NumberOf(a) - NumberOf(b));
      return Mismatch(a, b, "-).");
    case '*':
      if (IsNumber(a) && IsNumber(b)) return Number(a, b, NumberOf(a) * NumberOf(b));
      return Mismatch(a, b, "*).");
    case '/':
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch(a, b, "/).");
      if (NumberOf(b) == 0) {
        ScriptError(608, "Divide by zero.");
        return Number(a, b, 0);
      }
      return Number(a, b, NumberOf(a) / NumberOf(b));
    case '^': {
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch(a, b, "^).");
      const double x = NumberOf(a), y = NumberOf(b);
      // A negative base has a real power only for a whole exponent: (-2)^3 gives -8, while
      // (-8)^0.5 is refused here before pow could return NaN.
      if (x < 0 && y != std::floor(y)) {
        ScriptError(613, "Operator ^: result of (%f)^(%f) is NaN (No-a-Number).", x, y);
        return Number(a, b, 0);
      }
      return Number(a, b, std::pow(x, y));
    }
    case '=':
    case VK_NE: {
      const int equal = Equal(a, b);
      if (equal < 0) return Mismatch(a, b, code == '=' ? "=)." : "!=).");
      return Number(a, b, code == '=' ? equal : !equal);
    }
    case '<':
    case '>':
    case VK_LE:
    case VK_GE: {
      static const char* const kTexts[] = {"<).", ">).", "<=).", ">=)."};
      const int which = code == '<' ? 0 : code == '>' ? 1 : code == VK_LE ? 2 : 3;
      if (!IsNumber(a) || !IsNumber(b)) return Mismatch(a, b, kTexts[which]);
      const double x = NumberOf(a), y = NumberOf(b);
      const bool result = which == 0 ? x < y : which == 1 ? x > y : which == 2 ? x <= y : x >= y;
      return Number(a, b, result);
    }
    case VK_MATCH:
      if (!CoerceBufferToString(a) || !CoerceBufferToString(b)) return Mismatch(a, b, "~=).");
      return Number(a, b, Matches(a->value.text, b->value.text));
    default:
      FreeValueNode(a);
      FreeValueNode(b);
      return Unsupported(node);
  }
}

// The subscript of an identifier as an integer; a value that is no number
// is a broken argument.
// A subscript's value as a number; consumes it.
int64_t SubscriptOf(VORNNode* value) {
  if (!IsNumber(value)) {
    FreeValueNode(value);
    VORNFatalError(600, "Type mismatch in intrinsic function arguments.");
    return 0;
  }
  const double n = NumberOf(value);
  FreeValueNode(value);
  // The fraction is cut off, not rounded: 2.9 selects element 2.
  return static_cast<int64_t>(n);
}

int64_t Subscript(VORNNode* expression) { return SubscriptOf(EvaluateExpression(expression)); }

// Gives the n-th character, counted from 1, as a string. Positions outside the text give an empty
// string and no error: for "abc", 2 gives "b" and 4 gives "".
VORNNode* Character(const char* text, int64_t n) {
  const size_t length = text ? std::strlen(text) : 0;
  char one[2] = {0, 0};
  if (n >= 1 && static_cast<size_t>(n) <= length) one[0] = text[n - 1];
  return NewStringValue(one);
}

// The argument chain of a call: the subscript child without the member
// chain that follows it.
VORNNode* CallFunction(VORNNode* node, VORNNode* entry) {
  VORNNode* arguments = node->child;
  VORNNode* member = arguments ? arguments->next : nullptr;
  // The member chain hangs on the subscript child as its sibling and would be taken for further
  // arguments. It is cut off for the call and put back afterwards, because the same tree is
  // evaluated again on the next pass.
  if (arguments) arguments->next = nullptr;
  VORNNode* result = nullptr;
  if (entry->kind == 515) {
    result = gIntrinsicCaller ? gIntrinsicCaller(entry, arguments) : nullptr;
    if (!result) {
      ScriptError(601, "Use of intrinsic without return value in expression");
      result = NewNumberValue(0);
    }
  } else {
    result = CallUFunction(entry, arguments);
    // InvokeUFunction returns a blank node for a procedure that set no return value; inside an
    // expression that is an error.
    if (result && result->kind == VORN_EMPTY) {
      FreeValueNode(result);
      result = nullptr;
    }
    if (!result) {
      // An error raised within the procedure is kept rather than covered by this message.
      if (!VORNGetErrorState())
        ScriptError(601, "Use of user function without return value (%s) in expression.", NameOf(entry->code));
      result = NewNumberValue(0);
    }
  }
  if (arguments) arguments->next = member;
  if (member)
    ScriptError(607, "Directly referencing fields or methods of a functions return value is currently unsupported.");
  return result;
}

// A pointer variable that knows no more than one element may reach as far
// as our own allocation it points into goes.
int64_t StorageCount(const VORNVariable* variable) {
  if (variable->head.kind != 532 || variable->count > 1) return variable->count;
  const int64_t known = VORNKnownCount(variable->address, ElementSize(variable->typeCode));
  // The larger count wins: a pointer with count 1 into an allocation known to hold 10 elements may
  // be subscripted up to 10.
  return known > variable->count ? known : variable->count;
}

// Reads the named entry according to its kind. The node's first child is the subscript or argument
// list, and that child's sibling is the member chain; strings and string lists reject members,
// while typed storage passes them on to the loader.
VORNNode* Identifier(VORNNode* node) {
  VORNNode* entry = LookupName(node->code);
  if (!entry) {
    ScriptError(601, "Undefined identifier `%s' in expression.", NameOf(node->code));
    return NewNumberValue(0);
  }
  auto* variable = reinterpret_cast<VORNVariable*>(entry);
  VORNNode* child = node->child;
  VORNNode* member = child ? child->next : nullptr;
  // Names are looked up only for messages: evaluation in loops must not
  // pay for them.
  auto name = [node] { return NameOf(node->code); };
  switch (entry->kind) {
    case 513:
      return NewNumberValue(variable->number);
    case 514:
      if (member) {
        ScriptError(601, "Attempt to access subfield `%s' of of string `%s'.  Strings\ncannot have subfields.\n",
                    NameOf(member->code), name());
        return NewNumberValue(0);
      }
      if (!child) return NewStringValue(variable->text);
      return Character(variable->text, Subscript(child));
    case 515:
    case 516:
      return CallFunction(node, entry);
    case 517:
    case 518:
      return VORNParameterValue(entry, node);
    case 519:
    case 520: {
      if (member) {
        ScriptError(601, "Attempt to access subfield `%s' of of MString `%s'.  MStrings\ncannot have subfields.\n",
                    NameOf(member->code), name());
        return NewNumberValue(0);
      }
      VORNStringList* list = variable->list;
      if (!child) {
        // The reference shares the variable's list, so code that wants to change the list must
        // make it its own first.
        VORNNode* ref = NewNode(VORN_STRINGLIST_REF, list ? list->count : 0);
        ref->value.list = list;
        return ref;
      }
      const int64_t n = Subscript(child);
      if (VORNGetErrorState()) return NewNumberValue(0);
      if (!list || n < 1 || n > list->count) {
        ScriptError(605, "MString subscript out of range: %s[%ld].", name(), static_cast<long>(n));
        return NewStringValue("");
      }
      return NewStringValue(list->texts[n - 1]);
    }
    case 531:
    case 532: {
      // Without a subscript, kind 532 yields the pointer itself, whereas kind 531 goes on and
      // loads what is stored.
      if (!child && entry->kind == 532)
        return NewPointerValue(variable->typeCode, static_cast<int>(variable->count), variable->address);
      // Stays 0 when no subscript was written, or an empty node holds its place before a member.
      // Written subscripts start at 1, so 0 cannot be confused with one.
      int64_t n = 0;
      if (child && child->kind != VORN_EMPTY) {
        // A model value as the subscript reads the array pixel by pixel.
        VORNNode* index = EvaluateExpression(child);
        if (VORNIsModelValue(index)) {
          if (member) {
            FreeValueNode(index);
            ScriptError(607, "Use of non-terminal modelling subscript.");
            return NewNumberValue(0);
          }
          return VORNLoadModelElement(variable->typeCode, variable->address, StorageCount(variable), index);
        }
        n = SubscriptOf(index);
        if (VORNGetErrorState()) return NewNumberValue(0);
        if (n < 1) {
          ScriptError(605, "Subscript value less than 1.");
          return NewNumberValue(0);
        }
      }
      if (entry->kind == 532 && !variable->address && member) {
        ScriptError(608, "Attempt to reference field %s from structure of type %s\nthrough a NULL PTR.\n",
                    NameOf(member->code), NameOf(variable->typeCode));
        return NewNumberValue(0);
      }
      return VORNLoadElement(variable->typeCode, variable->address, member, n, StorageCount(variable));
    }
    case 533:
    case 534: {
      VORNNode* ref = NewNode(VORN_CHANNEL_REF, variable->typeCode);
      ref->value.pointer.count = variable->count;
      ref->value.pointer.address = variable->address;
      return ref;
    }
    default:
      ScriptError(608, "Unrecognised variable type");
      return NewNumberValue(0);
  }
}

}  // namespace

// Returns the former caller so that it can be put back. While none is set, an intrinsic in an
// expression is reported as having no return value.
VORNIntrinsicCaller VORNSetIntrinsicCaller(VORNIntrinsicCaller caller) {
  VORNIntrinsicCaller former = gIntrinsicCaller;
  gIntrinsicCaller = caller;
  return former;
}

// Compares without regard to case or trailing white space and returns 1 for equal, unlike strcmp:
// "Yes  " equals "YES", but "a b" differs from "ab". Null counts as empty text.
int VORNTextEquals(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  while (*a && *b) {
    if (std::toupper(static_cast<unsigned char>(*a)) != std::toupper(static_cast<unsigned char>(*b))) return 0;
    ++a;
    ++b;
  }
  // At least one text has ended here, so rest is what remains of the longer one.
  for (const char* rest = *a ? a : b; *rest; ++rest)
    if (!std::isspace(static_cast<unsigned char>(*rest))) return 0;
  return 1;
}

VORNNode* EvaluateExpression(VORNNode* node) {
  // A missing or empty expression counts as 1, not 0; EvalInteger inherits this for omitted
  // arguments.
  if (!node) return NewNumberValue(1);
  switch (node->kind) {
    case VORN_EMPTY:
      return NewNumberValue(1);
    case VORN_INTEGER:
      return NewNumberValue(node->code);
    case VORN_NUMBER:
      return NewNumberValue(node->value.number);
    case VORN_STRING:
      return NewStringValue(node->value.text);
    case VORN_STRINGLIST_REF:
      DebugOver(2, "N_MLINE_REF found in EvaluateExpression!\n");
      [[fallthrough]];
    case VORN_STRINGLIST: {
      // The tree node keeps the list, so the result is valid no longer than that node.
      VORNNode* ref = NewNode(VORN_STRINGLIST_REF, node->code);
      ref->value.list = node->value.list;
      return ref;
    }
    case VORN_POINTER:
      return NewPointerValue(node->code, static_cast<int>(node->value.pointer.count), node->value.pointer.address);
    case VORN_IDENTIFIER:
      return Identifier(node);
    case VORN_KEYWORD:
      return Operator(node);
    default:
      return Unsupported(node);
  }
}

int64_t VORNElementSize(int typeCode) { return ElementSize(typeCode); }

VORNNode* EvalExpressionProtected(VORNNode* node) {
  // Inside a running procedure its ring catches what goes wrong.
  if (VORNRunDepth() > 0) return EvaluateExpression(node);
  VORNNode* value = nullptr;
  IMPFatalScope nonFatal;
  if (!IMPTrapCallBody([&] { value = EvaluateExpression(node); })) {
    // The value is gone, the error is not.
    const char* text = IMPErrString();
    // The message is read before the error number is cleared on the next line. Callers get null
    // with the error state set, and must be ready for both.
    ScriptError(604, "%s", text && *text ? text : "unknown error");
    IMPSetErrno(0);
    return nullptr;
  }
  return value;
}

// Constants are answered directly, without allocating a value or looking at the error state.
// Anything else is evaluated and gives 0 if an error is set, even one from before the call.
// Fractions are cut off: 3.7 gives 3.
int64_t EvalInteger(VORNNode* node) {
  if (node && node->kind == VORN_NUMBER) return static_cast<int64_t>(node->value.number);
  if (node && node->kind == VORN_INTEGER) return node->code;
  VORNNode* value = EvalExpressionProtected(node);
  int64_t result = 0;
  if (VORNGetErrorState()) {
    result = 0;
  } else if (IsNumber(value)) {
    result = static_cast<int64_t>(NumberOf(value));
  } else {
    ScriptError(600, "Expecting integer value.");
  }
  FreeValueNode(value);
  return result;
}

// The core intrinsics of text and mathematics: dates and times, string
// functions and search, the mathematical family over numbers and numeric
// arrays, MIN and MAX, the random generator and the constants PI and e.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/low/imptime.h"
#include "base/low/random.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsymbols.h"

namespace {

// Null counts as no number here, so callers may test a node before they know it exists.
bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// The value sits in the double for VORN_NUMBER and in the code field for an integer. Other kinds
// would give their code as a value, so the node has to be non-null and already known to be
// numeric.
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
bool IsArray(const VORNNode* v) { return v && (v->kind == VORN_CHANNEL_REF || v->kind == VORN_CHANNEL_BUFFER); }
// A null node or null text becomes "", which lets callers read the first character or build a
// std::string without a test of their own. The kind isn't checked here.
const char* Text(const VORNNode* v) { return v && v->value.text ? v->value.text : ""; }

// A new channel buffer of count floats (zeroed), freed with its value.
VORNNode* NewArray(int64_t count) {
  VORNNode* a = NewNode(VORN_CHANNEL_BUFFER, VT_FLOAT);
  a->value.pointer.count = static_cast<intptr_t>(count);
  // A count of 0 or less still asks for one element, so the request never has size zero.
  a->value.pointer.address = std::calloc(static_cast<size_t>(count > 0 ? count : 1), sizeof(float));
  return a;
}
// The element type isn't checked: the address is taken to hold floats, as NewArray lays them out.
float* Floats(const VORNNode* v) { return static_cast<float*>(v->value.pointer.address); }

VORNNode* Secs(int, VORNNode**) {
  int h = 0, m = 0, s = 0;
  // The clock text is split at its colons, so "01:02:03" becomes 3600 + 120 + 3 = 3723. Parts that
  // can't be read stay 0.
  std::sscanf(IMPTime(nullptr, 0), "%d:%d:%d", &h, &m, &s);
  return NewNumberValue(h * 3600 + m * 60 + s);
}

VORNNode* Date(int argc, VORNNode** argv) {
  char buffer[20] = {};
  // Without an argument the date comes in format 1.
  IMPTime(buffer, argc > 0 ? static_cast<int>(Num(argv[0])) : 1);
  buffer[16] = 0;
  // After the cut to 16 characters, trailing blanks are dropped from the right. The loop ends at
  // index 1, so the first character stays even when it is blank.
  for (int i = 15; i >= 1 && buffer[i] == ' '; --i) buffer[i] = 0;
  return NewStringValue(buffer);
}

VORNNode* Time(int, VORNNode**) {
  char buffer[20] = {};
  IMPTime(buffer, 0);
  // Keeps the first eight characters, the length of an hh:mm:ss time.
  buffer[8] = 0;
  return NewStringValue(buffer);
}

VORNNode* Char(int, VORNNode** argv) {
  // Only the low byte of the whole part is used: 321 & 0xff is 65, the letter A. A code of 256
  // leaves a zero in front, which reads as an empty text.
  const char one[2] = {static_cast<char>(static_cast<int64_t>(Num(argv[0])) & 0xff), 0};
  return NewStringValue(one);
}

// The byte is taken as signed, so 0xE9 gives -23 and not 233. An empty text gives 0, the value of
// its terminator.
VORNNode* Ascii(int, VORNNode** argv) { return NewNumberValue(static_cast<signed char>(Text(argv[0])[0])); }

VORNNode* String(int, VORNNode** argv) {
  const double x = Num(argv[0]);
  // The fraction becomes a whole number of billionths, and every trailing zero stripped from it
  // saves one decimal. For 2.5 it is 500000000; eight zeros go, one decimal is left and the text
  // is "2.5". A whole number has fraction 0 and loses all nine decimals.
  int64_t f = static_cast<int64_t>((x - std::trunc(x)) * 1000000000.0 + 0.5);
  int decimals = 9;
  while (decimals > 0 && f % 10 == 0) {
    f /= 10;
    --decimals;
  }
  // The output has room for the largest double: 309 digits before the point, a sign, the point and
  // nine decimals come to 320 characters.
  char format[16], out[400];
  // The format is itself printed first, since the number of decimals is known only now; the
  // doubled percent sign leaves a single one in the result.
  std::snprintf(format, sizeof format, "%%.%dlf", decimals);
  std::snprintf(out, sizeof out, format, x);
  return NewStringValue(out);
}

// Conversion stops at the first character that can't belong to a number, and a text with no number
// in front gives 0.
VORNNode* Value(int, VORNNode** argv) { return NewNumberValue(std::atof(Text(argv[0]))); }

VORNNode* Cased(VORNNode* v, int (*change)(int)) {
  std::string s = Text(v);
  // The cast to unsigned char matters: toupper and tolower are undefined for negative values,
  // which bytes above 127 would be where char is signed. The change is made on a copy, so the
  // argument keeps its case.
  for (char& c : s) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return NewStringValue(s.c_str());
}
VORNNode* Upcase(int, VORNNode** argv) { return Cased(argv[0], ::toupper); }
VORNNode* Lowcase(int, VORNNode** argv) { return Cased(argv[0], ::tolower); }

// Positions count from 1: "HELLO" with start 2 and length 3 gives "ELL". A length that runs past
// the end is clipped by substr.
VORNNode* Extract(int, VORNNode** argv) {
  const std::string text = Text(argv[0]);
  const int64_t start = static_cast<int64_t>(Num(argv[1]));
  const int64_t length = static_cast<int64_t>(Num(argv[2]));
  if (start < 1 || length < 0) {
    ScriptError(604, "Range arguments to F$EXTRACT() out of range.");
    return NewStringValue("");
  }
  // A start beyond the text is no error and gives an empty string. The test also keeps substr from
  // throwing on a position past the end.
  if (static_cast<size_t>(start) > text.size()) return NewStringValue("");
  return NewStringValue(text.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length)).c_str());
}

VORNNode* Len(int, VORNNode** argv) {
  const VORNNode* v = argv[0];
  // What counts as length depends on the kind: 1 for a number, characters for a string, entries
  // for a list (0 when the list is null) and elements for a pointer or buffer. A vector keeps its
  // size in the code field. Other kinds raise error 600 and give no value.
  switch (v->kind) {
    case VORN_NUMBER:
    case VORN_INTEGER:
      return NewNumberValue(1);
    case VORN_STRING:
      return NewNumberValue(static_cast<double>(std::strlen(Text(v))));
    case VORN_VECTOR:
      return NewNumberValue(v->code);
    case VORN_STRINGLIST:
    case VORN_STRINGLIST_REF:
      return NewNumberValue(v->value.list ? v->value.list->count : 0);
    case VORN_POINTER:
    case VORN_BUFFER:
      return NewNumberValue(static_cast<double>(v->value.pointer.count));
    default:
      ScriptError(600, "Expected argument type in F$LEN().");
      return nullptr;
  }
}

// Makes an upper-case copy for comparison; null is taken as "".
std::string Upper(const char* s) {
  std::string u = s ? s : "";
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

VORNNode* FindSubString(int argc, VORNNode** argv) {
  // The start counts from 1 and defaults to the beginning. It means a character position in a
  // string, but an entry number in a list.
  int64_t start = 1;
  if (argc > 2) {
    start = static_cast<int64_t>(Num(argv[2]));
    if (start < 1) {
      ScriptError(605, "The start character (%d) in FindSubString() is illegal.\n", static_cast<int>(start));
      return NewNumberValue(-1);
    }
  }
  VORNNode* subject = argv[0];
  // The subject is coerced in place before its kind is looked at, so that a buffer can go through
  // the string branch below.
  CoerceBufferToString(subject);
  const std::string pattern = Upper(Text(argv[1]));
  if (subject->kind == VORN_STRING) {
    const std::string text = Upper(Text(subject));
    // An empty pattern would be found at once by find, so it is turned into -1 here together with
    // a start past the end.
    if (static_cast<size_t>(start) > text.size() || pattern.empty()) return NewNumberValue(-1);
    const size_t at = text.find(pattern, static_cast<size_t>(start - 1));
    // The offset from 0 goes back to a position from 1: "sat" in "Landsat" is found at offset 4
    // and reported as 5.
    return NewNumberValue(at == std::string::npos ? -1 : static_cast<double>(at + 1));
  }
  if (subject->kind == VORN_STRINGLIST || subject->kind == VORN_STRINGLIST_REF) {
    const VORNStringList* list = subject->value.list;
    const int64_t count = list ? list->count : 0;
    // In a list the result is the number of the first entry, from start on, that contains the
    // pattern; where in the entry it lies is not reported.
    for (int64_t i = start; i <= count; ++i)
      if (Upper(list->texts[i - 1]).find(pattern) != std::string::npos) return NewNumberValue(static_cast<double>(i));
    return NewNumberValue(-1);
  }
  ScriptError(600, "First argument to FindSubString() not a string, or MString.\n");
  return NewNumberValue(-1);
}

// An MString of the text's tokens: blank-separated with double-quoted runs
// kept whole, or split at every character of the second text.
VORNNode* Tokenise(int argc, VORNNode** argv) {
  // A wrong count or an argument that isn't text raises an error but still returns a string list
  // value, so the caller gets the same kind of result on each path.
  if (argc < 1 || argc > 2) {
    ScriptError(607, "Incorrect number of arguments to Tokenize().");
    return NewStringListValue(nullptr);
  }
  for (int i = 0; i < argc; ++i)
    if (!CoerceBufferToString(argv[i])) {
      ScriptError(600, "Tokenize() arguments not of type string.");
      return NewStringListValue(nullptr);
    }
  HeapList tokens(argc == 2 ? TokenizeDelim(argv[0]->value.text, argv[1]->value.text) : Tokenize(argv[0]->value.text));
  return NewStringListValue(tokens.get());
}

// The mathematics family: one formula per member, applied to a number or
// to each element of an array (the second argument always a number).
typedef double (*Formula)(double x, double y);
// One row of the table below. Up to three names share a formula and signature; unused name slots
// are null and are skipped at registration.
struct Member {
  const char* names[3];
  const char* signature;
  Formula formula;
  // Elements at the array's no-data value give 0 while no-data handling
  // is on.
  bool noData = false;
};

// Set through VORNSetNoDataMode and read by Apply on each array call. It matters only for members
// whose noData flag is true.
int gNoDataMode = 0;

// Zero and negative input give -10000 instead of an infinity or a NaN.
double Log10(double x, double) { return x > 0 ? std::log10(x) : -10000; }
// The sign is dropped, so -2.25 gives 0.25.
double Frac(double x, double) { return std::fabs(x - std::trunc(x)); }
// Halves move away from zero on both sides: 2.5 gives 3, and -2.5 is rounded as 2.5 and negated to
// -3.
double RoundHalfAway(double x, double) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }
// The second argument is optional. Apply passes 0 for a missing one, which leaves the plain
// square; 3 and 4 give 25.
double Sq(double x, double y) { return x * x + y * y; }
double Sgn(double x, double) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }
// Truncates toward zero, so -2.7 gives -2. The value has to fit in 32 bits for the cast to be
// defined.
double ToInt(double x, double) { return static_cast<int32_t>(x); }

// A row's position ties it to its MemberHandler, so rows can be added or moved without further
// changes. Each formula takes two arguments so that all share one pointer type; those of one
// variable ignore y.
const Member kMembers[] = {
    {{"F$SIN", "SIN"}, "M", [](double x, double) { return std::sin(x); }, true},
    {{"F$COS", "COS"}, "M", [](double x, double) { return std::cos(x); }},
    {{"F$TAN", "TAN"}, "M", [](double x, double) { return std::tan(x); }},
    {{"F$ASIN", "ASIN"}, "M", [](double x, double) { return std::asin(x); }},
    {{"F$ACOS", "ACOS"}, "M", [](double x, double) { return std::acos(x); }},
    {{"F$ATAN", "ATAN"}, "M", [](double x, double) { return std::atan(x); }},
    {{"F$LN", "LN"}, "M", [](double x, double) { return std::log(x); }},
    {{"F$LOG10", "LOG10"}, "M", Log10},
    {{"F$EXP", "Exp"}, "M", [](double x, double) { return std::exp(x); }},
    {{"F$EXP10", "EXP10", "ALog10"}, "M", [](double x, double) { return std::pow(10.0, x); }},
    {{"F$RAD", "RAD", "Deg2Rad"}, "M", [](double x, double) { return x * 0.017453292519943295; }},
    {{"F$DEG", "DEG", "Rad2Deg"}, "M", [](double x, double) { return x * 57.29577951308232; }},
    {{"F$ABS", "ABS"}, "M", [](double x, double) { return x >= 0 ? x : -x; }},
    {{"F$INT", "INT"}, "M", ToInt},
    {{"F$FRAC", "FRAC"}, "M", Frac},
    {{"MOD"}, "MN", [](double x, double y) { return std::fmod(x, y); }},
    {{"FLOOR"}, "M", [](double x, double) { return std::floor(x); }},
    {{"CEILING", "Ceil"}, "M", [](double x, double) { return std::ceil(x); }},
    {{"Round"}, "M", RoundHalfAway},
    {{"ATan2"}, "MN", [](double x, double y) { return std::atan2(x, y); }},
    {{"Feet2Metres", "Feet2Meters"}, "M", [](double x, double) { return x * 0.30480000000029017; }},
    {{"Metres2Feet", "Meters2Feet"}, "M", [](double x, double) { return x * 3.28083989501; }},
    {{"Sq"}, "M!M", Sq},
    {{"Sqrt"}, "M", [](double x, double) { return std::sqrt(x); }},
    {{"Hyp"}, "MN", [](double x, double y) { return std::sqrt(x * x + y * y); }},
    {{"Pow"}, "MN", [](double x, double y) { return std::pow(x, y); }},
    {{"Neg"}, "M", [](double x, double) { return -x; }},
    {{"Sgn"}, "M", Sgn},
    {{"Cosh"}, "M", [](double x, double) { return std::cosh(x); }},
    {{"Sinh"}, "M", [](double x, double) { return std::sinh(x); }},
    {{"Tanh"}, "M", [](double x, double) { return std::tanh(x); }},
    {{"ACosh"}, "M", [](double x, double) { return std::log(x + std::sqrt(x * x - 1)); }},
    {{"ASinh"}, "M", [](double x, double) { return std::log(x + std::sqrt(x * x + 1)); }},
    {{"ATanh"}, "M", [](double x, double) { return 0.5 * std::log((1 + x) / (1 - x)); }},
    {{"Seed"}, "M", [](double x, double) { return static_cast<double>(IMPInitRandom(static_cast<int>(x))); }},
};

// A number gives a number, and an array gives a new array of the same count while the input stays
// as it was. Any other kind gives null without raising an error here.
VORNNode* Apply(Formula formula, int argc, VORNNode** argv, bool noData = false) {
  const double y = argc > 1 && IsNumber(argv[1]) ? Num(argv[1]) : 0;
  VORNNode* x = argv[0];
  if (IsNumber(x)) return NewNumberValue(formula(Num(x), y));
  if (!IsArray(x)) return nullptr;
  const int64_t count = static_cast<int64_t>(x->value.pointer.count);
  VORNNode* out = NewArray(count);
  const float* in = Floats(x);
  float* to = Floats(out);
  // A tile read with no-data handling carries its no-data value as a
  // number linked below it.
  const VORNNode* mark = noData && gNoDataMode ? x->child : nullptr;
  if (mark && IsNumber(mark)) {
    // The mark is narrowed to float before the comparison because the elements are floats. A
    // double such as 0.1 would never equal its stored float form.
    const float skip = static_cast<float>(Num(mark));
    for (int64_t i = 0; i < count; ++i) to[i] = in[i] == skip ? 0.0f : static_cast<float>(formula(in[i], y));
    return out;
  }
  for (int64_t i = 0; i < count; ++i) to[i] = static_cast<float>(formula(in[i], y));
  return out;
}

// One handler per member, so that a call goes straight to its formula.
template <size_t I>
VORNNode* MemberHandler(int argc, VORNNode** argv) {
  // The row number is a template argument, since the handler signature has no room to pass it at
  // run time.
  return Apply(kMembers[I].formula, argc, argv, kMembers[I].noData);
}
template <size_t... I>
void RegisterMembers(std::index_sequence<I...>) {
  // The pack expands in index order, so handlers[k] always belongs to kMembers[k].
  const VORNIntrinsicHandler handlers[] = {MemberHandler<I>...};
  for (size_t k = 0; k < sizeof...(I); ++k)
    for (const char* n : kMembers[k].names)
      if (n) AddIntrinsic(n, handlers[k], kMembers[k].signature);
}

VORNNode* Div(int, VORNNode** argv) {
  const int y = static_cast<int>(Num(argv[1]));
  // The divisor is truncated before the test, so 0.5 counts as 0 and is refused. Otherwise both
  // sides are truncated and divided as integers: 7 by 2 gives 3, and -7 by 2 gives -3.
  if (y == 0) {
    ScriptError(613, "Div second argument can not be 0");
    return NewNumberValue(0);
  }
  return Apply([](double x, double d) { return static_cast<double>(static_cast<int>(x) / static_cast<int>(d)); }, 2,
               argv);
}

VORNNode* Random(int, VORNNode**) { return NewNumberValue(IMPRandom()); }

// MIN and MAX: the first argument evaluated by the caller, the others here
// one by one; ties keep the earlier value.
VORNNode* Extreme(int argc, VORNNode** argv, bool least) {
  const char* name = least ? "MIN" : "MAX";
  VORNNode* first = argv[0];
  if (IsNumber(first)) {
    double best = Num(first);
    for (int i = 1; i < argc; ++i) {
      // The remaining arguments arrive unevaluated. Each result belongs to this loop and is freed
      // on every way out of it.
      VORNNode* v = EvaluateExpression(argv[i]);
      // An error during evaluation discards the best value so far and gives 0.
      if (VORNGetErrorState()) {
        FreeValueNode(v);
        return NewNumberValue(0);
      }
      // A non-numeric argument raises an error and ends the loop, but the best value found up to
      // there is still returned.
      if (!IsNumber(v)) {
        FreeValueNode(v);
        ScriptError(607, "Expecting Numeric expression as argument %d of %s()", i + 1, name);
        break;
      }
      const double x = Num(v);
      FreeValueNode(v);
      if (least ? x < best : x > best) best = x;
    }
    return NewNumberValue(best);
  }
  if (!IsArray(first)) {
    ScriptError(607, "Unexpected argument type to %s()", name);
    return nullptr;
  }
  const int64_t count = static_cast<int64_t>(first->value.pointer.count);
  VORNNode* out = NewArray(count);
  float* to = Floats(out);
  // The result starts as a copy of the first array, so merging the others leaves the argument
  // itself unchanged.
  std::memcpy(to, Floats(first), static_cast<size_t>(count) * sizeof(float));
  for (int i = 1; i < argc && !VORNGetErrorState(); ++i) {
    VORNNode* v = EvaluateExpression(argv[i]);
    if (!VORNGetErrorState() && (IsNumber(v) || IsArray(v))) {
      // The first array fixes the length of the result. A number is compared with every element,
      // while a shorter array affects only its own n leading ones.
      const int64_t n = IsArray(v) ? static_cast<int64_t>(v->value.pointer.count) : count;
      for (int64_t k = 0; k < count && k < n; ++k) {
        const float x = IsArray(v) ? Floats(v)[k] : static_cast<float>(Num(v));
        if (least ? x < to[k] : x > to[k]) to[k] = x;
      }
    }
    // Freed after a failed evaluation too; the loop condition then ends the loop and the partly
    // merged array is returned.
    FreeValueNode(v);
  }
  return out;
}
VORNNode* Min(int argc, VORNNode** argv) { return Extreme(argc, argv, true); }
VORNNode* Max(int argc, VORNNode** argv) { return Extreme(argc, argv, false); }

}  // namespace

// Returns the former setting, so that a caller can put it back afterwards.
int VORNSetNoDataMode(int on) {
  const int former = gNoDataMode;
  gNoDataMode = on;
  return former;
}

void VORNRegisterCoreIntrinsics() {
  // Handlers read argv by position, so a signature has to be changed together with its handler.
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kText[] = {{"F$SECS", Secs, ""},
               {"F$DATE", Date, "!N"},
               {"F$TIME", Time, ""},
               {"F$CHAR", Char, "N"},
               {"F$ASCII", Ascii, "S"},
               {"F$STRING", String, "N"},
               {"F$VALUE", Value, "S"},
               {"F$UPCASE", Upcase, "S"},
               {"F$LOWCASE", Lowcase, "S"},
               {"F$EXTRACT", Extract, "SNN"},
               {"F$LEN", Len, "A"},
               {"FindSubString", FindSubString, "*S!N"},
               {"Tokenise", Tokenise, "S!S"},
               {"Tokenize", Tokenise, "S!S"},
               {"Div", Div, "MN"},
               {"Random", Random, ""},
               {"Rand", Random, ""},
               {"MIN", Min, "MV"},
               {"MAX", Max, "MV"}};
  for (const auto& t : kText) AddIntrinsic(t.name, t.handler, t.signature);
  // The count is computed from the table, so a new row in kMembers is registered without a change
  // here.
  RegisterMembers(std::make_index_sequence<sizeof kMembers / sizeof kMembers[0]>());
  AddGlobalVariable("PI", NewNumberValue(3.141592653589793));
  AddGlobalVariable("e", NewNumberValue(std::exp(1.0)));
}

// The core intrinsics over the interpreter's own objects: typed memory
// blocks, identifiers, script errors, the script's and the task file's
// parameters, and the georeferencing intrinsics over GeoInfo structures.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/geomodel/trnmodel.h"
#include "base/low/prmfile.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "slvorn/vorndb.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

bool IsNumber(const VORNNode* v) { return v && (v->kind == VORN_NUMBER || v->kind == VORN_INTEGER); }
// A whole number keeps its value in the node's code rather than in value.number. Neither null nor
// kind is tested here, so callers first test with IsNumber or read an argument whose signature
// letter is N.
double Num(const VORNNode* v) { return v->kind == VORN_NUMBER ? v->value.number : v->code; }
// Both kinds carry address and count in value.pointer. They differ in ownership: freeing a
// VORN_BUFFER value releases its block, freeing a VORN_POINTER value leaves it alone. Several
// intrinsics below switch the kind to hand ownership over.
bool IsPointer(const VORNNode* v) { return v && (v->kind == VORN_POINTER || v->kind == VORN_BUFFER); }
VORNNode* Zero() { return NewNumberValue(0); }

// The type an unevaluated first argument names (0: none); INT is INTEGER.
int TypeArgument(const VORNNode* node) {
  // Works only on an argument that arrives unevaluated, since the type is recognised by the
  // identifier's code.
  if (!node || node->kind != VORN_IDENTIFIER) return 0;
  const int type = node->code == VT_INT ? VT_INTEGER : node->code;
  // VORNClassFlags answers -1 for a code that is no type, so an ordinary variable name ends up as
  // 0 just like a non-identifier.
  return VORNClassFlags(type) == -1 ? 0 : type;
}

VORNNode* Owning(int type, int64_t count, void* memory) {
  VORNNode* result = NewPointerValue(type, static_cast<int>(count), memory);
  result->kind = VORN_BUFFER;
  return result;
}

// The common start of EAlloc, ERealloc and ECast: the type and the count,
// or false after the error.
bool TypeAndCount(VORNNode** argv, const char* typeError, const char* countError, int* type, int64_t* count) {
  *type = TypeArgument(argv[0]);
  if (!*type) {
    ScriptError(607, "%s", typeError);
    return false;
  }
  *count = IsNumber(argv[1]) ? static_cast<int64_t>(Num(argv[1])) : 0;
  // The count was truncated before this test, so 2.7 asks for 2 elements while 0.9 becomes 0 and
  // is refused. A non-numeric argument was turned into 0 and gets the same error.
  if (*count < 1) {
    ScriptError(600, "%s", countError);
    return false;
  }
  return true;
}

VORNNode* EAlloc(int, VORNNode** argv) {
  int type = 0;
  int64_t count = 0;
  if (!TypeAndCount(argv, "Expecting data type as first argument to EAlloc()",
                    "Expecting positive numeric value as second argument to EAlloc()", &type, &count))
    return Zero();
  // A null block gives a plain 0 without a further script error here; otherwise the returned value
  // owns the block.
  void* memory = VORNAllocateScriptBlock(type, count);
  return memory ? Owning(type, count, memory) : Zero();
}

VORNNode* ERealloc(int, VORNNode** argv) {
  int type = 0;
  int64_t count = 0;
  if (!TypeAndCount(argv, "Expecting data type as first argument to ERealloc()",
                    "Expecting positive numeric value as second argument to ERealloc ()", &type, &count))
    return Zero();
  VORNNode* old = argv[2];
  if (!IsPointer(old)) {
    ScriptError(600, "Unable to free expression result in ERealloc()");
    return Zero();
  }
  // Ownership has to be asked before the reallocation, because afterwards the old address may no
  // longer be registered as a script block.
  const bool ours = VORNIsScriptBlock(old->value.pointer.address);
  void* memory = VORNReallocateObjects(old->value.pointer.address, type, count);
  // The old block now lives on in the new one: its value must not free it.
  if (memory && ours && old->kind == VORN_BUFFER) old->kind = VORN_POINTER;
  // On failure the old value has kept its kind, so it still owns its block and nothing is lost.
  return memory ? Owning(type, count, memory) : Zero();
}

// Makes a second view of the same memory under another type and count; nothing is copied or
// converted. The result is a plain pointer, so freeing that value does not free the block.
VORNNode* ECast(int, VORNNode** argv) {
  int type = 0;
  int64_t count = 0;
  if (!TypeAndCount(argv, "Expecting data type as first argument to ECast()",
                    "Expecting positive numeric value as second argument to ECast()", &type, &count))
    return Zero();
  if (!IsPointer(argv[2])) {
    ScriptError(600, "Unable to free expression result in ECast()");
    return Zero();
  }
  // A block made for this call lives on behind the new view (which EFree
  // frees) instead of going with the call's arguments.
  if (argv[2]->kind == VORN_BUFFER && VORNIsScriptBlock(argv[2]->value.pointer.address)) argv[2]->kind = VORN_POINTER;
  return NewPointerValue(type, static_cast<int>(count), argv[2]->value.pointer.address);
}

// Takes its argument unevaluated so that a variable given by name can itself be emptied; other
// expressions are evaluated here. Either way the result is a pointer with count 0 that still shows
// the old address, which must not be read through.
VORNNode* EFree(int, VORNNode** argv) {
  VORNNode* node = argv[0];
  if (node && node->kind == VORN_IDENTIFIER) {
    VORNNode* entry = LookupName(node->code);
    // These two kinds are the entries that may be read as VORNVariable with an address and a
    // count. Kind 531 is freed unconditionally, kind 532 only if the script allocated the block.
    if (entry && (entry->kind == 531 || entry->kind == 532)) {
      auto* variable = reinterpret_cast<VORNVariable*>(entry);
      void* old = variable->address;
      // A pointer variable frees only a block the script allocated, so a
      // second EFree or a pointer into another variable's storage frees
      // nothing.
      if (entry->kind == 531 || VORNIsScriptBlock(old)) VORNFreeObjects(old, variable->typeCode, variable->count);
      variable->address = nullptr;
      variable->count = 0;
      // Whatever it was before, the entry is now an empty pointer variable. A second EFree
      // therefore takes the 532 path with a null address instead of freeing storage
      // unconditionally.
      entry->kind = 532;
      return NewPointerValue(variable->typeCode, 0, old);
    }
  }
  VORNNode* value = EvaluateExpression(node);
  if (!IsPointer(value)) {
    FreeValueNode(value);
    ScriptError(600, "Unable to free expression result in EFree()");
    return Zero();
  }
  void* old = value->value.pointer.address;
  // An expression may point into the middle of a variable or at memory owned elsewhere; such an
  // address is left alone and only the value node goes.
  if (VORNIsScriptBlock(old)) VORNFreeObjects(old, value->code, value->value.pointer.count);
  VORNNode* result = NewPointerValue(value->code, 0, old);
  // The block has already been dealt with, so a VORN_BUFFER value must lose its ownership first;
  // otherwise FreeValueNode would release the same block again.
  value->kind = VORN_POINTER;
  FreeValueNode(value);
  return result;
}

// The source comes first and the destination second, the reverse of memcpy. The result is 0 on
// success as well as on failure, so a script learns of a refusal only through the error state.
VORNNode* MEMCopy(int, VORNNode** argv) {
  VORNNode* source = argv[0];
  VORNNode* target = argv[1];
  const double wanted = Num(argv[2]);
  // The range is tested on the double, before the conversion, because converting a value outside
  // the integer's range is undefined.
  if (wanted < 0 || wanted > 2147483647.0) {
    ScriptError(605, "Illegal byte count %g in MEMCopy().", wanted);
    return Zero();
  }
  const int64_t bytes = static_cast<int64_t>(wanted);
  // A count beyond either block would read or write memory that belongs
  // to something else.
  const int64_t from = VORNPointerBytes(source), to = VORNPointerBytes(target);
  // A non-pointer or null argument measures 0 bytes, so any positive count is refused. If both
  // blocks are too short the source is reported: 100 bytes from an 80-byte block into a 40-byte
  // one names the 80 bytes of the source.
  if (bytes > from || bytes > to) {
    ScriptError(605, "MEMCopy() of %ld bytes exceeds the %ld bytes of its %s block.", static_cast<long>(bytes),
                static_cast<long>(bytes > from ? from : to), bytes > from ? "source" : "destination");
    return Zero();
  }
  // Two pointers may be views of one block, for instance through ECast, so the ranges may overlap
  // and memcpy would not do. A count of 0 passes the size test even with null addresses and must
  // not reach the call.
  if (bytes > 0) std::memmove(target->value.pointer.address, source->value.pointer.address, static_cast<size_t>(bytes));
  return Zero();
}

VORNNode* DestroyIdent(int, VORNNode** argv) {
  VORNNode* node = argv[0];
  int id = 0;
  if (node && node->kind == VORN_IDENTIFIER) {
    // A string variable holding the name of a known identifier names it.
    VORNNode* entry = LookupName(node->code);
    const char* text = entry && entry->kind == 514 ? reinterpret_cast<VORNVariable*>(entry)->text : nullptr;
    const int named = text && *text ? FindSymbolId(text) : 0;
    // The text counts only if it resolves to an id that has an entry. Otherwise the string
    // variable itself is destroyed, so a variable holding "abc" goes when no abc is known.
    id = named && LookupName(named) ? named : node->code;
  } else {
    // Any other expression must yield text naming a known symbol; a value that cannot be made a
    // string leaves id at 0 and ends in the 601 error.
    VORNNode* value = EvaluateExpression(node);
    if (value && CoerceBufferToString(value) && value->value.text) id = FindSymbolId(value->value.text);
    FreeValueNode(value);
  }
  if (!id) {
    ScriptError(601, "Identifier not found in DestroyIdent().");
    return Zero();
  }
  // The order decides which object goes when an id stands in several lists: the first list holding
  // it loses it, and the others stay untouched.
  for (int list : {16, 10, 11, 12, 17})
    if (FindInList(list, id)) {
      DestroyInList(list, id);
      // Cached lookups could still lead to the destroyed entry, so the cache must be emptied
      // before another name is looked up.
      ClearNameCache();
      return Zero();
    }
  ScriptError(601, "Failed to find object associated with identifier.");
  return Zero();
}

VORNNode* GetArgs(int, VORNNode**) { return NewStringListValue(nullptr); }

VORNNode* LastErrorNumber(int, VORNNode**) { return NewNumberValue(VORNLastErrorNumber(VORNCurrentSession())); }

VORNNode* LastErrorMessage(int, VORNNode**) {
  const char* text = VORNLastErrorText(VORNCurrentSession());
  return NewStringValue(text ? text : "");
}

VORNNode* LastInput(int, VORNNode**) { return NewStringValue(VORNLastInputLine()); }

VORNNode* UserError(int argc, VORNNode** argv) {
  const int code = static_cast<int>(Num(argv[0]));
  char* text = nullptr;
  if (argc == 1) {
    text = static_cast<char*>(std::malloc(64));
    // Code 42 gives "E042:User generated error" and a newline. Even the longest int, 11 characters
    // with its sign, fits well within 64 bytes.
    std::snprintf(text, 64, "E%03d:%s\n", code, "User generated error");
  } else {
    // The values after the format come unevaluated (the signature's V).
    std::vector<VORNNode*> values(argv + 1, argv + argc);
    // Starts at 1 because values[0] is the format, already evaluated and owned by the caller. The
    // freeing loop below starts at 1 for the same reason and releases just the values made here.
    for (size_t k = 1; k < values.size(); ++k) values[k] = EvaluateExpression(values[k]);
    // If evaluating a value raised an error, nothing is formatted and the function returns early,
    // so that error is not overwritten by the user's own.
    char* formatted = VORNGetErrorState() ? nullptr : VORNFormatArguments(argc - 1, values.data());
    for (size_t k = 1; k < values.size(); ++k) FreeValueNode(values[k]);
    if (!formatted) return Zero();
    // The 16 extra bytes cover the E, up to 11 characters of code, the colon and the terminator,
    // 14 in all.
    const size_t room = std::strlen(formatted) + 16;
    text = static_cast<char*>(std::malloc(room));
    std::snprintf(text, room, "E%03d:%s", code, formatted);
    std::free(formatted);
  }
  // The buffer is freed right after this call, so VORNSetError must not hold on to the pointer.
  VORNSetError(code, text);
  std::free(text);
  return Zero();
}

VORNNode* ReCastError(int, VORNNode**) {
  VORNSession* session = VORNCurrentSession();
  const int number = VORNLastErrorNumber(session);
  const char* text = VORNLastErrorText(session);
  if (number && text) {
    // The text comes from the session's own error record, which VORNSetError is about to replace;
    // the copy keeps the source intact during that. With no number or no text recorded, nothing is
    // raised.
    const std::string copy = text;
    VORNSetError(number, copy.c_str());
  }
  return Zero();
}

VORNNode* ParameterEntry(const VORNNode* node) {
  if (!node || node->kind != VORN_IDENTIFIER) return nullptr;
  // A name LookupName finds hides a parameter of the same name; FindParameter is asked only when
  // it finds none.
  VORNNode* entry = LookupName(node->code);
  return entry ? entry : FindParameter(node->code);
}

VORNNode* ParType(int, VORNNode** argv) {
  if (!argv[0] || argv[0]->kind != VORN_IDENTIFIER) {
    ScriptError(600, "F$PARTYP() requires a parameter argument.");
    return NewStringValue("UNDEFINED");
  }
  const VORNNode* entry = ParameterEntry(argv[0]);
  // An unknown name is an ordinary answer without an error, so scripts can test whether a name
  // exists. Only an argument that is not an identifier raises one.
  if (!entry) return NewStringValue("UNDEFINED");
  switch (entry->kind) {
    case 513:
      return NewStringValue("NUMERIC");
    case 514:
      return NewStringValue("STRING");
    case 515:
      return NewStringValue("INTRINSIC");
    case 516:
      return NewStringValue("FUNCTION");
    case 517:
      return NewStringValue("N");
    case 518:
      return NewStringValue("C");
    case 519:
    case 520:
      return NewStringValue("MSTRING");
    case 530:
      return NewStringValue("TYPE");
    case 531:
    case 532: {
      // The type code can carry bits outside VORN_TYPE_MASK; they are cleared so that the
      // remainder is the type's symbol id.
      const char* name = SymbolIdName(reinterpret_cast<const VORNVariable*>(entry)->typeCode & VORN_TYPE_MASK);
      return NewStringValue(name ? name : "");
    }
    case 533:
    case 534:
      return NewStringValue("MVAR");
    default:
      return NewStringValue("MISSING");
  }
}

// Shared by ParMin and ParMax, which differ in the limit returned and the error text. An unknown
// name and an entry without numeric limits fail alike.
VORNNode* ParLimit(VORNNode** argv, bool minimum, const char* error) {
  const VORNNode* entry = ParameterEntry(argv[0]);
  double lower = 0, upper = 0, standard = 0;
  if (!entry || !VORNParameterLimits(entry, &lower, &upper, &standard)) {
    ScriptError(600, "%s", error);
    return Zero();
  }
  return NewNumberValue(minimum ? lower : upper);
}
VORNNode* ParMin(int, VORNNode** argv) {
  return ParLimit(argv, true, "F$PARMIN requires a numeric parameter argument.");
}
VORNNode* ParMax(int, VORNNode** argv) {
  return ParLimit(argv, false, "F$PARMAX requires a numeric parameter argument.");
}
VORNNode* ParDef(int, VORNNode** argv) {
  const VORNNode* entry = ParameterEntry(argv[0]);
  // Kind 518, which ParType reports as C, keeps its default in the entry itself. Kind 517, the
  // numeric N, has it looked up below, and other kinds are refused.
  if (entry && entry->kind == 518) {
    const char* text = reinterpret_cast<const VORNVariable*>(entry)->texts[2];
    return NewStringValue(text ? text : "");
  }
  if (!entry || entry->kind != 517) {
    ScriptError(600, "F$PARDEF requires a parameter argument.");
    return Zero();
  }
  // The parameter file holds the default, as RESET reads it.
  char description[40] = {}, text[16] = {};
  float standard = 0, lower = 0, upper = 0;
  VORNQuietly([&] { IMPGetDefault(SymbolIdName(entry->code), description, text, &standard, &lower, &upper); });
  // The float started at 0, so 0 is also what comes back if the lookup leaves it unwritten.
  return NewNumberValue(standard);
}

// The task parameter file's answer for a key.
struct TaskDefault {
  char kind = '*';
  char text[16] = {};
  float standard = 0, lower = 0, upper = 0;
};
// Looks a key up by its text rather than by identifier, so the GetPar functions never consult the
// script's own names. A null text is looked up as an empty name.
TaskDefault TaskDefaultOf(const VORNNode* key) {
  TaskDefault d;
  char description[40] = {};
  const char* name = key && key->value.text ? key->value.text : "";
  d.kind = IMPGetDefault(name, description, d.text, &d.standard, &d.lower, &d.upper);
  return d;
}

VORNNode* GetParType(int, VORNNode** argv) {
  const TaskDefault d = TaskDefaultOf(argv[0]);
  if (d.kind == 'C' || d.kind == 'N') return NewStringValue(d.kind == 'C' ? "C" : "N");
  // Only kind '*' raises the error. Any other kind besides C and N gives "UNDEFINED" silently, and
  // the same holds for the limit and default functions below.
  if (d.kind == '*') ScriptError(600, "GetParType() requires a parameter argument.");
  return NewStringValue("UNDEFINED");
}

// The result's type depends on the parameter: a number for N, an error and 0 for C, and the string
// "UNDEFINED" for the rest.
VORNNode* GetParLimit(VORNNode** argv, bool minimum) {
  const TaskDefault d = TaskDefaultOf(argv[0]);
  const char* name = minimum ? "GetParMin" : "GetParMax";
  if (d.kind == 'N') return NewNumberValue(minimum ? d.lower : d.upper);
  if (d.kind == 'C') {
    ScriptError(600, "%s requires a numeric parameter argument.", name);
    return Zero();
  }
  if (d.kind == '*') ScriptError(600, "%s() requires a numeric parameter argument.", name);
  return NewStringValue("UNDEFINED");
}
VORNNode* GetParMin(int, VORNNode** argv) { return GetParLimit(argv, true); }
VORNNode* GetParMax(int, VORNNode** argv) { return GetParLimit(argv, false); }
VORNNode* GetParDef(int, VORNNode** argv) {
  const TaskDefault d = TaskDefaultOf(argv[0]);
  if (d.kind == 'N') return NewNumberValue(d.standard);
  if (d.kind == 'C') return NewStringValue(d.text);
  if (d.kind == '*') ScriptError(600, "GetParDef() requires a parameter argument.");
  return NewStringValue("UNDEFINED");
}

// Also refuses a null address, so a caller that passes this test can hand the address straight to
// the projection code.
bool IsGeoInfo(const VORNNode* v) { return IsPointer(v) && v->code == VT_GeoInfo && v->value.pointer.address; }
bool IsDoubles(const VORNNode* v) { return IsPointer(v) && v->code == VT_DOUBLE && v->value.pointer.address; }

// A point list of at least count x, y pairs, or the 605 error.
bool HoldsPoints(const VORNNode* list, int64_t count) {
  // Counts whole doubles, two per point. A 40-byte list holds 5 doubles: 2 points need 4 and pass,
  // while 3 need 6 and fail with a message speaking of 2.5 points.
  const int64_t doubles = VORNPointerBytes(list) / static_cast<int64_t>(sizeof(double));
  if (doubles >= 2 * count) return true;
  ScriptError(605,
              "There are only %g points in the passed point list, but\nyou have requested that %ld points be "
              "processed.\n",
              static_cast<double>(doubles) / 2.0, static_cast<long>(count));
  return false;
}

VORNNode* Reproject(int, VORNNode** argv) {
  if (!IsGeoInfo(argv[0])) ScriptError(600, "Expecting GeoInfo structure in Reproject() 1st argument.");
  if (!IsGeoInfo(argv[1])) ScriptError(600, "Expecting GeoInfo structure in Reproject() 2nd argument.");
  if (!IsDoubles(argv[3])) ScriptError(600, "Expecting double array in Reproject() 3rd argument.");
  // The three tests above do not return on their own; this one stops the call before any of the
  // addresses is used. An error already pending stops it too.
  if (VORNGetErrorState()) return Zero();
  const int64_t count = static_cast<int64_t>(Num(argv[2]));
  // A negative count gives 0 without an error, whereas a count of 0 goes on, transforms nothing
  // and returns 1.
  if (count < 0 || !HoldsPoints(argv[3], count)) return Zero();
  ProjInfo_t from, to;
  GeoInfoToProjInfo(argv[0]->value.pointer.address, &from, 1, 1);
  GeoInfoToProjInfo(argv[1]->value.pointer.address, &to, 1, 1);
  auto* points = static_cast<double*>(argv[3]->value.pointer.address);
  bool all = true;
  for (int64_t k = 0; k < count; ++k) {
    double x = points[2 * k], y = points[2 * k + 1];
    // The result goes into locals and is stored only on success, so a point that fails keeps its
    // old coordinates while the loop goes on. The list can end up partly converted, which a result
    // of 0 signals.
    if (GCTPTransform(&from, x, y, &to, &x, &y)) {
      points[2 * k] = x;
      points[2 * k + 1] = y;
    } else {
      all = false;
    }
  }
  return NewNumberValue(all ? 1 : 0);
}

VORNNode* Compatible(int, VORNNode** argv) {
  if (!IsGeoInfo(argv[1])) {
    ScriptError(600, "Expecting GeoInfo structure in Compatible() argument.");
    return Zero();
  }
  // Unlike the second argument, an unusable first one raises no error and simply counts as not
  // compatible.
  if (!IsGeoInfo(argv[0])) return Zero();
  ProjInfo_t a, b;
  GeoInfoToProjInfo(argv[0]->value.pointer.address, &a, 1, 1);
  GeoInfoToProjInfo(argv[1]->value.pointer.address, &b, 1, 1);
  return NewNumberValue(ProjCompatible(&a, &b) ? 1 : 0);
}

// Fits a polynomial from n control points in argv[2] to their partners in argv[3], then moves the
// m points of argv[5] through it in place. argv[0] is the order of the polynomial.
VORNNode* GCPPolyTransform(int argc, VORNNode** argv) {
  if (!IsDoubles(argv[2])) ScriptError(600, "Expecting double array in GCPPolyTransform() 3rd argument.");
  if (!IsDoubles(argv[3])) ScriptError(600, "Expecting double array in GCPPolyTransform() 4th argument.");
  if (!IsDoubles(argv[5])) ScriptError(600, "Expecting double array in GCPPolyTransform() 6th argument.");
  if (VORNGetErrorState()) return Zero();
  const int64_t n = static_cast<int64_t>(Num(argv[1]));
  const int64_t m = static_cast<int64_t>(Num(argv[4]));
  if (!HoldsPoints(argv[2], n) || !HoldsPoints(argv[3], n) || !HoldsPoints(argv[5], m)) return Zero();
  // A negative n or m passes HoldsPoints, so this test must stay ahead of the vectors, whose sizes
  // come from n.
  if (argc != 6 || n < 2 || m < 1) return Zero();
  const auto* a = static_cast<const double*>(argv[2]->value.pointer.address);
  const auto* b = static_cast<const double*>(argv[3]->value.pointer.address);
  // The script's lists interleave coordinates as x, y, x, y, while the model wants separate
  // arrays: a[4] and a[5] become x1[2] and y1[2].
  std::vector<double> x1(n), y1(n), x2(n), y2(n);
  for (int64_t k = 0; k < n; ++k) {
    x1[k] = a[2 * k];
    y1[k] = a[2 * k + 1];
    x2[k] = b[2 * k];
    y2[k] = b[2 * k + 1];
  }
  TRNModel* model = TRNAllocate(TRN_POLY);
  if (!model) return Zero();
  int order = static_cast<int>(Num(argv[0]));
  TRNCalculate(model, static_cast<int>(n), x1.data(), y1.data(), x2.data(), y2.data(), &order);
  auto* points = static_cast<double*>(argv[5]->value.pointer.address);
  bool all = true;
  for (int64_t k = 0; k < m; ++k) {
    double x = 0, y = 0;
    // As in Reproject, a point that cannot be transformed keeps its coordinates and turns the
    // result to 0. The control points are not changed.
    if (TRNTransform(model, points[2 * k], points[2 * k + 1], &x, &y)) {
      points[2 * k] = x;
      points[2 * k + 1] = y;
    } else {
      all = false;
    }
  }
  TRNDeallocate(model);
  return NewNumberValue(all ? 1 : 0);
}

}  // namespace

// Gives the bytes that may be accessed through a pointer value: count times element size, cut down
// to what is known of the block at that address. A cast to 10 doubles over a known 40-byte block
// declares 80 bytes but yields 40. Non-pointers and null give 0.
int64_t VORNPointerBytes(const VORNNode* v) {
  if (!v || (v->kind != VORN_POINTER && v->kind != VORN_BUFFER) || !v->value.pointer.address) return 0;
  const int64_t element = VORNElementSize(v->code);
  // A type without a positive element size is counted as one byte per element.
  const int64_t bytes = static_cast<int64_t>(v->value.pointer.count) * (element > 0 ? element : 1);
  const int64_t known = VORNKnownCount(v->value.pointer.address, 1);
  return known > 0 && known < bytes ? known : bytes;
}

// Each signature must match how its handler reads argv. A blank passes the argument unevaluated,
// which the type names of EAlloc and the variable names of EFree and F$PARTYP depend on; an
// evaluated argument would no longer be an identifier.
void VORNRegisterMemoryIntrinsics() {
  static const struct {
    const char* name;
    VORNIntrinsicHandler handler;
    const char* signature;
  } kList[] = {{"EAlloc", EAlloc, " N"},
               {"ERealloc", ERealloc, " NR"},
               {"ECast", ECast, " NR"},
               {"EFree", EFree, " "},
               {"MEMCopy", MEMCopy, "RRN"},
               {"DestroyIdent", DestroyIdent, " "},
               {"GetArgs", GetArgs, ""},
               {"F$ERRNUM", LastErrorNumber, ""},
               {"GetLastErrorNumber", LastErrorNumber, ""},
               {"GetLastErrorMessage", LastErrorMessage, ""},
               {"F$INPUT", LastInput, ""},
               {"VORNError", UserError, "N!SV"},
               {"ReCastVORNError", ReCastError, ""},
               {"F$PARTYP", ParType, " "},
               {"F$PARMIN", ParMin, " "},
               {"F$PARMAX", ParMax, " "},
               {"F$PARDEF", ParDef, " "},
               {"GetParType", GetParType, "S"},
               {"GetParMin", GetParMin, "S"},
               {"GetParMax", GetParMax, "S"},
               {"GetParDef", GetParDef, "S"},
               {"Reproject", Reproject, "RRNR"},
               {"GCPPolyTransform", GCPPolyTransform, "NNRRNR"}};
  for (const auto& t : kList) AddIntrinsic(t.name, t.handler, t.signature);
  AddIntrinsicMethod(VT_GeoInfo, "Compatible", Compatible, "RR");
}

// Style parameters: the process-wide table of parameter declarations (name,
// id, value type, limits, default), the values that parts hold, and the
// pools in which equal values are shared.
//
// A value is made from a caller's input, interned in the pool of its
// declaration, retained once for every part reference that holds it and
// released when such a reference goes; the last release destroys it.
#pragma once

#include <cstdint>

#include "base/gdb/core/stylepools.h"
#include "base/xom/omxcolor.h"
#include "platform/export/zyqapi.h"

// Value type codes.
enum : int32_t {
  ART_TYPE_NONE = 0,
  ART_TYPE_INT = 1,
  ART_TYPE_DOUBLE = 2,
  ART_TYPE_TEXT = 3,
  ART_TYPE_BOOL = 4,
  ART_TYPE_PACKED_COLOR = 5,
  ART_TYPE_BARE_COLOR = 6,
  ART_TYPE_ANCHOR = 7,
  ART_TYPE_FONT = 8,
  ART_TYPE_INT9 = 9,
  ART_TYPE_END_STYLE = 10,
  ART_TYPE_JOIN_STYLE = 11,
  ART_TYPE_ORIENTATION = 12,
  ART_TYPE_DOUBLE13 = 13,
  ART_TYPE_COLOR = 14,
  ART_TYPE_NONE15 = 15,
  ART_TYPE_SYMBOL = 16,
  ART_TYPE_NONE17 = 17,
  ART_TYPE_NODE = 18,
};

// Declaration ids.
enum : int32_t {
  ART_PARAM_WIDTH = 0,
  ART_PARAM_COLOR = 1,
  ART_PARAM_INTCOLOR = 2,
  ART_PARAM_DISTANCE = 3,
  ART_PARAM_ENDSTYLE = 4,
  ART_PARAM_JOINSTYLE = 5,
  ART_PARAM_DASH = 6,
  ART_PARAM_SPACE = 7,
  ART_PARAM_OFFSET = 8,
  ART_PARAM_SYMBOLID = 9,
  ART_PARAM_SCALE = 10,
  ART_PARAM_STEP = 11,
  ART_PARAM_ORIENTATION = 12,
  ART_PARAM_ANGLE = 13,
  ART_PARAM_DIAMETER = 14,
  ART_PARAM_OPACITY = 15,
  ART_PARAM_FONT = 16,
  ART_PARAM_SIZE = 17,
  ART_PARAM_ALIGNMENT = 18,
  ART_PARAM_XSPACING = 19,
  ART_PARAM_YSPACING = 20,
  ART_PARAM_SPACING = 21,
  ART_PARAM_BACKCOLOR = 22,
  ART_PARAM_RGBCOLOR = 23,
  ART_PARAM_NODE = 24,
  ART_PARAM_XOFFSET = 25,
  ART_PARAM_YOFFSET = 26,
  ART_PARAM_ANGLE_OFFSET = 27,
  ART_PARAM_USERDEFINED = -1,
  // Ends the declaration table and every list of ids.
  ART_PARAM_END = 29,
};

// One declaration. The limits are read by the type: integers for the
// integer types, doubles for the floating types, a pointer to the default
// value for the others.
struct ZYQ_API ARTParamDeclr_t {
  const char* name;
  int32_t id;
  int32_t type;
  HashTable_t* pool;
  union {
    struct {
      int32_t low, high, dflt;
    } i;
    struct {
      double low, high, dflt;
    } d;
    const void* dflt;
  } limits;
};

// The 29 declarations and the terminating one (no name, id 29).
extern ARTParamDeclr_t gpasParameters[30];
// The ids of the length parameters, ended by 29.
extern const int32_t gpanGroundParameters[];

// A caller's input for a value, read as its type code says: integers and
// booleans from i, doubles from d, texts and codes 5, 7, 14 and 16 from p
// (code 5 points at a 32-bit 0xRRGGBB).
struct ZYQ_API ARTValue_t {
  int32_t i;
  double d;
  const void* p;
  static ARTValue_t Int(int32_t v) { return ARTValue_t{v, 0.0, nullptr}; }
  static ARTValue_t Double(double v) { return ARTValue_t{0, v, nullptr}; }
  static ARTValue_t Ptr(const void* v) { return ARTValue_t{0, 0.0, v}; }
};

ZYQ_API int ARTRegisterParametersLimits();
ZYQ_API int ARTUnregisterParametersLimits();
ZYQ_API ARTParamDeclr_t* ARTGetParamDeclrByName(const char* name);
ZYQ_API ARTParamDeclr_t* ARTGetParamDeclrByIndex(int id);
ZYQ_API int ARTGetParamType(int id);
ZYQ_API const char* ARTGetParamNameByIndex(int id);
ZYQ_API int ARTIsGroundParam(int id);
ZYQ_API int ARTIsParamList(const int32_t* ids, int id);
ZYQ_API int ARTDestroyParameter(ARTParameter_t* value);
// The parameter name whose catalogue text equals the given text (case
// ignored), or null; and the message key of a name, or null.
ZYQ_API const char* GetInternalAttributeName(const char* text);
ZYQ_API const char* GetNLSAttributeName(const char* name);

// ---- shared with parts and colour tables ----

// Makes the value of a declaration from a caller's input and interns it;
// the pooled value comes back with one more reference. `setting` stores a
// value equal to the declared default as a default value; an out-of-range
// number becomes a default value and sets *outOfRange. Null when the
// declaration has no pool.
ARTParameter_t* ARTInternParam(const ARTParamDeclr_t* declr, int typeCode, const ARTValue_t& value, bool setting,
                               bool* outOfRange);
// The default value of a declaration, interned.
ARTParameter_t* ARTInternDefaultParam(const ARTParamDeclr_t* declr);
// One more reference on a pooled value / one less, destroying it with the
// last. Null is ignored.
void ARTRetainParam(ARTParameter_t* value);
void ARTReleaseParam(ARTParameter_t* value);
// The payload a value reads as: its own, or its declaration's default.
const void* ARTParamPayload(const ARTParameter_t* value);
// The same for a declaration whose value may be missing.
const void* ARTParamPayloadOf(const ARTParamDeclr_t* declr, const ARTParameter_t* value);

// The pooled value equal to the given one, or null (the pool is unchanged).
void* ARTPoolFind(HashTable_t* pool, const void* value);
// The references the pool counts on exactly this record; 0 when the record
// is not the one pooled.
int ARTPoolCount(HashTable_t* pool, const void* value);

// Names and their message keys.
struct ARTNameKey_t {
  const char* name;
  const char* key;
};
// The name whose key's catalogue text equals the text's (case ignored).
const char* ARTNameOfText(const ARTNameKey_t* keys, int count, const char* text);
// The key of a name (case ignored).
const char* ARTKeyOfName(const ARTNameKey_t* keys, int count, const char* name);
// The pooled colour record behind a value's payload (the pools' colour
// functions read it through the same layout).
inline const OMXColor2_t* ARTParamColor(const ARTParameter_t* value) {
  return static_cast<const OMXColor2_t*>(ARTParamPayload(value));
}

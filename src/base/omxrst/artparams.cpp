// Parameter declarations, their value pools and the making, retaining and
// releasing of pooled values.
#include "base/omxrst/artparams.h"

#include <strings.h>

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/nls.h"
#include "base/omxrst/vds.h"

// The pools' colour functions read colour payloads as ARTColor_t; the
// records stored are output colours of the same layout.
static_assert(sizeof(ARTColor_t) == sizeof(OMXColor2_t), "colour layouts differ");
static_assert(offsetof(ARTColor_t, kind) == offsetof(OMXColor2_t, space), "colour layouts differ");
static_assert(offsetof(ARTColor_t, palette) == offsetof(OMXColor2_t, palette), "colour layouts differ");
static_assert(offsetof(ARTColor_t, word) == offsetof(OMXColor2_t, word), "colour layouts differ");
// MakePayload copies anchors as ARTAnchor_t, so a caller's OMXAnchor2_t must agree with it in size
// and in the place of its value.
static_assert(sizeof(ARTAnchor_t) == sizeof(OMXAnchor2_t) &&
                  offsetof(ARTAnchor_t, value) == offsetof(OMXAnchor2_t, value),
              "anchor layouts differ");

// Room for the 29 rows of kRows and the end entry. A new row needs a larger array here and a new
// count in ARTUnregisterParametersLimits.
ARTParamDeclr_t gpasParameters[30];
// Parameter ids, not positions in the table; ARTIsParamList reads them up to ART_PARAM_END.
const int32_t gpanGroundParameters[] = {0, 17, 6, 7, 8, 10, 11, 19, 20, 14, 3, 25, 26, ART_PARAM_END};

namespace {

// Declarations keep the address of this and the next defaults, and ARTParamPayloadOf hands them
// out, so they must live as long as the program and never be freed.
const OMXColor2_t kBlack = {{{0}}, OMX_RGB, nullptr, 0};
const char kDefaultFont[] = "ZYQ Roman";
const ARTAnchor_t kDefaultAnchor = {0, 1.0};
const ARTSymbolStruct_t kDefaultSymbol = {0, nullptr};

// The values index kPools, so both must keep the same order.
enum Kind { kNone, kInteger, kDouble, kText, kColor, kAnchor, kSymbol };

// One declaration as written in the source. The limits and default count only for integer and
// double kinds; the others take their default from kPools.
struct Row {
  int32_t id;
  const char* name;
  int32_t type;
  double low, high, dflt;
};

// The registered table, in order.
const Row kRows[] = {
    {0, "Width", 2, 0, 1e8, 0},
    {1, "Color", 14, 0, 0, 0},
    {2, "IntColor", 5, 0, 0, 0},
    {3, "Distance-From-Axis", 2, -1000, 1e8, 0},
    {4, "EndStyle", 10, 0, 2, 0},
    {5, "JoinStyle", 11, 0, 2, 0},
    {6, "Dash-Length", 2, 1e-6, 1e8, 2},
    {7, "Space-Length", 2, 1e-6, 1e8, 3},
    {8, "Offset", 2, 0, 1e8, 0},
    {9, "SymbolId", 16, 0, 0, 0},
    {10, "Scale", 2, 1e-6, 1e8, 1},
    {11, "Step", 2, 1e-6, 1e8, 1},
    {12, "Orientation", 12, 0, 1, 0},
    {13, "Angle", 2, -360, 360, 0},
    {14, "Diameter", 2, 1e-6, 1e8, 1},
    {15, "Opacity", 2, 0, 100, 100},
    {16, "Font", 8, 0, 0, 0},
    {17, "Size", 2, 1e-6, 1e8, 1},
    {18, "Alignment", 7, 0, 0, 0},
    {19, "XSpacing", 2, 0, 1e8, 0},
    {20, "YSpacing", 2, 0, 1e8, 0},
    {21, "Spacing", 0, 0, 0, 0},
    {22, "BackColor", 14, 0, 0, 0},
    {23, "RGBColor", 5, 0, 0, 0},
    {24, "Node", 18, 0, 2, 0},
    {25, "XOffset", 2, 0, 1e8, 0},
    {26, "YOffset", 2, 0, 1e8, 0},
    {27, "Angle-Offset", 2, -360, 360, 0},
    {-1, "UserDefined", 0, 0, 0, 0},
};
const int kRowCount = sizeof kRows / sizeof kRows[0];

// Pairs of internal name and message key. IntColor, BackColor and RGBColor have no entry, so the
// two attribute name functions answer null for them.
const ARTNameKey_t kKeys[] = {
    {"Width", "@@Width"},
    {"Color", "@@Color"},
    {"Distance-From-Axis", "@DistanceFromAxis:Distance-From-Axis"},
    {"UserDefined", "@@UserDefined"},
    {"EndStyle", "@@EndStyle"},
    {"JoinStyle", "@@JoinStyle"},
    {"Dash-Length", "@DashLength:Dash-Length"},
    {"Space-Length", "@SpaceLength:Space-Length"},
    {"Offset", "@@Offset"},
    {"SymbolId", "@@SymbolId"},
    {"Scale", "@@Scale"},
    {"Step", "@@Step"},
    {"Orientation", "@@Orientation"},
    {"Angle", "@@Angle"},
    {"Diameter", "@@Diameter"},
    {"Opacity", "@@Opacity"},
    {"Font", "@@Font"},
    {"Size", "@@Size"},
    {"Alignment", "@@Alignment"},
    {"Spacing", "@@Spacing"},
    {"XSpacing", "@@XSpacing"},
    {"YSpacing", "@@YSpacing"},
    {"Node", "@@Node"},
    {"XOffset", "@XOffset:X Offset"},
    {"YOffset", "@YOffset:Y Offset"},
    {"Angle-Offset", "@AngleOffset:Angle-Offset"},
};

// Groups type codes by how their payload is stored. It is applied both to a declaration's type and
// to the type code a caller passes in. Codes not listed, such as the 0 of "Spacing" and
// "UserDefined", have no payload and get no pool.
Kind KindOf(int type) {
  switch (type) {
    case 1:
    case 4:
    case 10:
    case 11:
    case 12:
    case 18:
      return kInteger;
    case 2:
    case 13:
      return kDouble;
    case 3:
    case 8:
      return kText;
    case 5:
    case 14:
      return kColor;
    case 7:
      return kAnchor;
    case 16:
      return kSymbol;
    default:
      return kNone;
  }
}

// The pool of each kind of value, and the default of the kinds that point
// at theirs.
struct PoolKind {
  const char* name;
  // Number of buckets asked of HashTableCreate.
  int size;
  HashTableHashFunc hash;
  HashTableEqualFunc equal;
  const void* dflt;
};
// Indexed by Kind. A row is a pattern, not a shared pool: each declaration of that kind gets a
// pool of its own, so "Width" and "Scale" values never meet. Integer and double have no default
// here because theirs stands in the declaration's limits.
const PoolKind kPools[] = {
    {nullptr, 0, nullptr, nullptr, nullptr},
    {"Param-Integer", 1009, ARTHashParamInteger, ARTEqualParamInteger, nullptr},
    {"Param-Double", 3037, ARTHashParamDouble, ARTEqualParamDouble, nullptr},
    {"Param-Font", 1009, ARTHashParamFont, ARTEqualParamFont, kDefaultFont},
    {"Param-Color", 5051, ARTHashParamColor, ARTEqualParamColor, &kBlack},
    {"Param-Anchor", 5, ARTHashParamAnchor, ARTEqualParamAnchor, &kDefaultAnchor},
    {"Param-Symbol", 1009, ARTHashParamSymbol, ARTEqualParamSymbol, &kDefaultSymbol},
};

// The declaration looked up last by id, spared a walk of the table.
ARTParamDeclr_t* gLastDeclr = nullptr;

// A symbol's file name is a block of its own and has to go before the record that points at it.
void FreePayload(int type, void* payload) {
  if (!payload) return;
  if (KindOf(type) == kSymbol) std::free(static_cast<ARTSymbolStruct_t*>(payload)->fileName);
  std::free(payload);
}

// Payloads are raw malloc blocks because FreePayload releases them with free; the type must
// therefore need no destructor.
template <typename T>
T* Cell(const T& v) {
  T* cell = static_cast<T*>(std::malloc(sizeof(T)));
  *cell = v;
  return cell;
}

// Takes over the payload. A null payload is what marks a value as default, whatever the reason it
// is null.
ARTParameter_t* NewValue(int32_t id, void* payload) {
  ARTParameter_t* value = static_cast<ARTParameter_t*>(std::malloc(sizeof(ARTParameter_t)));
  value->id = id;
  value->isDefault = payload ? 0 : 1;
  value->payload = payload;
  return value;
}

// The payload of a new value, or null for a default value.
void* MakePayload(const ARTParamDeclr_t* d, int typeCode, const ARTValue_t& in, bool setting, bool* outOfRange) {
  // With setting true, a value equal to the default gives null, so it is pooled as the default;
  // otherwise integers, doubles, texts and colours are stored even when equal to it. An
  // out-of-range number gives null as well, and only outOfRange tells the two apart.
  switch (KindOf(d->type)) {
    case kInteger: {
      int32_t v = in.i;
      if (KindOf(typeCode) == kDouble) {
        // Out of the 32-bit range (or not a number) is out of every limit.
        if (!(std::fabs(in.d) < 2147483647.0)) {
          *outOfRange = true;
          return nullptr;
        }
        // The fraction is cut off before the limits are tested, so 2.9 passes as 2 for "EndStyle",
        // whose upper limit is 2.
        v = static_cast<int32_t>(in.d);
      }
      // Booleans skip the limit test; any integer is accepted and only the default matters.
      if (d->type == ART_TYPE_BOOL) {
        if (setting && v == d->limits.i.dflt) return nullptr;
        return Cell(v);
      }
      if (v < d->limits.i.low || v > d->limits.i.high) {
        *outOfRange = true;
        return nullptr;
      }
      if (setting && v == d->limits.i.dflt) return nullptr;
      return Cell(v);
    }
    case kDouble: {
      // Integer codes carry their number in another member of the value than doubles do, so the
      // code decides which one is read.
      double v = KindOf(typeCode) == kInteger ? in.i : in.d;
      // The default's tolerance comes first, so that a value a rounding
      // error past a limit that is also the default is no failure.
      if (setting && std::fabs(v - d->limits.d.dflt) < 1e-9) return nullptr;
      // NaN fails both comparisons and so needs its own test. For "Width" (low 0, default 0),
      // -1e-10 becomes the default when setting, but is out of range otherwise.
      if (std::isnan(v) || v < d->limits.d.low || v > d->limits.d.high) {
        *outOfRange = true;
        return nullptr;
      }
      return Cell(v);
    }
    case kText: {
      const char* text = static_cast<const char*>(in.p);
      if (!text) return nullptr;
      // Font names compare without case, so "zyq roman" counts as the default; any other text is
      // copied and the caller keeps its own.
      if (setting && strcasecmp(text, static_cast<const char*>(d->limits.dflt)) == 0) return nullptr;
      return _HString(text);
    }
    case kColor: {
      OMXColor2_t color;
      // The packed form points at a 32-bit number, not at a colour record: 0xFF8000 unpacks to the
      // bytes 255, 128 and 0. Starting from kBlack supplies the RGB space and the null palette.
      if (typeCode == ART_TYPE_PACKED_COLOR) {
        if (!in.p) return nullptr;
        int32_t packed;
        std::memcpy(&packed, in.p, sizeof packed);
        color = kBlack;
        color.c.byte[0] = static_cast<uint8_t>(packed >> 16);
        color.c.byte[1] = static_cast<uint8_t>(packed >> 8);
        color.c.byte[2] = static_cast<uint8_t>(packed);
      } else {
        if (!in.p) return nullptr;
        color = *static_cast<const OMXColor2_t*>(in.p);
      }
      if (setting &&
          ARTEqualColor(reinterpret_cast<const ARTColor_t*>(&color), reinterpret_cast<const ARTColor_t*>(&kBlack)))
        return nullptr;
      return Cell(color);
    }
    case kAnchor: {
      if (!in.p) return nullptr;
      // Anchors are not compared with the default, so one equal to it is still stored as an
      // explicit value.
      return Cell(*static_cast<const ARTAnchor_t*>(in.p));
    }
    case kSymbol: {
      if (!in.p) return nullptr;
      const ARTSymbolStruct_t* s = static_cast<const ARTSymbolStruct_t*>(in.p);
      // The file name is copied too, so that the pooled record owns it and FreePayload can free
      // it.
      return Cell(ARTSymbolStruct_t{s->id, s->fileName ? _HString(s->fileName) : nullptr});
    }
    default:
      return nullptr;
  }
}

// Puts a value into its declaration's pool and answers the record the pool holds. If an equal one
// was there already, the new value is destroyed, so callers must go on with the result and not
// with what they passed.
ARTParameter_t* Intern(const ARTParamDeclr_t* d, ARTParameter_t* value) {
  HashTableEntry_t* entry = HashTableIntern(value, d->pool, nullptr);
  ARTParameter_t* held = static_cast<ARTParameter_t*>(entry->value);
  if (held != value) ARTDestroyParameter(value);
  return held;
}

}  // namespace

// Builds gpasParameters from kRows. It has to run before any lookup, since the lookups walk the
// array up to the end entry written here.
int ARTRegisterParametersLimits() {
  Debug("< Registering Parameters ");
  for (int i = 0; i < kRowCount; ++i) {
    const Row& r = kRows[i];
    ARTParamDeclr_t& d = gpasParameters[i];
    // Clearing the whole entry leaves the pool null for kinds without one, which ARTInternParam
    // takes as a refusal.
    d = ARTParamDeclr_t{};
    d.name = r.name;
    d.id = r.id;
    d.type = r.type;
    const Kind kind = KindOf(r.type);
    if (kind == kInteger) {
      d.limits.i.low = static_cast<int32_t>(r.low);
      d.limits.i.high = static_cast<int32_t>(r.high);
      d.limits.i.dflt = static_cast<int32_t>(r.dflt);
    } else if (kind == kDouble) {
      d.limits.d.low = r.low;
      d.limits.d.high = r.high;
      d.limits.d.dflt = r.dflt;
    } else {
      // For kNone this is the null of the first kPools row.
      d.limits.dflt = kPools[kind].dflt;
    }
    if (kind != kNone) {
      const PoolKind& k = kPools[kind];
      d.pool = HashTableCreate(k.name, k.size, k.hash, k.equal, nullptr, nullptr);
    }
  }
  gpasParameters[kRowCount] = ARTParamDeclr_t{};
  gpasParameters[kRowCount].id = ART_PARAM_END;
  gLastDeclr = nullptr;
  Debug(">");
  return 1;
}

// Ids and the end entry stay, so later lookups still end; with the names gone they find nothing.
int ARTUnregisterParametersLimits() {
  for (int i = 0; i < kRowCount; ++i) {
    ARTParamDeclr_t& d = gpasParameters[i];
    // Values still pooled belong to parts nobody released; the pool goes,
    // and with it the only way to find them.
    HashTableDestroy(d.pool);
    d.pool = nullptr;
    d.name = nullptr;
    d.type = -1;
  }
  gLastDeclr = nullptr;
  return 29;
}

ARTParamDeclr_t* ARTGetParamDeclrByName(const char* name) {
  if (!name) return nullptr;
  for (ARTParamDeclr_t* d = gpasParameters; d->id != ART_PARAM_END; ++d)
    if (d->name && strcasecmp(d->name, name) == 0) return d;
  return nullptr;
}

// The name test skips entries that have been unregistered. Id -1 is a real one, that of
// "UserDefined".
ARTParamDeclr_t* ARTGetParamDeclrByIndex(int id) {
  if (gLastDeclr && gLastDeclr->id == id && gLastDeclr->name) return gLastDeclr;
  for (ARTParamDeclr_t* d = gpasParameters; d->id != ART_PARAM_END; ++d)
    if (d->id == id && d->name) return gLastDeclr = d;
  return nullptr;
}

// 0 for an unknown id, which is also the declared type of "Spacing" and "UserDefined"; the result
// alone cannot tell them apart.
int ARTGetParamType(int id) {
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(id);
  return d ? d->type : 0;
}

const char* ARTGetParamNameByIndex(int id) {
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(id);
  return d ? d->name : nullptr;
}

// A null list contains nothing, and ART_PARAM_END itself is never found, as the walk stops there.
int ARTIsParamList(const int32_t* ids, int id) {
  if (!ids) return 0;
  for (; *ids != ART_PARAM_END; ++ids)
    if (*ids == id) return 1;
  return 0;
}

int ARTIsGroundParam(int id) { return ARTIsParamList(gpanGroundParameters, id); }

// Frees the record without touching any pool, so it suits only values that were never pooled or
// have just left their pool. The answer is always 0.
int ARTDestroyParameter(ARTParameter_t* value) {
  if (!value) return 0;
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(value->id);
  // A value outlives its declaration only at shutdown; its payload is then
  // still a plain cell, and a symbol's name the one extra block.
  FreePayload(d ? d->type : ART_TYPE_INT, value->payload);
  std::free(value);
  return 0;
}

// Both sides pass through NLSLookup before comparison, so the match is made on the looked-up
// texts, without regard to case. The first match wins, and the internal name is returned.
const char* ARTNameOfText(const ARTNameKey_t* keys, int count, const char* text) {
  if (!text) return nullptr;
  const char* wanted = NLSLookup(text);
  for (int i = 0; i < count; ++i)
    if (strcasecmp(NLSLookup(keys[i].key), wanted) == 0) return keys[i].name;
  return nullptr;
}

// The way back from a name gives the message key, not its looked-up text: "width" yields
// "@@Width".
const char* ARTKeyOfName(const ARTNameKey_t* keys, int count, const char* name) {
  if (!name) return nullptr;
  for (int i = 0; i < count; ++i)
    if (strcasecmp(keys[i].name, name) == 0) return keys[i].key;
  return nullptr;
}

const char* GetInternalAttributeName(const char* text) {
  return ARTNameOfText(kKeys, sizeof kKeys / sizeof kKeys[0], text);
}

const char* GetNLSAttributeName(const char* name) { return ARTKeyOfName(kKeys, sizeof kKeys / sizeof kKeys[0], name); }

// Looks for an equal value without interning it, so the count is unchanged and the caller gains no
// reference.
void* ARTPoolFind(HashTable_t* pool, const void* value) {
  if (!pool || !value) return nullptr;
  // The unsigned cast keeps the bucket index in range for a negative hash: -1 in 1009 buckets
  // gives 382, where a signed remainder would give -1.
  const int b = static_cast<int>(static_cast<uint32_t>(pool->valueHash(value, pool->bucketCount)) %
                                 static_cast<uint32_t>(pool->bucketCount));
  for (const HashTableNode_t* n = pool->buckets[b].next; n; n = n->next)
    if (pool->valueEqual(n->entry->value, value)) return n->entry->value;
  return nullptr;
}

// Compares addresses, not contents: an equal copy that is not the pooled record itself counts 0.
int ARTPoolCount(HashTable_t* pool, const void* value) {
  if (!pool || !value) return 0;
  const int b = static_cast<int>(static_cast<uint32_t>(pool->valueHash(value, pool->bucketCount)) %
                                 static_cast<uint32_t>(pool->bucketCount));
  for (const HashTableNode_t* n = pool->buckets[b].next; n; n = n->next)
    if (n->entry->value == value) return n->entry->count;
  return 0;
}

// Null comes back only when the declaration is missing or has no pool. An out-of-range number
// yields the default value with the flag set, so the caller must look at the flag. It is never
// cleared here and has to start as false.
ARTParameter_t* ARTInternParam(const ARTParamDeclr_t* declr, int typeCode, const ARTValue_t& value, bool setting,
                               bool* outOfRange) {
  if (!declr || !declr->pool) return nullptr;
  bool ignored = false;
  void* payload = MakePayload(declr, typeCode, value, setting, outOfRange ? outOfRange : &ignored);
  return Intern(declr, NewValue(declr->id, payload));
}

ARTParameter_t* ARTInternDefaultParam(const ARTParamDeclr_t* declr) {
  if (!declr || !declr->pool) return nullptr;
  return Intern(declr, NewValue(declr->id, nullptr));
}

// Interning the pooled record again adds a reference. It goes to HashTableIntern directly, since
// nothing new is made that might have to be destroyed.
void ARTRetainParam(ARTParameter_t* value) {
  if (!value) return;
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(value->id);
  if (d && d->pool) HashTableIntern(value, d->pool, nullptr);
}

void ARTReleaseParam(ARTParameter_t* value) {
  if (!value) return;
  const ARTParamDeclr_t* d = ARTGetParamDeclrByIndex(value->id);
  if (!d || !d->pool) return;
  int left = 0;
  // The record is destroyed only when the release succeeded and no references are left; until then
  // other parts may still use it.
  if (HashTableReleaseExact(value, d->pool, &left) == 0 && left <= 0) ARTDestroyParameter(value);
}

// Resolves a default value to the declaration's default at reading time: a default "Dash-Length"
// answers a pointer to 2.0. The result belongs to the value or the declaration, must not be freed,
// and its type follows the kind.
const void* ARTParamPayloadOf(const ARTParamDeclr_t* d, const ARTParameter_t* value) {
  if (value && !value->isDefault && value->payload) return value->payload;
  if (!d) return nullptr;
  switch (KindOf(d->type)) {
    case kInteger:
      return &d->limits.i.dflt;
    case kDouble:
      return &d->limits.d.dflt;
    case kNone:
      return nullptr;
    default:
      return d->limits.dflt;
  }
}

// A null value gives null here, whereas ARTParamPayloadOf with a declaration would give the
// default.
const void* ARTParamPayload(const ARTParameter_t* value) {
  return value ? ARTParamPayloadOf(ARTGetParamDeclrByIndex(value->id), value) : nullptr;
}

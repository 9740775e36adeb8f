// The primitive registry and the start and end of the style system.
#include "base/omxrst/artregistry.h"

#include <strings.h>

#include <cstdlib>
#include <initializer_list>

#include "base/low/debug.h"
#include "base/low/heap.h"
#include "base/low/impexit.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/rstdriver.h"

namespace {

// Keeps the drawing primitives as records in two growing arrays, one public and one private, and
// finds them by id or by name. ARTInitSystem fills the arrays through ARTRegisterPrimitives, which
// then has the draw functions installed into the finished records; ARTShutdownSystem frees them.
// Lookups scan the public array, then the private one, and remember the last hit, while the
// first/next functions walk public records only. Record pointers handed out point straight into
// the arrays, so they hold only until the next registration or shutdown.
struct Table {
  ARTPrimitiveDeclr_t* records = nullptr;
  int16_t count = 0;
  // Stays equal to count, because Register grows the array by exactly one record at a time.
  int16_t allocated = 0;
};

Table gPublic, gPrivate;
bool gInitialised = false;
// The last primitive found by id and by name.
ARTPrimitiveDeclr_t* gLastById = nullptr;
// Both caches are set only by successful lookups, and a cached record has a name, since Find stops
// before the nameless terminator.
ARTPrimitiveDeclr_t* gLastByName = nullptr;

// Ids are compared by their low 16 bits, as signed values, so 66546 (65536 + 1010) finds the same
// primitive as 1010.
inline int Low16(int id) { return static_cast<int16_t>(static_cast<uint16_t>(id)); }

// Appends one record and takes its own copies of the name and the parameter list. The order of
// params matters, because ARTGetPrimParamIndex returns positions in it.
void Register(int id, const char* name, int family, int isPrivate, std::initializer_list<int32_t> params) {
  Table& t = isPrivate ? gPrivate : gPublic;
  // realloc may move the whole array and leaves the new record uninitialised, so a field not
  // assigned below would hold garbage.
  t.records = static_cast<ARTPrimitiveDeclr_t*>(std::realloc(t.records, sizeof(ARTPrimitiveDeclr_t) * (t.count + 1)));
  ARTPrimitiveDeclr_t& p = t.records[t.count];
  ++t.count;
  ++t.allocated;
  p.id = id;
  p.name = name ? _HString(name) : nullptr;
  p.paramCount = static_cast<int32_t>(params.size());
  p.params = nullptr;
  if (p.paramCount > 0) {
    p.params = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * params.size()));
    int i = 0;
    for (int32_t param : params) p.params[i++] = param;
  }
  p.type = family;
  p.func = nullptr;
  p.isPrivate = isPrivate;
  p.pool = nullptr;
  // The terminator, with id 0 and no name, gets no pool, so code that uses a pool must check it
  // for null.
  if (id > 0 && name) {
    char* poolName = HSPrintf("Prim-%s", name);
    p.pool = HashTableCreate(poolName, 3001, ARTHashPart, ARTEqualPart, nullptr, nullptr);
    std::free(poolName);
  }
  // The array may have moved, which would leave the cached pointers dangling.
  gLastById = gLastByName = nullptr;
}

// Frees what each record owns before the array itself. Resetting the table to empty makes a second
// call harmless and lets registration start afresh.
void FreeTable(Table& t) {
  for (int i = 0; i < t.count; ++i) {
    std::free(t.records[i].name);
    std::free(t.records[i].params);
    if (t.records[i].pool) HashTableDestroy(t.records[i].pool);
  }
  std::free(t.records);
  t = Table{};
}

// The public records up to the terminator, then the private ones.
template <typename Match>
ARTPrimitiveDeclr_t* Find(Match match) {
  for (int i = 0; i < gPublic.count && gPublic.records[i].id != 0; ++i)
    if (match(gPublic.records[i])) return &gPublic.records[i];
  for (int i = 0; i < gPrivate.count && gPrivate.records[i].id != 0; ++i)
    if (match(gPrivate.records[i])) return &gPrivate.records[i];
  return nullptr;
}

// Gives -1 for null and for private records, which lie outside the public array. The next
// functions turn that into the end of the walk.
int PublicIndex(const ARTPrimitiveDeclr_t* p) {
  if (!p || !gPublic.records || p < gPublic.records || p >= gPublic.records + gPublic.count) return -1;
  return static_cast<int>(p - gPublic.records);
}

// Scans from an index up to the terminator, so starting one past the current record continues a
// walk.
template <typename Keep>
ARTPrimitiveDeclr_t* NextPublic(int from, Keep keep) {
  for (int i = from; i < gPublic.count && gPublic.records[i].id != 0; ++i)
    if (keep(gPublic.records[i])) return &gPublic.records[i];
  return nullptr;
}

bool IsRaster(const ARTPrimitiveDeclr_t& p) { return p.type == ART_PRIM_RASTER; }
// Everything outside the raster family counts as vector, points and text included.
bool IsVector(const ARTPrimitiveDeclr_t& p) { return p.type != ART_PRIM_RASTER; }

struct IdPair {
  int from, to;
};
// Old ids on the left, current ones on the right. Several old ids may share one target: 10 and 15
// both become 1010.
const IdPair kOldIds[] = {{10, 1010},  {15, 1010},  {25, 25},    {30, 30},    {40, 40},    {50, 50},
                          {100, 1100}, {110, 110},  {120, 1100}, {200, 1200}, {210, 1200}, {310, 310},
                          {600, 1600}, {610, 1600}, {620, 1600}, {630, 1630}};

struct NamePair {
  const char *from, *to;
};
// "Simple-Point" is also the name of a private primitive. Looked up directly it finds record 2000,
// but translated through this table first it leads to the public record 1200.
const NamePair kOldNames[] = {{"Simple-Line", "Line - Solid"},
                              {"Complexe-Line", "Line - Solid"},
                              {"Dash-Line", "Line - Dash"},
                              {"Spaced-Symbol", "Line - Spaced Symbols"},
                              {"Dotted-Line", "Line - Dotted"},
                              {"Arrowhead-Line", "Line - Arrowhead"},
                              {"Solid-Polygon", "Polygon - Fill"},
                              {"Pattern-Fill", "Polygon - Patterned Fill"},
                              {"Transparent-Polygon", "Polygon - Fill"},
                              {"Simple-Point", "Point - Symbol"},
                              {"Point-Symbol", "Point - Symbol"},
                              {"Vector-Text", "Vector - Text"},
                              {"Solid-Fill", "Raster - Fill"},
                              {"Transparent", "Raster - Fill"},
                              {"Translucent-Fill", "Raster - Fill"},
                              {"See-Through-Pattern", "Raster - Pattern Fill"}};

int ParamCountOf(int primitiveId) { return ARTGetPrimParamCount(primitiveId); }

}  // namespace

void ARTRegisterPrimitives() {
  Debug("< Registering Primitives and initalizing containers ");
  // Gives the parameter code a way to ask for a primitive's parameter count.
  ARTSetPrimitiveParamCountFunc(ParamCountOf);
  Register(1200, "Point - Symbol", ART_PRIM_POINT, 0, {1, 10, 27, 9});
  Register(2000, "Simple-Point", ART_PRIM_POINT, 1, {1, 10});
  Register(1010, "Line - Solid", ART_PRIM_LINE, 0, {0, 4, 5, 1, 3});
  Register(11, "Private-Symbol-Line", ART_PRIM_LINE, 1, {0, 1, 3, 4, 5});
  Register(25, "Line - Dash", ART_PRIM_LINE, 0, {0, 1, 3, 6, 7, 8});
  Register(40, "Line - Dotted", ART_PRIM_LINE, 0, {1, 14, 11, 8, 3});
  Register(30, "Line - Spaced Symbols", ART_PRIM_LINE, 0, {9, 1, 10, 11, 8, 12, 3, 13});
  Register(50, "Line - Arrowhead", ART_PRIM_LINE, 0, {9, 1, 10, 12, 24, 3, 13});
  Register(1100, "Polygon - Fill", ART_PRIM_POLYGON, 0, {1, 15});
  Register(110, "Polygon - Patterned Fill", ART_PRIM_POLYGON, 0, {1, 10, 9, 19, 20});
  Register(310, "Vector - Text", ART_PRIM_TEXT, 0, {1, 17, 16, 18});
  Register(1600, "Raster - Fill", ART_PRIM_RASTER, 0, {1, 15});
  Register(1630, "Raster - Pattern Fill", ART_PRIM_RASTER, 0, {1, 9, 10, 19, 20});
  // The terminator must be the last public record: searches and walks stop at id 0, so a public
  // primitive registered after it would not be found.
  Register(0, nullptr, 0, 0, {});
  // Runs after all registrations, since Register clears func and ARTSetPrimFunc fails for an id
  // that has no record yet.
  ARTInstallPrimitiveFuncs();
  ARTBuildSymbolStyleList();
  Debug(">");
}

void ARTUnregisterPrimitives() {
  FreeTable(gPrivate);
  FreeTable(gPublic);
  // The cached records have just been freed.
  gLastById = gLastByName = nullptr;
}

ARTPrimitiveDeclr_t* ARTGetFirstPrimitive() { return gPublic.count ? gPublic.records : nullptr; }

ARTPrimitiveDeclr_t* ARTGetFirstVectorPrimitive() { return NextPublic(0, IsVector); }
ARTPrimitiveDeclr_t* ARTGetNextVectorPrimitive(const ARTPrimitiveDeclr_t* primitive) {
  int i = PublicIndex(primitive);
  return i < 0 ? nullptr : NextPublic(i + 1, IsVector);
}

ARTPrimitiveDeclr_t* ARTGetFirstRasterPrimitive() { return NextPublic(0, IsRaster); }
ARTPrimitiveDeclr_t* ARTGetNextRasterPrimitive(const ARTPrimitiveDeclr_t* primitive) {
  int i = PublicIndex(primitive);
  return i < 0 ? nullptr : NextPublic(i + 1, IsRaster);
}

// Returns null for an unknown id. Id 0 is never found either, because the scan ends before the
// terminator.
ARTPrimitiveDeclr_t* ARTGetPrimitiveById(int id) {
  const int wanted = Low16(id);
  if (gLastById && Low16(gLastById->id) == wanted) return gLastById;
  ARTPrimitiveDeclr_t* p = Find([wanted](const ARTPrimitiveDeclr_t& r) { return Low16(r.id) == wanted; });
  if (p) gLastById = p;
  return p;
}

// Ignores case, and matches current names only; old names must go through ARTLookupNewPrimName
// first.
ARTPrimitiveDeclr_t* ARTGetPrimitiveByName(const char* name) {
  if (!name) return nullptr;
  if (gLastByName && strcasecmp(gLastByName->name, name) == 0) return gLastByName;
  ARTPrimitiveDeclr_t* p =
      Find([name](const ARTPrimitiveDeclr_t& r) { return r.name && strcasecmp(r.name, name) == 0; });
  if (p) gLastByName = p;
  return p;
}

int ARTGetPrimIdByName(const char* name) {
  const ARTPrimitiveDeclr_t* p = ARTGetPrimitiveByName(name);
  return p ? p->id : 0;
}

const char* ARTGetPrimNameById(int id) {
  const ARTPrimitiveDeclr_t* p = ARTGetPrimitiveById(id);
  return p ? p->name : nullptr;
}

int ARTGetPrimType(int id) {
  const ARTPrimitiveDeclr_t* p = ARTGetPrimitiveById(id);
  return p ? p->type : 0;
}

ARTPrimFunc_t ARTGetPrimFunc(int id) {
  const ARTPrimitiveDeclr_t* p = ARTGetPrimitiveById(id);
  return p ? p->func : nullptr;
}

int ARTGetPrimParamCount(int id) {
  const ARTPrimitiveDeclr_t* p = ARTGetPrimitiveById(id);
  return p ? p->paramCount : 0;
}

// Returns the position of a parameter in the primitive's list, or -1 if it has none. A general
// colour entry also answers for the RGB and integer colour parameters, so callers may ask for
// either form.
int ARTGetPrimParamIndex(const ARTPrimitiveDeclr_t* primitive, int parameterId) {
  if (!primitive || !primitive->params) return -1;
  for (int i = 0; i < primitive->paramCount; ++i) {
    const int p = primitive->params[i];
    if (p == parameterId) return i;
    if (p == ART_PARAM_COLOR && (parameterId == ART_PARAM_RGBCOLOR || parameterId == ART_PARAM_INTCOLOR)) return i;
  }
  return -1;
}

// Makes a single translation step, so 100 gives 1100. Negative ids and ids not in the table come
// back unchanged, which makes it harmless to pass a current id.
int ARTLookupNewPrimId(int id) {
  if (id < 0) return id;
  for (const IdPair& p : kOldIds)
    if (p.from == id) return p.to;
  return id;
}

// The result is either a string from the table or the caller's own pointer, so it must not be
// freed.
const char* ARTLookupNewPrimName(const char* name) {
  if (!name) return nullptr;
  for (const NamePair& p : kOldNames)
    if (strcasecmp(p.from, name) == 0) return p.to;
  return name;
}

// Debug dump of the style parts held in the pools of the public primitives.
void ARTPrintPrimitivesTable() {
  for (int i = 0; i < gPublic.count && gPublic.records[i].id != 0; ++i) {
    const ARTPrimitiveDeclr_t& p = gPublic.records[i];
    Debug("\nHash Table Content for %s\n", p.name);
    if (!p.pool) continue;
    // The elements of the bucket array serve as list heads, so the entries start at next.
    for (int b = 0; b < p.pool->bucketCount; ++b)
      for (const HashTableNode_t* n = p.pool->buckets[b].next; n; n = n->next)
        Debug("  bucket %d: part %p priority %d, %d reference(s)\n", b, n->entry->value,
              static_cast<const ARTPart_t*>(n->entry->value)->priority, n->entry->count);
  }
}

ARTPrimitiveDeclr_t* ARTGetPrimitivesArray() { return gPublic.records; }
// Counts the terminator too: after ARTRegisterPrimitives it is 12, for 11 public primitives. Loops
// over the array must still stop at id 0.
int16_t ARTGetPrimitivesCount() { return gPublic.count; }

// Changes the record in place, so cached and handed-out pointers stay valid. Returns 0 if the id
// is unknown.
int ARTSetPrimFunc(int id, ARTPrimFunc_t func) {
  ARTPrimitiveDeclr_t* p = ARTGetPrimitiveById(id);
  if (!p) return 0;
  p->func = func;
  return 1;
}

void ARTInitSystem() {
  if (gInitialised) return;
  Debug("< Initializing ART System ");
  IMPAtExit(ARTShutdownSystem);
  ARTRegisterParametersLimits();
  ARTRegisterPrimitives();
  GDBRSTRegister();
  Debug(">\n");
  // Set last, so ARTShutdownSystem does nothing unless the start has run to its end.
  gInitialised = true;
}

// Runs at exit through IMPAtExit. The pools are destroyed along with the records, so no primitive
// may be used afterwards.
void ARTShutdownSystem() {
  if (!gInitialised) return;
  ARTUnregisterParametersLimits();
  ARTUnregisterPrimitives();
}

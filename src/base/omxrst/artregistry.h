// The primitive registry: the process-wide table of drawing primitives
// (id, name, family, parameters in part storage order, draw function and
// the pool of the primitive's parts), the translation of ids and names of
// older releases, and the start and end of the whole style system.
#pragma once

#include <cstdint>

#include "base/gdb/core/stylepools.h"
#include "platform/export/zyqapi.h"

struct ARTDrawContext_t;
struct GDBLayer_t;
struct GDBShape;

// Primitive families.
enum ARTPrimType : int32_t {
  ART_PRIM_POINT = 1,
  ART_PRIM_LINE = 2,
  ART_PRIM_POLYGON = 3,
  ART_PRIM_TEXT = 4,
  ART_PRIM_RASTER = 5
};

// Draws one shape with one part: the part's value array holds one entry
// per parameter of the primitive.
typedef int (*ARTPrimFunc_t)(ARTDrawContext_t* context, GDBLayer_t* layer, int32_t shapeId, GDBShape* shape,
                             ARTParameter_t** values);

struct ZYQ_API ARTPrimitiveDeclr_t {
  int32_t id;  // only the low 16 bits count; 0 ends the public table
  char* name;
  int32_t paramCount;
  int32_t* params;
  int32_t type;  // ARTPrimType
  ARTPrimFunc_t func;
  int32_t isPrivate;
  HashTable_t* pool;  // "Prim-<name>"
};

ZYQ_API void ARTRegisterPrimitives();
ZYQ_API void ARTUnregisterPrimitives();
ZYQ_API ARTPrimitiveDeclr_t* ARTGetFirstPrimitive();
ZYQ_API ARTPrimitiveDeclr_t* ARTGetFirstVectorPrimitive();
ZYQ_API ARTPrimitiveDeclr_t* ARTGetNextVectorPrimitive(const ARTPrimitiveDeclr_t* primitive);
ZYQ_API ARTPrimitiveDeclr_t* ARTGetFirstRasterPrimitive();
ZYQ_API ARTPrimitiveDeclr_t* ARTGetNextRasterPrimitive(const ARTPrimitiveDeclr_t* primitive);
ZYQ_API ARTPrimitiveDeclr_t* ARTGetPrimitiveById(int id);
ZYQ_API ARTPrimitiveDeclr_t* ARTGetPrimitiveByName(const char* name);
ZYQ_API int ARTGetPrimIdByName(const char* name);
ZYQ_API const char* ARTGetPrimNameById(int id);
ZYQ_API int ARTGetPrimType(int id);
ZYQ_API ARTPrimFunc_t ARTGetPrimFunc(int id);
ZYQ_API int ARTGetPrimParamCount(int id);
// The position of the parameter in the primitive's list, -1 when it does
// not take it; "Color" also answers for "RGBColor" and "IntColor".
ZYQ_API int ARTGetPrimParamIndex(const ARTPrimitiveDeclr_t* primitive, int parameterId);
ZYQ_API int ARTLookupNewPrimId(int id);
ZYQ_API const char* ARTLookupNewPrimName(const char* name);
ZYQ_API void ARTPrintPrimitivesTable();
// The public table (closed by its terminator) and its 16-bit count.
ZYQ_API ARTPrimitiveDeclr_t* ARTGetPrimitivesArray();
ZYQ_API int16_t ARTGetPrimitivesCount();
ZYQ_API void ARTInitSystem();
ZYQ_API void ARTShutdownSystem();

// Installs the draw function of a registered primitive; 1, or 0 when no
// primitive has the id.
int ARTSetPrimFunc(int id, ARTPrimFunc_t func);

// Attributes of rebuilt topologies: the areas of one topological area
// layer are paired with those of another by their interior points and
// whole polygons, and attribute values are copied across by field name.
// Also the extents of the shapes a query selects.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

struct ZYQ_API AreaShapeRec_tp {
  int32_t nAreaId;
  GDBShape* psShape;           // the whole polygon, owned
  int32_t* panRingStarts;      // owned, may be null
  GDBVertex* psInteriorPoint;  // owned
  int32_t bMatched;
};

// A pair of areas: the id in the first layer of a correlation, then the
// id in the second.
struct ZYQ_API ShapeIdRec_tp {
  int32_t nIdA;
  int32_t nIdB;
};

// Appends a record per area; 1 when every area gave one.
ZYQ_API int FillAreaShapeRecVec(GDBLayer_t* layer, std::vector<AreaShapeRec_tp>& records);
ZYQ_API void DestroyAreaShapeRecVec(std::vector<AreaShapeRec_tp>& records, GDBLayer_t* layer);
// Pairs every area of a with an area of b (appended); 1 when every area
// of a found a partner.
ZYQ_API int GDBCorrelateTopoAreas(GDBLayer_t* a, GDBLayer_t* b, std::vector<ShapeIdRec_tp>& pairs);
// Copies the attributes of the source's areas onto the destination's
// matching areas; the destination's topology and measure fields keep
// their values. 1 done completely, else 0.
ZYQ_API int GDBCopyTopoAreaAttributes(GDBLayer_t* source, GDBLayer_t* destination);
// map[i] (may be null): the first field of b named like field i of a, or
// -1. 1 when every field of a has one.
ZYQ_API int GDBGetSchemaMapping(GDBLayer_t* a, GDBLayer_t* b, int* map);
// Copies the mapped values (map: per destination field, the source field
// or -1); 0 when either record is missing.
ZYQ_API int GDBCopyAttrValues(GDBLayer_t* source, int sourceId, GDBLayer_t* destination, int destinationId,
                              const int* map);
// The extents of the shapes the query selects (all without one); 0 when
// it selects nothing, leaving min and max alone.
ZYQ_API int GDBCalcExtentsWithQuerry(GDBLayer_t* layer, GDBVertex& min, GDBVertex& max, char* query);

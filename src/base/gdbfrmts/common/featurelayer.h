// What the read-only drivers of one layer of geographic features share: their capability words and the
// georeferencing of their layer in degrees.
#pragma once

struct GDBCaps_t;
struct ProjInfo_t;

// Words counted from 1: 1, 3, 12 (one layer) and 16 to 20 set; 5 to 10,
// 14, 15, 22, 23 (the shapes stay the driver's), 27 and 28 cleared.
void FeatureLayerCaps(GDBCaps_t& caps);
// "LONG E00" with the corner 0, 0 and unit pixels; the projection kind.
int LongLatLayerProjection(ProjInfo_t* projection);

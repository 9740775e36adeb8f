// The vector layers of open script files as the vector and statistics
// intrinsics find them, and the field arguments they take.
#pragma once

#include "cv/mapmodel/scriptvalues.h"

struct GDBLayer_t;

// The layer of the file specifier and layer number (topological layers
// linked first), or null after error 608 "Non existant layer".
GDBLayer_t* GetScriptVectorLayer(VORNNode* file, VORNNode* number);
// The field that argv[position] names (a field number from 1 or a name)
// as an index from 0, or -1 after the error.
int ResolveFieldSpec(VORNNode** argv, int position, GDBLayer_t* layer);
// The field aggregates, the channel statistics (RegisterStatsIntrinsics)
// and the vector intrinsics (RegisterVectorIntrinsics).
void RegisterStatsIntrinsics();
void RegisterVectorIntrinsics();

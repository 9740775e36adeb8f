// The neighbour report: one record per neighbour relation of the areas of
// a layer, written into a table layer the caller gives.
#pragma once

#include "platform/export/zyqapi.h"

#include "base/low/progress.h"

class LayerDef;
struct GDBLayer_t;

// Runs the area neighbourhood analysis of the operation (0 adjacent, 1
// surrounding, 2 surrounded by) on the input's areas: a topological area
// layer, a whole-polygon layer, an unstructured layer holding areas only,
// or a thematic raster with an attribute table. Adds to the output layer
// "InputId", the neighbour's id ("Adj.Id", or "Sur.Id" / "SurBy.Id" with
// "Level"), "SharedPerim" and "%Perim", then "Input(<name>)" per listed
// input field and "Nghbr(<name>)" per listed neighbour field, and writes
// one shape per result row; a row about the outside (neighbour -1) keeps
// the neighbour copies at their defaults. 1 done; 0, adding nothing, when
// the input or the operation cannot be used or no analysis is available.
ZYQ_API int GDBGetNeighbors(const LayerDef& input, int selectedOnly, int operation, int outsideReport,
                            int separateReport, const int* inputFields, int inputFieldCount, const int* neighborFields,
                            int neighborFieldCount, IMPProgressFunc progress, void* progressData, GDBLayer_t* output);

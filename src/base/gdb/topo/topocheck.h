// The consistency check of a linked topology: every id stored in one
// layer exists in its sibling and is answered by a reference back, nodes
// lie on the arc ends that name them, nodes have one vertex and areas
// none, and every area's arcs close into rings.
#pragma once

#include <cstdio>

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// layer: any layer of the topology. keepGoing bit 0 checks everything,
// else each pass stops at its first finding. tolerance: the largest
// difference in x and in y between a node and an arc end. Findings are
// warnings and lines of the report stream (may be null). 1 consistent,
// else 0.
ZYQ_API int GDBTopoConsistencyCheck(GDBLayer_t* layer, int keepGoing, const double* tolerance, FILE* report,
                                    void (*progress)(double));

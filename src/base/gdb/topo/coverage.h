// Services shared by the drivers of arc-node-area coverages, which show a
// coverage as several vector layers: the metadata entries that tell a
// layer's part in the coverage's topology, and the node layer that a
// coverage does not store, built from its arcs.
//
// The first word of a coverage layer's driver data is its kind; a layer
// without driver data is the node layer built here.
#pragma once

#include <cstdio>

typedef char** StringList;
struct GDBLayer_t;
struct GDBTopoLink;

enum {
  GDB_COVERAGE_ARCS = 1,
  GDB_COVERAGE_POINTS = 3,
  GDB_COVERAGE_AREAS = 4,
  GDB_COVERAGE_NODES = 5,
  GDB_COVERAGE_TABLE = 7
};

// Sets the layer's "LAYER_TYPE" entry in the list (and answers the list):
// "ARCS", "POINTS" or "TABLE" by its kind, or, with the topology flag and
// for the coverage's arcs, areas or node layer, "TOPO_ARCS", "TOPO_AREAS"
// or "TOPO_NODES" together with "ARC_REF", "AREA_REF" and "NODE_REF" for
// those of the three other layers that exist.
StringList GDBCoverageDescribeLayer(StringList entries, GDBLayer_t* layer, GDBLayer_t** layers, int count,
                                    int topology);

// Completes a coverage layer's metadata: for each of AREA, PERIMETER and
// LENGTH that the layer has as a field and the list does not name yet,
// "Area_FieldId", "Perimeter_FieldId" or "Length_FieldId" naming it and
// its "Field_<name>_ConversionName" ("Square Meters", "Meters").
StringList GDBCoverageMeasureEntries(StringList entries, GDBLayer_t* layer);
// A new list of the entries a coverage layer stores: without "LAYER_TYPE"
// and the "*_REF" entries, which follow from the coverage itself; null
// when none is left.
StringList GDBCoverageStoredEntries(const StringList entries);

// The next id after previous (-1 starts) among the shapes the node layer
// holds in its caches; -1 after the last.
int GDBCoverageNextNodeId(const GDBLayer_t* nodes, int previous);

// Appends to the coverage's layers a node layer of that name and
// description, linked into the topology record and built from the arcs:
// one node per arc end, listing its arcs in the field "ArcIdList" (hidden),
// kept in the layer's read cache. The file's write flag is as it was
// afterwards. The new layer, or null when it could not be built (the
// array keeps the layer, linked but without nodes, even then).
GDBLayer_t* GDBCoverageAddNodeLayer(GDBLayer_t* arcs, FILE* fp, GDBLayer_t*** layers, int* count, GDBTopoLink* topology,
                                    const char* name, const char* description);

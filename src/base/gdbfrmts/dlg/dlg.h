// The Digital Line Graph driver (optional distribution format, format 21):
// line records offered as the one vector segment of the record-window
// interface, the writer that lays out a whole file with its node table,
// and the node builder of topological arc layers.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>
#include <vector>

struct GDBInfo_s;
struct GDBLayer_t;
struct GDBTestInfo;
struct GDBVecInfo;
struct ProjInfo_t;

ZYQ_API GDBInfo_s* DLGRegister();

// The driver's slots.
ZYQ_API int DLGProbe(const GDBTestInfo* probe);
// The structural test: 1 when the file's fourth record is a DLG header
// record; *recordSize (when given) receives 129 for files with line ends,
// 81 for 80-column records without them.
ZYQ_API int DLGTestFile(const char* path, int* recordSize);
ZYQ_API FILE* DLGOpen(const char* path, const char* mode);
ZYQ_API FILE* DLGCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API int DLGClose(FILE* fp);
ZYQ_API int DLGSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int DLGSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
ZYQ_API int DLGVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
ZYQ_API int DLGVectorIO(GDBVecInfo* info, int mode, int firstStruct, int nStruct, int* vertexCounts, int* kinds,
                        int* groups, int* attributes, double** vertexPointers, double* buffer, int capacity);
ZYQ_API int DLGSetProjectionInfo(GDBLayer_t* layer, const ProjInfo_t* projection);

// ---- the writer ----

// One entry of the node table: an end point shared by the lines listed.
struct DLGNode {
  int id = 0;
  double x = 0, y = 0;
  std::vector<int> starts;  // +line numbers of lines that start here
  std::vector<int> ends;    // -line numbers of lines that end here
};

// Two entries per structure (first and last vertex) sorted by x then y,
// with exactly equal points merged into one; the ids run 1, 2, ... in
// sorted order when anything merged, else in the order added. `firsts` and
// `lasts` hold the end points of the n structures, as (x, y) pairs.
ZYQ_API std::vector<DLGNode> DLGBuildNodeTable(const double* firsts, const double* lasts, int n);
// The id of the node at the point, with the signed line number appended to
// its start list (positive) or end list (negative); -1 when no node is
// there.
ZYQ_API int DLGFindNode(std::vector<DLGNode>* table, double x, double y, int line);
// Records 1 to 15 of the file laid out from the information record.
ZYQ_API void DLGWriteHeader(const GDBVecInfo* info, FILE* out, int nodes, int lines);
// Writes the whole file of the created handle named in the record: answers
// nStruct.
ZYQ_API int DLGWriteFile(GDBVecInfo* info, int firstStruct, int nStruct, const int* vertexCounts, const int* kinds,
                         const int* attributes, double** vertexPointers, const double* buffer);

// ---- topology ----

// Builds the layer "Node" in the target file from the node ids an arc
// layer's topology link names for its arcs: 1, or 0 after a trapped error.
// The unused argument is kept for callers of the exported form.
ZYQ_API int DLGDBTopoBuildNodes(GDBLayer_t* arcs, FILE* target, int unused, GDBLayer_t** nodes,
                                void (*progress)(double));

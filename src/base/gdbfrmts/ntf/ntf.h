// The generic NTF 2.0 driver (format 140): the logical record reader that
// joins continued lines, grids offered as function channels and other
// volumes offered as two read-only vector segments.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct GDBInfo_s;
struct GDBTestInfo;
struct GDBVecInfo;
struct ProjInfo_t;

enum { NTF_FORMAT = 140 };

// The state of one open volume, in the driver's list (next and handle
// first, as Promote expects).
struct ZYQ_API NTFInfo_t {
  NTFInfo_t* next = nullptr;
  FILE* handle = nullptr;
  bool hasDatabaseHeader = false;
  std::string databaseHeader;  // the latest "02" record before the section header
  int gridKind = 1;            // 1 ordinary grid, 0 profile-form terrain model
  std::string record;          // the reader's logical record
  bool pushBack = false;       // the next read answers `record` again
  bool hasPending = false;     // `pending` starts the next record
  std::string pending;
  bool raster = false;
  int xyLen = 10;
  double xyMult = 1, zMult = 1, xOrig = 0, yOrig = 0;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int width = 0, height = 0, channels = 0;
  int lastFeature = -1;
  int shapeCount = -1;
  int64_t vertexCount = -1;
  // Where VectorIO stopped on a full vertex array.
  int savedKind = 0, savedId = 0, savedValue = 0;
  // VectorIO's reading state between calls.
  bool nodeFlag = false;
  bool hasHeldGeometry = false;
  std::string heldGeometry;
  std::vector<int16_t> grid;  // width x height, row 0 at the north; empty until read
};

ZYQ_API void NTFRegister();

ZYQ_API int NTFTestOpen(const GDBTestInfo* probe);
ZYQ_API FILE* NTFOpen(const char* path, const char* mode);
ZYQ_API int NTFClose(FILE* fp);
// The next logical record of the volume at the front of the driver's list
// ("0%" ends it, continuations joined), or null at the end of the file.
ZYQ_API const char* NTFReadRecord();
ZYQ_API int NTFReadGridChan(FILE* fp, intptr_t channel, int row, int count, void* buffer);
ZYQ_API int NTFProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
ZYQ_API int NTFSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int NTFSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text);
ZYQ_API int NTFVectorInfo(FILE* fp, int mode, int segment, GDBVecInfo* info);
ZYQ_API int NTFVectorIO(GDBVecInfo* info, int mode, int first, int count, int* vertexCounts, int* kinds, int* ids,
                        int* attributes, double** vertexPointers, double* buffer, int capacity);

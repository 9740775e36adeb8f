// Ilwis raster maps (format 102, "MPR"): a ".mpr" definition file naming a data file of one channel, with
// georeferencing from the map's georeference and coordinate-system files and a colour table from a class
// representation.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>

typedef char** StringList;
struct GDBTestInfo;
struct ProjInfo_t;

enum { MPR_FORMAT = 102 };

// What a georeference file gives a map.
struct ZYQ_API IlwisGeoRef {
  bool tiePoints = false;  // "Type=GeoRefCTP": points, no corners
  int lines = 0, columns = 0;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
};

ZYQ_API void MPRRegister();
ZYQ_API int MPRTestOpen(const GDBTestInfo* probe);
// Null after a trapped error; "r+" opens the data file for writing.
ZYQ_API FILE* MPROpen(const char* path, const char* mode);
ZYQ_API int MPRClose(FILE* fp);
ZYQ_API int MPRByteChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, uint8_t* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int MPRIntChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, int32_t* buffer,
                         int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int MPRRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API int MPRGetChanInfo(FILE* fp, int channel, char* name, int nameSize, int64_t* offset, int64_t* pixelStride,
                           int64_t* lineStride, int* byteSwapped);
ZYQ_API int MPRChanDescIO(FILE* fp, int mode, int channel, char* text);
ZYQ_API int MPRProjectionIO(FILE* fp, int mode, ProjInfo_t* projection);
ZYQ_API int MPRSegNext(FILE* fp, int layerType, int previous);
ZYQ_API int MPRPctIO(FILE* fp, int mode, int segment, uint8_t* table768);
ZYQ_API int MPRGcpIO(FILE* fp, int mode, int segment, int* count, char* rasterGeosys, char* groundGeosys,
                     char* rasterElevationUnit, char* groundElevationUnit, int* ids, double* pixel, double* line,
                     double* rasterElevation, double* groundX, double* groundY, double* groundElevation);
ZYQ_API StringList MPRMetaDataIO(FILE* fp, int mode, int layerType, int object, StringList list);

// Reads a georeference file; false when it cannot be read.
ZYQ_API bool ReadIlwisGeoRef(const std::string& path, IlwisGeoRef* georef);
// The colour table (256 red, green, blue) of the class representation of
// the domain `domain` named in the definition file `base`; false when the
// domain has no class representation.
ZYQ_API bool ReadIlwisRepresentation(const std::string& base, const std::string& domain, uint8_t* table768);

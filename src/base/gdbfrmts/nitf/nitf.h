// NITF and NSIF images (format 44, "NIT"): one image segment of a file is a
// data set ("name.ntf:3" names the third), uncompressed, one JPEG stream or
// a vector-quantised RPF frame (CADRG, CIB), with its corner coordinates,
// its RPF coverage and its rational polynomial model.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/proj/projinfo.h"

typedef char** StringList;
struct GDBTestInfo;
struct NITFJPEGState;

enum { NITF_FORMAT = 44 };

// Locations of the RPF components a frame file may carry, in the order the
// record keeps them.
enum {
  NITF_RPF_COVERAGE,         // component 130
  NITF_RPF_COMPRESSION,      // 131
  NITF_RPF_COMPRESSION_LUT,  // 132
  NITF_RPF_SPATIAL_DATA,     // 140
  NITF_RPF_MASK,             // 138
  NITF_RPF_COLORMAP,         // 135
  NITF_RPF_IMAGE_DESC,       // 136
  NITF_RPF_DISPLAY_PARMS,    // 137
  NITF_RPF_COUNT
};

// The rational polynomial model of an RPC00A or RPC00B extension.
struct NITFRPC {
  bool present = false;
  int32_t LINE_OFF = 0, SAMP_OFF = 0;
  double LAT_OFF = 0, LONG_OFF = 0;
  int32_t HEIGHT_OFF = 0, LINE_SCALE = 0, SAMP_SCALE = 0;
  double LAT_SCALE = 0, LONG_SCALE = 0;
  int32_t HEIGHT_SCALE = 0;
  double LINE_NUM_COEF[20] = {}, LINE_DEN_COEF[20] = {}, SAMP_NUM_COEF[20] = {}, SAMP_DEN_COEF[20] = {};
};

// One open or created data set.
struct ZYQ_API NITFFile {
  NITFFile() = default;
  NITFFile(const NITFFile&) = delete;
  NITFFile& operator=(const NITFFile&) = delete;
  ~NITFFile();

  NITFFile* next = nullptr;
  FILE* handle = nullptr;  // the DK file of the data set
  int64_t subheaderOffset = 0;
  int32_t version = 20;  // 11, 20 or 21
  bool created = false, headerWritten = false, tiled = false;
  StringList metadata = nullptr;
  int32_t bitsPerPixel = 8;  // of a created file
  std::string title;
  std::string acquisitionDate;
  char IC[3] = "NC";
  char COMRAT[5] = "1.00";
  char IMODE = 'B';
  int32_t imageNumber = 1;
  int32_t width = 0, height = 0;
  int64_t dataOffset = 0;
  int64_t lineLength = 0;  // bytes of one line of one band
  char ENCRYP = '0';
  int32_t bands = 0;
  int32_t NBPP = 8;
  int32_t dataType = 1;
  int64_t rpf[NITF_RPF_COUNT] = {};
  std::vector<uint8_t> vq[4];   // 16384 bytes each when the frame has them
  std::vector<int64_t> blocks;  // -1: an absent block
  bool hasLut = false, hasPct = false;
  uint8_t lut[256] = {};
  uint8_t pct[768] = {};
  bool corruptReported = false;
  int32_t NBPR = 1, NBPC = 1, NPPBH = 0, NPPBV = 0;
  NITFRPC rpc;
  ProjInfo_t georef{};  // of a created file until its headers are written
  int32_t quality = 75;
  std::unique_ptr<NITFJPEGState> jpeg;
  std::vector<uint8_t> block;  // one block's bytes, read or written
};

// Reserves format 44 and fills its record; nothing when it is taken.
ZYQ_API void NITFRegister();
// Stores in *out the record of the open data set (null when the handle is
// not one); 1 found, 0 not.
ZYQ_API int NITFData(FILE* handle, NITFFile** out);
// The image position of a ground point through the file's RPC model.
ZYQ_API void NITFGeo2Img(const NITFFile* record, double longitude, double latitude, double height, double* sample,
                         double* line);

ZYQ_API int NITFTestOpen(const GDBTestInfo* probe);
// Mode "r" or "r+"; null for a file that is not NITF or after a trapped
// error.
ZYQ_API FILE* NITFOpen(const char* path, const char* mode);
ZYQ_API FILE* NITFCreate(const char* path, int pixels, int lines, int bands, int dataType, const char* options);
ZYQ_API int NITFClose(FILE* handle);
ZYQ_API int NITFSegNext(FILE* handle, int layerType, int after);
ZYQ_API StringList NITFMetaDataIO(FILE* handle, int write, int objectType, int objectNumber, StringList list);
ZYQ_API int NITFGeorefIO(FILE* handle, int mode, char* geosys, double* upperLeftX, double* pixelWidth,
                         double* upperLeftY, double* pixelHeight);
// The file header and image subheader of a created file, written at 0:
// their length.
ZYQ_API int64_t NITFWriteHeader(FILE* handle, int version, int width, int height, int bands, int dataType);

// The line and block functions of the channels (the user value is the
// band number).
ZYQ_API int NITFReadScanline(FILE* handle, intptr_t band, int line, int count, void* buffer);
ZYQ_API int NITFWriteScanline(FILE* handle, intptr_t band, int line, int count, void* buffer);
ZYQ_API int NITFReadTile(FILE* handle, intptr_t band, int column, int row, void* buffer);
ZYQ_API int NITFWriteTile(FILE* handle, intptr_t band, int column, int row, void* buffer);
ZYQ_API int NITFReadJPEGLine(FILE* handle, intptr_t band, int line, int count, void* buffer);
ZYQ_API int NITFWriteJPEGLine(FILE* handle, intptr_t band, int line, int count, void* samples);

// Geosoft binary grids 2.0 (format 72, "GGF"): a 512-byte header, least
// significant byte first, then rows of 8-bit, 16-bit or 32-bit real values
// scaled by the header's base and multiplier, seen as one 32-bit real
// channel; read, updated and created.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBTestInfo;
struct ProjInfo_t;

enum { GGF_FORMAT = 72, GGF_HEADER_SIZE = 512 };

// The header's fields in their order; the storage type (1 8-bit unsigned,
// 2 16-bit signed, 3 16-bit unsigned, 4 32-bit real) beside the sign flag.
struct ZYQ_API GGFHeader_t {
  int32_t elementSize = 4;
  int32_t signFlag = 2;
  int32_t storageType = 4;
  int32_t columns = 0;
  int32_t rows = 0;
  int32_t sense = 1;
  double xSpacing = 1;
  double ySpacing = 1;
  double xOrigin = 0;
  double yOrigin = 0;
  double rotation = 0;
  double base = 0;
  double multiplier = 1;
  char label[48] = {};
  char mapNumber[16] = {};
  // Bytes 140 to 187 (the statistics among them), carried as they stand.
  uint8_t carried[48] = {};
};

// Reserves format 72 and fills its record; calling it again changes nothing.
ZYQ_API void GGFRegister();

ZYQ_API int GGFTestOpen(const GDBTestInfo* probe);
// Modes "r" and "r+"; null after a trapped error.
ZYQ_API FILE* GGFOpen(const char* path, const char* mode);
// An unknown handle is passed over; 0.
ZYQ_API int GGFClose(FILE* fp);
// Options "Zmult=m Zbase=b", or the two numbers "m b"; the new file is open
// for update. Null after a trapped error.
ZYQ_API FILE* GGFCreate(const char* path, int columns, int rows, int channels, int dataType, const char* options);
// Function 0 reads the header at offset 0 into the record, 1 writes it
// there; errors unwind (number 11 for an unsupported header).
ZYQ_API void GGFHeaderIO(FILE* fp, int function, GGFHeader_t* header);
// The function channel's row transfers: `count` floats of raster row `row`
// (from the north), the header record of the file as `header`.
ZYQ_API int GGFReadRow(FILE* fp, intptr_t header, int row, int count, void* destination);
ZYQ_API int GGFWriteRow(FILE* fp, intptr_t header, int row, int count, void* source);
// 0, or -1 after a trapped error.
ZYQ_API int GGFProjectionIO(FILE* fp, int function, ProjInfo_t* projection);
// 1, or 0 after a trapped error.
ZYQ_API int GGFChanDescIO(FILE* fp, int function, int channel, char* text);
ZYQ_API StringList GGFGetOptionKeywords();
ZYQ_API StringList GGFGetOptionKeywordValues(const char* keyword);
ZYQ_API const char* GGFGetOptionKeywordDefault(const char* keyword);

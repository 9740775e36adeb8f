// Band-interleaved images of the Arc/Info family: a raw sample array with a
// text header of keyword lines (".hdr"), read and created through the raw
// image engine. SpotView images (format 35, "SPV") are BIL files with a
// projection file (".rep") beside them; BIL (151, "BIL") also creates
// files; BIP (182, "BIP") is read only.
//
// The header's BYTEORDER (I least, M most significant byte first), LAYOUT
// (BIL, BIP or BSQ) and PIXELTYPE (SIGNEDINT, UNSIGNEDINT, FLOAT) are
// honoured by all three: files of other programs written in any layout read
// the values their writer meant. Without PIXELTYPE 16-bit samples are
// signed (BIP: unsigned) and 32-bit samples unsigned integers (BIP:
// reals); 32-bit integers live in 32R channels, which the RealChanIO slot
// converts.
//
// Georeferencing comes from the header's ULXMAP, ULYMAP, XDIM and YDIM or
// from an ESRI world file (".blw", ".bpw"); colour tables from a ".clr"
// file.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;
struct ProjInfo_t;

enum { SPV_FORMAT = 35, BIL_FORMAT = 151, BIP_FORMAT = 182 };

// Each reserves its format and fills the record; nothing when it is taken.
ZYQ_API void SPVRegister();
ZYQ_API void BILRegister();
ZYQ_API void BIPRegister();

// The header's entries as "KEYWORD: value" ("NODATA" as "NO_DATA_VALUE");
// null when the file does not exist.
ZYQ_API StringList BILReadHeader(const char* headerPath);
// Replaces the header of the data file (".hdr" beside ".bil", else ".HDR").
// noData and projection may be null.
ZYQ_API void BILWriteHeader(const char* dataPath, int lines, int pixels, int dataType, int channels, const char* noData,
                            const ProjInfo_t* projection);

ZYQ_API int SPVProbe(const GDBTestInfo* probe);
ZYQ_API int BILProbe(const GDBTestInfo* probe);
ZYQ_API int BIPProbe(const GDBTestInfo* probe);

// Null after a trapped error.
ZYQ_API FILE* BILOpen(const char* path, const char* mode);
ZYQ_API int BILClose(FILE* fp);
// Options: none, or "WORLD" (also "WORLD=Y"; "WORLD=N" is none): the
// georeferencing then goes to a world file. Null after a trapped error.
ZYQ_API FILE* BILCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
ZYQ_API char* BILDataSetName(const char* path);
ZYQ_API int BILProjectionIO(FILE* fp, int func, ProjInfo_t* projection);
ZYQ_API int BILSegNext(FILE* fp, int segmentType, int previous);
ZYQ_API int BILPctIO(FILE* fp, int func, int segment, uint8_t* table768);
ZYQ_API int BILSegCreate(FILE* fp, const char* name, const char* description, int segmentType);
ZYQ_API int BILRealChanIO(FILE* fp, int func, int xOffset, int yOffset, int xSize, int ySize, float* buffer,
                          int bufferWidth, int bufferHeight, int listLength, const int* channels);
ZYQ_API StringList BILWorldKeywords();
ZYQ_API StringList BILWorldValues(const char* keyword);
ZYQ_API const char* BILWorldDefault(const char* keyword);

ZYQ_API FILE* BIPOpen(const char* path, const char* mode);
ZYQ_API int BIPClose(FILE* fp);
ZYQ_API int BIPSegNext(FILE* fp, int segmentType, int previous);
ZYQ_API int BIPProjectionIO(FILE* fp, int func, ProjInfo_t* projection);

// World files: six numbers, one a line (A, D, B, E, C, F), C and F the
// centre of the upper-left pixel. The reader keeps a map projection of the
// handle's side file and takes only the placement from the world file.
ZYQ_API int ReadESRIWorldFile(const char* path, ProjInfo_t* projection, FILE* fp);
ZYQ_API int WriteESRIWorldFile(FILE* fp, const ProjInfo_t* projection, const char* extension);

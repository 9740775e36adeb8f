// ARC Digitized Raster Graphics (format 38, "ADRG"), read only: the general information file and the image
// file, both ISO 8211, parsed into digests; one image of a distribution (or its overview) opens as three 8-bit
// channels read in 128 by 128 tiles, georeferenced in geographic degrees.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/stringlist.h"
#include "platform/export/zyqapi.h"

struct GDBInfo_s;
struct GDBTestInfo;
struct ADRGDigest;
struct ADRGFileInfo;

enum { ADRG_FORMAT = 38 };

ZYQ_API void ADRGRegister();
ZYQ_API int ADRGDBTestOpen(const GDBTestInfo* probe);
// A name "file.gen", "file.gen/2" or "file.gen\2" (0 the overview): the
// handle of the image, null after a trapped error.
ZYQ_API FILE* ADRGOpen(const char* path, const char* mode);
ZYQ_API int ADRGClose(FILE* fp);
// Cuts the image number off the name (at the last "/", or the last "\"
// after ".gen") and answers it; 1 when the name gives none.
ZYQ_API int ADRGImageNumber(char* name);
ZYQ_API int ADRGGeorefIO(FILE* fp, int mode, char* units, double* upperLeftX, double* pixelWidth, double* upperLeftY,
                         double* pixelHeight);
// " ADRG:Image %d:%s" per image after " ADRG:Image 0:Overview"; null when
// there is nothing to choose.
ZYQ_API StringList ADRGListNames(const char* path, int kind);
ZYQ_API StringList ADRGMetaDataIO(FILE* fp, int mode, int layerType, int channel, StringList list);
ZYQ_API int ADRGReadTile(FILE* fp, intptr_t channel, int column, int row, void* buffer);

// The ISO 8211 digests. ADRGOpenDigest opens a file (relative to the CD
// directory of the state when asked), giving its full path; the digest
// reads every record and the field descriptions of the first.
ZYQ_API FILE* ADRGOpenDigest(const char* path, ADRGFileInfo* state, int relative, char** fullPath);
ZYQ_API ADRGDigest* ADRGReadDigest(FILE* fp, const char* path);
ZYQ_API void ADRGFreeDigest(ADRGDigest* digest);
ZYQ_API void ADRGParseDDR(ADRGDigest* digest);
// The field (or its subfield) of the record whose name begins with the
// key, as a text valid until the next call; null when there is none.
ZYQ_API const char* DigestGetField(ADRGDigest* digest, const char* subfield, const char* tag, const char* key,
                                   int occurrence);
// The position and size of the tag's field in the record of that exact
// name; -1 and -1 when there is none.
ZYQ_API void ADRGFindField(const ADRGDigest* digest, const char* tag, const char* record, int64_t* position,
                           int64_t* size);
ZYQ_API int ADRGCountRecords(const ADRGDigest* digest, const char* prefix);
ZYQ_API void ADRGPrintDigest(const ADRGDigest* digest);

// OS/2 and Windows bitmaps (format 59, "BMP"): uncompressed 1-, 4-, 8- and
// 24-bit images read, updated and created through the raw image engine.
//
// 8-bit images are one channel, 24-bit images three (red, green, blue),
// 1-bit images a bitmap segment without channels, and 4-bit images one
// channel whose lines are expanded from nibbles (read only). A colour
// table is offered as pseudo-colour table segment 1. New files hold a
// bitmap (0 channels), one 8-bit channel with a grey palette, or three
// channels.
//
// Integers in the file are least significant byte first; rows are stored
// bottom line first, each padded to a multiple of 4 bytes.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

typedef char** StringList;
struct GDBInfo_s;
struct GDBTestInfo;

// Reserves format 59 and fills its record; null when it was taken. The
// application also calls it at start-up, which then changes nothing.
ZYQ_API GDBInfo_s* BMPDBRegister();

// The driver's slots, reached through the record of format 59.
int BMPTestOpen(const GDBTestInfo* probe);
// Null after a trapped error.
FILE* BMPOpen(const char* path, const char* mode);
// Options: "" or "oneblack" (1-bit files show a set bit black), or
// "onewhite". Null after a trapped error.
FILE* BMPCreate(const char* path, int pixels, int lines, int channels, int dataType, const char* options);
int BMPClose(FILE* fp);
int BMPPctIO(FILE* fp, int mode, int segment, uint8_t* table768);
int BMPSegNext(FILE* fp, int layerType, int previous);
int BMPSegCreate(FILE* fp, const char* name, const char* description, int layerType);
StringList BMPGetOptionKeywords();
StringList BMPGetOptionKeywordValues(const char* keyword);
const char* BMPGetOptionKeywordDefaultValue(const char* keyword);
// The line reader of 4-bit images: one pixel per byte of the destination.
int BMPReadNibbleLine(FILE* fp, intptr_t data, int line, int pixels, void* buffer);

// The HDF4 and HDF-EOS libraries, reached by name at run time and never
// linked: each HDF driver binds the entries it calls once per process, on
// the first call of its registration function, and registers its format
// only when the entries it cannot do without were found.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>
#include <string>

struct GDBInfo_s;
struct GDBTextHandle;

// Binds the HDF4 base and scientific data set libraries; without them
// (or without Hopen or SDcreate) warns once, naming the library, and
// registers nothing, then or later.
ZYQ_API void HDF4Register();
// Bind the HDF-EOS library for the grid and swath drivers: null, without
// a report, when it or its required entries are missing.
ZYQ_API GDBInfo_s* HEGRegister();
ZYQ_API GDBInfo_s* HESRegister();

// Binds the HDF-EOS swath and grid entries the directory driver asks its
// questions with, once per process: the library's name when "SWopen" was
// not found (then and on every later call), null when they are bound.
const char* EOSBind();

// Fills the record of the scientific data set driver, format 124, and of
// the HDF-EOS grid and swath drivers, formats 115 and 105.
void HDF4RegisterDriver();
GDBInfo_s* HEGRegisterDriver();
GDBInfo_s* HESRegisterDriver();

// An entry bound for the driver (null when the library lacks it or the
// binding failed), by the name the library gives it.
void* HDF4Entry(const char* name);
void* HEGEntry(const char* name);
void* HESEntry(const char* name);
// The SeaWiFS driver's entries of the scientific and base libraries, bound
// on the first call (a warning, once, when any is missing): true when
// all were found.
bool SWFBind();
void* SWFEntry(const char* name);
void* EOSEntry(const char* name);

// Which dimensions of a data set run along pixels, lines and bands, from
// their sizes and names; HDF-EOS data (`eos`) skips no name and has no rule
// for sizes of 256.
void HDFDimRoles(int rank, const int32_t* sizes, const char* const* names, bool eos, int* x, int* y, int* z);
// The wanted x and y sizes of a size part "(x x y x z)": false, and both 0,
// unless it holds exactly three sizes.
bool HDFSizePart(std::string size, int* wantX, int* wantY);
// The character attributes of the SD interface named from the format with
// 0, 1, 2 ... (one name for a format without "%"), joined, through the
// entries of a binding; `found` is set when there was text.
std::string HDFReadAttributes(void* (*entry)(const char*), int32_t sd, const char* format, bool* found);
// The next line of a text from the position (a line feed and one carriage
// return after it end a line), at most size - 1 characters: 1, or 0 at
// the end.
int HDFTextLine(const std::string& text, int* position, char* buffer, int size);
// Readies a text-access record for reading from the start of a segment;
// any access but "r" is error 43.
void HDFReadTextHandle(FILE* fp, GDBTextHandle* handle, const char* access, int segment);

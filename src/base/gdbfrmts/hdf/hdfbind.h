// The HDF4 and HDF-EOS libraries, reached by name at run time and never
// linked: each HDF driver binds the entries it calls once per process, on
// the first call of its registration function, and registers its format
// only when the entries it cannot do without were found.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <string>

struct GDBInfo_s;

// Binds the HDF4 base and scientific data set libraries; without them
// (or without Hopen or SDcreate) warns once, naming the library, and
// registers nothing, then or later.
ZYQ_API void HDF4Register();
// Bind the HDF-EOS library for the grid and swath drivers: null, without
// a report, when it or its required entries are missing.
ZYQ_API GDBInfo_s* HEGRegister();
ZYQ_API GDBInfo_s* HESRegister();

// Fills the record of the scientific data set driver, format 124, and of
// the HDF-EOS grid driver, format 115.
void HDF4RegisterDriver();
GDBInfo_s* HEGRegisterDriver();

// An entry bound for the driver (null when the library lacks it or the
// binding failed), by the name the library gives it.
void* HDF4Entry(const char* name);
void* HEGEntry(const char* name);
void* HESEntry(const char* name);

// Which dimensions of a data set run along pixels, lines and bands, from
// their sizes and names; HDF-EOS data (`eos`) skips no name and has no rule
// for sizes of 256.
void HDFDimRoles(int rank, const int32_t* sizes, const char* const* names, bool eos, int* x, int* y, int* z);
// The wanted x and y sizes of a size part "(x x y x z)": false, and both 0,
// unless it holds exactly three sizes.
bool HDFSizePart(std::string size, int* wantX, int* wantY);

// The HDF4 and HDF-EOS libraries, reached by name at run time and never
// linked: each HDF driver binds the entries it calls once per process, on
// the first call of its registration function, and registers its format
// only when the entries it cannot do without were found.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBInfo_s;

// Binds the HDF4 base and scientific data set libraries; without them
// (or without Hopen or SDcreate) warns once, naming the library, and
// registers nothing, then or later.
ZYQ_API void HDF4Register();
// Bind the HDF-EOS library for the grid and swath drivers: null, without
// a report, when it or its required entries are missing.
ZYQ_API GDBInfo_s* HEGRegister();
ZYQ_API GDBInfo_s* HESRegister();

// Fills the record of the scientific data set driver, format 124.
void HDF4RegisterDriver();

// An entry bound for the driver (null when the library lacks it or the
// binding failed), by the name the library gives it.
void* HDF4Entry(const char* name);
void* HEGEntry(const char* name);
void* HESEntry(const char* name);

// Registration of every format driver the library knows, in its fixed
// order, as the application does once at start-up.
//
// Two lists of register functions run: the vector and table formats, then
// the raster formats. Each register function reserves its format
// number(s) and fills the driver record; the first registration of a
// number wins, so a function that appears in both lists only takes effect
// the first time. Drivers of the plug-in formats register stub records
// that load their plug-ins on first use.
//
// Conditions of the lists: Oracle (format 70) registers only when
// ORACLE_HOME is found in the registry (the value ORACLE_HOME of the key
// "HKEY_LOCAL_MACHINE\SOFTWARE\ORACLE") or the environment; SDS (format
// 174) registers in the vector list only when SDS_ENABLED is set, and in
// the raster list only when the installation holds its plug-in
// "exe/sdslink_910.so"; Titan (formats 178 and 177) only when it holds
// "exe/titanlink_910.so".
#pragma once

#include "platform/export/zyqapi.h"

// Runs the vector list and then the raster list inside an error trap: 0,
// or 1 when a register function raised an error (the registrations made
// before it remain, and the rest of both lists is skipped).
ZYQ_API int ALLRegister();
// The native raster driver and the raw driver first, then ALLRegister's
// answer.
ZYQ_API int CheapRegister();

// Each list runs to its end once per process, inside an error trap of its
// own when no outer trap is armed: an error raised by a register function
// ends the list silently, and a later call runs it again.
ZYQ_API void VectorRegister();
ZYQ_API void ImageRegister();

// The rendering library's tile layer format lies above the drivers: its
// start-up hands over the function the raster list calls in its place.
void SetTileLayerFormatRegister(void (*registerFunction)());

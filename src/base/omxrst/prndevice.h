// Banded printer raster devices: a page far larger than memory is drawn
// one band at a time into a raster of the page width and one band's height,
// and after each band a device callback writes it out. The framework keeps
// the printer state on the context, opens and closes the output, clears
// each band and runs the page callbacks. The raster export device
// "GDBExportFormat" and the raster-file devices are built on it.
#pragma once

#include "base/omxrst/vds.h"
#include "platform/export/zyqapi.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

// A device step; its answer is only looked at for the open step (0 when the
// device could not make its output).
typedef int (*PRNCallback)(VDS_t* vds);

// Open arguments after the device name: file format (int), file name,
// depth (int), page width (int), band height (int), page height (int),
// resolution in dots per inch (double), black and white (int), options
// text, dithering type (int). Answers 1, or 0 when the open step failed;
// the device then stays open, draws into its band and writes nothing.
ZYQ_API int PRNOpenDevice(VDS_t* vds, PRNCallback open, PRNCallback pageStart, PRNCallback band, PRNCallback pageEnd,
                          PRNCallback close, va_list* args);
ZYQ_API int PRNCloseDevice(VDS_t* vds);
// Starts a band: the page-start step on a page's first band, then the band
// cleared to the background colour.
ZYQ_API int PRNRedraw(VDS_t* vds);
// Ends a band: the band step, then the next band; the page-end step when
// the page is done, and the next band is a new page's first.
ZYQ_API int PRNFlush(VDS_t* vds);

// Formats into the output handle as a standard stream; the characters
// written, -1 without an output handle.
ZYQ_API int PRNOutTXT(VDS_t* vds, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Writes through the file layer at the running byte count; the bytes
// written (-1 without an output handle).
ZYQ_API int64_t PRNOutBIN(VDS_t* vds, const void* bytes, int64_t length);

ZYQ_API int PRNGetFileFormat(VDS_t* vds);
ZYQ_API const char* PRNGetFileName(VDS_t* vds);
ZYQ_API FILE* PRNGetFP(VDS_t* vds);
ZYQ_API void PRNSetFP(VDS_t* vds, FILE* fp);
ZYQ_API const char* PRNGetCompressionType(VDS_t* vds);
ZYQ_API int PRNGetXSize(VDS_t* vds);
ZYQ_API int PRNGetYSize(VDS_t* vds);
ZYQ_API int PRNGetYMaxSize(VDS_t* vds);
ZYQ_API int PRNGetOffsetLine(VDS_t* vds);
ZYQ_API void PRNIncOffsetLine(VDS_t* vds);
// Dots per millimetre.
ZYQ_API double PRNGetResolution(VDS_t* vds);
ZYQ_API int PRNGetBlackWhite(VDS_t* vds);
ZYQ_API int PRNGetDitheringType(VDS_t* vds);
ZYQ_API void PRNSetPrinterInfo(VDS_t* vds, void* info);
ZYQ_API void* PRNGetPrinterInfo(VDS_t* vds);

// ---- inside the raster devices (also the GDI raster-file devices') ----

// The table of a banded device: the framework's life cycle, the memory
// device's drawing, and the given internal name and open.
void PRNFillTable(OMXDeviceFuncs_t* table, const char* name, int (*open)(VDS_t*, va_list*));
// Writes pixel georeferencing (units "PIXEL", origin 0, pixel size 1) and
// the descriptions of channels 1, 2 and 3.
ZYQ_API void PRNDescribePage(FILE* fp, const char* const names[3]);

// Three band planes of the page width and band height, 8 bits a pixel or,
// with bits, one bit a pixel; false (planes null) when they cannot be had.
ZYQ_API bool PRNAllocatePlanes(VDS_t* vds, bool bits);
// The lines the current band puts on the page: the band height, less on
// the last band; 0 or less past the page.
ZYQ_API int PRNBandLines(VDS_t* vds);

// Import of Landsat 7 (and Landsat 5 GeoTIFF) scenes delivered one file
// per band into one native raster file, with the scene's georeferencing
// and orbit segment built from the product's metadata on request.
#pragma once

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// Arguments of all readers: the input (a header or one band file), the
// output native file, the band codes (1, 2, 3, 4, 5, 61, 62, 7, 8) and
// their number, the file description, an unused argument, non-zero to add
// the georeferencing and orbit segment, and the progress function (null:
// none). A failure or a stop asked by the progress function is an error
// through the runtime, and the output is then removed.
// The HDF header (its name holds "HDF") names the band files in its
// metadata; a header naming none of the bands prints a message and makes
// no file.
ZYQ_API void L7HDFRead(const char* input, const char* output, const int* bands, int count, const char* description,
                       int unused, int withGeoref, IMPProgressFunc progress);
ZYQ_API void L7TiffRead(const char* input, const char* output, const int* bands, int count, const char* description,
                        int unused, int withGeoref, IMPProgressFunc progress);
ZYQ_API void L7FastRead(const char* input, const char* output, const int* bands, int count, const char* description,
                        int unused, int withGeoref, IMPProgressFunc progress);
ZYQ_API void L7NlapsRead(const char* input, const char* output, const int* bands, int count, const char* description,
                         int unused, int withGeoref, IMPProgressFunc progress);

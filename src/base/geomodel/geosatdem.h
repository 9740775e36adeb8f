// The geocoding of an elevation image made in the geometry of a stereo
// pair's first epipolar image into a map grid.
#pragma once

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

// Projects every elevation of the input channel's window (first pixel and
// line from 0, width, height) through the epipolar geometry and the first
// model of the pair whose models the input carries, into channel
// outChannel of the output: a new native file in the model's system with
// pixels of pixelSize (0: the model's own), or an existing file updated in
// place, where cells hit again hold the mean. Samples equal to failedValue
// or noData carry nothing; holes are filled afterwards (fill "NO": one
// light pass). cacheMegabytes 0 is 32,000,000 bytes. 1 on success; 0 on
// error, with its text in error (cut to errorSize), or when the callback
// answered 0. A failure removes only an output this call created.
ZYQ_API int GeoSatDEM(const char* input, int channel, const int window[4], const char* output, int outChannel,
                      double pixelSize, double failedValue, double noData, const char* fill, int cacheMegabytes,
                      IMPProgressFunc progress, void* progressData, char* error, int errorSize);

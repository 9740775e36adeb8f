// Reading channels of an open raster data set onto an output grid given in
// georeferenced units, by nearest neighbour, bilinear interpolation or
// cubic convolution.
//
// The output grid starts at (x0, y0), the outer corner of its first pixel,
// and steps dx per pixel and dy per line (dy signed like the file's pixel
// height). The buffer receives pixels x lines x channels values, channels
// interleaved by pixel, lines top to bottom. Methods: 1 nearest, 2
// bilinear, 3 cubic; with the file's own pixel size the window is read
// straight whatever the method. With the no-data switch on, bilinear and
// cubic samples whose nearest source pixel is no-data stay no-data, and
// no-data neighbours take the nearest pixel's value. Samples beyond the
// image take the nearest edge row or column.
//
// Each arms an error trap of its own: 1 when the whole buffer was filled,
// 0 after a trapped error (the buffer may then be partly filled). An
// unknown handle is parameter error 11 naming "fp", a format without a
// driver record error 338.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

// The item texts of the methods 1, 2 and 3, as choosers list them; ended by
// a null entry. The table stays inside the library; other libraries reach it
// through GDBResampleMethodNames, so that it can change without them.
extern const char* const gapszResampleMethods[];
ZYQ_API const char* const* GDBResampleMethodNames();

// Told the progress value: `start`, then after each line, then `end`.
typedef void (*GDBResampleProgress)(double value);

ZYQ_API int GDBResampleByteImage(FILE* fp, double x0, double y0, double dx, double dy, uint8_t* buffer, int pixels,
                                 int lines, int channels, const int* channelList, int method, int noDataOn,
                                 double noData, GDBResampleProgress progress, double progressStart, double progressEnd);
ZYQ_API int GDBResampleIntImage(FILE* fp, double x0, double y0, double dx, double dy, int32_t* buffer, int pixels,
                                int lines, int channels, const int* channelList, int method, int noDataOn,
                                double noData, GDBResampleProgress progress, double progressStart, double progressEnd);
ZYQ_API int GDBResampleRealImage(FILE* fp, double x0, double y0, double dx, double dy, float* buffer, int pixels,
                                 int lines, int channels, const int* channelList, int method, int noDataOn,
                                 double noData, GDBResampleProgress progress, double progressStart, double progressEnd);

// The raster size and channel count of an open data set.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

// Pixels, lines and channels from the driver's single queries, else from
// its SizeInfo, else 512, 512 and 0. -1 after a trapped error (an unknown
// handle is parameter error 12 naming "fp", a format without a driver
// record error 11).
ZYQ_API int GDBChanXSize(FILE* fp);
ZYQ_API int GDBChanYSize(FILE* fp);
ZYQ_API int GDBChanNum(FILE* fp);
// All three at once (each output may be null): the driver's SizeInfo, else
// its three single queries when it has all of them, else 512, 512 and 0.
// 1, or 0 after a trapped error.
ZYQ_API int GDBSizeInfo(FILE* fp, int* pixels, int* lines, int* channels);

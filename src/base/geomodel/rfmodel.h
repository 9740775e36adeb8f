// Conversions of the rational function sensor model: ground to image, image
// to ground at a height or on an elevation raster, and the intersection of
// the rays of a stereo pair.
#pragma once

#include <cstdio>

#include "base/proj/rfinfo.h"
#include "platform/export/zyqapi.h"

// Ground x, y and height to sample and line, with the model's shifts.
ZYQ_API void RFGeo2Img(const RFInfo* model, double x, double y, double height, double* sample, double* line);
// Sample and line to ground x and y. An x or y of 0.0 or -9999.0, and a
// height of -9999.0, start from the model's offsets; a height of 0.0 is a
// height. With a DEM the height follows the DEM under the position and the
// last elevation looked up is written to *height. 1 when the position
// converged, -1 when it did not (the outputs then stay as they were). A
// DEM whose projection the model's cannot be carried into is error 32.
ZYQ_API int RFImg2Geo(const RFInfo* model, double sample, double line, double* x, double* y, double* height, FILE* dem,
                      double demNoData, int demChannel);
// The ground point where the ray through (sample1, line1) of the first
// model meets the ray through (sample2, line2) of the second: 1, or 0 when
// the rays run parallel.
ZYQ_API int RFDetGeo(RFInfo* const* pair, double sample1, double line1, double sample2, double line2, double* x,
                     double* y, double* height);

// The two normalised ratios of a model at a normalised ground point and
// their derivatives by x, y and height (d[0..2] sample, d[3..5] line); the
// block adjustment linearises with them.
struct RFRatios {
  double sample, line;
  double d[6];
};
RFRatios RFEvaluate(const RFInfo* model, double x, double y, double h);

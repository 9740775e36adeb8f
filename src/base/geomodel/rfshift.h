// Block adjustment of rational function models: per-image sample and line
// shifts estimated from ground control and tie points.
#pragma once

#include "base/proj/rfinfo.h"
#include "platform/export/zyqapi.h"

// Weighted Gauss-Newton adjustment of the sample and line shifts of each
// image, with the ground coordinates of the control and tie points as
// further unknowns held near their given values. The shifts are written
// into the sample and line shift of the model each image names. 1 when
// the iterations ended, 0 when the normal equations were singular (the
// shifts of the last completed iteration are kept) or there are fewer
// observations than unknowns (nothing changes). GCP sigma x and y, given
// in metres, are turned into degrees in place; ground coordinates are
// longitude and latitude in degrees and heights in metres.
ZYQ_API int RFShift(int images, RFInfo** models, const int* imageModels, int nGCP, const int* gcpImage,
                    const int* gcpModel, double* gcpX, double* gcpY, double* gcpH, double* gcpSigmaX, double* gcpSigmaY,
                    double* gcpSigmaH, const double* gcpSample, const double* gcpLine, int nTie, const int* tieCount,
                    const int* tieImage, const int* tieModel, double* tieX, double* tieY, double* tieH,
                    const double* tieSample, const double* tieLine, int iterations, double tolerance);

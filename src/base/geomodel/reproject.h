// Resampling an image from the coordinate system of its file into that of
// an already georeferenced destination, through the warper: every pixel
// mapped exactly, or through a polynomial or thin-plate model fitted to a
// 16 by 16 grid of exactly reprojected points.
#pragma once

#include "base/raster/warpoptions.h"
#include "platform/export/zyqapi.h"

// The caller's request names files, channels and resampling; the transform
// fields are replaced by the reprojection's own and hold them afterwards,
// with no data (a later warp through them maps nothing). 0 when the
// source's top-left corner cannot be carried into the destination's
// system, when the window is empty or after a trapped error.
ZYQ_API int ReprojectImage(WarpOptions* options);
// order 0 exact, 1 to 5 polynomial, -1 thin-plate spline; any other is
// error 11 naming "ORDER".
ZYQ_API int GCPReprojectImage(WarpOptions* options, int order);

// The warp request's defaults (5 MB strips, the identity transform, resampling and a sample step of 1, thrashing
// reported) and the identity transform itself.
#include "base/raster/warpoptions.h"

void InitWarpOptions(WarpOptions* options) {
  *options = WarpOptions{};
  options->stripMegabytes = 5;
  options->transform = IdentityTransform;
  options->resampling = 1;
  options->sampleStep = 1;
  options->reportThrashing = 1;
}

void IdentityTransform(void*, double x, double y, double* outX, double* outY) {
  *outX = x;
  *outY = y;
}

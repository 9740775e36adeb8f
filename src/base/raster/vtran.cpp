// Setting up the vector-to-image transform from both georeferencings, and the affine mapping and its inverse.
#include "base/raster/vtran.h"

#include <strings.h>

#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/proj/gctptran.h"

// Fills a record with the image's affine georeference, then maps points through it in either
// direction. VTranSetup must run first, as both mapping functions take everything from the record.
// When the systems differ, VTranToPixel projects before inverting the affine step, and
// VTranFromPixel applies the affine step before projecting.
int VTranSetup(const ProjInfo_t* image, const ProjInfo_t* vector, VTranInfo* info) {
  return IMPTrapValue(0, [&] {
    *info = VTranInfo{};
    // Vector coordinates already in pixels need the identity: unit steps, with origin and
    // rotations left at 0.
    if (strncasecmp(vector->geosys, "PIX", 3) == 0) {
      info->dfPixelWidth = info->dfPixelHeight = 1.0;
      return 1;
    }
    info->dfXOrigin = image->ul_x;
    info->dfYOrigin = image->ul_y;
    info->dfPixelWidth = image->pixel_x;
    info->dfPixelHeight = image->pixel_y;
    // The names cross over: rot_y is the map x change per line, rot_x the map y change per pixel.
    info->dfXRotation = image->rot_y;
    info->dfYRotation = image->rot_x;
    if (ProjCompatible(image, vector)) return 1;
    info->bReproject = 1;
    info->sVectorProj = *vector;
    info->sImageProj = *image;
    Debug("Vector layer units is incompatible with image units.\nReprojection is required.\n");
    // Trial run on the top-left corner; the result is discarded and only failure matters.
    double x = 0, y = 0;
    if (!GCTPTransform(&info->sImageProj, image->ul_x, image->ul_y, &info->sVectorProj, &x, &y))
      IMPError(35, IMP_WARNING, "%s",
               MkName(NLSLookup("@UnableToTransformVectorPointsWithMap_UNITS_ToImage_UNITS_:Unable to "
                                "transform/reproject vector points with map units of `%s'\nto the image map units "
                                "of `%s'."),
                      vector->geosys, image->geosys));
    return 1;
  });
}

void VTranToPixel(VTranInfo* info, double x, double y, double* pixel, double* line) {
  double X = x, Y = y;
  // A point the projection cannot carry keeps its coordinates.
  if (info->bReproject && !GCTPTransform(&info->sVectorProj, x, y, &info->sImageProj, &X, &Y)) X = x, Y = y;
  const double d = info->dfPixelWidth * info->dfPixelHeight - info->dfXRotation * info->dfYRotation;
  const double dx = X - info->dfXOrigin, dy = Y - info->dfYOrigin;
  if (d == 0.0) {
    *pixel = dx;
    *line = dy;
    // A singular matrix has no inverse, so the plain offsets from the origin are returned.
    return;
  }
  *pixel = (info->dfPixelHeight * dx - info->dfXRotation * dy) / d;
  *line = (info->dfPixelWidth * dy - info->dfYRotation * dx) / d;
}

void VTranFromPixel(VTranInfo* info, double pixel, double line, double* x, double* y) {
  const double X = info->dfXOrigin + info->dfPixelWidth * pixel + info->dfXRotation * line;
  const double Y = info->dfYOrigin + info->dfYRotation * pixel + info->dfPixelHeight * line;
  *x = X;
  *y = Y;
  // On failure the map coordinates are stored again, whatever the call left in the outputs.
  if (info->bReproject && !GCTPTransform(&info->sImageProj, X, Y, &info->sVectorProj, x, y)) *x = X, *y = Y;
}

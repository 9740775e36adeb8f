// Points between a vector layer's coordinates and an image's pixel and
// line positions (from the image's top-left corner), reprojecting on the
// way when the two systems differ.
#pragma once

#include <cstdint>

#include "base/proj/projinfo.h"
#include "platform/export/zyqapi.h"

struct ZYQ_API VTranInfo {
  double dfXOrigin;
  double dfYOrigin;
  double dfPixelWidth;   // map x per pixel step
  double dfPixelHeight;  // map y per line step
  double dfXRotation;    // map x per line step
  double dfYRotation;    // map y per pixel step
  int32_t bReproject;
  ProjInfo_t sVectorProj;  // filled only when bReproject is 1
  ProjInfo_t sImageProj;
};

// 1, or 0 after a trapped error. A vector system that cannot reach the
// image's is warning 35; the record stays set up for reprojection.
ZYQ_API int VTranSetup(const ProjInfo_t* image, const ProjInfo_t* vector, VTranInfo* info);
ZYQ_API void VTranToPixel(VTranInfo* info, double x, double y, double* pixel, double* line);
ZYQ_API void VTranFromPixel(VTranInfo* info, double pixel, double line, double* x, double* y);

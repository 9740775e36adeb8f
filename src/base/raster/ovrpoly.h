// Statistics of a DEM or an image met along vector shapes, gathered by the
// polygon of a polygon raster under each pixel and written into the
// polygons' attributes, from one parameter record.
#pragma once

#include "base/raster/ovrshape.h"
#include "platform/export/zyqapi.h"

struct ZYQ_API RasterPolyOverlayParams {
  int16_t Version;
  int16_t Size;
  FILE* VecFiles[kOVRMaxLayers];
  int32_t VecSegments[kOVRMaxLayers];
  FILE* ImageFile;
  int32_t ImageChannel;
  FILE* PolyFile;
  int32_t PolyChannel;
  // Kept for callers that fill them; neither operation reads them.
  FILE* ExtraFile;
  int32_t ExtraChannel;
  int32_t CreateAttributes;
  int16_t DiffLevel;
  int32_t AbsoluteValues;
  const char* MeanName;
  const char* MinName;
  const char* MaxName;
  const char* SumName;
  const char* SquaredSumName;
  const char* PixelCountName;
  const char* StdDevName;
  const char* ShapeCountName;
  const char* LengthName;
  const char* PolyValueSource;
  const char* PolyValueName;
  const char* LengthValueSource;
  const char* LengthValueName;
  OVRProgressFunc Progress;
  void* ProgressData;
  int32_t ProgressOption;
};

ZYQ_API RasterPolyOverlayParams* CreateRasterPolyOverlayParams();
ZYQ_API void DestroyRasterPolyOverlayParams(RasterPolyOverlayParams*& params);
// 1 when every requested attribute was written, else 0.
ZYQ_API int OverlayShapesDEMOnPoly(RasterPolyOverlayParams params);
// The same over an image; the pixels measured are marked 254 in
// "VectorBurn.zyq" of the working directory, which stays.
ZYQ_API int OverlayShapesRasterOnPoly(RasterPolyOverlayParams params);

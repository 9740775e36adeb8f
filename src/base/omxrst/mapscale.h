// The map-scale record: a sheet of paper, the window of it shown on a
// pixel raster, and map layers (ground rectangles placed on rectangles of
// the paper), with conversions between ground (vector), paper and pixel
// units. Every extent is four doubles: x minimum, y minimum, x maximum,
// y maximum. Also the paper and resolution arithmetic of maps rendered to
// raster files.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBVertex;

struct MAPScaleLayer_t {
  int inUse;
  double paperExtents[4];
  double vectorExtents[4];
  double xScale, yScale;  // paper units per vector unit
  double xPixPerVec, yPixPerVec;
  double xOrigin, yOrigin;  // the vector coordinate at paper coordinate 0
  double initialPaperExtents[4];
};

struct MAPScaleInfo_t {
  double paperExtents[4];
  double windowExtents[4];
  int pixelWidth, pixelHeight;
  double xPixScale, yPixScale;  // pixels per paper unit
  int layerCount;
  MAPScaleLayer_t* layers;
  double initialPaperExtents[4];
  int reverseY;  // 1: pixel rows count downwards from the top
};

ZYQ_API MAPScaleInfo_t* MAPScaleBuildInfo(const double* paperExtents, const double* windowExtents, int pixelWidth,
                                          int pixelHeight);
ZYQ_API void MAPScaleDestroyInfo(MAPScaleInfo_t* info);
// A new record of the source's paper, window, pixel size and set layers,
// with reverse y on.
ZYQ_API MAPScaleInfo_t* MAPScaleCopy(const MAPScaleInfo_t* info);

// The setters recompute the scales and return the layer count (0 for a
// null record). Ranges that would give no scale (empty extents, no pixels)
// are warned about; conversions that need such a scale then answer 0.
ZYQ_API int MAPSetPaperExtents(MAPScaleInfo_t* info, const double* extents);
// A window more than ten times the paper both ways is cut to ten paper
// widths around the paper's centre; one 0.1 or narrower is ignored.
ZYQ_API int MAPSetWindowExtents(MAPScaleInfo_t* info, const double* extents, int pixelWidth, int pixelHeight);
ZYQ_API int MAPSetLayerExtents(MAPScaleInfo_t* info, int layer, const double* paperExtents,
                               const double* vectorExtents);
// Scales the paper and every layer's paper extents (factors accumulate);
// exactly 1 restores them as last set. Scales follow at the next setter.
ZYQ_API MAPScaleInfo_t* MAPSetPaperFitFactor(MAPScaleInfo_t* info, double factor);
// Returns the former setting.
ZYQ_API int MAPSetReverseYPix(MAPScaleInfo_t* info, int reverse);

// 1, or 0 with the output untouched for a layer index outside the table,
// an unset slot or a scale that cannot be inverted. In and out may be the
// same array.
ZYQ_API int MAPVec2Pix(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaVec2aPix(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPPix2Vec(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaPix2aVec(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPVec2Pap(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaVec2aPap(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPPap2Vec(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaPap2aVec(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPPap2Pix(const MAPScaleInfo_t* info, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaPap2aPix(const MAPScaleInfo_t* info, int count, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPPix2Pap(const MAPScaleInfo_t* info, const GDBVertex* in, GDBVertex* out);
ZYQ_API int MAPaPix2aPap(const MAPScaleInfo_t* info, int count, const GDBVertex* in, GDBVertex* out);

// A rounded map scale for showing an extent on a paper width, and the
// paper range (0, 0, width, height) at that scale. 1, or 0 after a warning
// for a paper width that is not positive.
ZYQ_API int LSCGetPaperSizeThatMakeSense(const double* extents, double paperWidth, double* paperRange, double* scale);
// The resolution, lowered so that the page is at most 25600 pixels wide
// (or, when its width fits, high).
ZYQ_API double Validate_DPI(double dpi, double widthMm, double heightMm);
// The raster size of a page (each rounded up to a multiple of 8) and its
// bands of about a million pixels (band outputs optional). 1, or 0 after a
// warning for a page less than one pixel wide or too large to address.
ZYQ_API int ComputeOffsetParams(double widthMm, double heightMm, double dpi, int* widthPixels, int* bandRows,
                                int* heightPixels, double* bandMm);

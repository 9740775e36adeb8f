// Histograms, enhancement tables and their burning into the pixels of
// context planes, and the transfer of packed bits into and out of one bit
// plane.
#pragma once

#include <cstdint>

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class ImageData_t;
class GraphicData_t;
class XOMEvent;

// 256 bins of the plane (of its pixels in bit plane n when n is not 0),
// over the rectangle (clamped in place) or the whole plane; the count.
ZYQ_API int ComputePlaneHistogram(ImageData_t* plane, const GraphicData_t* graphic, int bitPlane,
                                  int32_t histogram[256], float* min, float* max, XOMRect* rect);
ZYQ_API void SavedHistogramHandler(XOMEvent* event);
// 1 when any entry of the table changed.
ZYQ_API int ComputeEnhancementLUT(int type, const int32_t histogram[256], uint8_t lut[256]);
ZYQ_API void EnhancePlane(ImageData_t* plane, int type, XOMRect* rect, int excludedBin);
ZYQ_API void ApplyLUTToPlane(ImageData_t* plane, const uint8_t lut[256], const XOMRect* rect);
ZYQ_API void PutBitPlaneBits(int sourceColumn, int sourceRow, int x, int y, int width, int rows, const uint8_t* bits,
                             int stride, GraphicData_t* graphic, int bitPlane);
ZYQ_API void GetBitPlaneBits(int x, int y, int destColumn, int destRow, int width, int rows,
                             const GraphicData_t* graphic, int bitPlane, uint8_t* bits, int stride);

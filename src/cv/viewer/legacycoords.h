// Conversions between an image window's pixels and its image, between a
// plane and the file it was loaded from, the 8-bit views a repaint reads
// planes through, and the colour mixer's colour operations.
#pragma once

#include <cstdint>

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

struct ImageWindow_t;
class ImageData_t;
class XOMEvObject;
class XOMColor;
class Georef_t;

// A window of pixels of one type (1 unsigned 8-bit, 2 signed 16-bit, 3
// unsigned 16-bit, 4 real), with its steps in elements.
struct ZYQ_API DataView_t {
  int type = 1;
  void* data = nullptr;
  int step = 1;
  int stride = 0;
  int owns = 0;
  int width = 0, height = 0;
};

// Window pixels per view pixel as a power of two from 1 to 128, 0 when
// the view is larger than the window, 1 when either is 0.
int ZoomLadder(int window, int view);
// The window's zoom factors: both 0 while the view is reduced into it,
// else window pixels per image pixel.
ZYQ_API void ImageWindowZoomFactors(const ImageWindow_t* window, int* fx, int* fy);
ZYQ_API void DataToWindow(const ImageWindow_t* window, double x, double y, int* outX, int* outY);
ZYQ_API void WindowToData(const ImageWindow_t* window, int x, int y, double* outX, double* outY);
ZYQ_API void DataRectToWindow(const ImageWindow_t* window, XOMRect* rect);
ZYQ_API void WindowRectToData(const ImageWindow_t* window, XOMRect* rect);
// (-1, -1, -1, -1) is the whole window; 0 when the rectangle misses it.
ZYQ_API int ClipRectToWindow(const ImageWindow_t* window, XOMRect* rect);
// 1 when the rectangle had to change to fit the image.
ZYQ_API int ClampRectToImage(XOMRect* rect, int width, int height);
// Brings the window's view back into its image; 1 when it moved (the
// window is then told).
ZYQ_API int KeepViewInImage(ImageWindow_t* window);

// Through the source description of a context, plane or bit-plane set
// loaded from a file; 0 when there is none.
ZYQ_API int DataToFile(XOMEvObject* object, double x, double y, double* outX, double* outY);
ZYQ_API int FileToData(XOMEvObject* object, double x, double y, double* outX, double* outY);

ZYQ_API DataView_t* CreateDataView(void* data, int owns, int type, int width, int height);
ZYQ_API void DestroyDataView(DataView_t* view);
ZYQ_API int ConvertDataView(DataView_t* view, int type);
ZYQ_API DataView_t* DefaultPlaneDataAccess(void* clientData, ImageData_t* plane, const XOMRect* rect, int type);

ZYQ_API int ColorAssign(const XOMColor* from, XOMColor* to);
ZYQ_API void ColorIHSToRGB(const XOMColor* from, XOMColor* to);
ZYQ_API void ColorRGBToIHS(const XOMColor* from, XOMColor* to);

// Position modes: 1 image, 2 file pixels, 3 georeferenced, 4 longitude and
// latitude, 5 MGRS. The object is a context, plane or bit-plane set.
ZYQ_API int EncodePosition(XOMEvObject* object, const Georef_t* georef, int mode, double pixel, double line,
                           char* xText, char* yText, char* xLabel, char* yLabel, int flags);
ZYQ_API int DecodePosition(XOMEvObject* object, const Georef_t* georef, int mode, const char* xText, const char* yText,
                           double* pixel, double* line);

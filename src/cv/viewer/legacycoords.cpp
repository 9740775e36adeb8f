// Window, image and file coordinates of the legacy image windows, the
// plane data views and the colour operations on colour records.
#include "cv/viewer/legacycoords.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/proj/mgrs.h"
#include "base/proj/projinfo.h"
#include "base/raster/rgbihs.h"
#include "base/xom/color.h"
#include "cv/viewer/imagewindow.h"
#include "cv/viewer/legacycontext.h"
#include "gearkit/legacygeoref.h"
#include "gearkit/wuevents.h"

namespace {

// Picks the source by class name. A plane returns its own whatever the kind, so callers test for
// kind 2 again. Bit planes and contexts return the first source of kind 2, image planes before bit
// planes, so a context filled from several files is mapped by the first one. Other classes give
// null.
const SourceDesc_t* FileSource(XOMEvObject* object) {
  const char* name = object->GetClassName();
  if (strcasecmp(name, "ImageData_t") == 0) return &static_cast<ImageData_t*>(object)->source;
  if (strcasecmp(name, "GraphicData_t") == 0) {
    for (const SourceDesc_t& s : static_cast<GraphicData_t*>(object)->sources)
      if (s.kind == 2) return &s;
    return nullptr;
  }
  if (strcasecmp(name, "Context_t") == 0) {
    auto* context = static_cast<Context_t*>(object);
    for (ImageData_t* plane : context->planes)
      if (plane->source.kind == 2) return &plane->source;
    if (context->graphicData) return FileSource(context->graphicData);
  }
  return nullptr;
}

}  // namespace

// Window pixels per view pixel by powers of two: 0 when the view is larger
// than the window, 128 at most.
int ZoomLadder(int window, int view) {
  // A zero size counts as factor 1, which also keeps the division below from dividing by zero.
  if (view == 0 || window == 0) return 1;
  // The quotient is cut to a whole number and then raised to a power of two. Window 600 over view
  // 200 gives 3 and so 4; 500 over 400 gives 1 and so 2; 100 over 400 gives 0.
  const int q = window / view;
  if (q < 1) return 0;
  if (window == view) return 1;
  for (int f = 2; f <= 64; f *= 2)
    if (f >= q) return f;
  return 128;
}

void ImageWindowZoomFactors(const ImageWindow_t* window, int* fx, int* fy) {
  *fx = ZoomLadder(window->windowWidth, window->view.width);
  *fy = ZoomLadder(window->windowHeight, window->view.height);
  // This window stays at one to one where others would be sampled down.
  if (*fx == 0 && window->name == "StereoViewWindow") {
    *fx = *fy = 1;
    return;
  }
  // Both axes enlarge or neither does. Factors of 4 and 0 become 0 and 0, and callers then scale
  // each axis by its plain ratio of window to view.
  if (*fx == 0 || *fy == 0) *fx = *fy = 0;
}

// With the view at x 10 and factor 4, data x 12.5 lands on window pixel 10. Without factors, a
// view 1000 wide in a window of 500 puts a point 100 into the view at 50. The cast cuts towards
// zero, so a point less than one window pixel left of the view still gives 0.
void DataToWindow(const ImageWindow_t* window, double x, double y, int* outX, int* outY) {
  int fx, fy;
  ImageWindowZoomFactors(window, &fx, &fy);
  const XOMRect& v = window->view;
  if (fx >= 1 && fy >= 1) {
    *outX = static_cast<int>((x - v.x) * fx);
    *outY = static_cast<int>((y - v.y) * fy);
  } else {
    *outX = static_cast<int>((x - v.x) * window->windowWidth / v.width);
    *outY = static_cast<int>((y - v.y) * window->windowHeight / v.height);
  }
}

// The half added aims at the middle of the window pixel, so the way back through DataToWindow
// returns to it. With the view at x 10 and factor 4, pixel 10 gives 10.5 / 4 + 10 = 12.625, which
// DataToWindow turns into 10.5 and cuts to 10.
void WindowToData(const ImageWindow_t* window, int x, int y, double* outX, double* outY) {
  int fx, fy;
  ImageWindowZoomFactors(window, &fx, &fy);
  const XOMRect& v = window->view;
  if (fx >= 1 && fy >= 1) {
    *outX = (x + 0.5) / fx + v.x;
    *outY = (y + 0.5) / fy + v.y;
  } else {
    *outX = (x + 0.5) * v.width / window->windowWidth + v.x;
    *outY = (y + 0.5) * v.height / window->windowHeight + v.y;
  }
}

// Both corners are converted and then subtracted, so neighbouring rectangles meet without gap or
// overlap. When sampling down by two from view x 0, the column at 2 runs from 1 to 1, so a width
// of 0 is possible.
void DataRectToWindow(const ImageWindow_t* window, XOMRect* rect) {
  int x0, y0, x1, y1;
  DataToWindow(window, rect->x, rect->y, &x0, &y0);
  DataToWindow(window, static_cast<double>(rect->x) + rect->width, static_cast<double>(rect->y) + rect->height, &x1,
               &y1);
  rect->Set(x0, y0, x1 - x0, y1 - y0);
}

// Grows the rectangle to whole data pixels so that partly covered ones are included. With factor 4
// and the view at 0, window x 6 and width 4 span 1.5 to 2.5 and give x 1 and width 2.
void WindowRectToData(const ImageWindow_t* window, XOMRect* rect) {
  int fx, fy;
  ImageWindowZoomFactors(window, &fx, &fy);
  const XOMRect& v = window->view;
  double sx = fx, sy = fy;
  // Factor 0 means sampled down; the real ratio is below 1 on at least one axis and replaces both
  // factors.
  if (fx == 0 || fy == 0) {
    sx = static_cast<double>(window->windowWidth) / v.width;
    sy = static_cast<double>(window->windowHeight) / v.height;
  }
  const int nx = static_cast<int>(rect->x / sx + v.x);
  const int ny = static_cast<int>(rect->y / sy + v.y);
  const double right = (rect->x + rect->width) / sx + v.x;
  const double bottom = (rect->y + rect->height) / sy + v.y;
  // Measured from the rounded-down start, so the part gained on the left is counted as well. The
  // size ends at the image's far edge: from nx 95 in an image 100 wide at most 5 columns remain.
  const int nw = std::min(static_cast<int>(std::ceil(right - nx)), window->width - nx);
  const int nh = std::min(static_cast<int>(std::ceil(bottom - ny)), window->height - ny);
  rect->Set(nx, ny, nw, nh);
}

int ClipRectToWindow(const ImageWindow_t* window, XOMRect* rect) {
  // Four times -1 stands for the whole window.
  if (rect->x == -1 && rect->y == -1 && rect->width == -1 && rect->height == -1) {
    rect->Set(0, 0, window->windowWidth, window->windowHeight);
    return 1;
  }
  // The right edge stays where it is: x -10 and width 30 become x 0 and width 20.
  if (rect->x < 0) {
    rect->width += rect->x;
    rect->x = 0;
  }
  if (rect->y < 0) {
    rect->height += rect->y;
    rect->y = 0;
  }
  if (rect->x > window->windowWidth || rect->y > window->windowHeight) return 0;
  rect->width = std::min(rect->width, window->windowWidth - rect->x);
  rect->height = std::min(rect->height, window->windowHeight - rect->y);
  // A rectangle wholly left of or above the window arrives here with a size of 0 or less. The
  // rectangle has been changed even when 0 is returned.
  return rect->width > 0 && rect->height > 0 ? 1 : 0;
}

// Moves the rectangle instead of cutting it, so a view pushed over the edge keeps its size: in an
// image 100 wide, x 90 and width 30 become x 70 and width 30. The size is limited first; otherwise
// the shift back could make x negative. Returns 1 when anything changed.
int ClampRectToImage(XOMRect* rect, int width, int height) {
  const XOMRect before = *rect;
  rect->width = std::min(rect->width, width);
  rect->height = std::min(rect->height, height);
  rect->x = std::max(rect->x, 0);
  if (rect->x + rect->width > width) rect->x = width - rect->width;
  rect->y = std::max(rect->y, 0);
  if (rect->y + rect->height > height) rect->y = height - rect->height;
  return rect->x != before.x || rect->y != before.y || rect->width != before.width || rect->height != before.height ? 1
                                                                                                                    : 0;
}

// A view that already fits sends no events, so the call costs no repaint. After a move the pointer
// lies over another data pixel, hence the cursor event.
int KeepViewInImage(ImageWindow_t* window) {
  if (!ClampRectToImage(&window->view, window->width, window->height)) return 0;
  window->SendEvent(new WRepaintEvent(window));
  window->SendEvent(new WViewChangeEvent(window));
  window->SendEvent(new WCursorMoveEvent(window));
  return 1;
}

// Returns 0 and leaves the outputs alone when the object has no file behind it; either output may
// be null. With a destination 200 wide at 0 and a source 400 wide at 100, x 50 gives 50 / 200 *
// 400 + 100 = 200.
int DataToFile(XOMEvObject* object, double x, double y, double* outX, double* outY) {
  const SourceDesc_t* s = object ? FileSource(object) : nullptr;
  if (!s || s->kind != 2) return 0;
  if (outX) *outX = (x - s->destination.x) / s->destination.width * s->source.width + s->source.x;
  if (outY) *outY = (y - s->destination.y) / s->destination.height * s->source.height + s->source.y;
  return 1;
}

// The exact inverse of DataToFile, under the same conditions: 200 in that example gives (200 -
// 100) / 400 * 200 = 50.
int FileToData(XOMEvObject* object, double x, double y, double* outX, double* outY) {
  const SourceDesc_t* s = object ? FileSource(object) : nullptr;
  if (!s || s->kind != 2) return 0;
  if (outX) *outX = (x - s->source.x) / s->source.width * s->destination.width + s->destination.x;
  if (outY) *outY = (y - s->source.y) / s->source.height * s->destination.height + s->destination.y;
  return 1;
}

// With owns set the view releases data with free, so it must come from malloc. The stride counts
// elements, not bytes, and starts out as packed rows; a view into a wider plane must set it
// afterwards.
DataView_t* CreateDataView(void* data, int owns, int type, int width, int height) {
  auto* view = new DataView_t;
  view->type = type;
  view->data = data;
  view->owns = owns;
  view->width = width;
  view->height = height;
  view->stride = width;
  return view;
}

void DestroyDataView(DataView_t* view) {
  if (!view) return;
  if (view->owns) std::free(view->data);
  delete view;
}

// Returns 0 when the view has the type already, else 1, even for a pair that has no conversion.
// Only 1 to 4, 4 to 1 and 2 to 1 are converted, so view->type tells what the view holds
// afterwards.
int ConvertDataView(DataView_t* view, int type) {
  if (view->type == type) return 0;
  const size_t count = static_cast<size_t>(view->width) * static_cast<size_t>(view->height);
  void* converted = nullptr;
  // Turns a running index into a place in the source. With width 3, stride 10 and step 1, index 4
  // is row 1, column 1 and so element 11.
  auto at = [&](size_t i) { return (i / view->width) * view->stride + (i % view->width) * view->step; };
  if (view->type == 1 && type == 4) {
    auto* out = static_cast<float*>(std::malloc(count * sizeof(float)));
    for (size_t i = 0; i < count; i++) out[i] = static_cast<const uint8_t*>(view->data)[at(i)];
    converted = out;
  } else if (view->type == 4 && type == 1) {
    auto* out = static_cast<uint8_t*>(std::malloc(count));
    // Keeps the low eight bits and does not clamp: 300.7 becomes 300 and then 44.
    for (size_t i = 0; i < count; i++)
      out[i] = static_cast<uint8_t>(static_cast<int64_t>(static_cast<const float*>(view->data)[at(i)]) & 0xff);
    converted = out;
  } else if (view->type == 2 && type == 1) {
    auto* out = static_cast<uint8_t*>(std::malloc(count));
    // Wraps in the same way, so -1 becomes 255. Scaling through the plane's range is done in
    // DefaultPlaneDataAccess, not here.
    for (size_t i = 0; i < count; i++) out[i] = static_cast<uint8_t>(static_cast<const int16_t*>(view->data)[at(i)]);
    converted = out;
  }
  if (converted) {
    // A view that only pointed into a plane leaves those pixels alone. From here on the view is
    // packed and owns its data.
    if (view->owns) std::free(view->data);
    view->data = converted;
    view->type = type;
    view->step = 1;
    view->stride = view->width;
    view->owns = 1;
  }
  return 1;
}

// The rectangle must lie inside the plane, as it is not checked here. The result is a view into
// the plane, a converted copy, or a view with null data.
DataView_t* DefaultPlaneDataAccess(void*, ImageData_t* plane, const XOMRect* rect, int type) {
  const size_t offset = static_cast<size_t>(rect->y) * plane->width + rect->x;
  // Copies nothing: writing to the view changes the plane, and the view must not outlive the
  // buffer, which ImageData_t::Resize may replace.
  auto inPlace = [&](int pixelType) {
    DataView_t* view =
        CreateDataView(plane->pixels + offset * plane->BytesPerPixel(), 0, pixelType, rect->width, rect->height);
    view->stride = plane->width;
    return view;
  };
  if (plane->dataType == 1) {
    DataView_t* view = inPlace(1);
    ConvertDataView(view, type);
    return view;
  }
  // Unsigned 16-bit planes are shown through their range like the signed
  // ones, rather than not at all.
  if (type == 1 && plane->dataType >= 2 && plane->dataType <= 4) {
    const float min = plane->rangeMin, max = plane->rangeMax;
    // A range of -1000 to 1000 gives 256 / 2000 = 0.128, so 0 is shown as 128. Equal ends would
    // divide by zero and use factor 1.
    const float factor = max == min ? 1.0f : 256.0f / (max - min);
    auto* out = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rect->width) * rect->height));
    for (int j = 0; j < rect->height; j++)
      for (int i = 0; i < rect->width; i++) {
        const size_t k = offset + static_cast<size_t>(j) * plane->width + i;
        double v;
        if (plane->dataType == 4)
          v = reinterpret_cast<const float*>(plane->pixels)[k];
        else if (plane->dataType == 2)
          v = reinterpret_cast<const int16_t*>(plane->pixels)[k];
        else
          v = reinterpret_cast<const uint16_t*>(plane->pixels)[k];
        const double h = factor * (v - min);
        // The top of the range comes to 256 and is held at 255. Values below the range give 0, and
        // so does a NaN, which fails both comparisons.
        out[static_cast<size_t>(j) * rect->width + i] = h > 255 ? 255 : h >= 0 ? static_cast<uint8_t>(h) : 0;
      }
    return CreateDataView(out, 1, 1, rect->width, rect->height);
  }
  if ((plane->dataType == 2 && type == 2) || (plane->dataType == 4 && type == 4)) return inPlace(type);
  // Pairs not served get a view of the right size with null data, so callers have to test data
  // before reading.
  return CreateDataView(nullptr, 0, type, rect->width, rect->height);
}

// Returns 1 only when the colour really changed, so a caller can tell whether there is anything to
// update.
int ColorAssign(const XOMColor* from, XOMColor* to) {
  if (from->GetRed() == to->GetRed() && from->GetGreen() == to->GetGreen() && from->GetBlue() == to->GetBlue())
    return 0;
  to->SetRGB(from->GetRed(), from->GetGreen(), from->GetBlue());
  return 1;
}

// The red, green and blue of the source record hold intensity, hue and saturation in that order.
// The result passes through locals, so both pointers may name the same record.
void ColorIHSToRGB(const XOMColor* from, XOMColor* to) {
  int r, g, b;
  IHStoRGB(from->GetRed(), from->GetGreen(), from->GetBlue(), &r, &g, &b);
  to->SetRGB(r, g, b);
}

void ColorRGBToIHS(const XOMColor* from, XOMColor* to) {
  int i, h, s;
  RGBtoIHS(from->GetRed(), from->GetGreen(), from->GetBlue(), &i, &h, &s);
  to->SetRGB(i, h, s);
}

// Modes 1 and 2 give pixel numbers in the image and in its file, 3 the georeferencing's own
// coordinates, 4 longitude and latitude, 5 MGRS. On failure all four texts are emptied; a mode out
// of range returns 1 and touches none of them.
int EncodePosition(XOMEvObject* object, const Georef_t* georef, int mode, double pixel, double line, char* xText,
                   char* yText, char* xLabel, char* yLabel, int flags) {
  if (mode < 1 || mode > 5) return 1;
  int result = 1;
  xLabel[0] = yLabel[0] = '\0';
  switch (mode) {
    case 1:
      // Rounding up turns a position into a number counted from 1: 4.2 lies in the fifth pixel and
      // gives 5. DecodePosition goes back to that pixel's middle, 4.5.
      std::sprintf(xText, "%d", static_cast<int>(std::ceil(pixel)));
      std::sprintf(yText, "%d", static_cast<int>(std::ceil(line)));
      break;
    case 2: {
      double fx = 0, fy = 0;
      result = object ? DataToFile(object, pixel, line, &fx, &fy) : 0;
      // A position exactly on a border belongs to the pixel that begins there. The small amount
      // added makes 250.0 come out as 251, not 250.
      std::sprintf(xText, "%d", static_cast<int>(std::ceil(fx + 0.0001)));
      std::sprintf(yText, "%d", static_cast<int>(std::ceil(fy + 0.0001)));
      break;
    }
    case 3:
      if (georef->kind == 0 || georef->kind == -1) {
        result = 0;
        break;
      }
      {
        double x, y;
        DataToGeoref(georef, pixel, line, &x, &y);
        EncodeCoordinate(georef->kind, x, y, flags, xText, xLabel, yText, yLabel);
      }
      break;
    case 4: {
      // Obtained for this call alone, so it is destroyed below on success and failure alike.
      Georef_t* longLat = LongLatGeorefOf(georef);
      double x, y, lx, ly;
      DataToGeoref(georef, pixel, line, &x, &y);
      if (!longLat || !GeorefToGeoref(georef, x, y, longLat, &lx, &ly))
        result = 0;
      else
        EncodeCoordinate(3, lx, ly, flags, xText, xLabel, yText, yLabel);
      SendDestroy(longLat);
      break;
    }
    // The check at the top leaves only mode 5 here. An MGRS reference is a single text, so it goes
    // into xText and yText stays empty.
    default: {
      double x, y;
      DataToGeoref(georef, pixel, line, &x, &y);
      ProjInfo_t record;
      if (georef->kind == 0 || georef->kind == -1 || !georef->GetProjInfo(&record) ||
          !GeocodedToMGRS(&record, x, y, flags, xText)) {
        result = 0;
        break;
      }
      std::strcpy(xLabel, "MGRS");
      yText[0] = '\0';
      break;
    }
  }
  if (result && mode <= 2) {
    std::strcpy(xLabel, "P");
    std::strcpy(yLabel, "L");
    // This bit puts the letters behind the numbers, as in 12P, and empties the labels so that they
    // are not shown twice.
    if (flags & 2) {
      std::strcat(xText, xLabel);
      std::strcat(yText, yLabel);
      xLabel[0] = yLabel[0] = '\0';
    }
  }
  if (!result) xText[0] = yText[0] = xLabel[0] = yLabel[0] = '\0';
  return result;
}

// Reads back what EncodePosition writes for the same mode. Returns 0 on failure, with pixel and
// line left as they were.
int DecodePosition(XOMEvObject* object, const Georef_t* georef, int mode, const char* xText, const char* yText,
                   double* pixel, double* line) {
  double p = 0, l = 0;
  switch (mode) {
    case 1:
      // Number 5 becomes 4.5, the middle of the fifth pixel. Text without a number reads as 0 and
      // gives -0.5.
      p = std::atoi(xText) - 0.5;
      l = std::atoi(yText) - 0.5;
      break;
    case 2:
      if (!object || !FileToData(object, std::atoi(xText) - 0.5, std::atoi(yText) - 0.5, &p, &l)) return 0;
      break;
    case 3: {
      if (georef->kind == 0 || georef->kind == -1) return 0;
      double x, y;
      if (!DecodeCoordinate(georef->kind, xText, yText, &x, &y)) return 0;
      GeorefToData(georef, x, y, &p, &l);
      break;
    }
    case 4: {
      Georef_t* longLat = LongLatGeorefOf(georef);
      if (!longLat) return 0;
      double lx, ly, x, y;
      // Text that does not parse skips the conversion. The outcome is kept in ok so that longLat
      // is destroyed before either return.
      const int ok = DecodeCoordinate(3, xText, yText, &lx, &ly) && GeorefToGeoref(longLat, lx, ly, georef, &x, &y);
      SendDestroy(longLat);
      if (!ok) return 0;
      GeorefToData(georef, x, y, &p, &l);
      break;
    }
    case 5: {
      if (georef->kind == 0 || georef->kind == -1) return 0;
      ProjInfo_t record;
      georef->GetProjInfo(&record);
      double x, y;
      // Only xText is read, matching the single text that mode 5 produces.
      if (!MGRSToGeocoded(xText, &record, &x, &y)) return 0;
      GeorefToData(georef, x, y, &p, &l);
      break;
    }
    default:
      // An unknown mode counts as success, yet pixel and line are not set, so callers should give
      // them values beforehand.
      return 1;
  }
  *pixel = p;
  *line = l;
  return 1;
}

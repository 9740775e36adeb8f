// The map-scale record's building, copying and extent setters, its ground, paper and pixel conversions of single
// vertices and arrays, and the choice of paper size, resolution and bands for maps rendered to raster files.

#include "base/omxrst/mapscale.h"

#include "base/gdb/vector/gdbvertex.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Inches per millimetre, 1 / 25.4.
const double kMmToInch = 0.03937007874015748;

// Extents are four doubles in the order x minimum, y minimum, x maximum, y maximum; the ranges
// below rely on it.
void CopyExtents(double* to, const double* from) { std::memcpy(to, from, 4 * sizeof(double)); }

// The range keeps its sign, so swapped extents give a negative scale, which Usable accepts.
double XRange(const double* e) { return e[2] - e[0]; }
double YRange(const double* e) { return e[3] - e[1]; }

// A scale is usable both ways only when it is finite and not zero; the
// quotient of an empty range is 0, never a division by zero.
double Ratio(double num, double den) { return den != 0 ? num / den : 0; }
bool Usable(double scale) { return scale != 0 && std::isfinite(scale); }

bool PixelsUsable(const MAPScaleInfo_t* info) { return Usable(info->xPixScale) && Usable(info->yPixScale); }

// The origins are tested too, since dividing by a very small scale can overflow to infinity even
// when the scale itself is finite.
bool LayerUsable(const MAPScaleLayer_t& l) {
  return l.inUse && Usable(l.xScale) && Usable(l.yScale) && std::isfinite(l.xOrigin) && std::isfinite(l.yOrigin);
}

// Derives every scale and origin from the extents and the raster size. Setters that change one of
// those call it last, and the conversions trust what it stored. An empty range only brings a
// warning here: the record is kept, and the conversions that need the unusable scale answer 0
// until a later setter mends it.
void Recompute(MAPScaleInfo_t* info) {
  info->xPixScale = Ratio(info->pixelWidth, XRange(info->windowExtents));
  info->yPixScale = Ratio(info->pixelHeight, YRange(info->windowExtents));
  if (!PixelsUsable(info))
    IMPError(-1, IMP_WARNING, "The map window (%g by %g) or the raster (%d by %d) is empty.",
             XRange(info->windowExtents), YRange(info->windowExtents), info->pixelWidth, info->pixelHeight);
  for (int i = 0; i < info->layerCount; ++i) {
    MAPScaleLayer_t& l = info->layers[i];
    if (!l.inUse) continue;
    l.xScale = Ratio(XRange(l.paperExtents), XRange(l.vectorExtents));
    l.yScale = Ratio(YRange(l.paperExtents), YRange(l.vectorExtents));
    // The origin is the vector coordinate that falls on paper 0. With paper 10 to 210 and vector
    // 1000 to 5000 the scale is 200 / 4000 = 0.05 and the origin 1000 - 10 / 0.05 = 800, so vector
    // 1000 lands on (1000 - 800) * 0.05 = 10.
    l.xOrigin = l.vectorExtents[0] - Ratio(l.paperExtents[0], l.xScale);
    l.yOrigin = l.vectorExtents[1] - Ratio(l.paperExtents[1], l.yScale);
    // Needs the pixel scales computed above the loop. The conversions below go by way of the paper
    // and do not read these products.
    l.xPixPerVec = l.xScale * info->xPixScale;
    l.yPixPerVec = l.yScale * info->yPixScale;
    if (!LayerUsable(l)) IMPError(-1, IMP_WARNING, "Map layer %d has an empty paper or vector extent.", i);
  }
}

// The gate for every conversion that names a layer: an index out of range, a slot never set and a
// layer with an unusable scale all give null, so no step divides by zero.
const MAPScaleLayer_t* LayerOf(const MAPScaleInfo_t* info, int layer) {
  if (!info || layer < 0 || layer >= info->layerCount || !LayerUsable(info->layers[layer])) return nullptr;
  return &info->layers[layer];
}

// The single conversions, each from one vertex; callers have checked the
// scales they use.
GDBVertex VecToPap(const MAPScaleLayer_t& l, const GDBVertex& v) {
  return {(v.x - l.xOrigin) * l.xScale, (v.y - l.yOrigin) * l.yScale, v.z};
}

GDBVertex PapToVec(const MAPScaleLayer_t& l, const GDBVertex& p) {
  return {p.x / l.xScale + l.xOrigin, p.y / l.yScale + l.yOrigin, p.z};
}

GDBVertex PapToPix(const MAPScaleInfo_t& s, const GDBVertex& p) {
  // With reverseY, rows count down from the top. For a window from 0 to 100 on 500 rows the scale
  // is 5, so paper y 20 gives 100, and reversed 400. The height z has no meaning in pixels and
  // becomes 0.
  const double y = (p.y - s.windowExtents[1]) * s.yPixScale;
  return {(p.x - s.windowExtents[0]) * s.xPixScale, s.reverseY ? s.pixelHeight - y : y, 0};
}

GDBVertex PixToPap(const MAPScaleInfo_t& s, const GDBVertex& q) {
  // The inverse of PapToPix: the flip came last there, so it is undone first here.
  const double y = s.reverseY ? s.pixelHeight - q.y : q.y;
  return {q.x / s.xPixScale + s.windowExtents[0], y / s.yPixScale + s.windowExtents[1], 0};
}

template <class F>
int Convert(int count, const GDBVertex* in, GDBVertex* out, F step) {
  // A count of 0 or less succeeds even with null arrays. Each step returns a new vertex before it
  // is stored, so input and output may be the same array.
  if (count > 0 && (!in || !out)) return 0;
  for (int i = 0; i < count; ++i) out[i] = step(in[i]);
  return 1;
}

template <class F>
int ConvertLayer(const MAPScaleInfo_t* info, int layer, bool pixels, int count, const GDBVertex* in, GDBVertex* out,
                 F step) {
  const MAPScaleLayer_t* l = LayerOf(info, layer);
  // The pixel scales are checked only for steps that use them, so vector and paper coordinates
  // still convert when the window or raster is empty.
  if (!l || (pixels && !PixelsUsable(info))) return 0;
  return Convert(count, in, out, [&](const GDBVertex& v) { return step(*info, *l, v); });
}

template <class F>
int ConvertPixels(const MAPScaleInfo_t* info, int count, const GDBVertex* in, GDBVertex* out, F step) {
  if (!info || !PixelsUsable(info)) return 0;
  return Convert(count, in, out, [&](const GDBVertex& v) { return step(*info, v); });
}

// The steps of the array forms, as lambdas so that each loop inlines its
// arithmetic.
const auto kVecToPix = [](const MAPScaleInfo_t& s, const MAPScaleLayer_t& l, const GDBVertex& v) {
  return PapToPix(s, VecToPap(l, v));
};
const auto kPixToVec = [](const MAPScaleInfo_t& s, const MAPScaleLayer_t& l, const GDBVertex& q) {
  GDBVertex v = PapToVec(l, PixToPap(s, q));
  v.z = 0;
  return v;
};
const auto kVecToPap = [](const MAPScaleInfo_t&, const MAPScaleLayer_t& l, const GDBVertex& v) {
  return VecToPap(l, v);
};
const auto kPapToVec = [](const MAPScaleInfo_t&, const MAPScaleLayer_t& l, const GDBVertex& p) {
  return PapToVec(l, p);
};
const auto kPapToPix = [](const MAPScaleInfo_t& s, const GDBVertex& p) { return PapToPix(s, p); };
const auto kPixToPap = [](const MAPScaleInfo_t& s, const GDBVertex& q) { return PixToPap(s, q); };

}  // namespace

MAPScaleInfo_t* MAPScaleBuildInfo(const double* paperExtents, const double* windowExtents, int pixelWidth,
                                  int pixelHeight) {
  if (!paperExtents || !windowExtents) return nullptr;
  // Zeroed memory starts the layer array as null with a count of 0, which is what
  // MAPSetLayerExtents needs for its first realloc. The record is released with
  // MAPScaleDestroyInfo.
  MAPScaleInfo_t* info = static_cast<MAPScaleInfo_t*>(std::calloc(1, sizeof(MAPScaleInfo_t)));
  CopyExtents(info->paperExtents, paperExtents);
  CopyExtents(info->initialPaperExtents, paperExtents);
  CopyExtents(info->windowExtents, windowExtents);
  info->pixelWidth = pixelWidth;
  info->pixelHeight = pixelHeight;
  info->reverseY = 1;
  Recompute(info);
  return info;
}

void MAPScaleDestroyInfo(MAPScaleInfo_t* info) {
  if (!info) return;
  std::free(info->layers);
  std::free(info);
}

// Rebuilds the record through the setters, so the copy has a layer array of its own and computes
// its scales afresh. Layers keep their index, and slots not in use stay empty.
MAPScaleInfo_t* MAPScaleCopy(const MAPScaleInfo_t* info) {
  if (!info) return nullptr;
  MAPScaleInfo_t* copy =
      MAPScaleBuildInfo(info->paperExtents, info->windowExtents, info->pixelWidth, info->pixelHeight);
  for (int i = 0; i < info->layerCount; ++i)
    if (info->layers[i].inUse) MAPSetLayerExtents(copy, i, info->layers[i].paperExtents, info->layers[i].vectorExtents);
  return copy;
}

// Null extents leave the paper as it is and only recompute, which also brings the layer scales up
// to date after MAPSetPaperFitFactor. The answer is the layer count, so 0 can also mean a record
// without layers.
int MAPSetPaperExtents(MAPScaleInfo_t* info, const double* extents) {
  if (!info) return 0;
  if (extents) {
    CopyExtents(info->paperExtents, extents);
    CopyExtents(info->initialPaperExtents, extents);
  }
  Recompute(info);
  return info->layerCount;
}

int MAPSetWindowExtents(MAPScaleInfo_t* info, const double* extents, int pixelWidth, int pixelHeight) {
  if (!info) return 0;
  if (extents) {
    const double* paper = info->paperExtents;
    const double wdx = XRange(extents), wdy = YRange(extents);
    const double pdx = XRange(paper), pdy = YRange(paper);
    // Both directions must exceed ten times the paper. For paper 200 by 300 and a request of 2500
    // by 3500 the window becomes 2000 wide around the centre (100, 150); if the present window is
    // 200 by 300, the height is 3000.
    if (pdx > 0 && pdy > 0 && wdx > 10 * pdx && wdy > 10 * pdy) {
      // Zoomed far out, a window would shrink the map to a speck; ten paper
      // widths around the paper keep it in sight.
      const double xCentre = (paper[0] + paper[2]) / 2, yCentre = (paper[1] + paper[3]) / 2;
      Debug("dx = %f", pdx);
      Debug("dfXCenter = %f", xCentre);
      const double present = XRange(info->windowExtents);
      // The shape comes from the window in place before this call; the requested shape serves only
      // when that one has no width.
      const double ratio = present > 0 ? YRange(info->windowExtents) / present : wdy / wdx;
      const double halfX = 5 * pdx, halfY = halfX * ratio;
      const double window[4] = {xCentre - halfX, yCentre - halfY, xCentre + halfX, yCentre + halfY};
      CopyExtents(info->windowExtents, window);
    } else if (wdx > 0.1 && wdy > 0.1) {
      // A window of 0.1 or less in either direction is ignored and the former one stays.
      CopyExtents(info->windowExtents, extents);
    }
  }
  // The raster size is taken over even when the extents were null or ignored.
  info->pixelWidth = pixelWidth;
  info->pixelHeight = pixelHeight;
  Recompute(info);
  return info->layerCount;
}

int MAPSetLayerExtents(MAPScaleInfo_t* info, int layer, const double* paperExtents, const double* vectorExtents) {
  if (!info) return 0;
  if (layer < 0 || !paperExtents || !vectorExtents) {
    IMPError(-1, IMP_WARNING, "Map layer %d cannot be set.", layer);
    return info->layerCount;
  }
  if (layer >= info->layerCount) {
    // The result goes to a pointer of its own: when realloc fails, the old array is still valid
    // and still belongs to the record. When it succeeds the array may have moved, so pointers to
    // layers do not outlive this call.
    void* grown = std::realloc(info->layers, (static_cast<size_t>(layer) + 1) * sizeof(MAPScaleLayer_t));
    if (!grown) {
      IMPError(-1, IMP_WARNING, "Map layer %d cannot be set.", layer);
      return info->layerCount;
    }
    info->layers = static_cast<MAPScaleLayer_t*>(grown);
    // Clears the slots passed over as well: setting layer 3 in a record that holds only layer 0
    // leaves 1 and 2 with inUse 0, and the other functions skip them. The layer count is thus the
    // highest index plus one, not the number in use.
    std::memset(info->layers + info->layerCount, 0,
                (static_cast<size_t>(layer) + 1 - info->layerCount) * sizeof(MAPScaleLayer_t));
    info->layerCount = layer + 1;
  }
  MAPScaleLayer_t& l = info->layers[layer];
  l.inUse = 1;
  CopyExtents(l.paperExtents, paperExtents);
  // Kept as the state that a fit factor of 1 returns to.
  CopyExtents(l.initialPaperExtents, paperExtents);
  CopyExtents(l.vectorExtents, vectorExtents);
  Recompute(info);
  return info->layerCount;
}

// Factors build on each other, since each multiplies the present extents: 2 and then 2 again gives
// four times the size. A factor of 1 instead copies the initial extents back, exactly and without
// rounding errors. Only extents change here; scales and origins keep their values until a setter
// recomputes them.
MAPScaleInfo_t* MAPSetPaperFitFactor(MAPScaleInfo_t* info, double factor) {
  if (!info) return nullptr;
  const auto fit = [factor](double* extents, const double* initial) {
    for (int i = 0; i < 4; ++i) extents[i] = factor == 1 ? initial[i] : extents[i] * factor;
  };
  fit(info->paperExtents, info->initialPaperExtents);
  for (int i = 0; i < info->layerCount; ++i) fit(info->layers[i].paperExtents, info->layers[i].initialPaperExtents);
  return info;
}

// No recomputing is needed, because the flip is applied during each conversion and enters no
// scale. The former value lets a caller put it back.
int MAPSetReverseYPix(MAPScaleInfo_t* info, int reverse) {
  if (!info) return 0;
  const int former = info->reverseY;
  info->reverseY = reverse;
  return former;
}

// Each single form is its array form with a count of 1, so both share the same checks and
// arithmetic.
int MAPVec2Pix(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out) {
  return MAPaVec2aPix(info, layer, 1, in, out);
}
int MAPaVec2aPix(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertLayer(info, layer, true, count, in, out, kVecToPix);
}
int MAPPix2Vec(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out) {
  return MAPaPix2aVec(info, layer, 1, in, out);
}
int MAPaPix2aVec(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertLayer(info, layer, true, count, in, out, kPixToVec);
}
int MAPVec2Pap(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out) {
  return MAPaVec2aPap(info, layer, 1, in, out);
}
int MAPaVec2aPap(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertLayer(info, layer, false, count, in, out, kVecToPap);
}
int MAPPap2Vec(const MAPScaleInfo_t* info, int layer, const GDBVertex* in, GDBVertex* out) {
  return MAPaPap2aVec(info, layer, 1, in, out);
}
int MAPaPap2aVec(const MAPScaleInfo_t* info, int layer, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertLayer(info, layer, false, count, in, out, kPapToVec);
}
int MAPPap2Pix(const MAPScaleInfo_t* info, const GDBVertex* in, GDBVertex* out) {
  return MAPaPap2aPix(info, 1, in, out);
}
int MAPaPap2aPix(const MAPScaleInfo_t* info, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertPixels(info, count, in, out, kPapToPix);
}
int MAPPix2Pap(const MAPScaleInfo_t* info, const GDBVertex* in, GDBVertex* out) {
  return MAPaPix2aPap(info, 1, in, out);
}
int MAPaPix2aPap(const MAPScaleInfo_t* info, int count, const GDBVertex* in, GDBVertex* out) {
  return ConvertPixels(info, count, in, out, kPixToPap);
}

int LSCGetPaperSizeThatMakeSense(const double* extents, double paperWidth, double* paperRange, double* scale) {
  if (!extents || !(paperWidth > 0)) {
    IMPError(-1, IMP_WARNING, "A paper width of %g cannot show a map.", paperWidth);
    return 0;
  }
  const double w = XRange(extents), h = YRange(extents);
  // With extents in metres and the paper width in millimetres this is the scale's denominator:
  // 5300 m on 200 mm gives 26500.
  const double c = w / paperWidth * 1000;
  double s;
  // Below 500 the figure goes up to the next fixed step, so the map comes out no wider than the
  // paper: 0.5 becomes 1 and 12 becomes 500.
  if (c < 0.001) {
    s = 0.001;
  } else if (c < 0.01) {
    s = 0.01;
  } else if (c < 0.1) {
    s = 0.1;
  } else if (c < 1) {
    s = 1;
  } else if (c < 10) {
    s = 10;
  } else if (c < 500) {
    s = 500;
  } else if (c >= 100000000 || !std::isfinite(c)) {
    // NaN fails every comparison above and is caught here with infinity, because converting either
    // to an integer below would be undefined.
    s = 100000000;
  } else {
    // A round figure a reader takes in at a glance: 1:25,000, not 1:26,500.
    const long long whole = static_cast<long long>(c);
    long long step = 500;
    // The step grows tenfold with each digit from five digits on: 500 below 10000, then 5000 below
    // 100000. 26500 loses its remainder of 1500 and becomes 25000.
    for (long long bound = 10000; whole >= bound; bound *= 10) step *= 10;
    s = static_cast<double>(whole - whole % step);
  }
  if (paperRange) {
    paperRange[0] = paperRange[1] = 0;
    // The range follows the rounded scale, not the width asked for: 5300 m at 1:25000 takes 212 mm
    // where 200 were given, as rounding down enlarges the map.
    paperRange[2] = w / s * 1000;
    paperRange[3] = h / s * 1000;
  }
  if (scale) *scale = s;
  return 1;
}

double Validate_DPI(double dpi, double widthMm, double heightMm) {
  const double width = widthMm * kMmToInch, height = heightMm * kMmToInch;
  // Lowers the resolution until the width is 25600 pixels: 1000 mm is about 39.37 inches, so 1200
  // dpi becomes about 650.
  if (dpi * width > 25600) return 25600 / width;
  if (dpi * height > 25600) return 25600 / height;
  return dpi;
}

int ComputeOffsetParams(double widthMm, double heightMm, double dpi, int* widthPixels, int* bandRows, int* heightPixels,
                        double* bandMm) {
  // Rounds to the nearest pixel: 210 by 297 mm at 300 dpi gives 2480 by 3508.
  const double w = std::floor(dpi * widthMm * kMmToInch + 0.5);
  const double h = std::floor(dpi * heightMm * kMmToInch + 0.5);
  // Sizes go to int outputs, rounded up to a multiple of 8.
  const double largest = INT_MAX - 8;
  // Written as negated comparisons so that NaN is refused too, before the casts and the division
  // by the width.
  if (!(w >= 1) || !(w <= largest) || !(h >= 0) || !(h <= largest)) {
    IMPError(-1, IMP_WARNING, "A page of %g by %g mm at %g dpi gives no raster.", widthMm, heightMm, dpi);
    return 0;
  }
  const auto up8 = [](long long v) { return static_cast<int>((v + 7) / 8 * 8); };
  const long long wi = static_cast<long long>(w), hi = static_cast<long long>(h);
  if (widthPixels) *widthPixels = up8(wi);
  if (heightPixels) *heightPixels = up8(hi);
  // A band holds about a million pixels; a row wider than that is a band
  // of its own.
  long long rowsPerBand = 1000000 / wi;
  if (rowsPerBand < 1) rowsPerBand = 1;
  // For 2480 by 3508 pixels a band may hold 1000000 / 2480 = 403 rows, which makes 3508 / 403 = 8
  // bands; 3508 / 8 = 438 rows then round up to 440. Rounding up can thus take a band somewhat
  // over the million.
  long long bands = hi / rowsPerBand;
  if (bands < 1) bands = 1;
  const int rows = up8(hi / bands);
  if (bandRows) *bandRows = rows;
  // Measured from the rounded rows, 440 at 300 dpi being about 37.25 mm, and written only when the
  // rows are asked for as well.
  if (bandRows && bandMm) *bandMm = rows * 25.4 / dpi;
  return 1;
}

// The warper's per-pixel routines: the source seen through the packed region and the tile layer, nearest (four at a
// time with wide vectors), bilinear and cubic resampling, the one-to-one copies, and the choice of routine by type.

#include "base/render/renderers/tyrnwarpresample.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"

namespace {

// Positions at or beyond this cannot name a pixel and would not survive
// the conversion to an integer index.
constexpr double kCoordinateLimit = 2147483647.0;

// Georef conversions mark failed points with large negative values and can
// give NaN: both fail here before any truncation.
bool UsablePosition(double x, double y) { return x >= 0.0 && y >= 0.0 && x < kCoordinateLimit && y < kCoordinateLimit; }

inline bool BitAt(const unsigned char* bits, int64_t n) { return (bits[n >> 3] & (0x80u >> (n & 7))) != 0; }
inline void SetBitAt(unsigned char* bits, int64_t n) {
  bits[n >> 3] = static_cast<unsigned char>(bits[n >> 3] | (0x80u >> (n & 7)));
}

// Holds one source tile locked at a time, so that tiles fetched for later
// positions cannot make the tile manager free the one in hand.
class TileCursor {
 public:
  TileCursor(TYRNTileLayer* layer, int tw, int th) : layer(layer), tw(tw), th(th) {}
  TileCursor(const TileCursor&) = delete;
  TileCursor& operator=(const TileCursor&) = delete;
  ~TileCursor() { Release(); }

  // The tile that holds pixel (c, r) of the source, fetched when it is not
  // valid, with the pixel's index in it; null when it cannot be had.
  TYRNTile* At(int c, int r, int64_t* index) {
    if (!layer || tw <= 0 || th <= 0) return nullptr;
    const int column = c / tw, row = r / th;
    if (!tile || column != tileColumn || row != tileRow) {
      Release();
      tile = layer->GetTileRef(column, row, 1);
      tileColumn = column;
      tileRow = row;
      data = tile ? tile->GetDataRef() : nullptr;
      if (!data) Release();
    }
    *index = int64_t{tw} * (r % th) + (c % tw);
    return tile;
  }
  const unsigned char* Data() const { return data; }

 private:
  void Release() {
    if (tile) tile->DecLockCount();
    tile = nullptr;
    data = nullptr;
  }

  TYRNTileLayer* layer;
  int tw, th;
  TYRNTile* tile = nullptr;
  const unsigned char* data = nullptr;
  int tileColumn = -1;
  int tileRow = -1;
};

// The source as the routines see it: the packed region first, the source
// tile layer around it.
template <typename T>
class SourceView {
 public:
  SourceView(void* regionData, const unsigned char* bitmap, int allInvalid, int stride, int x0, int x1, int y0, int y1,
             TYRNTileLayer* source, int tw, int th)
      : region(static_cast<const T*>(regionData)),
        bitmap(bitmap),
        allInvalid(allInvalid),
        stride(stride),
        x0(x0),
        x1(x1),
        y0(y0),
        y1(y1),
        width(source ? source->GetXSize() : 0.0),
        height(source ? source->GetYSize() : 0.0),
        tiles(source, tw, th) {}

  bool InRegion(int c, int r) const { return region && c >= x0 && c < x1 && r >= y0 && r < y1; }
  bool InRaster(int c, int r) const { return c >= 0 && r >= 0 && c < width && r < height; }
  int64_t RegionIndex(int c, int r) const { return int64_t{c - x0} + int64_t{r - y0} * stride; }
  // Columns c0 .. c1 and rows r0 .. r1 all lie in the region: their samples
  // are read straight from it.
  bool BlockInRegion(int c0, int c1, int r0, int r1) const {
    return region && c0 >= x0 && c1 < x1 && r0 >= y0 && r1 < y1;
  }
  double RegionSample(int64_t index) const { return static_cast<double>(region[index]); }

  // The sample at (c, r) whatever the masks say: from the region, else
  // from the source tile inside the raster; false when neither has it.
  bool Read(int c, int r, double* value) {
    if (InRegion(c, r)) {
      *value = static_cast<double>(region[RegionIndex(c, r)]);
      return true;
    }
    int64_t i = 0;
    if (!InRaster(c, r) || !tiles.At(c, r, &i)) return false;
    *value = static_cast<double>(reinterpret_cast<const T*>(tiles.Data())[i]);
    return true;
  }

  // The sample at (c, r) when it holds data: the region's bitmap or its
  // all-invalid flag inside the region, the tile's mask outside it.
  bool ReadValid(int c, int r, T* value) {
    if (InRegion(c, r)) {
      const int64_t i = RegionIndex(c, r);
      if (bitmap ? !BitAt(bitmap, i) : allInvalid != 0) return false;
      *value = region[i];
      return true;
    }
    int64_t i = 0;
    TYRNTile* tile = InRaster(c, r) ? tiles.At(c, r, &i) : nullptr;
    if (!tile || !tile->GetMaskRef()->IsSet(static_cast<unsigned>(i))) return false;
    *value = reinterpret_cast<const T*>(tiles.Data())[i];
    return true;
  }

  // How many positions from the first on name pixels c, c + step,
  // c + 2 step, ... (step >= 1) of one row r of the region, with (c, r)
  // the first position's pixel; 0 when fewer than two do. A coordinate
  // truncates to pixel p exactly when it lies in [p, p + 1), which also
  // turns away negative and failed positions, so every pixel of a run is
  // the one ReadValid would be asked for.
  int RegionRun(const double* xs, const double* ys, int count, int* c, int* r, int* step) const {
    if (!region || count < 2) return 0;
    const double x = xs[0], y = ys[0];
    if (!(x >= 0.0 && y >= 0.0 && x >= x0 && x < x1 && y >= y0 && y < y1)) return 0;
    *c = static_cast<int>(x);
    *r = static_cast<int>(y);
    if (!(xs[1] >= *c + 1.0 && xs[1] < x1)) return 0;
    *step = static_cast<int>(xs[1]) - *c;
    const double top = *r, bottom = *r + 1.0, end = x1;
    int k = 1;
    for (double p = static_cast<double>(*c) + *step; k < count && p < end; ++k, p += *step)
      if (!(xs[k] >= p && xs[k] < p + 1.0 && ys[k] >= top && ys[k] < bottom)) break;
    return k >= 2 ? k : 0;
  }

  // The values of such a run, as ReadValid gives them one by one: miss(k)
  // for each pixel without data.
  template <class Miss>
  void CopyRun(T* out, int c, int r, int step, int run, Miss miss) const {
    const int64_t at = RegionIndex(c, r);
    if (bitmap) {
      for (int k = 0; k < run; ++k) {
        const int64_t n = at + int64_t{k} * step;
        if (BitAt(bitmap, n))
          out[k] = region[n];
        else
          miss(k);
      }
    } else if (allInvalid) {
      for (int k = 0; k < run; ++k) miss(k);
    } else if (step == 1) {
      std::memcpy(out, region + at, sizeof(T) * static_cast<size_t>(run));
    } else {
      for (int k = 0; k < run; ++k) out[k] = region[at + int64_t{k} * step];
    }
  }

 private:
  const T* region;
  const unsigned char* bitmap;
  int allInvalid;
  int stride, x0, x1, y0, y1;
  double width, height;
  TileCursor tiles;
};

// Interpolated values are clamped to the type and truncated toward zero;
// reals are only rounded to float.
template <typename T>
T Store(double v);
template <>
uint8_t Store<uint8_t>(double v) {
  return v < 0.0 ? 0 : v > 255.0 ? 255 : static_cast<uint8_t>(v);
}
template <>
uint16_t Store<uint16_t>(double v) {
  return v < 0.0 ? 0 : v > 65535.0 ? 65535 : static_cast<uint16_t>(v);
}
template <>
int16_t Store<int16_t>(double v) {
  return v < -32768.0 ? -32768 : v > 32767.0 ? 32767 : static_cast<int16_t>(v);
}
template <>
float Store<float>(double v) {
  return static_cast<float>(v);
}

void NoValue(TYRNMask* mask, int start, int i) {
  if (mask) mask->Clear(static_cast<unsigned>(start + i));
}

// The part of the region whose positions read its pixels directly.
struct RegionBounds {
  double left, right, top, bottom;
  bool Inside(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The pixels of the leading positions that lie inside the bounds of a
// region where every pixel holds data: how many there were.
template <typename T>
int NearestInside(T* out, const double* xs, const double* ys, int count, const T* region, int stride, int x0, int y0,
                  const RegionBounds& bounds) {
  const RegionBounds b = bounds;
  const int64_t rowStep = stride;
  int i = 0;
  for (; i < count; ++i) {
    const double x = xs[i], y = ys[i];
    if (!b.Inside(x, y)) break;
    out[i] = region[int64_t{static_cast<int>(x) - x0} + int64_t{static_cast<int>(y) - y0} * rowStep];
  }
  return i;
}

// The same, four positions at a time while all four lie inside: each
// lane's comparisons, truncations and index arithmetic are the ones above.
template <typename T>
__attribute__((target("avx2"))) int NearestInsideInQuads(T* out, const double* xs, const double* ys, int count,
                                                         const T* region, int stride, int x0, int y0,
                                                         const RegionBounds& b) {
  const __m256d left = _mm256_set1_pd(b.left), right = _mm256_set1_pd(b.right);
  const __m256d top = _mm256_set1_pd(b.top), bottom = _mm256_set1_pd(b.bottom);
  const __m128i columnZero = _mm_set1_epi32(x0), rowZero = _mm_set1_epi32(y0);
  const __m256i rowStep = _mm256_set1_epi64x(stride);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const __m256d x = _mm256_loadu_pd(xs + i), y = _mm256_loadu_pd(ys + i);
    const __m256d inside =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(x, left, _CMP_GE_OQ), _mm256_cmp_pd(x, right, _CMP_LT_OQ)),
                      _mm256_and_pd(_mm256_cmp_pd(y, top, _CMP_GE_OQ), _mm256_cmp_pd(y, bottom, _CMP_LT_OQ)));
    if (_mm256_movemask_pd(inside) != 0xF) break;
    const __m128i c = _mm_sub_epi32(_mm256_cvttpd_epi32(x), columnZero);
    const __m128i r = _mm_sub_epi32(_mm256_cvttpd_epi32(y), rowZero);
    const __m256i at = _mm256_add_epi64(_mm256_cvtepi32_epi64(c), _mm256_mul_epi32(_mm256_cvtepi32_epi64(r), rowStep));
    alignas(32) int64_t index[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), at);
    out[i] = region[index[0]];
    out[i + 1] = region[index[1]];
    out[i + 2] = region[index[2]];
    out[i + 3] = region[index[3]];
  }
  return i + NearestInside(out + i, xs + i, ys + i, count - i, region, stride, x0, y0, b);
}

bool HaveQuads() {
  static const bool available = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return available;
}

template <typename T>
void Nearest(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys, int count,
             void* regionData, unsigned char* regionBitmap, int allInvalid, int stride, int x0, int x1, int y0, int y1,
             TYRNTileLayer* source, int tw, int th) {
  T* out = static_cast<T*>(outputData) + start;
  SourceView<T> view(regionData, regionBitmap, allInvalid, stride, x0, x1, y0, y1, source, tw, th);
  if (regionData && !regionBitmap && !allInvalid) {
    // Every pixel of the region holds data: a position inside it takes the
    // pixel ReadValid would give, one outside goes the long way.
    const T* region = static_cast<const T*>(regionData);
    const RegionBounds bounds{x0 > 0 ? x0 : 0.0, static_cast<double>(x1), y0 > 0 ? y0 : 0.0, static_cast<double>(y1)};
    const bool quads = HaveQuads();
    for (int i = 0; i < count; ++i) {
      i += quads ? NearestInsideInQuads(out + i, xs + i, ys + i, count - i, region, stride, x0, y0, bounds)
                 : NearestInside(out + i, xs + i, ys + i, count - i, region, stride, x0, y0, bounds);
      if (i >= count) break;
      T value;
      if (UsablePosition(xs[i], ys[i]) && view.ReadValid(static_cast<int>(xs[i]), static_cast<int>(ys[i]), &value))
        out[i] = value;
      else
        NoValue(mask, start, i);
    }
    return;
  }
  for (int i = 0; i < count;) {
    // Positions a whole number of pixels apart along a row of the region,
    // as a window at the source's own scale gives them, are copied.
    int c = 0, r = 0, step = 0;
    if (const int run = view.RegionRun(xs + i, ys + i, count - i, &c, &r, &step)) {
      view.CopyRun(out + i, c, r, step, run, [&](int k) { NoValue(mask, start, i + k); });
      i += run;
      continue;
    }
    T value;
    if (UsablePosition(xs[i], ys[i]) && view.ReadValid(static_cast<int>(xs[i]), static_cast<int>(ys[i]), &value))
      out[i] = value;
    else
      NoValue(mask, start, i);
    ++i;
  }
}

template <typename T>
void Bilinear(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys, int count,
              void* regionData, unsigned char* regionBitmap, int allInvalid, int stride, int x0, int x1, int y0, int y1,
              TYRNTileLayer* source, int tw, int th) {
  T* out = static_cast<T*>(outputData) + start;
  SourceView<T> view(regionData, regionBitmap, allInvalid, stride, x0, x1, y0, y1, source, tw, th);
  for (int i = 0; i < count; ++i) {
    double p00 = 0;
    if (!UsablePosition(xs[i], ys[i])) {
      NoValue(mask, start, i);
      continue;
    }
    // Sample-centred coordinates; within half a pixel of the first column
    // or row the fraction is negative and the neighbour is the pixel itself.
    const double x = xs[i] - 0.5, y = ys[i] - 0.5;
    const int c = static_cast<int>(x), r = static_cast<int>(y);
    if (!view.Read(c, r, &p00)) {
      NoValue(mask, start, i);
      continue;
    }
    const int c1 = x >= 0.0 ? c + 1 : c, r1 = y >= 0.0 ? r + 1 : r;
    double p10, p11, p01;
    if (view.BlockInRegion(c, c1, r, r1)) {
      const int64_t at = view.RegionIndex(c, r), right = c1 - c, down = int64_t{r1 - r} * stride;
      p10 = view.RegionSample(at + right);
      p01 = view.RegionSample(at + down);
      p11 = view.RegionSample(at + down + right);
    } else {
      if (!view.Read(c1, r, &p10)) p10 = p00;
      if (!view.Read(c1, r1, &p11)) p11 = p10;
      if (!view.Read(c, r1, &p01)) p01 = p00;
    }
    const double fx = x - c, fy = y - r;
    const double top = p00 + (p10 - p00) * fx;
    const double bottom = p01 + (p11 - p01) * fx;
    out[i] = Store<T>(top + (bottom - top) * fy);
  }
}

// Cubic convolution with the kernel parameter a = -1 through the samples
// p[0..3] at -1, 0, 1, 2.
inline double CubicThrough(const double* p, double t) {
  return p[1] + t * (p[2] - p[0]) + t * t * (2 * p[0] - 2 * p[1] + p[2] - p[3]) +
         t * t * t * (p[1] - p[0] - p[2] + p[3]);
}

template <typename T>
void Cubic(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys, int count, void* regionData,
           unsigned char* regionBitmap, int allInvalid, int stride, int x0, int x1, int y0, int y1,
           TYRNTileLayer* source, int tw, int th) {
  T* out = static_cast<T*>(outputData) + start;
  SourceView<T> view(regionData, regionBitmap, allInvalid, stride, x0, x1, y0, y1, source, tw, th);
  for (int i = 0; i < count; ++i) {
    if (!UsablePosition(xs[i], ys[i])) {
      NoValue(mask, start, i);
      continue;
    }
    const double x = xs[i] - 0.5, y = ys[i] - 0.5;
    const int c = static_cast<int>(x), r = static_cast<int>(y);
    // p[row + 1][column + 1] for rows and columns -1 .. 2 around (c, r).
    double p[4][4];
    if (view.BlockInRegion(c - 1, c + 2, r - 1, r + 2)) {
      const int64_t at = view.RegionIndex(c - 1, r - 1);
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) p[j][k] = view.RegionSample(at + int64_t{j} * stride + k);
    } else {
      if (!view.Read(c, r, &p[1][1])) {
        NoValue(mask, start, i);
        continue;
      }
      // Missing samples repeat the nearest one already settled, towards the
      // centre: row r first, then the rows beside it, then the far row.
      if (!view.Read(c - 1, r, &p[1][0])) p[1][0] = p[1][1];
      if (!view.Read(c + 1, r, &p[1][2])) p[1][2] = p[1][1];
      if (!view.Read(c + 2, r, &p[1][3])) p[1][3] = p[1][2];
      for (int k = 0; k < 4; ++k) {
        if (!view.Read(c - 1 + k, r - 1, &p[0][k])) p[0][k] = p[1][k];
        if (!view.Read(c - 1 + k, r + 1, &p[2][k])) p[2][k] = p[1][k];
      }
      for (int k = 0; k < 4; ++k)
        if (!view.Read(c - 1 + k, r + 2, &p[3][k])) p[3][k] = p[2][k];
    }
    const double rows[4] = {CubicThrough(p[0], x - c), CubicThrough(p[1], x - c), CubicThrough(p[2], x - c),
                            CubicThrough(p[3], x - c)};
    out[i] = Store<T>(CubicThrough(rows, y - r));
  }
}

// Walks the copy rectangle row by row, in runs that stay inside one tile,
// and hands each run (tile data, index of its first pixel, length, running
// output number of its first pixel) to put. A pixel left of, above or
// beyond the fetched tiles ends the copy there.
template <class Put>
void CopyRuns(int sx, int sy, int width, int height, const XOMArray* tiles, int tilesPerRow, int originX, int originY,
              int tw, int th, Put put) {
  if (!tiles || tw <= 0 || th <= 0 || tilesPerRow <= 0 || width <= 0) return;
  const int listed = tiles->GetCount();
  int64_t k = 0;
  for (int y = sy; y < sy + height; ++y) {
    if (y < originY) return;
    const int row = (y - originY) / th;
    for (int x = sx; x < sx + width;) {
      if (x < originX) return;
      const int column = (x - originX) / tw;
      const int n = column + tilesPerRow * row;
      if (column >= tilesPerRow || n >= listed) return;
      TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[n]);
      const unsigned char* data = tile ? tile->GetDataRef() : nullptr;
      if (!data) return;
      const int inTile = (x - originX) % tw;
      const int run = std::min(tw - inTile, sx + width - x);
      put(data, int64_t{tw} * ((y - originY) % th) + inTile, run, k);
      x += run;
      k += run;
    }
  }
}

template <typename T>
void Copy(void* outputData, int start, int sx, int sy, int width, int height, const XOMArray* tiles, int tilesPerRow,
          int originX, int originY, int tw, int th) {
  if (!outputData) return;
  T* out = static_cast<T*>(outputData) + start;
  CopyRuns(sx, sy, width, height, tiles, tilesPerRow, originX, originY, tw, th,
           [out](const unsigned char* data, int64_t index, int run, int64_t k) {
             std::memcpy(out + k, reinterpret_cast<const T*>(data) + index, sizeof(T) * static_cast<size_t>(run));
           });
}

void CopyBits(void* outputData, int start, int sx, int sy, int width, int height, const XOMArray* tiles,
              int tilesPerRow, int originX, int originY, int tw, int th) {
  if (!outputData) return;
  unsigned char* out = static_cast<unsigned char*>(outputData);
  CopyRuns(sx, sy, width, height, tiles, tilesPerRow, originX, originY, tw, th,
           [out, start](const unsigned char* data, int64_t index, int run, int64_t k) {
             for (int i = 0; i < run; ++i)
               if (BitAt(data, index + i)) SetBitAt(out, start + k + i);
           });
}

}  // namespace

// ---- the named routines ----

#define TYRN_RESAMPLE_MEMBER(name, method, T)                                                                    \
  void name(void* o, int s, TYRNMask* m, const double* xs, const double* ys, int n, void* rd, unsigned char* rb, \
            int ai, int st, int x0, int x1, int y0, int y1, TYRNTileLayer* src, int tw, int th) {                \
    method<T>(o, s, m, xs, ys, n, rd, rb, ai, st, x0, x1, y0, y1, src, tw, th);                                  \
  }
TYRN_RESAMPLE_MEMBER(ResampleTile8UNearest, Nearest, uint8_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16UNearest, Nearest, uint16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16SNearest, Nearest, int16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile32RNearest, Nearest, float)
TYRN_RESAMPLE_MEMBER(ResampleTile8UBilinear, Bilinear, uint8_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16UBilinear, Bilinear, uint16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16SBilinear, Bilinear, int16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile32RBilinear, Bilinear, float)
TYRN_RESAMPLE_MEMBER(ResampleTile8UCubic, Cubic, uint8_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16UCubic, Cubic, uint16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile16SCubic, Cubic, int16_t)
TYRN_RESAMPLE_MEMBER(ResampleTile32RCubic, Cubic, float)
#undef TYRN_RESAMPLE_MEMBER

#define TYRN_COPY_MEMBER(name, copy)                                                                          \
  void name(void* o, int s, int sx, int sy, int w, int h, const XOMArray* t, int tpr, int ox, int oy, int tw, \
            int th) {                                                                                         \
    copy(o, s, sx, sy, w, h, t, tpr, ox, oy, tw, th);                                                         \
  }
TYRN_COPY_MEMBER(CopyTile8UOneToOne, Copy<uint8_t>)
TYRN_COPY_MEMBER(CopyTile16UOneToOne, Copy<uint16_t>)
TYRN_COPY_MEMBER(CopyTile16SOneToOne, Copy<int16_t>)
TYRN_COPY_MEMBER(CopyTile32ROneToOne, Copy<float>)
TYRN_COPY_MEMBER(CopyTileBITOneToOne, CopyBits)
#undef TYRN_COPY_MEMBER

void ResampleTileBITNearest(void* outputData, int start, TYRNMask* mask, const double* xs, const double* ys, int count,
                            void* regionData, unsigned char*, int, int stride, int x0, int x1, int y0, int y1,
                            TYRNTileLayer* source, int tw, int th) {
  unsigned char* out = static_cast<unsigned char*>(outputData);
  const unsigned char* regionBits = static_cast<const unsigned char*>(regionData);
  const double width = source ? source->GetXSize() : 0.0, height = source ? source->GetYSize() : 0.0;
  TileCursor tiles(source, tw, th);
  for (int i = 0; i < count; ++i) {
    if (!UsablePosition(xs[i], ys[i])) {
      NoValue(mask, start, i);
      continue;
    }
    const int c = static_cast<int>(xs[i]), r = static_cast<int>(ys[i]);
    bool set = false;
    if (regionBits && c >= x0 && c < x1 && r >= y0 && r < y1) {
      set = BitAt(regionBits, int64_t{c - x0} + int64_t{r - y0} * stride);
    } else {
      int64_t index = 0;
      if (c >= width || r >= height || !tiles.At(c, r, &index)) {
        NoValue(mask, start, i);
        continue;
      }
      set = BitAt(tiles.Data(), index);
    }
    if (set) SetBitAt(out, int64_t{start} + i);
  }
}

// ---- selection ----

TYRNWarpResampleRoutine TYRNWarpResampleRoutineFor(int dataType, int method) {
  static const TYRNWarpResampleRoutine byType[4][3] = {
      {ResampleTile8UNearest, ResampleTile8UBilinear, ResampleTile8UCubic},
      {ResampleTile16SNearest, ResampleTile16SBilinear, ResampleTile16SCubic},
      {ResampleTile16UNearest, ResampleTile16UBilinear, ResampleTile16UCubic},
      {ResampleTile32RNearest, ResampleTile32RBilinear, ResampleTile32RCubic}};
  if (dataType == 10) return ResampleTileBITNearest;
  if (dataType < 1 || dataType > 4) return nullptr;
  const int m = method == 2 || method == 3 ? method - 1 : 0;
  return byType[dataType - 1][m];
}

TYRNWarpCopyRoutine TYRNWarpCopyRoutineFor(int dataType) {
  switch (dataType) {
    case 1:
      return CopyTile8UOneToOne;
    case 2:
      return CopyTile16SOneToOne;
    case 3:
      return CopyTile16UOneToOne;
    case 4:
      return CopyTile32ROneToOne;
    case 10:
      return CopyTileBITOneToOne;
    default:
      return nullptr;
  }
}

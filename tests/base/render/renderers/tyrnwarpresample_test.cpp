#include "base/render/renderers/tyrnwarpresample.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "../objects/tile_testutil.h"

namespace tyrnwarpresample_test {

namespace {

// A 10 x 8 source in tiles of 4 x 3, and a packed region [2, 7) x [1, 5)
// whose values differ from the tiles', so that every check tells which of
// the two stores answered.
constexpr int kW = 10, kH = 8, kTW = 4, kTH = 3;
constexpr int kX0 = 2, kX1 = 7, kY0 = 1, kY1 = 5, kStride = kX1 - kX0;

enum RegionMode { kBitmap, kAllInvalid, kAllValid };

double Low(int type) { return type == 2 ? -32768 : type == 4 ? -1000.5 : 0; }
double High(int type) { return type == 1 ? 255 : type == 2 ? 32767 : type == 3 ? 65535 : 1000.25; }

// Extremes next to each other make cubic convolution overshoot both ways.
double TileValue(int type, int c, int r) {
  if ((c + r) % 4 == 0) return High(type);
  if ((c + r) % 4 == 2) return Low(type);
  const double middle = (c * 7 + r * 13) % 50;
  return type == 4 ? middle * 0.75 - 9 : type == 2 ? middle * 100 - 2000 : middle * 3;
}
double RegionValue(int type, int c, int r) { return TileValue(type, c + 1, r + 2); }
bool TileMaskSet(int c, int r) { return (c + 2 * r) % 5 != 3; }
bool RegionBitSet(int c, int r) { return (3 * c + r) % 4 != 1; }

bool InRegion(int c, int r) { return c >= kX0 && c < kX1 && r >= kY0 && r < kY1; }
bool InRaster(int c, int r) { return c >= 0 && r >= 0 && c < kW && r < kH; }

// The source as the resampling rules describe it, written without the
// library's code.
struct Model {
  int type;
  RegionMode mode;

  std::optional<double> Any(int c, int r) const {
    if (InRegion(c, r)) return RegionValue(type, c, r);
    if (InRaster(c, r)) return TileValue(type, c, r);
    return std::nullopt;
  }
  std::optional<double> Valid(int c, int r) const {
    if (InRegion(c, r)) {
      if (mode == kAllInvalid || (mode == kBitmap && !RegionBitSet(c, r))) return std::nullopt;
      return RegionValue(type, c, r);
    }
    if (InRaster(c, r) && TileMaskSet(c, r)) return TileValue(type, c, r);
    return std::nullopt;
  }
  double Stored(double v) const {
    if (type == 4) return static_cast<float>(v);
    return std::trunc(std::clamp(v, Low(type), High(type)));
  }

  // Negative, failed (NaN) and far-off positions name no pixel.
  static bool Usable(double x, double y) { return x >= 0 && y >= 0 && x < 1e9 && y < 1e9; }

  std::optional<double> Nearest(double x, double y) const {
    if (!Usable(x, y)) return std::nullopt;
    return Valid(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)));
  }

  std::optional<double> Bilinear(double x, double y) const {
    if (!Usable(x, y)) return std::nullopt;
    const double u = x - 0.5, v = y - 0.5;
    // Within half a pixel of the first column the pixel is its own
    // neighbour.
    const int c = u < 0 ? 0 : static_cast<int>(std::floor(u)), r = v < 0 ? 0 : static_cast<int>(std::floor(v));
    const int cn = u < 0 ? c : c + 1, rn = v < 0 ? r : r + 1;
    std::optional<double> a = Any(c, r);
    if (!a) return std::nullopt;
    const double b = Any(cn, r).value_or(*a);
    const double d = Any(cn, rn).value_or(b);
    const double e = Any(c, rn).value_or(*a);
    const double fx = u - c, fy = v - r;
    return Stored((1 - fy) * ((1 - fx) * *a + fx * b) + fy * ((1 - fx) * e + fx * d));
  }

  // Weights of the kernel with a = -1 for the samples at -1, 0, 1, 2.
  static void Weights(double t, double w[4]) {
    w[0] = -t + 2 * t * t - t * t * t;
    w[1] = 1 - 2 * t * t + t * t * t;
    w[2] = t + t * t - t * t * t;
    w[3] = -t * t + t * t * t;
  }

  std::optional<double> Cubic(double x, double y) const {
    if (!Usable(x, y)) return std::nullopt;
    const double u = x - 0.5, v = y - 0.5;
    const int c = static_cast<int>(std::trunc(u)), r = static_cast<int>(std::trunc(v));
    double s[4][4];  // s[row][column] for -1 .. 2
    std::optional<double> centre = Any(c, r);
    if (!centre) return std::nullopt;
    s[1][1] = *centre;
    s[1][0] = Any(c - 1, r).value_or(s[1][1]);
    s[1][2] = Any(c + 1, r).value_or(s[1][1]);
    s[1][3] = Any(c + 2, r).value_or(s[1][2]);
    for (int k = 0; k < 4; ++k) {
      s[0][k] = Any(c - 1 + k, r - 1).value_or(s[1][k]);
      s[2][k] = Any(c - 1 + k, r + 1).value_or(s[1][k]);
    }
    for (int k = 0; k < 4; ++k) s[3][k] = Any(c - 1 + k, r + 2).value_or(s[2][k]);
    double wx[4], wy[4];
    Weights(u - c, wx);
    Weights(v - r, wy);
    double sum = 0;
    for (int j = 0; j < 4; ++j) {
      double row = 0;
      for (int k = 0; k < 4; ++k) row += wx[k] * s[j][k];
      sum += wy[j] * row;
    }
    return Stored(sum);
  }
};

class WarpResampleTest : public tiletest::TileTest {
 protected:
  // The source layer with every tile valid and the tiles' masks set by
  // TileMaskSet.
  TYRNTileLayer* MakeSource(int type) {
    TYRNTileLayer* layer = MakeLayer(kW, kH, type, kTW, 3, 0, "Source", kTH);
    for (int tr = 0; tr < layer->GetNumRows(); ++tr)
      for (int tc = 0; tc < layer->GetNumCols(); ++tc) {
        TYRNTile* tile = layer->GetTileRef2(tc, tr);
        TYRNMask* mask = tile->GetMaskRef();
        mask->SetAll();
        for (int y = 0; y < kTH; ++y)
          for (int x = 0; x < kTW; ++x) {
            const int c = tc * kTW + x, r = tr * kTH + y;
            if (!InRaster(c, r)) continue;
            TYRNStoreSample(tile->GetDataRef(), type, int64_t{y} * kTW + x, TileValue(type, c, r));
            if (!TileMaskSet(c, r)) mask->Clear(static_cast<unsigned>(y * kTW + x));
          }
        tile->SetValid(1);
      }
    return layer;
  }
};

// Positions every sixteenth of a pixel apart in x, a quarter in y, from
// outside the raster on every side; the fractions keep the arithmetic of
// both implementations exact.
void GridPositions(std::vector<double>* xs, std::vector<double>* ys) {
  for (double y = -1.0; y <= kH + 1.0; y += 0.25)
    for (double x = -1.0; x <= kW + 1.0; x += 0.0625) {
      xs->push_back(x);
      ys->push_back(y + 0.125);
    }
  // Failed georef conversions.
  const double failed[] = {-12345.0, std::numeric_limits<double>::quiet_NaN(), 1e300};
  for (double f : failed) {
    xs->push_back(f);
    ys->push_back(1.0);
    xs->push_back(1.0);
    ys->push_back(f);
  }
}

// The packed region of a type: values by RegionValue, bits by RegionBitSet.
template <typename T>
struct PackedRegion {
  std::vector<T> values = std::vector<T>(static_cast<size_t>(kStride) * (kY1 - kY0));
  std::vector<unsigned char> bits = std::vector<unsigned char>((values.size() + 7) / 8, 0);

  explicit PackedRegion(int type) {
    for (int r = kY0; r < kY1; ++r)
      for (int c = kX0; c < kX1; ++c) {
        const size_t i = static_cast<size_t>(r - kY0) * kStride + (c - kX0);
        values[i] = static_cast<T>(RegionValue(type, c, r));
        if (RegionBitSet(c, r)) bits[i / 8] = static_cast<unsigned char>(bits[i / 8] | (0x80 >> (i % 8)));
      }
  }
  // Runs a routine over the positions as the warper does.
  void Run(TYRNWarpResampleRoutine routine, RegionMode mode, T* out, int start, TYRNMask* mask, const double* xs,
           const double* ys, int count, TYRNTileLayer* source) {
    routine(out, start, mask, xs, ys, count, values.data(), mode == kBitmap ? bits.data() : nullptr,
            mode == kAllInvalid, kStride, kX0, kX1, kY0, kY1, source, kTW, kTH);
  }
};

template <typename T>
void RunAndCompare(int type, int method, RegionMode mode, TYRNTileLayer* source) {
  std::vector<double> xs, ys;
  GridPositions(&xs, &ys);
  const std::vector<double> xsBefore = xs, ysBefore = ys;
  const int count = static_cast<int>(xs.size()), start = 5;
  const T sentinel = static_cast<T>(77);
  std::vector<T> out(static_cast<size_t>(start + count), sentinel);
  TYRNMask* mask = new TYRNMask(nullptr, nullptr, start + count, 1);
  mask->SetAll();

  PackedRegion<T> region(type);
  TYRNWarpResampleRoutine routine = TYRNWarpResampleRoutineFor(type, method);
  ASSERT_NE(routine, nullptr);
  region.Run(routine, mode, out.data(), start, mask, xs.data(), ys.data(), count, source);

  const Model model{type, mode};
  int mismatches = 0, withValue = 0;
  for (int i = 0; i < count && mismatches < 5; ++i) {
    const std::optional<double> want = method == 1   ? model.Nearest(xs[i], ys[i])
                                       : method == 2 ? model.Bilinear(xs[i], ys[i])
                                                     : model.Cubic(xs[i], ys[i]);
    const bool set = mask->IsSet(static_cast<unsigned>(start + i)) != 0;
    const double got = static_cast<double>(out[static_cast<size_t>(start + i)]);
    withValue += want.has_value();
    if (want.has_value() != set || (want && got != *want) || (!want && got != 77)) {
      ++mismatches;
      ADD_FAILURE() << "type " << type << " method " << method << " region mode " << mode << " at (" << xs[i] << ", "
                    << ys[i] << "): want " << (want ? std::to_string(*want) : "no value") << ", got "
                    << (set ? std::to_string(got) : "no value");
    }
  }
  EXPECT_GT(withValue, count / 4);
  EXPECT_EQ(std::memcmp(xs.data(), xsBefore.data(), xs.size() * sizeof(double)), 0) << "x positions changed";
  EXPECT_EQ(std::memcmp(ys.data(), ysBefore.data(), ys.size() * sizeof(double)), 0) << "y positions changed";
  mask->DestroyNow();
}

TEST_F(WarpResampleTest, EveryMethodAndTypeMatchesTheRulesOverAGridOfPositions) {
  struct Case {
    int type;
    void (*run)(int, int, RegionMode, TYRNTileLayer*);
  };
  const Case cases[] = {{1, RunAndCompare<uint8_t>},
                        {2, RunAndCompare<int16_t>},
                        {3, RunAndCompare<uint16_t>},
                        {4, RunAndCompare<float>}};
  for (const Case& c : cases) {
    TYRNTileLayer* source = MakeSource(c.type);
    for (int method = 1; method <= 3; ++method)
      for (RegionMode mode : {kBitmap, kAllInvalid, kAllValid}) c.run(c.type, method, mode, source);
  }
}

// Rows of positions a whole number of pixels apart, as windows at the
// source's own scale (step 1) or at whole reductions give them, from left
// of the raster to past its right edge on every row from above to below
// it, some broken by a failed position or one on another row: every value
// and mask bit is the one of the rules, and the one the position gives
// when it is resampled alone.
template <typename T>
void CompareWithSinglePositions(int type, RegionMode mode, TYRNTileLayer* source, const std::vector<double>& xs,
                                const std::vector<double>& ys) {
  const int count = static_cast<int>(xs.size()), start = 3;
  PackedRegion<T> region(type);
  TYRNWarpResampleRoutine routine = TYRNWarpResampleRoutineFor(type, 1);
  std::vector<T> whole(static_cast<size_t>(start + count), static_cast<T>(77)), alone = whole;
  TYRNMask* wholeMask = new TYRNMask(nullptr, nullptr, start + count, 1);
  TYRNMask* aloneMask = new TYRNMask(nullptr, nullptr, start + count, 1);
  wholeMask->SetAll();
  aloneMask->SetAll();
  region.Run(routine, mode, whole.data(), start, wholeMask, xs.data(), ys.data(), count, source);
  for (int i = 0; i < count; ++i)
    region.Run(routine, mode, alone.data(), start + i, aloneMask, &xs[i], &ys[i], 1, source);
  const Model model{type, mode};
  int mismatches = 0, inRegion = 0;
  for (int i = 0; i < count && mismatches < 5; ++i) {
    const unsigned n = static_cast<unsigned>(start + i);
    const std::optional<double> want = model.Nearest(xs[i], ys[i]);
    const bool set = wholeMask->IsSet(n) != 0;
    const double got = static_cast<double>(whole[n]);
    inRegion += Model::Usable(xs[i], ys[i]) && InRegion(static_cast<int>(xs[i]), static_cast<int>(ys[i]));
    if (want.has_value() != set || (want && got != *want) || (!want && got != 77) ||
        set != (aloneMask->IsSet(n) != 0) || whole[n] != alone[n]) {
      ++mismatches;
      ADD_FAILURE() << "type " << type << " region mode " << mode << " at (" << xs[i] << ", " << ys[i] << "): want "
                    << (want ? std::to_string(*want) : "no value") << ", got "
                    << (set ? std::to_string(got) : "no value") << ", alone "
                    << (aloneMask->IsSet(n) ? std::to_string(static_cast<double>(alone[n])) : "no value");
    }
  }
  EXPECT_GT(inRegion, 100);
  wholeMask->DestroyNow();
  aloneMask->DestroyNow();
}

template <typename T>
void CompareRunsWithSinglePositions(int type, RegionMode mode, TYRNTileLayer* source) {
  std::vector<double> xs, ys;
  for (int step : {1, 2, 3})
    for (double fraction : {0.0, 0.5, 0.9375})
      for (int r = -1; r <= kH; ++r)
        for (double x = -2 + fraction; x < kW + 2; x += step) {
          xs.push_back(x);
          ys.push_back(r + fraction);
        }
  for (size_t i = 7; i < xs.size(); i += 23) xs[i] = std::numeric_limits<double>::quiet_NaN();
  for (size_t i = 12; i < ys.size(); i += 31) ys[i] += 1;
  CompareWithSinglePositions<T>(type, mode, source, xs, ys);
}

// Rows of a grid turned by 10 degrees at a third of the source's pixel,
// over the region and a pixel around it, as a reprojection gives them:
// long stretches inside the region, broken where a row leaves it, with
// positions on and just short of every edge of the region and of the
// raster, failed and negative ones among them.
template <typename T>
void CompareTurnedRowsWithSinglePositions(int type, RegionMode mode, TYRNTileLayer* source) {
  std::vector<double> xs, ys;
  const double turn = 10 * M_PI / 180, step = 1.0 / 3;
  for (int j = 0; j < 24; ++j)
    for (int i = 0; i < 26; ++i) {
      xs.push_back(kX0 - 1 + step * (i * std::cos(turn) - j * std::sin(turn)) + 1.5);
      ys.push_back(kY0 - 1 + step * (i * std::sin(turn) + j * std::cos(turn)));
    }
  const double below = std::nextafter(1.0, 0.0);
  const double edges[][2] = {{kX0, kY0},
                             {kX1, kY0},
                             {kX1 - 1 + below, kY0},
                             {kX0, kY1 - 1 + below},
                             {kX0, kY1},
                             {std::nextafter(double{kX0}, 0.0), kY0 + 0.5},
                             {kX0 + 1.5, std::nextafter(double{kY0}, 0.0)},
                             {0, 0},
                             {-0.0, 1},
                             {kW - 1 + below, kH - 1 + below},
                             {kW, 1},
                             {std::numeric_limits<double>::quiet_NaN(), kY0 + 0.5},
                             {kX0 + 0.5, std::numeric_limits<double>::infinity()},
                             {-1e300, kY0 + 0.5}};
  // Each edge case into a lane of its own among positions inside.
  for (size_t k = 0; k < sizeof edges / sizeof edges[0]; ++k) {
    for (size_t lane = 0; lane < 5; ++lane) {
      xs.push_back(kX0 + 0.5 + lane);
      ys.push_back(kY0 + 0.5);
    }
    xs.insert(xs.end() - 5 + static_cast<long>(k % 5), edges[k][0]);
    ys.insert(ys.end() - 5 + static_cast<long>(k % 5), edges[k][1]);
  }
  CompareWithSinglePositions<T>(type, mode, source, xs, ys);
}

TEST_F(WarpResampleTest, NearestRunsOfWholePixelStepsGiveWhatSinglePositionsGive) {
  struct Case {
    int type;
    void (*run)(int, RegionMode, TYRNTileLayer*);
  };
  const Case cases[] = {{1, CompareRunsWithSinglePositions<uint8_t>},
                        {2, CompareRunsWithSinglePositions<int16_t>},
                        {4, CompareRunsWithSinglePositions<float>}};
  for (const Case& c : cases) {
    TYRNTileLayer* source = MakeSource(c.type);
    for (RegionMode mode : {kBitmap, kAllInvalid, kAllValid}) c.run(c.type, mode, source);
  }
}

TEST_F(WarpResampleTest, NearestOverTurnedRowsGivesWhatSinglePositionsGive) {
  struct Case {
    int type;
    void (*run)(int, RegionMode, TYRNTileLayer*);
  };
  const Case cases[] = {{1, CompareTurnedRowsWithSinglePositions<uint8_t>},
                        {3, CompareTurnedRowsWithSinglePositions<uint16_t>},
                        {4, CompareTurnedRowsWithSinglePositions<float>}};
  for (const Case& c : cases) {
    TYRNTileLayer* source = MakeSource(c.type);
    for (RegionMode mode : {kBitmap, kAllValid}) c.run(c.type, mode, source);
  }
}

// Runs one routine on single positions over the 8-bit source with the
// region fully valid.
struct Probe {
  TYRNTileLayer* source;
  int type = 1;
  std::vector<uint8_t> region = std::vector<uint8_t>(static_cast<size_t>(kStride) * (kY1 - kY0));

  // The value, or -1 for none.
  double At(int method, double x, double y) {
    uint8_t out = 77;
    TYRNMask* mask = new TYRNMask(nullptr, nullptr, 1, 1);
    mask->SetAll();
    TYRNWarpResampleRoutineFor(type, method)(&out, 0, mask, &x, &y, 1, region.data(), nullptr, 0, kStride, kX0, kX1,
                                             kY0, kY1, source, kTW, kTH);
    const double v = mask->IsSet(0u) ? out : -1;
    mask->DestroyNow();
    return v;
  }
};

TEST_F(WarpResampleTest, NamedEdgesOfNearestAndBilinear) {
  Probe p{MakeSource(1)};
  EXPECT_EQ(p.At(1, 0.0, 0.0), TileValue(1, 0, 0)) << "(0, 0) reads pixel 0";
  EXPECT_EQ(p.At(1, -0.01, 0.0), -1);
  // The centre of the last column, and the first half pixel of the first
  // column, give the pixel unchanged.
  EXPECT_EQ(p.At(2, kW - 0.5, 0.5), TileValue(1, kW - 1, 0));
  EXPECT_EQ(p.At(2, 0.25, 0.5), TileValue(1, 0, 0));
  EXPECT_EQ(p.At(2, 0.25, 0.25), TileValue(1, 0, 0));
}

TEST_F(WarpResampleTest, InterpolatedValuesAreClampedAndTruncatedTowardZero) {
  // One row of four samples around the position, the others repeating it:
  // (lo, a, b, hi) at columns 0..3 of a 4 x 1 source.
  struct Case {
    int type, method;
    double samples[4];
    double x;
    double want;
  };
  const Case cases[] = {
      // Cubic overshoot above and below the 8-bit range.
      {1, 3, {0, 255, 255, 0}, 2.0, 255},
      {1, 3, {255, 0, 0, 255}, 2.0, 0},
      // -3.7 in 16 bits signed is stored as -3, not -4.
      {2, 2, {0, -3, -4, 0}, 2.2, -3},
      {3, 3, {0, 65535, 65535, 0}, 2.0, 65535},
      // Reals are not clamped: f(0.5) through (0, 1e6, 1e6, 0).
      {4, 3, {0, 1e6, 1e6, 0}, 2.0, 1.25e6},
  };
  for (const Case& c : cases) {
    TYRNTileLayer* layer = MakeLayer(4, 1, c.type, 4, 3, 0, "Row", 1);
    TYRNTile* tile = layer->GetTileRef2(0, 0);
    for (int i = 0; i < 4; ++i) TYRNStoreSample(tile->GetDataRef(), c.type, i, c.samples[i]);
    tile->GetMaskRef()->SetAll();
    tile->SetValid(1);
    double x = c.x, y = 0.5;
    unsigned char out[8] = {};
    TYRNMask* mask = new TYRNMask(nullptr, nullptr, 1, 1);
    mask->SetAll();
    TYRNWarpResampleRoutineFor(c.type, c.method)(out, 0, mask, &x, &y, 1, nullptr, nullptr, 0, 0, 0, 0, 0, 0, layer, 4,
                                                 1);
    EXPECT_EQ(TYRNFetchSample(out, c.type, 0), c.want) << "type " << c.type << " method " << c.method;
    mask->DestroyNow();
  }
}

TEST_F(WarpResampleTest, BitmapNearestReadsBitsWithoutConsultingMasks) {
  TYRNTileLayer* source = MakeLayer(kW, kH, 10, kTW, 3, 0, "Bits", kTH);
  auto bit = [](int c, int r) { return (c + r) % 3 == 0; };
  for (int tr = 0; tr < source->GetNumRows(); ++tr)
    for (int tc = 0; tc < source->GetNumCols(); ++tc) {
      TYRNTile* tile = source->GetTileRef2(tc, tr);
      for (int y = 0; y < kTH; ++y)
        for (int x = 0; x < kTW; ++x)
          TYRNStoreSample(tile->GetDataRef(), 10, int64_t{y} * kTW + x, bit(tc * kTW + x, tr * kTH + y) ? 1 : 0);
      // A clear mask must not matter.
      tile->GetMaskRef()->ClearAll();
      tile->SetValid(1);
    }
  // The region's bits are the opposite of the tiles'.
  std::vector<unsigned char> region(8, 0);
  for (int r = kY0; r < kY1; ++r)
    for (int c = kX0; c < kX1; ++c) {
      const int i = (r - kY0) * kStride + (c - kX0);
      if (!bit(c, r)) region[i / 8] = static_cast<unsigned char>(region[i / 8] | (0x80 >> (i % 8)));
    }
  std::vector<double> xs, ys;
  GridPositions(&xs, &ys);
  const int count = static_cast<int>(xs.size()), start = 3;
  std::vector<unsigned char> out((start + count + 7) / 8, 0);
  TYRNMask* mask = new TYRNMask(nullptr, nullptr, start + count, 1);
  mask->SetAll();
  TYRNWarpResampleRoutineFor(10, 3)(out.data(), start, mask, xs.data(), ys.data(), count, region.data(), nullptr, 0,
                                    kStride, kX0, kX1, kY0, kY1, source, kTW, kTH);
  for (int i = 0; i < count; ++i) {
    const double x = xs[i], y = ys[i];
    const bool inside = x >= 0 && y >= 0 && x < kW && y < kH;
    const int c = inside ? static_cast<int>(x) : 0, r = inside ? static_cast<int>(y) : 0;
    const bool want = inside && (InRegion(c, r) ? !bit(c, r) : bit(c, r));
    const int n = start + i;
    EXPECT_EQ(mask->IsSet(static_cast<unsigned>(n)) != 0, inside) << x << "," << y;
    EXPECT_EQ((out[n / 8] & (0x80 >> (n % 8))) != 0, want) << x << "," << y;
  }
  mask->DestroyNow();
}

TEST_F(WarpResampleTest, CopiesStopAtTheFirstPixelBeyondTheTileList) {
  struct Case {
    int type;
    int bytes;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 4}, {10, 0}};
  for (const Case& c : cases) {
    TYRNTileLayer* source = c.type == 10 ? MakeLayer(kW, kH, 10, kTW, 3, 0, "Bits", kTH) : MakeSource(c.type);
    if (c.type == 10)
      for (int tr = 0; tr < source->GetNumRows(); ++tr)
        for (int tc = 0; tc < source->GetNumCols(); ++tc) {
          TYRNTile* tile = source->GetTileRef2(tc, tr);
          for (int i = 0; i < kTW * kTH; ++i)
            TYRNStoreSample(tile->GetDataRef(), 10, i, (tc * kTW + i % kTW + tr * kTH + i / kTW) % 2);
          tile->SetValid(1);
        }
    // The tiles of columns 1..2 and rows 0..1: pixels [4, 12) x [0, 6).
    XOMRect tiles(1, 0, 2, 2);
    TYRNTileRegion* region = source->GetTileRegion(&tiles, 1, nullptr, 0, 1);
    auto expected = [&](int x, int y) { return c.type == 10 ? double((x + y) % 2 != 0) : TileValue(c.type, x, y); };
    auto read = [&](const std::vector<unsigned char>& out, int n) {
      return c.type == 10 ? double((out[n / 8] & (0x80 >> (n % 8))) != 0) : TYRNFetchSample(out.data(), c.type, n);
    };
    TYRNWarpCopyRoutine copy = TYRNWarpCopyRoutineFor(c.type);
    ASSERT_NE(copy, nullptr);

    // A window across four tiles, written from index 2 on.
    std::vector<unsigned char> out(64, 0);
    copy(out.data(), 2, 5, 1, 4, 3, region->GetTilesRef(), 2, 4, 0, kTW, kTH);
    for (int y = 1; y < 4; ++y)
      for (int x = 5; x < 9; ++x)
        EXPECT_EQ(read(out, 2 + (y - 1) * 4 + (x - 5)), expected(x, y)) << c.type << " at " << x << "," << y;

    // Rows 6 and on lie below the listed tiles: the copy stops there.
    std::vector<unsigned char> cut(64, 0);
    if (c.type != 10) std::memset(cut.data(), 0x55, cut.size());
    copy(cut.data(), 0, 4, 5, 2, 2, region->GetTilesRef(), 2, 4, 0, kTW, kTH);
    EXPECT_EQ(read(cut, 0), expected(4, 5));
    EXPECT_EQ(read(cut, 1), expected(5, 5));
    if (c.type != 10) {
      for (int i = 2 * c.bytes; i < 4 * c.bytes; ++i) EXPECT_EQ(cut[i], 0x55) << "nothing written past the list";
    }
    // A window left of the region's origin copies nothing.
    std::vector<unsigned char> left(64, 0x55);
    copy(left.data(), 0, 2, 0, 3, 1, region->GetTilesRef(), 2, 4, 0, kTW, kTH);
    EXPECT_EQ(left[0], 0x55);
    region->DestroyNow();
  }
}

}  // namespace

}  // namespace tyrnwarpresample_test

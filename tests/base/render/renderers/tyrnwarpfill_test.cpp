// The warper's filling of output tiles, one case per kind of mapping, on a
// 300 x 200 source read through 127-pixel tiles: every output pixel is
// checked against the source it must come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "../objects/raster_testutil.h"
#include "../objects/tile_testutil.h"
#include "base/low/imperror.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnprocess.h"
#include "base/render/renderers/tyrnwarper.h"
#include "warp_testutil.h"

namespace tyrnwarpfill_test {

using namespace warptest;

namespace {

// Builds a warper between a source raster and an output tile layer, fetches the output so that its
// tiles are filled, and compares what the tiles hold with an expectation worked out per pixel. The
// fixture keeps the current source file, warper and output; a test that loops over cases replaces
// them on each pass and destroys the warper at the end of it. Masks to be cleared, processes and
// further layers must be set before the fetch, since the comparison only reads tiles already
// filled. Where pixels are interpolated, the expectation comes from a separate model of the
// resampling rules.
constexpr int kW = 300, kH = 200;

// Values stay within 0 to 250, so they fit 8 bits. A step of one column changes the value by 7, of
// one row by 13 and of one channel by 50, modulo 251, so a fill that is off by one pixel or reads
// the wrong channel shows up. Channel 1 at (3, 4) gives 21 + 52 + 50 = 123.
double Value(int c, int x, int y) { return (x * 7 + y * 13 + c * 50) % 251; }

// What a pixel of a tile layer holds, read from its tile without fetching;
// also past the raster's edge inside the last tiles.
std::optional<double> Pixel(TYRNTileLayer* layer, int x, int y) {
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  TYRNTile* tile = layer->GetAllocTileRef2(x / tw, y / th);
  // No tile, a tile not valid and a clear mask bit all count as no data, so a tile that was never
  // filled fails the comparison instead of yielding stale samples.
  if (!tile || !tile->IsValid()) return std::nullopt;
  const int i = x % tw, j = y % th;
  if (!tile->GetMaskRef()->IsSet(i, j)) return std::nullopt;
  // Rows are a full tile width apart even in a partial edge tile, hence tw and not the width left
  // in the raster.
  return TYRNFetchSample(tile->GetDataRef(), layer->GetDataType(), int64_t{j} * tw + i);
}

// Tests call Warp first, then adjust the warper or the source masks, then FetchAll and
// ExpectEverywhere. Output layers are created with the warper as their parent, so the warper has
// to exist before NewOutput is called.
class WarpFill : public DisplayTest {
 protected:
  // A warper reading channel 1 of a 300 x 200 source placed by `source`
  // into an output of ow x oh pixels placed by `output`.
  TYRNRasterWarper* Warp(const Placement& source, const Placement& output, int ow = kW, int oh = kH, int method = 1,
                         int tile = 127, int channels = 1) {
    fp = Open(kW, kH, std::vector<int>(static_cast<size_t>(channels), 1), true, Value);
    TYRNGeoref* sg = NewGeoref(kW, kH, source);
    // Warp runs once per case in the looping tests; without this the list would still begin with
    // the previous case's layers. Afterwards full[c - 1] belongs to channel c.
    full.clear();
    for (int c = 1; c <= channels; ++c) {
      full.push_back(Layer(fp, c)->GetTileLayerRef());
      full.back()->SetGeoref(sg);
    }
    sg->DestroyNow();
    warper = new TYRNRasterWarper(root, "Warper");
    warper->SetResampleMethod(method);
    // Only channel 1 is connected here; tests with more channels pass full[1] and full[2] to
    // AddAdditionalLayer themselves.
    warper->SetSourceData(Layer(fp, 1));
    out = NewOutput(output, ow, oh, tile);
    warper->SetOutputData(out);
    return warper;
  }
  TYRNTileLayer* NewOutput(const Placement& output, int ow, int oh, int tile, int type = 1) {
    TYRNGeoref* og = NewGeoref(ow, oh, output);
    TYRNTileLayer* layer = new TYRNTileLayer(warper, "WarperOutputTileLayer", og, type, 3, 0, tile, tile);
    og->DestroyNow();
    return layer;
  }
  static void FetchAll(TYRNTileLayer* layer) {
    TYRNTileRegion* region = layer->GetTileRegion(nullptr, 1, nullptr, 0, 1);
    region->DestroyNow();
  }
  double Src(int c, int x, int y) { return rastertest::ImageOf(fp)->At(c, x, y); }
  // Yields nothing outside the raster, which lets expectations pass in unchecked coordinates,
  // negative ones included.
  std::optional<double> SrcAt(int c, int x, int y) {
    if (x < 0 || y < 0 || x >= kW || y >= kH) return std::nullopt;
    return Src(c, x, y);
  }
  // Every pixel of the output's tiles, inside the raster and past its
  // edge, against the expectation.
  void ExpectEverywhere(TYRNTileLayer* layer, const std::function<std::optional<double>(int, int)>& want) {
    // Covers whole tiles, not just the raster: 300 x 200 in tiles of 127 makes 3 x 2 tiles, so 381
    // x 254 pixels are visited and columns 300 to 380 must hold no data.
    const int w = layer->GetNumCols() * layer->GetTileXSize(), h = layer->GetNumRows() * layer->GetTileYSize();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::optional<double> e = x < layer->GetXSize() && y < layer->GetYSize() ? want(x, y) : std::nullopt;
        const std::optional<double> got = Pixel(layer, x, y);
        // The counter rises on each mismatch but only the first five are described; the check
        // after the loop gives the total.
        if (e != got && wrong++ < 5)
          ADD_FAILURE() << "pixel " << x << "," << y << ": want " << (e ? std::to_string(*e) : "none") << ", got "
                        << (got ? std::to_string(*got) : "none");
      }
    EXPECT_EQ(wrong, 0);
  }

  FILE* fp = nullptr;
  std::vector<TYRNTileLayer*> full;
  TYRNRasterWarper* warper = nullptr;
  TYRNTileLayer* out = nullptr;
};

TEST_F(WarpFill, IdenticalGeometryCopiesTilesWithTheirMasks) {
  // Whole tiles copied; then through the row copy when the tiles differ in
  // size or a process stands between.
  struct Case {
    const char* what;
    int tile;
    bool process;
  } cases[] = {{"same tiles", 127, false}, {"other tile size", 100, false}, {"process", 127, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Warp(kOutput, kOutput, kW, kH, 1, c.tile);
    if (c.process) warper->SetProcess(new TYRNProcess(root, "Process"));
    // A source pixel without data stays without data.
    TYRNTileLayer* source = warper->GetSourceTileLayer();
    // The tests that check the transform type ask for the source tile layer first; keep that order
    // when adding cases.
    ASSERT_EQ(warper->GetTransformType(), JWTOneToOne);
    // Tile (1, 0) starts at column 127, so this clears source pixel (130, 4), the one looked up
    // below as 127 + 3. It has to happen before the fetch that copies the masks.
    source->GetTileRef(1, 0, 0)->GetMaskRef()->Clear(3, 4);
    FetchAll(out);
    // What the source tile layer (or the process's output) holds.
    TYRNTileRegion* read = source->GetTileRegion(nullptr, 1, nullptr, 0, 1);
    ExpectEverywhere(out, [&](int x, int y) { return Pixel(source, x, y); });
    read->DestroyNow();
    if (!c.process) {
      EXPECT_EQ(Pixel(out, 127 + 3, 4), std::nullopt);
    }
    EXPECT_TRUE(Pixel(out, 127 + 4, 4));
    warper->DestroyNow();
  }
}

TEST_F(WarpFill, IntegerOffsetsClearWhatLiesOutsideTheSource) {
  struct Case {
    double dx, dy;
  } cases[] = {{-3, -2}, {5, 4}, {-130, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    Placement shifted = Shifted(c.dx);
    // A pixel is 10 ground units high and rows run downwards, so raising the source's origin by 10
    // * dy makes output row y show source row y + dy. With (-3, -2), output (3, 2) shows source
    // (0, 0) and the columns and rows before it are empty. The shift of -130 exceeds a tile's
    // width, so the first column of output tiles lies wholly outside the source.
    shifted.f += 10 * c.dy;
    Warp(shifted, kOutput);
    ASSERT_EQ(warper->GetSourceTileLayer(), full[0]);
    ASSERT_EQ(warper->GetTransformType(), JWTOneToOneOffset);
    // The hole must move with the image: for the offset (-3, -2), source pixel (50, 60) is missing
    // at output (53, 62).
    full[0]->GetTileRef(0, 0, 0)->GetMaskRef()->Clear(50, 60);
    FetchAll(out);
    // Output pixel (x, y) shows source pixel (x + dx, y + dy).
    ExpectEverywhere(out, [&](int x, int y) -> std::optional<double> {
      const int sx = x + static_cast<int>(c.dx), sy = y + static_cast<int>(c.dy);
      if (sx == 50 && sy == 60) return std::nullopt;
      return SrcAt(1, sx, sy);
    });
    warper->DestroyNow();
  }
}

TEST_F(WarpFill, StretchFillsTheActiveAreaOnly) {
  // The output's pixels are twice the source's: output (x, y) shows the
  // source pixel under its centre, (2x + 1, 2y + 1), inside the active
  // area only.
  Warp(kOutput, Placement{"UTM 11 N D000", 20, 0, 500000, 0, -20, 4000000}, 140, 90);
  TYRNDoubleRect area;
  // In output pixels, end exclusive: columns 10 to 109 and rows 12 to 61.
  area.x = 10, area.y = 12, area.width = 100, area.height = 50;
  warper->SetActiveArea(&area);
  ASSERT_EQ(warper->GetSourceTileLayer(), full[0]);
  ASSERT_EQ(warper->GetTransformType(), JWTStretch);
  FetchAll(out);
  ExpectEverywhere(out, [&](int x, int y) -> std::optional<double> {
    if (x < 10 || x >= 110 || y < 12 || y >= 62) return std::nullopt;
    // The centre of output (10, 12) is at 10.5 * 2 = 21 and 12.5 * 2 = 25, exactly on a source
    // pixel's corner, and the pixel starting there is taken. The largest source position is (219,
    // 123), inside the raster, so Src needs no bounds check.
    return Src(1, x * 2 + 1, y * 2 + 1);
  });
}

// The resampling rules, written from the source's values alone: every
// source pixel holds data.
struct Kernel {
  std::function<std::optional<double>(int, int)> at;

  std::optional<double> Nearest(double x, double y) const {
    // Written as a negated test so that NaN is refused as well as negative positions; plain x < 0
    // would let NaN through to the integer cast.
    if (!(x >= 0 && y >= 0)) return std::nullopt;
    return at(static_cast<int>(x), static_cast<int>(y));
  }
  // Clamps before dropping the fraction, so 123.9 is stored as 123 and an overshoot of 318.75 as
  // 255.
  static double Stored(double v) { return std::trunc(std::clamp(v, 0.0, 255.0)); }
  std::optional<double> Bilinear(double x, double y) const {
    if (!(x >= 0 && y >= 0)) return std::nullopt;
    const double u = x - 0.5, v = y - 0.5;
    // The cast truncates toward zero, so in the first half pixel, where u lies between -0.5 and 0,
    // the column is 0 and not -1. With x = 0.25, u is -0.25 and cn equals c; both samples are then
    // the same and the negative fraction has no effect.
    const int c = static_cast<int>(u), r = static_cast<int>(v);
    const std::optional<double> a = at(c, r);
    if (!a) return std::nullopt;
    const int cn = u >= 0 ? c + 1 : c, rn = v >= 0 ? r + 1 : r;
    // The fallbacks have an order: a missing diagonal sample takes b, which may itself have become
    // a, and not e. Past the centre of the last column the lower row therefore blends from e
    // toward a.
    const double b = at(cn, r).value_or(*a), d = at(cn, rn).value_or(b), e = at(c, rn).value_or(*a);
    const double fx = u - c, fy = v - r;
    const double top = *a + (b - *a) * fx, bottom = e + (d - e) * fx;
    return Stored(top + (bottom - top) * fy);
  }
  static double Cubic1(const double p[4], double t) {
    // Gives p[1] at t = 0 and p[2] at t = 1, and can overshoot between them: (0, 255, 255, 0) at
    // 0.5 gives 255 + 127.5 - 63.75 = 318.75, which Stored then clamps.
    return p[1] + t * (p[2] - p[0]) + t * t * (2 * p[0] - 2 * p[1] + p[2] - p[3]) +
           t * t * t * (p[1] - p[0] - p[2] + p[3]);
  }
  std::optional<double> Cubic(double x, double y) const {
    if (!(x >= 0 && y >= 0)) return std::nullopt;
    const double u = x - 0.5, v = y - 0.5;
    const int c = static_cast<int>(u), r = static_cast<int>(v);
    const std::optional<double> centre = at(c, r);
    if (!centre) return std::nullopt;
    double s[4][4];
    s[1][1] = *centre;
    // The centre row is completed first because rows 0 and 2 fall back on it, and row 3 falls back
    // on row 2. Within the row, s[1][3] needs s[1][2]: at the last column both end up as the
    // centre value.
    s[1][0] = at(c - 1, r).value_or(s[1][1]);
    s[1][2] = at(c + 1, r).value_or(s[1][1]);
    s[1][3] = at(c + 2, r).value_or(s[1][2]);
    for (int k = 0; k < 4; ++k) {
      s[0][k] = at(c - 1 + k, r - 1).value_or(s[1][k]);
      s[2][k] = at(c - 1 + k, r + 1).value_or(s[1][k]);
    }
    for (int k = 0; k < 4; ++k) s[3][k] = at(c - 1 + k, r + 2).value_or(s[2][k]);
    double rows[4];
    // Interpolates along each of the four rows, then once down the results. In the first half
    // pixel the fraction is negative, as in Bilinear, but here the next column is still a real
    // sample and does contribute.
    for (int j = 0; j < 4; ++j) rows[j] = Cubic1(s[j], u - c);
    return Stored(Cubic1(rows, v - r));
  }
};

TEST_F(WarpFill, PerPixelCasesAgreeWithTheKernels) {
  const Placement rotated = Rotated();
  const Placement geographic = {"LONG/LAT D000", 0.0001, 0, -117.0, 0, -0.0001, 36.1};
  struct Case {
    const char* what;
    Placement source;
    bool bent;
    int method;
    JWTransformType type;
  } cases[] = {
      {"rotated, nearest", rotated, false, 1, JWTAffine},
      {"rotated, bilinear", rotated, false, 2, JWTAffine},
      {"rotated, cubic", rotated, false, 3, JWTAffine},
      {"math model, bilinear", Shifted(-20.5), true, 2, JWTGenericGeoref},
      {"another system, cubic", geographic, false, 3, JWTReprojection},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set up by hand instead of through Warp, which has no way to pass the bent flag to NewGeoref.
    fp = Open(kW, kH, {1}, true, Value);
    TYRNGeoref* sg = NewGeoref(kW, kH, c.source, c.bent);
    TYRNRasterLayer* layer = Layer(fp, 1);
    layer->GetTileLayerRef()->SetGeoref(sg);
    sg->DestroyNow();
    warper = new TYRNRasterWarper(root, "Warper");
    warper->SetResampleMethod(c.method);
    warper->SetSourceData(layer);
    // A width that leaves a partial tile at the right edge.
    out = NewOutput(kOutput, 290, 190, 127);
    warper->SetOutputData(out);
    ASSERT_EQ(IMPTrap([&] { warper->GetSourceTileLayer(); }), 1) << imp_errstring;
    ASSERT_EQ(warper->GetTransformType(), c.type);
    // Created anew for each case and before the fetch, so the count covers this case alone: 290 x
    // 190 in tiles of 127 is 3 x 2 tiles and thus six events.
    tiletest::Codes progress(GetTYRNProgressMonitor());
    FetchAll(out);
    EXPECT_EQ(progress.Count(JWarpingProgressEvent::Code), out->GetNumCols() * out->GetNumRows());
    const Kernel k{[&](int x, int y) { return SrcAt(1, x, y); }};
    ExpectEverywhere(out, [&](int x, int y) -> std::optional<double> {
      double sx = 0, sy = 0;
      // The position comes from the warper's own conversion, so this checks tile filling and
      // resampling, not whether the coordinate conversion itself is right.
      if (!warper->OutputToSource(x + 0.5, y + 0.5, &sx, &sy)) return std::nullopt;
      return c.method == 1 ? k.Nearest(sx, sy) : c.method == 2 ? k.Bilinear(sx, sy) : k.Cubic(sx, sy);
    });

    // A region already valid costs no further read and reports nothing.
    const size_t reads = rastertest::ImageOf(fp)->reads.size();
    TYRNTileRegion* again = out->GetTileRegion(nullptr, 0, nullptr, 0, 1);
    JDataFetchEvent* fetch = new JDataFetchEvent(nullptr);
    fetch->region = again;
    out->SendEvent(fetch);
    again->DestroyNow();
    EXPECT_EQ(rastertest::ImageOf(fp)->reads.size(), reads);
    EXPECT_EQ(progress.Count(JWarpingProgressEvent::Code), out->GetNumCols() * out->GetNumRows());
    warper->DestroyNow();
  }
}

TEST_F(WarpFill, AdditionalLayersReadTheirOwnSourcesAndMaskTheirOwnBackground) {
  const Placement rotated = Rotated();
  for (const Placement& source : {rotated, Shifted(2)}) {
    Warp(source, kOutput, kW, kH, 1, 127, 3);
    // Value 100 falls on different pixels in each channel: at (0, 0) channel 1 holds 50 and
    // channel 2 holds 100. Applying the first channel's background mask to the others would
    // therefore be noticed.
    ImageNoDataValue* noData = FactoryGetNoDataValue(1, 100, 0);
    TYRNTransparencyNoDataValue* bg =
        new TYRNTransparencyNoDataValue(root, "BG", noData, FactoryGetRangeTransparency(1, noData, nullptr, nullptr));
    warper->SetWarperBG(bg);
    std::vector<TYRNTileLayer*> outs{out, NewOutput(kOutput, kW, kH, 127), NewOutput(kOutput, kW, kH, 127)};
    warper->AddAdditionalLayer(full[1], outs[1]);
    warper->AddAdditionalLayer(full[2], outs[2]);
    FetchAll(out);
    for (int c = 1; c <= 3; ++c) {
      SCOPED_TRACE(c);
      ExpectEverywhere(outs[static_cast<size_t>(c - 1)], [&](int x, int y) -> std::optional<double> {
        double sx = 0, sy = 0;
        warper->OutputToSource(x + 0.5, y + 0.5, &sx, &sy);
        // The sign test comes before the cast because int(-0.5) is 0, which would wrongly show the
        // first column or row outside the source.
        const std::optional<double> v = sx >= 0 && sy >= 0 ? SrcAt(c, int(sx), int(sy)) : std::nullopt;
        if (v && *v == 100) return std::nullopt;
        return v;
      });
    }
    warper->DestroyNow();
  }
}

// Three channels moved by whole or half pixels: each output pixel shows the
// source pixel under its centre, the one a channel's own mask leaves out
// excepted.
TEST_F(WarpFill, FurtherChannelsAtAnOffsetShowThePixelUnderEachCentre) {
  struct Case {
    double dx, dy;
  } cases[] = {{-3, -2}, {5, 4}, {2.5, -1.5}, {-130, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    // With (2.5, -1.5) the centre of output (0, 1) falls at (3, 0), again a corner, so half-pixel
    // shifts also amount to whole-pixel moves and are expected to have the same transform type.
    Placement shifted = Shifted(c.dx);
    shifted.f += 10 * c.dy;
    Warp(shifted, kOutput, kW, kH, 1, 127, 3);
    ASSERT_EQ(IMPTrap([&] { warper->GetSourceTileLayer(); }), 1) << imp_errstring;
    ASSERT_EQ(warper->GetTransformType(), JWTOneToOneOffset);
    std::vector<TYRNTileLayer*> outs{out, NewOutput(kOutput, kW, kH, 127), NewOutput(kOutput, kW, kH, 127)};
    warper->AddAdditionalLayer(full[1], outs[1]);
    warper->AddAdditionalLayer(full[2], outs[2]);
    // full[1] is channel 2; channels 1 and 3 must still show their pixel (50, 60), which proves
    // that each channel follows its own mask.
    full[1]->GetTileRef(0, 0, 0)->GetMaskRef()->Clear(50, 60);
    FetchAll(out);
    for (int channel = 1; channel <= 3; ++channel) {
      SCOPED_TRACE(channel);
      ExpectEverywhere(outs[static_cast<size_t>(channel - 1)], [&](int x, int y) -> std::optional<double> {
        double sx = 0, sy = 0;
        warper->OutputToSource(x + 0.5, y + 0.5, &sx, &sy);
        // Floor, not truncation: with dx = -3, output column 2 lands at -0.5, which must become
        // column -1 and be rejected by SrcAt.
        const int px = static_cast<int>(std::floor(sx)), py = static_cast<int>(std::floor(sy));
        if (channel == 2 && px == 50 && py == 60) return std::nullopt;
        return SrcAt(channel, px, py);
      });
    }
    warper->DestroyNow();
  }
}

}  // namespace

}  // namespace tyrnwarpfill_test

/*
 * Drives the raster filters through tile layers and compares stored output pixels with values
 * worked out by hand or by brute force. Input fills a layer from a function of x and y, Apply puts
 * a filter between that layer and a new one and requests a region, which makes the tiles compute,
 * and At reads single samples back. The fixture holds the tile owners and the filters for the
 * length of a test. The last tests save filters to parse trees, recreate them through the registry
 * and check that unusable trees give no filter.
 */
#include "base/render/renderers/tyrnfilter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../objects/tile_testutil.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/renderers/tyrnfilters.h"
#include "base/xom/parsetree.h"
#include "testsupport.h"

namespace tyrnfilter_test {

using tiletest::Owner;

namespace {

using Pattern = std::function<double(int, int)>;

// An area-of-interest layer over a tile layer of the test's making.
class AOILayer : public TYRNRasterLayer {
 public:
  // The tile layer is borrowed: this class has no destructor that releases it, so it must outlive
  // the area layer's use. GetTileLayerRef hands out the same layer whatever its arguments are.
  explicit AOILayer(TYRNTileLayer* tiles)
      : TYRNRasterLayer(nullptr, nullptr, "AOI", 1, 2, 1.0, 1.0, nullptr), tiles(tiles) {}
  int GetDataType() const override { return 1; }
  TYRNTileLayer* GetTileLayerRef(int, int) override { return tiles; }

 private:
  TYRNTileLayer* tiles;
};

// Builds the kernel in malloc memory, in row order. No test frees or reuses the buffer after
// passing it to SetKernel, not even when SetKernel refuses it.
double* Coefficients(std::initializer_list<double> values) {
  double* k = static_cast<double*>(std::malloc(sizeof(double) * values.size()));
  std::copy(values.begin(), values.end(), k);
  return k;
}

class FilterTest : public tiletest::TileTest {
 protected:
  // Tiles of the layers destroyed here are not kept for reuse: the suites
  // that follow count on the reuse queue they left behind.
  void TearDown() override {
    TYRNMemoryManager::SetTotalMemLimit(0, 0);
    TileTest::TearDown();
  }
  // A filled input layer; clear lists the pixels without data.
  TYRNTileLayer* Input(int width, int height, int type, Pattern pattern, int tile = 4,
                       std::vector<std::pair<int, int>> clear = {}) {
    // The order matters: the owner and its pattern must be in place before the region request,
    // which makes the tiles fill. The mask is cleared last, on filled tiles, so a pixel without
    // data still has its pattern value stored beneath the mask. Tests that expect a kept input
    // value rely on this.
    TYRNTileLayer* layer = MakeLayer(width, height, type, tile);
    owners.push_back(std::make_unique<Owner>(layer));
    owners.back()->pattern = std::move(pattern);
    layer->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
    for (auto [x, y] : clear) layer->ClearMaskPixel(x, y);
    return layer;
  }
  template <class F>
  F* Own(F* filter) {
    // Registers the filter for release with the fixture and returns it with its own type, so a
    // test can create, keep and configure it in one expression.
    owned.push_back(filter);
    return filter;
  }
  // Runs the filter over the input into a new layer of the type, whose
  // unwritten pixels hold 7.
  TYRNTileLayer* Apply(TYRNFilter* filter, TYRNTileLayer* input, int type = 0) {
    // A type of 0 means the input's own type, and the output takes the input's size and tile
    // width. The fill with 7 comes before the filter is attached, so a pixel that still reads 7
    // afterwards was not written. The region is only needed to make the tiles compute and is
    // destroyed at once; the results are read from the layer.
    TYRNTileLayer* out =
        MakeLayer(input->GetXSize(), input->GetYSize(), type ? type : input->GetDataType(), input->GetTileXSize());
    out->InitializeTile(1, 7);
    filter->AddInputLayer(input, 0);
    filter->AddOutputLayer(out, 0);
    out->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
    return out;
  }
  // The stored sample, with data or not: pixels without data are written
  // too, and the input's mask is copied over them afterwards.
  static double At(TYRNTileLayer* layer, int x, int y) {
    TYRNTile* tile = layer->GetTileRefPix2(x, y);
    // Position of the pixel inside its own tile, counted in rows of the full tile width even in
    // partial edge tiles. With 4 x 4 tiles, pixel (5, 6) has index 2 * 4 + 1 = 9. The 64-bit
    // factor keeps the product from being computed in int.
    const int64_t index = int64_t{y % layer->GetTileYSize()} * layer->GetTileXSize() + x % layer->GetTileXSize();
    return TYRNFetchSample(tile->GetDataRef(), tile->GetDataType(), index);
  }

  // The byte paths against a plain computation on one image shape.
  void BytePathsOn(std::mt19937& random, int width, int height, int tile);

  std::vector<std::unique_ptr<Owner>> owners;
};

TEST_F(FilterTest, KernelSizesAreCheckedAndCoefficientsStayCentred) {
  TYRNCoefFilter* f = Own(new TYRNCoefFilter(nullptr, "Coef"));
  struct Case {
    int w, h, ok;
  } cases[] = {{3, 5, 1}, {1, 1, 1}, {4, 3, 0}, {3, 0, 0}, {-3, 3, 0}, {3, -1, 0}, {kTYRNMaxKernelSize + 2, 3, 0}};
  // Both sides must be odd and positive, so that the window has a centre pixel, and neither may
  // exceed the maximum. One bad side is enough for refusal.
  for (const Case& c : cases) EXPECT_EQ(f->CheckKernelSize(c.w, c.h), c.ok) << c.w << "x" << c.h;

  ASSERT_EQ(f->SetKernel(Coefficients({1, 2, 3, 4, 5, 6, 7, 8, 9}), 3, 3), 1);
  // An even size must change nothing, so the coefficients are compared by address: the filter may
  // not even have reallocated them.
  const double* before = f->GetKernel();
  f->ResizeKernel(4, 3);
  EXPECT_EQ(f->GetKernel(), before);
  EXPECT_EQ(f->GetXSize(), 3);

  f->ResizeKernel(5, 5);
  ASSERT_EQ(f->GetXSize(), 5);
  // Growing from 3 x 3 to 5 x 5 adds a ring of zeros and keeps the old centre in the centre. Old
  // coefficient 1 moves to row 1, column 1, where the formula gives 0 * 3 + 1, and 9 moves to row
  // 3, column 3, giving 2 * 3 + 3.
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) {
      const bool inner = r >= 1 && r <= 3 && c >= 1 && c <= 3;
      EXPECT_EQ(f->GetKernel()[r * 5 + c], inner ? (r - 1) * 3 + c : 0) << r << "," << c;
    }
  // Shrinking cuts the ring off again, so the nine original values come back in their order.
  f->ResizeKernel(3, 3);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(f->GetKernel()[i], i + 1);

  // Refused kernels leave the current one in place.
  struct Bad {
    int w, h;
  } bad[] = {{4, 3}, {0, 3}, {-1, 3}, {3, 2}, {kTYRNMaxKernelSize + 2, 1}};
  const double* kept = f->GetKernel();
  for (const Bad& b : bad) {
    // Twelve values are just enough for the 4 x 3 case, but the oversized width would need more
    // than the list holds. The refusal therefore has to come from the sizes, before any
    // coefficient is read.
    EXPECT_EQ(f->SetKernel(Coefficients({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), b.w, b.h), 0);
    EXPECT_EQ(f->GetKernel(), kept);
    EXPECT_EQ(f->GetXSize(), 3);
  }
  EXPECT_EQ(f->SetKernel(nullptr, 3, 3), 0);
}

// A kernel with one 1 reads one neighbour: every window position must read
// the nearest image pixel, at the corners, on the edges and across
// partial right and bottom tiles.
TEST_F(FilterTest, WindowsOutsideTheImageReadTheNearestImagePixel) {
  const int width = 10, height = 9;
  // As the width is 10, x + 10 * y differs for each pixel, so a wrong neighbour can't pass by
  // chance. The largest value, 89, fits a byte. With tiles of 4, the last tile column covers two
  // pixels and the last tile row one.
  TYRNTileLayer* in = Input(width, height, 1, [](int x, int y) { return x + 10 * y; });
  for (int ky = 0; ky < 3; ++ky)
    for (int kx = 0; kx < 3; ++kx) {
      TYRNCoefFilter* f = Own(new TYRNCoefFilter(nullptr, "Probe"));
      double* k = static_cast<double*>(std::calloc(9, sizeof(double)));
      // The coefficient at (kx, ky) belongs to the neighbour at offset (kx - 1, ky - 1), with no
      // mirroring of the kernel. With kx and ky both 0, pixel (5, 5) reads (4, 4) and must give
      // 44, while pixel (0, 0) reads itself.
      k[ky * 3 + kx] = 1;
      f->SetKernel(k, 3, 3);
      TYRNTileLayer* out = Apply(f, in);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const int sx = std::clamp(x + kx - 1, 0, width - 1), sy = std::clamp(y + ky - 1, 0, height - 1);
          ASSERT_EQ(At(out, x, y), sx + 10 * sy) << "pixel " << x << "," << y << " kernel " << kx << "," << ky;
        }
    }
}

TEST_F(FilterTest, PixelsWithoutDataKeepTheirValueAndAreNoNeighbours) {
  // 3 x 3 average around (1, 1) with three cleared neighbours, and a
  // cleared centre at (5, 5).
  TYRNTileLayer* in =
      Input(8, 8, 1, [](int x, int y) { return 10 * (x + 1) + y; }, 4, {{0, 0}, {1, 0}, {2, 2}, {5, 5}});
  TYRNTileLayer* out = Apply(Own(new TYRNAverageFilter(nullptr, "Average")), in);
  // Valid: (2,0)=30 (0,1)=11 (1,1)=21 (2,1)=31 (0,2)=12 (1,2)=22; mean 21.17.
  EXPECT_EQ(At(out, 1, 1), 21);
  EXPECT_EQ(At(out, 5, 5), 65) << "input value kept";
  EXPECT_EQ(At(out, 6, 5), 76) << "mean of the eight others: 610 / 8";

  // An area of interest: value 0 keeps the input and is no neighbour.
  TYRNTileLayer* area = Input(8, 8, 1, [](int x, int y) { return x == 3 && y == 3 ? 0 : 1; });
  AOILayer* aoi = new AOILayer(area);
  owned.push_back(aoi);
  TYRNTileLayer* flat = Input(8, 8, 1, [](int x, int y) { return x == 3 && y == 3 ? 100 : 10; });
  TYRNAverageFilter* f = Own(new TYRNAverageFilter(nullptr, "Masked"));
  f->SetAOI(aoi, nullptr, 0);
  TYRNTileLayer* masked = Apply(f, flat);
  EXPECT_EQ(At(masked, 3, 3), 100);
  EXPECT_EQ(At(masked, 4, 4), 10) << "the pixel outside the area is not averaged in";

  // A tile whose whole window lacks data is not written.
  TYRNTileLayer* empty = MakeLayer(8, 8, 1, 4);
  Owner blank(empty);
  empty->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  // Only the 2 x 2 corner from (6, 6) on keeps its data. The windows of the first tile reach
  // coordinate 4 at most and find nothing, while the last tile contains the corner.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (x < 6 || y < 6) empty->ClearMaskPixel(x, y);
  TYRNTileLayer* dark = Apply(Own(new TYRNAverageFilter(nullptr, "Dark")), empty);
  EXPECT_EQ(At(dark, 0, 0), 7) << "nothing written";
  EXPECT_NE(At(dark, 7, 7), 7) << "the tile whose window reaches data is";
}

TEST_F(FilterTest, SumsAreRoundedThenClampedToTheOutputType) {
  struct Case {
    double coefficient;
    int type;
    double expected;
  } cases[] = {{-3.7, 1, 0}, {255.6, 1, 255}, {2.5, 4, 3}, {-3.7, 2, -3}, {70000, 3, 65535}};
  // With an input of 1 and a 1 x 1 kernel the sum is the coefficient itself. Half is added, the
  // fraction is cut off toward zero, and the result is then clamped: 255.6 becomes 256 and is held
  // at 255, while -3.7 becomes -3.2 and then -3 on a signed type, but 0 on bytes.
  TYRNTileLayer* in = Input(5, 5, 1, [](int, int) { return 1; });
  for (const Case& c : cases) {
    TYRNCoefFilter* f = Own(new TYRNCoefFilter(nullptr, "Round"));
    f->SetKernel(Coefficients({c.coefficient}), 1, 1);
    EXPECT_EQ(At(Apply(f, in, c.type), 2, 2), c.expected) << c.coefficient << " on type " << c.type;
  }
}

TEST_F(FilterTest, EachFilterOnItsSmallFixture) {
  // A single 10 in a field of zeros reads a coefficient straight off the kernel: the peak of 80
  // means a centre weight of 8. Beside the peak the sum isn't positive, so a byte output gives 0.
  const auto isolated = [](int x, int y) { return x == 3 && y == 3 ? 10 : 0; };
  // The edge lies between columns 3 and 4. At x = 3 only the right column of the window holds 100,
  // so Sobel gives (1 + 2 + 1) * 100 = 400 and Prewitt 300. A byte output clamps 400 to 255, and
  // at x = 6 the whole window is flat.
  const auto step = [](int x, int) { return x < 4 ? 0 : 100; };
  // Valid window of (1, 1): 1 9 3 7, the rest cleared.
  const std::vector<std::pair<int, int>> fourLeft = {{1, 0}, {0, 1}, {2, 1}, {0, 2}, {2, 2}};
  // Within the window of (1, 1) the index x + 3 * y runs from 0 to 8, and the four valid positions
  // are 0, 2, 4 and 7. Sorted they are 1 3 7 9, and the median of an even count is the upper
  // middle one, at index 4 / 2, hence 7. The cleared neighbours hold 50, which would shift the
  // result if they were read.
  const auto fourValues = [](int x, int y) {
    const int at = x + 3 * y;
    return at == 0 ? 1 : at == 2 ? 9 : at == 4 ? 3 : at == 7 ? 7 : 50;
  };
  // On a constant image smoothing and sharpening must both return the constant. The Gaussian case
  // is read at (0, 0), where the window also takes in positions outside the image.
  const auto flat = [](int, int) { return 42; };
  struct Case {
    const char* what;
    // A factory and not a filter, so that each case runs on an instance with no layers or settings
    // left from another case.
    std::function<TYRNFilter*()> make;
    Pattern pattern;
    std::vector<std::pair<int, int>> clear;
    int outType;
    int x, y;
    double expected;
  } cases[] = {
      {"Laplacian 2 peak", [] { return new TYRNLaplacian2Filter(nullptr, "L2"); }, isolated, {}, 1, 3, 3, 80},
      {"Laplacian 2 beside", [] { return new TYRNLaplacian2Filter(nullptr, "L2"); }, isolated, {}, 1, 4, 3, 0},
      // -40 + 0.5 truncates toward zero.
      {"Laplacian 1 peak", [] { return new TYRNLaplacian1Filter(nullptr, "L1"); }, isolated, {}, 2, 3, 3, -39},
      {"Sobel 16U", [] { return new TYRNSEdgeDetectFilter(nullptr, "S"); }, step, {}, 3, 3, 2, 400},
      {"Sobel 8U", [] { return new TYRNSEdgeDetectFilter(nullptr, "S"); }, step, {}, 1, 4, 2, 255},
      {"Sobel flat", [] { return new TYRNSEdgeDetectFilter(nullptr, "S"); }, step, {}, 3, 6, 2, 0},
      {"Prewitt 16U", [] { return new TYRNPEdgeDetectFilter(nullptr, "P"); }, step, {}, 3, 3, 2, 300},
      {"median of 1 9 3 7", [] { return new TYRNMedianFilter(nullptr, "M"); }, fourValues, fourLeft, 1, 1, 1, 7},
      {"Gamma flat",
       [] {
         TYRNGammaFilter* g = new TYRNGammaFilter(nullptr, "G");
         g->SetImageFormat(1);
         return g;
       },
       flat,
       {},
       1,
       2,
       2,
       42},
      {"Gamma amplitude flat", [] { return new TYRNGammaFilter(nullptr, "G"); }, flat, {}, 1, 2, 2, 42},
      {"edge sharpening flat", [] { return new TYRNEdgeSharpFilter(nullptr, "E"); }, flat, {}, 1, 2, 2, 42},
      {"Gaussian flat", [] { return new TYRNGaussianFilter(nullptr, "Ga"); }, flat, {}, 1, 0, 0, 42},
  };
  for (const Case& c : cases) {
    TYRNTileLayer* in = Input(8, 6, 1, c.pattern, 4, c.clear);
    TYRNTileLayer* out = Apply(Own(c.make()), in, c.outType);
    EXPECT_EQ(At(out, c.x, c.y), c.expected) << c.what;
  }
}

TEST_F(FilterTest, ModeRulesAndErodedHoles) {
  // 4 5 6 / 7 8 9 / 1 2 3: all different.
  const float list[] = {4, 5, 6, 7, 8, 9, 1, 2, 3};
  // Nine values that occur once each are all tied. The list rule prefers element 9 / 2 = 4, which
  // is 8, while the histogram has lost the order of the values and takes the smallest, 1.
  EXPECT_EQ(TYRNModeByList(list, 9), 8) << "the middle element";
  int counts[256] = {};
  for (float v : list) ++counts[static_cast<int>(v)];
  EXPECT_EQ(TYRNModeByHistogram(counts), 1) << "the smallest";
  const float tiedWithMiddle[] = {1, 1, 2, 2, 2, 3, 3, 3, 1};
  EXPECT_EQ(TYRNModeByList(tiedWithMiddle, 9), 2) << "the middle element among the tied values wins";
  // The middle element, 9, occurs once and loses to 5 and 6, which occur twice each. Between those
  // two the order in the list decides.
  const float tiedFirst[] = {5, 5, 9, 6, 6};
  EXPECT_EQ(TYRNModeByList(tiedFirst, 5), 5) << "otherwise the first met";

  // Through a 1 x 3 window over 4 5 6 / 7 8 9 / 1 2 3 with (0, 1) cleared:
  // (1, 1) is the first valid centre of its row and takes the list rule
  // (5 8 2: the middle); (2, 1) reads 6 9 3 from the sliding histogram on
  // 8-bit input (the smallest) and by the list on 16-bit input.
  for (int type : {1, 2}) {
    TYRNTileLayer* in = Input(3, 3, type, [](int x, int y) { return 1 + (x + 3 * y + 3) % 9; }, 4, {{0, 1}});
    TYRNModeFilter* f = Own(new TYRNModeFilter(nullptr, "Mode"));
    f->ResizeKernel(1, 3);
    TYRNTileLayer* out = Apply(f, in);
    // The centre without data keeps its input value, 1 + (0 + 3 + 3) % 9 = 7, which here equals
    // the fill value that Apply puts into the output.
    EXPECT_EQ(At(out, 0, 1), 7) << type;
    EXPECT_EQ(At(out, 1, 1), 8) << type;
    EXPECT_EQ(At(out, 2, 1), type == 1 ? 3 : 9) << type;
  }

  // Holes grow by the half size of the window.
  TYRNTileLayer* holes = Input(8, 8, 1, [](int x, int y) { return x == 2 && y == 2 ? 0 : 9; });
  // The layer is connected by hand here and not by Apply, because the background value has to be
  // set before the output tiles are computed.
  tiletest::Background bg(0, {});
  TYRNErodeHolesFilter* erode = Own(new TYRNErodeHolesFilter(nullptr, "Erode"));
  TYRNTileLayer* eroded = MakeLayer(8, 8, 1, 4);
  eroded->SetTileBGValue2(&bg);
  erode->AddInputLayer(holes, 0);
  erode->AddOutputLayer(eroded, 0);
  eroded->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
      EXPECT_EQ(At(eroded, x, y), near ? 0 : 9) << x << "," << y;
    }
  // The background is a local of this test, so the layer's reference to it is taken back before it
  // goes out of scope.
  eroded->SetTileBGValue2(nullptr);
}

TEST_F(FilterTest, ResizingARankFilterChangesTheWindowAndInvalidatesTheOutput) {
  TYRNTileLayer* in = Input(9, 9, 1, [](int x, int y) { return (x * 7 + y * 3) % 11; });
  TYRNMedianFilter* f = Own(new TYRNMedianFilter(nullptr, "Median"));
  TYRNTileLayer* out = Apply(f, in);
  ASSERT_FALSE(out->IsAllTilesInvalid());
  f->ResizeKernel(5, 5);
  EXPECT_EQ(f->GetXSize(), 5);
  EXPECT_EQ(f->GetYSize(), 5);
  // A rank filter has a window size but no coefficients, so the kernel stays null after resizing
  // too.
  EXPECT_EQ(f->GetKernel(), nullptr);
  EXPECT_TRUE(out->IsAllTilesInvalid());
  // Resizing only marked the output invalid. A new region request is needed before its pixels
  // reflect the 5 x 5 window.
  out->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  std::vector<float> window;
  // The 5 x 5 window around (4, 4) covers 2 to 6 both ways and stays inside the image. Of its 25
  // values the median is the one at sorted index 12.
  for (int y = 2; y <= 6; ++y)
    for (int x = 2; x <= 6; ++x) window.push_back((x * 7 + y * 3) % 11);
  std::nth_element(window.begin(), window.begin() + 12, window.end());
  EXPECT_EQ(At(out, 4, 4), window[12]);

  // A mode window above 33 x 33 works through the list rule.
  TYRNModeFilter* mode = Own(new TYRNModeFilter(nullptr, "Wide"));
  mode->ResizeKernel(35, 35);
  ASSERT_EQ(mode->GetXSize(), 35);
  TYRNTileLayer* wide = Apply(mode,
                              Input(
                                  40, 40, 2, [](int x, int y) { return (x + y) % 5 ? 6 : x; }, 16),
                              2);
  // The window covers 3 to 37 both ways, clear of the edges. In 980 of its 1,225 positions x + y
  // is no multiple of 5 and the value is 6. The centre itself holds 20, so a result of 6 can't be
  // an input value passed through.
  EXPECT_EQ(At(wide, 20, 20), 6);
}

// The running sums, the sliding histograms and the separable passes must
// give, window by window, what the rules give computed afresh.
TEST_F(FilterTest, RunningComputationsEqualBruteForce) {
  std::mt19937 random(58);
  // Neither side is a multiple of the tile size: 37 = 5 * 7 + 2 and 29 = 4 * 7 + 1. The running
  // computations therefore also have to restart and finish in partial tiles.
  const int width = 37, height = 29, kTile = 7;
  for (int type : {1, 2, 4}) {
    std::vector<double> values(width * height);
    // The bytes take 18 different values, which makes ties for the mode frequent. The float values
    // are multiples of 1/64, small enough for float and double to hold them and their sums
    // exactly, so results can be compared for equality however they were accumulated. The random
    // number is unsigned and must be cast before the subtraction, or it would wrap.
    for (double& v : values) {
      if (type == 1)
        v = random() % 6 + 100 * (random() % 3);
      else if (type == 2)
        v = static_cast<int>(random() % 2000) - 1000;
      else
        v = (static_cast<int>(random() % 200000) - 100000) / 64.0;
    }
    std::vector<std::pair<int, int>> clear;
    std::vector<char> valid(width * height, 1);
    for (int i = 0; i < width * height; ++i)
      if (random() % 5 == 0) {
        clear.emplace_back(i % width, i / width);
        valid[i] = 0;
      }
    // The owner also fills the parts of edge tiles beyond the image.
    const auto value = [values](int x, int y) {
      return values[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)];
    };
    TYRNTileLayer* in = Input(width, height, type, value, kTile, clear);
    // A position outside the image takes its validity from the same edge pixel as its value. An
    // edge pixel with data therefore enters a window several times, and one without data not at
    // all.
    const auto isValid = [&](int x, int y) {
      return valid[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)] != 0;
    };
    const int kw = 5, kh = 3;

    TYRNAverageFilter* average = Own(new TYRNAverageFilter(nullptr, "A"));
    average->ResizeKernel(kw, kh);
    TYRNGaussianFilter* gauss = Own(new TYRNGaussianFilter(nullptr, "G"));
    gauss->ResizeKernel(kw, kh);
    TYRNMedianFilter* median = Own(new TYRNMedianFilter(nullptr, "M"));
    median->ResizeKernel(kw, kh);
    TYRNModeFilter* mode = Own(new TYRNModeFilter(nullptr, "Mo"));
    mode->ResizeKernel(kw, kh);
    // Float outputs keep clamping out of the comparison, so a wrong sum can't be hidden by the
    // limits of a smaller type.
    TYRNTileLayer* aOut = Apply(average, in, 4);
    TYRNTileLayer* gOut = Apply(gauss, in, 4);
    TYRNTileLayer* mOut = Apply(median, in, 4);
    TYRNTileLayer* moOut = Apply(mode, in, 4);
    // The expected Gaussian uses the filter's own weights. This test thus checks how the two
    // passes combine them, not the weights themselves.
    const std::vector<double>& gx = gauss->GetHorizontalWeights();
    const std::vector<double>& gy = gauss->GetVerticalWeights();

    for (int y = 0; y < height; ++y) {
      // Tells whether a valid centre has already been met in the current tile's row. On bytes the
      // first such centre takes the list rule and the later ones the histogram rule, and the two
      // can differ on ties. If x = 0 lacks data, x = 1 uses the list, x = 2 to 6 the histogram,
      // and x = 7 starts again in the next tile.
      bool rowStarted = false;
      for (int x = 0; x < width; ++x) {
        // Each tile's row starts the mode afresh.
        if (x % kTile == 0) rowStarted = false;
        const std::string where = "type " + std::to_string(type) + " at " + std::to_string(x) + "," + std::to_string(y);
        std::vector<float> list;
        double sum = 0;
        // Division truncates toward zero, so -5 / 2 is -2 and the window is symmetric. Going row
        // by row also fixes the order of the list, on which the mode's tie rules depend.
        for (int dy = -kh / 2; dy <= kh / 2; ++dy)
          for (int dx = -kw / 2; dx <= kw / 2; ++dx)
            if (isValid(x + dx, y + dy)) {
              list.push_back(static_cast<float>(value(x + dx, y + dy)));
              sum += value(x + dx, y + dy);
            }
        // Unlike the average, the Gaussian reads the neighbours without data as well, by the
        // values stored beneath their mask; only the centre's own validity counts. The columns are
        // summed first and then combined across, because a different order of floating-point
        // additions could change the last digits.
        double columns[16] = {};
        for (int c = 0; c < kw; ++c)
          for (int r = 0; r < kh; ++r) columns[c] += gy[r] * value(x + c - kw / 2, y + r - kh / 2);
        double g = 0;
        for (int c = 0; c < kw; ++c) g += gx[c] * columns[c];
        if (!isValid(x, y)) {
          // The expected value goes through float, the type in which the output stores it.
          const double centre = static_cast<float>(value(x, y));
          ASSERT_EQ(At(aOut, x, y), centre) << where;
          ASSERT_EQ(At(gOut, x, y), centre) << where;
          ASSERT_EQ(At(mOut, x, y), centre) << where;
          ASSERT_EQ(At(moOut, x, y), centre) << where;
          continue;
        }
        ASSERT_EQ(At(aOut, x, y), std::trunc(sum / list.size() + 0.5)) << "average " << where;
        ASSERT_EQ(At(gOut, x, y), static_cast<float>(std::trunc(g + 0.5))) << "Gaussian " << where;
        std::vector<float> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        // The median is one of the input samples and is stored as it is, whereas the average, the
        // Gaussian and the mode are rounded even on a float output.
        ASSERT_EQ(At(mOut, x, y), sorted[sorted.size() / 2]) << "median " << where;
        double expectedMode = TYRNModeByList(list.data(), static_cast<int>(list.size()));
        if (type == 1 && rowStarted) {
          int counts[256] = {};
          for (float v : list) ++counts[static_cast<int>(v)];
          expectedMode = TYRNModeByHistogram(counts);
        }
        rowStarted = true;
        ASSERT_EQ(At(moOut, x, y), std::trunc(expectedMode + 0.5)) << "mode " << where;
      }
    }
  }
}

// 8-bit inputs take their own paths for the average, median and Sobel
// magnitude (bytes in the window, sorting networks, 16-bit sums): each
// pixel must still be what a plain computation over the window gives, on
// whole layers, with a few or many pixels without data, at the edges and
// across partial tiles, and clamped to the output's type. Images smaller
// than the kernels have windows reaching past both sides at once, every
// position outside the image copied from its edge. Tiles of 32 rows, and of
// 20 at the foot, take the median's columns sorted in more than one run.
TEST_F(FilterTest, BytePathsEqualAPlainComputation) {
  std::mt19937 random(1106);
  struct Shape {
    int width, height, tile;
  };
  for (const auto& [width, height, kTile] : std::vector<Shape>{{41, 37, 16}, {1, 1, 4}, {2, 5, 4}, {35, 52, 32}}) {
    BytePathsOn(random, width, height, kTile);
    // A failed ASSERT leaves only the helper that contains it, so the loop has to stop by itself
    // before the next shape.
    if (HasFatalFailure()) return;
  }
}

// Runs each kind of filter with its kernel sizes and output types over six value fixtures of one
// image shape. The expected pixel is computed from scratch, and the first letter of the kind's
// name chooses the rule, so a new kind needs an initial of its own and a branch below.
void FilterTest::BytePathsOn(std::mt19937& random, int width, int height, int kTile) {
  struct Kind {
    const char* name;
    std::function<TYRNFilter*(int, int)> make;
    // Width and height of each window. A 15 x 15 window of 255s sums to 57,375 and fits 16 bits; a
    // 17 x 17 one sums to 73,695 and does not.
    std::vector<std::pair<int, int>> kernels;
    // Only the gradients exceed a byte, and are clamped into it.
    std::vector<int> outTypes;
  } kinds[] = {
      {"average",
       [](int kw, int kh) -> TYRNFilter* {
         TYRNFilter* f = new TYRNAverageFilter(nullptr, "A");
         f->ResizeKernel(kw, kh);
         return f;
       },
       // 17 x 17 is the first square beyond the 16-bit sums.
       {{3, 3}, {7, 7}, {3, 5}, {15, 15}, {17, 17}, {1, 1}},
       {1}},
      {"median",
       [](int kw, int kh) -> TYRNFilter* {
         TYRNFilter* f = new TYRNMedianFilter(nullptr, "M");
         f->ResizeKernel(kw, kh);
         return f;
       },
       {{3, 3}, {7, 7}, {5, 3}},
       {1}},
      {"Sobel", [](int, int) -> TYRNFilter* { return new TYRNSEdgeDetectFilter(nullptr, "S"); }, {{3, 3}}, {1, 2}},
      {"Prewitt", [](int, int) -> TYRNFilter* { return new TYRNPEdgeDetectFilter(nullptr, "P"); }, {{3, 3}}, {1, 2}},
  };
  // Each pair holds the horizontal and then the vertical gradient, in row order. Their signs don't
  // matter for the result, as both gradients are squared.
  static const double kSobel[2][9] = {{-1, 0, 1, -2, 0, 2, -1, 0, 1}, {1, 2, 1, 0, 0, 0, -1, -2, -1}};
  static const double kPrewitt[2][9] = {{-1, 0, 1, -1, 0, 1, -1, 0, 1}, {1, 1, 1, 0, 0, 0, -1, -1, -1}};
  // One pixel in `every` lacks data (0: none); values from `low` over
  // `spread`: the whole byte range, a few close ones as in flat areas, or
  // the brightest, whose sums are the largest the 16-bit sums hold.
  struct Fixture {
    int every, low, spread;
  };
  for (const auto& [every, low, spread] :
       std::vector<Fixture>{{0, 0, 256}, {40, 0, 256}, {4, 0, 256}, {0, 120, 3}, {0, 250, 6}, {0, 255, 1}}) {
    std::vector<int> values(width * height);
    for (int& v : values) v = low + static_cast<int>(random() % spread);
    std::vector<std::pair<int, int>> clear;
    std::vector<char> valid(width * height, 1);
    // The test of `every` comes first, so a fixture without gaps never reaches the remainder by
    // zero.
    for (int i = 0; every && i < width * height; ++i)
      if (random() % every == 0) {
        clear.emplace_back(i % width, i / width);
        valid[i] = 0;
      }
    const auto value = [&values, width, height](int x, int y) {
      return values[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)];
    };
    const auto isValid = [&](int x, int y) {
      return valid[std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)] != 0;
    };
    TYRNTileLayer* in = Input(width, height, 1, value, kTile, clear);
    for (const Kind& kind : kinds)
      for (const auto& [kw, kh] : kind.kernels)
        for (const int outType : kind.outTypes) {
          TYRNTileLayer* out = Apply(Own(kind.make(kw, kh)), in, outType);
          for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
              std::vector<int> list;
              double gradients[2] = {0, 0};
              const double(*kernels)[9] = kind.name[0] == 'S' ? kSobel : kPrewitt;
              for (int dy = -kh / 2; dy <= kh / 2; ++dy)
                for (int dx = -kw / 2; dx <= kw / 2; ++dx) {
                  // A neighbour without data adds nothing to the gradients, and the other weights
                  // aren't scaled up to make up for it. For the average and the median it merely
                  // shortens the list.
                  if (!isValid(x + dx, y + dy)) continue;
                  list.push_back(value(x + dx, y + dy));
                  // The gradient tables have nine entries, so larger or narrower windows must not
                  // index them.
                  if (kw == 3 && kh == 3)
                    for (int g = 0; g < 2; ++g) gradients[g] += kernels[g][(dy + 1) * 3 + dx + 1] * list.back();
                }
              // This stays the expected value for a centre without data, which passes through
              // unfiltered whatever the filter is.
              double expected = value(x, y);
              if (isValid(x, y)) {
                if (kind.name[0] == 'a') {
                  double sum = 0;
                  for (int v : list) sum += v;
                  expected = std::trunc(sum / list.size() + 0.5);
                } else if (kind.name[0] == 'm') {
                  std::sort(list.begin(), list.end());
                  expected = list[list.size() / 2];
                } else {
                  // One Sobel gradient of bytes reaches at most 4 * 255 = 1,020, so the magnitude
                  // stays below 1,443. It fits the 16-bit output unclamped, and only the byte
                  // output needs the limit that follows.
                  expected = std::trunc(std::sqrt(gradients[0] * gradients[0] + gradients[1] * gradients[1]) + 0.5);
                  if (outType == 1) expected = std::min(expected, 255.0);
                }
              }
              ASSERT_EQ(At(out, x, y), expected)
                  << kind.name << " " << kw << "x" << kh << " into type " << outType << ", one in " << every
                  << " without data, values from " << low << " over " << spread << ", at " << x << "," << y << " of "
                  << width << "x" << height;
            }
        }
  }
}

// A row whose windows of kw pixels take every sum from 0 to 255 kw in
// turn (pixel x holds x / kw): the byte average divides whole windows'
// sums in 16-bit lanes, and each must come out as the rounded mean. The
// divisor depends only on the window's size, so one-row kernels reach the
// sizes of the square ones (49, 225) too.
TEST_F(FilterTest, ByteAveragesRoundEveryWindowSum) {
  for (const int kw : {1, 3, 49, 225, 255}) {
    // Moving the window by one pixel swaps a value for the next higher one, so the sum grows by
    // exactly 1. With kw = 3 the pixels are 0 0 0 1 1 1 and so on: centre 1 has sum 0, centre 2
    // has sum 1 and mean 0, centre 3 has sum 2 and mean 1. The largest sum of all is 255 * 255 =
    // 65,025, which still fits 16 bits.
    const int width = 256 * kw;
    TYRNTileLayer* in = Input(
        width, 1, 1, [kw](int x, int) { return x / kw; }, 16);
    TYRNAverageFilter* f = Own(new TYRNAverageFilter(nullptr, "A"));
    f->ResizeKernel(kw, 1);
    TYRNTileLayer* out = Apply(f, in);
    const auto value = [&](int x) { return std::clamp(x, 0, width - 1) / kw; };
    int sum = 0;
    // Starts with the sum of the window centred at -1, one step left of the image. The loop can
    // then treat x = 0 like the others: add the pixel that enters on the right and take off the
    // one that leaves on the left.
    for (int k = -kw / 2 - 1; k < kw / 2; ++k) sum += value(k);
    for (int x = 0; x < width; ++x) {
      sum += value(x + kw / 2) - value(x - kw / 2 - 1);
      ASSERT_EQ(At(out, x, 0), std::trunc(static_cast<double>(sum) / kw + 0.5)) << kw << " wide, at " << x;
    }
  }
}

TEST_F(FilterTest, BitLayersAreNotFiltered) {
  TYRNTileLayer* bits = Input(16, 16, 10, [](int x, int) { return x % 2; });
  TYRNTileLayer* out = MakeLayer(16, 16, 1, 4);
  TYRNAverageFilter* f = Own(new TYRNAverageFilter(nullptr, "Bits"));
  f->AddInputLayer(bits, 0);
  f->AddOutputLayer(out, 0);
  out->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  // Requesting the region must leave the tile invalid, not merely unchanged: nothing was computed
  // for it.
  EXPECT_FALSE(out->GetTileRef2(0, 0)->IsValid());

  // The other direction on the same filter: a byte input is accepted by itself, but a bit layer as
  // output stops the computation too.
  TYRNTileLayer* bytes = Input(16, 16, 1, [](int x, int) { return x; });
  TYRNTileLayer* bitOut = MakeLayer(16, 16, 10, 4);
  f->AddInputLayer(bytes, 0);
  f->AddOutputLayer(bitOut, 0);
  bitOut->GetTileRegion(nullptr, 1, nullptr, 0, 1)->DestroyNow();
  EXPECT_FALSE(bitOut->GetTileRef2(0, 0)->IsValid());
}

// ---- parse trees ----

PTNSubTree* FilterNode(const char* type, int w, int h) {
  // Builds by hand a saved filter with the least a tree needs: a name, and an InstanceInfo with
  // the type and the window size. The type serves as the node's own name as well. The sizes are
  // stored unchecked, so that a test can describe impossible windows, and the caller owns the
  // returned tree.
  PTNSubTree* node = new PTNSubTree(type);
  node->AddChild(new PTNString("Name", "Saved"));
  PTNSubTree* info = new PTNSubTree("InstanceInfo");
  info->AddChild(new PTNString("FilterType", type));
  info->AddChild(new PTNInteger("KernelKXSize", w));
  info->AddChild(new PTNInteger("KernelKYSize", h));
  node->AddChild(info);
  return node;
}

// The result still belongs to the node and is valid only as long as the node is. The cast is
// unchecked and relies on a node built by FilterNode.
PTNSubTree* InfoOf(PTNSubTree* node) { return static_cast<PTNSubTree*>(node->GetChild("InstanceInfo")); }

TEST_F(FilterTest, EveryFilterIsRecreatedFromItsParseTree) {
  // The positions matter: gamma and the coefficient filter are fetched below by index 9 and 10
  // with unchecked casts.
  std::vector<TYRNFilter*> filters = {new TYRNAverageFilter(nullptr, "F"),     new TYRNMedianFilter(nullptr, "F"),
                                      new TYRNModeFilter(nullptr, "F"),        new TYRNGaussianFilter(nullptr, "F"),
                                      new TYRNLaplacian1Filter(nullptr, "F"),  new TYRNLaplacian2Filter(nullptr, "F"),
                                      new TYRNSEdgeDetectFilter(nullptr, "F"), new TYRNPEdgeDetectFilter(nullptr, "F"),
                                      new TYRNEdgeSharpFilter(nullptr, "F"),   new TYRNGammaFilter(nullptr, "F"),
                                      new TYRNCoefFilter(nullptr, "F")};
  for (TYRNFilter* f : filters) {
    owned.push_back(f);
    f->ResizeKernel(5, 3);
  }
  TYRNGammaFilter* gamma = static_cast<TYRNGammaFilter*>(filters[9]);
  gamma->SetLook(3.5);
  gamma->SetImageFormat(1);
  TYRNCoefFilter* coef = static_cast<TYRNCoefFilter*>(filters[10]);
  // The fifteen values match the 5 x 3 window set just before, and being all different they show a
  // lost or reordered coefficient after the round trip.
  coef->SetKernel(Coefficients({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}), 5, 3);

  for (TYRNFilter* f : filters) {
    std::unique_ptr<PTNSubTree> tree(f->SerializeTree());
    ASSERT_TRUE(tree) << f->GetClassName();
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(tree.get(), nullptr);
    ASSERT_TRUE(made) << f->GetClassName();
    // Handed to the fixture before the checks that follow. The copies' sizes are compared with
    // those of the originals and not with 5 x 3, so the test doesn't depend on how a filter
    // answers ResizeKernel.
    owned.push_back(made);
    EXPECT_STREQ(made->GetClassName(), f->GetClassName());
    TYRNFilter* copy = static_cast<TYRNFilter*>(made);
    EXPECT_EQ(copy->GetXSize(), f->GetXSize()) << f->GetClassName();
    EXPECT_EQ(copy->GetYSize(), f->GetYSize()) << f->GetClassName();
  }
  // The loop compared only class and window size, so the state particular to a class is checked
  // separately: the look and image format here, the coefficients after it.
  std::unique_ptr<PTNSubTree> gammaTree(gamma->SerializeTree());
  auto* g = static_cast<TYRNGammaFilter*>(GetTYRNRegistry()->RecreateSerializedObjects(gammaTree.get(), nullptr));
  owned.push_back(g);
  EXPECT_EQ(g->GetLook(), 3.5);
  EXPECT_EQ(g->GetImageFormat(), 1);
  std::unique_ptr<PTNSubTree> coefTree(coef->SerializeTree());
  auto* c = static_cast<TYRNCoefFilter*>(GetTYRNRegistry()->RecreateSerializedObjects(coefTree.get(), nullptr));
  owned.push_back(c);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(c->GetKernel()[i], i + 1);
}

TEST_F(FilterTest, UntrustworthyParseTreesGiveNoFilter) {
  // The first two types are refused even with a good window, the third names no filter, and the
  // others have a known type with an even, zero, negative or huge side. In the last case the
  // product is 2 to the power of 40, which doesn't fit a 32-bit int, so the sides have to be
  // checked before they are multiplied.
  struct Case {
    const char* type;
    int w, h;
  } cases[] = {{"TYRNSPFilter", 3, 3},
               {"TYRNErodeHolesFilter", 3, 3},
               {"TYRNNoSuchFilter", 3, 3},
               {"TYRNAverageFilter", 4, 3},
               {"TYRNAverageFilter", 0, 3},
               {"TYRNMedianFilter", 3, -3},
               {"TYRNModeFilter", 1 << 20, 1 << 20}};
  GDBRegisterWithTYRNRegistry();
  for (const Case& c : cases) {
    std::unique_ptr<PTNSubTree> node(FilterNode(c.type, c.w, c.h));
    EXPECT_EQ(TYRNFilter::Create(nullptr, "X", InfoOf(node.get())), nullptr) << c.type << " " << c.w;
  }
  // A coefficient list shorter than the window.
  std::unique_ptr<PTNSubTree> coef(FilterNode("TYRNCoefFilter", 3, 3));
  const double eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  // A 3 x 3 window needs nine coefficients. Accepting eight would let the filter read past the end
  // of the list.
  InfoOf(coef.get())->AddChild(new PTNDoubleList("Kernel", 8, eight));
  EXPECT_EQ(TYRNFilter::Create(nullptr, "X", InfoOf(coef.get())), nullptr);
  // No type at all.
  PTNSubTree bare("InstanceInfo");
  EXPECT_EQ(TYRNFilter::Create(nullptr, "X", &bare), nullptr);
}

TEST(FilterRegistry, ASavedFilterIsRecreatedBeforeAnyFilterWasMade) {
  // The other tests construct filters in this process, which could hide a dependence on an earlier
  // construction. In a fresh process the explicit registration is the only preparation. The 7 x 5
  // window also shows whether width and height were exchanged.
  IN_FRESH_PROCESS([] {
    GDBRegisterWithTYRNRegistry();
    std::unique_ptr<PTNSubTree> node(FilterNode("TYRNMedianFilter", 7, 5));
    TYRNObject* made = GetTYRNRegistry()->RecreateSerializedObjects(node.get(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetClassName(), "TYRNMedianFilter");
    EXPECT_EQ(static_cast<TYRNFilter*>(made)->GetXSize(), 7);
    EXPECT_EQ(static_cast<TYRNFilter*>(made)->GetYSize(), 5);
    // There is no fixture here to release the object, so the test destroys it itself.
    made->DestroyNow();
  });
}

}  // namespace

}  // namespace tyrnfilter_test

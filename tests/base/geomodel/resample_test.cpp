// The interpolating resamplers and the sampled point transform: identity
// copies, the half-pixel edge, exact values against a second reading of
// the kernels in numpy, positions without a mapping, windows with an
// offset and no-data in real data.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/geomodel/warp.h"
#include "base/low/imperror.h"
#include "testsupport.h"
#include "warp_testutil.h"

namespace resample_test {

namespace {

using warptest::Image;
using warptest::Request;

// Neither side is a multiple of 5 or one more than a multiple, so a sampling grid with spacing 5
// (columns 1, 6, 11, 16) leaves a short strip at the right and bottom edges.
constexpr int kW = 17, kH = 13;

// Blocks of 3 x 2 pixels alternate between 231..250 and 3..19. The values are whole numbers that
// fit a byte, and none is 1, the value the tests use to mark an unwritten pixel.
float Pattern(int x, int y, int) {
  // Hard edges make the interpolating kernels over- and undershoot.
  return static_cast<float>(((x / 3 + y / 2) % 2) ? 250 - (x * 5 + y * 3) % 20 : 3 + (x * 11 + y * 7) % 17);
}

// `data` points to four doubles: scale and shift for x, then scale and shift for y. The tests cast
// away const to pass them, which holds only while this function just reads them.
void Affine(void* data, double x, double y, double* u, double* v) {
  const double* a = static_cast<const double*>(data);
  *u = a[0] * x + a[1];
  *v = a[2] * y + a[3];
}

// With no transform set by the test, every position lands exactly on a pixel, so each kernel must
// return the source value without rounding drift, whether positions are computed per pixel or
// every 5 pixels.
TEST(WarpResample, IdentityCopiesEveryMemberAndSpacing) {
  Image src(kW, kH, 2);
  src.Fill(Pattern);
  for (int mode = 2; mode <= 5; ++mode)
    for (int spacing : {1, 5}) {
      Image dst(kW, kH, 2);
      Request r(src, dst, 2);
      r.o.resampling = mode;
      r.o.sampleStep = spacing;
      ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
      EXPECT_EQ(dst.Get(), src.Get()) << "mode " << mode << " spacing " << spacing;
    }
}

TEST(WarpResample, HalfAPixelFromTheEdgeIsLeftAndTheLastColumnRepeats) {
  Image src(kW, kH, 1);
  src.Fill(Pattern);
  for (int mode = 2; mode <= 5; ++mode) {
    Image dst(kW, kH, 1);
    // The fill of 1 tells a skipped pixel from a written one.
    dst.Fill([](int, int, int) { return 1.0f; });
    Request r(src, dst, 1);
    r.o.resampling = mode;
    const double left[4] = {1, -0.6, 1, 0};  // column 0 lands at u = -0.1
    r.o.transform = Affine;
    r.o.transformData = const_cast<double*>(left);
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    for (int y = 0; y < kH; ++y) EXPECT_EQ(dst.At(0, y), 1.0f) << "mode " << mode;
    // Column 1 lands at u = 1.5 - 0.6 = 0.9, which is 1.4 after the half-pixel shift, so it is
    // inside. Bilinear then mixes 3 and 14 as 0.6 * 3 + 0.4 * 14 = 7.4, stored as 7.
    EXPECT_NE(dst.At(1, 0), 1.0f) << "mode " << mode;
  }
  Image dst(kW, kH, 1);
  Request r(src, dst, 1);
  // Only bilinear can be checked by equality here: its right tap is clamped to the last column, so
  // it mixes that column with itself. The wider kernels also reach columns further left.
  r.o.resampling = 2;
  const double right[4] = {1, 0.3, 1, 0};  // the last column at U = width + 0.3
  r.o.transform = Affine;
  r.o.transformData = const_cast<double*>(right);
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  for (int y = 0; y < kH; ++y) EXPECT_EQ(dst.At(kW - 1, y), src.At(kW - 1, y)) << y;
}

// Every member at uneven offsets, against the kernels read again from
// their rules in numpy (bilinear in 32-bit reals).
TEST(WarpResample, MatchesASecondReadingOfTheKernels) {
  int status = 0;
  // Only the exit status matters: it is nonzero when either the interpreter or numpy is absent.
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  Image src(kW, kH, 1);
  src.Fill(Pattern);
  TempDir dir;
  std::vector<uint8_t> bytes;
  for (float v : src.Get()) bytes.push_back(static_cast<uint8_t>(v));
  WriteFile(dir.file("src.u8"), std::string(bytes.begin(), bytes.end()));
  // The same four numbers are typed again as A in the script, so the two must be changed together.
  const double affine[4] = {0.83, 0.37, 0.71, 0.52};
  // The script works on positions counted from 1: column 1 gives U = 0.83 * 0.5 + 0.37 + 0.5 =
  // 1.285, so pixel 1 with fraction 0.285. Bilinear and cubic add 0.5 before truncating, while the
  // sin(x)/x kernels truncate directly. Its kernel order must follow modes 2 to 5.
  WriteFile(dir.file("ref.py"), R"(import numpy as np, math, sys
W, H = )" + std::to_string(kW) + ", " +
                                    std::to_string(kH) + R"(
A = [0.83, 0.37, 0.71, 0.52]
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(H, W).astype(np.float64)
f32 = np.float32
def tap(q, p): return img[min(max(q, 0), H - 1), min(max(p, 0), W - 1)]
def bilinear(p, q, dx, dy):
  a, b, c, d = (f32(tap(q, p)), f32(tap(q, p + 1)), f32(tap(q + 1, p)), f32(tap(q + 1, p + 1)))
  fx, fy, one = f32(dx), f32(dy), f32(1)
  v = (c * (one - fx) + d * fx) * fy + (a * (one - fx) + b * fx) * (one - fy)
  return min(max(math.trunc(float(v) + 0.5), 0), 255)
def cub(p, t): return p[1] + t * (p[2] - p[0]) + t * t * (2 * p[0] - 2 * p[1] + p[2] - p[3]) + t * t * t * (p[3] + p[1] - p[0] - p[2])
def cubic(p, q, dx, dy):
  v = cub([cub([tap(q + j, p + i) for i in range(-1, 3)], dx) for j in range(-1, 3)], dy) + 0.5
  return 0 if v < 0 else 255 if v > 255 else math.trunc(v)
def table(R): return [1.0] + [math.sin(i * 0.04908738521234052) / (i * 0.04908738521234052) * (1 - (i / 64) ** 2 / R ** 2) for i in range(1, 64 * R + 1)]
def sinx1(vals, R, d, T):
  if d <= 1 / 128: return vals[R - 1]
  k = math.floor(64 * d + 0.5)
  return sum(vals[R - 1 - m] * T[k + 64 * m] for m in range(R)) + sum(vals[R - 1 + m] * T[64 * m - k] for m in range(1, R + 1))
def sinx(R):
  T = table(R)
  def f(p, q, dx, dy):
    v = sinx1([sinx1([tap(q + j, p + i) for i in range(1 - R, R + 1)], R, dx, T) for j in range(1 - R, R + 1)], R, dy, T)
    return 0 if v < 0 else 255 if v > 255 else math.trunc(v)
  return f
out = []
for kernel in (bilinear, cubic, sinx(4), sinx(8)):
  for r in range(1, H + 1):
    for c in range(1, W + 1):
      U = A[0] * (c - 0.5) + A[1] + 0.5; V = A[2] * (r - 0.5) + A[3] + 0.5
      ix, iy = math.trunc(U), math.trunc(V)
      out.append(kernel(ix - 1, iy - 1, U - ix, V - iy) if 1 <= ix <= W and 1 <= iy <= H else 1)
print(' '.join(map(str, out)))
)");
  const std::string expected =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.file("src.u8")));
  std::string got;
  for (int mode = 2; mode <= 5; ++mode) {
    Image dst(kW, kH, 1);
    dst.Fill([](int, int, int) { return 1.0f; });
    Request r(src, dst, 1);
    r.o.resampling = mode;
    r.o.transform = Affine;
    r.o.transformData = const_cast<double*>(affine);
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    // All four modes go into one space-separated string, in the order the script prints them.
    for (float v : dst.Get()) got += (got.empty() ? "" : " ") + std::to_string(static_cast<int>(v));
  }
  // Python's print ends its single line with a newline, which has to be added here.
  EXPECT_EQ(got + "\n", expected);
}

// One grid point without a mapping: the four grid cells around it stay
// untouched, every other pixel is written.
void HoleAt11And6(void*, double x, double y, double* u, double* v) {
  *u = x == 10.5 && y == 5.5 ? -10000.0 : x;
  *v = y;
}

TEST(WarpResample, PointsWithoutAMappingLeaveTheirGridCells) {
  Image src(21, 16, 1);
  // A flat source leaves just two possible results, 200 for written and 1 for untouched.
  src.Fill([](int, int, int) { return 200.0f; });
  for (int mode = 1; mode <= 4; ++mode) {
    Image dst(21, 16, 1);
    dst.Fill([](int, int, int) { return 1.0f; });
    Request r(src, dst, 1);
    r.o.resampling = mode;
    r.o.sampleStep = 5;
    r.o.transform = HoleAt11And6;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 21; ++x) {
        // Grid columns 1, 6, 11, 16 and lines 1, 6, 11 counted from 1.
        const bool inCell = x + 1 > 6 && x + 1 < 16 && y + 1 > 1 && y + 1 < 11;
        ASSERT_EQ(dst.At(x, y), inCell ? 1.0f : 200.0f) << "mode " << mode << " at " << x << "," << y;
      }
  }
}

TEST(WarpResample, AWindowWithAnOffsetIsDoneToItsLastLine) {
  Image src(9, 19, 1);
  src.Fill(Pattern);
  for (int mode = 1; mode <= 3; ++mode) {
    Image dst(9, 19, 1);
    dst.Fill([](int, int, int) { return 1.0f; });
    Request r(src, dst, 1);
    const ChannelWindow window{0, 3, 9, 16};
    r.o.outputWindow = &window;
    r.o.resampling = mode;
    r.o.sampleStep = 5;
    ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
    for (int y = 0; y < 19; ++y)
      for (int x = 0; x < 9; ++x) ASSERT_EQ(dst.At(x, y), y < 3 ? 1.0f : src.At(x, y)) << mode << ":" << x << "," << y;
  }
}

TEST(WarpResample, CubicOnRealDataScalesANoDataReference) {
  Image src(5, 5, 1, true), dst(5, 5, 1, true);
  src.Fill([](int x, int y, int) { return x == 2 && y == 2 ? -5.0f : 10.0f + x; });
  Request r(src, dst, 1);
  r.o.resampling = 3;
  r.o.noDataValue = -5.0;
  // The pointer refers to a field of the same options, so a copy of them would still point at this
  // request.
  r.o.noDataEnabled = &r.o.noDataValue;
  // Gain first, then offset: 2 * 13 + 1 = 27 for the neighbour, and 2 * -5 + 1 = -9 for the
  // no-data pixel, which is scaled like any other.
  const double gain[2] = {2.0, 1.0};
  const double* gains[1] = {gain};
  r.o.gainOffsets = gains;
  ASSERT_EQ(WarpImage(&r.o), 1) << IMPErrString();
  EXPECT_EQ(dst.At(2, 2), -9.0f);
  EXPECT_EQ(dst.At(3, 2), 27.0f);  // the neighbour's taps: the no-data one counts as the reference
}

// The members called on their own give the bytes WarpImage gives through
// them: cubic exact, and sin(x)/x evaluated every 5 pixels.
TEST(WarpResample, NamedMembersCalledDirectlyMatchWarpImage) {
  Image src(kW, kH, 2);
  src.Fill(Pattern);
  // The first line lands at 1.07 * 0.5 - 0.45 + 0.5 = 0.585, below 1, so the comparison also
  // covers positions off the image.
  const double turn[4] = {0.93, 0.71, 1.07, -0.45};
  struct Case {
    int mode, spacing;
    void (*member)(const WarpOptions*, const int*, int, int, int);
  };
  // WarpCubic takes no spacing, so this wrapper drops it to fit the common signature; having no
  // captures lets it convert to a function pointer.
  auto cubic = [](const WarpOptions* o, const int* w, int kind, int, int span) { WarpCubic(o, w, kind, span); };
  // Modes 4 and 5 share one function, so the options must carry the right mode even in a direct
  // call.
  for (const Case c : {Case{3, 1, cubic}, Case{4, 5, WarpSinXSampling}, Case{5, 5, WarpSinXSampling},
                       Case{3, 5, WarpCubicSampling}, Case{2, 5, WarpBilinearSampling}}) {
    Image viaImage(kW, kH, 2), direct(kW, kH, 2);
    Request a(src, viaImage, 2), b(src, direct, 2);
    for (Request* r : {&a, &b}) {
      r->o.resampling = c.mode;
      r->o.sampleStep = c.spacing;
      r->o.transform = Affine;
      r->o.transformData = const_cast<double*>(turn);
    }
    ASSERT_EQ(WarpImage(&a.o), 1) << IMPErrString();
    int window[4], span = 0;
    // Must run before the member, which takes the window and span computed here.
    WarpBounds(&b.o, window, &span);
    c.member(&b.o, window, GDB_CHAN_8U, c.spacing, span);
    EXPECT_EQ(direct.Get(), viaImage.Get()) << "mode " << c.mode << " spacing " << c.spacing;
    // Guards against a transform that is ignored on both paths: two plain copies would also agree.
    EXPECT_NE(direct.Get(), src.Get());
  }
}

}  // namespace

}  // namespace resample_test

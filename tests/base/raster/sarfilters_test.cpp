// The speckle filters on small native files: flat areas, bright points,
// the amplitude and decibel conversions, the Touzi sizes and the
// descriptions written, the keep rule in the input's own format, and a
// numpy reference on gamma-distributed speckle.
#include "base/raster/sarfilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/low/imperror.h"
#include "filter_testutil.h"
#include "testsupport.h"

namespace sarfilters_test {

namespace {

using filtertest::FilterFile;
using filtertest::kByteIn;
using filtertest::kRealIn;
using filtertest::kRealOut;

// The initialiser is positional, so its values must stay in the order in which the struct declares
// its members. Results go to kRealOut, and tests change single members afterwards.
SARFilterParms_t Parms(const FilterFile& file, int kind, int in, int format, int fx = 3, int fy = 3) {
  return SARFilterParms_t{kind, file.Io(in, kRealOut), fx, fy, format, 4.0f, 1.0f, 1, 0.3f, 0.05f, 0.8f};
}

// The whole file from channel `in` to `out`, four looks, 3 x 3.
SARSpeckleParms_t Request(const FilterFile& file, int kind, int in, int out, int format, int fx = 3, int fy = 3) {
  // Io supplies the handles and the size of the file. The zero after the channels is the mask
  // segment, and the four zeros after the size are the input and output offsets, so the request
  // covers the full file unmasked.
  const FilterIO_t io = file.Io(in, out);
  return SARSpeckleParms_t{
      kind, io.inputFile, io.outputFile, io.maskFile, in,   out,  0,    io.width, io.height, 0, 0, 0, 0,
      fx,   fy,           format,        4.0f,        1.0f, 0.5f, 0.2f, 0};
}

std::string Description(const FilterFile& file, int channel) {
  // The zero passed to GDBChanDescIO asks for a read. The text is copied into the returned string
  // before the local buffer goes away.
  char text[GDB_DESCRIPTION_SIZE] = {};
  GDBChanDescIO(file.fp(), 0, channel, text);
  return text;
}

}  // namespace

TEST(SarFiltersTest, FlatAreasBrightPointsAndConversions) {
  FilterFile file(7, 5);
  file.Fill(kRealIn, 100);
  // A flat window has no variance, so the smoothing filters give back its mean, while the
  // Laplacian, centre minus mean, and the standard deviation give 0. Kind 42 has no name of its
  // own and is run as the block average.
  struct Flat {
    int kind;
    float expected;
  } flats[] = {{SAR_LEE, 100},
               {SAR_KUAN, 100},
               {SAR_FROST, 100},
               {SAR_ENHANCED_LEE, 100},
               {SAR_ENHANCED_FROST, 100},
               {SAR_GAMMA_MAP, 100},
               {SAR_LAPLACIAN, 0},
               {SAR_STANDARD_DEVIATION, 0},
               {42, 100}};
  for (const Flat& f : flats) {
    SARFilterParms_t p = Parms(file, f.kind, kRealIn, SAR_INTENSITY);
    ASSERT_EQ(1, SARSpeckleFilterFK(&p, nullptr, nullptr)) << f.kind << IMPErrString();
    for (float v : file.Get(kRealOut)) ASSERT_NEAR(f.expected, v, 1e-3) << "kind " << f.kind;
  }

  // A bright point stands out beyond the upper variation limit.
  file.Put(kRealIn, 3, 2, 1, 1, {10000});
  // Around the bright pixel the 3 x 3 mean is (8 x 100 + 10000) / 9 = 1200 and the variance
  // 10890000. Times four looks that is 43560000, above both 6 x 1200² = 8640000, the limit of
  // enhanced Lee, and 2 x 1200² = 2880000, the limit of gamma. Both filters therefore return the
  // centre untouched.
  for (int kind : {SAR_ENHANCED_LEE, SAR_GAMMA_MAP}) {
    SARFilterParms_t p = Parms(file, kind, kRealIn, SAR_INTENSITY);
    ASSERT_EQ(1, SARSpeckleFilterFK(&p, nullptr, nullptr));
    EXPECT_FLOAT_EQ(10000, file.Get(kRealOut, 3, 2, 1, 1)[0]) << kind;
  }

  // Amplitude through Lee, decibels through Touzi: back in their own units.
  file.Fill(kRealIn, 7);
  // Amplitude 7 is filtered as power 49, and the root of the result brings 7 back.
  SARFilterParms_t lee = Parms(file, SAR_LEE, kRealIn, SAR_AMPLITUDE);
  ASSERT_EQ(1, SARSpeckleFilterFK(&lee, nullptr, nullptr));
  for (float v : file.Get(kRealOut)) ASSERT_NEAR(7, v, 1e-4);
  // Refilling also removes the old values. Touzi works on amplitudes: 20 dB is 10^(20/20) = 10,
  // and 10 log10(10²) gives 20 again. The size is 5 x 5 from the start, as a smaller one would be
  // raised with a warning.
  file.Fill(kRealIn, 20);
  SARFilterParms_t touzi = Parms(file, SAR_TOUZI, kRealIn, SAR_DECIBELS, 5, 5);
  ASSERT_EQ(1, SARSpeckleFilterFK(&touzi, nullptr, nullptr));
  for (float v : file.Get(kRealOut)) ASSERT_NEAR(20, v, 1e-4);

  // Decibels of 0 or less cannot be turned into intensity.
  file.Put(kRealIn, 2, 1, 1, 1, {-3});
  // One bad pixel among the 20s is enough to make the call fail, and the error text carries its
  // value.
  SARFilterParms_t db = Parms(file, SAR_KUAN, kRealIn, SAR_DECIBELS);
  EXPECT_EQ(0, SARSpeckleFilterFK(&db, nullptr, nullptr));
  EXPECT_EQ(100, IMPErrno());
  EXPECT_NE(std::string(IMPErrString()).find("Invalid pixel value found: -3.0"), std::string::npos) << IMPErrString();
}

TEST(SarFiltersTest, DescriptionsTouziSizesAndTheKeepRule) {
  FilterFile file(6, 6);
  file.Fill(kByteIn, 50);
  {
    // The collector lives only in this block, so it counts the warnings of this one call.
    Warnings warnings;
    SARFilterParms_t p = Parms(file, SAR_TOUZI, kByteIn, SAR_INTENSITY);
    ASSERT_EQ(1, SARSpeckleFilterFK(&p, nullptr, nullptr)) << IMPErrString();
    ASSERT_EQ(1u, warnings.seen.size());
    EXPECT_NE(warnings.seen[0].find("Changing the filter size (3,3)\nto the minimum Touzi filter size (5,5)."),
              std::string::npos)
        << warnings.seen[0];
  }
  // The description holds the input channel and the size in effect after the change to 5 x 5, not
  // the 3 x 3 asked for. Block average below keeps its oblong 3 x 5.
  EXPECT_EQ("Touzi Filter (DBIC=1 FLSZ=5,5)", Description(file, kRealOut));
  SARFilterParms_t block = Parms(file, 42, kRealIn, SAR_INTENSITY, 3, 5);
  ASSERT_EQ(1, SARSpeckleFilterFK(&block, nullptr, nullptr));
  EXPECT_EQ("Block Average Filter (DBIC=3 FLSZ=3,5)", Description(file, kRealOut));

  // Outside the mask an amplitude keeps its own value, not its square.
  file.Fill(kRealIn, 3);
  SARFilterParms_t kept = Parms(file, SAR_LEE, kRealIn, SAR_AMPLITUDE);
  // Only pixel (0, 0) is in the mask. With keep set, the other pixels take their input value; had
  // it been copied after the conversion to power it would read 9 and not 3.
  kept.io.maskSegment = file.Mask({{0, 0}});
  ASSERT_EQ(1, SARSpeckleFilterFK(&kept, nullptr, nullptr));
  for (float v : file.Get(kRealOut)) ASSERT_NEAR(3, v, 1e-5);
  // Without keep, pixels outside the mask become 0, while (0, 0) still holds its filtered value.
  kept.keep = 0;
  ASSERT_EQ(1, SARSpeckleFilterFK(&kept, nullptr, nullptr));
  const std::vector<float> out = file.Get(kRealOut);
  EXPECT_NEAR(3, out[0], 1e-5);
  EXPECT_EQ(0, out[1]);
}

// Single-look data over a 5 x 5 window that is neither a line, nor
// homogeneous, nor an edge: the no-edge branch starts at 7 x 7, whose
// square is cut to the window but still divided by 49.
TEST(SarFiltersTest, TouziCutSquaresAreDividedByTheirFullArea) {
  FilterFile file(5, 5);
  std::vector<float> board(25);
  double sum = 0, squares = 0;
  for (int i = 0; i < 25; ++i) {
    // Even cells hold 1 and odd ones 4, so the board has 13 ones and 12 fours, with a 1 at the
    // centre (2, 2). The sum is 61 and the sum of squares 205.
    board[i] = (i / 5 + i % 5) % 2 ? 4.0f : 1.0f;
    sum += board[i];
    squares += board[i] * board[i];
  }
  file.Put(kRealIn, 0, 0, 5, 5, board);
  SARFilterParms_t p = Parms(file, SAR_TOUZI, kRealIn, SAR_AMPLITUDE, 5, 5);
  // One look makes the growing start at 7. The ratios compared with the two thresholds are never
  // negative, so -1 rules out both a line and an edge. The 5 x 5 variation is about 0.614, above
  // the 0.523 of homogeneous ground and below 0.523 x sqrt(3) = 0.906, where a point target
  // begins.
  p.looks = 1;
  p.lineThreshold = -1;
  p.edgeThreshold = -1;
  ASSERT_EQ(1, SARSpeckleFilterFK(&p, nullptr, nullptr)) << IMPErrString();
  // Traced: m = 61 / 49 = 1.2449 and v = 1.3037. The centre's weight is w = 1 - 0.523² / v² =
  // 0.8391, so the centre pixel becomes 0.1609 x 1.2449 + 0.8391 x 1 = 1.0394.
  const double m = sum / 49, v = std::sqrt(squares / 49 - m * m) / m, au = 0.523;
  const double w = 1 - au * au / (v * v);
  EXPECT_NEAR((1 - w) * m + w * 1.0, file.Get(kRealOut, 2, 2, 1, 1)[0], 1e-5);
}

TEST(SarFiltersTest, AgreesWithANumpyReferenceOnFourLookSpeckle) {
  int status = 0;
  // The import is tried first, so that a machine without numpy skips the comparison and does not
  // fail it.
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  // The script has the same width and height written into it, as well as the 5 x 3 window, so a
  // change here must be made there too.
  const int w = 24, h = 20;
  TempDir dir;
  // The seed is fixed, so each run draws the same speckle. gamma(4, 0.25) has mean 1 and variance
  // 0.25, which is four-look intensity, laid over two flat areas of 100 and 400 that meet along a
  // diagonal. Padding in edge mode repeats the border pixels, the border rule the filters are held
  // to. The script writes the image first and then one plane for each kind.
  WriteFile(dir.file("ref.py"), R"(import numpy as np, sys
w, h, fx, fy, L, K = 24, 20, 5, 3, 4.0, 1.0
rng = np.random.default_rng(185)
truth = np.where(np.add.outer(np.arange(h), np.arange(w)) < 22, 100.0, 400.0)
img = (truth * rng.gamma(4.0, 0.25, size=(h, w))).astype(np.float32)
img.tofile(sys.argv[1])
a = np.pad(img.astype(np.float64), ((fy // 2, fy // 2), (fx // 2, fx // 2)), mode='edge')
n = fx * fy; Cu = np.sqrt(1 / L); Cmax = np.sqrt(1 + 2 / L)
dy, dx = np.mgrid[-(fy // 2):fy // 2 + 1, -(fx // 2):fx // 2 + 1]
dist = np.sqrt(dx * dx + dy * dy)
def frost(win, A): wt = np.exp(-K * A * dist); return (wt * win).sum() / wt.sum()
out = []
for kind in (0, 1, 2, 3, 4, 5, 6, 8, 9):
  o = np.zeros((h, w))
  for y in range(h):
    for x in range(w):
      win = a[y:y + fy, x:x + fx]; c = win[fy // 2, fx // 2]
      mu = win.sum() / n; var = max(0.0, ((win * win).sum() - n * mu * mu) / (n - 1)); m2 = mu * mu
      if kind in (0, 1):
        r = mu
        if var * L > m2:
          k = (var * L - m2) / ((L if kind == 0 else L + 1) * var); r = mu * (1 - k) + k * c
      elif kind == 2: r = frost(win, var / m2) if mu > 0 else c
      elif kind in (3, 4):
        if var * L <= m2: r = mu
        elif var * L >= (L + 2) * m2: r = c
        else:
          ci = np.sqrt(var) / mu; A = (ci - Cu) / (Cmax - ci)
          r = frost(win, A) if kind == 4 else (1 - np.exp(-K * A)) * c + np.exp(-K * A) * mu
      elif kind == 5:
        if var * L <= m2: r = mu
        elif 2 * m2 <= var * L: r = c
        else:
          al = (L + 1) * m2 / (var * L - m2); be = al - L - 1
          D = max(0.0, 4 * al * L * mu * c + be * be * m2); r = (np.sqrt(D) + be * mu) / (2 * al)
      elif kind == 6: r = c - mu
      elif kind == 8: r = np.sqrt(var)
      else: r = mu
      o[y, x] = r
  out.append(o)
np.array(out, dtype=np.float32).tofile(sys.argv[2])
)");
  CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.file("in.f32")) + " " +
                ShellWord(dir.file("out.f32")));
  const std::string in = ReadFile(dir.file("in.f32")), expected = ReadFile(dir.file("out.f32"));
  const size_t n = static_cast<size_t>(w) * h;
  // The order must match the kind loop in the script, because plane k of its output is compared
  // with entry k here. Touzi, number 7, is left out of both and has its own reference further
  // down.
  const int kinds[] = {SAR_LEE,
                       SAR_KUAN,
                       SAR_FROST,
                       SAR_ENHANCED_LEE,
                       SAR_ENHANCED_FROST,
                       SAR_GAMMA_MAP,
                       SAR_LAPLACIAN,
                       SAR_STANDARD_DEVIATION,
                       9};
  // The sizes are checked before the raw bytes are read as floats, which also catches a script
  // that stopped early: 480 pixels make 1920 bytes of input, and nine planes make 17280 of output.
  ASSERT_EQ(in.size(), n * 4);
  ASSERT_EQ(expected.size(), n * 4 * std::size(kinds));
  FilterFile file(w, h);
  // The pointer looks into the string's own bytes, so the string must outlive it.
  const float* image = reinterpret_cast<const float*>(in.data());
  file.Put(kRealIn, 0, 0, w, h, std::vector<float>(image, image + n));
  for (size_t k = 0; k < std::size(kinds); ++k) {
    SARFilterParms_t p = Parms(file, kinds[k], kRealIn, SAR_INTENSITY, 5, 3);
    ASSERT_EQ(1, SARSpeckleFilterFK(&p, nullptr, nullptr)) << IMPErrString();
    const std::vector<float> got = file.Get(kRealOut);
    const float* want = reinterpret_cast<const float*>(expected.data()) + k * n;
    // The tolerance mixes absolute and relative error: about 0.4 at a value of 400, and 0.001 near
    // 0, where the Laplacian often lies.
    for (size_t i = 0; i < n; ++i)
      ASSERT_NEAR(want[i], got[i], 1e-3 * (1 + std::fabs(want[i]))) << kinds[k] << " at " << i;
    // Kinds above SAR_FROST end here; the lower ones go on to the second entry point.
    if (kinds[k] > SAR_FROST) continue;
    // The entry with its own request reads the same formulas.
    SARSpeckleParms_t r = Request(file, kinds[k], kRealIn, kRealOut, SAR_INTENSITY, 5, 3);
    // The output still holds the first entry's result. Overwriting it keeps a call that writes
    // nothing from passing on old values.
    file.Fill(kRealOut, -1);
    ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr)) << IMPErrString();
    const std::vector<float> again = file.Get(kRealOut);
    for (size_t i = 0; i < n; ++i)
      ASSERT_NEAR(want[i], again[i], 1e-3 * (1 + std::fabs(want[i]))) << kinds[k] << " at " << i;
  }
}

TEST(SarSpeckleFilter, FlatWindowsBordersSignsAndRounding) {
  FilterFile flat(5, 5);
  flat.Fill(kRealIn, 4);
  struct Flat {
    int kind;
    float value;
  } flats[] = {{SAR_LEE, 4}, {SAR_KUAN, 4},      {SAR_ENHANCED_LEE, 4},      {SAR_GAMMA_MAP, 4},
               {9, 4},       {SAR_LAPLACIAN, 0}, {SAR_STANDARD_DEVIATION, 0}};
  for (const Flat& c : flats) {
    SCOPED_TRACE(c.kind);
    SARSpeckleParms_t r = Request(flat, c.kind, kRealIn, kRealOut, SAR_INTENSITY);
    ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr)) << IMPErrString();
    for (float v : flat.Get(kRealOut)) ASSERT_NEAR(c.value, v, 1e-4);
  }

  // The corner's window repeats the first line and column: rows 0, 0, 1
  // and columns 0, 0, 1 of 3r + c sum to 12.
  FilterFile ramp(3, 3);
  // The last pixel mirrors the corner case: rows 1, 2, 2 and columns 1, 2, 2 sum to 60, giving 60
  // / 9.
  ramp.Put(kRealIn, 0, 0, 3, 3, {0, 1, 2, 3, 4, 5, 6, 7, 8});
  SARSpeckleParms_t r = Request(ramp, 9, kRealIn, kRealOut, SAR_INTENSITY);
  ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr));
  EXPECT_NEAR(12.0 / 9, ramp.Get(kRealOut)[0], 1e-6);
  EXPECT_NEAR((4 + 5 + 5 + 7 + 8 + 8 + 7 + 8 + 8) / 9.0, ramp.Get(kRealOut)[8], 1e-6);

  // Amplitude 1 among 3s: 1 - (8 x 9 + 1) / 9 in power, -8/3 in amplitude.
  FilterFile dip(3, 3);
  dip.Put(kRealIn, 0, 0, 3, 3, {3, 3, 3, 3, 1, 3, 3, 3, 3});
  // In power the centre is 1 and the mean 73 / 9, a difference of -64 / 9. The way back to
  // amplitude takes the root of the size and keeps the sign, which gives -8 / 3.
  r = Request(dip, SAR_LAPLACIAN, kRealIn, kRealOut, SAR_AMPLITUDE);
  ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr));
  EXPECT_NEAR(-8.0 / 3, dip.Get(kRealOut)[4], 1e-5);

  // Into a signed integer channel 2.5 becomes 3 and -2.5 becomes -2.
  TempDir dir;
  // Channel 1 is the signed integer output and channel 2 the real input, so the filter's result
  // has to be rounded on writing.
  FILE* fp = IDBCreate(dir.file("i.zyq").c_str(), 3, 3, 0, 1, 0, 1, "PIXEL");
  ASSERT_NE(nullptr, fp);
  struct Rounded {
    int kind;
    std::vector<float> in;
    int32_t centre;
  } rounded[] = {{9, std::vector<float>(9, 2.5f), 3},
                 {SAR_LAPLACIAN, {2.8125f, 2.8125f, 2.8125f, 2.8125f, 0, 2.8125f, 2.8125f, 2.8125f, 2.8125f}, -2}};
  // The inputs are exact in binary, so both results are true halves. Nine times 2.5 averages to
  // 2.5. For the Laplacian, 8 x 2.8125 / 9 = 2.5 is taken from a centre of 0, giving -2.5, and a
  // half goes upward to -2.
  for (Rounded& c : rounded) {
    SCOPED_TRACE(c.kind);
    int two = 2;
    GDBRealChanIO(fp, 1, 0, 0, 3, 3, c.in.data(), 3, 3, 1, &two);
    SARSpeckleParms_t q{c.kind, fp, fp, fp, 2, 1, 0, 3, 3, 0, 0, 0, 0, 3, 3, SAR_INTENSITY, 1, 1, 0.5f, 0.2f, 0};
    ASSERT_EQ(1, SARSpeckleFilter(&q, nullptr, nullptr)) << IMPErrString();
    int32_t out[9];
    int one = 1;
    GDBIntChanIO(fp, 0, 0, 0, 3, 3, out, 3, 3, 1, &one);
    EXPECT_EQ(c.centre, out[4]);
  }
  IDBClose(fp);
}

TEST(SarSpeckleFilter, MaskTouziSizeAndRefusals) {
  FilterFile file(6, 6);
  std::vector<float> v;
  // The pattern runs over 1 to 11 without flat windows, so a result taken from a wrong neighbour
  // would show.
  for (int i = 0; i < 36; ++i) v.push_back(static_cast<float>(1 + (i * 7) % 11));
  file.Put(kRealIn, 0, 0, 6, 6, v);
  SARSpeckleParms_t r = Request(file, SAR_LEE, kRealIn, kRealOut, SAR_INTENSITY);
  ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr));
  const std::vector<float> whole = file.Get(kRealOut);
  std::vector<std::pair<int, int>> set;
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      if ((x + y) % 2) set.push_back({x, y});
  // The mask is a checkerboard, so each set pixel has unset neighbours. Its result must still
  // equal that of the unmasked run exactly: the mask limits which pixels are written, not which
  // ones the window reads. Unset pixels come out as 0.
  r.maskSegment = file.Mask(set);
  ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr));
  const std::vector<float> masked = file.Get(kRealOut);
  for (int i = 0; i < 36; ++i) EXPECT_EQ((i / 6 + i % 6) % 2 ? whole[i] : 0.0f, masked[i]) << i;

  Warnings w;
  r = Request(file, SAR_TOUZI, kRealIn, kRealOut, SAR_INTENSITY);
  ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr)) << IMPErrString();
  ASSERT_EQ(1u, w.seen.size());
  EXPECT_NE(std::string::npos,
            w.seen[0].find("Changing the filter size (3,3)\nto the minimum Touzi filter size (5,5)."))
      << w.seen[0];
  EXPECT_EQ("Touzi Filter (DBIC=3 FLSZ=5,5)", Description(file, kRealOut));

  // Zero is refused as well as the negative decibels tried with the other entry.
  file.Fill(kRealIn, 0);
  r = Request(file, SAR_LEE, kRealIn, kRealOut, SAR_DECIBELS);
  EXPECT_EQ(0, SARSpeckleFilter(&r, nullptr, nullptr));
  EXPECT_EQ(100, IMPErrno());
  EXPECT_NE(nullptr, std::strstr(IMPErrString(), "Invalid pixel value found: 0.000000.")) << IMPErrString();

  // A window reaching past the file is refused before anything is read.
  r = Request(file, SAR_LEE, kRealIn, kRealOut, SAR_INTENSITY);
  r.inputYOffset = 2;
  EXPECT_EQ(0, SARSpeckleFilter(&r, nullptr, nullptr));
  EXPECT_EQ(11, IMPErrno());
}

// Gamma, block average and Touzi through the request of their own, on a
// speckled scene of an edge, bright lines, a dark block and a point
// target, in a window away from the file's corner: a numpy second reading
// of the formulas, with the window's own first and last lines and columns
// repeated, gives every pixel. The reference also counts the Touzi
// branches taken so that each of them is known to be checked.
TEST(SarSpeckleFilter, GammaBlockAverageAndTouziAgreeWithNumpyToTheBorders) {
  int status = 0;
  CommandOutput("/usr/bin/python3 -c 'import numpy' 2>/dev/null", &status);
  if (status != 0) GTEST_SKIP() << "python3-numpy is not installed";
  const int w = 36, h = 28;
  // Kind and type are passed to the script as plain numbers, where type also picks the image: 0
  // amplitude, 1 intensity, 2 decibels. Kinds 9 and -1 both mean the block average. Touzi windows
  // are square with the width as side, so 11 x 9 runs as 11 x 11, and 3 x 3 runs as 5 x 5. An edge
  // threshold of 0 stands for 0.5.
  struct Case {
    int kind, type;
    float looks;
    int fx, fy;
    float contour, gradient, edge;
  } cases[] = {
      {SAR_GAMMA_MAP, SAR_INTENSITY, 4, 5, 3, 0, 0, 0},
      {SAR_GAMMA_MAP, SAR_AMPLITUDE, 1, 3, 5, 0, 0, 0},
      {SAR_GAMMA_MAP, SAR_DECIBELS, 2, 3, 3, 0, 0, 0},
      {9, SAR_DECIBELS, 3, 3, 5, 0, 0, 0},
      {-1, SAR_AMPLITUDE, 3, 5, 5, 0, 0, 0},
      {SAR_TOUZI, SAR_AMPLITUDE, 1, 5, 5, 0.5f, 0.2f, 0},
      {SAR_TOUZI, SAR_INTENSITY, 4, 7, 7, 0.5f, 0.2f, 0},
      {SAR_TOUZI, SAR_AMPLITUDE, 3, 11, 9, 0.6f, 0.1f, 0.7f},
      {SAR_TOUZI, SAR_DECIBELS, 1, 9, 9, 0.5f, 0.3f, 0.6f},
      {SAR_TOUZI, SAR_AMPLITUDE, 2, 3, 3, 0.5f, 0.2f, 0},
  };
  // The reference tests each Touzi window in a fixed order: point target, line, homogeneous area,
  // then edge or no edge, growing the square while the test for that branch holds. ACROSS holds
  // signed distances from a centre line in four directions, whose sign splits the square into
  // halves. Squares larger than the window are cut and averaged over the pixels left, unlike the
  // division by 49 that the test of the other entry expects.
  TempDir dir;
  WriteFile(dir.file("ref.py"), R"(import numpy as np, sys
d = sys.argv[1]
W, H = 36, 28
rng = np.random.default_rng(202)
yy, xx = np.mgrid[0:H, 0:W]
truth = np.full((H, W), 100.0)
truth[:, 25:] = 900.0
truth[:, 9] = 2500.0
truth[(yy - xx == 6) & (xx > 11)] = 1600.0
truth[3:9, 13:21] = 25.0
truth[21, 17] = 40000.0
amp = np.sqrt(truth * rng.gamma(3.0, 1 / 3.0, size=truth.shape))
images = [amp, amp * amp, 20 * np.log10(np.maximum(amp, 1.5))]
images = [i.astype(np.float32) for i in images]
for t, i in enumerate(images): i.tofile('%s/in%d.f32' % (d, t))

def across(k):
  dy, dx = np.mgrid[-(k // 2):k // 2 + 1, -(k // 2):k // 2 + 1]
  return [dy, dx, dx - dy, dx + dy]
ACROSS = {k: across(k) for k in range(3, 13, 2)}

def run(n, kind, t, L, fx, fy, contour, gradient, edge):
  touzi = kind == 7
  if touzi:
    if fx < 5 or fy < 5: fx, fy = max(fx, 5), max(fy, 5)
    fy = fx
  v = images[t].astype(np.float64)
  if touzi: v = v if t == 0 else (np.sqrt(v) if t == 1 else 10 ** (v / 20))
  else: v = v * v if t == 0 else (v if t == 1 else 10 ** (v / 10))
  a = np.pad(v, ((fy // 2, fy // 2), (fx // 2, fx // 2)), mode='edge')
  N = fx; C = N // 2
  Ca = 0.523 / np.sqrt(L); Cam = 0.523 * np.sqrt(1 + 2 / L); k0 = 5 if int(L) == 1 else 3
  if edge <= 0: edge = 0.5
  seen = dict(point=0, line=0, linegrown=0, homogeneous=0, noedge=0, noedgegrown=0, edge=0, edgegrown=0)
  def sub(win, k): return win[C - k // 2:C + k // 2 + 1, C - k // 2:C + k // 2 + 1]
  def meancv(x):
    m = x.mean()
    return m, (np.sqrt(max(0.0, (x * x).mean() - m * m)) / m if m != 0 else 0.0)
  def Wk(win, k): return meancv(sub(win, min(k, N)))
  def smallest(rs):
    b = min(range(4), key=lambda i: (rs[i], -i))
    return b, max(rs) - rs[b]
  def inv(r): return 1 / r if r > 1 else r
  def lam(win, k):
    s = sub(win, k); rs = []; means = []
    for i, q in enumerate(ACROSS[k]):
      line = s[q == 0].mean()
      ref = s[q != 0].mean() if i < 2 else s[(q != 0) & (np.abs(q) <= 2)].mean()
      rs.append(0.0 if ref == 0 else inv(line / ref)); means.append(line)
    b, con = smallest(rs)
    return rs[b], b, con, means[b]
  def P(win, k, i, u):
    s = sub(win, k); q = ACROSS[k][i]
    l1 = s[q == -1].sum() / k; l2 = s[q == 1].sum() / k
    return (u + (l1 if abs(l1 - u) <= abs(l2 - u) else l2)) / 2
  def E(win, k):
    s = sub(win, k); rs = []; halves = []
    for q in ACROSS[k]:
      m1 = s[q < 0].mean(); m2 = s[q > 0].mean()
      rs.append(0.0 if m2 == 0 else inv(m1 / m2)); halves.append((m1, m2))
    b, con = smallest(rs)
    return rs[b], b, con, halves[b][0], halves[b][1]
  def touzi_value(win):
    z = win[C, C]
    def mmse(m, c): q = Ca * Ca / (c * c); return (1 - q) * z + q * m
    m, c = Wk(win, 5)
    if c >= Cam:
      seen['point'] += 1; return mmse(m, c)
    r, di, con, u = lam(win, 5)
    if r > contour or c <= Ca - 0.04:
      last = None; k = k0
      while k <= N:
        mk, ck = Wk(win, k)
        if ck > Ca: break
        last = mk; k += 2
      if last is not None:
        seen['homogeneous'] += 1; return last
      e5 = E(win, 5)
      if e5[0] > edge:
        seen['noedge'] += 1
        m, c = Wk(win, k0 + 2); prev = e5[2]; k = k0 + 4
        while k <= N:
          e = E(win, k); mk, ck = Wk(win, k)
          if e[2] > prev or abs(ck - c) >= gradient: break
          m, c = mk, ck; prev = e[2]; k += 2; seen['noedgegrown'] += 1
      else:
        seen['edge'] += 1
        kept = e5; size = 5
        for k in (7, 9, 11):
          if k > N: break
          e = E(win, k)
          if e[2] < kept[2] or e[1] != e5[1]: break
          kept = e; size = k; seen['edgegrown'] += 1
        s = sub(win, size); q = ACROSS[size][kept[1]]
        strip = s[np.abs(q) <= 1].mean()
        side2 = abs(strip - kept[4]) < abs(strip - kept[3])
        m, c = meancv(s[q >= 0] if side2 else s[q <= 0])
      return mmse(m, c) if c > Ca else m
    seen['line'] += 1
    val = P(win, 5, di, u); kc = con
    for k in (7, 9, 11):
      if k > N: break
      r2, d2, con2, u2 = lam(win, k)
      if con2 < kc or d2 != di: break
      val = P(win, k, d2, u2); kc = con2; seen['linegrown'] += 1
    return val
  out = np.zeros((H, W))
  cnt = fx * fy
  for y in range(H):
    for x in range(W):
      win = a[y:y + fy, x:x + fx]; z = win[fy // 2, fx // 2]
      m = win.sum() / cnt; V = ((win * win).sum() - cnt * m * m) / (cnt - 1)
      if touzi: f = touzi_value(win)
      elif kind == 5:
        if m * m >= V * L: f = m
        elif V * L >= 2 * m * m: f = z
        else:
          al = (L + 1) * m * m / (V * L - m * m); b = al - L - 1
          D = max(0.0, b * b * m * m + 4 * al * L * z * m); f = (b * m + np.sqrt(D)) / (2 * al)
      else: f = m
      if touzi: f = f if t == 0 else (f * f if t == 1 else 10 * np.log10(f * f))
      else: f = (np.sqrt(f) if f >= 0 else 0.0) if t == 0 else (f if t == 1 else 10 * np.log10(f))
      out[y, x] = f
  out.astype(np.float32).tofile('%s/out%d.f32' % (d, n))
  with open('%s/seen%d.txt' % (d, n), 'w') as fp:
    fp.write(' '.join('%s=%d' % kv for kv in seen.items()))

for n, arg in enumerate(sys.argv[2:]):
  p = arg.split(',')
  run(n, int(p[0]), int(p[1]), float(p[2]), int(p[3]), int(p[4]), float(p[5]), float(p[6]), float(p[7]))
)");
  // The position of a case in this list becomes the number in the names of its out and seen files,
  // so the loop below can find them by k.
  std::string args;
  for (const Case& c : cases) {
    char one[128];
    // Nine significant digits carry a float through text without loss, so the script computes with
    // the same thresholds as the filter.
    std::snprintf(one, sizeof one, " %d,%d,%.9g,%d,%d,%.9g,%.9g,%.9g", c.kind, c.type, c.looks, c.fx, c.fy, c.contour,
                  c.gradient, c.edge);
    args += one;
  }
  CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("ref.py")) + " " + ShellWord(dir.path()) + args, &status);
  // A failed script stops the test here, before its files are read.
  ASSERT_EQ(0, status);

  // The window sits at (3, 2) of the input and is written at (2, 4).
  FilterFile file(w + 5, h + 6);
  // Counts are added up over the cases, since no single case has to reach each branch.
  std::map<std::string, int> branches;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(testing::Message() << "case " << k << " kind " << c.kind << " type " << c.type);
    // Inputs are shared by cases of the same type, while the expected output belongs to one case.
    const std::string in = ReadFile(dir.file("in" + std::to_string(c.type) + ".f32"));
    const std::string want = ReadFile(dir.file("out" + std::to_string(k) + ".f32"));
    const size_t n = static_cast<size_t>(w) * h;
    ASSERT_EQ(n * 4, in.size());
    ASSERT_EQ(n * 4, want.size());
    const float* image = reinterpret_cast<const float*>(in.data());
    // The surroundings are set to a million, far above the scene. A filter that read real
    // neighbours at the window's border, and did not repeat its own first and last lines and
    // columns, would miss the reference by a wide margin.
    file.Fill(kRealIn, 1e6f);
    file.Put(kRealIn, 3, 2, w, h, std::vector<float>(image, image + n));
    // The -1 marks pixels that nothing has written, which the two checks after the comparison rely
    // on.
    file.Fill(kRealOut, -1);
    SARSpeckleParms_t r{c.kind, file.fp(), file.fp(), file.fp(), kRealIn, kRealOut,  0,          w,     h, 3, 2, 2, 4,
                        c.fx,   c.fy,      c.type,    c.looks,   1.0f,    c.contour, c.gradient, c.edge};
    // Collects the size warning that the 3 x 3 Touzi case raises; its text is checked in another
    // test.
    Warnings quiet;
    ASSERT_EQ(1, SARSpeckleFilter(&r, nullptr, nullptr)) << IMPErrString();
    const std::vector<float> got = file.Get(kRealOut, 2, 4, w, h);
    const float* expected = reinterpret_cast<const float*>(want.data());
    for (size_t i = 0; i < n; ++i)
      ASSERT_NEAR(expected[i], got[i], 1e-4 * (1 + std::fabs(expected[i]))) << "at (" << i % w << "," << i / w << ")";
    // Nothing outside the output window was touched.
    EXPECT_EQ(-1.0f, file.Get(kRealOut, 1, 4, 1, 1)[0]);
    // The two probes are the pixels left of and above the first output pixel (2, 4), so they catch
    // a result that starts one column or line too early.
    EXPECT_EQ(-1.0f, file.Get(kRealOut, 2, 3, 1, 1)[0]);
    // The file holds items such as point=12, split at the equals sign. Cases other than Touzi add
    // zeros.
    std::istringstream seen(ReadFile(dir.file("seen" + std::to_string(k) + ".txt")));
    for (std::string item; seen >> item;)
      branches[item.substr(0, item.find('='))] += std::stoi(item.substr(item.find('=') + 1));
  }
  // The counts come from the reference and not from the filter. If a change of seed, scene or
  // cases left a branch unused, the pixel comparison would still pass, and only this check would
  // show the gap.
  for (const char* branch : {"point", "line", "linegrown", "homogeneous", "noedge", "noedgegrown", "edge", "edgegrown"})
    EXPECT_GT(branches[branch], 0) << branch;
}

}  // namespace sarfilters_test

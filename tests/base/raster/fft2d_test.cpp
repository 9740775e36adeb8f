// The two-dimensional Fourier transforms and the potential-field filters
// through native files: spectra and filtered grids against numpy, the
// round trip, the centred zero frequency, streaming through scratch
// images (kept when named, removed otherwise) and cancelling.
#include "base/raster/fft2d.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/raster/scratchimage.h"
#include "testsupport.h"

namespace fft2d_test {

namespace {

// The grid's values as numpy's array `a` (rows of `width`), the script
// run on it and what it printed as numbers; empty without numpy.
std::vector<double> Numpy(const TempDir& dir, const std::vector<float>& grid, int width, const std::string& script) {
  std::ostringstream values;
  // Nine significant digits bring any float back exactly, so numpy starts from the same values as
  // the transform.
  values.precision(9);
  for (float v : grid) values << v << "\n";
  WriteFile(dir.file("grid.txt"), values.str());
  // The script runs between two fixed parts: the first loads `a`, the last flattens and prints
  // `r`, so each script has to leave its result in `r`. Printing with repr keeps the full
  // precision of a double.
  WriteFile(dir.file("oracle.py"), "import numpy as np\na = np.loadtxt('grid.txt').reshape(-1, " +
                                       std::to_string(width) + ")\n" + script +
                                       "print(' '.join(repr(float(x)) for x in np.ravel(r)))\n");
  int status = 0;
  // The change of folder matters because the script opens grid.txt by its bare name. Error output
  // is dropped, so a missing numpy shows only in the exit status.
  const std::string out =
      CommandOutput("cd " + ShellWord(dir.path()) + " && /usr/bin/python3 oracle.py 2>/dev/null", &status);
  std::vector<double> numbers;
  if (status != 0) return numbers;
  std::istringstream in(out);
  // Reading stops at the first word that is not a number, which is why the callers check the count
  // as well as testing for an empty result.
  for (double x; in >> x;) numbers.push_back(x);
  return numbers;
}

// The 0 after the file asks for a read, where the tests pass 1 to write. Pixel (x + i, y + j)
// comes back at index j * w + i.
std::vector<float> Read(FILE* fp, int channel, int x, int y, int w, int h) {
  std::vector<float> v(static_cast<size_t>(w) * h);
  GDBRealChanIO(fp, 0, x, y, w, h, v.data(), w, h, 1, &channel);
  return v;
}

int Entries(const std::string& folder) {
  int n = 0;
  // A folder that cannot be opened counts as empty. Names that start with a dot are left out,
  // which drops "." and "..".
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

// For coordinates from zero up the result is 0 ... 199, so an 8-bit channel holds it exactly.
// Sample(1, 2) is (37 + 182 + 14) % 200 = 33.
float Sample(int x, int y) { return static_cast<float>((x * 37 + y * 91 + x * y * 7) % 200); }

}  // namespace

// Each case sends a window of channel 1 forward into channels 2 and 3, compares these with numpy,
// and then brings the window back from the same two channels.
TEST(FFT2D, SpectrumEqualsNumpyAndTheInverseGivesTheWindowBack) {
  TempDir dir;
  IDBRegister();
  // 1: 8-bit input and round trip; 2, 3: the spectrum; 4: 32-bit round trip.
  FILE* fp = IDBCreate(dir.file("f.zyq").c_str(), 8, 8, 1, 0, 0, 3, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> image(64);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) image[y * 8 + x] = Sample(x, y);
  const int one = 1, pair[2] = {2, 3}, four = 4;
  GDBRealChanIO(fp, 1, 0, 0, 8, 8, image.data(), 8, 8, 1, &one);
  // Windows are x, y, width, height: six columns and five lines from pixel (1, 2). The 8 x 8
  // spectrum is larger, so the rest of the transform's input is zero, as in the script's `p`.
  const int window[4] = {1, 2, 6, 5}, spectrum[4] = {0, 0, 8, 8};
  std::vector<float> win = Read(fp, 1, 1, 2, 6, 5);
  // The result is four planes of 64 values: real at 0, imaginary at 64, both unshifted, then
  // magnitude at 128 and phase at 192, both centred. Dividing by 8, the root of 64, is the forward
  // scaling expected of the transform.
  const std::vector<double> expected = Numpy(dir, win, 6,
                                             "p = np.zeros((8, 8)); p[:5, :6] = a\n"
                                             "f = np.fft.fft2(p) / 8; s = np.fft.fftshift(f)\n"
                                             "r = np.concatenate([f.real.ravel(), f.imag.ravel(),\n"
                                             "                    np.abs(s).ravel(), np.angle(s).ravel()])\n");
  if (expected.empty()) GTEST_SKIP() << "numpy under /usr/bin/python3 is not installed";
  ASSERT_EQ(expected.size(), 256u);
  double sum = 0;
  for (float v : win) sum += v;

  struct Case {
    int mode, shift;
  };
  // Mode 0 gives real and imaginary parts, mode 1 magnitude and phase. The mixed case {0, 1} is
  // checked against numpy's scaling only at its centre, and otherwise by the round trip.
  for (const Case c : {Case{0, 0}, Case{1, 1}, Case{0, 1}}) {
    ASSERT_EQ(FFT2DForward(c.mode, fp, &one, window, fp, pair, spectrum, c.shift, nullptr, nullptr), 1);
    const std::vector<float> first = Read(fp, 2, 0, 0, 8, 8), second = Read(fp, 3, 0, 0, 8, 8);
    if (c.shift == 1) EXPECT_NEAR(first[4 * 8 + 4], sum / 8, 1e-3) << "the zero frequency at the centre";
    if (c.mode == 0 && c.shift == 0)
      for (int k = 0; k < 64; ++k) {
        EXPECT_NEAR(first[k], expected[k], 1e-3) << k;
        EXPECT_NEAR(second[k], expected[64 + k], 1e-3) << k;
      }
    if (c.mode == 1)
      for (int k = 0; k < 64; ++k) {
        EXPECT_NEAR(first[k], expected[128 + k], 1e-3) << k;
        // The phase of a value near zero is mostly rounding noise, and close to pi a tiny error
        // can turn +pi into -pi, so both are left out.
        if (expected[128 + k] > 1e-2 && std::fabs(std::fabs(expected[192 + k]) - M_PI) > 1e-3)
          EXPECT_NEAR(second[k], expected[192 + k], 1e-4) << k;
      }
    // Back into the 8-bit channel (rounded) and into a real one.
    const int back[4] = {1, 2, 6, 5};
    for (int out : {one, four}) {
      // Clearing the target first means that the window can only come back from the inverse, not
      // from values already in the channel.
      GDBRealChanIO(fp, 1, 0, 0, 8, 8, std::vector<float>(64, 0).data(), 8, 8, 1, &out);
      ASSERT_EQ(FFT2DInverse(c.mode, fp, pair, spectrum, fp, &out, back, nullptr, c.shift, nullptr, nullptr), 1);
      const std::vector<float> restored = Read(fp, out, 1, 2, 6, 5);
      // The 8-bit result has to be exact, which needs rounding: a restored 32.9999 must become 33,
      // where cutting off would give 32.
      for (size_t k = 0; k < win.size(); ++k)
        EXPECT_NEAR(restored[k], win[k], out == one ? 1e-9 : 1e-3) << c.mode << c.shift << " " << k;
      // Channel 1 is also the source of the next forward transform, and the clearing above left
      // zeros around the window, so the whole image goes back.
      if (out == one) GDBRealChanIO(fp, 1, 0, 0, 8, 8, image.data(), 8, 8, 1, &one);
    }
  }
  // Sizes that are not powers of two, or smaller than the window, fail.
  const int odd[4] = {0, 0, 6, 8}, small[4] = {0, 0, 4, 8};
  // `odd` is 6 wide, not a power of two. `small` is 4 x 8, both powers of two, but narrower than
  // the six columns of the window.
  EXPECT_EQ(FFT2DForward(0, fp, &one, window, fp, pair, odd, 0, nullptr, nullptr), 0);
  EXPECT_EQ(FFT2DForward(0, fp, &one, window, fp, pair, small, 0, nullptr, nullptr), 0);
  EXPECT_EQ(FFT2DInverse(0, fp, pair, odd, fp, &four, odd, nullptr, 0, nullptr, nullptr), 0);
  IMPSetErrno(0);
  IDBClose(fp);
}

TEST(FFT2D, TransformsBeyondTheMemoryShareStreamThroughScratchImages) {
  TempDir dir, temp;
  // TEMP points to a folder of the test's own, so that counting its entries shows whether a
  // scratch image was left behind.
  ScopedEnv tempDir("TEMP", temp.path().c_str());
  IDBRegister();
  // The full transform has 512 * 512 = 262,144 complex values, more than three times what that
  // budget holds.
  const int side = 512;  // 1 MB of task memory holds about 78,000 complex values
  FILE* fp = IDBCreate(dir.file("large.zyq").c_str(), side, side, 1, 0, 0, 4, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> image(static_cast<size_t>(side) * side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) image[static_cast<size_t>(y) * side + x] = Sample(x, y);
  const int one = 1, inMemory[2] = {2, 3}, streamed[2] = {4, 5};
  GDBRealChanIO(fp, 1, 0, 0, side, side, image.data(), side, side, 1, &one);
  const int window[4] = {0, 0, 500, 480}, spectrum[4] = {0, 0, side, side};
  // This run, made before the budget is cut, is the reference for the streamed spectrum in
  // channels 4 and 5.
  ASSERT_EQ(FFT2DForward(1, fp, &one, window, fp, inMemory, spectrum, 1, nullptr, nullptr), 1);
  std::string named = dir.file("kept.zyq");
  std::vector<char> name(named.begin(), named.end());
  name.push_back('\0');
  // Within the budget no scratch image is made, even when one is named.
  const int back[4] = {0, 0, 500, 480};
  ASSERT_EQ(FFT2DInverse(1, fp, inMemory, spectrum, fp, &one, back, name.data(), 1, nullptr, nullptr), 1);
  EXPECT_FALSE(DKCheck(named.c_str()));
  {
    ScopedEnv small("ZYQ_RAM_HINT", "1");
    ASSERT_EQ(FFT2DForward(1, fp, &one, window, fp, streamed, spectrum, 1, nullptr, nullptr), 1);
    for (int c = 0; c < 2; ++c) {
      const std::vector<float> a = Read(fp, inMemory[c], 0, 0, side, side), b = Read(fp, streamed[c], 0, 0, side, side);
      // A step of 613 moves one line down and 101 columns on, so the samples spread over the whole
      // spectrum. The tolerance grows with the value because magnitudes differ widely across a
      // spectrum.
      for (size_t k = 0; k < a.size(); k += 613) ASSERT_NEAR(b[k], a[k], 1e-3 * (1 + std::fabs(a[k]))) << c << " " << k;
    }
    // Our own scratch image goes at the end, and when the run is stopped.
    GDBRealChanIO(fp, 1, 0, 0, side, side, std::vector<float>(image.size(), 0).data(), side, side, 1, &one);
    ASSERT_EQ(FFT2DInverse(1, fp, streamed, spectrum, fp, &one, back, nullptr, 1, nullptr, nullptr), 1);
    EXPECT_EQ(Entries(temp.path()), 0);
    const std::vector<float> restored = Read(fp, 1, 0, 0, side, side);
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 500; x += 5)
        ASSERT_EQ(restored[static_cast<size_t>(y) * side + x], image[static_cast<size_t>(y) * side + x])
            << x << " " << y;
    // Returning 0 stops a run. Waiting for a fraction of 0.6 lets the work get well under way
    // first, so there is something to clean up.
    auto stop = [](double fraction, const char*, void*) { return fraction < 0.6 ? 1 : 0; };
    EXPECT_EQ(FFT2DInverse(1, fp, streamed, spectrum, fp, &one, back, nullptr, 1, stop, nullptr), 0);
    FFTFilterParms_t none{};
    // This kind changes nothing, so the filter becomes a plain round trip that can be compared
    // with its own input.
    none.kind = 9;
    const int five = 5;
    EXPECT_EQ(FFTAndFilter(fp, &one, window, fp, &five, back, nullptr, &none, stop, nullptr), 0);
    EXPECT_EQ(Entries(temp.path()), 0);
    // A named one stays for the next run, which reuses it.
    ASSERT_EQ(FFT2DInverse(1, fp, streamed, spectrum, fp, &one, back, name.data(), 1, nullptr, nullptr), 1);
    ASSERT_TRUE(DKCheck(named.c_str()));
    // Channel 5 held the phase of the streamed spectrum, so this run has to come after the last
    // inverse that reads it. The comparison below is with channel 1 as that inverse left it, which
    // is the input used here.
    ASSERT_EQ(FFTAndFilter(fp, &one, window, fp, &five, back, name.data(), &none, nullptr, nullptr), 1);
    const std::vector<float> same = Read(fp, 5, 0, 0, 500, 480), original = Read(fp, 1, 0, 0, 500, 480);
    for (size_t k = 0; k < same.size(); k += 211) ASSERT_NEAR(same[k], original[k], 1e-2) << k;
  }
  IDBClose(fp);
}

TEST(FFTAndFilter, ContinuationDerivativeAndReductionToThePoleEqualNumpy) {
  TempDir dir;
  IDBRegister();
  const int w = 20, h = 12;  // transformed at 32 x 16
  FILE* fp = IDBCreate(dir.file("field.zyq").c_str(), w, h, 1, 0, 0, 2, "BAND");
  ASSERT_NE(fp, nullptr);
  std::vector<float> field(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      field[y * w + x] =
          static_cast<float>(100 + 80 * std::exp(-((x - 9) * (x - 9) + (y - 5) * (y - 5)) / 8.0) + 0.5 * x - 0.25 * y);
  const int two = 2, three = 3, one = 1;
  GDBRealChanIO(fp, 1, 0, 0, w, h, field.data(), w, h, 1, &two);
  // Frequencies are in cycles per map unit, with pixels of 30 x 40: column 31 of 32 becomes -1 /
  // 960. The zero frequency is set by hand, to 0 for the derivatives and to 1 for the reduction,
  // where rho = 0 would give no finite value. The five results follow each other in blocks of w *
  // h.
  const std::vector<double> expected = Numpy(dir, field, w,
                                             "p = np.zeros((16, 32)); p[:12, :20] = a\n"
                                             "u = np.arange(32); u = np.where(u < 16, u, u - 32) / (32 * 30.0)\n"
                                             "v = np.arange(16); v = np.where(v <= 8, v, v - 16) / (16 * 40.0)\n"
                                             "fx, fy = np.meshgrid(u, v); rho = np.hypot(fx, fy)\n"
                                             "F = np.fft.fft2(p)\n"
                                             "def run(m): return np.real(np.fft.ifft2(F * m))[:12, :20]\n"
                                             "d = -2 * np.pi * rho; d[0, 0] = 0\n"
                                             "d3 = d ** 3\n"
                                             "with np.errstate(all='ignore'):\n"
                                             "  t1 = 0.3 + 1j * (0.5 * fx + 0.6 * fy) / rho\n"
                                             "  t2 = 0.8 + 1j * (0.2 * fx - 0.4 * fy) / rho\n"
                                             "  rtp = 1 / (t1 * t2)\n"
                                             "rtp[0, 0] = 1\n"
                                             "r = np.concatenate([run(np.exp(-2 * np.pi * 25 * rho)).ravel(),\n"
                                             "  run(np.exp(2 * np.pi * 10 * rho)).ravel(), run(d).ravel(),\n"
                                             "  run(d3).ravel(), run(rtp).ravel()])\n");
  if (expected.empty()) GTEST_SKIP() << "numpy under /usr/bin/python3 is not installed";
  ASSERT_EQ(expected.size(), 5u * w * h);
  // The pixel sizes and directions repeat the script's numbers: components 0 and 1 go with fx and
  // fy, and component 2 is the constant term of t1 and t2.
  auto parms = [](int kind, int order, float height) {
    FFTFilterParms_t p{};
    p.kind = kind, p.pixelWidth = 30, p.pixelHeight = 40, p.order = order, p.height = height;
    p.field[0] = 0.5f, p.field[1] = 0.6f, p.field[2] = 0.3f;
    p.source[0] = 0.2f, p.source[1] = -0.4f, p.source[2] = 0.8f;
    return p;
  };
  struct Case {
    FFTFilterParms_t p;
    const char* what;
  };
  // The order has to match the script's concatenation, since case c is compared with block c. A
  // negative height continues downward.
  const Case cases[] = {{parms(0, 0, 25), "upward"},
                        {parms(0, 0, -10), "downward"},
                        {parms(2, 1, 0), "first derivative"},
                        {parms(2, 3, 0), "third derivative"},
                        {parms(1, 0, 0), "reduction to the pole"}};
  const int window[4] = {0, 0, w, h};
  for (size_t c = 0; c < 5; ++c) {
    ASSERT_EQ(FFTAndFilter(fp, &two, window, fp, &three, window, nullptr, &cases[c].p, nullptr, nullptr), 1);
    const std::vector<float> got = Read(fp, 3, 0, 0, w, h);
    double largest = 0;
    // The tolerance follows the scale of each operator: a largest value of 199 allows 0.02, while
    // the added 1 keeps it from vanishing for small derivatives.
    for (size_t k = 0; k < got.size(); ++k) largest = std::max(largest, std::fabs(expected[c * w * h + k]));
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_NEAR(got[k], expected[c * w * h + k], 1e-4 * (largest + 1)) << cases[c].what << " " << k;
    }
    // The derivatives keep their signs.
    if (cases[c].p.kind == 2) EXPECT_LT(*std::min_element(got.begin(), got.end()), 0) << cases[c].what;
  }

  // h = 0 and order 0 give the image back; integers are rounded; a 3 x 3
  // window is transformed at 4 x 4.
  const std::vector<float> small = {1, 2, 3, 4, 250, 6, 7, 8, 9};
  const int window3[4] = {0, 0, 3, 3};
  // The call takes a pointer it may write through and `small` is const, so a temporary copy is
  // passed, which lives until the call returns.
  GDBRealChanIO(fp, 1, 0, 0, 3, 3, std::vector<float>(small).data(), 3, 3, 1, &two);
  // Height 0 makes the factor exp(0) = 1 and order 0 makes it a power of zero, again 1; kind 7
  // leaves the spectrum alone. The output channel is 8-bit, so rounding allows an exact
  // comparison.
  for (const FFTFilterParms_t& p : {parms(0, 0, 0), parms(2, 0, 0), parms(7, 0, 0)}) {
    ASSERT_EQ(FFTAndFilter(fp, &two, window3, fp, &one, window3, nullptr, &p, nullptr, nullptr), 1);
    EXPECT_EQ(Read(fp, 1, 0, 0, 3, 3), small) << p.kind;
  }
  std::vector<double> fractions;
  auto record = [](double fraction, const char*, void* data) {
    static_cast<std::vector<double>*>(data)->push_back(fraction);
    return 1;
  };
  const FFTFilterParms_t up = parms(0, 0, 1);
  ASSERT_EQ(FFTAndFilter(fp, &two, window3, fp, &one, window3, nullptr, &up, record, &fractions), 1);
  // -1, 3 rows, 4 columns, 3 rows of the 4 x 4 transform, 1.
  ASSERT_EQ(fractions.size(), 12u);
  // Entry 0 is -1, entries 1 ... 3 are the first rows, 4 ... 7 the columns and 8 ... 10 the last
  // rows. The columns cover 0.25 to 0.75 in four steps, so entry 7 is 0.625, and entry 10 is
  // 0.875.
  EXPECT_DOUBLE_EQ(fractions[4], 0.25);
  EXPECT_DOUBLE_EQ(fractions[7], 0.25 + 3 * 0.5 / 4);
  EXPECT_DOUBLE_EQ(fractions[10], 0.75 + 2 * 0.25 / 4);
  // Operators without a finite value somewhere (an integrating order at
  // the zero frequency, a horizontal field across the wave) leave finite
  // values.
  FFTFilterParms_t integrate = parms(2, -1, 0), equator = parms(1, 0, 0);
  // With both directions along x, t1 and t2 reduce to i * fx / rho, which is zero wherever fx is
  // 0, so the reduction's 1 / (t1 * t2) has no finite value along that whole column.
  equator.field[0] = equator.source[0] = 1;
  equator.field[1] = equator.field[2] = equator.source[1] = equator.source[2] = 0;
  for (const FFTFilterParms_t& p : {integrate, equator}) {
    ASSERT_EQ(FFTAndFilter(fp, &two, window, fp, &three, window, nullptr, &p, nullptr, nullptr), 1);
    for (float v : Read(fp, 3, 0, 0, w, h)) ASSERT_TRUE(std::isfinite(v)) << p.kind;
  }
  // A filter needs the pixel sizes.
  FFTFilterParms_t flat = parms(0, 0, 5);
  flat.pixelWidth = 0;
  EXPECT_EQ(FFTAndFilter(fp, &two, window3, fp, &one, window3, nullptr, &flat, nullptr, nullptr), 0);
  IMPSetErrno(0);
  IDBClose(fp);
}

TEST(FFTDiskBuffer, ReusesAFittingFileAndRemakesOneThatIsTooSmall) {
  TempDir dir, temp;
  ScopedEnv tempDir("TEMP", temp.path().c_str());
  IDBRegister();
  std::string path = dir.file("scratch.zyq");
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // A 4 x 4 file already has the name but cannot hold the 16 x 8 asked for next, so it has to be
  // made anew.
  FILE* small = IDBCreate(path.c_str(), 4, 4, 0, 0, 0, 2, "PIXEL");
  ASSERT_NE(small, nullptr);
  IDBClose(small);
  FILE* fp = FFTDiskBuffer(name.data(), name.size(), 16, 8, 2);
  ASSERT_NE(fp, nullptr);
  int w = 0, h = 0, n = 0;
  IDBSizeInfo(fp, &w, &h, &n);
  // The three sizes are packed into one number, here 1682, to compare them at once.
  EXPECT_EQ(w * 100 + h * 10 + n, 16 * 100 + 8 * 10 + 2);
  const int two = 2;
  float marker = 42;
  // The marker tells a reused file from a new one: the next request, 8 x 8, fits inside 16 x 8, so
  // pixel (3, 3) of channel 2 must survive.
  GDBRealChanIO(fp, 1, 3, 3, 1, 1, &marker, 1, 1, 1, &two);
  IDBClose(fp);
  fp = FFTDiskBuffer(name.data(), name.size(), 8, 8, 2);
  ASSERT_NE(fp, nullptr);
  // Reset, so that the 42 below can only come from the file.
  marker = 0;
  GDBRealChanIO(fp, 0, 3, 3, 1, 1, &marker, 1, 1, 1, &two);
  EXPECT_EQ(marker, 42) << "the fitting file is reused as it is";
  IDBClose(fp);

  // An empty name gets a new file of its own in the temporary folder; a
  // buffer too short for its name is refused.
  std::vector<char> empty(4096, '\0');
  fp = FFTDiskBuffer(empty.data(), empty.size(), 4, 4, 2);
  ASSERT_NE(fp, nullptr);
  IDBClose(fp);
  const std::string made(empty.data());
  // Searching backwards from position 0 tests for a prefix. The slash keeps out a folder whose
  // name merely begins the same way.
  EXPECT_EQ(made.rfind(temp.path() + "/", 0), 0u) << made;
  EXPECT_TRUE(DKCheck(made.c_str()));
  std::remove(made.c_str());
  // The new file sits in a folder of its own, and it is left to the caller to remove both. rmdir
  // takes only an empty folder, so the file goes first.
  rmdir(made.substr(0, made.find_last_of('/')).c_str());
  char tiny[8] = "";
  // Eight bytes cannot hold the path of a file in the temporary folder. The empty folder checked
  // next also shows that the refused call left nothing there.
  EXPECT_EQ(IMPTrap([&] { FFTDiskBuffer(tiny, sizeof tiny, 4, 4, 2); }), 0);
  EXPECT_EQ(Entries(temp.path()), 0);
  IMPSetErrno(0);
}

}  // namespace fft2d_test

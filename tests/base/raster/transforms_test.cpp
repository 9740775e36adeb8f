// Walsh, cosine and Fourier transforms: the small helpers, the kernels
// against numpy and scipy, sizes that are not powers of two, and the 2-D
// drivers through files (round trips, the centred zero coefficient, a
// cancel).
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/raster/transforms.h"
#include "testsupport.h"

namespace transforms_test {

namespace {

// A linear congruential generator in wrapping unsigned arithmetic, so a seed gives the same
// numbers on each run and a failure can be repeated.
std::vector<double> RandomValues(size_t n, unsigned seed) {
  std::vector<double> v(n);
  unsigned s = seed;
  for (double& x : v) {
    s = s * 1103515245u + 12345u;
    // Sixteen bits above the lowest eight become a value from -100 to 100: 0 gives -100 and 65535
    // gives 100.
    x = ((s >> 8) & 0xffff) / 65535.0 * 200 - 100;
  }
  return v;
}

// What the script prints, as numbers; empty when numpy or scipy is absent.
std::vector<double> Oracle(const std::string& script) {
  TempDir dir;
  WriteFile(dir.file("oracle.py"), script);
  int status = 0;
  const std::string out =
      CommandOutput("/usr/bin/python3 " + ShellWord(dir.file("oracle.py")) + " 2>/dev/null", &status);
  std::vector<double> v;
  // The script's error output is discarded, so a failure shows only in the exit status; the empty
  // vector is what makes the caller skip.
  if (status != 0) return v;
  std::istringstream in(out);
  // Reading stops at the first word that is not a number, which is why the caller also checks how
  // many values came back.
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Seventeen significant digits bring a double back exactly, so Python works on the same input as
// the kernels. Python accepts the comma after the last element.
std::string List(const std::vector<double>& v) {
  std::ostringstream s;
  s.precision(17);
  s << "[";
  for (double x : v) s << x << ",";
  s << "]";
  return s.str();
}

}  // namespace

TEST(Transforms, PowersOfTwo) {
  struct Case {
    int a, next;
  };
  for (const Case c : {Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{1000, 1024}}) EXPECT_EQ(NextPowerOfTwo(c.a), c.next);
  EXPECT_EQ(PowerN(2, -3), 0.125);
  EXPECT_EQ(PowerN(7.5, 0), 1);
  EXPECT_EQ(PowerN(-3, 5), -243);

  // Twelve complex numbers as 24 doubles. Neither 12 nor the 6 given to Walsh1D is a power of two,
  // so both kernels have to refuse.
  std::vector<double> v(24, 1.0), sine(12), cosine(12);
  TrigTables(12, sine.data(), cosine.data());
  EXPECT_EQ(IMPTrap([&] { FFT1D(12, v.data(), 1, sine.data(), cosine.data()); }), 0);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_EQ(IMPTrap([&] { Walsh1D(6, v.data(), 0); }), 0);
  // Compared after both calls: a refused kernel must leave its array untouched.
  EXPECT_EQ(v, std::vector<double>(24, 1.0));
}

TEST(Transforms, KernelsAgreeWithNumpyAndScipy) {
  const int m = 1024;
  const std::vector<double> re = RandomValues(m, 1), im = RandomValues(m, 2), walsh = RandomValues(16, 3),
                            cosine = RandomValues(32, 4);
  // The printed blocks are, in order, the forward transform's real and imaginary parts, the
  // inverse's real and imaginary parts (m values each), 16 Walsh values and 32 cosine values. They
  // start at 0, 1024, 2048, 3072, 4096 and 4112. numpy divides its inverse by the length, and the
  // script multiplies that back because FFT1D does not scale.
  const std::vector<double> expected = Oracle(
      "import numpy as np, scipy.fft, scipy.linalg\n"
      "z = np.array(" +
      List(re) + ") + 1j * np.array(" + List(im) +
      ")\n"
      "f = np.fft.fft(z); g = np.fft.ifft(z) * len(z)\n"
      "w = scipy.linalg.hadamard(16) @ np.array(" +
      List(walsh) +
      ")\n"
      "d = scipy.fft.dct(np.array(" +
      List(cosine) +
      "), type=2)\n"
      "print(' '.join(repr(float(x)) for x in np.concatenate([f.real, f.imag, g.real, g.imag, w, d])))\n");
  if (expected.empty()) GTEST_SKIP() << "numpy or scipy under /usr/bin/python3 is not installed";
  ASSERT_EQ(expected.size(), 4u * m + 16 + 32);
  std::vector<double> sine(m), cosineTable(m);
  TrigTables(m, sine.data(), cosineTable.data());
  for (int direction : {1, 0}) {
    std::vector<double> z(2 * m);
    // FFT1D works in place on interleaved pairs, the real part at 2 * i and the imaginary part at
    // 2 * i + 1.
    for (int i = 0; i < m; ++i) z[2 * i] = re[i], z[2 * i + 1] = im[i];
    FFT1D(m, z.data(), direction, sine.data(), cosineTable.data());
    // Direction 1 is compared with numpy's forward transform at 0, direction 0 with its unscaled
    // inverse at 2048.
    const size_t base = direction > 0 ? 0 : 2 * m;
    for (int i = 0; i < m; ++i) {
      ASSERT_NEAR(z[2 * i], expected[base + i], 1e-9) << direction << " " << i;
      ASSERT_NEAR(z[2 * i + 1], expected[base + m + i], 1e-9) << direction << " " << i;
    }
  }
  std::vector<double> w = walsh;
  Walsh1D(16, w.data(), 0);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(w[i], expected[4 * m + i], 1e-9);

  const int n = 32;
  // For n cosine terms the sine and cosine tables are built for 2 * n. The work array has 4 * n
  // elements, with the input in the first n and zeros behind it.
  std::vector<double> s2(2 * n), c2(2 * n), scale(n), work(4 * n);
  TrigTables(2 * n, s2.data(), c2.data());
  CosScaleTable(n, scale.data());
  std::copy(cosine.begin(), cosine.end(), work.begin());
  Cosine1DFwd(n, work.data(), s2.data(), c2.data(), scale.data());
  // scipy's unnormalised type II is twice ours, its first term 2 / 0.70710678 times.
  const double* d = &expected[4 * m + 16];
  // The constant has to stay at eight digits. The exact root of one half would move the expected
  // value by about 1.2e-9 times d[0] / 2, which exceeds the tolerance once that factor passes 1.
  EXPECT_NEAR(work[0], d[0] / 2 * 0.70710678, 1e-9);
  for (int k = 1; k < n; ++k) EXPECT_NEAR(work[k], d[k] / 2, 1e-9) << k;
  Cosine1DInv(n, work.data(), s2.data(), c2.data(), scale.data());
  // Forward and inverse together multiply the input by n / 2, here 16, hence the scaled comparison
  // and the wider tolerance.
  for (int k = 0; k < n; ++k) EXPECT_NEAR(work[k], cosine[k] * n / 2, 1e-6) << k;
}

TEST(Transform2D, RoundTripsCentringAndRefusals) {
  TempDir dir;
  IDBRegister();
  FILE* image = IDBCreate(dir.file("image.zyq").c_str(), 8, 8, 2, 0, 0, 2, "BAND");
  ASSERT_NE(image, nullptr);
  // 1, 2: 8-bit channels; 3, 4: reals. A 4 x 4 window of integers at (2, 1).
  std::vector<uint8_t> bytes(64);
  for (int i = 0; i < 64; ++i) bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 200);
  const int one = 1;
  GDBByteChanIO(image, 1, 0, 0, 8, 8, bytes.data(), 8, 8, 1, &one);
  const int window[4] = {2, 1, 4, 4}, spectrum[4] = {0, 0, 4, 4};
  double sum = 0;
  for (int y = 1; y < 5; ++y)
    for (int x = 2; x < 6; ++x) sum += bytes[y * 8 + x];
  for (int type : {1, 3, static_cast<int>(TRANSFORM_COSINE)})
    for (int centre : {0, 1}) {
      // The spectrum goes to a real channel because coefficients can be negative, fractional or
      // above 255.
      ASSERT_EQ(Transform2DForward(type, image, &one, window, image, 3, spectrum, centre, nullptr, nullptr), 1);
      if (type != TRANSFORM_COSINE) {
        std::vector<float> coefficients(16);
        const int three = 3;
        GDBRealChanIO(image, 0, 0, 0, 4, 4, coefficients.data(), 4, 4, 1, &three);
        EXPECT_FLOAT_EQ(coefficients[centre ? 2 * 4 + 2 : 0], static_cast<float>(sum / 4)) << type;
      }
      const int back[4] = {2, 1, 4, 4};
      // The inverse needs the same type and centre flag as the forward call. Its output is an
      // 8-bit channel, so the bytes must come back exactly.
      ASSERT_EQ(Transform2DInverse(type, image, 3, spectrum, image, 2, back, nullptr, centre, nullptr, nullptr), 1);
      std::vector<uint8_t> result(64);
      const int two = 2;
      GDBByteChanIO(image, 0, 0, 0, 8, 8, result.data(), 8, 8, 1, &two);
      for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x) EXPECT_EQ(result[y * 8 + x], bytes[y * 8 + x]) << type << " " << centre;
    }

  // A transform size that is not a power of two is refused.
  const int wide[4] = {0, 0, 6, 4};
  EXPECT_EQ(Transform2DForward(1, image, &one, wide, image, 4, wide, 0, nullptr, nullptr), 0);
  EXPECT_EQ(IMPErrno(), 11);
  // A cancel on the first row report.
  auto stop = [](double fraction, const char*, void*) { return fraction >= 0 ? 0 : 1; };
  EXPECT_EQ(Transform2DForward(1, image, &one, window, image, 4, spectrum, 0, stop, nullptr), 0);
  IDBClose(image);
}

TEST(Transform2D, ArraysLargerThanTheMemoryShareGoThroughFiles) {
  TempDir dir;
  IDBRegister();
  const int side = 512;  // 1 MB of task memory holds about 157,000 reals
  FILE* image = IDBCreate(dir.file("large.zyq").c_str(), side, side, 2, 0, 0, 2, "BAND");
  ASSERT_NE(image, nullptr);
  std::vector<uint8_t> bytes(static_cast<size_t>(side) * side);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 7919 + i / side * 31) % 251);
  const int one = 1, three = 3, four = 4;
  GDBByteChanIO(image, 1, 0, 0, side, side, bytes.data(), side, side, 1, &one);
  // The window is smaller than the spectrum in both directions, so this also covers input that
  // does not fill the transform. The 512 x 512 spectrum has 262,144 reals, more than the small
  // memory share holds.
  const int window[4] = {0, 0, 500, 480}, spectrum[4] = {0, 0, side, side};
  for (int type : {3, static_cast<int>(TRANSFORM_COSINE)}) {
    ASSERT_EQ(Transform2DForward(type, image, &one, window, image, 3, spectrum, 1, nullptr, nullptr), 1);
    {
      ScopedEnv small("ZYQ_RAM_HINT", "1");
      // Confirms that the setting took effect; otherwise the second run could work in memory like
      // the first and the comparison would prove nothing.
      ASSERT_EQ(IMPGetMemory(nullptr), 1048576);
      ASSERT_EQ(Transform2DForward(type, image, &one, window, image, 4, spectrum, 1, nullptr, nullptr), 1);
    }
    std::vector<float> inMemory(bytes.size()), blocked(bytes.size());
    GDBRealChanIO(image, 0, 0, 0, side, side, inMemory.data(), side, side, 1, &three);
    GDBRealChanIO(image, 0, 0, 0, side, side, blocked.data(), side, side, 1, &four);
    // A step of 997 shares no factor with the width of 512, so the samples drift across the
    // columns instead of staying in a few of them.
    for (size_t i = 0; i < bytes.size(); i += 997) ASSERT_NEAR(blocked[i], inMemory[i], 1e-3) << type << " " << i;

    ScopedEnv small("ZYQ_RAM_HINT", "1");
    const int back[4] = {0, 0, 500, 480};
    ASSERT_EQ(Transform2DInverse(type, image, 4, spectrum, image, 2, back, nullptr, 1, nullptr, nullptr), 1);
    std::vector<uint8_t> result(bytes.size());
    const int two = 2;
    GDBByteChanIO(image, 0, 0, 0, side, side, result.data(), side, side, 1, &two);
    for (int y = 0; y < 480; y += 7)
      for (int x = 0; x < 500; x += 5)
        ASSERT_EQ(result[static_cast<size_t>(y) * side + x], bytes[static_cast<size_t>(y) * side + x]) << x << " " << y;
  }
  IDBClose(image);
}

}  // namespace transforms_test

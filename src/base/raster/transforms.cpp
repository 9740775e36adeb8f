// The radix-2 Fourier, Walsh and cosine kernels and the row-then-column
// drivers over channel windows.
#include "base/raster/transforms.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/raster/scratchimage.h"

namespace {

// Applies a 1-D transform to the rows and then to the columns of a channel window.
// Transform2DForward and Transform2DInverse read rows, pass them through a Kernel, park the
// results in a TransformStore and fetch them back as blocks of columns for a second Kernel. The
// 1-D routines do not normalise: the forward driver divides by the factor belonging to the width
// and the inverse by the one belonging to the height, so the two runs together restore the values.
// Lengths must be powers of two, which the drivers check before they size the store.
const double kHalfRoot = 0.70710678;

// n & (n - 1) clears the lowest set bit, so a power of two leaves 0: 8 & 7 is 0, but 6 & 5 is 4.
bool PowerOfTwo(int n) { return n >= 1 && (n & (n - 1)) == 0; }

void RequirePowerOfTwo(const char* name, int n) {
  if (!PowerOfTwo(n)) IMPErrInt(11, IMP_ERROR, name, n, -1);
}

// Swaps elements of `width` doubles into bit-reversed order.
void BitReverse(int n, double* v, int width) {
  // j counts in bit-reversed order, with the carry moving down from the top bit: for n = 8 it
  // takes the values 4, 2, 6, 1, 5, 3, 7. Swapping only when i < j handles each pair once;
  // otherwise the second visit would undo the first.
  for (int i = 1, j = 0; i < n; ++i) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j)
      for (int k = 0; k < width; ++k) std::swap(v[i * width + k], v[j * width + k]);
  }
}

// Tables and work vectors of one length and kind, made once per driver.
struct Kernel {
  int type, n;
  std::vector<double> sine, cosine, scale, work;
  Kernel(int type, int n) : type(type), n(n) {
    if (type == TRANSFORM_COSINE) {
      // The cosine transform of n values runs through a complex FFT of length 2n, hence tables of
      // 2n entries and 4n doubles of work space.
      sine.resize(2 * n), cosine.resize(2 * n), scale.resize(n), work.resize(4 * n);
      TrigTables(2 * n, sine.data(), cosine.data());
      CosScaleTable(n, scale.data());
    } else {
      work.resize(n);
    }
  }
  // Transforms the n values in place.
  void Apply(double* values, bool inverse) {
    if (type == TRANSFORM_COSINE) {
      std::fill(work.begin(), work.end(), 0.0);
      // The cosine routines need 4n doubles, more than the caller's vector has to offer, so the
      // values go through the work vector.
      std::copy(values, values + n, work.begin());
      (inverse ? Cosine1DInv : Cosine1DFwd)(n, work.data(), sine.data(), cosine.data(), scale.data());
      std::copy(work.begin(), work.begin() + n, values);
    } else {
      // The direction plays no part here: applied twice, either Walsh variant returns the input
      // multiplied by n.
      Walsh1D(n, values, type == TRANSFORM_WALSH_PERMUTED);
    }
  }
  // What forward then inverse multiplies a vector by.
  double Gain() const { return type == TRANSFORM_COSINE ? n / 2.0 : n; }
};

// With centre 1, index 0 moves to the middle: for size 8, 0 becomes 4 and 5 becomes 1. For even
// sizes the mapping is its own inverse, so the forward driver uses it to place values and the
// inverse driver to fetch them.
int Shifted(int j, int size, int centre) { return centre == 1 ? (j + size / 2) % size : j; }

// The W x H array between the row and the column passes: in memory when
// it fits the share of memory a task may take, else in a channel window
// of 32-bit reals (the output itself, or a scratch file), columns moved in
// blocks of as many as that share holds.
class TransformStore {
 public:
  TransformStore(int width, int height) : width_(width), height_(height) {
    const int64_t room = static_cast<int64_t>(0.6 * static_cast<double>(IMPGetMemory(nullptr))) / 4;
    fits_ = static_cast<int64_t>(width) * height <= room;
    if (fits_) memory_.assign(static_cast<size_t>(width) * height, 0.0);
    // At least one column per block, so that the drivers' column loops advance however little room
    // there is. A room of 1000 values and height 256 gives 3 columns.
    blockColumns_ = fits_ ? width : static_cast<int>(std::clamp<int64_t>(room / height, 1, width));
  }
  bool Fits() const { return fits_; }
  // Where the rows go when they do not fit: a channel window's corner.
  void UseChannel(FILE* fp, int channel, int x, int y) { fp_ = fp, channel_ = channel, x_ = x, y_ = y; }
  int BlockColumns() const { return blockColumns_; }
  void PutRow(int i, const double* row) {
    if (fits_) {
      std::copy(row, row + width_, memory_.begin() + static_cast<ptrdiff_t>(i) * width_);
      return;
    }
    // Rows kept in a channel are narrowed to 32-bit reals, so results can differ slightly from
    // those of the in-memory path, which keeps doubles.
    std::vector<float> line(row, row + width_);
    GDBRealChanIO(fp_, 1, x_, y_ + i, width_, 1, line.data(), width_, 1, 1, &channel_);
  }
  // Columns j0 .. j0 + count - 1 into block[i * count + c].
  void GetColumns(int j0, int count, std::vector<double>& block) {
    block.resize(static_cast<size_t>(count) * height_);
    if (fits_) {
      for (int i = 0; i < height_; ++i)
        for (int c = 0; c < count; ++c)
          block[static_cast<size_t>(i) * count + c] = memory_[static_cast<size_t>(i) * width_ + j0 + c];
      return;
    }
    std::vector<float> v(block.size());
    GDBRealChanIO(fp_, 0, x_ + j0, y_, count, height_, v.data(), count, height_, 1, &channel_);
    std::copy(v.begin(), v.end(), block.begin());
  }

 private:
  int width_, height_;
  bool fits_ = true;
  int blockColumns_ = 1;
  std::vector<double> memory_;
  FILE* fp_ = nullptr;
  int channel_ = 1, x_ = 0, y_ = 0;
};

}  // namespace

// One full turn in m steps; FFT1D needs tables made for the same m as its own length.
void TrigTables(int m, double* sine, double* cosine) {
  for (int i = 0; i < m; ++i) {
    const double a = 2 * M_PI * i / m;
    sine[i] = std::sin(a);
    cosine[i] = std::cos(a);
  }
}

// In-place transform of m complex numbers stored as real and imaginary parts in turn, without
// scaling. A positive direction uses the negative exponent. Length 1 leaves the values unchanged.
void FFT1D(int m, double* v, int direction, const double* sine, const double* cosine) {
  RequirePowerOfTwo("m", m);
  BitReverse(m, v, 2);
  const double sigma = direction > 0 ? -1.0 : 1.0;
  for (int d = 2; d <= m; d *= 2) {
    // step turns a stage's angle index into an index of the full table: for m = 8 and d = 4, k = 1
    // reads entry 2, a quarter turn.
    const int half = d / 2, step = m / d;
    for (int start = 0; start < m; start += d)
      for (int k = 0; k < half; ++k) {
        double* upper = v + 2 * (start + k);
        double* lower = v + 2 * (start + k + half);
        const double c = cosine[k * step], s = sine[k * step];
        // t and u are the real and imaginary parts of the lower element times its rotation; both
        // are needed before the lower element is overwritten.
        const double t = lower[0] * c - sigma * s * lower[1];
        const double u = sigma * s * lower[0] + c * lower[1];
        // The lower element is set first because it needs the upper one's old value.
        lower[0] = upper[0] - t;
        lower[1] = upper[1] - u;
        upper[0] += t;
        upper[1] += u;
      }
  }
}

// Uses sums and differences only. For n = 2, (3, 1) becomes (4, 2), and a second pass gives (6,
// 2), twice the input.
void Walsh1D(int n, double* v, int permute) {
  RequirePowerOfTwo("n", n);
  if (permute == 1) BitReverse(n, v, 1);
  for (int b = 2; b <= n; b *= 2)
    for (int start = 0; start < n; start += b)
      for (int k = 0; k < b / 2; ++k) {
        const double p = v[start + k], q = v[start + k + b / 2];
        v[start + k] = p + q;
        v[start + k + b / 2] = p - q;
      }
}

void CosScaleTable(int n, double* table) {
  // Entry i is cos(pi i / 2n); read backwards, entry n - k is sin(pi k / 2n), so one table serves
  // for both factors.
  for (int i = 0; i < n; ++i) table[i] = std::cos(M_PI * i / (2.0 * n));
}

void Cosine1DFwd(int n, double* work, const double* sine, const double* cosine, const double* scale) {
  RequirePowerOfTwo("n", n);
  // The inputs become the real parts of the first n elements.
  for (int i = n - 1; i >= 0; --i) {
    work[2 * i] = work[i];
    work[2 * i + 1] = 0;
  }
  std::fill(work + 2 * n, work + 4 * n, 0.0);
  FFT1D(2 * n, work, 1, sine, cosine);
  std::vector<double> out(n);
  out[0] = work[0] * kHalfRoot;
  // The real part of the FFT value turned by pi k / 2n, which equals the sum of x[j] cos(pi k (2j
  // + 1) / 2n). For the inputs (1, 1) the result is (1.414, 0).
  for (int k = 1; k < n; ++k) out[k] = work[2 * k] * scale[k] + work[2 * k + 1] * scale[n - k];
  std::copy(out.begin(), out.end(), work);
}

void Cosine1DInv(int n, double* work, const double* sine, const double* cosine, const double* scale) {
  RequirePowerOfTwo("n", n);
  // A copy is needed because writing element 2k would destroy coefficients still to be read.
  std::vector<double> in(work, work + n);
  work[0] = in[0] * kHalfRoot;
  work[1] = 0;
  for (int k = 1; k < n; ++k) {
    work[2 * k] = in[k] * scale[k];
    // The negative sine turns each coefficient by the half-sample angle, so the same FFT direction
    // as in the forward routine yields the cosine sum in the real parts. The input (1.414, 0)
    // returns (1, 1), which is n / 2 times the original.
    work[2 * k + 1] = -in[k] * scale[n - k];
  }
  std::fill(work + 2 * n, work + 4 * n, 0.0);
  FFT1D(2 * n, work, 1, sine, cosine);
  // Reading at 2j while writing at j is sound in ascending order, since the write never gets ahead
  // of the read.
  for (int j = 0; j < n; ++j) work[j] = work[2 * j];
}

int NextPowerOfTwo(int a) {
  // The smallest result is 2, even for a of 1 or less; 5 gives 8. Doubling stops at 2^30, the
  // largest power of two an int holds.
  int p = 2;
  while (p < a && p < (1 << 30)) p *= 2;
  return p;
}

double PowerN(double x, int k) {
  // Negating in unsigned arithmetic also works for the smallest int, whose positive counterpart
  // does not fit in an int.
  unsigned long long e =
      k < 0 ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(k)) : static_cast<unsigned long long>(k);
  double result = 1, base = x;
  // Squares the base once per bit of the exponent: k = 5, binary 101, multiplies x by x^4. k = 0
  // gives 1 for any x.
  for (; e; e >>= 1, base *= base)
    if (e & 1) result *= base;
  return k < 0 ? 1 / result : result;
}

int Transform2DForward(int type, FILE* input, const int* inputChannel, const int* inputWindow, FILE* output,
                       int outputChannel, const int* outputWindow, int centre, TransformProgressFunc progress,
                       void* data) {
  // Becomes 1 only at the very end, so a stop requested by the progress function, which just
  // leaves the lambda, is returned as 0.
  int result = 0;
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int w = inputWindow[2], h = inputWindow[3], W = outputWindow[2], H = outputWindow[3];
    RequirePowerOfTwo("outputWindow", W);
    RequirePowerOfTwo("outputWindow", H);
    if (w > W || h > H) IMPErrInt(11, IMP_ERROR, "inputWindow", w > W ? w : h, -1);
    tell(-1.0, nullptr);
    TransformStore store(W, H);
    // Rows that do not fit in memory wait in the output window itself.
    if (!store.Fits()) store.UseChannel(output, outputChannel, outputWindow[0], outputWindow[1]);
    Kernel rows(type, W), columns(type, H);
    std::vector<float> line(static_cast<size_t>(w));
    std::vector<double> v(static_cast<size_t>(std::max(W, H))), row(static_cast<size_t>(W));
    for (int i = 0; i < H; ++i) {
      std::fill(row.begin(), row.end(), 0.0);
      if (i < h) {
        if (!tell(i * 0.5 / h, "Performing 1D transform on 1 row of image")) return;
        GDBRealChanIO(input, 0, inputWindow[0], inputWindow[1] + i, w, 1, line.data(), w, 1, 1, inputChannel);
        std::fill(v.begin(), v.end(), 0.0);
        // An input narrower than the transform is extended with zeros on the right; the column
        // pass does the same below row h.
        std::copy(line.begin(), line.end(), v.begin());
        rows.Apply(v.data(), false);
        for (int j = 0; j < W; ++j) row[Shifted(j, W, centre)] = v[j];
      } else if (store.Fits()) {
        break;  // rows below the window stay zero
      }
      store.PutRow(i, row.data());
    }
    // Removes the row pass's factor; the column factor stays in the stored coefficients until the
    // inverse divides by it.
    const double divisor = type == TRANSFORM_COSINE ? W / 2.0 : W;
    std::vector<double> block;
    for (int j0 = 0; j0 < W; j0 += store.BlockColumns()) {
      const int count = std::min(store.BlockColumns(), W - j0);
      store.GetColumns(j0, count, block);
      std::vector<float> out(static_cast<size_t>(count) * H);
      for (int c = 0; c < count; ++c) {
        if (!tell((j0 + c) * 0.5 / W + 0.5, "Performing 1D transform on 1 col of image")) return;
        std::fill(v.begin(), v.end(), 0.0);
        for (int i = 0; i < h; ++i) v[i] = block[static_cast<size_t>(i) * count + c];
        columns.Apply(v.data(), false);
        for (int i = 0; i < H; ++i)
          out[static_cast<size_t>(Shifted(i, H, centre)) * count + c] = static_cast<float>(v[i] / divisor);
      }
      // When the output window is also the store, this overwrites just the columns fetched for
      // this block, so later blocks still find their row results.
      GDBRealChanIO(output, 1, outputWindow[0] + j0, outputWindow[1], count, H, out.data(), count, H, 1,
                    &outputChannel);
    }
    tell(1.0, nullptr);
    result = 1;
  });
  return trapped ? result : 0;
}

int Transform2DInverse(int type, FILE* input, int inputChannel, const int* inputWindow, FILE* output, int outputChannel,
                       const int* outputWindow, char*, int centre, TransformProgressFunc progress, void* data) {
  int result = 0;
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int W = inputWindow[2], H = inputWindow[3];
    // A smaller output window receives the top-left part of the result; in a larger one the area
    // beyond W x H is not written.
    const int ow = std::min(outputWindow[2], W), oh = std::min(outputWindow[3], H);
    RequirePowerOfTwo("inputWindow", W);
    RequirePowerOfTwo("inputWindow", H);
    tell(-1.0, nullptr);
    TransformStore store(W, H);
    // Declared outside the branch so that the scratch image lives until the column pass has read
    // it. The output cannot take its place, as its window may be smaller than W x H.
    std::unique_ptr<ScratchImage> scratch;
    if (!store.Fits()) {
      scratch = std::make_unique<ScratchImage>(W, H, 1, GDB_CHAN_32R);
      store.UseChannel(scratch->fp(), 1, 0, 0);
    }
    Kernel rows(type, W), columns(type, H);
    std::vector<float> line(static_cast<size_t>(W));
    std::vector<double> v(static_cast<size_t>(std::max(W, H)));
    for (int i = 0; i < H; ++i) {
      if (!tell(i * 0.5 / H, "Performing 1D transform on 1 row of image")) return;
      GDBRealChanIO(input, 0, inputWindow[0], inputWindow[1] + i, W, 1, line.data(), W, 1, 1, &inputChannel);
      for (int j = 0; j < W; ++j) v[j] = line[Shifted(j, W, centre)];
      rows.Apply(v.data(), true);
      store.PutRow(i, v.data());
    }
    const double divisor = type == TRANSFORM_COSINE ? H / 2.0 : H;
    // Channels other than 32-bit real get 0.5 added, so that cutting off the fraction rounds to
    // nearest: 6.7 becomes 7.2 and then 7.
    const double rounding = GDBChanType(output, outputChannel) == GDB_CHAN_32R ? 0.0 : 0.5;
    std::vector<double> block;
    // Columns beyond the output width are skipped, but the row pass had to use the full W
    // coefficients for each value kept.
    for (int j0 = 0; j0 < ow; j0 += store.BlockColumns()) {
      const int count = std::min(store.BlockColumns(), ow - j0);
      store.GetColumns(j0, count, block);
      std::vector<float> out(static_cast<size_t>(count) * oh);
      for (int c = 0; c < count; ++c) {
        if (!tell((j0 + c) * 0.5 / outputWindow[2] + 0.5, "Performing 1D transform on 1 col of image")) return;
        // The column needs its full H coefficients, although only the first oh results are
        // written.
        for (int i = 0; i < H; ++i) v[i] = block[static_cast<size_t>(Shifted(i, H, centre)) * count + c];
        columns.Apply(v.data(), true);
        for (int i = 0; i < oh; ++i)
          out[static_cast<size_t>(i) * count + c] = static_cast<float>(v[i] / divisor + rounding);
      }
      GDBRealChanIO(output, 1, outputWindow[0] + j0, outputWindow[1], count, oh, out.data(), count, oh, 1,
                    &outputChannel);
    }
    tell(1.0, nullptr);
    result = 1;
  });
  return trapped ? result : 0;
}

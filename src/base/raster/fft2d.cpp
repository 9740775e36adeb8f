// The row-then-column Fourier drivers over channel windows, with the
// spectrum held in memory or streamed in blocks through a two-channel
// image, and the potential-field operators.
#include "base/raster/fft2d.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/process.h"
#include "base/raster/scratchimage.h"

namespace {

// Clearing the lowest set bit with n & (n - 1) leaves zero only when one bit was set: 8 & 7 is 0,
// but 6 & 5 is 4. The test n >= 1 is needed because 0 would pass the bit test too.
bool PowerOfTwo(int n) { return n >= 1 && (n & (n - 1)) == 0; }

void RequireSize(const char* name, int n) {
  if (!PowerOfTwo(n)) IMPErrInt(11, IMP_ERROR, name, n, -1);
}

// Where coefficient j stands in a centred line: for n = 8, 0 goes to 4 and 5 to 1. With n even,
// applying it twice gives j back, so the forward run uses it to place values and the inverse run
// to find them.
int Shifted(int j, int n, int shift) { return shift == 1 ? (j + n / 2) % n : j; }

// The 1-D transform of one length with its tables.
struct Line {
  int n;
  // v holds n complex values as pairs, the real part at 2j and the imaginary part at 2j + 1. FFT1D
  // works on it in place, so it carries the last result until it is overwritten or cleared.
  std::vector<double> sine, cosine, v;
  explicit Line(int n) : n(n), sine(n), cosine(n), v(2 * static_cast<size_t>(n)) {
    TrigTables(n, sine.data(), cosine.data());
  }
  void Clear() { std::fill(v.begin(), v.end(), 0.0); }
  // The first `count` values as real parts, zeros beyond, transformed.
  void ForwardReals(const float* values, int count) {
    // Without this the imaginary parts and the padding beyond `count` would still hold the
    // previous line's transform.
    Clear();
    for (int j = 0; j < count; ++j) v[2 * j] = values[j];
    Run(1);
  }
  // Direction 1 is forward, -1 inverse. The drivers apply the scaling themselves, each at its own
  // place.
  void Run(int direction) { FFT1D(n, v.data(), direction, sine.data(), cosine.data()); }
};

// The Nx x Ny complex array between the passes. Within the task's memory
// share (60 % of it, 8 bytes a value) it is all in memory; otherwise
// blocks of rows, then of columns, go through a two-channel window of
// 32-bit reals, as many as the share holds.
class Spectrum {
 public:
  // `cap` counts complex elements of two floats. If IMPGetMemory gives 1,000,000, cap is 75,000: a
  // 1024 x 256 array (262,144 elements) is then streamed in blocks of 73 rows or 292 columns. The
  // clamp to at least 1 keeps a whole row or column in the buffer however small the share is.
  Spectrum(int nx, int ny) : nx_(nx), ny_(ny) {
    const int64_t total = static_cast<int64_t>(nx) * ny;
    const int64_t cap =
        std::min<int64_t>(static_cast<int64_t>(0.6 * static_cast<double>(IMPGetMemory(nullptr))) / 8, total);
    // cap was limited to total, so this holds exactly when the whole array fits.
    inMemory_ = total <= cap;
    rows_ = inMemory_ ? ny : static_cast<int>(std::clamp<int64_t>(cap / nx, 1, ny));
    columns_ = inMemory_ ? nx : static_cast<int>(std::clamp<int64_t>(cap / ny, 1, nx));
    // One buffer serves the row blocks and the column blocks in turn, hence the larger of the two
    // sizes. A streamed block must therefore be written out before the next one is read.
    values_.assign(2 * static_cast<size_t>(
                           std::max<int64_t>(static_cast<int64_t>(rows_) * nx, static_cast<int64_t>(columns_) * ny)),
                   0.0f);
  }
  bool InMemory() const { return inMemory_; }
  int RowBlock() const { return rows_; }
  int ColumnBlock() const { return columns_; }
  // Must come before the first Rows or Columns call of a streamed spectrum. The file is only
  // borrowed: it has to stay open while blocks move, and closing it is left to its owner.
  void Attach(FILE* fp, const int* channels, int x, int y) {
    fp_ = fp, channels_[0] = channels[0], channels_[1] = channels[1], x_ = x, y_ = y;
  }
  // Row y of the image, which must be in the current block of rows
  // starting at y0.
  float* Row(int y, int y0) { return &values_[2 * static_cast<size_t>(inMemory_ ? y : y - y0) * nx_]; }
  // Element (x, y) while the block of columns starting at x0 of `count`
  // columns is held.
  float* At(int x, int y, int x0, int count) {
    // In memory the row stride is the full nx_; in a streamed block it is `count`, so x0 and count
    // must be the ones given to the Columns call that loaded the block.
    return inMemory_ ? &values_[2 * (static_cast<size_t>(y) * nx_ + x)]
                     : &values_[2 * (static_cast<size_t>(y) * count + (x - x0))];
  }
  // The first `rows` values of column x of the held block, zeros beyond.
  void GetColumn(int x, int rows, int x0, int count, Line& line) {
    line.Clear();
    for (int k = 0; k < rows; ++k) {
      const float* e = At(x, k, x0, count);
      line.v[2 * k] = e[0], line.v[2 * k + 1] = e[1];
    }
  }
  // Mode 0 reads and 1 writes. In memory this does nothing, which lets the drivers run the same
  // loops in both cases.
  void Rows(int mode, int y0, int count) {
    if (!inMemory_) GDBRealChanIO(fp_, mode, x_, y_ + y0, nx_, count, values_.data(), nx_, count, 2, channels_);
  }
  // `rows` may be less than ny: after a forward row pass only the first H rows have been written,
  // and the rest of the file window is not spectrum data.
  void Columns(int mode, int x0, int count, int rows) {
    if (!inMemory_) GDBRealChanIO(fp_, mode, x_ + x0, y_, count, rows, values_.data(), count, rows, 2, channels_);
  }
  // The whole array into a window (only when it is in memory).
  void WriteAll(FILE* fp, const int* channels, int x, int y) {
    GDBRealChanIO(fp, 1, x, y, nx_, ny_, values_.data(), nx_, ny_, 2, channels);
  }

 private:
  int nx_, ny_, rows_ = 1, columns_ = 1;
  bool inMemory_ = true;
  std::vector<float> values_;
  FILE* fp_ = nullptr;
  int channels_[2] = {1, 2};
  int x_ = 0, y_ = 0;
};

// A scratch image we made ourselves: its file and folder go however the
// run ends, also when making it fails half way.
struct OwnedScratchName {
  std::vector<char> buffer = std::vector<char>(4096, '\0');
  ~OwnedScratchName() {
    // An empty name means no file was made here, either because the caller named one or because
    // none was needed.
    if (!buffer[0]) return;
    const std::string path(buffer.data());
    std::remove(path.c_str());
    const size_t slash = path.find_last_of('/');
    // rmdir removes only an empty directory, so the file has to go first, and a folder holding
    // anything else stays.
    if (slash != std::string::npos) rmdir(path.substr(0, slash).c_str());
  }
};

// The two-channel scratch image of a streamed run: the caller's named file
// (left on disk for reuse) or one of our own.
class ScratchSpectrum {
 public:
  ScratchSpectrum(char* tempName, int nx, int ny) {
    if (tempName && tempName[0])
      fp_ = FFTDiskBuffer(tempName, std::strlen(tempName) + 1, nx, ny, 2);
    else
      fp_ = FFTDiskBuffer(own_.buffer.data(), own_.buffer.size(), nx, ny, 2);
    if (!fp_) IMPErrChar(11, IMP_ERROR, "tempName", tempName && tempName[0] ? tempName : own_.buffer.data());
  }
  // The body closes the file before the member own_ is destroyed, so an image of our own is
  // removed only after it is closed. A caller's file is closed and left in place.
  ~ScratchSpectrum() { IDBClose(fp_); }
  // A copy would close the same file and remove the same name a second time.
  ScratchSpectrum(const ScratchSpectrum&) = delete;
  ScratchSpectrum& operator=(const ScratchSpectrum&) = delete;
  FILE* fp() const { return fp_; }

 private:
  OwnedScratchName own_;
  FILE* fp_ = nullptr;
};

// The value a channel receives: rounded half up for integer channels,
// which truncate what they are given.
float Pixel(double value, bool rounding) { return static_cast<float>(rounding ? std::floor(value + 0.5) : value); }

double Clamped(double fraction) { return std::clamp(fraction, 0.0, 1.0); }

// The scratch image a streamed spectrum moves through; none in memory.
std::unique_ptr<ScratchSpectrum> AttachScratch(Spectrum& s, char* tempName, int nx, int ny) {
  // The spectrum keeps only the raw file pointer, so the caller must hold the returned object
  // until its last block transfer.
  if (s.InMemory()) return nullptr;
  auto scratch = std::make_unique<ScratchSpectrum>(tempName, nx, ny);
  const int channels[2] = {1, 2};
  s.Attach(scratch->fp(), channels, 0, 0);
  return scratch;
}

// The potential-field operator's factor at column u, row v of an
// unshifted Nx x Ny spectrum.
class Operator {
 public:
  Operator(const FFTFilterParms_t& p, int nx, int ny) : p_(p), nx_(nx), ny_(ny) {
    // Only the three known kinds divide by the pixel size, so other kinds accept any value.
    // Writing the test as a negated "greater than zero" also refuses NaN.
    const bool used = p.kind >= FFT_CONTINUATION && p.kind <= FFT_VERTICAL_DERIVATIVE;
    if (used && !(p.pixelWidth > 0 && p.pixelHeight > 0))
      IMPErrInt(11, IMP_ERROR, "pixelWidth", p.pixelWidth > 0 ? static_cast<int>(p.pixelHeight) : 0, -1);
  }
  std::complex<double> At(int u, int v) const {
    const int kind = p_.kind;
    if (kind < FFT_CONTINUATION || kind > FFT_VERTICAL_DERIVATIVE) return 1.0;
    // The zero frequency is settled first because rho is 0 there and the pole reduction divides by
    // it. The mean level is kept, except by a derivative of nonzero order, which removes it.
    if (u == 0 && v == 0) return kind == FFT_VERTICAL_DERIVATIVE && p_.order != 0 ? 0.0 : 1.0;
    // Indices become signed frequencies. For a size of 8, columns 4 to 7 become -4 to -1, while
    // rows 0 to 4 stay and 5 to 7 become -3 to -1.
    const int uu = u < nx_ / 2 ? u : u - nx_;
    const int vv = v <= ny_ / 2 ? v : v - ny_;
    // Cycles per ground unit: with nx = 8 and pixels 25 wide, uu = 1 gives 1 / 200 = 0.005.
    const double fx = uu / (nx_ * static_cast<double>(p_.pixelWidth));
    const double fy = vv / (ny_ * static_cast<double>(p_.pixelHeight));
    const double rho = std::sqrt(fx * fx + fy * fy);
    // A positive height damps short waves: height 100 at rho 0.005 gives exp(-3.14), about 0.043.
    // A negative height amplifies them instead, the more so the larger rho is.
    if (kind == FFT_CONTINUATION) return std::exp(-2 * M_PI * p_.height * rho);
    if (kind == FFT_VERTICAL_DERIVATIVE) {
      // The factor -2 pi rho is the derivative of the continuation factor by height, taken at
      // height 0. Orders 1 and 2 are written out; they equal the general power below, the sign
      // vanishing in the square.
      if (p_.order == 1) return -2 * M_PI * rho;
      if (p_.order == 2) return 4 * M_PI * M_PI * rho * rho;
      return PowerN(-2 * M_PI * rho, p_.order);
    }
    // The real part is the vertical component, the imaginary part the horizontal one along the
    // wave's direction (fx, fy) / rho. For a vertical field and source (0, 0, 1) both numbers are
    // 1 and the spectrum is unchanged.
    const std::complex<double> field(p_.field[2], (p_.field[0] * fx + p_.field[1] * fy) / rho);
    const std::complex<double> source(p_.source[2], (p_.source[0] * fx + p_.source[1] * fy) / rho);
    const std::complex<double> product = field * source;
    // Directions for which both factors vanish (a horizontal field across
    // the wave) have no finite answer: they are dropped, not made infinite.
    return std::abs(product) == 0 ? 0.0 : 1.0 / product;
  }

 private:
  FFTFilterParms_t p_;
  int nx_, ny_;
};

}  // namespace

int FFT2DForward(int mode, FILE* input, const int* inputChannels, const int* inputWindow, FILE* output,
                 const int* outputChannels, const int* outputWindow, int shift, TransformProgressFunc progress,
                 void* data) {
  // Set to 1 only by the last statement of the trapped body, so a cancelling return from the
  // lambda leaves 0.
  int result = 0;
  // Without a progress function this is always true. The calls that mark start and end ignore the
  // answer; only those inside the loops can cancel.
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int W = inputWindow[2], H = inputWindow[3], nx = outputWindow[2], ny = outputWindow[3];
    RequireSize("outputWindow", nx);
    RequireSize("outputWindow", ny);
    if (W <= 0 || H <= 0 || W > nx || H > ny) IMPErrInt(11, IMP_ERROR, "inputWindow", W > nx || W <= 0 ? W : H, -1);
    tell(-1.0, nullptr);
    Spectrum s(nx, ny);
    // A transform that does not fit waits in the output window itself.
    if (!s.InMemory()) s.Attach(output, outputChannels, outputWindow[0], outputWindow[1]);
    Line row(nx), column(ny);
    std::vector<float> line(static_cast<size_t>(W) * s.RowBlock());
    // Only the H input rows are transformed. The padding rows are zero and so is their transform:
    // in memory the buffer starts as zeros, and GetColumn supplies them in the column pass.
    for (int y0 = 0; y0 < H; y0 += s.RowBlock()) {
      const int count = std::min(s.RowBlock(), H - y0);
      GDBRealChanIO(input, 0, inputWindow[0], inputWindow[1] + y0, W, count, line.data(), W, count, 1, inputChannels);
      for (int r = 0; r < count; ++r) {
        if (!tell(Clamped((y0 + r) * 0.5 / H), "Perform 1D FFT on each row")) return;
        row.ForwardReals(&line[static_cast<size_t>(r) * W], W);
        float* out = s.Row(y0 + r, y0);
        for (int j = 0; j < nx; ++j) {
          // The horizontal shift is done here and the vertical one in the column pass, so from now
          // on x means the shifted column.
          const int to = Shifted(j, nx, shift);
          out[2 * to] = static_cast<float>(row.v[2 * j]);
          out[2 * to + 1] = static_cast<float>(row.v[2 * j + 1]);
        }
      }
      s.Rows(1, y0, count);
    }
    for (int x0 = 0; x0 < nx; x0 += s.ColumnBlock()) {
      const int count = std::min(s.ColumnBlock(), nx - x0);
      s.Columns(0, x0, count, H);
      for (int x = x0; x < x0 + count; ++x) {
        if (!tell(x * 0.5 / nx + 0.5, "Performing 1D FFT on each column")) return;
        s.GetColumn(x, H, x0, count, column);
        column.Run(1);
        for (int k = 0; k < ny; ++k) {
          // Only nx is divided out here; FFT2DInverse divides by ny, which completes the round
          // trip. A 4 x 4 window of ones sums to 16, is stored as 4 at zero frequency, and comes
          // back as 1.
          const double re = column.v[2 * k] / nx, im = column.v[2 * k + 1] / nx;
          // The column was copied into column.v before, so writing to shifted rows cannot destroy
          // values still to be read.
          float* e = s.At(x, Shifted(k, ny, shift), x0, count);
          e[0] = static_cast<float>(mode == 1 ? std::sqrt(re * re + im * im) : re);
          e[1] = static_cast<float>(mode == 1 ? std::atan2(im, re) : im);
        }
      }
      s.Columns(1, x0, count, ny);
    }
    if (s.InMemory()) s.WriteAll(output, outputChannels, outputWindow[0], outputWindow[1]);
    tell(1.0001, nullptr);
    result = 1;
  });
  // IMPTrap returns zero when an error ended the body, nonzero when it ran through or was
  // cancelled.
  return trapped ? result : 0;
}

int FFT2DInverse(int mode, FILE* input, const int* inputChannels, const int* inputWindow, FILE* output,
                 const int* outputChannels, const int* outputWindow, char* tempName, int shift,
                 TransformProgressFunc progress, void* data) {
  int result = 0;
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int nx = inputWindow[2], ny = inputWindow[3];
    RequireSize("inputWindow", nx);
    RequireSize("inputWindow", ny);
    // A smaller output window receives the top left part of the result; in a larger one the cells
    // beyond nx and ny are not written.
    const int ow = std::min(outputWindow[2], nx), oh = std::min(outputWindow[3], ny);
    if (ow <= 0 || oh <= 0) IMPErrInt(11, IMP_ERROR, "outputWindow", ow <= 0 ? ow : oh, -1);
    tell(-1.0, nullptr);
    const bool rounding = GDBChanType(output, outputChannels[0]) != GDB_CHAN_32R;
    Spectrum s(nx, ny);
    const std::unique_ptr<ScratchSpectrum> scratch = AttachScratch(s, tempName, nx, ny);
    Line row(nx), column(ny);
    for (int y0 = 0; y0 < ny; y0 += s.RowBlock()) {
      const int count = std::min(s.RowBlock(), ny - y0);
      // Read straight into the spectrum's buffer, where Row(y0, y0) is the start of the block. In
      // memory RowBlock is ny, so one pass loads everything.
      GDBRealChanIO(input, 0, inputWindow[0], inputWindow[1] + y0, nx, count, s.Row(y0, y0), nx, count, 2,
                    inputChannels);
      for (int r = 0; r < count; ++r) {
        if (!tell(Clamped((y0 + r) * 0.5 / ny), "Perform 1D FFT on each row")) return;
        float* values = s.Row(y0 + r, y0);
        for (int j = 0; j < nx; ++j) {
          // Undoes the horizontal shift while copying; the whole row is in row.v before its place
          // is overwritten with the result.
          const float* e = values + 2 * Shifted(j, nx, shift);
          row.v[2 * j] = mode == 1 ? e[0] * std::cos(e[1]) : e[0];
          row.v[2 * j + 1] = mode == 1 ? e[0] * std::sin(e[1]) : e[1];
        }
        row.Run(-1);
        for (int j = 0; j < 2 * nx; ++j) values[j] = static_cast<float>(row.v[j]);
      }
      s.Rows(1, y0, count);
    }
    std::vector<float> out;
    // Columns beyond the output width are never needed, so they are neither read back nor
    // transformed. Each one used still needs all ny rows.
    for (int x0 = 0; x0 < ow; x0 += s.ColumnBlock()) {
      const int count = std::min(s.ColumnBlock(), ow - x0);
      s.Columns(0, x0, count, ny);
      out.assign(static_cast<size_t>(count) * oh, 0.0f);
      for (int x = x0; x < x0 + count; ++x) {
        if (!tell(x * 0.5 / ow + 0.5, "Performing 1D FFT on each column")) return;
        for (int k = 0; k < ny; ++k) {
          const float* e = s.At(x, Shifted(k, ny, shift), x0, count);
          column.v[2 * k] = e[0], column.v[2 * k + 1] = e[1];
        }
        column.Run(-1);
        for (int k = 0; k < oh; ++k)
          out[static_cast<size_t>(k) * count + (x - x0)] = Pixel(column.v[2 * k] / ny, rounding);
      }
      GDBRealChanIO(output, 1, outputWindow[0] + x0, outputWindow[1], count, oh, out.data(), count, oh, 1,
                    outputChannels);
    }
    tell(1.0001, nullptr);
    result = 1;
  });
  return trapped ? result : 0;
}

// Three passes instead of four: rows forward, then each column forward, multiplied and inverted
// while it is held, then rows inverse. The spectrum is never shifted, as Operator::At expects.
int FFTAndFilter(FILE* input, const int* inputChannels, const int* inputWindow, FILE* output, const int* outputChannels,
                 const int* outputWindow, char* tempName, const FFTFilterParms_t* parms, TransformProgressFunc progress,
                 void* data) {
  int result = 0;
  auto tell = [&](double fraction, const char* text) { return !progress || progress(fraction, text, data) != 0; };
  const int trapped = IMPTrap([&] {
    const int W = inputWindow[2], H = inputWindow[3];
    if (W <= 0 || H <= 0) IMPErrInt(11, IMP_ERROR, "inputWindow", W <= 0 ? W : H, -1);
    const int nx = std::max(4, NextPowerOfTwo(W)), ny = std::max(4, NextPowerOfTwo(H));
    const int ow = std::min(outputWindow[2], nx), oh = std::min(outputWindow[3], ny);
    // Built before the spectrum so that bad pixel sizes raise their error before the large buffer
    // or a scratch image is made.
    const Operator factor(*parms, nx, ny);
    tell(-1.0, nullptr);
    const bool rounding = GDBChanType(output, outputChannels[0]) != GDB_CHAN_32R;
    Spectrum s(nx, ny);
    const std::unique_ptr<ScratchSpectrum> scratch = AttachScratch(s, tempName, nx, ny);
    Line row(nx), column(ny);
    // Used first for input rows of W values and later for output rows of ow values, so it is sized
    // for the wider.
    std::vector<float> line(static_cast<size_t>(std::max(W, ow)) * s.RowBlock());
    for (int y0 = 0; y0 < H; y0 += s.RowBlock()) {
      const int count = std::min(s.RowBlock(), H - y0);
      GDBRealChanIO(input, 0, inputWindow[0], inputWindow[1] + y0, W, count, line.data(), W, count, 1, inputChannels);
      for (int r = 0; r < count; ++r) {
        if (!tell((y0 + r) * 0.25 / H, "Performing 1D FFT on 1 row of image")) return;
        row.ForwardReals(&line[static_cast<size_t>(r) * W], W);
        float* values = s.Row(y0 + r, y0);
        for (int j = 0; j < 2 * nx; ++j) values[j] = static_cast<float>(row.v[j]);
      }
      s.Rows(1, y0, count);
    }
    // The whole scaling of the round trip is applied once, with the operator; neither inverse pass
    // divides again.
    const double scale = 1.0 / (static_cast<double>(nx) * ny);
    for (int x0 = 0; x0 < nx; x0 += s.ColumnBlock()) {
      const int count = std::min(s.ColumnBlock(), nx - x0);
      s.Columns(0, x0, count, H);
      for (int u = x0; u < x0 + count; ++u) {
        if (!tell(u * 0.5 / nx + 0.25, "Performing 1D FFT on 1 col of image")) return;
        s.GetColumn(u, H, x0, count, column);
        column.Run(1);
        for (int v = 0; v < ny; ++v) {
          const std::complex<double> z =
              std::complex<double>(column.v[2 * v], column.v[2 * v + 1]) * factor.At(u, v) * scale;
          column.v[2 * v] = z.real(), column.v[2 * v + 1] = z.imag();
        }
        column.Run(-1);
        for (int k = 0; k < ny; ++k) {
          float* e = s.At(u, k, x0, count);
          e[0] = static_cast<float>(column.v[2 * k]), e[1] = static_cast<float>(column.v[2 * k + 1]);
        }
      }
      s.Columns(1, x0, count, ny);
    }
    // The columns are already back in the space domain, so only the oh rows to be written need
    // their inverse transform.
    for (int y0 = 0; y0 < oh; y0 += s.RowBlock()) {
      const int count = std::min(s.RowBlock(), oh - y0);
      s.Rows(0, y0, count);
      for (int r = 0; r < count; ++r) {
        if (!tell((y0 + r) * 0.25 / ny + 0.75, "Performing 1D FFT on 1 row of image")) return;
        const float* values = s.Row(y0 + r, y0);
        for (int j = 0; j < 2 * nx; ++j) row.v[j] = values[j];
        row.Run(-1);
        for (int j = 0; j < ow; ++j) line[static_cast<size_t>(r) * ow + j] = Pixel(row.v[2 * j], rounding);
      }
      GDBRealChanIO(output, 1, outputWindow[0], outputWindow[1] + y0, ow, count, line.data(), ow, count, 1,
                    outputChannels);
    }
    tell(1.0, nullptr);
    result = 1;
  });
  return trapped ? result : 0;
}

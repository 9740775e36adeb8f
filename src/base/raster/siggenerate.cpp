// Signature generation: sums of training pixels gathered class by class, then means, deviations and covariance,
// reconditioned so they can be inverted, with the Cholesky factor of the inverse; reconditionings are reported.
#include "base/raster/siggenerate.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/matrix.h"
#include "base/low/utilities.h"

namespace {

// Position of (i, j), j >= i, in an upper triangle packed by rows.
int Packed(int n, int i, int j) { return i * n - i * (i - 1) / 2 + (j - i); }

// Collects the reconditioning messages of one run; every message ends in
// a line feed.
class Messages {
 public:
  void Add(const char* text) {
    text_ += text;
    text_ += '\n';
  }
  void Report() const {
    if (!text_.empty()) IMPError(-1, IMP_WARNING, "%s", text_.c_str());
  }

 private:
  std::string text_;
};

// Forces the deviations and the correlation matrix of signature k into a
// shape that can be inverted: deviations of at least 0.001, a unit
// diagonal and correlations within +-0.98.
void Recondition(int k, int n, double* s, double* stdDev, std::vector<double>& r, Messages& messages) {
  int changed = 0;
  auto note = [&](const char* text) {
    if (changed++ == 0) messages.Add(MkName("Statistics have been reconditioned for signature %d", k));
    messages.Add(text);
  };
  for (int i = 0; i < n; ++i) {
    if (s[i] < 0.001) {
      note(MkName("Standard deviation %d was forced from %f to 0.001", i + 1, s[i]));
      s[i] = stdDev[i] = 0.001;
    }
  }
  for (int i = 0; i < n; ++i) {
    double& d = r[i * n + i];
    if (d < 0.99999 || d > 1.00001) {
      note(MkName("Correlation matrix cell (%d,%d) was forced from %f to 1.00", i, i, d));
      d = 1.0;
    }
    for (int j = i + 1; j < n; ++j) {
      const double v = r[j * n + i];
      if (v < -0.98) {
        note(MkName("Correlation matrix cell (%d,%d) was forced from %f to -0.98", i, j, v));
        r[i * n + j] = r[j * n + i] = -0.98;
      } else if (v > 0.98) {
        note(MkName("Correlation matrix cell (%d,%d) was forced from %f to 0.98", i, j, v));
        r[i * n + j] = r[j * n + i] = 0.98;
      }
    }
  }
  if (changed) messages.Add(MkName("A total of %d element(s) have been modified", changed));
}

// U with U'U = a, a symmetric n x n; a pivot that is not positive becomes
// 1 so that the factor stays finite.
void Cholesky(int n, const std::vector<double>& a, double* packed) {
  std::vector<double> u(static_cast<size_t>(n) * n, 0.0);
  for (int i = 0; i < n; ++i) {
    double t = a[i * n + i];
    for (int m = 0; m < i; ++m) t -= u[m * n + i] * u[m * n + i];
    u[i * n + i] = t > 0 ? std::sqrt(t) : 1.0;
    for (int j = i + 1; j < n; ++j) {
      double v = a[i * n + j];
      for (int m = 0; m < i; ++m) v -= u[m * n + i] * u[m * n + j];
      u[i * n + j] = v / u[i * n + i];
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) packed[Packed(n, i, j)] = u[i * n + j];
}

// Steps 2 to 4 for one signature with samples.
void Finish(int k, int n, SigRecord& sig, const double* sums, Messages& messages) {
  double* mean = sig.Mean;
  for (int i = 0; i < n; ++i) mean[i] /= sig.Samples;
  std::vector<double> c(static_cast<size_t>(n) * n), r(c.size());
  double s[SIG_MAX_CHANNELS];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) c[i * n + j] = c[j * n + i] = sums[Packed(n, i, j)] / sig.Samples - mean[i] * mean[j];
  for (int i = 0; i < n; ++i) {
    s[i] = 0;
    if (c[i * n + i] < 0)
      IMPErrReal(165, IMP_WARNING, "dhold", c[i * n + i], -1);
    else
      s[i] = std::sqrt(c[i * n + i]);
    sig.StdDev[i] = s[i];
  }
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      const double d = s[i] * s[j];
      r[i * n + j] = r[j * n + i] = d == 0 ? 0.0 : c[i * n + j] / d;
    }
  Recondition(k, n, s, sig.StdDev, r, messages);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) c[i * n + j] = r[i * n + j] * s[i] * s[j];
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) sig.Covariance[Packed(n, i, j)] = c[i * n + j];
  double determinant = 0;
  MatrixInv(c.data(), n, &determinant);
  sig.Determinant = determinant;
  if (determinant <= 0) {
    // Only this class is left without a factor: the others are still
    // sound, and the likelihood classifiers pass a class of determinant 0.
    messages.Add(MkName("The determinant of the covariance matrix (%f), is zero or negative.", determinant));
    return;
  }
  Cholesky(n, c, sig.ICovariance);
}

// The statistics have room for 16 channels.
void CheckChannels(int n) {
  if (n < 1 || n > SIG_MAX_CHANNELS) IMPErrInt(11, IMP_ERROR, "channelCount", n, -1);
}

}  // namespace

double* SigGenInitialize(int count, SigRecord** sigs, int n) {
  CheckChannels(n);
  for (int k = 0; k < count; ++k) {
    for (int i = 0; i < n; ++i) sigs[k]->Mean[i] = sigs[k]->StdDev[i] = 0;
    sigs[k]->Samples = 0;
  }
  return static_cast<double*>(std::calloc(static_cast<size_t>(count) * n * n + 1, sizeof(double)));
}

void SigGenAccumulate(int count, SigRecord** sigs, int n, double* accumulator, const float* pixels,
                      const uint8_t* training, int pixelCount) {
  int last = 0;
  for (int p = 0; p < pixelCount; ++p) {
    const int code = training[p];
    if (code == 0 || count < 1) continue;
    if (sigs[last]->Encoding != code) {
      last = -1;
      for (int k = 0; k < count && last < 0; ++k)
        if (sigs[k]->Encoding == code) last = k;
      if (last < 0) {
        last = 0;
        continue;
      }
    }
    SigRecord& sig = *sigs[last];
    const float* x = pixels + static_cast<size_t>(p) * n;
    double* sums = accumulator + static_cast<size_t>(last) * n * n;
    ++sig.Samples;
    for (int i = 0; i < n; ++i) {
      sig.Mean[i] += x[i];
      for (int j = i; j < n; ++j) *sums++ += static_cast<double>(x[i]) * x[j];
    }
  }
}

void SigGenPostProcess(int count, SigRecord** sigs, int n, double* accumulator) {
  CheckChannels(n);
  Messages messages;
  for (int k = 0; k < count; ++k) {
    SigRecord& sig = *sigs[k];
    for (int i = 0; i < SIG_MAX_CHANNELS; ++i) sig.LowerPP[i] = sig.UpperPP[i] = sig.Threshold;
    if (sig.Samples > 0) Finish(k, n, sig, accumulator + static_cast<size_t>(k) * n * n, messages);
  }
  std::free(accumulator);
  messages.Report();
}

int SigGenerate(FILE* image, FILE* training, int count, SigRecord** sigs, int n, const int* channels,
                int trainingChannel, int xOffset, int yOffset, int width, int height, IMPProgressFunc progress,
                void* progressData) {
  CheckChannels(n);
  if (progress) progress(-1.0, nullptr, progressData);
  std::vector<float> pixels(static_cast<size_t>(n) * (width > 0 ? width : 0));
  std::vector<uint8_t> codes(width > 0 ? width : 0);
  struct Accumulator {
    double* sums;
    ~Accumulator() { std::free(sums); }
  } acc{SigGenInitialize(count, sigs, n)};
  for (int y = yOffset; y < yOffset + height; ++y) {
    if (progress && !progress(static_cast<double>(y - yOffset) / height, "Generating Signatures", progressData))
      return 0;
    GDBByteChanIO(training, 0, xOffset, y, width, 1, codes.data(), width, 1, 1, &trainingChannel);
    bool any = false;
    for (uint8_t c : codes) any = any || c != 0;
    if (!any) continue;
    GDBRealChanIO(image, 0, xOffset, y, width, 1, pixels.data(), width, 1, n, channels);
    SigGenAccumulate(count, sigs, n, acc.sums, pixels.data(), codes.data(), width);
  }
  Debug("Call SigGenPostProcess\n");
  double* sums = acc.sums;
  acc.sums = nullptr;
  SigGenPostProcess(count, sigs, n, sums);
  Debug("SigGenPostProcess complete\n");
  if (progress) progress(1.01, nullptr, progressData);
  return 1;
}

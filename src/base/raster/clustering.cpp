// The class distance matrix and its queries, the triangular decomposition, and the statistics of clustered samples,
// float or byte, written into the signatures; the generators themselves live in kmeans, fuzzykmeans and isodata.
#include "base/raster/clustering.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/matrix.h"
#include "base/low/nls.h"
#include "base/raster/sigclassify.h"

namespace {

// Place of a pair in the upper triangle stored row by row without its diagonal; it needs a < b <
// k. For k = 4, (0,1) is 0, (0,3) is 2, (1,2) is 3 and (2,3) is 5.
size_t PairPosition(int k, int a, int b) {
  return static_cast<size_t>(a) * k + b - static_cast<size_t>(a + 1) * (a + 2) / 2;
}

// Samples are indexed by channel, then by sample, and are scanned once per signature. An
// assignment outside 0 to k - 1 counts towards no signature.
template <class T>
void ComputeSignatures(SigClassifyOptions* o, int count, T** samples, const int16_t* assignments) {
  const int k = o->signatureCount, n = o->channelCount;
  std::vector<double> sum(n), matrix(static_cast<size_t>(n) * n);
  for (int i = 0; i < k; ++i) {
    std::fill(sum.begin(), sum.end(), 0.0);
    std::fill(matrix.begin(), matrix.end(), 0.0);
    int m = 0;
    for (int s = 0; s < count; ++s) {
      if (assignments[s] != i) continue;
      ++m;
      for (int r = 0; r < n; ++r) {
        const double xr = samples[r][s];
        sum[r] += xr;
        for (int c = r; c < n; ++c) matrix[r * n + c] += xr * samples[c][s];
      }
    }
    SigRecord* sig = o->signatures[i];
    for (int r = 0; r < n; ++r) {
      sig->Mean[r] = m > 0 ? sum[r] / m : 0.0;
    }
    for (int r = 0, p = 0; r < n; ++r)
      for (int c = r; c < n; ++c, ++p) {
        // The mean of the products less the product of the means, divided by m and not m - 1:
        // samples 1 and 3 give 10 / 2 - 4 = 1. An empty cluster gets zeros.
        const double v = m > 0 ? matrix[r * n + c] / m - sig->Mean[r] * sig->Mean[c] : 0.0;
        matrix[r * n + c] = matrix[c * n + r] = v;
        sig->Covariance[p] = v;
      }
    // Rounding can leave an identical cluster's variance a hair below 0.
    for (int c = 0; c < n; ++c) sig->StdDev[c] = std::sqrt(std::max(0.0, matrix[c * n + c]));
    double determinant = 0;
    // The deviations are taken before this call because the same matrix is handed over here and
    // decomposed in place afterwards.
    if (m > 0) MatrixInv(matrix.data(), n, &determinant);
    sig->Determinant = determinant;
    if (determinant != 0) {
      TriangularDecompose(n, matrix.data());
      // ICovariance receives the triangular factor, packed by rows of the upper triangle. With a
      // determinant of 0 it keeps its earlier contents.
      for (int r = 0, p = 0; r < n; ++r)
        for (int c = r; c < n; ++c, ++p) sig->ICovariance[p] = matrix[r * n + c];
    }
    for (int c = 0; c < n; ++c) {
      sig->ChannelList[c] = o->channels[c];
      sig->LowerPP[c] = sig->UpperPP[c] = sig->Threshold;
    }
    sig->Channels = n;
    sig->Samples = m;
    sig->Encoding = i + 1;
  }
}

}  // namespace

ClassMatrix* createClassMatrix(int k) {
  if (k < 1) return nullptr;
  auto* m = static_cast<ClassMatrix*>(std::calloc(1, sizeof(ClassMatrix)));
  if (!m) return nullptr;
  m->k = k;
  const size_t pairs = static_cast<size_t>(k) * (k - 1) / 2;
  // One class has no pairs, but one element is still requested, so a null result means only that
  // memory ran out.
  m->distances = static_cast<double*>(std::calloc(pairs ? pairs : 1, sizeof(double)));
  if (!m->distances) {
    std::free(m);
    return nullptr;
  }
  return m;
}

void destroyClassMatrix(ClassMatrix* matrix) {
  if (!matrix) return;
  std::free(matrix->distances);
  std::free(matrix);
}

// Stores squared distances, without a root. The k here may not exceed the one the matrix was
// created with, which sets the positions.
int generateClassMatrix(ClassMatrix* matrix, double** means, int k, int n) {
  for (int a = 0; a < k; ++a)
    for (int b = a + 1; b < k; ++b) {
      double s = 0;
      for (int c = 0; c < n; ++c) s += (means[a][c] - means[b][c]) * (means[a][c] - means[b][c]);
      matrix->distances[PairPosition(matrix->k, a, b)] = s;
    }
  return k - 1;
}

double getClassDistance(const ClassMatrix* matrix, int a, int b) {
  if (a == b) return 0;
  if (a > b) std::swap(a, b);
  return matrix->distances[PairPosition(matrix->k, a, b)];
}

// Both sides are squares, so the factor 4 means more than twice the distance. If x = 9 is a
// sample's squared distance to a, and a and b are 7 apart, then 49 > 36 and b is at least 4 from
// the sample, so it cannot be nearer.
int isFurtherAway(const ClassMatrix* matrix, int a, int b, double x) {
  return getClassDistance(matrix, a, b) > 4 * x ? 1 : 0;
}

// Cholesky factorisation in place: the upper triangle becomes R with R transposed times R equal to
// the input, and entries below the diagonal are neither read nor changed. The rows 4 2 and 2 5
// give 2 1 and, on the second diagonal, 2.
void TriangularDecompose(int n, double* a) {
  for (int i = 0; i < n; ++i) {
    double b = a[i * n + i];
    for (int k = 0; k < i; ++k) b -= a[k * n + i] * a[k * n + i];
    if (b > 0) {
      const double root = std::sqrt(b);
      a[i * n + i] = root;
      for (int j = i + 1; j < n; ++j) {
        double v = a[i * n + j];
        for (int k = 0; k < i; ++k) v -= a[k * n + i] * a[k * n + j];
        a[i * n + j] = v / root;
      }
    } else {
      // A pivot that is not positive has no usable root, so its row is cleared and takes nothing
      // from the later rows.
      for (int j = i; j < n; ++j) a[i * n + j] = 0;
    }
  }
}

void ComputeSignatureInfo(SigClassifyOptions* options, int sampleCount, float** samples, const int16_t* assignments) {
  ComputeSignatures(options, sampleCount, samples, assignments);
}

void CharComputeSignatureInfo(SigClassifyOptions* options, int sampleCount, uint8_t** samples,
                              const int16_t* assignments) {
  ComputeSignatures(options, sampleCount, samples, assignments);
}

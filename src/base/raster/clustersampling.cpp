// The shared clustering steps: the grid sample of the image, the initial means, the pruned nearest-mean search, the
// reassignment pass, fuzzy memberships, settling, progress, reports, and the signature list made and released.
#include "base/raster/clustersampling.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/raster/clustering.h"
#include "base/raster/sigclassify.h"

namespace {

// Takes pixels from an image and carries them through the stages of a clustering run.
// SampleClusterImage fills one float array per channel, and its sampled extremes let
// InitialClusterMeans place the first means. Each pass of ReassignClusters then moves samples
// between clusters, and ClusterMeansSettled compares the means before and after. Means lie flat,
// cluster by cluster, so channel c of cluster i is at i * n + c. Seeds must be read by
// InitialClusterMeans before a ClusterSignatureList is built, because that list overwrites the
// options' signature pointer.
int RoundHalfUp(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// The grid positions of one axis: start, start + step, ... below start + size.
std::vector<int> GridPositions(int start, int size, double step) {
  std::vector<int> positions;
  // Rounding can carry the last position to start + size itself: start 0, size 10 and step 2.375
  // give 0, 2, 5, 7 and 10. The sampling loops therefore check the window again.
  for (double v = start; v < start + size; v += step) positions.push_back(RoundHalfUp(v));
  return positions;
}

}  // namespace

ClusterSamples SampleClusterImage(SigClassifyOptions* o, int sampleSize, bool fuzzy) {
  ClusterSamples out;
  const int n = o->channelCount;
  out.n = n;
  out.values.resize(n);
  // Extremes start inverted, so the first sample of a channel sets both. Without samples, low
  // stays above high.
  out.low.assign(n, 1.0e37);
  out.high.assign(n, -1.0e37);
  out.bytes = true;
  for (int c = 0; c < n && out.bytes; ++c) out.bytes = !fuzzy && GDBChanType(o->inputFile, o->channels[c]) == 1;
  int pixels = 0, lines = 0;
  GDBSizeInfo(o->inputFile, &pixels, &lines, nullptr);

  // The box around the accepted pixels serves only to estimate the grid step. A maxX still at -1
  // means that the filter accepted nothing.
  int minX = 100000000, minY = 100000000, maxX = -1, maxY = -1;
  if (o->pixelFilter)
    for (int y = 0; y < lines; ++y)
      for (int x = 0; x < pixels; ++x)
        if (o->pixelFilter(x, y, o->pixelFilterData)) {
          minX = std::min(minX, x), maxX = std::max(maxX, x);
          minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
  if (!o->inputWindow) {
    o->inputWindow = static_cast<ChannelWindow*>(std::malloc(sizeof(ChannelWindow)));
    // This and the other early returns hand back empty channel arrays, so Count() is 0.
    if (!o->inputWindow) return out;
    *o->inputWindow = ChannelWindow{0, 0, pixels, lines};
  }
  const ChannelWindow win = *o->inputWindow;
  const int w = win.width, h = win.height;
  if (w <= 0 || h <= 0) return out;

  double pixelStep = 1, lineStep = 1;
  if (fuzzy) {
    if (o->pixelFilter && maxX < 0) return out;
    // One sample stands for step * step pixels: an area of 1000 x 1000 with a budget of 10000
    // gives a step of 10.
    const double area = o->pixelFilter ? static_cast<double>(maxX - minX) * (maxY - minY) : static_cast<double>(w) * h;
    pixelStep = lineStep = std::sqrt(area / sampleSize);
  } else if (o->pixelFilter) {
    if (maxX < 0) return out;  // nothing accepted
    // Counts the grid points the filter accepts at a step, without reading any image data.
    auto accepted = [&](double step) {
      int64_t count = 0;
      for (int y : GridPositions(win.yOffset, h, step))
        for (int x : GridPositions(win.xOffset, w, step)) count += o->pixelFilter(x, y, o->pixelFilterData) != 0;
      return count;
    };
    // The box may hold many rejected pixels, so this first step can be too coarse. The loop
    // shrinks it by a tenth until enough points are accepted or it falls below 1.
    double s = std::sqrt(static_cast<double>(maxX - minX) * (maxY - minY) / sampleSize);
    if (s < 1) s = 1;
    for (;;) {
      if (accepted(s) >= sampleSize) {
        // Undoes the last shrinking. If 10 gave too few points and 9 enough, the step returns to
        // 10, and the grid can reach the bottom of the window before the budget runs out. If the
        // first step was already enough, it becomes coarser by a ninth.
        s *= 1.1111111111111112;
        break;
      }
      s *= 0.9;
      if (s < 1) break;
    }
    pixelStep = lineStep = s;
  } else {
    // Whole numbers of columns and rows are fitted to the window. For 1000 x 500 pixels and 1000
    // samples, z is 22.36, which gives 44 columns and 22 rows, both steps 22.73 and 968 points. An
    // axis shorter than z gets a single position.
    const double z = std::sqrt(static_cast<double>(w) * h / sampleSize);
    const double across = std::trunc(w / z), down = std::trunc(h / z);
    pixelStep = across > 0 ? w / across : w;
    lineStep = down > 0 ? h / down : h;
  }
  // A step below 1 would round several grid positions to the same pixel and sample it twice.
  if (pixelStep < 1) pixelStep = 1;
  if (lineStep < 1) lineStep = 1;

  const std::vector<int> columns = GridPositions(win.xOffset, w, pixelStep);
  // Holds a full image line with the channels of a pixel side by side, so pixel x starts at x * n.
  std::vector<float> line(static_cast<size_t>(pixels) * n);
  std::vector<uint8_t> byteLine(out.bytes ? line.size() : 0);
  std::vector<int> wanted;
  int taken = 0;
  for (int y : GridPositions(win.yOffset, h, lineStep)) {
    if (taken >= sampleSize) break;
    if (y >= win.yOffset + h) continue;
    wanted.clear();
    for (int x : columns)
      if (!o->pixelFilter || o->pixelFilter(x, y, o->pixelFilterData)) wanted.push_back(x);
    if (wanted.empty()) continue;
    if (out.bytes) {
      GDBByteChanIOLow(o->inputFile, 0, 0, y, pixels, 1, byteLine.data(), pixels, 1, n, o->channels);
      // Bytes are widened to float so that the code below handles a single sample type.
      for (size_t i = 0; i < line.size(); ++i) line[i] = byteLine[i];
    } else {
      GDBRealChanIOLow(o->inputFile, 0, 0, y, pixels, 1, line.data(), pixels, 1, n, o->channels);
    }
    for (int x : wanted) {
      if (taken >= sampleSize) break;
      if (x < win.xOffset || x >= win.xOffset + w || x >= pixels) continue;
      const float* v = &line[static_cast<size_t>(x) * n];
      // Background pixels do not count towards the budget.
      if (SigIsBackground(*o, v)) continue;
      for (int c = 0; c < n; ++c) {
        out.values[c].push_back(v[c]);
        out.low[c] = std::min(out.low[c], static_cast<double>(v[c]));
        out.high[c] = std::max(out.high[c], static_cast<double>(v[c]));
      }
      ++taken;
    }
  }
  return out;
}

// Without seeds, k must be at least 2 because the range is divided by k - 1. A channel running
// from 10 to 250 with k = 4 gives 10, 90, 170 and 250. With seeds, the options must hold at least
// k signature pointers; a missing one returns false before anything is freed.
bool InitialClusterMeans(SigClassifyOptions* o, const ClusterSamples& samples, int k, bool seeded,
                         std::vector<double>* means) {
  const int n = samples.n;
  means->assign(static_cast<size_t>(k) * n, 0.0);
  if (!seeded) {
    for (int i = 0; i < k; ++i)
      for (int c = 0; c < n; ++c)
        (*means)[i * n + c] = samples.low[c] + i * (samples.high[c] - samples.low[c]) / (k - 1);
    return true;
  }
  if (!o->signatures) return false;
  for (int i = 0; i < k; ++i) {
    if (!o->signatures[i]) return false;
    for (int c = 0; c < n; ++c) (*means)[i * n + c] = o->signatures[i]->Mean[c];
  }
  // The seeds have been copied into means by now, so the pointer can be cleared for the
  // generator's new list.
  FreeClusterSignatures(o->signatures, k);
  o->signatures = nullptr;
  return true;
}

int NearestClusterMean(const ClusterSamples& samples, int s, const std::vector<double>& means, int k,
                       const ClassMatrix* matrix, int current) {
  const int n = samples.n;
  double x[SIG_MAX_CHANNELS];
  for (int c = 0; c < n; ++c) x[c] = samples.values[c][s];
  auto distance = [&](int j) {
    const double* m = &means[static_cast<size_t>(j) * n];
    double d = 0;
    for (int c = 0; c < n; ++c) d += (x[c] - m[c]) * (x[c] - m[c]);
    return d;
  };
  // Starting from the current cluster makes w small early, so more classes are pruned. The strict
  // comparisons below let it keep a sample on a tie.
  int best = current;
  double w = distance(best);
  // A class further than twice the best distance from the best mean cannot
  // be nearer (triangle inequality).
  for (int j = 0; j < best; ++j) {
    // Both values are squared, so twice the distance becomes a factor of 4. With w = 9 and means
    // 49 apart (3 and 7 unsquared), 36 < 49 skips class j, which is at least 4 away. The matrix
    // must have been generated from these same means.
    if (matrix && 4 * w < getClassDistance(matrix, best, j)) continue;
    const double d = distance(j);
    if (d < w) {
      best = j;
      w = d;
      break;
    }
  }
  // After an improvement below the old cluster, the scan resumes right behind the new best.
  // Classes before it were already ruled out against a larger w.
  for (int j = best + 1; j < k; ++j) {
    if (matrix && 4 * w < getClassDistance(matrix, best, j)) continue;
    const double d = distance(j);
    if (d < w) {
      best = j;
      w = d;
    }
  }
  return best;
}

SigRecord** NewClusterSignatures(int k) {
  // Zeroed entries let FreeClusterSignatures release a list that was only partly filled.
  auto** sigs = static_cast<SigRecord**>(std::calloc(k, sizeof(SigRecord*)));
  if (!sigs) return nullptr;
  for (int i = 0; i < k; ++i)
    if (!(sigs[i] = SigCreate())) {
      FreeClusterSignatures(sigs, k);
      return nullptr;
    }
  return sigs;
}

void FreeClusterSignatures(SigRecord** signatures, int k) {
  if (!signatures) return;
  for (int i = 0; i < k; ++i)
    if (signatures[i]) SigFree(signatures[i]);
  std::free(signatures);
}

void ClusterSignatures(SigClassifyOptions* o, const ClusterSamples& samples, const std::vector<int16_t>& assignments) {
  const int count = samples.Count();
  if (samples.bytes) {
    std::vector<std::vector<uint8_t>> bytes(samples.n);
    std::vector<uint8_t*> rows(samples.n);
    for (int c = 0; c < samples.n; ++c) {
      // The floats came from bytes, so converting them back loses nothing.
      bytes[c].assign(samples.values[c].begin(), samples.values[c].end());
      rows[c] = bytes[c].data();
    }
    CharComputeSignatureInfo(o, count, rows.data(), assignments.data());
  } else {
    std::vector<float*> rows(samples.n);
    for (int c = 0; c < samples.n; ++c) rows[c] = const_cast<float*>(samples.values[c].data());
    ComputeSignatureInfo(o, count, rows.data(), assignments.data());
  }
}

ClassMatrixOwner::~ClassMatrixOwner() { destroyClassMatrix(m); }

// Both arrays must have the same length. With a threshold of 0.01, a mean going from 200 to 201
// changes by 0.005 and is still; one going from 0 to 0.02 is not.
bool ClusterMeansSettled(const std::vector<double>& now, const std::vector<double>& before, double threshold) {
  for (size_t i = 0; i < now.size(); ++i) {
    const double change = std::fabs(now[i] - before[i]);
    if ((before[i] != 0 ? change / std::fabs(before[i]) : change) > threshold) return false;
  }
  return true;
}

// The iteration counts from 0: sample 500 of 1000 in iteration 3 of 16 gives 3.5 / 16, or 21
// percent. As last_ starts at 0, the callback first runs at a nonzero percentage.
bool ClusterProgress::Step(int sample, int count, int iteration, const char* text) {
  const double fraction = (static_cast<double>(sample) / count + iteration) / iterations_;
  const int percent = static_cast<int>(100 * fraction);
  if (percent == last_) return true;
  last_ = percent;
  return func_(fraction, text, data_) != 0;
}

ClusterSignatureList::ClusterSignatureList(SigClassifyOptions* options, int count) : options_(options), count_(count) {
  options->signatures = NewClusterSignatures(count);
}

ClusterSignatureList::~ClusterSignatureList() {
  // Works on the pointer the options hold now, so an array put there in the meantime must also
  // have count_ entries.
  if (keep_ || !options_->signatures) return;
  FreeClusterSignatures(options_->signatures, count_);
  options_->signatures = nullptr;
}

// The constructor cannot return a failure, so a caller asks here whether the allocation worked.
bool ClusterSignatureList::Made() const { return options_->signatures != nullptr; }

// Means stay fixed while samples are assigned, which keeps the class matrix valid for the whole
// pass; new sums are gathered separately. After a stop, the means are unchanged, but assignment
// and members are already partly updated.
bool ReassignClusters(const ClusterSamples& samples, std::vector<double>* means, int k, const ClassMatrix* matrix,
                      std::vector<int16_t>* assignment, std::vector<int>* members, ClusterProgress* progress,
                      int iteration, const char* text) {
  const int n = samples.n, count = samples.Count();
  std::vector<double> sums(static_cast<size_t>(k) * n, 0.0);
  std::fill(members->begin(), members->end(), 0);
  for (int s = 0; s < count; ++s) {
    int16_t& a = (*assignment)[s];
    if (a == 256) continue;
    // An index can be k or more when the number of clusters has dropped since it was stored.
    const int c = NearestClusterMean(samples, s, *means, k, matrix, a >= k ? 0 : a);
    a = static_cast<int16_t>(c);
    ++(*members)[c];
    for (int b = 0; b < n; ++b) sums[static_cast<size_t>(c) * n + b] += samples.values[b][s];
    if (!progress->Step(s, count, iteration, text)) return false;
  }
  for (int c = 0; c < k; ++c)
    if ((*members)[c] > 0)
      for (int b = 0; b < n; ++b)
        (*means)[static_cast<size_t>(c) * n + b] = sums[static_cast<size_t>(c) * n + b] / (*members)[c];
  return true;
}

// Squared distances 1 and 4 give a total of 1.25 and memberships 0.8 and 0.2. Zero distances are
// left out of the total to avoid dividing by 0; the second loop then takes its other branch.
void FuzzyMemberships(const double* d2, int k, double* u) {
  double total = 0, nearest = 1.0e38;
  for (int i = 0; i < k; ++i) {
    if (d2[i] > 0) total += 1 / d2[i];
    nearest = std::min(nearest, d2[i]);
  }
  for (int i = 0; i < k; ++i) u[i] = nearest > 0 ? (1 / d2[i]) / total : (d2[i] == 0 ? 1.0 : 0.0);
}

void ClusterReporter::Report(SigClassifyOptions* o, const std::vector<double>& means, const std::vector<int>& members,
                             int k, int iteration, const double* largestDeviation) {
  // Without a callback the signature records are left untouched.
  if (!func_) return;
  const int n = o->channelCount;
  for (int c = 0; c < k; ++c) {
    for (int b = 0; b < n; ++b) o->signatures[c]->Mean[b] = means[static_cast<size_t>(c) * n + b];
    o->signatures[c]->Samples = members[c];
    if (largestDeviation) o->signatures[c]->StdDev[0] = largestDeviation[c];
  }
  // Iterations count from 0 but are shown from 1. The text lives in this object, so the caller's
  // pointer must be restored before the object goes away.
  std::snprintf(buffer_, sizeof buffer_, "%d", iteration + 1);
  *text_ = buffer_;
  func_(o->signatures, k, n, buffer_);
}

int CheckKMeansParms(SigClassifyOptions* o, KMeansParms* p) {
  if (!o || !p || p->numClusters <= 1 || p->sampleSize <= 0 || p->maxIterations <= 0) return 0;
  if (!o->inputFile || !fpValidate(o->inputFile)) return 0;
  const int k = p->numClusters, n = o->channelCount;
  if (k > SIG_MAX_CLASSES) IMPErrInt(11, IMP_ERROR, "numClusters", k, -1);
  if (n < 1 || n > SIG_MAX_CHANNELS) IMPErrInt(11, IMP_ERROR, "channelCount", n, -1);
  // ComputeSignatureInfo and CharComputeSignatureInfo take their number of clusters from this
  // field.
  o->signatureCount = k;
  return 1;
}

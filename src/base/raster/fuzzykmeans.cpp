// The fuzzy K-means signature generator (declared in clustering.h): means moved by squared memberships of every
// sample until they settle, each sample then counted to its nearest cluster for the signatures.
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/common/sigrecord.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/raster/clustering.h"
#include "base/raster/clustersampling.h"
#include "base/raster/sigclassify.h"

namespace {

// Every mean moved by at most `threshold` of its former value, or of 1
// where that lies between -1 and 1.
bool Settled(const std::vector<double>& now, const std::vector<double>& before, double threshold) {
  // With a former mean of 200, a move to 201 counts as 0.005; from 0.2 to 0.21 it counts as 0.01,
  // because the divisor never falls below 1.
  for (size_t i = 0; i < now.size(); ++i)
    if (std::fabs(now[i] - before[i]) / std::max(std::fabs(before[i]), 1.0) > threshold) return false;
  return true;
}

// Answers 0 for refused parameters, missing starting means, a signature list that was not made, or
// a stop from the progress function. made.Keep() is reached on success alone.
int Generate(SigClassifyOptions* o, KMeansParms* p) {
  if (!CheckKMeansParms(o, p)) return 0;
  const int k = p->numClusters, n = o->channelCount;

  const ClusterSamples samples = SampleClusterImage(o, p->sampleSize, true);
  std::vector<double> means;
  if (!InitialClusterMeans(o, samples, k, p->seeded != 0, &means)) return 0;
  ClusterSignatureList made(o, k);
  if (!made.Made()) return 0;

  const int count = samples.Count();
  std::vector<int16_t> nearest(count, 0);
  std::vector<int> members(k);
  // means, sums and previous are flat: band b of cluster c is at c * n + b. Samples are the other
  // way round, band first.
  std::vector<double> sums(means.size()), weights(k), previous = means, d2(k), u(k);
  IMPProgressFunc progress = o->progress ? o->progress : IMPDummyProgress;
  char text[512];
  ClusterReporter reporter(p->report, &p->reportText);
  for (int t = 0; t < p->maxIterations; ++t) {
    std::snprintf(text, sizeof text, NLSLookup("@FuzzyKMeansIteration:Fuzzy K-Means Iteration %d of Maximum %d"), t + 1,
                  p->maxIterations);
    std::fill(sums.begin(), sums.end(), 0.0);
    std::fill(weights.begin(), weights.end(), 0.0);
    std::fill(members.begin(), members.end(), 0);
    // The means stay fixed during the pass over the samples and move only after it, so the order
    // of the samples does not steer the clusters.
    for (int s = 0; s < count; ++s) {
      int best = 0;
      double bestDistance = 1.0e38;
      for (int c = 0; c < k; ++c) {
        double d = 0;
        for (int b = 0; b < n; ++b) {
          const double v = samples.values[b][s] - means[static_cast<size_t>(c) * n + b];
          d += v * v;
        }
        d2[c] = d;
        // Only a strictly smaller distance wins, so a tie goes to the lower cluster number.
        if (d < bestDistance) bestDistance = d, best = c;
      }
      nearest[s] = static_cast<int16_t>(best);
      ++members[best];
      FuzzyMemberships(d2.data(), k, u.data());
      for (int c = 0; c < k; ++c) {
        // Squaring favours the close clusters: memberships 0.8 and 0.2 weigh 0.64 and 0.04, a
        // ratio of 16 instead of 4.
        const double w = u[c] * u[c];
        for (int b = 0; b < n; ++b) sums[static_cast<size_t>(c) * n + b] += w * samples.values[b][s];
        weights[c] += w;
      }
      // Sample 500 of 1000 in the third of 10 iterations gives (0.5 + 2) / 10 = 0.25. The progress
      // function is not called below one percent.
      const double fraction = (static_cast<double>(s) / count + t) / p->maxIterations;
      if (static_cast<int>(100 * fraction) != 0 && !progress(fraction, text, o->progressData)) return 0;
    }
    // A cluster without any weight keeps its mean.
    for (int c = 0; c < k; ++c)
      if (weights[c] > 0)
        for (int b = 0; b < n; ++b)
          means[static_cast<size_t>(c) * n + b] = sums[static_cast<size_t>(c) * n + b] / weights[c];
    reporter.Report(o, means, members, k, t);
    // The first iteration never ends the run, however little the means moved. Running out of
    // iterations is no failure: the signatures are made either way.
    const bool done = t >= 1 && Settled(means, previous, p->moveThreshold);
    previous = means;
    if (done) {
      std::fputs("Program Converged\n\n", stdout);
      break;
    }
  }
  std::vector<float*> rows(n);
  for (int b = 0; b < n; ++b) rows[b] = const_cast<float*>(samples.values[b].data());
  // nearest dates from the last pass, so it was measured against the means as they stood before
  // their final move.
  ComputeSignatureInfo(o, count, rows.data(), nearest.data());
  made.Keep();
  return 1;
}

}  // namespace

int FuzzyKMeansSigGenerate(SigClassifyOptions* options, KMeansParms* parms) {
  // The trap is given 0 as its value, the same answer Generate uses for failure.
  return IMPTrapValue(0, [&] { return Generate(options, parms); });
}

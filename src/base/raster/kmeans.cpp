// The K-means signature generator: defaults, then sample, seed, reassign with the distance matrix's pruning until the
// means settle, and turn the clusters into signatures (clustering.h declares it, clustersampling.h the steps).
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

// Turns a sample of the image into k cluster signatures. Starting means come from the sample; each
// round then reassigns the samples, updates the means in place and compares them with a copy from
// the round before. Trouble in a step gives 0, and success gives 1 once the signature list has
// been kept. KMeansSigGenerate runs this inside an error trap, with defaults available from
// InitKMeansParms.
int Generate(SigClassifyOptions* o, KMeansParms* p) {
  if (!CheckKMeansParms(o, p)) return 0;
  const int k = p->numClusters, n = o->channelCount;
  int pixels = 0, lines = 0;
  GDBSizeInfo(o->inputFile, &pixels, &lines, nullptr);
  // The comparison is made in 64 bits; the int product after it is below sampleSize and so fits. A
  // 100 by 100 image lowers 262144 to 10000.
  if (static_cast<int64_t>(pixels) * lines < p->sampleSize) p->sampleSize = pixels * lines;

  const ClusterSamples samples = SampleClusterImage(o, p->sampleSize);
  std::vector<double> means;
  if (!InitialClusterMeans(o, samples, k, p->seeded != 0, &means)) return 0;
  ClusterSignatureList made(o, k);
  if (!made.Made()) return 0;

  ClassMatrixOwner matrix;
  // From 1000 clusters up no matrix is made, and ReassignClusters receives a null pointer instead.
  if (k < 1000 && !(matrix.m = createClassMatrix(k))) return 0;
  std::vector<double*> rows(k);
  // These point into the buffer of means, so the matrix is built from current values; means must
  // not be reallocated while they are in use.
  for (int i = 0; i < k; ++i) rows[i] = &means[static_cast<size_t>(i) * n];

  const int count = samples.Count();
  std::vector<int16_t> assignment(count, 0);
  std::vector<int> members(k);
  std::vector<double> previous = means;
  ClusterProgress progress(o->progress, o->progressData, p->maxIterations);
  char text[512];
  ClusterReporter reporter(p->report, &p->reportText);
  for (int t = 0; t < p->maxIterations; ++t) {
    std::snprintf(text, sizeof text, NLSLookup("@KMeansIteration:KMeans Iteration %d of Maximum %d"), t + 1,
                  p->maxIterations);
    if (matrix.m) generateClassMatrix(matrix.m, rows.data(), k, n);
    if (!ReassignClusters(samples, &means, k, matrix.m, &assignment, &members, &progress, t, text)) return 0;
    reporter.Report(o, means, members, k, t);
    // The first round cannot end the loop, however little the means moved.
    const bool done = t >= 1 && ClusterMeansSettled(means, previous, p->moveThreshold);
    previous = means;
    if (done) {
      std::fputs("Program Converged\n\n", stdout);
      break;
    }
  }
  ClusterSignatures(o, samples, assignment);
  // A cluster that never received a sample keeps its last mean.
  for (int c = 0; c < k; ++c)
    if (o->signatures[c]->Samples == 0)
      for (int b = 0; b < n; ++b) o->signatures[c]->Mean[b] = means[static_cast<size_t>(c) * n + b];
  made.Keep();
  return 1;
}

}  // namespace

KMeansParms* InitKMeansParms(KMeansParms* parms) {
  parms->numClusters = 16;
  parms->maxIterations = 16;
  parms->moveThreshold = 0.01;
  parms->seeded = 0;
  parms->sampleSize = 262144;
  return parms;
}

int KMeansSigGenerate(SigClassifyOptions* options, KMeansParms* parms) {
  return IMPTrapValue(0, [&] { return Generate(options, parms); });
}

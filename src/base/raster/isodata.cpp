// The ISODATA signature generator (declared in clustering.h): clusters reassigned, small ones discarded, spread ones
// split and near ones lumped until the passes run out, then sorted by first-channel mean; and the box overlap test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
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

// Lies above every possible cluster index, because Generate refuses a maxClusters of 256 or more.
constexpr int16_t kExcluded = 256;

// Keeps the clusters whose flag is false, closing up in order, and
// renumbers the samples; samples of a removed cluster become `removedTo`
// (excluded), or keep their index when that is -1.
void CloseUp(const std::vector<bool>& removed, int n, std::vector<double>* means, std::vector<int>* members,
             std::vector<int16_t>* assignment, int removedTo) {
  const int k = static_cast<int>(removed.size());
  // Maps old indices to new ones. Removing the middle one of three clusters gives 0, -1, 1, so
  // samples of cluster 2 move to 1.
  std::vector<int> to(k, -1);
  int kept = 0;
  for (int i = 0; i < k; ++i) {
    if (removed[i]) continue;
    to[i] = kept;
    // The target row is never beyond the source row, so no row is overwritten before it has been
    // moved.
    std::copy_n(means->begin() + static_cast<size_t>(i) * n, n, means->begin() + static_cast<size_t>(kept) * n);
    (*members)[kept] = (*members)[i];
    ++kept;
  }
  for (int16_t& a : *assignment) {
    // Samples already excluded fall outside the range and keep their mark.
    if (a < 0 || a >= k) continue;
    if (to[a] >= 0)
      a = static_cast<int16_t>(to[a]);
    else if (removedTo >= 0)
      a = static_cast<int16_t>(removedTo);
  }
}

// Each pass reassigns the samples, measures the clusters, then does at most one of three things:
// discard, split or lump. After any of them the next pass starts with a new reassignment, because
// the measurements no longer fit the clusters. Here k is the live cluster count, while the arrays
// have room for maxClusters.
int Generate(SigClassifyOptions* o, IsoDataParms* p) {
  if (!o || !p || p->numClusters <= 1 || p->sampleSize <= 0 || p->maxIterations <= 0 || p->maxClusters <= 1 ||
      p->maxClusters < p->minClusters || p->maxClusters >= 256)
    return 0;
  if (!o->inputFile || !fpValidate(o->inputFile)) return 0;
  // The working arrays hold maxClusters clusters.
  if (p->numClusters > p->maxClusters) IMPErrInt(11, IMP_ERROR, "numClusters", p->numClusters, -1);
  const int n = o->channelCount, maxK = p->maxClusters;
  if (n < 1 || n > SIG_MAX_CHANNELS) IMPErrInt(11, IMP_ERROR, "channelCount", n, -1);
  int k = p->numClusters;
  o->signatureCount = k;

  const ClusterSamples samples = SampleClusterImage(o, p->sampleSize);
  std::vector<double> means;
  // Seeding asked for without signatures starts all clusters at zero; otherwise
  // InitialClusterMeans supplies the means.
  if (p->seeded && !o->signatures) {
    means.assign(static_cast<size_t>(k) * n, 0.0);
  } else if (!InitialClusterMeans(o, samples, k, p->seeded != 0, &means)) {
    return 0;
  }
  means.resize(static_cast<size_t>(maxK) * n, 0.0);
  ClusterSignatureList made(o, maxK);
  if (!made.Made()) return 0;

  const int count = samples.Count();
  std::vector<int16_t> assignment(count, 0);
  std::vector<int> members(maxK);
  std::vector<double> previous(means.size(), 0.0), deviation(means.size());
  std::vector<double> spread(maxK), sigmaMax(maxK);
  std::vector<int> sigmaChannel(maxK);
  std::vector<double*> rows(maxK);
  // These pointers look into the storage of means, so means must already have its full size here
  // and must not be reallocated while they are in use. CloseUp moves rows in place and keeps them
  // valid.
  for (int i = 0; i < maxK; ++i) rows[i] = &means[static_cast<size_t>(i) * n];
  ClusterProgress progress(o->progress, o->progressData, p->maxIterations);
  char text[512];
  ClusterReporter reporter(p->report, &p->reportText);

  // There is no increment here: each branch advances t itself. A pass that discards clusters
  // repeats with the same t, which cannot go on forever as k falls every time.
  for (int t = 0; t < p->maxIterations;) {
    const bool last = t == p->maxIterations - 1;
    if (last) p->lumpDistance = 0;
    std::snprintf(text, sizeof text, NLSLookup("@IsodataIteration:Isodata Iteration %d of Maximum %d"), t + 1,
                  p->maxIterations);
    ClassMatrixOwner matrix;
    if (k < 1000) {
      if (!(matrix.m = createClassMatrix(k))) return 0;
      generateClassMatrix(matrix.m, rows.data(), k, n);
    }
    if (!ReassignClusters(samples, &means, k, matrix.m, &assignment, &members, &progress, t, text)) return 0;

    // Spread of each cluster about its new mean.
    std::fill(deviation.begin(), deviation.end(), 0.0);
    std::fill(spread.begin(), spread.end(), 0.0);
    for (int s = 0; s < count; ++s) {
      const int c = assignment[s];
      // The mark 256 is no cluster index and would reach past the per-cluster arrays.
      if (c == kExcluded) continue;
      double d2 = 0;
      for (int b = 0; b < n; ++b) {
        const double d = samples.values[b][s] - means[static_cast<size_t>(c) * n + b];
        deviation[static_cast<size_t>(c) * n + b] += d * d;
        d2 += d * d;
      }
      spread[c] += std::sqrt(d2);
    }
    // The average of the clusters' mean distances, weighted by members: with no excluded samples,
    // 10 members at 2 and 30 at 4 give 140 / 40 = 3.5. Only clusters at or above it may be split.
    double overall = 0;
    for (int c = 0; c < k; ++c) {
      sigmaMax[c] = 0;
      sigmaChannel[c] = 0;
      if (members[c] == 0) continue;
      for (int b = 0; b < n; ++b) {
        const double sd = std::sqrt(deviation[static_cast<size_t>(c) * n + b] / members[c]);
        // The channel with the largest deviation is remembered because a split moves the two
        // halves apart along it; on a tie the lower channel stays.
        if (sd > sigmaMax[c]) sigmaMax[c] = sd, sigmaChannel[c] = b;
      }
      spread[c] /= members[c];
      overall += members[c] * spread[c];
    }
    if (count > 0) overall /= count;

    reporter.Report(o, means, members, k, t, sigmaMax.data());

    // Discarding: the samples of a small cluster never come back.
    std::vector<bool> small(k, false);
    int discarded = 0;
    for (int c = 0; c < k; ++c)
      if (members[c] < p->minSamples) {
        if (p->discardCallback) p->discardCallback(c + 1, p->discardData);
        small[c] = true;
        ++discarded;
      }
    if (discarded) {
      std::vector<double> old = previous;
      CloseUp(small, n, &means, &members, &assignment, kExcluded);
      // The previous means follow their clusters.
      std::vector<int> dummy(k);
      std::vector<int16_t> none;
      // Only the rows of old matter in this call; the dummy counts and the empty assignment just
      // satisfy the signature.
      CloseUp(small, n, &old, &dummy, &none, -1);
      previous = old;
      k -= discarded;
      o->signatureCount = k;
      if (k == 0)
        IMPError(0, IMP_ERROR, "%s",
                 NLSLookup("@NoMoreClassRemainAfterReduction:No more classes remain after reduction"));
    }
    // The final pass may discard but neither splits nor lumps, so the assignment still matches the
    // clusters when the signatures are made.
    if (last) break;
    // sigmaMax and spread were not closed up with the means and still have the old numbering, so
    // they must be measured again before a split can use them.
    if (discarded) continue;

    // Splitting is tried on even passes only, counted from 0, and while there are fewer than twice
    // the requested clusters.
    if (t % 2 == 0 && k < 2 * p->numClusters && k <= maxK) {
      int splits = 0;
      for (int c = 0; c < k; ++c) {
        // Besides being wide, a cluster must be large enough to halve: with minSamples 5 it needs
        // at least 13 members. That demand is dropped when no more than half the requested
        // clusters are left.
        if (!(sigmaMax[c] > p->stdDevThreshold && spread[c] >= overall &&
              (members[c] > 2 * p->minSamples + 2 || k <= p->numClusters / 2)))
          continue;
        // k + splits + 1 is the count after this split; it has to stay below maxK and within twice
        // the requested number.
        if (k + splits + 1 >= maxK || k + splits + 1 > 2 * p->numClusters) break;
        if (p->splitCallback) p->splitCallback(c + 1, p->splitData);
        const int added = k + splits++;
        double* from = &means[static_cast<size_t>(c) * n];
        double* to = &means[static_cast<size_t>(added) * n];
        std::copy_n(from, n, to);
        // The halves end up one deviation apart: a mean of 100 with sigmaMax 12 becomes 94 and
        // 106. The other channels stay equal.
        from[sigmaChannel[c]] -= 0.5 * sigmaMax[c];
        to[sigmaChannel[c]] += 0.5 * sigmaMax[c];
        members[added] = 0;
      }
      if (splits) {
        k += splits;
        o->signatureCount = k;
        ++t;
        continue;
      }
    }
    if (k <= p->minClusters) {
      ++t;
      continue;
    }

    auto distance = [&](int a, int b) {
      double s = 0;
      for (int c = 0; c < n; ++c) s += (rows[a][c] - rows[b][c]) * (rows[a][c] - rows[b][c]);
      return std::sqrt(s);
    };
    double nearest = HUGE_VAL;
    for (int a = 0; a < k; ++a)
      for (int b = a + 1; b < k; ++b) nearest = std::min(nearest, distance(a, b));
    if (nearest <= p->lumpDistance) {
      std::vector<bool> marked(k, false), mergedAway(k, false);
      int merges = 0;
      // Takes the closest remaining pair each time. Both partners are marked, so a cluster merges
      // at most once per pass, and the limit on minClusters counts the merges already made.
      for (int pair = 0; pair < p->maxPairs; ++pair) {
        int bi = -1, bj = -1;
        double best = HUGE_VAL;
        for (int a = 0; a < k; ++a)
          for (int b = a + 1; b < k; ++b)
            if (!marked[a] && !marked[b] && distance(a, b) < best) best = distance(a, b), bi = a, bj = b;
        if (bi < 0 || best > p->lumpDistance || k - merges <= p->minClusters) break;
        if (p->lumpCallback) p->lumpCallback(bi + 1, bj + 1, p->discardData);
        marked[bi] = marked[bj] = true;
        const double ni = members[bi], nj = members[bj];
        // The mean is weighted by members: 30 at 10 and 10 at 20 give 12.5. Two empty clusters
        // keep the mean of the lower index, which is the one that survives.
        for (int c = 0; c < n; ++c)
          rows[bi][c] = ni + nj > 0 ? (ni * rows[bi][c] + nj * rows[bj][c]) / (ni + nj) : rows[bi][c];
        members[bi] += members[bj];
        mergedAway[bj] = true;
        ++merges;
      }
      // The samples of a merged-away cluster look for their mean afresh.
      CloseUp(mergedAway, n, &means, &members, &assignment, k - merges);
      std::vector<int> dummy(k);
      std::vector<int16_t> none;
      CloseUp(mergedAway, n, &previous, &dummy, &none, -1);
      k -= merges;
      o->signatureCount = k;
      ++t;
      continue;
    }

    // On the first pass previous still holds only zeros, so there is nothing to compare with. Only
    // passes that get this far store their means for the next comparison.
    const bool settled =
        t > 0 && ClusterMeansSettled(std::vector<double>(means.begin(), means.begin() + k * n),
                                     std::vector<double>(previous.begin(), previous.begin() + k * n), p->moveThreshold);
    previous = means;
    if (settled) {
      std::fputs("Program Converged\n\n", stdout);
      break;
    }
    ++t;
  }

  // Ascending first-channel means, by exchanges as the clusters stand.
  std::vector<int> order(k);
  std::iota(order.begin(), order.end(), 0);
  for (int i = 0; i < k; ++i)
    for (int j = i + 1; j < k; ++j)
      if (rows[order[j]][0] < rows[order[i]][0]) std::swap(order[i], order[j]);
  // The inverse of order: first-channel means 30, 10, 20 give the order 1, 2, 0 and the ranks 2,
  // 0, 1. Only the samples are renumbered; the signatures are then built from them, not from the
  // means.
  std::vector<int> rank(k);
  for (int i = 0; i < k; ++i) rank[order[i]] = i;
  for (int16_t& a : assignment)
    if (a >= 0 && a < k) a = static_cast<int16_t>(rank[a]);
  o->signatureCount = k;
  ClusterSignatures(o, samples, assignment);
  for (int i = 0; i < k; ++i) o->classCounts[i] = 0;
  made.Keep();
  return 1;
}

}  // namespace

// With all three cluster counts at 16 lumping is never reached, and splitting finds room only once
// k has dropped to 14. Set the counts apart to let the number of clusters vary.
void InitIsoDataParms(IsoDataParms* p) {
  *p = IsoDataParms{};
  p->minClusters = p->maxClusters = p->numClusters = 16;
  p->maxIterations = 20;
  p->moveThreshold = 0.01;
  p->minSamples = 5;
  p->stdDevThreshold = 10.0;
  p->lumpDistance = 1.0;
  p->maxPairs = 5;
  p->sampleSize = 262144;
}

// Errors raised inside Generate are trapped here, so the caller sees 0 for them as for refused
// parameters.
int IsoDataSigGenerate(SigClassifyOptions* options, IsoDataParms* parms) {
  return IMPTrapValue(0, [&] { return Generate(options, parms); });
}

// Boxes that merely touch do not overlap: 0 to 10 and 10 to 20 give 0. A box with no extent on an
// axis counts when it lies strictly inside the other, as 5 to 5 does in 0 to 10. Each minimum must
// not exceed its maximum.
int IsOverlap(double x1min, double y1min, double x1max, double y1max, double x2min, double y2min, double x2max,
              double y2max) {
  auto axis = [](double a0, double a1, double b0, double b1) {
    if (std::max(a0, b0) < std::min(a1, b1)) return true;
    if (a0 == a1 && b0 < a0 && a0 < b1) return true;
    return b0 == b1 && a0 < b0 && b0 < a1;
  };
  return axis(x1min, x1max, x2min, x2max) && axis(y1min, y1max, y2min, y2max) ? 1 : 0;
}

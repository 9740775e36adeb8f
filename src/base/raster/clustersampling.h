// Steps the clustering generators share but do not export: sampling the
// image on a grid, the initial means, the nearest-mean search and the new
// signature list.
#pragma once

#include <cstdint>
#include <vector>

#include "base/low/progress.h"

struct ClassMatrix;
struct KMeansParms;
struct SigClassifyOptions;
struct SigRecord;

struct ClusterSamples {
  bool bytes = false;  // every channel is 8-bit unsigned
  int n = 0;
  std::vector<std::vector<float>> values;  // one array per channel
  std::vector<double> low, high;           // sampled extremes per channel
  int Count() const { return values.empty() ? 0 : static_cast<int>(values[0].size()); }
};

// The checks K-means and fuzzy K-means make of their parameters: 0 for
// parameters that cannot run, an error for counts the signatures cannot
// hold; 1 with the options' signature count set to the cluster count.
int CheckKMeansParms(SigClassifyOptions* options, KMeansParms* parms);
// At most sampleSize pixels of the options' window (created, and left in
// the options, when missing), skipping background pixels and those the
// pixel filter rejects. The fuzzy variant reads reals always and takes one
// step for pixels and lines without searching for a better one.
ClusterSamples SampleClusterImage(SigClassifyOptions* options, int sampleSize, bool fuzzy = false);
// K means of n values, along the diagonal of the sampled range or, seeded,
// those of the options' signatures, which are then freed. False when a
// seed is missing.
bool InitialClusterMeans(SigClassifyOptions* options, const ClusterSamples& samples, int k, bool seeded,
                         std::vector<double>* means);
// The cluster whose mean is nearest to sample s, the current one winning
// ties; matrix may be none.
int NearestClusterMean(const ClusterSamples& samples, int s, const std::vector<double>& means, int k,
                       const ClassMatrix* matrix, int current);
// K fresh records in a malloc'd array; none when memory is short.
SigRecord** NewClusterSignatures(int k);
void FreeClusterSignatures(SigRecord** signatures, int k);
// The signatures of the clusters, in the sample type's variant.
void ClusterSignatures(SigClassifyOptions* options, const ClusterSamples& samples,
                       const std::vector<int16_t>& assignments);
// Owns a class matrix for a run.
struct ClassMatrixOwner {
  ClassMatrix* m = nullptr;
  ~ClassMatrixOwner();
};
// Every mean moved by at most `threshold` of its former value (the plain
// difference where the former value is 0).
bool ClusterMeansSettled(const std::vector<double>& now, const std::vector<double>& before, double threshold);
// The progress of the sample loops, called only when the whole percentage
// of (sample / count + iteration) / iterations changes. False: stop.
class ClusterProgress {
 public:
  ClusterProgress(IMPProgressFunc func, void* data, int iterations)
      : func_(func ? func : IMPDummyProgress), data_(data), iterations_(iterations) {}
  bool Step(int sample, int count, int iteration, const char* text);

 private:
  IMPProgressFunc func_;
  void* data_;
  int iterations_;
  int last_ = 0;
};
// The generator's new signature list in the options: freed (and the
// options' pointer cleared) when the run fails, kept once it is done.
class ClusterSignatureList {
 public:
  ClusterSignatureList(SigClassifyOptions* options, int count);
  ~ClusterSignatureList();
  bool Made() const;
  void Keep() { keep_ = true; }

 private:
  SigClassifyOptions* options_;
  int count_;
  bool keep_ = false;
};
// One pass of the nearest-mean search over the samples, counting the
// members, then the new means (a cluster without samples keeps its mean).
// Excluded samples (index 256) stay out; an index not below k starts again
// from cluster 0. False when the progress function asked to stop.
bool ReassignClusters(const ClusterSamples& samples, std::vector<double>* means, int k, const ClassMatrix* matrix,
                      std::vector<int16_t>* assignment, std::vector<int>* members, ClusterProgress* progress,
                      int iteration, const char* text);
// The fuzzy memberships (exponent 2) of a sample at squared distances d2
// from k means: in proportion to 1 / d2, or, when the sample lies on a
// mean, 1 for every mean it lies on and 0 elsewhere.
void FuzzyMemberships(const double* d2, int k, double* u);
// The generators' report after each iteration: the records get the means
// and member counts (and, given, the largest deviations in their first
// deviation), the caller's text pointer the iteration number for the
// call; the pointer comes back when the run ends.
class ClusterReporter {
 public:
  typedef void (*Func)(SigRecord** signatures, int clusters, int channels, const char* text);
  ClusterReporter(Func func, char** text) : func_(func), text_(text), former_(*text) {}
  ~ClusterReporter() { *text_ = former_; }
  ClusterReporter(const ClusterReporter&) = delete;
  ClusterReporter& operator=(const ClusterReporter&) = delete;
  void Report(SigClassifyOptions* options, const std::vector<double>& means, const std::vector<int>& members, int k,
              int iteration, const double* largestDeviation = nullptr);

 private:
  Func func_;
  char** text_;
  char* former_;
  char buffer_[16];
};

// Steps the clustering generators share but do not export: sampling the
// image on a grid, the initial means, the nearest-mean search and the new
// signature list.
#pragma once

#include <cstdint>
#include <vector>

struct ClassMatrix;
struct SigClassifyOptions;
struct SigRecord;

struct ClusterSamples {
  bool bytes = false;  // every channel is 8-bit unsigned
  int n = 0;
  std::vector<std::vector<float>> values;  // one array per channel
  std::vector<double> low, high;           // sampled extremes per channel
  int Count() const { return values.empty() ? 0 : static_cast<int>(values[0].size()); }
};

// At most sampleSize pixels of the options' window (created, and left in
// the options, when missing), skipping background pixels and those the
// pixel filter rejects.
ClusterSamples SampleClusterImage(SigClassifyOptions* options, int sampleSize);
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

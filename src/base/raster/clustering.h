// What the unsupervised generators share: the class distance matrix that
// prunes the nearest-mean search, the conversion of clusters into class
// signatures, and the K-means generator itself.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

struct SigClassifyOptions;
struct SigRecord;

// The squared distances between the means of every pair a < b of k
// classes, row a holding (a, a + 1) ... (a, k - 1).
struct ClassMatrix {
  int k;
  double* distances;
};

ZYQ_API ClassMatrix* createClassMatrix(int k);
ZYQ_API void destroyClassMatrix(ClassMatrix* matrix);
// means: k pointers to n doubles. Answers k - 1.
ZYQ_API int generateClassMatrix(ClassMatrix* matrix, double** means, int k, int n);
// Either order; 0 for a = b.
ZYQ_API double getClassDistance(const ClassMatrix* matrix, int a, int b);
// 1 when class b cannot be nearer than a to a point whose squared distance
// to the mean of a is x.
ZYQ_API int isFurtherAway(const ClassMatrix* matrix, int a, int b, double x);

// The signatures of the options' signatureCount clusters from the samples
// (one array per channel) and their cluster indices; an index outside the
// clusters puts a sample in none. Population covariances; a cluster without
// samples, or whose covariance is singular, gets determinant 0 and keeps
// its earlier inverse factor.
ZYQ_API void ComputeSignatureInfo(SigClassifyOptions* options, int sampleCount, float** samples,
                                  const int16_t* assignments);
ZYQ_API void CharComputeSignatureInfo(SigClassifyOptions* options, int sampleCount, uint8_t** samples,
                                      const int16_t* assignments);
// The n x n matrix (row by row) becomes, in its upper triangle, U with
// U'U = the matrix; a row whose pivot is not positive becomes 0.
ZYQ_API void TriangularDecompose(int n, double* matrix);

struct KMeansParms {
  int32_t numClusters;    // K, more than 1
  int32_t maxIterations;  // more than 0
  double moveThreshold;   // relative change of a mean below which it is still
  int32_t seeded;         // the initial means come from the options' signatures
  int32_t sampleSize;     // budget of sampled pixels
  void (*report)(SigRecord** signatures, int clusters, int channels, const char* text);
  char* reportText;
};

// 16 clusters, 16 iterations, threshold 0.01, not seeded, 262144 samples;
// report and reportText are left alone. Answers the record.
ZYQ_API KMeansParms* InitKMeansParms(KMeansParms* parms);
// Replaces the options' signatures by a new array (malloc) of K records
// (SigCreate) in the order of the initial means. 1 on success, else 0.
ZYQ_API int KMeansSigGenerate(SigClassifyOptions* options, KMeansParms* parms);
// Fuzzy K-means (exponent 2) with the same parameters; the signatures come
// from each sample's nearest cluster.
ZYQ_API int FuzzyKMeansSigGenerate(SigClassifyOptions* options, KMeansParms* parms);

struct IsoDataParms {
  int32_t minClusters;  // merging stops there
  int32_t maxClusters;  // 2 ... 255, not below minClusters or numClusters
  int32_t numClusters;  // at the start, more than 1
  int32_t maxIterations;
  double moveThreshold;
  int32_t minSamples;  // a cluster with fewer is discarded
  double stdDevThreshold;
  double lumpDistance;  // set to 0 when the last iteration is reached
  int32_t maxPairs;     // most merges in one iteration
  int32_t seeded;
  int32_t sampleSize;
  void (*report)(SigRecord** signatures, int clusters, int channels, const char* text);
  char* reportText;
  // Clusters are numbered from 1; the merge callback gets discardData.
  void (*discardCallback)(int cluster, void* data);
  void* discardData;
  void (*splitCallback)(int cluster, void* data);
  void* splitData;
  void (*lumpCallback)(int first, int second, void* data);
};

// 16, 16 and 16 clusters, 20 iterations, threshold 0.01, 5 samples, 10.0,
// 1.0, 5 pairs, not seeded, 262144 samples, no callbacks.
ZYQ_API void InitIsoDataParms(IsoDataParms* parms);
// Replaces the options' signatures by a new array (malloc) of maxClusters
// records of which the first signatureCount are the clusters, in ascending
// order of their first-channel mean. 1 on success, else 0.
ZYQ_API int IsoDataSigGenerate(SigClassifyOptions* options, IsoDataParms* parms);
// 1 when the two axis-parallel rectangles overlap: on both axes the
// interiors meet, or one interval is a point strictly inside the other.
ZYQ_API int IsOverlap(double x1min, double y1min, double x1max, double y1max, double x2min, double y2min, double x2max,
                      double y2max);

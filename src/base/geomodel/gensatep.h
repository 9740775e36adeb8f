// The epipolar pair of a stereo pair of raw images with sensor models: two
// new native files whose conjugate points lie on the same output line.
#pragma once

#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct GCPInfo;

// Resamples the two inputs' channels (1-based lists of `channels` each)
// along the epipolar curves traced through the two models of `kind`
// (1 satellite, 2 orbit, built here from segment 2 of each input and its
// GCPs, 3 rational function, 4 airphoto) into two 8-bit native files,
// reduced by `factor` with filter 0 mean, 1 median or 2 mode. Each output
// receives its model and its GCP set. cacheMegabytes 0 is 32,000,000
// bytes. 1 when both were written; 0 when an output could not be made or
// the progress callback answered 0. An existing output of the same name is
// replaced.
ZYQ_API int GenSatEpipolar(const char* input1, const char* input2, const char* output1, const char* output2,
                           int channels, const int* channels1, const int* channels2, int factor, int filter, int kind,
                           void* model1, void* model2, GCPInfo* gcps1, GCPInfo* gcps2, int cacheMegabytes,
                           IMPProgressFunc progress, void* progressData);

// Segment 2 (an orbit) of from copied whole into a new segment of out.
void SatEpCopyOrbit(FILE* from, FILE* out, const char* description, const char* history);

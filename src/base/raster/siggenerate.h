// Class signatures from training pixels: the codes of a training channel
// select each class's pixels of an image, whose statistics become the
// signature's mean, deviations, covariance and inverse-covariance factor.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "platform/export/zyqapi.h"

struct SigRecord;

// Fills Samples, Mean, StdDev, LowerPP, UpperPP, Determinant, Covariance
// and ICovariance of every signature from the pixels of the window whose
// training code equals its Encoding (the first signature wins a shared
// code). The progress function (optional) gets -1 first, the fraction of
// lines done with "Generating Signatures" before each line, and 1.01 at
// the end. 1 when done, 0 when the progress function asked to stop.
ZYQ_API int SigGenerate(FILE* image, FILE* training, int count, SigRecord** sigs, int channelCount, const int* channels,
                        int trainingChannel, int xOffset, int yOffset, int width, int height, IMPProgressFunc progress,
                        void* progressData);

// The three steps of the generation. The accumulator holds count * n * n
// doubles (the packed cross-product sums of each signature); the post
// processing releases it.
ZYQ_API double* SigGenInitialize(int count, SigRecord** sigs, int channelCount);
// One line: n pixel-interleaved reals per pixel and one training byte.
ZYQ_API void SigGenAccumulate(int count, SigRecord** sigs, int channelCount, double* accumulator, const float* pixels,
                              const uint8_t* training, int pixelCount);
// Means, covariances and the reconditioned factor of every signature; what
// was forced is reported as one warning.
ZYQ_API void SigGenPostProcess(int count, SigRecord** sigs, int channelCount, double* accumulator);

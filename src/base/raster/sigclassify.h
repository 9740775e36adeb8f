// Supervised classification of a multichannel image window by class
// signatures: minimum distance, parallelepiped and maximum likelihood
// kernels behind one dispatcher. The clustering generators fill the same
// request record's signature list before the caller classifies with it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/low/progress.h"
#include "base/raster/channelwindow.h"
#include "platform/export/zyqapi.h"

struct SigRecord;

// Answers non-zero when output pixel (x, y) is to be classified.
typedef int (*SigPixelFilter)(int x, int y, void* data);

enum { SIG_MAX_CLASSES = 256, SIG_COUNT_TOTAL = 256 };

struct ZYQ_API SigClassifyOptions {
  int32_t method;  // 1 minimum distance ... 5 parallelepiped with ties
  FILE* inputFile;
  int32_t channelCount;        // 1 to 16
  int32_t* channels;           // 1-based, in the order of the signatures' channels
  ChannelWindow* inputWindow;  // none: the whole channel
  int32_t signatureCount;      // 1 to 256
  SigRecord** signatures;
  FILE* outputFile;
  int32_t outputChannel;
  ChannelWindow* outputWindow;  // none: the whole output channel
  int32_t reserved[5];
  IMPProgressFunc progress;
  void* progressData;
  SigPixelFilter pixelFilter;  // none classifies every pixel
  void* pixelFilterData;
  const float* backgroundValue;  // a pixel with any channel equal to it is left out
  // Element i counts the pixels given to signature i (255 also counts the
  // unresolved parallelepiped overlaps); element 256 every decided pixel.
  // 64-bit: an image may hold more pixels than a 32-bit count reaches.
  int64_t classCounts[SIG_MAX_CLASSES + 1];
};

// Method 3, output channel 1, the dummy progress, everything else none or
// 0. Answers 0.
ZYQ_API int InitSigClassifyOptions(SigClassifyOptions* options);

// Fills missing windows with the whole channel for the call (they are
// missing again afterwards), clears the counters of the signatures and the
// total, and runs the kernel of the method. 1 when every output line was
// written; 0 when the progress function asked to stop, for another method,
// or after an error (signature count outside 1 ... 256 or channel count
// outside 1 ... 16 among them).
ZYQ_API int SigClassify(SigClassifyOptions* options);

// The kernels expect both windows filled in and the counters cleared.
ZYQ_API int CAMinDisClassification(SigClassifyOptions* options);
ZYQ_API int CAPPClassification(SigClassifyOptions* options);
ZYQ_API int CAFullClassification(SigClassifyOptions* options);
ZYQ_API int CAFullNoNuClassification(SigClassifyOptions* options);
ZYQ_API int CATiesClassification(SigClassifyOptions* options);

// Raises a parameter error unless the request's signature and channel
// counts fit the fixed per-class and per-channel arrays.
void SigCheckLimits(const SigClassifyOptions* options);
// True when any of the pixel's channel values is the background value.
bool SigIsBackground(const SigClassifyOptions& options, const float* pixel);

// The text report of a finished classification: pixels per signature, the
// confusion matrix of the output channel against the training codes in
// `trainingChannel` of the output file (0 where there is none), accuracy,
// kappa and a breakdown per training site. A percentage or ratio whose
// divisor is 0 is written as 0. The caller frees the text with free().
ZYQ_API char* SigClassifyReport(const SigClassifyOptions* options, int trainingChannel);

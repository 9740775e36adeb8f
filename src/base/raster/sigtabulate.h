// The confusion table of a classified channel against a training channel
// and the kappa statistic over it, shared by the classification reports.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/export/zyqapi.h"

// cells[t * 256 + r] counts the pixels of training code t classified to
// result code r; the totals are per code, over every pixel read.
struct ZYQ_API SigConfusion {
  SigConfusion();
  int64_t At(int training, int result) const { return cells[static_cast<size_t>(training) * 256 + result]; }
  std::vector<int64_t> cells;
  int64_t trainTotal[256];
  int64_t resultTotal[256];
  int64_t pixels;  // width times height of the channels
};

// Reads both channels of the file as bytes, one line at a time. 1, or 0
// after a trapped error (the table then holds what was read).
ZYQ_API int SigTabulate(FILE* fp, int resultChannel, int trainingChannel, SigConfusion* table);

// Cohen's kappa of the training pixels (training codes 1 to 255) against
// their result codes, each code its own category in both, with the
// standard deviation of its large-sample variance. A statistic whose
// divisor is 0 (one category, no training pixels) is 0.
struct SigKappa {
  double kappa;
  double deviation;
};
ZYQ_API SigKappa SigKappaOf(const SigConfusion& table);

// The class signature of a supervised classification: statistics of one
// class over up to 16 image channels.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

enum { SIG_MAX_CHANNELS = 16, SIG_MATRIX_SIZE = SIG_MAX_CHANNELS * (SIG_MAX_CHANNELS + 1) / 2 };

// The record owns its two texts and seven arrays, each allocated at full
// capacity (16 entries, 136 for the matrices) whatever the channel count.
// The matrices hold an upper triangle packed by rows: row i holds columns
// i to n - 1.
struct ZYQ_API SigRecord {
  char* Name;
  char* Description;
  int32_t Samples;
  int32_t Channels;      // n, 0 to 16
  int32_t* ChannelList;  // 0 marks an empty entry
  double* Mean;
  double* StdDev;
  double* LowerPP;  // parallelepiped limits, in standard deviations
  double* UpperPP;
  double Determinant;
  double Threshold;
  double Bias;
  double* ICovariance;  // U with U'U the inverse of the covariance
  double* Covariance;
  int32_t Encoding;  // the class code
};

// A new record: empty texts, zero arrays, threshold 3.0 and bias 1.0. Null
// when it cannot be built.
ZYQ_API SigRecord* SigCreate();
ZYQ_API void SigFree(SigRecord* record);

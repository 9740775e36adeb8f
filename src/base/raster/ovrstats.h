// A statistics accumulator of a stream of values (count, sum, extremes,
// sum of squares), with a chain of further accumulators, one per level of
// differences between successive values.
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

class ZYQ_API OVRStatsObj {
 public:
  explicit OVRStatsObj(int16_t levels = 0);
  virtual ~OVRStatsObj();
  // An accumulator owns its chain.
  OVRStatsObj(const OVRStatsObj&) = delete;
  OVRStatsObj& operator=(const OVRStatsObj&) = delete;

  virtual void Reset();
  void ReadValue(double value);
  // Merges the other accumulator level by level, as deep as both chains go.
  void ReadStatsObj(const OVRStatsObj& other);
  // Of no value, and of fewer than two values for the deviation, there
  // is no figure: the result is the no-data value 2147483648.
  void ComputeMean(double& mean) const;
  void ComputeStandardDeviation(double& deviation) const;

  int32_t count = 0;
  double sum = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  double sumSquares = 0.0;
  OVRStatsObj* nextLevel = nullptr;
  double lastValue = 0.0;
  double miscValue = 0.0;
  int32_t shapeCount = 0;
};

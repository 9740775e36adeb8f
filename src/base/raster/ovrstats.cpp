// The statistics accumulator and its chain of difference levels.
#include "base/raster/ovrstats.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace {

// What a channel without a no-data entry counts as: no figure takes it.
constexpr double kNoFigure = 2147483648.0;

}  // namespace

OVRStatsObj::OVRStatsObj(int16_t levels) {
  if (levels > 0) nextLevel = new (std::nothrow) OVRStatsObj(static_cast<int16_t>(levels - 1));
  Reset();
}

OVRStatsObj::~OVRStatsObj() { delete nextLevel; }

void OVRStatsObj::Reset() {
  if (nextLevel) nextLevel->Reset();
  count = 0;
  sum = 0.0;
  minimum = DBL_MAX;
  maximum = -DBL_MAX;
  sumSquares = 0.0;
  lastValue = 0.0;
  miscValue = 0.0;
  shapeCount = 0;
}

void OVRStatsObj::ReadValue(double value) {
  if (count > 0 && nextLevel) nextLevel->ReadValue(value - lastValue);
  lastValue = value;
  sum += value;
  ++count;
  if (!(minimum < value)) minimum = value;
  if (!(maximum > value)) maximum = value;
  sumSquares += value * value;
}

void OVRStatsObj::ReadStatsObj(const OVRStatsObj& other) {
  if (nextLevel && other.nextLevel) nextLevel->ReadStatsObj(*other.nextLevel);
  miscValue += other.miscValue;
  count += other.count;
  sum += other.sum;
  sumSquares += other.sumSquares;
  if (other.minimum < minimum) minimum = other.minimum;
  if (other.maximum > maximum) maximum = other.maximum;
}

void OVRStatsObj::ComputeMean(double& mean) const { mean = count > 0 ? sum / count : kNoFigure; }

void OVRStatsObj::ComputeStandardDeviation(double& deviation) const {
  if (count < 2) {
    deviation = kNoFigure;
    return;
  }
  const double n = count;
  const double variance = (sumSquares * n - sum * sum) / (n * (n - 1.0));
  // Rounding can take a constant stream a hair below zero.
  deviation = variance > 0.0 ? std::sqrt(variance) : 0.0;
}

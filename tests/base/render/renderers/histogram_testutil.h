// Counting values into a histogram and reading its bins back, for the
// histogram tests.
#pragma once

#include <cstdint>
#include <vector>

#include "base/render/renderers/tyrnhistogram.h"

namespace histtest {

inline double ReadDouble(const void* b, int64_t i) { return static_cast<const double*>(b)[i]; }

// Counts the values with the plain no-data form, one row.
inline void CountValues(TYRNHistogram& h, const std::vector<double>& values, double noData = 1e300) {
  const XOMRect row(0, 0, static_cast<int>(values.size()), 1);
  h.AnalyzeMoreData(values.data(), &row, static_cast<int>(values.size()), 4, ReadDouble, nullptr, noData);
}

inline std::vector<int64_t> Bins(const TYRNHistogram& h) {
  const int64_t* data = h.GetDataRef();
  return data ? std::vector<int64_t>(data, data + h.GetBinCount()) : std::vector<int64_t>();
}

}  // namespace histtest

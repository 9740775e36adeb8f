// Preparation and release of the grouping's result record.
#include "base/gdb/raster/sdiinfo.h"

#include <cstdlib>

namespace {

// Both preparation and release walk this one list of arrays, so an array left out would be neither
// cleared nor freed. Release ends in the clearing, so repeating it frees only nulls; a new record
// needs preparation first.
template <typename F>
void ForEachArray(SDIInfo* s, F f) {
  f(s->labels);
  f(s->histogram);
  f(s->secondMaskHistogram);
  f(s->bothMasksHistogram);
  f(s->labelPixels);
  f(s->labelSecondMaskPixels);
  f(s->labelBothMasksPixels);
  f(s->labelClasses);
  f(s->labelEstimates);
  f(s->labelOutputs);
  f(s->layerScores);
}

}  // namespace

SDIInfo* InitSDIInfo(SDIInfo* info) {
  if (!info) return nullptr;
  info->holdsData = 0;
  ForEachArray(info, [](auto*& array) { array = nullptr; });
  return info;
}

SDIInfo* FreeSDIInfo(SDIInfo* info) {
  if (!info) return nullptr;
  ForEachArray(info, [](auto*& array) { std::free(array); });
  return InitSDIInfo(info);
}

// Allocation of the rational-function record with its four coefficient arrays (room for at least 20 terms), its
// georeferencing text and projection record, and its release.
#include "base/proj/rfinfo.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/proj/projinfo.h"

// Builds and releases the heap record of a rational-function model, whose coefficient arrays, text
// and projection are separate heap blocks that it owns. RFDeallocate frees the record itself as
// well, so a record passed in to be refilled must come from malloc if it is to be released that
// way.
RFInfo* RFAllocate(RFInfo* record, int terms) {
  if (!record) record = static_cast<RFInfo*>(std::malloc(sizeof(RFInfo)));
  if (!record) return nullptr;
  std::memset(record, 0, sizeof(RFInfo));
  record->flag = 1;
  record->dsNumber = 1;
  record->terms = terms;
  // The minimum is applied while the count is still signed: 8 and -1 both give 20 slots, whereas
  // -1 cast first would become a huge size.
  const size_t size = static_cast<size_t>(std::max(terms, 20));
  record->sampleNumerator = static_cast<double*>(std::calloc(size, sizeof(double)));
  record->sampleDenominator = static_cast<double*>(std::calloc(size, sizeof(double)));
  record->lineNumerator = static_cast<double*>(std::calloc(size, sizeof(double)));
  record->lineDenominator = static_cast<double*>(std::calloc(size, sizeof(double)));
  record->geosys = static_cast<char*>(std::calloc(17, 1));
  record->projection = static_cast<ProjInfo_t*>(std::calloc(1, sizeof(ProjInfo_t)));
  if (record->projection) InitProjInfo(record->projection, 0);
  return record;
}

void RFDeallocate(RFInfo* record) {
  if (!record) return;
  std::free(record->projection);
  std::free(record->geosys);
  std::free(record->sampleNumerator);
  std::free(record->sampleDenominator);
  std::free(record->lineNumerator);
  std::free(record->lineDenominator);
  std::free(record);
}

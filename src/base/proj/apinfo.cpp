// Allocation of the camera-model record with its texts and projection record, and its release.
#include "base/proj/apinfo.h"

#include <cstdlib>
#include <cstring>

#include "base/proj/projinfo.h"

APInfo* APAllocate(APInfo* record) {
  if (!record) record = static_cast<APInfo*>(std::malloc(sizeof(APInfo)));
  std::memset(record, 0, sizeof(APInfo));
  record->ints[2] = 1;
  record->text = static_cast<char*>(std::calloc(17, 1));
  record->geosys = static_cast<char*>(std::calloc(17, 1));
  record->proj = static_cast<ProjInfo_t*>(std::calloc(1, sizeof(ProjInfo_t)));
  InitProjInfo(record->proj, 0);
  return record;
}

void APDeallocate(APInfo* record) {
  if (!record) return;
  std::free(record->proj);
  std::free(record->text);
  std::free(record->geosys);
  std::free(record);
}

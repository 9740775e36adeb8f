#include "base/omxrst/omxstrings.h"

#include <strings.h>

#include <string>
#include <vector>

#include "base/low/debug.h"

namespace {

struct Count {
  std::string name;
  int count;
};

std::vector<Count>* gCounts = nullptr;

}  // namespace

int CountAlloc(const char* name) {
  if (DebugMode == 0 || !name) return 0;
  if (!gCounts) gCounts = new std::vector<Count>();
  for (Count& c : *gCounts)
    if (strcasecmp(c.name.c_str(), name) == 0) return ++c.count;
  gCounts->push_back({name, 1});
  return 1;
}

void OMXReleaseCountAllocTable() {
  delete gCounts;
  gCounts = nullptr;
}

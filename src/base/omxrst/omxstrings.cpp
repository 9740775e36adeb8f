// The allocation counts by name, kept only in debug mode: counting up and down, the listing of what is still
// allocated and the release of the table.

#include "base/omxrst/omxstrings.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"

namespace {

// Records keep their address for the table's life: CountDesalloc hands
// them out.
std::vector<CountAllocRecord*>* gCounts = nullptr;

CountAllocRecord* Find(const char* name) {
  if (!gCounts) return nullptr;
  for (CountAllocRecord* c : *gCounts)
    if (strcasecmp(c->name, name) == 0) return c;
  return nullptr;
}

}  // namespace

int CountAlloc(const char* name) {
  if (DebugMode == 0 || !name) return 0;
  if (CountAllocRecord* c = Find(name)) return ++c->count;
  if (!gCounts) gCounts = new std::vector<CountAllocRecord*>();
  gCounts->push_back(new CountAllocRecord{strdup(name), 1});
  return 1;
}

CountAllocRecord* CountDesalloc(const char* name) {
  if (DebugMode == 0 || !name) return nullptr;
  CountAllocRecord* c = Find(name);
  if (c) --c->count;
  return c;
}

void CountAllocDebug() {
  if (DebugMode == 0 || !gCounts) return;
  for (const CountAllocRecord* c : *gCounts)
    if (c->count > 0) Debug("Currently allocated %s = %d \n", c->name, c->count);
}

void OMXReleaseCountAllocTable() {
  if (!gCounts) return;
  for (CountAllocRecord* c : *gCounts) {
    std::free(c->name);
    delete c;
  }
  delete gCounts;
  gCounts = nullptr;
}

/*
 * Keeps one process-wide table of service functions, which callers replace member by member and
 * read back by reference. Until something is installed the table holds the defaults, among them a
 * window buffer that grows on demand. That buffer is kept here and reused from call to call.
 */
#include "base/gdbfrmts/raw/rawseams.h"

#include <cstdlib>
#include <memory>

#include "base/low/heap.h"
#include "base/gdb/raster/reducedread.h"
#include "base/gdb/vector/shapes.h"

namespace {

// ---- the window buffer ----

const int64_t kWindowStart = 524288;
const int64_t kWindowLimit = int64_t{1} << 30;

std::unique_ptr<uint8_t, HeapFree> gWindow;
int64_t gWindowSize = 0;

uint8_t* StandInWindowBuffer(int64_t minimum, int64_t* size) {
  int64_t wanted = minimum < kWindowStart ? kWindowStart : (minimum + 511) / 512 * 512;
  if (wanted > gWindowSize) {
    if (wanted > kWindowLimit) return nullptr;
    void* grown = std::realloc(gWindow.get(), static_cast<size_t>(wanted));
    if (!grown) return nullptr;
    // realloc has already disposed of the old block, so the pointer must let go of it without
    // freeing it. On failure the old block stays owned.
    gWindow.release();
    gWindow.reset(static_cast<uint8_t*>(grown));
    gWindowSize = wanted;
  }
  if (size) *size = gWindowSize;
  return gWindow.get();
}

// ---- vector layers ----

const RawServices kStandIns = {GDBAvgRead, GDBModeRead, StandInWindowBuffer, GDBCalcExtents};

RawServices gServices = kStandIns;

template <class T>
void Take(T& slot, T given) {
  if (given) slot = given;
}

}  // namespace

void RawSetServices(const RawServices* s) {
  if (!s) {
    gServices = kStandIns;
    return;
  }
  Take(gServices.AvgRead, s->AvgRead);
  Take(gServices.ModeRead, s->ModeRead);
  Take(gServices.WindowBuffer, s->WindowBuffer);
  Take(gServices.CalcExtents, s->CalcExtents);
}

const RawServices& RawGetServices() { return gServices; }

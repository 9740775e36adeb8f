#include "base/gdbfrmts/raw/rawseams.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "base/low/heap.h"
#include "base/gdb/chanio.h"
#include "base/gdb/shapes.h"

namespace {

// ---- reduced reads ----

// The inclusive range of window rows (or columns) that output cell i
// (from 1) of `cells` covers, following the previous cell's last one.
void CellRange(int i, int cells, int size, int* previousLast, int* first, int* last) {
  double ratio = static_cast<double>(size) / cells;
  int f = i == 1 ? 0 : (cells >= size ? *previousLast : *previousLast + 1);
  int l = i == cells ? size - 1 : static_cast<int>(i * ratio - 1);
  if (f > size - 1) f = size - 1;
  if (l < f) l = f;
  if (l > size - 1) l = size - 1;
  *first = f;
  *last = l;
  *previousLast = l;
}

template <class Reduce>
void ReducedRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel, Reduce reduce) {
  if (bw >= w && bh >= h) {
    GDBRealChanIO(fp, 0, x, y, w, h, buffer, bw, bh, 1, &channel);
    return;
  }
  std::vector<float> band;
  std::vector<float> cell;
  int previousRow = -1;
  for (int i = 1; i <= bh; ++i) {
    int r0, r1;
    CellRange(i, bh, h, &previousRow, &r0, &r1);
    int rows = r1 - r0 + 1;
    band.resize(static_cast<size_t>(rows) * static_cast<size_t>(w));
    GDBRealChanIO(fp, 0, x, y + r0, w, rows, band.data(), w, rows, 1, &channel);
    int previousColumn = -1;
    for (int k = 1; k <= bw; ++k) {
      int c0, c1;
      CellRange(k, bw, w, &previousColumn, &c0, &c1);
      cell.clear();
      for (int c = c0; c <= c1; ++c)
        for (int r = 0; r < rows; ++r) cell.push_back(band[static_cast<size_t>(r) * w + c]);
      buffer[static_cast<size_t>(i - 1) * bw + (k - 1)] = reduce(cell);
    }
  }
}

float Mean(const std::vector<float>& values) {
  double sum = 0;
  for (float v : values) sum += v;
  return static_cast<float>(sum / static_cast<double>(values.size()));
}

// The most frequent value; of equally frequent ones the first met. A NaN
// counts for the first distinct value.
float Mode(const std::vector<float>& values) {
  std::vector<float> distinct;
  std::vector<int> counts;
  for (float v : values) {
    size_t d = 0;
    while (d < distinct.size() && !(distinct[d] == v) && !(v != v)) ++d;
    if (d == distinct.size()) {
      distinct.push_back(v);
      counts.push_back(0);
    }
    ++counts[d];
  }
  size_t best = 0;
  for (size_t d = 1; d < distinct.size(); ++d)
    if (counts[d] > counts[best]) best = d;
  return distinct.empty() ? 0.0f : distinct[best];
}

void StandInAvgRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel) {
  ReducedRead(fp, x, y, w, h, buffer, bw, bh, channel, Mean);
}

void StandInModeRead(FILE* fp, int x, int y, int w, int h, float* buffer, int bw, int bh, int channel) {
  ReducedRead(fp, x, y, w, h, buffer, bw, bh, channel, Mode);
}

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
    gWindow.release();
    gWindow.reset(static_cast<uint8_t*>(grown));
    gWindowSize = wanted;
  }
  if (size) *size = gWindowSize;
  return gWindow.get();
}

// ---- vector layers ----

const RawServices kStandIns = {StandInAvgRead, StandInModeRead, StandInWindowBuffer, GDBCalcExtents};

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

// A fake driver for the table layers' tests: data sets "TBL:<name>"
// (format 192) with one segment of each table type (170 to 173, segment
// numbers 1 to 4) kept in memory, counting reads and writes; and a
// driver without table slots (format 193) for the missing-slot errors.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/low/fptable.h"

namespace tabletest {

enum { kTableFormat = 192, kBareFormat = 193 };

struct TableStore {
  unsigned char lut[256] = {};
  unsigned char pct[768] = {};
  std::vector<GDBLutBreakPoint> lutPoints;
  std::vector<GDBPctBreakPoint> pctPoints;
  std::map<int, int> reads;   // by segment
  std::map<int, int> writes;  // by segment
};

inline TableStore& Store() {
  static TableStore store;
  return store;
}

inline int SegmentOf(int type) { return type - 169; }

inline int SegNext(FILE*, int type, int previous) {
  if (type < 170 || type > 173) return -1;
  return previous < SegmentOf(type) ? SegmentOf(type) : -1;
}

inline int LutIO(FILE*, int mode, int segment, uint8_t* table) {
  (mode ? Store().writes : Store().reads)[segment]++;
  if (mode)
    std::memcpy(Store().lut, table, 256);
  else
    std::memcpy(table, Store().lut, 256);
  return 0;
}

inline int PctIO(FILE*, int mode, int segment, uint8_t* table) {
  (mode ? Store().writes : Store().reads)[segment]++;
  if (mode)
    std::memcpy(Store().pct, table, 768);
  else
    std::memcpy(table, Store().pct, 768);
  return 0;
}

template <class Point>
void PointsIO(std::vector<Point>& kept, int mode, int segment, int* kind, int* count, Point** points) {
  (mode ? Store().writes : Store().reads)[segment]++;
  if (mode) {
    kept.assign(*points, *points + *count);
    return;
  }
  *kind = 1;
  *count = static_cast<int>(kept.size());
  *points = static_cast<Point*>(std::calloc(kept.size() + 1, sizeof(Point)));
  for (size_t i = 0; i < kept.size(); ++i) (*points)[i] = kept[i];
}

inline int BreakLutIO(FILE*, int mode, int segment, int* kind, int* count, GDBLutBreakPoint** points) {
  PointsIO(Store().lutPoints, mode, segment, kind, count, points);
  return 0;
}

inline int BreakPctIO(FILE*, int mode, int segment, int* kind, int* count, GDBPctBreakPoint** points) {
  PointsIO(Store().pctPoints, mode, segment, kind, count, points);
  return 0;
}

inline int Size(FILE*, int* pixels, int* lines, int* channels) {
  *pixels = 4;
  *lines = 4;
  *channels = 0;
  return 1;
}

inline void RegisterDrivers() {
  if (GDBInfo_s* r = GDBRegister(kTableFormat)) {
    r->SizeInfo = Size;
    r->SegNext = SegNext;
    r->LutIO = LutIO;
    r->PctIO = PctIO;
    r->BreakPointLutIO = BreakLutIO;
    r->BreakPointPctIO = BreakPctIO;
  }
  if (GDBInfo_s* r = GDBRegister(kBareFormat)) {
    r->SizeInfo = Size;
    r->SegNext = SegNext;
  }
}

// A handle of the fake driver; the caller deallocates it.
inline FILE* OpenFake(int format, bool writable) {
  void* fp = fpAlloc("TBL:tables", format, nullptr);
  if (writable) fpSETflag(fp, FPF_WRITE);
  return static_cast<FILE*>(fp);
}

}  // namespace tabletest

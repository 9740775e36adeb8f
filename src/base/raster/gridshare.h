// What the point and vector gridders share inside the library: the process
// clock and elapsed-time trace written after each stage of a run, and the
// walk over the shapes that a layer's rectangle search finds.
#pragma once

#include <cstdlib>

#include "base/gdb/vector/findquery.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/debug.h"
#include "base/low/imptime.h"

namespace gridshare {

inline double Clock() { return std::atof(IMPTime(nullptr, 14)); }

// "\n    <who>: <what>: 1 min 02.5 sec" followed by minutesEnd, or
// "\n    <who>: <what>:  2.5 sec\n" under a minute.
inline void TraceTime(const char* who, const char* what, double seconds, const char* minutesEnd) {
  const int minutes = static_cast<int>(seconds / 60);
  if (minutes != 0)
    Debug("\n    %s: %s: %d min %04.1lf sec%s", who, what, minutes, seconds - 60.0 * minutes, minutesEnd);
  else
    Debug("\n    %s: %s: %4.1lf sec\n", who, what, seconds);
}

// Calls f(layer, id) for each shape the search of the rectangle from lo to
// hi finds; the search is released also when f raises an error.
template <class Fn>
void ForShapesInBox(GDBLayer_t* layer, GDBVertex* lo, GDBVertex* hi, Fn&& f) {
  GDBSearchCriteria* criteria = GDBSetSearchCriteria(layer, GDB_SEARCH_RECTANGLE, lo, hi);
  if (!criteria) return;
  struct Release {
    GDBSearchCriteria* c;
    ~Release() { GDBReleaseCriteria(c); }
  } release{criteria};
  for (int id = GDBFindFirst(criteria, nullptr, 0); id >= 0; id = GDBFindNext(criteria, nullptr, 0)) f(layer, id);
}

}  // namespace gridshare

// A polygon of one or more rings in raster coordinates with, per integer
// scan line of its range, the edges that cross that line: which stretches
// of a line lie inside, and whether a point does.
#pragma once

#include <cstdint>
#include <vector>

#include "base/gdb/vector/gdbvertex.h"
#include "platform/export/zyqapi.h"

class ZYQ_API PolyContainRas {
 public:
  // ringStarts: element 0 is the number n of entries, elements 1 ... n the
  // ascending indexes of the vertices where the second, third ... ring
  // begins (null for one ring). Both arrays stay the caller's.
  PolyContainRas(const GDBVertex* vertices, int vertexCount, const int* ringStarts, double lowestLine,
                 double highestLine);
  PolyContainRas(const GDBVertex* vertices, int vertexCount, const int* ringStarts);
  ~PolyContainRas();
  PolyContainRas(const PolyContainRas&) = delete;
  PolyContainRas& operator=(const PolyContainRas&) = delete;

  int IsInside(double x, double y) const;
  // The crossings of the line at y, ascending, in a new array the caller
  // frees with delete[]; their number. Nothing is made for a line outside
  // the table or without edges.
  int GetScanLine(double y, double** crossings) const;

 private:
  void Init(const int* ringStarts);
  static bool IsRingEnd(const int* ringStarts, int edge);
  static void QSort(double* values, int first, int last);
  int LineOf(double y) const;

  const GDBVertex* Vertices;
  double FirstLine = 0.0;
  int32_t LineCount = 0;
  std::vector<std::vector<int32_t>> Lines;
  int32_t VertexCount = 0;
};

// A window of structures read from the older interface, and one shared shape filled from it for each index asked.
#include "base/gdb/vector/oldformshape.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"

namespace {

enum { kWindowStructures = 1000, kWindowValues = 60000 };

// A run of structures as the record-window interface gives them.
struct Window {
  GDBVecInfo* info = nullptr;
  int first = 0;
  int count = 0;
  int vertexCounts[kWindowStructures];
  int kinds[kWindowStructures];
  int groups[kWindowStructures];
  int attributes[kWindowStructures];
  double* positions[kWindowStructures];
  std::vector<double> values = std::vector<double>(kWindowValues);

  bool Holds(const GDBVecInfo* of, int index) const { return info == of && index >= first && index < first + count; }
};

std::unique_ptr<Window> gWindow;
GDBShape* gShape = nullptr;

void Release() {
  gWindow.reset();
  if (gShape) {
    std::free(gShape->pasVertices);
    std::free(gShape->pasRecord);
    std::free(gShape);
    gShape = nullptr;
  }
}

GDBShape* SharedShape() {
  if (!gShape) {
    if (!IMPRegisteredForExit(Release)) IMPAtExit(Release);
    gShape = static_cast<GDBShape*>(std::calloc(1, sizeof(GDBShape)));
    gShape->pasRecord = static_cast<GDBField*>(std::calloc(2, sizeof(GDBField)));
  }
  return gShape;
}

bool Read(GDBVecInfo* info, int index) {
  if (!gWindow) gWindow = std::make_unique<Window>();
  Window& w = *gWindow;
  w.info = info;
  w.first = index;
  // A structure with more vertices than the buffer holds is not read at
  // all: the buffer grows until it fits, at most to what the segment can
  // hold, so that the error of a damaged stream ends it.
  const int64_t most = std::min<int64_t>(2 * int64_t{std::max(info->vertexCount, 0)} + 2, INT_MAX);
  const int earlier = IMPErrno();
  for (;;) {
    IMPSetErrno(0);
    w.count = GDBVectorIO(info, 0, index, kWindowStructures, w.vertexCounts, w.kinds, w.groups, w.attributes,
                          w.positions, w.values.data(), static_cast<int>(w.values.size()));
    if (IMPErrno() != 0) return false;
    if (w.count > 0 || static_cast<int64_t>(w.values.size()) >= most) break;
    w.values.resize(static_cast<size_t>(std::min<int64_t>(2 * static_cast<int64_t>(w.values.size()), most)));
  }
  IMPSetErrno(earlier);
  return w.count > 0;
}

}  // namespace

GDBShape* GetGDBShape(GDBVecInfo* info, int index) {
  if (!info || index < 0 || index >= info->structureCount) return nullptr;
  if (!(gWindow && gWindow->Holds(info, index)) && !Read(info, index)) return nullptr;
  const Window& w = *gWindow;
  const int i = index - w.first;
  GDBShape* shape = SharedShape();
  std::free(shape->pasVertices);
  shape->pasVertices = nullptr;
  shape->nVertices = 0;
  const int n = w.vertexCounts[i];
  const double* xy = w.positions[i];
  if (n > 0 && xy) {
    shape->pasVertices = static_cast<GDBVertex*>(std::malloc(sizeof(GDBVertex) * n));
    for (int v = 0; v < n; ++v) shape->pasVertices[v] = {xy[2 * v], xy[2 * v + 1], 0.0};
    shape->nVertices = n;
  }
  shape->pasRecord[0].i = w.attributes[i];
  shape->pasRecord[1].i = w.groups[i];
  if (index == info->structureCount - 1) gWindow.reset();
  return shape;
}

void GDBFreeOldFormWindow() { Release(); }

// Vector segments read into contexts with their spatial tree, drawn over
// the image windows, and the windows' primary and secondary cursors.
#pragma once

#include <cstdio>
#include <vector>

#include "base/xom/rect.h"
#include "platform/export/zyqapi.h"

class Context_t;
struct ImageWindow_t;
struct VectorData_t;
struct LoadPanel_t;

// An overlapping quadtree node: each child covers two thirds of its parent
// each way, so a shape across the middle still fits one child.
struct ZYQ_API VectorTreeNode_t {
  VectorTreeNode_t* children[4] = {nullptr, nullptr, nullptr, nullptr};
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::vector<int> shapes;
};

// Null when the file handle is not valid or the shapes do not fit in
// memory.
ZYQ_API VectorData_t* ReadVectorSegment(FILE* file, int segment, Context_t* context, LoadPanel_t* request);
// Null, with nothing left behind, when memory runs out.
ZYQ_API VectorData_t* CreateVectorData(int shapeCapacity, int vertexCapacity);
ZYQ_API void AssignVectorDataColour(VectorData_t* data);
ZYQ_API void BuildVectorTree(VectorData_t* data);
// 1 when the box went into the node or below it.
ZYQ_API int VectorTreeInsert(VectorTreeNode_t* node, int shape, double xmin, double xmax, double ymin, double ymax,
                             int depth);
ZYQ_API void DestroyVectorTree(VectorTreeNode_t* node);
// Drops the shapes without vertices; 1 when any moved.
ZYQ_API int CompactVectorShapes(int* count, double** vertices, int* vertexCounts, int* types, int* groups,
                                int* attributes);
// The tree depth for a number of shapes, from 2 to 6.
ZYQ_API int VectorTreeDepth(int shapes);

ZYQ_API void RepaintVectorData(ImageWindow_t* window, const XOMRect* rect);
// Window position of data (x, y) at the scale and view origin given.
ZYQ_API void DrawVectorShape(ImageWindow_t* window, const VectorData_t* data, int shape, double sx, double sy,
                             double viewX, double viewY);

ZYQ_API void ImageWindowCursorBox(const ImageWindow_t* window, int which, XOMRect* box);
ZYQ_API void DrawImageWindowCursor(ImageWindow_t* window, int which);
ZYQ_API void EraseImageWindowCursor(ImageWindow_t* window, int which);
ZYQ_API void RepaintImageWindowCursors(ImageWindow_t* window, const XOMRect* rect);
// 1 when the view moved to follow the primary cursor.
ZYQ_API int PanImageWindowToCursor(ImageWindow_t* window, int divisor);

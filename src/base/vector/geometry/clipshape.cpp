// The slot of the installed clipping function, and the call that passes through it.
#include "base/vector/geometry/clipshape.h"

namespace {

GDBClipShapeFunc gClip = nullptr;

}  // namespace

GDBShape* GDBGetClipShape(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer, const GDBShape* clipShape,
                          GDBLayer_t* outputLayer, int lines, int keep) {
  if (!gClip || !shape || !clipShape) return nullptr;
  return gClip(layer, shape, clipLayer, clipShape, outputLayer, lines, keep);
}

GDBClipShapeFunc GDBSetClipShapeFunc(GDBClipShapeFunc clip) {
  GDBClipShapeFunc before = gClip;
  gClip = clip;
  return before;
}

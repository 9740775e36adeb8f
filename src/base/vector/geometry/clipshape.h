// Clipping one shape by one polygon shape of a clip layer. The clipping
// by areas installs itself here at the library's start-up; until then
// nothing can be clipped and every call answers null.
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;
struct GDBShape;

// keep 1 keeps what lies inside the clip shape, 0 what lies outside;
// lines 1 cuts every shape that is no point as a line. A new shape of the
// output layer (its rings by the output layer's "RingStart" field), which
// the caller frees, or null.
typedef GDBShape* (*GDBClipShapeFunc)(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer,
                                      const GDBShape* clipShape, GDBLayer_t* outputLayer, int lines, int keep);

ZYQ_API GDBShape* GDBGetClipShape(GDBLayer_t* layer, const GDBShape* shape, GDBLayer_t* clipLayer,
                                  const GDBShape* clipShape, GDBLayer_t* outputLayer, int lines, int keep);
// Installs the clipping (null removes it); answers the one installed
// before.
ZYQ_API GDBClipShapeFunc GDBSetClipShapeFunc(GDBClipShapeFunc clip);

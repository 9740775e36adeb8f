// Whether a shape is in its layer's selection (the ascending id array of
// the layer handle).
#pragma once

#include "platform/export/zyqapi.h"

struct GDBLayer_t;

// 1 when the id is selected; 0 otherwise and for a null layer.
ZYQ_API int GDBIsShapeSelected(const GDBLayer_t* layer, int id);

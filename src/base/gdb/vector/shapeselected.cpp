// A binary search of the layer's selection array.
#include "base/gdb/vector/shapeselected.h"

#include <algorithm>

#include "base/gdb/vector/gdblayer.h"

int GDBIsShapeSelected(const GDBLayer_t* layer, int id) {
  if (!layer || !layer->panSelection || layer->nSelection <= 0) return 0;
  const int32_t* begin = layer->panSelection;
  return std::binary_search(begin, begin + layer->nSelection, static_cast<int32_t>(id)) ? 1 : 0;
}

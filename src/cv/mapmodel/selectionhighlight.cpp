// Building the flags of the pixel values to highlight from the selected attribute records, per data type.
#include "cv/mapmodel/selectionhighlight.h"

#include <cmath>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/shapeselected.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"

namespace {

// Flags per data type. A one-bit layer gets the two values its pixels can
// take, so that selecting record 0 or 1 highlights them like any other
// integer layer.
int FlagCountOf(int dataType) {
  switch (dataType) {
    case TYRN_DATA_1BIT:
      return 2;
    case TYRN_DATA_8U:
      return 256;
    case TYRN_DATA_16S:
    case TYRN_DATA_16U:
      return 65536;
    default:
      return 0;
  }
}

// The flag index of a value, or -1 outside the table. Negative 16-bit
// values sit above the positive ones, as their bit patterns do.
int FlagIndexOf(double value, int count) {
  const double whole = std::trunc(value);
  if (!(whole > -65537.0 && whole < 65536.0)) return -1;
  int index = static_cast<int>(whole);
  if (index < 0) index += 65536;
  return index >= 0 && index < count ? index : -1;
}

}  // namespace

TYRNSelectionHighlightRaster::TYRNSelectionHighlightRaster(TYRNObject* parent, const char* name)
    : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNSelectionHighlightRaster", "TYRNObject", nullptr);
}

TYRNSelectionHighlightRaster::~TYRNSelectionHighlightRaster() { Clear(); }

void TYRNSelectionHighlightRaster::Clear() {
  delete[] flags;
  flags = nullptr;
  flagCount = 0;
  delete realValues;
  realValues = nullptr;
}

void TYRNSelectionHighlightRaster::BuildSelection(int dataType, GDBLayer_t* attributes, int joinField) {
  Clear();
  if (!attributes || GDBGetLayerSelectionCount(attributes) <= 0) return;
  if (dataType == TYRN_DATA_32R) {
    realValues = new std::set<double>;
  } else if (const int count = FlagCountOf(dataType)) {
    flags = new int[count]();
    flagCount = count;
  }
  if (!flags && !realValues) return;
  for (int id = GDBGetFirst(attributes); id != -1; id = GDBGetNext(attributes, id)) {
    if (!GDBIsShapeSelected(attributes, id)) continue;
    const double value = joinField == -1 ? id : GDBGetValue(attributes, id, joinField);
    if (realValues) {
      realValues->insert(value);
    } else {
      const int index = FlagIndexOf(value, flagCount);
      if (index >= 0) flags[index] = 1;
    }
  }
}

// The pixel values of a raster map layer that belong to the selected
// records of its joined attribute layer; the highlight renderer paints the
// pixels of those values over the view.
#pragma once

#include <set>

#include "base/render/objects/tyrnobject.h"
#include "platform/export/zyqapi.h"

struct GDBLayer_t;

class ZYQ_API TYRNSelectionHighlightRaster : public TYRNObject {
 public:
  TYRNSelectionHighlightRaster(TYRNObject* parent, const char* name);
  ~TYRNSelectionHighlightRaster() override;
  TYRNSelectionHighlightRaster(const TYRNSelectionHighlightRaster&) = delete;
  TYRNSelectionHighlightRaster& operator=(const TYRNSelectionHighlightRaster&) = delete;

  const char* GetClassName() const override { return "TYRNSelectionHighlightRaster"; }

  // Rebuilds the selected values from the selected records of the
  // attribute layer: each record's id when the join field is -1, else its
  // value in that field. Nothing is kept without an attribute layer or a
  // selection.
  void BuildSelection(int dataType, GDBLayer_t* attributes, int joinField);

  // One flag per pixel value, indexed by the value (by value + 65536 when a
  // 16-bit signed value is negative): 2 entries for one-bit layers, 256 for
  // 8-bit and 65,536 for 16-bit layers; null when nothing is selected.
  const int* GetSelectedFlags() const { return flags; }
  int GetSelectedFlagCount() const { return flagCount; }
  // The selected values of a 32-bit real layer; null otherwise.
  const std::set<double>* GetSelectedRealValues() const { return realValues; }

 private:
  void Clear();

  int* flags = nullptr;
  int flagCount = 0;
  std::set<double>* realValues = nullptr;
};

/*
 * Checks the lookup of a shape id in a layer's selection array, including a null layer, a layer
 * without a selection and a cleared one.
 */
#include "base/gdb/vector/shapeselected.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/gdb/vector/gdblayer.h"

namespace shapeselected_test {

namespace {

TEST(ShapeSelected, BinarySearchOverTheSelection) {
  GDBLayer_t* layer = GDBLayerAlloc(nullptr);
  EXPECT_EQ(GDBIsShapeSelected(layer, 3), 0);
  // The ids ascend, as a binary search requires.
  int32_t ids[] = {-1, 2, 3, 8, 40, 41};
  layer->panSelection = static_cast<int32_t*>(std::malloc(sizeof ids));
  std::memcpy(layer->panSelection, ids, sizeof ids);
  layer->nSelection = 6;
  for (int id : ids) EXPECT_EQ(GDBIsShapeSelected(layer, id), 1) << id;
  // The misses fall below, between and above the stored ids.
  for (int id : {-2, 0, 4, 39, 42}) EXPECT_EQ(GDBIsShapeSelected(layer, id), 0) << id;
  layer->nSelection = 0;  // the array outlives a cleared selection
  EXPECT_EQ(GDBIsShapeSelected(layer, 3), 0);
  EXPECT_EQ(GDBIsShapeSelected(nullptr, 3), 0);
  GDBLayerFree(layer);
}

}  // namespace

}  // namespace shapeselected_test

// Helpers of the byte-render tests: layers of one small tile, valid with
// every pixel valid, filled from a pattern.
#pragma once

#include <functional>

#include "../objects/tile_testutil.h"

namespace bytetest {

constexpr int kW = 5, kH = 4, kPixels = kW * kH;

class ByteRenderTest : public tiletest::TileTest {
 protected:
  // The layer's single tile, valid with every pixel valid.
  TYRNTile* Ready(TYRNTileLayer* layer) {
    TYRNTile* t = layer->GetTileRef2(0, 0);
    t->SetMaskByBGValue(0);
    t->SetValid(1);
    return t;
  }
  TYRNTileLayer* Input(int type, const std::function<double(int)>& value) {
    TYRNTileLayer* layer = MakeLayer(kW, kH, type, kW, 3, 0, "In", kH);
    TYRNTile* t = Ready(layer);
    for (int i = 0; i < kPixels; ++i) TYRNStoreSample(t->GetDataRef(), type, i, value(i));
    return layer;
  }
  static TYRNTile* TileOf(TYRNTileLayer* layer) { return layer->GetTileRef2(0, 0); }
};

}  // namespace bytetest

// The bitmap window hook: reads from, and writes to, a bitmap segment's loaded tile layer instead of the driver.

#include "base/render/objects/tyrnbitmapio.h"

#include <cstdint>
#include <cstdio>

#include "base/gdb/raster/bitmapio.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"

namespace {

// Both directions take the pixel under each centre. A tile layer marked as
// holding no valid tiles has nothing to keep a write in step with, so the
// write goes to the driver.
int TileLayerBitmapIO(FILE* fp, int mode, int segment, int x, int y, int w, int h, uint8_t* buffer, int bw, int bh) {
  // A data set without a file object has no tile layers: none is made
  // here.
  TYRNFile* file = TYRNFindFileObject(fp);
  TYRNLayer* layer = file ? file->GetLayerRef(GDB_SEG_BITMAP, segment) : nullptr;
  if (!layer || !layer->IsA("TYRNRasterLayer")) return 0;
  auto* raster = static_cast<TYRNRasterLayer*>(layer);
  if (!raster->HasTileLayer()) return 0;
  TYRNTileLayer* tiles = raster->GetTileLayerRef(-1, -1);
  if (mode != 1) {
    TYRNResampleBitBufferFromTileLayer(buffer, bw, bh, tiles, x, y, w, h);
    return 1;
  }
  if (tiles->IsAllTilesInvalid()) return 0;
  if (w < 1 || h < 1 || bw < 1 || bh < 1) return 1;
  // Rows of a bit buffer run on without padding: the line stride is the
  // width in bits.
  TYRNResampleTileLayerFromBuffer(tiles, x, y, w, h, buffer, TYRN_RESAMPLE_BIT, 1, 0, 0, bw, bh, bw, 1);
  return 1;
}

}  // namespace

void TYRNInstallBitmapHooks() {
  GDBBitmapHooks hooks = {};
  hooks.TileLayerBitmapIO = TileLayerBitmapIO;
  GDBSetBitmapHooks(&hooks);
}

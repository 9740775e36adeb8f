// VEMBL raster quadtrees (".map" leaf streams in blocks with a block index): probed, opened and read through the
// data access layer, tiles and the coarsest overview.
#include <algorithm>
#include <vector>

#include "base/gdbfrmts/vembl/quadtree.h"
#include "fuzzdataset.h"

namespace {

// A line of the coarsest overview: the whole quadtree read at its lowest
// level, the read a viewer makes first when it shows a deep map.
void ReadCoarsestOverview(FILE* fp) {
  int count = 0;
  GDBOverview* overviews = nullptr;
  IMPTrap([&] { overviews = GDBGetOverviews(fp, &count); });
  if (!overviews) return;
  const GDBOverview* coarsest = nullptr;
  for (int k = 0; k < count; ++k)
    if (!coarsest || overviews[k].level > coarsest->level) coarsest = &overviews[k];
  int pixels = 0, lines = 0, channels = 0;
  if (coarsest && IMPTrap([&] { GDBSizeInfo(coarsest->file, &pixels, &lines, &channels); }) && pixels > 0 &&
      pixels <= 4096) {
    std::vector<uint8_t> row(static_cast<size_t>(pixels));
    const int channel = coarsest->channel;
    IMPTrap([&] { GDBByteChanIO(coarsest->file, 0, 0, lines / 2, pixels, 1, row.data(), pixels, 1, 1, &channel); });
  }
  std::free(overviews);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterOnce([] { QuadtreeRegister(); });
  const std::string path = fuzz::Put("cover.map", data, size);
  FILE* fp = nullptr;
  IMPTrap([&] { fp = GDBOpen(path.c_str(), "r"); });
  if (!fp) return 0;
  fuzz::ReadImage(fp);
  ReadCoarsestOverview(fp);
  IMPTrap([&] { DestroyStringList(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, 1, nullptr)); });
  IMPTrap([&] { GDBClose(fp); });
  return 0;
}

// VITec and Helava files through the tiled image library: opened, sized, a window across the image's edges and
// its last line read from every band, its first tiles read, a line written back when it opens for update, closed.
#include <algorithm>
#include <vector>

#include "fuzzcommon.h"
#include "gdbfrmtsdyn/ssi/imglib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = fuzz::Put("image.img", data, size);
  for (const int mode : {0, 2}) {
    const int h = img_openfile(path.c_str(), mode);
    if (h < 0) continue;
    int lines = 0, samples = 0, tileWidth = 0, tileHeight = 0;
    img_query_dimension(h, &lines, &samples);
    img_query_tile_size(h, &tileWidth, &tileHeight);
    const int bands = std::min(img_query_num_bands(h), 4);
    const int width = std::min(samples, 256) + 8;
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * 4 * 2);
    const unsigned char fill[2] = {0x11, 0x22};
    for (int band = 0; band < bands; ++band) {
      img_load_buffer(h, -2, -4, 4, width, band, buffer.data(), width, fill);
      img_load_buffer(h, lines - 1, 0, 1, std::min(samples, width), band, buffer.data(), width, fill);
      if (tileWidth > 0 && tileHeight > 0 && static_cast<int64_t>(tileWidth) * tileHeight <= 1 << 16) {
        std::vector<unsigned char> tiles(static_cast<size_t>(tileWidth) * tileHeight * 2 * 2);
        img_load_tiles(h, 0, 2, band, tiles.data());
      }
    }
    if (mode == 2 && bands > 0) img_dump_buffer(h, 0, -1, 1, std::min(samples, width), 0, buffer.data(), width, fill);
    img_closefile(h);
  }
  return 0;
}

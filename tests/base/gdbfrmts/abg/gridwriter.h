// A writer of Arc/Info binary grid directories for the tests: the header,
// bounds and statistics files, and raw tiles with their index, big-endian.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport.h"

namespace abg_fixture {

// The cell value GDAL's grid reader takes for no data in an integer tile.
constexpr int32_t kTileNoData = -2147483647;
constexpr int kBlock = 4;

inline void Put32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + static_cast<size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}
inline void PutDouble(std::string& s, size_t at, double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, 8);
  Put32(s, at, static_cast<uint32_t>(bits >> 32));
  Put32(s, at + 4, static_cast<uint32_t>(bits));
}
inline std::string Be32(uint32_t v) {
  std::string s(4, '\0');
  Put32(s, 0, v);
  return s;
}

struct Grid {
  int width = 5, height = 3;
  std::vector<double> values;  // row by row; NAN for no data
  bool floating = false;
  double left = 0, bottom = 0, cell = 1;
};

// A grid directory as the grid format lays it out: header, bounds and
// statistics files, the tile file (one raw 32-bit tile per 4 x 4 block,
// or raw floats) and its index, all big-endian.
inline void WriteGrid(const std::string& folder, const Grid& g) {
  mkdir(folder.c_str(), 0755);
  const int across = (g.width + kBlock - 1) / kBlock, down = (g.height + kBlock - 1) / kBlock;
  std::string hdr(308, '\0');
  hdr.replace(0, 8, std::string("GRID1.2\0", 8));
  Put32(hdr, 16, g.floating ? 2 : 1);
  Put32(hdr, 20, 0);
  PutDouble(hdr, 256, g.cell);
  PutDouble(hdr, 264, g.cell);
  Put32(hdr, 288, static_cast<uint32_t>(across));
  Put32(hdr, 292, static_cast<uint32_t>(down));
  Put32(hdr, 296, kBlock);
  Put32(hdr, 300, 1);
  Put32(hdr, 304, kBlock);
  WriteFile(folder + "/hdr.adf", hdr);
  std::string bounds(32, '\0');
  PutDouble(bounds, 0, g.left);
  PutDouble(bounds, 8, g.bottom);
  PutDouble(bounds, 16, g.left + g.width * g.cell);
  PutDouble(bounds, 24, g.bottom + g.height * g.cell);
  WriteFile(folder + "/dblbnd.adf", bounds);
  double low = 1e300, high = -1e300;
  for (double v : g.values)
    if (!std::isnan(v)) low = std::min(low, v), high = std::max(high, v);
  std::string stats(32, '\0');
  PutDouble(stats, 0, low);
  PutDouble(stats, 8, high);
  WriteFile(folder + "/sta.adf", stats);
  std::string tiles, index;
  size_t at = 100;
  for (int r = 0; r < down; ++r)
    for (int c = 0; c < across; ++c) {
      std::string data = g.floating ? "" : std::string("\x20\x00", 2);
      for (int y = r * kBlock; y < (r + 1) * kBlock; ++y)
        for (int x = c * kBlock; x < (c + 1) * kBlock; ++x) {
          const double v = x < g.width && y < g.height ? g.values[static_cast<size_t>(y * g.width + x)] : NAN;
          if (g.floating) {
            const float f = std::isnan(v) ? -3.4028234663852886e+38f : static_cast<float>(v);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            data += Be32(bits);
          } else {
            data += Be32(static_cast<uint32_t>(std::isnan(v) ? kTileNoData : static_cast<int32_t>(v)));
          }
        }
      const uint32_t shorts = static_cast<uint32_t>(data.size() / 2);
      index += Be32(static_cast<uint32_t>(at / 2)) + Be32(shorts);
      tiles += std::string{static_cast<char>(shorts >> 8), static_cast<char>(shorts & 0xFF)} + data;
      at += 2 + data.size();
    }
  auto head = [](size_t size) {
    std::string h(100, '\0');
    h.replace(0, 8, std::string("\x00\x00\x27\x0a\xff\xff\xfc\x14", 8));
    Put32(h, 24, static_cast<uint32_t>(size / 2));
    return h;
  };
  WriteFile(folder + "/w001001.adf", head(100 + tiles.size()) + tiles);
  WriteFile(folder + "/w001001x.adf", head(100 + index.size()) + index);
}

}  // namespace abg_fixture

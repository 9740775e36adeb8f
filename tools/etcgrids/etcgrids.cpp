// Writes the installation's native raster data files:
//   84geoid.zyq       the geoid height grid, from a GTX grid of geoid
//                     heights (Debian's proj-data egm96_15.gtx)
//   colorschemes.zyq  the predefined pseudo-colour tables, one PCT segment
//                     each
// Run at build time only, through the library's own native file writer.
//
//   etcgrids <geoid.gtx> <output folder>
//
// A GTX grid is a big-endian header of four doubles (south latitude, west
// longitude, latitude and longitude steps in degrees) and two int32 (rows,
// columns), then rows of big-endian float32 heights from south to north.
// The native grid runs north to south over longitudes 0 to 360 with one
// column more than a full turn, so that the column at 360 (equal to 0)
// closes the seam for interpolation; its pixel centres sit on the GTX
// nodes.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_georef.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_segdata.h"

namespace {

uint64_t BigEndian(const unsigned char* p, int bytes) {
  uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

double ReadDouble(const unsigned char* p) {
  const uint64_t bits = BigEndian(p, 8);
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

float ReadFloat(const unsigned char* p) {
  const uint32_t bits = static_cast<uint32_t>(BigEndian(p, 4));
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}

bool WriteGeoid(const char* gtxPath, const std::string& out) {
  FILE* in = std::fopen(gtxPath, "rb");
  if (!in) {
    std::fprintf(stderr, "etcgrids: cannot read %s\n", gtxPath);
    return false;
  }
  std::vector<unsigned char> bytes;
  unsigned char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(in);
  if (bytes.size() < 40) return false;
  const double south = ReadDouble(&bytes[0]);
  const double west = ReadDouble(&bytes[8]);
  const double dLat = ReadDouble(&bytes[16]);
  const double dLon = ReadDouble(&bytes[24]);
  const int rows = static_cast<int>(BigEndian(&bytes[32], 4));
  const int cols = static_cast<int>(BigEndian(&bytes[36], 4));
  if (rows < 2 || cols < 2 || bytes.size() < 40 + static_cast<size_t>(rows) * cols * 4 || dLat <= 0 || dLon <= 0 ||
      std::fabs(cols * dLon - 360) > 1e-9) {
    std::fprintf(stderr, "etcgrids: %s is not a global GTX grid\n", gtxPath);
    return false;
  }
  auto node = [&](int row, int col) {
    col = ((col % cols) + cols) % cols;
    return ReadFloat(&bytes[40 + (static_cast<size_t>(row) * cols + col) * 4]);
  };

  std::remove(out.c_str());
  const int pixels = cols + 1;
  FILE* fp = IDBCreate(out.c_str(), pixels, rows, 0, 0, 0, 1, "");
  if (!fp) return false;
  char geosys[32] = "LONG/LAT D000";
  double ulX = -dLon / 2, pixelWidth = dLon, ulY = south + (rows - 1) * dLat + dLat / 2, pixelHeight = -dLat;
  IDBGeorefIO(fp, 1, geosys, &ulX, &pixelWidth, &ulY, &pixelHeight);
  // Column j of the native grid is longitude j * dLon; the GTX column of
  // that longitude counts from the grid's west edge.
  const int shift = static_cast<int>(std::lround(-west / dLon));
  std::vector<float> line(static_cast<size_t>(pixels));
  const int channel = 1;
  for (int l = 0; l < rows; ++l) {
    const int row = rows - 1 - l;
    for (int j = 0; j < pixels; ++j) line[static_cast<size_t>(j)] = node(row, j + shift);
    IDBRealChanIO(fp, 1, 0, l, pixels, 1, line.data(), pixels, 1, 1, &channel);
  }
  IDBClose(fp);
  return true;
}

struct Key {
  int at;
  unsigned char r, g, b;
};

// A 256-colour table blended linearly between key colours.
void Blend(const std::vector<Key>& keys, unsigned char* table) {
  for (size_t k = 0; k + 1 < keys.size(); ++k) {
    const Key& a = keys[k];
    const Key& b = keys[k + 1];
    for (int i = a.at; i <= b.at; ++i) {
      const double t = b.at == a.at ? 0 : static_cast<double>(i - a.at) / (b.at - a.at);
      table[i] = static_cast<unsigned char>(std::lround(a.r + t * (b.r - a.r)));
      table[256 + i] = static_cast<unsigned char>(std::lround(a.g + t * (b.g - a.g)));
      table[512 + i] = static_cast<unsigned char>(std::lround(a.b + t * (b.b - a.b)));
    }
  }
}

bool WriteSchemes(const std::string& out) {
  struct Scheme {
    const char* name;
    const char* description;
    std::vector<Key> keys;
  };
  const Scheme schemes[] = {
      {"RAINBOW",
       "Rainbow: violet, blue, cyan, green, yellow, orange, red",
       {{0, 128, 0, 255},
        {42, 0, 0, 255},
        {85, 0, 255, 255},
        {128, 0, 255, 0},
        {170, 255, 255, 0},
        {212, 255, 128, 0},
        {255, 255, 0, 0}}},
      {"HEAT",
       "Heat: black, red, yellow, white",
       {{0, 0, 0, 0}, {96, 255, 0, 0}, {192, 255, 255, 0}, {255, 255, 255, 255}}},
      {"OCEAN", "Ocean depth: deep blue to shallow cyan", {{0, 0, 0, 64}, {128, 0, 96, 192}, {255, 160, 255, 255}}},
      {"TERRAIN",
       "Terrain: green lowlands, brown hills, white peaks",
       {{0, 0, 96, 32}, {80, 120, 180, 60}, {160, 150, 110, 60}, {220, 120, 90, 70}, {255, 255, 255, 255}}},
  };
  std::remove(out.c_str());
  FILE* fp = IDBCreate(out.c_str(), 1, 1, 1, 0, 0, 0, "");
  if (!fp) return false;
  for (const Scheme& s : schemes) {
    unsigned char table[768] = {};
    Blend(s.keys, table);
    const int segment = IDBGDBSegCreate(fp, s.name, s.description, 171);
    if (segment <= 0) return false;
    IDBPctIO(fp, 1, segment, table);
  }
  IDBClose(fp);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: etcgrids <geoid.gtx> <output folder>\n");
    return 2;
  }
  const std::string folder = argv[2];
  if (!WriteGeoid(argv[1], folder + "/84geoid.zyq")) return 1;
  if (!WriteSchemes(folder + "/colorschemes.zyq")) return 1;
  return 0;
}

// Writes the installation files of the map sheet's layout elements:
//   na_qst_dflt.sym  the symbol file holding symbol 800, the north arrow
//                    that the north arrow element turns to each direction:
//                    a shaft along +x (the direction of angle 0) ending in
//                    a filled head, 10 units long
//   tkv.lgo          the default logo, a 120 x 60 three-channel native
//                    raster: a blue field with a white border and a white
//                    arrow pointing up
// Run at build time only, through the library's own writers.
//
//   layoutetc <output folder>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"

namespace {

const int kLogoWidth = 120, kLogoHeight = 60;

bool WriteArrowSymbol(const std::string& path) {
  std::remove(path.c_str());
  ARTStyleList_t* list = ARTAllocStyleList();
  bool done = false;
  if (ARTCreateSymbolDataSet(list, path.c_str(), 3)) {
    ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(list, 0);
    GDBLayer_t* layer = set ? set->layer : nullptr;
    const GDBVertex shaft[2] = {{0, 0, 0}, {7, 0, 0}};
    const GDBVertex head[4] = {{10, 0, 0}, {7, 1.5, 0}, {7, -1.5, 0}, {10, 0, 0}};
    std::vector<int32_t> ids;
    for (const auto& shape : {std::vector<GDBVertex>(shaft, shaft + 2), std::vector<GDBVertex>(head, head + 4)}) {
      const int id = layer ? GDBCreateShape(layer, -1) : -1;
      if (id < 0) break;
      GDBSetVertices(layer, id, static_cast<int>(shape.size()), shape.data());
      ids.push_back(id);
    }
    done = ids.size() == 2 && ARTSetSymbol(list, 800, "North Arrow", ids.data(), 2);
  }
  ARTDestroyStyleList(list);
  return done;
}

uint8_t LogoSample(int channel, int x, int y) {
  const bool border = x < 3 || y < 3 || x >= kLogoWidth - 3 || y >= kLogoHeight - 3;
  // An arrow up the middle: a shaft and a head widening downwards.
  const int dx = x - kLogoWidth / 2;
  const bool shaft = dx >= -3 && dx <= 3 && y >= 22 && y < 52;
  const bool head = y >= 8 && y < 22 && dx >= -(y - 8) && dx <= y - 8;
  if (border || shaft || head) return 255;
  static const uint8_t kField[3] = {30, 70, 150};
  return kField[channel];
}

bool WriteLogo(const std::string& path) {
  std::remove(path.c_str());
  FILE* fp = GDBCreate(3, path.c_str(), kLogoWidth, kLogoHeight, 3, 1, "BAND");
  if (!fp) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(kLogoWidth) * kLogoHeight);
  for (int channel = 1; channel <= 3; ++channel) {
    for (int y = 0; y < kLogoHeight; ++y)
      for (int x = 0; x < kLogoWidth; ++x)
        pixels[static_cast<size_t>(y) * kLogoWidth + x] = LogoSample(channel - 1, x, y);
    const int band = channel;
    GDBByteChanIO(fp, 1, 0, 0, kLogoWidth, kLogoHeight, pixels.data(), kLogoWidth, kLogoHeight, 1, &band);
  }
  GDBClose(fp);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER (where the layout's files go)\n", argc > 0 ? argv[0] : "layoutetc");
    return 2;
  }
  const std::string folder = argv[1];
  bool written = false;
  const int ran = IMPTrapCallBody([&] {
    ALLRegister();
    written = WriteArrowSymbol(folder + "/na_qst_dflt.sym") && WriteLogo(folder + "/tkv.lgo");
  });
  if (!ran || !written) {
    std::fprintf(stderr, "%s: cannot write the layout's files in %s\n", argv[0], argv[1]);
    // Half-written files must not be taken for good ones.
    std::remove((folder + "/na_qst_dflt.sym").c_str());
    std::remove((folder + "/tkv.lgo").c_str());
    return 1;
  }
  return 0;
}

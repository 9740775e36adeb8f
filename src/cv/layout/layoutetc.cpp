// Writes the installation files that the layout's elements and the default
// styles name:
//   na_qst_dflt.sym  the symbol file holding symbol 800, the north arrow
//                    that the north arrow element turns to each direction:
//                    a shaft along +x (the direction of angle 0) ending in
//                    a filled head, 10 units long
//   tkv.lgo          the default logo, a 120 x 60 three-channel native
//                    raster: a blue field with a white border and a white
//                    arrow pointing up
//   terravane.sym    symbol 50005, the mark a vector layer's default point
//                    style draws at every point (at scale 1)
//   symdata.sym      symbol 1, the mark of a drawing's point entities (at
//                    the scale 0.2 a point without thickness gets)
// The two marks are filled discs with their outlines, 2 mm across at the
// scale they are drawn at. Run at build time only, through the library's
// own writers.
//
//   layoutetc <output folder>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"

namespace {

const int kLogoWidth = 120, kLogoHeight = 60;

// The code of the symbol style list's filled polygon; a shape without a
// code is drawn as a plain line.
constexpr int kFilledPolygon = 15;

struct SymbolShape {
  std::vector<GDBVertex> vertices;
  int code;
};

// A new symbol file holding the one symbol made of the shapes.
bool WriteSymbol(const std::string& path, int id, const char* name, const std::vector<SymbolShape>& shapes) {
  std::remove(path.c_str());
  ARTStyleList_t* list = ARTAllocStyleList();
  bool done = false;
  if (ARTCreateSymbolDataSet(list, path.c_str(), 3)) {
    ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(list, 0);
    GDBLayer_t* layer = set ? set->layer : nullptr;
    std::vector<int32_t> ids;
    for (const SymbolShape& shape : shapes) {
      const int shapeId = layer ? GDBCreateShape(layer, -1) : -1;
      if (shapeId < 0) break;
      GDBSetVertices(layer, shapeId, static_cast<int>(shape.vertices.size()), shape.vertices.data());
      if (shape.code) GDBSetRepCode(layer, shapeId, shape.code);
      ids.push_back(shapeId);
    }
    done = ids.size() == shapes.size() && ARTSetSymbol(list, id, name, ids.data(), static_cast<int>(ids.size()));
  }
  ARTDestroyStyleList(list);
  return done;
}

bool WriteArrowSymbol(const std::string& path) {
  const std::vector<GDBVertex> shaft = {{0, 0, 0}, {7, 0, 0}};
  const std::vector<GDBVertex> head = {{10, 0, 0}, {7, 1.5, 0}, {7, -1.5, 0}, {10, 0, 0}};
  return WriteSymbol(path, 800, "North Arrow", {{shaft, 0}, {head, 0}});
}

// A filled disc of the radius with its outline.
bool WriteDiscSymbol(const std::string& path, int id, const char* name, double radius) {
  const int steps = 24;
  std::vector<GDBVertex> ring;
  for (int i = 0; i <= steps; ++i) {
    const double a = 2 * M_PI * (i % steps) / steps;
    ring.push_back({radius * std::cos(a), radius * std::sin(a), 0});
  }
  return WriteSymbol(path, id, name, {{ring, kFilledPolygon}, {ring, 0}});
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
    written = WriteArrowSymbol(folder + "/na_qst_dflt.sym") && WriteLogo(folder + "/tkv.lgo") &&
              WriteDiscSymbol(folder + "/terravane.sym", 50005, "Default Point", 1.0) &&
              WriteDiscSymbol(folder + "/symdata.sym", 1, "Drawing Point", 5.0);
  });
  if (!ran || !written) {
    std::fprintf(stderr, "%s: cannot write the installation's files in %s\n", argv[0], argv[1]);
    // Half-written files must not be taken for good ones.
    for (const char* name : {"na_qst_dflt.sym", "tkv.lgo", "terravane.sym", "symdata.sym"})
      std::remove((folder + "/" + name).c_str());
    return 1;
  }
  return 0;
}

// Writes the build's sample image, so that a first start of the program
// has something to show: a 400 x 300 three-channel 8-bit native file in
// UTM zone 11 north with 10 m pixels. Red rises from left to right, green
// from top to bottom, blue marks a checkerboard of 50-pixel squares, and a
// white frame and diagonal show at once whether the image sits the right
// way up and whole in the view.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/imptrapcall.h"
#include "base/proj/gctpconv.h"
#include "base/proj/projinfo.h"

namespace {

const int kWidth = 400, kHeight = 300, kSquare = 50;

bool IsLine(int x, int y) {
  const bool frame = x < 2 || y < 2 || x >= kWidth - 2 || y >= kHeight - 2;
  // The diagonal from the top-left to the bottom-right corner, 3 pixels wide.
  const int onDiagonal = x * (kHeight - 1) - y * (kWidth - 1);
  const bool diagonal = onDiagonal >= -(kWidth - 1) && onDiagonal <= kWidth - 1;
  return frame || diagonal;
}

uint8_t Sample(int channel, int x, int y) {
  if (IsLine(x, y)) return 255;
  switch (channel) {
    case 0:
      return static_cast<uint8_t>(x * 255 / (kWidth - 1));
    case 1:
      return static_cast<uint8_t>(y * 255 / (kHeight - 1));
    default:
      return ((x / kSquare + y / kSquare) % 2) ? 200 : 40;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE (the native file to write)\n", argc > 0 ? argv[0] : "sampleimage");
    return 2;
  }
  int written = 0;
  const int ran = IMPTrapCallBody([&] {
    ALLRegister();
    std::remove(argv[1]);
    FILE* fp = GDBCreate(3, argv[1], kWidth, kHeight, 3, 1, "BAND");
    if (!fp) return;
    ProjInfo_t projection;
    Geosys2ProjInfo(&projection, "UTM 11 N D000", 500000, 4002000, 10, -10);
    GDBProjectionIO(fp, 1, &projection);
    std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int channel = 1; channel <= 3; ++channel) {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) pixels[static_cast<size_t>(y) * kWidth + x] = Sample(channel - 1, x, y);
      const int band = channel;
      GDBByteChanIO(fp, 1, 0, 0, kWidth, kHeight, pixels.data(), kWidth, kHeight, 1, &band);
    }
    GDBClose(fp);
    written = 1;
  });
  if (!ran || !written) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
    // A half-written sample must not be taken for a good one.
    std::remove(argv[1]);
    return 1;
  }
  return 0;
}

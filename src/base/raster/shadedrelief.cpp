// Shaded relief of an elevation channel: three input rows rotate through
// the row shading, the edge rows repeat their neighbours.
#include "base/raster/shadedrelief.h"

#include <algorithm>
#include <vector>

#include "base/gdb/raster/chanio.h"

namespace {

// The row buffers belong to one call; the record keeps no pointer to them.
struct RowPointers {
  ShadowCastParams* p;
  ~RowPointers() { p->above = p->current = p->below = p->left = p->right = p->output = nullptr; }
};

}  // namespace

int ShadowCast(ShadowCastParams* p, ShadowCastProgress progress, void* data) {
  // Runs before anything else because the small-window branch below reads the flat value it sets.
  ShadowCastSetLight(p);
  // Its destructor clears the record's row pointers on every way out, including a stop request, so
  // none is left pointing at the freed vectors.
  RowPointers clear{p};
  const int w = p->columns, h = p->height;
  if (progress) progress(-1.0, nullptr, data);
  std::vector<float> rows[3] = {std::vector<float>(w > 0 ? w : 0), std::vector<float>(w > 0 ? w : 0),
                                std::vector<float>(w > 0 ? w : 0)};
  std::vector<float> out(w > 0 ? w : 0);
  const auto read = [&](int row, std::vector<float>& buffer) {
    GDBRealChanIO(p->inputFile, 0, p->inputXOffset, p->inputYOffset + row, w, 1, buffer.data(), w, 1, 1,
                  &p->inputChannel);
  };
  const auto write = [&](int row, std::vector<float>& buffer) {
    GDBRealChanIO(p->outputFile, 1, p->outputXOffset, p->outputYOffset + row, w, 1, buffer.data(), w, 1, 1,
                  &p->outputChannel);
  };
  if (w > 0 && h > 0 && h < 3) {
    // A negative flat value is clamped to 0; a flat value of 0.5 gives 127.5 everywhere.
    std::fill(out.begin(), out.end(), static_cast<float>(p->flat >= 0 ? 255.0 * p->flat : 0.0));
    for (int row = 0; row < h; ++row) write(row, out);
  } else if (w > 0 && h > 0) {
    read(0, rows[0]);
    read(1, rows[1]);
    p->output = out.data();
    // Row r always sits in buffer r % 3. At i = 4, buffer 2 holds row 2 (above), buffer 0 row 3
    // (current), and buffer 1 takes row 4 over the no longer needed row 1.
    for (int i = 2; i < h; ++i) {
      p->above = rows[(i - 2) % 3].data();
      p->current = rows[(i - 1) % 3].data();
      p->below = rows[i % 3].data();
      read(i, rows[i % 3]);
      ShadowCastRow(p);
      write(i - 1, out);
      // On a stop, rows 1 to i - 1 are already written, but the first and last rows are not.
      if (progress && !progress(static_cast<double>(i) / h, "Surface Angle Calculation", data)) return 0;
    }
    // The buffer still holds shaded row h - 2, which becomes the last row. Row 1 has been
    // overwritten by then unless h is 3, so it is read back from the output to fill row 0.
    write(h - 1, out);
    GDBRealChanIO(p->outputFile, 0, p->outputXOffset, p->outputYOffset + 1, w, 1, out.data(), w, 1, 1,
                  &p->outputChannel);
    write(0, out);
  }
  if (progress) progress(1.0, nullptr, data);
  return 1;
}

// The check-mark cell painter, and an XPM text made into an image with one
// colour optionally replaced.
#include "wux/yxt/yxtdraw.h"

#include <cstdio>
#include <vector>

#include "base/xom/color.h"
#include "base/xom/rect.h"
#include "wux/drawcontext.h"
#include "wux/image.h"

// Paints a check mark as a filled polygon scaled to its cell, and separately turns XPM text lines
// into an RGB image. The painter takes the cell's foreground, or red without one, and draws
// nothing if the context or rectangle is null. The image builder works through the header, the
// colour lines and the pixel rows in that order.
void CheckMark(WUXDrawContext* context, int, int, const XOMRect* content, YXTCell_t* cell, int) {
  if (!context || !content) return;
  const double s = content->width < content->height ? content->width : content->height;
  // The shorter side sets the scale. A 40 by 20 cell at 0,0 gives s = 20 and x0 = (40 - 26) / 2 =
  // 7.
  const int x0 = static_cast<int>((content->width - 1.3 * s) * 0.5 + content->x);
  const int y0 = content->y;
  XOMColor color;
  if (cell && cell->foreground)
    color = *cell->foreground;
  else
    color.SetByName("Red");
  // Needed because the tip lies one pixel above the cell, and in a square cell x0 falls left of
  // it.
  XOMRect clip(*content);
  context->Change(wuxClipRect, &clip, wuxDrawColor, &color, wuxEnd);
  WUXPoint points[5] = {{x0, static_cast<int>(y0 + 0.43 * s)},
                        {static_cast<int>(x0 + 0.4 * s), static_cast<int>(y0 + s)},
                        {static_cast<int>(x0 + 1.2 * s), y0 - 1},
                        {static_cast<int>(x0 + 0.4 * s), static_cast<int>(y0 + 0.67 * s)},
                        {x0, static_cast<int>(y0 + 0.43 * s)}};
  context->FillPolygon(points, 5);
}

// Returns a new image, or null for a bad header or a missing line. The colour is replaced only if
// both from and to are given.
WUXImage* BuildWUXImageFromXPMData(const char* const* lines, const XOMColor* from, const XOMColor* to) {
  if (!lines || !lines[0]) return nullptr;
  int width = 0, height = 0, colors = 0, perPixel = 0;
  if (std::sscanf(lines[0], "%d %d %d %d", &width, &height, &colors, &perPixel) != 4 || width <= 0 || height <= 0 ||
      colors < 0)
    return nullptr;
  // Characters index the palette directly; unnamed ones stay black.
  unsigned int palette[256] = {};
  for (int c = 0; c < colors; ++c) {
    const char* line = lines[1 + c];
    if (!line) return nullptr;
    char pixel = 0, kind = 0;
    unsigned int rgb = 0;
    // ". c #FF8000" stores 0xFF8000 under '.', later split into 255, 128 and 0.
    if (std::sscanf(line, "%c %c #%x", &pixel, &kind, &rgb) == 3) palette[static_cast<unsigned char>(pixel)] = rgb;
  }
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  std::vector<unsigned char> red(count), green(count), blue(count);
  for (int y = 0; y < height; ++y) {
    // Rows follow the header and the colours: with 2 colours, row 0 is lines[3].
    const char* row = lines[1 + colors + y];
    if (!row) return nullptr;
    bool ended = false;
    for (int x = 0; x < width; ++x) {
      // A short row is black to its end.
      if (!row[x]) ended = true;
      const unsigned int rgb = ended ? 0 : palette[static_cast<unsigned char>(row[x])];
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
      red[i] = static_cast<unsigned char>(rgb >> 16);
      green[i] = static_cast<unsigned char>(rgb >> 8);
      blue[i] = static_cast<unsigned char>(rgb);
    }
  }
  auto* image = new WUXImage(WUXImageRGB, width, height, red.data(), green.data(), blue.data(), 1);
  if (from && to) image->ReplaceColor(from, to);
  return image;
}

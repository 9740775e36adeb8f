// The editor's drawing routines: the shading palette and shaded colours,
// bevels and wedges, the four arrow glyphs, the port font's load and its
// glyphs drawn into images, and images darkened or filled.
#include "modelgui/mdrawprims.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "gearkit/fontcache.h"
#include "wux/drawcontext.h"
#include "wux/image.h"

// Two kinds of target are served: lines and rectangles go to a drawing context, text and fills go
// into the pixel planes of an image. Shaded colours for the context come from the palette through
// MShadedColour, and the setters leave colour and line width changed, so the arrow routines draw
// with whatever the caller set last. The glyph routines share the one font held in gPortFont and
// draw nothing until LoadPortFont has run. Image colours are packed numbers and do not pass
// through the palette.
extern const int32_t kMPortFontTable[];

namespace {

const unsigned char kPalette[kMPaletteSize][3] = {
    {0, 0, 0},     {255, 255, 255}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {0, 0, 255},    {255, 255, 0},
    {0, 100, 255}, {0, 255, 255},   {0, 30, 255},    {150, 150, 150}, {205, 205, 205}, {255, 255, 144}};

FontCache_t* gPortFont = nullptr;

// Only the lower end is held, so amounts must not be negative: 30 lowered by 50 gives 0, but
// nothing stops a result above 255.
int Lowered(int value, int amount) { return value - amount < 0 ? 0 : value - amount; }

void Line(WUXDrawContext* dc, int x1, int y1, int x2, int y2) { dc->DrawLine(x1, y1, x2, y2); }

// The centre of a glyph rectangle; an even height moves it one row down
// (left and right arrows) or one column right (up and down arrows).
void Centre(const XOMRect& r, int shiftRows, int shiftColumns, int* cx, int* cy) {
  *cx = (r.width + 2 * r.x - 1) / 2;
  *cy = (r.height + 2 * r.y - 1) / 2;
  // The halves are whole numbers: height 11 at y 0 has its middle row at 5, while height 10 gives
  // 4 and a row shift moves it to 5. The evenness of the height decides the column shift as well.
  if (r.height % 2 == 0) {
    *cy += shiftRows;
    *cx += shiftColumns;
  }
}

}  // namespace

bool MShadedColour(int index, int amount, XOMColor* colour) {
  // A bad index leaves the colour as the caller had it, so the result must be tested before the
  // colour is used.
  if (index < 0 || index >= kMPaletteSize) return false;
  // Each channel stops at 0 by itself, which can change the hue: index 7 (0, 100, 255) lowered by
  // 120 becomes (0, 0, 135).
  colour->SetRGB(Lowered(kPalette[index][0], amount), Lowered(kPalette[index][1], amount),
                 Lowered(kPalette[index][2], amount));
  return true;
}

bool MPaletteColour(int index, XOMColor* colour) { return MShadedColour(index, 0, colour); }

void SetShadedColour(WUXDrawContext* dc, int index, int amount) {
  XOMColor colour;
  if (!dc || !MShadedColour(index, amount, &colour)) return;
  // The draw function is set back to copy together with the colour, so a mode left by earlier
  // drawing does not alter the shade. An index outside the palette leaves the context untouched.
  dc->Change(wuxDrawColor, &colour, wuxDrawFunction, WUXDrawCopy, wuxEnd);
}

void SetLineWidth(WUXDrawContext* dc, int width) {
  if (dc) dc->Change(wuxLineWidth, width, wuxEnd);
}

void DrawRectangle(WUXDrawContext* dc, const XOMRect& r) { dc->DrawRectangle(r.x, r.y, r.width, r.height); }

void FillRectangle(WUXDrawContext* dc, const XOMRect& r) { dc->FillRectangle(r.x, r.y, r.width, r.height); }

// Draws n nested one-step frames inwards from the edge of the rectangle; light and dark are
// amounts to lower the palette colour by, so 0 is the plain colour and dark is normally the
// larger.
void DrawBevel(WUXDrawContext* dc, const XOMRect& r, int n, int index, int light, int dark) {
  const int right = r.x + r.width - 1, bottom = r.y + r.height - 1;
  SetLineWidth(dc, 0);
  SetShadedColour(dc, index, light);
  for (int i = 0; i < n; ++i) Line(dc, r.x, r.y + i, right - i, r.y + i);
  for (int i = 0; i < n; ++i) Line(dc, r.x + i, r.y + i, r.x + i, bottom - i);
  // The dark sides come second and take the pixels where they meet the light ones, at the top
  // right and bottom left corners.
  SetShadedColour(dc, index, dark);
  for (int i = 0; i < n; ++i) Line(dc, right - i, r.y + i, right - i, bottom - i);
  for (int i = 0; i < n; ++i) Line(dc, r.x + i, bottom - i, right - i, bottom - i);
}

// Fills a band from p to q with 2a + 1 lines side by side, brightest in the middle. The band is 2a
// wide at p and 2b wide at q; equal y values make it run sideways, otherwise its lines are spread
// along x. With a at 0 a single line in the plain colour is drawn.
void DrawShadedWedge(WUXDrawContext* dc, int index, int px, int py, int a, int qx, int qy, int b) {
  SetLineWidth(dc, 0);
  // The step per line takes the outer lines down by at most 220: for a = 4 it is 55, and the nine
  // lines are lowered by 220, 165, 110, 55, 0 and back up to 220.
  const int shade = a > 0 ? 220 / a : 0;
  const double s = a > 0 ? static_cast<double>(b) / a : 0.0;
  const bool horizontal = py == qy;
  int startX = horizontal ? px : px - a, startY = horizontal ? py - a : py;
  double endX = horizontal ? qx : qx - b, endY = horizontal ? qy - b : qy;
  // The small addition keeps a sum such as 6.9999999, built up from fractional steps, from being
  // cut to 6 instead of 7.
  auto whole = [](double v) { return static_cast<int>(v + 0.01); };
  for (int i = 0; i <= 2 * a; ++i) {
    SetShadedColour(dc, index, shade * std::abs(i - a));
    Line(dc, startX, startY, whole(endX), whole(endY));
    if (horizontal) {
      // A second line from the same start to half a step further fills the gaps that open at the
      // far end when b is larger than a.
      Line(dc, startX, startY, whole(endX), whole(endY + s / 2));
      ++startY;
      endY += s;
    } else {
      Line(dc, startX, startY, whole(endX + s / 2), whole(endY));
      ++startX;
      endX += s;
    }
  }
}

// The tip and the barbs stay one pixel inside the rectangle. As in the other arrows, colour and
// line width are the caller's.
void DrawArrowLeft(WUXDrawContext* dc, const XOMRect& r) {
  int cx, cy;
  Centre(r, 1, 0, &cx, &cy);
  const int bottom = r.y + r.height - 1, barb = cx + (cx - r.x - 1) / 3;
  Line(dc, r.x + 1, cy, r.x + r.width - 2, cy);
  Line(dc, r.x + 1, cy, barb, r.y + 1);
  Line(dc, r.x + 1, cy, barb, bottom - 1);
}

void DrawArrowRight(WUXDrawContext* dc, const XOMRect& r) {
  int cx, cy;
  Centre(r, 1, 0, &cx, &cy);
  // The barbs start a third of the way from the centre to the tip: for x 0 and width 11 the centre
  // is 5, the tip 9 and the barbs start at 6.
  const int right = r.x + r.width - 1, bottom = r.y + r.height - 1, barb = cx + (right - cx - 1) / 3;
  Line(dc, r.x + 1, cy, right - 1, cy);
  Line(dc, barb, r.y + 1, right - 1, cy);
  Line(dc, barb, bottom - 1, right - 1, cy);
}

void DrawArrowUp(WUXDrawContext* dc, const XOMRect& r) {
  int cx, cy;
  Centre(r, 0, 1, &cx, &cy);
  const int bottom = r.y + r.height - 1, barb = cy - (bottom - cy - 1) / 3;
  Line(dc, cx, r.y + 1, cx, bottom - 1);
  Line(dc, cx, r.y + 1, r.x + 1, barb);
  Line(dc, cx, r.y + 1, r.x + r.width - 2, barb);
}

void DrawArrowDown(WUXDrawContext* dc, const XOMRect& r) {
  int cx, cy;
  Centre(r, 0, 1, &cx, &cy);
  const int bottom = r.y + r.height - 1, barb = cy + (bottom - cy - 1) / 3;
  Line(dc, cx, r.y + 1, cx, bottom - 1);
  Line(dc, r.x + 1, barb, cx, bottom - 1);
  Line(dc, r.x + r.width - 2, barb, cx, bottom - 1);
}

void LoadPortFont() {
  // Further calls keep the font already made, so pointers from MGetPortFont stay good until
  // UnloadPortFont.
  if (gPortFont) return;
  const int32_t size[6] = {0, 11, 0, 8, 2, 11};
  gPortFont = CreateStaticFontCache("-adobe-times-medium-r-normal--10-100-75-75-p-54-hp-roman8", size, kMPortFontTable);
}

void UnloadPortFont() {
  delete gPortFont;
  // Cleared so that later text calls return early and LoadPortFont can make the font again.
  gPortFont = nullptr;
}

FontCache_t* MGetPortFont() { return gPortFont; }

void DrawTextInImage(WUXImage* image, const char* text, int x, int y, uint32_t colour) {
  if (!image || !text || !gPortFont) return;
  for (const char* c = text; *c; ++c) {
    // The cast keeps characters from 128 up from becoming negative codes where char is signed. A
    // character with no glyph is skipped and takes no room.
    const CharDef* glyph = GetCharDef(gPortFont, static_cast<unsigned char>(*c));
    if (!glyph) continue;
    // The glyph origin lies 8 rows below the y passed in.
    DrawGlyphInImage(image, glyph->code, x, y + 8, colour);
    x += glyph->advanceX;
    y += glyph->advanceY;
  }
}

int DrawGlyphInImage(WUXImage* image, int code, int x, int y, uint32_t colour) {
  if (!image || !gPortFont || image->GetFormat() != WUXImageRGB) return 0;
  const CharDef* glyph = GetCharDef(gPortFont, code);
  if (!glyph) return 0;
  const FontCache_t& m = *gPortFont;
  const int left = x - m.xOrigin, top = y - m.yOrigin, w = image->GetXSize(), h = image->GetYSize();
  const int columns = m.bytesPerRow * 8;
  // Glyphs wholly outside the image return 0; those partly outside are clipped pixel by pixel
  // below.
  if (left >= w || top >= h || left + columns <= 0 || top + m.rows <= 0) return 0;
  unsigned char *red = image->GetRedData(), *green = image->GetGreenData(), *blue = image->GetBlueData();
  for (int row = 0; row < m.rows; ++row) {
    const int py = top + row;
    if (py < 0 || py >= h) continue;
    for (int column = 0; column < columns; ++column) {
      const int px = left + column;
      if (px < 0 || px >= w) continue;
      // Rows are whole bytes with the leftmost pixel in the highest bit: column 10 is byte 1, mask
      // 0x20. Clear bits leave the image as it was, so text has no background.
      if (!(glyph->bitmap[row * m.bytesPerRow + column / 8] & (0x80 >> (column % 8)))) continue;
      const int64_t at = static_cast<int64_t>(py) * w + px;
      red[at] = static_cast<unsigned char>(colour & 0xFF);
      green[at] = static_cast<unsigned char>((colour >> 8) & 0xFF);
      blue[at] = static_cast<unsigned char>((colour >> 16) & 0xFF);
    }
  }
  return 1;
}

// The source is not changed and the caller owns the copy, which comes back undarkened when the
// format is not RGB or the amount is 0.
WUXImage* DarkenImage(const WUXImage* image, int amount) {
  if (!image) return nullptr;
  auto* copy = new WUXImage(*image);
  if (copy->GetFormat() != WUXImageRGB || amount == 0) return copy;
  const int64_t n = static_cast<int64_t>(copy->GetXSize()) * copy->GetYSize();
  for (unsigned char* plane : {copy->GetRedData(), copy->GetGreenData(), copy->GetBlueData()})
    for (int64_t i = 0; plane && i < n; ++i) plane[i] = static_cast<unsigned char>(Lowered(plane[i], amount));
  return copy;
}

// The caller owns the image; a size of 0 or less gives null.
WUXImage* CreateSolidImage(int width, int height, uint32_t colour) {
  if (width <= 0 || height <= 0) return nullptr;
  return new WUXImage(width, height, XOMColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

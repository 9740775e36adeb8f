// The shared drawing routines of the model editor: a fixed shading
// palette, bevels, shaded wedges, arrow glyphs, text in the port font drawn
// into images, and darkened and solid images.
#pragma once

#include <cstdint>

#include "base/xom/color.h"
#include "base/xom/rect.h"

class FontCache_t;
class WUXDrawContext;
class WUXImage;

enum { kMPaletteSize = 13 };
// Palette index and amount: the palette colour lowered by the amount on
// each channel, not below 0. False for an index outside the palette.
bool MShadedColour(int index, int amount, XOMColor* colour);
// The palette colour itself.
bool MPaletteColour(int index, XOMColor* colour);

void SetShadedColour(WUXDrawContext* dc, int index, int amount);
void SetLineWidth(WUXDrawContext* dc, int width);
void DrawRectangle(WUXDrawContext* dc, const XOMRect& rect);
void FillRectangle(WUXDrawContext* dc, const XOMRect& rect);
void DrawBevel(WUXDrawContext* dc, const XOMRect& rect, int thickness, int index, int light, int dark);
void DrawShadedWedge(WUXDrawContext* dc, int index, int px, int py, int halfWidth, int qx, int qy, int spread);
void DrawArrowLeft(WUXDrawContext* dc, const XOMRect& rect);
void DrawArrowRight(WUXDrawContext* dc, const XOMRect& rect);
void DrawArrowUp(WUXDrawContext* dc, const XOMRect& rect);
void DrawArrowDown(WUXDrawContext* dc, const XOMRect& rect);

// The port font: made once by ModelApp, deleted with it.
void LoadPortFont();
void UnloadPortFont();
FontCache_t* MGetPortFont();
// Colours are packed: red in the low byte, then green, then blue.
void DrawTextInImage(WUXImage* image, const char* text, int x, int y, uint32_t colour);
int DrawGlyphInImage(WUXImage* image, int code, int x, int y, uint32_t colour);
WUXImage* DarkenImage(const WUXImage* image, int amount);
WUXImage* CreateSolidImage(int width, int height, uint32_t colour);

// The colour setters of a drawing context: any colour value, grey, RGB, CMYK, HLS, palette entries and the
// background.

#include "base/omxrst/colors.h"

#include "base/omxrst/drawing.h"

#include <cstring>

namespace {

// Zeroes the whole value before setting the space, so components a setter leaves out are 0 and not
// stack leftovers; OMXSetGreyColor, for one, fills byte 0 alone.
OMXColor2_t Blank(OMXColorSpace space) {
  OMXColor2_t c;
  std::memset(&c, 0, sizeof c);
  c.space = space;
  return c;
}

OMXColor2_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
  OMXColor2_t c = Blank(OMX_RGB);
  c.c.byte[0] = r;
  c.c.byte[1] = g;
  c.c.byte[2] = b;
  return c;
}

}  // namespace

// The foreground setters all end here. The colour is copied, so they can pass the address of a
// local. Besides storing it, the call marks the colour for conversion and drops a pattern or
// transparent fill.
void OMXSetColor2(VDS_t* vds, const OMXColor2_t* color) {
  if (!vds || !color) return;
  vds->color = *color;
  vds->recolor = 1;
  OMXSelectWriter(vds, vds->ppNormal);
  vds->fillKind = OMX_FILL_SOLID;
}

// Checks only the colour, because its components are read before OMXSetColor2 gets to test the
// context.
void OMXSetColor(VDS_t* vds, const OMXColor_t* color) {
  if (!color) return;
  OMXColor2_t c = Rgb(color->red, color->green, color->blue);
  OMXSetColor2(vds, &c);
}

void OMXSetGreyColor(VDS_t* vds, uint8_t grey) {
  OMXColor2_t c = Blank(OMX_GREY);
  c.c.byte[0] = grey;
  OMXSetColor2(vds, &c);
}

void OMXSetRgbColor(VDS_t* vds, uint8_t red, uint8_t green, uint8_t blue) {
  OMXColor2_t c = Rgb(red, green, blue);
  OMXSetColor2(vds, &c);
}

void OMXSetCmykColor(VDS_t* vds, uint8_t cyan, uint8_t magenta, uint8_t yellow, uint8_t black) {
  OMXColor2_t c = Blank(OMX_CMYK);
  c.c.byte[0] = cyan;
  c.c.byte[1] = magenta;
  c.c.byte[2] = yellow;
  c.c.byte[3] = black;
  OMXSetColor2(vds, &c);
}

void OMXSetHlsColor(VDS_t* vds, float hue, float lightness, float saturation) {
  OMXColor2_t c = Blank(OMX_HLS);
  c.c.real[0] = hue;
  c.c.real[1] = lightness;
  c.c.real[2] = saturation;
  OMXSetColor2(vds, &c);
}

void OMXSetPaletteColor(VDS_t* vds, int32_t index, uint8_t tint) {
  OMXColor2_t c = Blank(OMX_PALETTE);
  c.c.index[0] = index;
  c.c.byte[4] = tint;
  OMXSetColor2(vds, &c);
}

// Stores the background alone: the current colour, the pixel writer and the fill kind stay as they
// were.
void OMXSetBackColor(VDS_t* vds, const OMXColor_t* color) {
  if (!vds || !color) return;
  vds->backColor = Rgb(color->red, color->green, color->blue);
}

// Output colours: a colour value together with the colour space it is
// written in, the conversions between the spaces and colour equality.
// Every colour that reaches a device, a style or a colour chooser travels
// in this record; the foundation colour classes are built on it.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>

// Colour spaces; stored as 32 bits.
enum OMXColorSpace : int32_t { OMX_GREY = 0, OMX_RGB = 1, OMX_CMYK = 2, OMX_HLS = 3, OMX_PALETTE = 4, OMX_PANTONE = 5 };

struct OMXColor2_t;
// A palette: a null-terminated array of pointers to its colours. A colour
// refers to a palette through a pointer to such a handle.
typedef OMXColor2_t** OMXPalette_t;

struct ZYQ_API OMXColor2_t {
  // Sixteen bytes of components, read according to the space:
  //   grey     byte[0] (0 black .. 255 white)
  //   RGB      byte[0..2] red, green, blue
  //   CMYK     byte[0..3] cyan, magenta, yellow, black
  //   HLS      real[0..2] hue (degrees), lightness and saturation (percent)
  //   palette  index[0] palette index, byte[4] tint in percent (100 full)
  //   Pantone  index[0], byte[4], real[2], real[3] as read from text
  union {
    uint8_t byte[16];
    float real[4];
    int32_t index[4];
  } c;
  OMXColorSpace space;
  OMXPalette_t* palette;  // not owned; null when the colour has none
  int32_t word;           // carried unchanged through conversions
};

// Writes the source converted into the target space into the destination
// and returns the destination; both may be the same record. Nothing
// happens when either is null, and nothing when the conversion involves a
// Pantone colour or a space outside the enumeration.
ZYQ_API OMXColor2_t* OMXConvertColor(const OMXColor2_t* source, OMXColor2_t* destination, OMXColorSpace space);
// 1 when both colours are in the same space and equal there (HLS within
// 1e-9 per component), else 0. Colours in different spaces are never equal.
ZYQ_API int OMXAreColorsEqual(const OMXColor2_t* a, const OMXColor2_t* b);
// 1 when both colours are in the same grey, RGB, CMYK or HLS space and no
// component differs by more than the tolerance, else 0.
ZYQ_API int OMXAreColorsNear(const OMXColor2_t* a, const OMXColor2_t* b, int tolerance);
// An RGB colour of the components, without palette.
ZYQ_API OMXColor2_t OMXMakeRGB(uint8_t red, uint8_t green, uint8_t blue);
// The representation styles' HLS: hue in degrees, lightness and saturation
// in percent; hue 0 is blue, 120 red and 240 green (not the HLS space of
// the colour records above, whose hue 0 is red).
ZYQ_API void LSCHLStoRGB256(double hue, double lightness, double saturation, int* red, int* green, int* blue);
// Reads the text form of a colour: a keyword ("RGB", "CMYK", "HLS",
// "PANTONE", "GREY" or any beginning of one, none meaning RGB) and its
// numbers separated by commas. 1 on success; 0, with the destination
// untouched, for a null argument or an unknown keyword.
ZYQ_API int OMXStrToColor(const char* text, OMXColor2_t* destination);

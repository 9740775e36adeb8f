// The Type 1 rasterizer of the raster devices: a thin adapter over
// FreeType that opens a scalable instance of a font file at a pixel matrix
// and builds the glyphs of single bytes. It answers codes and never
// reports or raises, so that nothing unwinds through FreeType.
#pragma once

#include <cstdint>

enum {
  T1_SUCCESS = 85,
  T1_BAD_FONT_NAME = 90,  // no such file, or not readable
  T1_BAD_MATRIX = 91,     // a degenerate or non-finite pixel matrix
  T1_BAD_FONT = 83,       // the file is not a font FreeType can read
};

struct T1Font;

// A glyph in pixels relative to the pen, y downwards: bearings, ascent
// above and descent below the baseline, the advance in pixels along the
// text (the unhinted advance at the open's size, unrotated) and rows from
// the top of (right - left) bits, most significant first, each padded to a
// whole byte. Bits are null for a glyph without ink.
struct T1Glyph {
  int16_t leftBearing;
  int16_t rightBearing;
  int16_t ascent;
  int16_t descent;
  double advance;
  uint8_t* bits;
};

// Opens the font file, or takes the open *font again, at the pixel matrix
// (a, b, c, d): the glyph's x axis goes to (a, b) and its y axis to (c, d),
// y upwards, in pixels per em. The request names the byte codes to be
// asked for; glyphs are built when first asked for, so it is only a hint.
// With final set the instance serves metrics only (no bitmaps). *state is
// handed back as given. The handle outlives failures of a later open.
int T1OpenScalable(const char* path, const double matrix[4], const char* request, int final, T1Font** font,
                   int32_t* state);
// The glyph of a byte in the font's own encoding, or for a font in the
// standard encoding in the built-in ISO Latin-1 one; null when the font
// has none. Valid until T1ReleaseGlyphs or the next open.
const T1Glyph* T1GetGlyph(T1Font* font, unsigned char byte);
// Whether the font is in the standard encoding, which is then replaced by
// the built-in ISO Latin-1 encoding.
bool T1BuiltInLatin1(const T1Font* font);
// Frees the bitmaps of the glyphs built so far.
void T1ReleaseGlyphs(T1Font* font);
void T1CloseFont(T1Font* font);

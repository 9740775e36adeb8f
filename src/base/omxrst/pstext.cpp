// Type 1 text on the raster devices: the per-font rasterizer cache, loading a font's metrics, measuring a text and
// drawing it glyph by glyph, and the rule that says when a Thai tone mark must be raised.

#include "base/omxrst/pstext.h"

#include "base/low/imperror.h"
#include "base/low/textutil.h"
#include "base/omxrst/llrgeometry.h"
#include "base/omxrst/t1raster.h"
#include "base/omxrst/textseams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What the rasterizer keeps for a font between texts.
struct FontCache {
  T1Font* handle;
  int32_t state;
};

// The record is made on first use and starts zeroed; font->data owns it until LLRReleaseFontCache.
// Null means that memory ran out, so callers must check.
FontCache* Cache(OMXFont_t* font) {
  if (!font->data) font->data = std::calloc(1, sizeof(FontCache));
  return static_cast<FontCache*>(font->data);
}

const char* Text(const char* s) { return s ? s : ""; }

// Warns once per font: the bad flag silences later calls and makes Usable refuse the font from
// then on.
void Corrupt(OMXFont_t* font, const char* format) {
  if (font->bad) return;
  IMPError(11, IMP_WARNING, format, Text(font->path), Text(font->name));
  font->bad = 1;
}

// Opens the font at a size of 1000, so the rounded advances are widths in thousandths of the font
// size, valid for any later size.
bool LoadMetrics(OMXFont_t* font) {
  FontCache* cache = Cache(font);
  if (!cache) return false;
  std::string request;
  // Code 0 cannot be asked for, as it would end the request string.
  for (int code = 255; code >= 1; --code) request += static_cast<char>(code);
  const double matrix[4] = {1000, 0, 0, 1000};
  const int result = T1OpenScalable(font->path, matrix, request.c_str(), 1, &cache->handle, &cache->state);
  // A name the rasterizer does not accept leaves the font unmarked, so the next measuring tries
  // again.
  if (result == T1_BAD_FONT_NAME) return false;
  if (result != T1_SUCCESS) {
    Corrupt(font, "@Font_FLN_CorrupterFont_EXP_:Font file %s is corrupted\nFont:%s");
    return false;
  }
  font->widest = 0;
  for (int code = 0; code < 256; ++code) {
    const T1Glyph* g = T1GetGlyph(cache->handle, static_cast<unsigned char>(code));
    font->widths[code] = g ? static_cast<int32_t>(std::lround(g->advance)) : 0;
    if (font->widths[code] > font->widest) font->widest = font->widths[code];
  }
  T1ReleaseGlyphs(cache->handle);
  font->loaded = 1;
  if (T1BuiltInLatin1(cache->handle)) font->value = 0;
  return true;
}

// Empty, or nothing but blanks: nothing to measure or draw.
bool Blank(const char* text) {
  if (LSCIsEmptyString(text)) return true;
  return text[std::strspn(text, " \t")] == '\0';
}

bool Usable(const VDS_t* vds, const char* text) { return vds && !Blank(text) && vds->font && !vds->font->bad; }

// The two points are opposite corners in any order; a box that only touches the page edge is not
// outside.
bool Outside(double x0, double y0, double x1, double y1, const VDS_t* vds) {
  return std::fmax(x0, x1) < 0 || std::fmin(x0, x1) > vds->pixWidth || std::fmax(y0, y1) < 0 ||
         std::fmin(y0, y1) > vds->pixHeight;
}

// Converting a double beyond the int range is undefined, so such values are clamped. The negated
// tests also catch NaN, which gives INT32_MIN.
int Trunc(double v) {
  if (!(v > INT32_MIN)) return INT32_MIN;
  if (!(v < INT32_MAX)) return INT32_MAX;
  return static_cast<int>(v);
}

bool IsToneMark(unsigned char b) { return b >= 0xE8 && b <= 0xEC; }

}  // namespace

// The index must lie within the text. D1 E8 gives 1 for the E8, A1 E8 gives 0, and E8 D3 gives 1
// even at index 0, because the following byte is tested first.
int RaiseToneChar(const char* text, int index) {
  if (!text || index < 0) return 0;
  const auto* t = reinterpret_cast<const unsigned char*>(text);
  if (!IsToneMark(t[index])) return 0;
  if (t[index + 1] == 0xD3) return 1;
  if (index == 0) return 0;
  const unsigned char before = t[index - 1];
  return before == 0xD1 || (before >= 0xD4 && before <= 0xD7) || before == 0xED ? 1 : 0;
}

// Clearing data makes a second call harmless and lets Cache build a new record if the font is used
// again.
void LLRReleaseFontCache(OMXFont_t* font) {
  if (!font || font->kind != OMX_FONT_OUTLINE || !font->data) return;
  T1CloseFont(static_cast<FontCache*>(font->data)->handle);
  std::free(font->data);
  font->data = nullptr;
}

// The width is in thousandths of the font size, whatever size is set: advances of 500 and 250 give
// 750. The sum is kept in 64 bits and capped. A font that is not an outline font must already be
// loaded.
int LLRMeasureType1(VDS_t* vds, const char* text, int32_t* width, int32_t* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  if (!Usable(vds, text)) return 0;
  OMXFont_t* font = vds->font;
  if (!font->loaded && (font->kind != OMX_FONT_OUTLINE || !LoadMetrics(font))) return 0;
  int64_t sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) sum += font->widths[*p];
  if (width) *width = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
  if (height) *height = 1000;
  return 1;
}

void LLRDrawPSText(VDS_t* vds, const char* text, double x, double y) {
  if (!Usable(vds, text)) return;
  OMXFont_t* font = vds->font;
  int32_t w = 0, h = 0;
  LLRGetTextBox(vds, text, &w, &h);
  // Read again after measuring, since loading the metrics is what finds a corrupt file.
  if (font->bad) return;
  const double size = vds->rep2pix * vds->fontSize;
  // A width of 750 at size 20 is 15 pixels.
  const double length = size * 0.001 * w;
  const double c = std::cos(-vds->angle), s = std::sin(-vds->angle);
  const double ax = c * length, ay = s * length;
  const int alignment = vds->anchor ? vds->anchor->code : 0;
  // Code 1 moves the start back by half the length and code 2 by all of it, along the baseline, so
  // turned texts align too.
  if (alignment == 1) {
    x -= ax / 2;
    y -= ay / 2;
  } else if (alignment == 2) {
    x -= ax;
    y -= ay;
  }
  const double up = size * s, upY = size * c;
  // Each call takes one diagonal of a box reaching a full size above and below the baseline. The
  // text is dropped only if both miss the page.
  if (Outside(x - up, y + upY, x + ax + up, y + ay - upY, vds) &&
      Outside(x + up, y - upY, x + ax - up, y + ay + upY, vds))
    return;
  // Without the text flag only the outline of the text's box is drawn, and the font is not opened.
  if (!(vds->speed & OMX_SPEED_TEXT)) {
    const int x0 = Trunc(x), y0 = Trunc(y), x1 = Trunc(x + ax), y1 = Trunc(y + ay);
    const int x2 = Trunc(x + ax + up), y2 = Trunc(y + ay - upY), x3 = Trunc(x + up), y3 = Trunc(y - upY);
    LLRThinLine(vds, x0, y0, x1, y1);
    LLRThinLine(vds, x1, y1, x2, y2);
    LLRThinLine(vds, x2, y2, x3, y3);
    LLRThinLine(vds, x3, y3, x0, y0);
    return;
  }
  FontCache* cache = Cache(font);
  if (!cache) return;
  const double matrix[4] = {size * c, -size * s, size * s, size * c};
  const int result = T1OpenScalable(font->path, matrix, text, 0, &cache->handle, &cache->state);
  // These two results end this text only; the font is not marked bad.
  if (result == T1_BAD_FONT_NAME || result == T1_BAD_MATRIX) return;
  if (result != T1_SUCCESS) {
    Corrupt(font, "@Font_FLN_CorruptedFont_EXP_:Font file %s is corrupted\nFont:%s\n");
    return;
  }
  int penX = Trunc(x), penY = Trunc(y);
  int64_t sum = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  for (int i = 0; bytes[i]; ++i) {
    const T1Glyph* g = T1GetGlyph(cache->handle, bytes[i]);
    if (!g) continue;
    const LLRGlyph_t glyph{g->leftBearing, g->rightBearing, g->ascent, g->descent, g->bits};
    // A mark that is not raised moves down by a fifth of the size, at right angles to the
    // baseline: 4 pixels at size 20.
    if (font->script == OMX_SCRIPT_THAI && IsToneMark(bytes[i]) && !RaiseToneChar(text, i))
      LLRDisplayGlyph(vds, &glyph, Trunc(penX - 0.2 * size * s), Trunc(penY + 0.2 * size * c));
    else
      LLRDisplayGlyph(vds, &glyph, penX, penY);
    // The pen is worked out from the start each time, so truncation does not add up: steps of 2.5
    // pixels from 0 land on 2, 5 and 7, not on 2, 4 and 6.
    sum += font->widths[bytes[i]];
    penX = Trunc(x + sum * size * c * 0.001);
    penY = Trunc(y + sum * size * s * 0.001);
  }
  T1ReleaseGlyphs(cache->handle);
}

// What the text modules share: a loaded font with its byte tables, and
// text laid out as glyph clusters in display order.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <string>
#include <vector>

#include "platform/nw/gdi/gdiint.h"

struct hb_font_t;

namespace nw {

struct Glyph {
  bool loaded = false;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<uint8_t> alpha;
};

struct Font {
  FT_Face face = nullptr;
  // The face's file and its index there, for a document that embeds it.
  std::string path;
  int faceIndex = 0;
  int ascent = 0, descent = 0, height = 0, internalLeading = 0, externalLeading = 0;
  int avgWidth = 0, maxWidth = 0, weight = 400;
  bool mono = false, italic = false, underline = false;
  bool scalable = true;
  uint8_t charSet = NW_ANSI_CHARSET;
  // The byte's code point (0: none) and, in double-byte code pages, the
  // bytes that lead a pair.
  uint32_t codePoint[256] = {};
  bool lead[256] = {};
  bool dbcs = false;
  // Hebrew and Arabic: laid out through bidi and shaping even without a
  // right-to-left request.
  bool complex = false;
  void* decoder = nullptr;  // iconv of the double-byte code page
  const char* codePage = "CP1252";
  hb_font_t* shaper = nullptr;
  int advance[256] = {};
  Glyph glyphs[256];
  // Glyphs by index and angle, for shaped or turned text.
  std::map<uint64_t, Glyph> indexed;
};

// Fills the font's byte tables from its character set.
void SetCharSet(Font* f, uint8_t charSet);
// The code points of a text with the first byte of each.
struct Decoded {
  std::vector<uint32_t> cps;
  std::vector<int> start;
};
Decoded DecodeText(Font* f, const char* text, int count);
// Code points back to bytes of the font's code page ("?" for those it
// lacks), with the first byte of each.
std::string EncodeText(Font* f, const std::vector<uint32_t>& cps, std::vector<int>* start);
// The font a DC draws with.
Font* DCFont(NWHDC hdc);

// A run of glyphs that stays together: the characters of a ligature, a
// base with its marks.
struct Cluster {
  std::vector<uint32_t> glyphs;
  std::vector<int> offsetX, offsetY;  // 26.6, from the cluster's pen position
  int advance = 0;                    // pixels
  int firstByte = 0;                  // in the text
};
struct Placement {
  std::vector<Cluster> clusters;  // display order
  std::vector<int> clusterOf;     // per byte
  std::vector<char> classes;      // per byte
  int width = 0;
};
// Display order through bidi (base direction right to left when asked)
// and shaping; kerning only when asked, so that widths add up as the
// width tables say.
Placement PlaceShaped(Font* f, const char* text, int count, bool rtl, bool reorder, bool kerning);
// One cluster per character with the font's own advances.
Placement PlacePlain(Font* f, const char* text, int count);
// A glyph by index, turned by the angle (tenths of a degree).
const Glyph& IndexedGlyph(Font* f, uint32_t glyph, int angle);
// A rendered glyph's coverage.
void TakeBitmap(FT_GlyphSlot slot, Glyph* g);

}  // namespace nw

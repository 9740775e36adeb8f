// Fonts (fontconfig and FreeType), text metrics, measuring and drawing.
// Text bytes are read in the font's code page (Windows-1252 for the
// Western character sets); glyphs are drawn with grey-level coverage
// blended into the target in the text colour.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "platform/fontmatch/fontmatch.h"
#include "platform/nw/gdi/printint.h"
#include "platform/nw/text/textint.h"
// After ft2build.h, which names it.
#include FT_OUTLINE_H

namespace nw {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252; the five unassigned ones stay as
// they are.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// Outside 0x80 to 0x9F a byte is its own code point: 0x80 gives 0x20AC, 0xE9 stays 0xE9.
unsigned FromCp1252(uint8_t b) { return (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : b; }

// The way back; -1 when no byte stands for the code point. The unassigned bytes are found in the
// table as themselves.
int ToCp1252(unsigned cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return (int)cp;
  for (int i = 0; i < 32; ++i)
    if (kCp1252High[i] == cp) return 0x80 + i;
  return -1;
}

namespace {

// Entries are never removed here, so a Font may be shared by every font object whose description
// leads to the same key, and its pointer may be kept.
struct TextState {
  FT_Library lib = nullptr;
  std::map<std::tuple<std::string, int, int, int, bool, bool, int>, Font*> fonts;
  // What fontconfig made of a face name, weight and slant: matching builds
  // and sorts patterns over every installed font, and the installed fonts do
  // not change while the program runs.
  std::map<std::tuple<std::string, int, bool>, std::pair<bool, PLTFontFile>> matches;
};

// Allocated once and never deleted, so no destructor takes the fonts away while the program exits.
TextState& T() {
  static TextState* t = new TextState;
  return *t;
}

// Goes through two caches: the asked name, weight and slant lead to a font file, then the file
// with size and style leads to the Font. Answers null when FreeType does not start, nothing
// matches or the file does not open.
Font* LoadFont(const NWLogFont& lf) {
  TextState& t = T();
  if (!t.lib && FT_Init_FreeType(&t.lib)) return nullptr;
  PLTFontFile file;
  int weight = lf.lfWeight ? lf.lfWeight : 400;
  // The name may fill all 32 bytes without a NUL; the zeroed 33rd byte ends it.
  char face[33] = {};
  std::memcpy(face, lf.lfFaceName, 32);
  auto asked = std::make_tuple(std::string(face[0] ? face : "sans-serif"), weight, lf.lfItalic != 0);
  auto known = t.matches.find(asked);
  if (known == t.matches.end()) {
    // A failed match is stored too, so a face that does not exist is searched for only once.
    const bool found = PLTMatchFont(std::get<0>(asked).c_str(), weight, lf.lfItalic, &file) != 0;
    known = t.matches.emplace(asked, std::make_pair(found, file)).first;
  }
  if (!known->second.first) return nullptr;
  file = known->second.second;
  // The key holds the matched file, not the asked name, so two names that lead to one file share a
  // Font. Whatever changes metrics or glyph bitmaps belongs in it. Escapement and orientation stay
  // out because drawing reads them from the DC's own record.
  auto key = std::make_tuple(file.path, file.index, (int)lf.lfHeight, weight, lf.lfItalic != 0, lf.lfUnderline != 0,
                             (int)lf.lfCharSet);
  auto it = t.fonts.find(key);
  if (it != t.fonts.end()) return it->second;
  FT_Face f = nullptr;
  if (FT_New_Face(t.lib, file.path.c_str(), file.index, &f)) return nullptr;
  // Height 0 means 11 pixels; a negative height is the em size itself.
  int px = 11;
  if (lf.lfHeight < 0)
    px = -lf.lfHeight;
  else if (lf.lfHeight > 0 && f->units_per_EM) {
    // A positive height is the cell: ascender plus descender.
    int cell = f->ascender - f->descender;
    // Height 20 with an em of 2048, ascender 1900 and descender -500 gives 20 * 2048 / 2400 = 17
    // pixels. The product is taken in 64 bits so that a large height does not overflow.
    px = cell > 0 ? std::max(1, (int)((int64_t)lf.lfHeight * f->units_per_EM / cell)) : lf.lfHeight;
  }
  px = std::clamp(px, 1, 1000);
  FT_Set_Pixel_Sizes(f, 0, (FT_UInt)px);
  auto* font = new Font;
  font->face = f;
  font->path = file.path;
  font->faceIndex = file.index;
  font->mono = file.monospace || FT_IS_FIXED_WIDTH(f);
  font->weight = weight;
  font->italic = lf.lfItalic != 0;
  font->underline = lf.lfUnderline != 0;
  font->scalable = FT_IS_SCALABLE(f);
  // Must come before the advance loop below, which reads codePoint and lead.
  SetCharSet(font, lf.lfCharSet);
  const FT_Size_Metrics& m = f->size->metrics;
  // Both are rounded up from 26.6 so that the cell holds the whole glyph. The descender is
  // negative below the baseline, hence the sign: -250 gives (250 + 63) >> 6 = 4.
  font->ascent = (int)((m.ascender + 63) >> 6);
  font->descent = (int)((-m.descender + 63) >> 6);
  font->height = font->ascent + font->descent;
  font->internalLeading = std::max(0, font->height - px);
  font->externalLeading = std::max(0, (int)(m.height >> 6) - font->height);
  for (int b = 0; b < 256; ++b) {
    FT_UInt gi = FT_Get_Char_Index(f, font->codePoint[b]);
    // Control bytes, lead bytes and bytes without a glyph are not measured; GlyphOf and PrintRun
    // draw nothing for them by the same test.
    if (b < 32 || font->lead[b] || !gi || FT_Load_Glyph(f, gi, FT_LOAD_DEFAULT)) continue;
    font->advance[b] = (int)((f->glyph->advance.x + 32) >> 6);
    font->maxWidth = std::max(font->maxWidth, font->advance[b]);
  }
  // The width of "x" stands for the average width.
  font->avgWidth = font->advance[(unsigned char)'x'];
  // A lead byte measures half a full-width character, so that a pair
  // counts as two of its lead byte.
  FT_UInt wide = FT_Get_Char_Index(f, 0x3000);
  int full =
      wide && !FT_Load_Glyph(f, wide, FT_LOAD_DEFAULT) ? (int)((f->glyph->advance.x + 32) >> 6) : 2 * font->avgWidth;
  for (int b = 0; b < 256; ++b)
    if (font->lead[b]) font->advance[b] = full / 2;
  t.fonts[key] = font;
  return font;
}

// The upright glyph of one byte, rendered on first use and kept in the font. It is marked loaded
// before the attempt, so bytes without a picture are not looked up again.
const Glyph& GlyphOf(Font* font, uint8_t b) {
  Glyph& g = font->glyphs[b];
  if (g.loaded) return g;
  g.loaded = true;
  FT_Face f = font->face;
  FT_UInt gi = FT_Get_Char_Index(f, font->codePoint[b]);
  if (b < 32 || font->lead[b] || !gi || FT_Load_Glyph(f, gi, FT_LOAD_RENDER)) return g;
  TakeBitmap(f->glyph, &g);
  return g;
}

// Adds up the same table that DrawRun steps its pen by, so measured and drawn widths agree. There
// is no kerning in either.
int Extent(Font* f, const char* text, int count) {
  int w = 0;
  for (int i = 0; i < count; ++i) w += f->advance[(uint8_t)text[i]];
  return w;
}

inline uint32_t Blend(uint32_t d, uint32_t c, unsigned a) {
  if (a == 255) return c;
  uint32_t r = 0;
  for (int sh = 0; sh <= 16; sh += 8) {
    unsigned dv = (d >> sh) & 0xff, cv = (c >> sh) & 0xff;
    // Adding 127 rounds to the nearest value: white over black at coverage 128 gives (255 * 128 +
    // 127) / 255 = 128.
    r |= ((dv * (255 - a) + cv * a + 127) / 255) << sh;
  }
  return r;
}

// A glyph's coverage blended in, its origin at device (x, y).
void BlitGlyph(const Surface& s, const Glyph& g, int x, int y, uint32_t color) {
  // g.top counts upwards from the baseline while rows count down, hence the minus; s.ox and s.oy
  // lead from device to image coordinates.
  int gx = x + g.left + s.ox, gy = y - g.top + s.oy;
  for (int yy = 0; yy < g.h; ++yy) {
    int iy = gy + yy;
    // Rows outside the clip are left before the image is asked for them; InClip then decides each
    // covered pixel.
    if (iy < s.clip.top || iy >= s.clip.bottom) continue;
    uint32_t* row = s.img->row(iy);
    for (int xx = 0; xx < g.w; ++xx) {
      int ix = gx + xx;
      unsigned a = g.alpha[(size_t)yy * g.w + xx];
      if (!a || !InClip(s, ix, iy)) continue;
      row[ix] = Blend(row[ix], color, a);
    }
  }
}

// Draws a run with its baseline at device y; x is the run's left.
void DrawRun(const Surface& s, Font* f, int x, int baseline, const char* text, int count, uint32_t color, bool opaque,
             uint32_t bk, int underlineIndex) {
  // The background goes down once for the whole run, before any glyph. Filled glyph by glyph, it
  // would wipe out the parts of a letter that lean into the next cell.
  if (opaque)
    FillDevice(s, NWRect{x, baseline - f->ascent, x + Extent(f, text, count), baseline + f->descent}, bk,
               NW_R2_COPYPEN);
  int pen = x;
  for (int i = 0; i < count; ++i) {
    uint8_t b = (uint8_t)text[i];
    BlitGlyph(s, GlyphOf(f, b), pen, baseline, color);
    // The bar is one pixel high, just under the baseline, and spans the advance. underlineIndex
    // marks a single byte, -1 none.
    if (f->underline || i == underlineIndex)
      FillDevice(s, NWRect{pen, baseline + 1, pen + f->advance[b], baseline + 2}, color, NW_R2_COPYPEN);
    pen += f->advance[b];
  }
}

// underline is an index into text with the prefixes already taken out, or -1.
struct Line {
  std::string text;
  int underline = -1;
};

// Splits into lines, takes out the "&" prefixes ("&&" is one "&", "&x"
// underlines x) and wraps at blanks when asked.
std::vector<Line> LayOut(Font* f, const char* text, int count, uint32_t format, int width) {
  // There is at least one line, so empty text still takes up one line's height.
  std::vector<Line> lines(1);
  bool prefix = !(format & NW_DT_NOPREFIX);
  for (int i = 0; i < count; ++i) {
    char c = text[i];
    // Dropping the carriage return makes CR LF one break. In single-line text neither character
    // breaks, and both are dropped further down.
    if (c == '\r' && !(format & NW_DT_SINGLELINE)) continue;
    if (c == '\n' && !(format & NW_DT_SINGLELINE)) {
      lines.emplace_back();
      continue;
    }
    if ((c == '\n' || c == '\r') && (format & NW_DT_SINGLELINE)) continue;
    if (c == '\t' && (format & NW_DT_EXPANDTABS)) {
      // At least one blank, then up to the next multiple of 8 characters: "ab" grows to 8, a text
      // of 8 to 16. The stops count characters, not pixels.
      do lines.back().text += ' ';
      while (lines.back().text.size() % 8);
      continue;
    }
    if (prefix && c == '&') {
      if (i + 1 < count && text[i + 1] == '&') {
        lines.back().text += '&';
        ++i;
      } else if (i + 1 < count) {
        // The index of the character about to be appended: "E&xit" becomes "Exit" with underline
        // 1. A later prefix on the same line replaces it, and an "&" at the very end is dropped.
        lines.back().underline = (int)lines.back().text.size();
      }
      continue;
    }
    lines.back().text += c;
  }
  if (!(format & NW_DT_WORDBREAK) || (format & NW_DT_SINGLELINE) || width <= 0) return lines;
  std::vector<Line> out;
  for (Line& l : lines) {
    const std::string& s = l.text;
    size_t start = 0;
    // The body runs once even for an empty line, so blank lines survive the wrapping.
    do {
      size_t end = start, lastBreak = std::string::npos;
      int w = 0;
      while (end < s.size()) {
        int a = f->advance[(uint8_t)s[end]];
        // The first character is taken even when it is wider than the rectangle; otherwise a
        // narrow width would never move start on and the loop would not end.
        if (w + a > width && end > start) break;
        if (s[end] == ' ') lastBreak = end;
        w += a;
        ++end;
      }
      // Goes back to the last blank seen: with one-pixel characters and width 6, "to be or" splits
      // into "to be" and "or". A word longer than the width has no blank to go back to and is cut
      // where it stopped fitting.
      if (end < s.size() && lastBreak != std::string::npos && lastBreak > start) end = lastBreak;
      Line piece;
      piece.text = s.substr(start, end - start);
      // The underline goes with the piece that holds its character, counted from that piece's
      // start.
      if (l.underline >= (int)start && l.underline < (int)end) piece.underline = l.underline - (int)start;
      out.push_back(piece);
      // Blanks at the break belong to neither piece, so the next line does not begin indented.
      start = end;
      while (start < s.size() && s[start] == ' ') ++start;
    } while (start < s.size());
  }
  return out;
}

// Falls back to the default font just as DCFont does, so the angles read here belong to the font
// that is really drawn.
const NWLogFont& DCLogFont(NWHDC hdc) {
  NWGdiObject* o = hdc->font && ResolveFont(hdc->font) ? hdc->font : DefaultGuiFont();
  return o->logFont;
}

// A run of single bytes from the reference point (device coordinates)
// by the DC's alignment.
// The run's left and its baseline from the reference point by the DC's
// alignment.
void AlignRun(NWHDC hdc, Font* f, const char* text, int count, int* x, int* y) {
  int ext = Extent(f, text, count);
  // The two constants serve as masks, each holding all the bits of its direction; left and top are
  // what remains when no other value matches. With ascent 12, a top-aligned y of 100 gives
  // baseline 112.
  uint32_t ha = hdc->textAlign & NW_TA_CENTER, va = hdc->textAlign & NW_TA_BASELINE;
  if (ha == NW_TA_CENTER)
    *x -= ext / 2;
  else if (ha == NW_TA_RIGHT)
    *x -= ext;
  *y = va == NW_TA_BASELINE ? *y : va == NW_TA_BOTTOM ? *y - f->descent : *y + f->ascent;
}

void DrawAligned(NWHDC hdc, const Surface& s, Font* f, int x, int y, const char* text, int count) {
  int baseline = y;
  AlignRun(hdc, f, text, count, &x, &baseline);
  DrawRun(s, f, x, baseline, text, count, ColorOf(hdc, hdc->textColor), hdc->bkMode == NW_OPAQUE,
          ColorOf(hdc, hdc->bkColor), -1);
}

// The outline of a glyph (26.6, y up) as rings of device points.
struct OutlineSink {
  // Each contour starts a new ring. To appends to the last ring, so a move must come before any
  // line or curve, which is the order FreeType calls them in.
  Rings rings;
  double x0, y0;  // the glyph origin in device pixels
  DPoint last{};
  // Divides 26.6 by 64 and turns y over: a point 640 units above the origin lands 10 pixels
  // higher, at a smaller y.
  DPoint At(const FT_Vector* v) const { return DPoint{x0 + v->x / 64.0, y0 - v->y / 64.0}; }
  void To(DPoint p) {
    rings.back().push_back(p);
    last = p;
  }
  // Curves become 8 chords each: at print resolutions a glyph's curve
  // spans a few dozen pixels at most.
  void Curve(DPoint c1, DPoint c2, DPoint end, bool cubic) {
    // Copied because To moves last on with every chord, while the formula needs the curve's first
    // point throughout. That point is already in the ring, so i begins at 1.
    DPoint a = last;
    for (int i = 1; i <= 8; ++i) {
      double t = i / 8.0, u = 1 - t;
      if (cubic)
        To(DPoint{u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * end.x,
                  u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * end.y});
      else
        To(DPoint{u * u * a.x + 2 * u * t * c1.x + t * t * end.x, u * u * a.y + 2 * u * t * c1.y + t * t * end.y});
    }
  }
};

Rings GlyphOutline(FT_Face face, FT_UInt gi, double x, double baseline) {
  OutlineSink sink{{}, x, baseline};
  // Embedded bitmaps are refused so that the outline is what gets loaded; a glyph that has none
  // answers no rings.
  if (FT_Load_Glyph(face, gi, FT_LOAD_NO_BITMAP) || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
  FT_Outline_Funcs funcs{};
  // Lambdas without captures convert to the C function pointers FreeType wants; the sink travels
  // through the user pointer. Answering 0 lets the walk go on.
  funcs.move_to = [](const FT_Vector* to, void* u) {
    auto* k = static_cast<OutlineSink*>(u);
    k->rings.emplace_back();
    k->To(k->At(to));
    return 0;
  };
  funcs.line_to = [](const FT_Vector* to, void* u) {
    auto* k = static_cast<OutlineSink*>(u);
    k->To(k->At(to));
    return 0;
  };
  funcs.conic_to = [](const FT_Vector* c, const FT_Vector* to, void* u) {
    auto* k = static_cast<OutlineSink*>(u);
    k->Curve(k->At(c), DPoint{}, k->At(to), false);
    return 0;
  };
  funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
    auto* k = static_cast<OutlineSink*>(u);
    k->Curve(k->At(c1), k->At(c2), k->At(to), true);
    return 0;
  };
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  return sink.rings;
}

// A code point as UTF-8.
std::string Utf8(uint32_t cp) {
  // The lead byte tells the length and each further byte carries six bits: 0x20AC gives E2 82 AC.
  std::string out;
  if (cp < 0x80) {
    out += (char)cp;
  } else if (cp < 0x800) {
    out += (char)(0xC0 | (cp >> 6));
    out += (char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += (char)(0xE0 | (cp >> 12));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  } else {
    out += (char)(0xF0 | (cp >> 18));
    out += (char)(0x80 | ((cp >> 12) & 0x3F));
    out += (char)(0x80 | ((cp >> 6) & 0x3F));
    out += (char)(0x80 | (cp & 0x3F));
  }
  return out;
}

// Text on a printer: the glyphs go into the document as text in their
// font where the document takes text, so that a reader finds and copies
// it; elsewhere each glyph's outline is filled in the text colour. Either
// way it stays sharp at any resolution the page is read at.
void PrintRun(NWHDC hdc, Font* f, int x, int y, const char* text, int count) {
  // x and y are the reference point in device pixels, viewport already added; AlignRun turns them
  // into the run's left and baseline.
  int baseline = y;
  AlignRun(hdc, f, text, count, &x, &baseline);
  if (hdc->bkMode == NW_OPAQUE) {
    NWRect box{x, baseline - f->ascent, x + Extent(f, text, count), baseline + f->descent};
    // The fill takes its opacity from the top byte, so the colour is given full alpha.
    PrintFillAlpha(hdc, RectRings(box), true, 0xff000000u | ColorOf(hdc, hdc->bkColor));
  }
  GlyphRun run;
  // The font's file and size name the document's font; a size it does not
  // give leaves the run to the outlines.
  run.path = f->path;
  run.faceIndex = f->faceIndex;
  run.size = f->face->size ? f->face->size->metrics.y_ppem : 0;
  run.rgb = ColorOf(hdc, hdc->textColor) & 0xffffffu;
  double pen = x;
  for (int i = 0; i < count; ++i) {
    uint8_t c = (uint8_t)text[i];
    FT_UInt gi = FT_Get_Char_Index(f->face, f->codePoint[c]);
    // A byte without a glyph adds nothing to the run, but the pen still moves on below, so later
    // glyphs keep their places.
    if (c >= 32 && !f->lead[c] && gi) {
      run.glyphs.push_back(gi);
      // Outlines are taken around (0, 0) and the positions kept apart in origins; the five lists
      // are filled together, so one index serves them all.
      run.outlines.push_back(GlyphOutline(f->face, gi, 0, 0));
      run.advances.push_back(f->advance[c]);
      run.origins.push_back(DPoint{pen, (double)baseline});
      run.characters.push_back(Utf8(f->codePoint[c]));
    }
    pen += f->advance[c];
  }
  // A non-zero answer means the document took the run as text. Only otherwise are the outlines
  // moved to their origins and filled, all in one go.
  if (run.glyphs.empty() || PrintGlyphRun(hdc, run)) return;
  Rings all;
  for (size_t i = 0; i < run.glyphs.size(); ++i)
    for (const auto& ring : run.outlines[i]) {
      all.emplace_back();
      for (const DPoint& p : ring) all.back().push_back(DPoint{p.x + run.origins[i].x, p.y + run.origins[i].y});
    }
  if (!all.empty()) PrintFillAlpha(hdc, all, true, 0xff000000u | ColorOf(hdc, hdc->textColor));
}

// Text the byte tables alone cannot draw: turned, shaped or in pairs.
bool NeedsPlacement(Font* f, const NWLogFont& lf) {
  // Whole turns count as none: 3600 % 3600 is 0, and such text keeps to the byte tables.
  return f->complex || f->dbcs || lf.lfEscapement % 3600 || lf.lfOrientation % 3600;
}

Placement Place(Font* f, const char* text, int count, bool rtl) {
  // Right-to-left reading needs bidi even in a font that is not complex. Neither path kerns; only
  // NWGetCharacterPlacement can ask for that.
  if (f->complex || rtl) return PlaceShaped(f, text, count, rtl, true, false);
  return PlacePlain(f, text, count);
}

// Draws placed clusters from the reference point (x, y) in device
// coordinates, following the DC's alignment along the turned baseline;
// dx, when given, holds each byte's advance.
void DrawPlaced(NWHDC hdc, const Surface& s, Font* f, const Placement& p, const int* dx, int x, int y) {
  const NWLogFont& lf = DCLogFont(hdc);
  // Tenths of a degree, anticlockwise. Device y grows downwards, so at 900 the line runs along (0,
  // -1), up the surface, and its descenders point along (1, 0).
  double e = lf.lfEscapement * M_PI / 1800.0;
  // Along the baseline, and across it towards the descenders.
  double ux = std::cos(e), uy = -std::sin(e), vx = std::sin(e), vy = std::cos(e);
  std::vector<int> adv(p.clusters.size());
  int ext = 0;
  for (size_t c = 0; c < p.clusters.size(); ++c) adv[c] = p.clusters[c].advance;
  if (dx) {
    std::fill(adv.begin(), adv.end(), 0);
    // The caller's advances replace the font's. They come by byte and are summed by cluster: 8 and
    // 8 for the two bytes of a pair give it 16.
    for (size_t b = 0; b < p.clusterOf.size(); ++b) adv[(size_t)p.clusterOf[b]] += dx[b];
  }
  for (int a : adv) ext += a;
  uint32_t ha = hdc->textAlign & NW_TA_CENTER, va = hdc->textAlign & NW_TA_BASELINE;
  // The reference point is moved along and across the turned baseline, so alignment works the same
  // at every angle.
  double along = ha == NW_TA_CENTER ? -ext / 2.0 : ha == NW_TA_RIGHT ? -ext : 0.0;
  double across = va == NW_TA_BASELINE ? 0.0 : va == NW_TA_BOTTOM ? -f->descent : f->ascent;
  double px = x + along * ux + across * vx, py = y + along * uy + across * vy;
  bool straight = !(lf.lfEscapement % 3600);
  uint32_t color = ColorOf(hdc, hdc->textColor);
  // FillDevice takes upright rectangles, so the background and, below, the underline are drawn for
  // unturned lines only.
  if (straight && hdc->bkMode == NW_OPAQUE) {
    int left = (int)std::lround(px), base = (int)std::lround(py);
    FillDevice(s, NWRect{left, base - f->ascent, left + ext, base + f->descent}, ColorOf(hdc, hdc->bkColor),
               NW_R2_COPYPEN);
  }
  for (size_t c = 0; c < p.clusters.size(); ++c) {
    const Cluster& cl = p.clusters[c];
    for (size_t g = 0; g < cl.glyphs.size(); ++g) {
      double ox = cl.offsetX[g] / 64.0, oy = cl.offsetY[g] / 64.0;
      // Shaping offsets have y up while the v direction points towards the descenders, hence the
      // minus.
      double gx = px + ox * ux - oy * vx, gy = py + ox * uy - oy * vy;
      // The position stays fractional and is rounded for each glyph alone, so errors do not add up
      // along a slanted line. Escapement turns the line, orientation the glyphs on it.
      BlitGlyph(s, IndexedGlyph(f, cl.glyphs[g], lf.lfOrientation), (int)std::lround(gx), (int)std::lround(gy), color);
    }
    if (straight && f->underline) {
      int left = (int)std::lround(px), base = (int)std::lround(py);
      FillDevice(s, NWRect{left, base + 1, left + adv[c], base + 2}, color, NW_R2_COPYPEN);
    }
    px += adv[c] * ux;
    py += adv[c] * uy;
  }
}

}  // namespace

// A DC without a font, or with one that does not load, gets the default font. The answer is null
// when that fails too, so callers check it.
Font* DCFont(NWHDC hdc) {
  NWGdiObject* o = hdc && hdc->font ? hdc->font : DefaultGuiFont();
  Font* f = ResolveFont(o);
  return f ? f : ResolveFont(DefaultGuiFont());
}

// The face is opened at the first use and kept in the object. A failed load leaves the field null
// and is tried again next time.
Font* ResolveFont(NWGdiObject* o) {
  if (!o || o->kind != OBJ_FONT) return nullptr;
  if (!o->font) o->font = LoadFont(o->logFont);
  return o->font;
}

}  // namespace nw

using namespace nw;

NWHFONT NWCreateFontIndirect(const NWLogFont* font) {
  if (!font) return nullptr;
  // Only the description is stored; whether the font can be loaded shows at the first measuring or
  // drawing.
  NWGdiObject* o = NewObject(OBJ_FONT);
  o->logFont = *font;
  return o;
}

int NWGetTextMetrics(NWHDC hdc, NWTextMetric* tm) {
  if (!IsLiveDC(hdc) || !tm) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  *tm = NWTextMetric{};
  tm->tmHeight = f->height;
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmExternalLeading = f->externalLeading;
  tm->tmAveCharWidth = f->avgWidth;
  tm->tmMaxCharWidth = f->maxWidth;
  tm->tmWeight = f->weight;
  tm->tmFirstChar = 32;
  tm->tmLastChar = 255;
  tm->tmDefaultChar = '?';
  tm->tmBreakChar = ' ';
  tm->tmItalic = f->italic;
  tm->tmUnderlined = f->underline;
  tm->tmCharSet = f->charSet;
  // The fixed-pitch bit set means a variable pitch; only outline faces
  // claim the outline bits.
  uint32_t outline = f->scalable ? (uint32_t)(NW_TMPF_VECTOR | NW_TMPF_TRUETYPE) : 0u;
  tm->tmPitchAndFamily = (uint8_t)(outline | (f->mono ? 0u : (uint32_t)NW_TMPF_FIXED_PITCH));
  return 1;
}

int NWGetTextExtentPoint32(NWHDC hdc, const char* text, int count, NWSize* size) {
  if (!IsLiveDC(hdc) || !size || count < 0 || (!text && count)) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  *size = NWSize{Extent(f, text, count), f->height};
  return 1;
}

int NWGetTextExtentExPoint(NWHDC hdc, const char* text, int count, int maxExtent, int* fit, int* extents,
                           NWSize* size) {
  if (!IsLiveDC(hdc) || count < 0 || (!text && count)) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  int w = 0, n = 0;
  for (int i = 0; i < count; ++i) {
    w += f->advance[(uint8_t)text[i]];
    // Running widths are written for every byte, also past the fit, so extents needs count
    // entries.
    if (extents) extents[i] = w;
    // n == i lets the fit grow only while everything before it fitted: widths 5, 5, 5 with a limit
    // of 12 give 2.
    if (w <= maxExtent && n == i) n = i + 1;
  }
  if (fit) *fit = n;
  if (size) *size = NWSize{w, f->height};
  return 1;
}

int NWGetCharWidth(NWHDC hdc, uint32_t first, uint32_t last, int* widths) {
  if (!IsLiveDC(hdc) || !widths || last < first) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  // widths needs last - first + 1 entries; codes above 255 have no byte and answer 0.
  for (uint32_t c = first; c <= last; ++c) widths[c - first] = c < 256 ? f->advance[c] : 0;
  return 1;
}

int NWTextOut(NWHDC hdc, int x, int y, const char* text, int count) {
  if (!IsLiveDC(hdc) || count < 0 || (!text && count)) return 0;
  // Recorded with the caller's coordinates, before the viewport is added and whether or not a font
  // or surface is there.
  if (hdc->meta) MetaText(hdc, x, y, 0, nullptr, text, count, nullptr);
  Font* f = DCFont(hdc);
  Surface s;
  if (!f) return 0;
  if (IsPrinterDC(hdc)) return PrintRun(hdc, f, x + hdc->viewport.x, y + hdc->viewport.y, text, count), 1;
  // With no surface to draw on, the call still counts as done.
  if (!GetSurface(hdc, &s)) return 1;
  x += hdc->viewport.x;
  y += hdc->viewport.y;
  if (NeedsPlacement(f, DCLogFont(hdc)))
    DrawPlaced(hdc, s, f, Place(f, text, count, false), nullptr, x, y);
  else
    DrawAligned(hdc, s, f, x, y, text, count);
  return 1;
}

int NWDrawText(NWHDC hdc, const char* text, int count, NWRect* rect, uint32_t format) {
  if (!IsLiveDC(hdc) || !rect || (!text && count)) return 0;
  // A negative count means text ended by a NUL. A null text has been turned away above, as its
  // count is not 0.
  if (count < 0) count = (int)std::strlen(text);
  Font* f = DCFont(hdc);
  if (!f) return 0;
  std::vector<Line> lines = LayOut(f, text, count, format, rect->right - rect->left);
  int lh = f->height, total = lh * (int)lines.size();
  // Only measures: right and bottom move to fit the text, left and top stay, and nothing is drawn.
  if (format & NW_DT_CALCRECT) {
    int w = 0;
    for (auto& l : lines) w = std::max(w, Extent(f, l.text.data(), (int)l.text.size()));
    rect->right = rect->left + w;
    rect->bottom = rect->top + total;
    return total;
  }
  Surface s;
  const bool printer = IsPrinterDC(hdc);
  if (!printer && !GetSurface(hdc, &s)) return total;
  NWRect dev{rect->left + hdc->viewport.x, rect->top + hdc->viewport.y, rect->right + hdc->viewport.x,
             rect->bottom + hdc->viewport.y};
  // On a printer the rectangle clips through the DC's own clip, which the
  // page follows; the lines are placed by their tops, as on the screen.
  int saved = 0;
  if (printer) {
    saved = NWSaveDC(hdc);
    if (!(format & NW_DT_NOCLIP)) NWIntersectClipRect(hdc, rect->left, rect->top, rect->right, rect->bottom);
    // PrintRun applies the DC's alignment, which would shift lines already placed here; the saved
    // state brings back the caller's alignment and clip at the end.
    NWSetTextAlign(hdc, NW_TA_LEFT | NW_TA_TOP);
  } else if (!(format & NW_DT_NOCLIP)) {
    s.clip = Intersect(s.clip, NWRect{dev.left + s.ox, dev.top + s.oy, dev.right + s.ox, dev.bottom + s.oy});
  }
  int top = dev.top;
  if (format & NW_DT_SINGLELINE) {
    // Vertical placement applies to single-line text only: a rectangle 20 high with a line height
    // of 12 starts the text 4 below its top.
    if (format & NW_DT_VCENTER)
      top = dev.top + (dev.bottom - dev.top - lh) / 2;
    else if (format & NW_DT_BOTTOM)
      top = dev.bottom - lh;
  }
  uint32_t color = ColorOf(hdc, hdc->textColor), bk = ColorOf(hdc, hdc->bkColor);
  for (auto& l : lines) {
    int ext = Extent(f, l.text.data(), (int)l.text.size());
    int x = dev.left;
    if (format & NW_DT_CENTER)
      x = dev.left + (dev.right - dev.left - ext) / 2;
    else if (format & NW_DT_RIGHT)
      x = dev.right - ext;
    // PrintRun wants the line's top, as the alignment was set to top, while DrawRun wants the
    // baseline.
    if (printer)
      PrintRun(hdc, f, x, top, l.text.data(), (int)l.text.size());
    else
      DrawRun(s, f, x, top + f->ascent, l.text.data(), (int)l.text.size(), color, hdc->bkMode == NW_OPAQUE, bk,
              l.underline);
    top += lh;
  }
  if (printer) NWRestoreDC(hdc, saved);
  return total;
}

int NWGrayString(NWHDC hdc, NWHBRUSH brush, void* outputProc, NWLPARAM data, int count, int x, int y, int width,
                 int height) {
  // Only the plain form is drawn: no output callback, with data pointing at the text itself.
  if (!IsLiveDC(hdc) || outputProc || !data) return 0;
  const char* text = (const char*)data;
  if (count <= 0) count = (int)std::strlen(text);
  Font* f = DCFont(hdc);
  Surface s;
  if (!f) return 0;
  if (IsPrinterDC(hdc)) return PrintRun(hdc, f, x + hdc->viewport.x, y + hdc->viewport.y, text, count), 1;
  if (!GetSurface(hdc, &s)) return 1;
  x += hdc->viewport.x;
  y += hdc->viewport.y;
  // The box clips only when both sides are positive.
  if (width > 0 && height > 0)
    s.clip = Intersect(s.clip, NWRect{x + s.ox, y + s.oy, x + width + s.ox, y + height + s.oy});
  // The brush's colour becomes the text colour; without a live brush the system's grey text colour
  // is used.
  NWCOLORREF c = IsLiveObject(brush, OBJ_BRUSH) ? brush->brushColor : NWGetSysColor(NW_COLOR_GRAYTEXT);
  DrawRun(s, f, x, y + f->ascent, text, count, ColorOf(hdc, c), false, 0, -1);
  return 1;
}

int NWGetCharABCWidths(NWHDC hdc, uint32_t first, uint32_t last, NWABC* abc) {
  if (!IsLiveDC(hdc) || !abc || last < first || last > 255) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  for (uint32_t b = first; b <= last; ++b) {
    NWABC& out = abc[b - first];
    // What a byte keeps when it has no outline to measure: the whole advance in C, so the sum
    // still holds.
    out = NWABC{0, 0, (int32_t)f->advance[b]};
    FT_UInt gi = FT_Get_Char_Index(f->face, f->codePoint[b]);
    if (!f->advance[b] || f->lead[b] || !gi || FT_Load_Glyph(f->face, gi, FT_LOAD_DEFAULT)) continue;
    const FT_Glyph_Metrics& m = f->face->glyph->metrics;
    // Whole pixels of the hinted outline; C takes what rounding left, so
    // that A + B + C is the advance the width tables hold.
    int a = (int)std::floor(m.horiBearingX / 64.0);
    // A bearing of 96 and a width of 448 (1.5 and 7 pixels) with advance 9 give A = 1, right edge
    // 9, B = 8 and C = 0. C turns negative where the glyph reaches past its advance.
    int right = (int)std::ceil((m.horiBearingX + m.width) / 64.0);
    out.abcA = a;
    out.abcB = (uint32_t)std::max(0, right - a);
    out.abcC = f->advance[b] - a - (int)out.abcB;
  }
  return 1;
}

int NWExtTextOut(NWHDC hdc, int x, int y, uint32_t options, const NWRect* rect, const char* text, int count,
                 const int* dx) {
  if (!IsLiveDC(hdc) || count < 0 || (!text && count)) return 0;
  if (hdc->meta) MetaText(hdc, x, y, options, rect, text, count, dx);
  Font* f = DCFont(hdc);
  Surface s;
  if (!f) return 0;
  NWPoint vp = hdc->viewport;
  if (IsPrinterDC(hdc)) {
    if (rect && (options & NW_ETO_OPAQUE)) {
      NWRect dev{rect->left + vp.x, rect->top + vp.y, rect->right + vp.x, rect->bottom + vp.y};
      PrintFillAlpha(hdc, RectRings(dev), true, 0xff000000u | ColorOf(hdc, hdc->bkColor));
    }
    return PrintRun(hdc, f, x + vp.x, y + vp.y, text, count), 1;
  }
  if (!GetSurface(hdc, &s)) return 1;
  if (rect && (options & (NW_ETO_OPAQUE | NW_ETO_CLIPPED))) {
    NWRect dev{rect->left + vp.x, rect->top + vp.y, rect->right + vp.x, rect->bottom + vp.y};
    // Filled before the clip is narrowed to the same rectangle below.
    if (options & NW_ETO_OPAQUE) FillDevice(s, dev, ColorOf(hdc, hdc->bkColor), NW_R2_COPYPEN);
    if (options & NW_ETO_CLIPPED)
      s.clip = Intersect(s.clip, NWRect{dev.left + s.ox, dev.top + s.oy, dev.right + s.ox, dev.bottom + s.oy});
  }
  bool rtl = (options & NW_ETO_RTLREADING) != 0;
  // Comes after the rectangle, so a call with no text can be used to fill one.
  if (!count) return 1;
  // The byte-table path serves only upright, left-to-right text with the font's own advances;
  // caller's advances need clusters to be summed into.
  if (!rtl && !dx && !NeedsPlacement(f, DCLogFont(hdc)))
    DrawAligned(hdc, s, f, x + vp.x, y + vp.y, text, count);
  else
    DrawPlaced(hdc, s, f, Place(f, text, count, rtl), dx, x + vp.x, y + vp.y);
  return 1;
}

uint32_t NWGetFontLanguageInfo(NWHDC hdc) {
  if (!IsLiveDC(hdc)) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  uint32_t info = f->dbcs ? (uint32_t)NW_GCP_DBCS : 0u;
  if (f->complex) info |= NW_GCP_REORDER | NW_GCP_GLYPHSHAPE | NW_GCP_LIGATE | NW_GCP_DIACRITIC;
  if (FT_HAS_KERNING(f->face)) info |= NW_GCP_USEKERNING;
  return info;
}

uint32_t NWGetCharacterPlacement(NWHDC hdc, const char* text, int count, int maxExtent, NWGcpResults* r,
                                 uint32_t flags) {
  if (!IsLiveDC(hdc) || count < 0 || (!text && count)) return 0;
  // Checked before any field is used, as a shorter record may lack the later ones.
  if (r && r->lStructSize < sizeof(NWGcpResults)) return 0;
  Font* f = DCFont(hdc);
  if (!f) return 0;
  // Shapes even fonts that are not complex, so that the flags for order and kerning take effect;
  // complex fonts read from right to left.
  Placement p =
      PlaceShaped(f, text, count, f->complex, (flags & NW_GCP_REORDER) != 0, (flags & NW_GCP_USEKERNING) != 0);
  // Height in the high half, width in the low: 16 high and 100 wide give 0x00100064. A wider text
  // is held at 65535 so that it does not spill into the height.
  uint32_t answer = ((uint32_t)f->height << 16) | (uint32_t)std::min(p.width, 0xFFFF);
  if (!r) return answer;
  size_t nc = p.clusters.size();
  std::vector<int> left(nc + 1, 0);
  // The left edge of each cluster in display order: advances 5, 7, 6 give 0, 5, 12, 18.
  for (size_t c = 0; c < nc; ++c) left[c + 1] = left[c] + p.clusters[c].advance;
  // Entries go by display position, not by byte; when there are fewer clusters than bytes, the
  // rest are 0.
  if (r->lpDx)
    for (int i = 0; i < count; ++i) r->lpDx[i] = (size_t)i < nc ? p.clusters[(size_t)i].advance : 0;
  if (r->lpGlyphs) {
    // nGlyphs comes in as the room in lpGlyphs and goes out as the number of clusters, which may
    // be more than were written. Each cluster gives its first glyph only.
    size_t room = std::min<size_t>(r->nGlyphs, nc);
    for (size_t c = 0; c < room; ++c) r->lpGlyphs[c] = (uint16_t)p.clusters[c].glyphs[0];
  }
  r->nGlyphs = (uint32_t)nc;
  for (int i = 0; i < count; ++i) {
    int c = p.clusterOf[(size_t)i];
    // These arrays go by byte: lpOrder tells at which display position a byte's cluster stands,
    // and the caret is that cluster's left edge.
    if (r->lpOrder) r->lpOrder[i] = (uint32_t)c;
    if (r->lpCaretPos) r->lpCaretPos[i] = left[(size_t)c];
    if (r->lpClass) r->lpClass[i] = p.classes[(size_t)i];
  }
  if (r->lpOutString) {
    // Each cluster's bytes, the clusters in display order.
    std::vector<std::string> bytes(nc);
    // Bytes are appended in logical order, so the two bytes of a pair stay in order while the
    // clusters around them turn.
    for (int i = 0; i < count; ++i) bytes[(size_t)p.clusterOf[(size_t)i]] += text[i];
    std::string out;
    for (auto& b : bytes) out += b;
    // Each byte sits in one cluster, so exactly count bytes are written, with no NUL after them.
    std::memcpy(r->lpOutString, out.data(), out.size());
  }
  r->nMaxFit = count;
  if (flags & NW_GCP_MAXEXTENT) {
    int w = 0, fit = 0;
    for (int i = 0; i < count; ++i) {
      int c = p.clusterOf[(size_t)i];
      // Walks in logical order and adds a cluster's advance at its first byte only, so the two
      // bytes of a pair fit or fail together.
      if (!i || c != p.clusterOf[(size_t)i - 1]) w += p.clusters[(size_t)c].advance;
      if (w > maxExtent) break;
      fit = i + 1;
    }
    r->nMaxFit = fit;
  }
  return answer;
}

std::string NWUtf8FromCp1252(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    unsigned cp = nw::FromCp1252(c);
    if (cp < 0x80) {
      out += (char)cp;
    } else if (cp < 0x800) {
      out += (char)(0xC0 | (cp >> 6));
      out += (char)(0x80 | (cp & 0x3F));
    } else {
      // Three bytes are enough: the greatest code point the table holds is 0x2122.
      out += (char)(0xE0 | (cp >> 12));
      out += (char)(0x80 | ((cp >> 6) & 0x3F));
      out += (char)(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string NWCp1252FromUtf8(const unsigned char* s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    unsigned c = s[i], cp;
    // The lead byte's top bits give the length; 0 marks a byte that cannot begin a character, such
    // as a stray continuation byte.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!len || i + (size_t)len > n) {
      out += '?';
      ++i;
      continue;
    }
    // Keeps the lead byte's payload: for two bytes the mask is 0xFF >> 3 = 0x1F, for three 0x0F.
    cp = len == 1 ? c : c & (0xFF >> (len + 1));
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    int b = ok ? nw::ToCp1252(cp) : -1;
    out += b < 0 ? '?' : (char)b;
    // After a broken sequence only one byte is skipped, so a good character that begins right
    // behind it is still read. Whole characters that have no byte in the code page become a single
    // "?".
    i += ok ? (size_t)len : 1;
  }
  return out;
}

// Text on the GDI devices: system fonts drawn at an angle and an anchor,
// their width tables, widths of right-to-left scripts from the character
// placement, and right-to-left text wrapped and justified in a box.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/nls.h"
#include "base/omxrst/textseams.h"
#include "gearkit/gdidevice.h"
#include "platform/nw/nwgdi.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

bool RightToLeft(const OMXFont_t* font) {
  return font->script == OMX_SCRIPT_HEBREW || font->script == OMX_SCRIPT_ARABIC;
}

// The font's description at a height, turned by tenths of a degree.
NWHFONT MakeFont(const OMXFont_t* font, int height, int tenths) {
  if (!font->data) return nullptr;
  NWLogFont lf = *static_cast<const NWLogFont*>(font->data);
  lf.lfHeight = height;
  lf.lfWidth = 0;
  lf.lfEscapement = lf.lfOrientation = tenths;
  return NWCreateFontIndirect(&lf);
}

// A font selected into a DC for as long as the scope lasts.
class FontScope {
 public:
  // Takes over the font and deletes it when the scope ends; a null font leaves the DC as it was.
  FontScope(NWHDC dc, NWHFONT font) : dc_(dc), font_(font) { old_ = font ? NWSelectObject(dc, font) : nullptr; }
  ~FontScope() {
    if (!font_) return;
    // The former object goes back first, because GDI does not delete a font that is still selected
    // into a DC.
    NWSelectObject(dc_, old_);
    NWDeleteObject(font_);
  }
  bool ok() const { return font_ != nullptr; }

 private:
  NWHDC dc_;
  NWHFONT font_;
  NWHGDIOBJ old_;
};

bool Measurable(const NWTextMetric& tm) { return (tm.tmPitchAndFamily & (NW_TMPF_TRUETYPE | 0x08)) != 0; }

// Each byte's advance at height 1000 from the character placement, in
// logical order: the bytes of one cluster after its first count 0.
std::vector<int> PlacementAdvances(VDS_t* vds, NWHDC dc, const char* text, int count) {
  std::vector<int> advances(static_cast<size_t>(count), 0);
  OMXFont_t* font = vds->font;
  // Height 1000 puts the advances in thousandths of the font height; the drawing code scales them
  // by rep2pix * fontSize * 0.001.
  FontScope scope(dc, MakeFont(font, 1000, 0));
  if (!scope.ok() || count <= 0) return advances;
  NWTextMetric tm{};
  if (NWGetTextMetrics(dc, &tm) && Measurable(tm)) font->widest = tm.tmMaxCharWidth;
  std::vector<uint32_t> order(count);
  std::vector<int32_t> dx(count), caret(count);
  std::vector<char> classes(count), out(count);
  std::vector<uint16_t> glyphs(count);
  NWGcpResults r{};
  r.lStructSize = sizeof r;
  r.lpOutString = out.data();
  r.lpOrder = order.data();
  r.lpDx = dx.data();
  r.lpCaretPos = caret.data();
  r.lpClass = classes.data();
  r.lpGlyphs = glyphs.data();
  r.nGlyphs = static_cast<uint32_t>(count);
  const uint32_t flags = NWGetFontLanguageInfo(dc) & NW_FLI_MASK;
  if (NWGetCharacterPlacement(dc, text, count, 0, &r, flags)) {
    // order gives each byte's place in display order, and dx the advance at a place. Bytes that
    // share a place form one cluster, whose first byte takes the whole advance. With order {2, 2,
    // 1, 0} and dx starting 500, 400, 600 the result is {600, 0, 400, 500}.
    for (int i = 0; i < count; ++i)
      if (i == 0 || order[i] != order[i - 1]) advances[i] = order[i] < r.nGlyphs ? dx[order[i]] : 0;
  }
  // The width table is made again before its next use without placement.
  font->loaded = 0;
  return advances;
}

// Judges the text by the class of its first byte, so a word of mixed scripts goes by how it
// begins. Empty text, or a font that cannot be made, counts as left to right.
bool IsRightToLeftByte(VDS_t* vds, NWHDC dc, const char* text, int count) {
  FontScope scope(dc, MakeFont(vds->font, 1000, 0));
  if (!scope.ok() || count <= 0) return false;
  std::vector<char> classes(count);
  NWGcpResults r{};
  r.lStructSize = sizeof r;
  r.lpClass = classes.data();
  NWGetCharacterPlacement(dc, text, count, 0, &r, NWGetFontLanguageInfo(dc) & NW_FLI_MASK);
  return classes[0] == NW_GCPCLASS_HEBREW;
}

}  // namespace

// Fills the 256-entry width table at height 1000 and marks it loaded. The failing paths return 0
// before any field of the font is written, so loaded keeps its former value.
int GDICharWidths(VDS_t* vds, NWHDC dc) {
  OMXFont_t* font = vds->font;
  if (!font || !dc) return 0;
  FontScope scope(dc, MakeFont(font, 1000, 0));
  if (!scope.ok()) return 0;
  NWTextMetric tm{};
  NWABC abc[256];
  if (!NWGetTextMetrics(dc, &tm) || !Measurable(tm) || !NWGetCharABCWidths(dc, 0, 255, abc)) {
    Debug("[GDI GetCharWidt error] Font not supported\n");
    return 0;
  }
  for (int i = 0; i < 256; ++i) {
    const int64_t w = int64_t{abc[i].abcA} + abc[i].abcB + abc[i].abcC;
    font->widths[i] = (w == 65536 && font->script == OMX_SCRIPT_THAI) ? 0 : static_cast<int32_t>(w);
  }
  font->widest = tm.tmMaxCharWidth;
  font->loaded = 1;
  return 1;
}

// A negative index asks for the whole text, another one for the advance of that byte alone. An
// index past the end still succeeds, with width 0 and height 1000.
int GDIPlacementWidth(VDS_t* vds, NWHDC dc, const char* text, int index, int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (!vds->font || !dc || !text) return 0;
  const int count = static_cast<int>(std::strlen(text));
  std::vector<int> advances = PlacementAdvances(vds, dc, text, count);
  if (index < 0) {
    int64_t sum = 0;
    for (int a : advances) sum += a;
    *width = static_cast<int32_t>(sum);
  } else if (index < count) {
    *width = advances[index];
  }
  *height = 1000;
  return 1;
}

// Measures in thousandths of the font height. A loaded table is used whatever the script; without
// one, right-to-left fonts go to the placement and for others the table is made here. Failure
// leaves both results 0.
int GDIGetTextBox(VDS_t* vds, const char* text, int32_t* width, int32_t* height) {
  *width = *height = 0;
  NWHDC dc = GDIDrawingDC(vds);
  OMXFont_t* font = vds ? vds->font : nullptr;
  if (!dc || !font || font->bad || !text || !*text) return 0;
  if (!font->loaded) {
    if (RightToLeft(font)) return GDIPlacementWidth(vds, dc, text, -1, width, height);
    GDICharWidths(vds, dc);
    if (!font->loaded) return 0;
  }
  int64_t sum = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (*p == '\n' || *p == '\r') continue;
    // A double-byte character counts twice its lead byte's width: 500 in the table gives 1000. A
    // lead byte at the very end counts once. GDIDrawWindowsText advances by the same rule.
    if (NLSIsLeadByte(*p) && p[1]) {
      sum += 2 * int64_t{font->widths[*p]};
      ++p;
      continue;
    }
    sum += font->widths[*p];
  }
  *width = static_cast<int32_t>(sum);
  *height = 1000;
  return 1;
}

// Moves the anchor point to the start of the baseline and draws from there. The angle is in
// radians, counter-clockwise; since device y grows downward, the offsets use the negated angle.
int GDIDrawWindowsText(NWHDC dc, VDS_t* vds, const char* text, NWCOLORREF colour, double x, double y) {
  OMXFont_t* font = vds ? vds->font : nullptr;
  if (!dc || !text || !*text || !font || !font->data) return 0;
  const int anchor = vds->anchor ? vds->anchor->code : 0;
  int32_t bw = 0, bh = 0;
  if (RightToLeft(font)) {
    if (anchor == 3) {
      // GDIDrawWrappedText draws each word through this function again. Code 3 would wrap without
      // end, while code 2 makes each word end at the point it is given. The 3 is put back
      // afterwards.
      vds->anchor->code = 2;
      const int result = GDIDrawWrappedText(vds, dc, text, colour, x, y);
      vds->anchor->code = 3;
      return result;
    }
    GDIPlacementWidth(vds, dc, text, -1, &bw, &bh);
  } else {
    GDIGetTextBox(vds, text, &bw, &bh);
  }
  // c is the font height in pixels and the box is in thousandths of it: with c = 20 a width of
  // 2500 becomes e = 50 pixels. The pair m, n is that length laid along the baseline.
  const double c = vds->rep2pix * vds->fontSize;
  const double height = c * 0.001 * bh, e = c * 0.001 * bw;
  const double a = vds->angle;
  const double m = e * std::cos(-a), n = e * std::sin(-a);
  if (anchor == 1) {
    x -= m / 2;
    y -= n / 2;
  } else if (anchor == 2) {
    x -= m;
    y -= n;
  }
  // Without the text bit in speed only the outline of the box is drawn. Adding s and -k leads from
  // the baseline to the top edge, so at angle 0 the corners lie at y and y - c. The first point is
  // repeated to close the outline.
  if (!(vds->speed & OMX_SPEED_TEXT)) {
    const double s = c * std::sin(-a), k = c * std::cos(-a);
    const NWPoint box[5] = {{int32_t(x), int32_t(y)},
                            {int32_t(x + m), int32_t(y + n)},
                            {int32_t(x + m + s), int32_t(y + n - k)},
                            {int32_t(x + s), int32_t(y - k)},
                            {int32_t(x), int32_t(y)}};
    NWHGDIOBJ oldPen = GDISelectPen(vds, dc, 0);
    NWPolyline(dc, box, 5);
    if (oldPen) NWSelectObject(dc, oldPen);
    return 1;
  }
  const int tenths = static_cast<int>(std::trunc(a * 3600 / kTwoPi));
  FontScope scope(dc, MakeFont(font, std::max(static_cast<int>(std::trunc(height)), 1), tenths));
  if (!scope.ok()) return 0;
  // The point worked out above lies on the baseline, while GDI by default aligns to the top of the
  // cell.
  const uint32_t oldAlign = NWSetTextAlign(dc, NW_TA_BASELINE);
  const NWCOLORREF oldColour = NWSetTextColor(dc, colour);
  const int oldMode = NWSetBkMode(dc, NW_TRANSPARENT);
  const int length = static_cast<int>(std::strlen(text));
  const int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
  if (font->script == OMX_SCRIPT_THAI) {
    NWTextOut(dc, x0, y0, text, length);
  } else if (RightToLeft(font)) {
    NWExtTextOut(dc, x0, y0, NW_ETO_RTLREADING, nullptr, text, length, nullptr);
  } else {
    // Piece by piece, each placed by the width table, so that the text
    // keeps the widths its box was measured with.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // f sums the table widths unrounded and each position is worked out afresh from x and y, so
    // rounding errors do not add up. With width 556 and c = 20 a piece takes 11.12 pixels: nine
    // pieces reach 100, where nine steps of 11 would reach 99.
    double f = 0;
    int px = x0, py = y0;
    for (int i = 0; i < length;) {
      const int piece = NLSIsLeadByte(bytes[i]) && i + 1 < length ? 2 : 1;
      NWTextOut(dc, px, py, text + i, piece);
      f += piece * double(font->widths[bytes[i]]);
      i += piece;
      px = static_cast<int>(std::trunc(x + f * c * std::cos(-a) * 0.001 + 0.5));
      py = static_cast<int>(std::trunc(y + f * c * std::sin(-a) * 0.001 + 0.5));
    }
  }
  NWSetBkMode(dc, oldMode);
  NWSetTextColor(dc, oldColour);
  NWSetTextAlign(dc, oldAlign);
  return 1;
}

int GDIDrawText(VDS_t* vds, const char* text, const GDBVertex* position) {
  if (!vds || !text || !*text || !vds->font || !position) return 0;
  int n = 1;
  NWPoint* p = GDIVertsToPoints(vds, position, &n);
  if (n < 1) return 0;
  const NWPoint at = p[0];
  if (vds->font->kind == OMX_FONT_FILLED || vds->font->kind == OMX_FONT_STROKED) {
    const GDBVertex pixel{double(at.x), double(at.y), 0};
    return OMXDrawVecText(vds, text, &pixel, 1);
  }
  if (vds->font->kind != OMX_FONT_SYSTEM) return 0;
  return GDIDrawWindowsText(GDIDrawingDC(vds), vds, text, GDIGetRGB(vds), at.x, at.y);
}

// Fills lines greedily; words are kept as byte offsets into text, and widths needs an entry for
// each byte. With words of 30, 40 and 50, spaces of 10 and a box of 100, the first line takes 30 +
// 10 + 40 = 80. The third word would make it 140 and so opens the next line.
std::vector<GDIWrapLine> GDIWrapLines(const char* text, const std::vector<double>& widths, double spaceWidth,
                                      double boxWidth) {
  std::vector<GDIWrapLine> lines;
  const int length = static_cast<int>(std::strlen(text));
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // The second byte of lam-alef: a line is never cut before it.
  auto pairAt = [&](int i) { return i > 0 && i < length && bytes[i - 1] == 0xE1 && bytes[i] == 0xC7; };
  int i = 0;
  bool paragraphStart = true;
  while (i < length) {
    GDIWrapLine line;
    if (!paragraphStart)
      while (i < length && text[i] == ' ') ++i;
    paragraphStart = false;
    double width = 0;  // words and the spaces between them
    int pending = 0;   // spaces read since the last word
    while (i < length && text[i] != '\n') {
      if (text[i] == ' ') {
        ++pending;
        ++i;
        continue;
      }
      int end = i;
      double ww = 0;
      while (end < length && text[end] != ' ' && text[end] != '\n') ww += widths[end++];
      const double gap = pending * spaceWidth;
      const bool fits = width + gap + ww <= boxWidth;
      if (!fits && !line.words.empty()) break;
      if (!fits) {
        // A word wider than the box alone is cut where it would overflow.
        double room = width + gap;
        int j = i;
        while (j < end && room + widths[j] <= boxWidth) room += widths[j++];
        if (pairAt(j)) --j;
        // At least one byte is taken, or both bytes of a pair, so that a box narrower than a
        // character still moves on through the text.
        if (j <= i) j = pairAt(i + 1) ? i + 2 : i + 1;
        end = j;
        ww = 0;
        for (int c = i; c < end; ++c) ww += widths[c];
      }
      // Spaces are credited to the word before them only once another word follows, so spaces at
      // the end of a line do not enter the justification.
      if (!line.words.empty()) line.words.back().spacesAfter = pending;
      line.spaces += line.words.empty() ? 0 : pending;
      line.wordsWidth += ww;
      width += (line.words.empty() ? 0 : gap) + ww;
      line.words.push_back({i, end - i, ww, 0});
      pending = 0;
      i = end;
      if (!fits) break;
    }
    if (i >= length || text[i] == '\n') {
      line.last = true;
      if (i < length) ++i;
      paragraphStart = true;
    }
    // The room the words leave is shared among the spaces: words of 30 and 40 in a box of 100 with
    // one space between them give that space 30.
    line.extra = !line.last && line.spaces > 0 ? (boxWidth - line.wordsWidth) / line.spaces : 0;
    lines.push_back(line);
  }
  return lines;
}

// Draws each line leftwards from its right edge, the first one from x, y. The caller must have set
// the anchor code to 2, since the words go through GDIDrawWindowsText; anchor->value holds the box
// width.
int GDIDrawWrappedText(VDS_t* vds, NWHDC dc, const char* text, NWCOLORREF colour, double x, double y) {
  OMXFont_t* font = vds->font;
  const double k = vds->rep2pix, S = vds->fontSize;
  const double h = S * k;
  const double unit = S * k * 0.001;
  double W = vds->anchor->value * k;
  const int length = static_cast<int>(std::strlen(text));
  std::vector<int> advances = PlacementAdvances(vds, dc, text, length);
  // PlacementAdvances has just refreshed widest where the font is measurable, and the box is not
  // allowed to be narrower than that character.
  W = std::max(W, font->widest * unit);
  std::vector<double> widths(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i)
    widths[i] = (i > 0 && uint8_t(text[i - 1]) == 0xE1 && uint8_t(text[i]) == 0xC7) ? 0 : advances[i] * unit;
  int32_t sw = 0, sh = 0;
  GDIGetTextBox(vds, " ", &sw, &sh);
  const double space = sw * unit;
  const std::string copy(text);
  const int savedScaling = vds->scaling;
  vds->scaling = 0;
  const double a = vds->angle, ca = std::cos(-a), sa = std::sin(-a);
  double lx = x, ly = y;
  for (const GDIWrapLine& line : GDIWrapLines(copy.c_str(), widths, space, W)) {
    // Display order, right to left: reading order, with each run of
    // left-to-right words kept in its own order.
    std::vector<int> order;
    std::vector<int> run;
    // Left-to-right words collect in run and are added in reverse, because placing goes leftwards.
    // Words R0 R1 L2 L3 R4 give the order 0, 1, 3, 2, 4, so L2 ends up left of L3 and the two read
    // normally.
    for (int w = 0; w < static_cast<int>(line.words.size()); ++w) {
      const GDIWrapWord& word = line.words[w];
      if (IsRightToLeftByte(vds, dc, copy.c_str() + word.start, word.length)) {
        order.insert(order.end(), run.rbegin(), run.rend());
        run.clear();
        order.push_back(w);
      } else {
        run.push_back(w);
      }
    }
    order.insert(order.end(), run.rbegin(), run.rend());
    double px = lx, py = ly;
    for (int w : order) {
      const GDIWrapWord& word = line.words[w];
      const std::string piece = copy.substr(static_cast<size_t>(word.start), static_cast<size_t>(word.length));
      const bool rtl = IsRightToLeftByte(vds, dc, piece.c_str(), word.length);
      const int32_t script = font->script;
      // Under the Western script the word is measured and placed by the width table instead of
      // right-to-left reading. The font's own script is put back right after the word.
      if (!rtl) font->script = OMX_SCRIPT_WESTERN;
      GDIDrawWindowsText(dc, vds, piece.c_str(), colour, px, py);
      font->script = script;
      const double step = word.width + word.spacesAfter * (line.last ? space : line.extra);
      px -= step * ca;
      py -= step * sa;
    }
    // Moves one font height at right angles to the baseline: at angle 0 lx stays and ly grows by
    // h.
    lx -= h * std::sin(a);
    ly += h * std::cos(a);
  }
  vds->scaling = savedScaling;
  return 1;
}

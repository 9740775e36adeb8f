// Vector fonts: finding "fonts.zyq", loading its segments as fonts with their glyphs and widths, registering them in
// the font list, and drawing a text's glyphs as filled polygons and lines in device units.

#include "base/omxrst/vecfonts.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/tablet.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/fonts.h"
#include "base/omxrst/geometry.h"
#include "base/omxrst/seams.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Indexed by segment number minus 2, so segments 2 to 7 take these names when their description
// gives none.
const char* const kBuiltInNames[] = {"ZYQ Roman",           "ZYQ Oblique",          "ZYQ Sans Serif Cond.",
                                     "ZYQ Sans Serif Bold", "ZYQ Sans Serif Light", "ZYQ Sans Serif"};

// One buffer for the transformed shapes of every text.
std::vector<GDBVertex>& Transformed() {
  // It only grows, up to the largest shape drawn so far, so most glyphs need no allocation. The
  // contents last until the next shape is transformed.
  static std::vector<GDBVertex> buffer;
  return buffer;
}

// A name in the first pair of square brackets of the description is returned as it stands, without
// the script suffix. Empty brackets, or a blank or null description, fall back to the segment
// number: 3 gives "ZYQ Oblique" and 9 gives "ZYQ Vector Font 9", each followed by a tab and
// "Western".
std::string FontName(const char* description, int segment) {
  const std::string text = description ? description : "";
  const size_t open = text.find('['), close = text.find(']');
  if (text.size() > 1 && !IsBlank(text.c_str()) && open != std::string::npos && close != std::string::npos &&
      close > open + 1)
    return text.substr(open + 1, close - open - 1);
  // Segments past the built-in ones are named by their number, so that
  // every font of the file can still be chosen.
  const std::string base =
      segment >= 2 && segment <= 7 ? kBuiltInNames[segment - 2] : "ZYQ Vector Font " + std::to_string(segment);
  return base + "\tWestern";
}

// The group id is the character code, and the members of the group are the shapes of the glyph. A
// missing or empty group gives null, which the table keeps as "no glyph".
OMXGlyph_t* LoadGlyph(GDBLayer_t* layer, int code) {
  GDBGroup_t* group = GDBGetGroup(layer, code);
  if (!group || group->nMembers <= 0) return nullptr;
  auto* glyph = static_cast<OMXGlyph_t*>(std::calloc(1, sizeof(OMXGlyph_t)));
  glyph->shapes = static_cast<OMXGlyphShape_t*>(std::calloc(group->nMembers, sizeof(OMXGlyphShape_t)));
  for (int i = 0; i < group->nMembers; ++i) {
    // The count moves on only after a usable shape, so a shape without vertices has its slot
    // reused by the next one and the filled slots stay contiguous.
    OMXGlyphShape_t& shape = glyph->shapes[glyph->count];
    shape.vertices = GDBGetVertices(layer, group->panMembers[i], &shape.count);
    if (shape.vertices && shape.count > 0)
      ++glyph->count;
    else
      std::free(shape.vertices);
  }
  return glyph;
}

// Widths in thousandths of the font size, one glyph unit being 0.7 of it.
void ComputeWidths(OMXFont_t* font, const OMXGlyphTable_t* table) {
  font->widest = 0;
  for (int code = 0; code < 256; ++code) {
    const OMXGlyph_t* glyph = table->glyphs[code];
    int32_t width = 0;
    if (code == ' ' || code == '\t') {
      width = 210;
    } else if (glyph) {
      // The start values lie outside the x range expected of a glyph, so the first vertex replaces
      // both. The extra 0.1 is the gap to the next glyph: x from 0 to 0.5 gives (0.5 + 0.1) * 700
      // = 420.
      double largest = -1, smallest = 2;
      for (int32_t s = 0; s < glyph->count; ++s)
        for (int32_t v = 0; v < glyph->shapes[s].count; ++v) {
          largest = std::max(largest, glyph->shapes[s].vertices[v].x);
          smallest = std::min(smallest, glyph->shapes[s].vertices[v].x);
        }
      width = static_cast<int32_t>((largest - smallest + 0.1) * 700);
    }
    font->widths[code] = width;
    font->widest = std::max(font->widest, width);
  }
  font->loaded = 1;
}

OMXGlyphTable_t* LoadGlyphs(GDBLayer_t* layer, int segment) {
  // The fields are named before the index is built, and the index is built before LoadGlyph asks
  // for groups by their id.
  GDBSetRepCodeField(layer, "REPCode");
  GDBSetGroupIdField(layer, "GroupId");
  GDBBuildGroupIndex(layer);
  auto* table = static_cast<OMXGlyphTable_t*>(std::calloc(1, sizeof(OMXGlyphTable_t)));
  table->segment = segment;
  for (int code = 0; code < 256; ++code) table->glyphs[code] = LoadGlyph(layer, code);
  table->loaded = 1;
  return table;
}

// The first path that exists wins, so the VECFONTS setting overrides a file in the working
// directory, and that one a file in the home directory. The "etc" lookup comes last.
HeapText FindFontFile() {
  for (const char* name : {"$(VECFONTS)", "fonts.zyq", "$(HOME)/fonts.zyq"}) {
    HeapText path(HStringExpand(name));
    if (path && DKCheck(path.get())) return path;
  }
  return HeapText(IMPFindFile("etc", "fonts.zyq"));
}

// Draws through the context with its own scaling switched off: the
// vertices are in device units already.
void Unscaled(VDS_t* vds, bool line, const GDBVertex* vertices, int count) {
  const int32_t scaling = vds->scaling;
  vds->scaling = 0;
  if (line)
    OMXLine(vds, vertices, count);
  else
    OMXFilledPolygon(vds, vertices, count);
  vds->scaling = scaling;
}

}  // namespace

// Returns the number of fonts registered. The file stays open and remains the caller's to close.
int OMXLoadVectorFontFile(FILE* fp, const char* path) {
  int registered = 0;
  for (int segment = GDBSegNext(fp, GDB_SEG_VECTOR, 0); segment > 0;
       segment = GDBSegNext(fp, GDB_SEG_VECTOR, segment)) {
    OMXGlyphTable_t* table = nullptr;
    // The trap is set per segment, so an error in one skips that font and the loop goes on. The
    // table is assigned only once loading has finished, so it stays null after an error or when a
    // needed field is missing.
    const int ok = IMPTrapHere([&] {
      GDBLayer_t* layer = GDBGetLayer(fp, segment);
      if (!layer || GDBGetFieldIndex(layer, "REPCode") < 0 || GDBGetFieldIndex(layer, "GroupId") < 0) return;
      table = LoadGlyphs(layer, segment);
    });
    if (!ok || !table) continue;
    char description[GDB_DESCRIPTION_SIZE] = "";
    IMPTrapHere([&] { GDBSegDescIO(fp, 0, GDB_SEG_VECTOR, segment, description); });
    const std::string name = FontName(description, segment);
    // The font record takes over the table as its data. The widths are stored in that record, so
    // they can be computed only after it exists.
    OMXFont_t* font = OMXAddFontParamsInList(name.c_str(), path, OMX_FONT_FILLED, table, 0, OMX_SCRIPT_WESTERN);
    ComputeWidths(font, table);
    ++registered;
  }
  return registered;
}

int _OMXRegisterVectorFonts() {
  HeapText path = FindFontFile();
  if (!path) return 0;
  FILE* fp = nullptr;
  IMPTrapHere([&] { fp = GDBOpen(path.get(), "r"); });
  if (!fp) return 0;
  const int registered = OMXLoadVectorFontFile(fp, path.get());
  // The glyphs hold their own copies of the vertices, so the fonts outlive the open file.
  IMPTrapHere([&] { GDBClose(fp); });
  return registered;
}

// Returns 1 once the text is drawn, or 0 when there is nothing to draw or the font is not made of
// stroke glyphs. With flip, both the angle and the y scale are negated, which keeps text upright
// where device y grows downwards.
int _OMXDrawVecText(VDS_t* vds, const char* text, const GDBVertex* position, int flip) {
  if (!vds || !vds->font || !position || !text || IsBlank(text)) return 0;
  OMXFont_t* font = vds->font;
  const auto* table = static_cast<const OMXGlyphTable_t*>(font->data);
  if (!table || (font->kind != OMX_FONT_FILLED && font->kind != OMX_FONT_STROKED)) return 0;
  // The font size in device units; widths and glyph sizes below are fractions of it.
  const double s = vds->rep2pix * vds->fontSize;
  const double angle = flip ? -vds->angle : vds->angle;
  double c = 1, sn = 0;
  if (std::fabs(angle) >= 1e-9) {
    c = std::cos(angle);
    sn = std::sin(angle);
  }
  GDBVertex at = *position;
  const int code = vds->anchor ? vds->anchor->code : 0;
  // The start moves back along the rotated baseline, by half the width or all of it. With a width
  // of 2000 and s of 10 the text is 20 units long, so centring moves it back by 10. Other anchor
  // codes start at the position itself.
  if (code == 1 || code == 2) {
    int32_t width = 0, height = 0;
    OMXGetTextBox(vds, text, &width, &height);
    const double back = width * s * 0.001 * (code == 1 ? 0.5 : 1.0);
    at.x -= back * c;
    at.y -= back * sn;
  }
  double m[6];
  // The factor 0.7 must match the 700 in ComputeWidths, or glyphs and advances would drift apart.
  BuildMatrix(at.x, at.y, 0.7 * s, flip ? -0.7 * s : 0.7 * s, 0, 0, angle, m);
  // Read as unsigned, so that codes above 127 index the 256-entry tables correctly.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  if (!(vds->speed & OMX_SPEED_TEXT)) {
    double units = 0;
    for (const unsigned char* b = bytes; *b; ++b) units += font->widths[*b];
    // Dividing by 700 turns thousandths of the font size into glyph units, which the matrix scales
    // by 0.7 again: widths adding up to 1400 give a box 2 units long, or 1.4 font sizes. The fifth
    // vertex closes the outline.
    const double t = units / 700;
    GDBVertex box[5] = {{0, 0, 0}, {t, 0, 0}, {t, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    TransformVertices(m, 5, box, box);
    OMXSetWidth(vds, 0);
    Unscaled(vds, true, box, 5);
    return 1;
  }
  std::vector<GDBVertex>& buffer = Transformed();
  for (const unsigned char* b = bytes; *b; ++b) {
    const OMXGlyph_t* glyph = table->glyphs[*b];
    if (!glyph) continue;
    for (int32_t i = 0; *b != ' ' && i < glyph->count; ++i) {
      const OMXGlyphShape_t& shape = glyph->shapes[i];
      if (buffer.size() < static_cast<size_t>(shape.count)) buffer.resize(static_cast<size_t>(shape.count));
      TransformVertices(m, shape.count, shape.vertices, buffer.data());
      const bool stroked = font->kind == OMX_FONT_STROKED;
      if (stroked) OMXSetWidth(vds, 0.01);
      Unscaled(vds, stroked, buffer.data(), shape.count);
    }
    // The matrix itself is moved along the baseline, so the next glyph starts where this one ends:
    // a width of 420 with s of 10 advances by 4.2 device units.
    const double d = font->widths[*b] * 0.001 * s;
    Accumulate_Translate(d * c, d * sn, m);
  }
  return 1;
}

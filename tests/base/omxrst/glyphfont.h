// A vector font whose glyphs a test gives as polygons, built in memory as
// the registration from a font file builds it, and added to the font list.
#pragma once

#include "base/gdb/vector/shapes.h"
#include "base/omxrst/fonts.h"

#include <cstdlib>
#include <map>
#include <vector>

namespace glyphfont {

using Polygon = std::vector<GDBVertex>;
// Character code to the polygons of its glyph.
using Glyphs = std::map<int, std::vector<Polygon>>;

inline Polygon Box(double x0, double y0, double x1, double y1) {
  return {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
}

// A font of the glyphs, built in memory as registration builds it.
inline OMXFont_t* MemoryFont(const Glyphs& glyphs, int32_t kind = OMX_FONT_FILLED) {
  auto* table = static_cast<OMXGlyphTable_t*>(std::calloc(1, sizeof(OMXGlyphTable_t)));
  for (const auto& [code, polygons] : glyphs) {
    auto* g = static_cast<OMXGlyph_t*>(std::calloc(1, sizeof(OMXGlyph_t)));
    g->count = static_cast<int32_t>(polygons.size());
    g->shapes = static_cast<OMXGlyphShape_t*>(std::calloc(polygons.size(), sizeof(OMXGlyphShape_t)));
    for (size_t i = 0; i < polygons.size(); ++i) {
      g->shapes[i].count = static_cast<int32_t>(polygons[i].size());
      g->shapes[i].vertices = GDBVertexCopy(polygons[i].data(), g->shapes[i].count);
    }
    table->glyphs[code] = g;
  }
  OMXFont_t* font = OMXAddFontParamsInList("Memory", nullptr, OMX_FONT_FILLED, table, 0, 0);
  font->kind = kind;
  for (const auto& [code, polygons] : glyphs) font->widths[code] = 1000;
  font->widths[' '] = 210;
  font->loaded = 1;
  return font;
}

}  // namespace glyphfont

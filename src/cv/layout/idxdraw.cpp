// The index grid drawn on the sheet: its outline, separators and the
// lettered and numbered headings around it.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/gdb/vector/groups.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/repfonts.h"
#include "cv/layout/idxindex.h"
#include "cv/layout/srdlgditem.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"

namespace {

// The comparison ignores case. A name outside these three gives false, and with it the 0.7 label
// size in DrawGrid.
bool BuiltInFont(const std::string& font) {
  for (const char* name : {"Font 1", "Font 2", "Font 3"})
    if (strcasecmp(font.c_str(), name) == 0) return true;
  return false;
}

// Draws on one layer and keeps the ids of the shapes that could be made, so that DrawGrid can
// group them at the end. Line takes ground coordinates, Label takes paper coordinates and converts
// them. The layer and area are borrowed and must outlive the painter.
struct GridPainter {
  TYRNMapVectorLayer* layer;
  TYRNMapArea* area;
  // The codes are passed on as text. Sixteen characters are enough for a 32-bit int: "-2147483648"
  // takes 11 and the closing zero.
  char lineCode[16];
  char headingCode[16];
  std::vector<int> made;

  void Line(const GDBVertex* vertices, int count) {
    const int id = SRDAddGeneratedShape(layer, count, vertices, lineCode);
    if (id >= 0) made.push_back(id);
  }

  // A label anchored at a paper point.
  void Label(double x, double y, const char* text) {
    const double paper[2] = {x, y};
    // The result starts as the input point, so it has a defined value even if the conversion
    // writes nothing. ToPaperX and ToPaperY do the same.
    double ground[2] = {x, y};
    area->PaperVertexToGeoref(paper, ground);
    const GDBVertex at{ground[0], ground[1], 0};
    const int id = SRDAddGeneratedShape(layer, 1, &at, headingCode);
    if (id < 0) return;
    layer->SetShapeText(id, text, 0);
    GDBSetAngle(layer->GetGDBLayer(), id, 0);
    made.push_back(id);
  }

  double ToPaperX(double gx, double gy) const {
    const double ground[2] = {gx, gy};
    double paper[2] = {gx, gy};
    area->GeorefVertexToPaper(ground, paper);
    return paper[0];
  }
  double ToPaperY(double gx, double gy) const {
    const double ground[2] = {gx, gy};
    double paper[2] = {gx, gy};
    area->GeorefVertexToPaper(ground, paper);
    return paper[1];
  }
};

}  // namespace

// Fills in the font and size even without a dc, when the width returned is 0. With one, it leaves
// the style's font set there, which DrawGrid needs for its own measuring.
double IDXIndex::TextWidth(VDS_t* dc, const ARTStyle_t* style, std::string* font, double* size, const char* text) {
  const char* name = nullptr;
  double height = 0;
  if (style) {
    ARTGetStyleParam(style, 0, ART_PARAM_FONT, &name);
    ARTGetStyleParam(style, 0, ART_PARAM_SIZE, &height);
  }
  if (font) *font = name ? name : "";
  if (size) *size = height;
  if (!dc) return 0;
  if (name) REPSetFont(dc, name);
  return REPGetStringWidth(dc, height, text);
}

int IDXIndex::DrawGrid(TYRNMapVectorLayer* layer, TYRNMapArea* area, VDS_t* dc, IDXCellGrid* grid, double offset,
                       int lineCode, int headingCode, double* size, int group, int drawOutline,
                       const ARTStyle_t* headingStyle, double* widest, int drawSeparators) {
  // Cleared before the checks, so that a return of 0 comes with zeros.
  if (size) *size = 0;
  if (widest) *widest = 0;
  if (!layer || !area || !grid || grid->GetColumnCount() == 0 || grid->GetRowCount() == 0) return 0;
  GridPainter painter{layer, area, {}, {}, {}};
  std::snprintf(painter.lineCode, sizeof painter.lineCode, "%i", lineCode);
  std::snprintf(painter.headingCode, sizeof painter.headingCode, "%i", headingCode);
  double e[4];
  grid->GetExtents(e);
  const double x0 = e[0], y0 = e[1], x1 = e[2], y1 = e[3];
  if (drawOutline) {
    // The first corner is repeated to close the ring.
    const GDBVertex outline[5] = {{x0, y0, 0}, {x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
    painter.Line(outline, 5);
  }
  std::string font;
  double styleSize = 0;
  // Called for the font, the size and the setting of the font in dc; the width is not used.
  TextWidth(dc, headingStyle, &font, &styleSize, "");
  // The caller gets the style's own size: with size 10 in another font this is 10, while the
  // labels are laid out at 7.
  if (size) *size = styleSize;
  // The built-in fonts are drawn at the style's size; others come out
  // larger for the same size and are placed at 0.7 of it.
  const double labelSize = BuiltInFont(font) ? styleSize : 0.7 * styleSize;
  // The corners are needed on paper because the offset, label size and text widths are added to
  // paper coordinates.
  const double px0 = painter.ToPaperX(x0, y0), py0 = painter.ToPaperY(x0, y0);
  const double px1 = painter.ToPaperX(x1, y1), py1 = painter.ToPaperY(x1, y1);
  for (int i = 0; i < grid->GetColumnCount(); ++i) {
    const IDXGridThing* column = grid->GetColumn(i);
    // The last column's end gets no separator, so 4 columns give 3 lines.
    if (drawSeparators && i + 1 < grid->GetColumnCount()) {
      const GDBVertex line[2] = {{column->GetEnd(), y0, 0}, {column->GetEnd(), y1, 0}};
      painter.Line(line, 2);
    }
    const char* text = column->GetHeaderText();
    const double width = dc ? REPGetStringWidth(dc, labelSize, text) : 0;
    const double start = painter.ToPaperX(column->GetStart(), y0), end = painter.ToPaperX(column->GetEnd(), y0);
    // Centres the text: from 10 to 50 with width 8, x is 10 + (40 - 8) / 2 = 26.
    const double x = start + ((end - start) - width) / 2;
    // The lower label also drops by its own height: with py0 20, size 7 and offset 2 it is
    // anchored at 11 and reaches up to 18.
    painter.Label(x, py0 - (labelSize + offset), text);
    painter.Label(x, py1 + offset, text);
  }
  double widestLabel = 0;
  for (int i = 0; i < grid->GetRowCount(); ++i) {
    const IDXGridThing* row = grid->GetRow(i);
    if (drawSeparators && i + 1 < grid->GetRowCount()) {
      const GDBVertex line[2] = {{x0, row->GetEnd(), 0}, {x1, row->GetEnd(), 0}};
      painter.Line(line, 2);
    }
    const char* text = row->GetHeaderText();
    const double width = dc ? REPGetStringWidth(dc, labelSize, text) : 0;
    widestLabel = std::max(widestLabel, width);
    const double start = painter.ToPaperY(x0, row->GetStart()), end = painter.ToPaperY(x0, row->GetEnd());
    // The result is the same whichever way the rows run: 60 to 100 or 100 to 60 with size 10 both
    // give 75.
    const double y = start + ((end - start) - labelSize) / 2;
    painter.Label(px0 - (width + offset), y, text);
    painter.Label(px1 + offset, y, text);
  }
  if (group && !painter.made.empty())
    GDBGroupEntities(layer->GetGDBLayer(), painter.made.data(), static_cast<int>(painter.made.size()));
  // Covers the row headings alone, measured at the label size; it stays 0 without a dc.
  if (widest) *widest = widestLabel;
  return 1;
}

// Filling a list box with a layer's attribute fields, drawing the colour, arrow, ellipsis and swatch button
// pictures, and finding the line and fill parts of a style.
#include "cv/panels/fieldlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/stylepools.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/color.h"
#include "gearkit/iconmanager.h"
#include "wux/display.h"
#include "wux/element.h"
#include "wux/image.h"
#include "wux/list.h"

namespace {

// Turns a layer's fields into padded text rows, paints small button pictures pixel by pixel, and
// searches a style's parts for the one to recolour. Painted pictures go through Planes, which
// starts out filled with a background, takes single pixels and hands out a new WUXImage. The icon
// pictures are loaded by name instead and have certain colours replaced. Nothing is carried from
// one call to the next.
std::string Row(bool narrow, const std::string& name, const std::string& description) {
  char row[1024];
  std::snprintf(row, sizeof row, narrow ? "%-10s %s" : "%-13s %s", name.c_str(), description.c_str());
  return row;
}

// Three planes of one size, drawn into with bounds checked, so that a
// picture smaller than its decorations loses them instead of writing past
// its planes.
struct Planes {
  // Must stay declared before the planes: members are initialised in declaration order, and the
  // planes are sized from the clamped width and height.
  int width, height;
  std::vector<unsigned char> r, g, b;
  Planes(int w, int h, int red, int green, int blue)
      : width(std::max(w, 0)),
        height(std::max(h, 0)),
        r(static_cast<size_t>(width) * height, static_cast<unsigned char>(red)),
        g(r.size(), static_cast<unsigned char>(green)),
        b(r.size(), static_cast<unsigned char>(blue)) {}
  void Set(int x, int y, int red, int green, int blue) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    const size_t at = static_cast<size_t>(y) * width + x;
    r[at] = static_cast<unsigned char>(red);
    g[at] = static_cast<unsigned char>(green);
    b[at] = static_cast<unsigned char>(blue);
  }
  // The downward arrow whose rows start at column x.
  void Arrow(int x) {
    // Five rows around a point two below the middle, each two pixels narrower than the last: 7, 5,
    // 3, 1 and then none. At height 20 they are rows 9 to 13, with row 13 left empty.
    const int first = (height - 5) / 2 + 2, end = (height + 5) / 2 + 2;
    for (int row = first, k = 0; row < end; ++row, ++k)
      for (int i = 0; i < 7 - 2 * k; ++i) Set(x + k + i, row, 0, 0, 0);
  }
  WUXImage* Image() { return new WUXImage(1, width, height, r.data(), g.data(), b.data(), 1); }
};

XOMColor ControlColour(WUXElement* element) {
  WUXDisplay* display = element ? element->GetDisplay() : nullptr;
  return display ? display->GetCtrlColor(0) : XOMColor(192, 192, 192);
}

}  // namespace

StringList FillFieldList(WUXElement* list, GDBLayer_t* layer, int notify, int withDescriptions, int withShapeId,
                         int keep) {
  if (!layer) return nullptr;
  const int fields = GDBGetNumFields(layer);
  bool narrow = false;
  // One name with a blank is enough to put all rows in the narrow format, so the search stops at
  // the first.
  for (int f = 0; f < fields && !narrow; ++f) {
    const char* name = GDBGetFieldName(layer, f);
    narrow = name && std::strchr(name, ' ');
  }
  StringList rows = nullptr;
  if (withShapeId)
    rows = AddStringToList(
        rows, withDescriptions ? Row(narrow, "ShapeId", NLSLookup("@ShapeId:ShapeID")).c_str() : "ShapeId");
  for (int f = 0; f < fields; ++f) {
    // Skipped fields leave no gap, so after one of them, or with the ShapeId row in front, a row's
    // index is no longer the field's index.
    if (GDBGetFieldType(layer, f) == GDB_FIELD_COUNTED_INT) continue;
    // A null name becomes empty text, so the field still takes a row.
    const std::string plain = GDBGetFieldName(layer, f) ? GDBGetFieldName(layer, f) : "";
    const std::string name = plain.find(' ') != std::string::npos ? "'" + plain + "'" : plain;
    const char* description = GDBGetFieldDesc(layer, f);
    const std::string shown =
        withDescriptions ? Row(narrow, name, description && *description ? description : plain) : name;
    rows = AddStringToList(rows, shown.c_str());
  }
  // An element that is null or no WUXList is passed over; the rows can still be had through keep.
  if (auto* box = dynamic_cast<WUXList*>(list)) {
    box->SetList(notify, wuxStringList, rows, wuxEnd);
    if (CountStringList(rows) > 0) box->SetSelection(0, 0, 0);
  }
  if (keep) return rows;
  DestroyStringList(rows);
  return nullptr;
}

WUXImage* TintColourIcon(WUXElement* element, const char* icon, int red, int green, int blue) {
  const XOMColor cyan(0, 255, 255), control = ControlColour(element);
  WUXImage* image = PrepareIconRecolored(icon, &cyan, &control);
  if (!image) return nullptr;
  // The icon's pure red marks the area that takes the wanted colour.
  const XOMColor pure(255, 0, 0), tint(red, green, blue);
  image->ReplaceColor(&pure, &tint);
  return image;
}

WUXImage* GetColourButtonImage(WUXElement* element, int kind, int red, int green, int blue) {
  static const char* const icons[] = {"cv_linecol.bmp", "cv_textcol.bmp", "cv_polycol.bmp", "cv_polypat.bmp",
                                      "cv_symbolcol.bmp"};
  // The kind indexes the table above, so this bound has to grow with it.
  if (kind < 0 || kind > 4) return nullptr;
  return TintColourIcon(element, icons[kind], red, green, blue);
}

WUXImage* DropArrowImage(WUXElement*, int width, int height) {
  Planes p(width, height, 255, 255, 255);
  // The arrow's widest row is 7 pixels, so it ends in the last column: at width 20 it covers
  // columns 13 to 19.
  p.Arrow(p.width - 7);
  return p.Image();
}

WUXImage* EllipsisImage(WUXElement*, int width, int height) {
  Planes p(width, height, 255, 255, 255);
  // The grey block takes the last 16 columns, and each dot is two pixels wide and three high. At
  // width 40 the block starts at column 24 and the dots at 27, 31 and 35.
  const int base = std::max(p.width - 16, 0);
  for (int y = 0; y < p.height; ++y)
    for (int x = base; x < p.width; ++x) p.Set(x, y, 197, 197, 197);
  for (int y = p.height / 2 - 1; y <= p.height / 2 + 1; ++y)
    for (int dot : {3, 7, 11}) {
      p.Set(base + dot, y, 0, 0, 0);
      p.Set(base + dot + 1, y, 0, 0, 0);
    }
  return p.Image();
}

WUXImage* ColourSwatchArrowImage(const XOMColor& background, int red, int green, int blue, int width, int height) {
  Planes p(width, height, background.GetRed(), background.GetGreen(), background.GetBlue());
  // A margin of about two pixels all round, with 12 columns kept free on the right for the arrow.
  // At 40 by 20 the swatch covers columns 2 to 26 and rows 2 to 17, and the arrow starts at column
  // 30.
  const int left = p.width / 2 - (p.width - 4) / 2, right = p.width / 2 + (p.width - 4) / 2 - 12;
  const int top = p.height / 2 - (p.height - 4) / 2, bottom = p.height / 2 + (p.height - 4) / 2 - 1;
  if (red == -1 || green == -1 || blue == -1) {
    for (int x = left; x <= right; ++x) {
      p.Set(x, top, 0, 0, 0);
      p.Set(x, bottom, 0, 0, 0);
    }
    for (int y = top; y <= bottom; ++y) {
      p.Set(left, y, 0, 0, 0);
      p.Set(right, y, 0, 0, 0);
    }
  } else if (bottom > top) {
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) p.Set(x, y, red, green, blue);
  }
  p.Arrow(right + 4);
  return p.Image();
}

WUXImage* ControlColourSwatchArrowImage(WUXElement* element, int red, int green, int blue, int width, int height) {
  static XOMColor control;
  control = ControlColour(element);
  return ColourSwatchArrowImage(control, red, green, blue, width, height);
}

WUXImage* ColourSwatchImage(WUXElement* element, int red, int green, int blue, int width, int height) {
  const XOMColor control = ControlColour(element);
  Planes p(width, height, control.GetRed(), control.GetGreen(), control.GetBlue());
  // The same margins without room for an arrow: at 40 by 20 the colour fills columns 2 to 37 and
  // rows 2 to 17. A width or height below 6 leaves the plain background.
  const int top = p.height / 2 - (p.height - 4) / 2, bottom = p.height / 2 + (p.height - 4) / 2 - 1;
  const int left = p.width / 2 - (p.width - 4) / 2, right = p.width / 2 + (p.width - 4) / 2 - 1;
  if (bottom > top && right > left)
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) p.Set(x, y, red, green, blue);
  return p.Image();
}

ARTPart_t* FindLinePart(RSTAbstract* table, ARTStyle_t* style) {
  return table ? table->FindPartByPrimitive(style, ART_PRIM_LINE, 0) : nullptr;
}

ARTPart_t* FindFillPart(RSTAbstract* table, ARTStyle_t* style) {
  if (!table || !style) return nullptr;
  // Solid (100) and transparent (120) fills of older tables are read in as
  // the one fill primitive, so both codes are compared as they are today.
  const int solid = ARTLookupNewPrimId(100), transparent = ARTLookupNewPrimId(120);
  // Relies on the part found lying at or after start in the style's parts. A part with another
  // fill code moves start to just behind it, so the next search cannot find it again and the loop
  // ends when none is left.
  for (int start = 0;;) {
    ARTPart_t* part = table->FindPartByPrimitive(style, ART_PRIM_POLYGON, start);
    if (!part) return nullptr;
    const int code = ARTLookupNewPrimId(part->primitive);
    if (code == solid || code == transparent) return part;
    while (style->parts[start] != part) ++start;
    ++start;
  }
}

// The vector enhancer's pens read from the selection preferences, and the drawing of a selected line, area,
// point symbol outline or text in them.
#include "cv/display/vectorhighlightenhancer.h"

#include <cmath>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layertype.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/rsttable.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvprefs.h"

namespace {

// Keeps the selection colours, widths and switches read from the preferences, and draws one ring
// of a selected shape with them. DrawSelectedShape chooses line, point or area drawing by the
// shape's type. Vertices arrive in the tile's device pixels with y upwards, already placed by the
// renderer; symbol outlines alone start from ground units and are placed here. Areas depend on the
// drawing pass, which the caller sets before each round of rings.
constexpr int kSelectedSymbolPrimitive = 1200, kSelectedTextPrimitive = 310;

// A preference colour as a device colour; off when the preference is.
void ReadSelectionPen(XOMColor* (*read)(), int* set, OMXColor2_t* color) {
  // The colour object read from the preferences is freed here. Null means the preference is off:
  // set becomes 0 and the colour stays zeroed in RGB space.
  std::unique_ptr<XOMColor> c(read());
  *set = c ? 1 : 0;
  *color = OMXColor2_t{};
  color->space = OMX_RGB;
  if (!c) return;
  color->c.byte[0] = static_cast<uint8_t>(c->GetRed());
  color->c.byte[1] = static_cast<uint8_t>(c->GetGreen());
  color->c.byte[2] = static_cast<uint8_t>(c->GetBlue());
}

// Widths are preferences in pixels; the device takes them in its own
// units.
double SelectionDeviceWidth(VDS_t* vds, double width) {
  // At 2 pixels per device unit, a width of 3 pixels becomes 1.5. A scale of zero or less leaves
  // the width unconverted and avoids the division.
  const double perPixel = OMXGetRep2PixScale(vds);
  return perPixel > 0 ? width / perPixel : width;
}

// The list that came with the shape's own style wins; the table's list is the fallback, and null
// means neither exists.
ARTStyleList_t* StyleListOf(const TYRNHighlightItem& item) {
  if (item.styleList) return item.styleList;
  return item.table ? item.table->GetREPStyleList() : nullptr;
}

}  // namespace

TYRNVectorHighlightEnhancer::TYRNVectorHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source)
    : TYRNHighlightEnhancer(parent, name, source) {
  mcRegisterTYRNClass("TYRNVectorHighlightEnhancer", "TYRNHighlightEnhancer", nullptr);
  LoadPreferences();
}

TYRNVectorHighlightEnhancer::~TYRNVectorHighlightEnhancer() = default;

// Drawing uses these stored values and does not ask the preferences again, so a change shows only
// after this has run once more.
void TYRNVectorHighlightEnhancer::LoadPreferences() {
  using P = TKVAppPreferences;
  ReadSelectionPen(P::GetPointSelectionColor, &point.set, &point.color);
  pointHighlightPoint = P::GetPointSelectionHighlightPoint();
  pointHighlightVertices = P::GetPointSelectionHighlightVertices();
  pointWidth = P::GetPointSelectionWidth();
  ReadSelectionPen(P::GetLineSelectionColor, &line.set, &line.color);
  lineWidth = P::GetLineSelectionWidth();
  ReadSelectionPen(P::GetPolygonSelectionOutlineColor, &outline.set, &outline.color);
  outlineWidth = P::GetPolygonSelectionWidth();
  ReadSelectionPen(P::GetPolygonSelectionFillColor, &fill.set, &fill.color);
  opacity = P::GetPolygonSelectionOpacity();
  textHighlightText = P::GetTextSelectionHighlightText();
  textHighlightPoint = P::GetTextSelectionHighlightPoint();
  ReadSelectionPen(P::GetTextSelectionColor, &text.set, &text.color);
}

void TYRNVectorHighlightEnhancer::ReloadPreferences() {
  // Drops preference events still waiting for this object, since the one load below already covers
  // them.
  DestroyMatchingEvents(EvUrgent, JSelectionPreferenceChangeEvent::Code, source, this, OnSelectionPreferenceChanged,
                        nullptr);
  LoadPreferences();
}

void TYRNVectorHighlightEnhancer::Line(VDS_t* vds, const GDBVertex* vertices, int count, const Pen& pen, double width) {
  // The width is put back after the line, but the colour is not, so each drawing step sets its
  // own.
  const double before = OMXGetWidth(vds);
  OMXSetColor2(vds, &pen.color);
  OMXSetWidth(vds, SelectionDeviceWidth(vds, width));
  OMXLine(vds, vertices, count);
  OMXSetWidth(vds, before);
}

void TYRNVectorHighlightEnhancer::DrawSelectedShape(const GDBVertex* vertices, int count, const TYRNHighlightItem& item,
                                                    VDS_t* vds, const TYRNHighlightPlacement& placement) {
  if (!vds || !vertices || count < 1) return;
  // A shape without a layer has type 0 and is drawn as an area.
  switch (item.layer ? GDBGetShapeType(item.layer, item.shapeId) : 0) {
    case 1:
    case 6:
      DrawSelectedLine(vertices, count, vds);
      break;
    case 3:
    case 5:
      DrawSelectedPoint(vertices, count, item, vds, placement);
      break;
    default:
      DrawSelectedArea(vertices, count, vds);
      break;
  }
}

void TYRNVectorHighlightEnhancer::DrawSelectedLine(const GDBVertex* vertices, int count, VDS_t* vds) {
  if (line.set) Line(vds, vertices, count, line, lineWidth);
}

void TYRNVectorHighlightEnhancer::DrawSelectedArea(const GDBVertex* vertices, int count, VDS_t* vds) {
  // Pass 0 fills and any other pass outlines. Each of the two can be switched off by its own
  // preference.
  if (drawingPass == 0) {
    if (!fill.set) return;
    OMXSetColor2(vds, &fill.color);
    // Opacity is a percentage and the device takes the reverse: 70 gives a transparency of 30. It
    // is not reset here; the renderer's DrawShape does that after its passes.
    OMXSetTransparency(vds, 100.0 - opacity);
    OMXFilledPolygon(vds, vertices, count);
  } else if (outline.set) {
    Line(vds, vertices, count, outline, outlineWidth);
  }
}

// Draws the symbol's own shapes as outlines around the selected point. Each symbol vertex is
// scaled and added to the point's ground position, converted to view pixels and then to tile
// pixels, and finally turned around the point. A missing style list, symbol or point leaves
// nothing drawn.
void TYRNVectorHighlightEnhancer::DrawSymbolOutline(const GDBVertex& at, const ARTPart_t* part,
                                                    const TYRNHighlightItem& item, VDS_t* vds,
                                                    const TYRNHighlightPlacement& placement) {
  const ARTSymbolStruct_t* symbol = nullptr;
  ARTStyleList_t* list = StyleListOf(item);
  if (!list || ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol) != 0 || !symbol) return;
  // A symbol that names no file, or a file the list does not know, is looked up in set 0.
  int setIndex = symbol->fileName && *symbol->fileName ? ARTGetSymbolFileIndex(list, symbol->fileName) : 0;
  if (setIndex < 0) setIndex = 0;
  int count = 0;
  const int32_t* shapes = ARTGetSymbolUsingIndex(list, symbol->id, &count, setIndex);
  ARTSymbolDataSet_t* set = ARTGetSymbolDataSet(list, setIndex);
  GDBShape* own = item.layer ? GDBGetShapeRef(item.layer, item.shapeId) : nullptr;
  if (!shapes || !set || !set->layer || !own || !own->pasVertices || own->nVertices < 1) return;
  double angle = 0, scale = 1;
  ARTGetPartParam(part, ART_PARAM_ANGLE_OFFSET, &angle);
  ARTGetPartParam(part, ART_PARAM_SCALE, &scale);
  const double c = std::cos(angle), s = std::sin(angle);
  const GDBVertex ground = own->pasVertices[0];
  std::vector<GDBVertex> ring;
  for (int n = 0; n < count; ++n) {
    const GDBShape* shape = GDBGetShapeRef(set->layer, shapes[n]);
    // A single vertex makes no line.
    if (!shape || !shape->pasVertices || shape->nVertices < 2) continue;
    ring.resize(static_cast<size_t>(shape->nVertices));
    for (int v = 0; v < shape->nVertices; ++v) {
      // The symbol sits on the point, in the ground units of its layer.
      double x = ground.x + shape->pasVertices[v].x * scale, y = ground.y + shape->pasVertices[v].y * scale;
      // Without a georef the ground coordinates are used as they are.
      if (item.georef) item.georef->GeorefToRaster(x, y, &x, &y);
      x -= placement.xOffset;
      y = placement.height - (y - placement.yOffset);
      // The turn comes after the move into device pixels, around the point's place there. With an
      // angle of a quarter turn in radians, an offset of (4, 0) becomes (0, 4), counterclockwise
      // because y points up.
      const double dx = x - at.x, dy = y - at.y;
      ring[static_cast<size_t>(v)] = GDBVertex{at.x + dx * c - dy * s, at.y + dx * s + dy * c, 0.0};
    }
    Line(vds, ring.data(), shape->nVertices, point, pointWidth);
  }
}

void TYRNVectorHighlightEnhancer::DrawSelectedPoint(const GDBVertex* vertices, int count, const TYRNHighlightItem& item,
                                                    VDS_t* vds, const TYRNHighlightPlacement& placement) {
  // The part index is checked against the style's part count. A point whose part is not known gets
  // no highlight.
  const ARTPart_t* part =
      item.style && item.part >= 0 && item.part < item.style->partCount ? item.style->parts[item.part] : nullptr;
  if (!part) return;
  const GDBVertex& at = vertices[0];
  bool isText = false;
  // Symbols and texts each have two independent highlights: the outline or redrawn text, and a
  // square on the point. Points drawn by other primitives go straight to the square in the point
  // pen.
  if (part->primitive == kSelectedSymbolPrimitive) {
    if (pointHighlightVertices) DrawSymbolOutline(at, part, item, vds, placement);
    if (!(pointHighlightPoint && point.set)) return;
  } else if (part->primitive == kSelectedTextPrimitive) {
    isText = true;
    if (textHighlightText && item.layer && count > 0) {
      // The text is drawn again as its part says, in the text colour, where
      // the renderer put it on the device.
      GDBShape placed{const_cast<GDBVertex*>(vertices), count, nullptr};
      ARTDrawContext_t context{};
      context.vds = vds;
      context.list = StyleListOf(item);
      context.overrideColor = &text.color;
      context.groundDivisor = 1.0;
      if (ARTPrimFunc_t draw = ARTGetPrimFunc(part->primitive))
        draw(&context, item.layer, item.shapeId, &placed, part->values);
    }
    if (!(textHighlightPoint && text.set)) return;
  }
  const Pen& pen = isText ? text : point;
  if (!pen.set) return;
  // A closed square of 10 by 10 pixels centred on the point: at (50, 60) it runs from 45 to 55 and
  // from 55 to 65. Its size does not follow the symbol or the zoom.
  const GDBVertex square[5] = {{at.x - 5, at.y - 5, 0},
                               {at.x - 5, at.y + 5, 0},
                               {at.x + 5, at.y + 5, 0},
                               {at.x + 5, at.y - 5, 0},
                               {at.x - 5, at.y - 5, 0}};
  Line(vds, square, 5, pen, isText ? 1.0 : pointWidth);
}

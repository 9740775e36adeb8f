// Drawing a style preview: the scratch layer and its sample shape, choosing the shape kind and the parts to draw,
// zooming, and drawing frame and parts onto a toolkit image or the memory device.
#include "cv/mapmodel/rstpreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "base/low/imperror.h"
#include "base/low/impexit.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/colors.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/rsttable.h"
#include "wux/element.h"
#include "wux/image.h"
#include "wux/pixmap.h"

namespace {

// A preview pixel stands for 0.254 mm.
constexpr double kMMPerPixel = 0.254;

// The scratch data set that holds the sample shape; one for the process.
FILE* gScratchFile = nullptr;
// This pointer doubles as the sign that the scratch data set is ready: MakeScratch sets it last,
// and Draw gives up while it is null.
GDBLayer_t* gScratchLayer = nullptr;

// The globals are cleared before the data set is closed, so an error trapped in the close leaves
// no pointer to it behind and a second call finds nothing to do.
void CloseScratch() {
  FILE* fp = gScratchFile;
  gScratchFile = nullptr;
  gScratchLayer = nullptr;
  if (fp) IMPTrapCallHere([&] { GDBClose(fp); });
}

// Each constructor calls this, but once a layer stands the call returns at once. After a failure
// the layer stays null, so the next preview tries again.
void MakeScratch() {
  if (gScratchLayer) return;
  IMPTrapCallHere([] {
    gScratchFile = GDBCreate(60, "tmp", 512, 512, 0, 1, nullptr);
    if (!gScratchFile) return;
    GDBLayer_t* layer = GDBCreateLayer(gScratchFile, "VecLayer", "Layer name", "");
    if (!layer) return;
    GDBAddField(layer, "TextString", GDB_FIELD_STRING, nullptr);
    GDBSetTextField(layer, "TextString");
    GDBAddField(layer, "Angle", GDB_FIELD_DOUBLE, nullptr);
    GDBSetAngleField(layer, "Angle");
    gScratchLayer = layer;
  });
  // The data set may be open although its layer or a field could not be made, so it is closed
  // here.
  if (!gScratchLayer) {
    CloseScratch();
    return;
  }
  // The initialiser of a local static runs once, so the exit handler is registered a single time,
  // and only after a layer was made.
  static const bool registered = (IMPAtExit(CloseScratch), true);
  (void)registered;
}

void ClearScratch() {
  if (!gScratchLayer) return;
  IMPTrapCallHere([] {
    // The walk starts from the first shape after each deletion instead of stepping on from an id
    // that is gone. A failed deletion must end the loop, or the same id would come back forever.
    for (int id = GDBGetFirst(gScratchLayer); id != -1; id = GDBGetFirst(gScratchLayer))
      if (!GDBDeleteShape(gScratchLayer, id)) break;
  });
}

// The shape kind drawn: 6 takes the primitive's, an area asked of a line
// style stays an area (its outline), and a point of a text style is text.
int SettleKind(int requested, int primitive) {
  int kind = requested;
  if (kind == 6) kind = primitive;
  if (kind == 3 && primitive != ART_PRIM_LINE) kind = primitive;
  if (kind == ART_PRIM_POINT && primitive == ART_PRIM_TEXT) kind = ART_PRIM_TEXT;
  return kind;
}

// Positions are fractions of the picture in pixels: at 200 by 100 a point lies at (100, 50). Areas
// repeat their first vertex to close the ring. An unknown kind gives no vertices, and Draw then
// draws nothing.
std::vector<GDBVertex> SampleVertices(int kind, double w, double h, int textPosition) {
  switch (kind) {
    case 1:
      return {{0.5 * w, 0.5 * h, 0}};
    case 2:
      return {{0.1 * w, 0.1 * h, 0}, {0.4 * w, 0.7 * h, 0}, {0.9 * w, 0.9 * h, 0}};
    case 3:
    case 5:
      return {{0.2 * w, 0.2 * h, 0},
              {0.2 * w, 0.8 * h, 0},
              {0.8 * w, 0.8 * h, 0},
              {0.8 * w, 0.2 * h, 0},
              {0.2 * w, 0.2 * h, 0}};
    case 4:
      switch (textPosition) {
        case 0:
          return {{0.5 * w, 0.9 * h, 0}};
        case 1:
          return {{0.1 * w, 0.1 * h, 0}};
        case 2:
          return {{0.5 * w, 0.1 * h, 0}};
        default:
          return {{0.5 * w, 0.5 * h, 0}};
      }
    default:
      return {};
  }
}

// A parameter that cannot be read counts as 0, so it drops out when Draw looks for the largest
// line width or diameter.
double PartParam(const ARTPart_t* part, int id) {
  double value = 0.0;
  if (ARTGetPartParam(part, id, &value) != 0) return 0.0;
  return value;
}

// The parts drawn, in their order: with an index of -1 all parts by
// ascending priority, the given part replacing the first; else one part.
std::vector<ARTPart_t*> PartsToDraw(const ARTStyle_t* style, int partIndex, ARTPart_t* part) {
  std::vector<ARTPart_t*> parts;
  if (partIndex >= 0) {
    ARTPart_t* one = part ? part : ARTGetPart(style, partIndex);
    if (one) parts.push_back(one);
    return parts;
  }
  for (int i = 0; i < style->partCount; ++i)
    if (style->parts[i]) parts.push_back(style->parts[i]);
  // Low priorities are drawn first, and the stable sort keeps parts of equal priority in the
  // style's own order.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const ARTPart_t* a, const ARTPart_t* b) { return a->priority < b->priority; });
  // The replacement happens after sorting, so the given part's own priority has no say: with
  // priorities 3, 1, 2 it takes the place of the part with 1.
  if (part) {
    if (parts.empty())
      parts.push_back(part);
    else
      parts[0] = part;
  }
  return parts;
}

}  // namespace

// With an element, w and h are ignored. If the device cannot be opened, Close leaves vds null, and
// the drawing methods then return without effect.
RSTPreview::RSTPreview(WUXElement* on, int w, int h) : element(on) {
  vds = OMXCreateVDS();
  if (element) {
    width = element->GetXSize();
    height = element->GetYSize();
    element->AddCallback(WObjectDestroyEvent::Code, ElementGoneCB, EvImmediate, this, nullptr);
    element->AddCallback(XOMGoodbyeEvent::Code, ElementGoneCB, EvImmediate, this, nullptr);
    if (OMXOpenDevice(vds, "GDIScreen", element) != 1) Close();
  } else {
    width = std::max(w, 0);
    height = std::max(h, 0);
    if (OMXOpenDevice(vds, "GDIMEMDevice", width, height, 1, nullptr, nullptr, nullptr) != 1) Close();
  }
  if (vds) {
    OMXRedraw(vds);
    OMXFlush(vds);
  }
  ResetZoom();
  lastRepCode = -1;
  MakeScratch();
}

RSTPreview::~RSTPreview() { Close(); }

void RSTPreview::RemoveCallbacks() {
  if (element) element->RemoveCallback(-1, nullptr, EvAny, this, nullptr);
}

void RSTPreview::Detach() {
  RemoveCallbacks();
  Close();
}

// This may run several times, from a failed constructor, Detach, the element's events and the
// destructor; the nulled pointers make later calls harmless. The callbacks must go before element
// is cleared, as RemoveCallbacks needs it.
void RSTPreview::Close() {
  if (vds) {
    OMXCloseDevice(vds);
    OMXDestroyVDS(vds);
    vds = nullptr;
  }
  RemoveCallbacks();
  element = nullptr;
}

void RSTPreview::ElementGoneCB(XOMEvent* event) { static_cast<RSTPreview*>(event->GetTarget())->Close(); }

void RSTPreview::SetMedia(double w, double h) {
  if (!vds) return;
  // The memory device reads its planes after the size; null keeps its own.
  OMXSetMedia(vds, static_cast<int>(w), static_cast<int>(h), nullptr, nullptr, nullptr);
}

// A picture 200 pixels wide shows 50.8 mm, about 3.937 pixels per mm. A width of zero falls back
// to 1.0 instead of dividing by zero.
void RSTPreview::ResetZoom() {
  zoom = 1.0;
  visibleWidthMM = width * kMMPerPixel;
  visibleHeightMM = height * kMMPerPixel;
  pixelsPerMM = visibleWidthMM != 0.0 ? width / visibleWidthMM : 1.0;
}

// Factors multiply up: zooming 200 pixels by 2 leaves 25.4 mm visible. The negated test turns away
// NaN as well as zero and negative factors.
void RSTPreview::Zoom(double factor) {
  if (!(factor > 0.0)) return;
  zoom *= factor;
  visibleWidthMM = width * kMMPerPixel / zoom;
  visibleHeightMM = height * kMMPerPixel / zoom;
  pixelsPerMM = visibleWidthMM != 0.0 ? width / visibleWidthMM : 1.0;
}

void RSTPreview::GetSizeMM(int* w, int* h) const {
  // Adding a half before truncating rounds to the nearest millimetre, so 50.8 gives 51.
  if (w) *w = static_cast<int>(std::trunc(visibleWidthMM + 0.5));
  if (h) *h = static_cast<int>(std::trunc(visibleHeightMM + 0.5));
}

void RSTPreview::DrawFrame() {
  if (!vds) return;
  const double w = width, h = height;
  const GDBVertex frame[5] = {{0.1 * w, 0.1 * h, 0},
                              {0.1 * w, 0.9 * h, 0},
                              {0.9 * w, 0.9 * h, 0},
                              {0.9 * w, 0.1 * h, 0},
                              {0.1 * w, 0.1 * h, 0}};
  OMXSetRgbColor(vds, 0, 0, 0);
  OMXSetWidth(vds, 1);
  OMXLine(vds, frame, 5);
}

void RSTPreview::DrawStyle(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
                           const char* text, int textPosition, int shapeKind) {
  Draw(table, scale, repCode, partIndex, part, angle, text, textPosition, shapeKind, nullptr, true);
}

// The zoom is left as it is while repCode stays the same, so parts drawn after DrawStyle keep the
// scale the whole style was fitted to.
void RSTPreview::DrawPart(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
                          const char* text, int textPosition, int shapeKind, const GDBVertex* position) {
  Draw(table, scale, repCode, partIndex, part, angle, text, textPosition, shapeKind, position, false);
}

void RSTPreview::Draw(RSTAbstract* table, double scale, int repCode, int partIndex, ARTPart_t* part, double angle,
                      const char* text, int textPosition, int shapeKind, const GDBVertex* position, bool fit) {
  if (!vds || !table || !gScratchLayer) return;
  const ARTStyle_t* found = table->GetStyleById(repCode);
  if (!found) return;
  // Work goes on a private copy, because fitting a text changes its size parameter. Each way out
  // from here on must destroy the copy.
  ARTStyle_t* style = ARTCreateStyleCopy(found);
  if (!style) return;
  if (!part && !ARTGetPart(style, partIndex < 0 ? 0 : partIndex)) {
    ARTDestroyStyle(style);
    return;
  }

  // A raster table's style is drawn by the vector styles it stands for.
  ARTStyle_t** vectors = table->IsRasterRST() ? table->CreateVectorStyleCopyFromRaster(style) : nullptr;
  // Only the first vector style is drawn. The drawn parts belong to it or to the copy, so both
  // must live until drawing is done.
  ARTStyle_t* drawn = vectors && vectors[0] ? vectors[0] : style;
  const int primitive = part && !vectors ? table->GetPrimitiveType(part) : table->GetPrimitiveType(drawn, partIndex);
  const int kind = SettleKind(shapeKind, primitive);

  std::vector<GDBVertex> vertices;
  // The position counts from the middle: in a 200 by 100 picture (10, -5) becomes (110, 45).
  // Without a text the position is ignored and the usual sample is used.
  if (!fit && position && text) {
    vertices = {{position->x + width / 2.0, position->y + height / 2.0, 0}};
  } else {
    vertices = SampleVertices(kind, width, height, textPosition);
  }
  int shapeId = -1;
  if (!vertices.empty()) {
    IMPTrapCallHere([&] {
      shapeId = GDBCreateShape(gScratchLayer, -1);
      if (shapeId < 0) return;
      GDBSetVertices(gScratchLayer, shapeId, static_cast<int>(vertices.size()), vertices.data());
      if (kind == ART_PRIM_TEXT || (position && text)) GDBSetText(gScratchLayer, shapeId, text ? text : "Text");
      GDBSetAngle(gScratchLayer, shapeId, angle);
    });
  }
  GDBShape* shape = nullptr;
  if (shapeId >= 0) IMPTrapCallHere([&] { shape = GDBGetShape(gScratchLayer, shapeId); });

  if (shape) {
    // Another style starts from the unzoomed picture, while the same one keeps its zoom.
    if (repCode != lastRepCode) {
      ResetZoom();
      lastRepCode = repCode;
    }
    std::vector<ARTPart_t*> parts = PartsToDraw(drawn, partIndex, vectors ? nullptr : part);
    if (fit) {
      // The symbol fills at most 95 percent of the picture: with 50.8 by 25.4 mm visible and a 10
      // by 10 symbol, the factor is min(4.826, 2.413). An extent of zero counts as 1 to keep the
      // division valid.
      if (kind == ART_PRIM_POINT) {
        double largestW = 0.0, largestH = 0.0;
        for (ARTPart_t* p : parts) {
          if (ARTGetPrimType(p->primitive) != ART_PRIM_POINT) continue;
          GDBVertex low{0, 0, 0}, high{0, 0, 0};
          table->GetSymbolPartBBox(p, low, high);
          largestW = std::max(largestW, high.x - low.x != 0.0 ? high.x - low.x : 1.0);
          largestH = std::max(largestH, high.y - low.y != 0.0 ? high.y - low.y : 1.0);
        }
        if (largestW > 0.0 && largestH > 0.0)
          Zoom(std::min(visibleWidthMM * 0.95 / largestW, visibleHeightMM * 0.95 / largestH));
      } else if (kind == ART_PRIM_LINE) {
        double largest = 0.0;
        for (const ARTPart_t* p : parts)
          largest = std::max({largest, PartParam(p, ART_PARAM_WIDTH), PartParam(p, ART_PARAM_DIAMETER)});
        // The thickest part takes half the visible height: 25.4 mm and a width of 2 give 6.35.
        // That leaves 4 mm visible, so fitting the same style again gives a factor of 1 and does
        // not pile up.
        Zoom(visibleHeightMM * 0.5 / (largest != 0.0 ? largest : 1.0));
      } else if (kind == ART_PRIM_TEXT) {
        // A text is sized to the picture's height; the copy takes it, not
        // the table's style.
        for (ARTPart_t*& p : parts) {
          if (ARTGetPrimType(p->primitive) != ART_PRIM_TEXT) continue;
          const int index = ARTGetPartIndex(drawn, p);
          // A part handed in by the caller that is not one of the drawn style's own keeps its
          // size.
          if (index < 0) continue;
          if (ARTPart_t* sized =
                  ARTSetPartParam(drawn, index, ART_PARAM_SIZE, ART_TYPE_DOUBLE, ARTValue_t::Double(visibleHeightMM)))
            p = sized;
        }
      }
    }

    OMXSetVec2PixScale(vds, vectorScale, vectorScale);
    // This has to follow the fitting, since Zoom changes pixelsPerMM.
    OMXSetRep2PixScale(vds, scale * pixelsPerMM);
    OMXRedraw(vds);
    ARTDrawContext_t context{};
    context.vds = vds;
    context.list = table->GetREPStyleList();
    context.groundDivisor = 1.0;
    for (ARTPart_t* p : parts) {
      ARTPrimFunc_t drawFunc = ARTGetPrimFunc(p->primitive);
      // Each part has its own trap, so an error in one does not keep the rest from being drawn.
      if (drawFunc) IMPTrapCallHere([&] { drawFunc(&context, gScratchLayer, shapeId, shape, p->values); });
    }
    OMXFlush(vds);
    GDBShapeFree(gScratchLayer, shape);
  }

  if (vectors) {
    // The array ends with a null entry. All its styles are destroyed, not just the one drawn, and
    // then the array itself is freed.
    for (ARTStyle_t** v = vectors; *v; ++v) ARTDestroyStyle(*v);
    std::free(vectors);
  }
  ARTDestroyStyle(style);
  // The layer is emptied even when no shape could be read back, so the next drawing starts without
  // leftovers.
  ClearScratch();
}

WUXImage* RSTPreview::GetImage() {
  if (!vds) return nullptr;
  if (element) {
    auto* pixmap = dynamic_cast<WUXPixmap*>(element);
    // Only a pixmap can be read back; another kind of element yields null.
    return pixmap ? pixmap->GetImage(WUXImageRGB, 0, 0, width, height) : nullptr;
  }
  return new WUXImage(WUXImageRGB, width, height, vds->planes[0], vds->planes[1], vds->planes[2], 0);
}

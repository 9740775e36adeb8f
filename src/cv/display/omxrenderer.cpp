// The vector renderers' shared base: ports, drawing one shape part with reprojection, collecting items in
// priority order, the rendering parameters of the areas drawn, and the clipping of the device to an area.
#include "cv/display/omxrenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "base/gdb/topo/topology.h"
#include "base/gdb/topo/topowhole.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/rings.h"
#include "base/gdb/vector/shapes.h"
#include "base/low/debug.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/drawing.h"
#include "base/proj/gctptran.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrncolor.h"
#include "base/vector/geometry/polyclip.h"
#include "base/xom/color.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/pvrtable.h"
#include "cv/mapmodel/renderstylemgr.h"
#include "cv/mapmodel/rstquadtree.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// These two primitives are the fills for which DrawShape brackets the rings of a shape with
// OMXStartArea and OMXEndArea.
constexpr int kOMXFillPrimitive = 1100, kOMXPatternFillPrimitive = 110;
// Statuses kept per layer in the topology map. Only the failed one stops drawing; the linked one
// makes DrawShape fetch whole polygons instead of single shapes.
constexpr int kOMXTopologyLinked = 1, kOMXTopologyPlain = 0, kOMXTopologyFailed = -1;

struct OMXPortDecl {
  const char* name;
  int minimum, maximum;
  const char* layerClass;
};
// A row's position becomes its port index in the constructor, so the order must stay in step with
// the port constants the getters pass to OMXPortEntry, such as kGeorefPort and kVDSPort.
const OMXPortDecl kOMXPorts[] = {
    {"Vector", -1, -1, "TYRNVectorLayer"},
    {"Georef", -1, -1, "TYRNGeoref"},
    {"RSTIndirect", 0, -1, "RSTIndirect"},
    {"RSTDirect", 0, -1, "RSTDirect"},
    {"AOI", 0, -1, "TYRNTileLayer"},
    {"VectorObject", -1, -1, "TYRNMapVectorLayer"},
    {"VDS", -1, -1, "VDS"},
};

// One buffer for every ring of every renderer: the GUI thread draws one
// shape at a time, and a buffer per shape would cost an allocation each.
std::vector<GDBVertex> gOMXVertexBuffer;

// Gives null for a missing port and for an index out of range alike, so callers can dynamic_cast
// the result without checking the count first.
TYRNObject* OMXPortEntry(const TYRNRenderer* renderer, int port, int i) {
  TYRNRenderPort* p = renderer->GetPortInfoRef(port);
  return p && i >= 0 && i < p->GetNumLayers() ? p->GetLayerRef(i) : nullptr;
}

// Frees the whole polygon of a topological layer with its ring starts.
struct OMXWholePolygon {
  GDBLayer_t* layer = nullptr;
  GDBShape* shape = nullptr;
  int32_t* ringStarts = nullptr;
  ~OMXWholePolygon() {
    // The layer is needed to free the shape, so it has to be set before the shape is fetched.
    if (shape) GDBShapeFree(layer, shape);
    std::free(ringStarts);
  }
};

// A layer whose shapes carry neither ring starts, groups nor parts, and
// which belongs to no topology: its vertices are one ring.
bool IsPlainOMXLayer(const GDBLayer_t* gdb) {
  // A negative field index means the layer has no such field, except GDB_FIELD_NOT_LOOKED_FOR,
  // which says nothing yet. A layer in that state is not taken as plain and goes through the ring
  // lookup in DrawShape.
  const auto none = [](int32_t field) { return field < 0 && field != GDB_FIELD_NOT_LOOKED_FOR; };
  return !gdb->psTopo && none(gdb->nRingStartField) && none(gdb->nGroupIdField) && none(gdb->nChildListField);
}

// Ground to tile pixels with rows downwards, then to the device's upward y.
void OMXGroundToTile(TYRNGeoref* georef, const TYRNDRect* tile, GDBVertex* v, int count) {
  // With a tile at y 100 and 50 high, a ground point on raster row 120 lies 20 rows below the
  // tile's top and gets the device y 50 - 20 = 30.
  for (int i = 0; i < count; ++i) {
    double x = 0, y = 0;
    georef->GeorefToRaster(v[i].x, v[i].y, &x, &y);
    v[i].x = x - tile->x;
    v[i].y = tile->height - (y - tile->y);
    v[i].z = 0;
  }
}

}  // namespace

// A negative extent runs back from its starting pixel, which belongs to the rectangle: x 10 with
// width -4 covers pixels 7 to 10 and becomes x 7, width 4. The + 1 keeps that starting pixel
// inside.
TYRNDRect TYRNNormalizeRect(TYRNDRect r) {
  if (r.width < 0) {
    r.x += r.width + 1;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.y += r.height + 1;
    r.height = -r.height;
  }
  return r;
}

// Rectangles that only share an edge do not overlap: one from 0 to 10 and one from 10 to 20 give
// 0, so adjoining tiles do not both claim an area that ends on their border.
int TYRNRectsOverlap(TYRNDRect a, TYRNDRect b) {
  a = TYRNNormalizeRect(a);
  b = TYRNNormalizeRect(b);
  if (a.x + a.width <= b.x || b.x + b.width <= a.x) return 0;
  if (a.y + a.height <= b.y || b.y + b.height <= a.y) return 0;
  return 1;
}

// Rectangles that do not overlap give an all-zero rectangle, which callers recognise by testing
// for a width above 0 before they shift the result to tile coordinates.
TYRNDRect TYRNIntersectRects(TYRNDRect a, TYRNDRect b) {
  a = TYRNNormalizeRect(a);
  b = TYRNNormalizeRect(b);
  if (!TYRNRectsOverlap(a, b)) return TYRNDRect{};
  const double x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  return TYRNDRect{x0, y0, std::min(a.x + a.width, b.x + b.width) - x0, std::min(a.y + a.height, b.y + b.height) - y0};
}

// ---------------------------------------------------------------- renderer

TYRNOMXRenderer::TYRNOMXRenderer(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNOMXRenderer", "TYRNRenderer", nullptr);
  int index = 0;
  for (const OMXPortDecl& p : kOMXPorts)
    SetPort(new TYRNRenderPort(this, p.name, p.minimum, p.maximum, p.layerClass), index++);
}

TYRNOMXRenderer::~TYRNOMXRenderer() {
  delete layerColor;
  // Swapping with an empty vector gives the memory back, which clear() would not do. The buffer is
  // shared, so another renderer simply grows it again at its next ring.
  std::vector<GDBVertex>().swap(gOMXVertexBuffer);
}

// Has to run after the VDS port is connected and before anything is drawn or collected: the device
// is read from the port once, here, and the parameters and the clipper are created here.
void TYRNOMXRenderer::InitOMXRenderer() {
  device = GetVDS();
  drawingScale = 1.0;
  layerColor = new XOMColor(255, 0, 0);
  params = new TYRNRenderingParams(this, "TYRNRenderingParams");
  clip = new TYRNOMXRendClip(this, "TYRNOMXRendererAOIClipping");
  std::vector<GDBVertex>().swap(gOMXVertexBuffer);
  // Forgetting the statuses makes CheckTopology link each area layer again, including those that
  // failed before.
  topology.clear();
}

// The buffer grows but does not shrink between rings. The pointer holds only until a larger
// request, which may move the storage, and each ring overwrites the previous one, so it must be
// used up before the next call.
GDBVertex* TYRNOMXRenderer::GrowVertexBuffer(int64_t count) {
  // A ring's count comes from the file: refuse what no buffer can hold
  // rather than wrap the size.
  if (count < 0 || static_cast<uint64_t>(count) > std::numeric_limits<size_t>::max() / sizeof(GDBVertex))
    return nullptr;
  if (gOMXVertexBuffer.size() < static_cast<size_t>(count)) gOMXVertexBuffer.resize(static_cast<size_t>(count));
  return gOMXVertexBuffer.data();
}

void TYRNOMXRenderer::SetWysiwyg(WysiwygIF* settings) {
  if (device) OMXSetSpeed(device, settings ? static_cast<uint32_t>(settings->GetFlags()) : 15u);
}

// A null layer and a layer without a colour both come out red, the same colour layerColor starts
// with.
void TYRNOMXRenderer::GetLayerColor(TYRNMapVectorLayer* layer, XOMColor* out) {
  TYRNColor* colour = layer ? layer->GetColor() : nullptr;
  if (!colour) {
    out->SetRGB(255, 0, 0);
    return;
  }
  unsigned char r = 0, g = 0, b = 0;
  colour->GetRGBColor(&r, &g, &b);
  out->SetRGB(r, g, b);
}

VDS_t* TYRNOMXRenderer::GetVDS() const {
  TYRNRenderPort* port = GetPortInfoRef(kVDSPort);
  return port ? port->GetVDSRef() : nullptr;
}

// The AOI port runs parallel to the vector object port: the layer's index in one selects its entry
// in the other. The result is null when the layer is not connected or has no tile layer at that
// index.
TYRNTileLayer* TYRNOMXRenderer::GetAOILayerFor(const TYRNMapVectorLayer* layer) const {
  for (int i = 0, n = GetVectorObjectCount(); i < n; ++i)
    if (GetVectorObject(i) == layer) return dynamic_cast<TYRNTileLayer*>(OMXPortEntry(this, kAOIPort, i));
  return nullptr;
}

TYRNGeoref* TYRNOMXRenderer::GetGeoref(int i) const {
  auto* georef = dynamic_cast<TYRNGeoref*>(OMXPortEntry(this, kGeorefPort, i));
  // Layers without a georeference of their own share the first one, so a single entry on the port
  // can serve every vector layer.
  return georef ? georef : dynamic_cast<TYRNGeoref*>(OMXPortEntry(this, kGeorefPort, 0));
}

TYRNMapVectorLayer* TYRNOMXRenderer::GetVectorObject(int i) const {
  return dynamic_cast<TYRNMapVectorLayer*>(OMXPortEntry(this, kVectorObjectPort, i));
}

int TYRNOMXRenderer::GetVectorObjectCount() const {
  TYRNRenderPort* port = GetPortInfoRef(kVectorObjectPort);
  return port ? port->GetNumLayers() : 0;
}

TYRNTKVViewLayer* TYRNOMXRenderer::GetTKVViewLayer() const { return dynamic_cast<TYRNTKVViewLayer*>(GetParent()); }

// A view 1000 pixels wide showing paper 10 units wide gives 100. Without a map, or with a paper
// width that would divide by zero or turn the scale negative, the factor is 1.
double TYRNOMXRenderer::GetPixelsPerPaperUnit() const {
  TYRNTKVViewLayer* view = GetTKVViewLayer();
  TYRNMap* map = view ? view->GetTKVMap() : nullptr;
  if (!map || map->GetPaperWidth() <= 0) return 1.0;
  return view->GetXSize() / map->GetPaperWidth();
}

// Whatever cannot be decided counts as visible: no item, no layer, or no style table. The table
// carried by the item wins over the one the layer finds for the shape.
int TYRNOMXRenderer::IsItemStyleVisible(const TYRNDrawItem* item) const {
  if (!item || !item->layer || item->layer->AreAllItemsVisible()) return 1;
  RSTAbstract* table = item->table ? item->table : item->layer->GetShapeRepCode(item->shapeId);
  if (!table) return 1;
  return item->layer->IsRepCodeVisible(table, item->key ? item->key : "");
}

// Links an area layer to its topology on first use and remembers the outcome, so the linking is
// tried once per layer however many shapes are drawn. A failure is remembered too and keeps
// returning 0 until InitOMXRenderer clears the map.
int TYRNOMXRenderer::CheckTopology(TYRNMapVectorLayer* layer, GDBLayer_t* gdb) {
  auto found = topology.find(layer);
  if (found == topology.end()) {
    int status = kOMXTopologyPlain;
    if (GDBIsTopoLayer(gdb) == GDB_TOPO_AREAS)
      status = GDBLinkTopoLayers(nullptr, nullptr, gdb) ? kOMXTopologyLinked : kOMXTopologyFailed;
    found = topology.emplace(layer, status).first;
  }
  if (found->second != kOMXTopologyFailed) return 1;
  Debug("<GDBLinkTopoLayers() fails.>\n");
  return 0;
}

// Fetches the shape in one of three ways, then copies, reprojects and draws it ring by ring. The
// projections come from PrepareLayer, which CollectItems calls; for a layer not prepared,
// NeedsTransform answers 0 and the vertices stay in the layer's own system.
void TYRNOMXRenderer::DrawShape(const TYRNDrawItem* item, const TYRNPlacement* placement, int fillAreas) {
  GDBLayer_t* gdb = item && item->layer ? item->layer->GetGDBLayer() : nullptr;
  if (!gdb || !IsItemStyleVisible(item)) return;
  if (!CheckTopology(item->layer, gdb)) return;

  OMXWholePolygon whole;
  whole.layer = gdb;
  GDBShape* shape = nullptr;
  GDBVertex* plain = nullptr;
  int plainCount = 0, rings = 0;
  // CheckTopology has just stored a status for this layer, so the lookup finds it and does not
  // insert a default one.
  const bool topological = topology[item->layer] == kOMXTopologyLinked;
  if (topological) {
    int error = 0;
    // The shape and its ring starts are built for this call and belong to the guard above, which
    // frees them on every way out.
    whole.shape = GDBGetWholePolygon(gdb, item->shapeId, &whole.ringStarts, 0, &error);
    shape = whole.shape;
    rings = shape ? GDBGetRingCount(gdb, shape, whole.ringStarts) : 0;
  } else if (IsPlainOMXLayer(gdb)) {
    // A plain layer hands out its vertices directly, without a shape record or a ring count; shape
    // stays null and the single ring is read through plain.
    plain = GDBGetVerticesRef(gdb, item->shapeId, &plainCount);
    rings = plain && plainCount > 0 ? 1 : 0;
  } else {
    shape = GDBGetShapeRef(gdb, item->shapeId);
    rings = shape ? GDBGetRingCount(gdb, shape, nullptr) : 0;
  }
  if (rings <= 0 || (shape && shape->nVertices <= 0)) return;

  ARTPart_t* part = ARTGetPart(item->style, item->partIndex);
  // A lone ring has no holes to combine with, so only shapes of several rings are bracketed, and
  // only when the caller asks for filled areas.
  const bool area = fillAreas && rings > 1 && part &&
                    (part->primitive == kOMXFillPrimitive || part->primitive == kOMXPatternFillPrimitive);
  // Once the area is open, the loop below leaves by break or continue and not by return, so that
  // OMXEndArea is still reached after a cancel or a bad ring.
  if (area) OMXStartArea(device);

  TYRNRenderingParams* p = GetParams();
  const int transform = p->NeedsTransform(item->layer);
  ProjInfo_t* source = p->GetSourceProjection(item->layer);
  ProjInfo_t* target = p->GetTargetProjection(item->layer);
  for (int r = 0; r < rings; ++r) {
    if (TYRNTaskCheckCancel()) break;
    const GDBVertex* from = plain;
    int count = plainCount;
    if (!plain) {
      GDBShape* ring = GDBGetRingRef(gdb, shape, r, topological ? whole.ringStarts : nullptr);
      from = ring ? ring->pasVertices : nullptr;
      count = ring ? ring->nVertices : 0;
    }
    if (!from || count <= 0) continue;
    GDBVertex* buffer = GrowVertexBuffer(count);
    if (!buffer) continue;
    // The vertices are changed in place from here on. Working on the copy keeps the layer's own
    // coordinates intact for the next drawing.
    std::memcpy(buffer, from, sizeof(GDBVertex) * static_cast<size_t>(count));
    if (transform && source && target) {
      bool failed = false;
      for (int i = 0; i < count && !failed; ++i)
        failed = !GCTPTransform(source, buffer[i].x, buffer[i].y, target, &buffer[i].x, &buffer[i].y);
      // One vertex that cannot be projected drops its whole ring, since the buffer then mixes two
      // coordinate systems. The other rings of the shape are still drawn.
      if (failed) {
        Debug("Could not transform shape %d\n", item->shapeId);
        continue;
      }
    }
    TYRNVertexList list;
    list.vertices = buffer;
    list.count = count;
    list.ring = plain ? 0 : r;
    TransformVertices(item->georef, &list, placement);
    DrawShapePart(&list, item, placement);
  }
  if (area) OMXEndArea(device);
}

// Expects vertices that TransformVertices has already handled, and hands them to the function
// registered for the part's primitive. A part or primitive without one draws nothing.
void TYRNOMXRenderer::DrawShapePart(TYRNVertexList* list, const TYRNDrawItem* item, const TYRNPlacement*) {
  ARTPart_t* part = ARTGetPart(item->style, item->partIndex);
  if (!part || !device) return;
  ARTPrimFunc_t draw = ARTGetPrimFunc(part->primitive);
  if (!draw) return;
  GDBLayer_t* gdb = item->layer ? item->layer->GetGDBLayer() : nullptr;
  // The part draws the device's vertices with the shape's own record where
  // it reads one: a text's letters, a symbol's turn. Other parts spare the
  // reading of the record.
  const bool reads =
      gdb && ((ARTGetPrimType(part->primitive) == ART_PRIM_TEXT && gdb->nTextField >= 0) || gdb->nAngleField >= 0);
  const GDBShape* own = reads ? GDBGetShapeRef(gdb, item->shapeId) : nullptr;
  // The vertices are the transformed ones, while the shape id and the record still name the stored
  // shape, so attributes are looked up for the right shape.
  GDBShape shape{list->vertices, list->count, own ? own->pasRecord : nullptr};
  ARTDrawContext_t context{};
  context.vds = device;
  context.list = item->styleList;
  context.groundDivisor = drawingScale > 0 ? drawingScale : 1.0;
  IMPTrapCallHere([&] { draw(&context, gdb, item->shapeId, &shape, part->values); });
}

// The item is reset first, so an entry without a part reference gives one with default style, part
// index and key rather than leftovers from the previous entry.
void TYRNOMXRenderer::ItemOf(LayerPVREntry* entry, TYRNDrawItem* item) {
  *item = TYRNDrawItem{};
  if (StylePartRef* ref = entry->partRef) {
    item->style = ref->GetStyle();
    item->partIndex = ref->GetPartIndex();
    item->key = ref->GetKey();
    item->styleList = ref->GetStyleList();
  }
  item->layer = entry->layer;
  item->shapeId = entry->shapeId;
  item->low[0] = entry->lowX;
  item->low[1] = entry->lowY;
  item->high[0] = entry->highX;
  item->high[1] = entry->highY;
}

// Prepares each connected layer for the tile, queries its quadtree and merges the tables found
// into one. The caller owns the result and gets null when there is nothing to draw.
LayerPVRTable* TYRNOMXRenderer::CollectItems(const TYRNDRect& rect) {
  LayerPVRTable* merged = nullptr;
  for (int i = 0, n = GetVectorObjectCount(); i < n; ++i) {
    TYRNMapVectorLayer* layer = GetVectorObject(i);
    TYRNGeoref* georef = GetGeoref(i);
    GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
    if (!gdb || !georef) continue;
    // A layer whose topology fails ends the collection: later layers are not visited, but items
    // already merged are still returned.
    if (!CheckTopology(layer, gdb)) break;
    double c1[3] = {0, 0, 0}, c2[3] = {0, 0, 0};
    // Does two jobs: it yields the query box in the layer's own coordinates, and it stores the
    // projections that DrawShape reads later for the same layer.
    GetParams()->PrepareLayer(layer, georef, rect, c1, c2);
    RSTQuadtree* tree = layer->GetQuadtree();
    if (!tree) continue;
    const GDBVertex low{c1[0], c1[1], 0}, high{c2[0], c2[1], 0};
    int count = 0;
    LayerPVRTable** tables = tree->QueryBox(&count, &low, &high);
    // Created at the first hit, so merged is set whenever the loop below has a table to merge.
    if (count > 0 && !merged) merged = new LayerPVRTable;
    for (int t = 0; t < count; ++t) merged->MergeOverlapping(tables[t], georef, &low, &high);
    // Only the array of pointers is freed; the tables it points to are not deleted here.
    std::free(tables);
  }
  if (merged && merged->GetCount() == 0) {
    delete merged;
    merged = nullptr;
  }
  return merged;
}

// ---------------------------------------------------------------- params

struct TYRNRenderingParams::ProjectionEntry {
  // The source is the layer's projection and the target the tile's. Shapes are drawn from source
  // to target, while the query box goes the other way.
  ProjInfo_t source;
  ProjInfo_t target;
  int needsTransform;
  const TYRNMapVectorLayer* layer;
};

TYRNRenderingParams::TYRNRenderingParams(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNRenderingParams", "TYRNObject", nullptr);
}

TYRNRenderingParams::~TYRNRenderingParams() { Clear(); }

// Deleting the entries ends the life of the pointers that GetSourceProjection and
// GetTargetProjection returned. The areas are only referenced and are not deleted.
void TYRNRenderingParams::Clear() {
  areas.clear();
  rects.clear();
  for (ProjectionEntry* e : projections) delete e;
  projections.clear();
}

TYRNTKVViewLayer* TYRNRenderingParams::GetViewLayer() const {
  auto* renderer = dynamic_cast<TYRNOMXRenderer*>(GetParent());
  return renderer ? dynamic_cast<TYRNTKVViewLayer*>(renderer->GetParent()) : nullptr;
}

int TYRNRenderingParams::IndexOfArea(TYRNObject* area) const {
  // The cast also turns away null and objects of another class, so callers may pass an area they
  // have not checked.
  if (!dynamic_cast<TYRNMapArea*>(area)) return -1;
  for (size_t i = 0; i < areas.size(); ++i)
    if (areas[i] == area) return static_cast<int>(i);
  return -1;
}

// Keeps areas and rects parallel: index i in one belongs to index i in the other. Adding a known
// area again refreshes its rectangle in place, so repeated calls follow a moved area without
// duplicates.
void TYRNRenderingParams::AddArea(TYRNMapArea* area) {
  TYRNTKVViewLayer* view = GetViewLayer();
  if (!area || !view) return;
  double r[4] = {0, 0, 0, 0};
  view->ComputeActiveArea(area, r, nullptr);
  const TYRNDRect rect{r[0], r[1], r[2], r[3]};
  const int at = IndexOfArea(area);
  if (at >= 0) {
    rects[static_cast<size_t>(at)] = rect;
    return;
  }
  areas.push_back(area);
  rects.push_back(rect);
}

void TYRNRenderingParams::AddAllAreas() {
  TYRNTKVViewLayer* view = GetViewLayer();
  TYRNMap* map = view ? view->GetTKVMap() : nullptr;
  if (!map) return;
  for (int i = 0; i < map->GetChildCount(); ++i)
    if (auto* area = dynamic_cast<TYRNMapArea*>(map->GetChild(i))) AddArea(area);
}

// Layers may share an area, which is then stored once, and a layer without an area is ignored by
// AddArea.
void TYRNRenderingParams::AddLayerAreas(int n) {
  auto* renderer = dynamic_cast<TYRNOMXRenderer*>(GetParent());
  if (!renderer) return;
  for (int i = 0; i < n; ++i)
    if (TYRNMapVectorLayer* layer = renderer->GetVectorObject(i)) AddArea(layer->GetArea());
}

int TYRNRenderingParams::CountBorderedAreas() const {
  int n = 0;
  for (TYRNMapArea* area : areas) n += area->IsBorderShown() ? 1 : 0;
  return n;
}

// Hands back the whole rectangle of the area relative to the tile, not cut to it: an area at x
// 100, 300 wide, seen from a tile at x 256 gives x -156 and width 300. Areas with a hidden border
// report 0.
int TYRNRenderingParams::AreaIntersection(int index, const TYRNDRect& rect, TYRNDRect* out) const {
  if (index < 0 || index >= GetAreaCount() || !areas[static_cast<size_t>(index)]->IsBorderShown()) return 0;
  const TYRNDRect& a = rects[static_cast<size_t>(index)];
  if (!TYRNRectsOverlap(a, rect)) return 0;
  const TYRNDRect base = TYRNNormalizeRect(rect);
  if (out) *out = TYRNDRect{a.x - base.x, a.y - base.y, a.width, a.height};
  return 1;
}

int TYRNRenderingParams::AnyAreaOverlaps(const TYRNDRect& rect) const {
  for (const TYRNDRect& a : rects)
    if (TYRNRectsOverlap(a, rect)) return 1;
  return 0;
}

// Unlike AreaIntersection, this cuts to the tile: an area from 100 to 400 and a tile from 256 to
// 512 give x 0 and width 144. It returns 0 only for an area not added; a known area that misses
// the tile returns 1 with an all-zero rectangle.
int TYRNRenderingParams::ClipRectForArea(TYRNMapArea* area, const TYRNDRect& tile, TYRNDRect* out) const {
  const int at = IndexOfArea(area);
  if (at < 0) return 0;
  const TYRNDRect common = TYRNIntersectRects(rects[static_cast<size_t>(at)], tile);
  const TYRNDRect t = TYRNNormalizeRect(tile);
  *out = common.width > 0 ? TYRNDRect{common.x - t.x, common.y - t.y, common.width, common.height} : TYRNDRect{};
  return 1;
}

TYRNRenderingParams::ProjectionEntry* TYRNRenderingParams::FindEntry(const TYRNMapVectorLayer* layer) const {
  for (ProjectionEntry* e : projections)
    if (e->layer == layer) return e;
  return nullptr;
}

// Creates or refreshes the layer's projection entry and works out the tile's box in the layer's
// system. The entry is overwritten for each tile, so drawing has to follow the preparation for the
// same tile. Without a layer, its data or a georeference the corners are left as they came.
void TYRNRenderingParams::PrepareLayer(TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref, const TYRNDRect& tile,
                                       double* corner1, double* corner2) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  if (!gdb || !tileGeoref) return;
  ProjectionEntry* entry = FindEntry(layer);
  if (!entry) {
    entry = new ProjectionEntry{};
    entry->layer = layer;
    projections.push_back(entry);
  }
  // The entry may hold values from an earlier tile, so the source is reset before it is read
  // again.
  InitProjInfo(&entry->source, 0);
  GDBGetProjectionInfo(gdb, &entry->source);
  tileGeoref->GetProjectionRef(&entry->target);
  entry->needsTransform = !ProjCompatible(&entry->source, &entry->target);

  double xs[2] = {tile.x, tile.x + tile.width}, ys[2] = {tile.y, tile.y + tile.height};
  tileGeoref->RasterToGeoref(xs, ys, 2);
  DebugOver(2, "TYRNOMXRenderer::CalculateTileRegion() - Georef coords %g %g %g %g\n", xs[0], ys[0], xs[1], ys[1]);
  // Raster rows run downwards while ground y usually grows upwards, so the two converted corners
  // can come back in swapped order; the query needs a true minimum and maximum.
  double lo[2] = {std::min(xs[0], xs[1]), std::min(ys[0], ys[1])};
  double hi[2] = {std::max(xs[0], xs[1]), std::max(ys[0], ys[1])};
  if (entry->needsTransform) {
    // The region's four corners in the layer's system: its box there holds
    // every shape the tile can show.
    const double cx[4] = {lo[0], hi[0], lo[0], hi[0]}, cy[4] = {lo[1], lo[1], hi[1], hi[1]};
    double nlo[2] = {HUGE_VAL, HUGE_VAL}, nhi[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < 4; ++i) {
      double x = 0, y = 0;
      // Runs from the tile's system to the layer's, the reverse of the direction in DrawShape. A
      // corner that cannot be converted is left out of the box.
      if (!GCTPTransform(&entry->target, cx[i], cy[i], &entry->source, &x, &y)) continue;
      nlo[0] = std::min(nlo[0], x);
      nlo[1] = std::min(nlo[1], y);
      nhi[0] = std::max(nhi[0], x);
      nhi[1] = std::max(nhi[1], y);
    }
    // Fails only when no corner could be converted, and so keeps the infinite starting values from
    // reaching the query.
    if (nlo[0] <= nhi[0] && nlo[1] <= nhi[1]) {
      std::copy(nlo, nlo + 2, lo);
      std::copy(nhi, nhi + 2, hi);
    }
  }
  corner1[0] = lo[0];
  corner1[1] = lo[1];
  corner1[2] = 0;
  corner2[0] = hi[0];
  corner2[1] = hi[1];
  corner2[2] = 0;
}

int TYRNRenderingParams::NeedsTransform(const TYRNMapVectorLayer* layer) const {
  ProjectionEntry* e = FindEntry(layer);
  return e ? e->needsTransform : 0;
}

ProjInfo_t* TYRNRenderingParams::GetSourceProjection(const TYRNMapVectorLayer* layer) {
  ProjectionEntry* e = FindEntry(layer);
  return e ? &e->source : nullptr;
}

ProjInfo_t* TYRNRenderingParams::GetTargetProjection(const TYRNMapVectorLayer* layer) {
  ProjectionEntry* e = FindEntry(layer);
  return e ? &e->target : nullptr;
}

// ---------------------------------------------------------------- clip

TYRNOMXRendClip::TYRNOMXRendClip(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNOMXRendClip", "TYRNObject", nullptr);
}

TYRNOMXRendClip::~TYRNOMXRendClip() = default;

// Flips the rectangle to the device's upward y: in a tile 256 high, y 10 with height 20 becomes
// 226 to 246. An empty rectangle sets no clip and returns 0.
int TYRNOMXRendClip::ClipRect(VDS_t* vds, const TYRNDRect* rect, const TYRNDRect* tile) {
  if (!rect || std::fabs(rect->width) < 1e-9 || std::fabs(rect->height) < 1e-9) return 0;
  const double h = tile ? tile->height : 0;
  OMXRectClip(vds, rect->x, h - (rect->y + rect->height), rect->x + rect->width, h - rect->y);
  return 1;
}

int TYRNOMXRendClip::ClipPolygonRect(VDS_t* vds, const TYRNDRect* rect, const TYRNDRect* tile) {
  const double h = tile ? tile->height : 0;
  const double x0 = rect->x, y0 = h - (rect->y + rect->height), x1 = rect->x + rect->width, y1 = h - rect->y;
  // The first corner is repeated at the end to close the ring, hence five points. The y values are
  // flipped as in ClipRect.
  const GDBVertex ring[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
  return OMXClip(vds, ring, 5, 1);
}

// Takes each contour from the projection of the clip bitmap's layer to the area's, and from there
// through the tile's georeference to device pixels. It returns 0 when a piece of that chain is
// missing, and 1 otherwise, even if contours were left out.
int TYRNOMXRendClip::ClipAreaPolygons(VDS_t* vds, TYRNMapArea* area, TYRNGeoref* tileGeoref, const TYRNDRect* tile) {
  const gpc_polygon* polygon = area ? area->GetClipPolygon() : nullptr;
  TYRNMapLayer* source = area ? area->GetClipBitmapLayer() : nullptr;
  TYRNGeoref* sourceGeoref = source ? source->GetGeorefRef() : nullptr;
  TYRNGeoref* areaGeoref = area ? area->GetGeorefRef() : nullptr;
  if (!polygon || polygon->count <= 0 || !sourceGeoref || !areaGeoref || !tileGeoref) return 0;
  ProjInfo_t from{}, to{};
  sourceGeoref->GetProjectionRef(&from);
  areaGeoref->GetProjectionRef(&to);
  const bool transform = !ProjCompatible(&from, &to);
  for (int c = 0; c < polygon->count; ++c) {
    const gpc_contour& ring = polygon->contours[c];
    if (ring.count <= 0 || !ring.vertices) continue;
    // The contour belongs to the area and is needed again for the next tile, so the conversion
    // works on a copy; the member buffer keeps its memory from ring to ring.
    buffer.assign(ring.vertices, ring.vertices + ring.count);
    bool failed = false;
    for (GDBVertex& v : buffer)
      if (transform && !failed) failed = !GCTPTransform(&from, v.x, v.y, &to, &v.x, &v.y);
    // A ring half carried into the area's system would clip a shape no
    // one drew: it is left out.
    if (failed) continue;
    OMXGroundToTile(tileGeoref, tile, buffer.data(), ring.count);
    const int hole = polygon->holes && polygon->holes[c] > 0 ? 1 : 0;
    // An outer contour is passed with 2 and a hole with 3.
    OMXClip(vds, buffer.data(), ring.count, hole | 2);
  }
  return 1;
}

int TYRNOMXRendClip::ClipBitmapMask(VDS_t* vds, TYRNTileLayer* aoi, const TYRNDRect* tile) {
  if (!vds || !aoi || !tile || vds->pixWidth <= 0 || vds->pixHeight <= 0) return 0;
  Debug("Clipping Bitmap for Vector, building BITMAP MASK\n");
  // A tile that starts before the layer is cut at 0: with x -20 the region begins at layer column
  // 0, and dx below becomes 20, which shifts it to its place on the device.
  const int x0 = std::max(0, static_cast<int>(tile->x)), y0 = std::max(0, static_cast<int>(tile->y));
  const int x1 = std::min(static_cast<int>(aoi->GetXSize()), static_cast<int>(tile->x + tile->width));
  const int y1 = std::min(static_cast<int>(aoi->GetYSize()), static_cast<int>(tile->y + tile->height));
  Debug("--++Performing clipping on requested region (%d, %d),(%d, %d).\n", x0, y0, x1 - x0, y1 - y0);
  const int64_t bits = int64_t{vds->pixWidth} * vds->pixHeight;
  // The extra byte holds the bits left over when the pixel count is not a multiple of 8.
  const int64_t bytes = bits / 8 + 1;
  if (bytes <= 0 || static_cast<uint64_t>(bytes) > std::numeric_limits<size_t>::max()) return 0;
  std::vector<uint8_t> mask(static_cast<size_t>(bytes), 0);
  // The part of the area of interest the device covers keeps its pixels:
  // a device that reaches past the layer (the last tiles of a view) is
  // masked there, not given the layer stretched to its size.
  const int w = x1 - x0, h = y1 - y0;
  if (w > 0 && h > 0) {
    std::vector<uint8_t> piece(static_cast<size_t>(int64_t{w} * h / 8 + 1), 0);
    // Source and destination sizes are equal, so the bits are fetched one to one, without scaling.
    TYRNResampleBitBufferFromTileLayer(piece.data(), w, h, aoi, x0, y0, w, h);
    const int dx = x0 - static_cast<int>(tile->x), dy = y0 - static_cast<int>(tile->y);
    for (int y = 0; y < h && dy + y < vds->pixHeight; ++y)
      for (int x = 0; x < w && dx + x < vds->pixWidth; ++x) {
        // Rows are packed without padding, the highest bit first. On a device 100 pixels wide,
        // column 5 of row 2 is bit 205, which is bit 0x04 of byte 25.
        const int64_t from = int64_t{y} * w + x, to = int64_t{dy + y} * vds->pixWidth + dx + x;
        if (piece[static_cast<size_t>(from >> 3)] & (0x80 >> (from & 7)))
          mask[static_cast<size_t>(to >> 3)] |= static_cast<uint8_t>(0x80 >> (to & 7));
      }
  }
  // When the layer and the tile do not meet, the mask goes out all zero.
  OMXSetClippingMask(vds, mask.data());
  return 1;
}

int TYRNOMXRendClip::ClipToArea(VDS_t* vds, TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref, const TYRNDRect* tile,
                                const TYRNDRect* device) {
  (void)device;
  // Comes before the early return, so a layer without an area also starts from a fresh clip
  // instead of the one set for the layer before it.
  OMXInitClip(vds);
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  auto* renderer = dynamic_cast<TYRNOMXRenderer*>(GetParent());
  if (!area || !renderer) return 1;
  TYRNDRect rect;
  const int haveRect = renderer->GetParams()->ClipRectForArea(area, *tile, &rect);
  // Mode 2 clips by the area of interest raster, and sets no clip if the layer has none. The other
  // modes clip by the area's polygons. Both add the area's rectangle if it was added to the
  // parameters.
  if (area->GetClipMode() != 2) {
    ClipAreaPolygons(vds, area, tileGeoref, tile);
    if (haveRect) ClipPolygonRect(vds, &rect, tile);
  } else if (TYRNTileLayer* aoi = renderer->GetAOILayerFor(layer)) {
    ClipBitmapMask(vds, aoi, tile);
    if (haveRect) ClipRect(vds, &rect, tile);
  }
  return 1;
}

// Asks the view for the active area directly, so it also works for areas that were not added to
// the parameters. It returns 0 only for a layer with a raster area of interest whose rectangle is
// empty within the tile.
int TYRNOMXRendClip::ClipToViewRect(VDS_t* vds, TYRNMapVectorLayer* layer, TYRNGeoref* tileGeoref,
                                    const TYRNDRect* tile) {
  OMXInitClip(vds);
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  auto* renderer = dynamic_cast<TYRNOMXRenderer*>(GetParent());
  TYRNTKVViewLayer* view = renderer ? renderer->GetTKVViewLayer() : nullptr;
  if (!area || !view) return 1;
  double r[4] = {0, 0, 0, 0};
  view->ComputeActiveArea(area, r, nullptr);
  TYRNDRect inter = TYRNIntersectRects(TYRNDRect{r[0], r[1], r[2], r[3]}, *tile);
  // An empty intersection stays all zero; shifting it by the tile's origin would give it a
  // meaningless position.
  if (inter.width > 0) inter.x -= tile->x, inter.y -= tile->y;
  // The raster area of interest as polygons needs the raster-to-vector
  // conversion, which the base library does not offer yet: such an area
  // clips to its rectangle alone.
  if (renderer->GetAOILayerFor(layer)) return ClipRect(vds, &inter, tile);
  ClipAreaPolygons(vds, area, tileGeoref, tile);
  ClipPolygonRect(vds, &inter, tile);
  return 1;
}

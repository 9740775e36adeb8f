// The thematic renderer's ports, style-table caches and tile rendering, the look-up and drawing of a class's
// style parts (solid or symbol pattern), and the thematic byte renders with their factory.
#include "cv/display/thematicrenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artprims.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/devices.h"
#include "base/omxrst/drawing.h"
#include "base/omxrst/llrprims.h"
#include "base/omxrst/rsttable.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/pixeloperators.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/containers.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/layerport.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/mapthematiclayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// Colours classified raster tiles through a style table: a class value becomes a text key, the key
// finds a style, and the style's parts are painted into three byte planes as solid colour or
// repeating pattern. RenderImage locks the class tile and gets the byte render for its pixel type
// from the factory; that render's Walk goes pixel by pixel and calls back into its parent renderer
// for look-up and drawing. Style entries are cached in the byte renders, patterns in the renderer,
// and the current pattern is global to the file. BeginTile must run before GetOpaqueFill and
// DrawStyle, which read the operator it fetches.
constexpr int k8U = 1, k16S = 2, k16U = 3, k32R = 4, kBit = 10;
// The two part primitives that DrawStylePart can colour a pixel with; a part of another primitive
// leaves the pixel uncoloured.
constexpr int kRasterFill = 1600, kRasterPatternFill = 1630;
// The symbol shapes' own fallbacks, as the symbol drawing has them.
constexpr int kSymbolPointPrimitive = 2000, kSymbolLinePrimitive = 1010;
// Port numbers, equal to the row numbers of kPorts because the constructor counts the rows. A row
// inserted in one place alone would shift the ports behind it, and Slot0 would fetch the wrong
// object.
enum { kClassPort = 0, kTablePort = 1, kVDSPort = 2, kThematicPort = 3, kAOIPort = 4, kOperatorPort = 5 };

struct PortDecl {
  const char* name;
  int minimum, maximum;
  const char* layerClass;
};
// The names matter as well as the order: the factory finds PCTImage and AOI by name.
const PortDecl kPorts[] = {
    {"PCTImage", 1, 1, "TYRNTileLayer"},
    {"RSTIndirect", -1, -1, "RST"},
    {"VDS", -1, -1, "VDS"},
    {"ThematicObject", 1, 1, "TYRNMapThematicLayer"},
    {"AOI", 0, 1, "TYRNTileLayer"},
    {"PixelOperator", 0, 1, "TYRNPixelOperator"},
};

// Bits count from the high end of each byte: i = 10 is byte 1 with mask 0x80 >> 2 = 0x20. Symbol
// pattern cells count from the low end, so this cannot test them.
inline bool BitSet(const unsigned char* bits, int64_t i) { return bits[i >> 3] & (0x80u >> (i & 7)); }

// Null stands for a missing port and for an empty one alike, and dynamic_cast passes null through,
// so callers cast the answer without a test of their own.
TYRNObject* Slot0(const TYRNRenderer* renderer, int port) {
  TYRNRenderPort* p = renderer->GetPortInfoRef(port);
  return p && p->GetNumLayers() > 0 ? p->GetLayerRef(0) : nullptr;
}

TYRNObject* PortObject(const TYRNRenderer* renderer, const char* name) {
  TYRNRenderPort* p = renderer->GetPortInfoRef(name);
  return p && p->GetNumLayers() > 0 ? p->GetLayerRef(0) : nullptr;
}

// The pattern last prepared or found: rendering runs on the GUI thread
// only, and the byte renders ask for it pixel by pixel.
struct CurrentPattern {
  // Borrowed from a SymbolPattern in a renderer's list, which owns the memory.
  const unsigned char* bits = nullptr;
  int width = 0, height = 0, symbol = -1;
} gPattern;

// Made by Instance on first use and reset by the factory's destructor, so the next call after a
// destruction makes a new factory.
TYRNByteThematicRendererFactory* gFactory = nullptr;

// The answer of uncached look-ups.
TYRNStyleEntry* SharedEntry() {
  // The next uncached look-up overwrites this one entry, so a caller has to take the style out
  // before looking up another value.
  static TYRNStyleEntry* entry = new TYRNStyleEntry(nullptr, 0);
  return entry;
}

// A part's colour as 0xRRGGBB: the integer colour when the part holds
// one, else its colour record in RGB.
uint32_t PartColor(const ARTPart_t* part) {
  int32_t packed = 0;
  // The mask drops the top byte, leaving three channels that callers shift out.
  if (ARTGetPartParam(part, ART_PARAM_INTCOLOR, &packed) == 0) return static_cast<uint32_t>(packed) & 0xFFFFFFu;
  const OMXColor2_t* color = nullptr;
  // A part with neither kind of colour paints white.
  if (ARTGetPartParam(part, ART_PARAM_COLOR, &color) != 0 || !color) return 0xFFFFFFu;
  OMXColor2_t rgb = *color;
  OMXConvertColor(color, &rgb, OMX_RGB);
  return (uint32_t{rgb.c.byte[0]} << 16) | (uint32_t{rgb.c.byte[1]} << 8) | rgb.c.byte[2];
}

double PartDouble(const ARTPart_t* part, int id, double fallback) {
  double value = fallback;
  // The value counts only when the status is 0, so the fallback holds even if a failed call has
  // written to it.
  return ARTGetPartParam(part, id, &value) == 0 ? value : fallback;
}

// Locks a tile for as long as the holder lives.
struct LockedTile {
  TYRNTile* tile;
  // The tile stays null without a layer or when the layer yields none; holders test it before use.
  LockedTile(TYRNTileLayer* layer, int col, int row) : tile(layer ? layer->GetTileRef(col, row, 1) : nullptr) {}
  ~LockedTile() {
    if (tile) tile->DecLockCount();
  }
  // A copy would give the same lock back twice.
  LockedTile(const LockedTile&) = delete;
  LockedTile& operator=(const LockedTile&) = delete;
};

}  // namespace

// ---------------------------------------------------------------- renderer

TYRNThematicRenderer::TYRNThematicRenderer(TYRNObject* parent, const char* name)
    : TYRNRenderer(parent, name), background(TYRNTileLayer::GetBGValueUndefined()) {
  mcRegisterTYRNClass("TYRNThematicRenderer", "TYRNRenderer", CreateThematicRenderer);
  int index = 0;
  for (const PortDecl& p : kPorts)
    SetPort(new TYRNRenderPort(this, p.name, p.minimum, p.maximum, p.layerClass), index++);
}

TYRNThematicRenderer::~TYRNThematicRenderer() {
  for (SymbolPattern* p = patterns; p;) {
    SymbolPattern* next = p->next;
    // The global may borrow these very bits. It is reset before they are freed, so that no later
    // pixel reads released memory.
    if (gPattern.bits == p->bits) gPattern = CurrentPattern{};
    std::free(p->bits);
    delete p;
    p = next;
  }
  Debug("thematic renderer destroyed\n");
}

TYRNObject* TYRNThematicRenderer::CreateThematicRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNThematicRenderer(parent, name);
}

TYRNTileLayer* TYRNThematicRenderer::GetClassTileLayer() const {
  return dynamic_cast<TYRNTileLayer*>(Slot0(this, kClassPort));
}
RSTAbstract* TYRNThematicRenderer::GetStyleTable() const { return dynamic_cast<RSTAbstract*>(Slot0(this, kTablePort)); }
TYRNMapThematicLayer* TYRNThematicRenderer::GetThematicLayer() const {
  return dynamic_cast<TYRNMapThematicLayer*>(Slot0(this, kThematicPort));
}

void TYRNThematicRenderer::PortUpdated(TYRNRenderPort* port, int index, TYRNObject* oldObject, TYRNObject* newObject) {
  TYRNRenderer::PortUpdated(port, index, oldObject, newObject);
  // The byte renders' answers point into the table: any change of it, or
  // another table, makes them stale.
  if (port == GetPortInfoRef(kTablePort)) {
    ClearCaches();
    if (newObject && newObject->IsA("RSTAbstract"))
      newObject->AddCallback(-1, StyleTableChangedCB, EvImmediate, this, nullptr);
  }
}

void TYRNThematicRenderer::StyleTableChangedCB(XOMEvent* event) {
  if (auto* self = dynamic_cast<TYRNThematicRenderer*>(event->GetTarget())) self->ClearCaches();
}

void TYRNThematicRenderer::SetKeyTable(GDBLayer_t* table) {
  // The key table decides how values become keys, so styles cached under the old keys must go.
  // Setting the same table again keeps the caches warm.
  if (table == keyTable) return;
  keyTable = table;
  ClearCaches();
}

void TYRNThematicRenderer::ClearCaches() {
  // The factory makes the byte renders as children of the renderer, so walking the children
  // reaches their caches.
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* render = dynamic_cast<TYRNThematicByteRender*>(GetChild(i))) render->ClearCache();
}

XOMArray* TYRNThematicRenderer::PrefetchRenderingTiles(XOMRect* tiles) {
  TYRNTileLayer* classes = GetClassTileLayer();
  TYRNObject* parent = classes ? classes->GetParent() : nullptr;
  if (parent && parent->IsA("TYRNRasterWarper")) {
    TYRNRasterLayer* source = static_cast<TYRNRasterWarper*>(parent)->GetSourceData();
    // Classes coming out of a warper are prefetched only when its source exists and is untiled.
    // Otherwise the answer is null, and RenderImage locks the tiles it needs one by one.
    if (!source || source->IsTiled()) return nullptr;
  }
  Debug("Prefetching tiles for the region (%d, %d), (%d, %d).\n", tiles->x, tiles->y, tiles->width, tiles->height);
  auto* regions = new XOMArray;
  TYRNTileRegion* region = nullptr;
  // Without a class layer, or after a cancel, the region stays null; the array is still returned,
  // with that null in slot 0.
  if (classes && !TYRNTaskCheckCancel()) region = classes->GetTileRegion(tiles, 1, "Loading Image", 0.0, 1.0);
  regions->SetAt(0, region);
  return regions;
}

void TYRNThematicRenderer::RenderLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                       const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap) {
  // Taking the same entry as the view layer keeps the choice between printer and screen in one
  // place.
  RenderImageLayer(red, green, blue, pixels, packed, pixmap);
}

// The view layer draws every renderer through this entry: a print job
// takes the printer path, as for the other layer renderers.
void TYRNThematicRenderer::RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue,
                                            const XOMRect* pixels, TYRNTileLayer* packed, PMHPreferPixmap* pixmap) {
  if (IsParentPrinting())
    RenderPrinterImageLayer(red, green, blue, pixels, packed, pixmap);
  else
    TYRNRenderer::RenderImageLayer(red, green, blue, pixels, packed, pixmap);
}

void TYRNThematicRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  RSTAbstract* table = GetStyleTable();
  // Without a table, its style list and its key look-up no class can get a style, so the planes
  // keep what they hold.
  if (!table || !table->GetREPStyleList() || !table->GetLut()) return;
  // The class tile is found by the output tile's own column and row, so the two layers must share
  // one tiling. The lock lasts until this function returns.
  LockedTile in(GetClassTileLayer(), red->GetCol(), red->GetRow());
  if (!in.tile) return;
  auto* render =
      dynamic_cast<TYRNThematicByteRender*>(GetFactory()->CreateByteRenderer(this, in.tile, nullptr, nullptr));
  if (!render) return;
  // The render outlives this call as a child of the renderer. Without this release its AOI tile
  // would remain locked until another tile is rendered or the render is destroyed.
  struct Release {
    TYRNThematicByteRender* r;
    ~Release() { r->ReleaseAOITile(); }
  } release{render};
  render->RenderOutput(red, green, blue, in.tile, nullptr, nullptr, part);
}

TYRNByteRendererFactory* TYRNThematicRenderer::GetFactory() { return TYRNByteThematicRendererFactory::Instance(); }

const char* TYRNThematicRenderer::MakeClassKey(double value, char* buffer, size_t size) {
  TYRNMapThematicLayer* layer = GetThematicLayer();
  if (keyTable && layer) {
    TYRNMapLayerPort* port = layer->FindPort("PCTImage");
    auto* image = port ? dynamic_cast<TYRNRasterLayer*>(port->GetObject()) : nullptr;
    // The value goes to a shape id through the image and from there to a code in the key table. A
    // missing image or code gives an empty key; it does not fall back to the number.
    const char* code = image ? LUTGetRepCode2(keyTable, image->ValueToShapeId(value)) : nullptr;
    return code ? code : "";
  }
  TYRNTileLayer* classes = GetClassTileLayer();
  // Float classes are written with six decimals, so 2.5 gives "2.500000"; the other types are cut
  // to an integer, so 7.0 gives "7". This text is what the style table is searched with.
  if (classes && classes->GetDataType() == k32R)
    snprintf(buffer, size, "%lf", value);
  else
    snprintf(buffer, size, "%d", static_cast<int>(value));
  // The key may live in the caller's buffer, so it is good only as long as that buffer is and must
  // not be freed.
  return buffer;
}

ARTStyle_t* TYRNThematicRenderer::FindStyleForKey(const char* key, RSTAbstract* table) {
  TKVLut_t* lut = table ? table->GetLut() : nullptr;
  TKVLutEntry_t* entry = lut ? LUTGetEntryByKey(lut, key) : nullptr;
  // An entry can exist only if the table did, which is why the table is used here without another
  // test. A gap at either step, key to entry or code to style, ends in null.
  return entry ? ARTGetStyleById(table->GetREPStyleList(), entry->repCode) : nullptr;
}

TYRNStyleEntry* TYRNThematicRenderer::FindStyleEntry(TYRNStyleEntry** cache, double value, RSTAbstract* table) {
  // Negative signed 16-bit classes wrap into the upper half: -1 takes slot 65535 and -32768 takes
  // slot 32768, so 65536 slots suffice. The value must fit the cache handed in, as no bound is
  // tested here.
  int slot = static_cast<int>(value);
  if (slot < 0) slot += 65536;
  // Undrawable classes are cached too and answered as null, which saves asking the layer about
  // them again.
  if (cache[slot]) return cache[slot]->drawable ? cache[slot] : nullptr;
  char buffer[64];
  const char* key = MakeClassKey(value, buffer, sizeof buffer);
  ARTStyle_t* style = FindStyleForKey(key, table);
  if (!style) return nullptr;
  TYRNMapThematicLayer* layer = GetThematicLayer();
  // Without a thematic layer there is nobody to ask, and the class counts as drawable.
  const int drawable = layer ? layer->IsClassValueUsed(table, key) : 1;
  // The cache owns the entry until ClearCache deletes it.
  cache[slot] = new TYRNStyleEntry(style, drawable);
  return drawable ? cache[slot] : nullptr;
}

TYRNStyleEntry* TYRNThematicRenderer::LookUpStyleEntry(double value, RSTAbstract* table) {
  char buffer[64];
  const char* key = MakeClassKey(value, buffer, sizeof buffer);
  ARTStyle_t* style = FindStyleForKey(key, table);
  if (!style) return nullptr;
  TYRNMapThematicLayer* layer = GetThematicLayer();
  // Serves renders without a cache, such as the float one, whose values cannot serve as slot
  // numbers. The steps are those of FindStyleEntry, but nothing is kept for the next pixel.
  TYRNStyleEntry* entry = SharedEntry();
  entry->style = style;
  entry->drawable = layer ? layer->IsClassValueUsed(table, key) : 1;
  return entry->drawable ? entry : nullptr;
}

void TYRNThematicRenderer::DrawStyle(ARTStyle_t* style, RSTAbstract* table, int i, unsigned char* red,
                                     unsigned char* green, unsigned char* blue, TYRNTile* out, double value) {
  // A pixel without a style still goes on, since a pixel operator may have to treat it as
  // background.
  if (!style) {
    DrawStylePart(nullptr, table, i, red, green, blue, out, value);
    return;
  }
  if (style->partCount == 1) {
    DrawStylePart(style->parts[0], table, i, red, green, blue, out, value);
    return;
  }
  if (style->partCount < 1) return;
  // Sorting works on a copy, so the style keeps its own order. Up to eight parts fit on the stack,
  // which spares an allocation for each pixel.
  ARTPart_t* small[8];
  std::vector<ARTPart_t*> large;
  ARTPart_t** order = small;
  if (style->partCount > 8) {
    large.assign(style->parts, style->parts + style->partCount);
    order = large.data();
  } else {
    std::copy(style->parts, style->parts + style->partCount, small);
  }
  // Low priorities draw first and higher ones paint over them. Equal priorities keep their stored
  // order, and a null part counts as 0: priorities 2, 0, 2 draw as second, first, third.
  std::stable_sort(order, order + style->partCount, [](const ARTPart_t* a, const ARTPart_t* b) {
    return (a ? a->priority : 0) < (b ? b->priority : 0);
  });
  for (int p = 0; p < style->partCount; ++p) DrawStylePart(order[p], table, i, red, green, blue, out, value);
}

void TYRNThematicRenderer::DrawStylePart(ARTPart_t* part, RSTAbstract* table, int i, unsigned char* red,
                                         unsigned char* green, unsigned char* blue, TYRNTile* out, double value) {
  uint32_t color = 0xFFFFFFu;
  // Only 1 lets the part colour the pixel. The other codes, 4 for no part, 3 for a gap in the
  // pattern and -1 for another primitive, are all treated alike below.
  int result = 4;
  if (part && part->primitive == kRasterFill) {
    color = PartColor(part);
    const double opacity = PartDouble(part, ART_PARAM_OPACITY, 100.0) * 0.01;
    // The blend mixes with what the planes hold now, including what earlier parts of the same
    // style painted.
    const unsigned char under[3] = {red[i], green[i], blue[i]};
    uint32_t blended = 0;
    for (int c = 0; c < 3; ++c) {
      // At opacity 25, a channel of 200 over 100 gives 0.25 * 200 + 0.75 * 100 = 125. The cast
      // drops fractions, and the clamp catches opacities outside 0 to 100.
      const double mixed = opacity * ((color >> (16 - 8 * c)) & 0xFF) + (1.0 - opacity) * under[c];
      const int byte = std::clamp(static_cast<int>(mixed), 0, 255);
      blended |= static_cast<uint32_t>(byte) << (16 - 8 * c);
    }
    color = blended;
    result = 1;
  } else if (part && part->primitive == kRasterPatternFill) {
    PrepareSym(part, table);
    color = PartColor(part);
    result = 1;
    // Without a usable cell the result stays 1 and the part fills solid.
    if (gPattern.width >= 1 && gPattern.height >= 1 && gPattern.bits) {
      const int w = out->GetXSize(), h = out->GetYSize();
      // The cell is anchored to the layer's origin, not the tile's, so the pattern runs on across
      // tile edges. With tiles 64 wide and a cell 10 wide, column 1 starts at cell column 64 % 10
      // = 4. The products are taken in 64 bits so that large layers do not overflow.
      const int64_t column = (int64_t{out->GetCol()} * w + i % w) % gPattern.width;
      const int64_t row = (int64_t{out->GetRow()} * h + i / w) % gPattern.height;
      const int64_t bit = row * gPattern.width + column;
      // Cell bits count from the low end: bit 10 is byte 1 with mask 4. A clear bit is a gap where
      // the pixel keeps its colour.
      if (!(gPattern.bits[bit >> 3] & (1u << (bit & 7)))) result = 3;
    }
  } else if (part) {
    result = -1;
  }
  const unsigned char r = static_cast<unsigned char>(color >> 16), g = static_cast<unsigned char>(color >> 8),
                      b = static_cast<unsigned char>(color);
  TYRNPixelOperator* op = pixelOperator;
  if (!op) {
    if (result == 1) red[i] = r, green[i] = g, blue[i] = b;
    return;
  }
  // With an operator, the blend of old and new colour is its business. An uncoloured pixel reaches
  // it only when the class value equals the background to within 1e-9.
  if (result == 1) {
    op->DrawPixel(red, green, blue, i, red[i], green[i], blue[i], r, g, b, value, value, value);
  } else if (std::fabs(value - background) < 1e-9) {
    // No part coloured the pixel: the operator sees the pixel as it is.
    op->DrawPixel(red, green, blue, i, red[i], green[i], blue[i], red[i], green[i], blue[i], value, value, value);
  }
}

// Fetched once for a tile, not for each pixel; an operator put into the port later takes effect
// with the next tile.
void TYRNThematicRenderer::BeginTile() { pixelOperator = dynamic_cast<TYRNPixelOperator*>(Slot0(this, kOperatorPort)); }

int TYRNThematicRenderer::GetOpaqueFill(const ARTStyle_t* style, uint32_t* rgb) const {
  // The shortcut holds only where nothing but the style decides the pixel: no operator, a single
  // solid part and no transparency. Walk may then store the colour without calling DrawStyle. The
  // colour is set only when the answer is 1.
  if (pixelOperator || !style || style->partCount != 1 || !style->parts[0]) return 0;
  const ARTPart_t* part = style->parts[0];
  if (part->primitive != kRasterFill || PartDouble(part, ART_PARAM_OPACITY, 100.0) < 100.0) return 0;
  *rgb = PartColor(part);
  return 1;
}

void TYRNThematicRenderer::PrepareSym(ARTPart_t* part, RSTAbstract* table) {
  ARTStyleList_t* list = table ? table->GetREPStyleList() : nullptr;
  const ARTSymbolStruct_t* symbol = nullptr;
  if (!list || ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol) != 0 || !symbol || symbol->id < 0) return;
  int setIndex = 0;
  // A symbol that names no file, or one the list does not know, is taken from set 0.
  if (symbol->fileName && *symbol->fileName) {
    const int found = ARTGetSymbolFileIndex(list, symbol->fileName);
    if (found >= 0) setIndex = found;
  }
  if (ARTGetNumberOfSymbolFiles(list) < 1) return;
  double params[5] = {PartDouble(part, ART_PARAM_SCALE, 1.0), PartDouble(part, ART_PARAM_XSPACING, 0.0),
                      PartDouble(part, ART_PARAM_YSPACING, 0.0), PartDouble(part, ART_PARAM_XOFFSET, 0.5),
                      PartDouble(part, ART_PARAM_YOFFSET, 0.5)};
  // For this unit type all five values, the default offsets included, are divided by units factor
  // times map scale: with factor 1 and scale 50, a spacing of 100 becomes 2. A zero factor leaves
  // them as they are.
  if (table->GetRstUnit().type == 2) {
    TYRNMapThematicLayer* layer = GetThematicLayer();
    TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
    const double factor = area ? area->GetUnitsFactor() * area->GetScale() : 1.0;
    if (factor != 0.0)
      for (double& p : params) p /= factor;
  }
  // The search runs after the division and compares exactly, so for that unit type another map
  // scale gives another pattern. Earlier patterns stay in the list until the renderer is
  // destroyed.
  for (SymbolPattern* p = patterns; p; p = p->next) {
    if (p->symbol == symbol->id && p->setIndex == setIndex && p->scale == params[0] && p->xSpacing == params[1] &&
        p->ySpacing == params[2] && p->xOffset == params[3] && p->yOffset == params[4]) {
      gPattern = {p->bits, p->width, p->height, p->symbol};
      return;
    }
  }
  auto* made = new SymbolPattern;
  made->symbol = symbol->id;
  made->setIndex = setIndex;
  made->scale = params[0], made->xSpacing = params[1], made->ySpacing = params[2];
  made->xOffset = params[3], made->yOffset = params[4];
  // The rasteriser reads symbol, set, scale, spacing and offsets from the pattern, so they are
  // filled in first. When it answers 0 it has not given the pattern any bits, and deleting the
  // struct is enough.
  if (!TYRNRasteriseSymbolPattern(list, made, GetRepToPixelScale())) {
    delete made;
    return;
  }
  Debug("PrepareSym(%d,%f,%f,%f)\n", symbol->id, params[0], params[1], params[2]);
  // The list takes ownership here, while the global below merely borrows the bits.
  made->next = patterns;
  patterns = made;
  gPattern = {made->bits, made->width, made->height, made->symbol};
}

double TYRNThematicRenderer::GetRepToPixelScale() {
  TYRNMapThematicLayer* layer = GetThematicLayer();
  TYRNMapArea* area = layer ? layer->GetArea() : nullptr;
  if (!area) return 1.0;
  auto* view = dynamic_cast<TYRNViewLayer*>(GetParent());
  const double v = view && view->GetRedLayer() ? view->GetXSize() : 1.0;
  auto* map = view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
  const double paper = map ? map->GetPaperWidth() : 215.9;
  TYRNGeoref* georef = layer->GetGeorefRef();
  // The layer needs no test of its own: the area was found through it and is not null here.
  if (!georef || paper <= 0) return 1.0;
  const double w = georef->GetXSize(), h = georef->GetYSize();
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  if (!georef->RasterToGeoref(0.0, 0.0, &x0, &y0) || !georef->RasterToGeoref(w, h, &x1, &y1)) return 1.0;
  // Width on the ground comes from two opposite raster corners, x only. The absolute value allows
  // for x falling from left to right.
  const double ground = std::fabs(x1 - x0);
  const double paperWidth = ground / area->GetScale() * area->GetUnitsFactor() * 0.03937007874015748;
  // The tests are negated comparisons, so a NaN from the divisions above fails them as well and
  // ends in 1.0.
  if (!(ground > 0) || !(paperWidth > 0) || !(area->GetScale() > 0)) return 1.0;
  const double scale = (v / paper) * (w / paperWidth) / paper * area->GetScaleFactor();
  // Together with the early returns this ensures that the caller gets a finite scale above zero.
  return std::isfinite(scale) && scale > 0 ? scale : 1.0;
}

int TYRNRasteriseSymbolPattern(ARTStyleList_t* list, SymbolPattern* pattern, double rep2pix) {
  int count = 0;
  const int32_t* shapes = list ? ARTGetSymbolUsingIndex(list, pattern->symbol, &count, pattern->setIndex) : nullptr;
  ARTSymbolDataSet_t* set = list ? ARTGetSymbolDataSet(list, pattern->setIndex) : nullptr;
  if (!shapes || count < 1 || !set || !set->layer) return 0;
  GDBLayer_t* symbols = set->layer;
  // The box starts inside out, so the first shape with vertices sets all four sides. If there is
  // none, the left side stays beyond the right and the drawing below is skipped.
  double box[4] = {1e300, 1e300, -1e300, -1e300};
  for (int n = 0; n < count; ++n) {
    const GDBShape* shape = GDBGetShapeRef(symbols, shapes[n]);
    if (!shape || !shape->pasVertices || shape->nVertices < 1) continue;
    GDBVertex low, high;
    GDBFindExtents(shape->pasVertices, shape->nVertices, &low, &high);
    box[0] = std::min(box[0], low.x), box[1] = std::min(box[1], low.y);
    box[2] = std::max(box[2], high.x), box[3] = std::max(box[3], high.y);
  }
  RegisterOMXDevice();
  OMXOwnedDevice device;
  VDS_t* vds = device.vds;
  unsigned char* bits = nullptr;
  int width = 1, height = 1;
  if (box[0] <= box[2] && OMXOpenDevice(vds, "Memory", 1, 1, 1)) {
    vds->scaling = 1;
    OMXSetRep2PixScale(vds, rep2pix);
    const double offset[2] = {pattern->xOffset, pattern->yOffset};
    const double spacing[2] = {pattern->xSpacing, pattern->ySpacing};
    if (OMXSetPattern(vds, pattern->symbol, pattern->scale, box, offset, spacing, 0.0, 0.0) == 0) {
      // Each shape draws as its own symbol style says, in white: only
      // which pixels it touches goes into the cell.
      ARTStyleList_t* styles = ARTGetGlobalSymbolART();
      const uint32_t white = 0xFFFFFFu;
      ARTDrawContext_t context{};
      context.vds = vds;
      context.list = styles;
      context.packedColor = &white;
      context.groundDivisor = 1.0;
      for (int n = 0; n < count; ++n) {
        GDBShape* shape = GDBGetShapeRef(symbols, shapes[n]);
        if (!shape) continue;
        // Symbols without a code field are drawn with style code 0.
        const int code =
            symbols->nREPCodeField >= 0 ? static_cast<int>(GDBGetValue(symbols, shapes[n], symbols->nREPCodeField)) : 0;
        const ARTStyle_t* style = ARTGetStyleById(styles, code);
        // Only the first part of a symbol style is drawn. Where there is none, a single vertex is
        // drawn as a point and anything longer as a line, with null parameters.
        const ARTPart_t* part = style && style->partCount > 0 ? style->parts[0] : nullptr;
        const int primitive = part                    ? part->primitive
                              : shape->nVertices == 1 ? kSymbolPointPrimitive
                                                      : kSymbolLinePrimitive;
        // A primitive without a registered function is passed over, and the other shapes are still
        // drawn.
        if (ARTPrimFunc_t draw = ARTGetPrimFunc(primitive))
          draw(&context, symbols, shapes[n], shape, part ? part->values : nullptr);
      }
      OMXEndPattern(vds);
      if (vds->pattern && vds->pattern->cell) {
        // The cell's size is known only now, after the pattern has been closed, so width and
        // height are read back from it.
        width = vds->pattern->cellState[LLR_CELL_WIDTH];
        height = vds->pattern->cellState[LLR_CELL_HEIGHT];
        // One byte more than the whole bytes leaves room for a partial last one: 10 by 5 is 50
        // bits and gives 7 bytes, 16 by 4 gives 9. The copy takes the smaller of this and what the
        // cell holds, 8 bytes in the second case, and calloc leaves the rest zero.
        const int64_t size = int64_t{width} * height / 8 + 1;
        const int64_t held = width == 1 && height == 1 ? 1 : (int64_t{width} * height + 7) / 8;
        // The bits are copied because the pattern has to outlive the device, and they come from
        // calloc because the renderer releases them with free.
        bits = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(size), 1));
        std::memcpy(bits, vds->pattern->cell, static_cast<size_t>(std::min(size, held)));
      }
    }
  }
  // When no cell came out of the drawing, a single set pixel stands in, so the part fills solid
  // and the answer is still 1.
  if (!bits || width < 1 || height < 1) {
    std::free(bits);
    width = height = 1;
    bits = static_cast<unsigned char*>(std::calloc(1, 2));
    bits[0] = 255;
  }
  // Bits from an earlier run are released first, so a pattern can be rasterised again.
  std::free(pattern->bits);
  pattern->bits = bits;
  pattern->width = width;
  pattern->height = height;
  return 1;
}

// ---------------------------------------------------------------- factory

TYRNByteThematicRendererFactory::TYRNByteThematicRendererFactory(TYRNObject* parent, const char* name)
    : TYRNByteRendererFactory(parent, name) {
  mcRegisterTYRNClass("TYRNByteThematicRendererFactory", "TYRNByteRendererFactory", nullptr);
}

TYRNByteThematicRendererFactory::~TYRNByteThematicRendererFactory() {
  if (gFactory == this) gFactory = nullptr;
}

TYRNByteThematicRendererFactory* TYRNByteThematicRendererFactory::Instance() {
  if (!gFactory) gFactory = new TYRNByteThematicRendererFactory(nullptr, "PCTRenderFactory");
  return gFactory;
}

TYRNByteRender* TYRNByteThematicRendererFactory::CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile*,
                                                                    TYRNTile*) {
  if (!renderer || !in) return nullptr;
  // The order follows kind below and the switch further down; the three must change together.
  static const char* const kNames[] = {"THEMATIC_8U", "THEMATIC_16U", "THEMATIC_16S", "THEMATIC_BIT", "THEMATIC_32R"};
  auto* classes = dynamic_cast<TYRNTileLayer*>(PortObject(renderer, "PCTImage"));
  // The layer's pixel type decides, and the tile's own only when the port is empty. Walk later
  // draws nothing if the tile's type differs from the render's.
  const int type = classes ? classes->GetDataType() : in->GetDataType();
  const int kind = type == k8U ? 0 : type == k16U ? 1 : type == k16S ? 2 : type == kBit ? 3 : type == k32R ? 4 : -1;
  if (kind < 0) return nullptr;
  TYRNTile* aoiTile = nullptr;
  unsigned char* aoi = nullptr;
  int aoiType = -1;
  if (auto* aoiLayer = dynamic_cast<TYRNTileLayer*>(PortObject(renderer, "AOI"))) {
    // This lock passes to the render through HoldAOITile. A return added between the two would
    // leave the tile locked.
    aoiTile = aoiLayer->GetTileRef(in->GetCol(), in->GetRow(), 1);
    if (aoiTile) aoi = aoiTile->GetDataRef(), aoiType = aoiLayer->GetDataType();
  }
  TYRNMask* mask = in->GetMaskRef();
  // A mask with all bits set is handed on as null, which spares Walk a test for each pixel.
  unsigned char* bits = !mask || mask->IsAllSet() ? nullptr : mask->GetBitmapRef();
  // The render is found again by name, so its style cache carries over from tile to tile.
  auto* render = dynamic_cast<TYRNThematicByteRender*>(renderer->GetNamedChild(kNames[kind]));
  if (!render) {
    switch (kind) {
      case 0:
        render = new TYRNThematic_8U(renderer, kNames[kind]);
        break;
      case 1:
        render = new TYRNThematic_16U(renderer, kNames[kind]);
        break;
      case 2:
        render = new TYRNThematic_16S(renderer, kNames[kind]);
        break;
      case 3:
        render = new TYRNThematic_BIT(renderer, kNames[kind]);
        break;
      default:
        render = new TYRNThematic_32R(renderer, kNames[kind]);
        break;
    }
  }
  // A reused render may still hold an earlier AOI tile, whose lock has to be given back before the
  // new tile takes its place.
  render->ReleaseAOITile();
  render->SetInputs(bits, aoi, aoiType);
  render->HoldAOITile(aoiTile);
  return render;
}

// ---------------------------------------------------------------- byte renders

bool TYRNSharedPixelArea(TYRNTile* const* outs, TYRNTile* in, int type, const XOMRect* rect, TYRNRenderArea* a) {
  if (!rect || rect->width < 1 || rect->height < 1 || !in || in->GetDataType() != type) return false;
  const int w = in->GetXSize(), h = in->GetYSize();
  // Equal sizes let one pixel index serve the input and all three planes.
  for (int c = 0; c < 3; ++c)
    if (!outs[c] || outs[c]->GetDataType() != 1 || outs[c]->GetXSize() != w || outs[c]->GetYSize() != h) return false;
  a->x0 = std::max(rect->x, 0);
  a->y0 = std::max(rect->y, 0);
  // The sums are taken in 64 bits so that a far edge cannot overflow. On a tile 64 wide, x = 10
  // with width 100 gives the range 10 to 64, end excluded.
  a->x1 = static_cast<int>(std::min<int64_t>(int64_t{rect->x} + rect->width, w));
  a->y1 = static_cast<int>(std::min<int64_t>(int64_t{rect->y} + rect->height, h));
  a->outStride = static_cast<size_t>(w);
  // A rectangle wholly outside the tile leaves an empty range and is refused.
  return a->x0 < a->x1 && a->y0 < a->y1;
}

TYRNThematicByteRender::TYRNThematicByteRender(TYRNObject* parent, const char* name, int size)
    : TYRNByteRender(parent, name), cacheSize(size) {
  mcRegisterTYRNClass("TYRNThematicByteRender", "TYRNByteRender", nullptr);
  // Zeroed slots mean "not looked up yet". Size 0 leaves the cache null, which sends Walk to the
  // uncached look-up.
  if (size > 0) cache = static_cast<TYRNStyleEntry**>(std::calloc(static_cast<size_t>(size), sizeof *cache));
}

TYRNThematicByteRender::~TYRNThematicByteRender() {
  ReleaseAOITile();
  // The entries go before the array that points to them.
  ClearCache();
  std::free(cache);
}

void TYRNThematicByteRender::SetInputs(unsigned char* maskBits, unsigned char* aoi, int type) {
  // Both pointers are borrowed: the mask's bits from the class tile, the AOI bytes from the tile
  // held through HoldAOITile.
  mask = maskBits;
  aoiData = aoi;
  aoiType = aoi ? type : -1;
}

void TYRNThematicByteRender::ReleaseAOITile() {
  if (aoiTile) aoiTile->DecLockCount();
  // Nulling makes a repeated release harmless; the factory, RenderImage and the destructor all
  // call this.
  aoiTile = nullptr;
}

void TYRNThematicByteRender::ClearCache() {
  for (int i = 0; i < cacheSize; ++i) {
    delete cache[i];
    cache[i] = nullptr;
  }
}

// Clips the rectangle and takes each pixel through mask, style look-up and AOI before colouring
// it. The reader passed in turns a pixel index into the class value, which is all that differs
// between pixel types here.
template <class Read>
void TYRNThematicByteRender::Walk(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in,
                                  const XOMRect* rect, int type, Read read) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  auto* renderer = dynamic_cast<TYRNThematicRenderer*>(GetParent());
  if (!renderer || !TYRNSharedPixelArea(outs, in, type, rect, &a)) return;
  RSTAbstract* table = renderer->GetStyleTable();
  unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
  const unsigned char* data = in->GetDataRef();
  renderer->BeginTile();
  // Neighbouring pixels mostly share a class: the last style's fast answer
  // is kept.
  const ARTStyle_t* last = nullptr;
  int lastOpaque = 0;
  uint32_t lastRGB = 0;
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) {
      const int i = static_cast<int>(y * a.outStride + x);
      // A masked pixel is skipped before any look-up, so not even the pixel operator sees it.
      if (mask && !BitSet(mask, i)) continue;
      const double value = read(data, i);
      TYRNStyleEntry* entry =
          cache ? renderer->FindStyleEntry(cache, value, table) : renderer->LookUpStyleEntry(value, table);
      ARTStyle_t* style = entry ? entry->style : nullptr;
      // The AOI holds back only pixels that have a style. One without a style goes on to
      // DrawStyle, where an operator may treat it as background. A bit AOI is tested bit by bit,
      // others by any non-zero byte.
      if (style && aoiData && !(aoiType == kBit ? BitSet(aoiData, i) : aoiData[i] != 0)) continue;
      // Styles are compared, not entries, because uncached look-ups answer the same shared entry
      // for different values.
      if (style && style != last) {
        last = style;
        lastOpaque = renderer->GetOpaqueFill(style, &lastRGB);
      }
      // The kept answer belongs to the last style seen, so a pixel without one must not use it.
      if (style && lastOpaque) {
        out[0][i] = static_cast<unsigned char>(lastRGB >> 16);
        out[1][i] = static_cast<unsigned char>(lastRGB >> 8);
        out[2][i] = static_cast<unsigned char>(lastRGB);
        continue;
      }
      // The red tile speaks for all three planes: the pattern needs just its position and size,
      // and these were found equal in size.
      renderer->DrawStyle(style, table, i, out[0], out[1], out[2], outRed, value);
    }
  }
}

// The generated classes differ in cache size, pixel type and the expression that reads pixel i
// from the bytes d; those two names are part of the macro's contract.
#define TYRN_THEMATIC_RENDER_DEFINE(cls, size, type, expr)                                                            \
  cls::cls(TYRNObject* parent, const char* name) : TYRNThematicByteRender(parent, name, size) {                       \
    mcRegisterTYRNClass(#cls, "TYRNThematicByteRender", nullptr);                                                     \
  }                                                                                                                   \
  void cls::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*, TYRNTile*, \
                         const XOMRect* rect) {                                                                       \
    Walk(outRed, outGreen, outBlue, in, rect, type, [](const unsigned char* d, int i) -> double { return (expr); });  \
  }

// The cache sizes cover the range of each integer type: 256, 65536 for both 16-bit types, and 2
// for bits. Floats get 0 and therefore no cache.
TYRN_THEMATIC_RENDER_DEFINE(TYRNThematic_8U, 256, k8U, d[i])
TYRN_THEMATIC_RENDER_DEFINE(TYRNThematic_16U, 65536, k16U, reinterpret_cast<const uint16_t*>(d)[i])
TYRN_THEMATIC_RENDER_DEFINE(TYRNThematic_16S, 65536, k16S, reinterpret_cast<const int16_t*>(d)[i])
TYRN_THEMATIC_RENDER_DEFINE(TYRNThematic_BIT, 2, kBit, BitSet(d, i) ? 1.0 : 0.0)
TYRN_THEMATIC_RENDER_DEFINE(TYRNThematic_32R, 0, k32R, reinterpret_cast<const float*>(d)[i])

#undef TYRN_THEMATIC_RENDER_DEFINE

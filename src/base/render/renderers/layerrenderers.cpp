// The layer renderers: their ports, input prefetch and tile locking, and the RGB, pseudo-colour and bitmap renderers
// drawing through their byte-render factories, with the printer path when the view layer prints.

#include "base/render/renderers/layerrenderers.h"

#include "base/low/debug.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnlut.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntask.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/pctbyterenders.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/rgbbyterenders.h"
#include "base/render/renderers/tyrnwarper.h"

namespace {

// One row of a port table. The constructors number the ports by row position, and the accessors
// use those numbers as literals, so moving or inserting a row means changing every accessor behind
// it.
struct PortDecl {
  const char* name;
  int minimum, maximum;
  const char* layerClass;
};

// Port numbers follow the rows: images 0 to 2, lookup tables 3 to 5, AOI 6, VDS 7, PixelOperator
// 8. The setters and getters of TYRNRGBRenderer rely on exactly this order.
const PortDecl kRGBPorts[] = {
    {"RedImage", 1, 1, "TYRNTileLayer"},
    {"GreenImage", 1, 1, "TYRNTileLayer"},
    {"BlueImage", 1, 1, "TYRNTileLayer"},
    {"RedLUT", 0, 1, "TYRNLUT"},
    {"GreenLUT", 0, 1, "TYRNLUT"},
    {"BlueLUT", 0, 1, "TYRNLUT"},
    {"AOI", 0, 1, "TYRNTileLayer"},
    {"VDS", -1, -1, "VDS"},
    {"PixelOperator", 0, 1, "TYRNPixelOperator"},
};
// The image must stay at port 0, where RenderSingle and the prefetch look for it, and VDS at port
// 3, which the shared GetVDSRef reads.
const PortDecl kPCTPorts[] = {
    {"PCTImage", 1, 1, "TYRNTileLayer"},
    {"PCT", 0, 1, "TYRNPCT"},
    {"AOI", 0, 1, "TYRNTileLayer"},
    {"VDS", -1, -1, "VDS"},
    {"PixelOperator", 0, 1, "TYRNPixelOperator"},
};
// Keeps the same positions as the pseudo-colour table, because both classes get their RenderImage
// and GetVDSRef from one macro: image at 0, VDS at 3.
const PortDecl kBitmapPorts[] = {
    {"BitmapImage", 1, 1, "TYRNTileLayer"},
    {"BitmapColor", 0, 1, "TYRNColor"},
    {"AOI", 0, 1, "TYRNTileLayer"},
    {"VDS", -1, -1, "VDS"},
    {"PixelOperator", 0, 1, "TYRNPixelOperator"},
};

TYRNRenderPort* NewPort(TYRNRenderer* renderer, const PortDecl& port) {
  return new TYRNRenderPort(renderer, port.name, port.minimum, port.maximum, port.layerClass);
}

// Null stands for a missing port as well as an empty one. The object comes back as the base type;
// callers cast it without a check, trusting the layer class declared for that port.
TYRNObject* Slot0(const TYRNRenderer* renderer, int port) {
  TYRNRenderPort* p = renderer->GetPortInfoRef(port);
  return p && p->GetNumLayers() > 0 ? p->GetLayerRef(0) : nullptr;
}

VDS_t* VDSOf(const TYRNRenderer* renderer, int port) {
  TYRNRenderPort* p = renderer->GetPortInfoRef(port);
  return p ? p->GetVDSRef() : nullptr;
}

// The warper a tile layer is the output of, when there is one.
TYRNRasterWarper* WarperOf(TYRNTileLayer* layer) {
  // The parent's class is tested with IsA before the static_cast, so a layer owned by anything
  // else gives null, as does a null layer.
  TYRNObject* parent = layer ? layer->GetParent() : nullptr;
  return parent && parent->IsA("TYRNRasterWarper") ? static_cast<TYRNRasterWarper*>(parent) : nullptr;
}

// A warper over a tiled source reads its source tile by tile as it
// resamples; prefetching the whole range would only load what it reads
// anyway.
bool WarperSkipsPrefetch(TYRNTileLayer* layer) {
  TYRNRasterWarper* warper = WarperOf(layer);
  if (!warper) return false;
  TYRNRasterLayer* source = warper->GetSourceData();
  // A warper without a source skips the prefetch too. That leaves two cases that do prefetch: a
  // layer that is no warper's output, and a warper whose source is not tiled.
  return !source || source->IsTiled();
}

// One input and its share of the loading range. The shares of a renderer's inputs follow each
// other from 0.0 to 1.0, as in 0.0 to 0.33, 0.33 to 0.66 and 0.66 to 1.0 for three bands.
struct PrefetchInput {
  TYRNTileLayer* layer;
  double start, end;
};

// N comes from the length of the caller's array, so the result has one entry per input. The
// rectangle is read at once for the trace and must not be null.
template <size_t N>
XOMArray* Prefetch(const TYRNObject* renderer, XOMRect* tiles, const PrefetchInput (&inputs)[N]) {
  renderer->Debug("Prefetching tiles for the region (%d, %d), (%d, %d).\n", tiles->x, tiles->y, tiles->width,
                  tiles->height);
  auto* regions = new XOMArray;
  for (size_t i = 0; i < N; ++i) {
    TYRNTileRegion* region = nullptr;
    // Cancellation is tested again before each input. If the user cancels while the second of
    // three bands loads, the third is not requested and its region stays null.
    if (!TYRNTaskCheckCancel() && inputs[i].layer)
      region = inputs[i].layer->GetTileRegion(tiles, 1, "Loading Image", inputs[i].start, inputs[i].end);
    // Null regions are stored as well, which keeps entry i of the array matched to input i.
    regions->SetAt(static_cast<int>(i), region);
  }
  return regions;
}

// Fetches and locks one input tile; the lock goes when the holder does,
// however the render ends.
struct LockedInput {
  TYRNTile* tile = nullptr;
  // A null layer gives a null tile, so callers must test the tile before using it; the destructor
  // makes the same test before it unlocks.
  LockedInput(TYRNTileLayer* layer, int col, int row) : tile(layer ? layer->GetTileRef(col, row, 1) : nullptr) {}
  ~LockedInput() {
    if (tile) tile->DecLockCount();
  }
  // A copy would lower the lock count a second time for a single fetch.
  LockedInput(const LockedInput&) = delete;
  LockedInput& operator=(const LockedInput&) = delete;
};

// Destroys a byte render at once however its output ends.
struct RenderHolder {
  TYRNByteRender* render;
  explicit RenderHolder(TYRNByteRender* r) : render(r) {}
  ~RenderHolder() {
    if (render) render->DestroyNow();
  }
  // A copy would call DestroyNow twice on the same byte render.
  RenderHolder(const RenderHolder&) = delete;
  RenderHolder& operator=(const RenderHolder&) = delete;
};

// The single-input path of the pseudo-colour and bitmap renderers.
void RenderSingle(TYRNRenderer* renderer, TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  // The input tile is taken at the column and row of the red output tile, so red must not be null
  // and both layers must share one tile grid. The lock is declared before the render holder:
  // destruction runs in reverse, and the byte render is gone before its input tile is unlocked.
  LockedInput in(static_cast<TYRNTileLayer*>(Slot0(renderer, 0)), red->GetCol(), red->GetRow());
  TYRNByteRendererFactory* factory = renderer->GetFactory();
  if (!factory || !in.tile) return;
  RenderHolder holder(factory->CreateByteRenderer(renderer, in.tile, nullptr, nullptr));
  // The factory returns the base type, and the concrete class decides which RenderOutput is
  // called. A null render, or one of another class, fails both casts and leaves the output tiles
  // as they were.
  if (auto* pct = dynamic_cast<TYRNPCTByteRender*>(holder.render))
    pct->RenderOutput(red, green, blue, in.tile, nullptr, nullptr, part);
  else if (auto* bit = dynamic_cast<TYRNBitByteRender*>(holder.render))
    bit->RenderOutput(red, green, blue, in.tile, nullptr, nullptr, part);
}

}  // namespace

// The printer path when the view layer prints, the screen path otherwise.
#define TYRN_PRINT_SWITCH(cls)                                                                                     \
  void cls::RenderImageLayer(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, const XOMRect* pixels, \
                             TYRNTileLayer* packed, PMHPreferPixmap* pixmap) {                                     \
    if (IsParentPrinting())                                                                                        \
      RenderPrinterImageLayer(red, green, blue, pixels, packed, pixmap);                                           \
    else                                                                                                           \
      TYRNRenderer::RenderImageLayer(red, green, blue, pixels, packed, pixmap);                                    \
  }

// ---- RGB ----

TYRNRGBRenderer::TYRNRGBRenderer(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {
  mcRegisterTYRNClass("TYRNRGBRenderer", "TYRNRenderer", CreateTYRNRGBRenderer);
  int index = 0;
  // The index advances with the table row, which is what makes the row position the port number.
  for (const PortDecl& port : kRGBPorts) SetPort(NewPort(this, port), index++);
}

TYRNRGBRenderer::~TYRNRGBRenderer() { Debug("RGBRenderer destroyed.\n"); }

// Defines RenderImageLayer, which asks IsParentPrinting on every call, so one renderer can serve
// both screen and printer.
TYRN_PRINT_SWITCH(TYRNRGBRenderer)

XOMArray* TYRNRGBRenderer::PrefetchRenderingTiles(XOMRect* tiles) {
  // The red input decides for all three bands: when it comes from a warper that skips the
  // prefetch, green and blue are not prefetched either, and null is returned instead of an array.
  if (WarperSkipsPrefetch(GetRedDataRef())) return nullptr;
  const PrefetchInput inputs[] = {
      {GetRedDataRef(), 0.0, 0.33}, {GetGreenDataRef(), 0.33, 0.66}, {GetBlueDataRef(), 0.66, 1.0}};
  return Prefetch(this, tiles, inputs);
}

void TYRNRGBRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  const int col = red->GetCol(), row = red->GetRow();
  // All three bands are read at the red output tile's position. Each holder releases its own lock,
  // so the early returns below need no cleanup.
  LockedInput r(GetRedDataRef(), col, row), g(GetGreenDataRef(), col, row), b(GetBlueDataRef(), col, row);
  if (!r.tile || !g.tile || !b.tile) return;
  // The tile is skipped only when all three masks are clear. If red is clear but green or blue
  // still has pixels, it is rendered.
  if (r.tile->GetMaskRef()->IsAllClear() && g.tile->GetMaskRef()->IsAllClear() && b.tile->GetMaskRef()->IsAllClear()) {
    DebugOver(1, "Tile mask is all clear.\n");
    return;
  }
  TYRNByteRendererFactory* factory = GetFactory();
  if (!factory) return;
  // Declared after the three locks, so the byte render is destroyed while its input tiles are
  // still locked.
  RenderHolder holder(factory->CreateByteRenderer(this, r.tile, g.tile, b.tile));
  if (auto* render = dynamic_cast<TYRNRGBByteRender*>(holder.render))
    render->RenderOutput(red, green, blue, r.tile, g.tile, b.tile, part);
}

int TYRNRGBRenderer::DoI_CoverYOU(int, int, const XOMRect*) { return 0; }

// Lets the red band's warper take on the green and blue bands as well, when all three are warped
// from equal source georefs to equal output georefs. Each failed condition returns before any
// warper is changed, leaving the bands to be warped separately.
void TYRNRGBRenderer::OptimizeInputs() {
  TYRNTileLayer* data[3] = {GetRedDataRef(), GetGreenDataRef(), GetBlueDataRef()};
  if (!data[0] || !data[1] || !data[2]) return;
  const bool same = data[0] == data[1] && data[1] == data[2];
  TYRNObject* warpers[3];
  for (int i = 0; i < 3; ++i) {
    warpers[i] = data[i]->GetLink("Warper", 0);
    if (!warpers[i]) return;
    Debug("Used output layer %p to fetch warper %p.\n", static_cast<void*>(data[i]), static_cast<void*>(warpers[i]));
  }
  // All three links must be raster warpers before the static_casts below are valid.
  for (TYRNObject* w : warpers)
    if (!w->IsA("TYRNRasterWarper")) return;
  // With one layer on all three ports there is nothing to add: its warper already produces the
  // only output.
  if (same) return;
  TYRNRasterWarper* wr[3] = {static_cast<TYRNRasterWarper*>(warpers[0]), static_cast<TYRNRasterWarper*>(warpers[1]),
                             static_cast<TYRNRasterWarper*>(warpers[2])};
  TYRNTileLayer* sources[3] = {nullptr, nullptr, nullptr};
  // The sources are filled for all three bands or for none; if one warper lacks source data, all
  // stay null and the later test on them returns.
  if (wr[0]->GetSourceData() && wr[1]->GetSourceData() && wr[2]->GetSourceData())
    for (int i = 0; i < 3; ++i) sources[i] = wr[i]->GetSourceData()->GetTileLayerRef(-1, -1);
  // This message appears before the georefs are compared, so seeing it in a trace does not mean
  // the bands were combined. The message about adding a layer does.
  Debug("+++++ Okay to optimize warping ++++++\n");
  TYRNGeoref* sg[3] = {wr[0]->GetSourceGeorefRef(), wr[1]->GetSourceGeorefRef(), wr[2]->GetSourceGeorefRef()};
  if (!sg[0] || !sg[1] || !sg[2]) return;
  TYRNGeoref* dg[3] = {data[0]->GetGeorefRef(), data[1]->GetGeorefRef(), data[2]->GetGeorefRef()};
  if (!dg[0] || !dg[1] || !dg[2] || !dg[0]->IsEqual(dg[1]) || !dg[1]->IsEqual(dg[2])) return;
  if (!sg[0]->IsEqual(sg[1]) || !sg[1]->IsEqual(sg[2])) return;
  Debug("++++ Optimize as RGB warping +++++\n");
  if (!sources[0] || !sources[1] || !sources[2]) return;
  Debug("Adding additional layer to warper: %p.\n", static_cast<void*>(wr[0]));
  // The list is started over first, so that calling this again does not add the green and blue
  // layers a second time.
  wr[0]->ResetAdditionalLayerList();
  // Each source is paired with the output layer it fills. Red is not added, since this warper
  // already handles it as its main layer.
  wr[0]->AddAdditionalLayer(sources[1], data[1]);
  wr[0]->AddAdditionalLayer(sources[2], data[2]);
}

// The factory is a shared instance that callers do not free. Its byte renders must be
// TYRNRGBByteRender objects, or the cast in RenderImage gives null and nothing is drawn.
TYRNByteRendererFactory* TYRNRGBRenderer::GetFactory() { return TYRNByteRGBRendererFactory::Instance(); }

// The setters write slot 0, the one Slot0 reads back. They use the port without a null test and so
// depend on the constructor having set it.
void TYRNRGBRenderer::SetRedData(TYRNTileLayer* layer) { GetPortInfoRef(0)->SetLayer(layer, 0); }
void TYRNRGBRenderer::SetGreenData(TYRNTileLayer* layer) { GetPortInfoRef(1)->SetLayer(layer, 0); }
void TYRNRGBRenderer::SetBlueData(TYRNTileLayer* layer) { GetPortInfoRef(2)->SetLayer(layer, 0); }
void TYRNRGBRenderer::SetRedLUT(TYRNLUT* lut) { GetPortInfoRef(3)->SetLayer(lut, 0); }
void TYRNRGBRenderer::SetGreenLUT(TYRNLUT* lut) { GetPortInfoRef(4)->SetLayer(lut, 0); }
void TYRNRGBRenderer::SetBlueLUT(TYRNLUT* lut) { GetPortInfoRef(5)->SetLayer(lut, 0); }
void TYRNRGBRenderer::SetAOI(TYRNTileLayer* layer) { GetPortInfoRef(6)->SetLayer(layer, 0); }
TYRNTileLayer* TYRNRGBRenderer::GetRedDataRef() const { return static_cast<TYRNTileLayer*>(Slot0(this, 0)); }
TYRNTileLayer* TYRNRGBRenderer::GetGreenDataRef() const { return static_cast<TYRNTileLayer*>(Slot0(this, 1)); }
TYRNTileLayer* TYRNRGBRenderer::GetBlueDataRef() const { return static_cast<TYRNTileLayer*>(Slot0(this, 2)); }
TYRNLUT* TYRNRGBRenderer::GetRedLUTRef() const { return static_cast<TYRNLUT*>(Slot0(this, 3)); }
TYRNLUT* TYRNRGBRenderer::GetGreenLUTRef() const { return static_cast<TYRNLUT*>(Slot0(this, 4)); }
TYRNLUT* TYRNRGBRenderer::GetBlueLUTRef() const { return static_cast<TYRNLUT*>(Slot0(this, 5)); }
TYRNTileLayer* TYRNRGBRenderer::GetAOIRef() const { return static_cast<TYRNTileLayer*>(Slot0(this, 6)); }
VDS_t* TYRNRGBRenderer::GetVDSRef() const { return VDSOf(this, 7); }

// ---- pseudo-colour and bitmap ----

#define TYRN_SINGLE_INPUT_COMMON(cls, ports, create, trace, factory)                           \
  cls::cls(TYRNObject* parent, const char* name) : TYRNRenderer(parent, name) {                \
    mcRegisterTYRNClass(#cls, "TYRNRenderer", create);                                         \
    int index = 0;                                                                             \
    for (const PortDecl& port : ports) SetPort(NewPort(this, port), index++);                  \
  }                                                                                            \
  cls::~cls() { Debug(trace); }                                                                \
  TYRN_PRINT_SWITCH(cls)                                                                       \
  void cls::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) { \
    RenderSingle(this, red, green, blue, part);                                                \
  }                                                                                            \
  TYRNByteRendererFactory* cls::GetFactory() { return factory::Instance(); }                   \
  VDS_t* cls::GetVDSRef() const { return VDSOf(this, 3); }

// Each use defines the constructor, destructor, RenderImageLayer, RenderImage, GetFactory and
// GetVDSRef of its class. The prefetch is written out separately because only the pseudo-colour
// renderer checks for a warper.
TYRN_SINGLE_INPUT_COMMON(TYRNPCTRenderer, kPCTPorts, CreateTYRNPCTRenderer, "PCTRenderer destroyed.\n",
                         TYRNBytePCTRendererFactory)
TYRN_SINGLE_INPUT_COMMON(TYRNBitmapRenderer, kBitmapPorts, CreateTYRNBitmapRenderer, "BitmapRenderer destroyed.\n",
                         TYRNByteBitRendererFactory)

#undef TYRN_SINGLE_INPUT_COMMON

XOMArray* TYRNPCTRenderer::PrefetchRenderingTiles(XOMRect* tiles) {
  auto* in = static_cast<TYRNTileLayer*>(Slot0(this, 0));
  if (WarperSkipsPrefetch(in)) return nullptr;
  const PrefetchInput inputs[] = {{in, 0.0, 1.0}};
  return Prefetch(this, tiles, inputs);
}

// A bitmap input is fetched for the whole range whatever fills it: it is
// an eighth of the size of a byte layer.
XOMArray* TYRNBitmapRenderer::PrefetchRenderingTiles(XOMRect* tiles) {
  const PrefetchInput inputs[] = {{static_cast<TYRNTileLayer*>(Slot0(this, 0)), 0.0, 1.0}};
  return Prefetch(this, tiles, inputs);
}

#undef TYRN_PRINT_SWITCH

// The creation functions share the signature that class registration expects; the subtree argument
// is ignored.
TYRNObject* CreateTYRNRGBRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNRGBRenderer(parent, name);
}
TYRNObject* CreateTYRNPCTRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNPCTRenderer(parent, name);
}
TYRNObject* CreateTYRNBitmapRenderer(TYRNObject* parent, const char* name, PTNSubTree*) {
  return new TYRNBitmapRenderer(parent, name);
}

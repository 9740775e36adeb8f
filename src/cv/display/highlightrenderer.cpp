// The highlight enhancers with the raster one's colour and hatch pattern from the preferences, the highlight
// byte renders and their factory, and the raster highlight renderer that follows the table's selection.
#include "cv/display/highlightrenderer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/layerselection.h"
#include "base/low/environment.h"
#include "base/omxrst/artparams.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "base/omxrst/artsymbols.h"
#include "base/omxrst/repbuilders.h"
#include "base/omxrst/tkvlut.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrnvectorlayer.h"
#include "base/render/renderers/renderport.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/render/renderers/viewlayer.h"
#include "base/xom/color.h"
#include "base/xom/containers.h"
#include "base/xom/dispatcher.h"
#include "base/xom/omxcolor.h"
#include "base/xom/rect.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvprefs.h"
#include "cv/display/thematicrenderer.h"
#include "cv/mapmodel/maplayer.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/selectionhighlight.h"
#include "cv/mapmodel/tkvviewlayer.h"
#include "cv/mapmodel/tyrnmap.h"

namespace {

// These codes are compared with the data type of a tile or its layer in CreateByteRenderer and
// handed to Paint, which uses k32R to choose between the flag table and the set of reals.
constexpr int k8U = 1, k16S = 2, k16U = 3, k32R = 4, kBit = 10;

// Bits run from the most significant end: bit 10 is byte 1, mask 0x20. The hatch cell in Paint
// runs the other way, so this helper must not be used to read it.
inline bool BitSet(const unsigned char* bits, int64_t i) { return bits[i >> 3] & (0x80u >> (i & 7)); }

// Created on the first Instance call and cleared by the factory's own destructor, so the pointer
// does not outlive the object.
TYRNByteHighlightRendererFactory* gFactory = nullptr;

}  // namespace

// ---------------------------------------------------------------- enhancers

TYRNHighlightEnhancer::TYRNHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* from)
    : TYRNObject(parent, name), source(from) {
  mcRegisterTYRNClass("TYRNHighlightEnhancer", "TYRNObject", nullptr);
  // The urgent priority belongs to this registration, and ReloadPreferences names the same one
  // when it drops pending events. Without a source the enhancer keeps the preferences it loaded
  // until someone calls ReloadPreferences.
  if (source)
    source->AddCallback(JSelectionPreferenceChangeEvent::Code, OnSelectionPreferenceChanged, EvUrgent, this, nullptr);
}

// The source is not owned and may have been destroyed first, so the registry confirms that it
// still exists before the callback is taken off it.
TYRNHighlightEnhancer::~TYRNHighlightEnhancer() {
  if (source && GetTYRNRegistry()->Verify(source, nullptr))
    source->RemoveCallback(JSelectionPreferenceChangeEvent::Code, OnSelectionPreferenceChanged, EvAny, this, nullptr);
}

// The preferences are reloaded before the enhancer sends an event of its own.
// TYRNHighlightRasterRenderer listens to that second event and redraws, so the reverse order could
// paint with the old colour.
void TYRNHighlightEnhancer::OnSelectionPreferenceChanged(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighlightEnhancer*>(event->GetTarget());
  if (!self) return;
  self->ReloadPreferences();
  self->SendEvent(new JSelectionPreferenceChangeEvent(self));
}

namespace {

// Shared by every raster enhancer: the hatch's style table and the cell
// rasterised from its symbol, alive while one enhancer is.
int gRasterEnhancers = 0;
// A non-null table also tells LoadPreferences that the hatch is already set up, so DestroyHatch
// must null it for a later load to build a new one.
RSTIndirect* gRasterRst = nullptr;
SymbolPattern gHatch;

// The cell is released with free and its size set to 0 x 0 along with the pointer, because Paint
// takes a null or empty cell as a solid colour. Calling it twice is harmless.
void FreeHatchBits() {
  std::free(gHatch.bits);
  gHatch.bits = nullptr;
  gHatch.width = gHatch.height = 0;
}

// ARTGetPartParam returns 0 on success. A parameter the part does not carry gives the fallback, so
// a style without a scale is rasterised at 1.0.
double HatchParam(const ARTPart_t* part, int id, double fallback) {
  double value = fallback;
  return ARTGetPartParam(part, id, &value) == 0 ? value : fallback;
}

// The cell of the table's style "0", rasterised at one pixel per unit.
void BuildHatchPattern() {
  // The old cell goes first, so every early return below leaves no pattern and the highlight
  // solid.
  FreeHatchBits();
  // The lookup runs from the table's entry "0" through its style code to the style's first part
  // and that part's symbol. A missing link turns into a null that the next step tests, so one
  // check at the end covers the whole chain.
  TKVLut_t* lut = gRasterRst ? gRasterRst->GetLut() : nullptr;
  TKVLutEntry_t* entry = lut ? LUTGetEntryByKey(lut, "0") : nullptr;
  ARTStyleList_t* list = gRasterRst ? gRasterRst->GetREPStyleList() : nullptr;
  const ARTStyle_t* style = entry ? ARTGetStyleById(list, entry->repCode) : nullptr;
  const ARTPart_t* part = style && style->partCount > 0 ? style->parts[0] : nullptr;
  const ARTSymbolStruct_t* symbol = nullptr;
  if (!part || ARTGetPartParam(part, ART_PARAM_SYMBOLID, &symbol) != 0 || !symbol || symbol->id < 0) return;
  // The symbol names its file, while the rasteriser wants the file's index in the style list. A
  // symbol without a file name, or with one the list does not know, falls back to file 0, which is
  // why the list must hold at least one file.
  int setIndex = symbol->fileName && *symbol->fileName ? ARTGetSymbolFileIndex(list, symbol->fileName) : -1;
  if (setIndex < 0) setIndex = 0;
  if (ARTGetNumberOfSymbolFiles(list) < 1) return;
  SymbolPattern made;
  made.symbol = symbol->id;
  made.setIndex = setIndex;
  made.scale = HatchParam(part, ART_PARAM_SCALE, 1.0);
  made.xSpacing = HatchParam(part, ART_PARAM_XSPACING, 0.0);
  made.ySpacing = HatchParam(part, ART_PARAM_YSPACING, 0.0);
  made.xOffset = made.yOffset = 0.5;
  // The pattern is built in a local and copied to gHatch only on success. The copy takes over the
  // bits, which FreeHatchBits later releases.
  if (TYRNRasteriseSymbolPattern(list, &made, 1.0)) gHatch = made;
}

// The table must be nulled as well as destroyed: LoadPreferences returns early while gRasterRst is
// set and would keep a dead pointer.
void DestroyHatch() {
  if (gRasterRst) gRasterRst->DestroyNow();
  gRasterRst = nullptr;
  FreeHatchBits();
}

}  // namespace

TYRNRasterHighlightEnhancer::TYRNRasterHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source)
    : TYRNHighlightEnhancer(parent, name, source) {
  mcRegisterTYRNClass("TYRNRasterHighlightEnhancer", "TYRNHighlightEnhancer", nullptr);
  // The load comes before the count goes up. A second enhancer reads its own colour here but finds
  // gRasterRst set and shares the existing hatch.
  LoadPreferences();
  ++gRasterEnhancers;
}

TYRNRasterHighlightEnhancer::~TYRNRasterHighlightEnhancer() {
  // The comparison uses the count before the decrement. With two enhancers the first to go sees 2
  // and leaves the hatch, and the second sees 1 and destroys it. The count is then forced to 0 so
  // that it cannot go negative.
  if (gRasterEnhancers-- <= 1) {
    gRasterEnhancers = 0;
    DestroyHatch();
  }
}

// The colour is read on every call, but the shared hatch is built only when no table exists yet.
// To pick up a changed hatch, call ReloadPreferences, which destroys the old one first.
void TYRNRasterHighlightEnhancer::LoadPreferences() {
  std::unique_ptr<XOMColor> color(TKVAppPreferences::GetRasterSelectionColor());
  // Without a preferred colour the components are stored as zero, but hasColor keeps GetRGBColor
  // from handing out that black.
  hasColor = color ? 1 : 0;
  rgb[0] = static_cast<unsigned char>(color ? color->GetRed() : 0);
  rgb[1] = static_cast<unsigned char>(color ? color->GetGreen() : 0);
  rgb[2] = static_cast<unsigned char>(color ? color->GetBlue() : 0);
  const double size = TKVAppPreferences::GetRasterSelectionSize();
  const int hatch = TKVAppPreferences::GetRasterSelectionHatches();
  const char* file = TKVAppPreferences::GetRasterSelectionHatchesFile();
  // A hatch number of -1 or an empty file name means no hatch. The colour has already been stored
  // by then, so these cases give a solid highlight in the right colour.
  if (gRasterRst || !file || !*file || hatch == -1) return;
  gRasterRst = RSTMgr::GetIndirectRST(0, "RasterRst", 1);
  if (!gRasterRst) return;
  // Only a hatch file found among the configuration files is linked: a
  // missing one leaves the highlight solid.
  char* found = IMPFindFile("etc", file);
  if (found) gRasterRst->LinkSymbolDataSet(found);
  std::free(found);
  gRasterRst->CreateGroup("SYMBOL_SELECTION", 0, 1);
  OMXColor2_t c{};
  c.space = OMX_RGB;
  c.c.byte[0] = rgb[0], c.c.byte[1] = rgb[1], c.c.byte[2] = rgb[2];
  // The symbol takes the name under which the style list holds the linked file, so
  // BuildHatchPattern can find the same file again by that name.
  const char* linked = ARTGetSymbolFileName(gRasterRst->GetREPStyleList(), 0);
  ARTSymbolStruct_t symbol{hatch, const_cast<char*>(linked)};
  ARTStyle_t* style = REPCreateRasterPattern("Symbol0", 0, 0, 1, 0, nullptr, &c, &symbol, size, 0.0, 0.0, 0.5, 0.5);
  // A negative result means the table did not take the style, so it is destroyed here. The key "0"
  // is the one BuildHatchPattern looks up.
  if (style && gRasterRst->AddStyle(style, "0", 0) < 0) ARTDestroyStyle(style);
  BuildHatchPattern();
}

void TYRNRasterHighlightEnhancer::ReloadPreferences() {
  // One reload reads the current preferences, so further change events still queued for this
  // enhancer would only repeat the work.
  DestroyMatchingEvents(EvUrgent, JSelectionPreferenceChangeEvent::Code, source, this, OnSelectionPreferenceChanged,
                        nullptr);
  // The hatch must go before the load, since LoadPreferences skips the hatch while a table exists.
  // The other raster enhancers see the new hatch too, because they share it.
  DestroyHatch();
  LoadPreferences();
}

// The returned bits are borrowed. They last until a reload or the end of the last enhancer, so a
// caller should fetch them again for each drawing rather than keep them.
const unsigned char* TYRNRasterHighlightEnhancer::GetPattern(int* width, int* height) {
  *width = gHatch.width, *height = gHatch.height;
  return gHatch.bits;
}

// With no colour the outputs are left untouched, which lets the caller keep a default of its own.
int TYRNRasterHighlightEnhancer::GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const {
  if (!hasColor) return 0;
  *red = rgb[0], *green = rgb[1], *blue = rgb[2];
  return 1;
}

// ---------------------------------------------------------------- byte renders

TYRNHighlightByteRender::TYRNHighlightByteRender(TYRNObject* parent, const char* name, unsigned char* maskBits)
    : TYRNByteRender(parent, name), mask(maskBits) {
  mcRegisterTYRNClass("TYRNHighlightByteRender", "TYRNByteRender", nullptr);
  // The enhancer is found by name among the parent's children. The name must match the one
  // TYRNHighlightRasterRenderer gives its enhancer; otherwise the render paints solid white.
  auto* enhancer =
      parent ? dynamic_cast<TYRNRasterHighlightEnhancer*>(parent->GetNamedChild("RASTER_HIGHLIGHT")) : nullptr;
  if (enhancer) {
    // The result can be ignored: when there is no colour, rgb keeps its initial white.
    enhancer->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
    pattern = TYRNRasterHighlightEnhancer::GetPattern(&patternWidth, &patternHeight);
  }
}

TYRNHighlightByteRender::~TYRNHighlightByteRender() = default;

// Shared loop of the typed renders. A pixel is painted when it passes the tile mask, then the
// selection test, then the hatch, and any other pixel keeps what the view already shows there.
template <class Selected>
void TYRNHighlightByteRender::Paint(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in,
                                    const XOMRect* rect, int type, Selected selected) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  // Real tiles need the set of values and other types need the flag table. With the needed one
  // null nothing is painted, so SetSelection has to come before RenderOutput.
  if ((type == k32R ? !reals : !flags) || !TYRNSharedPixelArea(outs, in, type, rect, &a)) return;
  unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
  const unsigned char* data = in->GetDataRef();
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) {
      // One index serves the input, the mask and the three outputs, so it relies on
      // TYRNSharedPixelArea accepting only tiles for which the output stride fits them all.
      const int i = static_cast<int>(y * a.outStride + x);
      if (mask && !BitSet(mask, i)) continue;
      if (!selected(data, i)) continue;
      if (pattern && patternWidth > 0 && patternHeight > 0) {
        // The hatch position is counted from the whole raster, not from the tile, so the pattern
        // runs on across tile edges. With a stride of 256 and a cell 10 wide, the last pixel of
        // tile column 0 falls on cell column 5 and the first of tile column 1 on 6. The 64-bit
        // product keeps large rasters from overflowing.
        const int64_t column = (int64_t{in->GetCol()} * a.outStride + x) % patternWidth;
        const int64_t row = (int64_t{in->GetRow()} * in->GetYSize() + y) % patternHeight;
        const int64_t n = row * patternWidth + column;
        // Cell rows follow each other without padding to whole bytes, least significant bit first:
        // bit 10 is byte 1, mask 0x04. A clear bit leaves the pixel as it was, so the view shows
        // through the hatch.
        if (!(pattern[n >> 3] & (1u << (n & 7)))) continue;
      }
      out[0][i] = rgb[0], out[1][i] = rgb[1], out[2][i] = rgb[2];
    }
  }
}

// Generates the constructor and RenderOutput of one typed render. The expression is evaluated
// inside a lambda for every candidate pixel, with d as the input bytes and i as the pixel index,
// and may use the members flags, count and reals.
#define TYRN_HIGHLIGHT_RENDER_DEFINE(cls, type, expr)                                                                 \
  cls::cls(TYRNObject* parent, const char* name, unsigned char* mask) : TYRNHighlightByteRender(parent, name, mask) { \
    mcRegisterTYRNClass(#cls, "TYRNHighlightByteRender", nullptr);                                                    \
  }                                                                                                                   \
  void cls::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*, TYRNTile*, \
                         const XOMRect* rect) {                                                                       \
    Paint(outRed, outGreen, outBlue, in, rect, type, [this](const unsigned char* d, int i) { return (expr); });       \
  }

namespace {
// The range test comes before the array access, so a pixel value beyond the flag table counts as
// not selected instead of reading past its end.
inline bool Flag(const int* flags, int count, int v) { return v >= 0 && v < count && flags[v]; }
}  // namespace

// Integer pixels index the flag table directly. A negative 16-bit value is first moved up by
// 65536, so -1 looks up flag 65535, and a bit pixel looks up flag 0 or 1. Real pixels are widened
// to double and must equal a member of the set exactly, with no tolerance.
TYRN_HIGHLIGHT_RENDER_DEFINE(TYRNHighlight_8U, k8U, Flag(flags, count, d[i]))
TYRN_HIGHLIGHT_RENDER_DEFINE(TYRNHighlight_16U, k16U, Flag(flags, count, reinterpret_cast<const uint16_t*>(d)[i]))
TYRN_HIGHLIGHT_RENDER_DEFINE(TYRNHighlight_16S, k16S,
                             Flag(flags, count,
                                  reinterpret_cast<const int16_t*>(d)[i] < 0
                                      ? reinterpret_cast<const int16_t*>(d)[i] + 65536
                                      : reinterpret_cast<const int16_t*>(d)[i]))
TYRN_HIGHLIGHT_RENDER_DEFINE(TYRNHighlight_BIT, kBit, Flag(flags, count, BitSet(d, i) ? 1 : 0))
TYRN_HIGHLIGHT_RENDER_DEFINE(TYRNHighlight_32R, k32R,
                             reals->count(static_cast<double>(reinterpret_cast<const float*>(d)[i])) != 0)

#undef TYRN_HIGHLIGHT_RENDER_DEFINE

// ---------------------------------------------------------------- factory

TYRNByteHighlightRendererFactory::TYRNByteHighlightRendererFactory(TYRNObject* parent, const char* name)
    : TYRNByteRendererFactory(parent, name) {
  mcRegisterTYRNClass("TYRNByteHighlightRendererFactory", "TYRNByteRendererFactory", nullptr);
}

TYRNByteHighlightRendererFactory::~TYRNByteHighlightRendererFactory() {
  // Clearing the pointer lets a later Instance call make a fresh factory instead of returning a
  // destroyed one.
  if (gFactory == this) gFactory = nullptr;
}

TYRNByteHighlightRendererFactory* TYRNByteHighlightRendererFactory::Instance() {
  if (!gFactory) gFactory = new TYRNByteHighlightRendererFactory(nullptr, "HighlighFactory");
  return gFactory;
}

TYRNByteRender* TYRNByteHighlightRendererFactory::CreateByteRenderer(TYRNRenderer* renderer, TYRNTile* in, TYRNTile*,
                                                                     TYRNTile*) {
  if (!in) return nullptr;
  TYRNMask* m = in->GetMaskRef();
  // A missing mask and a mask with every bit set both become null, which lets Paint skip the test
  // per pixel.
  unsigned char* bits = !m || m->IsAllSet() ? nullptr : m->GetBitmapRef();
  TYRNTileLayer* layer = in->GetTileLayerRef();
  // The layer's data type takes precedence, and the tile's own type is used only when the tile has
  // no layer. The choice must match the actual sample size, since the renders reinterpret the
  // tile's bytes accordingly.
  switch (layer ? layer->GetDataType() : in->GetDataType()) {
    case k8U:
      return new TYRNHighlight_8U(renderer, "Highlight_8U", bits);
    case k16U:
      return new TYRNHighlight_16U(renderer, "Highlight_16U", bits);
    case k16S:
      return new TYRNHighlight_16S(renderer, "Highlight_16S", bits);
    case kBit:
      return new TYRNHighlight_BIT(renderer, "Highlight_BIT", bits);
    case k32R:
      return new TYRNHighlight_32R(renderer, "Highlight_32R", bits);
    default:
      return nullptr;
  }
}

// ---------------------------------------------------------------- renderer

struct TYRNHighlightRasterRenderer::Listening {
  struct Entry {
    TYRNObject* object;
    int code;
    XOMEventCallback callback;
    EvPriority priority;
    void* data;
  };
  std::vector<Entry> entries;
};

TYRNHighlightRasterRenderer::TYRNHighlightRasterRenderer(TYRNObject* parent, const char* name)
    : TYRNRenderer(parent, name), listening(new Listening) {
  mcRegisterTYRNClass("TYRNHighlightRasterRenderer", "TYRNRenderer", CreateHighlightRasterRenderer);
  auto* view = dynamic_cast<TYRNViewLayer*>(parent);
  map = view ? dynamic_cast<TYRNMap*>(view->GetMap()) : nullptr;
  // The enhancer is a named child of the renderer, and this name is how the byte renders find it.
  // It listens to the map, and the renderer listens to it in turn, so a preference change arrives
  // here as a request to redraw.
  enhancer = new TYRNRasterHighlightEnhancer(this, "RASTER_HIGHLIGHT", map);
  Listen(enhancer, JSelectionPreferenceChangeEvent::Code, OnSelectionChanged, EvLow, nullptr);
  // Port 0 holds the warpers and port 1 the selections. Slot n of both belongs to the same map
  // layer, which RenderImage depends on.
  SetPort(new TYRNRenderPort(this, "Warpers", 0, -1, "TYRNRasterWarper"), 0);
  SetPort(new TYRNRenderPort(this, "SelectionArray", 0, -1, "TYRNSelectionHighlightRaster"), 1);
}

TYRNHighlightRasterRenderer::~TYRNHighlightRasterRenderer() {
  // After a regular DestroyRespond the list is already empty and this does nothing. It covers a
  // deletion that did not go through there, and must run before the list itself is deleted.
  RemoveListeners();
  delete listening;
}

TYRNObject* TYRNHighlightRasterRenderer::CreateHighlightRasterRenderer(TYRNObject* parent, const char* name,
                                                                       PTNSubTree*) {
  return new TYRNHighlightRasterRenderer(parent, name);
}

// Registrations on other objects go through here so that they are recorded for removal. A null
// object is ignored, which spares the callers a test.
void TYRNHighlightRasterRenderer::Listen(TYRNObject* object, int code, XOMEventCallback callback, EvPriority priority,
                                         void* data) {
  if (!object) return;
  object->AddCallback(code, callback, priority, this, data);
  listening->entries.push_back({object, code, callback, priority, data});
}

void TYRNHighlightRasterRenderer::RemoveListeners() {
  for (const Listening::Entry& e : listening->entries) {
    // Objects that went before the renderer took their registrations along.
    if (!GetTYRNRegistry()->Verify(e.object, nullptr)) continue;
    e.object->RemoveCallback(e.code, e.callback, e.priority, this, e.data);
    // Taking off the callback does not cover events already queued, and those would still target
    // this renderer.
    DestroyMatchingEvents(e.priority, e.code, e.object, this, e.callback, e.data);
  }
  listening->entries.clear();
}

void TYRNHighlightRasterRenderer::DestroyRespond() {
  RemoveListeners();
  // The slots are cleared from the last to the first, so the indices still to visit stay right
  // even if clearing a slot shortens the port.
  if (TYRNRenderPort* warpers = GetPortInfoRef(0))
    for (int i = warpers->GetNumLayers() - 1; i >= 0; --i) warpers->SetLayer(nullptr, i);
  TYRNRenderer::DestroyRespond();
}

TYRNByteRendererFactory* TYRNHighlightRasterRenderer::GetFactory() {
  return TYRNByteHighlightRendererFactory::Instance();
}

int TYRNHighlightRasterRenderer::ListenToSelection(int flag, TYRNMapLayer* layer) {
  GDBLayer_t* gdb = layer ? layer->GetGDBLayer() : nullptr;
  // The table's owner is checked in the registry as a TYRNVectorLayer before it is used as an
  // object to listen to. A result of 0 tells ConnectLayers to wait for a data layer that arrives
  // later.
  if (!flag || !gdb || !gdb->poOwner || !GetTYRNRegistry()->Verify(gdb->poOwner, "TYRNVectorLayer")) return 0;
  Listen(gdb->poOwner, JSelectionChangeEvent::Code, OnSelectionChanged, EvLow, nullptr);
  return 1;
}

void TYRNHighlightRasterRenderer::ConnectLayers(TYRNViewLayer* view) {
  if (!map || !view) return;
  std::unique_ptr<XOMArray> layers(map->GetRasterLayers());
  const int count = layers ? layers->GetCount() : 0;
  int next = 0;
  for (int n = 0; n < count; ++n) {
    auto* layer = dynamic_cast<TYRNMapLayer*>(static_cast<XOMObject*>((*layers)[n]));
    if (!layer) continue;
    if (auto* tkv = dynamic_cast<TYRNTKVViewLayer*>(view)) {
      // The rectangle the layer's own renderer draws, so that every pixel
      // it colours can be painted over.
      XOMRect rect;
      tkv->ComputeRasterRect(layer->GetArea(), &rect, layer);
      SetActiveArea(&rect);
    }
    TYRNRenderer* drawn = view->GetAssociatedRenderer(layer);
    if (!drawn) continue;
    std::unique_ptr<XOMArray> sources(layer->GetSourceLayers());
    TYRNRasterLayer* channel = nullptr;
    for (int s = 0; sources && s < sources->GetCount(); ++s) {
      auto* source = dynamic_cast<TYRNRasterLayer*>(static_cast<XOMObject*>((*sources)[s]));
      if (!source) continue;
      if (!channel) channel = source;
      // The map layer travels as user data, since the event itself tells only which raster source
      // changed, not which map layer it serves.
      Listen(source, JAttributesAddedEvent::Code, OnLayerEvent, EvImmediate, layer);
    }
    // A table that is not there yet may come with a layer added to the
    // channel's file later.
    if (!ListenToSelection(1, layer) && channel && channel->GetTYRNFile())
      Listen(channel->GetTYRNFile(), JDataLayerAddedEvent::Code, OnLayerEvent, EvImmediate, layer);
    TYRNObject* warper = drawn->GetNamedChild("Warper");
    TYRNObject* selection = layer->GetNamedChild("SelectionHighlightRaster");
    // The slot number moves on only when both partners exist, so the ports stay parallel and
    // without gaps. If the second of three layers has no selection child, slots 0 and 1 hold the
    // first and third layers.
    if (!warper || !selection) continue;
    Listen(warper, WObjectDestroyEvent::Code, OnWarperDestroyed, EvImmediate, nullptr);
    GetPortInfoRef(0)->SetLayer(warper, next);
    GetPortInfoRef(1)->SetLayer(selection, next);
    ++next;
  }
}

void TYRNHighlightRasterRenderer::RenderImage(TYRNTile* red, TYRNTile* green, TYRNTile* blue, const XOMRect* part) {
  TYRNRenderPort* warpers = GetPortInfoRef(0);
  TYRNRenderPort* selections = GetPortInfoRef(1);
  if (!warpers || !selections) return;
  for (int n = 0; n < warpers->GetNumLayers(); ++n) {
    auto* warper = dynamic_cast<TYRNRasterWarper*>(warpers->GetLayerRef(n));
    // The selection port may be shorter than the warper port, and a slot without a partner is
    // skipped like a layer with nothing selected.
    auto* selection = n < selections->GetNumLayers()
                          ? dynamic_cast<TYRNSelectionHighlightRaster*>(selections->GetLayerRef(n))
                          : nullptr;
    TYRNRasterLayer* source = warper ? warper->GetSourceData() : nullptr;
    GDBLayer_t* gdb = source ? source->GetGDBLayer() : nullptr;
    // The selection count is tested before a tile is requested, so layers without selected records
    // cost next to nothing.
    if (!selection || !gdb || GDBGetLayerSelectionCount(gdb) < 1 || !warper->GetOutputData()) continue;
    // The tile comes from the warped output at the same column and row as the view's tile, so its
    // pixels line up with the red, green and blue tiles. It is returned locked, and the unlock at
    // the end of the loop must be reached on every path after this.
    TYRNTile* tile = warper->GetOutputData()->GetTileRef(red->GetCol(), red->GetRow(), 1);
    if (!tile) continue;
    // A new render is made for each tile and reads the colour and hatch as it is built, so no
    // render holds the shared hatch bits across a preference reload. A data type without a render
    // gives null, and the layer is left unpainted.
    auto* render =
        dynamic_cast<TYRNHighlightByteRender*>(GetFactory()->CreateByteRenderer(this, tile, nullptr, nullptr));
    if (render) {
      render->SetSelection(selection->GetSelectedFlags(), selection->GetSelectedFlagCount(),
                           selection->GetSelectedRealValues());
      render->RenderOutput(red, green, blue, tile, nullptr, nullptr, part);
      render->DestroyNow();
    }
    tile->DecLockCount();
  }
}

// Answers both a table's selection change and the enhancer's preference change. The renderer's own
// cache and the view's output are invalidated before the view is told, so that whoever redraws on
// the event does not find old pixels.
void TYRNHighlightRasterRenderer::OnSelectionChanged(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighlightRasterRenderer*>(event->GetTarget());
  auto* view = self ? dynamic_cast<TYRNViewLayer*>(self->GetParent()) : nullptr;
  if (!view) return;
  // The rest of a burst is already answered by this one redraw.
  DestroyMatchingEvents(EvAny, -1, event->GetSource(), self, OnSelectionChanged, nullptr);
  if (self->IsCached()) {
    self->InvalidateCacheRegion1(nullptr, 0);
    self->InvalidateCacheRegion2(nullptr, 0);
  }
  view->InvalidateOutputCache(nullptr);
  auto* modified = new JViewLayerModifiedEvent(self);
  // Without a red layer the view's size is not asked for, and a 1 x 1 rectangle stands in for it.
  const bool sized = view->GetRedLayer() != nullptr;
  modified->rect =
      XOMRect(0, 0, sized ? static_cast<int>(view->GetXSize()) : 1, sized ? static_cast<int>(view->GetYSize()) : 1);
  view->SendEvent(modified);
}

void TYRNHighlightRasterRenderer::OnLayerEvent(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighlightRasterRenderer*>(event->GetTarget());
  auto* layer = static_cast<TYRNMapLayer*>(event->GetUserData());
  // The layer arrives as a bare pointer and may have been destroyed since the registration, so the
  // registry is asked before it is used.
  if (!self || !layer || !GetTYRNRegistry()->Verify(layer, "TYRNMapLayer")) return;
  TYRNObject* changed = event->GetCode() == JDataLayerAddedEvent::Code
                            ? static_cast<JDataLayerAddedEvent*>(event)->GetLayer()
                            : dynamic_cast<TYRNObject*>(event->GetSource());
  // Only raster layers matter here: an added layer of another kind is ignored. A null object
  // passes on, and the check of the table below decides.
  if (changed && !dynamic_cast<TYRNRasterLayer*>(changed)) return;
  GDBLayer_t* gdb = layer->GetGDBLayer();
  if (!gdb || !gdb->poOwner) return;
  // Once is enough: the table tells each change only once.
  for (const Listening::Entry& e : self->listening->entries)
    if (e.object == gdb->poOwner && e.code == JSelectionChangeEvent::Code) return;
  // Listening appends to the list the loop above walks, so it has to wait until the loop has
  // ended.
  self->ListenToSelection(1, layer);
}

void TYRNHighlightRasterRenderer::OnWarperDestroyed(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighlightRasterRenderer*>(event->GetTarget());
  TYRNRenderPort* warpers = self ? self->GetPortInfoRef(0) : nullptr;
  if (!warpers) return;
  // Whichever slot holds it: with several raster layers the warper that
  // goes need not be the first, and a slot left holding it would be read
  // after it is freed.
  for (int i = warpers->GetNumLayers() - 1; i >= 0; --i)
    if (warpers->GetLayerRef(i) == event->GetSource()) warpers->SetLayer(nullptr, i);
}

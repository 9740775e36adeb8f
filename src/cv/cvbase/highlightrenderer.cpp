/*
 * Paints the selection colour over the pixels whose value is selected and leaves the other output
 * bytes alone. The factory picks a render class by data type, and each class hands Paint a test
 * for one pixel: a lookup in the flags table for integer and bit data, or in the set of reals for
 * 32R. The colour is copied, when a render is made, from the enhancer that its parent holds under
 * the name RASTER_HIGHLIGHT. Enhancers reload that colour on the preference event and then send
 * the event on under their own name.
 */
#include "cv/cvbase/highlightrenderer.h"

#include <cstdint>
#include <memory>

#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/color.h"
#include "base/xom/dispatcher.h"
#include "base/xom/rect.h"
#include "cv/appevents.h"
#include "cv/tkvprefs.h"

namespace {

constexpr int k8U = 1, k16S = 2, k16U = 3, k32R = 4, kBit = 10;

// Bits run from the high end of each byte: index 10 is in byte 1 under 0x80 >> 2 = 0x20.
inline bool BitSet(const unsigned char* bits, int64_t i) { return bits[i >> 3] & (0x80u >> (i & 7)); }

TYRNByteHighlightRendererFactory* gFactory = nullptr;

}  // namespace

// ---------------------------------------------------------------- enhancers

TYRNHighlightEnhancer::TYRNHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* from)
    : TYRNObject(parent, name), source(from) {
  mcRegisterTYRNClass("TYRNHighlightEnhancer", "TYRNObject", nullptr);
  if (source)
    source->AddCallback(JSelectionPreferenceChangeEvent::Code, OnSelectionPreferenceChanged, EvUrgent, this, nullptr);
}

TYRNHighlightEnhancer::~TYRNHighlightEnhancer() {
  // The source is not owned and may have gone first, so the registry is asked about the pointer
  // before anything is called through it.
  if (source && GetTYRNRegistry()->Verify(source, nullptr))
    source->RemoveCallback(JSelectionPreferenceChangeEvent::Code, OnSelectionPreferenceChanged, EvAny, this, nullptr);
}

void TYRNHighlightEnhancer::OnSelectionPreferenceChanged(XOMEvent* event) {
  auto* self = dynamic_cast<TYRNHighlightEnhancer*>(event->GetTarget());
  if (!self) return;
  // Reloading comes before sending, so that whoever hears the forwarded event reads the new
  // colour.
  self->ReloadPreferences();
  self->SendEvent(new JSelectionPreferenceChangeEvent(self));
}

TYRNRasterHighlightEnhancer::TYRNRasterHighlightEnhancer(TYRNObject* parent, const char* name, TYRNObject* source)
    : TYRNHighlightEnhancer(parent, name, source) {
  mcRegisterTYRNClass("TYRNRasterHighlightEnhancer", "TYRNHighlightEnhancer", nullptr);
  LoadPreferences();
}

TYRNRasterHighlightEnhancer::~TYRNRasterHighlightEnhancer() = default;

void TYRNRasterHighlightEnhancer::LoadPreferences() {
  // The colour object belongs to this function and is freed on return. A null one leaves hasColor
  // at 0, which makes GetRGBColor refuse.
  std::unique_ptr<XOMColor> color(TKVAppPreferences::GetRasterSelectionColor());
  hasColor = color ? 1 : 0;
  rgb[0] = static_cast<unsigned char>(color ? color->GetRed() : 0);
  rgb[1] = static_cast<unsigned char>(color ? color->GetGreen() : 0);
  rgb[2] = static_cast<unsigned char>(color ? color->GetBlue() : 0);
}

void TYRNRasterHighlightEnhancer::ReloadPreferences() {
  // Events still queued for the same source, target and callback are dropped first, so that a run
  // of changes ends in one reload.
  DestroyMatchingEvents(EvUrgent, JSelectionPreferenceChangeEvent::Code, source, this, OnSelectionPreferenceChanged,
                        nullptr);
  LoadPreferences();
}

int TYRNRasterHighlightEnhancer::GetRGBColor(unsigned char* red, unsigned char* green, unsigned char* blue) const {
  // With no colour the three outputs are not written, so the caller keeps what it had in them.
  if (!hasColor) return 0;
  *red = rgb[0], *green = rgb[1], *blue = rgb[2];
  return 1;
}

// ---------------------------------------------------------------- byte renders

TYRNHighlightByteRender::TYRNHighlightByteRender(TYRNObject* parent, const char* name, unsigned char* maskBits)
    : TYRNByteRender(parent, name), mask(maskBits) {
  mcRegisterTYRNClass("TYRNHighlightByteRender", "TYRNByteRender", nullptr);
  // The enhancer must already be a child of the parent at this point, since the colour is not
  // looked up again while painting.
  auto* enhancer =
      parent ? dynamic_cast<TYRNRasterHighlightEnhancer*>(parent->GetNamedChild("RASTER_HIGHLIGHT")) : nullptr;
  if (enhancer) enhancer->GetRGBColor(&rgb[0], &rgb[1], &rgb[2]);
}

TYRNHighlightByteRender::~TYRNHighlightByteRender() = default;

// Selected is a callable taking the input bytes and a pixel index, so each data type gets its own
// loop with the test built in. The mask is tested first, then the value.
template <class Selected>
void TYRNHighlightByteRender::Paint(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in,
                                    const XOMRect* rect, int type, Selected selected) {
  TYRNTile* const outs[3] = {outRed, outGreen, outBlue};
  TYRNRenderArea a;
  // The 32R test dereferences reals and the others index flags without a null check of their own,
  // so a missing lookup has to end the call here.
  if ((type == k32R ? !reals : !flags) || !TYRNPrepareRender(outs, &in, 1, type, rect, &a)) return;
  // One index serves the input, the mask and the three outputs, which works only when input and
  // output rows are equally long.
  if (in->GetXSize() != outRed->GetXSize()) return;
  unsigned char* out[3] = {outRed->GetDataRef(), outGreen->GetDataRef(), outBlue->GetDataRef()};
  const unsigned char* data = in->GetDataRef();
  for (int y = a.y0; y < a.y1; ++y) {
    for (int x = a.x0; x < a.x1; ++x) {
      // With a stride of 256, row 2 and column 5 give 517, which is bit 5 of mask byte 64.
      const int i = static_cast<int>(y * a.outStride + x);
      if (mask && !BitSet(mask, i)) continue;
      if (!selected(data, i)) continue;
      out[0][i] = rgb[0], out[1][i] = rgb[1], out[2][i] = rgb[2];
    }
  }
}

// Each use defines a constructor and RenderOutput for one class. The expression sees the input
// bytes as d and the pixel index as i, and reaches flags, count and reals through the captured
// this.
#define TYRN_HIGHLIGHT_RENDER_DEFINE(cls, type, expr)                                                                 \
  cls::cls(TYRNObject* parent, const char* name, unsigned char* mask) : TYRNHighlightByteRender(parent, name, mask) { \
    mcRegisterTYRNClass(#cls, "TYRNHighlightByteRender", nullptr);                                                    \
  }                                                                                                                   \
  void cls::RenderOutput(TYRNTile* outRed, TYRNTile* outGreen, TYRNTile* outBlue, TYRNTile* in, TYRNTile*, TYRNTile*, \
                         const XOMRect* rect) {                                                                       \
    Paint(outRed, outGreen, outBlue, in, rect, type, [this](const unsigned char* d, int i) { return (expr); });       \
  }

namespace {
// Values outside the table count as not selected, so the table may be shorter than the range of
// the data type.
inline bool Flag(const int* flags, int count, int v) { return v >= 0 && v < count && flags[v]; }
}  // namespace

// Integer values index the flags directly, except that negative 16S values are moved up by 65536:
// -1 looks up entry 65535. Bit data uses entries 0 and 1 only.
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
  // Clearing the shared pointer lets Instance make a new factory instead of returning a destroyed
  // one.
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
  // Null bits mean that every pixel may be painted, so a full mask costs no test per pixel. The
  // render keeps only the pointer, so the mask must outlive it.
  unsigned char* bits = !m || m->IsAllSet() ? nullptr : m->GetBitmapRef();
  TYRNTileLayer* layer = in->GetTileLayerRef();
  // The layer's data type goes before the tile's own, which is asked only when the tile has no
  // layer. Other types get no renderer.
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

// The raster warper's choice of the resolution it reads: a stored level of
// the source file, a level it builds in memory, a dynamic overview that
// reduces the full resolution on the fly, or the full resolution itself;
// and how edits of the full resolution reach a level in use.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/rasterseams.h"
#include "base/render/objects/tyrnaffine.h"
#include "base/render/objects/tyrnbitmaplayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/renderers/tyrnwarper.h"

namespace {

// The factors of the levels built in memory, coarsest first.
const int kMemoryFactors[] = {27, 9};

// Carries no state; it lets the unique_ptr below release the array from GDBGetOverviews with
// std::free instead of delete.
struct FreeList {
  void operator()(GDBOverview* list) const { std::free(list); }
};
using OverviewList = std::unique_ptr<GDBOverview, FreeList>;

// Returns the file's overview entries as an owned array. The call runs inside an error trap, and a
// null list forces the count to 0, so callers can loop up to the count without testing the
// pointer.
OverviewList Overviews(FILE* fp, int* count) {
  *count = 0;
  GDBOverview* list = nullptr;
  IMPTrapHere([&] { list = GDBGetOverviews(fp, count); });
  if (!list) *count = 0;
  return OverviewList(list);
}

// The full resolution's georef as that of a level of width x height
// pixels: the column terms scaled by full width / width, the line terms by
// full height / height.
void ScaledCopy(const TYRNGeoref* full, double width, double height, TYRNGeoref* level) {
  // The copy comes before the size test, so a width or height of zero or less leaves an unscaled
  // copy of the full resolution's georef.
  level->SetFrom(full);
  if (width <= 0 || height <= 0) return;
  const double sx = full->GetXSize() / width, sy = full->GetYSize() / height;
  if (TYRNAffineTransform* t = level->GetAffineTransformRef()) {
    double a, b, c, d, e, f;
    t->GetTransform(&a, &b, &c, &d, &e, &f);
    // The offsets c and f stay as they are because both rasters share the same origin corner. A
    // full width of 2700 over a level width of 300 gives sx = 9, so a column step of 10 map units
    // becomes 90.
    t->SetTransform(a * sx, b * sy, c, d * sx, e * sy, f);
  }
  level->SetXYSize(width, height);
}

// Half away from zero.
int RoundAway(double v) { return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// A placement that maps the raster onto a line or a point has no scale
// to reduce.
bool Invertible(const TYRNGeoref* georef) {
  const TYRNAffineTransform* t = georef->GetAffineTransformRef();
  if (!t) return true;
  double a, b, c, d, e, f;
  t->GetTransform(&a, &b, &c, &d, &e, &f);
  // This is the determinant of the four scale and rotation terms; zero means columns and lines run
  // along the same direction. A georef without an affine transform passes as invertible.
  return a * e - b * d != 0.0;
}

// Asks the object registry whether the pointer still denotes an object of that class, so a
// remembered pointer can be tested before it is used.
bool Live(const void* object, const char* className) { return GetTYRNRegistry()->Verify(object, className) != 0; }

}  // namespace

// Maps the diagonal of one level pixel into output pixels and accepts the level when that length
// is at most 1.1. A level pixel a third as wide and high as an output pixel gives about 0.47 and
// passes; one of equal size gives 1.41 and fails. Any failing conversion, or a different
// coordinate system, also refuses the level.
int TYRNRasterWarper::IsOverviewAppropriate(TYRNGeoref* overviewGeoref, TYRNGeoref* outputGeoref) {
  if (!overviewGeoref || !outputGeoref) return 0;
  double xs[2] = {0, 1}, ys[2] = {0, 1};
  if (!overviewGeoref->RasterToGeoref(xs, ys, 2)) return 0;
  if (!overviewGeoref->IsGeosysCompatible(outputGeoref)) return 0;
  if (!outputGeoref->GeorefToRaster(xs, ys, 2)) return 0;
  const double size = std::hypot(xs[1] - xs[0], ys[1] - ys[0]);
  ::Debug("Pixel size is %f\n", size);
  // A diagonal of exactly 1.1 qualifies even when the conversions land a
  // hair above it.
  return std::isfinite(size) && size <= 1.1 + 1e-9 ? 1 : 0;
}

// Destroys only what the choice made for itself, and only if the registry still knows it; a stored
// level in overview or tiles is left alone. The reset afterwards clears the pointers, so a second
// release does nothing.
void TYRNRasterWarper::ReleaseChoice(Choice* choice) {
  if (choice->madeLayer && Live(choice->madeLayer, "TYRNRasterLayer")) choice->madeLayer->DestroyNow();
  if (choice->madeGeoref && Live(choice->madeGeoref, "TYRNGeoref")) choice->madeGeoref->DestroyNow();
  *choice = Choice();
}

// Makes the next AdditionalChoice call choose afresh for each source. References handed out by
// earlier calls are invalid after this.
void TYRNRasterWarper::DropAdditionalChoices() {
  for (Choice& c : additionalChoices) ReleaseChoice(&c);
  additionalChoices.clear();
}

// Tries one level file and fills the choice only on success. The caller must have set
// choice->madeGeoref, which is overwritten here even when the level is then refused, so it holds
// scratch values until a candidate is accepted.
bool TYRNRasterWarper::UseLevel(TYRNRasterLayer* layer, TYRNTileLayer* full, FILE* overviewFile, int overviewChannel,
                                TYRNGeoref* output, Choice* choice) {
  if (!overviewFile || !IMPHandleValid(overviewFile)) return false;
  TYRNRasterLayer* level = nullptr;
  TYRNTileLayer* tiles = nullptr;
  IMPTrapHere([&] {
    TYRNFile* file = fp2TYRNFile(overviewFile);
    TYRNLayer* found = file ? file->GetLayerRef(layer->GetType(), overviewChannel) : nullptr;
    // The class is checked before the cast; a missing or different layer leaves tiles null, which
    // the test after the trap turns into a refusal.
    if (!found || !found->IsA("TYRNRasterLayer")) return;
    level = static_cast<TYRNRasterLayer*>(found);
    tiles = level->GetTileLayerRef();
  });
  if (!tiles) return false;
  // The scale comes from the level's real tile layer size and not from a nominal factor, so
  // rounding of the level's size does not shift its placement.
  ScaledCopy(full->GetGeorefRef(), tiles->GetXSize(), tiles->GetYSize(), choice->madeGeoref);
  if (!IsOverviewAppropriate(choice->madeGeoref, output)) return false;
  // The level's own file has no placement of its own: it takes the full
  // resolution's, scaled.
  tiles->SetGeoref(choice->madeGeoref);
  level->SetFullResTileLayer(full);
  choice->overview = level;
  choice->tiles = tiles;
  return true;
}

// Fills the choice in order of preference: a stored level, a level built in memory, a dynamic
// overview, the full resolution. Without a layer or an output georef it settles for the full
// resolution at once, and with a null input it leaves only empty fields.
void TYRNRasterWarper::ChooseResolution(TYRNRasterLayer* layer, TYRNTileLayer* full, TYRNGeoref* output,
                                        Choice* choice) {
  *choice = Choice();
  choice->input = full;
  if (!full) return;
  choice->tiles = full;
  choice->georef = full->GetGeorefRef();
  if (!layer || !output) return;
  // One scratch georef serves every candidate in turn. It stays with the choice if a level or
  // dynamic overview is used, and is destroyed below otherwise.
  choice->madeGeoref = new TYRNGeoref(this, "OverviewGeoref");
  choice->georef = choice->madeGeoref;
  FILE* fp = layer->GetFilePointer();
  const int channel = layer->GetIndex();
  const bool bitmap = layer->GetType() == 101;
  bool found = false;

  if (!bitmap && IMPHandleValid(fp)) {
    int count = 0;
    OverviewList list = Overviews(fp, &count);
    // The first valid entry of this channel that is fine enough wins, in the list's own order.
    for (int i = 0; i < count && !found; ++i) {
      const GDBOverview& entry = list.get()[i];
      if (entry.baseChannel == channel && entry.valid)
        found = UseLevel(layer, full, entry.file, entry.channel, output, choice);
    }
    const int w = static_cast<int>(full->GetXSize()), h = static_cast<int>(full->GetYSize());
    for (int f : kMemoryFactors) {
      if (found) break;
      const int lw = (w + f / 2 - 1) / f, lh = (h + f / 2 - 1) / f;
      // The integer division can reach zero for tiny rasters: a width of 5 at factor 9 gives (5 +
      // 3) / 9 = 0, while a width of 6 gives 1.
      if (lw <= 0 || lh <= 0) continue;
      ScaledCopy(full->GetGeorefRef(), lw, lh, choice->madeGeoref);
      // Testing the computed size first avoids building a level that would be too coarse for the
      // output.
      if (!IsOverviewAppropriate(choice->madeGeoref, output)) continue;
      const char* method = overviewResampling ? overviewResampling : "NEAREST";
      IMPTrapHere([&] { RawBuildMemOverviews(fp, 1, &channel, f, 0, method, nullptr, nullptr); });
      // The list is read again because the entries fetched earlier predate the build; the
      // assignment frees the old array.
      list = Overviews(fp, &count);
      for (int i = 0; i < count; ++i) {
        const GDBOverview& entry = list.get()[i];
        if (entry.baseChannel != channel || !entry.valid) continue;
        int matches = 0;
        // The data access layer's entry and the engine's share one layout.
        IMPTrapHere([&] {
          // The channel may have levels of several factors, so the entry must also correspond to
          // the factor just built.
          matches = GDBIsCorrespondingOverview(fp, channel, f, reinterpret_cast<const RawOverviewInfo*>(&entry));
        });
        if (!matches) continue;
        found = UseLevel(layer, full, entry.file, entry.channel, output, choice);
        break;
      }
      // Once a build has been attempted, no finer factor is tried, whether or not its level could
      // be used.
      break;
    }
  }

  if (!found) {
    // How many full-resolution pixels one output pixel spans.
    const double w = full->GetXSize(), h = full->GetYSize();
    double xs[2] = {0, w}, ys[2] = {0, h};
    TYRNGeoref* g = full->GetGeorefRef();
    bool mapped = g->RasterToGeoref(xs, ys, 2) != 0;
    if (mapped && !g->IsGeosysCompatible(output)) mapped = g->GeorefToGeoref(output, xs, ys, 2) != 0;
    if (mapped) mapped = output->GeorefToRaster(xs, ys, 2) != 0;
    double dx = std::fabs(xs[1] - xs[0]), dy = std::fabs(ys[1] - ys[0]);
    // A span of nearly zero output pixels would make the division below blow up, so it counts as
    // one pixel.
    if (dx < 1e-9) dx = 1.0;
    if (dy < 1e-9) dy = 1.0;
    const double sx = w / dx, sy = h / dy;
    // A raster 9000 pixels wide that covers 1000 output pixels has sx = 9 and qualifies. More than
    // 3 in one direction is enough, but the placement must be invertible, the layer unrotated and
    // the file handle valid.
    const bool dynamic = mapped && Invertible(g) && std::isfinite(sx) && std::isfinite(sy) && (sx > 3 || sy > 3) &&
                         !layer->IsRotated(nullptr) && IMPHandleValid(fp);
    if (!dynamic) {
      choice->madeGeoref->DestroyNow();
      choice->madeGeoref = nullptr;
      choice->georef = full->GetGeorefRef();
    } else {
      TYRNRasterLayer* reduced = bitmap ? static_cast<TYRNRasterLayer*>(new TYRNBitmapLayer(
                                              channel, fp, this, "DynamicOverviewLayer", sx, sy, full))
                                        : new TYRNImageLayer(channel, fp, this, "DynamicOverviewLayer", sx, sy, full);
      choice->madeLayer = reduced;
      choice->overview = reduced;
      choice->tiles = reduced->GetTileLayerRef();
      // The georef is taken from the reduced layer's own tiles, so the choice describes the pixels
      // that will actually be read.
      choice->madeGeoref->SetFrom(choice->tiles->GetGeorefRef());
      choice->dynamic = 1;
    }
  }
  // The source's own no-data setting stays when the warper has none.
  if (background && choice->tiles) choice->tiles->SetTileBGValue2(background);
}

// Chooses the resolution for the main source and stores the result in the warper's members.
// Returns null when the full resolution itself is used; a null layer clears the source members.
TYRNRasterLayer* TYRNRasterWarper::GetOverviewLayer(TYRNRasterLayer* layer, TYRNTileLayer* output) {
  // The objects of the previous choice go: nothing reads them any more.
  Choice previous{nullptr, nullptr, nullptr, nullptr, 0, madeGeoref, madeLayer};
  ReleaseChoice(&previous);
  TYRNTileLayer* full = layer ? layer->GetTileLayerRef() : nullptr;
  Choice c;
  ChooseResolution(layer, full, output ? output->GetGeorefRef() : outputGeoref, &c);
  sourceTileLayer = c.tiles;
  sourceGeoref = c.georef;
  overviewLayer = c.overview;
  dynamicOverview = c.dynamic;
  madeGeoref = c.madeGeoref;
  madeLayer = c.madeLayer;
  return overviewLayer;
}

// Keeps one choice per additional source and reuses it while the source at that index is
// unchanged. A change of the output georef is not noticed here; DropAdditionalChoices forces a new
// choice. Growing the vector can move its elements, so a reference should not be held across calls
// with a higher index.
const TYRNRasterWarper::Choice& TYRNRasterWarper::AdditionalChoice(int index) {
  if (additionalChoices.size() < static_cast<size_t>(index) + 1)
    additionalChoices.resize(static_cast<size_t>(index) + 1);
  TYRNTileLayer* source = static_cast<TYRNTileLayer*>(additionalSourceLayers[index]);
  Choice& kept = additionalChoices[static_cast<size_t>(index)];
  if (kept.input == source && kept.tiles) return kept;
  ReleaseChoice(&kept);
  TYRNObject* parent = source ? source->GetParent() : nullptr;
  // A source whose parent is no raster layer gives a null layer, and ChooseResolution then uses
  // its full resolution.
  TYRNRasterLayer* layer = parent && parent->IsA("TYRNRasterLayer") ? static_cast<TYRNRasterLayer*>(parent) : nullptr;
  ChooseResolution(layer, source, outputGeoref, &kept);
  return kept;
}

// Passes an edit of the full resolution on to the output. With an overview in use the rectangle is
// converted to overview pixels, and the pixels are resampled only for a tile-modified event;
// without one the rectangle already fits the source.
void TYRNRasterWarper::RefreshDynamicOverview(XOMEvent* event, XOMRect* rect) {
  if (!sourceLayer || !rect) return;
  if (overviewLayer && fullResTileLayer) {
    const XOMRect reduced = ResampleFullResToOverview(fullResTileLayer, overviewLayer->GetTileLayerRef(), rect,
                                                      event && event->GetCode() == JTileModifiedEvent::Code);
    InvalidateOutputLayer(reduced);
  } else if (sourceTileLayer) {
    InvalidateOutputLayer(*rect);
  }
}

// Converts a full-resolution rectangle to overview pixels and, if asked, refreshes those pixels. A
// missing argument or failed conversion returns the one-pixel rectangle at the origin.
XOMRect TYRNRasterWarper::ResampleFullResToOverview(TYRNTileLayer* full, TYRNTileLayer* overview, XOMRect* rect,
                                                    int resample) {
  XOMRect result(0, 0, 1, 1);
  if (!full || !overview || !rect) return result;
  TYRNGeoref* fg = full->GetGeorefRef();
  TYRNGeoref* og = overview->GetGeorefRef();
  double xs[2] = {static_cast<double>(rect->x), static_cast<double>(rect->x) + rect->width};
  double ys[2] = {static_cast<double>(rect->y), static_cast<double>(rect->y) + rect->height};
  if (!fg->RasterToGeoref(xs, ys, 2)) return result;
  if (!fg->IsGeosysCompatible(og) && !fg->GeorefToGeoref(og, xs, ys, 2)) return result;
  if (!og->GeorefToRaster(xs, ys, 2)) return result;
  int ox[2], oy[2];
  for (int i = 0; i < 2; ++i) {
    ox[i] = RoundAway(xs[i]);
    oy[i] = RoundAway(ys[i]);
  }
  // The rounded overview corners are mapped back, so that source and target windows cover the same
  // ground. At factor 9, columns 10 to 35 become 1.11 and 3.89, round to 1 and 4, and return as 9
  // to 36.
  double bx[2] = {static_cast<double>(ox[0]), static_cast<double>(ox[1])};
  double by[2] = {static_cast<double>(oy[0]), static_cast<double>(oy[1])};
  if (!og->RasterToGeoref(bx, by, 2)) return result;
  if (!og->IsGeosysCompatible(fg) && !og->GeorefToGeoref(fg, bx, by, 2)) return result;
  if (!fg->GeorefToRaster(bx, by, 2)) return result;

  const int overviewW = static_cast<int>(overview->GetXSize()), overviewH = static_cast<int>(overview->GetYSize());
  const double fullW = full->GetXSize(), fullH = full->GetYSize();
  // Minimum and absolute difference are used because the conversions may swap the order of the
  // corners.
  XOMRect target(std::min(ox[0], ox[1]), std::min(oy[0], oy[1]), std::abs(ox[1] - ox[0]), std::abs(oy[1] - oy[0]));
  target.width = std::min(target.width, overviewW - target.x);
  target.height = std::min(target.height, overviewH - target.y);
  double wx = std::min(bx[0], bx[1]), wy = std::min(by[0], by[1]);
  double ww = std::min(std::fabs(bx[1] - bx[0]), fullW - wx), wh = std::min(std::fabs(by[1] - by[0]), fullH - wy);
  if (resample && target.width > 0 && target.height > 0 && ww > 0 && wh > 0 && target.x >= 0 && target.y >= 0 &&
      wx >= 0 && wy >= 0) {
    ::Debug("Resampling editing full-res data from tile layer %p to overview tile layer %p.\n",
            static_cast<void*>(full), static_cast<void*>(overview));
    TYRNResampleTileLayerFromTileLayer(overview, target.x, target.y, target.width, target.height, full, wx, wy, ww, wh);
  }
  result = target;
  // A small edit can round to an empty target; at least one pixel is still returned, so the caller
  // has something to invalidate.
  result.width = std::max(result.width, 1);
  result.height = std::max(result.height, 1);
  return result;
}

void TYRNFillWarperHooks(TYRNRasterServiceHooks& hooks) {
  hooks.ResampleFullResToOverview = [](TYRNTileLayer* full, TYRNTileLayer* overview, XOMRect* rect, int mode) {
    TYRNRasterWarper::ResampleFullResToOverview(full, overview, rect, mode);
  };
}

// Starts from the hooks already installed and replaces one entry, so the others survive.
void TYRNInstallWarperHooks() {
  TYRNRasterServiceHooks hooks = TYRNGetRasterServiceHooks();
  TYRNFillWarperHooks(hooks);
  TYRNSetRasterServiceHooks(&hooks);
}

// The raster warper's filling of output tiles: one pass per tile region
// the output asks for. The source part that the region needs is fetched
// in one request, then each tile that is not valid is filled by the case
// its transform type allows: whole tiles copied, rows copied, whole tiles
// scaled, or a resampling routine run over computed source positions.
// Additional layers (the other channels of one display) are filled in the
// same pass from their own sources at the main layer's positions.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "base/low/debug.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrngeoref.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnprogress.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnresample.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/render/objects/tyrntileregion.h"
#include "base/render/renderers/tyrnwarper.h"
#include "base/xom/rect.h"

namespace {

// Clears mask bits [from, to) of a tile of `count` pixels.
void ClearMask(TYRNMask* mask, long from, long to) {
  // ClearRange takes a start and a length, hence the subtraction. An empty or reversed span does
  // nothing, so callers can pass margins that may be zero wide without testing them first.
  if (to > from) mask->ClearRange(from, to - from);
}

// Copies the validity of width x height source pixels from (sx, sy) onto
// output pixels from start, rows `outStride` apart, looking the tiles up
// as the copy routines do. Pixels whose tile is not in the list get none.
void CopyValidity(TYRNMask* mask, int start, int outStride, int sx, int sy, int width, int height,
                  const XOMArray* tiles, int tilesPerRow, int originX, int originY, int tw, int th) {
  // A null tile list counts as zero tiles, so the lookup below finds nothing and the pixels lose
  // their validity.
  const int count = tiles ? tiles->GetCount() : 0;
  for (int j = 0; j < height; ++j) {
    const int y = sy + j;
    // Division truncates towards zero, so a y above the origin could give row 0. The test on
    // originY inside the loop rejects such a y before the row is used.
    const int row = th > 0 ? (y - originY) / th : 0;
    int i = 0;
    while (i < width) {
      const int x = sx + i;
      const long at = static_cast<long>(start) + static_cast<long>(j) * outStride + i;
      // Left of or above the tile grid, or with no usable tile size, there is no tile to index.
      // The remainder of this row is cleared in one step and the next row is tried.
      if (x < originX || y < originY || tw < 1 || th < 1) {
        mask->ClearRange(at, width - i);
        break;
      }
      const int column = (x - originX) / tw;
      const int index = column + tilesPerRow * row;
      // The run of this row inside one source tile.
      const int run = std::max(1, std::min(width - i, (column + 1) * tw + originX - x));
      TYRNTile* tile = index >= 0 && index < count ? static_cast<TYRNTile*>((*tiles)[index]) : nullptr;
      const TYRNMask* from = tile ? tile->GetMaskRef() : nullptr;
      // A missing tile, a missing mask and a fully clear mask are treated alike: the whole run
      // becomes invalid.
      if (!from || from->IsAllClear()) {
        mask->ClearRange(at, run);
      } else if (!from->IsAllSet()) {
        // The mask is asked in the tile's own pixels, so the tile's origin in the source raster is
        // subtracted from x and y.
        const int px = x - (column * tw + originX), py = y - (row * th + originY);
        for (int k = 0; k < run; ++k)
          if (!from->IsSet(px + k, py)) mask->Clear(static_cast<unsigned>(at + k));
      }
      i += run;
    }
  }
}

// The whole-pixel offset from output to source pixels over `count`
// pixels from `from`, as the per-pixel path finds it (the source pixel
// holding each centre moved by `shift`); false when it varies.
bool SteadyOffset(int from, int count, double shift, int* offset) {
  // An empty span has no offset to report; the caller sees false and does not copy.
  if (count < 1) return false;
  // The first pixel fixes the candidate offset. From 256 with shift 2.0, floor(258.5) is 258 and
  // the offset is 2.
  const double first = std::floor(from + 0.5 + shift);
  // The negated comparison also turns down NaN, and the bound keeps the cast to int below within
  // range.
  if (!(std::fabs(first) < 1e9)) return false;
  *offset = static_cast<int>(first) - from;
  // Each pixel is tested, not just the two ends: when a shifted centre falls very near a pixel
  // boundary, rounding can put one column on one side and the next column on the other.
  for (int i = from; i < from + count; ++i)
    if (std::floor(i + 0.5 + shift) != static_cast<double>(i) + *offset) return false;
  return true;
}

// The tile's valid columns and rows inside the output raster.
void ValidExtent(const TYRNTile* tile, int width, int height, int* n, int* m) {
  *n = std::min(width - tile->GetXSize() * tile->GetCol(), tile->GetXSize());
  *m = std::min(height - tile->GetYSize() * tile->GetRow(), tile->GetYSize());
}

// Clears the mask outside the first n columns and m rows of a tile.
void ClearBeyond(TYRNMask* mask, int tw, int th, int n, int m) {
  // A tile wholly inside the raster has nothing to clear.
  if (n >= tw && m >= th) return;
  // Clears the right margin of the rows that hold pixels; the statement after it clears the rows
  // below. With tw 256 and n 100, row 2 loses bits 612 to 767. ValidExtent gives negative values
  // for a tile entirely outside the raster, so both n and m are held at zero before they become
  // bit positions.
  for (int j = 0; j < std::min(m, th); ++j) ClearMask(mask, static_cast<long>(j) * tw + std::max(n, 0), (j + 1L) * tw);
  ClearMask(mask, static_cast<long>(std::max(m, 0)) * tw, static_cast<long>(tw) * th);
}

// The output positions computed and resampled at a time.
constexpr int kBlockColumns = 64, kBlockRows = 16;

// A rectangle held as two corners in continuous coordinates. The negated tests in Empty make a NaN
// edge count as empty, and Intersect answers a zero rectangle for disjoint inputs, which stays
// empty through further intersections.
struct DoubleRect {
  double x0, y0, x1, y1;
  bool Empty() const { return !(x1 > x0) || !(y1 > y0); }
  DoubleRect Intersect(const DoubleRect& o) const {
    DoubleRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    if (r.Empty()) r = DoubleRect{0, 0, 0, 0};
    return r;
  }
};

}  // namespace

// ---- the information record ----

TYRNRasterWarperInfo::TYRNRasterWarperInfo(TYRNRasterWarper* warper, const char* name, TYRNTileLayer* out)
    : TYRNObject(warper, name) {
  mcRegisterTYRNClass("TYRNRasterWarperInfo", "TYRNObject", nullptr);
  output = out;
  // Without a warper the record keeps its empty defaults, which the destructor can release without
  // harm.
  if (!warper) return;
  // Pointers are moved, not duplicated: from here the record owns the region and both buffers. The
  // source layer and its tile size are not part of the warper's region state;
  // GetManyApproxSourceRegion fills them in afterwards.
  region = warper->approxRegion;
  data = warper->regionData;
  bitmap = warper->regionBitmap;
  x0 = warper->regionX0;
  x1 = warper->regionX1;
  y0 = warper->regionY0;
  y1 = warper->regionY1;
  stride = warper->stride;
  allValid = warper->allValid;
  allInvalid = warper->allInvalid;
  // Tells FreeRegionState to forget its pointers without releasing them; otherwise the region and
  // buffers would be freed both there and in this record's destructor.
  warper->regionHandedOver = true;
}

// The region is checked with the registry first, since it may already be gone when the record
// dies. Data and bitmap are null for an unpacked region, and free accepts null.
TYRNRasterWarperInfo::~TYRNRasterWarperInfo() {
  if (region && GetTYRNRegistry()->Verify(region, "TYRNTileRegion")) region->DestroyNow();
  std::free(data);
  std::free(bitmap);
}

// ---- region state ----

void TYRNRasterWarper::FreeRegionState() {
  // Releases the region and buffers only while the warper still owns them. After a record has
  // taken them over, the pointers are merely dropped below.
  if (!regionHandedOver) {
    if (approxRegion && GetTYRNRegistry()->Verify(approxRegion, "TYRNTileRegion")) approxRegion->DestroyNow();
    std::free(regionData);
    std::free(regionBitmap);
  }
  approxRegion = nullptr;
  regionTiles = nullptr;
  regionData = nullptr;
  regionBitmap = nullptr;
  // Ownership starts afresh with the next fetch: until a record takes it over, the new state
  // belongs to the warper again.
  regionHandedOver = false;
  regionX0 = regionX1 = regionY0 = regionY1 = 0;
  stride = 0;
  allValid = allInvalid = 0;
}

// The records go first and release what they own. The warper's own pointers may then refer to
// freed memory, but the hand-over flag is still set for them, so FreeRegionState just clears them.
void TYRNRasterWarper::InitializeManyApproxSourceRegion() {
  for (TYRNRasterWarperInfo* info : infos)
    if (GetTYRNRegistry()->Verify(info, "TYRNRasterWarperInfo")) info->DestroyNow();
  infos.clear();
  FreeRegionState();
}

// Maps the four corners of the output region into source pixels, fetches the box around them and
// leaves the result in the region members. Whenever it returns early those members stay empty,
// which callers read as no source data.
void TYRNRasterWarper::GetApproxSourceRegion(TYRNTileRegion* region, TYRNTileLayer* source, int pack) {
  FreeRegionState();
  if (!region || !source) return;
  // The region's start is given in tiles, the mapping works in output pixels.
  const int x = region->GetStartCol() * outputTileWidth, y = region->GetStartRow() * outputTileHeight;
  const double w = region->GetXSize(), h = region->GetYSize();
  double xs[4] = {static_cast<double>(x), static_cast<double>(x), x + w, x + w};
  double ys[4] = {static_cast<double>(y), y + h, static_cast<double>(y), y + h};
  const int sw = static_cast<int>(source->GetXSize()), sh = static_cast<int>(source->GetYSize());
  // The corners are converted in place, in one call. The box around them encloses an affine image
  // exactly; for a curved mapping it is only an approximation.
  if (!OutputToSource(xs, ys, 4)) return;
  double minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
  for (int i = 1; i < 4; ++i) {
    minX = std::min(minX, xs[i]);
    maxX = std::max(maxX, xs[i]);
    minY = std::min(minY, ys[i]);
    maxY = std::max(maxY, ys[i]);
  }
  // Infinite or NaN corners would make the casts to int below undefined.
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return;
  // Clamping each side to the raster makes a region that lies wholly outside collapse to zero
  // width or height, which the size test below catches before any fetch.
  const double left = std::min(std::max(minX, 0.0), static_cast<double>(sw));
  const double top = std::min(std::max(minY, 0.0), static_cast<double>(sh));
  const double right = std::min(std::max(maxX, 0.0), static_cast<double>(sw));
  const double bottom = std::min(std::max(maxY, 0.0), static_cast<double>(sh));
  // Whole pixels that the box touches.
  const int px = static_cast<int>(std::floor(left)), py = static_cast<int>(std::floor(top));
  // Floor on the near side and ceil on the far side. A box from 10.3 to 20.1 starts at pixel 10
  // and is 21 - 10 = 11 pixels wide, so pixels 10 to 20 are fetched.
  const XOMRect pixels(px, py, static_cast<int>(std::ceil(right)) - px, static_cast<int>(std::ceil(bottom)) - py);
  if (pixels.width < 1 || pixels.height < 1) return;
  Debug("Warper fetching approximate source region from tile layer %p.\n", static_cast<void*>(source));
  TYRNTileRegion* fetched = source->GetTileRegionPix(&pixels, 1);
  Debug("Data fetch complete\n");
  if (!fetched) return;
  // Packed form: pixels and validity are gathered into single buffers with a common stride, after
  // which the tiles are no longer needed and the region can go. The buffers are later released
  // with free.
  if (pack) {
    regionData = fetched->RepackTileData(&regionX0, &regionY0, &regionX1, &regionY1);
    regionBitmap = fetched->RepackTileMask(&allValid, &allInvalid);
    stride = regionX1 - regionX0;
    fetched->DestroyNow();
    return;
  }
  // Unpacked form: the tile list is borrowed from the region, so it may be used only while
  // approxRegion lives.
  approxRegion = fetched;
  regionTiles = fetched->GetTilesRef();
  // The origin is that of the first tile, which can lie left of or above the pixels asked for,
  // because the copy routines find tiles by dividing the distance from this origin.
  regionX0 = fetched->GetStartCol() * source->GetTileXSize();
  regionY0 = fetched->GetStartRow() * source->GetTileYSize();
  // The last tile may reach past the raster. With a 1000 pixel wide source, 256 pixel tiles and a
  // region of just column 3, the range is 768 to 1000 rather than to 1024, and the stride is 232.
  regionX1 = std::min(regionX0 + static_cast<int>(fetched->GetXSize()), sw);
  regionY1 = std::min(regionY0 + static_cast<int>(fetched->GetYSize()), sh);
  stride = regionX1 - regionX0;
}

void TYRNRasterWarper::GetManyApproxSourceRegion(TYRNTileRegion* region, int pack) {
  InitializeManyApproxSourceRegion();
  GetApproxSourceRegion(region, sourceTileLayer, pack);
  // The record must be made before the next fetch: GetApproxSourceRegion begins by freeing any
  // state that has not been handed over. The main pair is record 0 and additional pair i is record
  // i + 1, the order that GetTilesFromManyApproxRegion follows too.
  TYRNRasterWarperInfo* main = new TYRNRasterWarperInfo(this, "TYRNRasterWarperInfo", outputTileLayer);
  main->source = sourceTileLayer;
  main->tileWidth = sourceTileWidth;
  main->tileHeight = sourceTileHeight;
  infos.push_back(main);
  // Each further channel is read at its own chosen resolution, kept from
  // pass to pass; the main pair's mapping serves every pair.
  for (int i = 0; i < additionalOutputLayers.GetCount(); ++i) {
    const Choice& choice = AdditionalChoice(i);
    // With no tile layer chosen this leaves the state empty. A record is still made, with a null
    // source, so that the indices of records and tiles keep matching.
    GetApproxSourceRegion(region, choice.tiles, pack);
    TYRNRasterWarperInfo* info =
        new TYRNRasterWarperInfo(this, "TYRNRasterWarperInfo", static_cast<TYRNTileLayer*>(additionalOutputLayers[i]));
    info->source = choice.tiles;
    info->tileWidth = choice.tiles ? choice.tiles->GetTileXSize() : 0;
    info->tileHeight = choice.tiles ? choice.tiles->GetTileYSize() : 0;
    infos.push_back(info);
  }
}

std::vector<TYRNTile*> TYRNRasterWarper::GetTilesFromManyApproxRegion(TYRNTile* tile) {
  std::vector<TYRNTile*> tiles;
  tiles.push_back(tile);
  for (int i = 0; i < additionalOutputLayers.GetCount(); ++i) {
    TYRNTileLayer* layer = static_cast<TYRNTileLayer*>(additionalOutputLayers[i]);
    // A missing layer adds a null entry instead of being left out, because FillDataPerPixel pairs
    // these tiles with the records by index.
    tiles.push_back(layer ? layer->GetTileRef2(tile->GetCol(), tile->GetRow()) : nullptr);
  }
  return tiles;
}

// ---- the pass ----

void TYRNRasterWarper::WarpTileRegion(TYRNTileRegion* region) {
  // A region that is already valid needs no work, and one belonging to another layer would be
  // filled with this warper's mapping by mistake.
  if (!region || region->IsValid() || !outputTileLayer || region->GetTileLayerRef() != outputTileLayer) return;
  Debug("WarpTileRegion called on warper %p.\n", static_cast<void*>(this));
  PMStartTiming(GetClassName());
  // The region state dies with the pass, however it ends.
  struct EndOfPass {
    // The destructor runs at each return below, so the region state is released and the timing
    // started above is ended on early exits as well.
    TYRNRasterWarper* warper;
    ~EndOfPass() {
      warper->InitializeManyApproxSourceRegion();
      PMEndTiming(warper->GetClassName());
    }
  } end{this};
  // The source tile layer is set up on first need. It can still be missing afterwards, in which
  // case the tiles stay invalid.
  if (!sourceTileLayer) SetupSourceTileLayer();
  if (!sourceTileLayer || !outputTileLayer) return;

  std::vector<TYRNTileLayer*> layers{outputTileLayer};
  for (int i = 0; i < additionalOutputLayers.GetCount(); ++i)
    layers.push_back(static_cast<TYRNTileLayer*>(additionalOutputLayers[i]));
  std::vector<int> honour;
  for (TYRNTileLayer* layer : layers) {
    // The layers get the background value before filling; whether each honours it is kept in a
    // list parallel to layers, for the masking at the end.
    if (layer) layer->SetTileBGValue2(background);
    honour.push_back(layer ? layer->GetHonourBGValue() : 0);
  }

  // The copy cases with further channels copy each of them as well where
  // that finds the pixels nearest neighbour at the main channel's
  // positions would; elsewhere they take that per-pixel path.
  const bool copies = transformType == JWTOneToOne || transformType == JWTOneToOneOffset;
  if (copies && layers.size() > 1) {
    // A refusal comes before a single tile is filled, so the per-pixel path finds every tile that
    // was invalid still waiting for it.
    if (!FillCopiesOfEveryLayer(region)) FillDataGeneralCase(region);
  } else
    switch (transformType) {
      case JWTOneToOne:
        FillDataOneToOne(region);
        break;
      case JWTOneToOneOffset:
        FillDataOneToOneOffset(region);
        break;
      case JWTStretch:
        FillDataStretch(region);
        break;
      case JWTAffine:
        FillDataAffine(region);
        break;
      case JWTUserPixelByPixel:
      case JWTUserScanlineByScanline:
      case JWTGenericGeoref:
      case JWTReprojection:
        FillDataGeneralCase(region);
        break;
      // Without a mapping the tiles are left as they are and are not marked valid.
      default:
        break;
    }

  // With one layer the region masks its own tiles. With more, the tiles of the other layers are
  // not in the region and have to be looked up one by one below.
  if (layers.size() == 1) {
    if (honour[0] == 1) region->SetMaskByBGValue(1);
    return;
  }
  if (std::none_of(honour.begin(), honour.end(), [](int h) { return h != 0; })) return;
  const XOMArray* tiles = region->GetTilesRef();
  for (int t = 0; t < tiles->GetCount(); ++t) {
    TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[t]);
    for (size_t k = 0; k < layers.size(); ++k) {
      if (!honour[k] || !layers[k]) continue;
      TYRNTile* same = k == 0 ? tile : layers[k]->GetAllocTileRef2(tile->GetCol(), tile->GetRow());
      // Tiles that this pass did not fill, and that were not valid before, are passed over: they
      // hold no pixels to compare with the background.
      if (same && same->IsValid()) same->SetMaskByBGValue(1);
    }
  }
}

// ---- identical geometry ----

void TYRNRasterWarper::FillDataOneToOne(TYRNTileRegion* region) {
  // Whole tiles can be copied only if both layers share tile size and data type and no process is
  // attached. Otherwise the pixels are copied by rows with the offset set to zero, since
  // FillDataOneToOneOffset reads nA1 and nB1.
  if (process || !sourceTileLayer || sourceTileWidth != outputTileWidth || sourceTileHeight != outputTileHeight ||
      sourceTileLayer->GetDataType() != outputTileLayer->GetDataType()) {
    nA1 = nB1 = 0;
    FillDataOneToOneOffset(region);
    return;
  }
  const XOMRect tileRect(region->GetStartCol(), region->GetStartRow(), region->GetNumCols(), region->GetNumRows());
  TYRNTileRegion* fetched = sourceTileLayer->GetTileRegion(&tileRect, 1, nullptr, 0, 1);
  // With no source region the tiles stay invalid, unlike in CopyRegion, which marks them valid
  // with a clear mask.
  if (!fetched) return;
  const XOMArray* out = region->GetTilesRef();
  const XOMArray* in = fetched->GetTilesRef();
  std::vector<TYRNTile*> filled;
  for (int i = 0; i < out->GetCount(); ++i) {
    TYRNTile* tile = static_cast<TYRNTile*>((*out)[i]);
    if (tile->IsValid()) continue;
    filled.push_back(tile);
    // Both regions cover the same tile rectangle, so the same index stands for the same tile place
    // in both lists.
    TYRNTile* from = i < in->GetCount() ? static_cast<TYRNTile*>((*in)[i]) : nullptr;
    unsigned char* to = tile->GetDataRef();
    // The smaller of the two sizes bounds the copy, so neither buffer is overrun when they differ.
    if (from && to && from->GetDataRef())
      std::memcpy(to, from->GetDataRef(), static_cast<size_t>(std::min(tile->GetMemSize(), from->GetMemSize())));
    else
      tile->GetMaskRef()->ClearAll();
    tile->SetValid(1);
  }
  // Validity is carried over for the whole region at once, after the data. The clearing past the
  // raster's edge has to follow, because this copy could set those bits again.
  outputTileLayer->CopyMask(sourceTileLayer, region->GetStartCol() * outputTileWidth,
                            region->GetStartRow() * outputTileHeight, static_cast<int>(region->GetXSize()),
                            static_cast<int>(region->GetYSize()), region->GetStartCol() * outputTileWidth,
                            region->GetStartRow() * outputTileHeight);
  // Whatever the source keeps past the raster's edge is no data here.
  for (TYRNTile* tile : filled) {
    int n = 0, m = 0;
    ValidExtent(tile, outputWidth, outputHeight, &n, &m);
    ClearBeyond(tile->GetMaskRef(), tile->GetXSize(), tile->GetYSize(), n, m);
  }
  fetched->DestroyNow();
}

// ---- integer translation ----

void TYRNRasterWarper::FillDataOneToOneOffset(TYRNTileRegion* region) {
  CopyRegion(region, outputTileLayer, sourceTileLayer, nA1, nB1, sourceWidth, sourceHeight);
}

void TYRNRasterWarper::CopyRegion(TYRNTileRegion* region, TYRNTileLayer* output, TYRNTileLayer* source, int dx, int dy,
                                  int sw, int sh) {
  // Asks for the unpacked form, since the copy routines and CopyValidity look pixels up through
  // the tile list.
  GetApproxSourceRegion(region, source, 0);
  // Tile size and raster extent come from the main output layer, so a further output layer is
  // expected to share its tile grid.
  const int tw = outputTileWidth, th = outputTileHeight;
  const int tilesPerRow = approxRegion ? approxRegion->GetNumCols() : 0;
  const int stw = source == sourceTileLayer ? sourceTileWidth : source->GetTileXSize();
  const int sth = source == sourceTileLayer ? sourceTileHeight : source->GetTileYSize();
  const bool bitmap = output->GetDataType() == 10;
  // The copy routines read the source as the output's type.
  const bool copyable = copyRoutine && source->GetDataType() == output->GetDataType();
  const XOMArray* tiles = region->GetTilesRef();
  for (int t = 0; t < tiles->GetCount(); ++t) {
    TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[t]);
    // A further layer's tile at the place of the main one, allocated.
    if (output != outputTileLayer) tile = output->GetTileRef2(tile->GetCol(), tile->GetRow());
    if (!tile || tile->IsValid()) continue;
    TYRNMask* mask = tile->GetMaskRef();
    int n = 0, m = 0;
    ValidExtent(tile, outputWidth, outputHeight, &n, &m);
    // The source position of the tile's first pixel. The two adjustments below trim it when it
    // falls left of or above the source.
    int sx = tw * tile->GetCol() + dx, sy = th * tile->GetRow() + dy;
    long o = 0;
    // With 256 pixel tiles, column 0 and dx -10, sx is -10: ten columns are lost, writing starts
    // at o = 10 and reading at source column 0.
    if (sx < 0) {
      n += sx;
      o = -sx;
      sx = 0;
    }
    // Adds whole rows to the start: with sy -3 and o already 10, o becomes 10 + 3 * 256 = 778,
    // which is row 3, column 10.
    if (sy < 0) {
      m += sy;
      o -= static_cast<long>(tw) * sy;
      sy = 0;
    }
    const int columns = std::min(sw - sx, n), rows = std::min(sh - sy, m);
    unsigned char* data = tile->GetDataRef();
    const long end = static_cast<long>(tw) * th;
    // Nothing to copy still counts as an answer: the mask is cleared and the tile is marked valid
    // below, as an empty one.
    if (columns <= 0 || rows <= 0 || !copyable || !approxRegion || !data) {
      mask->ClearAll();
    } else {
      // All bits are set first because ClearMask and CopyValidity only remove validity.
      mask->SetAll();
      if (bitmap) std::memset(data, 0, static_cast<size_t>(tile->GetMemSize()));
      // Full width means that no column was trimmed, so o is at the start of a row and the copied
      // rows lie end to end. One call serves them all, and only the stretches before and after
      // need clearing.
      if (columns == tw) {
        ClearMask(mask, 0, o);
        copyRoutine(data, static_cast<int>(o), sx, sy, columns, rows, regionTiles, tilesPerRow, regionX0, regionY0, stw,
                    sth);
        CopyValidity(mask, static_cast<int>(o), tw, sx, sy, columns, rows, regionTiles, tilesPerRow, regionX0, regionY0,
                     stw, sth);
        ClearMask(mask, o + static_cast<long>(columns) * rows, end);
      } else {
        ClearMask(mask, 0, o);
        for (int j = 0; j < rows; ++j) {
          copyRoutine(data, static_cast<int>(o), sx, sy + j, columns, 1, regionTiles, tilesPerRow, regionX0, regionY0,
                      stw, sth);
          CopyValidity(mask, static_cast<int>(o), tw, sx, sy + j, columns, 1, regionTiles, tilesPerRow, regionX0,
                       regionY0, stw, sth);
          // One tile width on from o is the same column in the next row, so this span covers the
          // right margin of this row and the left margin of the next. With o 10 and 246 columns,
          // bits 256 to 265 are cleared. The cap keeps the last row's span inside the tile.
          const long next = std::min(o + tw, end);
          ClearMask(mask, o + columns, next);
          o = next;
        }
        // Clears the rows below the copied ones; the row loop has already dealt with the side
        // margins.
        ClearMask(mask, o, end);
      }
    }
    tile->SetValid(1);
  }
  // No record takes over the region in this path, so it is released here, before the next layer is
  // fetched.
  FreeRegionState();
}

bool TYRNRasterWarper::FillCopiesOfEveryLayer(TYRNTileRegion* region) {
  const int type = outputTileLayer->GetDataType();
  if (!copyRoutine || type == 10 || !sourceTileLayer || sourceTileLayer->GetDataType() != type) return false;
  // The per-pixel path reads the source pixel under each output pixel's
  // centre: a copy must find the same one for every column and row of the
  // region, rounding and all.
  const double shiftX = transformType == JWTOneToOneOffset ? A1 : 0,
               shiftY = transformType == JWTOneToOneOffset ? B1 : 0;
  const int x0 = region->GetStartCol() * outputTileWidth, y0 = region->GetStartRow() * outputTileHeight;
  int dx = 0, dy = 0;
  if (!SteadyOffset(x0, static_cast<int>(region->GetXSize()), shiftX, &dx) ||
      !SteadyOffset(y0, static_cast<int>(region->GetYSize()), shiftY, &dy))
    return false;
  // All pairs are collected and checked before the first copy. A type mismatch in the last one can
  // therefore still return false with every tile untouched.
  std::vector<std::pair<TYRNTileLayer*, TYRNTileLayer*>> pairs{{outputTileLayer, sourceTileLayer}};
  for (int i = 0; i < additionalOutputLayers.GetCount(); ++i) {
    auto* output = static_cast<TYRNTileLayer*>(additionalOutputLayers[i]);
    TYRNTileLayer* source = AdditionalChoice(i).tiles;
    if (!output || !source || output->GetDataType() != type || source->GetDataType() != type) return false;
    pairs.emplace_back(output, source);
  }
  for (const auto& pair : pairs) {
    const bool main = pair.second == sourceTileLayer;
    CopyRegion(region, pair.first, pair.second, dx, dy, main ? sourceWidth : static_cast<int>(pair.second->GetXSize()),
               main ? sourceHeight : static_cast<int>(pair.second->GetYSize()));
  }
  return true;
}

// ---- axis-parallel stretch ----

void TYRNRasterWarper::FillDataStretch(TYRNTileRegion* region) {
  // Fetches unpacked regions and makes one record per layer; the resampling at the end takes its
  // output and source layers from these records.
  GetManyApproxSourceRegion(region, 0);
  Debug("**Warping** : FillDataStretch.\n");
  double sx0 = 0, sy0 = 0, sx1 = sourceWidth, sy1 = sourceHeight;
  DoubleRect out{0, 0, 0, 0};
  // If either corner cannot be mapped, out stays empty and the tiles end up valid with clear
  // masks.
  if (SourceToOutput(0, 0, &sx0, &sy0) && SourceToOutput(sourceWidth, sourceHeight, &sx1, &sy1)) {
    // A mirrored axis swaps the mapped corners, so the smaller and larger values are sorted out
    // here.
    const DoubleRect extent{std::min(sx0, sx1), std::min(sy0, sy1), std::max(sx0, sx1), std::max(sy0, sy1)};
    const double rx = region->GetStartCol() * outputTileWidth, ry = region->GetStartRow() * outputTileHeight;
    const DoubleRect pixels{rx, ry, rx + region->GetXSize(), ry + region->GetYSize()};
    const DoubleRect active{activeArea.x, activeArea.y, activeArea.x + activeArea.width,
                            activeArea.y + activeArea.height};
    out = extent.Intersect(pixels).Intersect(active);
  }
  // The output pixels whose centres lie inside, and the source window
  // they span.
  XOMRect pixelsOut(0, 0, 0, 0);
  double wx = 0, wy = 0, ww = 0, wh = 0;
  if (!out.Empty()) {
    // A pixel i belongs to the range when its centre i + 0.5 is at or after the start and before
    // the end. For 2.3 to 5.6 this gives ceil(1.8) = 2 and ceil(5.1) = 6, so pixels 2 to 5.
    const int ox0 = static_cast<int>(std::ceil(out.x0 - 0.5)), oy0 = static_cast<int>(std::ceil(out.y0 - 0.5));
    const int ox1 = static_cast<int>(std::ceil(out.x1 - 0.5)), oy1 = static_cast<int>(std::ceil(out.y1 - 0.5));
    double ax = std::max(ox0, 0), ay = std::max(oy0, 0), bx = ox1, by = oy1;
    if (ox1 > ox0 && oy1 > oy0 && OutputToSource(ax, ay, &ax, &ay) && OutputToSource(bx, by, &bx, &by)) {
      // The window is cut to the source raster, since the mapped edges of whole output pixels can
      // reach slightly past it.
      wx = std::max(ax, 0.0);
      wy = std::max(ay, 0.0);
      ww = std::min(bx, static_cast<double>(sourceWidth)) - wx;
      wh = std::min(by, static_cast<double>(sourceHeight)) - wy;
      // Set only when a real source window exists; otherwise pixelsOut stays empty, the masks are
      // cleared and no resampling follows.
      if (ww > 0 && wh > 0) pixelsOut = XOMRect(ox0, oy0, ox1 - ox0, oy1 - oy0);
    }
  }
  const XOMArray* tiles = region->GetTilesRef();
  for (int t = 0; t < tiles->GetCount(); ++t) {
    for (TYRNTile* tile : GetTilesFromManyApproxRegion(static_cast<TYRNTile*>((*tiles)[t]))) {
      if (!tile || tile->IsValid()) continue;
      TYRNMask* mask = tile->GetMaskRef();
      const int tw = tile->GetXSize(), th = tile->GetYSize();
      const XOMRect own(tile->GetXOff(), tile->GetYOff(), tw, th);
      // The part of this tile that receives pixels, in output raster coordinates; ix and iy below
      // turn it into the tile's own.
      const XOMRect inside = own.RectIntersect(pixelsOut);
      if (inside.width < 1 || inside.height < 1) {
        mask->ClearAll();
      } else {
        mask->SetAll();
        const int ix = inside.x - own.x, iy = inside.y - own.y;
        // The rows above the filled part go first, then the left and right margins of each filled
        // row, then the rows below. A tile at x 256 with a part starting at x 300 has ix 44, so 44
        // bits are cleared at the start of each filled row.
        ClearMask(mask, 0, static_cast<long>(iy) * tw);
        for (int j = iy; j < iy + inside.height; ++j) {
          ClearMask(mask, static_cast<long>(j) * tw, static_cast<long>(j) * tw + ix);
          ClearMask(mask, static_cast<long>(j) * tw + ix + inside.width, (j + 1L) * tw);
        }
        ClearMask(mask, static_cast<long>(iy + inside.height) * tw, static_cast<long>(tw) * th);
      }
      tile->SetValid(1);
    }
  }
  if (outputTileLayer->GetDataType() == 10 || pixelsOut.width < 1 || pixelsOut.height < 1) return;
  // The pixels themselves are written here, one call per layer for the whole rectangle rather than
  // tile by tile, all with the main source's window.
  for (TYRNRasterWarperInfo* info : infos)
    if (info->output && info->source)
      TYRNResampleTileLayerFromTileLayer(info->output, pixelsOut.x, pixelsOut.y, pixelsOut.width, pixelsOut.height,
                                         info->source, wx, wy, ww, wh);
}

// ---- per-pixel cases ----

void TYRNRasterWarper::FillDataAffine(TYRNTileRegion* region) {
  Debug("**Warping** : FillDataAffine().\n");
  // Shares the per-pixel loop with the general case; the difference is made in
  // ComputeSourcePositions, which branches on the transform type.
  FillDataPerPixel(region);
}

void TYRNRasterWarper::FillDataGeneralCase(TYRNTileRegion* region) {
  Debug("**Warping** : FillDataGeneralCase().\n");
  FillDataPerPixel(region);
}

void TYRNRasterWarper::ComputeSourcePositions(int x, int y, int n, int m) {
  const size_t count = static_cast<size_t>(n) * m;
  EnsureCoordinateBuffers(count);
  double* xs = sourceXs.data();
  double* ys = sourceYs.data();
  size_t k = 0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i, ++k) {
      // Positions refer to pixel centres, hence the half.
      const double cx = x + i + 0.5, cy = y + j + 0.5;
      if (transformType == JWTAffine) {
        // The coefficients apply directly to the centre: with A1 10, A2 2 and A3 0, output column
        // 3 has its centre at 3.5 and lands at source x 17.
        xs[k] = A1 + A2 * cx + A3 * cy;
        ys[k] = B1 + B2 * cx + B3 * cy;
      } else {
        xs[k] = cx;
        ys[k] = cy;
      }
    }
  // The affine results are final. In the other cases the buffers hold output centres until this
  // call converts them in place.
  if (transformType == JWTAffine || OutputToSource(xs, ys, static_cast<int>(count))) return;
  // Some positions failed (the edge of a projection's domain): each is
  // tried alone, and those that fail get none.
  k = 0;
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < n; ++i, ++k) {
      // The centre is computed again rather than read from the buffers, which the failed call may
      // have partly overwritten.
      double px = x + i + 0.5, py = y + j + 0.5;
      if (OutputToSource(px, py, &px, &py) && std::isfinite(px) && std::isfinite(py)) {
        xs[k] = px;
        ys[k] = py;
      } else {
        xs[k] = ys[k] = -1;
      }
    }
}

void TYRNRasterWarper::FillDataPerPixel(TYRNTileRegion* region) {
  // Fetches in packed form, because the resampling routine is handed one buffer, one bitmap and a
  // stride for each layer.
  GetManyApproxSourceRegion(region, 1);
  // The copy cases with further channels come here: nearest neighbour at
  // the main channel's positions is their copy.
  const TYRNWarpResampleRoutine routine =
      resampleRoutine ? resampleRoutine : TYRNWarpResampleRoutineFor(outputTileLayer->GetDataType(), 1);
  // With no routine for this data type the tiles stay invalid.
  if (!routine) return;
  const bool bitmap = outputTileLayer->GetDataType() == 10;
  const XOMArray* tiles = region->GetTilesRef();
  const int total = tiles->GetCount();
  for (int t = 0; t < total; ++t) {
    TYRNTile* tile = static_cast<TYRNTile*>((*tiles)[t]);
    const std::vector<TYRNTile*> all = GetTilesFromManyApproxRegion(tile);
    // The main tile can be valid while an additional layer's tile is not, so a place is skipped
    // only when none of its tiles needs filling.
    if (std::all_of(all.begin(), all.end(), [](TYRNTile* x) { return !x || x->IsValid(); })) continue;
    const int tw = tile->GetXSize(), th = tile->GetYSize();
    int n = 0, m = 0;
    ValidExtent(tile, outputWidth, outputHeight, &n, &m);
    // Indices into both all and infos of the layers that still need pixels at this place; tiles
    // settled early are left out.
    std::vector<size_t> filling;
    for (size_t k = 0; k < all.size() && k < infos.size(); ++k) {
      TYRNTile* each = all[k];
      if (!each || each->IsValid()) continue;
      TYRNMask* mask = each->GetMaskRef();
      unsigned char* data = each->GetDataRef();
      // A tile outside the raster, without memory or without a source is finished at once as valid
      // but empty, and takes no part in the loop below.
      if (n <= 0 || m <= 0 || !data || !infos[k]->source) {
        mask->ClearAll();
        each->SetValid(1);
        continue;
      }
      mask->SetAll();
      if (bitmap) std::memset(data, 0, static_cast<size_t>(each->GetMemSize()));
      filling.push_back(k);
    }
    // In blocks of a few rows of a few columns, so that the positions stay
    // in the processor's nearest cache from their computation to their
    // use, and so do the source pixels that neighbouring rows read.
    for (int j0 = 0; !filling.empty() && j0 < m; j0 += kBlockRows)
      for (int i0 = 0; i0 < n; i0 += kBlockColumns) {
        // Blocks at the right and bottom edges shrink to what is left: with n 100 the columns go
        // as 64 and then 36.
        const int rows = std::min(kBlockRows, m - j0), columns = std::min(kBlockColumns, n - i0);
        // Computed once per block and reused for each layer being filled, so all channels are
        // sampled at the same positions.
        ComputeSourcePositions(tile->GetXOff() + i0, tile->GetYOff() + j0, columns, rows);
        for (size_t k : filling) {
          const TYRNRasterWarperInfo* info = infos[k];
          TYRNMask* mask = all[k]->GetMaskRef();
          unsigned char* data = all[k]->GetDataRef();
          // The buffers are packed by the block's actual width, so row j starts at j * columns,
          // while in the tile the same row starts at (j0 + j) * tw + i0.
          for (int j = 0; j < rows; ++j)
            routine(data, (j0 + j) * tw + i0, mask, sourceXs.data() + static_cast<size_t>(j) * columns,
                    sourceYs.data() + static_cast<size_t>(j) * columns, columns, info->data, info->bitmap,
                    info->allInvalid, info->stride, info->x0, info->x1, info->y0, info->y1, info->source,
                    info->tileWidth, info->tileHeight);
        }
      }
    for (size_t k : filling) {
      // Pixels past the raster's edge hold nothing.
      ClearBeyond(all[k]->GetMaskRef(), tw, th, n, m);
      // Marked valid only after all blocks are written and the margins cleared.
      all[k]->SetValid(1);
    }
    // Counts places in the region, not layers. Places skipped above send no event, so the reported
    // count can jump.
    JWarpingProgressEvent* progress = new JWarpingProgressEvent(nullptr);
    progress->SetAttributes("Warping", t + 1, total, 0, 1);
    GetTYRNProgressMonitor()->SendEvent(progress);
  }
}

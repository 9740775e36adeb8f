// Tile regions (their window, repacked pixels and mask), the iterators over one tile and over a tile layer, and the
// amalgamater that merges three byte layers' tiles into contiguous buffers and splits them back.

#include "base/render/objects/tyrntileregion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnmask.h"
#include "base/render/objects/tyrnnodata.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrntile.h"
#include "base/render/objects/tyrntilelayer.h"
#include "base/xom/containers.h"
#include "base/xom/rect.h"

namespace {

// Whole bytes per sample. Type 10, which is packed bits, and types without a case give 0, and
// RepackTileData takes 0 to mean that there is nothing to copy.
int SampleBytes(int dataType) {
  switch (dataType) {
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
      return 4;
    default:
      return 0;
  }
}

// Type 10 makes TYRNStoreSample treat i as a bit index, so masks and bit layers share one bit
// order.
inline void PutBit(unsigned char* bits, int64_t i, bool on) { TYRNStoreSample(bits, 10, i, on ? 1.0 : 0.0); }

// Zeroed bytes for n bits; null when n is negative or too large.
unsigned char* NewBitBuffer(int64_t bits) {
  // The extra byte covers a partly used last byte and keeps the request above zero: 17 bits take 3
  // bytes, and 0 bits still take 1.
  if (bits < 0) return nullptr;
  return static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bits / 8 + 1), 1));
}

// Lays the bits of a region's tiles (row by row, numCols to a row) into a
// packed buffer of the width x height window: bitsOf(i) gives, for tile i,
// the bit of its pixel (x, y) as bitsOf(i)(x, y).
template <class BitsOf>
void PackTileBits(unsigned char* bits, int tileCount, int numCols, int tw, int th, int64_t width, int64_t height,
                  BitsOf bitsOf) {
  for (int i = 0; i < tileCount; ++i) {
    const int tc = i % numCols, tr = i / numCols;
    // Tiles at the right and bottom edges are cut to the window. With tw 64 and a width of 150,
    // tile column 2 gives min(64, 150 - 128) = 22 pixels. A tile wholly outside gets a size of
    // zero or less, and its loops do not run.
    const int w = static_cast<int>(std::min<int64_t>(tw, width - int64_t{tc} * tw));
    const int h = static_cast<int>(std::min<int64_t>(th, height - int64_t{tr} * th));
    // Asked once per tile, so the lookup of the tile's data stays out of the pixel loops.
    const auto bitOf = bitsOf(i);
    for (int line = 0; line < h; ++line)
      for (int px = 0; px < w; ++px)
        PutBit(bits, (int64_t{tr} * th + line) * width + int64_t{tc} * tw + px, bitOf(px, line));
  }
}

// The three layers' tiles at a position, each allocated when missing and,
// with lock set, locked as soon as it is had, so that making the next one
// cannot free it. Answers whether the position takes part: every layer
// has its tile there and, with onlyInvalid, one of them is not valid.
bool CellTiles(TYRNTileLayer* const layers[3], int column, int row, int onlyInvalid, bool lock, TYRNTile* tiles[3]) {
  bool missing = false, anyInvalid = false;
  // The loop goes on after a missing tile so that all three entries are set, to a tile or to null.
  // With lock set, the caller must unlock each entry that is not null, even when the answer is
  // false.
  for (int k = 0; k < 3; ++k) {
    tiles[k] = layers[k]->GetTileRef2(column, row);
    if (!tiles[k]) {
      missing = true;
      continue;
    }
    if (lock) tiles[k]->IncLockCount();
    if (!tiles[k]->IsValid()) anyInvalid = true;
  }
  return !missing && (!onlyInvalid || anyInvalid);
}

}  // namespace

// ---- tile regions ----

TYRNTileRegion::TYRNTileRegion(TYRNTileLayer* tileLayer, int col, int row, int cols, int rowCount)
    : TYRNObject(tileLayer, "TYRNTileRegion"),
      layer(tileLayer),
      startCol(col),
      startRow(row),
      numCols(cols),
      numRows(rowCount) {
  mcRegisterTYRNClass("TYRNTileRegion", "TYRNObject", nullptr);
}

TYRNTileRegion::~TYRNTileRegion() {
  XOMIter it;
  // Gives back the lock that AddTile took on each tile; from then on the tile manager may free
  // them.
  for (XOMObject* o = it.Start(&tiles); o; o = it.Next()) static_cast<TYRNTile*>(o)->DecLockCount();
  // A request still waiting in a queue would hand its receiver this region
  // after it is gone.
  if (layer) {
    layer->DropQueuedEvents(JDataRequestEvent::Code, this);
    layer->DropQueuedEvents(JDataFetchEvent::Code, this);
  }
}

// The lock keeps the tile manager from freeing a tile that the region still points to. Tiles must
// be added row by row, because the repacking methods work out a tile's place from its index alone.
void TYRNTileRegion::AddTile(TYRNTile* tile) {
  tile->IncLockCount();
  tiles.Add(tile);
}

double TYRNTileRegion::GetXOff() const { return static_cast<double>(layer->GetTileXSize()) * startCol; }
double TYRNTileRegion::GetYOff() const { return static_cast<double>(layer->GetTileYSize()) * startRow; }

// The last column is cut at the layer's edge: with tiles 64 wide, startCol 1, numCols 2 and a
// layer 150 wide, the result is min(192, 150) - 64 = 86. A region that starts beyond the edge
// gives a negative size, which the repacking methods raise to 0.
double TYRNTileRegion::GetXSize() const {
  const double tw = layer->GetTileXSize();
  return std::min(tw * (startCol + numCols), layer->GetXSize()) - tw * startCol;
}

double TYRNTileRegion::GetYSize() const {
  const double th = layer->GetTileYSize();
  return std::min(th * (startRow + numRows), layer->GetYSize()) - th * startRow;
}

// The rectangle holds a position and a size, not two corners, and is a new object on each call,
// for the caller to release.
XOMRect* TYRNTileRegion::GetRegionRect() const {
  return new XOMRect(static_cast<int>(GetXOff()), static_cast<int>(GetYOff()), static_cast<int>(GetXSize()),
                     static_cast<int>(GetYSize()));
}

// Either pointer may be null, and that coordinate is then skipped.
void TYRNTileRegion::ClipPoint(int* x, int* y) const {
  const int x0 = static_cast<int>(GetXOff()), y0 = static_cast<int>(GetYOff());
  const int x1 = x0 + static_cast<int>(GetXSize()), y1 = y0 + static_cast<int>(GetYSize());
  if (x) *x = *x < x0 ? x0 : (*x >= x1 ? x1 : *x);
  if (y) *y = *y < y0 ? y0 : (*y >= y1 ? y1 : *y);
}

// One tile that is not valid decides the answer; a region without tiles counts as valid.
int TYRNTileRegion::IsValid() const {
  XOMIter it;
  for (XOMObject* o = it.Start(&tiles); o; o = it.Next())
    if (!static_cast<TYRNTile*>(o)->IsValid()) return 0;
  return 1;
}

void TYRNTileRegion::SetMaskByBGValue(int keep) {
  XOMIter it;
  for (XOMObject* o = it.Start(&tiles); o; o = it.Next()) static_cast<TYRNTile*>(o)->SetMaskByBGValue(keep);
}

void TYRNTileRegion::UndoMark() {
  XOMIter it;
  for (XOMObject* o = it.Start(&tiles); o; o = it.Next()) static_cast<TYRNTile*>(o)->UndoMark();
}

void TYRNTileRegion::Window(int* x0, int* y0, int* x1, int* y1) const {
  *x0 = layer->GetTileXSize() * startCol;
  *y0 = layer->GetTileYSize() * startRow;
  *x1 = *x0 + static_cast<int>(GetXSize());
  *y1 = *y0 + static_cast<int>(GetYSize());
}

// The window is written to the pointers that are not null even if no buffer can be had. The buffer
// comes from calloc, so the caller must release it with free. When the region lacks some of its
// tiles, the buffer is all zero.
void* TYRNTileRegion::RepackTileData(int* px0, int* py0, int* px1, int* py1) const {
  int x0, y0, x1, y1;
  Window(&x0, &y0, &x1, &y1);
  if (px0) *px0 = x0;
  if (py0) *py0 = y0;
  if (px1) *px1 = x1;
  if (py1) *py1 = y1;
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  const int64_t width = std::max(x1 - x0, 0), height = std::max(y1 - y0, 0);
  // Every position of the region must have its tile to be laid out.
  const bool complete = tiles.GetCount() == numCols * numRows;

  // Samples of one bit need not start on a byte boundary in the window, so tile lines cannot be
  // copied as bytes and go bit by bit. This buffer ends at the window's height, unlike the one for
  // the byte types below.
  if (layer->GetDataType() == 10) {
    // The window at its own size: each buffer bit is the tile's bit.
    unsigned char* bits = NewBitBuffer(width * height);
    if (!bits || !complete) return bits;
    PackTileBits(bits, tiles.GetCount(), numCols, tw, th, width, height, [&](int i) {
      const unsigned char* data = static_cast<TYRNTile*>(tiles[i])->GetDataRef();
      return [data, tw](int px, int line) { return TYRNFetchSample(data, 10, int64_t{line} * tw + px) != 0; };
    });
    return bits;
  }

  const int s = SampleBytes(layer->GetDataType());
  const int64_t lineBytes = width * s;
  // Whole tile rows are laid out, including lines below the layer's edge: two rows of 64-line
  // tiles give 128 lines even if the window is only 100 high. A reader must take the line length
  // from the window's width.
  const int64_t lines = int64_t{numRows} * th;
  int64_t total = 0;
  // A product that wrapped round would give a buffer too small for the copies below.
  if (__builtin_mul_overflow(lineBytes, lines, &total)) return nullptr;
  unsigned char* buffer = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(total) + 1, 1));
  if (!buffer || !complete || s == 0) return buffer;
  // Width of the last tile column inside the window: with width 86, two columns and tw 64, it is
  // 86 - 64 = 22. It is zero or less when the layer ends before that column, and the tile is then
  // skipped.
  const int64_t lastWidth = width - int64_t{numCols - 1} * tw;
  for (int i = 0; i < tiles.GetCount(); ++i) {
    TYRNTile* tile = static_cast<TYRNTile*>(tiles[i]);
    const int tc = i % numCols, tr = i / numCols;
    const int64_t samples = tc < numCols - 1 ? tw : lastWidth;
    if (samples <= 0) continue;
    const unsigned char* data = tile->GetDataRef();
    for (int line = 0; line < th; ++line)
      std::memcpy(buffer + (int64_t{tr} * th + line) * lineBytes + int64_t{tc} * tw * s, data + int64_t{line} * tw * s,
                  static_cast<size_t>(samples * s));
  }
  return buffer;
}

// Null can mean that every pixel is set, that every pixel is clear, or that no memory was had, so
// callers need the two flags to tell these apart. Otherwise the buffer has one bit per window
// pixel and must be released with free.
unsigned char* TYRNTileRegion::RepackTileMask(int* allSet, int* allClear) const {
  int set = 1, clear = 1;
  XOMIter it;
  // Both flags start at 1 and a tile can only clear them, so a region without tiles reports all
  // set and all clear at once. A tile with a mixed mask clears both.
  for (XOMObject* o = it.Start(&tiles); o; o = it.Next()) {
    const TYRNMask* mask = static_cast<TYRNTile*>(o)->GetMaskRef();
    if (!mask->IsAllSet()) set = 0;
    if (!mask->IsAllClear()) clear = 0;
  }
  if (allSet) *allSet = set;
  if (allClear) *allClear = clear;
  // A uniform mask is told by the flags alone and costs no buffer.
  if (set || clear) return nullptr;
  int x0, y0, x1, y1;
  Window(&x0, &y0, &x1, &y1);
  const int64_t width = std::max(x1 - x0, 0), height = std::max(y1 - y0, 0);
  unsigned char* bits = NewBitBuffer(width * height);
  if (!bits || tiles.GetCount() != numCols * numRows) return bits;
  PackTileBits(bits, tiles.GetCount(), numCols, layer->GetTileXSize(), layer->GetTileYSize(), width, height,
               [&](int i) {
                 const TYRNMask* mask = static_cast<TYRNTile*>(tiles[i])->GetMaskRef();
                 return [mask](int px, int line) { return mask->IsSet(px, line) != 0; };
               });
  return bits;
}

void TYRNTileRegion::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nStartCol=%d, nStartRow=%d, nNumCols=%d, nNumRows=%d)\n", startCol, startRow, numCols, numRows);
}

// ---- tile iterator ----

namespace {

// Turns the sample type into a template argument, so that each type has a function of the same
// signature for the table in TYRNTileIter::Start. The type is then chosen once per tile and not
// once per pixel.
template <int Type>
double FetchAs(const unsigned char* data, int64_t index) {
  return TYRNFetchSample(data, Type, index);
}

template <int Type>
void StoreAs(unsigned char* data, int64_t index, double value) {
  TYRNStoreSample(data, Type, index, value);
}

}  // namespace

TYRNTileIter::TYRNTileIter(TYRNTile* t, int px, int py, int w, int h) : TYRNObject(nullptr, "TileIterator") {
  mcRegisterTYRNClass("TYRNTileIter", "TYRNObject", nullptr);
  Start(t, px, py, w, h);
}

// Can be called again to move the iterator to another tile. It takes no lock, so the caller must
// keep the tile locked while walking it. A null tile leaves an iterator with nothing to read.
void TYRNTileIter::Start(TYRNTile* t, int px, int py, int w, int h) {
  tile = t;
  fetch = nullptr;
  store = nullptr;
  data = nullptr;
  if (!tile) {
    pixelsLeft = linesLeft = width = height = 0;
    return;
  }
  x = px;
  y = py;
  // A negative size means from the start position to the tile's far edge.
  width = w < 0 ? tile->GetXSize() - px : w;
  height = h < 0 ? tile->GetYSize() - py : h;
  pixelsLeft = width;
  linesLeft = height;
  index = int64_t{py} * tile->GetXSize() + px;
  // Step from the last pixel of a window line to the first of the next. With a tile 64 wide, px 10
  // and width 20, a line ends at offset 29, and 29 + 45 = 74 is offset 10 one line down.
  skip = int64_t{tile->GetXSize()} - width + 1;
  data = tile->GetDataRef();
  struct Access {
    int type;
    double (*fetch)(const unsigned char*, int64_t);
    void (*store)(unsigned char*, int64_t, double);
  };
  // A sample type without an entry leaves both pointers null: Current then answers 0, and SetValue
  // changes only the mask.
  static const Access kAccess[] = {{1, FetchAs<1>, StoreAs<1>},
                                   {2, FetchAs<2>, StoreAs<2>},
                                   {3, FetchAs<3>, StoreAs<3>},
                                   {4, FetchAs<4>, StoreAs<4>},
                                   {10, FetchAs<10>, StoreAs<10>}};
  for (const Access& a : kAccess)
    if (a.type == tile->GetDataType()) {
      fetch = a.fetch;
      store = a.store;
    }
}

// At the end pixelsLeft is 0 while linesLeft stays at 1 and index stays on the last pixel, so
// further calls change nothing.
void TYRNTileIter::Advance() {
  if (pixelsLeft <= 0) return;
  --pixelsLeft;
  if (pixelsLeft > 0) {
    ++index;
  } else if (linesLeft > 1) {
    index += skip;
    --linesLeft;
    pixelsLeft = width;
  }
}

double TYRNTileIter::Current() const { return fetch && data ? fetch(data, index) : 0.0; }

// Reads and then moves on, so each call uses up a pixel; Current reads without moving. A tile must
// be set, since the mask is used without a test.
double TYRNTileIter::GetValue() {
  double value;
  if (tile->GetMaskRef()->IsSet(static_cast<unsigned>(index))) {
    value = Current();
  } else {
    TransparencyNoDataValueIF* background = tile->GetBGValue2();
    const double noData = background ? background->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
    value = noData;
    // An unmasked pixel whose stored value itself counts as transparent keeps that value and is
    // not replaced by the layer's no-data value. Bit samples skip this test and get the no-data
    // value.
    if (background && tile->GetDataType() != 10) {
      const double stored = Current();
      if (background->IsTransparent(stored)) value = stored;
    }
  }
  Advance();
  return value;
}

// Also sets the pixel's mask bit, so a later GetValue answers the stored sample and not the
// no-data value. The result tells whether another pixel is left after this one.
int TYRNTileIter::SetValue(double value) {
  tile->GetMaskRef()->Set(static_cast<unsigned>(index));
  if (store && data) store(data, index, value);
  Advance();
  return pixelsLeft > 0 ? 1 : 0;
}

void TYRNTileIter::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nPixelsLeft=%d, nLinesLeft=%d)\n", pixelsLeft, linesLeft);
}

// ---- tile-layer iterator ----

TYRNTileLayerIter::TYRNTileLayerIter(TYRNTileLayer* tileLayer, int px, int py, int w, int h)
    : TYRNObject(nullptr, "TileIterator") {
  mcRegisterTYRNClass("TYRNTileLayerIter", "TYRNObject", nullptr);
  // One inner iterator serves the whole walk and is restarted for each tile. It must exist before
  // Start, which resets it at once.
  iter = new TYRNTileIter(nullptr, 0, 0, 0, 0);
  Start(tileLayer, px, py, w, h);
}

TYRNTileLayerIter::~TYRNTileLayerIter() {
  Release();
  iter->DestroyNow();
}

// The inner iterator still points to the tile after this, so each caller restarts or destroys it
// before anything reads through it.
void TYRNTileLayerIter::Release() {
  if (tile) tile->DecLockCount();
  tile = nullptr;
}

// A negative size reaches to the layer's edge. An empty window or a negative start leaves the
// iterator exhausted: GetValue then answers the layer's no-data value and SetValue answers 0.
void TYRNTileLayerIter::Start(TYRNTileLayer* tileLayer, int px, int py, int w, int h) {
  Release();
  layer = tileLayer;
  pixelsLeft = linesLeft = 0;
  iter->Start(nullptr, 0, 0, 0, 0);
  if (!layer) return;
  if (w < 0) w = static_cast<int>(layer->GetXSize()) - px;
  if (h < 0) h = static_cast<int>(layer->GetYSize()) - py;
  width = w;
  height = h;
  if (w <= 0 || h <= 0 || px < 0 || py < 0) return;
  const int tw = layer->GetTileXSize(), th = layer->GetTileYSize();
  startCol = px / tw;
  startRow = py / th;
  // Taken from the last pixel inside the window: px 60 and w 4 end at pixel 63, so with tw 64 only
  // column 0 is visited, while w 10 ends at 69 and adds column 1.
  endCol = (px + w - 1) / tw;
  endRow = (py + h - 1) / th;
  column = startCol;
  row = startRow;
  pixelsLeft = w;
  linesLeft = h;
  // Offsets of the window inside its first tile. NextTile uses xOffset again at the start of each
  // tile row, but yOffset only in the first row.
  xOffset = px - startCol * tw;
  yOffset = py - startRow * th;
  // One request for every tile of the window, so that the owner reads the
  // data set in one window; the first tile is then already there.
  XOMRect tiles(startCol, startRow, endCol - startCol + 1, endRow - startRow + 1);
  layer->GetTileRegion(&tiles, 1, nullptr, 0.0, 1.0)->DestroyNow();
  // This tile stays locked while it is walked; Release takes the lock back.
  tile = layer->GetTileRef(column, row, 1);
  Enter(xOffset, yOffset);
}

void TYRNTileLayerIter::Enter(int tileX, int tileY) {
  if (!tile) {
    // No tile to walk (outside the grid, or none could be made): the walk
    // ends here.
    pixelsLeft = linesLeft = 0;
    iter->Start(nullptr, 0, 0, 0, 0);
    return;
  }
  // The window part inside this tile, from the offsets to the tile's edge.
  iter->Start(tile, tileX, tileY, std::min(pixelsLeft, layer->GetTileXSize() - tileX),
              std::min(linesLeft, layer->GetTileYSize() - tileY));
}

// The walk goes tile by tile, not line by line across the layer: the window's part of one tile is
// finished before the next tile begins. Here pixelsLeft is the width still to cover in this row of
// tiles, and linesLeft the lines from this row down.
void TYRNTileLayerIter::NextTile() {
  // The size must be read before the inner iterator is restarted. With px 60, w 10 and tw 64, the
  // first tile covers 4 pixels, which leaves 6 for the second.
  pixelsLeft -= iter->GetXSize();
  ++column;
  int tileX = 0;
  int tileY = row == startRow ? yOffset : 0;
  if (column > endCol) {
    linesLeft -= iter->GetYSize();
    ++row;
    if (row > endRow) {
      row = startRow;
      Release();
      pixelsLeft = 0;
      iter->Start(nullptr, 0, 0, 0, 0);
      return;
    }
    pixelsLeft = width;
    column = startCol;
    tileX = xOffset;
    // Rows of tiles after the first are entered at their top line, since the window started
    // further up.
    tileY = 0;
  }
  // The old tile is unlocked before the next is asked for, so a walk holds one tile at a time and
  // the manager can free those already passed.
  Release();
  tile = layer->GetTileRef(column, row, 1);
  Enter(tileX, tileY);
}

double TYRNTileLayerIter::GetValue() {
  if (!iter->HasMoreValues()) return layer ? layer->GetNoDataValue() : TYRNTileLayer::BGValueUndefined;
  const double value = iter->GetValue();
  // Moving on as soon as a tile is used up means that an inner iterator without values marks the
  // end of the whole walk, which is what the test at the top relies on.
  if (!iter->HasMoreValues()) NextTile();
  return value;
}

int TYRNTileLayerIter::SetValue(double value) {
  if (!iter->HasMoreValues()) return 0;
  iter->SetValue(value);
  if (!iter->HasMoreValues()) NextTile();
  return pixelsLeft > 0 ? 1 : 0;
}

double TYRNTileLayerIter::Current() const { return iter->Current(); }

int TYRNTileLayerIter::GetX() const { return (layer ? layer->GetTileXSize() : 0) * column + iter->GetX(); }
int TYRNTileLayerIter::GetY() const { return (layer ? layer->GetTileYSize() : 0) * row + iter->GetY(); }

void TYRNTileLayerIter::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nPixelsLeft=%d, nLinesLeft=%d)\n", pixelsLeft, linesLeft);
  std::fprintf(file, "(nCol=%d, nRow=%d)\n", column, row);
  std::fprintf(file, "(nStartCol=%d, nStartRow=%d)\n", startCol, startRow);
  std::fprintf(file, "(nEndCol=%d, nEndRow=%d)\n", endCol, endRow);
  iter->Dump(file);
}

// ---- amalgamater ----

TYRNTileAmalgamater* TYRNTileAmalgamater::GetInstance(TYRNObject* owner) {
  if (owner) {
    TYRNObject* child = owner->GetNamedChild("TYRNTileAmalgamater");
    // The class is tested as well as the name, since the cast would be wrong for a child of
    // another class with the same name. Without an owner, each call makes a new object.
    if (child && child->IsA("TYRNTileAmalgamater")) return static_cast<TYRNTileAmalgamater*>(child);
  }
  return new TYRNTileAmalgamater(owner);
}

TYRNTileAmalgamater::TYRNTileAmalgamater(TYRNObject* owner) : TYRNObject(owner, "TYRNTileAmalgamater") {
  mcRegisterTYRNClass("TYRNTileAmalgamater", "TYRNObject", nullptr);
  Debug("<TYRNTileAmalgamater() = %p>\n", static_cast<void*>(this));
}

TYRNTileAmalgamater::~TYRNTileAmalgamater() {
  Debug("<~TYRNTileAmalgamater() = %p>\n", static_cast<void*>(this));
  for (unsigned char*& buffer : buffers) {
    std::free(buffer);
    buffer = nullptr;
  }
}

int TYRNTileAmalgamater::GetTileXSize() const { return layers[0] ? layers[0]->GetTileXSize() : 0; }
int TYRNTileAmalgamater::GetTileYSize() const { return layers[0] ? layers[0]->GetTileYSize() : 0; }

// The count is that of the last merge, so after CreateMinimalRegion it can differ from columns
// times rows until MergeTilesIntoBuffers runs. Without a region the two outputs are left
// untouched.
int TYRNTileAmalgamater::GetTotalNumTiles(int* columns, int* rows) const {
  if (hasRegion) {
    if (columns) *columns = GetNumTilesPerCol();
    if (rows) *rows = GetNumTilesPerRow();
  }
  return cachedCount;
}

// Must come before a merge or split, which work on the region found here. Both ends of the ranges
// are included. If only column 2, row 1 and column 5, row 3 take part, the region is columns 2 to
// 5 and rows 1 to 3, so it can hold positions that take no part.
int TYRNTileAmalgamater::CreateMinimalRegion(TYRNTileLayer* red, TYRNTileLayer* green, TYRNTileLayer* blue, int fromRow,
                                             int toRow, int fromCol, int toCol, int onlyInvalid) {
  layers[0] = red;
  layers[1] = green;
  layers[2] = blue;
  hasRegion = 0;
  if (!red || !green || !blue) return 0;
  for (int r = fromRow; r <= toRow; ++r) {
    for (int c = fromCol; c <= toCol; ++c) {
      TYRNTile* tiles[3];
      const bool takesPart = CellTiles(layers, c, r, onlyInvalid, true, tiles);
      // Only the positions matter here, so the locks go back at once; the merge gets and locks the
      // tiles again.
      for (TYRNTile* t : tiles)
        if (t) t->DecLockCount();
      if (!takesPart) continue;
      if (!hasRegion) {
        hasRegion = 1;
        firstCol = lastCol = c;
        firstRow = lastRow = r;
      } else {
        firstCol = std::min(firstCol, c);
        lastCol = std::max(lastCol, c);
        firstRow = std::min(firstRow, r);
        lastRow = std::max(lastRow, r);
      }
    }
  }
  return hasRegion;
}

void TYRNTileAmalgamater::CopyTile(TYRNTile* tile, unsigned char* buffer, int regionCol, int regionRow,
                                   bool intoTile) const {
  const int tw = GetTileXSize(), th = GetTileYSize();
  // Tiles of another size or sample type than the buffers' have no place in them.
  if (tile->GetXSize() != tw || tile->GetYSize() != th || tile->GetMemSize() < int64_t{tw} * th) return;
  const int64_t lineBytes = int64_t{tw} * GetNumTilesPerCol();
  unsigned char* data = tile->GetDataRef();
  for (int line = 0; line < th; ++line) {
    unsigned char* place = buffer + (int64_t{regionRow} * th + line) * lineBytes + int64_t{regionCol} * tw;
    if (intoTile)
      std::memcpy(data + int64_t{line} * tw, place, static_cast<size_t>(tw));
    else
      std::memcpy(place, data + int64_t{line} * tw, static_cast<size_t>(tw));
  }
}

// The caller gets the bag with its tiles still locked, and must unlock each one and release the
// bag. A null result leaves no tile locked. The buffers stay with this object.
XOMBag* TYRNTileAmalgamater::MergeTilesIntoBuffers(int onlyInvalid) {
  if (!hasRegion) return nullptr;
  const int count = GetNumTilesPerCol() * GetNumTilesPerRow();
  // Buffers are kept while the number of tiles stays the same, as from a region of 3 by 2 tiles to
  // one of 2 by 3.
  if (count != cachedCount) {
    cachedCount = count;
    const int64_t bytes = GetTotalTileSize();
    for (unsigned char*& buffer : buffers) {
      std::free(buffer);
      buffer = bytes > 0 ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(bytes))) : nullptr;
    }
  }
  if (!buffers[0] || !buffers[1] || !buffers[2]) return nullptr;
  XOMBag* bag = new XOMBag;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstCol; c <= lastCol; ++c) {
      TYRNTile* tiles[3];
      const bool takesPart = CellTiles(layers, c, r, onlyInvalid, true, tiles);
      // Tiles of positions that take no part go into the bag too, because CellTiles has locked
      // them and they must be unlocked with the rest.
      for (TYRNTile* t : tiles)
        if (t) bag->Add(t);
      // The position's place in the buffers is not written, so its bytes there have no meaning for
      // this merge.
      if (!takesPart) continue;
      for (int k = 0; k < 3; ++k) CopyTile(tiles[k], buffers[k], c - firstCol, r - firstRow, false);
    }
  }
  return bag;
}

// Runs after MergeTilesIntoBuffers on the same region, while the bag's locks are still held: no
// locks are taken here, so without them getting one layer's tile could free another's. Only sample
// bytes are copied; masks and tile states are left to the caller.
void TYRNTileAmalgamater::SplitBuffersIntoTiles(int onlyInvalid) {
  if (!hasRegion || !buffers[0] || !buffers[1] || !buffers[2]) return;
  // A region with another number of tiles than the last merge would not match the buffers' layout.
  if (GetNumTilesPerCol() * GetNumTilesPerRow() != cachedCount) return;
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstCol; c <= lastCol; ++c) {
      TYRNTile* tiles[3];
      // Validity is tested afresh, so with onlyInvalid the tiles must not be marked valid between
      // merge and split, or their positions would be passed over.
      if (!CellTiles(layers, c, r, onlyInvalid, false, tiles)) continue;
      for (int k = 0; k < 3; ++k) CopyTile(tiles[k], buffers[k], c - firstCol, r - firstRow, true);
    }
  }
}

void TYRNTileAmalgamater::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "(nTotalNumTiles=%d, nStartCol=%d, nEndCol=%d, nStartRow=%d, nEndRow=%d)\n", cachedCount,
               GetStartCol(), GetEndCol(), GetStartRow(), GetEndRow());
}

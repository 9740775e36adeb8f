// Function channels and the tile cache of tiled channels.
#include "base/gdbfrmts/raw/rawtiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/gdbfrmts/raw/rawinternal.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"

using namespace rawengine;

namespace {

RawFileInfo* KnownFile(FILE* fp) {
  if (!fp || !fpValidate(fp)) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  return Known(fp, 11, "fp");
}

// Clears the start offset and the mapping fields along with the type, so that nothing from an
// earlier layout of the channel outlives the change.
void SetType(RawChannelInfo& c, int dataType, int byteSwapped) {
  c.dataType = dataType;
  c.sampleSize = SampleSize(dataType);
  c.byteSwapped = static_cast<uint8_t>(byteSwapped ? 1 : 0);
  c.startOffset = -1;
  c.mapAsked = false;
  c.mapped = nullptr;
}

typedef PixelMover Mover;

// Reverses the byte order of every sample of a line.
void SwapLine(uint8_t* line, int sampleSize, int64_t count) { RawSwapBuffer(line, sampleSize, sampleSize, count); }

// The buffer row that window line j is written from.
inline int WriteRowOf(int j, int ySize, int bufferHeight) {
  // Six window lines over three buffer rows use rows 0, 0, 1, 1, 2, 2; three lines over six rows
  // use 0, 2, 4 and skip the others. The product is taken in 64 bits before the division.
  return static_cast<int>(int64_t{j} * bufferHeight / ySize);
}

// A line buffer of the window buffer: the shared buffer when it can hold
// the line, else a buffer of its own.
struct LineBuffer {
  std::vector<uint8_t> own;
  uint8_t* data = nullptr;
  explicit LineBuffer(int64_t bytes) {
    int64_t size = 0;
    data = IDBSharedWindowBuffer(bytes, &size);
    // The shared buffer may be refused or come back short. The private one is zeroed and lives as
    // long as this object.
    if (!data || size < bytes) {
      own.assign(static_cast<size_t>(bytes), 0);
      data = own.data();
    }
  }
};

// ---- the tile cache ----

RawTileCache* TilesOf(FILE* fp, int channel) {
  RawFileInfo* r = KnownFile(fp);
  RawChannelInfo& c = CheckedChannel(r, channel);
  if (!c.tiles) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  return c.tiles.get();
}

int64_t TileBytes(const RawTileCache* t) { return int64_t{t->tileWidth} * t->tileHeight * t->sampleSize; }

// Hands the slot's tile to the write function; key 131075, for instance, unpacks to column 3, row
// 2. The key must still be in place, so callers clear it only afterwards. A slot whose tile was
// absent has no buffer and is passed over.
void WriteSlot(FILE* fp, RawTileCache* t, int slot) {
  int64_t key = t->keys[static_cast<size_t>(slot)];
  if (t->write && t->buffers[static_cast<size_t>(slot)])
    t->write(fp, t->data, static_cast<int>(key % 65536), static_cast<int>(key / 65536),
             t->buffers[static_cast<size_t>(slot)].get());
}

// Keys are unique as long as columns stay below 65536, the limit FCNSetTileInfo puts on the tiles
// across.
int64_t KeyOf(int column, int row) { return int64_t{column} + int64_t{row} * 65536; }

// The slot that holds the tile, or -1.
int SlotOf(const RawTileCache* t, int64_t key) {
  // A stamp of 0 marks an empty slot, so a matching key counts only beside a nonzero stamp.
  for (int s = 0; s < t->SlotCount(); ++s)
    if (t->keys[static_cast<size_t>(s)] == key && t->stamps[static_cast<size_t>(s)] != 0) return s;
  return -1;
}

// Whether another tiled channel of the file reads its tiles from the same
// start with the same function: the raw engine's tile read then tells the
// channels apart by the cache that holds the buffer, which a caller's
// window is not.
bool SharesTileStart(FILE* fp, const RawTileCache* t) {
  for (const RawChannelInfo& c : KnownFile(fp)->channels)
    if (c.tiles && c.tiles.get() != t && c.tiles->data == t->data && c.tiles->read == t->read) return true;
  return false;
}

// Copies the rectangle (x, y, width, height) of the channel out of the
// tiles into `out` (rows of width samples); absent tiles give zeros.
void CopyFromTiles(FILE* fp, int channel, int x, int y, int width, int height, uint8_t* out) {
  RawTileCache* t = TilesOf(fp, channel);
  const int tw = t->tileWidth, th = t->tileHeight, p = t->sampleSize;
  // A window of exactly one tile not held in the cache is the tile as
  // read: it is read straight into the window, not through a slot (unless
  // the read could take it for another channel's tile).
  if (width == tw && height == th && x % tw == 0 && y % th == 0 && t->read && SlotOf(t, KeyOf(x / tw, y / th)) < 0 &&
      !SharesTileStart(fp, t)) {
    // The window is as large as the tile, so the read fills exactly the output. A tile already in
    // a slot is kept off this path because it may hold changes not yet written out.
    if (!t->read(fp, t->data, x / tw, y / th, out)) std::memset(out, 0, static_cast<size_t>(TileBytes(t)));
    return;
  }
  for (int row = y / th; row <= (y + height - 1) / th; ++row) {
    for (int column = x / tw; column <= (x + width - 1) / tw; ++column) {
      // The pointer is used up before the next RawGetTile, which may evict this tile and reuse its
      // buffer.
      const uint8_t* tile = RawGetTile(fp, channel, column, row);
      // The edges of the last tiles lie past the largest int.
      const int64_t left = int64_t{column} * tw, top = int64_t{row} * th;
      // Clips the tile to the window. With tiles 64 wide, x = 100 and width = 50, column 1 covers
      // samples 100 to 127 and column 2 covers 128 to 149, which land from sample 28 of the output
      // row.
      int x0 = left > x ? static_cast<int>(left) : x;
      int x1 = left + tw < int64_t{x} + width ? static_cast<int>(left + tw) : x + width;
      int y0 = top > y ? static_cast<int>(top) : y;
      int y1 = top + th < int64_t{y} + height ? static_cast<int>(top + th) : y + height;
      for (int line = y0; line < y1; ++line) {
        uint8_t* to = out + (int64_t{line - y} * width + (x0 - x)) * p;
        size_t bytes = static_cast<size_t>(x1 - x0) * p;
        if (tile)
          std::memcpy(to, tile + ((line - top) * tw + (x0 - left)) * p, bytes);
        else
          std::memset(to, 0, bytes);
      }
    }
  }
}

// Stores the samples [x, x + width) of an image line (`data` holds the
// whole line) into the tiles of its tile row. Only the tiles under the
// span are changed: the others are neither read nor written.
void StoreIntoTiles(FILE* fp, int channel, int line, const uint8_t* data, int x, int width) {
  RawTileCache* t = TilesOf(fp, channel);
  const int tw = t->tileWidth, th = t->tileHeight, p = t->sampleSize;
  const int row = line / th;
  const int64_t end = int64_t{x} + width;
  for (int column = x / tw; int64_t{column} * tw < end; ++column) {
    // Loads the tile if needed and marks it modified, so the samples beside the span keep their
    // values. The tile reaches the write function later, on eviction or a sync.
    uint8_t* tile = RawUpdateTile(fp, channel, column, row);
    const int64_t left = int64_t{column} * tw;
    // Both bounds are image columns. They index `data` directly, since it starts at column 0, and
    // only the tile side subtracts `left`.
    const int64_t from = std::max<int64_t>(left, x), to = std::min<int64_t>(left + tw, end);
    std::memcpy(tile + ((line - int64_t{row} * th) * tw + (from - left)) * p, data + from * p,
                static_cast<size_t>(to - from) * p);
  }
}

// ---- the line loop shared by function and tiled channels ----

struct LineSource {
  virtual ~LineSource() = default;
  // Lines pass through Fetch and Store in the channel's own byte order; LineLoop does the swapping
  // on its side.
  virtual void Fetch(int line, uint8_t* data) = 0;
  virtual void Store(int line, uint8_t* data) = 0;
  // True when the source can store the span [x, x + width) of a line by
  // itself: a write of a window then neither fetches its lines nor stores
  // what lies beside it.
  virtual bool StoresSpan(int, int) { return false; }
};

// Moves a window between the caller's buffer and the source one image line at a time; func 0
// reads, anything else writes. A read is driven by the buffer rows and picks a line for each,
// while a write is driven by the window lines and picks a row for each, so every line of the
// window gets stored whatever the buffer height.
void LineLoop(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
              int bufferWidth, int bufferHeight, int channel, int pixelStep, LineSource& source) {
  RawFileInfo* r = KnownFile(fp);
  const RawChannelInfo& c = CheckedChannel(r, channel);
  const int pixels = r->pixels, p = c.sampleSize;
  const bool swap = c.byteSwapped && p > 1;
  Mover move = MoverOfType(c.dataType, channel);
  LineBuffer line(int64_t{pixels} * (p > 0 ? p : 1) + 8);
  const int element = ElementSize(code);
  uint8_t* base = static_cast<uint8_t*>(position);
  // The distance between buffer rows in elements: a buffer 100 wide with a step of 3 has its rows
  // 300 elements apart.
  const int64_t rowElements = int64_t{bufferWidth} * pixelStep;
  int held = -1;
  if (func == 0) {
    for (int k = 0; k < bufferHeight; ++k) {
      int m = static_cast<int>(ReadLine(k, yOffset, ySize, bufferHeight));
      // When neighbouring buffer rows fall on the same line, the line already fetched and swapped
      // is used again.
      if (m != held) {
        source.Fetch(m, line.data);
        if (swap) SwapLine(line.data, p, pixels);
        held = m;
      }
      // func is not passed on: reads and writes make the same call, so code has to tell the mover
      // which way to convert.
      move(code, int64_t{xOffset} * p, p, xSize, line.data, 0, pixelStep, bufferWidth,
           base + element * rowElements * k);
    }
    return;
  }
  const bool span = source.StoresSpan(xOffset, xSize);
  // Nothing beside the window needs saving when the source stores spans or the window covers full
  // lines, so the fetch before each write can be left out.
  const bool wholeLines = span || (xOffset == 0 && xSize == pixels);
  // Only the window's span is stored: swapping the rest would be wasted.
  uint8_t* const swapFrom = span ? line.data + int64_t{xOffset} * p : line.data;
  const int64_t swapCount = span ? xSize : pixels;
  // Swaps in place, which leaves the line in the channel's order. It must therefore come after the
  // line's last move, and once per line.
  const auto store = [&](int m) {
    if (swap) SwapLine(swapFrom, p, swapCount);
    source.Store(m, line.data);
  };
  for (int j = 0; j < ySize; ++j) {
    int m = yOffset + j;
    int row = WriteRowOf(j, ySize, bufferHeight);
    if (m != held) {
      // There is a single line buffer, so the finished line has to go out before the next one is
      // fetched or filled.
      if (held >= 0) store(held);
      if (!wholeLines) {
        // A window narrower than the image is laid over the existing line, which must be in native
        // order while samples are moved into it.
        source.Fetch(m, line.data);
        if (swap) SwapLine(line.data, p, pixels);
      }
      held = m;
    }
    move(code, int64_t{xOffset} * p, p, xSize, line.data, 0, pixelStep, bufferWidth,
         base + element * rowElements * row);
  }
  // The loop stores a line only when the next one begins, so the last is still pending. An empty
  // window leaves held at -1 and stores nothing.
  if (held >= 0) store(held);
}

struct FunctionLines : LineSource {
  FILE* fp;
  int channel;
  int pixels;
  int64_t bytes;
  FCNLineFunc read, write;
  intptr_t data;
  void Fetch(int line, uint8_t* buffer) override {
    DebugOver(3, "FCNReadFunc(%s,%d/%d)\n", fp2name(fp), channel, line);
    // Without a read function the channel reads as zeros, and a partial write lays its window over
    // zeros.
    if (read)
      read(fp, data, line, pixels, buffer);
    else
      std::memset(buffer, 0, static_cast<size_t>(bytes));
  }
  // Needs a write function; FCNChanIO_1 turns away writes without one before the loop starts.
  void Store(int line, uint8_t* buffer) override { write(fp, data, line, pixels, buffer); }
};

struct TileLines : LineSource {
  FILE* fp;
  int channel;
  int pixels;
  // A full image line touches one tile in every column, which is why the cache has at least one
  // slot per tile column or holds the whole image.
  void Fetch(int line, uint8_t* buffer) override { CopyFromTiles(fp, channel, 0, line, pixels, 1, buffer); }
  void Store(int line, uint8_t* buffer) override { StoreIntoTiles(fp, channel, line, buffer, spanX, spanWidth); }
  // Keeps the span for the Store calls that follow, so it has to be called before the first of
  // them, as LineLoop does.
  bool StoresSpan(int x, int width) override {
    spanX = x;
    spanWidth = width;
    return true;
  }
  int spanX = 0, spanWidth = 0;
};

[[noreturn]] void CannotWrite(FILE* fp, int channel) {
  IMPError(-1, IMP_ERROR,
           NLSLookup("@CantWriteTo_CHAN_In_FLN_:Can't write to channel %d on %s.\n"
                     "This file format has no WriteFunc configured."),
           channel, fp2name(fp));
  // Keeps the noreturn promise should IMPError come back.
  std::abort();
}

}  // namespace

// ---- configuration ----

void FCNSetChanInfo(FILE* fp, int channel, int dataType, int byteSwapped, FCNLineFunc read, FCNLineFunc write,
                    intptr_t data) {
  RawFileInfo* r = KnownFile(fp);
  RawChannelInfo& c = CheckedChannel(r, channel);
  // FCNChanIO_N looks at this flag first and declines files on which it was not set.
  r->hasFunctionChannels = true;
  SetType(c, dataType, byteSwapped);
  c.readFunc = read;
  c.writeFunc = write;
  c.funcData = data;
}

// Gives the channel a new, empty tile cache and returns its number of slots. Nothing is read until
// a tile is first asked for.
int FCNSetTileInfo(FILE* fp, int channel, int dataType, int byteSwapped, int tileWidth, int tileHeight,
                   FCNTileFunc read, FCNTileFunc write, intptr_t data) {
  RawFileInfo* r = KnownFile(fp);
  RawChannelInfo& c = CheckedChannel(r, channel);
  if (tileWidth < 1 || tileHeight < 1) IMPErrInt(11, IMP_ERROR, "tile", tileWidth < 1 ? tileWidth : tileHeight, -1);
  // Rounds up so that a partial last tile counts: 1000 pixels in tiles of 256 make 4 across.
  const int64_t across = (int64_t{r->pixels} + tileWidth - 1) / tileWidth;
  const int64_t down = (int64_t{r->lines} + tileHeight - 1) / tileHeight;
  // Keys hold the tile column in their low 16 bits.
  if (across > 65536) IMPErrInt(11, IMP_ERROR, "tile", tileWidth, -1);
  SetType(c, dataType, byteSwapped);
  auto t = std::make_unique<RawTileCache>();
  t->tileWidth = tileWidth;
  t->tileHeight = tileHeight;
  t->tilesAcross = static_cast<int32_t>(across);
  t->tilesDown = static_cast<int32_t>(down);
  t->sampleSize = c.sampleSize > 0 ? c.sampleSize : 1;
  // A grid of up to 16 tiles is held whole; a larger one gets one row of tiles, so 5 by 4 tiles
  // get 5 slots. Reading line by line then reuses the tiles of a row instead of reading them again
  // for each line.
  int slots = across * down <= 16 ? static_cast<int>(across * down) : static_cast<int>(across);
  if (slots < 1) slots = 1;
  // All slots start empty, and their buffers are allocated only when first used.
  t->stamps.assign(static_cast<size_t>(slots), 0);
  t->keys.assign(static_cast<size_t>(slots), -1);
  t->buffers.resize(static_cast<size_t>(slots));
  t->read = read;
  t->write = write;
  t->data = data;
  // Frees any cache the channel had before, and with it the buffers that RawGetTile handed out.
  c.tiles = std::move(t);
  return slots;
}

// ---- window transfers ----

void FCNChanIO_1(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                 int bufferWidth, int bufferHeight, int channel, int pixelStep) {
  RawFileInfo* r = KnownFile(fp);
  const RawChannelInfo& c = CheckedChannel(r, channel);
  // Refused before any line is fetched or moved, so a failed write has no partial effect.
  if (func != 0 && !c.writeFunc) CannotWrite(fp, channel);
  FunctionLines source;
  source.fp = fp;
  source.channel = channel;
  source.pixels = r->pixels;
  source.bytes = int64_t{r->pixels} * (c.sampleSize > 0 ? c.sampleSize : 1);
  source.read = c.readFunc;
  source.write = c.writeFunc;
  source.data = c.funcData;
  LineLoop(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, channel, pixelStep,
           source);
}

void FCNChanIO_Tiled(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* position,
                     int bufferWidth, int bufferHeight, int channel, int pixelStep) {
  RawFileInfo* r = KnownFile(fp);
  const RawChannelInfo& c = CheckedChannel(r, channel);
  if (!c.tiles) IMPErrInt(21, IMP_ERROR, "channel", channel, -1);
  // One-byte samples read the same in either byte order: a swapped flag on
  // them must not send a plain window read down the line loop, which
  // fetches every tile across the image for each line.
  if (func == 0 && xSize == bufferWidth && ySize == bufferHeight && c.sampleSize == 1 && code == 1) {
    DebugOver(2, "<FCNChanIO_Tiled(): Full Resolution Short Cut>\n");
    uint8_t* out = static_cast<uint8_t*>(position);
    // The window is as wide as the buffer, so the packed rows of CopyFromTiles already match the
    // caller's layout and no intermediate copy is needed.
    if (pixelStep == 1) {
      CopyFromTiles(fp, channel, xOffset, yOffset, xSize, ySize, out);
      return;
    }
    std::vector<uint8_t> window(static_cast<size_t>(xSize) * static_cast<size_t>(ySize));
    CopyFromTiles(fp, channel, xOffset, yOffset, xSize, ySize, window.data());
    // Spreads the packed samples out: with a step of 3, samples 0, 1, 2 go to bytes 0, 3, 6, and
    // the bytes between them are left alone.
    for (size_t i = 0; i < window.size(); ++i) out[i * static_cast<size_t>(pixelStep)] = window[i];
    return;
  }
  // Other reads and all writes take the line loop. Written samples end up in cached tiles, not
  // directly in the file.
  TileLines source;
  source.fp = fp;
  source.channel = channel;
  source.pixels = r->pixels;
  LineLoop(fp, func, code, xOffset, yOffset, xSize, ySize, position, bufferWidth, bufferHeight, channel, pixelStep,
           source);
}

// Transfers several function channels at once, interleaved in the buffer with `count` elements per
// pixel. Returns 1 when done, or 0 without having moved anything, so that the caller can go
// another way.
int FCNChanIO_N(FILE* fp, int func, int code, int xOffset, int yOffset, int xSize, int ySize, void* buffer,
                int bufferWidth, int bufferHeight, const int* channels, int count) {
  RawFileInfo* r = KnownFile(fp);
  if (!r->hasFunctionChannels) return 0;
  struct Listed {
    int position;
    int channel;
    FCNLineFunc read, write;
    intptr_t data;
    int sampleSize;
    bool swap;
    Mover move;
  };
  std::vector<Listed> listed;
  for (int i = 0; i < count; ++i) {
    int ch = channels[i];
    // An entry below 1 is skipped but keeps its place: channels 3, 0, 1 fill positions 0 and 2 of
    // each pixel, and position 1 is not touched.
    if (ch < 1) continue;
    const RawChannelInfo& c = CheckedChannel(r, ch);
    // The read function is required even for a write, because a window narrower than the image
    // fetches each line before changing it.
    if (!c.readFunc || (func != 0 && !c.writeFunc)) return 0;
    listed.push_back({i, ch, c.readFunc, c.writeFunc, c.funcData, c.sampleSize, c.byteSwapped && c.sampleSize > 1,
                      MoverOfType(c.dataType, ch)});
  }
  const int pixels = r->pixels;
  // Each listed channel gets its own stretch of four bytes per pixel, so channels with different
  // sample sizes can be held side by side.
  const int64_t lineBytes = int64_t{pixels} * 4;
  std::vector<uint8_t> lines(static_cast<size_t>(lineBytes) * (listed.empty() ? 1 : listed.size()));
  const int element = ElementSize(code);
  uint8_t* base = static_cast<uint8_t*>(buffer);
  const int64_t rowElements = int64_t{bufferWidth} * count;
  auto lineOf = [&](size_t k) { return lines.data() + lineBytes * static_cast<int64_t>(k); };
  auto fetch = [&](int m) {
    for (size_t k = 0; k < listed.size(); ++k) {
      DebugOver(3, "FCNReadFunc(%s,%d/%d)\n", fp2name(fp), listed[k].channel, m);
      listed[k].read(fp, listed[k].data, m, pixels, lineOf(k));
      if (listed[k].swap) SwapLine(lineOf(k), listed[k].sampleSize, pixels);
    }
  };
  // The mirror of fetch: each line is swapped back to its channel's order before it is written,
  // and fetch or a full overwrite must refill it afterwards.
  auto store = [&](int m) {
    for (size_t k = 0; k < listed.size(); ++k) {
      uint8_t* l = lineOf(k);
      if (listed[k].swap) SwapLine(l, listed[k].sampleSize, pixels);
      DebugOver(3, "FCNWriteFunc(%s,%d/%d) %d/%d/%d\n", fp2name(fp), listed[k].channel, m, l[0],
                lineBytes > 32 ? l[32] : 0, lineBytes > 64 ? l[64] : 0);
      listed[k].write(fp, listed[k].data, m, pixels, l);
    }
  };
  // Moves one buffer row for all listed channels. The position is the channel's offset within a
  // pixel and count the step to the next pixel, where LineLoop passes 0 and its pixelStep.
  auto moveRow = [&](int row) {
    for (size_t k = 0; k < listed.size(); ++k)
      listed[k].move(code, int64_t{xOffset} * listed[k].sampleSize, listed[k].sampleSize, xSize, lineOf(k),
                     listed[k].position, count, bufferWidth, base + element * rowElements * row);
  };
  int held = -1;
  if (func == 0) {
    for (int k = 0; k < bufferHeight; ++k) {
      int m = static_cast<int>(ReadLine(k, yOffset, ySize, bufferHeight));
      if (m != held) {
        fetch(m);
        held = m;
      }
      moveRow(k);
    }
    return 1;
  }
  // There is no span storing here, so only windows covering full lines can skip the fetch.
  const bool wholeLines = xOffset == 0 && xSize == pixels;
  for (int j = 0; j < ySize; ++j) {
    int m = yOffset + j;
    if (m != held) {
      // All channels of the finished line go out before their buffers are taken over by the next
      // one.
      if (held >= 0) store(held);
      if (!wholeLines) fetch(m);
      held = m;
    }
    moveRow(WriteRowOf(j, ySize, bufferHeight));
  }
  // Stores the last line, which no later line has pushed out.
  if (held >= 0) store(held);
  return 1;
}

// ---- tiles ----

uint8_t* RawGetTile(FILE* fp, int channel, int column, int row) {
  RawTileCache* t = TilesOf(fp, channel);
  const int64_t key = KeyOf(column, row);
  int slot = SlotOf(t, key), empty = -1;
  if (slot < 0) {
    for (int s = 0; s < t->SlotCount(); ++s)
      if (t->stamps[static_cast<size_t>(s)] == 0) empty = s;
    if (empty < 0) {
      // Evict the least recently used tile, storing it first when modified.
      empty = 0;
      // Ages are compared without the sign, since modified tiles have negative stamps: of 7, -3
      // and 5 the second is evicted, and being negative it is written first.
      for (int s = 1; s < t->SlotCount(); ++s)
        if (std::llabs(t->stamps[static_cast<size_t>(s)]) < std::llabs(t->stamps[static_cast<size_t>(empty)]))
          empty = s;
      // Has to come before the key is cleared, because WriteSlot works out the column and row from
      // it.
      if (t->stamps[static_cast<size_t>(empty)] < 0) WriteSlot(fp, t, empty);
      t->keys[static_cast<size_t>(empty)] = -1;
      t->stamps[static_cast<size_t>(empty)] = 0;
    }
    slot = empty;
    t->keys[static_cast<size_t>(slot)] = key;
    t->stamps[static_cast<size_t>(slot)] = t->clock++;
    std::unique_ptr<uint8_t[]>& buffer = t->buffers[static_cast<size_t>(slot)];
    // A buffer left by the evicted tile is used again; all tiles of a cache have the same size.
    if (!buffer) buffer.reset(new uint8_t[static_cast<size_t>(TileBytes(t))]);
    // When the read fails the buffer goes but the slot keeps its key and stamp. The absent tile is
    // thus remembered, and asking again while it is held does not repeat the read.
    if (!t->read || !t->read(fp, t->data, column, row, buffer.get())) buffer.reset();
  }
  int64_t& stamp = t->stamps[static_cast<size_t>(slot)];
  // Renews the age and keeps the sign, so using a modified tile does not lose its mark: at clock
  // 9, a stamp of -4 becomes -9.
  stamp = stamp < 0 ? -t->clock : t->clock;
  ++t->clock;
  return t->buffers[static_cast<size_t>(slot)].get();
}

// Returns the tile's buffer for changing and marks the tile modified. The change must be made
// before another call can evict the tile.
uint8_t* RawUpdateTile(FILE* fp, int channel, int column, int row) {
  // Brings the tile into a slot. Its result is not enough here, since null stands for an absent
  // tile that still has a slot, so the slot is looked up below.
  RawGetTile(fp, channel, column, row);
  RawTileCache* t = TilesOf(fp, channel);
  const int64_t key = int64_t{column} + int64_t{row} * 65536;
  for (int s = 0; s < t->SlotCount(); ++s) {
    if (t->keys[static_cast<size_t>(s)] != key || t->stamps[static_cast<size_t>(s)] == 0) continue;
    std::unique_ptr<uint8_t[]>& buffer = t->buffers[static_cast<size_t>(s)];
    // An absent tile comes into being as zeros, so what the caller leaves unset is written as
    // zeros too.
    if (!buffer) {
      buffer.reset(new uint8_t[static_cast<size_t>(TileBytes(t))]);
      std::memset(buffer.get(), 0, static_cast<size_t>(TileBytes(t)));
    }
    int64_t& stamp = t->stamps[static_cast<size_t>(s)];
    // Only a positive stamp is turned, as negating a modified one would mark it clean again.
    if (stamp > 0) stamp = -stamp;
    return buffer.get();
  }
  return nullptr;
}

namespace {

// Writes out modified tiles and empties their slots; unless modifiedOnly is set, clean tiles are
// dropped as well. Buffers of emptied slots are freed, so pointers to them end here.
int SyncSlots(FILE* fp, int channel, bool modifiedOnly) {
  RawFileInfo* r = KnownFile(fp);
  RawChannelInfo& c = CheckedChannel(r, channel);
  RawTileCache* t = c.tiles.get();
  if (!t) return 0;
  for (int s = 0; s < t->SlotCount(); ++s) {
    int64_t stamp = t->stamps[static_cast<size_t>(s)];
    if (stamp == 0 || (modifiedOnly && stamp > 0)) continue;
    // The write comes first because it needs both the buffer and the key that the next lines
    // clear.
    if (stamp < 0) WriteSlot(fp, t, s);
    t->buffers[static_cast<size_t>(s)].reset();
    t->keys[static_cast<size_t>(s)] = -1;
    t->stamps[static_cast<size_t>(s)] = 0;
  }
  // This is the size of the cache, not the number of tiles written; 0 means the channel has no
  // tiles.
  return t->SlotCount();
}

}  // namespace

// Leaves the cache empty, so later reads fetch every tile afresh.
int RawSyncTiles(FILE* fp, int channel) { return SyncSlots(fp, channel, false); }

// Clean tiles stay cached; the modified ones are written and dropped, not kept as clean.
int RawWriteSyncTiles(FILE* fp, int channel) { return SyncSlots(fp, channel, true); }

int RawGetTileInfo(FILE* fp, int channel, int* tileWidth, int* tileHeight) {
  RawFileInfo* r = Find(fp);
  // A query rather than a demand: an unknown file, a channel out of range or one without tiles
  // gives 0, where TilesOf would raise an error.
  if (!r || channel < 1 || channel > r->channelCount || !r->Chan(channel).tiles) return 0;
  RawPromote(fp);
  const RawTileCache* t = r->Chan(channel).tiles.get();
  if (tileWidth) *tileWidth = t->tileWidth;
  if (tileHeight) *tileHeight = t->tileHeight;
  return 1;
}

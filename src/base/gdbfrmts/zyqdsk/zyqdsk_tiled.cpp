// Tiled image layers of ZYQDSK files: the driver of format 86.
//
// A layer is a system layer of the file: a 128-byte header, the tile
// directory (offsets "%12d", then sizes "%8d") and the tiles. The raw
// engine's tile mechanism does all pixel work through the two tile
// callbacks here.
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_jpeg.h"
#include "base/low/cipher.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/nls.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

// Keeps one-channel tiled rasters inside numbered system layers of a ZYQDSK file and offers them
// as data sets of their own. Opening splits the name, opens the containing file, checks the header
// and loads the tile directory into a TiledLayer held in gLayers. The raw engine then calls
// ReadTile and WriteTile, which find that record by handle, look up the tile's entry, and code and
// cipher the bytes. Writes change entries in memory only, so SyncLayer or CloseLayer must run
// before the stored directory matches the tiles. Creation writes just a header and an empty
// directory, which the ordinary opening then reads.
const int kHeaderSize = 128;
const int kOffsetField = 12;
const int kSizeField = 8;
const int kDefaultTile = 127;
// Limits that keep one tile's buffers, and the directory, of a size that
// can be held in memory; libjpeg takes no larger dimension.
const int64_t kMaxTileBytes = int64_t{64} << 20;
const int kMaxJpegSide = 65500;
// A directory entry takes 20 bytes, so this many tiles mean a directory of 1,000,000,000 bytes.
const int64_t kMaxTiles = 50000000;

// kUnknown is a legal state of an open layer, but only for reading: ParseHeader refuses it for
// update.
enum Compression { kNone, kRle, kJpeg, kUnknown };

// The state of one open layer, owned by gLayers and looked up by its handle. The sizes come from
// the header and stay fixed; offsets and sizes hold one entry per tile, where offset -1 means the
// tile was never written.
struct TiledLayer {
  FILE* fp = nullptr;    // the handle of format 86
  FILE* file = nullptr;  // the ZYQDSK file
  int layer = 0;
  // True while this layer holds a reference on the file that ReleaseFile must give back, so that
  // it is given back just once.
  bool ownReference = false;
  int width = 0, height = 0, tileWidth = 0, tileHeight = 0, type = 1;
  std::string compression = "NONE";
  bool hasNoData = false;
  double noData = 0;
  int tilesPerRow = 0;
  int64_t tileCount = 0;
  std::vector<int64_t> offsets, sizes;
  // Set when an entry differs from the stored directory, and cleared only after the directory is
  // written and the file synced.
  bool directoryChanged = false;

  // Computed in 64 bits because the header's 8-digit fields allow sides whose product does not fit
  // an int. ParseHeader calls it before the size is limited, so it must hold for such values too.
  int64_t TileBytes() const { return int64_t{tileWidth} * tileHeight * idbSampleSize(type); }
  int64_t DirectoryBytes() const { return tileCount * (kOffsetField + kSizeField); }
};

// Held by pointer so that a TiledLayer keeps its address while the list grows or shrinks; callers
// keep raw pointers across such changes.
std::vector<std::unique_ptr<TiledLayer>> gLayers;

// JPEG is matched by its first four letters because the quality follows in the same word, as in
// JPEG90. An empty name gives kUnknown, not kNone.
Compression KindOf(const std::string& name) {
  if (strcasecmp(name.c_str(), "NONE") == 0) return kNone;
  if (strcasecmp(name.c_str(), "RLE") == 0) return kRle;
  if (strncasecmp(name.c_str(), "JPEG", 4) == 0) return kJpeg;
  return kUnknown;
}

// Null when the handle belongs to no open layer; Current is the variant that raises an error
// instead.
TiledLayer* Find(FILE* fp) {
  for (auto& l : gLayers)
    if (l->fp == fp) return l.get();
  return nullptr;
}

[[noreturn]] void Corrupt(const char* name) {
  IMPError(54, IMP_ERROR,
           NLSLookup("@TiledLayerHeaderCorrupt_FLN_:Tiled image layer header corrupted.\nLayer = `%s'.\n"), name);
  // Relies on IMPError at the IMP_ERROR level not returning. Callers go on without a check of
  // their own, so that must stay true.
  __builtin_unreachable();
}

// The key of an encrypted file, empty for others.
const std::string& KeyOf(const TiledLayer* l) {
  // Static, because the function returns a reference and needs something that outlives the call
  // when there is no record.
  static const std::string none;
  IDBFileInfo* info = IDBGetInfo(l->file);
  return info ? info->key : none;
}

// Every tile of every layer has a cipher stream of its own.
uint64_t Tweak(const TiledLayer* l, int64_t tile) {
  // tile + 1 is at most 50,000,000, far below 2 to the 40th, so it cannot run into the layer's
  // bits. Layer 3, tile 0 gives 3 * 2^40 + 1. Changing this formula makes tiles already stored in
  // encrypted files unreadable.
  return (static_cast<uint64_t>(l->layer) << 40) | static_cast<uint64_t>(tile + 1);
}

// Works in place and does nothing without a key. Reading and writing make the same call, which
// needs a cipher that undoes itself. Only tile bytes come through here; the header and the
// directory are passed to IDBSysByteIO as they are.
void Cipher(const TiledLayer* l, int64_t tile, uint8_t* data, int64_t length) {
  const std::string& key = KeyOf(l);
  if (!key.empty() && IMPEncryptBufferAt(key.c_str(), Tweak(l, tile), data, data, length) != 0)
    IMPError(kIDBDamaged, IMP_ERROR, "%s", NLSLookup("@CannotDecryptFile:Cannot decrypt file."));
}

// The number after JPEG, held to 1 through 100: JPEG gives 75, JPEG90 gives 90, JPEG0 gives 1 and
// JPEG250 gives 100.
int JpegQuality(const std::string& name) {
  int quality = 75;
  if (name.size() > 4 && name[4] >= '0' && name[4] <= '9') quality = std::atoi(name.c_str() + 4);
  return std::min(100, std::max(1, quality));
}

// The largest stored form of a tile that a writer of the compression makes.
int64_t MaxStored(const TiledLayer* l, Compression kind) {
  // CheckEntry uses this as the limit for a stored size, and WriteTile as the size of the JPEG
  // output buffer. A 127 x 127 tile of one-byte samples has 16129 bytes, so the limit is 16481 for
  // RLE (252 + 16129 + 100) and 33258 for JPEG. The RLE term must stay equal to the buffer size in
  // RleEncode.
  const int64_t t = l->TileBytes();
  if (kind == kRle) return t / 64 + t + 100;
  if (kind == kJpeg) return 2 * int64_t{l->tileWidth} * l->tileHeight + 1000;
  return t;
}

// ---- run-length coding ----

// Samples of S bytes compared whole.
template <int S>
bool Same(const uint8_t* a, const uint8_t* b) {
  return std::memcmp(a, b, S) == 0;
}

// Writes a count byte followed by samples: above 128 it is a run of count - 128 copies of one
// sample, below 128 that many literal samples. For one-byte samples A A A A B C the output is 132
// A 2 B C. The caller must supply a buffer for the worst case, since nothing here checks the
// space.
template <int S>
size_t RleEncodeOf(const uint8_t* tile, int64_t pixels, uint8_t* out) {
  uint8_t* o = out;
  const auto at = [&](int64_t i) { return tile + i * S; };
  for (int64_t i = 0; i < pixels;) {
    // A run is tried only with at least four pixels left. Three equal one-byte samples at the very
    // end therefore go out as a literal, 3 A A A.
    if (pixels - i - 1 >= 3) {
      int64_t run = 1;
      while (run < 127 && i + run < pixels && Same<S>(at(i), at(i + run))) ++run;
      // Shorter runs gain little and would break up literals. The cap of 127 keeps 128 + run
      // within a byte, at most 255.
      if (run >= 3) {
        *o++ = static_cast<uint8_t>(128 + run);
        std::memcpy(o, at(i), S);
        o += S;
        i += run;
        continue;
      }
    }
    // A literal run ends where a run of three equal pixels begins.
    int64_t n = 1;
    // Starting from n = 1 guarantees progress. The cap of 127 keeps the top bit of the count
    // clear, which is how the decoder tells a literal from a run.
    while (n < 127 && i + n < pixels &&
           !(i + n + 2 < pixels && Same<S>(at(i + n), at(i + n + 1)) && Same<S>(at(i + n), at(i + n + 2))))
      ++n;
    *o++ = static_cast<uint8_t>(n);
    std::memcpy(o, at(i), static_cast<size_t>(n * S));
    o += n * S;
    i += n;
  }
  return static_cast<size_t>(o - out);
}

std::vector<uint8_t> RleEncode(const uint8_t* tile, int64_t pixels, int s) {
  // The worst case: one count byte per 127 pixels on top of the pixels.
  std::vector<uint8_t> out(static_cast<size_t>(pixels * s / 64 + pixels * s + 100));
  // The sample size becomes a template argument so that each compare and copy has a fixed length.
  // Anything other than 1 or 2 is handled as 4 bytes.
  size_t length = s == 1   ? RleEncodeOf<1>(tile, pixels, out.data())
                  : s == 2 ? RleEncodeOf<2>(tile, pixels, out.data())
                           : RleEncodeOf<4>(tile, pixels, out.data());
  // Cut to the coded length, because WriteTile takes the vector's size as the stored size of the
  // tile.
  out.resize(length);
  return out;
}

// Fills exactly `pixels` samples whatever the input holds: counts are cut to the room left in the
// tile and to the bytes left in the input, and pixels the input does not reach become zero.
void RleDecode(const uint8_t* in, int64_t size, uint8_t* tile, int64_t pixels, int s) {
  int64_t at = 0, p = 0;
  while (at < size && p < pixels) {
    const int c = in[at++];
    if (c >= 128) {
      if (at + s > size) break;
      // A count of exactly 128 gives a run of no pixels; its sample is still skipped, so decoding
      // stays in step.
      const int64_t n = std::min<int64_t>(c - 128, pixels - p);
      if (s == 1) {
        std::memset(tile + p, in[at], static_cast<size_t>(n));
      } else {
        for (int64_t k = 0; k < n; ++k) std::memcpy(tile + (p + k) * s, in + at, s);
      }
      p += n;
      at += s;
    } else {
      // The literal is limited by whole samples left in the input. With two-byte samples, a count
      // of 3 and 5 bytes left, two samples are copied and one odd byte remains.
      const int64_t n = std::min<int64_t>({c, pixels - p, (size - at) / s});
      std::memcpy(tile + p * s, in + at, static_cast<size_t>(n * s));
      p += n;
      at += n * s;
      // The input ended inside the literal. Without this stop an odd byte left over would be taken
      // for the next count.
      if (n < c && p < pixels) break;
    }
  }
  if (p < pixels) std::memset(tile + p * s, 0, static_cast<size_t>((pixels - p) * s));
}

// ---- the tile directory ----

void ReadDirectory(TiledLayer* l) {
  // All offsets come first, then all sizes. With 10 tiles, tile 3 has its offset at byte 36 of the
  // directory and its size at byte 120 + 24 = 144. The entries are not judged here; CheckEntry
  // does that when a tile is used, so one bad entry does not stop the layer from opening.
  const int64_t n = l->tileCount;
  std::vector<char> d(static_cast<size_t>(l->DirectoryBytes()));
  IDBSysByteIO(l->file, l->layer, kHeaderSize, l->DirectoryBytes(), 0, d.data());
  l->offsets.resize(static_cast<size_t>(n));
  l->sizes.resize(static_cast<size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    l->offsets[static_cast<size_t>(i)] = idbGetInt(d.data() + kOffsetField * i, kOffsetField);
    l->sizes[static_cast<size_t>(i)] = idbGetInt(d.data() + kOffsetField * n + kSizeField * i, kSizeField);
  }
}

// Writes the whole directory in the layout ReadDirectory expects. It leaves directoryChanged
// alone, since the caller clears it only once the file is synced too.
void WriteDirectory(TiledLayer* l) {
  const int64_t n = l->tileCount;
  std::vector<char> d(static_cast<size_t>(l->DirectoryBytes()));
  for (int64_t i = 0; i < n; ++i) {
    idbPutInt(d.data() + kOffsetField * i, kOffsetField, l->offsets[static_cast<size_t>(i)]);
    idbPutInt(d.data() + kOffsetField * n + kSizeField * i, kSizeField, l->sizes[static_cast<size_t>(i)]);
  }
  IDBSysByteIO(l->file, l->layer, kHeaderSize, l->DirectoryBytes(), 1, d.data());
}

// A directory entry must name bytes of the layer after the directory, no
// more than a writer of the compression stores.
void CheckEntry(const TiledLayer* l, int64_t i, Compression kind) {
  const int64_t offset = l->offsets[static_cast<size_t>(i)], size = l->sizes[static_cast<size_t>(i)];
  // A tile that was never written has no bytes to check.
  if (offset == -1) return;
  // The lower bound protects the header and the directory from a tile written in place. The size
  // is limited before it is added to the offset, and for a plain tile that limit is TileBytes, so
  // ReadTile can read straight into the tile buffer.
  if (offset < kHeaderSize + l->DirectoryBytes() || size < 0 || size > MaxStored(l, kind) ||
      offset + size > IDBSysGetLayerLength(l->file, l->layer))
    Corrupt(fp2name(l->fp));
}

TiledLayer* Current(FILE* fp) {
  TiledLayer* l = Find(fp);
  if (!l) IMPErrChar(11, IMP_ERROR, "file", fp2name(fp));
  return l;
}

int64_t TileIndex(const TiledLayer* l, int column, int row) {
  // Tiles are numbered row by row: with 4 tiles per row, column 1 of row 2 is tile 9. The column
  // needs its own check, because column 4 of row 0 would otherwise pass as tile 4, the first of
  // the next row.
  const int64_t i = column + int64_t{row} * l->tilesPerRow;
  if (column < 0 || column >= l->tilesPerRow || i < 0 || i >= l->tileCount) Corrupt(fp2name(l->fp));
  return i;
}

// ---- the tile callbacks ----

int ReadTile(FILE* fp, intptr_t, int column, int row, void* buffer) {
  TiledLayer* l = Current(fp);
  const int64_t i = TileIndex(l, column, row);
  // Returns 0 with the buffer untouched for a tile never written; every other path that returns
  // gives 1.
  if (l->offsets[static_cast<size_t>(i)] == -1) return 0;
  const Compression kind = KindOf(l->compression);
  // Reached only in a layer opened for reading. Such a layer opens normally and fails at its first
  // stored tile.
  if (kind == kUnknown)
    IMPError(54, IMP_ERROR,
             NLSLookup("@TiledLayerUnknownCompression_FLN_NAM_:Tiled image layer `%s' is stored with the unknown "
                       "compression `%s'.\n"),
             fp2name(fp), l->compression.c_str());
  CheckEntry(l, i, kind);
  const int64_t offset = l->offsets[static_cast<size_t>(i)], size = l->sizes[static_cast<size_t>(i)];
  const int64_t t = l->TileBytes();
  uint8_t* tile = static_cast<uint8_t*>(buffer);
  if (kind == kNone) {
    IDBSysByteIO(l->file, l->layer, offset, size, 0, tile);
    Cipher(l, i, tile, size);
    // A plain tile stored short is completed with zeros, after the deciphering so that the zeros
    // stay zeros.
    if (size < t) std::memset(tile + size, 0, static_cast<size_t>(t - size));
    return 1;
  }
  std::vector<uint8_t> stored(static_cast<size_t>(size));
  IDBSysByteIO(l->file, l->layer, offset, size, 0, stored.data());
  // The cipher was applied to the coded bytes, so it has to come off before decoding.
  Cipher(l, i, stored.data(), size);
  if (kind == kRle) {
    const int s = idbSampleSize(l->type);
    RleDecode(stored.data(), size, tile, t / s, s);
    return 1;
  }
  char message[SIS_JPEG_MESSAGE] = {};
  const int done =
      sisJpegDecompress(stored.data(), static_cast<size_t>(size), l->tileWidth, l->tileHeight, tile, message);
  // Result 1 is reported as a tile size mismatch with a text of its own; for other failures the
  // message filled in by the decoder is used.
  if (done == 1)
    IMPError(54, IMP_ERROR, "%s",
             NLSLookup("@JPEGTileSizeWrongInSISJpegDecompressTile:JPEG Tile Size wrong in SISJpegDecompressTile().\n"));
  if (done != 0) IMPError(11, IMP_ERROR, "%s\n", message);
  return 1;
}

// Codes the tile, settles where it goes, then ciphers and writes it. The changed entry stays in
// memory until SyncLayer stores the directory.
int WriteTile(FILE* fp, intptr_t, int column, int row, void* buffer) {
  TiledLayer* l = Current(fp);
  const int64_t i = TileIndex(l, column, row);
  const Compression kind = KindOf(l->compression);
  if (kind == kUnknown) IMPErrChar(46, IMP_ERROR, "file", fp2name(fp));
  // Checked before writing as well, because a tile that already has a place may be overwritten
  // there.
  CheckEntry(l, i, kind);
  const int64_t t = l->TileBytes();
  int64_t& offset = l->offsets[static_cast<size_t>(i)];
  int64_t& size = l->sizes[static_cast<size_t>(i)];
  // Gives the tile a new place at the present end of the layer; the write that follows lengthens
  // the layer. The bytes of the old place are not recorded anywhere for reuse. offset and size are
  // references, so this changes the directory entry itself.
  const auto toEnd = [&](int64_t length) {
    offset = IDBSysGetLayerLength(l->file, l->layer);
    size = length;
    l->directoryChanged = true;
  };
  // A first write starts with the full tile size as its room. If 16129 bytes then code to 5000,
  // the entry keeps this offset and its size drops to 5000 below.
  if (offset == -1) toEnd(t);
  const uint8_t* tile = static_cast<const uint8_t*>(buffer);
  std::vector<uint8_t> stored;
  if (kind == kNone) {
    // A plain tile always takes its full size: anything else is not the
    // place this tile was given.
    if (size != t) toEnd(t);
    if (KeyOf(l).empty()) {
      IDBSysByteIO(l->file, l->layer, offset, t, 1, const_cast<uint8_t*>(tile));
      return 0;
    }
    // Copied because Cipher works in place and would otherwise encrypt the engine's own tile
    // buffer.
    stored.assign(tile, tile + t);
  } else if (kind == kRle) {
    const int s = idbSampleSize(l->type);
    stored = RleEncode(tile, t / s, s);
  } else {
    stored.resize(static_cast<size_t>(MaxStored(l, kJpeg)));
    size_t length = 0;
    char message[SIS_JPEG_MESSAGE] = {};
    if (sisJpegCompress(tile, l->tileWidth, l->tileHeight, JpegQuality(l->compression), stored.data(), stored.size(),
                        &length, message) != 0)
      IMPError(11, IMP_ERROR, "%s\n", message);
    stored.resize(length);
  }
  const int64_t length = static_cast<int64_t>(stored.size());
  if (kind != kNone) {
    // A tile that fits stays where it is, and its room shrinks to the new length. After a write of
    // 4000 bytes over 5000, a later one of 5000 moves to the end even though it once fitted.
    if (length < size) {
      size = length;
      l->directoryChanged = true;
    } else if (length > size) {
      toEnd(length);
    }
  }
  Cipher(l, i, stored.data(), length);
  IDBSysByteIO(l->file, l->layer, offset, length, 1, stored.data());
  return 0;
}

// ---- opening ----

// Splits "file/SIS=n": the file name and the layer number.
void SplitName(const std::string& full, std::string* file, int* layer) {
  size_t at = std::string::npos;
  bool atStart = false;
  // Searched from the end so that the last mark counts: x/SIS=1/y/SIS=3 is layer 3 of the file
  // x/SIS=1/y. The comparison is case-sensitive.
  for (size_t p = full.size(); p-- > 0;) {
    if ((full[p] == '/' || full[p] == '\\') && full.compare(p + 1, 4, "SIS=") == 0) {
      // A mark at the very start leaves no file name. It is remembered apart from "not found" so
      // that it gets the corrupt-id error rather than the one about a lacking mark.
      if (p == 0) {
        atStart = true;
        break;
      }
      at = p;
      break;
    }
  }
  if (at == std::string::npos && !atStart)
    IMPError(11, IMP_ERROR,
             NLSLookup("@AttemptOpen_FLN_AsImageSegButLackingSIS:Attempt to open file `%s'\nas a System Image "
                       "Segment dataset, but lacking /SIS=n."),
             full.c_str());
  // The 5 skips the separator and the four characters SIS=.
  const char* number = atStart ? "" : full.c_str() + at + 5;
  char* end = nullptr;
  // strtol sets errno on overflow but never clears it, so an older value would look like a
  // failure.
  errno = 0;
  const long value = std::strtol(number, &end, 10);
  if (atStart || end == number || value < 0 || value > 99999999 || errno != 0)
    IMPError(-1, IMP_ERROR,
             NLSLookup("@AttemptOpen_FLN_FailedLayerIdCorrupt:Attempt to open `%s' failed, layer id is corrupt.\n"),
             full.c_str());
  *file = full.substr(0, at);
  *layer = static_cast<int>(value);
}

// Compares with the same blank-padded type names that CreateIn writes; 0 means none of the four
// types matched.
int TypeOfHeader(const char* field) {
  for (int t = 1; t <= 4; ++t) {
    char text[5];
    std::snprintf(text, sizeof text, "%-4s", idbTypeText(t));
    if (std::memcmp(field, text, 4) == 0) return t;
  }
  return 0;
}

// Reads width, height, tile width and tile height as four 8-character fields, then the type at
// byte 32, the no-data value at 36 and the compression at 54. Everything is checked before tile
// buffers or the directory are sized from it.
void ParseHeader(TiledLayer* l, const char* h, bool update) {
  const char* name = fp2name(l->fp);
  const int64_t w = idbGetInt(h, 8), ht = idbGetInt(h + 8, 8);
  const int64_t tw = idbGetInt(h + 16, 8), th = idbGetInt(h + 24, 8);
  l->type = TypeOfHeader(h + 32);
  // The tile may not exceed the image, which CreateIn ensures when it writes the header. The type
  // must be known by now because TileBytes depends on it.
  if (l->type == 0 || w < 1 || ht < 1 || tw < 1 || th < 1 || tw > w || th > ht) Corrupt(name);
  l->width = static_cast<int>(w);
  l->height = static_cast<int>(ht);
  l->tileWidth = static_cast<int>(tw);
  l->tileHeight = static_cast<int>(th);
  if (l->TileBytes() > kMaxTileBytes) Corrupt(name);
  // Four characters are enough to tell a value from blanks: a positive number such as
  // 1.0000000000E+00 takes 16 of the 18 places, so its first digit is the third character.
  l->hasNoData = !idbBlank(h + 36, 4);
  if (l->hasNoData) l->noData = ScanDouble(h + 36, 18);
  l->compression.clear();
  // Drops the padding that fills the name up to 8 characters.
  for (int k = 54; k < 62; ++k)
    if (h[k] != ' ' && h[k] != '\0' && h[k] != '\t') l->compression += h[k];
  const Compression kind = KindOf(l->compression);
  if (kind == kJpeg && (l->type != 1 || tw > kMaxJpegSide || th > kMaxJpegSide)) Corrupt(name);
  // Tiles of a compression we cannot write would be lost on update.
  if (kind == kUnknown && update) IMPErrChar(46, IMP_ERROR, "file", name);
  // Rounded up so that a partial tile covers the right edge: a width of 1000 with tiles of 127
  // gives 8 tiles.
  l->tilesPerRow = static_cast<int>((w + tw - 1) / tw);
  const int64_t rows = (ht + th - 1) / th;
  l->tileCount = int64_t{l->tilesPerRow} * rows;
  // The whole directory must already lie in the layer. This bounds what ReadDirectory allocates
  // for a damaged header.
  if (l->tileCount > kMaxTiles || kHeaderSize + l->DirectoryBytes() > IDBSysGetLayerLength(l->file, l->layer))
    Corrupt(name);
}

// Lets go of the ZYQDSK file: this layer's own reference, then the file
// itself when nothing holds it and it is not closing already.
void ReleaseFile(TiledLayer* l, const char* name) {
  FILE* file = l->file;
  if (!file) return;
  if (l->ownReference) fpDereference(file);
  l->ownReference = false;
  // Cleared before the file may be closed, so a second call for this layer returns at the top.
  l->file = nullptr;
  IDBFileInfo* info = IDBGetInfo(file);
  if (!info) {
    Debug("<SISClose(%s) called, but ZYQDSK file already closed.>\n", name);
    return;
  }
  if (fpGetRefCount(file) <= 0 && !info->closing) GDBClose(file);
}

// Erasing the entry destroys the TiledLayer, so `l` must not be used afterwards. A layer not yet
// in the list is left alone.
void Forget(TiledLayer* l) {
  for (size_t k = 0; k < gLayers.size(); ++k)
    if (gLayers[k].get() == l) {
      gLayers.erase(gLayers.begin() + static_cast<long>(k));
      return;
    }
}

// The file that holds a layer. When it does not open, the reason it gave
// (damaged, no key) is the layer's; "not found" only when it gave none.
FILE* OpenContainer(const std::string& path, const char* mode) {
  FILE* file = GDBOpen(path.c_str(), mode);
  if (file) return file;
  // Error 177 is treated like no reason at all and ends in the "not found" report.
  if (imp_errno != 0 && imp_errno != 177) {
    const std::string text = imp_errstring ? imp_errstring : "";
    IMPReportError(imp_errno, IMP_ERROR, text.c_str(), 1);
  }
  IMPErrChar(3, IMP_ERROR, "filename", path.c_str());
  std::abort();
}

FILE* OpenLayer(const char* given, const char* mode) {
  const std::string full = given ? given : "";
  if (!mode || (strcasecmp(mode, "r") != 0 && strcasecmp(mode, "r+") != 0))
    IMPErrChar(43, IMP_ERROR, "access", mode ? mode : "");
  const bool update = std::strchr(mode, '+') != nullptr;
  std::string path;
  int layer = 0;
  SplitName(full, &path, &layer);
  FILE* file = OpenContainer(path, update ? "r+" : "r");
  // Declared before `undo`, so a failure ahead of the move into gLayers still finds the layer
  // alive when Undo runs. After the move, Forget destroys it.
  auto owned = std::make_unique<TiledLayer>();
  TiledLayer* l = owned.get();
  l->file = file;
  l->layer = layer;
  l->ownReference = true;
  // Until the layer is open, a failure gives everything back.
  struct Undo {
    TiledLayer* l;
    std::string name;
    ~Undo() {
      if (!l) return;
      TiledLayer* layer = l;
      // Each step has its own trap so that a failing RawClose does not keep the file reference or
      // the list entry from being released.
      IMPTrapHere([&] {
        if (layer->fp) {
          RawClose(layer->fp);
          fpDealloc(layer->fp);
        }
      });
      IMPTrapHere([&] { ReleaseFile(layer, name.c_str()); });
      Forget(layer);
    }
  } undo{l, full};
  IDBFileInfo* info = IDBGetInfo(file);
  if (!info || fp2type(file) != IDB_FORMAT) IMPErrChar(177, IMP_ERROR, "filename", path.c_str());
  const char* flag = idbGetMeta(info, 1, 0, "_SISFlag");
  if (!flag || strcasecmp(flag, "Container") != 0) {
    // The file stays open through whoever else holds it.
    fpDereference(file);
    l->ownReference = false;
  }
  gLayers.push_back(std::move(owned));
  l->fp = static_cast<FILE*>(fpAlloc(full.c_str(), IDB_TILED_FORMAT, nullptr));
  fpSETflag(l->fp, FPF_SHARE | (update ? FPF_WRITE : 0));

  char header[kHeaderSize] = {};
  IDBSysByteIO(file, layer, 0, kHeaderSize, 0, header);
  // Must come before RawDefine and ReadDirectory, which use the sizes and the tile count it sets.
  ParseHeader(l, header, update);
  if (RawDefine(l->fp, l->width, l->height, 1, l->type, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPErrChar(177, IMP_ERROR, "filename", full.c_str());
  // Tiles hold their samples least significant byte first.
  FCNSetTileInfo(l->fp, 1, l->type, 1, l->tileWidth, l->tileHeight, ReadTile, WriteTile, 0);
  ReadDirectory(l);
  // Disarms the cleanup: from here on CloseLayer is what gives everything back.
  undo.l = nullptr;
  return l->fp;
}

// The raw engine is synced first because tiles it writes may change entries. The directory
// follows, so stored entries point at tiles already written, and it is finally read back so that
// memory matches the file.
void SyncLayer(TiledLayer* l) {
  RawSync(l->fp);
  if (l->directoryChanged) {
    WriteDirectory(l);
    if (DKSync(l->file) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(l->file));
    l->directoryChanged = false;
  }
  ReadDirectory(l);
}

// Runs every step of the release even when one fails. An error from the sync is saved and reported
// last, when the handle is already gone.
void CloseLayer(FILE* fp) {
  TiledLayer* l = Find(fp);
  if (!l) IMPErrChar(177, IMP_ERROR, "fp", fp2name(fp));
  // Copied because it is needed after RawClose has worked on the handle.
  const std::string name = fp2name(fp);
  int failed = 0;
  std::string text;
  if (!IMPTrapHere([&] {
        // If the ZYQDSK file has already been closed there is nothing left to write to.
        if (IDBGetInfo(l->file)) SyncLayer(l);
      })) {
    // A failure without an error number becomes 339, since 0 would pass for success at the end.
    failed = imp_errno ? imp_errno : 339;
    text = imp_errstring ? imp_errstring : "";
  }
  IMPTrapHere([&] { RawClose(fp); });
  IMPTrapHere([&] { ReleaseFile(l, name.c_str()); });
  Forget(l);
  fpDealloc(fp);
  if (failed) IMPReportError(failed, IMP_ERROR, text.c_str(), 1);
}

// ---- creating ----

int CreateIn(FILE* file, int width, int height, int dataType, const char* options) {
  // The header has 8 characters for each side, hence the limit of 99999999.
  if (width < 1 || width > 99999999) IMPErrInt(162, IMP_ERROR, "pixels", width, -1);
  if (height < 1 || height > 99999999) IMPErrInt(162, IMP_ERROR, "lines", height, -1);
  if (dataType < 1 || dataType > 4) IMPErrInt(11, IMP_ERROR, "type", dataType, -1);
  int tileWidth = kDefaultTile, tileHeight = kDefaultTile;
  std::string compression = "NONE";
  bool hasNoData = false;
  double noData = 0;
  HeapList words(Tokenize(options ? options : ""));
  for (int k = 0; words && words.get()[k]; ++k) {
    const char* w = words.get()[k];
    if (strncasecmp(w, "TILED", 5) == 0) {
      const int size = std::atoi(w + 5);
      // Sizes up to 15, and TILED without a number, leave the tile size as it was.
      if (size > 15) tileWidth = tileHeight = size;
    } else if (strcasecmp(w, "RLE") == 0) {
      compression = "RLE";
    } else if (strncasecmp(w, "JPEG", 4) == 0) {
      if (dataType != 1) {
        IMPError(-1, IMP_WARNING, "%s",
                 NLSLookup("@UnableJPEGcompressionForNon8Uimage:Unable to use JPEG compression for non 8U image "
                           "data.\nDefaulting to no compression."));
        // Also cancels an RLE given earlier in the list; otherwise the last compression named
        // wins.
        compression = "NONE";
        continue;
      }
      // The header keeps 8 characters of the name: a longer one would be
      // read back as another compression.
      if (std::strlen(w) > 8) IMPErrChar(33, IMP_ERROR, "Option", w);
      compression = w;
    } else if (strncasecmp(w, "NODATA=", 7) == 0) {
      hasNoData = true;
      noData = std::atof(w + 7);
    } else {
      IMPError(-1, IMP_WARNING,
               NLSLookup("@_OPT_NotRecongnisedAndIgnored:Option `%s' not recognised, it will be ignored.\n"), w);
    }
  }
  // A tile covering more than half the image becomes the full side: width 200 with tile 127 gives
  // 200, while width 254 keeps two tiles of 127. This also keeps the tile within the image, as
  // ParseHeader demands.
  if (int64_t{tileWidth} * 2 > width) tileWidth = width;
  if (int64_t{tileHeight} * 2 > height) tileHeight = height;
  const int64_t tileBytes = int64_t{tileWidth} * tileHeight * idbSampleSize(dataType);
  const int64_t across = (int64_t{width} + tileWidth - 1) / tileWidth;
  // An image of 1000 x 500 with tiles of 127 has 8 x 4 = 32 tiles. Its directory takes 640 bytes,
  // so the first tile can start at byte 768.
  const int64_t count = across * ((int64_t{height} + tileHeight - 1) / tileHeight);
  if (tileBytes > kMaxTileBytes || across > 65536 || count > kMaxTiles ||
      (KindOf(compression) == kJpeg && (tileWidth > kMaxJpegSide || tileHeight > kMaxJpegSide)))
    IMPError(33, IMP_ERROR,
             NLSLookup("@TileSize_NUM_x_NUM_NotPossible:Tiles of %d x %d pixels cannot be used for this layer.\n"),
             tileWidth, tileHeight);

  // The first change to the file. All refusals of size and option come before it, so they leave no
  // half-made layer behind.
  const int layer = IDBSysCreateLayer(file, IDB_SYS_LAYER_TILED);
  char header[kHeaderSize + 1];
  std::memset(header, ' ', sizeof header);
  std::snprintf(header, sizeof header, "%8d%8d%8d%8d    %18s%-8s", width, height, tileWidth, tileHeight, "",
                compression.c_str());
  // The format yields 62 characters and a terminator; turning that into a blank leaves the rest of
  // the header blank as well.
  header[std::strlen(header)] = ' ';
  if (hasNoData) PrintDouble(header + 36, "%18.10E", noData);
  char type[8];
  std::snprintf(type, sizeof type, "%-4s", idbTypeText(dataType));
  std::memcpy(header + 32, type, 4);
  IDBSysByteIO(file, layer, 0, kHeaderSize, 1, header);

  std::vector<char> d(static_cast<size_t>(count * (kOffsetField + kSizeField)));
  // Each tile starts as never written. The layer then consists of header and directory only, which
  // is just long enough for ParseHeader.
  for (int64_t i = 0; i < count; ++i) {
    idbPutInt(d.data() + kOffsetField * i, kOffsetField, -1);
    idbPutInt(d.data() + kOffsetField * count + kSizeField * i, kSizeField, 0);
  }
  IDBSysByteIO(file, layer, kHeaderSize, static_cast<int64_t>(d.size()), 1, d.data());
  return layer;
}

}  // namespace

// Judges by the name alone and declines probes of real files. Whether the layer number is usable
// is decided when opening.
int SISTest(const GDBTestInfo* probe) {
  if (!probe) return 0;
  if (probe->kind == GDB_PROBE_FILE) return 0;
  const char* path = probe->path ? probe->path : "";
  return std::strstr(path, "/SIS=") || std::strstr(path, "\\SIS=") ? 1 : 0;
}

FILE* SISOpen(const char* name, const char* mode) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] { fp = OpenLayer(name, mode); })) return nullptr;
  return fp;
}

int SISCreateLayer(FILE* fp, int width, int height, int dataType, const char* options) {
  idbRecord(fp, 12, "idb_fp");
  return CreateIn(fp, width, height, dataType, options);
}

FILE* SISCreate(const char* name, int width, int height, int channels, int dataType, const char* options) {
  FILE* fp = nullptr;
  if (!IMPTrap([&] {
        if (channels != 1) IMPErrInt(49, IMP_ERROR, "channels", channels, -1);
        FILE* file = OpenContainer(name ? name : "", "r+");
        int layer = -1;
        // Trapped here so that the file is closed before the error goes on to the outer trap.
        const int ok = IMPTrapHere([&] {
          if (fp2type(file) != IDB_FORMAT) IMPErrChar(177, IMP_ERROR, "filename", name);
          layer = CreateIn(file, width, height, dataType, options);
        });
        // The name is copied while the handle is still open, because it is needed to reopen the
        // file by layer name.
        const std::string path = fp2name(file);
        GDBClose(file);
        if (!ok) IMPReportError(imp_errno, IMP_ERROR, imp_errstring ? imp_errstring : "", 1);
        fp = OpenLayer(MkName("%s/SIS=%d", path.c_str(), layer), "r+");
      }))
    return nullptr;
  return fp;
}

int SISClose(FILE* fp) {
  // Answers 0 for success and -1 for failure, whereas SISSync answers 1 and 0.
  return IMPTrap([&] { CloseLayer(fp); }) ? 0 : -1;
}

int SISSync(FILE* fp) {
  return IMPTrap([&] {
    TiledLayer* l = Current(fp);
    SyncLayer(l);
  })
             ? 1
             : 0;
}

void SISRegister() {
  GDBInfo_s* info = GDBRegister(IDB_TILED_FORMAT);
  if (!info) return;
  // Pixel access goes to the raw engine's functions, which work through the tile callbacks set in
  // OpenLayer; opening, creating, closing and syncing are handled here.
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->ByteChanIO = RawByteChanIO;
  info->IntChanIO = RawIntChanIO;
  info->RealChanIO = RawRealChanIO;
  info->Hint = RawHint;
  info->GetTileInfo = RawGetTileInfo;
  info->Create = SISCreate;
  info->Open = SISOpen;
  info->Close = SISClose;
  info->Sync = SISSync;
  info->Test = SISTest;
  std::strcpy(info->ShortName, "SIS");
  info->Description = "SYS Image Segment (in ZYQDSK)";
  info->Caps.NoCreateList = 1;
  info->Caps.NoFileMask = 1;
}

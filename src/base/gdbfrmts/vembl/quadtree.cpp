// The VEMBL quadtree driver: the two header forms in either byte order, the leaf codes of the bit stream in
// 200-byte blocks found through the block index, tiles filled from the leaves that cover them, coarser levels
// by the class of largest area, class names, descriptions and colours from the study-area library, the
// pseudo-colour table and the study area's projection.
#include "base/gdbfrmts/vembl/quadtree.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdbfrmts/common/driverrecord.h"
#include "base/gdbfrmts/common/textlines.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/raw/rawtiles.h"
#include "base/gdbfrmts/vembl/studyarea.h"
#include "base/gdbfrmts/vembl/vemblstore.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/fptable.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/promote.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"
#include "base/proj/geosys.h"
#include "base/proj/projinfo.h"

namespace {

// Serves a map stored as a stream of quadtree leaves as if it were a plain raster. OpenMap reads
// the header and the block index, defines the image in the raw engine and gives it ReadTile as its
// source. ReadTile and ReadOverview share the one reader inside QTFile: Seek finds the block
// through the index, NextLeaf decodes codes in address order and FillSquare paints the result.
// Because that position is shared, both must seek before they read leaves. Class names and colours
// come from the study-area library, and a map opens without them.
constexpr int kBlockWords = 50, kBlockBytes = 200;
// Addresses interleave x and y of 15 bits each, so a map spans 4^15 = 2^30 of them whatever its
// depth.
constexpr uint64_t kAddressEnd = uint64_t{1} << 30;
// Study-area records of maps, their legends and classes.
enum { kMapKey = 4000, kMapsSet = 20010, kClassesSet = 20009, kLegendsSet = 20003 };
constexpr size_t kMapRecordSize = 88, kClassRecordSize = 48;

// One open map: what its header says, the block index and the position of the single leaf reader.
// Image type 1 holds bytes, 3 holds 16-bit values and 4 holds floats.
struct QTFile {
  QTFile* next = nullptr;
  FILE* handle = nullptr;
  std::string path, name;  // the map name: the base name in lower case
  int maximum = 0, width = 0, depth = 0;
  bool swap = false;
  int64_t dataOffset = 17, dataEnd = 0;
  int size = 1, tileLevel = 0, tileSize = 1, tilesAcross = 1, type = 1;
  std::vector<uint32_t> index;  // address of the first leaf of blocks 1, 2, ...
  // The reader: one block, its current word and the bits left in it.
  uint32_t words[kBlockWords] = {};
  int count = 0, word = 0, left = 0, block = -1;
  bool ended = false;
  uint64_t address = 0;  // where the next leaf starts
  uint64_t leafStart = 0;
  // leafValue carries over to codes that bring no value of their own; lastValue also takes the
  // value of the end code, which fills tiles past the data.
  int leafLevel = 0, leafValue = 0, lastValue = 0;
  std::string description;
  bool described = false;
  StringList metadata = nullptr;
};

// base is a plain pointer to the map whose reader is used, so an overview can be read only while
// that map is open.
struct QTOverview {
  QTOverview* next = nullptr;
  FILE* handle = nullptr;
  QTFile* base = nullptr;
  int level = 0;
};

QTFile* gFiles = nullptr;
QTOverview* gOverviews = nullptr;

QTFile* Find(const void* fp) { return fp && fpValidate(fp) && Promote(fp, &gFiles) ? gFiles : nullptr; }

QTFile* Require(FILE* fp) {
  QTFile* f = Find(fp);
  if (!f) IMPErrChar(177, IMP_ERROR, "file", fp && fpValidate(fp) ? fp2filename(fp) : "");
  return f;
}

uint32_t Swap32(uint32_t v) { return v >> 24 | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | v << 24; }
// Assembled byte by byte, low byte first, so the result does not depend on the host. Bytes 0, 0,
// 0, 5 give 5 with swap set.
uint32_t Word32(const uint8_t* p, bool swap) {
  const uint32_t v = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  return swap ? Swap32(v) : v;
}
uint16_t Word16(const uint8_t* p, bool swap) {
  return swap ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[0] | p[1] << 8);
}

int BitLength(int v) {
  int n = 0;
  for (uint32_t u = static_cast<uint32_t>(v); u; u >>= 1) ++n;
  return n;
}

struct Header {
  int maximum = 0, width = 0, depth = 0;
  bool swap = false;
  int64_t dataOffset = 0;
};

// The header of either form in either byte order; false when neither reads
// as a quadtree's.
bool ReadHeader(const uint8_t* bytes, int64_t length, Header* h) {
  const bool current = length >= 17 && std::memcmp(bytes, "v05.000", 7) == 0;
  if (!current && length < 8) return false;
  for (bool swap : {false, true}) {
    int maximum = 0;
    uint16_t layout = 0;
    if (current) {
      maximum = static_cast<int32_t>(Word32(bytes + 7, swap));
      layout = Word16(bytes + 11, swap);
    } else {
      maximum = static_cast<int16_t>(Word16(bytes, swap));
      layout = Word16(bytes + 2, swap);
    }
    const int high = layout >> 8, depth = layout & 0xFF;
    // The high byte of the layout must be one more than the bit length of the maximum, which
    // settles the byte order. The short form 0, 5, 4, 10 reads first as maximum 1280 with high
    // byte 10, where 12 is needed; swapped it is maximum 5, high byte 4 and depth 10, so a value
    // takes 3 bits. A depth over 15 would not fit the 30-bit addresses.
    if (maximum <= 0 || high != BitLength(maximum) + 1 || depth > 15) continue;
    *h = {maximum, high - 1, depth, swap, current ? 17 : 8};
    return true;
  }
  return false;
}

// ---- the leaf stream ----

// Ends the stream and raises the error, which unwinds to the caller's trap.
void Corrupted(QTFile* f) {
  f->ended = true;
  IMPError(11, IMP_ERROR, "%s", NLSLookup("@CorruptedQuadtree:Corrupted Quadtree.\n"));
}

// False means there is no such block, which ends the data; a failed read raises an error instead.
bool LoadBlock(QTFile* f, int k) {
  const int64_t at = f->dataOffset + int64_t{kBlockBytes} * k;
  if (k < 0 || at >= f->dataEnd) return false;
  const int64_t bytes = std::min<int64_t>(kBlockBytes, f->dataEnd - at);
  uint8_t buffer[kBlockBytes] = {};
  if (DKRead(f->handle, buffer, at, bytes) != bytes) DKError(f->handle);
  // The last block may be short: 90 bytes left make 23 words, the missing bytes staying zero.
  f->count = static_cast<int>((bytes + 3) / 4);
  for (int i = 0; i < f->count; ++i) {
    // Words in the file's byte order; their bits are taken from the most
    // significant down.
    f->words[i] = Word32(buffer + 4 * i, f->swap);
  }
  f->block = k, f->word = 0, f->left = 32;
  return true;
}

// Takes bits from the most significant end and moves from word to word within the block. From a
// word beginning 0110, two bits give 1 and the next two give 2.
uint32_t Bits(QTFile* f, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i) {
    if (f->left == 0) {
      // A code never runs across a block's end.
      if (++f->word >= f->count) {
        Corrupted(f);
        return v;
      }
      f->left = 32;
    }
    v = v << 1 | (f->words[f->word] >> (f->left - 1) & 1u);
    --f->left;
  }
  return v;
}

// Reads the next leaf into leafStart, leafLevel and leafValue; false at
// the end of the data.
bool NextLeaf(QTFile* f) {
  if (f->ended) return false;
  for (;;) {
    if (f->left == 0) ++f->word, f->left = 32;
    bool padding = f->word >= f->count;
    if (f->count <= 0) padding = true;
    // Filler is looked for in the last word of a block. A code of kind 0 needs 2 + width + 4 bits,
    // so with fewer left its leading zeros are filler: at width 8, 13 zero bits are skipped while
    // 14 are read as a code. A single bit cannot hold a kind at all.
    if (!padding && f->word == f->count - 1) {
      const uint32_t top = f->left >= 2 ? (f->words[f->word] >> (f->left - 2) & 3u) : 1u;
      padding = f->left == 1 || (top == 0 && f->left < f->width + 6);
    }
    if (!padding) break;
    if (!LoadBlock(f, f->block + 1)) {
      f->ended = true;
      return false;
    }
  }
  // Kind 0 brings value and level, 1 only the value, 2 only the level and 3 neither. A missing
  // value repeats the previous leaf's, a missing level means a single pixel. At width 8 the codes
  // take 14, 10, 6 and 2 bits.
  const uint32_t kind = Bits(f, 2);
  int value = f->leafValue, level = f->depth;
  if (kind <= 1) value = static_cast<int>(Bits(f, f->width));
  if (kind == 0 || kind == 2) level = static_cast<int>(Bits(f, 4));
  // Level 0 is the end mark, not a leaf; its value is kept in lastValue.
  if (level == 0) {
    f->ended = true;
    f->lastValue = value;
    return false;
  }
  // A leaf is an aligned node no finer than a pixel, inside the quad space.
  const uint64_t span = uint64_t{1} << (2 * (15 - level));
  // Level 12 spans 4^3 = 64 addresses, so such a leaf must start at a multiple of 64. The tile
  // readers rest on this alignment, since it makes leaves and tiles either nest or stay apart.
  if (f->ended || level > f->depth || f->address % span != 0 || f->address + span > kAddressEnd) {
    Corrupted(f);
    return false;
  }
  f->leafStart = f->address;
  f->leafLevel = level;
  f->leafValue = f->lastValue = value;
  // Codes carry no address: a leaf begins where the one before it ended.
  f->address += span;
  return true;
}

// Positions the reader on the first leaf that ends after the address;
// false when the data ends before it.
bool Seek(QTFile* f, uint64_t start) {
  // Entry 0 belongs to block 1, so the count of entries not above the start is the block number.
  // With entries 64 and 256, start 128 gives block 1, whose first leaf is at 64.
  const int j = static_cast<int>(std::upper_bound(f->index.begin(), f->index.end(), start) - f->index.begin());
  f->ended = false;
  if (!LoadBlock(f, j)) {
    f->ended = true;
    return false;
  }
  f->address = j == 0 ? 0 : f->index[static_cast<size_t>(j - 1)];
  // Codes have no fixed length, so decoding runs from the start of the block until a leaf reaches
  // beyond the start; address is by then the end of that leaf.
  while (NextLeaf(f))
    if (f->address > start) return true;
  return false;
}

uint64_t LeafSpan(int level) { return uint64_t{1} << (2 * (15 - level)); }

void Put(const QTFile* f, void* buffer, int tile, int x, int y, int value) {
  // Rows from the top; y counts from the bottom.
  const size_t at = static_cast<size_t>(tile - 1 - y) * static_cast<size_t>(tile) + static_cast<size_t>(x);
  switch (f->type) {
    case 1:
      static_cast<uint8_t*>(buffer)[at] = static_cast<uint8_t>(value);
      break;
    case 3:
      static_cast<uint16_t*>(buffer)[at] = static_cast<uint16_t>(value);
      break;
    default:
      static_cast<float*>(buffer)[at] = static_cast<float>(value);
      break;
  }
}

void FillSquare(const QTFile* f, void* buffer, int tile, int x, int y, int side, int value) {
  if (x < 0 || y < 0 || x >= tile || y >= tile) {
    Debug("error offset\n");
    return;
  }
  const int w = std::min(side, tile - x), h = std::min(side, tile - y);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) Put(f, buffer, tile, x + i, y + j, value);
}

int PixelBytes(int type) { return type == 1 ? 1 : type == 3 ? 2 : 4; }

int ReadTile(FILE* fp, intptr_t, int column, int row, void* buffer) {
  QTFile* f = Find(fp);
  if (!f) return 0;
  const int t = f->tileSize;
  std::memset(buffer, 0, static_cast<size_t>(t) * static_cast<size_t>(t) * static_cast<size_t>(PixelBytes(f->type)));
  // A pixel of the map is a node of its depth: 4^(15 - depth) addresses.
  const int pixelShift = 2 * (15 - f->depth);
  // Tile rows count from the top, map y from the bottom, hence the flip. At depth 11 there are 8
  // by 8 tiles of 256: column 1, row 7 is pixel (256, 0), code 65536, and shifted by 8 the address
  // 2^24, which is also the span of one tile.
  const uint64_t start =
      static_cast<uint64_t>(static_cast<uint32_t>(VEMBLMortonEncode(t * column, t * (f->tilesAcross - row - 1))))
      << pixelShift;
  const uint64_t end = start + (uint64_t{1} << (pixelShift + 2 * f->tileLevel));
  // No leaf ends after the start, so the whole tile takes the value left by the end of the data.
  if (!Seek(f, start)) {
    FillSquare(f, buffer, t, 0, 0, t, f->lastValue);
    return 1;
  }
  do {
    const uint64_t leafEnd = f->leafStart + LeafSpan(f->leafLevel);
    // A leaf either covers the whole tile and settles it, or lies inside it and is one square of
    // it.
    if (f->leafStart <= start && leafEnd >= end) {
      FillSquare(f, buffer, t, 0, 0, t, f->leafValue);
      break;
    }
    int x = 0, y = 0;
    // A tile starts at a multiple of its own span, so the difference decodes to coordinates within
    // the tile. At depth 11 a leaf of level 9 is 4 pixels wide.
    VEMBLMortonDecode(static_cast<int>((f->leafStart - start) >> pixelShift), &x, &y);
    FillSquare(f, buffer, t, x, y, 1 << (f->depth - f->leafLevel), f->leafValue);
  } while (NextLeaf(f) && f->leafStart < end);
  return 1;
}

// The whole map at a coarser level: each pixel a node of that level, with
// the class of largest area among the leaves finer than it.
int ReadOverview(FILE*, intptr_t data, int, int, void* buffer) {
  const QTOverview* o = reinterpret_cast<const QTOverview*>(data);
  QTFile* f = o->base;
  const int n = o->level, side = 1 << n;
  std::memset(buffer, 0,
              static_cast<size_t>(side) * static_cast<size_t>(side) * static_cast<size_t>(PixelBytes(f->type)));
  if (!Seek(f, 0)) {
    FillSquare(f, buffer, side, 0, 0, side, -1);
    return 1;
  }
  const int nodeShift = 2 * (15 - n);
  const uint64_t node = uint64_t{1} << nodeShift;
  struct Tally {
    int value;
    uint64_t area;
  };
  std::vector<Tally> tally;
  do {
    int x = 0, y = 0;
    // At this level or coarser the leaf fills whole pixels. The continue still passes through the
    // loop condition and so reads the next leaf.
    if (f->leafLevel <= n) {
      VEMBLMortonDecode(static_cast<int>(f->leafStart >> nodeShift), &x, &y);
      FillSquare(f, buffer, side, x, y, 1 << (n - f->leafLevel), f->leafValue);
      continue;
    }
    // Values of 0 or less are left out, so a pixel gets 0 only when nothing else lies in it.
    if (f->leafValue > 0) {
      auto it = std::find_if(tally.begin(), tally.end(), [&](const Tally& t) { return t.value == f->leafValue; });
      const uint64_t area = uint64_t{1} << (2 * (f->depth - f->leafLevel));
      // Once a pixel has 16 classes, further ones are not counted.
      if (it != tally.end())
        it->area += area;
      else if (tally.size() < 16)
        tally.push_back({f->leafValue, area});
    }
    const uint64_t leafEnd = f->leafStart + LeafSpan(f->leafLevel);
    // Leaves come in address order, so a pixel is complete once a leaf ends on a multiple of node;
    // for level 10 that is 1024 addresses.
    if (leafEnd % node != 0) continue;
    // The first class to reach the largest area wins a tie.
    int best = 0;
    uint64_t most = 0;
    for (const Tally& t : tally)
      if (t.area > most) best = t.value, most = t.area;
    VEMBLMortonDecode(static_cast<int>((leafEnd - 1) >> nodeShift), &x, &y);
    FillSquare(f, buffer, side, x, y, 1, best);
    tally.clear();
  } while (NextLeaf(f));
  return 1;
}

// ---- the study-area library ----

// The built-in colours of class colour indices.
void BuiltInPalette(uint8_t* table) {
  // The table holds 256 reds, then greens, then blues. Later loops overwrite entries 0 to 8, 184
  // to 215 and 253 to 255 of the wheel. Entry 10 keeps its hue: 370 % 360 = 10, sector 0, rise 10
  // * 255 / 60 = 42, which is (255, 42, 0).
  for (int i = 0; i < 256; ++i) {
    // Entries no class scheme names get a hue wheel, light then dark.
    const int h = (i * 37) % 360, v = i < 184 ? 255 : 160;
    const int sector = h / 60, rise = (h % 60) * v / 60;
    int rgb[3] = {0, 0, 0};
    switch (sector) {
      case 0:
        rgb[0] = v, rgb[1] = rise;
        break;
      case 1:
        rgb[0] = v - rise, rgb[1] = v;
        break;
      case 2:
        rgb[1] = v, rgb[2] = rise;
        break;
      case 3:
        rgb[1] = v - rise, rgb[2] = v;
        break;
      case 4:
        rgb[0] = rise, rgb[2] = v;
        break;
      default:
        rgb[0] = v, rgb[2] = v - rise;
        break;
    }
    for (int c = 0; c < 3; ++c) table[c * 256 + i] = static_cast<uint8_t>(rgb[c]);
  }
  static const uint8_t kFirst[9][3] = {{255, 255, 255}, {255, 0, 0}, {255, 128, 0}, {255, 255, 0}, {160, 224, 0},
                                       {0, 200, 0},     {0, 150, 0}, {0, 110, 0},   {0, 80, 0}};
  for (int i = 0; i < 9; ++i)
    for (int c = 0; c < 3; ++c) table[c * 256 + i] = kFirst[i][c];
  for (int k = 0; k < 32; ++k)
    for (int c = 0; c < 3; ++c) table[c * 256 + 184 + k] = static_cast<uint8_t>(8 * k);
  const uint8_t kLast[3] = {255, 215, 0};
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) table[c * 256 + 253 + k] = kLast[k];
}

// Keys have 8 characters, padded with zeros, so longer names that agree in the first 8 find the
// same record. A find also makes that record current for the calls that follow.
bool FindMap(const std::string& name) {
  char key[9] = {};
  std::strncpy(key, name.c_str(), 8);
  return VDBKeyFind(kMapKey, key) == VDB_OK;
}

// The map record's description and its legend's classes as metadata.
void ReadClasses(QTFile* f) {
  f->metadata = SetAuxEntry(f->metadata, "NO_DATA_VALUE", "0");
  VEMBLStudyAreaScope area(f->path.c_str());
  if (!area.open || !FindMap(f->name)) return;
  char map[kMapRecordSize] = {};
  if (VDBRecRead(map, sizeof map, nullptr) != VDB_OK) return;
  f->description.assign(map + 9, strnlen(map + 9, 40));
  f->described = true;
  // Goes from the map up to the owner of its set, the legend, and makes that the owner whose
  // classes are walked below.
  if (VDBSetMember(kMapsSet) != VDB_OK || VDBFindOwner(kMapsSet) != VDB_OK || VDBSetOwner(kClassesSet) != VDB_OK)
    return;
  uint8_t palette[768];
  BuiltInPalette(palette);
  char record[kClassRecordSize];
  for (int s = VDBFirstMember(kClassesSet); s == VDB_OK; s = VDBNextMember(kClassesSet)) {
    std::memset(record, 0, sizeof record);
    if (VDBRecRead(record, sizeof record, nullptr) != VDB_OK) break;
    int32_t value;
    // A record holds the value at 0, the description at 4, the name at 35 and the colour at 44;
    // copying avoids a misaligned access.
    std::memcpy(&value, record, 4);
    const std::string name(record + 35, strnlen(record + 35, 8));
    const std::string description(record + 4, strnlen(record + 4, 31));
    if (!name.empty()) f->metadata = SetAuxEntry(f->metadata, MkName("Class_%d_Name", value), name.c_str());
    if (!description.empty())
      f->metadata = SetAuxEntry(f->metadata, MkName("Class_%d_Desc", value), description.c_str());
    if (f->type == 1) {
      uint16_t colour;
      std::memcpy(&colour, record + 44, 2);
      const int c = colour & 0xFF;
      f->metadata = SetAuxEntry(f->metadata, MkName("Class_%d_Color", value),
                                MkName("(RGB:%d %d %d)", palette[c], palette[256 + c], palette[512 + c]));
    }
  }
}

// ---- opening ----

void Release(QTFile* f) {
  EndEngineState(f->handle);
  DestroyStringList(f->metadata);
  f->metadata = nullptr;
  if (f->handle) IMPTrapHere([&] { DKClose(f->handle); });
  f->handle = nullptr;
}

using FileUnwind = RecordUnwind<QTFile, &gFiles, Release>;

FILE* OpenMap(const char* path, const char* access) {
  if (!access || strcasecmp(access, "r") != 0)
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@UnableOpenVEMBLfileUpdateAccess:Unable to open VEMBL files for update access\n"));
  FILE* fp = DKOpen(path, QUADTREE_FORMAT, "r");
  if (!fp) IMPErrChar(3, IMP_ERROR, "filename", path);
  // An error from here on undoes the open through this guard, which the null at the end disarms.
  FileUnwind unwind{new QTFile};
  QTFile* f = unwind.f;
  f->handle = fp;
  f->path = path;
  f->name = VEMBLObjectName(path);
  f->next = gFiles;
  gFiles = f;
  uint8_t bytes[17] = {};
  const int64_t got = DKRead(fp, bytes, 0, sizeof bytes);
  Header h;
  if (!ReadHeader(bytes, got, &h)) IMPErrChar(177, IMP_ERROR, "filename", path);
  f->maximum = h.maximum, f->width = h.width, f->depth = h.depth, f->swap = h.swap, f->dataOffset = h.dataOffset;
  f->size = 1 << f->depth;
  // Up to depth 10 the image is one tile. Depth 12 gives 4096 pixels a side in 16 by 16 tiles of
  // 256.
  f->tileLevel = f->depth > 10 ? 8 : f->depth;
  f->tileSize = 1 << f->tileLevel;
  f->tilesAcross = f->depth > 10 ? 1 << (f->depth - 8) : 1;
  // A maximum of 65535 or more goes to floats rather than 16 bits.
  f->type = f->maximum < 256 ? 1 : f->maximum < 65535 ? 3 : 4;
  if (RawDefine(fp, f->size, f->size, 1, f->type, RAW_INTERLEAVE_BAND, 0) != 0)
    IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
  FCNSetTileInfo(fp, 1, f->type, 0, f->tileSize, f->tileSize, ReadTile, nullptr, 0);
  // The block index closes the file; an index the file cannot hold is none.
  const int64_t size = DKSize(path);
  // In both header forms the entry count is the last word before the data, at byte 13 or byte 4.
  const int64_t countAt = f->dataOffset - 4;
  uint8_t countBytes[4];
  if (DKRead(fp, countBytes, countAt, 4) != 4) IMPErrChar(177, IMP_ERROR, "filename", path);
  const uint32_t n = Word32(countBytes, f->swap);
  // The product is taken in 64 bits, so a large count cannot wrap and pass the test.
  if (int64_t{n} * 4 > size - f->dataOffset) IMPErrChar(177, IMP_ERROR, "filename", path);
  f->dataEnd = size - int64_t{n} * 4;
  if (n == 0) {
    // A single entry past the last address makes Seek choose block 0 and read on from there.
    f->index.push_back(static_cast<uint32_t>(kAddressEnd));
  } else {
    std::vector<uint8_t> entries(size_t{n} * 4);
    if (DKRead(fp, entries.data(), f->dataEnd, static_cast<int64_t>(entries.size())) !=
        static_cast<int64_t>(entries.size()))
      DKError(fp);
    for (uint32_t k = 0; k < n; ++k) f->index.push_back(Word32(&entries[size_t{k} * 4], f->swap));
    // Out of order entries would send a seek to the wrong block.
    if (!std::is_sorted(f->index.begin(), f->index.end())) IMPErrChar(177, IMP_ERROR, "filename", path);
  }
  if (!LoadBlock(f, 0)) f->ended = true;
  ReadClasses(f);
  unwind.f = nullptr;
  return fp;
}

// ---- overviews ----

int OverviewClose(FILE* fp) {
  // Walking by the address of the link lets a record be taken out without a special case for the
  // head. The base map stays open.
  for (QTOverview** p = &gOverviews; *p; p = &(*p)->next) {
    if ((*p)->handle != fp) continue;
    QTOverview* o = *p;
    *p = o->next;
    IMPTrapHere([&] {
      if (RawPromote(fp)) RawClose(fp);
    });
    fpDealloc(fp);
    delete o;
    return 0;
  }
  return -1;
}

void RegisterOverviewFormat() {
  if (GDBGetFormatInfo(QUADTREE_OVERVIEW_FORMAT)) return;
  GDBInfo_s* info = GDBRegister(QUADTREE_OVERVIEW_FORMAT);
  if (!info) return;
  info->SizeInfo = RawSizeInfo;
  info->ChanType = RawChanType;
  info->Hint = RawHint;
  info->ByteChanIO = RawByteChanIO;
  info->IntChanIO = RawIntChanIO;
  info->Close = OverviewClose;
  std::strcpy(info->ShortName, "QUO");
  info->Description = "Quadtree Raster Overview";
  info->Caps.NoCreateList = 1;
}

GDBOverview* GetOverviews(FILE* fp, int* count) {
  if (count) *count = 0;
  QTFile* f = Find(fp);
  if (!f) return nullptr;
  GDBOverview* list = nullptr;
  IMPTrapHere([&] {
    int have = 0;
    RawGetOverviews(fp, &have);
    // Existing overviews win, and those made here are attached to the channel, so a second call
    // finds them and makes none. Depth 12 gives levels 11 to 8, with factors 2, 4, 8 and 16 and
    // sides of 2048 down to 256.
    if (have == 0 && f->depth > 9) {
      RegisterOverviewFormat();
      for (int n = f->depth - 1; n >= 8; --n) {
        const int factor = 1 << (f->depth - n), side = f->size / factor;
        FILE* h = static_cast<FILE*>(
            fpAlloc(MkName("%s:%d:%d", fp2filename(fp), 1, factor), QUADTREE_OVERVIEW_FORMAT, nullptr));
        QTOverview* o = new QTOverview{gOverviews, h, f, n};
        gOverviews = o;
        fpSETflag(h, 64);
        if (RawDefine(h, side, side, 1, f->type, RAW_INTERLEAVE_BAND, 0) != 0)
          IMPError(IMPErrno(), IMP_ERROR, "%s", IMPErrString());
        FCNSetTileInfo(h, 1, f->type, 0, side, side, ReadOverview, nullptr, reinterpret_cast<intptr_t>(o));
        RawSetChanOverview(fp, 1, h, 1, 1, 1);
      }
    }
    list = reinterpret_cast<GDBOverview*>(RawGetOverviews(fp, count));
  });
  return list;
}

// ---- the slots ----

int Probe(const GDBTestInfo* probe) {
  if (!probe || probe->kind != GDB_PROBE_FILE || !probe->header || !probe->path) return 0;
  if (!std::strstr(probe->path, ".map") && !std::strstr(probe->path, ".MAP")) return 0;
  Header h;
  return ReadHeader(reinterpret_cast<const uint8_t*>(probe->header), probe->headerLength, &h) ? 1 : 0;
}

FILE* Open(const char* path, const char* access) {
  FILE* fp = nullptr;
  if (!path) return nullptr;
  IMPTrapHere([&] { fp = OpenMap(path, access); });
  return fp;
}

int Close(FILE* fp) {
  QTFile* f = Find(fp);
  if (!f) return -1;
  FileUnwind release{f};
  return 0;
}

int ChanDescIO(FILE* fp, int mode, int channel, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    QTFile* f = Require(fp);
    if (channel != 1 || !text) return;
    if (mode == 0) {
      // At most 64 characters and a zero are written. Without a description the buffer is left as
      // it was, still with result 1.
      if (f->described) std::snprintf(text, 65, "%s", f->description.c_str());
      result = 1;
      return;
    }
    f->description = text;
    f->described = true;
    VEMBLStudyAreaScope area(f->path.c_str());
    if (area.open && FindMap(f->name)) {
      char map[kMapRecordSize] = {};
      size_t stored = 0;
      if (VDBRecRead(map, sizeof map, &stored) == VDB_OK) {
        // Clears 41 bytes but copies at most 40, so a zero ends the field; the other fields go
        // back as they were read.
        std::memset(map + 9, 0, 41);
        std::strncpy(map + 9, text, 40);
        VDBRecWrite(map, std::max(stored, kMapRecordSize));
      }
    }
    result = 1;
  });
  return result;
}

int SegNext(FILE* fp, int layerType, int previous) {
  int result = -1;
  IMPTrapHere([&] {
    QTFile* f = Require(fp);
    // A colour table is offered only for maps whose values can index its 256 entries.
    if (layerType == GDB_SEG_PCT && previous < 1 && f->maximum < 256) result = 1;
  });
  return result;
}

int SegDescIO(FILE* fp, int mode, int, int segment, char* text) {
  int result = 0;
  IMPTrapHere([&] {
    Require(fp);
    if (segment != 1) IMPError(23, IMP_ERROR, NLSLookup("@Invalid_SEG_:Invalid segment %d."), segment);
    if (mode == 0 && text) std::strcpy(text, "VEMBL Quadtree PCT");
    result = 1;
  });
  return result;
}

int PctIO(FILE* fp, int mode, int, uint8_t* table) {
  int result = 0;
  IMPTrapHere([&] {
    Require(fp);
    if (mode != 0) {
      result = 1;
      return;
    }
    // The built-in colours go in first, so entries the file does not reach keep them; a line
    // without three numbers ends the reading.
    BuiltInPalette(table);
    HeapText found(IMPFindFile("etc", "palet.map"));
    if (found.get()) {
      FILE* in = std::fopen(found.get(), "r");
      char line[256];
      for (int i = 0; in && i < 256 && std::fgets(line, sizeof line, in); ++i) {
        int r = 0, g = 0, b = 0;
        if (std::sscanf(line, "%d %d %d", &r, &g, &b) < 3) break;
        table[i] = static_cast<uint8_t>(std::clamp(r, 0, 255));
        table[256 + i] = static_cast<uint8_t>(std::clamp(g, 0, 255));
        table[512 + i] = static_cast<uint8_t>(std::clamp(b, 0, 255));
      }
      if (in) std::fclose(in);
    }
    result = 1;
  });
  return result;
}

int ProjectionIO(FILE* fp, int mode, ProjInfo_t* projection) {
  QTFile* f = Find(fp);
  if (!f || !projection) return 0;
  if (mode == 0) {
    double unit = 0, extents[4] = {0, 0, 0, 0};
    ProjInfo_t read{};
    if (GetVEMBLStudyAreaProjection(f->path.c_str(), &read, &unit, extents, nullptr)) {
      *projection = read;
      // A pixel spans 2^(15 - depth) of the finest nodes a side, which is 8 at depth 12.
      projection->pixel_x = static_cast<double>(1 << (15 - f->depth)) * unit * 1000.0;
      projection->pixel_y = -projection->pixel_x;
      projection->ul_x = extents[0];
      // extents[1] is the bottom edge; pixel_y is negative, so subtracting size times it moves up
      // to the top.
      projection->ul_y = extents[1] - f->size * projection->pixel_y;
    } else {
      InitProjInfo(projection, 0);
    }
  }
  return DecodeGeosys(projection->geosys, nullptr);
}

StringList MetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  QTFile* f = Find(fp);
  if (!f) return nullptr;
  const bool channel = layerType == GDB_LAYERTYPE_IMAGE && index == 1;
  if (mode == 1) {
    if (!channel) return RawMetaDataIO(fp, 1, layerType, index, entries);
    // The driver's own entries come from the file and the library.
    StringList copy = DeleteAuxEntries(DuplicateStringList(entries), "NO_DATA_VALUE", nullptr, 0);
    // Taken out so that a later read does not mix stored copies with the entries the driver makes
    // itself.
    copy = DeleteAuxEntries(copy, "Class_*", nullptr, 0);
    DestroyStringList(RawMetaDataIO(fp, 1, layerType, index, copy));
    DestroyStringList(copy);
    return nullptr;
  }
  StringList raw = RawMetaDataIO(fp, 0, layerType, index, nullptr);
  if (!channel) return raw;
  StringList list = AddStringList(DuplicateStringList(f->metadata), raw);
  DestroyStringList(raw);
  return list;
}

int Delete(const char* path) {
  if (!path) return 0;
  return IMPTrapHere([&] {
    {
      VEMBLStudyAreaScope area(path);
      if (area.open && FindMap(VEMBLObjectName(path))) {
        // The legend is made the current owner while the map still leads to it; the map must then
        // be found again, as these steps move the current record.
        bool legend =
            VDBSetMember(kMapsSet) == VDB_OK && VDBFindOwner(kMapsSet) == VDB_OK && VDBSetOwner(kClassesSet) == VDB_OK;
        if (FindMap(VEMBLObjectName(path))) VDBDisconnectDelete();
        // Starts at -1, so only a count that was really filled in can be taken for empty.
        int64_t classes = -1;
        // A legend left without classes goes too.
        if (legend && VDBMemberCount(kClassesSet, &classes) == VDB_OK && classes == 0 &&
            VDBOwnerToMember(kLegendsSet, kClassesSet) == VDB_OK && VDBMemberToCurrent(kLegendsSet) == VDB_OK)
          VDBDisconnectDelete();
      }
    }
    if (DKCheck(path)) DKDelete(path);
  });
}

}  // namespace

// Bits of x go to the even places and bits of y to the odd ones: (3, 1) gives 1 + 4 + 2 = 7.
// Negative input gives 0, the code of the origin.
int VEMBLMortonEncode(int x, int y) {
  if (x < 0 || y < 0) return 0;
  uint32_t code = 0;
  for (int k = 0; k < 16; ++k)
    code |= (static_cast<uint32_t>(x) >> k & 1u) << (2 * k) | (static_cast<uint32_t>(y) >> k & 1u) << (2 * k + 1);
  return static_cast<int>(code);
}

void QuadtreeRegister() {
  IMPTrapHere([] {
    GDBInfo_s* info = GDBRegister(QUADTREE_FORMAT);
    if (!info) return;
    info->SizeInfo = RawSizeInfo;
    info->ChanType = RawChanType;
    info->ByteChanIO = RawByteChanIO;
    info->IntChanIO = RawIntChanIO;
    info->Hint = RawHint;
    info->Test = Probe;
    info->Open = Open;
    info->Close = Close;
    info->ChanDescIO = ChanDescIO;
    info->SegDescIO = SegDescIO;
    info->SegNext = SegNext;
    info->PctIO = PctIO;
    info->ProjectionIO = ProjectionIO;
    info->MetaDataIO = MetaDataIO;
    info->GetOverviews = GetOverviews;
    info->Delete = Delete;
    std::strcpy(info->ShortName, "MAP");
    info->Description = "VEMBL Raster Quadtree";
  });
}

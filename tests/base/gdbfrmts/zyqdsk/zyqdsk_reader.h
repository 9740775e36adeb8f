// A reader of ZYQDSK files written apart from the driver: it parses block
// 1, the segment pointer table and image headers from the raw bytes, so
// the tests check the format from outside the driver's own code.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zyqtest {

// A path that cannot be opened gives an empty string rather than an error, which File then treats
// as too short to parse.
inline std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Cuts trailing spaces only: leading ones stay, and a field of nothing but spaces becomes "".
inline std::string Trim(const std::string& s) {
  size_t e = s.find_last_not_of(' ');
  return e == std::string::npos ? "" : s.substr(0, e + 1);
}

// A right-justified decimal field; blank reads as 0.
inline int64_t Num(const std::string& bytes, size_t at, size_t width) {
  std::string f = bytes.substr(at, width);
  size_t b = f.find_first_not_of(' ');
  // std::stoll stops at the first character that is no digit, so "  42    " reads as 42; a field
  // with text but no number throws.
  return b == std::string::npos ? 0 : std::stoll(f.substr(b));
}

struct Header {
  std::string magic, version, layout, dataType, unit;
  int64_t fileBlocks, dataStart, dataBlocks, headerStart, headerBlocks, tableStart, tableBlocks;
  int64_t channels, width, height, counts[4];
  double pixelX, pixelY;
};

struct Entry {
  char state;
  int64_t type, start, size;
  std::string name;
};

struct Image {
  std::string description, link, type, offset, pixelStep, lineStep;
  char lock, order;
};

struct File {
  std::string bytes;
  Header h{};

  explicit File(const std::string& path) : bytes(Slurp(path)) {
    // Without a full first block nothing is parsed, and h keeps its zeros and empty strings. With
    // tableBlocks at 0, segmentNamed then finds nothing.
    if (bytes.size() < 512) return;
    h.magic = bytes.substr(0, 8);
    h.version = bytes.substr(8, 8);
    h.fileBlocks = Num(bytes, 16, 16);
    h.dataStart = Num(bytes, 304, 16);
    h.dataBlocks = Num(bytes, 320, 16);
    h.headerStart = Num(bytes, 336, 16);
    h.headerBlocks = Num(bytes, 352, 8);
    h.layout = Trim(bytes.substr(360, 8));
    h.dataType = Trim(bytes.substr(368, 8));
    h.channels = Num(bytes, 376, 8);
    h.width = Num(bytes, 384, 8);
    h.height = Num(bytes, 392, 8);
    h.unit = Trim(bytes.substr(400, 8));
    // Unlike Num, std::stod throws on a blank field, so both pixel sizes have to be filled in.
    h.pixelX = std::stod(bytes.substr(408, 16));
    h.pixelY = std::stod(bytes.substr(424, 16));
    h.tableStart = Num(bytes, 440, 16);
    h.tableBlocks = Num(bytes, 456, 8);
    for (int i = 0; i < 4; ++i) h.counts[i] = Num(bytes, 464 + 4 * i, 4);
  }
  // Block numbers in the file count from 1: block 1 is at byte 0, block 3 at byte 1024.
  size_t Block(int64_t n) const { return static_cast<size_t>((n - 1) * 512); }
  // Segments count from 1 and take 32 bytes each: state 1, type 3, name 8, start 11, size 9.
  // Segment 17 thus opens the table's second block.
  Entry entry(int segment) const {
    size_t at = Block(h.tableStart) + static_cast<size_t>(segment - 1) * 32;
    Entry e{bytes[at], 0, 0, 0, ""};
    // A blank state marks an entry with nothing to parse. A deleted one, state 'D', is still read
    // in full, so tests can check its start and size.
    if (e.state == ' ') return e;
    e.type = Num(bytes, at + 1, 3);
    e.name = Trim(bytes.substr(at + 4, 8));
    e.start = Num(bytes, at + 12, 11);
    e.size = Num(bytes, at + 23, 9);
    return e;
  }
  Image image(int channel) const {
    // Each channel's header takes two blocks, so channel 3 begins four blocks after headerStart.
    size_t at = Block(h.headerStart + 2 * (channel - 1));
    Image i;
    i.description = Trim(bytes.substr(at, 64));
    std::string more = bytes.substr(at + 290, 94);
    // A long link goes on in the 94 bytes at offset 290. The first 64 bytes are joined untrimmed,
    // because a space at their end may belong to the middle of the link.
    i.link = Trim(bytes.substr(at + 64, 64) + (Trim(more).empty() ? "" : more));
    // The type, offset and step fields keep their padding, so a comparison has to give their full
    // width.
    i.type = bytes.substr(at + 160, 8);
    i.offset = bytes.substr(at + 168, 16);
    i.pixelStep = bytes.substr(at + 184, 8);
    i.lineStep = bytes.substr(at + 192, 8);
    i.lock = bytes[at + 200];
    i.order = bytes[at + 201];
    return i;
  }
  // Data block k (from 1) of a segment starting at block s.
  std::string segmentData(const Entry& e, int64_t firstBlock, int64_t count) const {
    // A segment opens with two header blocks, hence the extra 1: for a start of 100, data block 1
    // is file block 102. A range that runs past the end of the file comes back shorter.
    return bytes.substr(Block(e.start + 1 + firstBlock), static_cast<size_t>(count * 512));
  }
  // The whole data area of a segment.
  std::string dataArea(int segment) const {
    const Entry e = entry(segment);
    // The size in the entry counts the two header blocks, so it must be at least 2 here.
    return segmentData(e, 1, e.size - 2);
  }
  // The first in-use segment of that name, 0 when none.
  int segmentNamed(const std::string& name) const {
    // One 512-byte table block holds 16 entries of 32 bytes, so a 64-block table gives segments 1
    // to 1024.
    for (int s = 1; s <= h.tableBlocks * 16; ++s) {
      Entry e = entry(s);
      if ((e.state == 'A' || e.state == 'L') && e.name == name) return s;
    }
    return 0;
  }
};

// The system block map directory ("SysBMDir") and the byte streams of the
// system layers, from the raw bytes.
struct BlockMap {
  struct Block {
    int64_t segment, block, layer, next;
  };
  struct Layer {
    int64_t type, first, length;
  };
  std::string version;
  int64_t layerCount = 0, blockCount = 0, freeHead = 0;
  std::vector<Block> blocks;
  std::vector<Layer> layers;

  explicit BlockMap(const File& f) : file(f) {
    int dir = f.segmentNamed("SysBMDir");
    if (dir == 0) return;
    Entry e = f.entry(dir);
    std::string d = f.segmentData(e, 1, e.size - 2);
    version = d.substr(0, 10);
    layerCount = Num(d, 10, 8);
    blockCount = Num(d, 18, 8);
    freeHead = Num(d, 26, 8);
    for (int64_t i = 0; i < blockCount; ++i) {
      // Block records follow the 512-byte directory header, 28 bytes each (4 + 8 + 8 + 8).
      size_t at = static_cast<size_t>(512 + 28 * i);
      blocks.push_back({Num(d, at, 4), Num(d, at + 4, 8), Num(d, at + 12, 8), Num(d, at + 20, 8)});
    }
    for (int64_t j = 0; j < layerCount; ++j) {
      // Layer records start right behind the last block record, without padding: with 3 blocks the
      // first is at 512 + 84 = 596.
      size_t at = static_cast<size_t>(512 + 28 * blockCount + 24 * j);
      layers.push_back({Num(d, at, 4), Num(d, at + 4, 8), Num(d, at + 12, 12)});
    }
  }
  // The layer's bytes, following its chain of 8,192-byte blocks.
  std::string stream(int layer) const {
    std::string out;
    // Links are indexes into blocks, counted from 0, and -1 ends the chain; a layer whose first is
    // -1 gives an empty stream.
    for (int64_t b = layers[static_cast<size_t>(layer)].first; b != -1; b = blocks[static_cast<size_t>(b)].next) {
      const Block& k = blocks[static_cast<size_t>(b)];
      // Map blocks count from 0 within their segment and span 16 file blocks, so map block 2
      // begins at data block 33.
      out += file.segmentData(file.entry(static_cast<int>(k.segment)), 16 * k.block + 1, 16);
    }
    // The chain yields whole blocks; the layer's length cuts off the unused tail of the last one.
    return out.substr(0, static_cast<size_t>(layers[static_cast<size_t>(layer)].length));
  }

 private:
  // Held by reference, so the File must outlive this object; stream() reads through it.
  const File& file;
};

// A tiled image layer inside a system layer: header and tile directory.
struct TiledLayer {
  int64_t width, height, tileWidth, tileHeight;
  std::string type, noData, compression;
  std::vector<int64_t> offsets, sizes;
  std::string bytes;

  explicit TiledLayer(const std::string& stream) : bytes(stream) {
    width = Num(stream, 0, 8);
    height = Num(stream, 8, 8);
    tileWidth = Num(stream, 16, 8);
    tileHeight = Num(stream, 24, 8);
    type = Trim(stream.substr(32, 4));
    noData = stream.substr(36, 18);
    compression = Trim(stream.substr(54, 8));
    // Tiles at the right and bottom edges may be partial, so both counts round up: 100 x 50 pixels
    // in 32 x 32 tiles make 4 * 2 = 8.
    int64_t n = ((width + tileWidth - 1) / tileWidth) * ((height + tileHeight - 1) / tileHeight);
    for (int64_t i = 0; i < n; ++i) {
      offsets.push_back(Num(stream, static_cast<size_t>(128 + 12 * i), 12));
      // The directory holds the n offsets first and then the n sizes: with 8 tiles the sizes start
      // at 128 + 96 = 224.
      sizes.push_back(Num(stream, static_cast<size_t>(128 + 12 * n + 8 * i), 8));
    }
  }
  std::string tile(size_t i) const {
    // Offsets count from the start of the layer's stream, its header included.
    return bytes.substr(static_cast<size_t>(offsets[i]), static_cast<size_t>(sizes[i]));
  }
};

}  // namespace zyqtest

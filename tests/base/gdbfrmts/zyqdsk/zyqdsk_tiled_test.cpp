// Tiled image layers (format 86) and TILED ZYQDSK files: headers and tile
// directories checked from the raw bytes, tiles in each compression,
// names, damaged layers, and channels of tiled files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/raw/rawengine.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/cipher.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_tiled_test {

namespace {

using zyqtest::BlockMap;
using zyqtest::File;

// Creates tiled layers and TILED files through the driver, moves pixels through the generic
// channel calls, and checks the result in the file's raw bytes. MakeLayer closes the file before
// ReadLayer goes from File through BlockMap to the layer's byte stream, so the checks see what
// reached the disk. Pixel access opens a layer by the name LayerName builds and runs through
// Bytes, which turns errors into a false result. The damage tests patch a copy of a good file at
// an offset found with FirstLayerAt and read it with ReadDamaged. Registered must come first in a
// test, since GDBOpen needs the driver registered.
struct Registered {
  Registered() { IDBRegister(); }
};

// A new tiled layer in a new one-channel BAND file; -1 after an error.
int MakeLayer(const std::string& path, int width, int height, int type, const char* options) {
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  if (!fp) return -1;
  // Stays -1 if the trap catches an error before the assignment.
  int layer = -1;
  EXPECT_TRUE(IMPTrapHere([&] { layer = SISCreateLayer(fp, width, height, type, options); })) << imp_errstring;
  EXPECT_EQ(IDBClose(fp), 0);
  return layer;
}

// A layer's blocks need not lie together in the file, so the block map joins them into one stream
// before the header and directory are parsed.
zyqtest::TiledLayer ReadLayer(const std::string& path, int layer) {
  File f(path);
  BlockMap map(f);
  return zyqtest::TiledLayer(map.stream(layer));
}

std::string LayerName(const std::string& path, int layer) { return path + MkName("/SIS=%d", layer); }

// Writes (mode 1) or reads a whole 8-bit window of channel 1; 0 after an
// error.
int Bytes(FILE* fp, int mode, int x, int y, int w, int h, uint8_t* data) {
  const int channel = 1;
  // The channel call can return with an error recorded but not raised. Raising it again inside the
  // trap makes both kinds of failure come out as 0, with number and text kept. Warnings do not
  // count. The text goes through "%s" so that a percent sign in it is not taken for a format.
  return IMPTrapHere([&] {
    GDBByteChanIO(fp, mode, x, y, w, h, data, w, h, 1, &channel);
    if (imp_errno > 0 && imp_errtype == IMP_ERROR) IMPError(imp_errno, IMP_ERROR, "%s", imp_errstring);
  });
}

// The warning handler captures nothing, so it reaches the collected texts through this global. It
// is cleared before each case.
std::vector<std::string> gWarnings;

// Where byte 0 of layer 0 lies in the file; the layer's first block holds
// the header, directory and tiles of the small layers damaged here.
size_t FirstLayerAt(const File& f, const BlockMap& map) {
  const BlockMap::Block& b = map.blocks[static_cast<size_t>(map.layers[0].first)];
  // Two header blocks precede the segment's data, and a layer block is 16 file blocks, or 8192
  // bytes. Layer block 3 of a segment therefore begins 2 + 48 = 50 blocks after the segment's
  // start.
  return f.Block(f.entry(static_cast<int>(b.segment)).start + 2 + 16 * b.block);
}

// Reading the whole width x height window of layer 0 of a copy of the
// file's bytes with `with` put at `at`.
struct DamagedRead {
  bool opened = false, read = false;
  int error = 0;
  std::string text;
};
// The bytes are taken by value, so the caller's good file can serve for many cases. The
// replacement has the length of what it covers, which keeps everything behind it in place. A layer
// that does not open returns early, with opened false and the error fields unset.
DamagedRead ReadDamaged(const TempDir& dir, std::string bytes, size_t at, const std::string& with, int width,
                        int height) {
  const std::string path = dir.file("bad.zyq");
  bytes.replace(at, with.size(), with);
  WriteFile(path, bytes);
  DamagedRead r;
  FILE* fp = GDBOpen(LayerName(path, 0).c_str(), "r");
  r.opened = fp != nullptr;
  if (!fp) return r;
  std::vector<uint8_t> back(static_cast<size_t>(width) * height);
  r.read = Bytes(fp, 0, 0, 0, width, height, back.data());
  r.error = imp_errno;
  // Copied before GDBClose, which could replace the error text.
  r.text = imp_errstring ? imp_errstring : "";
  GDBClose(fp);
  return r;
}

TEST(ZyqdskTiled, NewLayersGetTheirTileGridHeaderAndEmptyDirectory) {
  Registered registered;
  TempDir dir;
  struct Case {
    int width, height, type;
    const char* options;
    int64_t tileWidth, tileHeight, tiles;
    const char* typeText;
    const char* compression;
    const char* warning;
  };
  // Tile counts round up in both directions: 1000 pixels need 8 tiles of 127, giving 64, and 400 x
  // 300 needs 4 x 3 = 12, or 7 x 5 = 35 with tiles of 64. TILED8 ends up with the default 127, and
  // the 100 x 300 image under TILED256 becomes one tile of its own size. JPEG on 16U data falls
  // back to NONE with a warning.
  const Case cases[] = {
      {1000, 1000, 1, "", 127, 127, 64, "8U", "NONE", nullptr},
      {100, 300, 1, "TILED256", 100, 300, 1, "8U", "NONE", nullptr},
      {1000, 1000, 2, "TILED8", 127, 127, 64, "16S", "NONE", nullptr},
      {400, 300, 3, "JPEG", 127, 127, 12, "16U", "NONE", "Unable to use JPEG compression for non 8U image data."},
      {400, 300, 4, "tiled64 rle", 64, 64, 35, "32R", "RLE", nullptr},
      {400, 300, 1, "TILED100 JPEG50", 100, 100, 12, "8U", "JPEG50", nullptr},
      {400, 300, 1, "SIDEWAYS", 127, 127, 12, "8U", "NONE", "Option `SIDEWAYS' not recognised"},
  };
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    gWarnings.clear();
    const std::string path = dir.file(MkName("grid%d.zyq", n++));
    const int layer = MakeLayer(path, c.width, c.height, c.type, c.options);
    ASSERT_EQ(layer, 0);
    zyqtest::TiledLayer l = ReadLayer(path, layer);
    EXPECT_EQ(l.width, c.width);
    EXPECT_EQ(l.height, c.height);
    EXPECT_EQ(l.tileWidth, c.tileWidth);
    EXPECT_EQ(l.tileHeight, c.tileHeight);
    EXPECT_EQ(l.type, c.typeText);
    EXPECT_EQ(l.compression, c.compression);
    EXPECT_EQ(l.noData, std::string(18, ' '));
    ASSERT_EQ(static_cast<int64_t>(l.offsets.size()), c.tiles);
    // An offset of -1 with size 0 marks a tile that has not been written.
    EXPECT_EQ(l.offsets, std::vector<int64_t>(l.offsets.size(), -1));
    EXPECT_EQ(l.sizes, std::vector<int64_t>(l.sizes.size(), 0));
    // The header is 128 bytes, and each tile adds a 12-character offset and an 8-character size.
    // For 64 tiles that is 128 + 1280 = 1408 bytes, with no tile data yet.
    EXPECT_EQ(l.bytes.size(), 128u + 20u * static_cast<size_t>(c.tiles));
    bool warned = false;
    for (const std::string& w : gWarnings) warned = warned || (c.warning && w.find(c.warning) != std::string::npos);
    EXPECT_EQ(warned, c.warning != nullptr);
  }
  PopIMPWarningHandler();
  // A compression name longer than the header's field would come back as
  // another name.
  FILE* fp = zyqtest::NewBandFile(dir.file("long.zyq"), 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // The name has nine characters and the header field eight, so the layer is refused instead of
  // being stored under a shortened name.
  EXPECT_FALSE(IMPTrapHere([&] { SISCreateLayer(fp, 100, 100, 1, "JPEG75000"); }));
  EXPECT_EQ(imp_errno, 33);
  IDBClose(fp);
  // The bytes of one header as they stand.
  const std::string path = dir.file("nodata.zyq");
  ASSERT_EQ(MakeLayer(path, 400, 300, 2, "NODATA=-5 RLE"), 0);
  // Four 8-character numbers fill bytes 0 to 31, the type is at 32, the no-data value at 36 in 18
  // characters and the compression at 54. The remaining 66 blanks bring the header to 128.
  EXPECT_EQ(ReadLayer(path, 0).bytes.substr(0, 128),
            "     400     300     127     127"
            "16S "
            " -5.0000000000D+00"
            "RLE     " +
                std::string(66, ' '));
}

TEST(ZyqdskTiled, NamesOpenTheirLayerThroughTheDataAccessLayer) {
  Registered registered;
  TempDir dir;
  const std::string path = dir.file("named.zyq");
  ASSERT_EQ(MakeLayer(path, 50, 40, 1, ""), 0);
  {
    // A second layer, so that the number chooses.
    FILE* fp = IDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    int layer = -1;
    ASSERT_TRUE(IMPTrapHere([&] { layer = SISCreateLayer(fp, 70, 20, 3, ""); }));
    EXPECT_EQ(layer, 1);
    IDBClose(fp);
  }
  // Both kinds of slash must lead to the layer. Size 70 x 20 and type 3 belong to the second layer
  // alone, so a name that opened layer 0 would be noticed.
  for (const char* form : {"%s/SIS=1", "%s\\SIS=1"}) {
    FILE* fp = GDBOpen(MkName(form, path.c_str()), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    EXPECT_EQ(fp2type(fp), 86);
    int w = 0, h = 0, c = 0;
    EXPECT_EQ(RawSizeInfo(fp, &w, &h, &c), 0);
    EXPECT_EQ(w, 70);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(RawChanType(fp, 1), 3);
    GDBClose(fp);
  }

  struct Case {
    std::string name;
    int error;
    const char* text;
  };
  // A number that is missing or negative gives -1, whereas a well-formed number of an absent
  // layer, or no layer part at all, gives 11. A null text means that just the number is checked.
  const Case cases[] = {
      {path + "/SIS=-1", -1, "layer id is corrupt"},
      {path + "/SIS=", -1, "layer id is corrupt"},
      {"/SIS=3", -1, "layer id is corrupt"},
      {path, 11, "lacking /SIS=n."},
      {path + "/SIS=7", 11, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SISOpen(c.name.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, c.error);
    if (c.text) {
      EXPECT_NE(std::string(imp_errstring).find(c.text), std::string::npos) << imp_errstring;
    }
  }
  // An unknown sample type in the header.
  const std::string bad = dir.file("badtype.zyq");
  WriteFile(bad, zyqtest::Slurp(path));
  {
    File f(bad);
    BlockMap map(f);
    const BlockMap::Block& b = map.blocks[static_cast<size_t>(map.layers[0].first)];
    std::string bytes = f.bytes;
    // The type field follows the four 8-character sizes, at byte 32 of the header. The new type
    // keeps its four characters so that the later fields do not move.
    bytes.replace(f.Block(f.entry(static_cast<int>(b.segment)).start + 2 + 16 * b.block) + 32, 4, "12X ");
    WriteFile(bad, bytes);
  }
  EXPECT_EQ(SISOpen((bad + "/SIS=0").c_str(), "r"), nullptr);
  EXPECT_EQ(imp_errno, 54);
  EXPECT_NE(std::string(imp_errstring).find("Tiled image layer header corrupted"), std::string::npos);
}

TEST(ZyqdskTiled, TilesRoundTripInEveryCompression) {
  Registered registered;
  TempDir dir;
  const int w = 150, h = 140;
  std::vector<uint8_t> image(static_cast<size_t>(w) * h);
  // The 60 equal columns on the left give the run-length coding something to shorten. In the 64
  // rows that get written, the values reach at most (149 * 3 + 63 * 5) / 4 = 190, so the cast does
  // not wrap there and JPEG meets no sudden jump from that.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      image[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(x < 60 ? 7 : (x * 3 + y * 5) / 4);
  int n = 0;
  for (const char* options : {"TILED64", "TILED64 RLE", "TILED64 JPEG90"}) {
    SCOPED_TRACE(options);
    const std::string path = dir.file(MkName("round%d.zyq", n++));
    ASSERT_EQ(MakeLayer(path, w, h, 1, options), 0);
    FILE* fp = GDBOpen(LayerName(path, 0).c_str(), "r+");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // The tiles of the lower right stay unwritten.
    ASSERT_TRUE(Bytes(fp, 1, 0, 0, w, 64, image.data())) << imp_errstring;
    GDBClose(fp);

    zyqtest::TiledLayer l = ReadLayer(path, 0);
    // Tiles of 64 cover 150 x 140 in a 3 x 3 grid, counted row by row. Writing rows 0 to 63 fills
    // tiles 0 to 2 and leaves tile 3, the first of the next row, at -1.
    ASSERT_EQ(l.offsets.size(), 9u);
    EXPECT_EQ(l.offsets[3], -1);
    EXPECT_NE(l.offsets[2], -1);
    // n was already raised when the path was made, so 1 is the uncompressed case, 2 is RLE and 3
    // is JPEG.
    if (n == 1) {
      EXPECT_EQ(l.sizes[0], 64 * 64);
    } else if (n == 2) {
      EXPECT_LT(l.sizes[0], 64 * 64 / 2);
    } else {
      // FF D8 is the start-of-image marker that opens a JPEG stream.
      EXPECT_EQ(l.tile(0).substr(0, 2), "\xFF\xD8");
    }

    fp = GDBOpen(LayerName(path, 0).c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    // The filler is not zero, so the zeros expected from unwritten tiles must come from the read.
    std::vector<uint8_t> back(image.size(), 0xAB);
    ASSERT_TRUE(Bytes(fp, 0, 0, 0, w, h, back.data())) << imp_errstring;
    GDBClose(fp);
    int worst = 0;
    // Just the written rows are compared; the image's lower rows never went to the file.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < w; ++x)
        worst = std::max(worst, std::abs(back[static_cast<size_t>(y * w + x)] - image[static_cast<size_t>(y * w + x)]));
    if (n == 3)
      EXPECT_LE(worst, 8);
    else
      EXPECT_EQ(worst, 0);
    // A tile never written reads as the empty tile.
    EXPECT_EQ(std::vector<uint8_t>(back.end() - w, back.end()), std::vector<uint8_t>(static_cast<size_t>(w), 0));
  }
}

TEST(ZyqdskTiled, RunLengthTilesAndTheirPlaceInTheLayer) {
  Registered registered;
  TempDir dir;
  const std::string path = dir.file("rle.zyq");
  // One tile of 20 x 10 = 200 pixels.
  ASSERT_EQ(MakeLayer(path, 20, 10, 1, "RLE"), 0);
  const std::string name = LayerName(path, 0);
  // Opening and closing the layer for each write puts its result on disk, where ReadLayer can
  // parse it. The copy is needed because Bytes takes a pointer to writable data.
  const auto write = [&](const std::vector<uint8_t>& tile) {
    FILE* fp = GDBOpen(name.c_str(), "r+");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    std::vector<uint8_t> copy = tile;
    ASSERT_TRUE(Bytes(fp, 1, 0, 0, 20, 10, copy.data())) << imp_errstring;
    GDBClose(fp);
  };
  write(std::vector<uint8_t>(200, 9));
  zyqtest::TiledLayer first = ReadLayer(path, 0);
  // A count byte with its high bit set announces a run, its lower seven bits giving the length. FF
  // 09 is 127 nines and C9 09 is another 73, together the 200 pixels of the tile.
  EXPECT_EQ(first.tile(0), "\xFF\x09\xC9\x09");
  EXPECT_EQ(first.offsets[0], 128 + 20);

  EXPECT_EQ(first.sizes[0], 4);
  // Larger than its place: to the end of the layer.
  std::vector<uint8_t> noisy(200);
  // Neighbouring values differ, because 37 is not a multiple of 251. With no runs to join, the
  // coded tile grows beyond its 200 raw bytes.
  for (size_t i = 0; i < noisy.size(); ++i) noisy[i] = static_cast<uint8_t>(i * 37 % 251);
  write(noisy);
  zyqtest::TiledLayer second = ReadLayer(path, 0);
  // The first tile took four bytes at 148, so the new one begins at 152. The old place is left
  // behind in the layer.
  EXPECT_EQ(second.offsets[0], 128 + 20 + 4);
  EXPECT_GT(second.sizes[0], 200);
  // Smaller: stays where it is, with its new size.
  std::vector<uint8_t> half = noisy;
  // A run of 100 equal pixels makes the coded tile shorter than the one it replaces, so it fits in
  // the same place.
  std::fill(half.begin(), half.begin() + 100, 1);
  write(half);
  zyqtest::TiledLayer third = ReadLayer(path, 0);
  EXPECT_EQ(third.offsets[0], second.offsets[0]);
  EXPECT_LT(third.sizes[0], second.sizes[0]);

  FILE* fp = GDBOpen(name.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> back(200);
  ASSERT_TRUE(Bytes(fp, 0, 0, 0, 20, 10, back.data()));
  GDBClose(fp);
  EXPECT_EQ(back, half);
}

TEST(ZyqdskTiled, JpegTilesAreBaselineGreyAtTheQualityOfTheirName) {
  Registered registered;
  TempDir dir;
  std::vector<uint8_t> ramp(64 * 64);
  // The values reach exactly 63 * 3 + 6 * 11 = 255, so the cast does not wrap.
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>((i % 64) * 3 + (i / 64) % 7 * 11);
  // The stored stream of one 64 x 64 tile under a compression name.
  const auto stream = [&](const char* name) {
    const std::string path = dir.file(std::string(name) + ".zyq");
    EXPECT_EQ(MakeLayer(path, 64, 64, 1, name), 0);
    FILE* fp = GDBOpen(LayerName(path, 0).c_str(), "r+");
    EXPECT_NE(fp, nullptr) << imp_errstring;
    if (!fp) return std::string();
    std::vector<uint8_t> copy = ramp;
    EXPECT_TRUE(Bytes(fp, 1, 0, 0, 64, 64, copy.data()));
    GDBClose(fp);
    return ReadLayer(path, 0).tile(0);
  };
  const std::string q75 = stream("JPEG"), q50 = stream("JPEG50"), q1 = stream("JPEG1"), q100 = stream("JPEG100");
  // A name without a usable number means quality 75, and numbers outside the range are brought to
  // its ends: 0 acts as 1 and 500 as 100. Equal streams prove this without reading the quality
  // back.
  EXPECT_EQ(stream("JPEGX"), q75);
  EXPECT_EQ(stream("JPEG75"), q75);
  EXPECT_EQ(stream("JPEG0"), q1);
  EXPECT_EQ(stream("JPEG500"), q100);
  EXPECT_LT(q1.size(), q50.size());
  EXPECT_LT(q50.size(), q75.size());
  EXPECT_LT(q75.size(), q100.size());
  // Baseline (SOF0) with one component.
  const size_t sof = q75.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // After the two marker bytes come the length in two, the precision in one, and height and width
  // in two each. The component count is therefore at offset 9.
  EXPECT_EQ(q75[sof + 9], 1);
}

TEST(ZyqdskTiled, TheCreateSlotAddsALayerToAnExistingFile) {
  Registered registered;
  TempDir dir;
  const std::string path = dir.file("slot.zyq");
  FILE* base = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(base, nullptr);
  IDBClose(base);
  // The layer goes into the file that is already there, so the BAND file has to exist and be
  // closed by now. The path names the file alone; the returned handle carries the name with the
  // layer number added.
  FILE* fp = SISCreate(path.c_str(), 300, 200, 1, 4, "RLE");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  EXPECT_EQ(fp2type(fp), 86);
  EXPECT_EQ(std::string(fp2name(fp)), path + "/SIS=0");
  std::vector<float> values(300 * 200);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) / 3;
  const int channel = 1;
  ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 1, 0, 0, 300, 200, values.data(), 300, 200, 1, &channel); }));
  GDBClose(fp);
  fp = GDBOpen((path + "/SIS=0").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<float> back(values.size());
  ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 0, 0, 0, 300, 200, back.data(), 300, 200, 1, &channel); }));
  GDBClose(fp);
  // RLE loses nothing and the layer stores 32-bit reals, so even the thirds compare equal.
  EXPECT_EQ(back, values);
  // Only one channel per layer.
  EXPECT_EQ(SISCreate(path.c_str(), 30, 20, 2, 1, ""), nullptr);
  EXPECT_EQ(imp_errno, 49);
}

TEST(ZyqdskTiled, DamagedTilesEndInAnErrorNeverAnOverrun) {
  Registered registered;
  TempDir dir;
  const std::string good = dir.file("good.zyq");
  ASSERT_EQ(MakeLayer(good, 64, 32, 1, "TILED32 JPEG"), 0);
  {
    FILE* fp = GDBOpen(LayerName(good, 0).c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    std::vector<uint8_t> image(64 * 32, 100);
    ASSERT_TRUE(Bytes(fp, 1, 0, 0, 64, 32, image.data()));
    GDBClose(fp);
  }
  const File f(good);
  const BlockMap map(f);
  const zyqtest::TiledLayer l = zyqtest::TiledLayer(map.stream(0));
  const size_t base = FirstLayerAt(f, map);
  // Both tiles must lie in the layer's first 8192-byte block, since base plus a layer offset is a
  // valid file position just within that block.
  ASSERT_LT(l.offsets[1] + l.sizes[1], 8192);

  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
    int error;
    const char* text;
  };
  // The directory keeps its offsets together, followed by its sizes. With two tiles the sizes
  // start at 128 + 24, and another 8 bytes lead to that of tile 1. The replacement numbers fill
  // whole fields of 12 or 8 characters. The JPEG damage begins two bytes in, so that the stream
  // still starts with its marker.
  const Case cases[] = {
      {"a size above any tile", base + 128 + 2 * 12 + 8, "   99999", 54, nullptr},
      {"an offset past the layer", base + 128, "     9999999", 54, nullptr},
      {"an offset inside the directory", base + 128, "           0", 54, nullptr},
      {"a corrupt JPEG stream", base + static_cast<size_t>(l.offsets[0]) + 2, std::string(40, '\x01'), 11, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DamagedRead r = ReadDamaged(dir, f.bytes, c.at, c.bytes, 64, 32);
    // Opening succeeds in these cases; the damage comes to light when the tile is read.
    ASSERT_TRUE(r.opened) << imp_errstring;
    if (c.error) {
      EXPECT_FALSE(r.read);
      EXPECT_EQ(r.error, c.error) << r.text;
    }
  }
  // A compression this build does not know: no update (its tiles could not
  // be written), and reading a tile reports it.
  const std::string path = dir.file("unknown.zyq");
  std::string bytes = f.bytes;
  // The compression field is the eight bytes at 54, so the name is padded to fill it.
  bytes.replace(base + 54, 8, "LZW     ");
  WriteFile(path, bytes);
  EXPECT_EQ(GDBOpen(LayerName(path, 0).c_str(), "r+"), nullptr);
  FILE* fp = GDBOpen(LayerName(path, 0).c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  std::vector<uint8_t> back(64 * 32);
  EXPECT_FALSE(Bytes(fp, 0, 0, 0, 64, 32, back.data()));
  EXPECT_EQ(imp_errno, 54);
  GDBClose(fp);
}

// Damage in a JPEG tile's scan data, past a sound header, is an error with
// libjpeg's text: the decoder would otherwise make up the pixels it could
// not read.
TEST(ZyqdskTiled, DamagedJpegScanDataIsAnError) {
  Registered registered;
  TempDir dir;
  const std::string good = dir.file("scan.zyq");
  // One tile of 20 x 10 pixels.
  ASSERT_EQ(MakeLayer(good, 20, 10, 1, "JPEG"), 0);
  std::vector<uint8_t> image(200);
  // Changing pixels make the scan long enough to be damaged in its middle; a flat tile would
  // compress to a few bytes.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 37 % 251);
  {
    FILE* fp = GDBOpen(LayerName(good, 0).c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    ASSERT_TRUE(Bytes(fp, 1, 0, 0, 20, 10, image.data()));
    GDBClose(fp);
  }
  const File f(good);
  const BlockMap map(f);
  const zyqtest::TiledLayer l = zyqtest::TiledLayer(map.stream(0));
  const size_t base = FirstLayerAt(f, map);
  ASSERT_LT(l.offsets[0] + l.sizes[0], 8192);
  // The scan's entropy-coded bytes follow the start-of-scan marker and its
  // header.
  const std::string tile = l.tile(0);
  const size_t sos = tile.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  // The length after the marker is big-endian and counts its own two bytes. For one component it
  // is 8, so the scan starts at sos + 10. The casts keep bytes above 127 from turning negative.
  const size_t scan = sos + 2 + (static_cast<uint8_t>(tile[sos + 2]) << 8 | static_cast<uint8_t>(tile[sos + 3]));
  // The damage below reaches up to eight bytes into the scan, which must therefore be longer than
  // that.
  ASSERT_LT(scan + 24, tile.size());
  const size_t at = base + static_cast<size_t>(l.offsets[0]) + scan;
  const size_t sizeField = base + 128 + 12;  // the size of the only tile
  // Confirms that the computed position really holds the tile's size before a case overwrites it
  // there.
  ASSERT_EQ(f.bytes.substr(sizeField, 8), MkName("%8d", static_cast<int>(l.sizes[0])));

  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
    const char* text;  // part of libjpeg's message
  };
  // The first two cases put a marker among the coded bytes. The third leaves the stream alone and
  // shortens the size in the directory to eight bytes of scan, so the decoder runs out of input.
  const Case cases[] = {
      {"the image's end marker inside the scan", at + 6, "\xFF\xD9", "Corrupt JPEG data"},
      {"a restart marker the stream has none of", at + 6, "\xFF\xD0", "Corrupt JPEG data"},
      {"the stream cut short in its scan", sizeField, MkName("%8d", static_cast<int>(scan + 8)), "Premature end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DamagedRead r = ReadDamaged(dir, f.bytes, c.at, c.bytes, 20, 10);
    ASSERT_TRUE(r.opened) << imp_errstring;
    EXPECT_FALSE(r.read);
    EXPECT_EQ(r.error, 11) << r.text;
    EXPECT_NE(r.text.find(c.text), std::string::npos) << r.text;
  }
  // The sound tile reads without an error.
  const DamagedRead sound = ReadDamaged(dir, f.bytes, 0, "", 20, 10);
  EXPECT_TRUE(sound.read) << sound.text;
}

TEST(ZyqdskTiled, TiledFilesKeepPixelsOfEveryTypeAndCompression) {
  Registered registered;
  TempDir dir;
  zyqtest::NoGeoref noGeoref;
  const int w = 90, h = 70;
  struct Case {
    const char* options;
    int counts[4];
    double tolerance;
  };
  // The four counts are channels of types 1 to 4, that is 8U, 16S, 16U and 32R. The JPEG case has
  // 8U channels alone, as JPEG is not available for the other types, and it is allowed a
  // difference of 12 because the compression is lossy.
  const Case cases[] = {
      {"TILED32", {1, 1, 1, 1}, 0},
      {"TILED32 RLE", {1, 1, 1, 1}, 0},
      {"TILED256 JPEG75 NOZERO", {2, 0, 0, 0}, 12},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir.file(MkName("tiled%d.zyq", n++));
    FILE* fp = IDBCreate(path.c_str(), w, h, c.counts[0], c.counts[1], c.counts[2], c.counts[3], c.options);
    ASSERT_NE(fp, nullptr) << imp_errstring;
    const int channels = c.counts[0] + c.counts[1] + c.counts[2] + c.counts[3];
    std::vector<int> list;
    for (int k = 1; k <= channels; ++k) list.push_back(k);
    std::vector<float> image(static_cast<size_t>(w) * h * channels);
    for (size_t i = 0; i < image.size(); ++i) {
      // Pixels are interleaved by channel: with four channels, index 9 is channel index 1 of pixel
      // 2.
      int k = static_cast<int>(i % channels), p = static_cast<int>(i / channels);
      double v = (p % w) + (p / w) + 40 * k;
      int type = IDBChanType(fp, k + 1);
      // Type 2 gets negative values to test the sign and type 4 gets eighths, which a float holds
      // exactly. The 8U channels stay in range: the second one reaches 89 + 69 + 40 = 198.
      image[i] = static_cast<float>(type == 2 ? -v : type == 4 ? v / 8 : v);
    }
    ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 1, 0, 0, w, h, image.data(), w, h, channels, list.data()); }))
        << imp_errstring;
    ASSERT_EQ(GDBTestOpen(path.c_str()), 3);
    IDBClose(fp);

    File f(path);
    EXPECT_EQ(f.h.layout, "FILE");
    // Channels count from 1 and layers from 0, so channel 1 links to layer 0.
    for (int k = 1; k <= channels; ++k) EXPECT_EQ(f.image(k).link, std::string(MkName("/SIS=%d", k - 1)));
    zyqtest::Entry meta = f.entry(f.segmentNamed("METADATA"));
    std::string layout = std::string("METADATA_FIL_0__DBLayout: ") + c.options;
    // The stored layout text does not include NOZERO, so its seven characters with the blank are
    // cut from the expected text.
    if (layout.size() > 5 && layout.substr(layout.size() - 7) == " NOZERO") layout.resize(layout.size() - 7);
    EXPECT_NE(f.segmentData(meta, 1, 1).find(layout + "\n"), std::string::npos);
    EXPECT_EQ(zyqtest::TiledLayer(BlockMap(f).stream(0)).compression,
              std::string(c.options).find("RLE") != std::string::npos    ? "RLE"
              : std::string(c.options).find("JPEG") != std::string::npos ? "JPEG75"
                                                                         : "NONE");

    fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    std::vector<float> back(image.size(), -1);
    ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 0, 0, 0, w, h, back.data(), w, h, channels, list.data()); }));
    GDBClose(fp);
    double worst = 0;
    for (size_t i = 0; i < image.size(); ++i) worst = std::max(worst, std::fabs(double{back[i]} - image[i]));
    EXPECT_LE(worst, c.tolerance);
  }
}

TEST(ZyqdskTiled, ChannelsAddedToATiledFileGetALayerAndDeletedOnesFreeIt) {
  Registered registered;
  TempDir dir;
  zyqtest::NoGeoref noGeoref;
  const std::string path = dir.file("grow.zyq");
  FILE* fp = IDBCreate(path.c_str(), 40, 30, 2, 0, 0, 0, "TILED16 RLE");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  // The one 16U channel becomes channel 3. It gets a layer of its own and takes over the file's
  // RLE compression, as the raw checks below show.
  ASSERT_EQ(IDBChanAdd(fp, 0, 0, 1, 0, nullptr), 1) << imp_errstring;
  std::vector<float> values(40 * 30);
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i * 13 % 4000);
  const int three = 3;
  ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 1, 0, 0, 40, 30, values.data(), 40, 30, 1, &three); }));
  ASSERT_EQ(IDBClose(fp), 0);
  {
    File f(path);
    EXPECT_EQ(f.image(3).link, "/SIS=2");
    BlockMap map(f);
    ASSERT_EQ(map.layers.size(), 3u);
    zyqtest::TiledLayer l(map.stream(2));
    EXPECT_EQ(l.type, "16U");
    EXPECT_EQ(l.compression, "RLE");
  }
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  std::vector<float> back(values.size());
  ASSERT_TRUE(IMPTrapHere([&] { GDBRealChanIO(fp, 0, 0, 0, 40, 30, back.data(), 40, 30, 1, &three); }));
  EXPECT_EQ(back, values);
  const int first = 1;
  ASSERT_EQ(IDBChanDelete(fp, 1, &first, nullptr), 1) << imp_errstring;
  ASSERT_EQ(IDBClose(fp), 0);
  File f(path);
  BlockMap map(f);
  EXPECT_EQ(map.layers[0].type, 1);
  // The deleted layer keeps its place in the list but owns no blocks. Later layers therefore keep
  // their numbers, and the links of the remaining channels stay valid.
  EXPECT_EQ(map.layers[0].first, -1);
  // The deleted layer's blocks are the first to be handed out again.
  const int64_t freed = map.freeHead;
  EXPECT_EQ(map.blocks[static_cast<size_t>(freed)].layer, -1);
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(IDBChanAdd(fp, 1, 0, 0, 0, nullptr), 1) << imp_errstring;
  ASSERT_EQ(IDBClose(fp), 0);
  File again(path);
  BlockMap after(again);
  // The new layer is appended as number 3 and does not take over the empty place 0. Its channel is
  // again the third, since two were left after the deletion, so channel and layer numbers no
  // longer run in step.
  ASSERT_EQ(after.layers.size(), 4u);
  EXPECT_EQ(after.layers[3].first, freed);
  EXPECT_EQ(again.image(3).link, "/SIS=3");
}

TEST(ZyqdskTiled, EncryptedFilesKeepTheirTilesEncipheredAndNeedTheirKey) {
  Registered registered;
  TempDir dir;
  zyqtest::NoGeoref noGeoref;
  // Keys are held by the process, so those left by other tests are dropped. A null prompter makes
  // a missing key an error instead of a question.
  IMPForgetEncryptKeys();
  IMPSetEncryptKeyPrompter(nullptr);
  const std::string plain = dir.file("plain.zyq"), secret = dir.file("secret.zyq");
  std::vector<uint8_t> image(64 * 64);
  // Tiles 0 and 1 hold the same pixels.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i % 32 + i / 640);
  std::string traces;
  {
    // Captures trace output from creation to the refused opens, so that it can be searched for the
    // key text.
    TraceCapture capture(5);
    for (const auto& [path, options] : {std::pair{plain, "TILED32"}, std::pair{secret, "TILED32 ENCRYPT=hunter2"}}) {
      FILE* fp = IDBCreate(path.c_str(), 64, 64, 1, 0, 0, 0, options);
      ASSERT_NE(fp, nullptr) << imp_errstring;
      std::vector<uint8_t> copy = image;
      ASSERT_TRUE(Bytes(fp, 1, 0, 0, 64, 64, copy.data())) << imp_errstring;
      ASSERT_EQ(IDBWriteHistory(fp, 2, 1, "tiles written"), 0);
      ASSERT_EQ(IDBClose(fp), 0) << imp_errstring;
    }
    // The key stays with the process: the file opens and reads as it was.
    FILE* fp = GDBOpen(secret.c_str(), "r");
    ASSERT_NE(fp, nullptr) << imp_errstring;
    std::vector<uint8_t> back(image.size());
    ASSERT_TRUE(Bytes(fp, 0, 0, 0, 64, 64, back.data()));
    EXPECT_EQ(back, image);
    GDBClose(fp);

    // Without the key, and with nobody to ask, the file does not open.
    IMPForgetEncryptKeys();
    EXPECT_EQ(IDBOpen(secret.c_str(), "r"), nullptr);
    EXPECT_EQ(imp_errno, kIDBDamaged);
    EXPECT_NE(std::string(imp_errstring).find("Cannot decrypt file."), std::string::npos);
    // The error text must not reveal the key either.
    EXPECT_EQ(std::string(imp_errstring).find("hunter2"), std::string::npos);
    // A layer of the file says why it does not open, not that it is not there.
    for (const char* mode : {"r", "r+"})
      zyqtest::ExpectRefusedAsDamaged(secret + "/SIS=0", mode, "Cannot decrypt file.");
    traces = capture.text();
  }
  // An empty capture would make the search below pass without proving anything.
  EXPECT_FALSE(traces.empty());
  EXPECT_EQ(traces.find("hunter2"), std::string::npos);

  File f(secret);
  EXPECT_EQ(f.bytes.find("hunter2"), std::string::npos);
  const std::string meta = f.segmentData(f.entry(f.segmentNamed("METADATA")), 1, 1);
  const std::string key = "METADATA_FIL_0__EncryptFingerprint: ";
  const size_t at = meta.find(key);
  ASSERT_NE(at, std::string::npos);
  // The value runs from the end of the name to the end of its line.
  const std::string print = meta.substr(at + key.size(), meta.find('\n', at) - at - key.size());
  EXPECT_EQ(print.size(), 32u);
  EXPECT_EQ(print.find_first_not_of("0123456789abcdef"), std::string::npos) << print;
  EXPECT_NE(meta.find("METADATA_FIL_0__DBLayout: TILED32\n"), std::string::npos);
  // The tiles take the same room as plain ones, but hold other bytes.
  zyqtest::TiledLayer hidden = ReadLayer(secret, 0), shown = ReadLayer(plain, 0);
  // Enciphering leaves the length of a tile unchanged, so both files have the same directory and
  // can be compared tile by tile.
  ASSERT_EQ(hidden.offsets, shown.offsets);
  for (size_t i = 0; i < shown.offsets.size(); ++i) {
    EXPECT_EQ(hidden.sizes[i], shown.sizes[i]);
    EXPECT_NE(hidden.tile(i), shown.tile(i));
  }
  // Equal tiles are enciphered apart.
  EXPECT_EQ(shown.tile(0), shown.tile(1));
  EXPECT_NE(hidden.tile(0), hidden.tile(1));
}

}  // namespace

}  // namespace zyqdsk_tiled_test

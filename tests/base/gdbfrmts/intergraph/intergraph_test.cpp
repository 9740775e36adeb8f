// Intergraph rasters written here byte by byte: the probe and the names it opens, raw, run-length and tiled
// layouts, creation and the matrix written at close.
#include "base/gdbfrmts/intergraph/intergraph.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace intergraph_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Copies the bytes in the host's order. memcpy is used because the field may lie at an unaligned
// offset; the string must already reach to at + sizeof v, since nothing here grows it.
template <class T>
void Put(std::string& s, size_t at, T v) {
  std::memcpy(&s[at], &v, sizeof v);
}
// The reverse of Put, with the same need for the whole field to lie inside the string.
template <class T>
T Get(const std::string& s, size_t at) {
  T v;
  std::memcpy(&v, s.data() + at, sizeof v);
  return v;
}

// Two header blocks; the data follow at byte 1024.
std::string Header(int dtc, int width, int height) {
  // The full size is set first because Put only overwrites. The fields not set below, the matrix
  // among them, stay zero.
  std::string s(1024, '\0');
  s[0] = 8;
  s[1] = 9;
  Put<uint16_t>(s, 2, 510);
  // The data type code sits at byte 4, low byte first on a little-endian host; other tests change
  // or check that byte directly.
  Put<uint16_t>(s, 4, static_cast<uint16_t>(dtc));
  Put<int32_t>(s, 184, width);
  Put<int32_t>(s, 188, height);
  return s;
}

// A tiled file: the tile directory block, then the tiles, each given as
// its packed bytes (empty for an absent tile).
std::string Tiled(int width, int height, int tileSize, const std::vector<std::string>& tiles) {
  std::string s = Header(65, width, height);
  // Entries of 12 bytes, one for each tile, start at byte 128: the tile's offset, then its packed
  // length twice. For 12 tiles the directory takes 512 + 144 = 656 bytes.
  std::string directory(512 + 12 * tiles.size(), '\0');
  Put<uint16_t>(directory, 0, 1);
  Put<uint16_t>(directory, 2, 7);
  Put<uint32_t>(directory, 4, static_cast<uint32_t>(60 + 6 * tiles.size()));
  Put<uint16_t>(directory, 16, 65);
  Put<uint32_t>(directory, 120, static_cast<uint32_t>(tileSize));
  std::string data;
  // Tile offsets count from byte 1024, where the directory itself begins, so the first tile's
  // offset is just the directory's size, 656 for 12 tiles.
  const size_t first = 1024 + directory.size() - 1024;  // relative to the data offset
  for (size_t i = 0; i < tiles.size(); ++i) {
    // An absent tile keeps an all-zero entry and takes no room in the data, so the tiles after it
    // move up.
    if (tiles[i].empty()) continue;
    Put<uint32_t>(directory, 128 + 12 * i, static_cast<uint32_t>(first + data.size()));
    Put<uint32_t>(directory, 128 + 12 * i + 4, static_cast<uint32_t>(tiles[i].size()));
    Put<uint32_t>(directory, 128 + 12 * i + 8, static_cast<uint32_t>(tiles[i].size()));
    data += tiles[i];
  }
  return s + directory + data;
}

// Both formats are registered for each test because GDBOpen has to choose between them.
class IntergraphDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    NDBRegister();
    NDBRGBRegister();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // Reads one line of one channel. The buffer is as wide as the window, so no resampling takes
  // place; channels count from 1.
  std::vector<uint8_t> Bytes(FILE* fp, int line, int pixels, int channel) {
    std::vector<uint8_t> v(static_cast<size_t>(pixels));
    GDBByteChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &channel);
    return v;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(IntergraphDriver, ProbeAndNames) {
  const std::string bytes = Header(2, 2, 1) + "ab";
  const std::string cit = Write("image.cit", bytes);
  GDBTestInfo* probe = GDBTestInfoMarshal(cit.c_str(), nullptr);
  EXPECT_EQ(NDBTestOpen(probe), 1);
  GDBTestInfoDestroy(probe);
  // The probe looks at the contents and takes this file, but opening it under the name .cit gives
  // null.
  EXPECT_EQ(NDBOpen(cit.c_str(), "r"), nullptr);
  std::string other = bytes;
  // Changes the data type code from 2 to 4, one the probe does not take, and leaves the rest of
  // the header as it was.
  other[4] = 4;
  const std::string bad = Write("bad.cot", other);
  probe = GDBTestInfoMarshal(bad.c_str(), nullptr);
  EXPECT_EQ(NDBTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
  // The suffix is matched in capitals too. Type 28 stores pixels interleaved, so "rgbRGB" is two
  // pixels and channel 2 is 'g', 'G'.
  const std::string rgb = Write("image.RGB", Header(28, 2, 1) + "rgbRGB");
  FILE* fp = GDBOpen(rgb.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), NDB_RGB_FORMAT);
  EXPECT_EQ(Bytes(fp, 0, 2, 2), (std::vector<uint8_t>{'g', 'G'}));
  GDBClose(fp);
}

TEST_F(IntergraphDriver, RawLayouts) {
  // Each case has two pixels, and the second is the one checked. Type 2 is read as bytes, 3 as
  // 16-bit integers (FE FF is -2) and 5 as floats, giving channel types 1, 2 and 4.
  struct Case {
    int dtc;
    std::string data;
    int type;
    float second;
  } cases[] = {{2, std::string("\x05\x09", 2), 1, 9},
               {3, std::string("\x05\x00\xfe\xff", 4), 2, -2},
               {5,
                [] {
                  std::string s(8, '\0');
                  // The first float stays zero and the second starts at byte 4.
                  Put<float>(s, 4, 2.5f);
                  return s;
                }(),
                4, 2.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dtc);
    const std::string path = Write("raw" + std::to_string(c.dtc) + ".cot", Header(c.dtc, 2, 1) + c.data);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(GDBChanType(fp, 1), c.type);
    // Floats hold the values of all three types exactly, so one buffer and an exact comparison
    // serve every case.
    float v[2] = {};
    const int one = 1;
    GDBRealChanIO(fp, 0, 0, 0, 2, 1, v, 2, 1, 1, &one);
    EXPECT_EQ(v[1], c.second);
    // The header's matrix is all zeros here, and the image is then reported in pixel units. Only
    // the first five characters are compared.
    ProjInfo_t p{};
    GDBProjectionIO(fp, 0, &p);
    EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
    GDBClose(fp);
  }
}

TEST_F(IntergraphDriver, RunLengthLinesDecodeInAnyOrder) {
  // Lines of 4 pixels: red, green, blue; line n is n + 1 in every red,
  // 10 + n literal greens and blues 20 + n repeated.
  std::string data;
  for (int n = 0; n < 3; ++n) {
    // A count byte with its top bit set is a negative number of repeats: 256 - 4 is -4, the next
    // byte four times. A positive count, as for green, is followed by that many literal bytes. A
    // line thus takes 2 + 5 + 2 = 9 bytes.
    data += static_cast<char>(256 - 4);
    data += static_cast<char>(n + 1);
    data += static_cast<char>(4);
    for (int k = 0; k < 4; ++k) data += static_cast<char>(10 + n + k);
    data += static_cast<char>(256 - 4);
    data += static_cast<char>(20 + n);
  }
  const std::string path = Write("runs.rgb", Header(27, 4, 3) + data);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 3);
  // Goes back, forward, stays and goes forward again. The coded data hold no line index, so a
  // line's place depends on the runs before it.
  for (int line : {2, 0, 1, 1, 2}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(Bytes(fp, line, 4, 1), std::vector<uint8_t>(4, static_cast<uint8_t>(line + 1)));
    // The last green of line n is 10 + n + 3.
    EXPECT_EQ(Bytes(fp, line, 4, 2)[3], 13 + line);
    EXPECT_EQ(Bytes(fp, line, 4, 3)[0], 20 + line);
  }
  GDBClose(fp);
}

TEST_F(IntergraphDriver, TilesKeepOnlyTheirValidColumns) {
  // 1000 x 700 in tiles of 256: 4 x 3 tiles, the last column 232 wide.
  std::vector<std::string> tiles(12);
  tiles[0] = std::string(256 * 256, '\x01');
  // The last column holds only the 1000 - 3 * 256 = 232 valid pixels of each row. Its rows are
  // therefore 232 bytes apart, and a reader stepping by 256 would pick up wrong values from the
  // second row on.
  tiles[3].resize(232 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 232; ++x) tiles[3][static_cast<size_t>(y * 232 + x)] = static_cast<char>((x + y) % 251);
  const std::string path = Write("tiled.cot", Tiled(1000, 700, 256, tiles));
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  int pixels = 0, lines = 0, channels = 0;
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(pixels, 1000);
  EXPECT_EQ(lines, 700);
  EXPECT_EQ(channels, 1);
  const std::vector<uint8_t> line = Bytes(fp, 10, 1000, 1);
  EXPECT_EQ(line[0], 1);
  EXPECT_EQ(line[300], 0);  // an absent tile
  EXPECT_EQ(line[768], 10);
  EXPECT_EQ(line[999], (231 + 10) % 251);
  GDBClose(fp);

  // A first tile of three bytes a pixel: three channels.
  std::vector<std::string> colour(4);
  // Tiles of 4 x 4 have 16 pixels, so 48 bytes mean three bytes a pixel. Just the third channel is
  // filled, with the pixel's index in the tile.
  colour[0] = std::string(3 * 16, '\0');
  for (int i = 0; i < 16; ++i) colour[0][static_cast<size_t>(3 * i + 2)] = static_cast<char>(i);
  const std::string rgb = Write("colour.rgb", Tiled(6, 5, 4, colour));
  fp = GDBOpen(rgb.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  GDBSizeInfo(fp, &pixels, &lines, &channels);
  EXPECT_EQ(channels, 3);
  EXPECT_EQ(GDBChanType(fp, 3), 1);
  EXPECT_EQ(Bytes(fp, 1, 6, 3)[2], 6);
  GDBClose(fp);

  std::string broken = Tiled(6, 5, 4, colour);
  // Byte 1024 is the first of the tile directory; changing it from 1 to 2 makes the open fail.
  broken[1024] = 2;
  const std::string bad = Write("broken.cot", broken);
  EXPECT_EQ(NDBOpen(bad.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_NE(ErrText().find("Bad Tile"), std::string::npos) << ErrText();
  std::vector<std::string> odd(4);
  // Five bytes for 16 pixels fit neither one nor three bytes a pixel, so no channel count can be
  // derived.
  odd[0] = std::string(5, '\0');
  const std::string unknown = Write("odd.cot", Tiled(6, 5, 4, odd));
  EXPECT_EQ(NDBOpen(unknown.c_str(), "r"), nullptr);
  EXPECT_NE(ErrText().find("Could not determine file type"), std::string::npos) << ErrText();
}

TEST_F(IntergraphDriver, CreatedFilesAndTheirMatrix) {
  const std::string path = dir_.file("made.cot");
  FILE* fp = GDBCreate(NDB_COT_FORMAT, path.c_str(), 3, 2, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  uint8_t pixels[18];
  for (int i = 0; i < 18; ++i) pixels[i] = static_cast<uint8_t>(i * 5);
  const int all[3] = {1, 2, 3};
  // The buffer is interleaved by pixel, as the file is, so the 18 data bytes at 1024 must equal
  // it.
  GDBByteChanIO(fp, 1, 0, 0, 3, 2, pixels, 3, 2, 3, all);
  GDBClose(fp);
  std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 1024u + 18);
  EXPECT_EQ(bytes[4], 28);
  EXPECT_EQ(Get<uint16_t>(bytes, 2), 510);
  EXPECT_EQ(bytes[194], 4);
  EXPECT_EQ(bytes.substr(1024, 18), std::string(reinterpret_cast<char*>(pixels), 18));
  fp = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 5), "PIXEL");
  p.ul_x = 5000;
  p.ul_y = 8000;
  p.pixel_x = 2;
  p.pixel_y = -2;
  std::strcpy(p.geosys, "METRE");
  NDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
  // The matrix reaches the file at close, so the bytes are read again only after that.
  bytes = ReadFile(path);
  // The matrix is stored in thousandths of a metre: a pixel of 2 becomes 2000 and the corner 5000
  // becomes 5000000. The y step of -2 is stored as positive 2000 and gets its sign back on
  // reading.
  EXPECT_EQ(Get<double>(bytes, 56), 2000.0);
  EXPECT_EQ(Get<double>(bytes, 56 + 8 * 3), 5000000.0);
  EXPECT_EQ(Get<double>(bytes, 56 + 8 * 5), 2000.0);
  fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t back{};
  GDBProjectionIO(fp, 0, &back);
  EXPECT_EQ(back.ul_x, 5000.0);
  EXPECT_EQ(back.ul_y, 8000.0);
  EXPECT_EQ(back.pixel_x, 2.0);
  EXPECT_EQ(back.pixel_y, -2.0);
  GDBClose(fp);
  // The path still names the file made above, and creating it again gives null.
  EXPECT_EQ(NDBCreate(path.c_str(), 3, 2, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_EQ(NDBCreate(dir_.file("two.cot").c_str(), 3, 2, 2, 1, ""), nullptr);
  EXPECT_NE(ErrText().find("You can not write 2 channels to COT files"), std::string::npos);
}

}  // namespace

}  // namespace intergraph_test

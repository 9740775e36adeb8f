// VITec and Helava files through the standard file engine: the bytes of their headers and trailers, both byte
// orders, tiles written and read, 2-byte samples kept through a reopening, and headers that do not fit their file.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "imgtestutil.h"

namespace imgstd_test {

using imgtest::BigEndianWord;
using imgtest::Complaints;
using imgtest::Handles;
using imgtest::MakeImage;
using imgtest::Pixel;
using imgtest::PutBigEndianWord;

// Sizes are rounded up to whole tiles: 1000 samples become 8 tiles of 128, or 1024, and 700 lines
// become 6 tiles, or 768. One band then takes 1024 * 768 = 786432 bytes.
TEST(VitecFiles, HeaderRecordAndPaddedTiles) {
  TempDir dir;
  const std::string path = dir.file("big.img");
  const int h = img_createfile(path.c_str(), 700, 1000, 1, IMG_TYPE_VITEC, 128, 128, 1);
  ASSERT_GE(h, 0);
  // The state is examined while the image is open, before the close below.
  const img_file_state* f = img_image_of(h)->file;
  EXPECT_EQ(f->paddedSamples, 1024);
  EXPECT_EQ(f->paddedLines, 768);
  EXPECT_EQ(f->tilesAcross, 8);
  EXPECT_EQ(f->tilesDown, 6);
  EXPECT_EQ(f->tileSize, 16384);
  EXPECT_EQ(f->bandSize, 786432);
  img_closefile(h);
  const std::string bytes = ReadFile(path);
  // No pixel was written, yet the closed file has its full size.
  ASSERT_EQ(bytes.size(), 244u + 786432u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x5B\x07\x20", 4));
  EXPECT_EQ(BigEndianWord(bytes, 4), 108u);
  // Six bytes are compared, so the zero that ends the name is checked too.
  EXPECT_EQ(bytes.substr(32, 6), std::string("VITec", 6));
  EXPECT_EQ(bytes.substr(48, 64), std::string(64, '\0'));
  const struct {
    int at;
    // Offsets count from the record's start at byte 112. The length at 4 uses padded samples but
    // the real 700 lines, so it is smaller than what the file holds. The word at 60 is the bytes
    // per pixel less one, hence 0 here.
    uint32_t value;
  } record[] = {{0, 132},   {4, 132 + 700 * 1024},
                {24, 7},    {28, 0},
                {36, 1000}, {40, 700},
                {44, 128},  {48, 128},
                {52, 1},    {56, 1},
                {60, 0},    {64, 0}};
  for (const auto& r : record) EXPECT_EQ(BigEndianWord(bytes, 112 + r.at), r.value) << r.at;
  EXPECT_EQ(bytes.substr(180, 64), std::string(64, '\0'));

  Handles handles;
  // Everything checked from here on has to come from the file's header alone.
  const int again = handles.Add(img_openfile(path.c_str(), 0));
  ASSERT_GE(again, 0);
  EXPECT_EQ(img_query_image_type(again), IMG_TYPE_VITEC);
  EXPECT_EQ(img_image_of(again)->swap, 1);
  EXPECT_EQ(img_image_of(again)->layout, IMG_LAYOUT_TILES);
  int lines = 0, samples = 0, tw = 0, th = 0;
  EXPECT_EQ(img_query_dimension(again, &lines, &samples), 0);
  EXPECT_EQ(img_query_tile_size(again, &tw, &th), 0);
  EXPECT_EQ(img_query_num_bands(again), 1);
  EXPECT_EQ(std::vector<int>({lines, samples, tw, th}), std::vector<int>({700, 1000, 128, 128}));
}

// The same file with every header word and 2-byte sample in the other byte order.
std::string LittleEndianTwin(std::string bytes, int64_t samplesFrom) {
  const auto swapWord = [&](size_t at) { std::reverse(bytes.begin() + at, bytes.begin() + at + 4); };
  // Only the numeric words of the file header are turned; the name at byte 32 is text and has no
  // byte order.
  for (size_t at : {0, 4, 8, 12}) swapWord(at);
  // The record's words run from byte 112 to 179. The 16 bytes from 120 to 135 are left as they
  // are.
  for (size_t at = 112; at < 112 + 68; at += 4)
    if (at < 120 || at >= 136) swapWord(at);
  for (size_t at = static_cast<size_t>(samplesFrom); at + 1 < bytes.size(); at += 2)
    std::swap(bytes[at], bytes[at + 1]);
  return bytes;
}

TEST(VitecFiles, TwoByteSamplesKeepTheirValuesInEitherByteOrder) {
  TempDir dir;
  const std::string path = dir.file("deep.img"), twin = dir.file("twin.img");
  const int h = img_createfile(path.c_str(), 2, 5, 1, IMG_TYPE_VITEC, 0, 0, 2);
  ASSERT_GE(h, 0);
  const uint16_t lines[10] = {1, 2, 3, 0x0102, 4095, 700, 800, 900, 1000, 0xABC};
  const unsigned char fill[2] = {};
  ASSERT_EQ(img_dump_buffer(h, 0, 0, 2, 5, 0, lines, 5, fill), 0);
  img_closefile(h);
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 244u + 20u);
  // Big-endian like the header words.
  EXPECT_EQ(bytes.substr(244 + 6, 2), std::string("\x01\x02", 2));
  WriteFile(twin, LittleEndianTwin(bytes, 244));
  // Both files must give the same values, with swap set for the big-endian file and clear for its
  // twin.
  for (const std::string& name : {path, twin}) {
    Handles handles;
    const int r = handles.Add(img_openfile(name.c_str(), 0));
    ASSERT_GE(r, 0) << name;
    EXPECT_EQ(img_image_of(r)->swap, name == path ? 1 : 0);
    uint16_t back[10] = {};
    // This call returns the 2-byte samples themselves, while img_load_buffer below maps them to
    // bytes through the contrast stretch.
    ASSERT_EQ(img_read_nontiled(img_image_of(r), 0, 0, 2, 5, 0, back, 5), 0) << name;
    EXPECT_EQ(std::vector<uint16_t>(back, back + 10), std::vector<uint16_t>(lines, lines + 10)) << name;
    unsigned char mapped[10] = {};
    ASSERT_EQ(img_load_buffer(r, 0, 0, 2, 5, 0, mapped, 5, fill), 0);
    // Every fourth sample of each line is counted: 1, 4095, 700 and 2748. Only the last two lie in
    // bins 20 to 4054, so the stretch runs from 20 to 701 and 4095 is clamped to 255.
    EXPECT_EQ(mapped[4], 255) << name;
  }
}

// A tile side of 65536 is a power of 2 and above 8 but is still refused, so there is an upper
// limit as well. Three bands are the most a file may have.
TEST(VitecFiles, CreationRefusals) {
  TempDir dir;
  const struct Case {
    int bands, tile, bytes;
    std::string message;
  } cases[] = {{1, 100, 1, "Unsupported tile size, must be power of 2 >= 8!!\n"},
               {1, 4, 1, "Unsupported tile size, must be power of 2 >= 8!!\n"},
               {1, 65536, 1, "Unsupported tile size, must be power of 2 >= 8!!\n"},
               {4, 0, 1, "Unsupported number of bands, must be less than 4!!\n"},
               {1, 0, 3, "Unsupported # bits per pixel (3)!!\n"}};
  for (const Case& c : cases) {
    const std::string path = dir.file("refused.img");
    int h = 0;
    const std::string said =
        Complaints([&] { h = img_createfile(path.c_str(), 10, 10, c.bands, IMG_TYPE_VITEC, c.tile, c.tile, c.bytes); });
    EXPECT_EQ(h, -1);
    // Two messages are expected in order: the format's own reason, then the general one from
    // img_createfile.
    EXPECT_EQ(said, c.message + "img_createfile: could not create " + path + "!\n");
    // The file header stays behind.
    EXPECT_EQ(ReadFile(path).size(), 112u);
  }
}

TEST(HelavaFiles, PixelsThenTrailer) {
  TempDir dir;
  const std::string path = dir.file("scan.d");
  MakeImage(path, IMG_TYPE_HELAVA, 5, 10, 3, 0);
  const std::string bytes = ReadFile(path);
  // Three bands of 5 * 10 bytes make 150, and the trailer adds four words of 4 bytes: bands,
  // samples, lines and a fixed mark.
  ASSERT_EQ(bytes.size(), 166u);
  EXPECT_EQ(BigEndianWord(bytes, 150), 3u);
  EXPECT_EQ(BigEndianWord(bytes, 154), 10u);
  EXPECT_EQ(BigEndianWord(bytes, 158), 5u);
  EXPECT_EQ(bytes.substr(162, 4), std::string("\x48\x41\x14\x84", 4));
  EXPECT_EQ(static_cast<unsigned char>(bytes[2 * 50 + 3 * 10 + 4]), Pixel(3, 4, 2));
  Handles handles;
  const int h = handles.Add(img_openfile(path.c_str(), 0));
  ASSERT_GE(h, 0);
  EXPECT_EQ(img_query_image_type(h), IMG_TYPE_HELAVA);
  EXPECT_EQ(img_query_num_bands(h), 3);
  unsigned char line[10] = {};
  const unsigned char fill[1] = {};
  ASSERT_EQ(img_load_buffer(h, 4, 0, 1, 10, 1, line, 10, fill), 0);
  for (int s = 0; s < 10; ++s) EXPECT_EQ(line[s], Pixel(4, s, 1));
  // Untiled: the tile functions move nothing.
  unsigned char untouched[4] = {9, 9, 9, 9};
  // The call answers 0 although nothing is copied, so success alone does not mean that the buffer
  // was filled.
  EXPECT_EQ(img_load_tiles(h, 0, 1, 0, untouched), 0);
  EXPECT_EQ(untouched[0], 9);
  // 2-byte pixels would overwrite the trailer, which counts one byte a pixel.
  int deep = 0;
  EXPECT_EQ(Complaints([&] { deep = img_createfile(dir.file("deep.d").c_str(), 5, 10, 1, IMG_TYPE_HELAVA, 0, 0, 2); }),
            "Unsupported # bits per pixel (2)!!\nimg_createfile: could not create " + dir.file("deep.d") + "!\n");
  EXPECT_EQ(deep, -1);
}

TEST(TiledFiles, AWrittenLineFillsWholeTilesOfItsRow) {
  TempDir dir;
  const std::string path = dir.file("t.img");
  Handles handles;
  const int h = handles.Add(img_createfile(path.c_str(), 20, 20, 2, IMG_TYPE_VITEC, 8, 8, 1));
  ASSERT_GE(h, 0);
  unsigned char line[20];
  for (int s = 0; s < 20; ++s) line[s] = static_cast<unsigned char>(s + 1);
  const unsigned char fill[1] = {0x5A};
  ASSERT_EQ(img_dump_buffer(h, 0, 0, 1, 20, 1, line, 20, fill), 0);
  // Three tiles of band 1 in the first row, bands interleaved per tile; nothing after them yet.
  const std::string bytes = ReadFile(path);
  // Tile t of band b is stored at place 2 * t + b. The last one written is place 5, so the file
  // ends after six tiles of 64 bytes while the image is still open.
  ASSERT_EQ(bytes.size(), 244u + (2 * 2 + 1) * 64u + 64u);
  for (int t = 0; t < 3; ++t) {
    const std::string tile = bytes.substr(244 + (2 * t + 1) * 64, 64);
    for (int i = 0; i < 64; ++i) {
      const int sample = t * 8 + i % 8;
      const unsigned char want = i < 8 && sample < 20 ? static_cast<unsigned char>(sample + 1) : 0x5A;
      EXPECT_EQ(static_cast<unsigned char>(tile[i]), want) << t << ":" << i;
    }
  }
  // Writing line 1 keeps line 0: the row's tiles are read before they are stored again.
  ASSERT_EQ(img_dump_buffer(h, 1, 3, 1, 10, 1, line, 20, fill), 0);
  unsigned char back[2 * 20] = {};
  ASSERT_EQ(img_load_buffer(h, 0, 0, 2, 20, 1, back, 20, fill), 0);
  for (int s = 0; s < 20; ++s) {
    EXPECT_EQ(back[s], s + 1) << s;
    EXPECT_EQ(back[20 + s], s >= 3 && s < 13 ? s - 2 : 0x5A) << s;
  }
  img_closefile(h);
  handles.open.clear();
  // Closing brings the file to its full size, with both bands padded to 24 by 24, although only
  // the first row of tiles was written.
  EXPECT_EQ(ReadFile(path).size(), 244u + 2u * 24u * 24u);
}

TEST(TiledFiles, AWindowInsideTilesMatchesTheWholeTiles) {
  TempDir dir;
  const std::string path = dir.file("deep.img");
  Handles handles;
  const int h = handles.Add(img_createfile(path.c_str(), 40, 50, 1, IMG_TYPE_VITEC, 16, 16, 2));
  ASSERT_GE(h, 0);
  std::vector<uint16_t> all(40 * 50);
  // 37 is odd and there are fewer than 4096 samples, so no value occurs twice and a misplaced
  // sample can't go unnoticed.
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint16_t>(i * 37 % 4096);
  const unsigned char fill[2] = {};
  ASSERT_EQ(img_dump_buffer(h, 0, 0, 40, 50, 0, all.data(), 50, fill), 0);
  // Tiles 4 to 6 (the second row), as stored: big-endian samples.
  std::vector<unsigned char> tiles(3 * 16 * 16 * 2);
  ASSERT_EQ(img_load_tiles(h, 4, 3, 0, tiles.data()), 0);
  const auto stored = [&](int line, int sample) {
    const size_t at = ((sample / 16) * 256 + (line % 16) * 16 + sample % 16) * 2;
    return static_cast<uint16_t>(tiles[at] << 8 | tiles[at + 1]);
  };
  // Lines 17 to 30, samples 5 to 44: starting and ending inside tiles.
  std::vector<uint16_t> window(14 * 41, 0);
  ASSERT_EQ(img_read_tiled(img_image_of(h), 17, 5, 14, 40, 0, window.data(), 41), 0);
  for (int i = 0; i < 14; ++i)
    for (int j = 0; j < 40; ++j) {
      ASSERT_EQ(window[i * 41 + j], all[(17 + i) * 50 + 5 + j]) << i << "," << j;
      // The window is checked against the tiles' raw bytes as well as the source, so an error made
      // the same way in writing and reading would still show.
      ASSERT_EQ(window[i * 41 + j], stored(17 + i, 5 + j)) << i << "," << j;
    }
  // The stride is 41 for 40 samples, so this is the gap after the first row, which must stay
  // untouched.
  EXPECT_EQ(window[40], 0);
  // Tiles past the image are refused.
  EXPECT_EQ(img_load_tiles(h, 11, 2, 0, tiles.data()), -1);
}

// Writes a VITec file of 4 x 8 one-byte pixels and answers its bytes with one record word replaced.
std::string DamagedVitec(const TempDir& dir, int word, uint32_t value) {
  const std::string path = dir.file("good.img");
  MakeImage(path, IMG_TYPE_VITEC, 4, 8, 1, 0);
  std::string bytes = ReadFile(path);
  // A negative word asks for the bytes undamaged; otherwise it is a byte offset into the record,
  // not an index.
  if (word >= 0) PutBigEndianWord(bytes, 112 + word, value);
  return bytes;
}

TEST(HostileFiles, HeadersThatDoNotFitTheirFileAreRefused) {
  TempDir dir;
  const std::string good = DamagedVitec(dir, -1, 0);
  // The comma operator makes the image first and then reads its bytes as the initial value.
  std::string helava = (MakeImage(dir.file("h.d"), IMG_TYPE_HELAVA, 2, 3, 1, 0), ReadFile(dir.file("h.d")));
  const auto helavaWith = [&](int word, uint32_t value) {
    std::string b = helava;
    // The 2 by 3 image has 6 bytes of pixels, so the trailer starts at byte 6. Here word is an
    // index: 0 for bands, 1 for samples, 2 for lines.
    PutBigEndianWord(b, 6 + 4 * word, value);
    return b;
  };
  const struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"record type", DamagedVitec(dir, 24, 8)},
      {"no bands", DamagedVitec(dir, 56, 0)},
      {"bands past the file", DamagedVitec(dir, 56, 2)},
      {"a billion bands", DamagedVitec(dir, 56, 1000000000)},
      {"3 bytes a pixel", DamagedVitec(dir, 60, 2)},
      {"negative bytes", DamagedVitec(dir, 60, 0xffffffff)},
      {"the most bytes", DamagedVitec(dir, 60, 0x7fffffff)},
      {"tile of 100", DamagedVitec(dir, 44, 100)},
      {"one tile side", DamagedVitec(dir, 44, 8)},
      {"negative lines", DamagedVitec(dir, 40, 0x80000000)},
      {"huge sizes", DamagedVitec(dir, 36, 0x7ff00000)},
      {"record past the end",
       [&] {
         std::string b = good;
         // The word at byte 4 is 108 in a good file and tells where the record is. The new value
         // is close to the largest signed 32-bit number and far beyond the file's 276 bytes.
         PutBigEndianWord(b, 4, 0x7ffffff0);
         return b;
       }()},
      {"pixels cut short", good.substr(0, good.size() - 1)},
      {"header only", good.substr(0, 60)},
      {"Helava bands", helavaWith(0, 2)},
      {"Helava lines", helavaWith(2, 0x40000000)},
      {"Helava no samples", helavaWith(1, 0)},
      {"Helava trailer only", helava.substr(6)},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("bad.img");
    WriteFile(path, c.bytes);
    int h = 0, error = 0;
    // The messages are captured but not compared; only the result and errno matter here.
    Complaints([&] {
      errno = 0;
      h = img_openfile(path.c_str(), 0);
      error = errno;
    });
    EXPECT_EQ(h, -1) << c.what;
    EXPECT_EQ(error, EINVAL) << c.what;
    // If a case does open against expectation, its handle is given back so that the later cases
    // are not affected.
    if (h >= 0) img_closefile(h);
  }
  // The undamaged files open.
  for (const std::string& bytes : {good, helava}) {
    WriteFile(dir.file("ok.img"), bytes);
    Handles handles;
    EXPECT_GE(handles.Add(img_openfile(dir.file("ok.img").c_str(), 0)), 0);
  }
}

}  // namespace imgstd_test

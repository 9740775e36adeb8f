/*
 * Checks the GIF writer both byte by byte and by decoding its output again. Most tests go through
 * Written, which installs Collect as the write hook, runs WriteGIF without a file and joins the
 * pieces into one stream. The pieces stay in gPieces until the next Written call, so a test can
 * also check how the output was split into calls. One test leaves the hook out and writes to a
 * real file, which relies on Written having removed its hook.
 */
#include "base/gdbfrmts/gif/gif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gifdecode.h"
#include "testsupport.h"

namespace gifwrite_test {

namespace {

// Collects what the writer sends through the hook, one entry per call.
std::vector<std::vector<uint8_t>> gPieces;
// Starts non-null so that finding null later proves the hook ran and was handed WriteGIF's null
// file.
FILE* gSeenFile = reinterpret_cast<FILE*>(1);

int Collect(FILE* file, const unsigned char* bytes, int count) {
  gSeenFile = file;
  gPieces.emplace_back(bytes, bytes + count);
  // Returning count reports the whole piece as written.
  return count;
}

// The three channels run differently, so swapped channels show up. Blue wraps at 256: entry 37 is
// 259 - 256 = 3.
struct Palette {
  uint8_t red[256], green[256], blue[256];
  Palette() {
    for (int i = 0; i < 256; ++i) {
      red[i] = static_cast<uint8_t>(i);
      green[i] = static_cast<uint8_t>(255 - i);
      blue[i] = static_cast<uint8_t>(i * 7);
    }
  }
};

std::vector<uint8_t> Written(const std::vector<uint8_t>& pixels, int width, int height, const char* comment = nullptr,
                             int colourStyle = 0, int* result = nullptr) {
  static const Palette palette;
  gPieces.clear();
  InstallGIFWriteHandler(Collect);
  const int r = WriteGIF(nullptr, pixels.data(), 0, width, height, palette.red, palette.green, palette.blue, 256,
                         colourStyle, comment);
  InstallGIFWriteHandler(nullptr);
  if (result) *result = r;
  std::vector<uint8_t> all;
  for (auto& p : gPieces) all.insert(all.end(), p.begin(), p.end());
  return all;
}

TEST(WriteGIF, OnePixelIsClearCodeValueAndEndInOnePacket) {
  // A value WriteGIF is not expected to return, so the 0 below must come from the call.
  int result = -2;
  const std::vector<uint8_t> gif = Written({5}, 1, 1, nullptr, 0, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(gSeenFile, nullptr);
  // Signature, screen, table, descriptor, code size, length byte with 4 data bytes, then
  // terminator and trailer.
  ASSERT_EQ(gif.size(), 6u + 7 + 768 + 10 + 1 + 5 + 2);
  EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF87a");
  // Screen: 1 x 1, global table of 256 colours at 8 bits, background 0.
  const std::vector<uint8_t> screen(gif.begin() + 6, gif.begin() + 13);
  EXPECT_EQ(screen, (std::vector<uint8_t>{1, 0, 1, 0, 0xF7, 0, 0}));
  // Low bits first, the codes 256 | 5 << 9 | 257 << 18 make 0x04040B00, which is stored as 00 0B
  // 04 04.
  const std::vector<uint8_t> image(gif.begin() + 13 + 768, gif.end());
  // Descriptor at (0, 0), 1 x 1, no local table, code size 8; then the
  // 9-bit codes 256, 5, 257 in one sub-block of 4 bytes; end and trailer.
  EXPECT_EQ(image, (std::vector<uint8_t>{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 4, 0x00, 0x0B, 0x04, 0x04, 0, 0x3B}));
  // The length byte and the packet reach the output in calls of their own.
  ASSERT_GE(gPieces.size(), 3u);
  EXPECT_EQ(gPieces[gPieces.size() - 3], std::vector<uint8_t>{4});
}

TEST(WriteGIF, ReadsBackThroughAnIndependentDecoder) {
  // The fixed seed gives the same noise on each run.
  std::mt19937 random(7);
  struct Case {
    const char* what;
    int width, height;
    int levels;  // distinct values; noise fills the string table and clears it
  } cases[] = {
      {"noise", 301, 203, 256}, {"few values", 640, 480, 3}, {"one row", 5000, 1, 256}, {"one column", 1, 777, 2}};
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height);
    for (auto& v : pixels) v = static_cast<uint8_t>(random() % c.levels);
    // Written also leaves gPieces filled for the packet loop below, so no other Written call may
    // come between.
    const DecodedGIF g = DecodeGIF(Written(pixels, c.width, c.height));
    ASSERT_TRUE(g.ok) << c.what;
    EXPECT_EQ(g.width, c.width) << c.what;
    EXPECT_EQ(g.height, c.height) << c.what;
    EXPECT_TRUE(g.pixels == pixels) << c.what;
    // After signature, screen, table and descriptor come the packets of
    // at most 254 bytes, each after its length byte.
    for (size_t i = 4; i + 1 < gPieces.size(); i += 2) {
      ASSERT_EQ(gPieces[i].size(), 1u) << c.what;
      EXPECT_EQ(gPieces[i + 1].size(), gPieces[i][0]) << c.what;
      EXPECT_LE(gPieces[i][0], 254) << c.what;
    }
  }
}

TEST(WriteGIF, ColourTableAndComments) {
  static const Palette palette;
  DecodedGIF g = DecodeGIF(Written({1, 2, 3, 4}, 2, 2));
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(g.table.size(), 768u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(g.table[3 * i], palette.red[i]);
    EXPECT_EQ(g.table[3 * i + 1], palette.green[i]);
    EXPECT_EQ(g.table[3 * i + 2], palette.blue[i]);
  }
  // Grey: (11 red + 16 green + 5 blue) / 32, rounded down, three times.
  g = DecodeGIF(Written({1, 2, 3, 4}, 2, 2, nullptr, 1));
  ASSERT_TRUE(g.ok);
  for (int i = 0; i < 256; ++i) {
    // Entry 10 is (10, 245, 70): 110 + 3920 + 350 = 4380, and 4380 / 32 gives 136. The weights add
    // up to 32, so equal channels keep their value.
    const int grey = (11 * palette.red[i] + 16 * palette.green[i] + 5 * palette.blue[i]) / 32;
    EXPECT_EQ(g.table[3 * i], grey);
    EXPECT_EQ(g.table[3 * i + 2], grey);
  }

  // An empty comment counts as none, so the older signature stays.
  EXPECT_EQ(DecodeGIF(Written({0}, 1, 1, "")).signature, "GIF87a");
  const std::string text(300, 'c');
  const std::vector<uint8_t> gif = Written({0}, 1, 1, text.c_str());
  g = DecodeGIF(gif);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.signature, "GIF89a");
  EXPECT_EQ(g.comment, text);
  // The comment block directly follows the colour table. Its 300 characters split into sub-blocks
  // of 255 and 45, so the terminator lies after two introducer bytes, two length bytes and the
  // text, at + 304.
  const size_t at = 6 + 7 + 768;
  EXPECT_EQ(gif[at], 0x21);
  EXPECT_EQ(gif[at + 1], 0xFE);
  EXPECT_EQ(gif[at + 2], 255);
  EXPECT_EQ(gif[at + 3 + 255], 45);
  EXPECT_EQ(gif[at + 4 + 300], 0);
}

TEST(WriteGIF, DefaultOutputWritesTheFileAndRefusesNone) {
  static const Palette palette;
  const uint8_t pixels[6] = {9, 8, 7, 6, 5, 4};
  testing::internal::CaptureStderr();
  // With no hook installed, a null file must give result 1 and a message on stderr.
  EXPECT_EQ(WriteGIF(nullptr, pixels, 0, 3, 2, palette.red, palette.green, palette.blue, 256, 0, nullptr), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "WriteGIF: file not open for writing\n");
  TempDir dir;
  FILE* file = std::fopen(dir.file("a.gif").c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(WriteGIF(file, pixels, 0, 3, 2, palette.red, palette.green, palette.blue, 256, 0, nullptr), 0);
  // The file has to be closed before it is read back, or buffered bytes could be absent.
  std::fclose(file);
  const std::string bytes = ReadFile(dir.file("a.gif"));
  const DecodedGIF g = DecodeGIF(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.pixels, std::vector<uint8_t>(pixels, pixels + 6));
}

TEST(WriteGIF, SizesAGIFCannotHoldWriteNothing) {
  // Large enough for the 65536 x 1 and 1 x 65536 cases. GIF stores each side in 16 bits, so 65535
  // is the limit.
  const std::vector<uint8_t> pixels(65536, 1);
  for (auto size : {std::pair<int, int>{0, 1}, {1, 0}, {65536, 1}, {1, 65536}}) {
    int result = 0;
    // Empty output means the size is refused before even the signature is sent.
    EXPECT_TRUE(Written(pixels, size.first, size.second, nullptr, 0, &result).empty());
    EXPECT_EQ(result, 1);
  }
}

}  // namespace

}  // namespace gifwrite_test

// The bitmap font cache: characters from a compiled-in table (signed codes, missing and oversized
// records), derived fonts through an affine map, and GF font files, whose boxes and paints must stay inside
// the font's bitmap.
#include "gearkit/fontcache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "testsupport.h"

namespace fontcache_test {

namespace {

// Two bytes per row, three rows: a bitmap of six bytes, two table words.
const int32_t kSize[6] = {0, 11, 1, 2, 2, 3};
const int32_t kTable[] = {65,         5,  0, 2, static_cast<int32_t>(0x80FF0102),
                          0x0304AAAA, 67, 1, 0, 3,
                          1,          2,  3,  // more words than the bitmap holds
                          224,        6,  1, 2, 0x11223344,
                          0x55667788, 0};

std::unique_ptr<FontCache_t> StaticFont() {
  return std::unique_ptr<FontCache_t>(CreateStaticFontCache("-test-fixed-medium-r-normal--3", kSize, kTable));
}

std::vector<int> Bitmap(const CharDef* def, const FontCache_t& cache) {
  return std::vector<int>(def->bitmap, def->bitmap + cache.bytesPerRow * cache.rows);
}

// A GF file holding the commands at offset 3, after a few bytes of a preamble.
struct GFFile {
  TempDir dir;
  FILE* fp = nullptr;
  explicit GFFile(const std::vector<int>& commands) {
    std::string bytes("\xF7\x83\x00", 3);
    for (int c : commands) bytes += static_cast<char>(c);
    WriteFile(dir.file("font.gf"), bytes);
    fp = DKOpen(dir.file("font.gf").c_str(), 0, "r");
  }
  ~GFFile() {
    if (fp) DKClose(fp);
  }
};

// boc with its six four-byte fields.
std::vector<int> Boc(int code, int minColumn, int maxColumn, int minRow, int maxRow) {
  std::vector<int> out = {67};
  for (int v : {code, -1, minColumn, maxColumn, minRow, maxRow})
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((static_cast<uint32_t>(v) >> shift) & 0xFF);
  return out;
}

std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A font of one byte per row and four rows whose top row is 5, reading the code from the file.
std::unique_ptr<FontCache_t> FileFont(const GFFile& file, int code) {
  const int32_t size[6] = {0, 0, 0, 0, 1, 4};
  std::unique_ptr<FontCache_t> cache(CreateStaticFontCache("gf", size, nullptr));
  int64_t positions[256];
  for (int64_t& p : positions) p = -1;
  positions[code] = 3;
  cache->SetFontFile(file.fp, positions, 5);
  return cache;
}

}  // namespace

TEST(BitmapFontCache, StaticCharactersAreMadeOnceFromTheTable) {
  auto font = StaticFont();
  const CharDef* a = GetCharDef(font.get(), 65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->advanceX, 5);
  EXPECT_EQ(Bitmap(a, *font), (std::vector<int>{0x80, 0xFF, 0x01, 0x02, 0x03, 0x04}));
  EXPECT_EQ(GetCharDef(font.get(), 65), a) << "made once";

  // A signed byte is the code 256 above it.
  const CharDef* e = GetCharDef(font.get(), -32);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e, GetCharDef(font.get(), 224));
  EXPECT_EQ(e->code, 224);
  EXPECT_EQ(e->advanceY, 1);
  EXPECT_EQ(Bitmap(e, *font), (std::vector<int>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));

  // A missing character is looked for again at every request; a record with more words than the bitmap
  // holds is refused; codes beyond a byte are none.
  TraceCapture trace(1);
  EXPECT_EQ(GetCharDef(font.get(), 66), nullptr);
  EXPECT_EQ(GetCharDef(font.get(), 66), nullptr);
  size_t walks = 0;
  for (size_t at = trace.text().find("<GenerateStaticCharDef>"); at != std::string::npos;
       at = trace.text().find("<GenerateStaticCharDef>", at + 1))
    ++walks;
  EXPECT_EQ(walks, 2u);
  EXPECT_EQ(GetCharDef(font.get(), 67), nullptr);
  for (int code : {-129, 256, 100000}) EXPECT_EQ(GetCharDef(font.get(), code), nullptr) << code;
}

TEST(BitmapFontCache, DerivedFontsMapTheSourceBitmaps) {
  auto source = StaticFont();
  const double pi = std::acos(-1.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* what;
    double scale, angle;
    double map[6];
    std::vector<int> bitmap;
    int advanceX, advanceY;
  } cases[] = {
      {"identity", 1, 0, {1, 0, 0, 0, 1, 0}, {0x80, 0xFF, 0x01, 0x02, 0x03, 0x04}, 5, 0},
      {"one column to the right", 1, 0, {1, 0, -1, 0, 1, 0}, {0x40, 0x7F, 0x00, 0x81, 0x01, 0x82}, 5, 0},
      {"turned a quarter", 2, pi / 2, {1, 0, 0, 0, 1, 0}, {0x80, 0xFF, 0x01, 0x02, 0x03, 0x04}, 0, 10},
      {"not finite", 1, 0, {nan, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0}, 5, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<FontCache_t> derived(CreateStaticFontCache("derived", kSize, nullptr));
    derived->SetSourceFont(source.get(), c.scale, c.angle, c.map);
    const CharDef* a = GetCharDef(derived.get(), 'A');
    ASSERT_NE(a, nullptr) << c.what;
    EXPECT_EQ(Bitmap(a, *derived), c.bitmap) << c.what;
    EXPECT_EQ(a->advanceX, c.advanceX) << c.what;
    EXPECT_EQ(a->advanceY, c.advanceY) << c.what;
    EXPECT_EQ(GetCharDef(derived.get(), 'B'), nullptr) << "the source has no B";
  }
}

TEST(BitmapFontCache, GFCharactersArePaintedIntoTheBitmap) {
  const struct {
    const char* what;
    int code;
    std::vector<int> commands;
    std::vector<int> bitmap;  // empty: refused
    int advance;
  } cases[] = {
      {"two blank, three ink", 'A', Join(Boc('A', 0, 4, 3, 5), {2, 3, 69}), {0x38, 0, 0, 0}, 5},
      {"short form, rows and specials",
       'B',
       {239, 2, 'x', 'y', 243, 0, 0, 0, 0, 244, 68, 'B', 3, 3, 2, 5, 1, 2, 70, 0, 4, 75, 1, 69},
       {0x60, 0xF0, 0x40, 0},
       4},
      {"a space is always blank", ' ', Join(Boc(' ', 0, 2, 4, 5), {0, 3, 69}), {0, 0, 0, 0}, 3},
      {"wider than the bitmap", 'C', Join(Boc('C', 0, 8, 3, 5), {0, 9, 69}), {}, 0},
      {"above the top row", 'C', Join(Boc('C', 0, 4, 3, 6), {0, 1, 69}), {}, 0},
      {"below the last row", 'C', Join(Boc('C', 0, 4, 1, 5), {0, 1, 69}), {}, 0},
      {"painting past the box", 'C', Join(Boc('C', 0, 4, 3, 5), {2, 4, 69}), {}, 0},
      {"skipping below the box", 'C', Join(Boc('C', 0, 4, 3, 5), {71, 5, 0, 1, 69}), {}, 0},
      {"three-byte paint past the box", 'C', Join(Boc('C', 0, 4, 3, 5), {0, 66, 0xFF, 0xFF, 0xFF, 69}), {}, 0},
      {"paint before boc", 'C', {2, 3, 69}, {}, 0},
      {"a preamble command", 'C', {247, 69}, {}, 0},
      {"the file ends", 'C', Join(Boc('C', 0, 4, 3, 5), {2, 3}), {}, 0},
  };
  for (const auto& c : cases) {
    GFFile file(c.commands);
    ASSERT_NE(file.fp, nullptr);
    auto font = FileFont(file, c.code);
    const CharDef* def = GetCharDef(font.get(), c.code);
    if (c.bitmap.empty()) {
      EXPECT_EQ(def, nullptr) << c.what;
      continue;
    }
    ASSERT_NE(def, nullptr) << c.what;
    EXPECT_EQ(Bitmap(def, *font), c.bitmap) << c.what;
    EXPECT_EQ(def->advanceX, c.advance) << c.what;
    EXPECT_EQ(def->advanceY, 0) << c.what;
    EXPECT_EQ(GetCharDef(font.get(), c.code + 1), nullptr) << "no position, no character";
  }
}

}  // namespace fontcache_test

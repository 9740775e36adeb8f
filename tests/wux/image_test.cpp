/*
 * Checks image pixels, packing, cursor bits and the lookup of icons, using small images whose
 * expected bytes can be worked out by hand. Images hold separate red, green and blue planes until
 * they are packed into one block laid out for the screen, and unpacking brings the planes back.
 * Icons are looked up first in an index and data file pair that the fixture writes, then as loose
 * files through an overridden file search. The container on top shares loaded icons by reference
 * count.
 */
#include "wux/image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/gdbfrmts/bmp/bmp.h"
#include "base/low/environment.h"
#include "recording.h"
#include "testsupport.h"

namespace image_test {

namespace {

// Red equals the pixel's index, so expected values read as positions: in a 5 wide image, (x, y)
// has red 5 * y + x. Green and blue differ from it, which exposes swapped planes.
WUXImage Gradient(int w, int h) {
  WUXImage image(WUXImageRGB, w, h, nullptr, nullptr, nullptr, 0);
  for (int i = 0; i < w * h; ++i) {
    image.GetRedData()[i] = static_cast<unsigned char>(i);
    image.GetGreenData()[i] = static_cast<unsigned char>(3 * i);
    image.GetBlueData()[i] = static_cast<unsigned char>(255 - i);
  }
  return image;
}

std::vector<unsigned char> Plane(const unsigned char* p, int n) { return std::vector<unsigned char>(p, p + n); }

// Three bytes a pixel with rows padded to a multiple of four. The blue shift stays 0 from the
// initializer, so the bytes of a pixel run blue, green, red.
PMHPreferPixmap Layout24() {
  PMHPreferPixmap l{};
  l.bytesPerPixel = 3;
  l.depth = 24;
  l.rowAlignment = 4;
  l.redShift = 16;
  l.greenShift = 8;
  return l;
}

TEST(WUXImage, PackUnpackSubsetAndCopies) {
  const PMHPreferPixmap layout = Layout24();
  const WUXImage original = Gradient(5, 3);
  WUXImage image(original);
  image.Pack(&layout);
  EXPECT_EQ(image.GetFormat(), WUXImagePacked);
  EXPECT_EQ(image.GetGreenData(), nullptr);
  // Asking for the whole image returns the image itself, not a copy. A caller must compare
  // pointers before deleting the result, as the ASSERT_NE on part does below.
  EXPECT_EQ(image.SubsetPacked(&layout, 0, 0, 5, 3), &image);
  // A copy of a packed image copies its block.
  WUXImage packedCopy(image);
  packedCopy.Unpack(&layout);
  EXPECT_EQ(Plane(packedCopy.GetBlueData(), 15), Plane(original.GetBlueData(), 15));

  // Columns 1 to 3 of rows 1 and 2: red starts at 5 * 1 + 1 = 6 in the first row and at 5 * 2 + 1
  // = 11 in the second.
  WUXImage* part = image.SubsetPacked(&layout, 1, 1, 3, 2);
  ASSERT_NE(part, nullptr);
  ASSERT_NE(part, &image);
  part->Unpack(&layout);
  EXPECT_EQ(Plane(part->GetRedData(), 6), (std::vector<unsigned char>{6, 7, 8, 11, 12, 13}));
  delete part;
  EXPECT_EQ(image.SubsetPacked(&layout, 3, 0, 3, 1), nullptr);  // outside the image

  image.Unpack(&layout);
  EXPECT_EQ(Plane(image.GetRedData(), 15), Plane(original.GetRedData(), 15));
  EXPECT_EQ(Plane(image.GetGreenData(), 15), Plane(original.GetGreenData(), 15));

  int perRow = 0;
  // Three pixels take 9 bytes, padded to 12. The block begins with image row 1, so its first pixel
  // is (1, 1), whose red value 6 sits in the third byte. The caller frees the block.
  unsigned char* block = image.PackPreferPixmap(&layout, 1, 0, 3, 2, &perRow);
  EXPECT_EQ(perRow, 12);
  EXPECT_EQ(block[2], 6);  // bottom-up: image row 0 is the second row
  std::free(block);
  EXPECT_EQ(image.PackPreferPixmap(&layout, 4, 0, 2, 1, nullptr), nullptr);

  // Copy with w = -1 from x = 2 takes the three columns left.
  WUXImage target(4, 2, XOMColor(9, 9, 9));
  target.Copy(&original, 2, 1, -1, -1);
  // Red from (2, 1) is 7, 8, 9 and in the next row 12, 13, 14. The fourth column lies beyond the
  // copied part and keeps its old 9.
  EXPECT_EQ(Plane(target.GetRedData(), 8), (std::vector<unsigned char>{7, 8, 9, 9, 12, 13, 14, 9}));
  target.Copy(&original, -1, 0, 2, 2);  // nothing before the source
  target.Copy(&original, 5, 0, 2, 2);
  EXPECT_EQ(target.GetRedData()[0], 7);
}

TEST(WUXImage, ShadeAndReplaceColours) {
  WUXImage image(3, 2, XOMColor(0, 255, 255));
  const XOMColor grey(128, 128, 128), white(255, 255, 255);
  image.ShadeInsensitive(&grey);
  // Shading colours every other pixel like a chessboard. In three columns the second row starts
  // with an untouched pixel, at index 3.
  EXPECT_EQ(Plane(image.GetRedData(), 6), (std::vector<unsigned char>{128, 0, 128, 0, 128, 0}));
  // With a null first colour, the pixels of (0, 255, 255) are replaced. The grey ones from the
  // shading stay.
  image.ReplaceColor(nullptr, &white);
  EXPECT_EQ(Plane(image.GetRedData(), 6), (std::vector<unsigned char>{128, 255, 128, 255, 128, 255}));

  // A picture that cannot be read still gives a usable image, 64 by 64, with red 0 throughout.
  WUXImage missing("/no/such/picture.pix", -1, -1, -1, -1, -1);
  EXPECT_EQ(missing.GetXSize(), 64);
  EXPECT_EQ(missing.GetYSize(), 64);
  EXPECT_EQ(Plane(missing.GetRedData(), 64 * 64), std::vector<unsigned char>(64 * 64, 0));
}

TEST(WUXImageCursor, BitsOfCursorAndMask) {
  WUXImage image(20, 2, XOMColor(0, 255, 255));
  image.GetRedData()[0] = 200;   // (0, 0) shows
  image.GetGreenData()[21] = 0;  // (1, 1) black, not the mask colour
  image.GetBlueData()[21] = 0;
  WUXImageCursor cursor(&image, 3, 1, XOMColor(0, 255, 255));
  // Each line is rounded up to whole bytes: 20 pixels need 3, and two lines make 6. Byte 3 is
  // therefore the start of the second line.
  EXPECT_EQ(cursor.GetNumBitmapBytesPerLine(), 3);
  EXPECT_EQ(cursor.GetBitmapSize(), 6);
  EXPECT_EQ(cursor.GetCursorBits()[0], 0x01);
  EXPECT_EQ(cursor.GetCursorBits()[3], 0x00);
  // A mask bit is set where the pixel differs from the mask colour, and the lowest bit is the
  // leftmost pixel. Pixel (1, 1) gives 0x02 in byte 3; being black, it has no bit in the cursor
  // plane.
  EXPECT_EQ(cursor.GetMaskBits()[0], 0x01);
  EXPECT_EQ(cursor.GetMaskBits()[3], 0x02);
  // Pixel 2 has the mask colour: it comes out white in the mask image and black in the cursor
  // image.
  EXPECT_EQ(cursor.GetMaskImage()->GetRedData()[2], 255);
  EXPECT_EQ(cursor.GetCursorImage()->GetGreenData()[2], 0);
}

TEST(WUXGetStandardRGBSamples, FirstWhiteAndColourFortyTwoBlack) {
  EXPECT_EQ(WUXGetStandardRGBSamples(nullptr), nullptr);
  int count = 0;
  const unsigned char* samples = WUXGetStandardRGBSamples(&count);
  EXPECT_EQ(count, 147);
  // The 147 bytes are three planes of 49: red at i, green at 49 + i, blue at 98 + i.
  EXPECT_EQ(samples[0] + samples[49] + samples[98], 3 * 255);
  EXPECT_EQ(samples[42] + samples[49 + 42] + samples[98 + 42], 0);
  EXPECT_EQ(samples[15], 0xFF);  // FF0000
  EXPECT_EQ(samples[49 + 15], 0);
}

// An icon library written by the test, and the runtime's file search
// pointed at its folder.
class IconLibrary : public ::testing::Test {
 protected:
  static inline std::string folder;
  // Names passed to the file search, in order. The last one shows whether a lookup went on to
  // loose files.
  static inline std::vector<std::string> asked;
  static char* Find(const char*, const char* name) {
    asked.push_back(name);
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      std::fclose(f);
      // The path is duplicated because the local string is gone once the function returns.
      return strdup(path.c_str());
    }
    return nullptr;
  }
  void SetUp() override {
    folder = dir_.path();
    asked.clear();
    // Library files are closed before and after each test, so none reads those opened from another
    // test's folder.
    WUXCloseIconLibraryFiles();
    former_ = IMPOverrideFindFileFunc(Find);
  }
  void TearDown() override {
    WUXCloseIconLibraryFiles();
    IMPOverrideFindFileFunc(former_);
  }
  // Entries of name, width, height and offset in the data file.
  struct Entry {
    std::string name;
    std::string width, height, offset;
  };
  // Writes a 20 byte header, the word and the count, then records of 80 + 5 + 5 + 10 = 100 bytes,
  // so record n starts at 20 + 100 * n. Names are filled with zero bytes, numbers with spaces.
  // Numbers are passed as text so that tests can write impossible ones.
  void Write(const std::string& count, const std::vector<Entry>& entries, const std::string& data) {
    std::string index = "ICONLIBRARY " + count;
    index.resize(20, ' ');
    for (const Entry& e : entries) {
      std::string rec = e.name;
      rec.resize(80, '\0');
      auto field = [&](const std::string& v, size_t width) {
        std::string f = v;
        f.resize(width, ' ');
        rec += f;
      };
      field(e.width, 5);
      field(e.height, 5);
      field(e.offset, 10);
      index += rec;
    }
    WriteFile(dir_.file("icons.icl"), index);
    WriteFile(dir_.file("icons.dat"), data);
  }

  TempDir dir_;
  IMPFindFileFunc former_ = nullptr;
};

TEST_F(IconLibrary, FindsIconsWithoutRegardToCase) {
  // A 2 x 1 icon at offset 3: red (1, 2), green (3, 4), blue (5, 6).
  Write("2", {{"arrow.gif", "1", "1", "0"}, {"Folder.GIF", "2", "1", "3"}}, std::string("xyz") + "\1\2\3\4\5\6");
  WUXImage* icon = WUXPrepareIcon("folder.gif", nullptr);
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->GetXSize(), 2);
  EXPECT_EQ(Plane(icon->GetRedData(), 2), (std::vector<unsigned char>{1, 2}));
  EXPECT_EQ(Plane(icon->GetBlueData(), 2), (std::vector<unsigned char>{5, 6}));
  delete icon;
  EXPECT_EQ(WUXPrepareIcon("absent.gif", nullptr), nullptr);
  EXPECT_EQ(asked.back(), "absent.gif");  // looked for as a loose file
}

TEST_F(IconLibrary, EmptyLibrarySendsLookupsToLooseFiles) {
  // The record is there, but the count of 0 rules: the library is not used for arrow.gif, and no
  // loose file of that name exists either.
  Write("0", {{"arrow.gif", "1", "1", "0"}}, "abc");
  EXPECT_EQ(WUXPrepareIcon("arrow.gif", nullptr), nullptr);
  EXPECT_EQ(asked.back(), "arrow.gif");
}

TEST_F(IconLibrary, BadEntriesGiveNoImageAndReadNothingPastTheFiles) {
  // The count claims far more records than the four written. One icon starts past the 3 data
  // bytes, one has a pixel count too large for 32 bits, and one has a negative offset. The valid
  // entry after them must still load, using exactly the 3 bytes.
  Write("99999999",
        {{"late.gif", "2", "2", "100"},
         {"huge.gif", "99999", "99999", "0"},
         {"neg.gif", "2", "1", "-5"},
         {"ok.gif", "1", "1", "0"}},
        "abc");
  for (const char* name : {"late.gif", "huge.gif", "neg.gif"})
    EXPECT_EQ(WUXPrepareIcon(name, nullptr), nullptr) << name;
  WUXImage* ok = WUXPrepareIcon("OK.gif", nullptr);
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->GetRedData()[0], 'a');
  EXPECT_EQ(ok->GetBlueData()[0], 'c');
  delete ok;
}

TEST_F(IconLibrary, ContainerCountsReferences) {
  Write("2", {{"a.gif", "1", "1", "0"}, {"b.gif", "1", "2", "3"}},
        "\x10\x20\x30"
        "\1\2\3\4\5\6");
  RecElement owner(nullptr, "Owner");
  ImageContainer cache(&owner);
  ImageInfo* single = cache.Acquire("A.gif");
  ASSERT_NE(single->GetImage(), nullptr);
  EXPECT_EQ(cache.Acquire("a.gif"), single);
  // Release returns the references left. Two acquires and two releases leave 1 for this single
  // name, so it stays cached, whereas the joined pair below falls to 0 and leaves the cache.
  EXPECT_EQ(cache.Release("a.gif"), 2);
  EXPECT_EQ(cache.Release("a.gif"), 1);
  EXPECT_EQ(cache.GetCount(), 1);

  // Two words join side by side, white below the shorter icon.
  ImageInfo* pair = cache.Acquire("a.gif b.gif");
  ASSERT_NE(pair->GetImage(), nullptr);
  EXPECT_EQ(pair->GetImage()->GetXSize(), 2);
  // The joined image is 2 by 2. The first row has 0x10 from a.gif and 1 from b.gif; the second has
  // the white filler 255 and then 2.
  EXPECT_EQ(Plane(pair->GetImage()->GetRedData(), 4), (std::vector<unsigned char>{0x10, 1, 255, 2}));
  EXPECT_EQ(cache.Release("A.GIF B.GIF"), 0);
  EXPECT_EQ(cache.GetCount(), 1);
  EXPECT_EQ(cache.Release("nothing"), -1);
}

// A loose bitmap file is read through the data access layer once its
// driver is registered, its colour table applied.
TEST_F(IconLibrary, LooseBitmapFilesAreReadThroughTheirDriver) {
  // The driver has to be registered before the lookups below, which read the files through it.
  BMPDBRegister();
  auto file = [](int bits, const std::string& table, const std::string& row) {
    std::string s = "BM";
    // Appends the low n bytes of v, lowest first, the byte order of the bitmap headers.
    auto put = [&s](uint32_t v, int n) {
      for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    // The pixels follow 14 bytes of file header, 40 of info header and the colour table of four
    // bytes an entry.
    const uint32_t offset = static_cast<uint32_t>(54 + table.size());
    put(offset + static_cast<uint32_t>(row.size()), 4), put(0, 4), put(offset, 4);
    put(40, 4), put(2, 4), put(1, 4), put(1, 2), put(static_cast<uint32_t>(bits), 2), put(0, 4), put(0, 4);
    put(0, 4), put(0, 4), put(static_cast<uint32_t>(table.size() / 4), 4), put(0, 4);
    return s + table + row;
  };
  // Two pixels: (10, 20, 30) and (40, 50, 60), stored blue first.
  WriteFile(dir_.file("rgb.bmp"), file(24, "", std::string("\x1E\x14\x0A\x3C\x32\x28\0\0", 8)));
  // The row holds indices 1 and 0, so the second colour comes first and red reads 40, 10. The
  // explicit lengths keep the zero bytes, at which a plain literal would end.
  WriteFile(dir_.file("pal.bmp"), file(8, std::string("\x1E\x14\x0A\0\x3C\x32\x28\0", 8), std::string("\1\0\0\0", 4)));
  const struct {
    const char* name;
    std::vector<unsigned char> red, blue;
  } cases[] = {{"rgb.bmp", {10, 40}, {30, 60}}, {"pal.bmp", {40, 10}, {60, 30}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WUXImage* image = WUXPrepareIcon(c.name, nullptr);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->GetXSize(), 2);
    ASSERT_EQ(image->GetYSize(), 1);
    EXPECT_EQ(Plane(image->GetRedData(), 2), c.red);
    EXPECT_EQ(Plane(image->GetBlueData(), 2), c.blue);
    delete image;
  }
}

}  // namespace

}  // namespace image_test

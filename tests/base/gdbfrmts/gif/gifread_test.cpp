// The GIF reader: streams built byte by byte for each rule of the format,
// and files of other programs decoded to what Pillow reads from them.
#include "base/gdbfrmts/gif/gif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace gifread_test {

namespace {

// Low byte first, as GIF stores sizes: 640 is 0x0280 and gives 80 02. Bits above 16 are dropped,
// so 65535 is the largest value that survives.
std::string Word(int v) { return std::string{static_cast<char>(v & 255), static_cast<char>((v >> 8) & 255)}; }

// A logical screen with `entries` table entries (0: no global table);
// entry i is (i, 2i, 3i).
std::string Screen(const char* signature, int width, int height, int entries) {
  std::string s = signature + Word(width) + Word(height);
  // The header gives the table size as 2 << bits: four entries make bits 1 and flag byte 0x81, 256
  // make bits 7 and 0x87. A count that is not a power of two would declare more entries than are
  // written below.
  int bits = 0;
  while (entries && (2 << bits) < entries) ++bits;
  s += static_cast<char>(entries ? 0x80 | bits : 0);
  s += std::string(2, '\0');
  for (int i = 0; i < entries; ++i) s += std::string{char(i), char(2 * i), char(3 * i)};
  return s;
}

// LZW codes of literal pixels only, widths following the decoder's table
// growth; a clear code every `clearEvery` pixels (0: only at the start).
std::string Lzw(const std::vector<uint8_t>& pixels, int m, int clearEvery) {
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  const int clear = 1 << m;
  int width = m + 1, nextFree = clear + 2;
  bool first = true;
  // Packs codes from the low bit up. At 9 bits, 256 then 5 make 0x100 | 5 << 9 = 0xB00: the bytes
  // 00 0B go out and two bits wait for the next code.
  auto put = [&](int code) {
    acc |= static_cast<uint32_t>(code) << bits;
    bits += width;
    while (bits >= 8) {
      out += static_cast<char>(acc & 255);
      acc >>= 8;
      bits -= 8;
    }
  };
  // The clear code goes out at the width in force before it, and the reset comes after. Resetting
  // first could write it narrower than the decoder reads it.
  auto clearTable = [&] {
    put(clear);
    width = m + 1;
    nextFree = clear + 2;
    first = true;
  };
  clearTable();
  for (size_t i = 0; i < pixels.size(); ++i) {
    // The default of 254 keeps codes at 9 bits: nextFree is 258 after a clear, and 254 pixels add
    // 253 entries, up to 511. One more pixel would reach 512 and widen the codes.
    if (clearEvery && i && i % clearEvery == 0) clearTable();
    put(pixels[i]);
    // A decoder adds an entry for each code after the first since a clear, so even literals widen
    // the codes. Growth stops at 4096 entries and 12 bits.
    if (!first && nextFree < 4096 && ++nextFree >= (1 << width) && width < 12) ++width;
    first = false;
  }
  put(clear + 1);
  if (bits) out += static_cast<char>(acc & 255);
  std::string blocks(1, static_cast<char>(m));
  for (size_t at = 0; at < out.size(); at += 255) {
    const size_t n = std::min<size_t>(255, out.size() - at);
    blocks += static_cast<char>(n) + out.substr(at, n);
  }
  // A sub-block of length zero ends the image data.
  return blocks + '\0';
}

// With a local table of 256 entries (i, 9, 9) when asked.
std::string Image(int width, int height, const std::vector<uint8_t>& pixels, bool interlaced = false,
                  int clearEvery = 254, bool localTable = false) {
  std::string local;
  for (int i = 0; localTable && i < 256; ++i) local += std::string{char(i), 9, 9};
  // Pixels are stored in the order given, even with the interlace flag set, so the caller arranges
  // the rows. The code size stays 8, which lets indexes pass the end of a small screen table.
  return "," + Word(0) + Word(0) + Word(width) + Word(height) +
         static_cast<char>((interlaced ? 0x40 : 0) | (localTable ? 0x87 : 0)) + local + Lzw(pixels, 8, clearEvery);
}

std::string Comment(const std::string& text) {
  const std::string head("\x21\xFE", 2);
  // An empty text needs its own form: the general one would write a second zero byte where the
  // next block should start. Longer text has to fit one sub-block of 255 bytes.
  return text.empty() ? head + '\0' : head + static_cast<char>(text.size()) + text + '\0';
}

// Values wrap at 256: with step 7, pixel 37 is 259 - 256 = 3.
std::vector<uint8_t> Ramp(int n, int step = 1) {
  std::vector<uint8_t> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<uint8_t>(i * step);
  return v;
}

// What a load left behind. Checks read the copies in pixels and comment, because Load frees the
// buffers that pic.pixels and pic.comment point to.
struct Loaded {
  bool ok = false;
  std::string error, trace, comment;
  GIFPicInfo_t pic{};
  std::vector<uint8_t> pixels;
};

Loaded Load(const std::string& path, bool seedTable = false) {
  Loaded r;
  // The value 77 shows which red entries the reader leaves alone.
  if (seedTable) std::memset(r.pic.red, 77, sizeof r.pic.red);
  TraceCapture trace(1);
  r.ok = IMPTrapHere([&] { LoadGIF(path.c_str(), &r.pic); }) && r.pic.pixels;
  r.trace = trace.text();
  if (!r.ok) r.error = IMPErrString();
  // The product is taken in 64 bits, since 65535 x 65535 does not fit an int.
  if (r.pic.pixels) r.pixels.assign(r.pic.pixels, r.pic.pixels + int64_t{r.pic.width} * r.pic.height);
  if (r.pic.comment) r.comment = r.pic.comment;
  std::free(r.pic.pixels);
  std::free(r.pic.comment);
  return r;
}

// Pillow's reading of the first frame: the size, then the indexes, then
// the red, green and blue of each index used, as hex lines. Pillow reads a
// file with a grey table as grey levels, which are then its own colours.
const char kPillowDump[] =
    "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.seek(0)\n"
    "px = bytes(im.getdata())\n"
    "pal = [v for g in range(256) for v in (g, g, g)] if im.mode == 'L' else im.getpalette() or []\npal += [0] * (768 "
    "- len(pal))\n"
    "print(im.size[0], im.size[1])\nprint(px.hex())\n"
    "print(bytes(v for i in px for v in pal[3 * i:3 * i + 3]).hex())\n";

// Two lower-case digits per byte, as Python's bytes.hex() prints them, so the dumps can be
// compared as text.
std::string Hex(const uint8_t* bytes, size_t n) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[bytes[i] >> 4];
    s += digits[bytes[i] & 15];
  }
  return s;
}

// The same three lines from our reader.
std::string OurDump(const std::string& path) {
  GIFPicInfo_t pic{};
  // Pillow's dump starts with the width, so this text cannot match it and a failed load shows up
  // in the comparison.
  if (!IMPTrapHere([&] { LoadGIF(path.c_str(), &pic); }) || !pic.pixels)
    return "failed: " + std::string(IMPErrString());
  const size_t n = static_cast<size_t>(pic.width) * pic.height;
  std::string colours;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c[3] = {pic.red[pic.pixels[i]], pic.green[pic.pixels[i]], pic.blue[pic.pixels[i]]};
    colours += Hex(c, 3);
  }
  const std::string dump =
      std::to_string(pic.width) + " " + std::to_string(pic.height) + "\n" + Hex(pic.pixels, n) + "\n" + colours + "\n";
  std::free(pic.pixels);
  std::free(pic.comment);
  return dump;
}

}  // namespace

// Each case either names part of the expected error or gives a check to run on the result; the two
// are not combined.
TEST(LoadGIF, TheFormatsRulesOneByOne) {
  TempDir dir;
  const std::vector<uint8_t> ramp = Ramp(12);
  std::vector<uint8_t> lines(10 * 3);
  // Each row of three pixels holds its own position in the stream, so the interlace check can tell
  // where a stored row ended up.
  for (int i = 0; i < 30; ++i) lines[static_cast<size_t>(i)] = static_cast<uint8_t>(i / 3);
  // Without further clears the table is full after 3839 pixels (258 + 3838 = 4096), so these 6400
  // pixels go on well past that point at 12 bits.
  const std::vector<uint8_t> big = Ramp(64 * 100, 7);
  const std::string plain = Screen("GIF89a", 4, 3, 256) + Image(4, 3, ramp) + ";";
  const std::string large = Screen("GIF89a", 640, 400, 256) + Image(640, 400, Ramp(640 * 400, 7)) + ";";
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // null: the read succeeds
    std::function<void(const Loaded&)> check;
  };
  // The offset 0x13 expected for the unknown block is 19: 13 bytes of header and two table entries
  // of three bytes.
  const Case cases[] = {
      {"lower-case signature", "gif89a" + plain.substr(6), "gifError: not a GIF file.", nullptr},
      {"first of two images",
       Screen("GIF87a", 4, 3, 256) + Image(4, 3, ramp) + Image(2, 2, {9, 9, 9, 9}) + "\x01garbage", nullptr,
       [&](const Loaded& r) {
         // Neither the second image, 2 x 2, nor the garbage after it changes the result or fails
         // the read.
         EXPECT_EQ(r.pic.width, 4);
         EXPECT_EQ(r.pixels, ramp);
         EXPECT_STREQ(r.pic.shortDescription, "4x3 GIF87.");
       }},
      {"four-entry table", Screen("GIF89a", 4, 3, 4) + Image(4, 3, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}) + ";", nullptr,
       [](const Loaded& r) {
         EXPECT_EQ(r.pic.red[3], 3);
         EXPECT_EQ(r.pic.green[3], 6);
         EXPECT_EQ(r.pic.red[4], 77) << "entries past the table stay as given";
         EXPECT_EQ(r.pixels[3], 3);
       }},
      {"no table at all", Screen("GIF89a", 4, 3, 0) + Image(4, 3, ramp) + ";", nullptr,
       [](const Loaded& r) {
         // With no table in the file the reader supplies colours, so the seeded 77 is gone; entry
         // 17 has the same blue as entry 1.
         EXPECT_EQ(r.pic.blue[1], 128);
         EXPECT_EQ(r.pic.red[17], 0);
         EXPECT_EQ(r.pic.blue[17], 128);
         EXPECT_EQ(r.pic.red[255], 255);
         EXPECT_EQ(r.pic.red[7], 200);
       }},
      {"local table wider than the screen's", Screen("GIF89a", 4, 3, 2) + Image(4, 3, ramp, false, 254, true) + ";",
       nullptr,
       [&](const Loaded& r) {
         EXPECT_EQ(r.pixels, ramp) << "indexes up to the image's code size";
         EXPECT_EQ(r.pic.red[11], 11);
         // The local table gives green 9; the screen's ramp would make it 22.
         EXPECT_EQ(r.pic.green[11], 9);
       }},
      {"two comments", Screen("GIF89a", 4, 3, 256) + Comment("a") + Comment("") + Comment("b") + Image(4, 3, ramp),
       nullptr, [](const Loaded& r) { EXPECT_EQ(r.comment, "a\nb"); }},
      {"interlaced 10 lines", Screen("GIF89a", 3, 10, 256) + Image(3, 10, lines, true) + ";", nullptr,
       [](const Loaded& r) {
         // The screen row of each stored row: 0 and 8, then 4, then 2 and 6, then the odd rows.
         // Stored row 3 belongs on screen row 2, so pixel 2 * 3 + 1 = 7 must be 3.
         const int order[10] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
         for (int k = 0; k < 10; ++k) EXPECT_EQ(r.pixels[static_cast<size_t>(order[k] * 3 + 1)], k) << "row " << k;
         EXPECT_NE(std::string(r.pic.longDescription).find(", 8 bits per pixel, interlaced."), std::string::npos);
       }},
      {"truncated", plain.substr(0, plain.size() - 6), nullptr,
       [](const Loaded& r) {
         EXPECT_NE(r.trace.find("This GIF file seems to be truncated.  Winging it."), std::string::npos);
         EXPECT_EQ(r.pixels[0], 0);
         // Six bytes less takes the trailer, the terminator and 4 of 16 data bytes. The 96 bits
         // left hold the clear code and pixels 0 to 8.
         EXPECT_EQ(r.pixels[11], 0) << "pixels past the data are zero";
       }},
      {"cut after its first data", large.substr(0, 13 + 768 + 10 + 300), nullptr,
       [](const Loaded& r) {
         EXPECT_EQ(r.pixels[1], 7);
         // The 300 bytes kept hold one full sub-block and 42 bytes of the next; read whole, this
         // last pixel would be 249.
         EXPECT_EQ(r.pixels[640 * 400 - 1], 0);
       }},
      {"unknown block", Screen("GIF89a", 4, 3, 2) + "\x07" + Image(4, 3, ramp),
       "gifError: Unknown block type (0x07) at offset 0x13.", nullptr},
      {"no image", Screen("GIF89a", 4, 3, 2) + Comment("x") + ";", "gifError: no image data found in GIF file.",
       nullptr},
      {"full table without a clear code", Screen("GIF89a", 64, 100, 256) + Image(64, 100, big, false, 0) + ";", nullptr,
       [&](const Loaded& r) { EXPECT_EQ(r.pixels, big); }},
      {"code size above 11", Screen("GIF89a", 2, 2, 2) + "," + Word(0) + Word(0) + Word(2) + Word(2) + '\0' + "\x0c",
       "gifError: LZW minimum code size out of range.", nullptr},
      {"huge screen, tiny image", Screen("GIF89a", 65535, 65535, 2) + Image(4, 3, ramp) + ";", nullptr,
       [&](const Loaded& r) {
         // The result has the image's size, 4 x 3, not the screen's.
         EXPECT_EQ(r.pixels, ramp);
         EXPECT_EQ(r.pic.screenWidth, 65535);
       }},
      {"huge image, tiny data", Screen("GIF89a", 65535, 65535, 2) + Image(65535, 65535, ramp) + ";",
       "gifError: image is larger than its data can hold.", nullptr},
      {"sub-block length past the end",
       Screen("GIF89a", 4, 3, 2) + "," + Word(0) + Word(0) + Word(4) + Word(3) + '\0' + "\x08\xff\x00\x01", nullptr,
       [](const Loaded& r) { EXPECT_EQ(r.pixels.size(), 12u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file("case.gif");
    WriteFile(path, c.bytes);
    const Loaded r = Load(path, true);
    if (c.error) {
      EXPECT_FALSE(r.ok);
      EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
      EXPECT_TRUE(r.pixels.empty());
      continue;
    }
    // Stops the whole test on a failed read, since the checks index into pixels.
    ASSERT_TRUE(r.ok) << r.error;
    c.check(r);
  }
}

TEST(LoadGIF, FilesOfOtherProgramsReadAsPillowReadsThem) {
  TempDir dir;
  const std::string py = "/usr/bin/python3 ";
  const std::string dump = dir.file("dump.py");
  WriteFile(dump, kPillowDump);
  // Setting d to None closes the dataset, which makes GDAL finish the file before gdal_translate
  // reads it.
  CommandOutput(
      py + "-c \"from osgeo import gdal\nd = gdal.GetDriverByName('GTiff').Create('" + dir.file("src.tif") +
      "', 37, 23)\nd.GetRasterBand(1).WriteRaster(0, 0, 37, 23, bytes((x * 7 + y * 11) % 256 for y in range(23) "
      "for x in range(37)))\nd = None\"");
  // Indexes stay below 200 and the palette has 600 numbers, three for each.
  CommandOutput(py +
                "-c \"from PIL import Image\nim = Image.new('P', (50, 30))\nim.putdata([(x * x + y) % 200 for y in "
                "range(30) for x in range(50)])\nim.putpalette([(i * 5) % 256 for i in range(600)])\nim.save('" +
                dir.file("pil.gif") + "')\nim.save('" + dir.file("pili.gif") + "', interlace=True)\"");
  WriteFile(dir.file("build.txt"),
            "screen width 4\nscreen height 2\nscreen colors 4\nscreen background 0\npixel aspect byte 0\n\n"
            "comment\nfirst note\nend\n\nimage # 1\nimage left 0\nimage top 0\nimage map\n\trgb 001 002 003 is 0\n"
            "\trgb 011 012 013 is 1\n\trgb 021 022 023 is 2\n\trgb 031 032 033 is 3\nend\nimage bits 4 by 2\n"
            "0123\n3210\n\ncomment\nsecond note\nend\n");
  // Opens a single quote that each use closes after the file name.
  const std::string s = "'" + dir.path() + "/";
  CommandOutput("gdal_translate -q -of GIF " + s + "src.tif' " + s + "gdal.gif'");
  CommandOutput("gdal_translate -q -of GIF -co INTERLACING=ON " + s + "src.tif' " + s + "gdali.gif'");
  // Writes two frames; both readers take the first.
  CommandOutput("convert -size 20x10 gradient:red-blue -size 20x10 xc:green " + s + "magick.gif'");
  CommandOutput("gifbuild " + s + "build.txt' > " + s + "build.gif'");
  for (const char* name : {"gdal.gif", "gdali.gif", "pil.gif", "pili.gif", "magick.gif", "build.gif"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.file(name);
    const std::string ours = OurDump(path), pillow = CommandOutput(py + "'" + dump + "' '" + path + "'");
    // Compared as a bool so that a failure prints 200 characters of each dump, not the whole.
    EXPECT_TRUE(ours == pillow) << ours.substr(0, 200) << "\n" << pillow.substr(0, 200);
  }
  GIFPicInfo_t pic{};
  ASSERT_EQ(LoadGIF(dir.file("build.gif").c_str(), &pic), 1);
  // The second note comes after the image, where reading has already ended.
  EXPECT_STREQ(pic.comment, "first note");
  std::free(pic.pixels);
  std::free(pic.comment);
}

TEST(LoadGIF, WhatWriteGIFWritesOthersReadTheSame) {
  TempDir dir;
  const int w = 300, h = 70;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h), red(256), green(256), blue(256);
  // Adding the row number shifts the pattern from row to row: pixel 300, the first of row 1, is
  // (3900 + 1) % 251 = 136.
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 13 + i / w) % 251);
  for (int i = 0; i < 256; ++i) {
    red[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    green[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    blue[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 3);
  }
  const std::string path = dir.file("ours.gif");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  ASSERT_EQ(WriteGIF(f, pixels.data(), 0, w, h, red.data(), green.data(), blue.data(), 256, 0, "made here"), 0);
  // Closing flushes the stream, so the programs below see the complete file.
  std::fclose(f);
  WriteFile(dir.file("dump.py"), kPillowDump);
  EXPECT_EQ(OurDump(path), CommandOutput("/usr/bin/python3 '" + dir.file("dump.py") + "' '" + path + "'"));
  const std::string text = CommandOutput("giftext '" + path + "'");
  EXPECT_NE(text.find("Width = 300, Height = 70"), std::string::npos) << text;
  EXPECT_NE(text.find("GIF file terminated normally."), std::string::npos) << text;
  // The same indexes as a grey PGM give GDAL's checksum of the GIF.
  WriteFile(dir.file("same.pgm"), "P5\n300 70\n255\n" + std::string(pixels.begin(), pixels.end()));
  auto checksum = [&](const std::string& file) {
    const std::string out = CommandOutput("gdalinfo -checksum '" + file + "'");
    const size_t at = out.find("Checksum=");
    // Without a checksum the whole output is returned, so the failure message shows what gdalinfo
    // said.
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  };
  EXPECT_EQ(checksum(path), checksum(dir.file("same.pgm")));
}

}  // namespace gifread_test

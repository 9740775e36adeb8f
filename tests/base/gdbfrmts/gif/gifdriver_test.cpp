// The GIF driver through the data access layer: what opens and how, the
// colour table, TAB files, update without loss, created files read by
// other programs, and damaged headers.
#include "base/gdbfrmts/gif/gif.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "base/proj/projinfo.h"
#include "testsupport.h"

namespace gifdriver_test {

namespace {

const int kW = 6, kH = 4;

// Indexes go up by 5 from 1, so the 24 default pixels are 1 to 116 and all differ; a pixel read
// from the wrong place shows. Larger images wrap at 256.
std::vector<uint8_t> Pixels(int w = kW, int h = kH) {
  std::vector<uint8_t> v(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 5 + 1);
  return v;
}

// A GIF87a of the pixels with table entry i = (i, 255 - i, 3i), and an
// optional comment.
std::string Written(const std::vector<uint8_t>& pixels, int w, int h, const char* comment = nullptr) {
  // The write handler is a lambda without captures, so it can't reach a local string; a static one
  // needs no capture. It is cleared first because it keeps the bytes of the previous call.
  static std::string out;
  out.clear();
  InstallGIFWriteHandler([](FILE*, const unsigned char* b, int n) {
    out.append(reinterpret_cast<const char*>(b), static_cast<size_t>(n));
    // Returning the count taken tells the writer that the whole block was written.
    return n;
  });
  uint8_t r[256], g[256], b[256];
  for (int i = 0; i < 256; ++i) {
    r[i] = static_cast<uint8_t>(i);
    g[i] = static_cast<uint8_t>(255 - i);
    // Blue wraps at 256: entry 100 has 300 - 256 = 44.
    b[i] = static_cast<uint8_t>(3 * i);
  }
  WriteGIF(nullptr, pixels.data(), 0, w, h, r, g, b, 256, 0, comment);
  // The handler is removed again, or later writes by the driver would end up in the string instead
  // of their file.
  InstallGIFWriteHandler(nullptr);
  return out;
}

// The same stream with a global table of 2^(bits) entries, or none.
std::string WithTable(std::string gif, int bits) {
  // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, so the global table
  // begins at byte 13; 256 entries of three bytes make 768.
  gif.erase(13, 768);
  if (bits == 0) {
    gif[10] = 0;
    return gif;
  }
  // The top bit of byte 10 says that a table follows and the low three bits hold its size as bits
  // - 1: for bits = 1 the byte is 0x80 and the table has 2 entries. The image data stays as it
  // was, so pixels may point past the table.
  gif[10] = static_cast<char>(0x80 | (bits - 1));
  std::string table;
  for (int i = 0; i < (1 << bits); ++i) table += std::string{char(i), char(255 - i), char(3 * i)};
  return gif.insert(13, table);
}

std::vector<uint8_t> ReadPixels(FILE* fp, int w, int h) {
  // The buffer starts as 0xEE, a value the default pixels don't contain, so pixels the read leaves
  // untouched show up in the comparison.
  std::vector<uint8_t> v(static_cast<size_t>(w) * h, 0xEE);
  const int one = 1;
  GDBByteChanIO(fp, 0, 0, 0, w, h, v.data(), w, h, 1, &one);
  return v;
}

// The table comes as three planes of 256 bytes: red of entry i is at i, green at 256 + i and blue
// at 512 + i. The expectations below index it that way.
std::vector<uint8_t> Pct(FILE* fp) {
  std::vector<uint8_t> t(768, 0xEE);
  GDBPctIO(fp, 0, 1, t.data());
  return t;
}

std::string Error() { return IMPErrString() ? IMPErrString() : ""; }

class GifDriver : public ::testing::Test {
 protected:
  void SetUp() override { GIFRegister(); }
  TempDir dir_;
};

}  // namespace

TEST_F(GifDriver, WhatOpensAndItsColourTable) {
  const std::string gif = Written(Pixels(), kW, kH);
  // The lowercase signature is let through by the open, which reads the header and colour table,
  // but the decoder refuses it once pixels are asked for.
  WriteFile(dir_.file("lower.gif"), "gif89a" + gif.substr(6));
  WriteFile(dir_.file("none.gif"), WithTable(gif, 0));
  WriteFile(dir_.file("two.gif"), WithTable(gif, 1));
  WriteFile(dir_.file("PHOTO.gif"), gif);
  WriteFile(dir_.file("photo.old.gif"), WithTable(gif, 1));
  const std::string tab = "!table\n!version 300\nDefinition Table\n  File \"%s\"\n  Type \"RASTER\"\n";
  auto tabFor = [&](const char* name, bool raster) {
    std::string t = tab;
    t.replace(t.find("%s"), 2, name);
    // Without its Type line the TAB no longer describes a raster, and the driver must leave it
    // alone although it names an existing GIF.
    if (!raster) t.erase(t.find("  Type"));
    return t;
  };
  // The TAB says PHOTO.GIF while the file on disk is PHOTO.gif, so the driver has to find it
  // despite the different case of the extension. In the next one the extension is what follows the
  // last dot.
  WriteFile(dir_.file("upper.tab"), tabFor("PHOTO.GIF", true));
  WriteFile(dir_.file("dots.TAB"), tabFor("photo.old.gif", true));
  WriteFile(dir_.file("vector.tab"), tabFor("PHOTO.gif", false));
  WriteFile(dir_.file("text.gif"), "not a picture at all");

  struct Case {
    const char* name;
    bool opens;
    const char* imageError;  // null: the pixels read
    int tableEntries;        // 0: the 16 default colours
  };
  const Case cases[] = {
      {"lower.gif", true, "gifError: not a GIF file.", 256},
      {"none.gif", true, nullptr, 0},
      {"two.gif", true, nullptr, 2},
      {"upper.tab", true, nullptr, 256},
      {"dots.TAB", true, nullptr, 2},
      {"vector.tab", false, nullptr, 0},
      {"text.gif", false, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(GIFTestOpen(probe), c.opens ? 1 : 0);
    GDBTestInfoDestroy(probe);
    if (!c.opens) continue;
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << Error();
    EXPECT_EQ(fp2type(fp), GIF_FORMAT);
    // A file opened through a TAB keeps the name of the TAB, not that of the GIF it leads to.
    EXPECT_STREQ(fp2filename(fp), path.c_str());
    int w = 0, h = 0, n = 0;
    GDBSizeInfo(fp, &w, &h, &n);
    // Packs width, height and channel count into one number: 6 * 100 + 4 * 10 + 1 = 641.
    EXPECT_EQ(w * 100 + h * 10 + n, kW * 100 + kH * 10 + 1);
    const std::vector<uint8_t> t = Pct(fp);
    if (c.tableEntries == 0) {
      // Entry 1 of the default colours has no red and 128 blue, entry 7 has 200 red, and entries
      // from 16 on are black in the planes sampled.
      EXPECT_EQ(t[1], 0);
      EXPECT_EQ(t[512 + 1], 128);
      EXPECT_EQ(t[7], 200);
      EXPECT_EQ(t[16] + t[256 + 16] + t[512 + 255], 0) << "entries past the default are black";
    } else {
      EXPECT_EQ(t[1], 1);
      EXPECT_EQ(t[256 + 1], 254);
      // The last entry checks the table's length: red is 255 for 256 entries and 1 for two. With
      // two entries, green of entry 2 must be 0; the full table would give 253.
      EXPECT_EQ(t[c.tableEntries - 1], c.tableEntries - 1);
      if (c.tableEntries < 256) EXPECT_EQ(t[256 + c.tableEntries], 0) << "entries past the table are black";
    }
    bool read = false;
    std::vector<uint8_t> pixels;
    const bool ok = IMPTrapHere([&] {
      pixels = ReadPixels(fp, kW, kH);
      // Set after the read returns, so it stays false when an error leaves the block early.
      read = true;
    });
    if (c.imageError) {
      // The decoder's report goes out first; the channel access then
      // fails as a whole.
      EXPECT_FALSE(ok && read);
    } else {
      EXPECT_EQ(pixels, Pixels());
    }
    EXPECT_EQ(GDBSegNext(fp, 171, 0), 1);
    EXPECT_EQ(GDBSegNext(fp, 171, 1), -1);
    EXPECT_EQ(GDBSegNext(fp, 170, 0), -1);
    GDBClose(fp);
  }
}

TEST_F(GifDriver, AccessHandlesAndRegistration) {
  const std::string path = dir_.file("a.gif");
  WriteFile(path, Written(Pixels(), kW, kH));
  EXPECT_EQ(GIFOpen(path.c_str(), "w"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  FILE* fp = GIFOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_FALSE(fpTestFlag(fp, FPF_WRITE));
  StringList meta = GDBMetaDataIO(fp, 0, 2, 1, nullptr);
  const std::vector<std::string> entries = TakeList(meta);
  EXPECT_NE(std::find(entries.begin(), entries.end(), "DEFAULT_PCT_REF: gdb:{PCT:1}"), entries.end())
      << ::testing::PrintToString(entries);
  GIFClose(fp);
  // Update is allowed here because this GIF has no comment that a rewrite would drop.
  fp = GIFOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(fpTestFlag(fp, FPF_WRITE));
  GIFClose(fp);
  // SetUp has already registered the format for this test.
  EXPECT_EQ(GIFRegister(), nullptr) << "the second registration finds the format taken";
  EXPECT_STREQ(GDBGetFormatInfo(GIF_FORMAT)->ShortName, "GIF");
}

TEST_F(GifDriver, CreateRefusalsAndAFileWrittenOnceAtClose) {
  const std::string path = dir_.file("new.gif");
  struct Case {
    int channels, type;
    const char* message;
  };
  const Case refusals[] = {
      {3, 1, "must create with exactly one channel"},
      {3, 3, "non CHN_8U data types not supported"},
  };
  for (const Case& c : refusals) {
    EXPECT_EQ(GIFCreate(path.c_str(), 4, 4, c.channels, c.type, ""), nullptr);
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_NE(Error().find(c.message), std::string::npos) << Error();
  }
  WriteFile(dir_.file("old.gif"), "keep me");
  // An existing file is refused and must keep its contents.
  EXPECT_EQ(GIFCreate(dir_.file("old.gif").c_str(), 4, 4, 1, 1, ""), nullptr);
  EXPECT_EQ(IMPErrno(), 2);
  EXPECT_EQ(ReadFile(dir_.file("old.gif")), "keep me");

  // 57 * 33 = 1881 pixels, so the pattern runs through all 256 indexes more than seven times.
  const int w = 57, h = 33;
  FILE* fp = GDBCreate(GIF_FORMAT, path.c_str(), w, h, 1, 1, "");
  ASSERT_NE(fp, nullptr) << Error();
  EXPECT_EQ(Pct(fp)[200], 200) << "a grey ramp to start with";
  const std::vector<uint8_t> pixels = Pixels(w, h);
  // The channel call takes a writable buffer, so it works on a copy and the original stays as the
  // reference for the checks below.
  std::vector<uint8_t> buffer = pixels;
  const int one = 1;
  GDBByteChanIO(fp, 1, 0, 0, w, h, buffer.data(), w, h, 1, &one);
  // Creation puts a single byte in the file. The image stays in memory until the close, which
  // writes header, table and pixels in one go.
  EXPECT_EQ(ReadFile(path).size(), 1u) << "nothing is written before close";
  GDBClose(fp);
  const std::string file = ReadFile(path);
  ASSERT_GT(file.size(), 13u + 768);
  EXPECT_EQ(file.substr(0, 6), "GIF87a");
  // 0xF7 is 1 111 0 111 in bits: a global table is present, with eight bits of colour resolution,
  // unsorted and with 256 entries.
  EXPECT_EQ(static_cast<uint8_t>(file[10]), 0xF7);
  // Pillow, giftext and GDAL read what we wrote.
  const std::string pil = CommandOutput("/usr/bin/python3 -c \"from PIL import Image\nim = Image.open('" + path +
                                        "')\nprint(im.size, im.mode, bytes(im.getdata()).hex())\"");
  std::string hex;
  for (uint8_t v : pixels) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", v);
    hex += two;
  }
  // The grey ramp makes Pillow read grey levels, equal to the indexes.
  EXPECT_EQ(pil, "(57, 33) L " + hex + "\n");
  EXPECT_NE(CommandOutput("giftext '" + path + "'").find("Width = 57, Height = 33"), std::string::npos);
  // A PGM with the same bytes is the reference: equal checksums mean that GDAL decodes the GIF to
  // exactly these pixels.
  WriteFile(dir_.file("same.pgm"), "P5\n57 33\n255\n" + std::string(pixels.begin(), pixels.end()));
  auto checksum = [&](const std::string& f) {
    const std::string out = CommandOutput("gdalinfo -checksum '" + f + "'");
    const size_t at = out.find("Checksum=");
    // If gdalinfo printed no checksum, its whole output is returned, so a failing comparison shows
    // what it said.
    return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
  };
  EXPECT_EQ(checksum(path), checksum(dir_.file("same.pgm")));
}

TEST_F(GifDriver, UpdateLosesNothing) {
  const std::string plain = dir_.file("plain.gif"), noted = dir_.file("noted.gif");
  const std::string bytes = Written(Pixels(), kW, kH);
  WriteFile(plain, bytes);
  WriteFile(noted, Written(Pixels(), kW, kH, "a note"));

  FILE* fp = GDBOpen(plain.c_str(), "r+");
  ASSERT_NE(fp, nullptr) << Error();
  // Reading loads the image, which must not mark it as changed.
  ReadPixels(fp, kW, kH);
  GDBClose(fp);
  EXPECT_TRUE(ReadFile(plain) == bytes) << "unchanged, so not rewritten";

  // A comment would be dropped by a rewrite: no update open.
  EXPECT_EQ(GIFOpen(noted.c_str(), "r+"), nullptr);
  EXPECT_NE(Error().find("read-only"), std::string::npos) << Error();
  fp = GIFOpen(noted.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GIFClose(fp);

  fp = GDBOpen(plain.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  uint8_t value = 99;
  const int one = 1;
  // Writes one pixel at column 2 of row 1, which is index 1 * 6 + 2 = 8 and held 41 before.
  GDBByteChanIO(fp, 1, 2, 1, 1, 1, &value, 1, 1, 1, &one);
  GDBClose(fp);
  fp = GDBOpen(plain.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> expected = Pixels();
  expected[kW + 2] = 99;
  EXPECT_EQ(ReadPixels(fp, kW, kH), expected);
  // Green of entry 4 is 255 - 4 = 251. The grey ramp a new file starts with would give 4, so the
  // rewrite kept the table it had read.
  EXPECT_EQ(Pct(fp)[256 + 4], 251) << "the table stays";
  GDBClose(fp);
}

TEST_F(GifDriver, ImagesSmallerOrLargerThanTheScreen) {
  // A 3 x 2 image at (2, 1) of a 6 x 4 screen, and a 6 x 4 image on a 3 x 2
  // screen.
  std::string small = Written(Pixels(3, 2), 3, 2);
  // Sizes and offsets are stored low byte first and are below 256 here, so patching the low byte
  // is enough. The image descriptor follows the table at 13 + 768: its left offset starts one byte
  // in and its top offset three.
  small[6] = kW;
  small[8] = kH;
  small[13 + 768 + 1] = 2;
  small[13 + 768 + 3] = 1;
  std::string large = Written(Pixels(), kW, kH);
  large[6] = 3;
  large[8] = 2;
  WriteFile(dir_.file("small.gif"), small);
  WriteFile(dir_.file("large.gif"), large);
  // Screen pixels outside the image read as 0. The image's first pixel lands at index 1 * 6 + 2 =
  // 8.
  std::vector<uint8_t> placed(kW * kH, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) placed[static_cast<size_t>((y + 1) * kW + x + 2)] = Pixels(3, 2)[y * 3 + x];
  // The screen keeps the upper left 3 x 2 part of the image: 1, 6, 11 from the first row and 31,
  // 36, 41 from the second.
  std::vector<uint8_t> cut;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) cut.push_back(Pixels()[static_cast<size_t>(y * kW + x)]);
  struct Case {
    const char* name;
    int w, h;
    std::vector<uint8_t> pixels;
  };
  for (const Case& c : {Case{"small.gif", kW, kH, placed}, Case{"large.gif", 3, 2, cut}}) {
    SCOPED_TRACE(c.name);
    FILE* fp = GDBOpen(dir_.file(c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << Error();
    EXPECT_EQ(ReadPixels(fp, c.w, c.h), c.pixels);
    GDBClose(fp);
  }
}

TEST_F(GifDriver, GeoreferencingFromTheTabBeside) {
  const std::string gif = dir_.file("map.gif");
  WriteFile(gif, Written(Pixels(), kW, kH));
  const std::string tab = dir_.file("map.tab");
  // The points tie pixels to the map: 60 units over 6 columns give a pixel width of 10, and -40
  // over 4 rows a height of -10. A transverse Mercator on -117 with scale 0.9996 and false easting
  // 500000 is UTM zone 11.
  const std::string tabText =
      "!table\n!version 300\nDefinition Table\n  File \"map.gif\"\n  Type \"RASTER\"\n"
      "  (1000,2000) (0,0) Label \"Pt 1\",\n  (1060,2000) (6,0) Label \"Pt 2\",\n"
      "  (1060,1960) (6,4) Label \"Pt 3\"\n"
      "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n  Units \"m\"\n";
  WriteFile(tab, tabText);
  FILE* fp = GDBOpen(gif.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  ProjInfo_t p;
  InitProjInfo(&p, 3);
  GDBProjectionIO(fp, 0, &p);
  EXPECT_EQ(std::string(p.geosys).substr(0, 3), "UTM");
  EXPECT_DOUBLE_EQ(p.ul_x, 1000);
  EXPECT_DOUBLE_EQ(p.ul_y, 2000);
  EXPECT_DOUBLE_EQ(p.pixel_x, 10);
  EXPECT_DOUBLE_EQ(p.pixel_y, -10);
  // The origin is changed so that the write differs from what the TAB says. The new georeferencing
  // goes to map.aux instead.
  p.ul_x = 5;
  GDBProjectionIO(fp, 1, &p);
  GDBClose(fp);
  EXPECT_EQ(ReadFile(tab), tabText) << "a projection write leaves the TAB file alone";
  EXPECT_NE(ReadFile(dir_.file("map.aux")), "");
}

TEST_F(GifDriver, DamagedHeadersAndTabs) {
  std::string huge = Written(Pixels(), kW, kH);
  // Width and height are 16-bit values, so four bytes of 0xFF claim a screen of 65535 x 65535. The
  // open must refuse it from the header, and the message names the size.
  huge[6] = huge[7] = huge[8] = huge[9] = static_cast<char>(0xFF);
  WriteFile(dir_.file("huge.gif"), huge);
  EXPECT_EQ(GIFOpen(dir_.file("huge.gif").c_str(), "r"), nullptr);
  EXPECT_NE(Error().find("65535x65535"), std::string::npos) << Error();

  // Ten megabytes of a TAB without a File line: refused, as it names no
  // GIF and is none; one line of that length is refused as too long.
  std::string lines;
  while (lines.size() < (10u << 20)) lines += "  (1,2) (3,4) Label \"Pt\",\n";
  for (const std::string& body : {lines, std::string(10 << 20, 'x')}) {
    WriteFile(dir_.file("big.tab"), "Type \"RASTER\" .gif\n" + body + "\n");
    EXPECT_EQ(GIFOpen(dir_.file("big.tab").c_str(), "r"), nullptr);
    // The first character tells the bodies apart: the single long line fails with 34, the many
    // short lines with 177.
    EXPECT_EQ(IMPErrno(), body[0] == 'x' ? 34 : 177);
  }
}

}  // namespace gifdriver_test

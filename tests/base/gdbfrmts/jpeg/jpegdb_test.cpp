// JPEG JFIF images: files of other programs read as djpeg decodes them,
// the probe and the refusals, line order on reading and writing, creation
// options, the read and write hooks, georeferencing beside the image and
// movie frames.
#include "base/gdbfrmts/jpeg/jpegdb.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/jpeg/jio.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/proj/projinfo.h"
#include "base/render/objects/tyrnfile.h"
#include "imagefiletools.h"
#include "testsupport.h"

namespace jpegdb_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Builds the source pictures afresh for each test with external tools. Should they fail, the fatal
// assertion in SetUp keeps the test body from running.
class JpegFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    JDBRegister();
    // An RGB and a grey source picture of 37 x 23 pixels.
    ASSERT_TRUE(
        Make("convert -size 37x23 gradient:red-blue -type TrueColor -depth 8 ppm:" + ShellWord(dir_.file("rgb.ppm")) +
             " && convert -size 37x23 gradient: -depth 8 pgm:" + ShellWord(dir_.file("grey.pgm"))));
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  // What djpeg decodes, as PNM pixels.
  std::vector<uint8_t> Djpeg(const std::string& path) {
    // The same output name serves each call, so the pixels are read into memory before returning.
    // A failure is noted with EXPECT because the ASSERT forms cannot be used in a function that
    // returns a value.
    const std::string out = dir_.file("djpeg.pnm");
    EXPECT_TRUE(Make("djpeg -pnm -outfile '" + out + "' '" + path + "'"));
    return AnyMapPixels(ReadFile(out));
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

TEST_F(JpegFiles, FilesOfOtherProgramsReadAsDjpegDecodesThem) {
  const std::string rgb = dir_.file("rgb.ppm"), grey = dir_.file("grey.pgm");
  struct Case {
    const char* name;
    // The start of a shell command. The gdal_translate ones already name their input and end where
    // the output goes, while the cjpeg ones take the output first and the picture after it.
    std::string command;
    int channels;
  } cases[] = {
      {"gdal-rgb.jpg", "gdal_translate -q -of JPEG " + ShellWord(rgb) + " ", 3},
      {"gdal-grey.jpg", "gdal_translate -q -of JPEG " + ShellWord(grey) + " ", 1},
      {"cjpeg-rgb.jpg", "cjpeg -outfile ", 3},
      {"cjpeg-grey.jpg", "cjpeg -outfile ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.file(c.name);
    // The first letter tells the two command forms apart and decides whether the source picture
    // has to be added at the end.
    const bool cjpeg = c.command[0] == 'c';
    ASSERT_TRUE(Make(c.command + ShellWord(path) + (cjpeg ? " " + ShellWord(c.channels == 3 ? rgb : grey) : "")));
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    EXPECT_EQ(fp2type(fp), JDB_FORMAT);
    int pixels = 0, lines = 0, channels = 0;
    const std::vector<uint8_t> ours = ReadAll(fp, &pixels, &lines, &channels);
    EXPECT_EQ(pixels, 37);
    EXPECT_EQ(lines, 23);
    EXPECT_EQ(channels, c.channels);
    // The match has to be exact, byte for byte, although JPEG is lossy: both sides decode the same
    // stream.
    EXPECT_EQ(ours, Djpeg(path));
    GDBClose(fp);
  }
}

TEST_F(JpegFiles, TheProbeTakesJfifExifWangAndRasterTables) {
  // The comma operator runs cjpeg first and then yields the file's name for ReadFile.
  const std::string jfif =
      ReadFile((Make("cjpeg -outfile " + ShellWord(dir_.file("a.jpg")) + " " + ShellWord(dir_.file("grey.pgm"))),
                dir_.file("a.jpg")));
  // Cuts off the start-of-image marker (2 bytes) and the JFIF segment (2 + 16), so that other
  // opening segments can be put in front of the rest.
  const std::string body = jfif.substr(20);
  // The lengths are given because the headers contain zero bytes, and some literals are split so
  // that a following letter such as E or A is not taken as part of the hex escape. For a table to
  // be taken, it needs the .tab name, a JPEG file and the RASTER type; each refused table lacks at
  // least one of these.
  struct Case {
    const char* name;
    std::string bytes;
    int taken;
  } cases[] = {
      {"a.jpg", jfif, 1},
      {"exif.jpg",
       std::string("\xff\xd8\xff\xe1\x00\x10"
                   "Exif\0\0",
                   12) +
           body,
       1},
      {"wang.jpg", std::string("\xff\xd8\xff\xfe\x00\x08WANG", 10) + body, 1},
      {"adobe.jpg",
       std::string("\xff\xd8\xff\xee\x00\x0e"
                   "Adobe\0d\0\0\0\0\x01",
                   16) +
           body,
       0},
      {"dqt.jpg", std::string("\xff\xd8\xff\xdb\x00\x43", 6) + body, 0},
      {"r.tab", "!table\nDefinition Table\n  File \"a.jpg\"\n  Type \"RASTER\"\n", 1},
      {"v.tab", "!table\nDefinition Table\n  File \"a.jpg\"\n", 0},
      {"g.tab", "!table\nDefinition Table\n  File \"a.gif\"\n  Type \"RASTER\"\n", 0},
      {"r.txt", "  File \"a.jpg\"\n  Type \"RASTER\"\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.bytes);
    GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
    EXPECT_EQ(JDBTestOpen(probe), c.taken);
    GDBTestInfoDestroy(probe);
  }
}

// Failures met at open, at read and at create are kept apart, since each is reported at a
// different step.
TEST_F(JpegFiles, RefusalsNameWhatIsWrong) {
  const std::string rgb = dir_.file("rgb.ppm");
  ASSERT_TRUE(Make("gdal_translate -q -of JPEG -ot UInt16 " + ShellWord(rgb) + " " + ShellWord(dir_.file("12.jpg")) +
                   " && convert " + ShellWord(rgb) + " -colorspace CMYK " + ShellWord(dir_.file("cmyk.jpg")) +
                   " && cjpeg -outfile " + ShellWord(dir_.file("ok.jpg")) + " " + ShellWord(rgb)));
  const std::string ok = ReadFile(dir_.file("ok.jpg"));
  // Nine tenths of the file keep the headers whole, so the open succeeds and only reading the
  // lines can fail.
  Write("cut.jpg", ok.substr(0, ok.size() * 9 / 10));
  std::string damaged = ok;
  // The scan header of a three-channel file takes 2 + 12 = 14 bytes from its marker, so 20 lands
  // inside the coded data and leaves the headers intact.
  const size_t scan = ok.find("\xff\xda") + 20;
  // The bytes run from FF down to ED in steps of 3. FF followed by FC reads as a marker where
  // coded data are expected.
  for (size_t i = scan; i < scan + 40; ++i) damaged[i] = static_cast<char>(0xff - i % 7 * 3);
  Write("damaged.jpg", damaged);

  // Each row pairs a cause with the text that must appear in the error. ok.jpg is a good file that
  // is refused for its mode alone, and none.jpg does not exist.
  struct Opened {
    const char* name;
    const char* mode;
    int error;
    const char* names;
  } opened[] = {
      {"12.jpg", "r", 11, "BITSPERSAMPLE"},
      {"cmyk.jpg", "r", 11, "COLOURSPACE"},
      {"ok.jpg", "r+", 46, "Unable to open JPEG JFIF files for update access."},
      {"none.jpg", "r", 3, "none.jpg"},
  };
  for (const Opened& o : opened) {
    SCOPED_TRACE(o.name);
    // Cleared for each case, so that an error left by the one before cannot satisfy the check.
    IMPSetErrno(0);
    EXPECT_EQ(JDBOpen(dir_.file(o.name).c_str(), o.mode), nullptr);
    EXPECT_EQ(IMPErrno(), o.error);
    EXPECT_NE(ErrText().find(o.names), std::string::npos) << ErrText();
  }
  // A stream that ends early or holds garbage fails its read with the
  // codec's own text rather than handing out what it made of it.
  for (const char* name : {"cut.jpg", "damaged.jpg"}) {
    SCOPED_TRACE(name);
    FILE* fp = JDBOpen(dir_.file(name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << ErrText();
    IMPSetErrno(0);
    // The pixels are ignored; what counts is the error the read leaves behind.
    ReadAll(fp);
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_TRUE(ErrText().find("JPEG") != std::string::npos || ErrText().find("Huffman") != std::string::npos)
        << ErrText();
    // Closing still succeeds after a failed read.
    EXPECT_EQ(JDBClose(fp), 0);
  }
  // Sizes a JPEG cannot hold, at create.
  for (int width : {0, 70000}) {
    // A JPEG header stores each dimension in 16 bits, at most 65535, so 70000 does not fit, and a
    // width of zero holds no picture.
    IMPSetErrno(0);
    EXPECT_EQ(JDBCreate(dir_.file("w.jpg").c_str(), width, 10, 1, 1, ""), nullptr);
    EXPECT_EQ(IMPErrno(), 133);
    EXPECT_NE(ErrText().find("pixels"), std::string::npos) << ErrText();
  }
}

// Line `line` of one channel through the data access layer.
std::vector<uint8_t> Line(FILE* fp, int channel, int line, int pixels) {
  // The buffer is exactly as wide as the window read, so the samples arrive unscaled.
  std::vector<uint8_t> v(static_cast<size_t>(pixels));
  GDBByteChanIO(fp, 0, 0, line, pixels, 1, v.data(), pixels, 1, 1, &channel);
  return v;
}

TEST_F(JpegFiles, ReadingBackwardsDecodesAgain) {
  const std::string path = dir_.file("rgb.jpg");
  ASSERT_TRUE(Make("cjpeg -outfile " + ShellWord(path) + " " + ShellWord(dir_.file("rgb.ppm"))));
  const std::vector<uint8_t> all = Djpeg(path);
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  for (int line : {10, 3, 3, 22, 0}) {
    std::vector<uint8_t> expected;
    // Channel 2 is the second byte of each three-byte pixel, hence the + 1.
    for (int x = 0; x < 37; ++x) expected.push_back(all[(line * 37 + x) * 3 + 1]);
    EXPECT_EQ(Line(fp, 2, line, 37), expected) << line;
  }
  // A window of channels in another order, whole and halved (the nearest
  // sample to each element's centre).
  const int list[2] = {3, 1};
  for (int step : {1, 2}) {
    std::vector<uint8_t> window(static_cast<size_t>(10 / step) * (6 / step) * 2), expected;
    GDBByteChanIO(fp, 0, 5, 4, 10, 6, window.data(), 10 / step, 6 / step, 2, list);
    // The expected values are built pixel by pixel in the order of the list, channel 3 before
    // channel 1, as the buffer is laid out.
    for (int y = 0; y < 6 / step; ++y)
      for (int x = 0; x < 10 / step; ++x)
        for (int c : list)
          expected.push_back(all[((4 + y * step + step / 2) * 37 + 5 + x * step + step / 2) * 3 + c - 1]);
    EXPECT_EQ(window, expected) << step;
  }
  GDBClose(fp);
}

TEST_F(JpegFiles, CreatedFilesTakeLinesInOrder) {
  // Lines 0 to 4 of 10 written: the rest come out as zeros (8 and 9 are a
  // block of their own, exactly zero; 5 to 7 share a block with data).
  const std::string partial = dir_.file("partial.jpg");
  // Quality 100 keeps the coding loss small enough for the narrow tolerances below.
  FILE* fp = GDBCreate(JDB_FORMAT, partial.c_str(), 16, 10, 1, 1, "100");
  ASSERT_NE(fp, nullptr) << ErrText();
  const int one = 1;
  for (int y = 0; y < 5; ++y) {
    std::vector<uint8_t> row(16, static_cast<uint8_t>(40 + y));
    GDBByteChanIO(fp, 1, 0, y, 16, 1, row.data(), 16, 1, 1, &one);
  }
  GDBClose(fp);
  const std::vector<uint8_t> decoded = Djpeg(partial);
  ASSERT_EQ(decoded.size(), 160u);
  for (int y = 5; y < 10; ++y)
    for (int x = 0; x < 16; ++x) EXPECT_LE(decoded[y * 16 + x], y < 8 ? 4 : 0) << x << "," << y;
  EXPECT_NEAR(decoded[2 * 16 + 3], 42, 2);
  // An independent reader must see all 10 lines in the header, although only five were supplied.
  EXPECT_NE(CommandOutput("gdalinfo " + ShellWord(partial)).find("Size is 16, 10"), std::string::npos);

  // A line written two or more ahead of the one being filled: that one
  // is kept, the lines between are zeros.
  const std::string ahead = dir_.file("ahead.jpg");
  fp = GDBCreate(JDB_FORMAT, ahead.c_str(), 16, 16, 1, 1, "100");
  ASSERT_NE(fp, nullptr) << ErrText();
  for (int y : {0, 9}) {
    std::vector<uint8_t> row(16, y == 0 ? 200 : 100);
    GDBByteChanIO(fp, 1, 0, y, 16, 1, row.data(), 16, 1, 1, &one);
  }
  GDBClose(fp);
  const std::vector<uint8_t> skipped = Djpeg(ahead);
  ASSERT_EQ(skipped.size(), 256u);
  EXPECT_NEAR(skipped[5], 200, 8);
  EXPECT_NEAR(skipped[9 * 16 + 5], 100, 8);

  // A whole channel and then the next: the codec has moved on.
  const std::string banded = dir_.file("banded.jpg");
  fp = GDBCreate(JDB_FORMAT, banded.c_str(), 16, 10, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  std::vector<uint8_t> row(16, 200);
  // Fills only channel 1, from the top line to the bottom, in a file that needs three channels for
  // each line.
  for (int y = 0; y < 10; ++y) GDBByteChanIO(fp, 1, 0, y, 16, 1, row.data(), 16, 1, 1, &one);
  IMPSetErrno(0);
  const int two = 2;
  GDBByteChanIO(fp, 1, 0, 0, 16, 1, row.data(), 16, 1, 1, &two);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(ErrText().find("JPEG can not write band interleaved data line 0 after 8"), std::string::npos) << ErrText();
  GDBClose(fp);

  // Pixel-interleaved lines written whole read back as djpeg decodes the file.
  const std::string whole = dir_.file("whole.jpg");
  fp = GDBCreate(JDB_FORMAT, whole.c_str(), 16, 10, 3, 1, "");
  ASSERT_NE(fp, nullptr) << ErrText();
  const std::vector<uint8_t> ramp = SampleRamp(16 * 10 * 3, 5, 9);
  const int list[3] = {1, 2, 3};
  // The cast is needed because the same buffer parameter serves reading and writing.
  GDBByteChanIO(fp, 1, 0, 0, 16, 10, const_cast<uint8_t*>(ramp.data()), 16, 10, 3, list);
  GDBClose(fp);
  fp = GDBOpen(whole.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  // Compared with djpeg's decoding and not with the ramp, since the coding does not keep the
  // samples exactly.
  EXPECT_EQ(ReadAll(fp), Djpeg(whole));
  GDBClose(fp);
  EXPECT_NE(CommandOutput("gdalinfo " + ShellWord(whole)).find("Band 3"), std::string::npos);
}

// The quantisation tables of a JPEG stream.
std::string Tables(const std::string& jpeg) {
  // Starts after the two-byte start-of-image marker and walks from segment to segment. The loop
  // condition makes sure the marker and its length can be read, and it stops at a byte that is not
  // FF.
  std::string tables;
  for (size_t at = 2; at + 4 <= jpeg.size() && static_cast<uint8_t>(jpeg[at]) == 0xff;) {
    // The length is big-endian and counts its own two bytes but not the marker. A segment
    // therefore spans length + 2 bytes: 00 43 is 67, so 69 in all.
    const size_t length = (static_cast<uint8_t>(jpeg[at + 2]) << 8) | static_cast<uint8_t>(jpeg[at + 3]);
    if (static_cast<uint8_t>(jpeg[at + 1]) == 0xdb) tables += jpeg.substr(at, length + 2);
    // The scan is followed by coded data that carry no segment lengths, so the walk cannot go on
    // past it.
    if (static_cast<uint8_t>(jpeg[at + 1]) == 0xda) break;
    at += length + 2;
  }
  return tables;
}

TEST_F(JpegFiles, CreationOptions) {
  ASSERT_TRUE(Make("cjpeg -quality 90 -outfile " + ShellWord(dir_.file("q90.jpg")) + " " +
                   ShellWord(dir_.file("grey.pgm")) + " && cjpeg -outfile " + ShellWord(dir_.file("q75.jpg")) + " " +
                   ShellWord(dir_.file("grey.pgm"))));
  // The quantisation tables follow from the quality, so equal tables show that an option was
  // understood without decoding anything. A bare number is the quality, names match in either
  // case, WORLD alone means yes, and no options give the tables of cjpeg's default.
  struct Case {
    const char* options;
    const char* quality;  // the file of the same tables
    bool world;
  } cases[] = {{"QualityPercent=90", "q90.jpg", false},
               {"90", "q90.jpg", false},
               {"", "q75.jpg", false},
               {"WORLD", "q75.jpg", true},
               {"WORLD=Y qualitypercent=90", "q90.jpg", true},
               {"WORLD=N", "q75.jpg", false}};
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string path = dir_.file("o" + std::to_string(++made) + ".jpg");
    FILE* fp = JDBCreate(path.c_str(), 8, 8, 1, 1, c.options);
    ASSERT_NE(fp, nullptr) << ErrText();
    // Each file gets the same georeferencing, so whether a world file appears depends on the
    // options alone.
    ProjInfo_t p{};
    InitProjInfo(&p, 0);
    std::strcpy(p.geosys, "METRE");
    p.pixel_x = 1;
    p.pixel_y = -1;
    GDBProjectionIO(fp, 1, &p);
    EXPECT_EQ(JDBClose(fp), 0);
    EXPECT_EQ(TYRNFindFileObject(fp), nullptr) << "a later handle at the same address would find it";
    EXPECT_EQ(Tables(ReadFile(path)), Tables(ReadFile(dir_.file(c.quality))));
    // The world file's name swaps the last three letters of the image's: o1.jpg has o1.jgw.
    EXPECT_EQ(access((path.substr(0, path.size() - 3) + "jgw").c_str(), F_OK) == 0, c.world);
  }
  // An unknown name, a bad value and an unknown name with a value. The size is valid, so only the
  // option can be at fault, and the message must quote it whole.
  for (const char* option : {"COLOR", "WORLD=X", "SIZE=9"}) {
    IMPSetErrno(0);
    EXPECT_EQ(JDBCreate(dir_.file("bad.jpg").c_str(), 8, 8, 1, 1, option), nullptr);
    EXPECT_EQ(IMPErrno(), 11);
    EXPECT_NE(ErrText().find(std::string("Illegal file creation option: ") + option), std::string::npos) << ErrText();
  }
}

// What the read hook hands out; gRead is the position in it and has to be set back to zero
// together with it.
std::string gServed;
size_t gRead = 0;
// The stream passed at each call of either hook, cleared before each use.
std::vector<FILE*> gStreams;
int ReadHook(FILE* stream, unsigned char* buffer, int count) {
  gStreams.push_back(stream);
  // Never more than what is left, so gRead cannot pass the end. The last call returns a short
  // count, and one after it returns 0.
  const size_t n = std::min(static_cast<size_t>(count), gServed.size() - gRead);
  std::memcpy(buffer, gServed.data() + gRead, n);
  gRead += n;
  return static_cast<int>(n);
}
std::string gWritten;
int WriteHook(FILE* stream, const unsigned char* buffer, int count) {
  gStreams.push_back(stream);
  gWritten.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
  return count;
}

// Decodes a file fed through the read hook, then codes the result again through the write hook,
// with a null stream both times. The second half uses the pixels decoded by the first.
TEST_F(JpegFiles, HooksCarryWholeStreams) {
  const std::string path = dir_.file("h.jpg");
  ASSERT_TRUE(Make("cjpeg -outfile " + ShellWord(path) + " " + ShellWord(dir_.file("rgb.ppm"))));
  gServed = ReadFile(path);
  gRead = 0;
  gStreams.clear();
  InstallJPEGReadHandler(ReadHook);
  std::vector<uint8_t> decoded;
  const bool read = IMPTrapHere([&] {
    jpeg_decompress_struct codec{};
    jpeg_error_mgr errors{};
    codec.err = jpeg_std_error(&errors);
    errors.error_exit = JDBError;
    // The codec's warnings, for instance about damaged data, come through this call and would
    // otherwise only be printed. Here they end the decoding as an error.
    errors.output_message = JDBError;
    jpeg_create_decompress(&codec);
    // The source has to be set after the codec is created and before the header is read, which is
    // the first step to ask for bytes.
    JPEGStreamSource(&codec, nullptr);
    jpeg_read_header(&codec, TRUE);
    jpeg_start_decompress(&codec);
    // The output width is known only once decompression has started.
    std::vector<uint8_t> row(codec.output_width * 3);
    while (codec.output_scanline < codec.output_height) {
      JSAMPROW p = row.data();
      jpeg_read_scanlines(&codec, &p, 1);
      decoded.insert(decoded.end(), row.begin(), row.end());
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
  });
  // Removed before the assertion, so that a failure here cannot leave the hook installed for other
  // tests.
  InstallJPEGReadHandler(nullptr);
  ASSERT_TRUE(read) << ErrText();
  EXPECT_EQ(gRead, gServed.size());
  EXPECT_EQ(decoded, Djpeg(path));
  // Compares with a list of nulls of the same length: each call must have been given the null
  // stream.
  EXPECT_EQ(gStreams, std::vector<FILE*>(gStreams.size(), nullptr));

  // Written through a hook that takes every byte, with no stream: a whole
  // JPEG, and nothing asked of the absent stream.
  gWritten.clear();
  gStreams.clear();
  InstallJPEGWriteHandler(WriteHook);
  const bool written = IMPTrapHere([&] {
    jpeg_compress_struct codec{};
    jpeg_error_mgr errors{};
    codec.err = jpeg_std_error(&errors);
    errors.error_exit = JDBError;
    jpeg_create_compress(&codec);
    JPEGStreamDestination(&codec, nullptr);
    codec.image_width = 37;
    codec.image_height = 23;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first.
    jpeg_set_defaults(&codec);
    jpeg_start_compress(&codec, TRUE);
    for (int y = 0; y < 23; ++y) {
      // A row is 37 * 3 = 111 bytes, so line y starts at y * 111.
      JSAMPROW p = &decoded[static_cast<size_t>(y) * 37 * 3];
      jpeg_write_scanlines(&codec, &p, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
  });
  InstallJPEGWriteHandler(nullptr);
  ASSERT_TRUE(written) << ErrText();
  ASSERT_GT(gWritten.size(), 4u);
  EXPECT_EQ(gWritten.substr(0, 2), "\xff\xd8");
  // The end-of-image marker arrives only if the last, partly filled buffer is passed on when the
  // codec finishes.
  EXPECT_EQ(gWritten.substr(gWritten.size() - 2), "\xff\xd9");
  EXPECT_EQ(gStreams, std::vector<FILE*>(gStreams.size(), nullptr));
  // Only the size is compared, 37 * 23 * 3 bytes, because coding the picture a second time changes
  // its samples.
  EXPECT_EQ(Djpeg(Write("hooked.jpg", gWritten)).size(), 37u * 23 * 3);
}

TEST_F(JpegFiles, WorldFilesAndRasterTablesPlaceTheImage) {
  // The extra dot checks that only the last suffix is replaced when the names of the side files
  // are formed.
  const std::string path = dir_.file("photo.old.jpg");
  ASSERT_TRUE(Make("cjpeg -outfile " + ShellWord(path) + " " + ShellWord(dir_.file("grey.pgm"))));
  // Opens the image anew each time, so that side files written since the last call are seen. If
  // the open fails, the zeroed projection is returned.
  auto read = [&](const std::string& name) {
    ProjInfo_t p{};
    FILE* fp = JDBOpen(name.c_str(), "r");
    EXPECT_NE(fp, nullptr) << ErrText();
    if (!fp) return p;
    JDBProjectionIO(fp, 0, &p);
    JDBClose(fp);
    return p;
  };
  // The side file first.
  FILE* fp = JDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  ProjInfo_t p{};
  InitProjInfo(&p, 0);
  std::strcpy(p.geosys, "METRE");
  p.ul_x = 100;
  p.ul_y = 200;
  p.pixel_x = 1;
  p.pixel_y = -1;
  // The image is open for reading only; the georeferencing is stored beside it.
  JDBProjectionIO(fp, 1, &p);
  JDBClose(fp);
  EXPECT_DOUBLE_EQ(read(path).ul_x, 100);
  // A world file beats it.
  Write("photo.old.jgw", "10\n0\n0\n-10\n1005\n1995\n");
  // A world file gives the centre of the first pixel, so the corner is 1005 - 10 / 2 = 1000.
  EXPECT_DOUBLE_EQ(read(path).ul_x, 1000);
  // A raster table beside the image beats both; one naming the image
  // opens it, its name taken whole.
  const std::string tab =
      Write("photo.old.tab",
            "!table\n!version 300\nDefinition Table\n  File \"photo.old.jpg\"\n  Type \"RASTER\"\n"
            "  (5000,6000) (0,0) Label \"Pt 1\",\n  (5370,6000) (37,0) Label \"Pt 2\",\n"
            "  (5370,5770) (37,23) Label \"Pt 3\"\n"
            "  CoordSys Earth Projection 8, 104, \"m\", -117, 0, 0.9996, 500000, 0\n  Units \"m\"\n");
  // The control points put pixel 0 at 5000 and pixel 37 at 5370, which is 10 units a pixel with
  // the corner at 5000. The world file is still there and says 1000, so the table has won.
  EXPECT_DOUBLE_EQ(read(path).ul_x, 5000);
  fp = GDBOpen(tab.c_str(), "r");
  ASSERT_NE(fp, nullptr) << ErrText();
  EXPECT_EQ(fp2type(fp), JDB_FORMAT);
  // The handle keeps the table's name, although the pixels come from the image it points to.
  EXPECT_EQ(std::string(fp2filename(fp)), tab);
  EXPECT_EQ(ReadAll(fp), Djpeg(path));
  GDBClose(fp);
}

TEST_F(JpegFiles, MovieFramesAreTheScanAlone) {
  const int w = 48, h = 32;
  // Samples lie 4 bytes apart and start at byte 8. The last one is at 8 + 4 * (48 * 32 - 1) =
  // 6148, inside the 6152 bytes of a plane.
  std::vector<uint8_t> planes[3];
  // A fixed seed gives the same noise on each run, and its state carries on from plane to plane,
  // so the three differ. Noise makes for plenty of coded data, in which FF bytes turn up for the
  // check on stuffing below.
  uint32_t seed = 12345;
  for (auto& plane : planes)
    for (int i = 0; i < 4 * w * h + 8; ++i)
      plane.push_back(static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 16));
  const std::string path = dir_.file("frame.bin");
  FILE* file = DKOpen(path.c_str(), 1, "w");
  ASSERT_NE(file, nullptr);
  // The 8 is the offset of the first sample in each plane, the same one used when the rows are
  // gathered below.
  EXPECT_EQ(JpegDumpMovieFrame(file, 8, planes[0].data(), planes[1].data(), planes[2].data(), w, h), 1) << ErrText();
  DKClose(file);
  const std::string frame = ReadFile(path);

  // The same frame coded whole by the codec: its scan data, from the end
  // of the scan header to the end-of-image marker.
  unsigned char* memory = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct codec{};
  jpeg_error_mgr errors{};
  codec.err = jpeg_std_error(&errors);
  jpeg_create_compress(&codec);
  // With a null pointer the codec allocates the buffer itself. Pointer and size are final only
  // after jpeg_finish_compress, and the caller has to free the memory.
  jpeg_mem_dest(&codec, &memory, &size);
  codec.image_width = w;
  codec.image_height = h;
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  // This must come after the defaults, which would set it back to 2. Colour is then halved across
  // but not down, and the coded bytes match the frame only with this sampling and the same quality
  // of 50.
  codec.comp_info[0].v_samp_factor = 1;
  jpeg_set_quality(&codec, 50, FALSE);
  jpeg_start_compress(&codec, TRUE);
  std::vector<uint8_t> row(w * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) row[3 * x + c] = planes[c][8 + 4 * (y * w + x)];
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&codec, &p, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  const std::string whole(reinterpret_cast<char*>(memory), size);
  std::free(memory);
  const size_t sos = whole.find("\xff\xda");
  ASSERT_NE(sos, std::string::npos);
  // The header's length counts its own two bytes but not the marker. With three channels it is 12,
  // so the scan starts 14 bytes after the marker.
  const size_t scan = sos + 2 + ((static_cast<uint8_t>(whole[sos + 2]) << 8) | static_cast<uint8_t>(whole[sos + 3]));
  // Two bytes are left off at the end, the end-of-image marker.
  EXPECT_EQ(frame, whole.substr(scan, whole.size() - 2 - scan));
  // Stuffed bytes stay; no marker does.
  EXPECT_NE(frame.find(std::string("\xff\x00", 2)), std::string::npos);
  for (size_t i = 0; i + 1 < frame.size(); ++i)
    if (static_cast<uint8_t>(frame[i]) == 0xff) EXPECT_EQ(frame[i + 1], 0) << i;
  EXPECT_EQ(JpegDumpMovieFrame(file, 0, planes[0].data(), planes[1].data(), planes[2].data(), 0, h), 0);
}

}  // namespace

}  // namespace jpegdb_test

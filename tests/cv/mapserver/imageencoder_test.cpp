/*
 * Checks the image encoders by running colour planes through them and reading the result back with
 * a separate decoder: DecodeGIF for the GIF encoders, libjpeg for JPEG and the GDB calls for the
 * native file. A test builds a Planes value from interleaved triples, passes it with an output
 * rectangle to Encode, drains the stream and compares pixels. The ZyqEncoder tests also look into
 * the private temporary folder, because the file behind the stream exists only as long as the
 * stream does.
 */
#include "cv/mapserver/imageencoder.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/render/objects/tyrnstreams.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/filemanager.h"
#include "gifdecode.h"

namespace imageencoder_test {

namespace {

// Three planes of one rectangle.
struct Planes {
  // Where the planes lie in the output's pixel coordinates: x, y, width, height. Element 0 of each
  // plane is the pixel at (rect.x, rect.y), and rows follow without padding.
  XOMRect rect;
  std::vector<uint8_t> r, g, b;
  Planes(XOMRect rect, const std::vector<uint8_t>& rgb) : rect(rect) {
    // Splits r,g,b triples into planes; an incomplete triple at the end is dropped.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
      r.push_back(rgb[i]);
      g.push_back(rgb[i + 1]);
      b.push_back(rgb[i + 2]);
    }
  }
};

std::vector<uint8_t> Drain(InputStream* stream) {
  std::vector<uint8_t> bytes;
  if (!stream) return bytes;
  unsigned char block[4096];
  // A result of zero or less ends the loop, so a read error looks like the end of the stream and
  // shows up only as missing bytes.
  for (int n; (n = stream->Read(block, static_cast<int>(sizeof block))) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  return bytes;
}

std::vector<uint8_t> Encoded(ImageEncoder& encoder, const Planes& p, const XOMRect& output, uint8_t back = 255) {
  std::unique_ptr<InputStream> stream(
      encoder.Encode(p.r.data(), p.g.data(), p.b.data(), p.rect, output, back, back, back));
  EXPECT_NE(stream, nullptr);
  if (!stream) return {};
  // Available is asked before the first read, since it has to announce the full length that
  // draining then yields.
  const int64_t available = stream->Available();
  std::vector<uint8_t> bytes = Drain(stream.get());
  EXPECT_EQ(available, static_cast<int64_t>(bytes.size()));
  return bytes;
}

TEST(GifEncoder, ColoursTakeTheirCubeEntry) {
  GifEncoder gif;
  // Each channel is rounded to the nearest of six levels 51 apart, and the index is 36r + 6g + b.
  // The fourth pixel sits on the rounding edge: 25 gives level 0, 26 gives 1 and 230 gives 5, so 0
  // + 6 + 5 = 11. The last one, 128, 77, 179, gives levels 3, 2 and 4, index 124.
  const Planes p(XOMRect(0, 0, 5, 1), {255, 0, 0, 255, 255, 255, 0, 0, 0, 25, 26, 230, 128, 77, 179});
  const DecodedGIF g = DecodeGIF(Encoded(gif, p, p.rect));
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.signature, "GIF87a");
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{180, 215, 0, 11, 3 * 36 + 2 * 6 + 4}));
  ASSERT_EQ(g.table.size(), 768u);
  // The cube fills the entries 0 to 215 and the remaining 40 are black. Entry 124, for example, is
  // 153, 102, 204.
  for (int i = 0; i < 256; ++i) {
    const bool cube = i < 216;
    EXPECT_EQ(g.table[3 * i], cube ? (i / 36) * 51 : 0) << i;
    EXPECT_EQ(g.table[3 * i + 1], cube ? (i / 6 % 6) * 51 : 0) << i;
    EXPECT_EQ(g.table[3 * i + 2], cube ? (i % 6) * 51 : 0) << i;
  }
}

TEST(GifBWEncoder, GreyIsTheTruncatedWeightedSum) {
  GifBWEncoder grey;
  // Weights of 0.30, 0.59 and 0.11 fit all four pixels. The last sums to 30 + 29.5 + 22 = 81.5 and
  // becomes 81, not 82. White needs the sum taken before truncation: cutting each term first would
  // give 76 + 150 + 28 = 254.
  const Planes p(XOMRect(0, 0, 4, 1), {1, 0, 0, 0, 0, 10, 255, 255, 255, 100, 50, 200});
  const DecodedGIF g = DecodeGIF(Encoded(grey, p, p.rect));
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.pixels, (std::vector<uint8_t>{0, 1, 255, 30 + 29 + 22}));
  for (int i = 0; i < 256; ++i) EXPECT_EQ(g.table[3 * i + 1], i);
}

// The grey encoder keeps a grey value as it is, so the decoded indexes show
// where each pixel came from.
TEST(ImageEncoder, PixelsOutsideTheDataTakeTheBackground) {
  std::vector<uint8_t> rgb;
  for (int v = 1; v <= 6; ++v) rgb.insert(rgb.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  const Planes p(XOMRect(2, 1, 3, 2), rgb);  // values 1 2 3 / 4 5 6
  // The output rectangle shares the coordinates of the planes' rectangle and may lie partly or
  // wholly outside it. For (3, 2, 3, 2) the first row starts at the data's second column and
  // second row, giving 5, 6 and one background pixel, and the second row lies below the data.
  struct Case {
    XOMRect output;
    std::vector<uint8_t> expected;
  } cases[] = {
      {XOMRect(2, 1, 3, 2), {1, 2, 3, 4, 5, 6}},
      {XOMRect(0, 0, 6, 4), {9, 9, 9, 9, 9, 9, /**/ 9, 9, 1, 2, 3, 9, /**/ 9, 9, 4, 5, 6, 9, /**/ 9, 9, 9, 9, 9, 9}},
      {XOMRect(3, 2, 3, 2), {5, 6, 9, 9, 9, 9}},
      {XOMRect(-5, -5, 2, 2), {9, 9, 9, 9}},
      // Rows that cross the data's rows beside it, left and right.
      {XOMRect(-5, 1, 2, 2), {9, 9, 9, 9}},
      {XOMRect(6, 1, 2, 2), {9, 9, 9, 9}},
  };
  // One encoder serves all cases, so anything it carried over from one output size to the next
  // would show in the pixels.
  GifBWEncoder grey;
  for (const Case& c : cases) {
    const DecodedGIF g = DecodeGIF(Encoded(grey, p, c.output, 9));
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.width, c.output.width);
    EXPECT_EQ(g.pixels, c.expected) << c.output.x << "," << c.output.y;
  }
}

TEST(ImageEncoder, EmptyOutputOrMissingPlanesGiveNoStream) {
  GifEncoder gif;
  const Planes p(XOMRect(0, 0, 1, 1), {1, 2, 3});
  // Encode is called directly here because Encoded reports a missing stream as a failure.
  EXPECT_EQ(gif.Encode(p.r.data(), p.g.data(), p.b.data(), p.rect, XOMRect(0, 0, 0, 5), 0, 0, 0), nullptr);
  EXPECT_EQ(gif.Encode(nullptr, p.g.data(), p.b.data(), p.rect, p.rect, 0, 0, 0), nullptr);
}

// Names in a folder, without those that begin with a dot; a folder that can't be opened gives an
// empty set.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Rows wider than the interleaving steps, the data starting off a step,
// come back pixel for pixel from the native file.
TEST(ZyqEncoder, WideRowsKeepEveryPixel) {
  // The data covers columns 3 to 152 of 160, which leaves three background columns on the left and
  // seven on the right.
  const int w = 150, h = 2, outW = 160;
  std::vector<uint8_t> rgb;
  // The casts wrap modulo 256, and the three formulas differ so that swapped channels would be
  // noticed.
  for (int i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 5 + 1), uint8_t(255 - i)});
  const Planes p(XOMRect(3, 0, w, h), rgb);
  CheapRegister();
  const std::string folder = FMPrivateTempDir();
  // The stream doesn't tell its path, so the new file is found by comparing the folder before and
  // after encoding.
  const std::set<std::string> before = Entries(folder);
  ZyqEncoder zyq;
  std::unique_ptr<InputStream> stream(
      zyq.Encode(p.r.data(), p.g.data(), p.b.data(), p.rect, XOMRect(0, 0, outW, h), 7, 8, 9));
  ASSERT_NE(stream, nullptr);
  std::string path;
  for (const std::string& e : Entries(folder))
    if (!before.count(e)) path = folder + "/" + e;
  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> pixels(static_cast<size_t>(outW) * h * 3);
  // Channel numbers count from 1, and the pixels come back interleaved in this order.
  const int channels[3] = {1, 2, 3};
  GDBByteChanIO(fp, 0, 0, 0, outW, h, pixels.data(), outW, h, 3, channels);
  GDBClose(fp);
  std::vector<uint8_t> expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < outW; ++x) {
      // Index of the source pixel under output column x; it is used only inside the data. Row 1,
      // column 3 gives 150, the first pixel of the second data row.
      const int i = y * w + x - 3;
      if (x < 3 || x >= 3 + w)
        expected.insert(expected.end(), {7, 8, 9});
      else
        expected.insert(expected.end(), {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    }
  EXPECT_EQ(pixels, expected);
}

TEST(ZyqEncoder, WritesANativeFileInAPrivateFolderThatGoesWithTheStream) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < 6; ++i) rgb.insert(rgb.end(), {uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)});
  const Planes p(XOMRect(0, 0, 3, 2), rgb);
  CheapRegister();
  const std::string folder = FMPrivateTempDir();
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  // Only the owner may read, write or enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const std::set<std::string> before = Entries(folder);

  ZyqEncoder zyq;
  std::unique_ptr<InputStream> stream(
      zyq.Encode(p.r.data(), p.g.data(), p.b.data(), p.rect, XOMRect(0, 0, 4, 2), 7, 8, 9));
  ASSERT_NE(stream, nullptr);
  std::set<std::string> made;
  for (const std::string& e : Entries(folder))
    if (!before.count(e)) made.insert(e);
  ASSERT_EQ(made.size(), 1u);
  const std::string path = folder + "/" + *made.begin();
  EXPECT_EQ(stream->Available(), DKSize(path.c_str()));

  FILE* fp = GDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(GDBChanNum(fp), 3);
  std::vector<uint8_t> pixels(4 * 2 * 3);
  const int channels[3] = {1, 2, 3};
  GDBByteChanIO(fp, 0, 0, 0, 4, 2, pixels.data(), 4, 2, 3, channels);
  GDBClose(fp);
  // The output is one column wider than the data, so each row ends in the background 7, 8, 9.
  EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 20, 30, 11, 21, 31, 12, 22, 32, 7, 8, 9,  //
                                          13, 23, 33, 14, 24, 34, 15, 25, 35, 7, 8, 9}));
  const std::vector<uint8_t> bytes = Drain(stream.get());
  EXPECT_EQ(static_cast<int64_t>(bytes.size()), DKSize(path.c_str()));
  // Destroying the stream removes its file, which is why every check that opens the path comes
  // before this.
  stream.reset();
  EXPECT_FALSE(DKCheck(path.c_str()));
}

struct DecodedJPEG {
  int width = 0, height = 0, components = 0;
  std::vector<uint8_t> rgb;
};

DecodedJPEG DecodeJPEG(const std::vector<uint8_t>& bytes) {
  DecodedJPEG out;
  jpeg_decompress_struct codec;
  jpeg_error_mgr errors;
  // The error manager has to be in place before the decompressor is created, because creation can
  // already report through it.
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&codec, TRUE);
  // Set after the header is read, as that step fills in the defaults, and before decompression
  // starts, which fixes the output format.
  codec.out_color_space = JCS_RGB;
  jpeg_start_decompress(&codec);
  out.width = static_cast<int>(codec.output_width);
  out.height = static_cast<int>(codec.output_height);
  out.components = codec.output_components;
  out.rgb.resize(static_cast<size_t>(out.width) * out.height * 3);
  while (codec.output_scanline < codec.output_height) {
    // output_scanline advances with each row read, so it gives both the place to write and the end
    // of the loop.
    JSAMPROW row = out.rgb.data() + static_cast<size_t>(codec.output_scanline) * out.width * 3;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return out;
}

TEST(JPegEncoder, DecodesToTheRenderedPlanes) {
  // Neither side is a multiple of 8, so the blocks at the right and lower edges are only partly
  // filled.
  const int width = 317, height = 203;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {uint8_t(x * 255 / width), uint8_t(y * 255 / height), uint8_t((x + y) % 256)});
  const Planes p(XOMRect(0, 0, width, height), rgb);
  JPegEncoder jpeg;
  const std::vector<uint8_t> bytes = Encoded(jpeg, p, p.rect);
  ASSERT_GT(bytes.size(), 11u);
  // Start-of-image marker, then the APP0 marker; two length bytes follow, which puts the JFIF name
  // at offset 6.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0}));
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "JFIF");
  const DecodedJPEG d = DecodeJPEG(bytes);
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  ASSERT_EQ(d.components, 3);
  double squares = 0;
  for (size_t i = 0; i < rgb.size(); ++i) squares += (double(rgb[i]) - d.rgb[i]) * (double(rgb[i]) - d.rgb[i]);
  // JPEG is lossy, so the test bounds the mean squared error instead of comparing bytes. 30 dB
  // allows about 65, roughly 8 levels per sample.
  const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / rgb.size()));
  EXPECT_GT(psnr, 30.0);
}

}  // namespace

}  // namespace imageencoder_test

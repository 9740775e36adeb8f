/*
 * Checks how samples are picked and converted when windows are copied or scaled between plain
 * buffers and tile layers. Buffer-to-buffer resampling is tested first, against values worked out
 * by hand or by formula, and then serves as the reference for reads from tile layers. Layers are
 * filled from a buffer, resampled, and read back through a buffer. The rule behind the expected
 * values is that output k of n takes the source sample under its centre, at (k + 0.5) * s / n
 * rounded down. Gaps, borders and unused bits are filled with marker values to show writes outside
 * the window.
 */
#include "base/render/objects/tyrnresample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "base/render/objects/tyrnprogress.h"
#include "tile_testutil.h"

namespace tyrnresample_test {

using tiletest::Codes;
using tiletest::Owner;

namespace {

// The source samples that a line of n outputs takes from s 8-bit samples
// numbered 0..s-1.
std::vector<int> Taken(double s, int n, double phase = 0) {
  // Each source sample holds its own index, so the output values are the indices that were taken.
  // As they are bytes, this works for lines of up to 256 samples, the two spare ones included.
  std::vector<uint8_t> source(static_cast<size_t>(std::ceil(s)) + 2);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i);
  // Output that is never written stays 255, which no index used here reaches.
  std::vector<uint8_t> out(static_cast<size_t>(n), 255);
  TYRNResampleBufferFromBuffer(out.data(), TYRN_RESAMPLE_8U, 1, n, 1, n, source.data(), TYRN_RESAMPLE_8U, 1, phase, 0,
                               s, 1, static_cast<int64_t>(source.size()));
  return std::vector<int>(out.begin(), out.end());
}

TEST(TYRNResample, StepsTakeTheSampleUnderEachOutputCentre) {
  // The step is 10 / 4 = 2.5, so the centres lie at 1.25, 3.75, 6.25 and 8.75 and give 1, 3, 6 and
  // 8. In the next line the step is 0.5, and each sample is taken twice.
  EXPECT_EQ(Taken(10, 4), (std::vector<int>{1, 3, 6, 8}));
  EXPECT_EQ(Taken(4, 8), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
  EXPECT_EQ(Taken(5, 5), (std::vector<int>{0, 1, 2, 3, 4}));
  // Every integer pair of a small range follows the centre rule.
  for (int s = 1; s <= 40; ++s)
    for (int n = 2; n <= 40; ++n) {
      // The product (k + 0.5) * s is exact in a double for these sizes, so a centre that falls
      // right on a sample boundary divides to exactly that integer. The loop starts at n = 2
      // because a single output does not follow the centre rule: for 10 samples the rule would
      // give 5, not 0.
      std::vector<int> want;
      for (int k = 0; k < n; ++k) want.push_back(static_cast<int>((k + 0.5) * s / n));
      EXPECT_EQ(Taken(s, n), want) << s << " -> " << n;
    }
  // A single output takes the window's first sample.
  EXPECT_EQ(Taken(10, 1), (std::vector<int>{0}));
}

TEST(TYRNResample, ConversionsClampAndTruncate) {
  struct Case {
    int from;
    double in;
    int to;
    double want;
  };
  const double nan = std::numeric_limits<float>::quiet_NaN();
  // Fractions are cut towards zero, so 12.9 gives 12 and -7.8 gives -7, and values out of range
  // stop at the limit of the target type. Not-a-number becomes 0. The lower limit from float to
  // 32-bit integer is -2147483647, one above the type's minimum. The largest 32-bit integer turns
  // into 2147483648 as a float, which has too few digits to hold it.
  const Case cases[] = {
      {TYRN_RESAMPLE_32R, 300.7, TYRN_RESAMPLE_8U, 255},
      {TYRN_RESAMPLE_32R, -1.5, TYRN_RESAMPLE_8U, 0},
      {TYRN_RESAMPLE_32R, 12.9, TYRN_RESAMPLE_8U, 12},
      {TYRN_RESAMPLE_32R, nan, TYRN_RESAMPLE_8U, 0},
      {TYRN_RESAMPLE_32R, -3000000000.0, TYRN_RESAMPLE_32S, -2147483647},
      {TYRN_RESAMPLE_32R, 3000000000.0, TYRN_RESAMPLE_32S, 2147483647},
      {TYRN_RESAMPLE_32R, -7.8, TYRN_RESAMPLE_32S, -7},
      {TYRN_RESAMPLE_32R, 70000.5, TYRN_RESAMPLE_16U, 65535},
      {TYRN_RESAMPLE_32R, -40000, TYRN_RESAMPLE_16S, -32768},
      {TYRN_RESAMPLE_16U, 40000, TYRN_RESAMPLE_16S, 32767},
      {TYRN_RESAMPLE_16U, 300, TYRN_RESAMPLE_8U, 255},
      {TYRN_RESAMPLE_16S, -5, TYRN_RESAMPLE_16U, 0},
      {TYRN_RESAMPLE_16S, -5, TYRN_RESAMPLE_8U, 0},
      {TYRN_RESAMPLE_16S, -5, TYRN_RESAMPLE_32R, -5},
      {TYRN_RESAMPLE_32S, 70000, TYRN_RESAMPLE_16U, 65535},
      {TYRN_RESAMPLE_32S, -70000, TYRN_RESAMPLE_16S, -32768},
      {TYRN_RESAMPLE_32S, 2147483647, TYRN_RESAMPLE_32R, 2147483648.0},
      {TYRN_RESAMPLE_8U, 200, TYRN_RESAMPLE_16S, 200},
  };
  for (const Case& c : cases) {
    uint8_t in[8] = {}, out[8] = {};
    // The sample is built in its own type and copied in as bytes, since a byte array promises
    // neither the alignment nor the type that a direct store would need.
    switch (c.from) {
      case TYRN_RESAMPLE_8U:
        in[0] = static_cast<uint8_t>(c.in);
        break;
      case TYRN_RESAMPLE_16U: {
        uint16_t v = static_cast<uint16_t>(c.in);
        std::memcpy(in, &v, 2);
        break;
      }
      case TYRN_RESAMPLE_16S: {
        int16_t v = static_cast<int16_t>(c.in);
        std::memcpy(in, &v, 2);
        break;
      }
      case TYRN_RESAMPLE_32S: {
        int32_t v = static_cast<int32_t>(c.in);
        std::memcpy(in, &v, 4);
        break;
      }
      case TYRN_RESAMPLE_32R: {
        float v = static_cast<float>(c.in);
        std::memcpy(in, &v, 4);
        break;
      }
    }
    // A single sample in and out, so only the conversion is at work. The step and line distance of
    // 4 bytes are wide enough for each of the types.
    TYRNResampleBufferFromBuffer(out, c.to, 4, 1, 1, 4, in, c.from, 4, 0, 0, 1, 1, 4);
    double got = 0;
    switch (c.to) {
      case TYRN_RESAMPLE_8U:
        got = out[0];
        break;
      case TYRN_RESAMPLE_16U: {
        uint16_t v;
        std::memcpy(&v, out, 2);
        got = v;
        break;
      }
      case TYRN_RESAMPLE_16S: {
        int16_t v;
        std::memcpy(&v, out, 2);
        got = v;
        break;
      }
      case TYRN_RESAMPLE_32S: {
        int32_t v;
        std::memcpy(&v, out, 4);
        got = v;
        break;
      }
      case TYRN_RESAMPLE_32R: {
        float v;
        std::memcpy(&v, out, 4);
        got = v;
        break;
      }
    }
    // A double holds every value of these sample types exactly, so plain equality is enough.
    EXPECT_EQ(got, c.want) << c.from << " " << c.in << " -> " << c.to;
  }
}

TEST(TYRNResample, InterleavedChannelsAndRefusedRequests) {
  // Channel 2 of a 3-sample pixel buffer into channel 1 of a 2-sample one.
  const uint8_t source[] = {1, 10, 100, 2, 20, 200, 3, 30, 255, 4, 40, 0};  // 2 x 2 pixels
  uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  // Both pointers start one sample into their first pixel. The steps of 3 and 2 then pick 10, 20,
  // 30 and 40 and write them to the odd places of out, while the nines between them must survive.
  TYRNResampleBufferFromBuffer(out + 1, TYRN_RESAMPLE_8U, 2, 2, 2, 4, source + 1, TYRN_RESAMPLE_8U, 3, 0, 0, 2, 2, 6);
  EXPECT_EQ(std::vector<int>(out, out + 8), (std::vector<int>{9, 10, 9, 20, 9, 30, 9, 40}));

  // Bit with anything else, or a non-positive size: nothing moves.
  uint8_t untouched[4] = {7, 7, 7, 7};
  // Three requests in turn: a bit source with a byte destination, a source width of 0, and a
  // destination line distance of 0.
  TYRNResampleBufferFromBuffer(untouched, TYRN_RESAMPLE_8U, 1, 4, 1, 4, source, TYRN_RESAMPLE_BIT, 1, 0, 0, 4, 1, 4);
  TYRNResampleBufferFromBuffer(untouched, TYRN_RESAMPLE_8U, 1, 4, 1, 4, source, TYRN_RESAMPLE_8U, 1, 0, 0, 0, 1, 4);
  TYRNResampleBufferFromBuffer(untouched, TYRN_RESAMPLE_8U, 1, 4, 1, 0, source, TYRN_RESAMPLE_8U, 1, 0, 0, 4, 1, 4);
  EXPECT_EQ(std::vector<int>(untouched, untouched + 4), (std::vector<int>{7, 7, 7, 7}));

  // Bits: 8 source bits 1011 0010 halved take bits 1, 3, 5, 7 -> 0100.
  const uint8_t bits = 0xB2;
  // All bits start set, so that the four behind the written ones show whether they were kept.
  // Widths and line distances of bit buffers count bits, and the highest bit of a byte comes
  // first.
  uint8_t half = 0xFF;
  TYRNResampleBufferFromBuffer(&half, TYRN_RESAMPLE_BIT, 1, 4, 1, 4, &bits, TYRN_RESAMPLE_BIT, 1, 0, 0, 8, 1, 8);
  EXPECT_EQ(half, 0x4F);  // the first four bits written, the rest kept
}

TEST(TYRNResample, UnscaledLinesMoveEveryByteAndNothingBeyond) {
  // Unscaled copies of one sample type, lines around the 16- and 64-byte
  // pieces they are moved in, between buffers of wider lines (a band of strip
  // rows to a tile and back) and of lines that follow each other. The
  // buffers end on the last byte moved, so that a read or write past a
  // line's end is caught; bytes between the lines must keep their value.
  struct Case {
    int type, width, lines, sourceGap, destinationGap;
  };
  const Case cases[] = {
      {TYRN_RESAMPLE_8U, 1, 3, 5, 2},     {TYRN_RESAMPLE_8U, 15, 4, 1, 3},  {TYRN_RESAMPLE_8U, 16, 4, 9, 0},
      {TYRN_RESAMPLE_8U, 17, 5, 0, 7},    {TYRN_RESAMPLE_8U, 31, 2, 33, 1}, {TYRN_RESAMPLE_8U, 32, 3, 1, 1},
      {TYRN_RESAMPLE_8U, 33, 3, 2, 0},    {TYRN_RESAMPLE_8U, 61, 9, 66, 0}, {TYRN_RESAMPLE_8U, 127, 127, 19873, 0},
      {TYRN_RESAMPLE_8U, 127, 6, 0, 0},   {TYRN_RESAMPLE_8U, 200, 1, 0, 0}, {TYRN_RESAMPLE_8U, 127, 125, 0, 19873},
      {TYRN_RESAMPLE_8U, 63, 3, 1, 2},    {TYRN_RESAMPLE_8U, 64, 3, 0, 1},  {TYRN_RESAMPLE_8U, 65, 4, 3, 0},
      {TYRN_RESAMPLE_8U, 128, 3, 1, 0},   {TYRN_RESAMPLE_8U, 129, 2, 0, 5}, {TYRN_RESAMPLE_16U, 32, 3, 2, 0},
      {TYRN_RESAMPLE_16U, 33, 3, 0, 2},   {TYRN_RESAMPLE_16U, 7, 3, 3, 1},  {TYRN_RESAMPLE_16U, 8, 3, 0, 5},
      {TYRN_RESAMPLE_16U, 127, 4, 10, 0}, {TYRN_RESAMPLE_32R, 3, 4, 1, 0},  {TYRN_RESAMPLE_32R, 5, 4, 0, 2},
      {TYRN_RESAMPLE_32R, 127, 3, 7, 1},
  };
  for (const Case& c : cases) {
    const int size = static_cast<int>(TYRNResampleSampleUnits(c.type));
    const int64_t bytes = int64_t{c.width} * size;
    const int64_t sourceStride = bytes + c.sourceGap, destinationStride = bytes + c.destinationGap;
    std::vector<uint8_t> source(static_cast<size_t>((c.lines - 1) * sourceStride + bytes));
    // The factor 13 alone would repeat every 256 bytes. The term i / 251 shifts the pattern, so
    // that data taken from 256 bytes too far on also differs.
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 13 + i / 251 + 1);
    // The expected buffer is built byte by byte, with the marker left in the gaps. The result
    // starts with the same marker, so one comparison covers both the moved bytes and the untouched
    // ones.
    std::vector<uint8_t> want(static_cast<size_t>((c.lines - 1) * destinationStride + bytes), 0xA5);
    for (int l = 0; l < c.lines; ++l)
      for (int64_t b = 0; b < bytes; ++b)
        want[static_cast<size_t>(l * destinationStride + b)] = source[static_cast<size_t>(l * sourceStride + b)];
    std::vector<uint8_t> got(want.size(), 0xA5);
    TYRNResampleBufferFromBuffer(got.data(), c.type, size, c.width, c.lines, destinationStride, source.data(), c.type,
                                 size, 0, 0, c.width, c.lines, sourceStride);
    EXPECT_EQ(got, want) << "type " << c.type << ", " << c.width << " x " << c.lines << ", gaps " << c.sourceGap
                         << " and " << c.destinationGap;
  }
}

class TYRNResampleTileTest : public tiletest::TileTest {};

// A 13 x 7 16-bit buffer of distinct values.
std::vector<int16_t> Pattern(int w, int h) {
  // For 13 x 7 the values run from -300 to 330 in steps of 7, so both signs occur and every
  // position can be told from every other.
  std::vector<int16_t> v(static_cast<size_t>(w) * h);
  for (int i = 0; i < w * h; ++i) v[static_cast<size_t>(i)] = static_cast<int16_t>(i * 7 - 300);
  return v;
}

TEST_F(TYRNResampleTileTest, TileLayerReadsEqualBufferResampling) {
  const int w = 13, h = 7;
  const std::vector<int16_t> full = Pattern(w, h);
  // Tiles of 5 x 3 cut the layer into three columns and three rows, the last column 3 wide and the
  // last row 1 high, so that windows cross tile edges and reach partial tiles.
  TYRNTileLayer* layer = MakeLayer(w, h, 2, 5, 3, 0, "Layer", 3);
  TYRNResampleTileLayerFromBuffer(layer, 0, 0, w, h, full.data(), TYRN_RESAMPLE_16S, 2, 0, 0, w, h, 2 * w, 0);
  struct Case {
    double x, y, width, height;
    int outW, outH;
  };
  // Unscaled and whole-factor reads (the first, the sixth and the last four) take
  // every source sample at a fixed distance from the last; the others do
  // not.
  const Case cases[] = {{0, 0, 13, 7, 13, 7},   {0, 0, 13, 7, 4, 3},  {2, 1, 10, 5, 4, 2}, {1.5, 0.25, 9, 6, 20, 11},
                        {3, 2, 7.5, 4.5, 5, 3}, {0, 0, 13, 7, 1, 1},  {3, 2, 9, 4, 9, 4},  {1.5, 0, 12, 6, 6, 3},
                        {0, 1, 13, 6, 13, 2},   {4.75, 6, 6, 1, 2, 1}};
  for (const Case& c : cases) {
    // No source sample has the value -1, so a pixel that only one of the two calls writes shows up
    // as a difference.
    std::vector<float> want(static_cast<size_t>(c.outW * c.outH), -1), got(want.size(), -1);
    // The buffer call takes a pointer and a fraction, so the window's origin is split. For x =
    // 4.75 and y = 6 the pointer moves to sample 6 * 13 + 4 = 82, and 0.75 is passed as the phase.
    // The tile layer call takes the origin whole.
    const double fx = std::floor(c.x), fy = std::floor(c.y);
    TYRNResampleBufferFromBuffer(want.data(), TYRN_RESAMPLE_32R, 4, c.outW, c.outH, 4 * c.outW,
                                 full.data() + static_cast<size_t>(fy * w + fx), TYRN_RESAMPLE_16S, 2, c.x - fx,
                                 c.y - fy, c.width, c.height, 2 * w);
    TYRNResampleBufferFromTileLayer(got.data(), TYRN_RESAMPLE_32R, 4, c.outW, c.outH, 4 * c.outW, layer, c.x, c.y,
                                    c.width, c.height);
    EXPECT_EQ(got, want) << c.x << "," << c.y << " " << c.width << "x" << c.height << " -> " << c.outW << "x" << c.outH;
  }
}

TEST_F(TYRNResampleTileTest, UnscaledByteWindowsComeOutOfTheTilesAsWritten) {
  // 77 x 23 bytes in tiles of 40 x 6: the last column and row of tiles are
  // partial (37 and 5 wide), and the windows take pieces of tiles both
  // wider and narrower than the 16 bytes that lines are moved in.
  const int w = 77, h = 23;
  std::vector<uint8_t> full(static_cast<size_t>(w * h));
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 11 + 3);
  TYRNTileLayer* layer = MakeLayer(w, h, 1, 40, 3, 0, "Layer", 6);
  TYRNResampleTileLayerFromBuffer(layer, 0, 0, w, h, full.data(), TYRN_RESAMPLE_8U, 1, 0, 0, w, h, w, 0);
  struct Case {
    int x, y, width, height;
  };
  // The cases are the full layer, an inner window, exactly the partial corner tile, two columns on
  // either side of the tile edge at x = 40 through all four tile rows, a single line, and a window
  // one tile wide that starts on the last line of a tile row.
  const Case cases[] = {{0, 0, 77, 23}, {3, 2, 70, 19}, {40, 18, 37, 5}, {39, 5, 2, 14}, {4, 0, 73, 1}, {0, 11, 40, 7}};
  for (const Case& c : cases) {
    // Lines of the result are three bytes further apart than they are wide, and those bytes must
    // keep the marker.
    const int64_t stride = c.width + 3;
    std::vector<uint8_t> want(static_cast<size_t>((c.height - 1) * stride + c.width), 0x5A);
    for (int l = 0; l < c.height; ++l)
      std::memcpy(want.data() + l * stride, full.data() + (c.y + l) * w + c.x, static_cast<size_t>(c.width));
    std::vector<uint8_t> got(want.size(), 0x5A);
    TYRNResampleBufferFromTileLayer(got.data(), TYRN_RESAMPLE_8U, 1, c.width, c.height, stride, layer, c.x, c.y,
                                    c.width, c.height);
    EXPECT_EQ(got, want) << c.x << "," << c.y << " " << c.width << "x" << c.height;
  }
}

TEST_F(TYRNResampleTileTest, WritesMarkTilesModifiedAndFetchFirstWhenAsked) {
  TYRNTileLayer* layer = MakeLayer(20, 10, 1, 8, 3, 0, "Layer", 4);
  Owner owner(layer);  // fills (x + 3y) % 251
  const uint8_t ones[4] = {200, 201, 202, 203};
  // A 2 x 2 buffer stretched over a 4 x 4 window that spans four tiles.
  TYRNResampleTileLayerFromBuffer(layer, 6, 2, 4, 4, ones, TYRN_RESAMPLE_8U, 1, 0, 0, 2, 2, 2, 1);
  EXPECT_EQ(owner.regions.size(), 2u);  // one request per band of tile rows
  EXPECT_EQ(layer->GetValue(6, 2, nullptr), 200);
  EXPECT_EQ(layer->GetValue(9, 2, nullptr), 201);
  EXPECT_EQ(layer->GetValue(6, 5, nullptr), 202);
  EXPECT_EQ(layer->GetValue(9, 5, nullptr), 203);
  EXPECT_EQ(layer->GetValue(5, 2, nullptr), (5 + 6) % 251);  // beside the window: fetched data
  EXPECT_EQ(layer->GetValue(10, 6, nullptr), (10 + 18) % 251);
  ASSERT_NE(layer->GetModifiedRect(), nullptr);
  // The modified area grows to whole tiles: two columns of 8 and two rows of 4, although only 4 x
  // 4 pixels were written.
  EXPECT_EQ(tiletest::RectText(*layer->GetModifiedRect()), "0,0,16,8");
  for (int c = 0; c <= 1; ++c)
    for (int r = 0; r <= 1; ++r) EXPECT_TRUE(layer->GetAllocTileRef2(c, r)->IsModified());
  // The tile beside the window may be missing altogether; if it exists, it must not be marked.
  EXPECT_FALSE(layer->GetAllocTileRef2(2, 0) && layer->GetAllocTileRef2(2, 0)->IsModified());
}

TEST_F(TYRNResampleTileTest, TileLayerToTileLayerAcrossTileSizes) {
  const int w = 13, h = 7;
  const std::vector<int16_t> full = Pattern(w, h);
  TYRNTileLayer* source = MakeLayer(w, h, 2, 5, 3, 0, "Source", 3);
  TYRNResampleTileLayerFromBuffer(source, 0, 0, w, h, full.data(), TYRN_RESAMPLE_16S, 2, 0, 0, w, h, 2 * w, 0);
  TYRNTileLayer* target = MakeLayer(9, 9, 4, 4, 3, 0, "Target", 2);
  Codes progress(GetTYRNProgressMonitor());
  TYRNResampleTileLayerFromTileLayer(target, 1, 1, 7, 7, source, 2.5, 1, 9, 5);
  EXPECT_EQ(progress.Count(JLoadProgressEvent::Code), 4);  // destination tile rows 0..3

  std::vector<float> want(49), got(49);
  TYRNResampleBufferFromBuffer(want.data(), TYRN_RESAMPLE_32R, 4, 7, 7, 28, full.data() + 1 * w + 2, TYRN_RESAMPLE_16S,
                               2, 0.5, 0, 9, 5, 2 * w);
  TYRNResampleBufferFromTileLayer(got.data(), TYRN_RESAMPLE_32R, 4, 7, 7, 28, target, 1, 1, 7, 7);
  EXPECT_EQ(got, want);
  EXPECT_EQ(target->GetModifiedRect(), nullptr);  // the caller marks what it wants
}

// Large windows are resampled by two threads, and in batches where they
// would lock more tiles than a view keeps: every destination pixel still
// holds the sample under its centre, and the edges of the window stay as
// they were.
TEST_F(TYRNResampleTileTest, LargeWindowsBetweenTileLayersTakeTheSampleUnderEachCentre) {
  const int w = 1500, h = 1100;
  std::vector<uint8_t> full(static_cast<size_t>(w) * h);
  // The cast keeps bits 24 to 31 of the product. This scatters the values of neighbouring samples,
  // so that a pick that is off by one rarely goes unnoticed.
  for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i * 2654435761u >> 24);
  struct Case {
    int sourceTile, targetTile;
  };
  // Equal large tiles, equal small tiles, and a pair of sizes in which neither divides the other.
  const Case cases[] = {{127, 127}, {16, 16}, {64, 20}};
  for (const Case& c : cases) {
    TYRNTileLayer* source = MakeLayer(w, h, 1, c.sourceTile, 3, 0, "Source");
    TYRNResampleTileLayerFromBuffer(source, 0, 0, w, h, full.data(), TYRN_RESAMPLE_8U, 1, 0, 0, w, h, w, 0);
    const int ow = 700, oh = 420;
    // The target is two pixels larger each way than the window, which leaves a border one pixel
    // wide. It is filled with 7 first and must still hold 7 at the end.
    TYRNTileLayer* target = MakeLayer(ow + 2, oh + 2, 1, c.targetTile, 3, 0, "Target");
    std::vector<uint8_t> blank(static_cast<size_t>(ow + 2) * (oh + 2), 7);
    TYRNResampleTileLayerFromBuffer(target, 0, 0, ow + 2, oh + 2, blank.data(), TYRN_RESAMPLE_8U, 1, 0, 0, ow + 2,
                                    oh + 2, ow + 2, 0);
    Codes progress(GetTYRNProgressMonitor());
    TYRNResampleTileLayerFromTileLayer(target, 1, 1, ow, oh, source, 3, 2, 1491, 1087);
    EXPECT_EQ(progress.Count(JLoadProgressEvent::Code), oh / c.targetTile + 1) << c.targetTile;
    std::vector<uint8_t> got(blank.size());
    TYRNResampleBufferFromTileLayer(got.data(), TYRN_RESAMPLE_8U, 1, ow + 2, oh + 2, ow + 2, target, 0, 0, ow + 2,
                                    oh + 2);
    int wrong = 0;
    for (int y = 0; y < oh + 2; ++y)
      for (int x = 0; x < ow + 2; ++x) {
        int want = 7;
        if (x >= 1 && x <= ow && y >= 1 && y <= oh) {
          // The centre rule in whole numbers, with both parts doubled to avoid the half. For x = 1
          // this is 3 + 1491 / 1400 = 4, and for x = 700 it is 3 + 1489 = 1492, still inside the
          // source.
          const int sx = 3 + (2 * (x - 1) + 1) * 1491 / (2 * ow);
          const int sy = 2 + (2 * (y - 1) + 1) * 1087 / (2 * oh);
          want = full[static_cast<size_t>(sy) * w + sx];
        }
        // Mismatches are counted and checked once, since a check for each of the 702 x 422 pixels
        // could flood the output.
        wrong += got[static_cast<size_t>(y) * (ow + 2) + x] != want;
      }
    EXPECT_EQ(wrong, 0) << c.sourceTile << " -> " << c.targetTile;
  }
}

TEST_F(TYRNResampleTileTest, BitLayersResampleBitByBit) {
  TYRNTileLayer* source = MakeLayer(16, 8, 10, 8, 3, 0, "Source", 4);
  // The lines are packed without padding, 16 bits each, with the highest bit of a byte first.
  std::vector<uint8_t> bits(16);  // 16 x 8 bits: a checkerboard of 2 x 2 cells
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      if (((x / 2) + (y / 2)) % 2) bits[static_cast<size_t>((y * 16 + x) / 8)] |= 0x80 >> ((y * 16 + x) % 8);
  TYRNResampleTileLayerFromBuffer(source, 0, 0, 16, 8, bits.data(), TYRN_RESAMPLE_BIT, 1, 0, 0, 16, 8, 16, 0);
  // Tiles 3 bits wide put the tile edges in the middle of bytes, so the copy cannot work in whole
  // bytes.
  TYRNTileLayer* target = MakeLayer(8, 4, 10, 3, 3, 0, "Target", 3);
  TYRNResampleTileLayerFromTileLayer(target, 0, 0, 8, 4, source, 0, 0, 16, 8);
  uint8_t out[4] = {};
  // Eight bits to a line make one byte for each of the four lines, so out[y] is a whole line.
  TYRNResampleBitBufferFromTileLayer(out, 8, 4, target, 0, 0, 8, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ((out[y] & (0x80 >> x)) != 0, ((x + y) % 2) == 1) << x << "," << y;

  // Bit and byte layers do not mix.
  TYRNTileLayer* bytes = MakeLayer(8, 4, 1, 4, 3, 0, "Bytes", 4);
  TYRNResampleTileLayerFromTileLayer(bytes, 0, 0, 8, 4, source, 0, 0, 16, 8);
  // The request is turned down before the target gets a single tile.
  EXPECT_EQ(bytes->GetNumTiles(), 0);
}

}  // namespace

}  // namespace tyrnresample_test

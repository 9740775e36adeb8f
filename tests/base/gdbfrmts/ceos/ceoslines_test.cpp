// The line reader of CEOS function channels.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/ceos/ceosrecord.h"
#include "base/low/diskfile.h"
#include "testsupport.h"

namespace ceoslines_test {

namespace {

// An open image file, attached under its handle while it lives.
struct ImageFile {
  ImageFile(const std::string& path, const CEOSImageDescription& image) {
    fp = DKOpen(path.c_str(), 98, "r");
    CEOSAttachImage(fp, image);
  }
  ~ImageFile() {
    CEOSForgetImage(fp);
    DKClose(fp);
  }
  FILE* fp;
};

// The output sample as a number, read by the output type of the code.
double Sample(int dataType, const std::vector<uint8_t>& out) {
  switch (dataType) {
    case 3:
    case 11: {
      int16_t v;
      std::memcpy(&v, out.data(), 2);
      return v;
    }
    case 4:
    case 12: {
      uint16_t v;
      std::memcpy(&v, out.data(), 2);
      return v;
    }
    default:
      if (CEOSOutputSampleSize(dataType) == 1) return out[0];
      float v;
      std::memcpy(&v, out.data(), 4);
      return v;
  }
}

TEST(CEOSLineReader, EveryDataTypeCodeBecomesItsOutputSample) {
  struct Case {
    int dataType;
    std::vector<uint8_t> pixel;  // as stored, most significant byte first
    int component;
    double expected;
  } cases[] = {
      {1, {0x85}, 0, 4},  // -123 + 127
      {1, {0x7F}, 0, 254},
      {1, {0x80}, 0, 0},  // -128 stays at the bottom instead of wrapping to 255
      {2, {0xC8}, 0, 200},
      {3, {0xFF, 0x38}, 0, -200},
      {4, {0xEA, 0x60}, 0, 60000},
      {5, {0xFF, 0xFF, 0xFF, 0x9C}, 0, -100},
      {6, {0x80, 0x00, 0x00, 0x01}, 0, 2},  // 2147483649 - 2147483647
      {7, {0x3F, 0xC0, 0x00, 0x00}, 0, 1.5},
      {8, {0x40, 0x02, 0, 0, 0, 0, 0, 0}, 0, 2.25},
      {9, {0x85, 0x10}, 1, 143},  // signed components as code 1
      {10, {7, 9}, 0, 7},
      {10, {7, 9}, 1, 9},
      {11, {0x00, 0x05, 0xFF, 0xFE}, 1, -2},
      {12, {0x00, 0x05, 0xFF, 0xFE}, 0, 5},
      {13, {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFD}, 1, -3},
      {14, {0x80, 0, 0, 0x09, 0, 0, 0, 0}, 0, 10},
      {15, {0, 0, 0, 0, 0x40, 0x20, 0, 0}, 1, 2.5},
  };
  TempDir dir;
  const int prefix = 4, first = 16;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.dataType << " component " << c.component);
    const int group = static_cast<int>(c.pixel.size());
    // The record: a prefix, then the pixel and a different one that a
    // wrong step would pick up.
    std::string bytes(first, '\0');
    bytes += std::string(prefix, 'P');
    bytes.append(c.pixel.begin(), c.pixel.end());
    bytes += std::string(group, '\x55');
    WriteFile(dir.file("image"), bytes);
    CEOSImageDescription image;
    image.dataType = c.dataType;
    image.bytesPerPixel = group;
    image.pixelsPerRecord = 2;
    image.recordsPerLine = 1;
    image.recordLength = prefix + 2 * group;
    image.prefixBytes = prefix;
    image.interleave = 1;
    image.channels = 1;
    image.lines = 1;
    image.firstRecordOffset = first;
    image.hasImageFile = true;
    ImageFile file(dir.file("image"), image);
    std::vector<uint8_t> out(2 * 4, 0xAA);
    EXPECT_EQ(CEOSLineReader(file.fp, c.component, 0, 1, out.data()), 1);
    EXPECT_DOUBLE_EQ(Sample(c.dataType, out), c.expected);
    // Exactly one sample was written.
    EXPECT_EQ(out[CEOSOutputSampleSize(c.dataType)], 0xAA);
  }
}

// Lines split over records, channels of a line-interleaved image and a
// first record beyond 4 GiB (a sparse file).
TEST(CEOSLineReader, PiecesChannelsAndLargeOffsets) {
  TempDir dir;
  const std::string path = dir.file("image");
  CEOSImageDescription image;
  image.dataType = 2;
  image.bytesPerPixel = 1;
  image.pixelsPerRecord = 3;
  image.recordsPerLine = 2;
  image.prefixBytes = 4;
  image.recordLength = 4 + 3 + 1;  // prefix, three pixels, one suffix byte
  image.interleave = 2;
  image.channels = 2;
  image.lines = 2;
  image.firstRecordOffset = int64_t{5} << 30;
  image.hasImageFile = true;
  {
    FILE* out = DKOpen(path.c_str(), 98, "w");
    ASSERT_NE(out, nullptr);
    // Record r holds piece r % 2 of line group r / 2 = (line - 1) x 2 + (channel - 1).
    for (int r = 0; r < 8; ++r) {
      const int channel = (r / 2) % 2 + 1, line = r / 4 + 1, piece = r % 2;
      uint8_t record[8] = {'P', 'P', 'P', 'P', 0xEE, 0xEE, 0xEE, 'S'};
      for (int i = 0; i < 3 && piece * 3 + i < 5; ++i)
        record[4 + i] = static_cast<uint8_t>(100 * channel + 10 * line + piece * 3 + i);
      ASSERT_EQ(DKWrite(out, record, image.firstRecordOffset + r * 8, 8), 8);
    }
    DKClose(out);
  }
  ImageFile file(path, image);
  struct Case {
    int code, line;
  } cases[] = {{0, 0}, {2, 0}, {3, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "code " << c.code << " line " << c.line);
    std::vector<uint8_t> line(5, 0xAA);
    EXPECT_EQ(CEOSLineReader(file.fp, c.code, c.line, 5, line.data()), 1);
    const int channel = c.code / 2 + 1;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(line[i], 100 * channel + 10 * (c.line + 1) + i) << i;
  }
  // Fewer pixels than a line holds stop inside the first piece.
  std::vector<uint8_t> part(3, 0xAA);
  EXPECT_EQ(CEOSLineReader(file.fp, 0, 0, 2, part.data()), 1);
  EXPECT_EQ(part, (std::vector<uint8_t>{110, 111, 0xAA}));
  // A line past the end of the file reads as zeros.
  std::vector<uint8_t> beyond(5, 0xAA);
  EXPECT_EQ(CEOSLineReader(file.fp, 0, 2, 5, beyond.data()), 0);
  EXPECT_EQ(beyond, std::vector<uint8_t>(5, 0));
  // A handle without a description is left alone.
  CEOSForgetImage(file.fp);
  EXPECT_EQ(CEOSLineReader(file.fp, 0, 0, 5, beyond.data()), 0);
  CEOSAttachImage(file.fp, image);
}

}  // namespace

}  // namespace ceoslines_test

// The DFAD word stream on files made here: words unpacked two to nine
// bytes, the word after a block's last skipped, features stepped over.
#include "base/gdbfrmts/dfad/dfadstream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace dfadstream_test {

namespace {

// 36-bit words packed two to nine bytes, most significant first.
std::string Pack(const std::vector<uint64_t>& words) {
  std::string bits;
  for (uint64_t w : words)
    for (int b = 35; b >= 0; --b) bits += (w >> b & 1) ? '1' : '0';
  while (bits.size() % 8) bits += '0';
  std::string bytes;
  for (size_t i = 0; i < bits.size(); i += 8) bytes += static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2));
  return bytes;
}

uint64_t Word(const DFADFileInfo& r) {
  uint64_t w = 0;
  for (int i = 0; i < 4; ++i) w = w << 8 | r.window[i];
  return w << 4 | r.window[4] >> 4;
}

// A stream file with its record in the driver's list.
struct Stream {
  TempDir dir;
  FILE* fp = nullptr;
  DFADFileInfo record;
  explicit Stream(const std::string& data) {
    const std::string path = dir.file("dfad.bin");
    WriteFile(path, std::string(DFAD_STREAM_START, '\0') + data);
    fp = DKOpen(path.c_str(), 1, "r");
    record.handle = fp;
    record.next = DFADFiles();
    DFADFiles() = &record;
  }
  ~Stream() {
    for (DFADFileInfo** link = &DFADFiles(); *link; link = &(*link)->next)
      if (*link == &record) {
        *link = record.next;
        break;
      }
    DKClose(fp);
  }
};

TEST(DFADStream, WordsAreThirtySixBitsTwoToNineBytes) {
  Stream s(std::string("\x12\x34\x56\x78\x9A\xBC\xDE\xF0\x12", 9));
  ASSERT_NE(s.fp, nullptr);
  EXPECT_EQ(DFADReadWord(s.fp), 1);
  EXPECT_EQ(Word(s.record), 0x123456789u);
  EXPECT_EQ(DFADReadWord(s.fp), 1);
  EXPECT_EQ(Word(s.record), 0xABCDEF012u);
  EXPECT_EQ(DFADReadWord(s.fp), 0);
  EXPECT_EQ(DFADReadWord(nullptr), -1);
}

TEST(DFADStream, TheWordAfterABlocksLastIsSkipped) {
  std::vector<uint64_t> block;
  for (uint64_t i = 0; i < DFAD_BLOCK_WORDS; ++i) block.push_back(i * 7919 + 1);
  for (bool padded : {true, false}) {
    SCOPED_TRACE(padded);
    std::vector<uint64_t> words = block;
    std::string data;
    if (padded) {
      // The word after the block, four zero bytes, then the next block
      // from a byte boundary.
      data = Pack(words) + Pack({0x111111111}) + std::string(4, '\0') + Pack({0x222222222, 0x333333333});
    } else {
      words.push_back(0x111111111);  // dropped
      words.push_back(0x222222222);
      words.push_back(0x333333333);
      data = Pack(words);
    }
    Stream s(data);
    for (size_t i = 0; i < block.size(); ++i) {
      ASSERT_EQ(DFADReadWord(s.fp), 1);
      ASSERT_EQ(Word(s.record), block[i]) << i;
    }
    ASSERT_EQ(DFADReadWord(s.fp), 1);
    EXPECT_EQ(Word(s.record), 0x222222222u);
    EXPECT_EQ(s.record.wordsInBlock, 1);
    ASSERT_EQ(DFADReadWord(s.fp), 1);
    EXPECT_EQ(Word(s.record), 0x333333333u);
  }
}

// Header words: w0 and w1 give the feature number (w1 >> 2) + w0 * 64 and
// the type in w1's low two bits; the word after a header gives the count
// of further words.
uint64_t Header(int number, int type) {
  return static_cast<uint64_t>(number / 64) << 28 | static_cast<uint64_t>((number % 64) << 2 | type) << 20;
}

TEST(DFADStream, FeaturesAreSteppedOverToTheEnd) {
  // Feature 77 (type 0) with 2 words after its count word, then feature 130
  // (type 1) with 1, then the end marker.
  Stream s(Pack({Header(77, 0), 2, 0xA, 0xB, Header(130, 1), 1, 0xC, Header(0, 3), 0}));
  ASSERT_EQ(DFADReadWord(s.fp), 1);
  EXPECT_EQ(DFADNextFeature(s.fp), 1);
  EXPECT_EQ(s.record.feature, 130);
  EXPECT_EQ(DFADNextFeature(s.fp), 0);
  // The end marker itself: the stream is rewound.
  EXPECT_EQ(s.record.window[1] & 3, 3);
  EXPECT_EQ(DFADNextFeature(s.fp), 0);
  EXPECT_EQ(s.record.position, DFAD_STREAM_START);
  EXPECT_EQ(s.record.feature, 0);
  EXPECT_EQ(s.record.phase, 0);
  EXPECT_EQ(s.record.wordsInBlock, 0);
  EXPECT_EQ(DFADNextFeature(nullptr), -1);
}

}  // namespace

}  // namespace dfadstream_test

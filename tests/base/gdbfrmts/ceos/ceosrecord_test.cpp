/*
 * Checks the decoding of single CEOS records and what is derived from them, on records built in
 * memory without opening a file. Built lays out the bytes and Make turns them into a CEOSRecord,
 * so the fields have to be put in first. Records keeps the results and releases them when it goes
 * out of scope. The tests then read fields, collect the calibration from three leader records and
 * search a list, while the last one computes record positions from an image description alone.
 */
#include "base/gdbfrmts/ceos/ceosrecord.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace ceosrecord_test {

namespace {

// A record of `length` bytes (blanks after the header) with the type code
// bytes and text fields put at 1-based positions.
struct Built {
  // The length counts the 12 header bytes too and must be at least 12, or the copy below would run
  // past the string. Sequence number and length are stored most significant byte first.
  Built(uint8_t a, uint8_t b, uint8_t c, uint8_t d, int length) : bytes(length, ' ') {
    const uint8_t header[12] = {
        0, 0, 0, 7, a, b, c, d, uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
    std::memcpy(&bytes[0], header, 12);
  }
  // Position 13 is the first byte after the header. The text overwrites as many bytes as it has
  // and must end within the record: beyond it the string would grow while the length in the header
  // stayed the same.
  Built& Put(int position, const std::string& text) {
    bytes.replace(position - 1, text.size(), text);
    return *this;
  }
  CEOSRecord Make() const {
    CEOSRecord record;
    auto p = reinterpret_cast<const uint8_t*>(bytes.data());
    CEOSRecordFromHeader(&record, p, p + 12, bytes.size() - 12);
    return record;
  }
  std::string bytes;
};

// The destructor also runs when a failed ASSERT leaves the test early, so the records are released
// on that path too.
struct Records {
  std::vector<CEOSRecord> list;
  ~Records() {
    for (CEOSRecord& r : list) CEOSReleaseRecord(&r);
  }
};

TEST(CEOSRecord, HeaderAndFields) {
  Built built(18, 50, 18, 20, 64);
  // The fields follow one another without gaps: 13 to 28 a real, 29 to 36 an integer, 37 to 40
  // text, 41 to 44 binary. The real has a Fortran D exponent, which the reader must take like an
  // E: 0.1234567D+02 is 12.34567.
  built.Put(13, "0.1234567D+02   ").Put(29, "      42").Put(37, "ABCD").Put(41, std::string("\x01\x02\x03\x04", 4));
  Records records;
  records.list.push_back(built.Make());
  const CEOSRecord& r = records.list[0];
  EXPECT_EQ(r.sequence, 7);
  EXPECT_EQ(r.length, 64);
  EXPECT_EQ(r.typeCode, CEOS_RADIOMETRIC_DATA);

  double real = 0;
  EXPECT_EQ(CEOSReadField(&r, 13, "E16.7", &real), 1);
  EXPECT_DOUBLE_EQ(real, 12.34567);
  int32_t integer = 0;
  // The descriptor letter is accepted in lower case as well.
  EXPECT_EQ(CEOSReadField(&r, 29, "i8", &integer), 1);
  EXPECT_EQ(integer, 42);
  // One byte more than the field is wide, for the terminating null.
  char text[5];
  EXPECT_EQ(CEOSReadField(&r, 37, "A4", text), 1);
  EXPECT_STREQ(text, "ABCD");
  uint32_t word = 0;
  EXPECT_EQ(CEOSReadField(&r, 41, "B4", &word), 1);
  // The four bytes are taken most significant first, whatever the byte order of the machine.
  EXPECT_EQ(word, 0x01020304u);

  // Fields that would reach past the record, and unknown descriptors,
  // leave the output alone.
  integer = -5;
  // Bytes 57 to 64 are blank, and a blank field still counts as read.
  EXPECT_EQ(CEOSReadField(&r, 57, "I8", &integer), 1);  // ends on the last byte
  EXPECT_EQ(CEOSReadField(&r, 58, "I8", &integer), 0);  // one byte past
  EXPECT_EQ(CEOSReadField(&r, 1, "I0", &integer), 0);
  EXPECT_EQ(CEOSReadField(&r, 1, "X4", &integer), 0);
}

// A length is refused when it is shorter than the 12 header bytes (11 and 0) or longer than the 40
// bytes at hand (100). The refused record is left empty, so there is nothing to release.
TEST(CEOSRecord, DamagedLengthsAreRefused) {
  for (int length : {11, 0, 100}) {
    SCOPED_TRACE(length);
    Built built(18, 50, 18, 20, 40);
    // This is the lowest byte of the length; the three above it are zero for a 40-byte record, so
    // the header now claims exactly `length`.
    built.bytes[11] = static_cast<char>(length);  // header claims this length
    CEOSRecord r;
    auto p = reinterpret_cast<const uint8_t*>(built.bytes.data());
    CEOSRecordFromHeader(&r, p, p + 12, built.bytes.size() - 12);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.data, nullptr);
  }
  EXPECT_EQ(CEOSRecordLength(nullptr), -1);
}

// Only whole groups are reversed. With groups of 2 the seventh byte is copied as it is, with
// groups of 4 the last three are. The second call uses one buffer for input and output, so
// reversing in place has to work.
TEST(CEOSRecord, ReverseBytesKeepsTheRemainder) {
  const uint8_t in[7] = {1, 2, 3, 4, 5, 6, 7};
  uint8_t out[7];
  CEOSReverseBytes(out, in, 7, 2);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 7), (std::vector<uint8_t>{2, 1, 4, 3, 6, 5, 7}));
  uint8_t same[7] = {1, 2, 3, 4, 5, 6, 7};
  CEOSReverseBytes(same, same, 7, 4);
  EXPECT_EQ(std::vector<uint8_t>(same, same + 7), (std::vector<uint8_t>{4, 3, 2, 1, 5, 6, 7}));
}

// The three leader records that carry the calibration.
void LeaderRecords(Records* records, const char* tableCount) {
  Built summary(18, 10, 18, 20, 470);
  summary.Put(453, "       3.5000000");
  Built processing(18, 120, 18, 20, 5004);
  // The coefficients are 16 bytes wide and start at 4908, so the sixth is at 4908 + 5 * 16 = 4988.
  // The four between them stay blank.
  processing.Put(4649, "      -1.2500000").Put(4908, "  0.1000000E+01").Put(4988, "  0.6000000E+01");
  Built radiometric(18, 50, 18, 20, 8340);
  radiometric.Put(61, tableCount).Put(85, "   2").Put(89, "  0.2500000E+00").Put(105, "  0.7500000E+00");
  radiometric.Put(8317, "      10.0000000");
  // The Built objects end with this function while the records are read later, so a record must
  // not depend on the bytes it was made from.
  for (Built* b : {&summary, &processing, &radiometric}) records->list.push_back(b->Make());
}

TEST(CEOSRecord, CalibrationFromTheLeader) {
  Records records;
  LeaderRecords(&records, "       2");
  // The caller owns the block, hence the unique_ptr.
  std::unique_ptr<CEOSCalibration> block(CEOSGetCalibration(records.list));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->tableCount, 2);
  EXPECT_EQ(block->secondCount, 2);
  EXPECT_DOUBLE_EQ(block->table[0], 0.25);
  EXPECT_DOUBLE_EQ(block->table[1], 0.75);
  EXPECT_DOUBLE_EQ(block->coefficients[0], 1.0);
  EXPECT_DOUBLE_EQ(block->coefficients[5], 6.0);
  EXPECT_DOUBLE_EQ(block->processingValue, -1.25);
  EXPECT_DOUBLE_EQ(block->summaryValue, 3.5);
  EXPECT_DOUBLE_EQ(block->offset, 10.0);

  Records tooMany;
  LeaderRecords(&tooMany, "     513");
  EXPECT_EQ(CEOSGetCalibration(tooMany.list), nullptr);

  // Without the data set summary there is no block.
  Records partial;
  LeaderRecords(&partial, "       2");
  // Releasing the summary takes it out of the search. The destructor of Records releases it once
  // more, so a second release has to be harmless.
  CEOSReleaseRecord(&partial.list[0]);
  EXPECT_EQ(CEOSGetCalibration(partial.list), nullptr);
}

// The three arguments after the type are compared with the record's numbers in order, and -1
// matches anything. All must fit the same record: 1 belongs to the second record and 20 to the
// third, so that search finds nothing. The result points into the list, which must not grow while
// it is used.
TEST(CEOSRecord, FindRecordMatchesNumbers) {
  Records records;
  for (int i = 0; i < 3; i++) {
    records.list.push_back(Built(18, 50, 18, 20, 16).Make());
    records.list.back().numbers[0] = i;
    records.list.back().numbers[2] = 10 * i;
  }
  EXPECT_EQ(CEOSFindRecord(records.list, CEOS_RADIOMETRIC_DATA, 2, -1, -1), &records.list[2]);
  EXPECT_EQ(CEOSFindRecord(records.list, CEOS_RADIOMETRIC_DATA, -1, -1, 10), &records.list[1]);
  EXPECT_EQ(CEOSFindRecord(records.list, CEOS_RADIOMETRIC_DATA, 1, -1, 20), nullptr);
  EXPECT_EQ(CEOSFindRecord(records.list, CEOS_FILE_DESCRIPTOR, -1, -1, -1), nullptr);
}

// Interleave 1 counts lines only, giving 5 - 1 = 4. Interleave 2 keeps the channels of a line
// together: 4 * 3 + 1 = 13. Interleave 3 stores whole channels one after another: 2 * 2000000 + 4
// = 4000004.
TEST(CEOSRecord, RecordLocatorPerInterleave) {
  CEOSImageDescription image;
  image.hasImageFile = true;
  image.recordsPerLine = 2;
  image.recordLength = 1000;
  image.channels = 3;
  image.lines = 2000000;
  image.firstRecordOffset = 720;
  struct Case {
    int interleave, channel, line;
    int64_t record;
  } cases[] = {
      {1, 1, 1, 0},
      {1, 2, 5, 4},
      {2, 2, 5, 13},
      {3, 3, 5, 4000004},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interleave);
    image.interleave = c.interleave;
    int64_t number = 0, offset = 0;
    CEOSLocateRecord(image, c.channel, c.line, &number, &offset);
    // Each line takes two records and numbers start at 1, so the last case gives record 8000009 at
    // byte 8000008720.
    EXPECT_EQ(number, c.record * 2 + 1);
    EXPECT_EQ(offset, c.record * 2 * 1000 + 720);  // beyond 32 bits for the last case
  }
  image.hasImageFile = false;
  // Both start at 1 so that outputs left untouched would fail the check.
  int64_t number = 1, offset = 1;
  CEOSLocateRecord(image, 1, 1, &number, &offset);
  EXPECT_EQ(number + offset, 0);
}

}  // namespace

}  // namespace ceosrecord_test

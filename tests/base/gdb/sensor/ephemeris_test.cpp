// The orbit record's byte image, read from outside the codec where the
// layout matters, and the generic orbit entry through fake drivers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "orbitrecords.h"
#include "testsupport.h"

namespace ephemeris_test {

using orbittest::Make;
using orbittest::Record;

namespace {

// The fixture registers the first format with SegNext and SatEphemerisIO slots and gives the
// second a short name alone, so a request on the second stops at the missing slot.
enum { kOrbits = 166, kNoOrbits = 167 };

// The global may still be null when no error has been raised, and a std::string must not be built
// from null, so that case gives an empty text.
std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Copies the codec's buffer by its returned length, because an image can hold NUL bytes that would
// end a C string early, and then releases it with free, so the codec has to allocate with malloc.
std::string Encode(GDBSatEphemeris* r) {
  int length = 0;
  uint8_t* bytes = GDBEphemerisToBinary(r, &length);
  std::string image(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  return image;
}

// An error raised while decoding is caught here and reported as a failed expectation with its
// message. The result is then a null Record, so a caller that goes on to read fields needs a
// decode that succeeded. The returned Record owns what was decoded.
Record Decode(const std::string& image) {
  GDBSatEphemeris* r = nullptr;
  EXPECT_TRUE(IMPTrap([&] {
    r = GDBBinaryToEphemeris(static_cast<int>(image.size()), reinterpret_cast<const uint8_t*>(image.data()));
  })) << ErrText();
  return Record(r);
}

// Widening to unsigned before the shift keeps a top byte above 127 out of a signed overflow; the
// final cast restores the sign, so FF FF FF F4 reads as -12.
int32_t BigEndian(const std::string& s, size_t at) {
  const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// The field is cut out first, so digits of the neighbouring field can't run into the number when
// two fields touch without a blank.
double Number(const std::string& s, size_t at, int width) { return ScanDouble(s.substr(at, width).c_str(), width); }

TEST(Ephemeris, NoDataIsTheHeaderAloneWithFieldsXBeforeY) {
  Record r = Make(GDB_ORBIT_NO_DATA, 0);
  const std::string image = Encode(r.get());
  // Eight blocks of 512 bytes: with no orbit data nothing follows the header. The type keyword
  // read below at 3584 opens the last of them.
  ASSERT_EQ(image.size(), 4096u);
  EXPECT_EQ(image.substr(0, 8), "ORBIT   ");
  EXPECT_EQ(image.substr(3584, 8), "NO_DATA ");
  EXPECT_EQ(image.substr(512, 16), "PLA             ");
  // Stored x before y and longitude before latitude, held the other way.
  EXPECT_EQ(Number(image, 1349, 22), 500000.25);
  // The first coordinate is 22 characters wide, so the second begins at 1349 + 22 = 1371.
  EXPECT_EQ(Number(image, 1371, 22), 4100000.5);
  // The exponent letter is written as D, not E, which the numeric comparison above would not
  // reveal.
  EXPECT_NE(image.substr(1349, 22).find('D'), std::string::npos);
  EXPECT_EQ(Number(image, 1536, 16), -75.5);
  EXPECT_EQ(Number(image, 1552, 16), 45.25);
  Record back = Decode(image);
  EXPECT_EQ(back->Type, GDB_ORBIT_NO_DATA);
  EXPECT_EQ(back->OrbitLine, nullptr);
  EXPECT_EQ(back->UtmXUL, 500000.25);
  EXPECT_EQ(back->UtmYUL, 4100000.5);
  EXPECT_EQ(back->LatCentreDeg, 45.25);
  EXPECT_EQ(back->LongCentreDeg, -75.5);
  EXPECT_STREQ(back->SatelliteSensor, "PLA");
  EXPECT_STREQ(back->SatelliteDesc, "Test satellite");
}

// Twenty-five lines at ten per block need three blocks, the last half full. They follow the
// 4096-byte header and one 512-byte attitude header, so line data starts at 4608.
TEST(Ephemeris, AttitudeLinesFillTenPerBlockAndReadBack) {
  Record r = Make(GDB_ORBIT_ATTITUDE, 25);
  // A deliberately stale block count. The encoder works the count out from the number of lines and
  // also stores it back into the caller's record, which is why Encode takes a pointer to a record
  // that can change.
  r->OrbitLine->AttitudeSeg->NumberBlockData = 99;
  const std::string image = Encode(r.get());
  EXPECT_EQ(image.size(), 4096u + 512 + 3 * 512);
  EXPECT_EQ(r->OrbitLine->AttitudeSeg->NumberBlockData, 3);
  EXPECT_EQ(image.substr(3584, 8), "ATTITUDE");
  // A line is two 22-character numbers, 44 bytes. Index 24 is slot 4 of the third block, so it
  // sits at 4608 + 1024 + 176 = 5808 and holds 24 + 0.5.
  EXPECT_EQ(Number(image, 4608 + 2 * 512 + 4 * 44, 22), 24.5);  // line 25
  Record back = Decode(image);
  ASSERT_EQ(back->Type, GDB_ORBIT_ATTITUDE);
  const AttSeg* a = back->OrbitLine->AttitudeSeg;
  ASSERT_EQ(a->NumberData, 25);
  EXPECT_EQ(a->NumberBlockData, 3);
  EXPECT_EQ(a->Roll, 0.125);
  for (int i = 0; i < 25; ++i) {
    EXPECT_EQ(a->Line[i].ChangeInAttitude, i + 0.5);
    // The factor is 1/1024, so these products are exact in binary and short enough in decimal to
    // survive the text form, which allows an exact comparison.
    EXPECT_EQ(a->Line[i].ChangeEarthSatelliteDist, -0.0009765625 * (i + 1));
  }
}

// Angles are held in degrees from -180 to 180 but stored as integers from 0 to 360 million, so
// negative ones gain 360 on the way out and values past 180 lose it on the way in. Seventeen lines
// are used because they spill into a second block.
TEST(Ephemeris, RadarAnglesAreStoredAsMillionthsOfZeroTo360) {
  Record r = Make(GDB_ORBIT_RADAR, 17);
  std::string image = Encode(r.get());
  EXPECT_EQ(image.size(), 4096u + 1024 + 2 * 512);
  EXPECT_EQ(BigEndian(image, 5120), 800000);
  // -45.5 + 360 = 314.5 degrees, times a million.
  EXPECT_EQ(BigEndian(image, 5120 + 8), 314500000);   // -45.5
  EXPECT_EQ(BigEndian(image, 5120 + 16), 180000000);  // 180.0
  EXPECT_EQ(BigEndian(image, 5120 + 20), 239750000);  // -120.25
  // The two spacings differ, 6.25 against 12.5, so exchanging them in the codec would show here or
  // in the PixelSpacing check below.
  EXPECT_EQ(Number(image, 4144 + 3 * 16, 16), 6.25);  // line spacing before pixel spacing
  // A stored 180.000001 lies past the antimeridian.
  image[5120 + 24] = 10;
  // The four bytes 0A BA 95 01 are written most significant first. Those above 127 need the cast
  // to fit a char.
  image[5120 + 25] = static_cast<char>(0xBA);
  image[5120 + 26] = static_cast<char>(0x95);
  image[5120 + 27] = 1;
  ASSERT_EQ(BigEndian(image, 5120 + 24), 180000001);
  Record back = Decode(image);
  const RadarSeg* s = back->OrbitLine->RadarSegment;
  ASSERT_EQ(s->NumberData, 17);
  EXPECT_EQ(s->Line[0].LatFstPixel, -45.5f);
  EXPECT_EQ(s->Line[0].LatLastPixel, 180.0f);
  EXPECT_EQ(s->Line[0].LongFstPixel, -120.25f);
  // 180.000001 - 360 = -179.999999. Floats near 180 are about 0.000015 apart, so the last
  // millionth is lost and what this comparison establishes is the wrapped sign.
  EXPECT_FLOAT_EQ(s->Line[0].LongMidPixel, -179.999999f);
  // Index 16 is the seventeenth line, so this value comes from the second data block.
  EXPECT_EQ(s->Line[16].SlantRangeLastPixel, 900016);
  EXPECT_EQ(s->Line[16].LongMidPixel, 0.0f);
  EXPECT_EQ(s->PixelSpacing, 12.5);
  EXPECT_STREQ(s->Ellipsoid, "WGS84");
}

// SPOT1Count decides what is stored: 20 keeps the A coefficients under one tag, 27 adds B and C
// under another, and 0 leaves the tag blank and keeps none of them.
TEST(Ephemeris, SpotFormsFollowTheCount) {
  struct Case {
    int count;
    const char* tag;
    bool longForm;
  } cases[] = {{20, "SPOT1BOD", false}, {27, "SPOT1BNW", true}, {0, "        ", false}};
  for (const Case& c : cases) {
    Record r = Make(GDB_ORBIT_NO_DATA, 0);
    r->SPOT1Count = c.count;
    // The arrays are filled for all three counts, so a zero read back later comes from the count
    // and not from an empty source.
    for (int k = 0; k < 20; ++k) r->SPOT1_A[k] = k + 1.5;
    for (int k = 0; k < 19; ++k) r->SPOT1_B[k] = -k - 0.25;
    for (int k = 0; k < 4; ++k) r->SPOT1_C[k] = 100 + k;
    const std::string image = Encode(r.get());
    EXPECT_EQ(image.substr(2560, 8), c.tag) << c.count;
    // The first B field is expected to be blank exactly when the form is not the long one;
    // comparing the two truth values covers both directions in one check.
    EXPECT_EQ(image.substr(3072, 22) == std::string(22, ' '), !c.longForm) << c.count;
    Record back = Decode(image);
    EXPECT_EQ(back->SPOT1Count, c.count);
    EXPECT_EQ(back->SPOT1_A[19], c.count ? 20.5 : 0.0);
    EXPECT_EQ(back->SPOT1_B[18], c.longForm ? -18.25 : 0.0);
    EXPECT_EQ(back->SPOT1_C[3], c.longForm ? 103 : 0);
  }
}

TEST(Ephemeris, ExponentsWithEOrDBothRead) {
  Record r = Make(GDB_ORBIT_NO_DATA, 0);
  std::string image = Encode(r.get());
  // Both replacements are exactly 22 characters, the width of the field, so the offsets of
  // everything behind them stay put. The two fields are neighbours: 600 + 22 = 622.
  image.replace(600, 22, std::string("  1.25000000000000E+03"));
  image.replace(622, 22, std::string("  2.50000000000000d-02"));
  Record back = Decode(image);
  EXPECT_EQ(back->FieldOfView, 1250.0);
  EXPECT_EQ(back->ViewAngle, 0.025);
}

// Records are 80 bytes, six to a 512-byte block, and start at 5632, three blocks after the common
// header. Thirteen records therefore reach into a third block with a single entry.
TEST(Ephemeris, AvhrrRecordsAreBigEndianAndAShortImageKeepsWholeBlocks) {
  Record r = Make(GDB_ORBIT_AVHRR, 13);
  const std::string image = Encode(r.get());
  // Fifteen blocks: eleven come before the records, three hold the thirteen records, and one more
  // follows them.
  EXPECT_EQ(image.size(), 512u * (3 + 12));
  EXPECT_EQ(BigEndian(image, 5632 + 80), 2);  // second record
  // The seventh record starts a new block at +512 rather than at 6 * 80 = 480, since the 32 bytes
  // left in a block can't hold another record.
  EXPECT_EQ(BigEndian(image, 5632 + 512 + 4), 6000);
  EXPECT_EQ(BigEndian(image, 5632 + 1024 + 76), -12);
  // The explicit length of ten makes the NUL after the word part of the comparison.
  EXPECT_EQ(image.substr(4144, 10), std::string("ASCENDING\0", 10));
  Record whole = Decode(image);
  const AvhrrSeg* w = whole->OrbitLine->AvhrrSegment;
  EXPECT_STREQ(w->AvhImageFormat, "HRPT");
  EXPECT_STREQ(w->AvhText[24], "7200.5");
  EXPECT_EQ(w->AvhIsAscending, 1);
  EXPECT_EQ(w->AvhIsImageRotated, 0);
  EXPECT_EQ(w->Line[12].SpaceScans[4], -12);
  EXPECT_EQ(w->Line[7].Quality[0], 7);

  // Ends inside the third block of records: the first two blocks are kept.
  Record cut = Decode(image.substr(0, 5632 + 1024 + 100));
  const AvhrrSeg* c = cut->OrbitLine->AvhrrSegment;
  // The header's count is kept even though fewer records could be read, so code walking the array
  // still finds thirteen entries.
  ASSERT_EQ(c->AvhNumScanlineRecords, 13);
  EXPECT_EQ(c->Line[11].ScanLineNum, 12);
  // The 100 bytes left of the third block would cover the whole 80-byte thirteenth record, yet it
  // stays zero because a partial block is not read at all.
  EXPECT_EQ(c->Line[12].ScanLineNum, 0);
}

TEST(Ephemeris, ShortLineDataWarnsAndKeepsTheLinesRead) {
  Record r = Make(GDB_ORBIT_ATTITUDE, 25);
  const std::string image = Encode(r.get());
  // Declared before the decode so that it is in place when the warning is given; it keeps
  // collecting until the end of the test, hence the total of two below.
  Warnings warnings;
  // The cut falls after two full data blocks, which hold 20 of the 25 lines.
  Record back = Decode(image.substr(0, 4608 + 2 * 512));
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Number of data line read (20)"), std::string::npos) << warnings.seen[0];
  EXPECT_NE(warnings.seen[0].find("(25)"), std::string::npos);
  const AttSeg* a = back->OrbitLine->AttitudeSeg;
  // The count stays at the header's 25 and the array has room for that many, with the five unread
  // lines left at zero.
  ASSERT_EQ(a->NumberData, 25);
  EXPECT_EQ(a->Line[19].ChangeInAttitude, 19.5);
  EXPECT_EQ(a->Line[20].ChangeInAttitude, 0.0);

  // A header cut short reads as far as it goes, without reading beyond.
  Record radar = Make(GDB_ORBIT_RADAR, 40);
  // Radar lines start at 5120, so 4700 bytes end inside the radar header: the line count lies
  // before the cut, while no line does.
  Record shortRadar = Decode(Encode(radar.get()).substr(0, 4700));
  EXPECT_EQ(shortRadar->OrbitLine->RadarSegment->NumberData, 40);
  EXPECT_EQ(shortRadar->OrbitLine->RadarSegment->Line[0].SlantRangeFstPixel, 0);
  EXPECT_EQ(warnings.seen.size(), 2u);
}

TEST(Ephemeris, RecordsTheCodecCannotKeepAreRefused) {
  Record unknown = Make(GDB_ORBIT_NO_DATA, 0);
  std::string image = Encode(unknown.get());
  image.replace(3584, 8, "LIDAR   ");
  // Made without orbit data and then relabelled, so the type promises a segment for which there is
  // no holder at all.
  Record noHolder = Make(GDB_ORBIT_NO_DATA, 0);
  noHolder->Type = GDB_ORBIT_RADAR;
  Record badType = Make(GDB_ORBIT_NO_DATA, 0);
  badType->Type = 7;
  Record sevenPerBlock = Make(GDB_ORBIT_AVHRR, 8);
  // Seven records of 80 bytes take 560 bytes and can't fit a 512-byte block.
  sevenPerBlock->OrbitLine->AvhrrSegment->AvhNumRecordsPerBlock = 7;
  // Here the holder exists but carries a radar segment, so the encoder gets past the holder check
  // and stops at the missing attitude segment.
  Record noAttitude = Make(GDB_ORBIT_RADAR, 1);
  noAttitude->Type = GDB_ORBIT_ATTITUDE;
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* text;
  } cases[] = {
      {"unknown keyword",
       [&] { GDBBinaryToEphemeris(static_cast<int>(image.size()), reinterpret_cast<const uint8_t*>(image.data())); },
       "Type"},
      {"type 7", [&] { Encode(badType.get()); }, "Type"},
      {"no holder", [&] { Encode(noHolder.get()); }, "OrbitLne"},
      {"no attitude record", [&] { Encode(noAttitude.get()); }, "AttSeg"},
      {"seven per block", [&] { Encode(sevenPerBlock.get()); }, "AvhNumRe"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IMPTrap(c.call)) << c.what;
    EXPECT_EQ(imp_errno, 11) << c.what;
    // The expected text need only occur in the message, and a leading part is enough: AvhNumRe
    // begins AvhNumRecordsPerBlock.
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << c.what << ": " << ErrText();
  }
}

TEST(Ephemeris, DuplicateOwnsItsLines) {
  Record r = Make(GDB_ORBIT_AVHRR, 4);
  Record copy(GDBSatEphemerisDuplicate(r.get()));
  ASSERT_NE(copy->OrbitLine, r->OrbitLine);
  ASSERT_NE(copy->OrbitLine->AvhrrSegment->Line, r->OrbitLine->AvhrrSegment->Line);
  // Changing the source after copying tells a deep copy from a shared array: the copy must still
  // hold 4.
  r->OrbitLine->AvhrrSegment->Line[3].ScanLineNum = 99;
  EXPECT_EQ(copy->OrbitLine->AvhrrSegment->Line[3].ScanLineNum, 4);
  // The comparison starts at 4096, past the common header, and uses a newly made record because r
  // has just been altered.
  EXPECT_EQ(Encode(copy.get()).substr(4096), Encode(Make(GDB_ORBIT_AVHRR, 4).get()).substr(4096));
  // This releases what the record holds but not the record itself, and clears the pointer, so r
  // can still be read and its own deleter can run afterwards.
  GDBSatEphemerisFree(r.get());
  EXPECT_EQ(r->OrbitLine, nullptr);
}

// ---- the generic entry ----

struct Call {
  // -1 means the driver has not been reached, since the generic entry accepts modes 0 and 1 alone.
  int mode = -1, segment = -1;
};
// Driver slots are plain function pointers with no room for a context, so the fake driver and the
// tests share their state through function-local statics.
Call& LastCall() {
  static Call call;
  return call;
}
std::vector<int>& OrbitSegments() {
  static std::vector<int> segments;
  return segments;
}

// Returns the first listed number above the previous one, so the list has to be ascending. With
// {4, 9}, starting at 0 gives 4, then 9, then -1.
int SegNext(FILE*, int type, int previous) {
  if (type != 160) return -1;
  for (int s : OrbitSegments())
    if (s > previous) return s;
  return -1;
}

// Notes the request and reports success without touching the record, so the tests see just what
// the generic entry passed on.
int SlotIO(FILE*, int mode, int segment, GDBSatEphemeris*) {
  LastCall() = {mode, segment};
  return 0;
}

class EphemerisIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test while the registered formats are global, so a call that yields
    // no entry is simply passed over.
    if (GDBInfo_s* r = GDBRegister(kOrbits)) {
      std::strcpy(r->ShortName, "ORB");
      r->SegNext = SegNext;
      r->SatEphemerisIO = SlotIO;
    }
    if (GDBInfo_s* r = GDBRegister(kNoOrbits)) std::strcpy(r->ShortName, "NOR");
    // The shared state outlives a test, and one test empties the segment list, so both are reset
    // here.
    OrbitSegments() = {4, 9};
    LastCall() = {};
  }
  void TearDown() override {
    for (FILE* fp : opened) fpDealloc(fp);
  }
  // The name given to fpAlloc turns up in error messages, where the tests look for it. Handles are
  // remembered so that TearDown can release them, even when a test stops early.
  FILE* Handle(int format, bool writable) {
    FILE* fp = static_cast<FILE*>(fpAlloc("orbit file", format, nullptr));
    if (writable) fpSETflag(fp, FPF_WRITE);
    opened.push_back(fp);
    return fp;
  }
  std::vector<FILE*> opened;
};

TEST_F(EphemerisIOTest, SegmentZeroReadsTheFirstOrbitSegment) {
  FILE* fp = Handle(kOrbits, false);
  GDBSatEphemeris record = {};
  ASSERT_EQ(GDBSatEphemerisIO(fp, 0, 0, &record), 0) << ErrText();
  EXPECT_EQ(LastCall().segment, 4);
  OrbitSegments().clear();
  // With no orbit segment left the search answers -1, and the entry reports error 23 with the
  // format's short name, ORB, and the file name.
  EXPECT_EQ(GDBSatEphemerisIO(fp, 0, 0, &record), 23);
  EXPECT_NE(ErrText().find("Unable to find an ORB (Orbit) segment"), std::string::npos) << ErrText();
  EXPECT_NE(ErrText().find("orbit file"), std::string::npos);
}

TEST_F(EphemerisIOTest, RequestsAreCheckedBeforeTheDriver) {
  FILE* fp = Handle(kOrbits, true);
  FILE* readOnly = Handle(kOrbits, false);
  FILE* bare = Handle(kNoOrbits, true);
  int unknown = 0;
  // The address of a local int stands for a handle that fpAlloc never gave out, so it is missing
  // from the handle table.
  FILE* stranger = reinterpret_cast<FILE*>(&unknown);
  GDBSatEphemeris record = {};
  struct Case {
    const char* what;
    FILE* fp;
    int mode, segment;
    GDBSatEphemeris* record;
    int error;
    const char* text;
  } cases[] = {
      {"unknown handle", stranger, 0, 1, &record, 46, "fp"},          {"mode 2", fp, 2, 1, &record, 11, "func"},
      {"read-only write", readOnly, 1, 1, &record, 46, "orbit file"}, {"no slot", bare, 0, 1, &record, 338, "GDBSatEp"},
      {"negative segment", fp, 0, -1, &record, 11, "segno"},          {"no record", fp, 1, 1, nullptr, 11, "segment"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GDBSatEphemerisIO(c.fp, c.mode, c.segment, c.record), c.error) << c.what;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << c.what << ": " << ErrText();
  }
  // Still the initial value after all six refusals, so none of them got as far as the driver.
  EXPECT_EQ(LastCall().mode, -1);
  ASSERT_EQ(GDBSatEphemerisIO(fp, 1, 0, &record), 0);
  EXPECT_EQ(LastCall().mode, 1);
  // A write passes segment 0 on unchanged, whereas a read replaces it by the first orbit segment.
  EXPECT_EQ(LastCall().segment, 0);
}

}  // namespace

}  // namespace ephemeris_test

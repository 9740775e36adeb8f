// AVHRR orbit records: the record sizes and block layout, the ORBIT segment of a native file checked byte by byte
// and read back, the epoch fields a header gives, the errors of the segment access, and the orbit lines a scanned
// level-1b scene hands out.
#include "base/gdbfrmts/avhrr/avhorbitseg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/gdbfrmts/avhrr/avhrr.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/geomodel/avhorbit.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"
#include "testsupport.h"

namespace avhorbitseg_test {

namespace {

// The bytes widen to uint32_t before the shifts, so a set top bit cannot overflow a signed int,
// and the last cast brings stored negative numbers back.
int BigEndian(const uint8_t* p) {
  return int(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]);
}

// Takes exactly n bytes, zero bytes included, so a comparison also sees a field's padding or
// terminator. The range must lie within b; nothing checks it here.
std::string Field(const std::vector<uint8_t>& b, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

}  // namespace

TEST(AVHRROrbitRecords, SizesFollowTheLineCount) {
  AVHOrbitSegmentRecord* none = AVHCreateOrbitSegmentRecord(0);
  EXPECT_EQ(none->pasScanlineRecords, nullptr);
  EXPECT_EQ(none->nNumScanlineRecords, 0);
  EXPECT_EQ(none->nNumBlocks, 0);
  AVHDestroyOrbitSegmentRecord(none);
  // Six 80-byte records fill 480 bytes of a 512-byte block and none is split across blocks, so 13
  // records take 6 + 6 + 1, that is three blocks.
  AVHOrbitSegmentRecord* thirteen = AVHCreateOrbitSegmentRecord(13);
  EXPECT_EQ(thirteen->nNumBlocks, 3);
  EXPECT_EQ(thirteen->nRecordSize, 80);
  EXPECT_EQ(thirteen->nBlockSize, 512);
  EXPECT_EQ(thirteen->nNumRecordsPerBlock, 6);
  AVHDestroyOrbitSegmentRecord(thirteen);

  AVHEphemerisSegRecord* empty = AVHCreateEphemerisSegRecord(0);
  // The count is 0 for a record made without lines, for a null pointer and for a zeroed struct
  // whose OrbitLine is null, so callers may ask before anything is filled in.
  EXPECT_EQ(AVHGetNumEphemerisSegLines(empty), 0);
  EXPECT_EQ(AVHGetNumEphemerisSegLines(nullptr), 0);
  GDBSatEphemeris bare{};
  EXPECT_EQ(AVHGetNumEphemerisSegLines(&bare), 0);
  AVHDestroyEphemerisSegRecord(empty);
  AVHEphemerisSegRecord* lines = AVHCreateEphemerisSegRecord(13);
  EXPECT_EQ(AVHGetNumEphemerisSegLines(lines), 13);
  EXPECT_EQ(lines->OrbitLine->AvhrrSegment->AvhNumBlocks, 3);
  AVHDestroyEphemerisSegRecord(lines);
}

TEST(AVHRROrbitRecords, AnOrbitSegmentIsWrittenInItsBlocksAndReadBack) {
  TempDir dir;
  IMPFatalScope trappable;
  Warnings quiet;
  const std::string path = dir.file("scene.zyq");
  FILE* fp = IDBCreate(path.c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  ASSERT_NE(fp, nullptr);
  AVHOrbitSegmentRecord* r = AVHCreateOrbitSegmentRecord(13);
  std::strcpy(r->szImageFormat, "L1b LAC/HRPT");
  r->nImageXSize = 2048, r->nImageYSize = 13;
  r->bIsAscending = 0, r->bIsImageRotated = 0;
  std::strcpy(r->szSatelliteDesc, "NOAA-14");
  std::strcpy(r->szSceneID, "NSS.HRPT.NH.D95056.S1116.E1126.B");  // fills its 32 characters
  std::strcpy(r->szSatelliteSensor, "AVHRR");
  std::strcpy(r->szSatelliteSensorNum, "1");
  std::strcpy(r->szImageDate, "1995/02/25");
  std::strcpy(r->szUpperLeftLat, "40.5");
  std::strcpy(r->szNumSuffixBytes, "12");
  std::strcpy(r->szOrbitSegmentType, "AVHRR");
  std::strcpy(r->szOrbit[13], "01");
  std::strcpy(r->szOrbit[24], "07228000");
  // The values differ from line to line, so a record written to the wrong place shows up. The
  // negative SpaceScans also put the sign through the file.
  for (int i = 0; i < 13; ++i) {
    AVHOrbitSegmentScanlineRecord* s = AVHGetOrbitSegmentScanlineRecord(r, i);
    s->ScanLineNum = i + 1;
    s->StartScanTimeGMTMsec = 1000 * i;
    s->Quality[0] = uint8_t(0xA0 + i);
    s->PRT[2] = 300 + i;
    s->SpaceScans[4] = -i;
  }
  // Segment number 0 on a write makes a new segment; its number is looked up afterwards with
  // GDBSegNext.
  ASSERT_EQ(AVHOrbitSegmentIO(fp, 1, 0, r), 0) << IMPErrString();
  const int segment = GDBSegNext(fp, GDB_SEG_ORBIT, 0);
  ASSERT_GT(segment, 0);
  char description[128] = {};
  GDBSegDescIO(fp, 0, GDB_SEG_ORBIT, segment, description);
  EXPECT_STREQ(description, "AVHRR Orbit Segment");
  // Eleven blocks of fields and three of records, the last with one.
  ASSERT_EQ(IDBGetBinaryLength(fp, segment), 14 * 512);
  std::vector<uint8_t> b(14 * 512);
  // Segment blocks count from 1 here, while the offsets into b below count from 0: b[11 * 512] is
  // the start of block 12.
  IDBSegIO(fp, segment, 1, 14, b.data(), 0);
  EXPECT_EQ(Field(b, 0, 8), "ORBIT   ");
  // The explicit length keeps the zero byte in the expected string; without it the string would
  // end after seven characters.
  EXPECT_EQ(Field(b, 8, 8), std::string("NOAA-14\0", 8));
  EXPECT_EQ(Field(b, 40, 33), std::string("NSS.HRPT.NH.D95056.S1116.E1126.B\0", 33));
  EXPECT_EQ(b[512 + 66], 'N');
  EXPECT_EQ(Field(b, 3 * 512 + 48, 4), "40.5");
  EXPECT_EQ(Field(b, 4 * 512 + 80, 2), "12");
  EXPECT_EQ(Field(b, 7 * 512, 8), "AVHRR   ");
  // Numbers stand right-justified in 16 characters: twelve blanks and four digits here, fourteen
  // and two for the line count below.
  EXPECT_EQ(Field(b, 8 * 512 + 16, 16), std::string(12, ' ') + "2048");
  EXPECT_EQ(Field(b, 8 * 512 + 48, 10), "DESCENDING");
  EXPECT_EQ(Field(b, 8 * 512 + 64, 11), "NOT ROTATED");
  // The szOrbit texts lie 16 bytes apart from byte 80 of the ninth block, so entry 13 starts at 80
  // + 208 = 288.
  EXPECT_EQ(Field(b, 8 * 512 + 80 + 16 * 13, 2), "01");
  EXPECT_EQ(Field(b, 10 * 512 + 64, 16), std::string(14, ' ') + "13");
  EXPECT_EQ(BigEndian(&b[11 * 512]), 1);
  // The second record starts 80 bytes into the first record block. Its time is at byte 4 and its
  // quality bytes start at byte 8.
  EXPECT_EQ(BigEndian(&b[11 * 512 + 80 + 4]), 1000);
  EXPECT_EQ(b[11 * 512 + 80 + 8], 0xA1);
  // Index 12 / 6 = 2 gives the third record block. PRT starts at byte 36 with four bytes a value,
  // so PRT[2] is at 36 + 8 and holds 300 + 12.
  EXPECT_EQ(BigEndian(&b[13 * 512 + 36 + 8]), 312);  // record 12, alone in its block
  EXPECT_EQ(b[13 * 512 + 80], 0);

  // Made with no lines on purpose: the read itself has to size the scan line array from the count
  // in the segment.
  AVHOrbitSegmentRecord* back = AVHCreateOrbitSegmentRecord(0);
  ASSERT_EQ(AVHOrbitSegmentIO(fp, 0, 0, back), 0) << IMPErrString();
  EXPECT_EQ(back->bIsImageRotated, 0);
  EXPECT_EQ(back->bIsAscending, 0);
  EXPECT_EQ(back->nImageXSize, 2048);
  EXPECT_STREQ(back->szSceneID, r->szSceneID);
  EXPECT_STREQ(back->szImageFormat, "L1b LAC/HRPT");
  EXPECT_STREQ(back->szOrbit[24], "07228000");
  ASSERT_EQ(back->nNumScanlineRecords, 13);
  // Whole records are compared, so the fields the loop above left unset must survive the round
  // trip too.
  EXPECT_EQ(std::memcmp(back->pasScanlineRecords, r->pasScanlineRecords, 13 * 80), 0);

  struct Case {
    FILE* file;
    int func, segment, error;
  };
  FILE* plain = DKOpen(path.c_str(), 0, "r");
  // In order: a stream not opened as a database file, a function code that is neither read nor
  // write, a negative segment number, and a number that belongs to no segment.
  const Case cases[] = {{plain, 0, 0, 46}, {fp, 2, 0, 11}, {fp, 0, -1, 11}, {fp, 0, segment + 5, 20}};
  for (const Case& c : cases) {
    EXPECT_EQ(AVHOrbitSegmentIO(c.file, c.func, c.segment, back), -1);
    EXPECT_EQ(IMPErrno(), c.error) << c.func << " " << c.segment;
  }
  DKClose(plain);
  AVHDestroyOrbitSegmentRecord(back);
  AVHDestroyOrbitSegmentRecord(r);
  GDBClose(fp);
  // The file has to be closed and reopened for this: a write through a read-only handle must fail,
  // with the same 46 as the foreign stream above.
  FILE* readOnly = GDBOpen(path.c_str(), "r");
  ASSERT_NE(readOnly, nullptr);
  AVHOrbitSegmentRecord* w = AVHCreateOrbitSegmentRecord(1);
  EXPECT_EQ(AVHOrbitSegmentIO(readOnly, 1, 0, w), -1);
  EXPECT_EQ(IMPErrno(), 46);
  AVHDestroyOrbitSegmentRecord(w);
  GDBClose(readOnly);
}

TEST(AVHRROrbitRecords, HeadersGiveTheEpochFields) {
  // Entry 16 of AvhText depends on this hook, so it is set before either header function runs. The
  // expected text below calls the same function.
  AVHSetSiderealTimeHook(AVHComputeGreenwichSiderealTimeDeg);
  AVHDataSetHeader h{};
  std::strcpy(h.SatelliteName, "NOAA-14");
  h.StartYear = 3, h.StartDay = 5;
  h.EpochYear = 3, h.EpochDay = 5, h.EpochMilli = 3723456;  // 01:02:03.456
  h.Eccentricity = 0.0625, h.Inclination = 99.123456, h.SemiMajorAxis = 7228.1234;
  std::strcpy(h.OrbitProcBlock, "12345");
  const AVHRecordGeometry g{14800, 448};
  // Both header functions must fill the same entries from one header; only entry 3 differs, where
  // the KLM one pads the milliseconds to 16 digits.
  for (bool klm : {false, true}) {
    AVHEphemerisSegRecord* e = AVHCreateEphemerisSegRecord(2);
    AVHSetGeneralOrbitSegmentRecord("L1b LAC/HRPT", 2048, 2, -1, 1, e);
    if (klm)
      AVHSetKLMOrbitSegmentRecord(&h, &g, nullptr, e);
    else
      AVHSetLevel1bOrbitSegmentRecord(&h, &g, e);
    const AvhrrSeg* a = e->OrbitLine->AvhrrSegment;
    EXPECT_EQ(e->Type, GDB_ORBIT_AVHRR);
    EXPECT_STREQ(e->DateImageTaken, "2003/01/05");
    EXPECT_EQ(a->AvhIsAscending, 1);  // not available counts as ascending
    EXPECT_EQ(e->XLR, 2048);
    EXPECT_EQ(e->YLL, 2);
    EXPECT_STREQ(a->AvhText[0], "12345");
    EXPECT_STREQ(a->AvhText[2], "2003005");
    EXPECT_STREQ(a->AvhText[3], klm ? "0000000003723456" : "3723456");
    EXPECT_STREQ(a->AvhText[10], "2003");
    EXPECT_STREQ(a->AvhText[11], "01");
    EXPECT_STREQ(a->AvhText[12], "05");
    EXPECT_STREQ(a->AvhText[13], "01");
    EXPECT_STREQ(a->AvhText[14], "02");
    // Milliseconds within the minute as five digits: 3,723,456 less one hour and two minutes
    // leaves 3,456.
    EXPECT_STREQ(a->AvhText[15], "03456");
    // Scaled integers of eight digits, cut and not rounded: 0.0625 * 10^8 is 06250000, 99.123456 *
    // 10^5 is 09912345 and 7228.1234 * 10^3 is 07228123.
    EXPECT_STREQ(a->AvhText[19], "06250000");
    EXPECT_STREQ(a->AvhText[22], "09912345");
    EXPECT_STREQ(a->AvhText[24], "07228123");
    char aries[17];
    // The angle in ten-thousandths of a degree, cut to an integer, for day 5 plus the fraction of
    // the day that the milliseconds make.
    std::snprintf(aries, sizeof aries, "%07d",
                  int(AVHComputeGreenwichSiderealTimeDeg(2003, 5 + 3723456 / 86400000.0) * 10000));
    EXPECT_STREQ(a->AvhText[16], aries);
    AVHDestroyEphemerisSegRecord(e);
  }
}

}  // namespace avhorbitseg_test

// CEOS records of AVHRR products built byte by byte: volume directory,
// leader, image and trailer records, their entries and the leader's data
// set header.
#include "base/gdbfrmts/avhrr/tkvosrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace tkvosrecords_test {

namespace {

// A record of `length` bytes, blanks after its twelve-byte header.
std::vector<uint8_t> Record(int sequence, uint8_t type, int length) {
  // Blanks stand for empty text fields, so a test writes only the fields it checks and the rest
  // read back as spaces.
  std::vector<uint8_t> b(size_t(length), ' ');
  // Sequence number and length are four-byte fields, most significant byte first. The sequence
  // gets only its low byte, so it must stay below 256; a length of 2520 is stored as 0, 0, 9, 216.
  const uint8_t header[12] = {0,
                              0,
                              0,
                              uint8_t(sequence),
                              18,
                              type,
                              18,
                              20,
                              uint8_t(length >> 24),
                              uint8_t(length >> 16),
                              uint8_t(length >> 8),
                              uint8_t(length)};
  // The length must be at least 12, or this copy runs past the end of the vector.
  memcpy(b.data(), header, 12);
  return b;
}

// Copies the characters without a terminator or a bounds check, so the offset plus the size of the
// text must stay within the record.
void PutText(std::vector<uint8_t>& b, size_t at, const std::string& s) { memcpy(b.data() + at, s.data(), s.size()); }

// Owns an entry list and frees it at the end of the scope. The metadata functions take the list
// and return it grown, so their result has to be stored back here; a copied Entries would free the
// same list twice.
struct Entries {
  ~Entries() { DestroyStringList(list); }
  std::string operator[](const std::string& key) const {
    const char* v = FetchAuxEntry(list, key.c_str());
    return v ? v : "<none>";
  }
  StringList list = nullptr;
};

}  // namespace

TEST(TkvosRecords, VolumeDirectoryRecordsAndTheirEntries) {
  auto raw = Record(1, 192, 360);
  PutText(raw, 12, "A ");
  PutText(raw, 148, "FACILITY_12X");  // 12 characters into an 11-wide field
  // The explicit length of 16 keeps the NUL and the text after it in the record; the field reads
  // back as "LOGICAL" because a C string ends at that NUL.
  PutText(raw, 60, std::string("LOGICAL\0TAIL    ", 16));
  auto vdr = std::make_unique<TKVOSVolumeDescriptorRecord>();
  TKVOSSetVolumeDescriptorRecord(raw.data(), vdr.get());
  EXPECT_EQ(vdr->Header.RecSequenceNum, 1);
  EXPECT_EQ(vdr->Header.RecTypeCode, 192);
  EXPECT_EQ(vdr->Header.RecLen, 360);
  EXPECT_STREQ(vdr->GeneratingFacility, "FACILITY_12");
  EXPECT_STREQ(vdr->LogicalVolumeID, "LOGICAL");
  // The hundred blanks left by Record() must arrive at full width and still be followed by a
  // terminator.
  EXPECT_EQ(strlen(vdr->LocalUseSegment), 100u);
  Entries e;
  e.list = TKVOSAddVolDescRecMetadata("AVHRR_CEOS_VDR_", vdr.get(), e.list);
  EXPECT_EQ(e["AVHRR_CEOS_VDR_RecLen"], "360");
  EXPECT_EQ(e["AVHRR_CEOS_VDR_ThirdRecSubTypeCode"], "20");
  EXPECT_EQ(e["AVHRR_CEOS_VDR_ASCIIFlag"], "A ");
  EXPECT_EQ(e["AVHRR_CEOS_VDR_GeneratingFacility"], "FACILITY_12");
  EXPECT_EQ(e["AVHRR_CEOS_VDR_LogicalVolumeID"], "LOGICAL");
  // Six entries come from the record header, the other 25 from the volume descriptor's own fields.
  EXPECT_EQ(CountStringList(e.list), 6 + 25);

  auto fp = Record(2, 219, 360);
  PutText(fp, 20, "LEADER_FILE     ");
  PutText(fp, 116, "    2520");
  auto fpr = std::make_unique<TKVOSFilePointerRecord>();
  TKVOSSetFilePointerRecord(fp.data(), fpr.get());
  // The list keeps growing over the three records; the prefix keeps their identical header keys
  // apart.
  e.list = TKVOSAddFilePtrRecMetadata("AVHRR_CEOS_VLFPR_", fpr.get(), e.list);
  EXPECT_EQ(e["AVHRR_CEOS_VLFPR_RefFileName"], "LEADER_FILE     ");
  EXPECT_EQ(e["AVHRR_CEOS_VLFPR_RefFileMaxRecLen"], "    2520");

  auto tx = Record(5, 18, 360);
  PutText(tx, 16, "PRODUCT:AVHRR LAC");
  auto text = std::make_unique<TKVOSTextRecord>();
  TKVOSSetTextRecord(tx.data(), text.get());
  e.list = TKVOSAddTextRecMetadata("AVHRR_CEOS_VTR_", text.get(), e.list);
  EXPECT_EQ(e["AVHRR_CEOS_VTR_ProductType"].substr(0, 17), "PRODUCT:AVHRR LAC");
  EXPECT_EQ(e["AVHRR_CEOS_VTR_PhysTapeIdent"].size(), 43u);
}

TEST(TkvosRecords, LeaderRecordsGiveTheDataSetHeader) {
  auto leader = std::make_unique<TKVOSLeaderFile>();
  auto fd = Record(1, 192, 720);
  // Four fields of six characters each, so SceneHeaderRecLen, the second, is "  2520" with its
  // leading blanks kept.
  PutText(fd, 180, "     1  2520     1   729");
  TKVOSSetFileDescriptorRecord(fd.data(), &leader->DescriptorRecord);
  TKVOSSetLeaderFileDescriptorVariableSegment(fd.data() + 180, &leader->DescriptorSegment);
  EXPECT_STREQ(leader->DescriptorSegment.SceneHeaderRecLen, "  2520");

  auto hr = Record(2, 10, 2520);
  PutText(hr, 116, "1995");
  // Day 123 followed by 12:03:04.567, which is 43,384,567 milliseconds into the day.
  PutText(hr, 276, "123120304567    ");
  PutText(hr, 308, "NOAA 13         ");
  PutText(hr, 340, "        4567.9  ");
  PutText(hr, 1460, "HIDDEN");
  TKVOSSetHeaderRecord(hr.data(), &leader->HeaderRecord);
  AVHDataSetHeader h;
  AVHSetDataSetHeaderUsingLeaderFile(&h, leader.get());
  EXPECT_EQ(h.SpacecraftID, 2);
  // The mission text says 13, yet the name expected is the one that goes with code 2 and not one
  // built from the text.
  EXPECT_STREQ(h.SatelliteName, "NOAA-6");
  EXPECT_EQ(h.StartYear, 95);
  EXPECT_EQ(h.StartDay, 123);
  EXPECT_EQ(h.StartMilli, ((12 * 60 + 3) * 60 + 4) * 1000 + 567);
  EXPECT_DOUBLE_EQ(h.StartDate, AVHComputeDate(95, 123, h.StartMilli));
  // From "        4567.9  " the blanks and the fraction are dropped; the number is cut, not
  // rounded to 4568.
  EXPECT_STREQ(h.OrbitProcBlock, "4567");

  Entries e;
  e.list = TKVOSAddHeaderRecMetadata("AVHRR_CEOS_LFHR_", &leader->HeaderRecord, e.list);
  EXPECT_EQ(e["AVHRR_CEOS_LFHR_MissionIdent"], "NOAA 13         ");
  EXPECT_EQ(CountStringList(e.list), 6 + 43);  // three unnamed rows give none

  // Another first word: no code, the name from the mission text.
  struct Case {
    const char* mission;
    // -1 stands for a mission text that yields no spacecraft code. The lower-case row shows that
    // the first word is matched without regard to case.
    int id;
    const char* name;
  } cases[] = {
      {"METOP A 2       ", -1, "METOP A-2"}, {"noaa 17         ", 103, "NOAA-17"}, {"NOAA            ", -1, "NOAA"}};
  for (const auto& c : cases) {
    // Each mission text is exactly 16 characters, so it fully covers the one from the round before
    // in the reused record.
    PutText(hr, 308, c.mission);
    TKVOSSetHeaderRecord(hr.data(), &leader->HeaderRecord);
    AVHSetDataSetHeaderUsingLeaderFile(&h, leader.get());
    EXPECT_EQ(h.SpacecraftID, c.id) << c.mission;
    EXPECT_STREQ(h.SatelliteName, c.name) << c.mission;
  }

  auto eph = Record(4, 70, 729);
  PutText(eph, 509, "020101070512345");
  PutText(eph, 678, "150");
  auto ephemeris = std::make_unique<TKVOSEphemerisRecord>();
  TKVOSSetEphemerisRecord(eph.data(), ephemeris.get());
  EXPECT_STREQ(ephemeris->EpochHour, "07");
  // Hour 07, minute 05 and 12,345 milliseconds add up to 25,200,000 + 300,000 + 12,345 =
  // 25,512,345, padded with zeros to 16 digits.
  EXPECT_STREQ(ephemeris->EpochTimeWithinDay, "0000000025512345");
  e.list = TKVOSAddEphemerisRecMetadata("AVHRR_CEOS_LFER_", ephemeris.get(), e.list);
  EXPECT_EQ(e["AVHRR_CEOS_LFER_EpochTimeWithinDay"], "0000000025512345");
  EXPECT_EQ(e["AVHRR_CEOS_LFER_90DayMeanSolarFlux"], "150");
  EXPECT_EQ(e["AVHRR_CEOS_LFER_Spare20"], "<none>");

  auto gcp = Record(3, 40, 300);
  TKVOSSetGroundControlPointRecord(gcp.data(), &leader->GCPRecord);
  Entries g;
  g.list = TKVOSAddGCPRecMetadata("AVHRR_CEOS_LFGCPR_", &leader->GCPRecord, g.list);
  EXPECT_EQ(g["AVHRR_CEOS_LFGCPR_RecLen"], "300");
  // A ground control point record adds nothing beyond the six header entries.
  EXPECT_EQ(CountStringList(g.list), 6);
}

TEST(TkvosRecords, ImageAndTrailerRecords) {
  // Day 1 * 100 + 23 = 123 at 12:30:45 and 50 hundredths. Day 1 counts as zero, so the seconds are
  // 122 * 86400 + 45045 + 0.5 = 10585845.5.
  const uint8_t code[7] = {1, 23, 12, 30, 45, 50, 0};
  EXPECT_DOUBLE_EQ(TKVOSConvertTimeCodeToSeconds(code), 10585845.5);

  auto raw = Record(7, 237, 21872);
  const uint8_t ms[4] = {0x02, 0x93, 0x2e, 0x00};  // 43,200,000
  memcpy(raw.data() + 24, ms, 4);
  memcpy(raw.data() + 20544, code, 7);
  // This byte and the next one mark the first data byte and the very last byte of the record, so a
  // shifted offset at either end shows up.
  raw[36] = 0x11;
  raw[21871] = 0x99;
  auto image = std::make_unique<TKVOSImageDataRecord>();
  TKVOSSetImageDataRecord(raw.data(), image.get());
  EXPECT_EQ(image->Header.RecSequenceNum, 7);
  EXPECT_EQ(image->ScanLineMilli, 43200000);
  EXPECT_DOUBLE_EQ(TKVOSConvertTimeCodeToSeconds(image->TimeCode), 10585845.5);
  EXPECT_EQ(image->Data[0][0], 0x11);
  EXPECT_EQ(image->Value21868[3], 0x99);

  auto tr = Record(2, 63, 4140);
  PutText(tr, 4116, "   2   3");
  auto trailer = std::make_unique<TKVOSTrailerRecord>();
  TKVOSSetTrailerRecord(tr.data(), trailer.get());
  Entries e;
  e.list = TKVOSAddTrailerRecMetadata(MkName("AVHRR_CEOS_TFTR%d_", 2), trailer.get(), e.list);
  EXPECT_EQ(e["AVHRR_CEOS_TFTR2_PixelIncrement"], "   2");
  EXPECT_EQ(e["AVHRR_CEOS_TFTR2_LineIncrement"], "   3");
  EXPECT_EQ(CountStringList(e.list), 6 + 4);  // the data bytes give no entry
}

TEST(TkvosRecords, RecordsThatDoNotHoldTheirFieldsAreRefused) {
  auto full = Record(4, 70, 729);
  EXPECT_EQ(TKVOSCheckRecord(full.data(), 729, TKVOS_EPHEMERIS_SIZE, "ephemeris"), 1);
  struct Case {
    // The length written into the record header, against the bytes really held. A record is
    // refused when it states more than is held, when it states less than its fields need, or when
    // too little is held to contain the length field at bytes 8 to 11.
    int stated;
    int64_t available;
    const char* text;
  } cases[] = {{729, 700, "Truncated CEOS ephemeris record"},
               {600, 729, "ephemeris record of 600 bytes is shorter than 729"},
               {-1, 729, "Truncated"},
               {729, 8, "Truncated"}};
  for (const auto& c : cases) {
    auto raw = Record(4, 70, 729);
    // Going through an unsigned value turns -1 into four 0xff bytes and keeps the shifts well
    // defined.
    const uint32_t v = uint32_t(c.stated);
    raw[8] = uint8_t(v >> 24), raw[9] = uint8_t(v >> 16), raw[10] = uint8_t(v >> 8), raw[11] = uint8_t(v);
    // The copy holds exactly the available bytes, so nothing behind them belongs to the record.
    std::vector<uint8_t> held(raw.begin(), raw.begin() + c.available);
    // The refusal is a raised error, not a return value; IMPTrap gives false for it and leaves the
    // number and text to be checked.
    EXPECT_FALSE(IMPTrap([&] { TKVOSCheckRecord(held.data(), c.available, TKVOS_EPHEMERIS_SIZE, "ephemeris"); }));
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::string(imp_errstring).find(c.text), std::string::npos) << imp_errstring;
  }
}

}  // namespace tkvosrecords_test

// AVHRR CEOS product sets written here byte by byte (volume directory, leader, image and trailer files): which
// files the driver takes and which it leaves to the CEOS driver, the channels, header entries, text, orbit lines,
// the scan-line day and the companion files it cannot do without.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "avhrrdriver.h"
#include "avhrrscenes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/gdbfrmts/avhrr/avhrr.h"
#include "base/gdbfrmts/ceos/ceos.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace avhceos_test {

namespace {

using namespace avhrrscenes;
using namespace avhrrdriver;

// A CEOS record: sequence number, the four record codes and the length,
// then `fill` bytes.
Bytes Record(int sequence, const uint8_t (&codes)[4], int length, uint8_t fill = ' ') {
  Bytes b(size_t(length), fill);
  Put32(b, 0, uint32_t(sequence));
  std::memcpy(b.data() + 4, codes, 4);
  Put32(b, 8, uint32_t(length));
  return b;
}

void Append(std::string& file, const Bytes& record) { file.append(record.begin(), record.end()); }

const uint8_t kVolume[4] = {0xC0, 0xC0, 0x12, 0x12};
const uint8_t kPointer[4] = {0xDB, 0xC0, 0x12, 0x12};
const uint8_t kText[4] = {0x12, 0x3F, 0x12, 0x12};
const uint8_t kDescriptor[4] = {0x3F, 0xC0, 0x12, 0x12};
const uint8_t kLeaderRecord[4] = {0x12, 0x0A, 0x12, 0x14};
const uint8_t kImageRecord[4] = {0xED, 0xED, 0x12, 0x12};

struct CeosSet {
  int lines = 3;
  std::string volumeSet = "NOAA-AVHRR LAC  ";
  std::string mission = "NOAA 16";
  std::vector<int> days;  // time-code day of each line; empty: 56
  bool leader = true, image = true, trailer = true;
};

// Milliseconds of line k; the leader says the first line is 11:16:30.500.
int Milli(int k) { return 40590500 + 167 * k; }

// Latitude and longitude pairs of the map projection record.
const char* const kCorners[18] = {"5.1234500D+01", "-1.2500000D+00", "50.5", "-2.25", "51.0", "-3.5", "", "",
                                  "49.75",         "-2.0",           "",     "",      "48.5", "-1.0", "", "",
                                  "48.25",         "-3.75"};

// Writes base.vol, base.led, base.img and base.trl.
void WriteCeosSet(const std::string& base, const CeosSet& s) {
  std::string volume;
  Bytes vdr = Record(1, kVolume, 360);
  PutText(vdr, 76, s.volumeSet);
  Append(volume, vdr);
  const char* names[3] = {"LEADER", "IMAGERY", "TRAILER"};
  for (int i = 0; i < 3; ++i) {
    Bytes p = Record(2 + i, kPointer, 360);
    PutText(p, 20, names[i]);
    Append(volume, p);
  }
  Bytes text = Record(5, kText, 360);
  PutText(text, 124, "SCENE-0225-A");
  Append(volume, text);
  WriteFile(base + ".vol", volume);

  std::string leader;
  Bytes fdr = Record(1, kDescriptor, 2520);
  PutText(fdr, 48, "LEADER FILE");
  Append(leader, fdr);
  Bytes header = Record(2, kLeaderRecord, 2520);
  PutText(header, 116, "19950225");
  PutText(header, 164, "DESCENDING");
  PutText(header, 276, "056111630500");
  PutText(header, 308, s.mission);
  PutText(header, 324, "AVHRR/3");
  PutText(header, 340, "1234.0");
  Append(leader, header);
  Bytes map = Record(3, kLeaderRecord, 2520);
  for (int k = 0; k < 18; ++k) {
    char field[17];
    std::snprintf(field, sizeof field, "%16s", kCorners[k]);
    PutText(map, 1020 + 16 * size_t(k), field);
  }
  Append(leader, map);
  Append(leader, Record(4, kLeaderRecord, 2520));
  Bytes ephemeris = Record(5, kLeaderRecord, 2520);
  PutText(ephemeris, 364, "0");
  PutText(ephemeris, 480, "94089A   ");
  PutText(ephemeris, 509, "950705");
  PutText(ephemeris, 515, "070512345");
  PutText(ephemeris, 550, "00012345");
  Append(leader, ephemeris);
  Append(leader, Record(6, kLeaderRecord, 2520));
  if (s.leader) WriteFile(base + ".led", leader);

  std::string image;
  Bytes ifdr = Record(1, kDescriptor, 21872);
  char count[16];
  std::snprintf(count, sizeof count, "%6d", s.lines);
  PutText(ifdr, 180, count);
  PutText(ifdr, 186, " 21872");
  PutText(ifdr, 216, "  16");
  PutText(ifdr, 224, "   2");
  PutText(ifdr, 232, "   5");
  std::snprintf(count, sizeof count, "%8d", s.lines);
  PutText(ifdr, 236, count);
  PutText(ifdr, 248, "    2048");
  PutText(ifdr, 268, "BSQ  1");
  PutText(ifdr, 276, "  36    4096");
  PutText(ifdr, 288, "1356");
  PutText(ifdr, 428, "IU2 ");
  Append(image, ifdr);
  for (int k = 0; k < s.lines; ++k) {
    Bytes r = Record(2 + k, kImageRecord, 21872, 0);
    Put32(r, 12, uint32_t(k + 1));
    Put32(r, 24, uint32_t(Milli(k)));
    for (int c = 0; c < 5; ++c)
      for (int p = 0; p < 2048; ++p) Put16(r, 36 + 4096 * size_t(c) + 2 * size_t(p), Sample(k, p, c));
    for (int j = 0; j < 20; ++j) r[20516 + size_t(j)] = uint8_t(j + 1);
    r[20520] = k == 0 ? 64 : 0;  // channel 3A on the first line
    const int day = s.days.empty() ? 56 : s.days[size_t(k)];
    const uint8_t code[7] = {uint8_t(day / 100), uint8_t(day % 100), 11, 16, 30, 50, 0};
    std::memcpy(r.data() + 20544, code, 7);
    for (int c = 0; c < 5; ++c)
      for (int j = 0; j < 10; ++j) Put16(r, 20552 + 20 * size_t(c) + 2 * size_t(j), 40 + c + j);
    // The first line's PRT counts are the reference reading; the mean of
    // the others is not their middle one.
    const int prt[3] = {0, 1, 5};
    for (int j = 0; j < 3; ++j) Put16(r, 20666 + 2 * size_t(j), k == 0 ? 5 : 400 + 10 * k + prt[j]);
    for (int c = 0; c < 3; ++c)
      for (int j = 0; j < 10; ++j) Put16(r, 20722 + 20 * size_t(c) + 2 * size_t(j), 900 + 10 * c + j);
    Append(image, r);
  }
  if (s.image) WriteFile(base + ".img", image);

  std::string trailer;
  Bytes tfdr = Record(1, kDescriptor, 4140);
  PutText(tfdr, 180, "     5  4140");
  Append(trailer, tfdr);
  for (int k = 1; k <= 5; ++k) {
    Bytes t = Record(1 + k, kLeaderRecord, 4140);
    PutText(t, 4116, "   " + std::to_string(k));
    Append(trailer, t);
  }
  if (s.trailer) WriteFile(base + ".trl", trailer);
}

// The AVHRR driver and, after it, the CEOS driver.
struct Drivers : Driver {
  Drivers() { CEOSRegister(); }
};

int Probe(const std::string& path, int (*test)(const GDBTestInfo*)) {
  GDBTestInfo* probe = GDBTestInfoMarshal(path.c_str(), nullptr);
  const int accepted = test(probe);
  GDBTestInfoDestroy(probe);
  return accepted;
}

}  // namespace

TEST(AVHRRCeos, OnlyAnAvhrrVolumeDirectoryIsTakenAndTheCeosDriverKeepsTheRest) {
  TempDir dir;
  Drivers d;
  CeosSet other;
  other.volumeSet = "ERS-1 SAR       ";
  WriteCeosSet(dir.file("avhrr"), CeosSet());
  WriteCeosSet(dir.file("other"), other);
  struct Case {
    std::string file;
    int avhrr, ceos;
  };
  const Case cases[] = {
      {"avhrr.vol", 1, 0}, {"other.vol", 0, 0}, {"avhrr.led", 0, 1}, {"avhrr.img", 0, 1}, {"avhrr.trl", 0, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Probe(dir.file(c.file), AVHTestOpen), c.avhrr) << c.file;
    EXPECT_EQ(Probe(dir.file(c.file), CEOSTestOpen), c.ceos) << c.file;
  }
  // The record kind decides: a volume directory of another length or not
  // the first record of its file is no scene.
  uint8_t h[200] = {};
  Bytes vdr = Record(1, kVolume, 360);
  PutText(vdr, 76, "NOAA-AVHRR LAC  ");
  std::memcpy(h, vdr.data(), 200);
  EXPECT_EQ(GetAVHRRFormat(h, nullptr), AVH_CEOS);
  h[11] = 0x69;  // 361 bytes
  EXPECT_EQ(GetAVHRRFormat(h, nullptr), 0);
  h[11] = 0x68, h[3] = 2;
  EXPECT_EQ(GetAVHRRFormat(h, nullptr), 0);
  // Through the data access layer the image file of the set stays a CEOS
  // scene.
  FILE* fp = GDBOpen(dir.file("avhrr.img").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), CEOS_FORMAT);
  GDBClose(fp);
  fp = GDBOpen(dir.file("avhrr.vol").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  EXPECT_EQ(fp2type(fp), AVH_FORMAT);
  GDBClose(fp);
}

TEST(AVHRRCeos, ChannelsEntriesTextAndOrbitOfAProductSet) {
  TempDir dir;
  Drivers d;
  WriteCeosSet(dir.file("scene"), CeosSet());
  const int before = DKOpenStreams();
  FILE* fp = GDBOpen(dir.file("scene.vol").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  ASSERT_EQ(GDBChanNum(fp), 5);
  EXPECT_EQ(GDBChanXSize(fp), 2048);
  EXPECT_EQ(GDBChanYSize(fp), 3);
  EXPECT_EQ(GDBChanType(fp, 1), AVH_TYPE_16S);
  int wrong = 0;
  std::vector<int32_t> line(2048);
  for (int channel = 1; channel <= 5; ++channel)
    for (int k = 0; k < 3; ++k) {
      GDBIntChanIO(fp, 0, 0, k, 2048, 1, line.data(), 2048, 1, 1, &channel);
      for (int p = 0; p < 2048; ++p) wrong += line[size_t(p)] != Sample(k, p, channel - 1);
    }
  EXPECT_EQ(wrong, 0);
  char description[128] = {};
  GDBChanDescIO(fp, 0, 5, description);
  EXPECT_EQ(std::string(description).rfind("AVHRR-CEOS AVHRR Band 5  File:", 0), 0u) << description;

  StringList meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  const std::pair<const char*, const char*> entries[] = {{"AVHRR_ImageFormat", "AVHRR-CEOS"},
                                                         {"AVHRR_SatelliteDesc", "NOAA-16"},
                                                         {"AVHRR_ImageDate", "1995/02/25"},
                                                         {"AVHRR_IsAscending", "DESCENDING"},
                                                         {"AVHRR_OrbitNumber", "1234"},
                                                         {"AVHRR_Channel3Select", "3A"},
                                                         {"AVHRR_CEOS_VDR_VolumeSetID", "NOAA-AVHRR LAC  "},
                                                         {"AVHRR_CEOS_VIFPR_RecSequenceNum", "3"},
                                                         {"AVHRR_CEOS_VTFPR_RefFileName", "TRAILER         "},
                                                         {"AVHRR_CEOS_VTR_RecLen", "360"},
                                                         {"AVHRR_CEOS_LFDR_FileName", "LEADER FILE     "},
                                                         {"AVHRR_CEOS_LFHR_SensorIdent", "AVHRR/3         "},
                                                         {"AVHRR_CEOS_LFMPR_RecSequenceNum", "3"},
                                                         {"AVHRR_CEOS_LFGCPR_RecSequenceNum", "4"},
                                                         {"AVHRR_CEOS_LFER_EpochTimeWithinDay", "0000000025512345"},
                                                         {"AVHRR_CEOS_LFRCR_RecSequenceNum", "6"},
                                                         {"AVHRR_CEOS_IFDR_RecLen", "21872"},
                                                         {"AVHRR_CEOS_IFDVS_NumBitsPerPixel", "  16"},
                                                         {"AVHRR_CEOS_TFDR_RecLen", "4140"},
                                                         {"AVHRR_CEOS_TFDVS_NumTrailerRec", "     5"},
                                                         {"AVHRR_CEOS_TFTR2_PixelIncrement", "   2"},
                                                         {"AVHRR_CEOS_TFTR5_RecSequenceNum", "6"}};
  for (const auto& [key, value] : entries) {
    const char* got = FetchAuxEntry(meta, key);
    EXPECT_STREQ(got ? got : "<none>", value) << key;
  }
  DestroyStringList(meta);

  // A text and an orbit segment, no control points.
  EXPECT_EQ(d.info->SegNext(fp, 140, 0), 1);
  EXPECT_EQ(d.info->SegNext(fp, 160, 0), 1);
  EXPECT_EQ(d.info->SegNext(fp, 214, 0), -1);
  char text[128] = {};
  EXPECT_EQ(d.info->SegDescIO(fp, 0, 214, 1, text), 0);
  EXPECT_EQ(IMPErrno(), 20);
  const auto lines = TextOf(d.info, fp);
  for (const char* expected :
       {"FORMAT:               AVHRR-CEOS", "SATID:                NOAA-16", "ORBIT:                1234",
        "YEAR:                 1995", "DAY:                  56.469797454",
        "GCP:           LONG =   -2.2500000\t LAT =   50.5000000",
        "GCP:           X    = 1024.0000000\t Y   =    0.5000000", "ASCEND/DESCEND:       DESCEND",
        "ROTATED:              NO", "PRT(1):               412.000000", "PRT(2):               422.000000",
        "PRT(3):               0.000000", "BLACKBODY(3):         904.000000", "BLACKBODY(5):         924.000000",
        "SPACE(1):             44.000000", "SPACE(5):             48.000000"})
    EXPECT_TRUE(Has(lines, expected)) << expected;
  for (const auto& l : lines) {
    EXPECT_NE(l.rfind("SLOPES:", 0), 0u) << "no coefficients in a CEOS set";
    EXPECT_NE(l.rfind("UpLeft:", 0), 0u) << "no earth locations in a CEOS set";
  }

  GDBSatEphemeris orbit{};
  ASSERT_EQ(d.info->SatEphemerisIO(fp, 0, 1, &orbit), 0);
  ASSERT_EQ(AVHGetNumEphemerisSegLines(&orbit), 3);
  EXPECT_EQ(orbit.Type, GDB_ORBIT_AVHRR);
  EXPECT_STREQ(orbit.SatelliteDesc, "NOAA-16");
  EXPECT_STREQ(orbit.SceneID, "SCENE-0225-A                    ");
  EXPECT_STREQ(orbit.SatelliteSensor, "AVHRR/3         ");
  EXPECT_STREQ(orbit.DateImageTaken, "1995/02/25");
  EXPECT_DOUBLE_EQ(orbit.LatUL, 51.2345);
  EXPECT_DOUBLE_EQ(orbit.LongUL, -1.25);
  EXPECT_DOUBLE_EQ(orbit.LatCentreDeg, 49.75);
  EXPECT_DOUBLE_EQ(orbit.LongLR, -3.75);
  EXPECT_EQ(orbit.ImageRecordLength, 21872);
  EXPECT_EQ(orbit.NumberImageLine, 3);
  EXPECT_EQ(orbit.NumberPrefixData, 36);
  EXPECT_EQ(orbit.NumberSuffixData, 1356);
  EXPECT_EQ(orbit.NumberBytePerPixel, 2);
  EXPECT_EQ(orbit.YLR, 3);
  const AvhrrSeg& a = *orbit.OrbitLine->AvhrrSegment;
  EXPECT_STREQ(a.AvhImageFormat, "AVHRR-CEOS");
  EXPECT_EQ(a.AvhIsAscending, 0);
  EXPECT_STREQ(a.AvhText[0], "1234.0          ");  // the orbit number
  EXPECT_STREQ(a.AvhText[3], "0000000025512345");  // the epoch's time within the day
  EXPECT_STREQ(a.AvhText[7], "94089A   ");
  EXPECT_STREQ(a.AvhText[10], "1995");
  EXPECT_STREQ(a.AvhText[11], "07");
  EXPECT_STREQ(a.AvhText[19], "00012345");  // the eccentricity
  const GDBAvhrrLine& l2 = *AVHGetEphemerisSegLine(&orbit, 2);
  EXPECT_EQ(l2.ScanLineNum, 3);
  EXPECT_EQ(l2.StartScanTimeGMTMsec, Milli(2));
  EXPECT_EQ(l2.Quality[0], 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(l2.Words)[9], 20);  // the last of the twenty quality bytes
  EXPECT_EQ(l2.Field28[0], 0);                                   // the time code: day 56
  EXPECT_EQ(l2.Field28[1], 56);
  EXPECT_EQ(l2.PRT[0], 420);
  EXPECT_EQ(l2.PRT[2], 425);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(l2.TargetScans[c], 10 * (900 + 10 * c) + 45);
  for (int c = 0; c < 5; ++c) EXPECT_EQ(l2.SpaceScans[c], 10 * (40 + c) + 45);
  GDBSatEphemerisFree(&orbit);
  GDBClose(fp);
  EXPECT_EQ(DKOpenStreams(), before);
}

TEST(AVHRRCeos, ScanLineDaysComeFromTheTimeCodeUnlessTheyCannotBeRight) {
  TempDir dir;
  Drivers d;
  struct Case {
    std::vector<int> days;
    const char* day;
    bool warned;
  };
  // The leader's first line is on day 56.
  const Case cases[] = {{{57, 57, 57}, "DAY:                  57.469797454", false},
                        {{200, 56, 56}, "DAY:                  56.469797454", true},
                        {{0, 57, 57}, "DAY:                  56.469797454", true},
                        // A later line on an earlier day starts the scene.
                        {{56, 56, 55}, "DAY:                  55.469801319", false}};
  int n = 0;
  for (const Case& c : cases) {
    CeosSet s;
    s.days = c.days;
    const std::string base = dir.file("days" + std::to_string(n++));
    WriteCeosSet(base, s);
    FILE* fp = GDBOpen((base + ".vol").c_str(), "r");
    ASSERT_NE(fp, nullptr) << IMPErrString();
    testing::internal::CaptureStderr();
    const auto lines = TextOf(d.info, fp);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(Has(lines, c.day)) << c.day << " / " << (lines.size() > 6 ? lines[6] : "");
    EXPECT_EQ(err.find("Warning: Per-scanline satellite timecodes may be invalid.\n") != std::string::npos, c.warned)
        << c.day;
    GDBClose(fp);
  }
}

TEST(AVHRRCeos, AScanAfterAPartialDisplayCoversTheLinesShown) {
  TempDir dir;
  Drivers d;
  CeosSet s;
  s.lines = 4;
  WriteCeosSet(dir.file("scene"), s);
  FILE* fp = GDBOpen(dir.file("scene.vol").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  std::vector<int32_t> line(2048);
  int channel = 1;
  for (int k = 1; k <= 2; ++k) GDBIntChanIO(fp, 0, 0, k, 2048, 1, line.data(), 2048, 1, 1, &channel);
  const auto lines = TextOf(d.info, fp);
  EXPECT_TRUE(Has(lines, "DAY:                  56.469799387")) << (lines.size() > 6 ? lines[6] : "");
  // The first line's centre is no point of the lines shown.
  for (const auto& l : lines) EXPECT_NE(l.rfind("GCP:", 0), 0u) << l;
  GDBSatEphemeris orbit{};
  ASSERT_EQ(d.info->SatEphemerisIO(fp, 0, 1, &orbit), 0);
  ASSERT_EQ(AVHGetNumEphemerisSegLines(&orbit), 2);
  EXPECT_EQ(AVHGetEphemerisSegLine(&orbit, 0)->ScanLineNum, 2);
  EXPECT_EQ(AVHGetEphemerisSegLine(&orbit, 1)->ScanLineNum, 3);
  EXPECT_EQ(orbit.OrbitLine->AvhrrSegment->AvhImageYSize, 2);
  GDBSatEphemerisFree(&orbit);
  GDBClose(fp);
}

TEST(AVHRRCeos, MissingOrCutCompanionFilesAreReported) {
  TempDir dir;
  Drivers d;
  struct Case {
    const char* name;
    CeosSet set;
    bool opens;
    std::string message;
  };
  CeosSet noLeader, noImage, noTrailer;
  noLeader.leader = false, noImage.image = false, noTrailer.trailer = false;
  const Case cases[] = {
      {"noleader", noLeader, false, "CEOS Leader File, " + dir.file("noleader.led") + ", not found."},
      {"noimage", noImage, false, "CEOS Image File, " + dir.file("noimage.img") + ", not found."},
      {"notrailer", noTrailer, true, "CEOS Trailer File, " + dir.file("notrailer.trl") + ", not found."},
      {"cut", CeosSet(), false, "Truncated CEOS ephemeris record."}};
  const int before = DKOpenStreams();
  for (const Case& c : cases) {
    const std::string base = dir.file(c.name);
    WriteCeosSet(base, c.set);
    if (std::string(c.name) == "cut") {
      // The leader ends inside its ephemeris record.
      WriteFile(base + ".led", ReadFile(base + ".led").substr(0, 10080 + 600));
    }
    testing::internal::CaptureStderr();
    FILE* fp = d.info->Open((base + ".vol").c_str(), "r");
    const std::string err = testing::internal::GetCapturedStderr();
    if (!c.opens) {
      EXPECT_EQ(fp, nullptr) << c.name;
      EXPECT_EQ(IMPErrno(), 11) << c.name;
      EXPECT_NE(std::string(IMPErrString()).find(c.message), std::string::npos) << IMPErrString();
      EXPECT_EQ(DKOpenStreams(), before) << c.name;
      continue;
    }
    ASSERT_NE(fp, nullptr) << c.name << ": " << IMPErrString();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    StringList meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
    EXPECT_EQ(FetchAuxEntry(meta, "AVHRR_CEOS_TFDR_RecLen"), nullptr);
    EXPECT_NE(FetchAuxEntry(meta, "AVHRR_CEOS_IFDR_RecLen"), nullptr);
    DestroyStringList(meta);
    EXPECT_EQ(GDBChanYSize(fp), 3);
    d.info->Close(fp);
    EXPECT_EQ(DKOpenStreams(), before) << c.name;
  }
}

}  // namespace avhceos_test

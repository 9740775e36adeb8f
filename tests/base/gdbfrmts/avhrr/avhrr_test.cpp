// AVHRR scenes written here byte by byte in the level-1b, KLM and HRPT frame layouts: the variant test and the
// record layouts, the 10-bit decoders, the driver's channels, segments, text and metadata, and the files and
// modes it refuses.
#include "base/gdbfrmts/avhrr/avhrr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avhrrdriver.h"
#include "avhrrscenes.h"
#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdbfrmts/avhrr/avhformat.h"
#include "base/gdbfrmts/avhrr/avhorbitseg.h"
#include "base/geomodel/avhcalib.h"
#include "base/geomodel/avhtexcal.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace avhrr_test {

namespace {

using namespace avhrrscenes;
using namespace avhrrdriver;

}  // namespace

TEST(AVHRRFormat, VariantsAreKnownByTheirHeadersAndStationFilesAreLeftToOthers) {
  // Each case puts bytes at offset at of an otherwise zero header and names the variant expected;
  // 0 means not recognised.
  struct Case {
    int at;
    std::string bytes;
    int variant;
  };
  // The binary entries give their length, since a zero byte would otherwise end the string. The
  // two HRPT patterns are the same three words, 0x0284, 0x016F and 0x035C, in either byte order,
  // and both must be found.
  const Case cases[] = {
      {161, "NOAA Level 1b", 0},  // byte 34 decides, see below
      {30, "NSS.GHRR", AVH_GAC},
      {30, "NSS.HRPT", AVH_LAC},
      {30, "NSS.LHRR", AVH_LAC},
      {34, "HRPT", AVH_LAC},
      {0, std::string("\x84\x02\x6F\x01\x5C\x03", 6), AVH_HRPT_MF},
      {0, std::string("\x02\x84\x01\x6F\x03\x5C", 6), AVH_HRPT_MF},
      {0, std::string("\x95\x00", 2), 0},
      {0, std::string("\x00\x80\x00\x80", 4), 0},  // without the frame after the header
      {0, "Dundee", 0},
      {0, "plain text", 0},
  };
  for (const Case& c : cases) {
    uint8_t h[200] = {};
    std::memcpy(h + c.at, c.bytes.data(), c.bytes.size());
    // No file is passed, so the decision rests on the 200 header bytes alone.
    EXPECT_EQ(GetAVHRRFormat(h, nullptr), c.variant) << c.bytes;
  }
  uint8_t klm[200] = {};
  // With the title in capitals the product letter at byte 34 decides: G is GAC, H and L are LAC,
  // and an unknown letter is refused.
  std::memcpy(klm + 161, "NOAA LEVEL 1B", 13);
  for (auto [letter, variant] :
       {std::pair<char, int>{'G', AVH_KLM_GAC}, {'H', AVH_KLM_LAC}, {'L', AVH_KLM_LAC}, {'X', 0}}) {
    klm[34] = uint8_t(letter);
    EXPECT_EQ(GetAVHRRFormat(klm, nullptr), variant) << letter;
  }
  // "NSS." with another product letter: the data type's high bits.
  uint8_t nss[200] = {};
  std::memcpy(nss + 30, "NSS.XXXX", 8);
  // Byte 123 is byte 1 of the data set header behind the 122-byte TBM header. Its high half gives
  // the kind, and only 1, 2 and 3 are accepted.
  for (auto [kind, variant] : {std::pair<int, int>{1, AVH_LAC}, {2, AVH_GAC}, {3, AVH_LAC}, {4, 0}}) {
    nss[123] = uint8_t(kind << 4);
    EXPECT_EQ(GetAVHRRFormat(nss, nullptr), variant) << kind;
  }
}

TEST(AVHRRFormat, DecodersKeepTenBitsInEitherByteOrder) {
  // Two top bits set in a packed word belong to no sample.
  const uint8_t packed[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  int32_t w[3];
  AVHDecodePackedData(packed, 3, w);
  for (int v : w) EXPECT_EQ(v, 1023);
  // Three samples fill the low 30 bits, the first one highest. This word gives 0x123, 0x13F and
  // 0x102.
  const uint8_t order[4] = {0x12, 0x34, 0xFD, 0x02};
  AVHDecodePackedData(order, 3, w);
  const uint32_t word = 0x1234FD02u;
  EXPECT_EQ(w[0], int((word >> 20) & 1023));
  EXPECT_EQ(w[1], int((word >> 10) & 1023));
  EXPECT_EQ(w[2], int(word & 1023));
  int32_t u[2];
  // The last argument picks the byte order: 0 reads the high byte first, 1 the low byte first.
  // Bits above the tenth are dropped, so 0x1234 gives 0x234 and, swapped, 0x3412 gives 0x012.
  AVHDecodeUnpackedData(order, 2, u, 0);
  EXPECT_EQ(u[0], 0x1234 & 1023);
  EXPECT_EQ(u[1], 0xFD02 & 1023);
  AVHDecodeUnpackedData(order, 2, u, 1);
  EXPECT_EQ(u[0], 0x3412 & 1023);
  EXPECT_EQ(u[1], 0x02FD & 1023);
}

TEST(AVHRRFormat, RecordLayoutsFollowScanLineNumbers) {
  TempDir dir;
  IMPFatalScope trappable;
  struct Case {
    Level1b file;
    int count;
    int fits, size, dataType, packed;
  };
  Level1b four;
  // Four channels of two-byte samples take 2048 * 4 * 2 = 16,384 bytes, which leaves 448 of the
  // 16,832 for the rest of the record.
  four.recordSize = 16832, four.packed = false, four.channels = {1, 2, 3, 4};
  Level1b late = four;
  // These two files differ only in the first scan line number and mark the limit: 19999 is still
  // accepted, 20000 is not.
  late.lines = 2, late.firstNumber = 20000;
  Level1b early = late;
  early.firstNumber = 19999;
  Level1b packed;
  const Case cases[] = {{four, 3, 1, 16832, AVH_TYPE_16S, 0},
                        {late, 2, 0, 0, 0, 0},
                        {early, 2, 1, 16832, AVH_TYPE_16S, 0},
                        {packed, 3, 1, 14800, AVH_TYPE_16S, 1}};
  for (const Case& c : cases) {
    const std::string path = dir.file("scene.l1b");
    WriteFile(path, Level1bFile(c.file));
    // Opened below the database layer, so CheckLACFormat sees the raw stream without the driver
    // having judged the file first.
    FILE* fp = DKOpen(path.c_str(), AVH_FORMAT, "r");
    ASSERT_NE(fp, nullptr);
    int type = 0, isPacked = 0, size = 0;
    EXPECT_EQ(CheckLACFormat(fp, &type, &isPacked, &size, c.count), c.fits) << c.file.firstNumber;
    // The three results are compared only when the layout fits; for a refused file the test asks
    // nothing of them.
    if (c.fits) {
      EXPECT_EQ(size, c.size);
      EXPECT_EQ(type, c.dataType);
      EXPECT_EQ(isPacked, c.packed);
    }
    // The next case writes the same path again, so the stream must be closed first.
    DKClose(fp);
  }
}

TEST(AVHRRDriver, Level1bAndKlmScenesGiveTheirChannels) {
  TempDir dir;
  Driver d;
  ASSERT_NE(d.info, nullptr);
  EXPECT_STREQ(d.info->ShortName, "AVH");
  EXPECT_STREQ(d.info->Description, "NOAA-AVHRR Data Format");
  struct Case {
    const char* name;
    std::string bytes;
    int channels, type, pixels;
  };
  Level1b four;
  four.recordSize = 16832, four.packed = false, four.channels = {1, 2, 3, 4};
  Level1b gac;
  gac.lac = false, gac.recordSize = 3220;
  Klm two;
  // Each Y selects a channel, so this scene has two. With two-byte samples they take 2048 * 2 * 2
  // = 8192 bytes of a record.
  two.recordSize = 10240, two.select = "YYNNN";
  // The copy keeps the record size of 10240. Four channels of one byte a sample take the same 8192
  // bytes as two channels of two.
  Klm fourKlm = two;
  fourKlm.select = "YYYYN", fourKlm.eightBit = true;
  const Case cases[] = {{"packed.l1b", Level1bFile(Level1b()), 5, AVH_TYPE_16S, 2048},
                        {"four.l1b", Level1bFile(four), 4, AVH_TYPE_16S, 2048},
                        {"gac.l1b", Level1bFile(gac), 5, AVH_TYPE_16S, 409},
                        {"klm.l1b", KlmFile(Klm()), 5, AVH_TYPE_16S, 2048},
                        {"two.l1b", KlmFile(two), 2, AVH_TYPE_16S, 2048},
                        {"fourklm.l1b", KlmFile(fourKlm), 4, AVH_TYPE_8U, 2048},
                        {"frames.raw", HrptFile(3), 5, AVH_TYPE_16S, 2048}};
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    WriteFile(path, c.bytes);
    FILE* fp = GDBOpen(path.c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.name << ": " << IMPErrString();
    EXPECT_EQ(fp2type(fp), AVH_FORMAT) << c.name;
    ASSERT_EQ(GDBChanNum(fp), c.channels) << c.name;
    EXPECT_EQ(GDBChanXSize(fp), c.pixels) << c.name;
    EXPECT_EQ(GDBChanYSize(fp), 3) << c.name;
    EXPECT_EQ(GDBChanType(fp, 1), c.type) << c.name;
    int wrong = 0;
    std::vector<int32_t> line(size_t(c.pixels));
    for (int channel = 1; channel <= c.channels; ++channel)
      for (int k = 0; k < 3; ++k) {
        // One full line at a time, with window and buffer of equal size, so the samples are
        // neither skipped nor repeated.
        GDBIntChanIO(fp, 0, 0, k, c.pixels, 1, line.data(), c.pixels, 1, 1, &channel);
        for (int p = 0; p < c.pixels; ++p) {
          // An 8-bit scene can hold only the low eight bits of the 10-bit pattern. Sample counts
          // channels from 0, the database from 1.
          const int expected = c.type == AVH_TYPE_8U ? Sample(k, p, channel - 1) & 255 : Sample(k, p, channel - 1);
          wrong += line[size_t(p)] != expected;
        }
      }
    EXPECT_EQ(wrong, 0) << c.name;
    // Writing a description is accepted and changes nothing.
    char before[128] = {}, after[128] = {};
    GDBChanDescIO(fp, 0, 1, before);
    // The driver reports success for the write, but the description read again must be the old
    // one.
    EXPECT_EQ(d.info->ChanDescIO(fp, 1, 1, const_cast<char*>("new words")), 1);
    GDBChanDescIO(fp, 0, 1, after);
    EXPECT_STREQ(before, after);
    EXPECT_NE(std::string(before).find(" AVHRR Band 1  File:"), std::string::npos) << before;
    GDBClose(fp);
  }
}

TEST(AVHRRDriver, ModesAndFilesItCannotOpenAreRefused) {
  TempDir dir;
  Driver d;
  const std::string scene = dir.file("scene.l1b");
  WriteFile(scene, Level1bFile(Level1b()));
  // The number of open streams is compared after each refusal, so an open that fails must close
  // what it opened on the way.
  const int before = DKOpenStreams();
  testing::internal::CaptureStderr();
  // Update mode is refused by the driver itself, with its own error number, although the scene
  // could be read.
  EXPECT_EQ(d.info->Open(scene.c_str(), "r+"), nullptr);
  EXPECT_EQ(IMPErrno(), 43);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Error: Only read acesss permitted for " + scene + ".\n"),
            std::string::npos);
  EXPECT_EQ(DKOpenStreams(), before);
  // A file of 95 00 is not one the driver opens: the probe leaves it to
  // the other drivers, and a direct open says why.
  const std::string station = dir.file("station.raw");
  std::string bytes(22100, '\0');
  bytes[0] = '\x95';
  WriteFile(station, bytes);
  GDBTestInfo* probe = GDBTestInfoMarshal(station.c_str(), nullptr);
  EXPECT_EQ(AVHTestOpen(probe), 0);
  GDBTestInfoDestroy(probe);
  testing::internal::CaptureStderr();
  EXPECT_EQ(d.info->Open(station.c_str(), "r"), nullptr);
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_NE(
      testing::internal::GetCapturedStderr().find("Error: File, " + station + ", is not a recognized AVHRR file.\n"),
      std::string::npos);
  EXPECT_EQ(DKOpenStreams(), before);
  // A KLM record length the records cannot be read with.
  Klm klm;
  // The file is built with a usable record length first, and only the length text in its header is
  // then changed.
  klm.recordSize = 15872;
  std::string cut = KlmFile(klm);
  // The record length stands as six characters at byte 181. Overwriting just these keeps the file
  // size, so the refusal comes from the stated length of 100 bytes.
  std::memcpy(&cut[181], "   100", 6);
  WriteFile(dir.file("cut.l1b"), cut);
  testing::internal::CaptureStderr();
  EXPECT_EQ(d.info->Open(dir.file("cut.l1b").c_str(), "r"), nullptr);
  // Ends the capture; the text itself is not checked, only the error number, which is the one for
  // an unrecognised file.
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(IMPErrno(), 177);
  EXPECT_EQ(DKOpenStreams(), before);
}

TEST(AVHRRDriver, SegmentsTextAndMetadataOfAScene) {
  TempDir dir;
  Driver d;
  // A rotated pass: the last lines carry earlier times.
  Level1b rotated;
  rotated.lines = 14;
  // Line k starts at 100,000 - 1000 * k milliseconds. The falling times are what marks the pass as
  // rotated.
  for (int k = 0; k < 14; ++k) rotated.millis.push_back(100000 - 1000 * k);
  // 21,600,000 milliseconds are a quarter of a day, which gives the epoch 03005.25 expected in the
  // text below.
  rotated.epochYear = 3, rotated.epochDay = 5, rotated.epochMilli = 21600000;
  WriteFile(dir.file("rotated.l1b"), Level1bFile(rotated));
  FILE* fp = GDBOpen(dir.file("rotated.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr) << IMPErrString();
  char text[128] = {};
  for (auto [type, description] :
       {std::pair<int, const char*>{140, "AVHRR Calibration/Orbital Values"}, {214, "AVHRR Ground Control Points"}}) {
    // A search from 0 finds segment 1 and a search from 1 finds nothing, so there is exactly one
    // segment of each of the two types.
    EXPECT_EQ(d.info->SegNext(fp, type, 0), 1) << type;
    EXPECT_EQ(d.info->SegNext(fp, type, 1), -1) << type;
    EXPECT_EQ(d.info->SegDescIO(fp, 0, type, 1, text), 1);
    EXPECT_STREQ(text, description);
  }
  // The type exists here but number 2 does not, which gives error 23. A scene without any GCP
  // segment gives 20 instead, as the frame file below shows.
  EXPECT_EQ(d.info->SegDescIO(fp, 0, 214, 2, text), 0);
  EXPECT_EQ(IMPErrno(), 23);
  // The orbit: one line a scan line with the frame's calibration words.
  GDBSatEphemeris orbit{};
  ASSERT_EQ(d.info->SatEphemerisIO(fp, 0, 1, &orbit), 0);
  ASSERT_EQ(AVHGetNumEphemerisSegLines(&orbit), 14);
  EXPECT_STREQ(orbit.SatelliteDesc, "NOAA-14");
  EXPECT_STREQ(orbit.SceneID, "NSS.HRPT.NH.D95056.S1116.E1126.B");
  EXPECT_EQ(orbit.NumberImageLine, 14);
  const GDBAvhrrLine& l3 = *AVHGetEphemerisSegLine(&orbit, 3);
  EXPECT_EQ(l3.ScanLineNum, 4);
  EXPECT_EQ(l3.StartScanTimeGMTMsec, 97000);
  EXPECT_EQ(l3.PRT[1], 403);
  // A sum of ten readings: 922 + 3j for j from 0 to 9 makes 9355. The fifth channel's space view
  // adds up 956 + 5j in the same way to 9785.
  EXPECT_EQ(l3.TargetScans[0], 10 * 922 + 3 * 45);
  EXPECT_EQ(l3.SpaceScans[4], 10 * 956 + 5 * 45);
  EXPECT_EQ(orbit.OrbitLine->AvhrrSegment->AvhIsImageRotated, 1);
  GDBSatEphemerisFree(&orbit);
  // The ephemeris of a scene can only be read; a write gives -1 and error 20.
  EXPECT_EQ(d.info->SatEphemerisIO(fp, 1, 1, &orbit), -1);
  EXPECT_EQ(IMPErrno(), 20);
  const auto lines = TextOf(d.info, fp);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "! AVHRR Calibration/Orbital Data");
  EXPECT_EQ(lines.back(), "END OF TEXT SEGMENT");
  for (const char* expected :
       {"FORMAT:               L1b LAC/HRPT", "SATID:                NOAA-14", "YEAR:                 1995",
        "ROTATED:              YES", "EPOCH:                03005.25000000", "ASCEND/DESCEND:       ASCEND"})
    EXPECT_TRUE(Has(lines, expected)) << expected;
  // The calibration reader takes the scene's own text back.
  AVHCalibrationInfo info{};
  ASSERT_TRUE(IMPTrapHere([&] {
    // All three readers work on text segment 1 alone, so a change to the wording or the columns
    // the driver writes can break the calibration.
    AVHSetBasicInfoFromTexSeg(&info, fp, 1);
    AVHSetRadiometricCountsFromTexSeg(&info, fp, 1);
    AVHSetSlopeInterCoeffsFromTexSeg(&info, fp, 1);
  })) << IMPErrString();
  EXPECT_STREQ(info.szSatellite, "NOAA-14");
  EXPECT_EQ(info.nYear, 1995);
  EXPECT_EQ(info.nRotated, 1);
  EXPECT_EQ(info.bGcp, 1);
  EXPECT_EQ(info.bCounts, 1);
  EXPECT_EQ(info.bSlopesIntercepts, 1);
  // PRT readings of 400 + line after the reference lines 0, 5 and 10.
  EXPECT_DOUBLE_EQ(info.adfPRTCounts[0], (401 + 406 + 411) / 3);
  EXPECT_DOUBLE_EQ(info.adfPRTCounts[3], (404 + 409) / 2);
  // The sum of ten readings is brought back to a mean, 9355 / 10, cut to 935.
  EXPECT_DOUBLE_EQ(info.adfBlackbodyCounts[0], (10 * 922 + 3 * 45) / 10);
  // The start date is the earliest valid time of the last eleven lines.
  EXPECT_TRUE(Has(lines, "DAY:                  56.001006944")) << lines[6];
  StringList meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_IsImageRotated"), "ROTATED");
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_ImageDate"), "1995/02/25");
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_ImageFormat"), "L1b LAC/HRPT");
  // The channel 3 choice is given for KLM scenes; here the entry is absent and not empty.
  EXPECT_EQ(FetchAuxEntry(meta, "AVHRR_Channel3Select"), nullptr);
  DestroyStringList(meta);
  // Writing metadata is not supported and gives no list, so there is nothing to free.
  EXPECT_EQ(GDBMetaDataIO(fp, 1, 1, 0, nullptr), nullptr);
  GDBClose(fp);

  // An HRPT frame file: no year, no GCP segment.
  WriteFile(dir.file("frames.raw"), HrptFile(2));
  fp = GDBOpen(dir.file("frames.raw").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(Has(TextOf(d.info, fp), "YEAR:                 N/A"));
  // The same request that succeeded for the level-1b scene must fail now, with the error for a
  // missing segment.
  EXPECT_EQ(d.info->SegDescIO(fp, 0, 214, 1, text), 0);
  EXPECT_EQ(IMPErrno(), 20);
  GDBClose(fp);

  // A NOAA-16 KLM record selecting channel 3A.
  WriteFile(dir.file("klm.l1b"), KlmFile(Klm()));
  fp = GDBOpen(dir.file("klm.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_SatelliteDesc"), "NOAA-16");
  // Channel 3 can carry 3A or 3B on this satellite, so the metadata has to say which one was
  // recorded.
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_Channel3Select"), "3A");
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST(AVHRRDriver, GacControlPointsSampleTheSceneUpTo255) {
  TempDir dir;
  Driver d;
  Level1b gac;
  // 2000 lines are enough to make the driver thin out its control points to stay within the limit.
  gac.lac = false, gac.recordSize = 3220, gac.lines = 2000;
  WriteFile(dir.file("gac.l1b"), Level1bFile(gac));
  FILE* fp = GDBOpen(dir.file("gac.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Room for 300 points, more than the 255 the driver hands out, so a slip in the limit fails the
  // count check first.
  std::vector<int> ids(300);
  std::vector<double> pixel(300), line(300), rz(300), x(300), y(300), gz(300);
  char a[32] = {}, b[32] = {}, c[32] = {}, e[32] = {};
  int count = 0;
  EXPECT_EQ(d.info->GcpIO(fp, 0, 1, &count, a, b, c, e, ids.data(), pixel.data(), line.data(), rz.data(), x.data(),
                          y.data(), gz.data()),
            1);
  // 15 sampled lines of 17 points each; the last one starts at 14 * 142 = 1988.
  EXPECT_EQ(count, 255);
  EXPECT_STREQ(b, "LAT/LONG E005");
  // 17 points a sampled line, lines 142 apart; pixels from 4 by 8 a location.
  EXPECT_EQ(line[16], 0.5);
  EXPECT_EQ(line[17], 142.5);
  EXPECT_EQ(line[254], 14 * 142 + 0.5);
  EXPECT_EQ(pixel[0], 4.5);
  // Of the 51 locations on a line each third one is taken, which leaves 17. Locations are 8 pixels
  // apart from pixel 4, and the half points at the pixel centre.
  EXPECT_EQ(pixel[1], 3 * 8 + 4.5);
  EXPECT_EQ(ids[254], 255);
  EXPECT_NEAR(y[17], 40 + 142 * 16 / 128.0, 1e-9);
  EXPECT_NEAR(x[1], -70 + 3 * 32 / 128.0, 1e-9);
  // The points come from the scan lines and cannot be replaced: a write returns 0 with error 20.
  EXPECT_EQ(d.info->GcpIO(fp, 1, 1, &count, a, b, c, e, ids.data(), pixel.data(), line.data(), rz.data(), x.data(),
                          y.data(), gz.data()),
            0);
  EXPECT_EQ(IMPErrno(), 20);
  GDBClose(fp);
}

TEST(AVHRRDriver, StationFilesGiveTheirHeadersData) {
  TempDir dir;
  Driver d;
  // Satlantic: the element set in the header, line 1 at byte 55.
  std::string satlantic = Padded(std::string("\x00\x80\x00\x80", 4), 22180);
  std::memcpy(&satlantic[6], "NOAA 14", 7);
  std::memcpy(&satlantic[55], kTle1, std::strlen(kTle1));
  std::memcpy(&satlantic[55 + 140], kTle2, std::strlen(kTle2));
  // Quorum: a second header block, the element set at byte 21 and the
  // start time as seconds since 1970 in a mixed byte order.
  std::string quorum = Padded(std::string("\x00\x80\x00\x80", 4), 44360);
  std::memcpy(&quorum[6], "NOAA 12", 7);
  std::memcpy(&quorum[21], kTle1, std::strlen(kTle1));
  std::memcpy(&quorum[21 + 140], kTle2, std::strlen(kTle2));
  std::memcpy(&quorum[22180], "\x00\x80\x00\x81", 4);
  const uint32_t seconds = 919684800;  // 1999-02-22 12:00:00, day 53
  // The high 16-bit word comes first, but within each word the low byte does. 919,684,800 is
  // 0x36D146C0 and is stored as D1 36 C0 46.
  quorum[22186] = char(seconds >> 16 & 255), quorum[22187] = char(seconds >> 24);
  quorum[22188] = char(seconds & 255), quorum[22189] = char(seconds >> 8 & 255);
  // Dundee: words of a text header from byte 26.
  std::string dundee = Padded("Dundee", 22180);
  // The first word becomes the satellite name, NOAA-14, and the second the year.
  const std::string words = "14 1998 a b c d e f g h i j 7 k";
  std::memcpy(&dundee[26], words.data(), words.size());
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
  };
  // Dartcom: frames only, and a side file of 38 lines.
  std::vector<std::string> rpd(38, "0");
  rpd[0] = "\" Satellite pass";
  rpd[1] = "\"NOAA 14\"";
  // Year, month, day, hour, minute and second, one to a line.
  rpd[6] = "1999", rpd[7] = "2", rpd[8] = "22", rpd[9] = "12", rpd[10] = "30", rpd[11] = "15";
  // Angles are in radians and the mean motion in radians a minute. 1.7 becomes 97.402825 degrees,
  // and 0.06 * 1440 / (2 * pi) becomes 13.75098708 revolutions a day.
  rpd[28] = "1.0", rpd[29] = "2.0", rpd[30] = "0.5", rpd[31] = "0.001", rpd[32] = "1.7", rpd[33] = "0.06";
  rpd[37] = "99053.5";
  std::string side;
  for (const auto& l : rpd) side += l + "\n";
  // The side file belongs to pass.dat through its base name. frames.dat has the same frames but no
  // side file, so its year must stay N/A.
  WriteFile(dir.file("pass.rpd"), side);
  const Case cases[] = {
      {"frames.dat", DartcomFile(2), {"FORMAT:               Dartcom RAW", "YEAR:                 N/A"}},
      {"pass.dat",
       DartcomFile(2),
       {"SATID:                NOAA-14", "YEAR:                 1999", "EPOCH:                99053.50000000",
        "INCLINATION:          97.402825", "MEAN MOTION :         13.75098708"}},
      {"satlantic.raw",
       StationFile(satlantic, 2),
       {"FORMAT:               Satlantic", "SATID:                NOAA-14", "YEAR:                 1999",
        std::string("TLELINE:") + kTle1, std::string("TLELINE:") + kTle2}},
      {"quorum.raw",
       StationFile(quorum, 2),
       {"FORMAT:               Quorum", "SATID:                NOAA-12", "YEAR:                 1999"}},
      {"dundee.raw",
       StationFile(dundee, 2),
       {"FORMAT:               Dundee", "SATID:                NOAA-14", "YEAR:                 1998",
        "ASCEND/DESCEND:       DESCEND"}},
  };
  for (const Case& c : cases) {
    WriteFile(dir.file(c.name), c.bytes);
    FILE* fp = GDBOpen(dir.file(c.name).c_str(), "r");
    ASSERT_NE(fp, nullptr) << c.name << ": " << IMPErrString();
    ASSERT_EQ(GDBChanNum(fp), 5);
    // Two lines exactly: header blocks must not be counted as scan lines, however many the station
    // format has.
    EXPECT_EQ(GDBChanYSize(fp), 2) << c.name;
    std::vector<int32_t> line(2048);
    const int channel = 3;
    // Reads the second line of channel 3, so a wrong header length or line step shows up as wrong
    // samples. Sample takes the channel as 2, counted from 0.
    GDBIntChanIO(fp, 0, 0, 1, 2048, 1, line.data(), 2048, 1, 1, &channel);
    int wrong = 0;
    for (int p = 0; p < 2048; ++p) wrong += line[size_t(p)] != Sample(1, p, 2);
    EXPECT_EQ(wrong, 0) << c.name;
    const auto text = TextOf(d.info, fp);
    for (const auto& expected : c.lines) EXPECT_TRUE(Has(text, expected)) << c.name << ": " << expected;
    GDBClose(fp);
  }
  // The Quorum start year comes from the header; day and time from the
  // frames' time codes (zero here).
  WriteFile(dir.file("q.raw"), StationFile(quorum, 1));
  FILE* fp = GDBOpen(dir.file("q.raw").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  StringList meta = GDBMetaDataIO(fp, 0, 1, 0, nullptr);
  // Only the year and the slash are compared, because the rest of the date does not come from the
  // header.
  EXPECT_EQ(std::string(FetchAuxEntry(meta, "AVHRR_ImageDate")).substr(0, 5), "1999/");
  EXPECT_STREQ(FetchAuxEntry(meta, "AVHRR_ImageFormat"), "Quorum");
  DestroyStringList(meta);
  GDBClose(fp);
}

TEST(AVHRRDriver, AKlmSceneWithChannel3ACalibratesChannel3AsVisible) {
  TempDir dir;
  Driver d;
  WriteFile(dir.file("klm.l1b"), KlmFile(Klm()));
  // Each satellite, year and band has its own entries. Only band 3 gets a cut-off and two
  // different ranges; bands 1 and 2 have the same values in both, so their result does not depend
  // on the cut-off.
  WriteFile(dir.file("klm.prf"),
            "AVH_NOAA-16_KLMCalibration: TRUE\n"
            "AVH_NOAA-16_LaunchDate: 2000/09/21\n"
            "AVH_NOAA-16_2001_B03_Range1_Cutoff: 500\n"
            "AVH_NOAA-16_2001_B03_Range1_PWLCoeffs: 0 0.5 0 40\n"
            "AVH_NOAA-16_2001_B03_Range2_PWLCoeffs: 0 1.5 0 100\n"
            "AVH_NOAA-16_2001_B01_Range1_PWLCoeffs: 0 0.5 0 40\n"
            "AVH_NOAA-16_2001_B01_Range2_PWLCoeffs: 0 0.5 0 40\n"
            "AVH_NOAA-16_2001_B02_Range1_PWLCoeffs: 0 0.5 0 40\n"
            "AVH_NOAA-16_2001_B02_Range2_PWLCoeffs: 0 0.5 0 40\n"
            "AVH_NOAA-16_CentralWaveNumbers: 2700 917 838\n"
            "AVH_NOAA-16_BandThermal1_EffectiveTempCoeffs: 1.5 0.99\n"
            "AVH_NOAA-16_BandThermal2_EffectiveTempCoeffs: 0.5 0.998\n"
            "AVH_NOAA-16_BandThermal3_EffectiveTempCoeffs: 0.4 0.999\n");
  FILE* fp = GDBOpen(dir.file("klm.l1b").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::unique_ptr<AVHCalibration> c(new AVHCalibration());
  ASSERT_TRUE(IMPTrapHere([&] {
    // The first call is not given the file, so only the second can learn that channel 3 is 3A. It
    // has to run before the maps are built, or channel 3 would have no visible map.
    AVHSetupForCalibration(c.get(), "AVH", "NOAA-16", 2001, 1.5, dir.file("klm.prf").c_str());
    AVHSetupForKLMCalibration(c.get(), fp);
    AVHBuildVisibleMaps(c.get(), nullptr, nullptr, nullptr, nullptr);
  })) << IMPErrString();
  EXPECT_EQ(c->bChannel3A, 1);
  // With 3A the border moves: channels up to 3 are visible and the thermal ones start at 4.
  EXPECT_EQ(c->nLastVisibleToCalibrate, 3);
  EXPECT_EQ(c->nFirstThermalToCalibrate, 4);
  // Channel 3 has a visible map: above the cut-off the range-2 gain.
  EXPECT_DOUBLE_EQ(AVHComputeVisibleRadianceUsingMaps(c.get(), 3, 400), (400 - 40) / 0.5);
  EXPECT_DOUBLE_EQ(AVHComputeVisibleRadianceUsingMaps(c.get(), 3, 700), (700 - 100) / 1.5);
  // Releases what the setup calls attached to the structure; the unique_ptr frees only the
  // structure itself, so this must come first.
  AVHCleanupCalibration(c.get());
  GDBClose(fp);
}

}  // namespace avhrr_test

// KLM records built byte by byte: ARS header, header record and data
// records of each length, and the metadata entries they give.
#include "base/gdbfrmts/avhrr/aklmrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/gdbfrmts/avhrr/avhrecords.h"
#include "base/low/imperror.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"

namespace aklmrecords_test {

namespace {

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

void PutText(std::vector<uint8_t>& b, size_t at, const std::string& s) { memcpy(b.data() + at, s.data(), s.size()); }

struct Entries {
  ~Entries() { DestroyStringList(list); }
  std::string operator[](const char* key) const {
    const char* v = FetchAuxEntry(list, key);
    return v ? v : "<none>";
  }
  StringList list = nullptr;
};

}  // namespace

TEST(AklmRecords, ArsHeaderFieldsAndRecordLength) {
  std::vector<uint8_t> raw(512, ' ');
  PutText(raw, 0, "COST01SAA12345");
  PutText(raw, 30, "NSS.HRPT.NK.D02123.S1200.E1210.B1234567.WI");
  PutText(raw, 146, "A+45+50-010-020");
  PutText(raw, 161, "KLM FORMAT          15872 000042");
  AKLMArsHeader h;
  AKLMSetArsHeader(raw.data(), &h);
  EXPECT_STREQ(h.CostNumber, "COST01");
  EXPECT_STREQ(h.SAANumber, "SAA12345");
  EXPECT_STREQ(h.AscendDescendFlag, "A");
  EXPECT_STREQ(h.LastLongitude, "-020");
  EXPECT_STREQ(h.SizeOfRecords, "15872 ");
  EXPECT_STREQ(h.NumRecords, "000042");
  EXPECT_EQ(AKLMRecordLength(&h), 15872);
  Entries e;
  e.list = AKLMAddArsHeaderMetadata("AVHRR_KLM_ARS_", &h, e.list);
  EXPECT_EQ(e["AVHRR_KLM_ARS_DataSetName"], "NSS.HRPT.NK.D02123.S1200.E1210.B1234567.WI");
  EXPECT_EQ(e["AVHRR_KLM_ARS_SizeOfRecords"], "15872 ");
  EXPECT_EQ(CountStringList(e.list), 25);

  for (const char* text : {"15873 ", "4608x ", "      ", "-15872"}) {
    memcpy(h.SizeOfRecords, text, 6);
    EXPECT_EQ(AKLMRecordLength(&h), 0) << text;
  }
  memcpy(h.SizeOfRecords, "04608 ", 6);
  EXPECT_EQ(AKLMRecordLength(&h), 4608);
}

TEST(AklmRecords, HeaderRecordFieldsEntriesAndDataSetHeader) {
  std::vector<uint8_t> raw(686, 0);
  PutText(raw, 0, "NSS");
  Put16(raw, 4, 2);
  PutText(raw, 64, "B1234567");
  Put16(raw, 72, 4);  // NOAA-15
  Put32(raw, 80, 4000000000u);
  Put16(raw, 84, 2002);
  Put16(raw, 86, 123);
  Put32(raw, 88, 43200000);
  for (int i = 0; i < 6; ++i) Put16(raw, 212 + 2 * size_t(i), uint32_t(int16_t(i - 3)) & 0xffff);
  Put32(raw, 292, 2700000);
  Put32(raw, 296, uint32_t(-1234));
  Put32(raw, 300, 5678);
  Put16(raw, 342, 0xfffe);
  Put16(raw, 348, 2002);
  Put16(raw, 350, 122);
  Put32(raw, 352, 1000);
  Put32(raw, 356, 722900000);  // 7229 km
  Put32(raw, 360, 123456);
  Put32(raw, 364, 9876543);
  for (int i = 0; i < 5; ++i) Put16(raw, 676 + 2 * size_t(i), uint32_t(10 + i));
  AKLMDataSetHeader k;
  AKLMSetDataSetHeader(raw.data(), &k);
  EXPECT_STREQ(k.GI_DataSetCreationSiteID, "NSS");
  EXPECT_EQ(k.GI_NOAASpacecraftIdentCode, 4);
  EXPECT_EQ(k.RC_Ch4Constant1, -1234);
  EXPECT_EQ(k.NAV_ConstRollAttitudeErrorDeg, -2);

  Entries e;
  e.list = AKLMAddDataSetHeaderMetadata("AVHRR_KLM_DSH_", &k, e.list);
  EXPECT_EQ(e["AVHRR_KLM_DSH_GI_Level1bFormatVersionNumber"], "2");
  EXPECT_EQ(e["AVHRR_KLM_DSH_GI_ProcessingBlockIdent"], "B1234567");
  EXPECT_EQ(e["AVHRR_KLM_DSH_GI_StartOfDataSetDayCount"], "4000000000");
  EXPECT_EQ(e["AVHRR_KLM_DSH_CAL_IRTargetTemp2ConvCoeffs"], "-3 -2 -1 0 1 2");
  EXPECT_EQ(e["AVHRR_KLM_DSH_RC_Ch4CentralWavenumber"], "2700000");
  EXPECT_EQ(e["AVHRR_KLM_DSH_RC_Ch4Constant1"], "-1234");
  EXPECT_EQ(e["AVHRR_KLM_DSH_RC_Ch4Constant2"], "5678");
  EXPECT_EQ(e["AVHRR_KLM_DSH_NAV_ConstRollAttitudeErrorDeg"], "-2");
  EXPECT_EQ(e["AVHRR_KLM_DSH_ATC_ReferenceVoltageConvCoeffs"], "10 11 12 13 14");
  EXPECT_EQ(e["AVHRR_KLM_DSH_ATC_PatchTempConvCoeffs"], "0 0 0 0 0");

  AVHDataSetHeader h;
  AVHSetDataSetHeaderUsingKLMHeader(&h, &k);
  EXPECT_EQ(h.SpacecraftID, 101);
  EXPECT_STREQ(h.SatelliteName, "NOAA-15");
  EXPECT_EQ(h.StartYear, 2);
  EXPECT_DOUBLE_EQ(h.StartDate, 102123.5);
  EXPECT_STREQ(h.OrbitProcBlock, "12345");
  EXPECT_DOUBLE_EQ(h.EpochDate, AVHComputeDate(2, 122, 1000));
  EXPECT_DOUBLE_EQ(h.SemiMajorAxis, 7229.0);
  EXPECT_DOUBLE_EQ(h.Eccentricity, 0.00123456);
  EXPECT_DOUBLE_EQ(h.Inclination, 98.76543);

  struct Case {
    int code, id;
  } codes[] = {{2, 102}, {6, 103}, {3, -1}};
  for (const auto& c : codes) {
    k.GI_NOAASpacecraftIdentCode = c.code;
    AVHSetDataSetHeaderUsingKLMHeader(&h, &k);
    EXPECT_EQ(h.SpacecraftID, c.id);
  }
}

TEST(AklmRecords, DataRecordsOfEachLength) {
  struct Case {
    int length;
    int clavrAt;  // 0: no trailing block
  } cases[] = {{15872, 14976}, {22528, 21800}, {4608, 0}};
  for (const auto& c : cases) {
    std::vector<uint8_t> raw(size_t(c.length), 0);
    Put16(raw, 0, 77);
    Put16(raw, 2, 2002);
    Put16(raw, 6, 0xfff0);
    Put32(raw, 8, 3000000000u);
    Put16(raw, 12, 0x8002);
    Put16(raw, 34, 9);
    Put32(raw, 48 + 4, 111);       // channel 1, value 1
    Put32(raw, 48 + 60 * 2, 333);  // channel 3A, value 0
    Put32(raw, 236, 1);
    Put32(raw, 260, 2);
    Put32(raw, 284, uint32_t(-3));
    Put16(raw, 320, 0xffff);
    raw[1264] = 0xab;
    raw[size_t(c.length) - 1] = 0xcd;
    if (c.clavrAt) Put32(raw, size_t(c.clavrAt), 0xdeadbeef);
    // Bytes that would be a trailing block in a longer record.
    Put32(raw, 4608 - 8, 0x01020304);
    auto r = std::make_unique<AKLMDataRecord>();
    ASSERT_EQ(AKLMSetDataRecord(raw.data(), r.get(), c.length), 1);
    EXPECT_EQ(r->RecordLength, c.length);
    EXPECT_EQ(r->ScanLineNumber, 77);
    EXPECT_EQ(r->AscendFlag, 1);
    EXPECT_EQ(r->Channel3Select, 2);
    EXPECT_EQ(r->SensorData[0], 0xab);
    EXPECT_EQ(r->SensorData[c.length - 1264 - 1], 0xcd);
    EXPECT_EQ(r->CLAVRStatusBitField, c.clavrAt ? 0xdeadbeefu : 0u) << c.length;

    Entries e;
    e.list = AKLMAddDataRecordMetadata("AVHRR_KLM_DREC_", r.get(), e.list);
    EXPECT_EQ(e["AVHRR_KLM_DREC_SLI_ScanLineYear"], "2002");
    EXPECT_EQ(e["AVHRR_KLM_DREC_SLI_SatelliteClockDriftDeltaMsec"], "-16");
    EXPECT_EQ(e["AVHRR_KLM_DREC_SLI_ScanLineUTCTimeOfDayMsec"], "3000000000");
    EXPECT_EQ(e["AVHRR_KLM_DREC_SLI_ScanLineBitField"], "32770");
    EXPECT_EQ(e["AVHRR_KLM_DREC_QI_CalibQualityFlags"], "0 9 0");
    EXPECT_EQ(e["AVHRR_KLM_DREC_CC_VisOpCalSlope1"], "0 0 333");
    EXPECT_EQ(e["AVHRR_KLM_DREC_CC_VisOpCalIntercept1"], "111 0 0");
    EXPECT_EQ(e["AVHRR_KLM_DREC_CC_IROpCalCoeff3"], "1 2 -3");
    EXPECT_EQ(e["AVHRR_KLM_DREC_NAV_TIPEulerAnglesDeg"], "-1 0 0");
    EXPECT_EQ(e["AVHRR_KLM_DREC_CLAVR_CLAVRStatusBitField"], c.clavrAt ? "3735928559" : "0");
    EXPECT_EQ(CountStringList(e.list), 12 + 15 + 6 + 8);
  }

  std::vector<uint8_t> raw(4608, 0);
  Put16(raw, 12, 0x0001);
  auto r = std::make_unique<AKLMDataRecord>();
  AKLMSetDataRecord(raw.data(), r.get(), 4608);
  EXPECT_EQ(r->AscendFlag, 0);
  EXPECT_EQ(r->Channel3Select, 1);
}

TEST(AklmRecords, ALengthOutsideTheLayoutsIsRefused) {
  for (int length : {0, 1264, 4607, 15871, 22529, 1 << 30, -5}) {
    std::vector<uint8_t> raw(16, 0x55);  // the setter must read none of it
    auto r = std::make_unique<AKLMDataRecord>();
    r->ScanLineNumber = 9;
    int result = -1;
    const int ok = IMPTrap([&] { result = AKLMSetDataRecord(raw.data(), r.get(), length); });
    EXPECT_FALSE(ok) << length;
    EXPECT_EQ(imp_errno, 11);
    EXPECT_NE(std::string(imp_errstring ? imp_errstring : "").find("Invalid KLM data record length"),
              std::string::npos);
    EXPECT_EQ(r->ScanLineNumber, 0);
    EXPECT_EQ(r->RecordLength, 0);
  }
}

}  // namespace aklmrecords_test

// Sensor model segments: their layout read from outside the codecs, what
// each version keeps, and the segments reached through a native file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/satmodel.h"
#include "base/gdb/sensor/sensorcode.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "orbitrecords.h"
#include "testsupport.h"

namespace satmodel_test {

namespace {

std::string ErrText() { return imp_errstring ? imp_errstring : ""; }

// Lets a test leave early on a failed ASSERT and still release the record through the library's
// own free function.
struct SRITFree {
  void operator()(GDBSRITInfo* r) const { GDBFreeSRITInfo(r); }
};
using SRIT = std::unique_ptr<GDBSRITInfo, SRITFree>;
struct RFFree {
  void operator()(GDBRFInfo* r) const { GDBFreeRFInfo(r); }
};
using RF = std::unique_ptr<GDBRFInfo, RFFree>;

// A model of `gcps` GCPs over an attitude orbit of three lines.
SRIT MakeModel(int gcps, const char* sensor = "PLA") {
  // Zeroed memory matters here, because fields not set below are encoded too. There is no check of
  // gcps against the arrays, so callers keep it within their size.
  SRIT r(static_cast<GDBSRITInfo*>(std::calloc(1, sizeof(GDBSRITInfo))));
  for (int k = 0; k < 23; ++k) r->Parameters[k] = k + 0.25;
  r->DSValue = 4;
  r->GCPCount = gcps;
  std::strcpy(r->GCPUnit, "METRE");
  std::strcpy(r->CodeText, "code");
  for (int k = 0; k < gcps; ++k) {
    r->GCPIds[k] = k + 1;
    r->GCPPixels[k] = 10 * k;
    r->GCPLines[k] = 20 * k;
    r->GCPElevations[k] = 100.5 + k;
  }
  // release hands the orbit to the model, which frees it together with itself.
  r->Orbit = orbittest::Make(GDB_ORBIT_ATTITUDE, 3).release();
  // The sensor name lives in the orbit record; decoding the model looks it up there to find the
  // sensor code.
  std::strcpy(r->Orbit->SatelliteSensor, sensor);
  return r;
}

template <class T>
std::string Encoded(uint8_t* (*encode)(const T*, int*), const T* record) {
  // Works for both model kinds, whose encoders share one signature, and copies by length because
  // the images hold NUL bytes.
  int length = 0;
  uint8_t* bytes = encode(record, &length);
  std::string image(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
  std::free(bytes);
  return image;
}

template <class T>
T* Decoded(T* (*decode)(int, const uint8_t*), const std::string& image) {
  // A raised error leaves this null, and the trap's answer is dropped on purpose: callers test the
  // pointer and then look at imp_errno and the message.
  T* record = nullptr;
  IMPTrap([&] { record = decode(static_cast<int>(image.size()), reinterpret_cast<const uint8_t*>(image.data())); });
  return record;
}

// A GCP takes 30 bytes, so 17 of them use 510 of a 512-byte block and the eighteenth opens the
// next. All 23 parameters are written, but the version in the image decides how many the reader
// keeps.
TEST(SatModel, GcpsFillBlocksOfSeventeenAndVersionNineKeepsTwentyParameters) {
  SRIT model = MakeModel(18);
  const std::string image = Encoded(GDBSRITInfoToBinary, model.get());
  // The model part ends at 10752, which is 21 blocks, and a complete orbit image with at least its
  // 4096-byte header follows.
  ASSERT_GT(image.size(), 10752u + 4096);
  EXPECT_EQ(image.substr(0, 12), std::string("MODEL   9.0\0", 12));
  EXPECT_EQ(image.substr(22, 5), "DS  4");
  EXPECT_EQ(image.substr(1034, 2), std::string("2\0", 2));
  EXPECT_EQ(image.substr(1044, 1), "3");  // the orbit has attitude lines
  EXPECT_EQ(image.substr(1054, 16), "           METRE");
  // The seventeenth GCP starts at 1536 + 480 = 2016, the last place in its block.
  EXPECT_EQ(image.substr(1536 + 16 * 30, 5), "   17");
  EXPECT_EQ(image.substr(2048, 30), std::string("   18\0    ", 10) + "  170  340  117.5000");
  // This gives 109. The elevations rise in equal steps, so their mean and the middle between
  // lowest and highest are the same number.
  EXPECT_EQ(ScanDouble(image.substr(1074, 22).c_str(), 22), (100.5 + 117.5) / 2);
  EXPECT_EQ(image.substr(10752, 8), "ORBIT   ");

  SRIT back(Decoded(GDBBinaryToSRITInfo, image));
  ASSERT_NE(back, nullptr) << ErrText();
  EXPECT_EQ(back->Parameters[19], 19.25);
  // The source had 20.25 here; version 9 drops the last three parameters on reading.
  EXPECT_EQ(back->Parameters[20], 0.0);
  EXPECT_EQ(back->Parameters[22], 0.0);
  EXPECT_EQ(back->DSValue, 4);
  EXPECT_EQ(back->GCPCount, 18);
  EXPECT_EQ(back->GCPLines[17], 340);
  EXPECT_EQ(back->GCPElevations[17], 117.5);
  EXPECT_STREQ(back->GCPUnit, "METRE");
  EXPECT_STREQ(back->CodeText, "code");
  EXPECT_STREQ(back->SensorName, "PLA");
  EXPECT_EQ(back->SensorCode, 0);
  EXPECT_EQ(back->AttitudeKind, 3);
  ASSERT_NE(back->AttitudeChanges, nullptr);
  // The reader also lays the orbit's attitude lines out as separate arrays in the model, so the
  // third entry equals the third line's 2.5.
  EXPECT_EQ(back->AttitudeChanges[2], 2.5);
  EXPECT_EQ(back->DistanceChanges[2], -0.0009765625 * 3);
  ASSERT_EQ(back->Orbit->Type, GDB_ORBIT_ATTITUDE);

  std::string otherVersion = image;
  // Offset 8 is the first digit of the version, after the eight-character keyword. The rest of the
  // image is untouched, so the extra parameters must have been in it all along.
  otherVersion[8] = '8';
  SRIT all(Decoded(GDBBinaryToSRITInfo, otherVersion));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Parameters[22], 22.25);
}

TEST(SatModel, RationalFunctionCoefficientsStayInTheirBlocks) {
  struct Case {
    int flag, readBack;
  } cases[] = {{0, 0}, {1, 1}, {5, 1}};
  for (const Case& c : cases) {
    RF model(RFAllocate(nullptr, 20));
    model->flag = c.flag;
    model->imagePixels = 7000;
    for (int k = 0; k < 20; ++k) model->lineDenominator[k] = -k - 0.5;
    model->parameters[15] = 1.5e-3;
    std::strcpy(model->geosys, "LONG/LAT D000");
    const std::string image = Encoded(GDBRFInfoToBinary, model.get());
    // Seven blocks of 512 bytes.
    ASSERT_EQ(image.size(), 3584u);
    EXPECT_EQ(image.substr(0, 8), "RFMODEL ");
    EXPECT_EQ(image.substr(8, 1), c.flag ? "1" : "0");
    // Twenty coefficients of 22 characters each take 440 bytes of the block at 2560; the last
    // starts at 2560 + 418.
    EXPECT_EQ(ScanDouble(image.substr(2560 + 19 * 22, 22).c_str(), 22), -19.5);
    // Of the 512 bytes, 440 are numbers and one is the NUL, which leaves 71 blanks.
    EXPECT_EQ(image.substr(2560 + 440 + 1, 71), std::string(71, ' '));  // past the NUL the last one leaves
    RF back(Decoded(GDBBinaryToRFInfo, image));
    ASSERT_NE(back, nullptr) << ErrText();
    EXPECT_EQ(back->flag, c.readBack);
    EXPECT_EQ(back->terms, 20);
    EXPECT_EQ(back->imagePixels, 7000);
    EXPECT_EQ(back->lineDenominator[19], -19.5);
    EXPECT_EQ(back->parameters[15], 1.5e-3);
    EXPECT_STREQ(back->geosys, "LONG/LAT D000");
  }
}

TEST(SatModel, DamagedOrForeignImagesAreRefused) {
  // Encoding doesn't check the sensor name, so an image with an unknown sensor can be made; it is
  // refused when read.
  SRIT stranger = MakeModel(2, "XYZ-9");
  const std::string unknownSensor = Encoded(GDBSRITInfoToBinary, stranger.get());
  std::string tooManyGcps = unknownSensor;
  // The replacement fills the ten-character count field exactly. The sensor in this image is still
  // unknown, yet the count is what gets reported, so the count is checked first.
  tooManyGcps.replace(1024, 10, "       257");
  RF rf(RFAllocate(nullptr, 20));
  const std::string rfImage = Encoded(GDBRFInfoToBinary, rf.get());
  std::string tooManyTerms = rfImage;
  // Twenty-four coefficients of 22 characters would need 528 bytes, more than the block they must
  // fit in.
  tooManyTerms.replace(512, 22, std::string(20, ' ') + "24");
  struct Case {
    const char* what;
    bool model;
    std::string image;
    int error;
    const char* text;
  } cases[] = {
      {"unknown sensor", true, unknownSensor, 11, "nSensor"},       {"257 GCPs", true, tooManyGcps, 20, "GCPCount"},
      {"RF read as a satellite model", true, rfImage, 20, ""},      {"24 terms", false, tooManyTerms, 20, "terms"},
      {"satellite model read as RF", false, unknownSensor, 20, ""},
  };
  for (const Case& c : cases) {
    // The two decoders return different types, so both results are turned into plain pointers that
    // one check can compare with null.
    const void* read = c.model ? static_cast<const void*>(Decoded(GDBBinaryToSRITInfo, c.image))
                               : static_cast<const void*>(Decoded(GDBBinaryToRFInfo, c.image));
    EXPECT_EQ(read, nullptr) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(ErrText().find(c.text), std::string::npos) << c.what << ": " << ErrText();
  }
  rf->terms = 24;
  int length = 0;
  // The encoder refuses the count as well. The free is there for the case that it wrongly
  // succeeds.
  EXPECT_FALSE(IMPTrap([&] { std::free(GDBRFInfoToBinary(rf.get(), &length)); }));
  // Restored so that the record matches its allocation again when its deleter runs.
  rf->terms = 20;
}

// Names match in any case, and for some sensors the pixel size chooses between codes: SAR gives 19
// at 6.25 and 9 at 12.5, while TM gives 24 at 15 but 23 at both 28.5 and 30.
TEST(SatModel, SensorCodesFollowTheNameAndPixelSize) {
  struct Case {
    const char* sensor;
    double pixel;
    int code;
  } cases[] = {{"PLA", 10, 0},    {"sar", 6.25, 19},          {"SAR", 12.5, 9},       {"TM", 15, 24},
               {"TM", 30, 23},    {"TM", 28.5, 23},           {"ETM", 28.5, 24},      {"ETM+", 15, 24},
               {"IKONOS", 4, 26}, {"QBIRD_PAN_STD", 0.6, 28}, {"QBIRD_PAN", 0.6, 27}, {"SPOT5_PAN_5", 5, 32},
               {"ASAR", 30, 37}};
  for (const Case& c : cases) {
    // A zeroed record with just these two fields set is enough for the lookup.
    GDBSatEphemeris orbit = {};
    std::strcpy(orbit.SatelliteSensor, c.sensor);
    orbit.PixelRes = c.pixel;
    EXPECT_EQ(GetSensor(&orbit), c.code) << c.sensor;
  }
  GDBSatEphemeris unknown = {};
  std::strcpy(unknown.SatelliteSensor, "LANDSAT");
  EXPECT_FALSE(IMPTrap([&] { GetSensor(&unknown); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_NE(ErrText().find("Invalid Sensor LANDSAT"), std::string::npos) << ErrText();
}

TEST(SatModel, SegmentsOfANativeFile) {
  IDBRegister();
  TempDir dir;
  gbSuppressIDBCreateGeoref = 1;
  FILE* fp = IDBCreate(dir.file("m.zyq").c_str(), 8, 8, 1, 0, 0, 0, "BAND");
  gbSuppressIDBCreateGeoref = 0;
  ASSERT_NE(fp, nullptr);
  SRIT model = MakeModel(5);
  RF rf(RFAllocate(nullptr, 10));
  rf->sampleNumerator[9] = 9.5;
  // The model functions answer with the record they were given on success and null on failure, and
  // don't let the error unwind to the caller.
  ASSERT_EQ(GDBSatModelIO(fp, 1, 0, model.get()), model.get()) << ErrText();
  ASSERT_EQ(GDBRFModelIO(fp, 1, 0, rf.get()), rf.get()) << ErrText();
  // Both kinds of model share segment type 180, so they are told apart here by the order in which
  // they were written.
  const int first = IDBSegNext(fp, 180, 0);
  const int second = IDBSegNext(fp, 180, first);
  ASSERT_GT(second, first);
  char name[9] = {};
  IDBSegInfo(fp, first, nullptr, nullptr, name, nullptr, nullptr);
  EXPECT_EQ(std::string(name, 8), "MODEL   ");

  // Passing no record makes the read allocate one, which the caller then owns.
  SRIT read(GDBSatModelIO(fp, 0, first, nullptr));
  ASSERT_NE(read, nullptr) << ErrText();
  EXPECT_EQ(read->GCPPixels[4], 40);
  EXPECT_EQ(read->Orbit->OrbitLine->AttitudeSeg->NumberData, 3);
  // The record has room for twenty terms; reading a ten-term model into it lowers terms to what
  // was stored.
  RF into(RFAllocate(nullptr, 20));
  ASSERT_EQ(GDBRFModelIO(fp, 0, second, into.get()), into.get()) << ErrText();
  EXPECT_EQ(into->terms, 10);
  EXPECT_EQ(into->sampleNumerator[9], 9.5);

  const int lut = IDBSegCreate(fp, "LUT", "", 170, 0);
  EXPECT_EQ(GDBRFModelIO(fp, 0, lut, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_NE(ErrText().find("Invalid RFMODEL segment"), std::string::npos) << ErrText();
  // The segment type is right this time, so the refusal has to come from the contents.
  EXPECT_EQ(GDBSatModelIO(fp, 0, second, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 20);
  EXPECT_EQ(GDBSatModelIO(fp, 2, first, nullptr), nullptr);
  EXPECT_EQ(imp_errno, 11);
  IDBClose(fp);
}

}  // namespace

}  // namespace satmodel_test

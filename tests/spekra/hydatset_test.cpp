// Data sets, their metadata and radiometric transforms on small native
// files the cases write themselves.
#include "spekra/hydatset.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/registration.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "hytestutil.h"

namespace hydatset_test {

// Frees the record through HYFree and writes nothing back by way of HYClose. A test that closes
// the record with HYClose must release the owner, because a successful close already disposes of
// the record.
struct DataSetFree {
  void operator()(HYDataSet* ds) const { HYFree(ds); }
};
using DataSetOwner = std::unique_ptr<HYDataSet, DataSetFree>;

using hytest::Failure;
using hytest::Trans;

struct Entry {
  int channel;  // 0: the file itself
  const char* key;
  const char* value;
};

// A native file of `channels` 8-bit channels of 4 x 3 pixels with the
// entries given.
void MakeFile(const std::string& path, int channels, const std::vector<Entry>& entries) {
  ImageRegister();
  FILE* fp = nullptr;
  // An ASSERT here ends only this helper; the calling test carries on and fails at its own open.
  ASSERT_TRUE(IMPTrap([&] { fp = IDBCreate(path.c_str(), 4, 3, channels, 0, 0, 0, "PIXEL"); }));
  ASSERT_NE(fp, nullptr);
  // Segment kind 1 with channel 0 addresses the file, kind 2 a channel counted from 1. StoredEntry
  // uses the same pair to read.
  for (const Entry& e : entries) GDBSetMetaDataEntry(fp, e.channel ? 2 : 1, e.channel, e.key, e.value);
  // Closed before the test opens the file by itself, so that the entries are read from disk.
  GDBClose(fp);
}

// The value of an entry in the file as it is on disk ("" when absent).
std::string StoredEntry(const std::string& path, int channel, const char* key) {
  std::string value;
  FILE* fp = GDBOpen(path.c_str(), "r");
  // Differs from the "" of an absent entry, so a file that cannot be opened does not pass for one
  // without the key.
  if (!fp) return "(no file)";
  HeapList list(GDBMetaDataIO(fp, 0, channel ? 2 : 1, channel, nullptr));
  for (char** e = list.get(); e && *e; ++e) {
    std::string entry(*e);
    // Entries read "key: value". Matching the separator too keeps RadiometricTrans_Gain_1 from
    // matching RadiometricTrans_Gain_10; the 2 skips the colon and the blank.
    if (entry.rfind(std::string(key) + ": ", 0) == 0) value = entry.substr(std::strlen(key) + 2);
  }
  GDBClose(fp);
  return value;
}

// Turns a raised error into a null result, for tests that need only the data set. Where the
// message matters, they call HYOpen inside Failure instead.
HYDataSet* Open(const std::string& path, const char* mode) {
  HYDataSet* ds = nullptr;
  IMPTrap([&] { ds = HYOpen(path.c_str(), mode); });
  return ds;
}

TEST(HYDataSetTest, OpenModesAndAFileWithoutEntries) {
  TempDir dir;
  std::string path = dir.file("plain.pix");
  MakeFile(path, 3, {});
  // Modes are matched exactly: a capital "R" is refused although "r" is valid, and update is
  // spelled "r+", not "rw".
  for (const char* mode : {"R", "rw", "unknown"})
    EXPECT_NE(Failure([&] { HYOpen(path.c_str(), mode); }).find("Invalid OpenMode value"), std::string::npos) << mode;
  EXPECT_NE(Failure([&] { HYOpen(dir.file("absent.pix").c_str(), "r"); }).find("absent.pix"), std::string::npos);
  HYDataSet* ds = Open(path, "r");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->eOpenMode, 1);
  EXPECT_EQ(ds->nXSize, 4);
  EXPECT_EQ(ds->nYSize, 3);
  ASSERT_EQ(ds->Sensor.nNumBands, 3);
  for (int i = 0; i < 3; ++i) {
    // With no ID entry in the file, each channel becomes a band: nID is -1 for none, and nChan
    // counts from 1 while the band index counts from 0.
    EXPECT_EQ(ds->pBandRefs[i].nID, -1);
    EXPECT_EQ(ds->pBandRefs[i].nChan, i + 1);
    EXPECT_EQ(ds->pBandRefs[i].bExplicit, 1);
    EXPECT_EQ(ds->Sensor.peBandQual[i], HY_BQ_PLOT);
    EXPECT_EQ(ds->Sensor.pBandResp[i].eRespType, HY_RT_UNKNOWN);
    EXPECT_EQ(ds->Sensor.pBandResp[i].fCentre, -1.0f);
    EXPECT_EQ(ds->Sensor.pBandResp[i].fFWHM, -1.0f);
  }
  EXPECT_EQ(ds->Sensor.eType, 0);
  EXPECT_EQ(ds->nNumRadTrans, 0);
  EXPECT_EQ(ds->papRadTransSeq, nullptr);
  // Unknown values are marked by numbers outside the field's range. Where -1 could be a real
  // value, as for latitude, height or tilt, the mark is 1000 or -10000.
  EXPECT_EQ(ds->Mission.nYear, -1);
  EXPECT_EQ(ds->Mission.nSecond, -1);
  EXPECT_EQ(ds->Mission.dLatitude, 1000.0);
  EXPECT_EQ(ds->Mission.fHeight, -10000.0f);
  EXPECT_EQ(ds->Mission.fTilt, 1000.0f);
  EXPECT_EQ(ds->Sensor.fFOVAft, -1.0f);
  EXPECT_EQ(HYClose(ds), 0);
}

// Opened for update, the data set's description goes back into the file
// when it is closed, and reads back field for field.
TEST(HYDataSetTest, UpdateRewritesTheMetadataOnClose) {
  TempDir dir;
  std::string path = dir.file("update.pix");
  MakeFile(path, 2, {});
  // Held as a plain pointer because HYClose, which ends this part of the test, takes the record
  // with it.
  HYDataSet* ds = Open(path, "r+");
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(ds->eOpenMode, 2);
  ds->Sensor.eType = 2;
  // The seconds stay at -1, unknown, beside a known hour and minute. The last five values are
  // latitude, longitude, height, heading and tilt.
  ds->Mission = {2001, 7, 14, 10, 30, -1, 45.5, -120.25, 3000.0f, 181.5f, 2.25f};
  ds->Sensor.fFOVLeft = 12.5f;
  // More digits than the file keeps: 450.12345 is stored as "450.123", so the value read back
  // below is compared with 450.123.
  ds->Sensor.pBandResp[0] = {HY_RT_GAUSSIAN, 450.12345f, 0, 0, 10.0f, 0, 0, nullptr};
  ds->Sensor.pBandResp[1] = {HY_RT_BOX, 500.0f, 0, 0, 9.5f, 0, 0, nullptr};
  // One gain and one offset per band. The order of the calls sets the number in the stored keys:
  // this transform gets the suffix _1, the next one _2.
  ASSERT_EQ(HYAddRadTrans(ds, Trans(HY_RQ_APPRAD, {2.0f, 0.5f}, {1.0f, -3.0f})), 0);
  ASSERT_EQ(HYAddRadTrans(ds, Trans(HY_RQ_REFL, {0.001f, 0.002f}, {0.0f, 0.1f})), 0);
  ASSERT_EQ(HYClose(ds), 0);

  EXPECT_EQ(StoredEntry(path, 1, "ResponseProfile_Centre"), "450.123");
  EXPECT_EQ(StoredEntry(path, 1, "ResponseProfile_Type"), "gaussian");
  EXPECT_EQ(StoredEntry(path, 0, "NominalLocation_Latitude"), "45.500000");
  EXPECT_EQ(StoredEntry(path, 0, "NumberOfRadTrans"), "2");
  EXPECT_EQ(StoredEntry(path, 0, "SensorType"), "pushbroom");
  // Key suffixes count from 1 and papRadTransSeq from 0, so _2 is element 1. The quantity is
  // stored with each channel, the number of transforms once with the file.
  EXPECT_EQ(StoredEntry(path, 2, "RadiometricTrans_Quantity_2"), "refl");

  DataSetOwner back(Open(path, "r"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Sensor.eType, 2);
  EXPECT_EQ(back->Mission.nYear, 2001);
  EXPECT_EQ(back->Mission.nMinute, 30);
  EXPECT_DOUBLE_EQ(back->Mission.dLatitude, 45.5);
  EXPECT_DOUBLE_EQ(back->Mission.dLongitude, -120.25);
  EXPECT_FLOAT_EQ(back->Mission.fHeight, 3000.0f);
  EXPECT_FLOAT_EQ(back->Mission.fHeading, 181.5f);
  EXPECT_FLOAT_EQ(back->Mission.fTilt, 2.25f);
  EXPECT_FLOAT_EQ(back->Sensor.fFOVLeft, 12.5f);
  // The right field of view was not set, so it comes back as the unknown mark.
  EXPECT_EQ(back->Sensor.fFOVRight, -1.0f);
  EXPECT_EQ(back->Sensor.pBandResp[0].eRespType, HY_RT_GAUSSIAN);
  EXPECT_FLOAT_EQ(back->Sensor.pBandResp[0].fCentre, 450.123f);
  EXPECT_FLOAT_EQ(back->Sensor.pBandResp[1].fFWHM, 9.5f);
  ASSERT_EQ(back->nNumRadTrans, 2);
  EXPECT_EQ(back->papRadTransSeq[0]->eRadQuant, HY_RQ_APPRAD);
  EXPECT_FLOAT_EQ(back->papRadTransSeq[0]->pafOffsets[1], -3.0f);
  EXPECT_FLOAT_EQ(back->papRadTransSeq[1]->pafGains[1], 0.002f);
  // The owner's deleter only calls HYFree on the record, so the test closes the file itself.
  GDBClose(back->GDBFile);
}

TEST(HYDataSetTest, CreateMakesANativeFileOfTheBandTypes) {
  TempDir dir;
  std::string path = dir.file("made.pix");
  ImageRegister();
  // Fills a zeroed record with what HYCreate needs. The band count is a parameter so that 0 can be
  // tried while the three band references stay in place.
  auto fill = [&](HYDataSet* ds, int bands) {
    ds->szFileName = strdup(path.c_str());
    ds->nXSize = 5;
    ds->nYSize = 4;
    ds->Sensor.nNumBands = bands;
    // Times of 0 or more must be valid ones to be written.
    ds->Mission = {-1, -1, -1, -1, -1, -1, 1000.0, 1000.0, -10000.0f, 1000.0f, 1000.0f};
    ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(3, sizeof(HYBandRef)));
    const int types[] = {GDB_CHAN_8U, GDB_CHAN_16S, GDB_CHAN_32R};
    // The fields are bExplicit, nID, nChan and the data type: explicit channels 1 to 3 without an
    // ID.
    for (int i = 0; i < 3; ++i) ds->pBandRefs[i] = {1, -1, i + 1, types[i]};
  };
  DataSetOwner none(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  fill(none.get(), 0);
  EXPECT_NE(Failure([&] { HYCreate(none.get()); }).find("Sensor.nNumBands (=0) not set"), std::string::npos);

  DataSetOwner ds(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  fill(ds.get(), 3);
  ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(HYCreate(ds.get()), 0); }));
  // A created file is left open for update, the same mode as "r+", so the close below writes its
  // metadata.
  EXPECT_EQ(ds->eOpenMode, 2);
  ASSERT_NE(ds->GDBFile, nullptr);
  std::vector<int> types;
  for (int c = 1; c <= 3; ++c) types.push_back(GDBChanType(ds->GDBFile, c));
  EXPECT_EQ(types, (std::vector<int>{GDB_CHAN_8U, GDB_CHAN_16S, GDB_CHAN_32R}));
  std::string closed = Failure([&] { EXPECT_EQ(HYClose(ds.get()), 0); });
  ASSERT_EQ(closed, "");
  // The close succeeded and disposed of the record, so the owner must let go or it would be freed
  // twice. The check above has to come first: after a failed close the record still belongs to the
  // caller.
  ds.release();
  EXPECT_EQ(StoredEntry(path, 0, "NumberOfRadTrans"), "0");

  // The name is examined before any size.
  DataSetOwner again(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  // The path now exists and the width is 0 as well; the message about the name shows which test
  // comes first.
  fill(again.get(), 3);
  again->nXSize = 0;
  EXPECT_NE(Failure([&] { HYCreate(again.get()); }).find("already exists"), std::string::npos);
}

// A cube is made through the base library's cube writer; where it cannot
// be made, the call says so instead of answering success for a file that
// does not exist.
TEST(HYDataSetTest, CreatingAVectorQuantisedCube) {
  TempDir dir;
  DataSetOwner ds(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  // The directory is not there, so the cube writer cannot make the file whatever the other
  // settings are.
  ds->szFileName = strdup(dir.file("missing/cube.pix").c_str());
  ds->nXSize = ds->nYSize = 4;
  ds->Sensor.nNumBands = 1;
  ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(1, sizeof(HYBandRef)));
  // bExplicit is 0: the band is not an explicit channel but belongs to the quantised cube
  // described in VQubeInfo.
  ds->pBandRefs[0] = {0, -1, 1, GDB_CHAN_16U};
  ds->VQubeInfo.nNumVQChans = 1;
  // Above the limit of 65535, so the call is refused for the count; with 256 below, it gets as far
  // as the cube writer and fails there.
  ds->VQubeInfo.nCodeVectors = 70000;
  ds->VQubeInfo.nBitsPerIndex = 8;
  ds->VQubeInfo.nDataType = 3;
  EXPECT_NE(Failure([&] { HYCreate(ds.get()); }).find("range of 1 to 65535"), std::string::npos);
  ds->VQubeInfo.nCodeVectors = 256;
  EXPECT_NE(Failure([&] { HYCreate(ds.get()); }).find("VQubeCreate"), std::string::npos);
  EXPECT_EQ(ds->GDBFile, nullptr);
  EXPECT_FALSE(DKCheck(ds->szFileName));
  // Asks first whether the library is already loaded, then tries to load it. Without it the
  // successful case cannot run and the rest is skipped.
  void* eos = dlopen("libhdfeos.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!eos) eos = dlopen("libhdfeos.so.0", RTLD_NOW);
  if (!eos) GTEST_SKIP() << "the HDF-EOS library is not installed";
  dlclose(eos);
  // The name came from strdup, so it is freed before the pointer is replaced.
  std::free(ds->szFileName);
  ds->szFileName = strdup(dir.file("cube.pix").c_str());
  EXPECT_EQ(HYCreate(ds.get()), 0);
  EXPECT_TRUE(DKCheck(ds->szFileName));
  // Null after success too: the cube is made on disk but not left open in the record, unlike the
  // file made in the test above.
  EXPECT_EQ(ds->GDBFile, nullptr);
}

// A record of three bands with responses, qualities, a transform and a
// mission, not bound to a file.
DataSetOwner Record(std::vector<float> centres, std::vector<int> quals) {
  DataSetOwner ds(static_cast<HYDataSet*>(std::calloc(1, sizeof(HYDataSet))));
  int n = static_cast<int>(centres.size());
  ds->Sensor.nNumBands = n;
  ds->pBandRefs = static_cast<HYBandRef*>(std::calloc(n, sizeof(HYBandRef)));
  ds->Sensor.pBandResp = static_cast<HYBandResp*>(std::calloc(n, sizeof(HYBandResp)));
  ds->Sensor.peBandQual = static_cast<int32_t*>(std::calloc(n, sizeof(int32_t)));
  for (int i = 0; i < n; ++i) {
    // Index i, ID 10 + i and channel i + 1 differ for each band, so a mix-up of the three
    // numberings shows.
    ds->pBandRefs[i] = {1, 10 + i, i + 1, GDB_CHAN_16S};
    // A negative centre asks for a band with no known response.
    ds->Sensor.pBandResp[i].eRespType = centres[i] < 0 ? HY_RT_UNKNOWN : HY_RT_BOX;
    ds->Sensor.pBandResp[i].fCentre = centres[i];
    // An empty list makes each band plottable; otherwise quals must be as long as centres, since
    // it is read by band index.
    ds->Sensor.peBandQual[i] = quals.empty() ? HY_BQ_PLOT : quals[i];
  }
  return ds;
}

TEST(HYDataSetTest, DuplicateTakesMappedBandsInMapOrder) {
  DataSetOwner ds = Record({400, 500, 600}, {HY_BQ_PLOT, HY_BQ_SKIP, HY_BQ_MASK});
  ds->nXSize = 7;
  ds->Mission.fHeading = 33.5f;
  ds->Sensor.szModelName = strdup("spectro");
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_APPRAD, {1, 2, 3}, {10, 20, 30})), 0);
  // The map holds source band indices, counted from 0: new band 0 is old band 2, new band 1 is old
  // band 0.
  const int map[] = {2, 0};
  DataSetOwner dup(HYDupl(ds.get(), 2, map));
  ASSERT_NE(dup, nullptr);
  // The copy is not tied to a file: no handle, no name, and mode 0, which is neither read nor
  // update.
  EXPECT_EQ(dup->GDBFile, nullptr);
  EXPECT_EQ(dup->szFileName, nullptr);
  EXPECT_EQ(dup->eOpenMode, 0);
  EXPECT_EQ(dup->nXSize, 7);
  ASSERT_EQ(dup->Sensor.nNumBands, 2);
  // Channels are numbered anew from 1 in map order, while the IDs 12 and 10 travel with their
  // bands.
  EXPECT_EQ(dup->pBandRefs[0].nChan, 1);
  EXPECT_EQ(dup->pBandRefs[0].nID, 12);
  EXPECT_EQ(dup->pBandRefs[1].nChan, 2);
  EXPECT_EQ(dup->pBandRefs[1].nID, 10);
  ASSERT_EQ(dup->nNumRadTrans, 1);
  // Gains and offsets follow the map as well: 3 comes from old band 2, and the offset of 10 from
  // old band 0.
  EXPECT_EQ(dup->papRadTransSeq[0]->pafGains[0], 3.0f);
  EXPECT_EQ(dup->papRadTransSeq[0]->pafOffsets[1], 10.0f);
  EXPECT_EQ(dup->Sensor.peBandQual[0], HY_BQ_MASK);
  EXPECT_EQ(dup->Sensor.pBandResp[0].fCentre, 600.0f);
  EXPECT_EQ(dup->Mission.fHeading, 33.5f);
  EXPECT_STREQ(dup->Sensor.szModelName, "spectro");
  // Valid indices are 0 to 2, so 3 is one past the end.
  const int bad[] = {0, 3};
  EXPECT_NE(Failure([&] { HYDupl(ds.get(), 2, bad); }).find("bad value"), std::string::npos);
  // Without a map the count is ignored and the three bands are copied as they are.
  DataSetOwner all(HYDupl(ds.get(), 99, nullptr));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->Sensor.nNumBands, 3);
}

// Returns the selected band indices, with -99 appended when the call failed; no band has that
// index. On failure the list is expected to stay null, which leaves -99 alone in the result.
std::vector<int> Selected(const HYDataSet* ds, const float* interval, int quality) {
  int n = -1;
  int* list = nullptr;
  std::string failed = Failure([&] { HYSelectBands(ds, interval, quality, 0, nullptr, &n, &list); });
  std::vector<int> out(list, list + (list ? n : 0));
  std::free(list);
  if (!failed.empty()) out.push_back(-99);
  return out;
}

TEST(HYDataSetTest, SelectBandsByIntervalQualityAndChannel) {
  DataSetOwner ds = Record({700, 350, 400, 800, 550}, {});
  // Two negative limits exclude a range, and their magnitudes must still rise: -400, -700 leaves
  // out 400 to 700, while -700, -400 is refused.
  const float bad[] = {-700, -400};
  EXPECT_EQ(Selected(ds.get(), bad, 0), std::vector<int>{-99});
  const float outside[] = {-400, -700};
  // 350 and 800 remain. 400 and 700 sit on the limits and are left out with the interior.
  EXPECT_EQ(Selected(ds.get(), outside, 0), (std::vector<int>{1, 3}));
  const float inside[] = {400, 700};
  // Positive limits keep the range, ends included, and the result is in order of wavelength: 400,
  // 550, 700 are bands 2, 4 and 0.
  EXPECT_EQ(Selected(ds.get(), inside, 0), (std::vector<int>{2, 4, 0}));
  // Limits of different sign have no meaning as a range and are refused.
  const float mixed[] = {-1, 5};
  EXPECT_EQ(Selected(ds.get(), mixed, 0), std::vector<int>{-99});
  const float reversed[] = {700, 400};
  EXPECT_EQ(Selected(ds.get(), reversed, 0), std::vector<int>{-99});

  DataSetOwner q = Record({400, 500, 600, 700}, {HY_BQ_PLOT, HY_BQ_SKIP, HY_BQ_MASK, HY_BQ_BMASK});
  // The quality test drops SKIP and MASK but keeps BMASK beside PLOT; without it the four stay.
  EXPECT_EQ(Selected(q.get(), nullptr, 1), (std::vector<int>{0, 3}));
  EXPECT_EQ(Selected(q.get(), nullptr, 0), (std::vector<int>{0, 1, 2, 3}));
  // Unsorted when the last band has no known response.
  DataSetOwner u = Record({700, 400, -1}, {});
  EXPECT_EQ(Selected(u.get(), nullptr, 0), (std::vector<int>{0, 1, 2}));
  // Channels count from 1 and results from 0: channels 3 and 1 are bands 2 and 0.
  const int chans[] = {3, 1};
  int n = 0;
  int* list = nullptr;
  ASSERT_EQ(HYSelectBands(ds.get(), nullptr, 0, 2, chans, &n, &list), 0);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(list[0], 2);
  EXPECT_EQ(list[1], 0);
  std::free(list);
}

TEST(HYDataSetTest, WavelengthsChannelsAndBands) {
  // A difference of 0.0004 counts as equal and 0.0006 does not; beyond that the sign gives the
  // order.
  EXPECT_EQ(HYWlenComp(500.0004f, 500.0f), 0);
  EXPECT_EQ(HYWlenComp(500.0006f, 500.0f), 1);
  EXPECT_EQ(HYWlenComp(400.0f, 500.0f), -1);
  DataSetOwner ds = Record({400, 500, -1, 600}, {});
  // Moves band 1 off its usual channel 2, so that a lookup that merely subtracts 1 would fail.
  ds->pBandRefs[1].nChan = 7;
  EXPECT_EQ(HYChanToBand(ds.get(), 7), 1);
  // An unknown channel is an ordinary answer of -1, whereas a band index past the end raises an
  // error below.
  EXPECT_EQ(HYChanToBand(ds.get(), 9), -1);
  EXPECT_EQ(HYBandToChan(ds.get(), 1), 7);
  EXPECT_NE(Failure([&] { HYBandToChan(ds.get(), 4); }).find("outside of valid range"), std::string::npos);
  EXPECT_EQ(HYBandToWlen(ds.get(), 1), 500.0f);
  EXPECT_NE(Failure([&] { HYBandToWlen(ds.get(), 2); }).find("pBandResp[2].eRespType  == HY_RT_UNKNOWN"),
            std::string::npos);
  // The search goes through the bands in order. 500 is found at band 1, before the unknown
  // response of band 2 is reached; 600 lies behind it, at band 3, so that search raises the error.
  EXPECT_EQ(HYWlenToBand(ds.get(), 500.0f), 1);
  EXPECT_NE(Failure([&] { HYWlenToBand(ds.get(), 600.0f); }).find("HY_RT_UNKNOWN"), std::string::npos);
  DataSetOwner none = Record({400, 500}, {});
  // Only a matching centre counts; the nearest band is not taken for 450.
  EXPECT_EQ(HYWlenToBand(none.get(), 450.0f), -1);
  ds->Sensor.pBandResp[0].eRespType = HY_RT_CUSTOM;
  ds->Sensor.pBandResp[0].nNumSamples = 2;
  ds->Sensor.pBandResp[0].pafSamples = static_cast<float*>(std::calloc(2, sizeof(float)));
  // Replaces each response, the custom and the unknown one included, with a box of width 1 centred
  // on the band number counted from 1.
  EXPECT_EQ(HYDummyBandResp(ds.get()), 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(ds->Sensor.pBandResp[i].eRespType, HY_RT_BOX);
    EXPECT_EQ(ds->Sensor.pBandResp[i].fCentre, i + 1.0f);
    EXPECT_EQ(ds->Sensor.pBandResp[i].fFWHM, 1.0f);
  }
  int count = -1;
  std::vector<int> expl(4, -1);
  // Band 2 is no longer explicit, so asking for explicit bands lists 0, 1 and 3. The fourth
  // element keeps its -1, as only count elements are filled.
  ds->pBandRefs[2].bExplicit = 0;
  EXPECT_EQ(HYEvalBandMapFmt(ds.get(), 1, expl.data(), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(expl, (std::vector<int>{0, 1, 3, -1}));
}

TEST(HYMetadataTest, BandsByIDAndExactResponseTypes) {
  TempDir dir;
  std::string ids = dir.file("ids.pix");
  // As soon as some channels carry an ID, only those become bands: channels 3 and 5 of six.
  // Quality words are accepted in either case, "Plot" as well as "skip".
  MakeFile(ids, 6, {{3, "ID", "30"}, {5, "ID", "50"}, {5, "Quality", "skip"}, {3, "Quality", "Plot"}});
  DataSetOwner ds(Open(ids, "r"));
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(ds->Sensor.nNumBands, 2);
  EXPECT_EQ(ds->pBandRefs[0].nChan, 3);
  EXPECT_EQ(ds->pBandRefs[0].nID, 30);
  EXPECT_EQ(ds->pBandRefs[1].nChan, 5);
  EXPECT_EQ(ds->Sensor.peBandQual[0], HY_BQ_PLOT);
  EXPECT_EQ(ds->Sensor.peBandQual[1], HY_BQ_SKIP);
  GDBClose(ds->GDBFile);

  std::string capital = dir.file("capital.pix");
  // Response types, unlike qualities, must match in lower case. The entry is on channel 2, which
  // the message calls band 1, counting from 0.
  MakeFile(capital, 2, {{2, "ResponseProfile_Type", "Gaussian"}});
  // The failing read unwinds out of the open: nothing it made may stay.
  std::string failed = Failure([&] { HYOpen(capital.c_str(), "r"); });
  EXPECT_NE(failed.find("ResponseProfile_Type for band 1 is Gaussian, not one of \"gaussian,\" \"triangular,\" or "
                        "\"box.\""),
            std::string::npos)
      << failed;
  EXPECT_EQ(IMPErrno(), 382);
}

TEST(HYMetadataTest, TransformKeysDefaultsAndCounts) {
  TempDir dir;
  std::string path = dir.file("trans.pix");
  // Only channel 1 has a gain and an offset, and no quantity is given. Missing entries fall back
  // to gain 1, offset 0 and HY_RQ_ADJ_NO_UNITS.
  MakeFile(
      path, 2,
      {{0, "NumberOfRadTrans", "1"}, {1, "RadiometricTrans_Gain_1", "2.5"}, {1, "RadiometricTrans_Offset_1", "-1"}});
  DataSetOwner ds(Open(path, "r"));
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(ds->nNumRadTrans, 1);
  EXPECT_EQ(ds->papRadTransSeq[0]->eRadQuant, HY_RQ_ADJ_NO_UNITS);
  EXPECT_EQ(ds->papRadTransSeq[0]->pafGains[0], 2.5f);
  EXPECT_EQ(ds->papRadTransSeq[0]->pafGains[1], 1.0f);
  EXPECT_EQ(ds->papRadTransSeq[0]->pafOffsets[1], 0.0f);
  GDBClose(ds->GDBFile);

  std::string mixed = dir.file("mixed.pix");
  // The quantity belongs to the transform as a whole, so having it on channel 2 but not on channel
  // 1 is refused.
  MakeFile(mixed, 2, {{0, "NumberOfRadTrans", "1"}, {2, "RadiometricTrans_Quantity_1", "apprad"}});
  EXPECT_NE(Failure([&] { HYOpen(mixed.c_str(), "r"); }).find("RadiometricTrans_Quantity_1 inconsistent"),
            std::string::npos);
  std::string wrong = dir.file("wrong.pix");
  // "radiance" is not one of the quantity words, unlike "apprad" above, and the message quotes it.
  MakeFile(wrong, 1, {{0, "NumberOfRadTrans", "1"}, {1, "RadiometricTrans_Quantity_1", "radiance"}});
  EXPECT_NE(Failure([&] { HYOpen(wrong.c_str(), "r"); }).find("for band 1: radiance"), std::string::npos);

  // A damaged count makes no transform, or refuses the file, rather than
  // make millions of records.
  std::string negative = dir.file("negative.pix");
  MakeFile(negative, 1, {{0, "NumberOfRadTrans", "-5"}});
  DataSetOwner neg(Open(negative, "r"));
  ASSERT_NE(neg, nullptr);
  EXPECT_EQ(neg->nNumRadTrans, 0);
  GDBClose(neg->GDBFile);
  std::string huge = dir.file("huge.pix");
  // Too large for a 32-bit int, so the file is refused with an error that names the key.
  MakeFile(huge, 1, {{0, "NumberOfRadTrans", "99999999999"}});
  EXPECT_NE(Failure([&] { HYOpen(huge.c_str(), "r"); }).find("NumberOfRadTrans"), std::string::npos);
}

// A record the writer refuses leaves the file as it was, and values that
// stand for "not known" are not written.
TEST(HYMetadataTest, WritingValidatesFirstAndSkipsUnknownValues) {
  TempDir dir;
  std::string path = dir.file("write.pix");
  // One entry that the record can overwrite and one that it does not know; both have to outlive
  // the refused writes.
  MakeFile(path, 2, {{0, "NominalTime_Month", "3"}, {0, "Custom", "kept"}});
  DataSetOwner ds(Open(path, "r+"));
  ASSERT_NE(ds, nullptr);
  ds->Mission.nMonth = 13;
  // The year and the response of band 0 are valid. They would turn up in the file if anything were
  // written before the check of the month fails.
  ds->Mission.nYear = 1999;
  ds->Sensor.pBandResp[0] = {HY_RT_BOX, 450.0f, 0, 0, 5.0f, 0, 0, nullptr};
  EXPECT_NE(Failure([&] { HYWriteMetadata(ds.get()); }).find("nMonth value is not in [1,12]"), std::string::npos);
  // A failed close keeps the record for the caller.
  EXPECT_NE(Failure([&] { HYClose(ds.get()); }).find("nMonth value"), std::string::npos);
  EXPECT_NE(ds->GDBFile, nullptr);
  ds->Mission.nMonth = -1;
  // With the month put right, the next obstacle is a shape the writer does not support. It sits in
  // the second band, so a writer that went band by band without checking first would already have
  // stored band 0.
  ds->Sensor.pBandResp[1].eRespType = HY_RT_TRAPEZOIDAL;
  EXPECT_NE(Failure([&] { HYWriteMetadata(ds.get()); }).find("pBandResp[1].eRespType value is not supported"),
            std::string::npos);
  GDBClose(ds->GDBFile);
  EXPECT_EQ(StoredEntry(path, 0, "NominalTime_Year"), "");
  EXPECT_EQ(StoredEntry(path, 1, "ResponseProfile_Type"), "");
  EXPECT_EQ(StoredEntry(path, 0, "NominalTime_Month"), "3");

  DataSetOwner again(Open(path, "r+"));
  ASSERT_NE(again, nullptr);
  // An unknown month neither overwrites nor removes the stored "3"; only the year, which is known,
  // reaches the file.
  again->Mission.nMonth = -1;
  again->Mission.dLatitude = 1000.0;
  again->Mission.nYear = 2005;
  // release hands the record to HYClose, which disposes of it on success.
  ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(HYClose(again.release()), 0); }));
  EXPECT_EQ(StoredEntry(path, 0, "NominalTime_Month"), "3");
  EXPECT_EQ(StoredEntry(path, 0, "NominalTime_Year"), "2005");
  EXPECT_EQ(StoredEntry(path, 0, "NominalLocation_Latitude"), "");
  EXPECT_EQ(StoredEntry(path, 0, "Custom"), "kept");
}

// Writing 2 transforms over a file that had 3 leaves the third's entries
// and reads back as 2.
TEST(HYMetadataTest, FewerTransformsOverMore) {
  TempDir dir;
  std::string path = dir.file("three.pix");
  MakeFile(path, 1,
           {{0, "NumberOfRadTrans", "3"},
            {1, "RadiometricTrans_Gain_1", "2"},
            {1, "RadiometricTrans_Gain_2", "3"},
            {1, "RadiometricTrans_Gain_3", "4"}});
  HYDataSet* ds = Open(path, "r+");
  ASSERT_NE(ds, nullptr);
  ASSERT_EQ(ds->nNumRadTrans, 3);
  // Takes off the last transform, the one with gain 4; those with gains 2 and 3 stay.
  ASSERT_EQ(HYDelRadTrans(ds), 0);
  ASSERT_EQ(HYClose(ds), 0);
  EXPECT_EQ(StoredEntry(path, 0, "NumberOfRadTrans"), "2");
  // The leftover does no harm on reading, because the count of 2 decides how many suffixes are
  // looked up.
  EXPECT_EQ(StoredEntry(path, 1, "RadiometricTrans_Gain_3"), "4");
  DataSetOwner back(Open(path, "r+"));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->nNumRadTrans, 2);
  EXPECT_EQ(back->papRadTransSeq[1]->pafGains[0], 3.0f);
  // Set directly in the open file, past the record, which learns of the ID only when the metadata
  // is read again.
  GDBSetMetaDataEntry(back->GDBFile, 2, 1, "ID", "4");
  ASSERT_TRUE(IMPTrap([&] { EXPECT_EQ(HYRefreshMetadata(back.get()), 0); }));
  EXPECT_EQ(back->pBandRefs[0].nID, 4);
  GDBClose(back->GDBFile);
}

TEST(HYRadTransTest, CompositionLevelsAndDescriptions) {
  DataSetOwner ds = Record({400}, {});
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_APPRAD, {2}, {1})), 0);
  ASSERT_EQ(HYAddRadTrans(ds.get(), Trans(HY_RQ_REFL, {3}, {4})), 0);
  HYRadTrans* comb = HYCreateRadTrans(1);
  // The transforms are applied in order, the later one to the result of the earlier: 3 (2x + 1) +
  // 4 = 6x + 7, which gives 67 for x = 10. The opposite order would give 6x + 9.
  ASSERT_EQ(HYCombRadTrans(ds->papRadTransSeq, 2, 1, comb), 0);
  EXPECT_EQ(comb->pafGains[0], 6.0f);
  EXPECT_EQ(comb->pafOffsets[0], 7.0f);
  EXPECT_EQ(comb->pafGains[0] * 10 + comb->pafOffsets[0], 67.0f);
  // The count says how many transforms to combine from the start of the sequence: 1 gives the
  // first alone, and 0 below gives the identity, gain 1 and offset 0.
  ASSERT_EQ(HYCombRadTrans(ds->papRadTransSeq, 1, 1, comb), 0);
  EXPECT_EQ(comb->pafGains[0], 2.0f);
  EXPECT_EQ(comb->pafOffsets[0], 1.0f);
  ASSERT_EQ(HYCombRadTrans(ds->papRadTransSeq, 0, 1, comb), 0);
  EXPECT_EQ(comb->pafGains[0], 1.0f);
  EXPECT_EQ(comb->pafOffsets[0], 0.0f);
  // A null sequence is answered with the return value 1.
  EXPECT_EQ(HYCombRadTrans(nullptr, 1, 1, comb), 1);
  HYFreeRadTrans(comb);

  // A level is the number of transforms needed to reach the quantity: 0 for raw values, 2 for
  // reflectance here, and -1 for a quantity the sequence does not contain.
  EXPECT_EQ(HYRadTransQuantToLev(ds.get(), HY_RQ_UNCAL), 0);
  EXPECT_EQ(HYRadTransQuantToLev(ds.get(), HY_RQ_APPRAD), 1);
  EXPECT_EQ(HYRadTransQuantToLev(ds.get(), HY_RQ_REFL), 2);
  EXPECT_EQ(HYRadTransQuantToLev(ds.get(), HY_RQ_SCRAD), -1);
  // One description more than there are transforms, since the untransformed values come first.
  EXPECT_EQ(TakeList(HYRadTransDescList(ds.get())),
            (std::vector<std::string>{"uncalibrated DN values", "at-sensor (apparent) radiance", "reflectance"}));

  // Zero bands make a valid record without arrays, which can be freed as usual; a negative count
  // gives no record.
  HYRadTrans* empty = HYCreateRadTrans(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->pafGains, nullptr);
  HYFreeRadTrans(empty);
  EXPECT_EQ(HYCreateRadTrans(-1), nullptr);
  EXPECT_EQ(HYDelRadTrans(ds.get()), 0);
  EXPECT_EQ(HYDelRadTrans(ds.get()), 0);
  EXPECT_EQ(ds->nNumRadTrans, 0);
  EXPECT_EQ(ds->papRadTransSeq, nullptr);
  // The two calls above emptied the sequence and set its pointer to null; deleting from an empty
  // sequence still answers 0.
  EXPECT_EQ(HYDelRadTrans(ds.get()), 0);
}

}  // namespace hydatset_test

// Radar brightness and backscatter on tiny native files: the request
// checks, the calibration arrays from array segments, the three output
// kinds and their no-data value, complex data and the history record.
#include "base/raster/sarsigma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/raster/chaninfo.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdb/sensor/ephemeris.h"
#include "base/gdb/sensor/segdata.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace sarsigma_test {

namespace {

// Channels 1 and 2 the input (detected values, or real and imaginary
// parts), 3 the output; array segments as given.
class RadarFile {
 public:
  RadarFile(int width, std::vector<float> first, std::vector<float> second) : width_(width) {
    IDBRegister();
    fp_ = IDBCreate(dir_.file("r.zyq").c_str(), width, 1, 0, 0, 0, 3, "PIXEL");
    EXPECT_NE(fp_, nullptr) << IMPErrString();
    Put(1, first);
    Put(2, second);
  }
  ~RadarFile() {
    if (fp_) IDBClose(fp_);
  }
  RadarFile(const RadarFile&) = delete;
  RadarFile& operator=(const RadarFile&) = delete;

  FILE* fp() const { return fp_; }
  void Put(int channel, std::vector<float> v) {
    GDBRealChanIO(fp_, 1, 0, 0, width_, 1, v.data(), width_, 1, 1, &channel);
  }
  std::vector<float> Output() const {
    std::vector<float> v(width_);
    int three = 3;
    GDBRealChanIO(fp_, 0, 0, 0, width_, 1, v.data(), width_, 1, 1, &three);
    return v;
  }
  void Array(std::vector<double> values) {
    const int s = IDBSegCreate(fp_, "ARRAY", "", 181, 0);
    int count = 1, dims[8] = {static_cast<int>(values.size())};
    double* p = values.data();
    ASSERT_TRUE(IMPTrap([&] { GDBArrayIO(fp_, 1, s, &count, dims, &p); })) << IMPErrString();
  }
  SARSigmaInfo* Request(int process, int as) {
    SARSigmaInfo* r = CreateSARSigma();
    r->fpInput = r->fpOutput = fp_;
    r->nProcess = process;
    r->nOutputAs = as;
    r->nFirstChannel = 1;
    r->nSecondChannel = 2;
    r->nChannels = 1;
    r->anWindow[2] = width_;
    r->anWindow[3] = 1;
    r->nOutputChannel = 3;
    return r;
  }

 private:
  TempDir dir_;
  int width_;
  FILE* fp_ = nullptr;
};

struct RequestDeleter {
  void operator()(SARSigmaInfo* r) const { FreeSARSigma(r); }
};
using RequestPtr = std::unique_ptr<SARSigmaInfo, RequestDeleter>;

std::string All(const Warnings& w) {
  std::string text;
  for (const std::string& s : w.seen) text += s;
  return text;
}

}  // namespace

TEST(SARSigma, ChecksAndArraysFromSegments) {
  RequestPtr r(CreateSARSigma());
  EXPECT_EQ(1, r->bHistory);
  r->nProcess = 2;
  r->pszOutputName = "x.zyq";
  {
    Warnings w;
    EXPECT_EQ(0, SARSigma(r.get()));
    const std::string text = All(w);
    EXPECT_NE(std::string::npos, text.find("Invalid value for SARSigma->nProcess: 2.")) << text;
    EXPECT_NE(std::string::npos, text.find("No input file opened to process.")) << text;
  }

  // Gain offset and table only: brightness runs, backscatter is refused.
  RadarFile file(3, {0, 1, 2}, {0, 0, 0});
  file.Array({-1, 0, 0, 0, 0, 0, 0, 0, 0});
  file.Array({2, 2, 2});
  r.reset(file.Request(1, 2));
  {
    Warnings w;
    EXPECT_EQ(0, SARSigma(r.get()));
    EXPECT_NE(std::string::npos, All(w).find("The segment containing the incidence angles")) << All(w);
  }
  ASSERT_NE(nullptr, r->padfGainOffset);  // what was read stays in the request
  r.reset(file.Request(0, 0));
  ASSERT_EQ(1, SARSigma(r.get())) << IMPErrString();
  // (v^2 - 1) / 2: -0.5 and 0 have no decibels.
  const std::vector<float> db = file.Output();
  EXPECT_EQ(-10000.0f, db[0]);
  EXPECT_EQ(-10000.0f, db[1]);
  EXPECT_FLOAT_EQ(static_cast<float>(10 * std::log10(1.5)), db[2]);
  EXPECT_STREQ("-10000.000000", GDBFetchMetaDataEntry(file.fp(), 2, 3, "NO_DATA_VALUE"));
  const char* history = GDBReadHistory(file.fp(), 2, 3, 1);
  ASSERT_NE(nullptr, history);
  EXPECT_NE(nullptr, std::strstr(history, "Radar brightness (DB) from channel 1 on ")) << history;

  // The second array one line long is the incidence angles.
  file.Array({30, 90, 30});
  GDBSetMetaDataEntry(file.fp(), 2, 3, "NO_DATA_VALUE", nullptr);
  r.reset(file.Request(1, 1));
  ASSERT_EQ(1, SARSigma(r.get())) << IMPErrString();
  const std::vector<float> amp = file.Output();
  EXPECT_EQ(-10000.0f, amp[0]);  // a negative power
  EXPECT_EQ(0.0f, amp[1]);
  EXPECT_NEAR(std::sqrt(1.5 * 0.5), amp[2], 1e-6);  // sin 30 degrees
  EXPECT_EQ(nullptr, GDBFetchMetaDataEntry(file.fp(), 2, 3, "NO_DATA_VALUE"));
}

TEST(SARSigma, AlternatingPolarisationSkipsTheFirstTableForChannelTwo) {
  RadarFile file(3, {0, 0, 0}, {2, 4, 6});
  GDBSatEphemeris orbit;
  std::memset(&orbit, 0, sizeof orbit);
  std::strcpy(orbit.SceneID, "asa_app_1p");
  orbit.Type = GDB_ORBIT_NO_DATA;
  ASSERT_EQ(0, GDBSatEphemerisIO(file.fp(), 1, 0, &orbit)) << IMPErrString();
  file.Array({0, 0, 0, 0, 0, 0, 0, 0, 0});
  file.Array({1, 1, 1});     // the first channel's table
  file.Array({2, 2, 2});     // the second channel's
  file.Array({30, 30, 30});  // third of one line: the incidence angles
  RequestPtr r(file.Request(1, 2));
  r->nFirstChannel = 2;
  ASSERT_EQ(1, SARSigma(r.get())) << IMPErrString();
  EXPECT_EQ((std::vector<float>{1, 4, 9}), file.Output());  // v^2 / 2 x sin 30
}

TEST(SARSigma, ComplexDataAndSmallMemory) {
  RadarFile file(2, {3, 1}, {4, 1});
  RequestPtr r(file.Request(0, 2));
  r->nChannels = 2;
  r->padfGainOffset = static_cast<double*>(std::calloc(9, sizeof(double)));
  r->padfGainOffset[0] = 100;  // not used for complex data
  r->padfGainScaling = static_cast<double*>(std::malloc(2 * sizeof(double)));
  r->padfGainScaling[0] = 5;
  r->padfGainScaling[1] = 0.5;
  ASSERT_EQ(1, SARSigma(r.get())) << IMPErrString();
  EXPECT_EQ((std::vector<float>{1, 8}), file.Output());  // 25 / 25, 2 / 0.25
  const char* history = GDBReadHistory(file.fp(), 2, 3, 1);
  ASSERT_NE(nullptr, history);
  EXPECT_NE(nullptr, std::strstr(history, "Radar brightness (POW) from channels 1 + 2 on ")) << history;

  // One complex line of 80,000 pixels does not fit in 0.6 of a megabyte.
  ScopedEnv small("ZYQ_RAM_HINT", "1");
  RadarFile wide(80000, std::vector<float>(80000, 1), std::vector<float>(80000, 1));
  RequestPtr big(wide.Request(0, 2));
  big->nChannels = 2;
  big->padfGainOffset = static_cast<double*>(std::calloc(9, sizeof(double)));
  big->padfGainScaling = static_cast<double*>(std::calloc(80000, sizeof(double)));
  Warnings w;
  EXPECT_EQ(0, SARSigma(big.get()));
  EXPECT_NE(std::string::npos, All(w).find("Not enough memory could be allocated.")) << All(w);
}

}  // namespace sarsigma_test

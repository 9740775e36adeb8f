/*
 * Drives the AtcorLib binding against different installed libraries and checks the free functions
 * that compute on AtcorParams. WithInstalled chooses the library for each case: none, a working
 * stub, one lacking an entry, or one whose creation fails. The stub logs the calls that reach it,
 * and the tests compare that log as one string, so both the order and the handle of each call
 * count. The AtcorParams tests need no library and work on plain records.
 */
#include "cv/rastertools/atcorlib.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/low/environment.h"
#include "base/low/symbols.h"
#include "hazefixinstall.h"
#include "testsupport.h"

namespace atcorlib_test {

using hazefixinstall::StubCalls;
using hazefixinstall::WithInstalled;

// Every operation of the binding once, in the order a correction run uses
// them.
void CallEverything(AtcorLib& lib) {
  // GetParams and SetIMPProgFunc are left out here; the tests call them directly because their
  // results depend on whether a library is loaded.
  lib.Reset();
  lib.SelectSensor(3, 7);
  lib.ChangeSensor();
  lib.ReadCal();
  lib.GainSet();
  lib.FindBand();
  lib.Masking();
  lib.Spectrum();
  lib.Spectrum3();
  float sun = 0;
  double other = 0;
  lib.Sunny(1, 2, 3, 4, 5, 6, 0.5f, &sun, &other);
  lib.Run();
}

TEST(AtcorLib, WithoutTheLibraryEveryCallIsANoOp) {
  WithInstalled(nullptr, [] {
    AtcorLib lib;
    EXPECT_EQ(lib.IsLoaded(), 0);
    EXPECT_STREQ(lib.GetLoadError(),
                 "The shared object or DLL libhazefix.so could not be located or its entry point ATCOR_Create.");
    CallEverything(lib);
    // With no library the callback is simply not used, so the call only has to return.
    lib.SetIMPProgFunc([](void*, double) { return 1; }, nullptr);
    EXPECT_EQ(lib.GetParams(), nullptr);
    // The program's own set-up is there all the same.
    ASSERT_NE(lib.GetSetup(), nullptr);
  });
}

TEST(AtcorLib, EachCallReachesItsEntryWithTheHandleFirst) {
  WithInstalled(ZYQ_TEST_HAZEFIX, [] {
    {
      AtcorLib lib;
      ASSERT_EQ(lib.IsLoaded(), 1) << lib.GetLoadError();
      EXPECT_STREQ(lib.GetLoadError(), "");
      CallEverything(lib);
      // The record's address is asked from the library itself, which shows that GetParams hands
      // out the library's own record and not a copy.
      auto record = reinterpret_cast<void* (*)()>(IMPGetSymbol(AtcorLib::LibraryFile(), "HazefixRecord"));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(lib.GetParams(), record());
      double seen = 0;
      // The stub calls the function back with 0.5 during registration. The lambda captures
      // nothing, so the result reaches seen through the data pointer.
      lib.SetIMPProgFunc(
          [](void* data, double fraction) {
            *static_cast<double*>(data) = fraction;
            return 1;
          },
          &seen);
      EXPECT_EQ(seen, 0.5);
      float sun = 0;
      double other = 0;
      lib.Sunny(0, 0, 0, 0, 0, 0, 0, &sun, &other);
      EXPECT_EQ(sun, 2.5f);
      EXPECT_EQ(other, -1.0);
    }
    // The inner block has ended by now, so the destructor's Destroy is in the log. 42 is the
    // handle. The number after Sunny is the sum of its inputs: 1+2+3+4+5+6+0.5 gives 21.5, and the
    // call with zeros gives 0.
    EXPECT_EQ(std::string(StubCalls()),
              "Create;Reset:42;SelectSensor:42;3,7;ChangeSensor:42;ReadCal:42;GainSet:42;FindBand:42;Masking:42;"
              "Spectrum:42;Spectrum3:42;Sunny:42;21.500000;Run:42;GetParams:42;SetIMPProgFunc:42;Sunny:42;0.000000;"
              "Destroy:42;");
  });
}

TEST(AtcorLib, AMissingEntryOrAFailedCreationLeavesItUnloaded) {
  WithInstalled(ZYQ_TEST_HAZEFIX_NOSPECTRUM3, [] {
    AtcorLib lib;
    EXPECT_EQ(lib.IsLoaded(), 0);
    EXPECT_STREQ(lib.GetLoadError(), "The libhazefix.so could not be located or its entry point ATCOR_Spectrum3.");
    CallEverything(lib);
    EXPECT_EQ(lib.GetParams(), nullptr);
    // Not even the creation was reached.
    EXPECT_STREQ(StubCalls(), "");
  });
  WithInstalled(ZYQ_TEST_HAZEFIX_NOCREATE, [] {
    {
      AtcorLib lib;
      EXPECT_EQ(lib.IsLoaded(), 0);
      EXPECT_STREQ(lib.GetLoadError(), "Could not create ATCOR object.");
      CallEverything(lib);
      EXPECT_EQ(lib.GetParams(), nullptr);
    }
    // Creation was tried once and failed, so there is no handle and the destructor logs no
    // Destroy.
    EXPECT_STREQ(StubCalls(), "Create;");
  });
}

TEST(AtcorParams, SunDistanceByDayOfYear) {
  struct Case {
    int month, day;
    double factor, within;
  } const cases[] = {
      {4, 3, 1.0, 0.0002},  // day 93
      {4, 4, 1.0, 0.0002},  // day 94
      {1, 1, 0.98327, 0.00002},
      {7, 1, 1.01671, 0.00002},  // day 182
  };
  // The factor crosses 1 between days 93 and 94, is near its lowest on day 1 and near its highest
  // on day 182. The trace number joins month and day, so April 3 shows as 403.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.month * 100 + c.day);
    AtcorParams p;
    p.month = c.month;
    p.day = c.day;
    // Starts at 0 to show that the function also writes the eccentricity.
    p.eccentricity = 0;
    AtcorSetSunDistance(p);
    EXPECT_NEAR(p.sunDistanceFactor, c.factor, c.within);
    EXPECT_FLOAT_EQ(p.eccentricity, 0.01673f);
  }
}

// The expected windows fit 1000 / pixelSize cut to a whole number, made odd and held to at most
// 50: 30 gives 33, 25 gives 40 and then 41, 20 gives 50. A size of zero or less gives 0.
TEST(AtcorParams, AdjacencyWindowFromPixelSize) {
  struct Case {
    double pixelSize;
    int window;
  } const cases[] = {{30, 33}, {25, 41}, {20, 50}, {10, 50}, {1000, 1}, {0.001, 50}, {0, 0}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(AtcorAdjacencyWindow(c.pixelSize), c.window) << c.pixelSize;
}

TEST(AtcorParams, GainsDivideTheCalibrationPerBand) {
  for (int sensorId : {4, 15, 7}) {
    SCOPED_TRACE(sensorId);
    AtcorParams p;
    p.sensorId = sensorId;
    // More bands than the fourteen the library's own record has room for.
    p.bandCount = 20;
    p.gainSettings.assign(20, 2.0f);
    p.calibrationC1.assign(20, 8.0f);
    AtcorDivideByGains(p);
    ASSERT_EQ(p.calibrationC1.size(), 20u);
    for (float v : p.calibrationC1) EXPECT_FLOAT_EQ(v, 4.0f);  // 2^(2/2) and 2.0 are both 2
  }
  AtcorParams p;
  p.bandCount = 2;
  p.gainSettings = {0.0f, 4.0f};
  // The second band is 8 / 4 = 2. The first must be skipped, as dividing 3 by its zero gain would
  // give infinity.
  p.calibrationC1 = {3.0f, 8.0f};
  AtcorDivideByGains(p);
  EXPECT_EQ(p.calibrationC1, (std::vector<float>{3.0f, 2.0f}));  // a zero gain leaves its band
}

TEST(AtcorParams, BandArraysFollowTheSensorsBandCount) {
  AtcorParams p;
  p.bandCount = 16;
  p.gainFlag = 1;
  // Three entries with other values stand in the arrays beforehand, so a reset that only
  // lengthened them to 16 would leave 1s and 5s behind and fail.
  p.noDataFlags.assign(3, 1);
  p.gains.assign(3, 5.0f);
  AtcorResetBandArrays(p);
  EXPECT_EQ(p.noDataFlags, std::vector<uint8_t>(16, 0));
  EXPECT_EQ(p.noDataValues.size(), 16u);
  EXPECT_EQ(p.gains, std::vector<float>(16, 1.0f));
  EXPECT_EQ(p.inputChannels.size(), 16u);
  EXPECT_EQ(p.calibrationC1.size(), 16u);
  EXPECT_FLOAT_EQ(AtcorOutputScale(1), 4.0f);
  for (int type : {2, 3, 4}) EXPECT_FLOAT_EQ(AtcorOutputScale(type), 10.0f);
}

}  // namespace atcorlib_test

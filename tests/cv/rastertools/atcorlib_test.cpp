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
      auto record = reinterpret_cast<void* (*)()>(IMPGetSymbol(AtcorLib::LibraryFile(), "HazefixRecord"));
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(lib.GetParams(), record());
      double seen = 0;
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
    EXPECT_STREQ(StubCalls(), "Create;");
  });
}

}  // namespace atcorlib_test

// Fixtures of the ZYQDSK tests that go through the driver: files made
// without the georeferencing segment a new file otherwise gets, so that
// segment numbers and block counts stay those the tests expect.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "testsupport.h"

namespace zyqtest {

// New files made while it lives get no georeferencing segment.
struct NoGeoref {
  int old = gbSuppressIDBCreateGeoref;
  NoGeoref() { gbSuppressIDBCreateGeoref = 1; }
  ~NoGeoref() { gbSuppressIDBCreateGeoref = old; }
  NoGeoref(const NoGeoref&) = delete;
  NoGeoref& operator=(const NoGeoref&) = delete;
};

using ::WithFileSizeLimit;

// A new writable BAND file of `channels` 8U channels without segments.
inline FILE* NewBandFile(const std::string& path, int width, int height, int channels) {
  NoGeoref noGeoref;
  FILE* fp = IDBCreate(path.c_str(), width, height, channels, 0, 0, 0, "BAND");
  EXPECT_NE(fp, nullptr) << imp_errstring;
  return fp;
}

// Calls that must each fail under a trap with the error number, the error
// text naming `text`.
struct Failure {
  const char* what;
  std::function<void()> call;
  int error;
  const char* text;
};
inline void ExpectFailures(const std::vector<Failure>& cases) {
  for (const Failure& c : cases) {
    EXPECT_FALSE(IMPTrap(c.call)) << c.what;
    EXPECT_EQ(imp_errno, c.error) << c.what;
    EXPECT_NE(std::string(imp_errstring).find(c.text), std::string::npos) << c.what << ": " << imp_errstring;
  }
}

}  // namespace zyqtest

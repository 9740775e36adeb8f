// Fixtures of the ZYQDSK tests that go through the driver: files made
// without the georeferencing segment a new file otherwise gets, so that
// segment numbers and block counts stay those the tests expect.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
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

// Opened through the data access layer, as the program opens what the
// user picks, the file is refused as a damaged ZYQDSK file with the
// driver's own text naming `why`, not as a format nobody knows.
inline void ExpectRefusedAsDamaged(const std::string& path, const char* mode, const char* why) {
  IDBRegister();
  FILE* fp = GDBOpen(path.c_str(), mode);
  EXPECT_EQ(fp, nullptr) << path;
  if (fp) {
    GDBClose(fp);
    return;
  }
  const std::string text = imp_errstring ? imp_errstring : "";
  EXPECT_EQ(imp_errno, kIDBDamaged) << text;
  EXPECT_NE(text.find(why), std::string::npos) << text;
  EXPECT_EQ(text.find("unrecognised format"), std::string::npos) << text;
}

}  // namespace zyqtest

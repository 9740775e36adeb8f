// The disk-file tests' fixture: a folder of the test's own, files made in
// it, and no protect ring left open at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "base/low/imperror.h"
#include "testsupport.h"

namespace disktest {

inline constexpr int64_t kMiB = 1 << 20;

// The error number an operation raised (0 when it ran through), with a
// trap of the test's own armed around it.
template <class F>
int ErrorOf(F&& body) {
  return IMPTrap(body) ? 0 : imp_errno;
}

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override { IMPFatal(0); }
  void TearDown() override { EXPECT_EQ(IMPGetProtectRingCount(), 0); }
  // A file of `size` bytes: a pattern at the start, the rest a hole.
  std::string MakeFile(const std::string& name, int64_t size, const std::string& head = "") {
    std::string path = dir.file(name);
    WriteFile(path, head);
    if (size > static_cast<int64_t>(head.size())) {
      EXPECT_EQ(truncate(path.c_str(), size), 0);
    }
    return path;
  }
  TempDir dir;
};

}  // namespace disktest

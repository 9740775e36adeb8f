// The fixture of a format driver's cases: the driver registered, a folder
// for the files a case writes, and errors that come back to the case.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/low/imperror.h"
#include "testsupport.h"

template <void (*Register)()>
class DriverFileTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
  // Writes the bytes as a file of the folder; its path.
  std::string Write(const char* name, const std::string& bytes) {
    const std::string path = dir_.file(name);
    WriteFile(path, bytes);
    return path;
  }
  TempDir dir_;
  IMPFatalScope trappable_;
};

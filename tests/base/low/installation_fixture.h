// A fixture for tests of the runtime's searches: an installation tree of
// its own (a fresh $ZYQHOME with an "exe" folder) and the working
// directory put back afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "base/low/environment.h"
#include "testsupport.h"

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char* cwd = getcwd(nullptr, 0);
    cwd_ = cwd;
    std::free(cwd);
    home_ = IMPMunge("$ZYQHOME");
    mkdir(dir_.file("exe").c_str(), 0755);
    IMPSetZYQHome(dir_.path().c_str());
  }
  void TearDown() override {
    if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << cwd_;
    IMPSetZYQHome(home_.c_str());
  }

  TempDir dir_;  // the installation
  std::string cwd_;
  std::string home_;
};

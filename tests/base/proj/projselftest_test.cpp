#include "base/proj/projselftest.h"

#include <gtest/gtest.h>

#include <string>

#include "base/low/utilities.h"
#include "testsupport.h"

namespace {

// Runs a self test with its log going to a file; answers the log.
std::string Logged(int (*test)(), int* answer) {
  TempDir dir;
  std::string log = dir.file("log.txt");
  CCLStartTest(log.c_str());
  *answer = test();
  CCLEndTest();
  return ReadFile(log);
}

TEST(SelfTests, TransformTestPassesAllFiveChecks) {
  int answer = -1;
  std::string log = Logged(CCLTransformTest, &answer);
  EXPECT_EQ(answer, 1) << log;
  for (int i = 1; i <= 5; ++i)
    EXPECT_NE(log.find("CCLTransformTest-" + std::to_string(i)), std::string::npos) << log;
}

}  // namespace

// The test programs' main. CTest runs a program once for each of its
// suites, naming the suite's cases in a filter: a run that matched no case
// fails, since a renamed case would otherwise pass unseen, and a run whose
// every case skipped itself (no X server, an outside tool missing) ends
// with code 77, which CTest reports as skipped rather than passed.
#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int rc = RUN_ALL_TESTS();
  if (rc != 0 || GTEST_FLAG_GET(list_tests)) return rc;
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (run.test_to_run_count() == 0) {
    std::fprintf(stderr, "No test matched the filter \"%s\".\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  if (run.skipped_test_count() == run.test_to_run_count()) return 77;
  return rc;
}

// The test programs' main. CTest runs a program for a few of its suites at
// a time, naming each suite's cases in a filter of its own ("--suite=");
// the program starts once and runs each suite in a child forked from it
// before any case ran, so every suite still begins in a fresh process
// without paying again for loading the program, the sanitizers' set-up
// and the static objects (most suites run in less time than that costs).
// A run without "--suite=" runs in this process, as any GoogleTest
// program does.
//
// A run that matched no case fails, since a renamed case would otherwise
// pass unseen, and a run whose every case skipped itself (no X server, an
// outside tool missing) ends with code 77, which CTest reports as skipped
// rather than passed.
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kAllSkipped = 77;

int RunHere() {
  const int rc = RUN_ALL_TESTS();
  if (rc != 0 || GTEST_FLAG_GET(list_tests)) return rc;
  const testing::UnitTest& run = *testing::UnitTest::GetInstance();
  if (run.test_to_run_count() == 0) {
    std::fprintf(stderr, "No test matched the filter \"%s\".\n", GTEST_FLAG_GET(filter).c_str());
    return 1;
  }
  if (run.skipped_test_count() == run.test_to_run_count()) return kAllSkipped;
  return rc;
}

// The exit code of one suite's child: a signal counts as a failure.
int RunForked(const std::string& filter) {
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("fork");
    return 1;
  }
  if (pid == 0) {
    // A suite left behind by a program that was stopped (a timeout) would
    // go on holding the X server and its files.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) std::_Exit(1);
    GTEST_FLAG_SET(filter, filter);
    // exit, not _exit: the leak check and the static objects' destructors
    // run as at the end of any test program.
    std::exit(RunHere());
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("waitpid");
      return 1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  std::fprintf(stderr, "The suite of \"%s\" ended by signal %d.\n", filter.c_str(), WTERMSIG(status));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  std::vector<std::string> suites;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--suite=", 8) == 0) {
      suites.emplace_back(argv[i] + 8);
    } else {
      std::fprintf(stderr, "Unknown argument \"%s\".\n", argv[i]);
      return 1;
    }
  }
  // A death test in the "threadsafe" style starts the program again with
  // the same arguments and the one case to run: it runs here.
  if (suites.empty() || !GTEST_FLAG_GET(internal_run_death_test).empty()) return RunHere();
  bool failed = false;
  bool allSkipped = true;
  for (const std::string& filter : suites) {
    const int rc = RunForked(filter);
    if (rc != kAllSkipped) allSkipped = false;
    if (rc != 0 && rc != kAllSkipped) failed = true;
  }
  if (failed) return 1;
  return allSkipped ? kAllSkipped : 0;
}

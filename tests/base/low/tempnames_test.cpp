/*
 * Checks the making of temporary names, together with the calls for directories, free space and
 * file locks. Tests run in a fresh folder as working directory, so relative names land there and
 * listings hold just what the test made. Names are put together from a base and a counter that
 * live on from call to call, so a test that expects exact names resets both and then depends on
 * the order of its calls. A name is reserved by creating its file, which is why results are looked
 * up on disk as well as compared as text.
 */
#include "base/low/tempnames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/low/directory.h"
#include "base/low/filelock.h"
#include "base/low/stringlist.h"
#include "base/low/tempnames_internal.h"
#include "base/low/utilities.h"
#include "testsupport.h"

namespace tempnames_test {

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  // lstat looks at a link itself, so a link that points nowhere still counts as present.
  return lstat(path.c_str(), &st) == 0;
}

std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  // Both sides of a comparison go through this, since one folder can have several names through
  // links. A path that cannot be resolved comes back unchanged.
  return realpath(path.c_str(), buf) ? buf : path;
}

std::string Seq(int base, int counter, const char* ext = "tmp") {
  char buf[64];
  // Five digits of base and three of counter: 23456 and 2 give "23456002.tmp".
  std::snprintf(buf, sizeof buf, "%05d%03d.%s", base, counter, ext);
  return buf;
}

// Runs each test in a fresh folder as working directory, and restores the
// former one.
class TempNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    former_ = IMPGetCWD();
    ASSERT_EQ(IMPSetCWD(dir_.path().c_str()), 1);
  }
  // Runs before dir_ is destroyed, so the process has left the folder by then.
  void TearDown() override { IMPSetCWD(former_.c_str()); }

  TempDir dir_;
  std::string former_;
};

// Sets an environment variable for one scope.
class EnvScope {
 public:
  // The old value is copied before the change, as the pointer from getenv may not outlast it. A
  // null value removes the variable.
  EnvScope(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    // Told apart from an empty value, so that a variable that was not set is removed again and not
    // left empty.
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~EnvScope() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

}  // namespace

TEST_F(TempNameTest, FirstNamesComeFromTheProcessIdAndSkipTakenOnes) {
  // Five digits at most: process 123456 gives the base 23456.
  const int base = static_cast<int>(getpid()) % 100000;
  // A base of -1 asks for one taken from the process id.
  IMPResetTempNames(-1, 0);
  WriteFile(dir_.file(Seq(base, 1)), "taken");
  std::string first = IMPTempName();
  std::string second = IMPTempName();
  EXPECT_EQ(first, Seq(base, 0));
  EXPECT_EQ(second, Seq(base, 2));
  EXPECT_EQ(ReadFile(dir_.file(Seq(base, 1))), "taken");
}

TEST_F(TempNameTest, CounterRollsOverIntoTheNextBase) {
  // The counter has three digits, so 999 is followed by 000 under the base 23457.
  IMPResetTempNames(23456, 998);
  EXPECT_EQ(std::string(IMPTempName()), "23456998.tmp");
  EXPECT_EQ(std::string(IMPTempName()), "23456999.tmp");
  EXPECT_EQ(std::string(IMPTempName()), "23457000.tmp");
}

TEST_F(TempNameTest, NameIsReservedAsAnEmptyFile) {
  IMPResetTempNames(23456, 0);
  std::string name = IMPTempName();
  struct stat st {};
  ASSERT_EQ(stat(dir_.file(name).c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, 0);
  // The next call must not answer the same name.
  EXPECT_NE(std::string(IMPTempName()), name);
}

TEST_F(TempNameTest, PlantedLinkIsSkippedAndItsTargetNotCreated) {
  IMPResetTempNames(23456, 0);
  std::string target = dir_.file("victim");
  // The link's target does not exist. Creating the file through the link would make "victim", so
  // the link must count as a taken name.
  ASSERT_EQ(symlink(target.c_str(), dir_.file(Seq(23456, 0)).c_str()), 0);
  std::string name = IMPRelTempName(dir_.path().c_str());
  EXPECT_EQ(name, dir_.file(Seq(23456, 1)));
  EXPECT_FALSE(Exists(target));
}

TEST_F(TempNameTest, DirectoryOfTheName) {
  ASSERT_EQ(IMPMkDirectory(dir_.file("sub").c_str()), 1);
  // The counter goes up by one with each call, so the expected names run from 0 to 5 in this
  // order; a case put in between shifts those after it.
  struct Case {
    std::string where;
    const char* ext;
    std::string expected;
  } cases[] = {
      {dir_.file("sub/image.zyq"), "dat", dir_.file("sub/" + Seq(23456, 0, "dat"))},  // a file: beside it
      {dir_.file("sub/missing.zyq"), "dat", dir_.file("sub/" + Seq(23456, 1, "dat"))},
      {dir_.file("sub"), nullptr, dir_.file("sub/" + Seq(23456, 2))},  // a directory: inside it
      {dir_.file("sub") + "/", "x", dir_.file("sub/" + Seq(23456, 3, "x"))},
      {"", "tmp", Seq(23456, 4)},  // empty: the working directory, no directory part
      {"plain.zyq", "tmp", Seq(23456, 5)},
  };
  IMPResetTempNames(23456, 0);
  WriteFile(dir_.file("sub/image.zyq"), "x");
  for (const Case& c : cases) {
    const char* where = c.where.c_str();
    EXPECT_EQ(std::string(IMPRelTempNameExt(where, c.ext)), c.expected) << c.where;
    // Names without a directory part are looked up in the test's folder, which is the working
    // directory.
    EXPECT_TRUE(Exists(c.expected.front() == '/' ? c.expected : dir_.file(c.expected))) << c.expected;
  }
  // A null path is treated like an empty one, and a null extension gives "tmp".
  EXPECT_EQ(std::string(IMPRelTempNameExt(nullptr, nullptr)), Seq(23456, 6));
}

TEST_F(TempNameTest, UnwritableDirectoryStillGetsAFreeName) {
  // The caller's own create then reports the trouble.
  IMPResetTempNames(23456, 0);
  // The folder "nowhere" does not exist, so no file can be reserved, and still a name comes back.
  std::string name = IMPRelTempName(dir_.file("nowhere/file.dat").c_str());
  EXPECT_EQ(name, dir_.file("nowhere/" + Seq(23456, 0)));
}

TEST_F(TempNameTest, WorkingDirectory) {
  EXPECT_EQ(RealPath(IMPGetCWD()), RealPath(dir_.path()));
  ASSERT_EQ(IMPMkDirectory(dir_.file("a").c_str()), 1);
  EXPECT_EQ(IMPMkDirectory(dir_.file("a").c_str()), 0);  // exists
  WriteFile(dir_.file("a/file.txt"), "x");
  EXPECT_EQ(IMPSetCWDFromFile(dir_.file("a/file.txt").c_str()), 1);
  EXPECT_EQ(RealPath(IMPGetCWD()), RealPath(dir_.file("a")));
  EXPECT_EQ(IMPSetCWD(dir_.file("missing").c_str()), 0);
  EXPECT_EQ(IMPSetCWDFromFile(nullptr), 0);
  // The two failed changes above have left the working directory where it was.
  EXPECT_EQ(RealPath(IMPGetCWD()), RealPath(dir_.file("a")));
}

TEST_F(TempNameTest, DirectoryTests) {
  WriteFile(dir_.file("f"), "x");
  EXPECT_NE(IMPIsDirectory(dir_.path().c_str()), 0);
  EXPECT_EQ(IMPIsDirectory(dir_.file("f").c_str()), 0);
  EXPECT_EQ(IMPIsDirectory(dir_.file("missing").c_str()), 0);
  EXPECT_EQ(IMPIsDirectory(nullptr), 0);

  EXPECT_EQ(IMPIsDirectoryWritable(dir_.path().c_str()), 1);
  EXPECT_EQ(IMPIsDirectoryWritable(dir_.file("f").c_str()), 0);
  EXPECT_EQ(IMPIsDirectoryWritable(nullptr), 0);
  // /proc takes no new files, not even from root.
  EXPECT_EQ(IMPIsDirectoryWritable("/proc"), 0);
  // The probe leaves nothing behind.
  StringList names = IMPDirectory(dir_.path().c_str());
  // Just "f", which the test wrote itself.
  EXPECT_EQ(CountStringList(names), 1);
  DestroyStringList(names);
}

TEST_F(TempNameTest, TemporaryDirectorySkipsUnwritableCandidates) {
  {
    // TEMP is asked before TMP, but its folder takes no files, so the one in TMP is given.
    EnvScope temp("TEMP", "/proc");
    EnvScope tmp("TMP", dir_.path().c_str());
    const char* found = IMPGetTempDir();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), dir_.path());
  }
  {
    EnvScope temp("TEMP", dir_.file("missing").c_str());
    // With TEMP missing and TMP not set, the fixed folder is what remains.
    EnvScope tmp("TMP", nullptr);
    const char* found = IMPGetTempDir();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(std::string(found), "/tmp/");
  }
  {
    EnvScope temp("TEMP", dir_.path().c_str());
    EXPECT_EQ(std::string(IMPGetTempDir()), dir_.path());
  }
}

TEST_F(TempNameTest, DirectoryListing) {
  WriteFile(dir_.file("a.txt"), "x");
  WriteFile(dir_.file(".hidden"), "x");
  ASSERT_EQ(IMPMkDirectory(dir_.file("sub").c_str()), 1);
  StringList names = IMPDirectory(dir_.path().c_str());
  // The names are copied before the list is destroyed, as they belong to it.
  std::vector<std::string> got(names, names + CountStringList(names));
  DestroyStringList(names);
  // A directory is listed in no fixed order. The expected names include the hidden file but not
  // "." and "..".
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{".hidden", "a.txt", "sub"}));

  StringList none = IMPDirectory(dir_.file("missing").c_str());
  // A missing directory gives an empty list and not null, which the caller destroys as usual.
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(CountStringList(none), 0);
  DestroyStringList(none);
}

TEST_F(TempNameTest, FreeSpace) {
  WriteFile(dir_.file("f"), "x");
  int64_t here = IMPGetFreeSpace(dir_.path().c_str());
  EXPECT_GT(here, 0);
  // A file, and a name that does not exist yet, count on their directory's
  // file system.
  EXPECT_GT(IMPGetFreeSpace(dir_.file("f").c_str()), 0);
  EXPECT_GT(IMPGetFreeSpace(dir_.file("new.dat").c_str()), 0);
  EXPECT_GT(IMPGetFreeSpace("relative-name.dat"), 0);
  // Here the directory is missing too, so there is no file system to ask.
  EXPECT_EQ(IMPGetFreeSpace("/no/such/place/file.dat"), -1);
}

namespace {
// A global, because the hook is a plain function and has no other place to count.
int gSleeps = 0;
void CountSleep(int) { ++gSleeps; }
}  // namespace

TEST_F(TempNameTest, WholeFileLocksExcludeOtherOpens) {
  WriteFile(dir_.file("locked"), "data");
  // Two separate opens in one process: the lock must hold between them, and not just between
  // processes.
  FILE* a = std::fopen(dir_.file("locked").c_str(), "r+");
  FILE* b = std::fopen(dir_.file("locked").c_str(), "r+");
  ASSERT_TRUE(a && b);
  EXPECT_NE(IMPLockFile(a, 0), 0);
  EXPECT_EQ(IMPLockFile(b, 0), 0);

  // Waiting retries twice, a second apart (the sleep is counted, not slept).
  gSleeps = 0;
  // The former hook is put back right after the call, before any check, so that later sleeps are
  // real again.
  auto former = InstallUSleepHook(CountSleep);
  EXPECT_EQ(IMPLockFile(b, 1), 0);
  InstallUSleepHook(former);
  EXPECT_EQ(gSleeps, 2);

  // Once the first open lets go, the second gets the lock that it was refused before.
  EXPECT_NE(IMPUnlockFile(a), 0);
  EXPECT_NE(IMPLockFile(b, 0), 0);
  EXPECT_NE(IMPUnlockFile(b), 0);
  std::fclose(a);
  std::fclose(b);
}

}  // namespace tempnames_test

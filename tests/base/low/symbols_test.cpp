/*
 * Checks how libraries are found by name and how entry points are looked up in them. The tests
 * copy one small library into the installation's exe directory under different names, then call
 * through the pointers that IMPGetSymbol returns. Using a separate name in each test keeps a
 * module loaded by one from answering the lookup of another.
 */
#include "base/low/symbols.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "installation_fixture.h"
#include "testsupport.h"

namespace symbols_test {

namespace {

const std::string kLibrary = ZYQ_TEST_SYMBOLS;

// The trace capture sits in an optional so that it starts after the base set-up and ends before
// the base teardown, which keeps their output out of the text compared.
class SymbolsTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    trace_.emplace(1);
    IMPFatal(0);
  }
  void TearDown() override {
    trace_.reset();
    InstallationTest::TearDown();
  }
  void Install(const std::string& name) { WriteFile(dir_.file("exe/" + name), ReadFile(kLibrary)); }

  std::optional<TraceCapture> trace_;
};

TEST_F(SymbolsTest, EntriesPreferTheTrailingUnderscoreForm) {
  Install("zyqsym_910.so");
  void* module = IMPOpenLibrary("zyqsym_910.so");
  ASSERT_NE(module, nullptr);
  // Opening the library again gives the same handle.
  EXPECT_EQ(IMPOpenLibrary("zyqsym_910.so"), module);

  typedef int (*Unary)(int);
  typedef int (*Nullary)();
  auto twice = reinterpret_cast<Unary>(IMPGetSymbol("zyqsym_910.so", "Twice"));
  ASSERT_NE(twice, nullptr);
  // Twice_ gives 2 * 5 + 1 = 11 and Twice would give 10, so the result tells which one was found.
  // Leading exists only as _Leading, and Plain only under its plain name.
  EXPECT_EQ(twice(5), 11);  // Twice_, not Twice
  auto leading = reinterpret_cast<Nullary>(IMPGetSymbol("zyqsym_910.so", "Leading"));
  ASSERT_NE(leading, nullptr);
  EXPECT_EQ(leading(), 7);
  auto plain = reinterpret_cast<Nullary>(IMPGetSymbol("zyqsym_910.so", "Plain"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain(), 9);
  EXPECT_EQ(IMPGetSymbol("zyqsym_910.so", "Absent"), nullptr);
}

TEST_F(SymbolsTest, MissingLibrariesAreLookedForAgainAtEveryCall) {
  EXPECT_EQ(IMPGetSymbol("zyqlate_910.so", "Plain"), nullptr);
  EXPECT_EQ(IMPGetSymbol("zyqlate_910.so", "Plain"), nullptr);
  const std::string line = "IMPOpenLibrary(): Unable to find library:zyqlate_910.so\n";
  // Two identical lines show that the failure was not remembered, and that is why the library is
  // found once it has been installed.
  EXPECT_EQ(trace_->text(), line + line);

  Install("zyqlate_910.so");
  EXPECT_NE(IMPGetSymbol("zyqlate_910.so", "Plain"), nullptr);

  WriteFile(dir_.file("exe/zyqbroken_910.so"), "not a library");
  trace_->clear();
  EXPECT_EQ(IMPOpenLibrary("zyqbroken_910.so"), nullptr);
  // A file that is there but cannot be loaded gets a different message from one that was not
  // found.
  EXPECT_EQ(trace_->text(), "Unable to find library or its components:zyqbroken_910.so\n");
}

TEST_F(SymbolsTest, LibrariesAreNeverTakenFromTheWorkingDirectory) {
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  WriteFile(dir_.file("zyqcwd_910.so"), ReadFile(kLibrary));
  EXPECT_EQ(IMPOpenLibrary("zyqcwd_910.so"), nullptr);
  // A leading "./" does not turn the name into a full path, so it is refused like the bare name.
  EXPECT_EQ(IMPOpenLibrary("./zyqcwd_910.so"), nullptr);
  // A full path is the caller's own choice.
  EXPECT_NE(IMPOpenLibrary(dir_.file("zyqcwd_910.so").c_str()), nullptr);
}

TEST_F(SymbolsTest, HdfLibrariesGoByThePlatformsNamesForThem) {
  // The installation's copy under the platform's name serves the other
  // system's name, in any case.
  Install("libdfalt.so.0");
  void* module = IMPOpenLibrary("HD413M.DLL");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(IMPGetSymbol("hd413m.dll", "Plain"), nullptr);
  // A name outside the mapping is not taken for another.
  EXPECT_EQ(IMPOpenLibrary("HD999M.DLL"), nullptr);
}

}  // namespace

}  // namespace symbols_test

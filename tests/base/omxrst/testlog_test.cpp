/*
 * Checks the test log functions and the colour conversion test that reports through them. A master
 * log is opened first and gets one result line per test, while each test started writes its own
 * log in the same folder. Starting another test or closing the master log ends a test still
 * running as aborted. The current logs are state shared by all these calls, so the tests here
 * close the master log before they finish. The colour tests read pairs from a temporary data
 * folder and judge the run by the text of its logs.
 */
#include "base/omxrst/testlog.h"

#include "base/low/imperror.h"
#include "base/omxrst/colors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace testlog_test {

namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder of test data holding the colour pairs, named by $ZYQQADATA while
// the object lives.
struct ColourData {
  // The order of the members matters: the variable is set from the folder's path, and on
  // destruction it goes before the folder does.
  TempDir dir;
  ScopedEnv qadata{"ZYQQADATA", dir.path().c_str()};
  ColourData() {
    WriteFile(dir.file("omxcolor.txt"),
              "Colour pairs: a colour, a colon, the same colour in another space\n"
              "RGB 255,0,0 : GREY 76\n"
              "RGB 255,0,0 : CMYK 0,255,255,0\n"
              "# a comment line\n"
              "   \n"
              "   # an indented comment\n"
              "RGB 255,0,0 : HLS 0,50,100\n"
              "GREY 128 : CMYK 0,0,0,127\n"
              "CMYK 200,0,0,100 : RGB 0,155,155\n"
              "HLS 240,50,100 : RGB 0,0,255\n"
              "RGB 255,0,0 : GREY 200\n"
              "RED 1,2,3 : GREY 1\n");
  }
};

}  // namespace

TEST(TUFTest, ResultsInBothLogs) {
  TempDir dir;
  // The test "a/b.tst" writes its log into this folder, so the folder has to exist before that
  // test starts.
  mkdir(dir.file("a").c_str(), 0755);
  TUFOpenMasterLog(dir.file("run.txt").c_str());
  ASSERT_NE(TUFStartTest("quiet"), nullptr);
  EXPECT_EQ(TUFLogMsg("note %d\n", 1), 1);
  // TUF_AUTO derives the status from what was logged. A plain message leaves the test passed,
  // while the TUFLogErr call in the next test turns it into a failure.
  EXPECT_EQ(TUFEndTest(TUF_AUTO), 0);
  TUFStartTest("loud");
  TUFLogErr("bad %s\n", "thing");
  TUFEndTest(TUF_AUTO);
  TUFStartTest("odd");
  // A status outside the known ones is not refused but written with its number to both logs.
  TUFEndTest(7);
  TUFStartTest("a/b.tst");
  TUFStartTest("next");  // ends a/b.tst as aborted
  TUFCloseMasterLog();   // ends next as aborted

  const std::string master = ReadFile(dir.file("run.txt"));
  // Searching backwards from position 0 can only match at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(master.rfind("Starting tests at ", 0), 0u) << master;
  EXPECT_TRUE(Has(master, "Running test quiet ... Passed.\n")) << master;
  EXPECT_TRUE(Has(master, "Running test loud ... Failed.\n")) << master;
  EXPECT_TRUE(Has(master, "Running test odd ... Unknown status 7.\n")) << master;
  EXPECT_TRUE(Has(master, "Running test a/b.tst ... Aborted.\n")) << master;
  EXPECT_TRUE(Has(master, "Running test next ... Aborted.\n")) << master;
  EXPECT_TRUE(Has(master, "\nEnding tests at ")) << master;

  const std::string quiet = ReadFile(dir.file("quiet.log"));
  EXPECT_EQ(quiet.rfind("Starting test quiet at ", 0), 0u) << quiet;
  EXPECT_TRUE(Has(quiet, "note 1\n\n\nTest terminated at ")) << quiet;
  EXPECT_TRUE(Has(quiet, " with status Passed.\n")) << quiet;
  EXPECT_TRUE(Has(ReadFile(dir.file("loud.log")), "bad thing\n"));
  EXPECT_TRUE(Has(ReadFile(dir.file("odd.log")), "with status Unknown status 7.\n"));
  // The extension of the test name is replaced, "a/b.tst" becoming "a/b.log". A name without one,
  // such as "quiet", has ".log" added.
  const std::string nested = ReadFile(dir.file("a/b.log"));
  EXPECT_TRUE(Has(nested, "Test Aborted by TUFStartTest(\"next\") !!!\n")) << nested;
  EXPECT_TRUE(Has(ReadFile(dir.file("next.log")), "Test Aborted by Closing the master log file !!!\n"));
}

TEST(TUFTest, MisuseIsReported) {
  TempDir dir;
  TUFOpenMasterLog(dir.file("run.txt").c_str());
  TUFCloseMasterLog();
  // IMPTrap answers false when the code inside reports an error. The number and text of the error
  // are then read from imp_errno and imp_errstring, so they are checked before the next trap.
  EXPECT_FALSE(IMPTrap([] { TUFCloseMasterLog(); }));
  EXPECT_EQ(imp_errno, 11);
  EXPECT_TRUE(Has(imp_errstring, "Trying to close master log file twice.")) << imp_errstring;
  EXPECT_FALSE(IMPTrap([] { TUFEndTest(1); }));
  EXPECT_TRUE(Has(imp_errstring, "no current test")) << imp_errstring;
  // The folder "none" does not exist, which makes the opening fail.
  EXPECT_FALSE(IMPTrap([&] { TUFOpenMasterLog(dir.file("none/run.txt").c_str()); }));
  EXPECT_TRUE(Has(imp_errstring, "Unable to open master log file")) << imp_errstring;
  // With no test running the message goes nowhere, and the answer is 0 where a logged message
  // gives 1.
  EXPECT_EQ(TUFLogMsg("nobody listens\n"), 0);
}

TEST(TUFTest, DataFilesFoundThroughTheTestDataFolder) {
  ColourData data;
  char* found = TUFFindDataFile("omxcolor.txt");
  ASSERT_NE(found, nullptr);
  EXPECT_TRUE(Has(found, "omxcolor.txt"));
  // The path found is the caller's to free. A file that is not found gives null and no error
  // report.
  std::free(found);
  EXPECT_EQ(TUFFindDataFile("no-such-file.txt"), nullptr);
}

TEST(OMXColorTestUnitTest, PairsFromTheDataFileAndRandomRoundTrips) {
  ColourData data;
  // The logs get a folder of their own, apart from the data folder, since they are written beside
  // the master log.
  TempDir dir;
  TUFOpenMasterLog(dir.file("colors.txt").c_str());
  // The answer 0 says that the run was completed, not that the colours matched: omxhard is
  // expected to fail on the wrong pair.
  EXPECT_EQ(OMXColorTestUnit("omxcolor.txt", 3), 0);
  TUFCloseMasterLog();

  const std::string master = ReadFile(dir.file("colors.txt"));
  EXPECT_TRUE(Has(master, "Running test omxhard ... Failed.\n")) << master;
  // The result of the random test is left open here, as only the number of its rows is checked.
  EXPECT_TRUE(Has(master, "Running test omxrand ...")) << master;

  const std::vector<std::string> hard = TextLines(ReadFile(dir.file("omxhard.log")));
  // Compares whole lines, so the column widths and the absence of a trailing FAILED are checked
  // too.
  auto line = [&](const std::string& text) {
    for (const std::string& l : hard) {
      if (l == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(line("This test determines whether the colour conversion"));
  EXPECT_TRUE(line("RGB 255,  0,  0        GREY  76               GREY  76"));
  EXPECT_TRUE(line("RGB 255,  0,  0        CMYK  0,255,255,  0    CMYK  0,255,255,  0"));
  EXPECT_TRUE(line("RGB 255,  0,  0        HLS  0.0,50.0,100.0    HLS  0.0,50.0,100.0"));
  EXPECT_TRUE(line("GREY 128               CMYK  0,  0,  0,127    CMYK  0,  0,  0,127"));
  EXPECT_TRUE(line("CMYK200,  0,  0,100    RGB   0,155,155        RGB   0,155,155"));
  EXPECT_TRUE(line("HLS 240.0,50.0,100.0   RGB   0,  0,255        RGB   0,  0,255"));
  // The columns are the colour given, the result expected by the data file and the result
  // computed. Here 200 was expected and 76 computed, so the row is marked.
  EXPECT_TRUE(line("RGB 255,  0,  0        GREY 200               GREY  76                FAILED"));
  EXPECT_TRUE(line("Unrecognized item on line 12 in AUX color test"));
  // Counts the rows by the name of a colour space at their start. The line with "RED" gives an
  // error message and no row, so seven remain.
  int pairLines = 0;
  for (const std::string& l : hard)
    pairLines +=
        l.rfind("RGB ", 0) == 0 || l.rfind("GREY", 0) == 0 || l.rfind("CMYK", 0) == 0 || l.rfind("HLS ", 0) == 0;
  EXPECT_EQ(pairLines, 7);

  // Every one of the sixteen pairs of spaces, three times.
  int pairs = 0;
  // The first two columns take 23 characters each, so a row with a third one has at least 46. The
  // length keeps shorter lines that happen to start with a space's name out of the count.
  for (const std::string& l : TextLines(ReadFile(dir.file("omxrand.log"))))
    pairs += l.size() >= 46 &&
             (l.rfind("RGB ", 0) == 0 || l.rfind("GREY", 0) == 0 || l.rfind("CMYK", 0) == 0 || l.rfind("HLS ", 0) == 0);
  EXPECT_EQ(pairs, 16 * 3);
}

TEST(OMXColorTestUnitTest, MissingFileAndTrappedErrors) {
  ColourData data;
  TempDir dir;
  TUFOpenMasterLog(dir.file("colors.txt").c_str());
  // A missing data file is noted in the log of the test, and the run still answers 0. The count of
  // 0 asks for no random rounds.
  EXPECT_EQ(OMXColorTestUnit("missing.txt", 0), 0);
  EXPECT_TRUE(Has(ReadFile(dir.file("omxhard.log")), "Unable to open auxiliary color test file 'missing.txt'\n"));
  // A test log that cannot be opened is an error report: the run stops.
  std::remove(dir.file("omxhard.log").c_str());
  // A folder in the place of the log file makes the opening fail. The old log must be removed
  // first, or the folder could not be made under its name.
  mkdir(dir.file("omxhard.log").c_str(), 0755);
  EXPECT_EQ(OMXColorTestUnit("omxcolor.txt", 1), -1);
  TUFCloseMasterLog();
}

}  // namespace testlog_test

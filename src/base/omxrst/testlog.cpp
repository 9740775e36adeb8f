// The self-check logs: opening and closing the master log of a run, starting and ending each test with its own log
// and result line, error and message lines, and the finding of a test's data files.

#include "base/omxrst/testlog.h"

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/paths.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Kept after the master log closes, since TUFStartTest resolves the test logs against it.
std::string gMasterPath;
FILE* gMaster = nullptr;
// Non-null exactly while a test is running; the functions below use it as that test.
FILE* gTest = nullptr;
bool gFailed = false;

// A fresh file for writing, or null; a failure to open is answered here
// rather than ending the task.
FILE* OpenFresh(const char* path) {
  FILE* fp = nullptr;
  // fp stays null if an error leaves the lambda before DKOpen has answered.
  IMPTrapHere([&] {
    if (DKCheck(path)) DKDelete(path);
    fp = DKOpen(path, 4, "w");
  });
  return fp;
}

void MasterPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void MasterPrintf(const char* format, ...) {
  // Without a master log the text is dropped silently, so callers need not check. The flush after
  // each write hands the text to the system at once, which keeps it if the program dies in a test.
  if (!gMaster) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(gMaster, format, args);
  va_end(args);
  std::fflush(gMaster);
}

// The caller must have checked gTest; there is no test for null here.
void TestPrintf(const char* format, va_list args) {
  std::vfprintf(gTest, format, args);
  std::fflush(gTest);
}

const char* Now() { return IMPTime(nullptr, 4); }

// The texts begin with a blank because they finish a line already begun, as in "Running test fonts
// ... Passed."
std::string ResultText(int result) {
  switch (result) {
    case TUF_PASSED:
      return " Passed.\n";
    case TUF_FAILED:
      return " Failed.\n";
    case TUF_ABORTED:
      return " Aborted.\n";
    case TUF_ABORTED_BY_ERROR:
      return " Aborted by IMPError.\n";
    default: {
      char text[64];
      std::snprintf(text, sizeof text, " Unknown status %d.\n", result);
      return text;
    }
  }
}

}  // namespace

void TUFOpenMasterLog(const char* path) {
  // A master log still open is closed in the regular way first, which also ends a running test as
  // aborted.
  if (gMaster) TUFCloseMasterLog();
  gMasterPath = path ? path : "";
  gMaster = OpenFresh(gMasterPath.c_str());
  if (!gMaster) {
    IMPError(11, IMP_ERROR, NLSLookup("@UnableToOpenMasterLog_FLN_:Unable to open master log file %s\n"),
             gMasterPath.c_str());
    return;
  }
  MasterPrintf("Starting tests at %s\n\n", Now());
}

void TUFCloseMasterLog() {
  if (!gMaster) {
    IMPError(11, IMP_ERROR, "%s", NLSLookup("@TryingCloseMasterLogTwice:Trying to close master log file twice.\n"));
    return;
  }
  // The running test must end while the master log is still open, because TUFEndTest writes the
  // result there and refuses to work without it.
  if (gTest) {
    TUFLogErr("\n\nTest Aborted by Closing the master log file !!!\n");
    TUFEndTest(TUF_ABORTED);
  }
  MasterPrintf("\nEnding tests at %s\n", Now());
  DKClose(gMaster);
  gMaster = nullptr;
}

FILE* TUFStartTest(const char* name) {
  if (!name) name = "";
  // Tests do not nest: starting one ends the test before it, after a note in that test's own log.
  if (gTest) {
    TUFLogErr("\n\nTest Aborted by TUFStartTest(\"%s\") !!!\n", name);
    TUFEndTest(TUF_ABORTED);
  }
  char* merged = IMPMergeRelativePath(gMasterPath.empty() ? nullptr : gMasterPath.c_str(), name);
  char* logPath = IMPSetExtension(merged, "log");
  // Copied before both heap texts are freed; the bare name serves when no path could be made.
  std::string path = logPath ? logPath : name;
  std::free(merged);
  std::free(logPath);
  gTest = OpenFresh(path.c_str());
  if (!gTest) {
    IMPError(11, IMP_ERROR, NLSLookup("@UnableOpenTestLog_FLN_:Unable to open test log file %s\n"), path.c_str());
    return nullptr;
  }
  MasterPrintf("Running test %s ...", name);
  TUFLogMsg("Starting test %s at %s\n\n", name, Now());
  // Cleared for each test, since TUFLogErr may have set the flag while no test was running.
  gFailed = false;
  return gTest;
}

int TUFEndTest(int result) {
  if (!gTest || !gMaster) {
    IMPError(11, IMP_ERROR, "%s",
             NLSLookup("@TryEndTestLogWhenNoTest:Trying to end test log when there is no current test.\n"));
    return -1;
  }
  // Only TUF_AUTO looks at the flag: one TUFLogErr call makes the result TUF_FAILED, while an
  // explicit TUF_PASSED stands even after errors.
  if (result == TUF_AUTO) result = gFailed ? TUF_FAILED : TUF_PASSED;
  const std::string text = ResultText(result);
  TUFLogMsg("\n\nTest terminated at %s with status", Now());
  MasterPrintf("%s", text.c_str());
  TUFLogMsg("%s", text.c_str());
  FILE* fp = gTest;
  // Cleared before the close, so nothing reached from DKClose can write to the closing stream.
  gTest = nullptr;
  return DKClose(fp);
}

void TUFHandleIMPError() {
  TUFLogErr("\nTest aborted due to an IMPError !!!\n");
  if (imp_errstring && *imp_errstring) {
    TUFLogErr(">>>>> >>>>> >>>>>   IMPError  >>>>> >>>>> >>>>>\n");
    // Passed as an argument and not as the format, so that percent signs in the error text are
    // printed as they are.
    TUFLogErr("%s\n", imp_errstring);
    TUFLogErr(">>>>> >>>>> >>>>> >>>>> >>>>> >>>>> >>>>> >>>>>\n");
  }
  TUFEndTest(TUF_ABORTED_BY_ERROR);
}

void TUFLogErr(const char* format, ...) {
  // Set before the check for a log, so it holds even when nothing can be written.
  gFailed = true;
  if (!gTest) return;
  va_list args;
  va_start(args, format);
  TestPrintf(format, args);
  va_end(args);
}

int TUFLogMsg(const char* format, ...) {
  if (!gTest) return 0;
  va_list args;
  va_start(args, format);
  TestPrintf(format, args);
  va_end(args);
  return 1;
}

char* TUFFindDataFile(const char* name) {
  if (!name) return nullptr;
  for (const char* form : {"$(ZYQQADATA)/%s", "%s", "$(ZYQHOME)/qadata/%s"}) {
    const char* candidate = IMPMunge(form, name);
    // The first place that has the file wins; the copy gives the caller a text of its own to free.
    if (candidate && DKCheck(candidate)) return strdup(candidate);
  }
  return nullptr;
}

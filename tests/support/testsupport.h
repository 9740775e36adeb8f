// Helpers shared by the test programs.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"

// Why a case that needs an X display cannot run (null when it can): a run
// that asks for the X11 back end (ZYQ_NW_BACKEND=x11) without DISPLAY.
inline const char* MissingDisplay() {
  const char* backend = getenv("ZYQ_NW_BACKEND");
  const char* display = getenv("DISPLAY");
  if (!backend || std::string(backend) != "x11" || (display && *display)) return nullptr;
  return "the X11 back end was asked for but DISPLAY is unset";
}

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  // Under another folder: names that must fit a fixed-width field of the
  // old interfaces (64 characters) use a short one such as "/tmp".
  explicit TempDir(const char* under);
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + name
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// The working folder is `folder` for the life of the object, then the one
// before: names given to the fixed-width fields of the old interfaces (64
// characters) stay short, relative to it, wherever the tests run.
class InFolder {
 public:
  explicit InFolder(const std::string& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::string former_;
};

// Where a case keeps a picture for a person to look at: the run's picture
// folder (ZYQ_TEST_PICTURES, made when missing), else the case's own.
std::string TestPicturePath(const TempDir& dir, const char* name);

// Writes bytes to a file, replacing it.
void WriteFile(const std::string& path, const std::string& bytes);
// The whole contents of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// Points the stream's descriptor at the folder, so that every later read
// of the stream fails.
void BreakReads(FILE* stream, const std::string& folder);
// Everything the function writes to the stream it is given.
std::string WrittenText(const std::function<void(FILE*)>& write);
// Everything the body prints on the standard output.
std::string PrintedText(const std::function<void()>& body);
// What a shell command printed on its standard output. *status (when
// given) gets its exit status, -1 when it could not be run; without it the
// test fails when the command does not end well.
std::string CommandOutput(const std::string& command, int* status = nullptr);
// A text as one word of a shell command: in single quotes, the quotes it
// holds escaped; for the paths of the tests' folders, which hold blanks.
std::string ShellWord(const std::string& text);

// What a script printed, its errors included, run in the folder's file
// "script.py" by the system's interpreter, where python3-gdal is
// installed. The script begins after "from osgeo import gdal, osr" and
// "import struct, sys".
std::string GdalPython(const TempDir& dir, const std::string& script);

// Takes over a heap text (freed with free()) and answers it, "(null)" for
// none.
std::string TakeText(char* text);
// The entries of a list of texts; none for a null list.
std::vector<std::string> ListEntries(char** list);
// The same, and frees the list.
std::vector<std::string> TakeList(char** list);
// The lines of a text, line ends removed.
std::vector<std::string> TextLines(const std::string& text);

// Sets an environment variable (a null value removes it) for the life of
// the object, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

// A fresh parameter file "PRM.PRM" of the test's own in `folder`, which
// is the working folder while the object lives (no $ZYQ_PRMPRM); the
// former working folder and parameter file name come back when it goes.
class OwnParameterFile {
 public:
  explicit OwnParameterFile(const std::string& folder);
  ~OwnParameterFile();
  OwnParameterFile(const OwnParameterFile&) = delete;
  OwnParameterFile& operator=(const OwnParameterFile&) = delete;

 private:
  static void Forget();

  ScopedEnv noOverride_{"ZYQ_PRMPRM", nullptr};
  std::string cwd_;
};

// Sets the global debug level and collects every trace while it lives, then
// puts back the former level and handler.
class TraceCapture {
 public:
  explicit TraceCapture(int level);
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  // Everything traced so far, in order.
  const std::string& text() const { return text_; }
  // The same, one entry per trace.
  const std::vector<std::string>& calls() const { return calls_; }
  // Forgets what was collected; collecting goes on.
  void clear();

 private:
  static void Keep(const char* text);

  int savedLevel_;
  DebugHandler savedHandler_;
  TraceCapture* outer_;
  std::string text_;
  std::vector<std::string> calls_;
};

// Collects the warnings shown while it lives.
struct Warnings {
  static inline std::vector<std::string>* sink = nullptr;
  std::vector<std::string> seen;
  int gui;
  Warnings() {
    sink = &seen;
    InstallIMPWarningHandler([](const char* text) { sink->push_back(text); });
    gui = SetIMPReportErrorGUI(1);
  }
  ~Warnings() {
    SetIMPReportErrorGUI(gui);
    PopIMPWarningHandler();
  }
};

// The failures of the test so far, on the standard error: the process a
// case runs in on its own prints none of its results itself.
inline void ReportFreshProcessFailures() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const ::testing::TestResult* result = test ? test->result() : nullptr;
  for (int i = 0; result && i < result->total_part_count(); ++i) {
    const ::testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed())
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                   part.message());
  }
  std::fflush(stderr);
}

// Runs the function in a process of its own, where process-wide tables and
// one-time loading start fresh; a failure there ends it with code 1 and its
// report goes to the standard error, which the test shows.
#define IN_FRESH_PROCESS(...)                           \
  do {                                                  \
    GTEST_FLAG_SET(death_test_style, "threadsafe");     \
    EXPECT_EXIT(                                        \
        {                                               \
          dup2(2, 1);                                   \
          (__VA_ARGS__)();                              \
          std::fflush(stdout);                          \
          ReportFreshProcessFailures();                 \
          _exit(::testing::Test::HasFailure() ? 1 : 0); \
        },                                              \
        ::testing::ExitedWithCode(0), "");              \
  } while (0)

// The metadata store of a fake driver: mode 0 hands back a copy of the
// list, any other mode replaces the list with the given entries.
inline StringList FakeMetaDataIO(std::vector<std::string>& list, int mode, StringList entries) {
  if (mode == 0) {
    StringList copy = nullptr;
    for (const std::string& e : list) copy = AddStringToList(copy, e.c_str());
    return copy;
  }
  list.clear();
  for (int i = 0; entries && entries[i]; ++i) list.push_back(entries[i]);
  return nullptr;
}

// The process may write no file longer than the limit (the failing write
// sees EFBIG instead of a signal) while the body runs.
template <class F>
void WithFileSizeLimit(rlim_t bytes, F&& body) {
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit limit = saved;
  limit.rlim_cur = bytes;
  auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &limit);
  body();
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
}

// Takes from the process, while it lives, the power to write where the
// permissions forbid it (root's CAP_DAC_OVERRIDE), so that a read-only
// folder refuses the tests when they run as root too; gives it back when
// it goes. Nothing changes for a process that never had it.
class NoPermissionOverride {
 public:
  NoPermissionOverride();
  ~NoPermissionOverride();
  NoPermissionOverride(const NoPermissionOverride&) = delete;
  NoPermissionOverride& operator=(const NoPermissionOverride&) = delete;

 private:
  bool dropped_ = false;
};

// The ways a rewrite of a file is made to fail: no new file can be made in
// its folder (read-only, for root too), or the disk fills halfway (no
// file may grow past a limit). Each with the error number the data layer
// reports for it.
struct WriteFault {
  const char* what;
  bool readOnlyFolder;
  int error;
};
inline const WriteFault kWriteFaults[] = {{"a read-only folder", true, 4}, {"a write failing midway", false, 339}};

// Runs the body under the fault: `folder` read-only, or no file longer
// than `limit` bytes.
template <class F>
void WithWriteFault(const WriteFault& fault, const std::string& folder, rlim_t limit, F&& body) {
  if (!fault.readOnlyFolder) return WithFileSizeLimit(limit, body);
  ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
  {
    NoPermissionOverride asAUser;
    body();
  }
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
}

// The names of the folder's files that begin ".zyqnew": replacement files
// that a rewrite left behind.
std::vector<std::string> LeftReplacements(const std::string& folder);

// Saves the bytes of every range a change guard is told of, as they were
// before the change, so that the change can be rolled back.
struct SavingGuard {
  std::string path;
  struct Saved {
    int64_t offset;
    std::string bytes;
  };
  std::vector<Saved> saved;
  // Installed with DKSetChangeGuard(fp, SavingGuard::Save, &guard).
  static void Save(FILE* fp, int64_t offset, int64_t count, void* data) {
    auto* self = static_cast<SavingGuard*>(data);
    std::string bytes(static_cast<size_t>(count), '\0');
    bytes.resize(static_cast<size_t>(std::max<int64_t>(DKRead(fp, bytes.data(), offset, count), 0)));
    self->saved.push_back({offset, bytes});
  }
  // The file as it was before the change that began at `length` bytes.
  std::string RolledBack(int64_t length) const {
    std::string file = ReadFile(path);
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
      const size_t at = static_cast<size_t>(it->offset);
      if (file.size() < at + it->bytes.size()) file.resize(at + it->bytes.size(), '\0');
      file.replace(at, it->bytes.size(), it->bytes);
    }
    file.resize(static_cast<size_t>(length), '\0');
    return file;
  }
};

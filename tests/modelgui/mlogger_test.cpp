/*
 * Checks a log that gathers text in a buffer of limited size and appends it to its own file when
 * the buffer fills or the log goes away. The tests compare the two places, buffer and file, after
 * each kind of step. Warnings are collected in gReported, so one test can demand silence and
 * another a message.
 */
#include "modelgui/mlogger.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/low/imperror.h"

namespace mlogger_test {

namespace {

// A file that is missing reads as an empty string too, so existence is checked separately with
// stat or access.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string gReported;

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gReported.clear();
    InstallIMPWarningHandler([](const char* text) { gReported += text; });
    savedGui_ = SetIMPReportErrorGUI(1);
  }
  void TearDown() override {
    SetIMPReportErrorGUI(savedGui_);
    PopIMPWarningHandler();
  }
  int savedGui_ = 0;
};

TEST_F(LoggerTest, TheBufferKeepsTheNewestTextAndTheFileEverythingBefore) {
  struct Case {
    const char* first;
    const char* second;
    const char* buffered;
    const char* filed;
  } cases[] = {
      // 8 then 15 with room for 10: two full buffers go to the file.
      {"12345678", "abcdefghijklmno", "mno", "12345678abcdefghijkl"},
      // Exactly the room left does not fit: filled, flushed, emptied.
      {"1234", "567890", "", "1234567890"},
      {"1234", "56789", "123456789", ""},
  };
  for (const Case& c : cases) {
    MLogger log;
    log.SetCapacity(10);
    log.Write(c.first);
    EXPECT_EQ(Contents(log.GetFileName()), "");
    // In the first case "ab" fills the buffer to 10 and "cdefghijkl" fills it again, which leaves
    // "mno".
    log.Write(c.second);
    EXPECT_STREQ(log.GetText(), c.buffered) << c.first << " + " << c.second;
    EXPECT_EQ(Contents(log.GetFileName()), c.filed) << c.first << " + " << c.second;
  }
  EXPECT_EQ(gReported, "");
}

TEST_F(LoggerTest, TheFileIsPrivateAndClearStartsANewOneWhileTheOldStays) {
  std::string first, second;
  {
    MLogger log;
    log.Write(nullptr);
    first = log.GetFileName();
    ASSERT_FALSE(first.empty());
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_STREQ(log.GetText(), "");
    log.Write("kept");
    log.Clear();
    EXPECT_STREQ(log.GetText(), "");
    log.Write("after");
    second = log.GetFileName();
    EXPECT_NE(first, second);
    // Clear discarded "kept" while it was still buffered, so the first file stays empty.
    EXPECT_EQ(Contents(first), "");
  }
  // Going away writes the buffer out; the dropped text never reached it.
  EXPECT_EQ(Contents(second), "after");
  EXPECT_EQ(access(first.c_str(), F_OK), 0);
  unlink(first.c_str());
  unlink(second.c_str());
}

TEST_F(LoggerTest, AFileThatCannotBeAppendedToIsReported) {
  MLogger log;
  log.SetCapacity(4);
  log.Write("ab");
  ASSERT_EQ(unlink(log.GetFileName()), 0);
  // "ab" fits into 4, but "cdef" forces an append. The file was removed in between, and the append
  // reports that.
  log.Write("cdef");
  EXPECT_NE(gReported.find("Unable to create or update logging file."), std::string::npos);
}

}  // namespace

}  // namespace mlogger_test

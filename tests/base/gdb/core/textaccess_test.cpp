/*
 * Tests opening text by name or segment number and then moving it line by line through one handle.
 * GDBTextAccess fills the handle and returns the segment, or 0 for a plain file, a terminal or a
 * failure, so the tests also look at the handle or imp_errno to tell these apart. GDBTextRead and
 * GDBTextWrite then work on whatever the handle holds: a disk stream, a standard stream, a
 * driver's segment or nothing. An access has to come before the reads or writes that depend on it,
 * and a null line ends the writing.
 */
#include "base/gdb/core/textaccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/textread.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "gdbfakes.h"
#include "testsupport.h"

namespace textaccess_test {

using namespace gdbfakes;

namespace {

// Reads until GDBTextRead returns 0. On a plain file that last call also closes the stream, so the
// handle needs a new GDBTextAccess before it can be read again.
std::vector<std::string> ReadAll(GDBTextHandle* h, int size = 64) {
  std::vector<std::string> lines;
  std::vector<char> buffer(size);
  while (GDBTextRead(h, buffer.data(), size)) lines.push_back(buffer.data());
  return lines;
}

class TextAccessTest : public GDBFakeTest {
 protected:
  GDBTextHandle h_ = {};
  TempDir dir_;
};

TEST_F(TextAccessTest, PlainTextFilesAreReadAndWrittenByLine) {
  std::string path = dir_.file("three.txt");
  WriteFile(path, "one\ntwo\nthree\n");
  EXPECT_EQ(GDBTextAccess(nullptr, &h_, "r", 0, path.c_str()), 0);
  // The pointer is kept because h_.stream is null once the end is reached, and fpValidate needs
  // the old value to show that the stream itself was closed.
  FILE* stream = h_.stream;
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(h_.segment, 0);
  EXPECT_EQ(ReadAll(&h_), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(h_.stream, nullptr);  // closed at the end
  EXPECT_EQ(fpValidate(stream), 0);
  // The old content makes the check meaningful: a read on a handle whose stream is gone must still
  // empty the buffer.
  char buffer[8] = "stale";
  EXPECT_EQ(GDBTextRead(&h_, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");

  std::string out = dir_.file("out.txt");
  ASSERT_EQ(GDBTextAccess(nullptr, &h_, "w", 0, out.c_str()), 0);
  EXPECT_EQ(GDBTextWrite(&h_, "alpha"), 1);
  EXPECT_EQ(GDBTextWrite(&h_, ""), 1);
  // A null line closes the file, while the empty string before it writes a blank line.
  EXPECT_EQ(GDBTextWrite(&h_, nullptr), 1);
  EXPECT_EQ(h_.stream, nullptr);
  ASSERT_EQ(GDBTextAccess(nullptr, &h_, "a", 0, out.c_str()), 0);
  GDBTextWrite(&h_, "omega");
  GDBTextWrite(&h_, nullptr);
  EXPECT_EQ(ReadFile(out), "alpha\n\nomega\n");

  // The directory does not exist, so the open fails. The result is 0 just as for a good plain
  // file, and the error number tells the two apart.
  EXPECT_EQ(GDBTextAccess(nullptr, &h_, "r", 0, dir_.file("absent/x.txt").c_str()), 0);
  EXPECT_EQ(imp_errno, 159);
  EXPECT_NE(std::string(imp_errstring).find("filename"), std::string::npos);
}

TEST_F(TextAccessTest, TerminalAndOff) {
  // The name is matched without regard to case, and the mode picks standard input or output. The
  // segment 4 passed along has no effect.
  EXPECT_EQ(GDBTextAccess(nullptr, &h_, "r", 4, "term"), 0);
  EXPECT_EQ(h_.stream, stdin);
  EXPECT_EQ(GDBTextAccess(nullptr, &h_, "w", 4, "TERM"), 0);
  EXPECT_EQ(h_.stream, stdout);
  EXPECT_EQ(GDBTextWrite(&h_, nullptr), 1);  // the standard output stays open
  EXPECT_NE(std::fflush(stdout), EOF);

  // With output off, a write reports success and drops the line, and a read finds the end at once.
  EXPECT_EQ(GDBTextAccess(nullptr, &h_, "w", 4, "Off"), 0);
  EXPECT_EQ(h_.stream, nullptr);
  EXPECT_EQ(GDBTextWrite(&h_, "nowhere"), 1);
  char buffer[8];
  EXPECT_EQ(GDBTextRead(&h_, buffer, sizeof buffer), 0);
}

TEST_F(TextAccessTest, SegmentsOfADataSetGoToItsDriver) {
  FILE* fp = Keep(GDBOpen("MEM:texts", "r+"));
  ASSERT_NE(fp, nullptr);
  // Filled directly, not through GDBTextWrite, so the lines read back must have come from the
  // driver.
  gMemTexts[12] = {"first", "second"};
  // Digits followed by a blank or the end name a segment.
  EXPECT_EQ(GDBTextAccess(fp, &h_, "r", 0, "12"), 12);
  EXPECT_EQ(h_.fp, fp);
  EXPECT_EQ(h_.access, 0);
  EXPECT_EQ(ReadAll(&h_), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(GDBTextAccess(fp, &h_, "r", 0, "12 notes"), 12);

  // Without a name the number argument itself is the segment. The handle's access is 1 for writing
  // and 0 for reading.
  EXPECT_EQ(GDBTextAccess(fp, &h_, "w", 7, nullptr), 7);
  EXPECT_EQ(h_.access, 1);
  GDBTextWrite(&h_, "written");
  EXPECT_EQ(gMemTexts[7], std::vector<std::string>{"written"});

  // Digits followed by a letter name a file.
  char* cwd = getcwd(nullptr, 0);
  // The name "12a" has no directory part, so the test moves to the temporary directory to have it
  // found, and moves back because the working directory belongs to the whole process.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  WriteFile(dir_.file("12a"), "from the file\n");
  EXPECT_EQ(GDBTextAccess(fp, &h_, "r", 0, "12a"), 0);
  EXPECT_EQ(ReadAll(&h_), std::vector<std::string>{"from the file"});
  EXPECT_EQ(chdir(cwd), 0);
  std::free(cwd);

  // Segment 0 without a name on another format than the native one is no
  // text at all.
  EXPECT_EQ(GDBTextAccess(fp, &h_, "w", 0, nullptr), 0);
  EXPECT_EQ(h_.fp, nullptr);

  // A driver without text slots.
  WriteFile(dir_.file("t.byt"), "BYTE1");
  FILE* image = Keep(GDBOpen(dir_.file("t.byt").c_str(), "r"));
  // The 0 returned here stands for a failure, as error 338 shows.
  EXPECT_EQ(GDBTextAccess(image, &h_, "r", 3, nullptr), 0);
  EXPECT_EQ(imp_errno, 338);
}

int NativeTest(const GDBTestInfo* p) { return p->kind == GDB_PROBE_FILE && std::strncmp(p->header, "ZYQDSK", 6) == 0; }
// The handle is allocated under format 3, the number the test registers this driver with, so calls
// on it reach NativeTextAccess.
FILE* NativeOpen(const char* path, const char*) { return static_cast<FILE*>(fpAlloc(path, 3, nullptr)); }
// Writing moves the handle to segment 21 whatever was asked, and reading keeps the segment as it
// is.
int NativeTextAccess(FILE*, GDBTextHandle* h, const char* mode, int) {
  h->segment = mode[0] == 'r' ? h->segment : 21;  // a new segment
  return 1;
}

TEST(TextAccessFreshTest, NativeFilesMakeNewTextSegments) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    WriteFile(dir.file("n.zyq"), "ZYQDSK");
    GDBInfo_s* r = GDBRegister(3);
    r->Test = NativeTest;
    r->Open = NativeOpen;
    r->TextAccess = NativeTextAccess;
    IMPFatal(0);
    FILE* fp = GDBOpen(dir.file("n.zyq").c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    GDBTextHandle h = {};
    // Segment 0 without a name asks this format for a new segment when writing, hence 21. Reading
    // cannot make one, so the next access gives 0 and a null fp.
    EXPECT_EQ(GDBTextAccess(fp, &h, "w", 0, nullptr), 21);
    EXPECT_EQ(h.fp, fp);
    EXPECT_EQ(GDBTextAccess(fp, &h, "r", 0, nullptr), 0);
    EXPECT_EQ(h.fp, nullptr);
  });
}

}  // namespace

}  // namespace textaccess_test

// History records and descriptions of ZYQDSK channels, segments and the
// file: eight records, the oldest dropped, aborted records replaced, whole
// records given by the caller, long file descriptions split and joined.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/imptime.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_history_test {

namespace {

// Runs with another program name given to the runtime.
struct Program {
  char old[16];
  explicit Program(const char* name) {
    std::memcpy(old, IMPInfo.taskName, sizeof old);
    std::snprintf(IMPInfo.taskName, sizeof IMPInfo.taskName, "%s", name);
  }
  ~Program() { std::memcpy(IMPInfo.taskName, old, sizeof old); }
};

const char kAborted[] = "*** Operation Aborted Before Completion ***";

// Record i (from 0) of the header at byte `at` of the file.
std::string Record(const zyqtest::File& f, size_t at, int i) { return f.bytes.substr(at + 384 + 80 * i, 80); }

std::string Date() {
  char date[20];
  IMPTime(date, 8);
  return std::string(date, 16);
}

FILE* NewFile(const std::string& path) { return zyqtest::NewBandFile(path, 8, 8, 2); }

TEST(ZyqdskHistory, ChannelRecordsRollAndAbortedRecordsOfTheSameProgramAreReplaced) {
  TempDir dir;
  const std::string path = dir.file("h.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  Program me("Classify");
  // Nine records: the first is pushed out.
  for (int i = 1; i <= 9; ++i) ASSERT_EQ(IDBChanWriteHis(fp, 1, MkName("step %d", i)), 0);
  // An aborted record of this program is replaced by its next record.
  IDBChanAbortHis(fp, 1);
  IDBChanWriteHis(fp, 1, "step 10");
  // One of another program is pushed down.
  IDBChanAbortHis(fp, 2);
  {
    Program other("Filter");
    IDBChanWriteHis(fp, 2, "smoothed");
  }
  // A text that is already a whole record of this program is kept as it is.
  const std::string whole = std::string("Classif:") + std::string(56, 'w') + "custom date     ";
  IDBChanWriteHis(fp, 2, whole.c_str());
  IDBClose(fp);

  const zyqtest::File f(path);
  const size_t one = f.Block(f.h.headerStart), two = f.Block(f.h.headerStart + 2);
  const std::string date = Date();
  for (int i = 0; i < 8; ++i) {
    const std::string text = MkName("step %d", 10 - i);
    EXPECT_EQ(Record(f, one, i), "Classif:" + text + std::string(56 - text.size(), ' ') + date) << i;
  }
  EXPECT_EQ(Record(f, two, 0), whole);
  EXPECT_EQ(Record(f, two, 1).substr(0, 16), "Filter :smoothed");
  EXPECT_EQ(Record(f, two, 2).substr(0, 8 + 43), std::string("Classif:") + kAborted);
  // A description that said nothing takes the record; the dates follow.
  EXPECT_EQ(f.image(1).description, zyqtest::Trim(Record(f, one, 0).substr(0, 64)));
  EXPECT_EQ(f.bytes.substr(one + 144, 16), date);
  EXPECT_EQ(f.bytes.substr(288, 16), date);

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  char line[81];
  EXPECT_EQ(IDBChanReadHis(fp, 1, 8, line), 8);
  EXPECT_EQ(std::string(line).substr(0, 14), "Classif:step 3");
  EXPECT_EQ(IDBChanReadHis(fp, 1, 0, line), 0);
  EXPECT_EQ(std::string(line).substr(0, 16), "Classif:step 10 ");
  EXPECT_EQ(std::string(IDBReadHistory(fp, 2, 1, 9)), "");
  EXPECT_EQ(std::string(IDBReadHistory(fp, 2, 1, 1)).substr(0, 15), "Classif:step 10");
  EXPECT_EQ(std::string(IDBReadHistory(fp, 1, 0, 1)), "");
  // Errors go to the caller's trap.
  struct Case {
    int channel;
    int error;
  } cases[] = {{3, 21}, {0, 21}, {1, 46}};
  for (const Case& c : cases) {
    EXPECT_FALSE(IMPTrap([&] { IDBChanWriteHis(fp, c.channel, "x"); })) << c.channel;
    EXPECT_EQ(imp_errno, c.error) << c.channel;
  }
  IDBClose(fp);
}

TEST(ZyqdskHistory, SegmentRecordsAndDescriptions) {
  TempDir dir;
  const std::string path = dir.file("s.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  Program me("Warp");
  const int s = IDBSegCreate(fp, "LUT", "", 170, 0);
  ASSERT_GT(s, 0);
  // An aborted record of any program is replaced.
  {
    Program other("Other");
    IDBSegAbortHis(fp, s);
  }
  IDBSegWriteHis(fp, s, "resampled");
  IDBSegWriteHis(fp, s, "Warp   :given whole");
  char text[128];
  // An empty description: the newest record stands in, cut to 63.
  ASSERT_EQ(IDBSegDescIO(fp, 0, 170, s, text), 1);
  EXPECT_EQ(std::string(text), "Warp   :given whole");
  IDBSegWriteContents(fp, s, "Stretch table");
  ASSERT_EQ(IDBSegDescIO(fp, 0, 170, s, text), 1);
  EXPECT_EQ(std::string(text), "Stretch table");
  ASSERT_EQ(IDBSegDescIO(fp, 1, 170, s, const_cast<char*>("Through the slot")), 1);

  char line[81];
  IDBSegReadHis(fp, s, 0, line);
  EXPECT_EQ(std::string(line, 16), "Through the slot");
  EXPECT_EQ(std::string(line + 64, 16), Date());
  IDBSegReadHis(fp, s, 1, line);
  // The caller's record is kept whole, its NUL padding read as blanks.
  EXPECT_EQ(std::string(line), "Warp   :given whole" + std::string(61, ' '));
  IDBSegReadHis(fp, s, 2, line);
  EXPECT_EQ(std::string(line), "Warp   :resampled" + std::string(47, ' ') + Date());
  IDBSegReadHis(fp, s, 3, line);
  EXPECT_EQ(std::string(line), std::string(80, ' '));
  // Eight records are kept: the ninth pushes out the first.
  const int t = IDBSegCreate(fp, "NINE", "nine records", 180, 0);
  for (int i = 1; i <= 9; ++i) IDBSegWriteHis(fp, t, MkName("record %d", i));
  IDBSegReadHis(fp, t, 8, line);
  EXPECT_EQ(std::string(line, 16), "Warp   :record 2");
  IDBSegReadHis(fp, t, 1, line);
  EXPECT_EQ(std::string(line, 16), "Warp   :record 9");
  // Quiet failures of the reads; errors of the writes.
  std::strcpy(line, "untouched");
  IDBSegReadHis(fp, s, 9, line);
  EXPECT_EQ(imp_errno, 11);
  IDBSegReadHis(fp, 500, 1, line);
  EXPECT_EQ(imp_errno, 23);
  EXPECT_EQ(std::string(IDBReadHistory(fp, 170, 500, 1)), "");
  EXPECT_FALSE(IMPTrap([&] { IDBSegWriteHis(fp, 500, "x"); }));
  EXPECT_EQ(imp_errno, 23);
  IDBClose(fp);

  const zyqtest::File f(path);
  const size_t at = f.Block(f.entry(s).start);
  EXPECT_EQ(Record(f, at, 0), "Warp   :given whole" + std::string(61, '\0'));
  EXPECT_EQ(f.bytes.substr(at + 144, 16), Date());

  fp = IDBOpen(path.c_str(), "r");
  EXPECT_FALSE(IMPTrap([&] { IDBSegWriteHis(fp, s, "x"); }));
  EXPECT_EQ(imp_errno, 46);
  IDBClose(fp);
}

std::vector<std::string> gWarnings;

// A record is ASCII text: other bytes (a user's accented letters, a
// control character) are kept as '?', so that the file is never taken for
// a damaged one when it is opened again.
TEST(ZyqdskHistory, RecordsAreWrittenAsAsciiText) {
  TempDir dir;
  const std::string path = dir.file("a.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  Program me("Survey");
  IDBChanWriteHis(fp, 1, "For\xc3\xaat\tlake");
  const int s = IDBSegCreate(fp, "NOTES", "", 180, 0);
  IDBSegWriteHis(fp, s, "Survey :caf\xe9");
  IDBClose(fp);
  const zyqtest::File f(path);
  EXPECT_EQ(Record(f, f.Block(f.h.headerStart), 0).substr(0, 20), "Survey :For??t?lake ");
  EXPECT_EQ(Record(f, f.Block(f.entry(s).start), 0).substr(0, 14), std::string("Survey :caf?\0\0", 14));
  gWarnings.clear();
  InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  fp = IDBOpen(path.c_str(), "r+");
  PopIMPWarningHandler();
  ASSERT_NE(fp, nullptr);
  EXPECT_TRUE(gWarnings.empty()) << gWarnings[0];
  IDBClose(fp);
}

TEST(ZyqdskHistory, FileDescriptionIsSplitOverTwoLinesAndJoined) {
  TempDir dir;
  const std::string path = dir.file("d.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  char text[128];
  ASSERT_EQ(IDBSegDescIO(fp, 0, 1, 0, text), 1);
  EXPECT_EQ(std::string(text), "");

  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += static_cast<char>('A' + i % 26);
  ASSERT_EQ(IDBSegDescIO(fp, 1, 1, 0, const_cast<char*>(hundred.c_str())), 1);
  ASSERT_EQ(IDBSync(fp), 1);
  {
    const zyqtest::File f(path);
    EXPECT_EQ(f.bytes.substr(144, 64), hundred.substr(0, 63) + " ");
    EXPECT_EQ(f.bytes.substr(208, 64), hundred.substr(63, 37) + std::string(26, '\0') + " ");
  }
  ASSERT_EQ(IDBSegDescIO(fp, 0, 1, 0, text), 1);
  EXPECT_EQ(std::string(text), hundred.substr(0, 63));

  // A shorter text leaves line 2 empty: no comma.
  ASSERT_EQ(IDBSegDescIO(fp, 1, 1, 0, const_cast<char*>("Lake survey")), 1);
  ASSERT_EQ(IDBSegDescIO(fp, 0, 1, 0, text), 1);
  EXPECT_EQ(std::string(text), "Lake survey");
  const std::string seventy = std::string(60, 'x') + "1234567890";
  ASSERT_EQ(IDBSegDescIO(fp, 1, 1, 0, const_cast<char*>(seventy.c_str())), 1);
  ASSERT_EQ(IDBSegDescIO(fp, 0, 1, 0, text), 1);
  EXPECT_EQ(std::string(text), seventy.substr(0, 63));
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_history_test

/*
 * Checks the tape calls on tapes kept in ordinary files, then the numbered units that stand on top
 * of them. The tests build the file's bytes themselves, or compare those written, so the stored
 * layout is held fixed apart from the code that reads it: a header, then records led by a
 * four-byte length, where length 0 is a filemark. Where a step has left the tape is seen in the
 * status block and in what the next read gives. The unit tests need a runtime whose errors can be
 * trapped and start it before their first unit call, except the last, which checks that opening
 * starts one.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/startup.h"
#include "base/low/tape/tape.h"
#include "testsupport.h"

namespace tapefile_test {

namespace {

// Low byte first, whatever the machine's own order: 100 becomes 64 00 00 00.
std::string LE(uint32_t n) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(n >> (8 * i));
  return s;
}

// The length counts the data alone, not its own four bytes, and nothing follows the data.
std::string Record(const std::string& data) { return LE(static_cast<uint32_t>(data.size())) + data; }
const std::string kMark = LE(0);

// A tape file: header, then the records and filemarks given.
std::string TapeBytes(const std::vector<std::string>& records) {
  // An empty string stands for a filemark, since a record of length 0 is stored just like one. "A"
  // and "" give 8 + 5 + 4 = 17 bytes.
  std::string bytes = "ZYQ-TAPE";
  for (const auto& r : records) bytes += r.empty() ? kMark : Record(r);
  return bytes;
}

// Gives an empty string both for a filemark and for a failed read; count tells them apart, 0 for
// the first and -1 for the second.
std::string ReadOne(void* tape, int size = 1024, int* count = nullptr) {
  std::vector<char> buffer(static_cast<size_t>(size));
  int n = TapeRead(tape, buffer.data(), size, nullptr);
  if (count) *count = n;
  return n > 0 ? std::string(buffer.data(), static_cast<size_t>(n)) : std::string();
}

// TapeStatus wants the unit number, which TapeFind gets from the open tape.
TapeStatusBlock StatusOf(void* tape) {
  TapeStatusBlock s;
  TapeStatus(&s, TapeFind(tape));
  return s;
}

TEST(TapeFile, WrittenRecordsAndFilemarkHaveTheStoredLayout) {
  TempDir dir;
  std::string path = dir.file("new.tap");
  void* tape = TapeOpen(path.c_str(), "w");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(fp2type(tape), 30);
  EXPECT_TRUE(fpTestFlag(tape, FPF_TAPE));
  EXPECT_EQ(TapeWrite(tape, "abc", 3), 3);
  EXPECT_EQ(TapeWrite(tape, "hello", 5), 5);
  TapeStatusBlock s;
  TapeControl(&s, tape, TAPE_EOF, 1);
  EXPECT_EQ(s.position, TAPE_AT_FILEMARK);
  EXPECT_EQ(s.lastCount, 1);
  TapeClose(tape);
  // The length is given because the text holds zero bytes, at which a plain literal would end:
  // header 8, "abc" 4 + 3, "hello" 4 + 5, filemark 4.
  EXPECT_EQ(ReadFile(path), std::string("ZYQ-TAPE\x03\0\0\0abc\x05\0\0\0hello\0\0\0\0", 8 + 7 + 9 + 4));
}

TEST(TapeFile, ReadingGivesRecordsThenFilemarkThenEndOfFile) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  WriteFile(path, TapeBytes({"first", "second!", ""}));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(StatusOf(tape).position, TAPE_AT_BOT);
  EXPECT_EQ(ReadOne(tape), "first");
  EXPECT_EQ(StatusOf(tape).position, TAPE_ELSEWHERE);
  EXPECT_EQ(ReadOne(tape), "second!");
  // Starts at 1 so that the 0 below must come from the read.
  int n = 1;
  ReadOne(tape, 1024, &n);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(StatusOf(tape).position, TAPE_AT_FILEMARK);
  EXPECT_EQ(StatusOf(tape).error, 0);
  // After the last filemark the file ends, and that is an error with count -1, unlike the filemark
  // itself.
  ReadOne(tape, 1024, &n);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(StatusOf(tape).error, 1);
  EXPECT_EQ(StatusOf(tape).lastCount, -1);
  TapeClose(tape);
}

TEST(TapeFile, TwoFilemarksInARowReadAsEndOfTape) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  WriteFile(path, TapeBytes({"a", "", ""}));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  ReadOne(tape);
  ReadOne(tape);
  EXPECT_EQ(StatusOf(tape).position, TAPE_AT_FILEMARK);
  // The second mark follows the first with no record between them, and this alone turns the
  // position from filemark to end of tape.
  ReadOne(tape);
  EXPECT_EQ(StatusOf(tape).position, TAPE_AT_EOT);
  TapeClose(tape);
}

// Files written in the other byte order keep lengths below 65536 in their
// last two bytes.
TEST(TapeFile, BigEndianLengthReadsFromItsLastTwoBytes) {
  TempDir dir;
  std::string path = dir.file("be.tap");
  std::string data(256, 'q');
  // Low byte first, 00 00 01 00 would be 65536, more than a record can have; its last two bytes,
  // high byte first, give 256. The record after it is in the usual order, so the order is settled
  // for each record.
  WriteFile(path, "ZYQ-TAPE" + std::string("\0\0\x01\0", 4) + data + Record("next"));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(ReadOne(tape, 4096), data);
  EXPECT_EQ(ReadOne(tape), "next");
  TapeClose(tape);
}

TEST(TapeFile, SmallBufferTakesItsSizeAndTheNextReadTheNextRecord) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  WriteFile(path, TapeBytes({"0123456789", "tail"}));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  TapeStatusBlock s;
  char buffer[4];
  // Four of the ten bytes fit. The other six are skipped, so the next read starts at a record's
  // length and not inside the data.
  EXPECT_EQ(TapeRead(tape, buffer, 4, &s), 4);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  EXPECT_EQ(s.bufferOk, 0);
  EXPECT_EQ(TapeRead(tape, buffer, 4, &s), 4);
  EXPECT_EQ(std::string(buffer, 4), "tail");
  EXPECT_EQ(s.bufferOk, 1);
  TapeClose(tape);
}

// A record cut short by the end of the file is an error, not a record.
TEST(TapeFile, TruncatedRecordFailsTheRead) {
  TempDir dir;
  std::string path = dir.file("cut.tap");
  // The length promises 100 bytes and 13 follow.
  WriteFile(path, "ZYQ-TAPE" + LE(100) + "only a little");
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  int n = 0;
  ReadOne(tape, 1024, &n);
  EXPECT_EQ(n, -1);
  EXPECT_EQ(StatusOf(tape).error, 1);
  TapeClose(tape);
}

// Control operations on the tape "A", "B", filemark, "C", filemark, "D":
// where each leaves the tape, seen by the record read next.
TEST(TapeFile, ControlOperationsStepAsRecordsAndFilemarksLie) {
  TempDir dir;
  std::string path = dir.file("ctl.tap");
  WriteFile(path, TapeBytes({"A", "B", "", "C", "", "D"}));
  // A step is checked twice: by the status block right after it, and by the read that follows,
  // which shows where the tape really stands.
  struct Case {
    // Filemarks count as reads here, so 3 reads pass "A", "B" and the first mark.
    int reads;  // records read first ("A", "B", mark, "C", ...)
    int operation;
    // Record steps count a filemark as a record: 3 forward from the start pass "A", "B" and the
    // mark, and "C" is next. After 4 reads, 2 back pass "C" and that mark, and the mark is next.
    int count;
    // Stepping back over a filemark leaves the tape in front of it, so the read afterwards gives
    // the mark and not the record behind it.
    const char* next;  // the record read afterwards; "" a filemark, "-" none
    int error;
    int position;
  } cases[] = {
      {0, TAPE_FSR, 1, "B", 0, TAPE_ELSEWHERE},
      {0, TAPE_FSR, 3, "C", 0, TAPE_AT_FILEMARK},
      {0, TAPE_FSF, 1, "C", 0, TAPE_AT_FILEMARK},
      {0, TAPE_FSF, 2, "D", 0, TAPE_AT_FILEMARK},
      {2, TAPE_BSR, 1, "B", 0, TAPE_ELSEWHERE},
      {4, TAPE_BSR, 2, "", 0, TAPE_ELSEWHERE},
      {4, TAPE_BSF, 1, "", 0, TAPE_ELSEWHERE},  // before the filemark passed last
      {5, TAPE_BSF, 2, "", 0, TAPE_ELSEWHERE},
      {3, TAPE_REW, 1, "A", 0, TAPE_AT_BOT},
      {6, TAPE_FSR, 0, "-", 0, TAPE_ELSEWHERE},
      // Counts that run off the tape: error word, back to the first record.
      {0, TAPE_FSF, 3, "A", 1, TAPE_ELSEWHERE},
      {5, TAPE_FSR, 2, "A", 1, TAPE_ELSEWHERE},
      {1, TAPE_BSR, 2, "A", 1, TAPE_ELSEWHERE},
      {4, TAPE_BSF, 3, "A", 1, TAPE_ELSEWHERE},
      {6, TAPE_FSR, 1, "A", 1, TAPE_ELSEWHERE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "reads " << c.reads << " op " << c.operation << " count " << c.count);
    // Opened anew for each case, so that no position or error is carried over from the one before.
    void* tape = TapeOpen(path.c_str(), "r");
    ASSERT_NE(tape, nullptr);
    for (int i = 0; i < c.reads; ++i) ReadOne(tape);
    TapeStatusBlock s;
    TapeControl(&s, tape, c.operation, c.count);
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(s.position, c.position);
    // A failed step reports -1 and not how far it got.
    EXPECT_EQ(s.lastCount, c.error ? -1 : c.count);
    int n = 0;
    std::string got = ReadOne(tape, 1024, &n);
    // After all six items are read, a step of 0 stays at the end and succeeds, but the read that
    // follows has nothing to give.
    if (std::string(c.next) == "-") {
      EXPECT_EQ(n, -1);
    } else {
      EXPECT_EQ(got, c.next);
      // An expected filemark must give 0 here; the empty string alone could also be a failed read.
      EXPECT_EQ(n, static_cast<int>(std::strlen(c.next)));
    }
    TapeClose(tape);
  }
}

// A successful control operation clears an earlier error.
TEST(TapeFile, SuccessfulControlClearsTheErrorWord) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  WriteFile(path, TapeBytes({"A"}));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  ReadOne(tape);
  // The tape holds a single record, so this read runs into the end and sets the error.
  ReadOne(tape);
  EXPECT_EQ(StatusOf(tape).error, 1);
  TapeStatusBlock s;
  TapeControl(&s, tape, TAPE_NOP, 1);
  // The operation that does nothing leaves the error as it was.
  EXPECT_EQ(s.error, 1);
  TapeControl(&s, tape, TAPE_REW, 1);
  EXPECT_EQ(s.error, 0);
  EXPECT_EQ(ReadOne(tape), "A");
  TapeClose(tape);
}

TEST(TapeFile, ReadAndWriteTapeReadsBackWhatItWrote) {
  TempDir dir;
  std::string path = dir.file("rw.tap");
  void* tape = TapeOpen(path.c_str(), "r+");  // a new file
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(TapeWrite(tape, "one", 3), 3);
  TapeStatusBlock s;
  // A count of 2 writes two marks, which are stored as two lengths of 0.
  TapeControl(&s, tape, TAPE_EOF, 2);
  TapeControl(&s, tape, TAPE_REW, 1);
  EXPECT_EQ(ReadOne(tape), "one");
  TapeClose(tape);
  EXPECT_EQ(ReadFile(path), TapeBytes({"one", "", ""}));

  tape = TapeOpen(path.c_str(), "r+");
  ASSERT_NE(tape, nullptr);
  // Lands between the two marks, so the record written next takes the place of the second one.
  TapeControl(&s, tape, TAPE_FSF, 1);
  EXPECT_EQ(TapeWrite(tape, "two", 3), 3);
  TapeClose(tape);
  EXPECT_EQ(ReadFile(path), TapeBytes({"one", "", "two"}));
}

// Records that a tape file cannot hold are refused, not mangled: a length
// from 65536 up would read back as another one, and one of 0 as a filemark.
TEST(TapeFile, RecordsTheFileCannotHoldAreRefused) {
  TempDir dir;
  std::string path = dir.file("big.tap");
  void* tape = TapeOpen(path.c_str(), "w");
  ASSERT_NE(tape, nullptr);
  std::vector<char> big(65536, 'x');
  // The last two bytes of 65536 are 0, so the length could not be told from one in the other byte
  // order.
  EXPECT_EQ(TapeWrite(tape, big.data(), 65536), -1);
  EXPECT_EQ(StatusOf(tape).error, 1);
  EXPECT_EQ(StatusOf(tape).lastCount, -1);
  // Writing no bytes succeeds but stores nothing; a stored length of 0 would be a filemark.
  EXPECT_EQ(TapeWrite(tape, big.data(), 0), 0);
  EXPECT_EQ(TapeWrite(tape, big.data(), 65535), 65535);
  TapeClose(tape);
  // Just the header and the one record of 65535 bytes, so neither of the refused writes left
  // anything in the file.
  EXPECT_EQ(ReadFile(path).size(), 8u + 4u + 65535u);
}

TEST(TapeFile, TransfersAgainstTheOpenModeAreErrors) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  WriteFile(path, TapeBytes({"A"}));
  void* reader = TapeOpen(path.c_str(), "r");
  ASSERT_NE(reader, nullptr);
  // Using a tape against its mode raises an error rather than returning -1. IMPTrapHere gives
  // false when the error was raised inside it.
  EXPECT_FALSE(IMPTrapHere([&] { TapeWrite(reader, "x", 1); }));
  EXPECT_EQ(imp_errno, 43);
  TapeClose(reader);
  void* writer = TapeOpen(dir.file("w.tap").c_str(), "w");
  ASSERT_NE(writer, nullptr);
  char b[4];
  EXPECT_FALSE(IMPTrapHere([&] { TapeRead(writer, b, 4, nullptr); }));
  EXPECT_EQ(imp_errno, 43);
  TapeClose(writer);
}

TEST(TapeFile, OpenFailuresGiveNullWithTheirErrorNumbers) {
  TempDir dir;
  // The first 8 characters are as many as the header has, so it is their content that is refused.
  WriteFile(dir.file("plain.dat"), "NOT-TAPE and more");
  WriteFile(dir.file("good.tap"), TapeBytes({"A"}));
  std::string sub = dir.file("sub");
  // A directory under a plain name, to be refused like a missing file.
  mkdir(sub.c_str(), 0755);
  struct Case {
    std::string name;
    const char* mode;
    int error;
  } cases[] = {
      {dir.file("plain.dat"), "r", 19}, {dir.file("plain.dat"), "r+", 19}, {dir.file("good.tap"), "rw", 177},
      {dir.file("good.tap"), "a", 177}, {dir.file("missing.tap"), "r", 4}, {sub, "r", 4},
      {"tapehost:/dev/nst0", "r", 999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + c.mode);
    // Cleared so that the number left by the case before cannot pass for this one's.
    imp_errno = 0;
    EXPECT_EQ(TapeOpen(c.name.c_str(), c.mode), nullptr);
    EXPECT_EQ(imp_errno, c.error);
  }
  // A failed open leaves nothing behind in the open-file table.
  void** files = fpFileList();
  // The list ends with a null pointer, and the caller frees it.
  for (void** f = files; *f; ++f) EXPECT_FALSE(fpTestFlag(*f, FPF_TAPE));
  free(files);
  // The header is compared without regard to case.
  WriteFile(dir.file("lower.tap"), "zyq-tape" + Record("A"));
  void* tape = TapeOpen(dir.file("lower.tap").c_str(), "r");
  ASSERT_NE(tape, nullptr);
  EXPECT_EQ(ReadOne(tape), "A");
  TapeClose(tape);
}

TEST(TapeFile, ReportPrintsTheStateAndRaisesError216) {
  TempDir dir;
  std::string path = dir.file("t.tap");
  // The tape has a header and no items, so the first read already fails and gives TapeReport
  // something to tell.
  WriteFile(path, TapeBytes({}));
  void* tape = TapeOpen(path.c_str(), "r");
  ASSERT_NE(tape, nullptr);
  EXPECT_TRUE(IMPTrapHere([&] { TapeReport(tape); }));  // no error: nothing to report
  ReadOne(tape);
  // Both streams are caught, because the heading goes to the standard error and the details to the
  // standard output.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(IMPTrapHere([&] { TapeReport(tape); }));
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(imp_errno, 216);
  EXPECT_NE(err.find("An error has occured on tape " + path + " which was open for Reading\nThis tape is a"),
            std::string::npos);
  EXPECT_NE(out.find(" ZYQTAPE file\nThe tape is not at an EOF, EOT, or BOT.\n"), std::string::npos);
  EXPECT_NE(out.find("The tape last read -1 bytes"), std::string::npos);
  TapeClose(tape);
}

// ---- numbered units ----

std::string Padded(const std::string& name) { return name + std::string(64 - std::min<size_t>(name.size(), 64), ' '); }

// The units start a runtime that ends the task on an error unless one is
// running; the tests run theirs with errors trappable.
void StartRuntime() {
  // Done once in a process; later tests find the runtime running and use it as it is.
  if (!IMPInitialized) IMPInit("TAPETEST", IMP_FLAG_TRAPPABLE | IMP_FLAG_QUIETPRM, 0, nullptr);
}

TEST(TapeUnits, UnitsOpenStepAndReport) {
  TempDir dir("/tmp");  // the names go in 64-character fields
  std::string path = dir.file("u.tap");
  WriteFile(path, TapeBytes({"A", "B", "", "C", "", "", "D"}));
  StartRuntime();
  // No unit has the number -5, so a call that leaves it unset is noticed.
  int unit = -5, second = -5;
  mtopen_(&unit, Padded(path).c_str());
  ASSERT_GE(unit, 0);
  mtopen_(&second, Padded(dir.file("other.tap")).c_str());
  // Units are handed out in order while the first is still open. The file need not exist
  // beforehand.
  EXPECT_EQ(second, unit + 1);
  int type = 0;
  mttype_(&unit, &type);
  EXPECT_EQ(type, 2);

  int status = 0, count = 0;
  mtstat_(&unit, &status, &count);
  // The status is a word of bits: 0x100 at the beginning of the tape, 0x200 at its end, 0x80 after
  // a filemark.
  EXPECT_EQ(status, 0x100);

  char buffer[8];
  int size = 8;
  // Gives the record's text, or the count as text when there is none: "0" for a filemark, "-1" for
  // a failure.
  auto next = [&] {
    int n = mtread_(&unit, buffer, &size);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::to_string(n);
  };
  // The sign gives the direction and the filemark counts, so 3 passes "A", "B" and the mark.
  int n = 3;
  mtskip_(&unit, &n);  // FSR 3
  EXPECT_EQ(next(), "C");
  n = 2;
  mtspf_(&unit, &n);  // two filemarks in a row: end of tape
  mtstat_(&unit, &status, &count);
  EXPECT_EQ(status, 0x200);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(next(), "D");
  // From behind "D", two marks back leave the tape in front of the first of the pair, and the next
  // read gives that mark.
  n = -2;
  mtspf_(&unit, &n);  // BSF 2: before the first of the two
  EXPECT_EQ(next(), "0");
  mtstat_(&unit, &status, &count);
  EXPECT_EQ(status, 0x80);
  // The tape stands between the two marks; two steps back pass the first mark and "C", so "C" is
  // read again.
  n = -2;
  mtskip_(&unit, &n);
  EXPECT_EQ(next(), "C");

  // Fewer than nine marks follow, so the step fails: the top four bits of the status are set and
  // the count is -1.
  n = 9;
  mtspf_(&unit, &n);  // runs off the tape
  mtstat_(&unit, &status, &count);
  EXPECT_EQ(status & 0xF000, 0xF000);
  EXPECT_EQ(count, -1);
  // Rewinding works after the failure and clears the error bits along with the position.
  mtrwd_(&unit);
  mtstat_(&unit, &status, &count);
  EXPECT_EQ(status, 0x100);

  mtclos_(&second);
  int third = -5;
  mtopen_(&third, Padded(dir.file("third.tap")).c_str());
  EXPECT_EQ(third, second);  // the freed unit is taken again
  // Numbers are passed by address to the unit calls, the record length too.
  int w = 3;
  EXPECT_EQ(mtwrit_(&third, "xyz", &w), 3);
  mteof_(&third);
  mtclos_(&third);
  mtclos_(&unit);
  EXPECT_EQ(ReadFile(dir.file("third.tap")), TapeBytes({"xyz", ""}));
}

// A tape the user may not change still opens, for reading.
TEST(TapeUnits, ReadOnlyFileFallsBackToReading) {
  TempDir dir;
  InFolder working(dir.path());
  std::string path = "ro.tap";
  WriteFile(path, TapeBytes({"A"}));
  chmod(path.c_str(), 0444);
  StartRuntime();
  int unit = -5;
  // The name ends at the first blank; the words after it are not part of it.
  mtopen_(&unit, (path + "   trailing words").c_str());
  ASSERT_GE(unit, 0);
  char buffer[4];
  int size = 4;
  EXPECT_EQ(mtread_(&unit, buffer, &size), 1);
  int one = 1;
  // Opening gave no hint of the fallback, so the first write is what shows it, with the error for
  // writing to a tape open for reading.
  EXPECT_FALSE(IMPTrapHere([&] { mtwrit_(&unit, "x", &one); }));
  EXPECT_EQ(imp_errno, 43);
  mtclos_(&unit);
}

TEST(TapeUnits, OpeningStartsTheRuntimeWhenNeeded) {
  // A process of its own, since clearing the flag would upset the runtime that the other tests
  // share. No unit is open there, so the first one is 0.
  IN_FRESH_PROCESS([] {
    TempDir dir;
    InFolder working(dir.path());
    IMPInitialized = 0;
    int unit = -5;
    mtopen_(&unit, Padded("n.tap").c_str());
    EXPECT_EQ(unit, 0);
    EXPECT_TRUE(IMPInitialized);
    // The name given when opening a unit starts the runtime, and not the one used by StartRuntime.
    EXPECT_STREQ(IMPGetInfo()->taskName, "noname");
    mtclos_(&unit);
  });
}

}  // namespace

}  // namespace tapefile_test

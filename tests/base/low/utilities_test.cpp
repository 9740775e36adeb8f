/*
 * Exercises low-level helpers: tokenizers, number scanning and printing, rotating text buffers,
 * sleeps that input can end, matrix factoring, temporary files and a test log. Some of them keep
 * state for the whole process, such as the debug handler, the sleep hook, the watched descriptors
 * and the environment, so a test that changes it also puts it back. Returned string lists are
 * taken over through one helper that keeps "no list" apart from "empty list". Tests that create
 * files run in a temporary working directory.
 */
#include "base/low/utilities.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/low/debug.h"
#include "base/low/stringlist.h"
#include "platform/clock/clock.h"
#include "testsupport.h"

namespace utilities_test {

namespace {

using V = std::vector<std::string>;

// Takes over the list and answers its entries; "<null>" for no list.
V Take(StringList list) {
  // No list and an empty list are different answers: the first reports failure, the second a text
  // without tokens. The marker keeps a failure from passing as V{}.
  if (!list) return {"<null>"};
  return TakeList(list);
}

TEST(TokenizeTest, WhiteSpaceAndQuotes) {
  EXPECT_EQ(Take(Tokenize("  one \"two  words\"\tthree\r\n")), (V{"one", "two  words", "three"}));
  // Quotes group characters without ending a token, so the parts before, inside and after them
  // join up. A missing closing quote is accepted and the token runs to the end of the text.
  EXPECT_EQ(Take(Tokenize("a\"b c\"d")), (V{"ab cd"}));
  EXPECT_EQ(Take(Tokenize("\"open to the end")), (V{"open to the end"}));
  EXPECT_EQ(Take(Tokenize("")), V{});
  EXPECT_EQ(Take(Tokenize(nullptr)), V{});
  EXPECT_EQ(Take(Tokenize(" \v\f ")), V{});
}

TEST(TokenizeTest, DelimiterVariants) {
  struct Case {
    const char* text;
    // The first variant skips empty fields, the second keeps them except after the last delimiter:
    // "a," gives just "a", and ",," gives two empty fields rather than three.
    V delim, delim2;
  };
  const Case cases[] = {
      {"a,,b", {"a", "b"}, {"a", "", "b"}},        {"a,", {"a"}, {"a"}}, {",a", {"a"}, {"", "a"}},
      {"a;b,c", {"a", "b", "c"}, {"a", "b", "c"}}, {",,", {}, {"", ""}}, {"", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Take(TokenizeDelim(c.text, ",;")), c.delim) << c.text;
    EXPECT_EQ(Take(TokenizeDelim2(c.text, ",;")), c.delim2) << c.text;
  }
  EXPECT_EQ(Take(TokenizeDelim(nullptr, ",")), V{});
  EXPECT_EQ(Take(TokenizeDelim2(nullptr, ",")), V{});

  // Many parts: the list grows past its first room.
  std::string many;
  for (int i = 0; i < 100; ++i) many += std::to_string(i) + ",";
  V parts = Take(TokenizeDelim(many.c_str(), ","));
  // Ends the test on a wrong count, since parts[99] would otherwise read past the vector.
  ASSERT_EQ(parts.size(), 100u);
  EXPECT_EQ(parts[99], "99");
}

TEST(TokenizeTest, QuotedFieldsAndEmptyMarkers) {
  struct Case {
    const char* text;
    const char* set;
    int drop;
    // An empty field is reported as a tab. With drop set, the empty field in the middle of the
    // second case disappears, but the one after the final comma stays.
    V want;
  };
  const Case cases[] = {
      {"a,\"b,c\",,d,", ",", 0, {"a", "b,c", "\t", "d", "\t"}},
      {"a,\"b,c\",,d,", ",", 1, {"a", "b,c", "d", "\t"}},
      {"  a,\t b", ",", 0, {"a", "b"}},
      {" a b", " ", 0, {"\t", "a", "b"}},
      {",x", ",", 0, {"\t", "x"}},
      {"\"\",x", ",", 0, {"\t", "x"}},
      {"", ",", 0, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Take(TokenizeDelim3(c.text, c.set, c.drop)), c.want) << c.text;

  std::string trace;
  // Passing null returns the handler in use so that it can be put back below. Together with
  // DebugMode 1 it sends the message to standard output, where the test captures it.
  DebugHandler old = InstallDebugHandler(nullptr);
  int oldMode = DebugMode;
  DebugMode = 1;
  testing::internal::CaptureStdout();
  // Unlike Tokenize, an unclosed quote here makes the whole call fail with no list, not even the
  // field already read.
  EXPECT_EQ(Take(TokenizeDelim3("a,\"b", ",", 0)), (V{"<null>"}));
  trace = testing::internal::GetCapturedStdout();
  DebugMode = oldMode;
  InstallDebugHandler(old);
  EXPECT_EQ(trace, "Error! Missing double quote\n");
}

TEST(TokenizeTest, LastToken) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Trailing delimiters are skipped, so "dir/sub/" gives "sub". A text of nothing but delimiters
  // comes back whole. The result is a heap copy that the caller frees.
  const Case cases[] = {{"dir/sub/file", "file"}, {"dir/sub/", "sub"}, {"///", "///"}, {"x", "x"}};
  for (const Case& c : cases) {
    char* t = GetLastToken(c.text, "/");
    EXPECT_STREQ(t, c.want) << c.text;
    std::free(t);
  }
  EXPECT_EQ(GetLastToken(nullptr, "/"), nullptr);
}

TEST(ScanTest, Doubles) {
  struct Case {
    const char* text;
    int length;
    double want;
  };
  // A length of 0 means the default limit. 'D' is read as an exponent letter as in Fortran, so
  // "1.5D3" is 1500, and reading stops at the first character that does not fit the number.
  const Case cases[] = {
      {"1.5D3", 0, 1500.0}, {"  2.5d-1", 8, 0.25}, {"12345", 3, 123.0}, {"1.0E2xyz", 0, 100.0},
      {"abc", 0, 0.0},      {"", 5, 0.0},          {"-7", 100, -7.0},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ScanDouble(c.text, c.length), c.want) << c.text;
  // Only the first 40 characters are read by default, at most 63 on request.
  std::string digits = std::string(39, '0') + "12";
  // The text has 41 characters, so the cut falls between the last two digits and leaves 1; a full
  // read would give 12.
  EXPECT_DOUBLE_EQ(ScanDouble(digits.c_str(), 0), 1.0);
  std::string longer = std::string(62, '0') + "12";
  // 62 zeros and the 1 fill the 63 characters, so the 2 is lost although 1000 were asked for.
  EXPECT_DOUBLE_EQ(ScanDouble(longer.c_str(), 1000), 1.0);
}

TEST(ScanTest, Integers) {
  struct Case {
    const char* text;
    int length;
    int want;
  };
  const Case cases[] = {
      {"  42abc", 0, 42},
      {"\t-7.9", 0, -7},
      {"12345", 2, 12},
      {"+5", 0, 5},
      {"abc", 0, 0},
      {"", 0, 0},
      {"  ", 1, 0},
      {"99999999999", 0, INT_MAX},
      {"-99999999999", 0, INT_MIN},
  };
  // Fractions are cut, not rounded, because reading stops at the point: "-7.9" gives -7. Values
  // out of range are held at the nearest limit instead of wrapping round.
  for (const Case& c : cases) EXPECT_EQ(ScanInt(c.text, c.length), c.want) << c.text;

  // The magnitude of the smallest value is one above INT64_MAX, so it would not fit if it were
  // gathered as a positive int64_t first.
  EXPECT_EQ(ScanInt64(" -9223372036854775808", 0), INT64_MIN);
  EXPECT_EQ(ScanInt64("9223372036854775807", 0), INT64_MAX);
  EXPECT_EQ(ScanInt64("99999999999999999999", 0), INT64_MAX);
  // A plus after the minus is accepted and does not change the sign.
  EXPECT_EQ(ScanInt64("-+12", 0), -12);
  EXPECT_EQ(ScanInt64("+12", 0), 12);
  EXPECT_EQ(ScanInt64("123456", 3), 123);
}

TEST(PrintTest, FixedFields) {
  char field[80];
  // The filler makes each written byte visible. The 'x' right behind the field shows that no
  // terminator is added, which would damage the next field of a record.
  std::memset(field, 'x', sizeof field);
  PrintInt(field, "%5d", 42);
  EXPECT_EQ(std::string(field, 7), "   42xx");
  std::memset(field, 'x', sizeof field);
  PrintDouble(field, "%10.3E", 1500.0);
  // The exponent letter comes out as D although the format asks for E.
  EXPECT_EQ(std::string(field, 11), " 1.500D+03x");
  std::memset(field, 'x', sizeof field);
  PrintFloat(field, "%6.2f", 2.5);
  EXPECT_EQ(std::string(field, 7), "  2.50x");

  // A format wider than the work buffer is cut, never overruns.
  std::memset(field, 'x', sizeof field);
  PrintInt(field, "%70d", 1);
  // The number stands at the right end of 70 columns, so the 63 that are kept hold blanks only.
  EXPECT_EQ(std::string(field, 63), std::string(63, ' '));
  EXPECT_EQ(field[63], 'x');

  EXPECT_STREQ(PrintInt64(INT64_MIN), "-9223372036854775808");
  EXPECT_STREQ(PrintInt64(0), "0");
  EXPECT_STREQ(PrintInt64(-5), "-5");

  std::memset(field, 'x', sizeof field);
  TextFieldFill(field, "ab", 5);
  EXPECT_EQ(std::string(field, 6), "ab   x");
  // Text longer than the width is cut to it, and the blanks from the call before stay behind it
  // because nothing beyond the width is touched.
  TextFieldFill(field, "abcdefgh", 3);
  EXPECT_EQ(std::string(field, 6), "abc  x");
}

TEST(PrintTest, FormatDouble) {
  struct Case {
    double value;
    const char* want;
  };
  // A value that is whole, or as near to it as 3.0000000000001, prints as a bare integer if it
  // fits the integer range. Others fill 24 columns, in fixed or exponent form, which leaves room
  // for the terminator in the 32-byte buffer.
  const Case cases[] = {
      {3.0, "3"},
      {-3.0, "-3"},
      {0.0, "0"},
      {5e9, "5000000000"},
      {3.0000000000001, "3"},
      {2.5, "           2.50000000000"},
      {0.00000001, "   1.000000000000000e-08"},
      {1e300, "  1.000000000000000e+300"},  // beyond the integer range
      {-1e19, "  -1.000000000000000e+19"},
      {123456789.25, "   1.234567892500000e+08"},
  };
  for (const Case& c : cases) {
    char buffer[32];
    EXPECT_EQ(FormatDouble(c.value, buffer), buffer);
    EXPECT_STREQ(buffer, c.want) << c.value;
  }
  // Without a buffer the function supplies the storage itself.
  EXPECT_STREQ(FormatDouble(7.0, nullptr), "7");
}

TEST(TextTest, CutAndCase) {
  char t[] = "abcdefgh";
  // The end of the text is kept, as is useful for paths: a limit of 5 leaves two dots and the last
  // three characters. With a limit of 2 the text stays as it is, although it is longer.
  EXPECT_STREQ(CutString(t, 5), "..fgh");
  char s[] = "abc";
  EXPECT_STREQ(CutString(s, 2), "abc");
  EXPECT_STREQ(CutString(s, 3), "abc");
  // Byte 233 lies outside ASCII and must survive both conversions unchanged.
  char m[] = "aZ\xe9q";
  EXPECT_STREQ(UCaseString(m), "AZ\xe9Q");
  EXPECT_STREQ(LCaseString(m), "az\xe9q");
}

TEST(MkNameTest, RotatesThroughThirtyTwoBuffers) {
  char* first = MkName("%d", 0);
  std::vector<char*> seen{first};
  for (int i = 1; i < 32; ++i) seen.push_back(MkName("%d", i));
  EXPECT_STREQ(first, "0");  // still valid after 31 further calls
  for (int i = 1; i < 32; ++i) EXPECT_NE(seen[i], first);
  // The 33rd call comes round to the first buffer and overwrites it, so a caller who needs a name
  // for longer has to copy it.
  char* again = MkName("%s", "next");
  EXPECT_EQ(again, first);
  EXPECT_STREQ(first, "next");

  std::string huge(5000, 'q');
  char* cut = MkName("%s", huge.c_str());
  // Longer results are cut at 1023 characters and still end with a terminator.
  EXPECT_EQ(std::strlen(cut), 1023u);
}

TEST(NumbersTest, SmallArithmetic) {
  EXPECT_EQ(NextMult(10, 4), 12);
  EXPECT_EQ(NextMult(12, 4), 12);
  EXPECT_EQ(NextMult(0, 4), 0);
  // INT_MAX - 1 is even and so already a multiple of 2; a step up to the next one would overflow.
  EXPECT_EQ(NextMult(INT_MAX - 1, 2), INT_MAX - 1);
  EXPECT_EQ(PowInt(2.0, 10), 1024.0);
  EXPECT_EQ(PowInt(3.0, 0), 1.0);
  // A negative exponent gives 1, like exponent 0, and not the reciprocal.
  EXPECT_EQ(PowInt(3.0, -2), 1.0);
  double whole = 0;
  EXPECT_DOUBLE_EQ(ZYQ_modf(2.75, &whole), 0.75);
  EXPECT_EQ(whole, 2.0);
  // The split goes toward zero, so both parts carry the sign: -2.75 is -2 and -0.75. Rounding down
  // would give -3 and 0.25.
  EXPECT_DOUBLE_EQ(ZYQ_modf(-2.75, &whole), -0.75);
  EXPECT_EQ(whole, -2.0);
}

// Global because the hook is a plain function pointer and cannot carry a captured variable.
std::vector<int> gSlept;
void RecordSleep(int us) { gSlept.push_back(us); }

TEST(USleepTest, HookAndDefault) {
  gSlept.clear();
  USleepHook old = InstallUSleepHook(RecordSleep);
  EXPECT_EQ(old, DefaultUSleepHook);
  USleep(0);
  USleep(-3);
  USleep(500);
  // Zero and negative times never reach the hook, so it records just the 500.
  EXPECT_EQ(gSlept, (std::vector<int>{500}));
  EXPECT_EQ(InstallUSleepHook(nullptr), RecordSleep);

  int64_t start = PLTMonotonicMillis();
  USleep(20000);
  // Allows one millisecond less than the 20 asked for, because the clock counts whole
  // milliseconds.
  EXPECT_GE(PLTMonotonicMillis() - start, 19);
  start = PLTMonotonicMillis();
  USleep(10);  // below one step: still at least one clock tick
  EXPECT_GE(PLTMonotonicMillis() - start, 1);
}

// Milliseconds a call takes on the real clock.
template <class Body>
int64_t MillisOf(Body body) {
  const int64_t start = PLTMonotonicMillis();
  body();
  return PLTMonotonicMillis() - start;
}

int gWakes = 0;
// The amount to add comes through the data pointer, so a correct count also shows that the
// registered pointer was handed back.
void CountWake(void* data) { gWakes += *static_cast<int*>(data); }

TEST(USleepTest, WatchedInputEndsTheSleepOnceUntilItIsRead) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // The answers tell the cases apart: -1 for nothing to wait on, 0 for no new input, 1 for new
  // input that ended the wait.
  EXPECT_EQ(IMPSleepUntilInput(1000, -1), -1);  // nothing to wait on
  IMPWatchDescriptor(ends[0]);
  // Watching twice counts as once: the single unwatch further down is enough to undo both calls.
  IMPWatchDescriptor(ends[0]);
  // Its waker is told of each arrival that ended a sleep, once.
  int one = 1;
  gWakes = 0;
  IMPSetInputWaker(ends[0], CountWake, &one);

  // Input arriving during the longest idle wait ends it long before.
  std::thread writer([&] {
    // The delay lets the main thread enter its sleep first. The limit of 400 ms lies well between
    // the write at 50 and the full 500.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(write(ends[1], "x", 1), 1);
  });
  EXPECT_LT(MillisOf([] { USleep(500000); }), 400);
  writer.join();
  EXPECT_EQ(gWakes, 1);

  // Left unread it ends no second wait at once, yet the wait is short: the
  // loop may take it in a later round.
  int answer = 9;
  EXPECT_LT(MillisOf([&] { answer = IMPSleepUntilInput(500000, -1); }), 400);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(gWakes, 1);
  // Another thread's sleeps are not ended by it.
  std::thread other([] { EXPECT_EQ(IMPSleepUntilInput(1000, -1), -1); });
  other.join();

  // Read, it is quiet again: the sleep runs its time, and new input ends
  // the next one at once.
  char byte = 0;
  ASSERT_EQ(read(ends[0], &byte, 1), 1);
  // Reading the byte makes the descriptor ready to report again; the following write is then
  // answered with 1 and a second wake.
  EXPECT_EQ(IMPSleepUntilInput(20000, -1), 0);
  ASSERT_EQ(write(ends[1], "y", 1), 1);
  EXPECT_EQ(IMPSleepUntilInput(500000, -1), 1);
  EXPECT_EQ(gWakes, 2);
  ASSERT_EQ(read(ends[0], &byte, 1), 1);
  EXPECT_EQ(IMPSleepUntilInput(1000, -1), 0);
  // Without a waker the input still ends the sleep.
  IMPSetInputWaker(ends[0], nullptr, nullptr);
  ASSERT_EQ(write(ends[1], "z", 1), 1);
  EXPECT_EQ(IMPSleepUntilInput(500000, -1), 1);
  EXPECT_EQ(gWakes, 2);
  IMPSetInputWaker(ends[0], CountWake, &one);

  // Unwatched (once is enough), it ends nothing and wakes nobody, even
  // watched again.
  IMPUnwatchDescriptor(ends[0]);
  EXPECT_EQ(IMPSleepUntilInput(1000, -1), -1);
  IMPWatchDescriptor(ends[0]);
  // The unread "z" is still in the pipe, and a renewed watch treats it as new input. The count
  // stays at 2 because unwatching also dropped the waker.
  EXPECT_EQ(IMPSleepUntilInput(500000, -1), 1);
  EXPECT_EQ(gWakes, 2);
  IMPUnwatchDescriptor(ends[0]);
  // The byte is still unread, but without a watch it no longer shortens the sleep.
  EXPECT_GE(MillisOf([] { USleep(20000); }), 19);
  close(ends[0]);
  close(ends[1]);
}

TEST(LUTest, FactorsWithPartialPivoting) {
  int n = 3;
  const double original[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  double a[9];
  std::memcpy(a, original, sizeof a);
  int ipvt[3] = {0, 0, 0};
  int status = 99;
  // The matrix is replaced by its factors, U on and above the diagonal and the multipliers of L
  // below it. That is why the test works on a copy.
  ddcompc(&n, a, ipvt, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ipvt[0], 3);  // largest in column 1 is row 3
  // Rebuild P*A from L*U by replaying the row swaps on the original.
  double pa[9];
  std::memcpy(pa, original, sizeof pa);
  int sign = 1;
  for (int k = 0; k < n - 1; ++k) {
    // Pivot rows are counted from 1, so 3 in ipvt[0] means index 2. The swaps must be replayed in
    // the order of k, since a later one acts on rows already moved.
    int p = ipvt[k] - 1;
    if (p != k) {
      sign = -sign;
      for (int j = 0; j < n; ++j) std::swap(pa[k * n + j], pa[p * n + j]);
    }
  }
  // The last entry has no row to choose and holds the sign of the permutation instead: 1 after an
  // even number of swaps, -1 after an odd one.
  EXPECT_EQ(ipvt[n - 1], sign);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0;
      // L has ones on its diagonal that are not stored, because that place holds U; hence the 1.0
      // when k equals i. Terms beyond min(i, j) are zero in one of the factors.
      for (int k = 0; k <= std::min(i, j); ++k) sum += (k == i ? 1.0 : a[i * n + k]) * a[k * n + j];
      EXPECT_NEAR(sum, pa[i * n + j], 1e-12) << i << "," << j;
    }
}

TEST(LUTest, SingularMatrices) {
  struct Case {
    int n;
    std::vector<double> m;
    int status;
  };
  // In the second case row 2 becomes the pivot and the multiplier is 1/2, so the last pivot is 2 -
  // 0.5 * 4 = 0. The singular matrix shows at no earlier step.
  const Case cases[] = {
      {2, {0, 1, 0, 2}, -1},                 // zero column
      {2, {1, 2, 2, 4}, -1},                 // dependence shows in the last pivot
      {3, {1, 2, 3, 2, 4, 6, 1, 1, 1}, -1},  // dependent rows
      {2, {2, 0, 0, 3}, 0},
      {1, {5}, 0},
      {1, {0}, -1},
  };
  for (const Case& c : cases) {
    std::vector<double> a = c.m;
    std::vector<int> ipvt(c.n, 0);
    int n = c.n, status = 7;
    ddcompc(&n, a.data(), ipvt.data(), &status);
    EXPECT_EQ(status, c.status) << c.n << " " << c.m[0] << c.m[1];
    // The sign is set even when the matrix is singular, and for a 1 by 1 matrix.
    EXPECT_EQ(std::abs(ipvt[c.n - 1]), 1);
  }
}

// Runs the test body in a fresh working directory.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  // Goes back before dir_ is destroyed, so the process does not stand in a directory that is going
  // away.
  void TearDown() override { ASSERT_EQ(chdir(old_.c_str()), 0); }
  TempDir dir_;
  std::string old_;
};

using CTempFileTest = InTempDir;

TEST_F(CTempFileTest, RecordsAndSharedCopies) {
  CTempFile file;
  ASSERT_TRUE(file.Create(2, 0, 0));
  std::string name = file.FileName();
  EXPECT_EQ(access(name.c_str(), F_OK), 0);
  const int32_t r1[2] = {1, 2}, r3[2] = {5, 6};
  // Records count from 1 and can be written in any order. Record 3 goes first, and the file then
  // spans three records of two 4-byte integers, the 24 bytes checked below, with record 2 never
  // written.
  EXPECT_TRUE(file.WriteLine(3, r3));
  EXPECT_TRUE(file.WriteLine(1, r1));
  int32_t got[2] = {0, 0};
  EXPECT_TRUE(file.ReadLine(3, got));
  EXPECT_EQ(got[0], 5);
  EXPECT_EQ(got[1], 6);
  EXPECT_EQ(ReadFile(dir_.file(name)).size(), 24u);

  {
    CTempFile copy(file);
    file.Close();  // closes the one file for both
    // Copies share one open file, so closing through one holder makes the other fail too, and the
    // file leaves the disk at once.
    EXPECT_FALSE(copy.ReadLine(1, got));
  }
  EXPECT_NE(access(name.c_str(), F_OK), 0);
  EXPECT_FALSE(file.WriteLine(1, r1));

  CTempFile* last = nullptr;
  {
    CTempFile a;
    ASSERT_TRUE(a.Create(1, 0, 0));
    // Allocated on the heap so that the copy can outlive a, which is destroyed at the end of this
    // block.
    last = new CTempFile(a);
  }
  // The file outlives the first holder and goes with the last one.
  std::string second = last->FileName();
  int32_t v = 9;
  EXPECT_TRUE(last->WriteLine(1, &v));
  EXPECT_EQ(access(second.c_str(), F_OK), 0);
  delete last;
  EXPECT_NE(access(second.c_str(), F_OK), 0);
}

using CCLTestLog = InTempDir;

TEST_F(CCLTestLog, WritesResultsAndAppends) {
  std::string log = dir_.file("log.txt");
  EXPECT_EQ(CCLStartTest(log.c_str()), 1);
  CCLLogSuccess("first");
  CCLLogError("second", "x=%d", 3);
  // The result is 0 if an error was logged since the start and 1 otherwise. The next start clears
  // that state but appends to the same log, so the second run ends with 1.
  EXPECT_EQ(CCLEndTest(), 0);
  EXPECT_EQ(ReadFile(log), "Success in first\nERROR in second\nx=3\n");

  EXPECT_EQ(CCLStartTest(log.c_str()), 1);
  CCLLogSuccess("third");
  EXPECT_EQ(CCLEndTest(), 1);
  EXPECT_EQ(ReadFile(log), "Success in first\nERROR in second\nx=3\nSuccess in third\n");

  CCLStartTest(nullptr);
  CCLLogError("quiet", "nothing written");
  // Without a log name nothing is written, but the error still counts toward the result.
  EXPECT_EQ(CCLEndTest(), 0);

  testing::internal::CaptureStdout();
  CCLStartTest("<stdout>");
  CCLLogSuccess("out");
  EXPECT_EQ(CCLEndTest(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Success in out\n");
}

}  // namespace

// The field follows the Fortran convention: its length comes by pointer, it has no terminator, and
// a short result is padded with blanks. Here 13 characters of path are followed by 11 blanks.
TEST(UtilitiesCallable, ImpexpExpandsAFixedLengthFieldInPlace) {
  setenv("ZYQ_IMPEXP_TEST", "/data/x", 1);
  char field[32];
  std::memset(field, '#', sizeof field);
  const char text[] = "$(ZYQ_IMPEXP_TEST)/a.pix";  // fills the 24-byte field
  // Copies 24 bytes and leaves out the terminator, so the function has to rely on the length
  // alone.
  std::memcpy(field, text, sizeof text - 1);
  int length = 24;
  impexp_(field, &length);
  EXPECT_EQ(std::string(field, 24), "/data/x/a.pix           ");
  EXPECT_EQ(std::string(field + 24, 8), "########");  // beyond the field untouched
  unsetenv("ZYQ_IMPEXP_TEST");
}

}  // namespace utilities_test

/*
 * Checks the parameter file from two sides: what the IMP functions return, and which bytes they
 * leave on disk, decoded here by small readers of its own. The fixture moves into a new folder,
 * creates PRM.PRM and leaves it open for writing, so a test can define and fill parameters at
 * once. Tests that look at the bytes close the file with IMPOpen(0) first. Open mode, file name
 * and error number are globals, and the working directory belongs to the whole process, so a
 * change made by one test reaches the next unless it is put back.
 */
#include "base/low/prmfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/nls.h"
#include "testsupport.h"

namespace prmfile_test {

namespace {

// Independent reader of the stored fields: little-endian, offsets from the
// start of the file.
int32_t RawInt(const std::string& bytes, size_t at) {
  // Read as unsigned, because a plain char of 0xFF may widen to -1 and spoil the higher bytes. The
  // caller must see to it that four bytes exist at the offset.
  const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
  // The top byte is widened to uint32_t before the shift, since 0x80 or more shifted by 24 does
  // not fit an int. Bytes FF FF FF FF come out as -1.
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}
float RawFloat(const std::string& bytes, size_t at) {
  int32_t i = RawInt(bytes, at);
  float f;
  // Takes over the bit pattern instead of converting the number: the integer 0xBF800000 becomes
  // the float -1.0.
  std::memcpy(&f, &i, 4);
  return f;
}
std::string RawText(const std::string& bytes, size_t at, size_t n) { return bytes.substr(at, n); }

// A group is 34 blocks of 512 bytes, 17408 in all. Its header holds 16 bytes and 126 keys of 8
// bytes, exactly 1024; the 126 slots of 128 bytes after it end at 17152, inside the last block.
const size_t kGroup = 34 * 512;
// Groups count from 0 but positions from 1, so SlotAt(1, 1) is 17408 + 1024 = 18432.
size_t SlotAt(size_t group, int position) { return group * kGroup + 1024 + (position - 1) * 128; }

// Environment variables set for one test and restored afterwards.

void ResetParameterState() {
  // Closes the file, then clears prmOpen and the chosen name. After this, reads give status 1 even
  // though PRM.PRM is still in the working directory, which the test of failed reads depends on.
  IMPOpen(0);
  IMPInfo.prmOpen = 0;
  IMPSetPRMFilename(nullptr);
}

// Runs in a folder of its own holding a fresh parameter file, open for
// reading and writing.
class ParameterFileTest : public ::testing::Test {
 protected:
  // The old directory is noted before the move so that TearDown can return to it, and the move
  // comes before IMPCreate, which makes the file in the current directory. Clearing earlier errors
  // and parameter state first keeps a previous test from deciding how this one starts.
  void SetUp() override {
    NLSClearDatabase();
    IMPFatal(0);
    ResetParameterState();
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    ASSERT_EQ(IMPCreate(), 1);
    ASSERT_EQ(IMPInfo.prmMode, -1);
  }
  // The directory is changed back here, before the members are destroyed, so the process no longer
  // stands in dir_ when that object goes away.
  void TearDown() override {
    ResetParameterState();
    NLSClearDatabase();
    ASSERT_EQ(chdir(cwd_), 0);
  }
  std::string Bytes() { return ReadFile(dir_.file("PRM.PRM")); }

  // The order of these members matters: noRegistry_ takes its value from registry_, and members
  // are built in the order of declaration and destroyed in reverse.
  TempDir dir_, registry_;
  ScopedEnv noRegistry_{"ZYQ_REGISTRY_DIR", registry_.path().c_str()};
  // This variable outranks the other sources of the file name, so a value inherited from the shell
  // would send the tests to a different file.
  ScopedEnv noOverride_{"ZYQ_PRMPRM", nullptr};
  ScopedEnv locale_{"ZYQLOCALE", "prmtestlocale"};
  char cwd_[4096];
};

TEST_F(ParameterFileTest, ParametersAreStoredAsLaidOut) {
  // The key ends at the semicolon and is raised to upper case, so this parameter is stored and
  // found as ABC.
  ASSERT_EQ(IMPDefParm("abc;def", "Some text", 'C', 0, 0, 0, "deftext"), 1);
  ASSERT_EQ(IMPDefParm("range", "Levels", 'N', -1, 0, 255, nullptr), 1);
  IMPPutChar("ABC", "hello");
  // With the range 0 to 255 and the default -1, these become 255, 0, -1 and 7. The -1 lies outside
  // the range but equals the default, so it is not clamped.
  const float values[] = {300, -5, -1, 7};
  ASSERT_EQ(IMPPutReal("RANGE", values, 4), 0);
  IMPOpen(0);

  std::string b = Bytes();
  ASSERT_GE(b.size(), 3u * 512);
  // The header starts with the number of key positions in use. The word at byte 8 stays 0 as long
  // as no further group follows.
  EXPECT_EQ(RawInt(b, 0), 2);
  EXPECT_EQ(RawInt(b, 4), 0);
  EXPECT_EQ(RawInt(b, 8), 0);
  EXPECT_EQ(RawInt(b, 12), 0);
  EXPECT_EQ(RawText(b, 16, 8), "ABC     ");
  EXPECT_EQ(RawText(b, 24, 8), "RANGE   ");
  EXPECT_EQ(RawText(b, 32, 8), "        ");

  size_t c = SlotAt(0, 1);
  EXPECT_EQ(RawInt(b, c), 0);
  // The explicit length is needed because a string built from the literal alone would stop at its
  // first zero byte. Default texts are padded with zeros to 12 bytes, descriptions with blanks to
  // 32.
  EXPECT_EQ(RawText(b, c + 4, 12), std::string("deftext\0\0\0\0\0", 12));
  EXPECT_EQ(RawText(b, c + 16, 16), std::string(16, '\0'));
  EXPECT_EQ(RawText(b, c + 32, 32), "Some text" + std::string(23, ' '));
  EXPECT_EQ(RawText(b, c + 64, 64), "hello" + std::string(59, '\0'));

  // A numeric slot has type word 1 where a character slot has 0, and the bytes that hold a default
  // text there hold the default, minimum and maximum as floats here.
  size_t n = SlotAt(0, 2);
  EXPECT_EQ(RawInt(b, n), 1);
  EXPECT_EQ(RawFloat(b, n + 4), -1.0f);
  EXPECT_EQ(RawFloat(b, n + 8), 0.0f);
  EXPECT_EQ(RawFloat(b, n + 12), 255.0f);
  EXPECT_EQ(RawText(b, n + 32, 32), "Levels" + std::string(26, ' '));
  // Clamped to the range; the default is kept as the end mark.
  const float stored[16] = {255, 0, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(RawFloat(b, n + 64 + 4 * i), stored[i]) << i;

  // Read back through the closed file: the list ends at the first -1.
  char text[65];
  ASSERT_EQ(IMPGetChar("abc", text, 64), 0);
  EXPECT_STREQ(text, "hello");
  // The size argument counts characters without the terminator, so a limit of 64 needs a buffer of
  // 65.
  ASSERT_EQ(IMPGetChar("abc", text, 3), 0);
  EXPECT_STREQ(text, "hel");
  float reals[16];
  // Only 255 and 0 are counted; the 7 is in the file, but it stands behind the end mark.
  EXPECT_EQ(IMPGetNumeric("RANGE", "R", reals, 16), 2);
  EXPECT_EQ(reals[0], 255.0f);
  EXPECT_EQ(reals[1], 0.0f);
  int32_t ints[16];
  EXPECT_EQ(IMPGetNumeric("range", "I", ints, 1), 1);
  EXPECT_EQ(ints[0], 255);
  EXPECT_EQ(IMPInfo.prmMode, 0);

  char description[33], deftext[13];
  float d = 0, lo = 0, hi = 0;
  // Outputs that the caller does not want may be null. A key that is unknown and one that is
  // malformed both answer '*', so this call cannot tell them apart.
  EXPECT_EQ(IMPGetDefault("ABC", description, deftext, nullptr, nullptr, nullptr), 'C');
  EXPECT_STREQ(deftext, "deftext");
  EXPECT_EQ(IMPGetDefault("RANGE", description, nullptr, &d, &lo, &hi), 'N');
  EXPECT_EQ(std::string(description), "Levels" + std::string(26, ' '));
  EXPECT_EQ(d, -1.0f);
  EXPECT_EQ(hi, 255.0f);
  EXPECT_EQ(IMPGetDefault("NONE", nullptr, nullptr, nullptr, nullptr, nullptr), '*');
  EXPECT_EQ(IMPGetDefault("1BAD", nullptr, nullptr, nullptr, nullptr, nullptr), '*');
}

TEST_F(ParameterFileTest, ReadFailuresGiveTheirStatus) {
  ASSERT_EQ(IMPDefParm("TEXT", "", 'C', 0, 0, 0, "x"), 1);
  ASSERT_EQ(IMPDefParm("NUM", "", 'N', -1, 0, 1, nullptr), 1);
  float cells[4];
  char text[65];
  struct Case {
    const char* key;
    int status;
  } cases[] = {{"MISSING", 2}, {"9BAD", 12}, {"TEXT", 4}};
  for (const Case& c : cases) {
    // Cleared for each key, so that a status left by the previous case cannot pass for this one.
    // The return value is -1 in all three cases; only imp_errno says why.
    imp_errno = 0;
    EXPECT_EQ(IMPGetNumeric(c.key, "R", cells, 4), -1) << c.key;
    EXPECT_EQ(imp_errno, c.status) << c.key;
  }
  EXPECT_EQ(IMPGetChar("NUM", text, 64), 1);
  EXPECT_EQ(IMPGetChar("MISSING", text, 64), 1);

  // With no file available every read fails with status 1.
  ResetParameterState();
  imp_errno = 0;
  EXPECT_EQ(IMPGetChar("TEXT", text, 64), 1);
  EXPECT_EQ(imp_errno, 1);
  imp_errno = 0;
  EXPECT_EQ(IMPGetNumeric("NUM", "R", cells, 4), -1);
  EXPECT_EQ(imp_errno, 1);
  // ... and writes do nothing.
  EXPECT_EQ(IMPDefParm("NEW", "", 'C', 0, 0, 0, "x"), 0);
}

// A group has room for 126 keys, so the 127th has to open a new one. Each key serves as its own
// default text, and a new definition starts with its default as value, which lets each slot be
// recognised by its content.
TEST_F(ParameterFileTest, TheHundredTwentySeventhKeyStartsASecondGroup) {
  char key[16];
  for (int i = 1; i <= 127; ++i) {
    std::snprintf(key, sizeof key, "K%03d", i);
    ASSERT_EQ(IMPDefParm(key, "", 'C', 0, 0, 0, key), 1) << key;
  }
  int block = 0, word = 0;
  EXPECT_EQ(impsrhc("K005    ", &block, &word), 0);
  // Blocks count from 1. K005 lies at byte 1024 + 4 * 128 = 1536, which is three full blocks in,
  // hence block 4 and word 0. K127 lies at 18432, 36 blocks in, hence block 37.
  EXPECT_EQ(block, 4);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(impsrhc("K127    ", &block, &word), 0);
  EXPECT_EQ(block, 37);
  EXPECT_EQ(word, 0);
  EXPECT_EQ(impsrhc("K200    ", &block, &word), 2);
  IMPOpen(0);

  std::string b = Bytes();
  EXPECT_EQ(RawInt(b, 0), 126);
  EXPECT_EQ(RawInt(b, 8), 1);
  // The last key of a full group starts at byte 16 + 125 * 8 = 1016 and ends at 1024, right where
  // the slots begin.
  EXPECT_EQ(RawText(b, 16 + 125 * 8, 8), "K126    ");
  EXPECT_EQ(RawInt(b, kGroup), 1);
  EXPECT_EQ(RawInt(b, kGroup + 8), 0);
  EXPECT_EQ(RawText(b, kGroup + 16, 16), "K127            ");
  EXPECT_EQ(RawText(b, SlotAt(1, 1) + 64, 5), std::string("K127\0", 5));
  EXPECT_EQ(RawText(b, SlotAt(0, 126) + 64, 5), std::string("K126\0", 5));

  // A fresh open walks from the first group to the second.
  char text[65];
  ASSERT_EQ(IMPGetChar("K127", text, 64), 0);
  EXPECT_STREQ(text, "K127");
  // The search has to go back to the first group after a hit in the second.
  ASSERT_EQ(IMPGetChar("K001", text, 64), 0);
  EXPECT_STREQ(text, "K001");
}

TEST_F(ParameterFileTest, EmptyTextPutsTheDefaultAndRedefinitionGetsANewSlot) {
  ASSERT_EQ(IMPDefParm("NAME", "d", 'C', 0, 0, 0, "fallback"), 1);
  IMPPutChar("NAME", "given");
  IMPPutChar("NAME", "");
  char text[65];
  ASSERT_EQ(IMPGetChar("NAME", text, 64), 0);
  EXPECT_STREQ(text, "fallback");

  // A 64-character value fills the field with no terminator.
  std::string full(64, 'x');
  // Of these 68 characters 64 are kept. The reader supplies the terminator that the stored field
  // lacks, in the 65th byte of text.
  IMPPutChar("NAME", (full + "tail").c_str());
  ASSERT_EQ(IMPGetChar("NAME", text, 64), 0);
  EXPECT_EQ(std::string(text), full);

  EXPECT_EQ(IMPUndefineParm("NAME"), 1);
  EXPECT_EQ(IMPUndefineParm("NAME"), 0);
  EXPECT_EQ(IMPGetChar("NAME", text, 64), 1);
  ASSERT_EQ(IMPDefParm("NAME", "d", 'C', 0, 0, 0, "again"), 1);
  ASSERT_EQ(IMPGetChar("NAME", text, 64), 0);
  EXPECT_STREQ(text, "again");
  IMPOpen(0);

  std::string b = Bytes();
  // The count covers positions ever used, not keys still defined: removing NAME blanks its entry,
  // and the new definition takes position 2. The value in the abandoned slot stays as it was.
  EXPECT_EQ(RawInt(b, 0), 2);
  EXPECT_EQ(RawText(b, 16, 16), "        NAME    ");
  EXPECT_EQ(RawText(b, SlotAt(0, 1) + 64, 64), full);
  EXPECT_EQ(RawText(b, SlotAt(0, 2) + 64, 6), std::string("again\0", 6));
}

TEST_F(ParameterFileTest, WritersReportBadKeysAsErrors) {
  ASSERT_EQ(IMPDefParm("NUM", "", 'N', -1, 0, 1, nullptr), 1);
  ASSERT_EQ(IMPDefParm("TXT", "", 'C', 0, 0, 0, ""), 1);
  float one = 1;
  struct Case {
    const char* key;
    int count;
    int number;
  } cases[] = {{"1NUM", 1, 350}, {"NOPE", 1, 11}, {"TXT", 1, 354}, {"NUM", 17, 11}, {"NUM", -1, 11}};
  // IMPPutReal reports through its return value and imp_errno, whereas IMPPutChar below raises a
  // fatal error. The counts 17 and -1 fall outside the 16 cells of a slot.
  for (const Case& c : cases) {
    EXPECT_EQ(IMPPutReal(c.key, &one, c.count), 1) << c.key;
    EXPECT_EQ(imp_errno, c.number) << c.key;
  }

  struct CharCase {
    const char* key;
    const char* text;
  } charCases[] = {{"a-b", "Invalid parameter name `a-b'."},
                   {"NOPE", "Parameter not found `NOPE'."},
                   {"NUM", "IMPPutChar() called for a non-character parameter."}};
  for (const CharCase& c : charCases) {
    // IMPTrap gives 0 when the call inside it is cut off by an error, which lets the test go on
    // and look at the error's type and text.
    EXPECT_EQ(IMPTrap([&] { IMPPutChar(c.key, "x"); }), 0) << c.key;
    EXPECT_EQ(imp_errtype, IMP_FATAL);
    ASSERT_NE(imp_errstring, nullptr);
    EXPECT_NE(std::strstr(imp_errstring, c.text), nullptr) << imp_errstring;
  }
}

TEST_F(ParameterFileTest, KeysAreBuiltAndChecked) {
  struct Case {
    const char* text;
    const char* key;
    int rc;
  } cases[] = {{"MONITOR;", "MONITOR ", 0},   {"TERMINAL;", "TERMINAL", 0}, {"abc;def", "ABC     ", 0},
               {"longername", "LONGERNA", 0}, {"E042", "E042    ", 0},      {"A.B$#:_9", "A.B$#:_9", 0},
               {"1ABC", "1ABC    ", 12},      {"A-B", "A-B     ", 12},      {"", "        ", 12},
               {";X", "        ", 12}};
  // The key is filled in even when the name is refused: eight characters padded with blanks, plus
  // a terminator. A long name is cut, not refused; an empty one, or one with nothing before the
  // semicolon, gives 12.
  for (const Case& c : cases) {
    char key[9];
    EXPECT_EQ(impkeyc(c.text, key), c.rc) << c.text;
    EXPECT_STREQ(key, c.key) << c.text;
  }
  char key[9];
  EXPECT_EQ(impkeyc(nullptr, key), 12);
}

TEST_F(ParameterFileTest, OpenModesAndRefusals) {
  // Already open for reading and writing: a request to read does nothing.
  EXPECT_EQ(IMPOpen(1), 0);
  EXPECT_EQ(IMPInfo.prmMode, -1);
  // Mode 0 closes and may be repeated. Mode 1 opens for reading, and asking for -1 afterwards
  // raises the open file to reading and writing, while the opposite request leaves the higher mode
  // in place.
  EXPECT_EQ(IMPOpen(0), 0);
  EXPECT_EQ(IMPOpen(0), 0);
  EXPECT_EQ(IMPOpen(1), 0);
  EXPECT_EQ(IMPInfo.prmMode, 1);
  EXPECT_EQ(IMPOpen(-1), 0);
  EXPECT_EQ(IMPInfo.prmMode, -1);
  IMPOpen(0);

  IMPSetPRMFilename("absent.prm");
  EXPECT_EQ(IMPOpen(1), 1);

  // A text file is no parameter file.
  WriteFile(dir_.file("foreign.prm"),
            std::string("This is just some text, it holds no keys at all.\n") + std::string(2000, 'x'));
  // Status 15 tells a file with the wrong content from status 1, a file that cannot be opened. The
  // refusal must leave the mode at 0.
  IMPSetPRMFilename("foreign.prm");
  EXPECT_EQ(IMPOpen(1), 15);
  EXPECT_EQ(IMPInfo.prmMode, 0);
  EXPECT_EQ(IMPOpen(-1), 15);
  char text[65];
  EXPECT_EQ(IMPGetChar("ABC", text, 64), 1);

  // A read-only file opens for reading only.
  IMPSetPRMFilename(nullptr);
  chmod(dir_.file("PRM.PRM").c_str(), 0444);
  EXPECT_EQ(IMPOpen(-1), 1);
  EXPECT_EQ(IMPOpen(1), 0);
  IMPOpen(0);
  chmod(dir_.file("PRM.PRM").c_str(), 0644);
}

TEST_F(ParameterFileTest, FileNameOverrides) {
  EXPECT_STREQ(IMPGetPRMFilename(), "PRM.PRM");
  IMPSetPRMFilename("mine.prm");
  EXPECT_STREQ(IMPGetPRMFilename(), "mine.prm");

  char a0[] = "task", a1[] = "-prmprm", a2[] = "first.prm", a3[] = "-prmprm", a4[] = "second.prm";
  char* args[] = {a0, a1, a2, a3, a4, nullptr};
  int savedArgc = IMPInfo.argc;
  StringList savedArgs = IMPInfo.args;
  IMPInfo.argc = 5;
  IMPInfo.args = args;
  // The last -prmprm wins over earlier ones and over the name set by IMPSetPRMFilename; the
  // environment variable then wins over both.
  EXPECT_STREQ(IMPGetPRMFilename(), "second.prm");
  ScopedEnv override("ZYQ_PRMPRM", "env.prm");
  EXPECT_STREQ(IMPGetPRMFilename(), "env.prm");
  IMPInfo.argc = savedArgc;
  IMPInfo.args = savedArgs;
}

TEST_F(ParameterFileTest, NumberedErrorTextsReachTheErrorReport) {
  ASSERT_EQ(IMPDefParm("E042", "", 'C', 0, 0, 0, ""), 1);
  IMPPutChar("E042", "The answer went missing");
  // Error 42 is looked up under the key E042, and the stored text is added below the caller's
  // message.
  EXPECT_EQ(IMPTrap([] { IMPError(42, IMP_ERROR, "Looking for it"); }), 0);
  EXPECT_EQ(imp_errno, 42);
  ASSERT_NE(imp_errstring, nullptr);
  EXPECT_NE(std::strstr(imp_errstring, "Looking for it\nE042 ... The answer went missing\n"), nullptr) << imp_errstring;
}

TEST_F(ParameterFileTest, ErrorTextsFallBackToTheMasterFile) {
  // Build a master file in a home tree, then leave the task without one.
  ASSERT_EQ(IMPDefParm("E043", "", 'C', 0, 0, 0, ""), 1);
  IMPPutChar("E043", "Told by the master");
  ResetParameterState();
  TempDir home, empty;
  // Group and master point to an empty folder, so that the search can end only in the home tree.
  ScopedEnv group("ZYQGROUP", empty.path().c_str());
  ScopedEnv master("ZYQMASTER", empty.path().c_str());
  ASSERT_EQ(mkdir((home.path() + "/pro").c_str(), 0700), 0);
  // The file was closed above before it is moved; the move also takes it away from the task's own
  // folder.
  ASSERT_EQ(rename(dir_.file("PRM.PRM").c_str(), (home.path() + "/pro/PRM.PRM").c_str()), 0);
  std::string savedHome = IMPMunge("$ZYQHOME");
  IMPSetZYQHome(home.path().c_str());

  const char* text = IMPFetchErrorMessage(43);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "Told by the master");
  EXPECT_EQ(IMPFetchErrorMessage(44), nullptr);
  // Fetching the text must not leave the master open as if it were the task's own file.
  EXPECT_EQ(IMPInfo.prmOpen, 0);
  EXPECT_EQ(IMPInfo.prmMode, 0);

  // The same master serves as the source of a task's own copy.
  EXPECT_EQ(IMPAcquirePRMFile(nullptr, 0), 1);
  // An existing copy is kept and reported as 0, unless the second argument asks for a new one.
  EXPECT_EQ(IMPAcquirePRMFile(nullptr, 0), 0);
  EXPECT_EQ(IMPAcquirePRMFile(nullptr, 1), 1);
  EXPECT_EQ(IMPOpen(-1), 0);
  char value[65];
  ASSERT_EQ(IMPGetChar("E043", value, 64), 0);
  EXPECT_STREQ(value, "Told by the master");
  IMPSetZYQHome(savedHome.c_str());
}

TEST(ParameterEncodeTest, RealsFitTheirWidth) {
  struct Case {
    double value;
    int width;
    const char* text;
  } cases[] = {{42, 9, "       42"},
               {0.5, 9, "      0.5"},
               {-7, 4, "  -7"},
               {1.0 / 3, 9, " 0.333333"},
               {1234.56789, 6, "1234.5"},
               {1e-7, 9, "    1e-07"},
               {1.23456789e20, 9, " 1.23e+20"},
               {1e9, 12, "       1e+09"},
               {12345678, 9, " 12345678"},
               {123456789, 9, " 1.23e+08"}};
  for (const Case& c : cases) {
    char field[32];
    // The encoder writes exactly the given width, right-aligned and without a terminator. The
    // filler shows whether it went one character too far, and the comparison has to name the
    // length.
    std::memset(field, '#', sizeof field);
    IMPRealEncode(c.value, c.width, field);
    EXPECT_EQ(std::string(field, c.width), c.text) << c.value;
    EXPECT_EQ(field[c.width], '#') << c.value;
  }
}

TEST_F(ParameterFileTest, SeeParmPrintsOneParameter) {
  // Shown right-aligned in a column of nine characters, like the numbers, hence the two blanks
  // before the word in the expected line.
  std::strcpy(IMPInfo.missingText, "MISSING  ");
  ASSERT_EQ(IMPDefParm("FILE", "Input file", 'C', 0, 0, 0, ""), 1);
  ASSERT_EQ(IMPDefParm("CHAN", "Channels", 'N', -9999, -1000, 1000, nullptr), 1);
  IMPPutChar("FILE", "irvine.pix");
  // As a list, a negative entry ends a range that begins at the entry before it: 1, 3, -6 stands
  // for 1, 3, 4, 5, 6. These five members fit 1 to 5 but are one short of 6. Read as reals they
  // are three values, one short of 4.
  const float list[] = {1, 3, -6};
  IMPPutReal("CHAN", list, 3);

  std::string pad = std::string(32 - 10, ' ');
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMPSeeParm("FILE", 'U', 1, 64), 0);
  EXPECT_EQ(IMPSeeParm("CHAN", 'L', 1, 5), 0);
  EXPECT_EQ(IMPSeeParm("CHAN", 'L', 6, 9), -1);
  EXPECT_EQ(IMPSeeParm("CHAN", 'R', 4, 16), -1);
  std::string out = testing::internal::GetCapturedStdout();
  std::string head = "CHAN    - Channels" + std::string(24, ' ');
  EXPECT_EQ(out, "FILE    - Input file" + pad + ":IRVINE.PIX\n" + head + "}        1        3       -6\n" + head +
                     "}        1        3       -6    (1*MISSING)\n" + head +
                     ">        1        3       -6  MISSING\n");

  // Ranges to the far end of the int count their members without wrapping.
  ASSERT_EQ(IMPDefParm("HUGE", "Ranges", 'N', 0, -2147483648.0, 2147483647.0, nullptr), 1);
  // The magnitude is 2^31 - 128, the largest float below 2^31. With 16 members allowed, 2147483506
  // extra ones mean 2147483522 in total.
  const float far[] = {-2147483520.0f, -2147483520.0f, 1};
  IMPPutReal("HUGE", far, 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(IMPSeeParm("HUGE", 'L', 1, 16), -1);
  out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("(2147483506*EXTRA)"), std::string::npos) << out;
}

// A negative status prints its message and returns; a positive one ends the process with code 1.
// The ending calls run in a child process of the test framework, which matches only their stderr,
// so the message on stdout is checked with the returning form.
TEST_F(ParameterFileTest, StatusMessagesEndTheTask) {
  testing::internal::CaptureStdout();
  impmsgc(-2, "TASK", "note");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: [TASK] note\nI002... NO SUCH PARAMETER       \n");
  EXPECT_EXIT(impmsgc(1, "TASK", nullptr), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(IMPSeeParm("NOSUCH", 'C', 0, 0), testing::ExitedWithCode(1), "");
}

}  // namespace

}  // namespace prmfile_test

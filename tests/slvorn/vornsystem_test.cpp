/*
 * Runs short scripts against the real file system, environment and working directory and compares
 * what they print and which errors they raise. Each case holds a script, its expected output and
 * its expected error text. In the scripts run through CheckIn, "@" stands for the test's temporary
 * folder; Check runs those that need no folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/low/diskfile.h"
#include "slvorn/vornintrinsic.h"
#include "vornrun.h"

namespace vornsystem_test {

namespace {

struct System : vorntest::InFolder {
  // A script stopped by an error never reaches its own close calls, so files left open are closed
  // here. The environment belongs to the whole process and would otherwise carry the variable into
  // later tests.
  void TearDown() override {
    CloseAllScriptFiles();
    unsetenv("VORN_SYSTEM_EMPTY");
    Scripted::TearDown();
  }
};

TEST_F(System, PathsDirectoriesAndStatus) {
  // A variable that is set but empty prints as one blank, while one that was never set prints as
  // nothing; the first case tells them apart as "[][ ]".
  setenv("VORN_SYSTEM_EMPTY", "", 1);
  { std::ofstream(dir.file("ten.dat")) << "0123456789"; }
  struct stat status;
  ASSERT_EQ(stat(dir.file("ten.dat").c_str(), &status), 0);
  char fields[80];
  // Builds the status text expected from GetStat: the letter F and six fields of 11 characters, 1
  // + 6 * 11 = 67, padded with 7 blanks to 74. Mode and inode keep their low 16 bits only, so an
  // inode of 70000 shows as 4464.
  std::snprintf(fields, sizeof fields, "F%11d%11ld%11ld%11d%11ld%11d", 10, static_cast<long>(status.st_atime),
                static_cast<long>(status.st_mtime), static_cast<int>(status.st_mode & 0xffff),
                static_cast<long>(status.st_dev), static_cast<int>(status.st_ino & 0xffff));
  const std::string stat74 = std::string(fields) + std::string(74 - 67, ' ');
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The cases take c_str() of these strings, so they must be named and outlive the CheckIn call.
  const std::string printed = "[" + stat74 + "]\n", here = std::string(cwd) + "\n";
  // The cases share one folder and run in order. The first MkDirectory returns 1 and the repeated
  // one 0; GetDirectory then counts 2 entries, ten.dat and made. A case that creates another file
  // before that one changes the count.
  const Case cases[] = {
      {"PRINT \"[\", GetEnv(\"VORN_SYSTEM_NEVER_SET\"), \"][\", GetEnv(\"VORN_SYSTEM_EMPTY\"), \"]\"", "[][ ]\n", ""},
      {"CALL SetEnv(\"VORN_SYSTEM_EMPTY\", \"now\")\nPRINT GetEnv(\"VORN_SYSTEM_EMPTY\")", "now\n", ""},
      {"PRINT MkDirectory(\"@/made\"), \" \", F$EXTRACT(GetStat(\"@/made\"), 1, 1), \" \", MkDirectory(\"@/made\")",
       "1 D 0\n", ""},
      {"PRINT \"[\", GetStat(\"@/ten.dat\"), \"]\"", printed.c_str(), ""},
      {"PRINT \"[\", GetStat(\"@/none.dat\"), \"]\"",
       "[                                                    "
       "                      ]\n",
       ""},
      {"LOCAL MSTRING Names\nNames = GetDirectory(\"@\")\nPRINT F$LEN(Names)", "2\n", ""},
      {"PRINT GetFileBasename(\"/data/some.folder/scene.one.pix\"), \"|\", "
       "GetFileExtension(\"/data/some.folder/scene.one.pix\"), \"|\", GetFileExtension(\"/data/plain\")",
       "scene.one|pix|\n", ""},
      {"LOCAL MSTRING Parts\nParts = GetPathComponents(\"/data/some.folder/scene.pix\")\n"
       "PRINT F$LEN(Parts), \" \", Parts(1), \" \", Parts(2)",
       "2 data some.folder\n", ""},
      {"LOCAL MSTRING Parts\nParts = GetPathComponents(\"C:\\\\images\\\\scene.pix\")\n"
       "PRINT F$LEN(Parts), \" \", Parts(1), \" \", Parts(2)",
       "2 C: images\n", ""},
      {"PRINT GetCWD()", here.c_str(), ""},
      {"LOCAL STRING Name\nName = TmpNam(\"@\", \"xyz\")\nPRINT F$EXTRACT(Name, F$LEN(Name) - 3, 4), \" \", "
       "F$EXTRACT(Name, 1, F$LEN(\"@\"))",
       ".xyz @\n", ""},
      {"PRINT GetEnv(3)", "", "E607:Expecting String expression as argument 1 of GetEnv()\n"},
  };
  CheckIn(cases, sizeof cases / sizeof cases[0]);
  // Free space differs from machine to machine, so the script only tests that there is some.
  const Case conditions[] = {
      {"PRINT NormalizePath(\"@\\\\made\\\\ten.dat\")", "@/made/ten.dat\n", ""},
      {"IF GetFreeDiskSpace(\"@\") > 0 PRINT \"room\"", "room\n", ""},
  };
  CheckIn(conditions, 2);
}

TEST_F(System, RedirectedOutputGoesIntoAFile) {
  // PRINT reaches the process's standard output only without the
  // harness's capture.
  InstallPrintfHandler(nullptr);
  // The script learns the name of the redirect file from RedirStdout. With the capture off it
  // cannot print the name to the test, so it writes it into name.txt.
  ASSERT_EQ(RunText(In("LOCAL STRING Into\nInto = RedirStdout()\nPRINT \"into the file\"\nCALL RestoreStdout()\n"
                       "LOCAL f\nf = TEXTOpen(\"@/name.txt\", \"w\")\nCALL TEXTWrite(f, Into)\nCALL TEXTClose(f)\n")
                        .c_str()),
            0);
  InstallPrintfHandler([](const char* text) { printed += text; });
  std::string name = ReadAll(dir.file("name.txt"));
  ASSERT_FALSE(name.empty());
  // TEXTWrite ends the text with a newline, which has to go before the rest can serve as a path.
  // The ASSERT above keeps pop_back from running on an empty string.
  name.pop_back();
  EXPECT_EQ(ReadAll(name), "into the file\n");
  // RestoreStdout leaves the redirect file in place, so the test removes it.
  std::remove(name.c_str());
  EXPECT_EQ(Printed("PRINT \"after\"\n"), "after\n");
}

TEST_F(System, CipherBoundsAndRoundTrip) {
  // The round trip checks the first and last of 16 bytes. The size checks cover both buffers: 9
  // bytes asked of an 8-byte source fail, and with no count given the source's 8 bytes set the
  // length, which a 4-byte target cannot take.
  const Case cases[] = {
      {"LOCAL BYTE Plain(16)\nLOCAL BYTE Code(16)\nLOCAL BYTE Back(16)\nPlain(1) = 65\nPlain(16) = 90\n"
       "CALL EncryptBuffer(\"sesame\", Plain, Code)\nCALL DecryptBuffer(\"sesame\", Code, Back)\n"
       "PRINT Back(1), \" \", Back(16)",
       "65 90\n", ""},
      {"LOCAL BYTE Plain(8)\nCALL EncryptBuffer(\"sesame\", Plain, 0, 9)", "",
       "E605:Source buffer only 8 bytes, not 9 requested.\n"},
      {"LOCAL BYTE Plain(8)\nLOCAL BYTE Small(4)\nCALL EncryptBuffer(\"sesame\", Plain, Small)", "",
       "E605:Source buffer only 4 bytes, not 8 requested.\n"},
      {"PRINT F$LEN(GenerateEncryptionKey(12))", "12\n", ""},
      {"PRINT F$VERSION()", "V9.1.0  IBM/PC      NT\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vornsystem_test

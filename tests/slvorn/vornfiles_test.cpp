/*
 * Short scripts run against real files in a folder of the test's own, and the checks compare what
 * they print, the error text they end with and the files they leave on disk. Scripts and expected
 * text both write that folder as "@/", while the C++ checks reach the same files through dir. The
 * two table tests run their rows in order in one folder, so a row may depend on a file that an
 * earlier row wrote.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "slvorn/vornintrinsic.h"
#include "vornrun.h"

namespace vornfiles_test {

namespace {

struct Files : vorntest::InFolder {
  // Several scripts stop on an error with a file still open, so the open files are closed here
  // before the rest of the teardown runs.
  void TearDown() override {
    CloseAllScriptFiles();
    Scripted::TearDown();
  }
  std::string Read(const std::string& name) const { return ReadAll(dir.file(name)); }
};

// An open file can be addressed by its number or by its name in any letter case, and both share
// one read position: the read through g gives "first", the next one by name gives "second".
// Reading past the end gives <EOF> again each time.
TEST_F(Files, TextFilesByNumberAndByName) {
  std::string error;
  // The difference g - f is 1 because the second open takes the next number and does not reuse the
  // one just closed.
  EXPECT_EQ(Printed(In("LOCAL f\nLOCAL g\nf = TEXTOpen(\"@/notes.txt\", \"W\")\nCALL TEXTWrite(f, \"first\")\n"
                       "CALL TEXTWrite(\"@/notes.txt\", \"second\")\nCALL TEXTClose(f)\n"
                       "g = TEXTOpen(\"@/notes.txt\")\nPRINT g - f\nPRINT TEXTRead(g)\n"
                       "PRINT TEXTRead(\"@/NOTES.TXT\")\nPRINT TEXTRead(g)\nPRINT TEXTRead(g)\n"
                       "CALL TEXTClose(\"@/Notes.txt\")\nPRINT TEXTRead(g)\n"),
                    &error),
            "1\nfirst\nsecond\n<EOF>\n<EOF>\n");
  // Closing by name also ends the number g, so the last read fails as if g had never been a file.
  EXPECT_EQ(error, "E608:Expecting file specifier as argument 1 of TEXTRead().\n");
  EXPECT_EQ(Read("notes.txt"), "first\nsecond\n");
}

TEST_F(Files, BadArgumentsAndRefusedOperations) {
  { std::ofstream(dir.file("kept.txt")) << "kept\n"; }
  // Each row holds the script, its printed output and its error. A file that cannot be opened
  // makes TEXTOpen return 0 without an error, while a bad access string is an error.
  const Case cases[] = {
      {"PRINT TEXTRead(0)", "", "E608:Expecting file specifier as argument 1 of TEXTRead().\n"},
      {"PRINT TEXTRead(-3)", "", "E608:Expecting file specifier as argument 1 of TEXTRead().\n"},
      {"PRINT TEXTOpen(\"@/kept.txt\", \"x\")", "", "E608:Illegal TEXTOpen() access string.\n"},
      {"PRINT DKOpen(\"@/kept.txt\", \"a\")", "", "E608:Illegal DKOpen() access string.\n"},
      {"PRINT TEXTOpen(\"@/missing/none.txt\", \"r\")", "0\n", ""},
      {"LOCAL f\nf = TEXTOpen(\"@/kept.txt\")\nCALL TEXTWrite(f, \"more\")", "",
       "E046:TEXT file only open for read access.\n"},
      {"LOCAL f\nf = TEXTOpen(\"@/fresh.txt\", \"w\")\nPRINT TEXTRead(f)", "",
       "E046:TEXT file open for write access.\n"},
      {"CALL ChangeProtection(\"@/kept.txt\", \"wide\")", "",
       "E607:Invalid file mode 'wide' specified in ChangeProtection().\n"},
      {"CALL ChangeProtection(\"@/gone.txt\", \"RW\")", "",
       "E003:Unable to access file '@/gone.txt' in ChangeProtection().\n"},
      {"CALL CopyFile(\"@/kept.txt\", \"@/no/such/folder/copy.txt\")", "",
       "E606:Failed to copy file '@/kept.txt' to '@/no/such/folder/copy.txt' in CopyFile().\n"},
      {"CALL CopyFile(\"@/kept.txt\", \"@/kept.txt\")", "",
       "E002:Destination file '@/kept.txt' already exists in CopyFile().\n"},
      {"CALL CopyFile(\"@/absent.txt\", \"@/copy.txt\")", "",
       "E003:Unable to access source file '@/absent.txt' in CopyFile().\n"},
      {"PRINT TEXTImport(\"@/absent.txt\")", "", "E003:Unable to open file '@/absent.txt' in TEXT$IMPORT.\n"},
  };
  CheckIn(cases, sizeof cases / sizeof cases[0]);
  struct stat status;
  EXPECT_NE(stat(dir.file("no").c_str(), &status), 0) << "a failed copy leaves nothing behind";
  // Neither the refused write nor the copy of the file onto itself may change its contents.
  EXPECT_EQ(Read("kept.txt"), "kept\n");
}

TEST_F(Files, BinaryAndDescriptorIntrinsics) {
  // Row order matters: the first row writes the 40 bytes of data.bin (10 integers of 4 bytes) that
  // the second opens and the fourth cuts to 8. Elements 1 and 10 are compared to show that both
  // ends of the block arrive. The "11" in the lock row is two results of 1 printed without a
  // separator.
  const Case cases[] = {
      {"LOCAL INTEGER Buf(10)\nBuf(1) = 258\nBuf(10) = -1\nLOCAL b\nb = DKOpen(\"@/data.bin\", \"w\")\n"
       "CALL DKWrite(b, Buf, 0, 40)\nCALL DKClose(b)\nb = DKOpen(\"@/data.bin\", \"R\")\nLOCAL INTEGER Back(10)\n"
       "CALL DKRead(b, Back, 0, 40)\nPRINT Back(1), \" \", Back(10), \" \", DKSize(b), \" \", DKSize(\"@/data.bin\")\n"
       "PRINT FDType(b), \"|\", FDFlags(b), \"|\", FDReferenceCount(b)\nCALL FDReference(b)\n"
       "PRINT FDReferenceCount(b)\nCALL FDDereference(b)\nPRINT FDFilename(b)\n"
       "CALL DKRead(b, Back, 0, 100)",
       "258 -1 40 40\nOTHER|DKIO STDIO SHARE |1\n2\n@/data.bin\n", "E605:DKRead() overflows array bounds.\n"},
      {"LOCAL BYTE Few(4)\nLOCAL b\nb = DKOpen(\"@/data.bin\", \"r+\")\nCALL DKWrite(b, Few, 0, 5)", "",
       "E605:DKWrite() block larger than array bounds.\n"},
      {"PRINT DKSize(\"@/none.bin\"), \" \", DKSize(77)", "-1 -1\n", ""},
      {"CALL DKTruncate(\"@/data.bin\", 8)\nPRINT DKSize(\"@/data.bin\")", "8\n", ""},
      {"LOCAL t\nt = TEXTOpen(\"@/lines.txt\", \"w\")\nPRINT FDType(t), \"|\", FDFlags(t), \"|\", LockFile(t, 0), "
       "UnlockFile(t)",
       "TXT|TXT WRITE DKIO STDIO |11\n", ""},
      {"LOCAL MSTRING Lines\nLines(1) = \"alpha\"\nLines(2) = \"beta\"\nCALL TEXTExport(\"@/out.txt\", Lines)\n"
       "LOCAL MSTRING Again\nAgain = TEXT$IMPORT(\"@/out.txt\")\nPRINT F$LEN(Again), \" \", Again(2)",
       "2 beta\n", ""},
      {"CALL TEXTExport(\"@/out.txt\", 5)", "", "E608:Expecting MString as argument 2 of TEXTExport().\n"},
      {"CALL ChangeProtection(\"@/out.txt\", \"rdonly\")", "", ""},
  };
  CheckIn(cases, sizeof cases / sizeof cases[0]);
  // The export with 5 as its argument fails after this file was written, so the old lines must
  // still be there.
  EXPECT_EQ(Read("out.txt"), "alpha\nbeta\n");
  struct stat status;
  ASSERT_EQ(stat(dir.file("out.txt").c_str(), &status), 0);
  // The mask 0222 covers the write bits of owner, group and others.
  EXPECT_EQ(status.st_mode & 0222, 0u) << "RDONLY leaves no write bit";
  chmod(dir.file("out.txt").c_str(), 0644);
}

}  // namespace

}  // namespace vornfiles_test

/*
 * Runs scripts that treat disk files as tapes: they write blocks, rewind, read back and provoke
 * errors, and the tests compare the printed text and the bytes left on disk. Before each test the
 * fixture writes blank.tap, which holds only the eight-byte mark that makes a file a tape, and
 * plain.txt, which lacks it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "slvorn/vornintrinsic.h"
#include "vornrun.h"

namespace vorntape_test {

namespace {

struct Tapes : vorntest::InFolder {
  void SetUp() override {
    Scripted::SetUp();
    std::ofstream(dir.file("blank.tap"), std::ios::binary) << "ZYQ-TAPE";
    std::ofstream(dir.file("plain.txt")) << "not a tape\n";
  }
  void TearDown() override {
    CloseAllScriptFiles();
    Scripted::TearDown();
  }
};

TEST_F(Tapes, BlocksWrittenRewoundAndReadBack) {
  std::string error;
  // Block k is 3 + k bytes long and starts with 64 + k. Each read asks for 6 bytes but returns the
  // length of the block it met, so the output is "4 65", "5 66" and "6 67"; the fourth read finds
  // no block and gives -1.
  EXPECT_EQ(
      Printed(In("LOCAL t\nt = TEXTOpen(\"@/plain.txt\")\nt = TapeOpen(\"@/blank.tap\", \"R+\")\n"
                 "LOCAL BYTE Block(6)\nLOCAL BYTE Back(6)\nLOCAL k\n"
                 "FOR k = 1 TO 3\nBlock(1) = 64 + k\nBlock(6) = 96 + k\nPRINT TapeWrite(t, Block, 3 + k)\nENDFOR\n"
                 "PRINT TapeControl(t, \"rew\", 1), \" \", TapeStatus(t)\n"
                 "FOR k = 1 TO 3\nBack(1) = 0\nPRINT TapeRead(t, Back, 6), \" \", Back(1)\nENDFOR\n"
                 "PRINT TapeRead(t, Back, 6), \" \", TapeStatus(t)\nCALL TapeClose(t)\n"),
              &error),
      "4\n5\n6\n1 BOT: :    1\n4 65\n5 66\n6 67\n-1    :E:   -1\n");
  EXPECT_EQ(error, "");
  // On disk a block is a four-byte length, low byte first, and then its data without padding: 4 +
  // 4 = 8, 4 + 5 = 9 and 4 + 6 = 10 bytes. Only the third block reaches element 6, where 96 + 3 is
  // 0x63. The explicit lengths keep the strings from ending at the first zero byte.
  const std::string expected = std::string("ZYQ-TAPE") + std::string("\x04\0\0\0A\0\0\0", 8) +
                               std::string("\x05\0\0\0B\0\0\0\0", 9) + std::string("\x06\0\0\0C\0\0\0\0\x63", 10);
  EXPECT_EQ(ReadAll(dir.file("blank.tap")), expected);
}

TEST_F(Tapes, WrongFilesModesAndOperations) {
  // Opening a file without the mark returns 0 and raises no error, whereas tape calls on a text
  // file's handle or on a closed tape stop the script.
  const Case cases[] = {
      {"PRINT TapeOpen(\"@/blank.tap\", \"a\")", "", "E600:Second argument to TapeOpen() must be [r|w|r+]\n"},
      {"PRINT TapeOpen(\"@/plain.txt\", \"r\")", "0\n", ""},
      {"LOCAL t\nt = TEXTOpen(\"@/plain.txt\")\nCALL TapeClose(t)", "",
       "E608:Identified file not already open in TapeClose()\n"},
      {"LOCAL t\nt = TEXTOpen(\"@/plain.txt\")\nLOCAL BYTE Back(4)\nPRINT TapeRead(t, Back, 4)", "",
       "E608:Identified file not already open in TapeRead()\n"},
      {"LOCAL t\nt = TapeOpen(\"@/blank.tap\", \"r\")\nCALL TapeClose(t)\nCALL TapeClose(t)", "",
       "E608:Expecting file specifier as argument 1 of TapeClose().\n"},
      {"LOCAL t\nt = TapeOpen(\"@/blank.tap\", \"r\")\nPRINT TapeControl(t, \"skip\", 1)", "",
       "E608:Illegal operation code in TapeControl()\n"},
      {"LOCAL t\nt = TapeOpen(\"@/blank.tap\", \"r\")\nLOCAL BYTE Few(2)\nPRINT TapeRead(t, Few, 3)", "",
       "E605:TapeRead() of 3 bytes overflows the buffer of 2 bytes.\n"},
  };
  CheckIn(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vorntape_test

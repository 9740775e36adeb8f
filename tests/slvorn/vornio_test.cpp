/*
 * Runs short script texts and compares what they print, and the error text they leave, with fixed
 * expectations, for the statements and intrinsics that talk to the user: PRINT, PRINTF, INPUT,
 * ASK, SHOW, LOG, EVAL and the screen boxes. Scripts mostly go through Printed, which returns the
 * output and hands back the error text through its optional pointer. Typed input comes from a
 * queue that the fixture's read hook empties line by line while it notes the prompts. Some checks
 * build on the ones before them, since the log, the terminal type and the queue carry over between
 * the calls of a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/gdbfrmts/ppm/ppm.h"
#include "base/low/prmfile.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornio_test {

namespace {

std::vector<std::string> gPrompts;

VORNNode* Vector(int, VORNNode**) {
  const double values[] = {1, 2, 3};
  return NewVectorValue(3, values);
}

VORNNode* Lines(int, VORNNode**) {
  // The null entry ends the list, so the value holds two texts.
  const char* texts[] = {"one", "two", nullptr};
  return NewStringListValue(const_cast<char* const*>(texts));
}

struct InOut : vorntest::Run {
  void SetUp() override {
    Run::SetUp();
    gPrompts.clear();
    // The lambda captures nothing, as a plain function hook requires, so it can reach only static
    // data such as gPrompts and the queue. Returning 0 on an empty queue is what INPUT reports as
    // the end of input.
    VORNSetReadLineHook([](const char* prompt, char* buffer, int size) {
      gPrompts.push_back(prompt ? prompt : "");
      if (input.empty()) return 0;
      // A line longer than the buffer is cut to size - 1 characters and still terminated.
      std::snprintf(buffer, static_cast<size_t>(size), "%s", input.front().c_str());
      input.pop_front();
      return 1;
    });
    AddIntrinsic("IOVECTOR", Vector, "");
    AddIntrinsic("IOLINES", Lines, "");
  }
  void TearDown() override {
    // The terminal type outlives a test. EvalAndScreenIntrinsics ends with type 2 set and relies
    // on this reset, which also runs when an ASSERT ends a test early.
    VORNSetTerminalType(0);
    Run::TearDown();
  }
};

TEST_F(InOut, PrintItemsCursorAndValues) {
  // A trailing $ holds back the newline. @(column, row) puts the row first in the escape sequence,
  // so @(10, 5) gives 5;10. Items are put out one at a time, so those before a failing item stay
  // printed, as "x" does before the division by zero.
  struct Case {
    const char* text;
    const char* printed;
    const char* error;
  } cases[] = {
      {"PRINT 1, 2", "12\n", ""},
      {"PRINT \"a\", $", "a", ""},
      {"PRINT @(10, 5), \"x\"", "\x1b[5;10Hx\n", ""},
      {"PRINT @(BOLD), \"b\", @(ALLOFF)", "\x1b[1mb\x1b[0m\n", ""},
      {"PRINT @(1)", "", "E607:Improper @(row,col,...) expression.\n"},
      {"PRINT @(1, 2, $)", "\x1b[2;1H", "E608:Unexpected cursor control identifier.\n"},
      {"PRINT 0.1 + 0.2, \" \", 1 / 3", "0.3 0.3333333333\n", ""},
      {"PRINT IOVECTOR()", "(1,2,3)\n", ""},
      {"PRINT IOLINES(), \"!\"", "one\ntwo!\n", ""},
      {"PRINT \"x\", 1 / 0", "x", "E608:Divide by zero.\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(std::string(c.text) + "\n", &error), c.printed) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  VORNSetTerminalType(8);
  // Type 8 counts positions from 0, so column 10, row 5 becomes 9 and 4.
  EXPECT_EQ(Printed("PRINT @(BOLD), @(10, 5), \"b\"\n"), "\x1b&dA\x1b&a4y9Cb\n");
  VORNSetTerminalType(0);

  // Static storage keeps the address valid for the session variable after the test returns.
  static double room[4];
  vorntest::SessionPointer("IOPTR", VT_DOUBLE, 4, room);
  char expected[96];
  std::snprintf(expected, sizeof expected, "{array of 4 DOUBLE(s) at %p}\n", static_cast<void*>(room));
  EXPECT_EQ(Printed("PRINT IOPTR\n"), expected);
}

// A channel expression with a [column, row] subscript outside a model is
// the pixel's value: PRINT shows the number, never the expression's tree.
TEST_F(InOut, APixelReferenceReadsTheValueOfThePixel) {
  PPMDBRegister();
  TempDir dir;
  // A 4 by 3 grey image whose pixel (column c, row r) holds 10 * r + c.
  const std::string path = dir.path() + "/small image.pgm";
  {
    // Binary mode keeps each line feed of the header a single byte; were they expanded, the pixels
    // would start late.
    std::ofstream out(path, std::ios::binary);
    out << "P5\n4 3\n255\n";
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 4; ++c) out.put(static_cast<char>(10 * r + c));
  }
  struct Case {
    // A std::string owns the text, because the path is known only at run time and a pointer into
    // the joined temporary would dangle.
    std::string text;
    const char* printed;
    const char* error;
  } cases[] = {
      {"PRINT %{\"" + path + "\", 1}[2, 3]", "32\n", ""},
      {"PRINT %{\"" + path + "\", 1}[4, 1] + 0.5, \" \", %{\"" + path + "\", 1}[1, 1]", "14.5 11\n", ""},
      {"PRINT %{\"" + path + "\", 2}[1, 1]", "", "E608:Channel does not exist\n"},
      {"PRINT %{\"" + path + "\", 1}[5, 1]", "", "E605:Pixel (5, 1) lies outside the image of 4 by 3 pixels.\n"},
      {"PRINT %{\"" + path + "\", 1}", "", "E607:Attempt to use modelling expression outside modelling mode.\n"},
      {"PRINT %{\"" + dir.path() + "/none.pgm\", 1}[1, 1]", "", "E609:Bad file in channel expression\n"},
      {"PRINT %1[10, 10]", "", "E609:Bad file in channel expression\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(c.text + "\n", &error), c.printed) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// The error cases print nothing, even "%d %d" whose first specification has its argument, so
// output waits until the whole format has been satisfied. Unlike PRINT, no newline is added. The
// %d of 3.9 drops the fraction and gives 3.
TEST_F(InOut, PrintfFormatsOneSpecificationAtATime) {
  struct Case {
    const char* arguments;
    const char* printed;
    const char* error;
  } cases[] = {
      {"\"%5.2f\", 3.14159", " 3.14", ""},
      {"\"%d\", 3.9", "3", ""},
      {"\"%ld\", 7", "7", ""},
      {"\"%-4d|%x\", 5, 255", "5   |ff", ""},
      {"\"100%%\"", "100%", ""},
      {"\"%s and %s%%\", \"a\", \"b\"", "a and b%", ""},
      {"\"a\\tb\\n\"", "a\tb\n", ""},
      {"\"%s\", 1", "", "E600:Unable to satisfy format specifier in PRINTF\n"},
      {"\"%d %d\", 1", "", "E607:More format specifiers than arguments in PRINTF\n"},
      {"\"%d\", 1, 2", "", "E607:Not enough arguments to PRINTF for format\n"},
      {"\"%n\", 1", "", "E607:Unrecognised format specifier in PRINTF\n"},
      {"\"%*d\", 1", "", "E607:Unrecognised format specifier in PRINTF\n"},
      {"1", "", "E600:PRINTF format specifier must be a string\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(std::string("PRINTF ") + c.arguments + "\n", &error), c.printed) << c.arguments;
    EXPECT_EQ(error, c.error) << c.arguments;
  }

  // Into an MSTRING: one entry per line.
  auto* lines = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  lines->head.kind = 519;
  AddSymbolName("IOLIST", 0);
  lines->head.code = FindSymbolId("IOLIST");
  VORNNode* empty = NewStringListValue(nullptr);
  // The variable takes over the node's list. The node is marked empty before it is freed so that
  // the list does not go with it.
  lines->list = empty->value.list;
  empty->kind = VORN_EMPTY;
  FreeValueNode(empty);
  AddToList(10, &lines->head);
  // The > here redirects and does not compare. The text "a=4\nb" is split at the newline into two
  // entries, the last needing no newline of its own.
  EXPECT_EQ(Printed("PRINTF \"a=%d\\nb\", 4 > IOLIST\n"), "");
  ASSERT_NE(lines->list, nullptr);
  ASSERT_EQ(lines->list->count, 2);
  EXPECT_STREQ(lines->list->texts[0], "a=4");
  EXPECT_STREQ(lines->list->texts[1], "b");
  std::string error;
  Printed("PRINTF \"x\" > IONOWHERE\n", &error);
  EXPECT_EQ(error, "E607:Expecting redirection to string or multi line variable.\n");

  // The first value is the format and the others are its arguments. The caller frees the returned
  // text with std::free and still owns the nodes.
  VORNNode* values[] = {NewStringValue("%d-%s"), NewNumberValue(2), NewStringValue("z")};
  char* text = VORNFormatArguments(3, values);
  EXPECT_STREQ(text, "2-z");
  std::free(text);
  for (VORNNode* v : values) FreeValueNode(v);
}

TEST_F(InOut, InputReadsNumbersAsExpressions) {
  // The zeros passed to INF make both variables numeric, which is why their input is evaluated as
  // expressions.
  const std::string twoInputs =
      "DEFINE FUNCTION INF(INA, INB)\nINPUT INA, INB\nPRINT INA, \",\", INB\nENDDEFINE\nCALL INF(0, 0)\n";
  input = {"1", "2"};
  EXPECT_EQ(Printed(twoInputs), "1,2\n");
  EXPECT_EQ(gPrompts, (std::vector<std::string>{"", "> "}));
  input = {"3, 4"};
  EXPECT_EQ(Printed(twoInputs), "3,4\n");
  // Each item is stored before the next is evaluated: INA becomes 6, so "INA + 1" gives 7.
  input = {"2*3", "INA + 1"};
  EXPECT_EQ(Printed(twoInputs), "6,7\n");

  // A bad item is asked for again, the good one before it kept.
  input = {"5, nonsense", "8"};
  EXPECT_EQ(Printed(twoInputs),
            "Error interpreting numeric value, or \nexpression `nonsense', please re-enter.\n5,8\n");
  // The request to re-enter is ordinary output and raises no message.
  EXPECT_TRUE(shown.seen.empty());

  input.clear();
  std::string error;
  Printed(twoInputs, &error);
  EXPECT_EQ(error, "E608:Reach end of input from user.\n");
  // With the queue empty the read fails at once, and ONERROR takes the error, leaving no error
  // text.
  input.clear();
  EXPECT_EQ(Printed("DEFINE FUNCTION INF(INA, INB)\nINPUT INA ONERROR GOTO eof\nRETURN\neof: PRINT \"eof\"\nENDDEFINE\n"
                    "CALL INF(0, 0)\n",
                    &error),
            "eof\n");
  EXPECT_EQ(error, "");

  Printed("INPUT INNOWHERE\n", &error);
  EXPECT_EQ(error, "E601:Undefined identifer in INPUT statement.\n");
  Printed("DEFINE FUNCTION INF(INA, INB)\nINPUT INA, INF\nENDDEFINE\nCALL INF(0, 0)\n", &error);
  EXPECT_EQ(error, "E608:Illegal use of function name in INPUT statement.\n");
  // INA holds a string here, so the line is stored as typed and not evaluated.
  input = {"text"};
  EXPECT_EQ(Printed("DEFINE FUNCTION INS(INA)\nINPUT \"say: \" INA\nPRINT INA\nENDDEFINE\nCALL INS(\"\")\n"), "text\n");
  EXPECT_EQ(gPrompts.back(), "say: ");
  // The queue is empty by now, yet the error is about the types and not the end of input: the
  // variables are checked before a line is read.
  Printed("DEFINE FUNCTION INS(INA, INB)\nINPUT INB, INA\nENDDEFINE\nCALL INS(\"\", 1)\n", &error);
  EXPECT_EQ(error, "E607:Illegal mix of variable types in INPUT statement.\n");
}

TEST_F(InOut, AskShowAndLog) {
  TempDir dir;
  OwnParameterFile prm(dir.path());
  ASSERT_EQ(IMPDefParm("ASKN", "numbers", 'N', -1, 0, 100, ""), 1);
  const float two[] = {1, 2};
  ASSERT_EQ(IMPPutReal("ASKN", two, 2), 0);
  // An empty answer clears the parameter, so the two values stored above are gone and
  // IMPGetNumeric, which returns the count, gives 0.
  input = {""};
  std::string error;
  EXPECT_EQ(Printed("ASK ASKN\n", &error), "");
  EXPECT_EQ(error, "");
  float back[16] = {};
  EXPECT_EQ(IMPGetNumeric("ASKN", "R", back, 16), 0);
  // Items are expressions here too, so 2*2 is stored as 4.
  input = {"3, 2*2"};
  Printed("ASK ASKN\n");
  EXPECT_EQ(IMPGetNumeric("ASKN", "R", back, 16), 2);
  EXPECT_EQ(back[1], 4);
  Printed("DEFINE FUNCTION ASKF(ASKV)\nASK ASKV\nENDDEFINE\nCALL ASKF(1)\n", &error);
  EXPECT_EQ(error, "E600:Only parameters are allowed in ASK statements: `ASKV' illegal.\n");
  EXPECT_EQ(Printed("DEFINE FUNCTION ASKF(ASKV)\nSHOW ASKV\nSEE ASKV\nSHOW ASKF\nENDDEFINE\nCALL ASKF(1.5)\n"),
            "ASKV: 1.5\nASKV is a numeric variable: 1.5\nASKF is a user defined function or procedure.\n");

  Printed("LOG START 5\n", &error);
  EXPECT_EQ(error, "E608:Illegal level value in LOG START.\n");
  Printed("LOG START\nLOG \"first\"\n");
  auto log = [] {
    std::ifstream in("VORN.LOG");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  // Every line is in the file at once.
  EXPECT_NE(log().find("LOG STARTED"), std::string::npos);
  EXPECT_NE(log().find("\nfirst\n"), std::string::npos);
  Printed("LOG START\n", &error);
  EXPECT_EQ(error, "E608:Attempt to start logging when logging already active\n");
  // With a level, LOG START is accepted while logging is active and only changes the level; at
  // level 1 the text "hidden" is not written.
  Printed("LOG START 3\nLOG START 1\nLOG \"hidden\"\nLOG STOP\n");
  const std::string text = log();
  // The first and last match coincide, so the level changes wrote no second start line.
  EXPECT_EQ(text.find("LOG STARTED"), text.rfind("LOG STARTED"));
  EXPECT_NE(text.find("LOG LEVEL 3"), std::string::npos);
  EXPECT_EQ(text.find("hidden"), std::string::npos);
  EXPECT_NE(text.find("LOG STOPPED"), std::string::npos);
  Printed("LOG STOP\n", &error);
  EXPECT_EQ(error, "E608:LOG STOP encountered when LOG not active.\n");
  EXPECT_EQ(Printed("LOG LIST\n"), text);
  Printed("LOG DELETE\n");
  // A file that cannot be opened also reads as empty text, so this holds whether the log is
  // removed or just emptied.
  EXPECT_EQ(log(), "");
}

TEST_F(InOut, EvalAndScreenIntrinsics) {
  EXPECT_EQ(Printed("EVAL \"PRINT 1 + 1\"\n"), "2\n");
  std::string error;
  Printed("EVAL 3\n", &error);
  EXPECT_EQ(error, "E600:Expecting string expression in EVAL statement.\n");
  // An error inside the evaluated text reaches the ONERROR of the EVAL statement itself.
  EXPECT_EQ(Printed("EVAL \"PRINT 1 / 0\" ONERROR GOTO bad\nbad: PRINT \"bad\"\n", &error), "bad\n");
  EXPECT_EQ(error, "");

  TempDir dir;
  const std::string path = dir.path() + "/evalfail.vrn";
  // The temporary stream closes at the end of this statement, so the file is complete before LOAD
  // reads it.
  std::ofstream(path) << "PRINT \"before\"\nEVAL \"PRINT 1 / 0\"\n";
  // The message naming the line and file goes to standard output, not into the error text, so it
  // is captured separately.
  testing::internal::CaptureStdout();
  Printed("LOAD \"" + path + "\"\nCALL evalfail\n", &error);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Error occured in EVAL statement on line 2 of " + path + ".\n"), std::string::npos) << out;
  // Only the first 21 characters, the length of the expected message, are compared; more text may
  // follow.
  EXPECT_EQ(error.substr(0, 21), "E608:Divide by zero.\n");

  // The arguments are column and row of two opposite corners. Top and bottom are drawn first, then
  // the sides row by row. A box of one row, as in the next call, shrinks to a plain line from
  // column 2 to 4.
  EXPECT_EQ(Printed("CALL BOX(1, 1, 3, 3)\n"), "\x1b[1;1H+-+\x1b[3;1H+-+\x1b[2;1H|\x1b[2;3H|");
  EXPECT_EQ(Printed("CALL BOX(2, 4, 4, 4)\n"), "\x1b[4;2H---");
  VORNSetTerminalType(2);
  // Type 2 draws with the terminal's line graphics: ESC ( 0 selects that character set, in which
  // l, k, m and j are the corners, and ESC ( B returns to ASCII. A 2 by 2 box is corners only.
  EXPECT_EQ(Printed("CALL BOXCLEAR(1, 1, 2, 2)\nCALL BOX(1, 1, 2, 2)\n"),
            "\x1b[1;1H  \x1b[2;1H  \x1b(0\x1b[1;1Hlk\x1b[2;1Hmj\x1b(B");
}

}  // namespace

}  // namespace vornio_test

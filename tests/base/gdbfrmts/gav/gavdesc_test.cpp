/*
 * Checks how a GAV text description is turned into layer records, how its path is found from a
 * dataset name, and what a freshly written default one contains. The parsing tests write a small
 * description into a temporary folder, run the parser on it and inspect the resulting layers or
 * the failure text. Both results live in the fixture and are reused by later parses in the same
 * test, so the expectations also depend on the parser replacing old results. Failure texts carry
 * line numbers, which ties the expected strings to the exact order of lines in each body.
 */
#include "base/gdbfrmts/gav/gavdesc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "testsupport.h"

namespace gavdesc_test {

namespace {

// A test may parse several times into the same layers. A reference into the vector, such as d in
// the first test, must not be used after the next Parse, which is why later checks go through
// layers[0] again.
class GAVDescTest : public ::testing::Test {
 protected:
  // Parses a description of the given lines after the "GAV" line.
  bool Parse(const std::string& body, bool firstOnly = false, const std::string& first = "GAV") {
    const std::string path = dir.file("d.gav");
    WriteFile(path, first + "\n" + body);
    return GAVParseDescription(path.c_str(), firstOnly, &layers, &reason);
  }
  TempDir dir;
  std::vector<GAVLayerDesc> layers;
  std::string reason;
};

// The category has to come before any DATA line: a body that starts with DATA fails with "category
// have not been defined".
const char kVariable[] = "CATEGORY:VARIABLE\n";
const char kFixed[] = "CATEGORY:FIXED\n";

TEST_F(GAVDescTest, ColumnsAndPositions) {
  // The two column notations differ. A dash gives first and last column, so 10-14 is 14 - 10 + 1 =
  // 5 wide, while a comma gives start and width, so 20,14 is 14 wide.
  ASSERT_TRUE(Parse(std::string(kFixed) + "DATA: TYPE(INTEGER) ATTRIBUTE(a|first) COLUMN(10-14)\n"
                                          "DATA: TYPE(STRING) ATTRIBUTE(b) COLUMN(20,14) PRECISION(0)\n"
                                          "DATA: TYPE(X) COLUMNS(1-3)\n"))
      << reason;
  ASSERT_EQ(layers.size(), 1u);
  const GAVLayerDesc& d = layers[0];
  EXPECT_EQ(d.category, GAV_FIXED);
  ASSERT_EQ(d.items.size(), 3u);
  EXPECT_EQ(d.items[0].start, 10);
  EXPECT_EQ(d.items[0].width, 5);
  EXPECT_EQ(d.items[0].description, "first");
  EXPECT_EQ(d.items[1].start, 20);
  EXPECT_EQ(d.items[1].width, 14);
  EXPECT_EQ(d.items[1].precision, 0);
  // TYPE(X) without an ATTRIBUTE fills the X coordinate and still counts among the three items.
  EXPECT_EQ(d.x.start, 1);
  EXPECT_EQ(d.x.width, 3);
  // The field that reaches furthest sets the length: 20 + 14 = 34, against 15 for the first field
  // and 4 for X. HasCoordinates holds although only X is described.
  EXPECT_EQ(d.recordLength, 34);
  EXPECT_TRUE(d.HasCoordinates());

  // A lower-case x named by ATTRIBUTE is the X coordinate too.
  ASSERT_TRUE(Parse(std::string(kVariable) + "DATA: ATTRIBUTE(x|Easting) TYPE(DOUBLE) POSITION(3)\n")) << reason;
  EXPECT_EQ(layers[0].x.position, 3);
  EXPECT_EQ(layers[0].items[0].type, GDB_FIELD_DOUBLE);
  EXPECT_EQ(layers[0].separators, std::string(" \t"));  // the default of a variable layer
  // The flag goes with a separator set made of blank and tab; the semicolon set in the next test
  // gives 0.
  EXPECT_EQ(layers[0].blankSeparators, 1);
}

TEST_F(GAVDescTest, QuotedCharacterSets) {
  // Each line is shown with C++ escapes on top of the description's own. The pair ;; shrinks to
  // one semicolon, whereas two escaped tabs stay two and the separated commas in ,;, are both
  // kept. Blanks outside the quotes are ignored, and an escaped quote or backslash stands for
  // itself.
  struct Case {
    const char* line;
    std::string separators;
  } cases[] = {
      {"SEPARATOR_CHAR:\";;\"", ";"},        {"SEPARATOR_CHARS:\"\\t\\t\"", "\t\t"},
      {"SEPARATOR_CHAR:  \",;,\"  ", ",;,"}, {"SEPARATOR_CHAR:\"a\\\"\\\\\"", "a\"\\"},
      {"SEPARATOR_CHAR:\"x\\\"", "x"},  // the backslash before the closing quote goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ASSERT_TRUE(Parse(std::string(kVariable) + c.line + "\n")) << reason;
    EXPECT_EQ(layers[0].separators, c.separators);
  }
  ASSERT_TRUE(Parse(std::string(kVariable) + "SEPARATOR_CHAR:\";\"\nCOMMENT_CHAR:\"#!\"\n")) << reason;
  EXPECT_EQ(layers[0].blankSeparators, 0);
  EXPECT_EQ(layers[0].commentChars, std::string("#!"));
}

// Each description fails with the reason given (a prefix of it).
TEST_F(GAVDescTest, FailuresAndTheirReasons) {
  // Syntax errors name the line. The last two checks on positions and columns name the field
  // instead: t has position -1, and b starts at column 3, inside columns 1 to 4 already taken by
  // a.
  struct Case {
    std::string body;
    const char* reason;
  } cases[] = {
      {std::string(kVariable) + "DATA: TYPE(INTEGER) ATTRIBUTE(a) POSITION(0)\n",
       "Line 3:Failure to convert POSITION parameter.\n"},
      {std::string(kVariable) + "OFFSET (ROWS):2\n", "Line 3 unknown offset type  (ROWS):2\n"},
      {std::string(kVariable) + "OFFSET(ROWS):x2\n", "Line 3: non numeric offset x2\n"},
      {std::string(kVariable) + "DATA: TYPE(DOUBLE) POSITION(2)\n",
       "Line 3: ATTRIBUTE() needs to be specified after TYPE()\n"},
      {std::string(kVariable) + "DATA: ATTRIBUTE(a) TYPE(X) POSITION(2)\n", "Line 3: Extra sub-descriptor TYPE(X)\n"},
      {std::string(kVariable) + "DATA: TYPE(BYTE) ATTRIBUTE(a) POSITION(2)\n", "Line 3 undefined type argument\n"},
      {std::string(kVariable) + "DATA: TYPE(STRING) ATTRIBUTE(a) COLUMN(1-2)\n", "Line 3: Mismatched category\n"},
      {std::string(kFixed) + "DATA: TYPE(STRING) ATTRIBUTE(a) COLUMN(1;2)\n", "Line 3: Invalid COLUMN subdescriptor\n"},
      {std::string(kVariable) + "DATA: TYPE(STRING) ATTRIBUTE(a) POSITION 2\n",
       "Line 3: Missing left parenthesis in POSITION\n"},
      {std::string(kVariable) + "DATA: WIDTH(3)\n", "Line 3: Undefined subdescriptor\n"},
      {std::string(kVariable) + "SEPARATOR_CHAR:;\n", "Line 3: missing left quote before ;\n"},
      {std::string(kVariable) + "SEPARATOR_CHAR:\";\n", "Line 3: missing right quote after \";\n"},
      {std::string(kVariable) + "MAPUNITS:\"NOSUCHUNIT\"\n", "Line 3 mapunit NOSUCHUNIT is unknown.\n"},
      {std::string(kVariable) + "ROWS:five\n", "Line 3: non numeric rows ROWS:five\n"},
      {std::string(kVariable) + "LAYER_END_REUSE:TRUE\n", ""},
      {std::string(kVariable) + "WIDTH:3\n", "Undefined descriptor at line 3\n"},
      {"DATA: TYPE(X) POSITION(1)\n", "Line 2 category have not been defined\n"},
      {std::string(kVariable) + "DATA: TYPE(X) POSITION(1)\nDATA: TYPE(STRING) ATTRIBUTE(s) POSITION(4)\n"
                                "DATA: TYPE(STRING) ATTRIBUTE(t) POSITION(-1)\n",
       "Attribute t position is invalid\n"},
      {std::string(kFixed) +
           "DATA: TYPE(STRING) ATTRIBUTE(a) COLUMN(1-4)\nDATA: TYPE(STRING) ATTRIBUTE(b) COLUMN(3,2)\n",
       "Column parameters of field b are invalid.\n"},
      {"NAME:only a name\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_FALSE(Parse(c.body));
    // The whole text is compared, final newline included. An empty reason is still a failure, so
    // success has to be read from the return value. As the string keeps its value between cases,
    // the empty expectations also show that the parser clears the text of the case before.
    EXPECT_EQ(reason, c.reason);
    // A failure leaves no partly built layer behind, even when earlier DATA lines were good.
    EXPECT_TRUE(layers.empty());
  }
  // PRECISION(0) is a precision; the first line may lead with blanks but
  // carries nothing after "GAV".
  EXPECT_TRUE(Parse(std::string(kVariable) + "DATA: TYPE(DOUBLE) ATTRIBUTE(a) POSITION(1) PRECISION(0)\n")) << reason;
  // The signature is matched without regard to case, and a layer with nothing but a category is
  // enough to parse. A single blank after GAV, as in the next call, is refused.
  EXPECT_TRUE(Parse(kVariable, false, "  gav")) << reason;
  EXPECT_FALSE(Parse(kVariable, false, "GAV "));
  EXPECT_NE(reason.find("is not a GAV schema file"), std::string::npos) << reason;
}

TEST_F(GAVDescTest, LinesOfASecondLayer) {
  // A NAME line after a finished layer opens the next one, and the two may differ in category.
  const std::string two = std::string("NAME:roads\n") + kVariable +
                          "SEPARATOR_CHAR:\";\"\nDATA: TYPE(X) POSITION(1)\n"
                          "! a comment, then a blank line\n\n"
                          "NAME:rivers\n" +
                          kFixed + "ROWS:3\nDATA: TYPE(STRING) ATTRIBUTE(n) COLUMN(1,4)\n";
  ASSERT_TRUE(Parse(two)) << reason;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].name, std::string("roads"));
  EXPECT_EQ(layers[1].name, std::string("rivers"));
  // Comment and blank lines are skipped but still counted: GAV is 1, the roads layer takes 2 to 5,
  // the comment and the blank are 6 and 7, so rivers starts at 8.
  EXPECT_EQ(layers[1].lineNumber, 8);
  EXPECT_EQ(layers[1].rows, 3);
  EXPECT_EQ(layers[1].category, GAV_FIXED);
  ASSERT_TRUE(Parse(two, true)) << reason;
  EXPECT_EQ(layers.size(), 1u);

  // A second separator line ends the first layer; the next one has no
  // category.
  const std::string resplit = std::string(kVariable) + "SEPARATOR_CHAR:\";\"\nSEPARATOR_CHAR:\",\"\n";
  EXPECT_FALSE(Parse(resplit));
  EXPECT_EQ(reason, "Line 4 category have not been defined\n");
  // With firstOnly the parser stops once the first layer ends, so the incomplete second one does
  // no harm.
  EXPECT_TRUE(Parse(resplit, true)) << reason;
}

TEST_F(GAVDescTest, WhereTheDescriptionIs) {
  // Only roads.txt gets a description beside it. The other.txt case has none and falls back to the
  // bare name .gav.
  WriteFile(dir.file("roads.txt"), "1;2\n");
  WriteFile(dir.file("roads.gav"), "GAV\n");
  struct Case {
    std::string name;
    std::string data, description;
    int parts;
  } cases[] = {
      {dir.file("roads.txt"), dir.file("roads.txt"), dir.file("roads.gav"), 1},
      {"GAV:" + dir.file("roads.txt"), dir.file("roads.txt"), dir.file("roads.gav"), 1},
      {dir.file("roads.txt") + ",lay", dir.file("roads.txt"), "lay.gav", 2},
      {dir.file("roads.txt") + ",lay.schema", dir.file("roads.txt"), "lay.schema", 2},
      {dir.file("roads.txt") + ",.gav", dir.file("roads.txt"), ".gav", 2},
      {dir.file("other.txt"), dir.file("other.txt"), ".gav", 1},
  };
  // A description named after the comma is taken as written, without the data file's folder, and
  // gets .gav only if it has no extension. Since commas split the name, the temporary folder's own
  // path must not contain one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string data, description;
    int parts = 0;
    ASSERT_TRUE(GAVFindDescription(c.name.c_str(), &data, &description, &parts));
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(description, c.description);
    EXPECT_EQ(parts, c.parts);
  }
  std::string data, description;
  // Three parts are refused. The part count is an optional argument and is left out here.
  EXPECT_FALSE(GAVFindDescription("a,b,c", &data, &description));
}

TEST_F(GAVDescTest, DefaultDescriptionParses) {
  const std::string path = dir.file("new.gav");
  ASSERT_TRUE(GAVWriteDefaultDescription(path.c_str()));
  // The text is compared byte for byte, so any change to the default template must be repeated
  // here.
  EXPECT_EQ(
      ReadFile(path),
      "GAV\nCATEGORY:VARIABLE\nOFFSET(ROWS):0\nSEPARATOR_CHAR:\";\"\nSEPARATORCHARS_ASONE:0\nCOMMENT_CHAR:\"#\"\n");
  ASSERT_TRUE(GAVParseDescription(path.c_str(), false, &layers, &reason)) << reason;
  EXPECT_EQ(layers[0].separators, std::string(";"));
  EXPECT_EQ(layers[0].separatorsAsOne, 0);
  // Missing folders are not created; the write just reports failure.
  EXPECT_FALSE(GAVWriteDefaultDescription(dir.file("no/such/folder/x.gav").c_str()));
}

}  // namespace

}  // namespace gavdesc_test

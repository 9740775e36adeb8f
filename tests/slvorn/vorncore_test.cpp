/*
 * Evaluates expressions and compares the results of the built-in functions, first as text for
 * single values and then element by element for arrays. Single values go through Of, which turns a
 * result or an error into one string, so that a table can hold both. The last test builds its
 * argument node by hand and calls the SIN handler directly. Nodes that come back belong to the
 * test, which frees them once their contents have been read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vorncore_test {

namespace {

struct Core : vorntest::Run {
  // The printed form of a value, or "E<n>:<text>" after an error.
  std::string Of(const std::string& expression) {
    // The error is looked at before the node, so a failed expression gives its message and not a
    // value.
    int error = 0;
    VORNNode* v = Eval(expression, &error);
    std::string out;
    if (error) {
      const char* text = VORNLastErrorText(VORNCurrentSession());
      out = text ? text : "";
      // The stored message ends with a line break. One is taken off so that the table can do
      // without it.
      if (!out.empty() && out.back() == '\n') out.pop_back();
    } else if (v && v->kind == VORN_STRING) {
      // The quotes tell a text from a number: '3' is text and 3 is a number. A result of another
      // kind, or none, leaves the string empty.
      out = std::string("'") + v->value.text + "'";
    } else if (v && v->kind == VORN_NUMBER) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, "%.10g", v->value.number);
      out = buffer;
    }
    // By now out holds its own copy of the text, so the node can go.
    FreeValueNode(v);
    return out;
  }
};

TEST_F(Core, TextAndMathematics) {
  // Positions count from 1 and the search ignores case, so "world" is found at 7. Round takes
  // halves away from zero, while Div and F$INT cut towards it. Div cuts its divisor too, so 0.5
  // becomes 0 and is refused. Character 200 comes back as a signed byte, 200 - 256 = -56. Sq adds
  // the squares: 9 + 16 = 25.
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"F$STRING(2.5)", "'2.5'"},
      {"F$STRING(0.0000000001)", "'0'"},
      {"F$STRING(-3.25)", "'-3.250000000'"},
      {"F$STRING(3)", "'3'"},
      {"F$STRING(0.1)", "'0.1'"},
      {"F$EXTRACT(\"ABCDEF\", 3, 2)", "'CD'"},
      {"F$EXTRACT(\"ABCDEF\", 10, 2)", "''"},
      {"F$EXTRACT(\"ABCDEF\", 3, 0)", "''"},
      {"F$EXTRACT(\"ABCDEF\", 0, 2)", "E604:Range arguments to F$EXTRACT() out of range."},
      {"FindSubString(\"Hello World\", \"world\")", "7"},
      {"FindSubString(\"Hello World\", \"world\", 8)", "-1"},
      {"FindSubString(\"Hello World\", \"\")", "-1"},
      {"FindSubString(\"Hello\", \"l\", 0)", "E605:The start character (0) in FindSubString() is illegal."},
      {"FindSubString(3, \"l\")", "E600:First argument to FindSubString() not a string, or MString."},
      {"F$LOG10(0)", "-10000"},
      {"F$LOG10(100)", "2"},
      {"Round(-2.5)", "-3"},
      {"Round(2.5)", "3"},
      {"Div(7, 2)", "3"},
      {"Div(-7, 2)", "-3"},
      {"Div(7, 0.5)", "E613:Div second argument can not be 0"},
      {"MIN(3, 1, 1)", "1"},
      {"MAX(3, 9, 4)", "9"},
      {"MIN(3, \"a\")", "E607:Expecting Numeric expression as argument 2 of MIN()"},
      {"F$CHAR(65)", "'A'"},
      {"F$ASCII(F$CHAR(200))", "-56"},
      {"F$ASCII(\"\")", "0"},
      {"F$LEN(\"abcd\")", "4"},
      {"F$LEN()", "E607:Too few arguments passed to F$LEN()"},
      {"F$TIME(1)", "E607:Only expecting 0 arguments to F$TIME()"},
      {"F$UPCASE(\"aBc\")", "'ABC'"},
      {"F$VALUE(\"12.5kg\")", "12.5"},
      {"Sgn(-4)", "-1"},
      {"Sq(3, 4)", "25"},
      {"F$INT(-2.7)", "-2"},
      {"PI", "3.141592654"},
      {"e", "2.718281828"},
  };
  for (const auto& c : cases) EXPECT_EQ(Of(c.expression), c.value) << c.expression;
  // The time differs on each run, so only its length is checked. For a text, the ten characters
  // include the two quotes Of adds.
  const std::string time = Of("F$TIME()");
  EXPECT_EQ(time.size(), 10u) << time;
}

TEST_F(Core, StringListSearchAndArrays) {
  // On a list the search gives the number of the entry that matches: "BET" is found in entry 2. An
  // empty text matches at the start entry, unlike in a plain string, where it gives -1. F$LEN
  // counts the entries.
  ASSERT_EQ(RunText("LOCAL $$L\n$$L(1) = \"alpha\"\n$$L(2) = \"Beta\"\n$$L(3) = \"gamma\"\n"
                    "PRINT FindSubString($$L, \"BET\"), \",\", FindSubString($$L, \"\", 2), \",\", "
                    "FindSubString($$L, \"zzz\"), \",\", F$LEN($$L)\n"),
            0);
  EXPECT_EQ(printed, "2,2,-1,3\n");
  // An array argument gives a new array of the same count, element by
  // element; MIN takes the smaller of each pair.
  static float samples[3] = {0.0f, 1.5707964f, -1.0f};
  // The variable's kind is overwritten after it is made. For such a variable both calls below
  // answer with a channel buffer.
  vorntest::SessionPointer("CBUF", VT_FLOAT, 3, samples)->head.kind = 534;
  VORNNode* sines = Eval("SIN(CBUF)");
  ASSERT_NE(sines, nullptr);
  ASSERT_EQ(sines->kind, VORN_CHANNEL_BUFFER);
  // The count is checked first because the lines below read three elements.
  ASSERT_EQ(sines->value.pointer.count, 3);
  const float* out = static_cast<const float*>(sines->value.pointer.address);
  EXPECT_FLOAT_EQ(out[0], 0.0f);
  EXPECT_FLOAT_EQ(out[1], 1.0f);
  EXPECT_FLOAT_EQ(out[2], std::sin(-1.0f));
  // The elements are reached through the node, so it is freed only after the last of them has been
  // compared.
  FreeValueNode(sines);
  // The single number is paired with each element: 1.5707964 gives way to 0.5, and the other two
  // stay.
  VORNNode* least = Eval("MIN(CBUF, 0.5)");
  ASSERT_NE(least, nullptr);
  ASSERT_EQ(least->kind, VORN_CHANNEL_BUFFER);
  const float* m = static_cast<const float*>(least->value.pointer.address);
  EXPECT_FLOAT_EQ(m[0], 0.0f);
  EXPECT_FLOAT_EQ(m[1], 0.5f);
  EXPECT_FLOAT_EQ(m[2], -1.0f);
  FreeValueNode(least);
}

TEST_F(Core, SineOfATileWithNoDataGivesZeroThere) {
  // A tile read with no-data handling: its no-data value hangs below it.
  VORNNode* tile = NewNode(VORN_CHANNEL_BUFFER, VT_FLOAT);
  static float pixels[3] = {2.0f, -9999.0f, 1.0f};
  tile->value.pointer.count = 3;
  tile->value.pointer.address = pixels;
  tile->child = NewNumberValue(-9999);
  // The handler is fetched from the procedure list and called directly, because the tile is a node
  // made here that no expression can name.
  const auto* sine = reinterpret_cast<const VORNProcedure*>(FindInList(8, FindSymbolId("SIN")));
  ASSERT_NE(sine, nullptr);
  // The same tile is tried in both modes. With the mode off, -9999 is a pixel like the others and
  // its sine is taken.
  for (int on : {1, 0}) {
    const int former = VORNSetNoDataMode(on);
    VORNNode* out = sine->handler(1, &tile);
    // The former mode goes back before the first assertion, so a failure cannot leave it changed
    // for later tests.
    VORNSetNoDataMode(former);
    ASSERT_NE(out, nullptr);
    const float* v = static_cast<const float*>(out->value.pointer.address);
    EXPECT_FLOAT_EQ(v[0], std::sin(2.0f));
    EXPECT_FLOAT_EQ(v[1], on ? 0.0f : static_cast<float>(std::sin(-9999.0))) << on;
    EXPECT_FLOAT_EQ(v[2], std::sin(1.0f));
    FreeValueNode(out);
  }
  // The pixels are the test's own.
  tile->kind = VORN_EMPTY;
  FreeValueNode(tile);
}

}  // namespace

}  // namespace vorncore_test

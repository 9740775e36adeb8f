/*
 * Small scripts check the control flow of the language: loops, CASE, IF and WHILE, then TRY,
 * ONERROR and CALL. Most run as text and are compared by printed output and error text. Conditions
 * that script text cannot produce are planted in the parsed statement before it runs. The error
 * test also counts the errors shown to the user, and that count carries over from one script to
 * the next, so the order of its checks matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "slvorn/vornexec.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornflow_test {

namespace {

struct Flow : vorntest::Run {
  // Runs the first statement of the text with its condition replaced.
  int WithCondition(const char* text, VORNNode* condition) {
    // The text is parsed and run in a context of its own, which is popped after the parsed entry
    // is destroyed.
    PushContext(71);
    VORNSetSourceText(text);
    VORNNode* entry = ParseProcedure("condition");
    VORNNode* statement = reinterpret_cast<VORNProcedure*>(entry)->body->child;
    // The condition is the first child of the statement and the other parts follow through next.
    // The new node takes over that chain, and the old one is cut loose first so that freeing it
    // cannot reach the parts still in use.
    condition->next = statement->child->next;
    statement->child->next = nullptr;
    FreeValueNode(statement->child);
    // The node now belongs to the statement, so callers hand it over and do not free it.
    statement->child = condition;
    VORNRunProtected(entry);
    DestroySymbolEntry(entry);
    PopContext();
    // The state is saved before it is cleared for the next run. The error text stays readable
    // afterwards, and callers compare it.
    const int state = VORNGetErrorState();
    VORNSetErrorState(0);
    return state;
  }
};

// Until LOCAL exists the loop variables are a function's parameters.
std::string InFunction(const std::string& body) {
  // The body must end with a newline, since ENDDEFINE follows directly. LOOPI enters as 9, which
  // the IF and WHILE bodies further down rely on.
  return "DEFINE FUNCTION LOOPF(LOOPI)\n" + body + "ENDDEFINE\nCALL LOOPF(9)\n";
}

// Adding 0.1 three times in doubles gives slightly more than 0.3, yet the round at 0.3 must run,
// while a start of 0.3000001 must give none. A step of 0 gives no rounds in either direction.
// Assigning the variable inside the body counts: 1 doubles to 2 and steps to 3, 3 goes to 7, and 7
// goes to 15, which is past 10.
TEST_F(Flow, ForLoopsCountTheirRounds) {
  struct Case {
    const char* body;
    const char* printed;
  } cases[] = {
      {"FOR LOOPI = 0 TO 0.3 BY 0.1\nPRINT LOOPI\nENDFOR\n", "0\n0.1\n0.2\n0.3\n"},
      {"FOR LOOPI = 0 TO 5 BY 0\nPRINT LOOPI\nENDFOR\n", ""},
      {"FOR LOOPI = 5 TO 0 BY 0\nPRINT LOOPI\nENDFOR\n", ""},
      {"FOR LOOPI = 0.3000001 TO 0.3\nPRINT LOOPI\nENDFOR\n", ""},
      {"FOR LOOPI = 3 TO 1 BY -1\nPRINT LOOPI\nENDFOR\n", "3\n2\n1\n"},
      {"FOR LOOPI = 0\nPRINT LOOPI\nIF LOOPI = 2 RETURN\nENDFOR\n", "0\n1\n2\n"},
      {"FOR LOOPI = 5\nPRINT LOOPI\nENDFOR\n", ""},
      {"FOR LOOPI = 1 TO 10\nPRINT LOOPI\nLOOPI = LOOPI * 2\nENDFOR\n", "1\n3\n7\n"},
      {"FOR LOOPI = 1 TO 2\nPRINT LOOPI\nENDFOR\nPRINT \"after\"\n", "1\n2\nafter\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(InFunction(c.body), &error), c.printed) << c.body;
    EXPECT_EQ(error, "") << c.body;
  }
  std::string error;
  Printed(InFunction("FOR LOOPI = \"a\" TO 2\nENDFOR\n"), &error);
  EXPECT_EQ(error, "E600:Initial value in FOR not numeric.\n");
}

TEST_F(Flow, ConditionsCaseAndWhile) {
  // When two CASE entries match, the later one wins, so 1 goes to "three". Strings match
  // regardless of letter case and trailing blanks, but "ab" does not match "abc". With no match,
  // control goes on to the next line.
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"CASE (1) 1; one, 2; one, 1; three\nPRINT \"none\"\nRETURN\none: PRINT \"one\"\nRETURN\nthree: PRINT "
       "\"three\"\n",
       "three\n"},
      {"CASE (\"abc\") \"ab\"; a, \"ABC  \"; b\nPRINT \"none\"\nRETURN\na: PRINT \"a\"\nRETURN\nb: PRINT \"b\"\n",
       "b\n"},
      {"CASE (3) 1; a\nPRINT \"none\"\nRETURN\na: PRINT \"a\"\n", "none\n"},
      {"IF 1 = 2 THEN\nPRINT 1\nELSEIF 2 = 2 THEN\nPRINT 2\nELSE\nPRINT 3\nENDIF\nPRINT 4\n", "2\n4\n"},
      {"IF 1 = 2 THEN\nPRINT 1\nELSEIF 2 = 3 THEN\nPRINT 2\nENDIF\nPRINT 4\n", "4\n"},
      {"IF 1 = 1 PRINT 1 ELSE PRINT 2\nPRINT 3\n", "1\n3\n"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Printed(c.text, &error), c.printed) << c.text;
    EXPECT_EQ(error, "") << c.text;
  }
  // Blocks and labels inside a defined function are linked too.
  EXPECT_EQ(Printed(InFunction("IF LOOPI = 9 THEN\nPRINT 1\nENDIF\nGOTO two\nPRINT 0\ntwo: PRINT 2\n")), "1\n2\n");
  EXPECT_EQ(Printed(InFunction("WHILE LOOPI < 12\nPRINT LOOPI\nLOOPI = LOOPI + 1\nENDWHILE\n")), "9\n10\n11\n");

  // Conditions that no comparison gives: a string is an error, a NaN false.
  EXPECT_EQ(WithCondition("IF 1 = 1 PRINT 1\n", NewStringValue("s")), 600);
  EXPECT_EQ(VORNLastErrorText(VORNCurrentSession()), std::string("E600:VORNIf - invalid expression value.\n"));
  // WithCondition does not go through Printed, so the collected output is emptied by hand;
  // otherwise the check after the NaN run could see older text.
  printed.clear();
  EXPECT_EQ(WithCondition("IF 1 = 1 PRINT 1\n", NewNumberValue(std::nan(""))), 0);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(WithCondition("WHILE 1 = 1\nENDWHILE\n", NewStringValue("s")), 600);
  EXPECT_EQ(VORNLastErrorText(VORNCurrentSession()),
            std::string("E600:VORNWhile - invalid logical expression value.\n"));
}

TEST_F(Flow, ErrorsTryAndCall) {
  std::string error;
  // An error in the protected block continues at ONERROR, cleared and not
  // shown.
  EXPECT_EQ(Printed("TRY\nPRINT 1 / 0\nPRINT \"no\"\nONERROR\nPRINT \"caught\"\nENDONERROR\nPRINT \"after\"\n", &error),
            "caught\nafter\n");
  EXPECT_EQ(error, "");
  EXPECT_TRUE(shown.seen.empty());
  // A block that ends normally skips the handler, which is gone after it.
  EXPECT_EQ(Printed("TRY\nPRINT 1\nONERROR\nPRINT \"caught\"\nENDONERROR\nPRINT 1 / 0\n", &error), "1\n");
  EXPECT_EQ(error, "E608:Divide by zero.\n");
  // The list of shown errors is not emptied between scripts: the caught error added nothing, this
  // one makes it 1, and the one after the RETURN makes it 2.
  EXPECT_EQ(shown.seen.size(), 1u);
  // A RETURN out of a TRY leaves no handler that hides later errors.
  Printed("DEFINE FUNCTION TRYG(A)\nTRY\nRETURN (1)\nONERROR\nENDONERROR\nENDDEFINE\nCALL TRYG(1)\nPRINT 1 / 0\n");
  EXPECT_EQ(shown.seen.size(), 2u);

  // STOP inside a TRY is not caught: the handler does not run and the error stays set.
  EXPECT_EQ(Printed("TRY\nSTOP\nONERROR\nPRINT \"caught\"\nENDONERROR\n", &error), "");
  EXPECT_EQ(error, "E611:Encountered STOP Command\n");

  // The error arises inside the called function, but control continues at the label in the caller,
  // with the error cleared.
  EXPECT_EQ(
      Printed("DEFINE FUNCTION TRYF(A)\nRETURN (A / 0)\nENDDEFINE\nCALL TRYF(1) ONERROR GOTO bad\nPRINT \"no\"\nbad: "
              "PRINT \"bad\"\n",
              &error),
      "bad\n");
  EXPECT_EQ(error, "");
  EXPECT_EQ(Printed("DEFINE FUNCTION TRYF(A)\nPRINT A\nENDDEFINE\nCALL TRYF(5)\n"), "5\n");

  Printed("CALL CALLNOPE\n", &error);
  EXPECT_EQ(error, "E601:Undefined target of CALL statement:CALLNOPE\n");
  // A plain RETURN becomes an error here because the call is used as a value; the CALL of TRYF
  // above also returns nothing and passes.
  Printed("DEFINE FUNCTION TRYG(A)\nRETURN\nENDDEFINE\nX = TRYG(1)\n", &error);
  EXPECT_EQ(error, "E601:Use of user function without return value (TRYG) in expression.\n");

  VORNSession* session = VORNCurrentSession();
  // The count is zeroed so that earlier scripts do not add to it. One CALL line then leaves it at
  // 1000, not 1.
  VORNSetStatementCount(session, 0);
  Printed("CALL ZYQLOGO(1, 1)\n");
  EXPECT_EQ(VORNStatementCount(session), 1000);
}

}  // namespace

}  // namespace vornflow_test

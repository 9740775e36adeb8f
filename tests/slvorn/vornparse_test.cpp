/*
 * Feeds program text to the parser and inspects the tree it builds. Body returns the program node,
 * or null when the parse fails, and FirstStatement returns a printed form of the first statement.
 * Errors, context depth and declared procedures are recorded by vornstandins, which the tests read
 * afterwards and reset where an earlier error would mislead. One test skips the text and hands
 * hand-built nodes to UsesModelExpression.
 */
#include "slvorn/vornparse.h"

#include <gtest/gtest.h>

#include <cctype>

#include <random>
#include <string>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"
#include "vorntestsupport.h"

namespace vornparse_test {

namespace {

using Parser = vorntest::Front;
using vorntest::Body;
using vorntest::FirstStatement;

// Counts children from 0 and gives null for a null node or a position past the end, so a lookup
// itself never dereferences null.
VORNNode* Child(VORNNode* node, int n) {
  VORNNode* at = node ? node->child : nullptr;
  while (at && n-- > 0) at = at->next;
  return at;
}

// Minus groups to the left and ^ to the right. A leading minus is written as 0 - operand and binds
// looser than *, so -b * f is 0 - (b * f), but -b + f is (0 - b) + f. OR and AND share one level
// and group from the left. A statement that uses %1 outside a model is wrapped in a MODEL block of
// its own, and a FOR without TO or BY gets an empty limit and step 1.
TEST_F(Parser, ExpressionsGroupByPrecedence) {
  struct Case {
    const char* text;
    const char* tree;
  } cases[] = {
      {"a = b - f - d",
       "Keyword: LET (line 1)\n  Identifier: a\n  Keyword: - (line 0)\n    Keyword: - (line 0)\n"
       "      Identifier: b\n      Identifier: f\n    Identifier: d\n"},
      {"a = b ^ f ^ d",
       "Keyword: LET (line 1)\n  Identifier: a\n  Keyword: ^ (line 0)\n    Identifier: b\n"
       "    Keyword: ^ (line 0)\n      Identifier: f\n      Identifier: d\n"},
      {"a = -b * f",
       "Keyword: LET (line 1)\n  Identifier: a\n  Keyword: - (line 0)\n    Real Constant: 0.000000\n"
       "    Keyword: * (line 0)\n      Identifier: b\n      Identifier: f\n"},
      {"a = -b + f",
       "Keyword: LET (line 1)\n  Identifier: a\n  Keyword: + (line 0)\n    Keyword: - (line 0)\n"
       "      Real Constant: 0.000000\n      Identifier: b\n    Identifier: f\n"},
      {"IF k = 1 OR j = 2 AND w = 3 THEN\nENDIF",
       "Keyword: IF (line 1)\n  Keyword: & (line 0)\n    Keyword: | (line 0)\n      Keyword: = (line 0)\n"
       "        Identifier: k\n        Integer Constant: 1\n      Keyword: = (line 0)\n        Identifier: j\n"
       "        Integer Constant: 2\n    Keyword: = (line 0)\n      Identifier: w\n      Integer Constant: 3\n"
       "  Program.\n    Keyword: REM (line 2)\n"},
      {"PRINT 1,\n  2",
       "Keyword: PRINT (line 1)\n  Keyword: , (line 0)\n    Integer Constant: 1\n    Integer Constant: 2\n"},
      {"LOCAL INTEGER a, b\n", "Keyword: LOCAL (line 1)\n  Identifier: INTEGER\n    Identifier: a\n  Identifier: b\n"},
      {"LOCAL DOUBLE PTR p", "Keyword: LOCAL (line 1)\n  Identifier: PTR*1 DOUBLE\n    Identifier: P\n"},
      {"CALL job NOERROR", "Keyword: CALL (line 1)\n  Identifier: job\n  Keyword: ONERROR (line 1)\n"},
      {"LET a = %1 + 1",
       "Keyword: MODEL (line 1)\n  Program.\n    Keyword: LET (line 1)\n      Identifier: a\n"
       "      Keyword: + (line 0)\n        Keyword: % (line 0)\n          Integer Constant: 1\n"
       "        Integer Constant: 1\n    Keyword: ENDMODEL (line 1)\n      Code Ref: set\n"},
      {"FOR i = 1\nENDFOR",
       "Keyword: FOR (line 1)\n  Identifier: i\n  Integer Constant: 1\n  Empty Node.\n  Real Constant: 1.000000\n"
       "  Program.\n    Keyword: REM (line 2)\n    Keyword: ENDFOR (line 2)\n      Code Ref: set\n"},
  };
  // A name keeps the spelling it was first met with in the process.
  const auto capitals = [](std::string tree) {
    // The text searched for is 12 characters long, so at + 12 is the first letter of the name.
    // Just the names are raised to capitals, in both trees, and the cast keeps toupper from
    // receiving a negative value.
    for (size_t at = tree.find("Identifier: "); at != std::string::npos; at = tree.find("Identifier: ", at + 1))
      for (size_t i = at + 12; i < tree.size() && tree[i] != '\n'; ++i)
        tree[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(tree[i])));
    return tree;
  };
  for (const Case& c : cases) EXPECT_EQ(capitals(FirstStatement(c.text)), capitals(c.tree)) << c.text;
}

// Both spellings of a comparison must give one code, since later stages see nothing but the code.
// Short forms such as R, P and DEL must be taken as keywords, not as names. NOT ends up above the
// comparison, so it negates a < b as a whole.
TEST_F(Parser, OperatorAndKeywordCodes) {
  struct Case {
    const char* text;
    int statement;
    int operation;  // of the first child, 0: not checked
  } cases[] = {
      {"IF a <> b THEN\nENDIF", 278, 349},
      {"IF a != b THEN\nENDIF", 278, 349},
      {"IF a >= b THEN\nENDIF", 278, 350},
      {"IF a => b THEN\nENDIF", 278, 350},
      {"IF a <= b THEN\nENDIF", 278, 348},
      {"IF a =< b THEN\nENDIF", 278, 348},
      {"IF a ~= b THEN\nENDIF", 278, 352},
      {"IF a =~ b THEN\nENDIF", 278, 352},
      {"IF NOT a < b THEN\nENDIF", 278, '!'},
      {"R prog", 263, 0},
      {"P 1", 267, 0},
      {"SYS \"ls\"", 270, 0},
      {"DEF lim = M, 1", 297, 0},
      {"DEL x", 295, 0},
      {"S job", 265, 0},
  };
  for (const Case& c : cases) {
    VORNNode* body = Body(c.text);
    // Ends the test on a failed parse, because the lines below follow pointers from the node.
    ASSERT_NE(body, nullptr) << c.text;
    EXPECT_EQ(body->child->code, c.statement) << c.text;
    if (c.operation) EXPECT_EQ(body->child->child->code, c.operation) << c.text;
  }
}

TEST_F(Parser, SyntaxErrorsFailTheParse) {
  // A null message means that the case checks just the failure and the error number, not the text.
  // A comparison is accepted in a condition but not as a value, even in parentheses, and a bare
  // value is not accepted as a condition.
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"a = b = f", "syntax error near line 1:\na = b = f\n"},
      {"a = (b < f)", "syntax error near line 1:\na = (b < f)\n"},
      {"IF a THEN\nENDIF", "syntax error near line 1:\nIF a THEN\n"},
      {"10 a = 1\n10 b = 2\n", "duplicate label `10' near line 3\n"},
      {"lab: a = 1\nlab: b = 2\n", "duplicate label `lab' near line 3\n"},
      {"DEFINE FUNCTION f()\na = 1\n", nullptr},
      // A list that breaks off after its comma (and the line ends that
      // may follow it) leaves nothing of its own for the error's clean-up
      // to free, not even a node that an earlier line left on the
      // parser's stack and the program holds.
      {"a=1,", nullptr},
      {"PRINT 1,\n\n", nullptr},
      {"a = b + (f + d)\na = 1,", nullptr},
      {"a = b + (f + d)\nPRINT 1,\n", nullptr},
  };
  for (const Case& c : cases) {
    // Clears the previous case's error, which would otherwise satisfy the checks below.
    vornstandins::Reset();
    EXPECT_EQ(Body(c.text), nullptr) << c.text;
    EXPECT_EQ(vornstandins::ErrorState(), 607) << c.text;
    if (c.message) EXPECT_EQ(vornstandins::ErrorText(), c.message) << c.text;
    // A failed parse must also leave every context it entered.
    EXPECT_EQ(vornstandins::ContextDepth(), 0);
  }
}

// The tree has no separate notion of leaving a block: jump nodes at the ends of the blocks carry
// control onward, and these checks follow their targets. The seven statements are chained through
// next in source order, so each pointer below is one step from the last.
TEST_F(Parser, BlockShapes) {
  VORNNode* body = Body(
      "WHILE i < 3\ni = i + 1\nENDWHILE\n"
      "IF a = 1 THEN\nb = 1\nELSEIF a = 2 THEN\nb = 2\nELSE\nb = 3\nENDIF\n"
      "TRY\nb = 1\nONERROR\nb = 2\nENDONERROR\n"
      "CASE (k) 1;10, 2;lab\n"
      "10 q = 1\nlab: q = 2\nFOR i = 1 TO 5 BY 2\nENDFOR\n");
  ASSERT_NE(body, nullptr);
  VORNNode* loop = body->child;
  VORNNode* branch = loop->next;
  VORNNode* attempt = branch->next;
  VORNNode* select = attempt->next;
  VORNNode* ten = select->next;
  VORNNode* lab = ten->next;
  VORNNode* counted = lab->next;

  // The loop's body ends with a jump back to the WHILE.
  VORNNode* loopBody = Child(loop, 1);
  // Child 0 of a WHILE is its condition and child 1 its body.
  ASSERT_EQ(loopBody->kind, VORN_PROGRAM);
  EXPECT_EQ(loopBody->child->next->kind, VORN_JUMP);
  EXPECT_EQ(loopBody->child->next->value.target, loop);

  // Each THEN block, and the ELSE block, ends with a jump past ENDIF.
  VORNNode* elseif = Child(branch, 2);
  // An ELSEIF is the third child of its IF and has the same layout: condition, block, and what
  // follows when the condition fails.
  ASSERT_EQ(elseif->code, VK_ELSEIF);
  for (VORNNode* block : {Child(branch, 1), Child(elseif, 1), Child(elseif, 2)}) {
    ASSERT_EQ(block->kind, VORN_PROGRAM);
    ASSERT_EQ(block->child->next->kind, VORN_JUMP);
    // The target is the statement after ENDIF, here the TRY, even for the blocks nested inside the
    // ELSEIF.
    EXPECT_EQ(block->child->next->value.target, attempt);
  }

  // The TRY block ends with ONERROR; both end with a jump past the TRY.
  VORNNode* tried = Child(attempt, 0);
  // Reaching the ONERROR at the end of the tried block means that no error came up. The jump after
  // it passes over the handler, which is child 1.
  EXPECT_EQ(tried->child->next->code, VK_ONERROR);
  EXPECT_EQ(tried->child->next->next->value.target, select);
  EXPECT_EQ(Child(attempt, 1)->child->next->value.target, select);

  // CASE targets jump to their lines and keep their values.
  VORNNode* first = Child(select, 1);
  VORNNode* second = Child(select, 2);
  // Child 0 is the value being selected on. In 1;10 the value 1 stays as the jump's child while
  // the label 10 becomes its target.
  ASSERT_EQ(first->kind, VORN_JUMP);
  EXPECT_EQ(first->value.target, ten);
  EXPECT_EQ(first->child->code, 1);
  EXPECT_EQ(second->value.target, lab);
  EXPECT_EQ(second->child->code, 2);

  // The children of FOR are the variable, the start, the limit and the step.
  EXPECT_EQ(Child(counted, 2)->code, 5);
  EXPECT_EQ(Child(counted, 3)->code, 2);
  EXPECT_TRUE(vornstandins::Errors().empty());
}

// The label there stands after its GOTO, so targets cannot be settled until the later lines are
// known. A missing label does not fail the parse: the jump keeps a null target and error 604 is
// raised, once for each label not found.
TEST_F(Parser, GotoTargetsAndMissingLabels) {
  VORNNode* body = Body("GOTO there\nGOTO nowhere\nGOTO 20\nthere: q = 1\n");
  ASSERT_NE(body, nullptr);
  VORNNode* found = body->child;
  EXPECT_EQ(found->kind, VORN_JUMP);
  EXPECT_EQ(found->child, nullptr);
  EXPECT_EQ(found->value.target, body->child->next->next->next);
  EXPECT_EQ(found->next->kind, VORN_JUMP);
  EXPECT_EQ(found->next->value.target, nullptr);
  ASSERT_EQ(vornstandins::Errors().size(), 2u);
  EXPECT_EQ(vornstandins::Errors()[0].number, 604);
  EXPECT_EQ(vornstandins::Errors()[0].text, "Unable to find label declaration:nowhere");
  EXPECT_EQ(vornstandins::Errors()[1].text, "Unable to find line # declaration:20");
}

TEST_F(Parser, DeclarationsGoToProceduresAndClasses) {
  VORNNode* body = Body(
      "DEFINE FUNCTION twice(u, v)\nRETURN (u)\nENDDEFINE\n"
      "DEFINE Class Pt\nDOUBLE X\nReadOnly\nINT PTR n(3)\nEndReadOnly\nENDDEFINE\n"
      "q = twice(1, 2)\n");
  ASSERT_NE(body, nullptr);
  // DEFINE blocks leave nothing in the program, so the assignment is its sole statement.
  EXPECT_EQ(body->child->code, VK_LET);
  EXPECT_EQ(body->child->next, nullptr);
  const auto& procedures = vornstandins::Procedures();
  ASSERT_EQ(procedures.size(), 2u);
  EXPECT_EQ(procedures[0].id, FindSymbolId("twice"));
  EXPECT_EQ(procedures[0].parameters, (std::vector<int>{FindSymbolId("u"), FindSymbolId("v")}));
  // The statements outside any definition are handed over last, as a procedure named default.
  EXPECT_EQ(procedures[1].id, FindSymbolId("default"));
  // Room for more than the two expected fields, so an extra one would show in the returned count.
  VORNFieldInfo fields[4] = {};
  ASSERT_EQ(VORNClassFields(FindSymbolId("Pt"), fields, 4), 2);
  EXPECT_EQ(fields[0].name, FindSymbolId("X"));
  EXPECT_EQ(fields[1].name, FindSymbolId("N"));
  // A pointer type is its base type plus one pointer level, while the 3 in n(3) is kept apart as
  // the count. Access is 1 because the field stands between ReadOnly and EndReadOnly.
  EXPECT_EQ(fields[1].type, VT_INTEGER + VORN_PTR_LEVEL);
  EXPECT_EQ(fields[1].count, 3);
  EXPECT_EQ(fields[1].access, 1);
}

TEST_F(Parser, ModelExpressions) {
  // The name is entered in the symbol table first, so that FindSymbolId has an id to return.
  auto at = [](const char* name) {
    AddSymbolName(name, 0);
    VORNNode* node = NewNode(VORN_KEYWORD, '@');
    node->child = NewNode(VORN_IDENTIFIER, FindSymbolId(name));
    return node;
  };
  auto op = [](int code, VORNNode* child) {
    VORNNode* node = NewNode(VORN_KEYWORD, code);
    node->child = child;
    return node;
  };
  struct Case {
    // Names after @ are matched without regard to capitals, as x, GEOY and MeterX show, and a use
    // below another operator counts too.
    VORNNode* chain;
    int uses;
  } cases[] = {
      {op('%', NewNode(VORN_INTEGER, 1)), 1},
      {op(VK_MVAR_REF, NewNode(VORN_INTEGER, 1)), 1},
      {at("x"), 1},
      {at("GEOY"), 1},
      {op('+', at("MeterX")), 1},
      {at("elsewhere"), 0},
      {op('+', NewNode(VORN_INTEGER, 1)), 0},
  };
  for (Case& c : cases) {
    EXPECT_EQ(UsesModelExpression(c.chain), c.uses);
    // Each row owns its nodes, and freeing the top node releases its children.
    FreeValueNode(c.chain);
  }
  // '@' of another name ends the walk of its own chain only.
  VORNNode* stops = at("other");
  stops->next = op('%', nullptr);
  EXPECT_EQ(UsesModelExpression(stops), 0);
  VORNNode* goesOn = op('+', stops);
  goesOn->next = op('%', nullptr);
  EXPECT_EQ(UsesModelExpression(goesOn), 1);
  // Frees stops as well, since it became a child of goesOn.
  FreeValueNode(goesOn);
  // Identifiers and blocks are not looked into.
  VORNNode* block = NewNode(VORN_PROGRAM, 0);
  block->child = op('%', nullptr);
  EXPECT_EQ(UsesModelExpression(block), 0);
  FreeValueNode(block);
}

// Hostile texts end in a syntax error or a parse, never a crash or a hang.
TEST_F(Parser, BadInputIsRefusedCleanly) {
  // Far deeper than the parser's stack, which must report the overflow instead of writing past its
  // end.
  const std::string nested = "a = " + std::string(100001, '(') + "b" + std::string(100001, ')');
  EXPECT_EQ(Body(nested.c_str()), nullptr);
  // rfind with position 0 tests for a prefix, because the message goes on to quote the very long
  // line.
  EXPECT_EQ(vornstandins::ErrorText().rfind("yacc stack overflow near line 1:\n", 0), 0u);

  // A line of 1 MB is cut into words of 499 letters, which make no
  // statement; a long sum nests its tree deeply, which freeing survives.
  const std::string line = "a = " + std::string(1u << 20, 'b');
  EXPECT_EQ(Body(line.c_str()), nullptr);
  EXPECT_EQ(vornstandins::ErrorState(), 607);
  std::string sum = "a = b";
  while (sum.size() < (1u << 16)) sum += "+b";
  EXPECT_NE(Body(sum.c_str()), nullptr);

  std::mt19937 random(147);
  std::string binary(4096, 0);
  // Values run from 1 to 255. A zero byte would end the C string early and leave the rest of the
  // text untried.
  for (char& c : binary) c = static_cast<char>(1 + random() % 255);
  // The long line above left error 607, which would make the next check pass whatever happened.
  vornstandins::Reset();
  VORNNode* parsed = Body(binary.c_str());
  // Random bytes may happen to form a program, so either result is accepted, as long as a failure
  // is reported as 607.
  EXPECT_TRUE(parsed || vornstandins::ErrorState() == 607);
  EXPECT_EQ(vornstandins::ContextDepth(), 0);
}

}  // namespace

}  // namespace vornparse_test

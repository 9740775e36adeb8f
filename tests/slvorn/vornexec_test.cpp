/*
 * Exercises the script interpreter from its inner calls up to whole scripts: sessions and
 * contexts, the statement loop, procedure calls, reloading, expressions, assignment, errors and
 * loading. Small helpers build variables and trees by hand and turn value nodes into short texts,
 * so that most checks compare strings. The tests share process-wide state, such as the current
 * session, its error state, the context stack and the installed hooks. For this reason they clear
 * an expected error before the next step, pop the contexts they pushed and put replaced hooks,
 * clocks and finders back.
 */
#include "slvorn/vornexec.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/prmfile.h"
#include "cv/shellbase/scriptrun.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornsession.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornexec_test {

namespace {

using vorntest::Run;

// The name is entered before it is looked up, so an id comes back for names no script has used
// yet. Calling it again with the same name gives the same id, which the lookups below rely on.
int Id(const char* name) {
  AddSymbolName(name, 0);
  return FindSymbolId(name);
}

// Puts a variable straight into list 10, where name lookup finds it, without running a script. The
// memory is zeroed, so a number reads 0 until the test fills in its field; the node belongs to the
// list and the caller just keeps a pointer to it.
VORNVariable* Global(int kind, const char* name) {
  auto* v = static_cast<VORNVariable*>(std::calloc(1, sizeof(VORNVariable)));
  v->head.kind = kind;
  v->head.code = Id(name);
  AddToList(10, &v->head);
  return v;
}

// Builds a string list by way of a value node and hands the bare list to the caller, who owns it.
// The vector is taken by value because the closing null pointer that ends the texts is appended to
// it.
VORNStringList* Lines(std::vector<const char*> texts) {
  texts.push_back(nullptr);
  VORNNode* value = NewStringListValue(const_cast<char* const*>(texts.data()));
  VORNStringList* list = value->value.list;
  // The node is marked empty before it is freed; otherwise freeing it would take the list along
  // that is about to be returned.
  value->kind = VORN_EMPTY;
  FreeValueNode(value);
  return list;
}

// A value as the tests compare it.
std::string Show(const VORNNode* v) {
  // A missing node gives "none", which is different from an empty value, "empty". The other forms
  // are 2, 'b', v:1,2 and l:a|b, so kind and content are checked in one comparison.
  if (!v) return "none";
  char text[64];
  switch (v->kind) {
    case VORN_NUMBER:
      std::snprintf(text, sizeof text, "%g", v->value.number);
      return text;
    case VORN_STRING:
      return std::string("'") + v->value.text + "'";
    // For a vector the node's code holds the number of elements, not a symbol.
    case VORN_VECTOR: {
      std::string out = "v";
      for (int i = 0; i < v->code; ++i) {
        std::snprintf(text, sizeof text, "%s%g", i ? "," : ":", v->value.vector[i]);
        out += text;
      }
      return out;
    }
    // A list and a reference to a list print alike, so a test that cares about sharing has to
    // change one and look at the other.
    case VORN_STRINGLIST:
    case VORN_STRINGLIST_REF: {
      std::string out = "l";
      for (int i = 0; i < v->value.list->count; ++i) out += std::string(i ? "|" : ":") + v->value.list->texts[i];
      return out;
    }
    case VORN_EMPTY:
      return "empty";
    default:
      return "kind " + std::to_string(v->kind);
  }
}

// A missing text becomes "", since a std::string cannot be built from a null pointer.
std::string LastError() {
  const char* text = VORNLastErrorText(VORNCurrentSession());
  return text ? text : "";
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// Moves the file's time on, so that a reload sees a change.
void Touch(const std::string& path, int seconds) {
  // Two writes in one test can fall into the same second and leave the same modification time, so
  // the time is moved explicitly.
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  utimbuf times{status.st_atime, status.st_mtime + seconds};
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

// The time the reload check sees once FakeClock is installed. It moves only when a test adds to
// it, so no test has to wait.
int64_t gNow = 100;
int64_t FakeClock() { return gNow; }

// The value node of an expression text, taken out of its parse.
VORNNode* Expression(const std::string& text) {
  // The text is parsed as the right side of an assignment, whose children are the target and then
  // the value. The value is unlinked from its siblings before it is returned, so the caller can
  // hang it into another tree or free it alone.
  VORNNode* let = vorntest::Body(("zz__ = " + text + "\n").c_str())->child;
  VORNNode* value = let->child->next;
  let->child->next = value->next;
  value->next = nullptr;
  return value;
}

// Adds to the Run fixture two ways of evaluating an expression to its shown text.
struct Exec : Run {
  // '&', '|' and '!' join conditions only, so their trees are put
  // together here from parsed operands.
  std::string Logic(const std::string& text, int* error) {
    // Splits at the first " & ", or failing that at the first " | ", and uses the operator's
    // character as the node's code. For "0 & undefinedname" the position is 1, so the left operand
    // is "0" and the right one starts three characters later, at 4. Text without either operator
    // goes to V unchanged.
    for (const char* op : {" & ", " | "}) {
      const size_t at = text.find(op);
      if (at == std::string::npos) continue;
      VORNNode* tree = NewNode(VORN_KEYWORD, op[1]);
      tree->child = Expression(text.substr(0, at));
      // The right operand becomes the sibling of the left one, and from here on freeing the tree
      // frees both.
      tree->child->next = Expression(text.substr(at + 3));
      VORNNode* value = EvaluateExpression(tree);
      FreeValueNode(tree);
      *error = VORNGetErrorState();
      // The error is handed out first and then cleared, so that it does not hold up the next
      // expression.
      VORNSetErrorState(0);
      std::string shown = Show(value);
      FreeValueNode(value);
      return shown;
    }
    return V(text, error);
  }

  // The value is turned into text before it is freed, so callers have no node to look after.
  std::string V(const std::string& expression, int* error = nullptr) {
    VORNNode* value = Eval(expression, error);
    std::string shown = Show(value);
    FreeValueNode(value);
    return shown;
  }
};

// Checks that creating, selecting and destroying sessions keeps their states apart, and then the
// order in which a name is looked up.
TEST_F(Exec, SessionsAndContexts) {
  VORNSession* current = VORNCurrentSession();
  // A new session goes to the front of the session list but does not become the current one.
  VORNSession* other = VORNCreateSession("other");
  EXPECT_EQ(VORNCurrentSession(), current);
  EXPECT_EQ(VORNFirstSession(), other);
  // Selecting no session is refused with a null result, and the current session stays selected.
  EXPECT_EQ(VORNSelectSession(nullptr), nullptr);
  EXPECT_EQ(VORNSelectSession(current), current);
  EXPECT_EQ(VORNCurrentSession(), current);
  // Each session keeps its own error state and contexts.
  VORNSetErrorState(605);
  VORNSelectSession(other);
  EXPECT_EQ(VORNGetErrorState(), 0);
  // This context is pushed in the other session, so the depth of the first one must still be 0
  // after switching back.
  PushContext(29);
  VORNSelectSession(current);
  EXPECT_EQ(VORNGetErrorState(), 605);
  EXPECT_EQ(VORNContextDepth(), 0);
  VORNSetErrorState(0);
  EXPECT_EQ(VORNDestroySession(other), nullptr);
  EXPECT_EQ(VORNCurrentSession(), current);
  EXPECT_EQ(VORNFirstSession(), current);
  EXPECT_EQ(VORNNextSession(current), nullptr);

  // Popping with no context left raises error 604 and leaves the stack as it was.
  PopContext();
  EXPECT_EQ(VORNGetErrorState(), 604);
  EXPECT_EQ(LastError(), "E604:PopContext(): Attempt to pop from empty context.\n");
  VORNSetErrorState(0);

  // Locals come before variables, variables before procedures.
  PushContext(3);
  Global(513, "dup")->number = 1;
  VORNSetSourceText("DEFINE FUNCTION proc()\nq = 1\nENDDEFINE\nq = 2\n");
  VORNNode* body = ParseProcedure("holder");
  EXPECT_EQ(LookupName(Id("dup"))->kind, 513);
  EXPECT_EQ(reinterpret_cast<VORNVariable*>(LookupName(Id("dup")))->number, 1);
  vorntest::NewLocalOf(513, Id("dup"))->number = 2;
  // The lookups above have cached the global for this name. The cached answer has to be dropped
  // for the new local, with value 2, to be found in front of it.
  VORNUncacheName(Id("dup"));
  EXPECT_EQ(reinterpret_cast<VORNVariable*>(LookupName(Id("dup")))->number, 2);
  EXPECT_EQ(LookupName(Id("proc"))->kind, 516);
  // Names sharing a cache slot are all found.
  for (const char* name : {"dup", "proc", "dup", "proc"}) EXPECT_EQ(LookupName(Id(name))->code, Id(name));
  EXPECT_EQ(LookupName(Id("nowhere")), nullptr);
  DestroySymbolEntry(body);
  PopContext();
  EXPECT_EQ(VORNContextDepth(), 0);
}

// Runs statements one at a time and in slices, and checks what they cost, print and leave behind.
TEST_F(Exec, StatementLoop) {
  EXPECT_EQ(RunText("STOP\n"), 611);
  EXPECT_EQ(LastError(), "E611:Encountered STOP Command\n");
  // STOP leaves 611 with its text, but unlike other errors it is not shown to the user.
  EXPECT_TRUE(shown.seen.empty());
  VORNSetErrorState(0);

  VORNSession* session = VORNCurrentSession();
  struct Case {
    int code;
    int64_t cost;
  } cases[] = {{VK_REM, 0},        {VK_DOC, 0}, {VK_DOC_END, 0}, {VK_STATUS_SHOW, 0}, {VK_STATUS_TITLE, 0},
               {VK_STATUS_END, 0}, {VK_KEY, 1}, {VK_GOTO, 1},    {VK_LOAD, 1000}};
  // Each statement runs alone with the counter at 0, so the counter afterwards is its cost: 0 for
  // remarks, documentation and status lines, 1 for KEY and GOTO, 1000 for LOAD. The LOAD node gets
  // a file name to evaluate; the file does not exist, and the cost is charged all the same.
  for (const Case& c : cases) {
    VORNNode* node = NewNode(VORN_KEYWORD, c.code);
    if (c.code == VK_LOAD) node->child = NewStringValue("nothere");
    VORNSetStatementCount(session, 0);
    VORNExecuteStatement(node);
    EXPECT_EQ(VORNStatementCount(session), c.cost) << SymbolIdName(c.code);
    FreeValueNode(node);
  }
  // KEY without help keys finds nothing; a statement without a handler
  // says so.
  VORNStatementHandler runHandler = VORNSetStatementHandler(VK_RUN, nullptr);
  VORNNode* run = NewNode(VORN_KEYWORD, VK_RUN);
  VORNExecuteStatement(run);
  FreeValueNode(run);
  // The handler goes back before the checks, so later scripts can use RUN again.
  VORNSetStatementHandler(VK_RUN, runHandler);
  // The first line of this output comes from the KEY statement in the loop above, the second from
  // RUN without a handler.
  EXPECT_EQ(printed, "No matches found.\nCurrently unsupported statement:RUN\n");
  VORNSetErrorState(0);
  VORNNode* jump = NewNode(VORN_KEYWORD, VK_GOTO);
  VORNExecuteStatement(jump);
  FreeValueNode(jump);
  EXPECT_EQ(LastError(), "E604:Unexpected GOTO statement encountered.\n");
  VORNSetErrorState(0);

  // A time slice ends at the limit; the next one goes on from there.
  PushContext(71);
  VORNSetSourceText("a = 1\na = 2\na = 3\n");
  VORNNode* entry = ParseProcedure("sliced");
  Global(513, "a");
  VORNContextSetProcedure(VORNCurrentContext(), entry);
  // The loop starts from the statement stored in the current context, so both the procedure and
  // its first statement have to be set by hand here.
  VORNSetContextStatement(VORNCurrentContext(), reinterpret_cast<VORNProcedure*>(entry)->body->child);
  VORNSetStatementCount(session, 0);
  // With a limit of 2 this slice runs a = 1 and a = 2 and leaves a = 3 as the context's next
  // statement. The second slice finds just that one, and the next statement is null afterwards.
  VORNRunStatements(2);
  EXPECT_EQ(VORNStatementCount(session), 2);
  EXPECT_EQ(V("a"), "2");
  VORNSetStatementCount(session, 0);
  VORNRunStatements(2);
  EXPECT_EQ(V("a"), "3");
  EXPECT_EQ(VORNContextStatement(VORNCurrentContext()), nullptr);
  DestroySymbolEntry(entry);
  PopContext();

  // QUIT is no error; it only sets a request, which is cleared here so that it does not reach
  // later tests.
  EXPECT_EQ(RunText("QUIT\n"), 0);
  EXPECT_EQ(VORNQuitRequested(), 1);
  VORNSetQuitRequested(0);
}

// What the callee's locals were on its first statement.
std::vector<int> gKinds;
// A value of -1 means that nothing has been recorded yet; Observe uses it to record just once.
int gVarargs = -1;
// A step hook that looks into a procedure while it runs, since its locals are gone once the call
// has returned.
void Observe(VORNNode*) {
  VORNContext* context = VORNCurrentContext();
  const VORNNode* procedure = VORNContextProcedure(context);
  // The hook is also called for statements of other procedures and for later ones of Hold, so it
  // leaves unless this is the first stop inside Hold.
  if (!procedure || gVarargs >= 0 || procedure->code != FindSymbolId("Hold")) return;
  gVarargs = VORNVarargsCount(context);
  for (VORNNode* at = *VORNSessionList(nullptr, 16); at; at = at->next) gKinds.push_back(at->kind);
}

std::vector<int> gStopDepths;
// The person at the debugger steps over at every stop.
void StepOver(VORNNode*) {
  // The depth is noted first, and then the step mode is set to that same depth, which asks for the
  // next stop at this level and not inside a called procedure.
  gStopDepths.push_back(VORNContextDepth());
  VORNSetStepMode(VORNCurrentSession(), VORNContextDepth());
}

// Covers the ways the loop ends or pauses: no statement left, an error pending, and stops while
// stepping over a call.
TEST_F(Exec, StatementLoopStopsForTheEndAnErrorAndSteppingOver) {
  VORNSession* session = VORNCurrentSession();
  ASSERT_EQ(RunText("DEFINE FUNCTION Inner()\nq = 1\nq = 2\nENDDEFINE\n"), 0);
  Global(513, "q");
  Global(513, "b");
  // No next statement in the outermost context: nothing runs, stepping
  // ends.
  PushContext(71);
  // The next check holds for the outermost context, so the stack must be exactly one deep.
  ASSERT_EQ(VORNContextDepth(), 1);
  VORNSetStepMode(session, -1);
  VORNSetContextStatement(VORNCurrentContext(), nullptr);
  VORNRunStatements(0);
  EXPECT_EQ(VORNGetStepMode(session), 0);

  VORNSetSourceText("b = 1\nCALL Inner()\nb = 2\n");
  VORNNode* entry = ParseProcedure("outer");
  VORNNode* first = reinterpret_cast<VORNProcedure*>(entry)->body->child;
  // An error pending with break-on-error off: nothing runs.
  VORNSetContextStatement(VORNCurrentContext(), first);
  VORNSetErrorState(605);
  VORNRunStatements(0);
  // The variable is still 0 and the next statement is still the first, so the same run can go on
  // once the error is cleared.
  EXPECT_EQ(V("b"), "0");
  EXPECT_EQ(VORNContextStatement(VORNCurrentContext()), first);
  VORNSetErrorState(0);

  // Stepping over at depth 2: the called procedure runs at depth 3 without
  // a stop; every statement of depth 2 gets one.
  PushContext(71);
  VORNContextSetProcedure(VORNCurrentContext(), entry);
  VORNSetContextStatement(VORNCurrentContext(), first);
  const VORNStepHook former = VORNSetStepHook(StepOver);
  gStopDepths.clear();
  VORNSetStepMode(session, 2);
  VORNRunStatements(0);
  VORNSetStepHook(former);
  // The three stops belong to b = 1, the CALL and b = 2. The two assignments inside Inner run
  // without one, and q being 2 shows that they did run.
  EXPECT_EQ(gStopDepths, (std::vector<int>{2, 2, 2}));
  EXPECT_EQ(V("q"), "2");
  EXPECT_EQ(V("b"), "2");
  // Not the outermost context: the step mode stays.
  EXPECT_EQ(VORNGetStepMode(session), 2);
  VORNSetStepMode(session, 0);
  PopContext();
  PopContext();
  DestroySymbolEntry(entry);
}

// Checks argument counts, missing return values, and how each kind of argument arrives in the
// called procedure.
TEST_F(Exec, ProcedureCalls) {
  ASSERT_EQ(RunText("DEFINE FUNCTION Pair(a, b)\nRETURN (a)\nENDDEFINE\n"
                    "DEFINE FUNCTION Rest(a, VARARGS)\nRETURN (a)\nENDDEFINE\n"
                    "DEFINE FUNCTION Nothing()\nq = 1\nENDDEFINE\n"
                    "DEFINE FUNCTION Keep(xl)\nxl(1) = \"changed\"\nENDDEFINE\n"
                    "DEFINE FUNCTION Hold(xn, xs, xv, xl, xr, VARARGS)\nq = 1\nENDDEFINE\n"),
            0);
  // Pair takes exactly two arguments, so a third raises 607 and the expression gives 0. Rest ends
  // in VARARGS and accepts the extra ones.
  EXPECT_EQ(V("Pair(1, 2, 3)"), "0");
  EXPECT_EQ(LastError(), "E607:Wrong number of arguments to Pair().\nGot 3 arguments, and expected 2\n");
  EXPECT_EQ(V("Pair(4, 5)"), "4");
  EXPECT_EQ(V("Rest(7, 8, 9)"), "7");
  EXPECT_EQ(V("Nothing()"), "0");
  EXPECT_EQ(LastError(), "E601:Use of user function without return value (Nothing) in expression.\n");
  // Called directly, a procedure without RETURN gives an empty node and not a null pointer, and
  // the caller has to free it. Only its use in an expression is an error.
  VORNNode* none = CallUFunction(LookupName(Id("Nothing")), nullptr);
  EXPECT_EQ(Show(none), "empty");
  FreeValueNode(none);

  // Every kind of value binds as its local; a reference shares the list.
  Global(519, "m")->list = Lines({"a", "b"});
  VORNSetStepHook(Observe);
  VORNSetStepMode(VORNCurrentSession(), -1);
  int error = 0;
  // Keep changes the first element of its parameter, and the change is seen in m afterwards,
  // because a list variable is passed as a reference. The call itself has no return value and so
  // gives 0.
  EXPECT_EQ(V("Keep(m)", &error), "0");
  EXPECT_EQ(V("m"), "l:changed|b");
  // A comma in the argument list separates arguments, so a vector cannot be written there
  // directly. The x is a place holder: its old child is freed and the node is turned into a ','
  // node with the children 1 and 2.
  VORNNode* call = vorntest::Body("q = Hold(1, \"s\", x, m + \"x\", m, 5, 6)\n")->child->child->next;
  VORNNode* vector = call->child->child->next->next;
  FreeValueNode(vector->child);
  vector->kind = VORN_KEYWORD;
  vector->code = ',';
  vector->child = NewNumberValue(1);
  vector->child->next = NewNumberValue(2);
  VORNNode* result = EvalExpressionProtected(call);
  EXPECT_EQ(Show(result), "0");
  FreeValueNode(result);
  VORNSetStepMode(VORNCurrentSession(), 0);
  VORNSetStepHook(nullptr);
  // Hold names five parameters and gets seven arguments, which leaves 2 over. The kinds are a
  // number, a string, a vector bound as a pointer, the new list from m + "x", and a reference for
  // m itself.
  EXPECT_EQ(gVarargs, 2);
  EXPECT_EQ(gKinds, (std::vector<int>{513, 514, 532, 519, 520}));
}

// Follows one file through a change, a change while it is in use, and the loss of a procedure.
TEST_F(Exec, ChangedFilesReloadAtTheNextOutsideCall) {
  TempDir dir;
  const std::string path = dir.file("Outer.vrn");
  Write(path, "q = 1\nDEFINE FUNCTION Inner()\nRETURN (1)\nENDDEFINE\n");
  VORNClock former = VORNSetReloadClock(FakeClock);
  ASSERT_NE(LoadProcedureFile(path.c_str(), 0), nullptr);
  EXPECT_EQ(V("Inner()"), "1");
  {
    const auto* inner = reinterpret_cast<const VORNProcedure*>(LookupName(Id("Inner")));
    // The procedure remembers the file it came from, which ties it to that file for a later
    // reload.
    ASSERT_NE(inner->path, nullptr);
    EXPECT_EQ(std::string(inner->path), path);
  }
  Write(path, "q = 1\nDEFINE FUNCTION Inner()\nRETURN (2)\nENDDEFINE\n");
  // The file's time and the reload clock both move on before the change is expected to be noticed.
  Touch(path, 10);
  gNow += 10;
  {
    // While a procedure of the file runs, the old entry goes on.
    TraceCapture trace(2);
    PushContext(29);
    // The current context now claims to run Outer, which comes from the same file. Replacing the
    // file's procedures would take away the body in use, so the call still gives the old 1 and the
    // trace names the file.
    VORNContextSetProcedure(VORNCurrentContext(), LookupName(Id("Outer")));
    VORNNode* value = CallUFunction(LookupName(Id("Inner")), nullptr);
    EXPECT_EQ(Show(value), "1");
    FreeValueNode(value);
    PopContext();
    EXPECT_NE(trace.text().find("InvokeUFunction reloading suppressed:" + path), std::string::npos);
  }
  gNow += 10;
  EXPECT_EQ(V("Inner()"), "2");
  // Inner is no longer in the file, so the reload succeeds but the call finds nothing to run:
  // error 603 and the value 0.
  Write(path, "q = 1\n");
  Touch(path, 20);
  gNow += 10;
  EXPECT_EQ(V("Inner()"), "0");
  // The name as the process first spelled it.
  EXPECT_STRCASEEQ(LastError().c_str(), "E603:Unable to locate procedure `Inner' after reload.\n");
  VORNSetReloadClock(former);
}

// Evaluates a table of expressions and then checks arithmetic on pointers.
TEST_F(Exec, Evaluation) {
  Global(514, "s")->text = strdup("abc");
  Global(519, "m")->list = Lines({"a", "b"});
  // The rows show several rules. A failed operation still gives 0 next to its error. String
  // equality ignores case and trailing blanks. The right side of '&' and '|' is not evaluated once
  // the left side decides, so undefinedname raises nothing there. A true left operand is returned
  // as it is, so 3 | x gives 3, while 0 | 5 gives 1. Characters count from 1, and a position
  // outside the text gives an empty string.
  struct Case {
    const char* expression;
    const char* value;
    int error;
    const char* message;
  } cases[] = {
      {"7 / 0", "0", 608, "E608:Divide by zero.\n"},
      {"(-8) ^ (1/3)", "0", 613, "E613:Operator ^: result of (-8.000000)^(0.333333) is NaN (No-a-Number).\n"},
      {"(-8) ^ 3", "-512", 0, nullptr},
      {"\"abc \" = \"ABC\"", "1", 0, nullptr},
      {"\"abc\" = \"abd\"", "0", 0, nullptr},
      {"\"abc\" < \"abd\"", "0", 600, "E600:Expression type mismatch (<).\n"},
      {"\"ab1\" ~= \"AB*\"", "1", 0, nullptr},
      {"0 & undefinedname", "0", 0, nullptr},
      {"2 & 3", "2", 0, nullptr},
      {"0 | 5", "1", 0, nullptr},
      {"3 | undefinedname", "3", 0, nullptr},
      {"s(2)", "'b'", 0, nullptr},
      {"s(4)", "''", 0, nullptr},
      {"s(0)", "''", 0, nullptr},
      {"m + \"x\"", "l:a|b|x", 0, nullptr},
      {"\"x\" + m", "l:x|a|b", 0, nullptr},
      {"1, 2, 3", "v:1,2,3", 0, nullptr},
      {"1, \"a\"", "0", 600, "E600:Illegal type in vector expression\n"},
      {"undefinedname", "0", 601, "E601:Undefined identifier `undefinedname' in expression.\n"},
      {"\"ab\" + \"cd\"", "'abcd'", 0, nullptr},
      // A broken argument outside a procedure: a script error, no value.
      {"s(\"a\")", "none", 604, "E604:Type mismatch in intrinsic function arguments.\n"},
  };
  for (const Case& c : cases) {
    // Starting from -1 makes a row fail if the evaluation does not report an error state at all.
    int error = -1;
    EXPECT_EQ(Logic(c.expression, &error), c.value) << c.expression;
    EXPECT_EQ(error, c.error) << c.expression;
    if (c.message) EXPECT_EQ(LastError(), c.message) << c.expression;
  }
  // The rows that added "x" to m built new lists; the variable itself is unchanged.
  EXPECT_EQ(V("m"), "l:a|b");

  // A pointer moves on by whole elements and its count goes down; a step
  // beyond its elements is refused.
  int32_t cells[5] = {};
  // Five elements are available from the start, so ip + 2 points at the third cell with 3 left,
  // and ip + 6 would leave the array and raises 605.
  VORNVariable* p = Global(532, "ip");
  p->typeCode = VT_INTEGER;
  p->count = 5;
  p->address = cells;
  VORNNode* moved = Eval("ip + 2");
  ASSERT_EQ(moved->kind, VORN_POINTER);
  EXPECT_EQ(moved->value.pointer.address, static_cast<void*>(cells + 2));
  EXPECT_EQ(moved->value.pointer.count, 3);
  FreeValueNode(moved);
  int error = 0;
  EXPECT_EQ(V("ip + 6", &error), "0");
  EXPECT_EQ(error, 605);
  // A pointer level is an address of this platform.
  void* addresses[2] = {};
  VORNVariable* pp = Global(532, "pp");
  // One pointer level is added to the type, so the elements are addresses and a step is the size
  // of a pointer, not that of an INTEGER.
  pp->typeCode = VT_INTEGER + VORN_PTR_LEVEL;
  pp->count = 2;
  pp->address = addresses;
  moved = Eval("pp + 1");
  EXPECT_EQ(moved->value.pointer.address, static_cast<void*>(addresses + 1));
  FreeValueNode(moved);
}

// Assigns to parameters, string positions, pointers and lists, and reads each back to see what was
// kept.
TEST_F(Exec, ParametersAndAssignment) {
  TempDir dir;
  // The test works on a parameter file in its own directory, so the definitions and writes below
  // do not touch a real one.
  OwnParameterFile prm(dir.path());
  ASSERT_EQ(IMPDefParm("NUMP", "numbers", 'N', -1, 0, 2, ""), 1);
  ASSERT_EQ(IMPDefParm("STRP", "text", 'C', 0, 0, 0, "none"), 1);
  const float three[] = {1, 2, 1.5f};
  ASSERT_EQ(IMPPutReal("NUMP", three, 3), 0);
  Id("nump");
  EXPECT_EQ(V("nump"), "v:1,2,1.5");
  EXPECT_EQ(V("nump(2)"), "2");

  // The target is parsed from an assignment of 0, and only its target node is used; the value
  // comes from the test, which can so assign values that are hard to write in a script. The value
  // is freed right after the assignment, so the variable must not depend on it.
  auto assign = [](const char* target, VORNNode* value) {
    const std::string text = std::string(target) + " = 0\n";
    VORNNode* body = vorntest::Body(text.c_str());
    ASSERT_NE(body, nullptr) << target << ": " << LastError();
    VORNNode* node = body->child->child;
    VORNAssign(node, value);
    FreeValueNode(value);
  };
  const double over[] = {1, 2, 3};
  // The third value is out of range. The error names it, but the two values before it have been
  // stored already.
  assign("nump", NewVectorValue(3, over));
  EXPECT_EQ(LastError(), "E600:Value (3.000000) out-of-range for numeric parameter `nump'.\n");
  EXPECT_EQ(V("nump"), "v:1,2");
  VORNSetErrorState(0);
  // A -1 in second place raises no range error; it ends the stored values, and only the 1 before
  // it is read back.
  const double exempt[] = {1, -1, 2};
  assign("nump", NewVectorValue(3, exempt));
  EXPECT_EQ(VORNGetErrorState(), 0);
  EXPECT_EQ(V("nump"), "1");
  // A text of 100 characters is cut to 80 without an error.
  assign("strp", NewStringValue(std::string(100, 'w').c_str()));
  EXPECT_EQ(V("strp"), "'" + std::string(80, 'w') + "'");
  // The changes are in the file, not only in the interpreter's cache.
  float back[16] = {};
  EXPECT_EQ(IMPGetNumeric("NUMP", "R", back, 16), 1);
  EXPECT_EQ(back[0], 1);
  char text[81] = {};
  // Only 64 characters are asked for, and the zeroed buffer of 81 keeps the text terminated
  // whatever is copied.
  EXPECT_EQ(IMPGetChar("STRP", text, 64), 0);
  EXPECT_EQ(std::string(text), std::string(64, 'w'));

  Global(514, "s")->text = strdup("abc");
  // With "abc", position 4 is directly behind the end and appends. Position 6 would then leave a
  // gap after "abcd", and the text stays as it is. Position 0 is an error.
  assign("s(4)", NewStringValue("d"));
  assign("s(6)", NewStringValue("x"));
  EXPECT_EQ(V("s"), "'abcd'");
  assign("s(0)", NewStringValue("x"));
  EXPECT_EQ(LastError(), "E605:Subscript value less than 1 (0).\n");
  VORNSetErrorState(0);

  int cell = 0;
  VORNVariable* p = Global(532, "pv");
  p->typeCode = VT_INTEGER;
  p->count = 1;
  p->address = &cell;
  // The number 0 makes a pointer null; another number is refused, because it is not an address.
  assign("pv", NewNumberValue(0));
  EXPECT_EQ(p->address, nullptr);
  assign("pv", NewNumberValue(1));
  EXPECT_EQ(LastError(), "E600:Illegal value assigned to pv, a pointer to INTEGER\n");
  VORNSetErrorState(0);

  VORNVariable* m = Global(519, "m");
  m->list = Lines({"a", "b"});
  // The value was read from m itself, so m has to come out whole even where both share one list.
  VORNNode* self = Eval("m");
  assign("m", self);
  EXPECT_EQ(V("m"), "l:a|b");
  // A single string assigned to a list variable replaces the list by one with a single element.
  assign("m", NewStringValue("only"));
  EXPECT_EQ(V("m"), "l:only");

  EXPECT_EQ(RunText("DEFINE Method Go() ON Nope\nq = 1\nENDDEFINE\n"), 601);
  EXPECT_EQ(LastError(), "E601:Attempt to define method Go on class Nope, but\nclass Nope is not yet defined.\n");
  // The failed definition must not leave an entry for the method behind.
  EXPECT_EQ(FindInList(2, Id("Go")), nullptr);
}

// Checks the text of script errors, who gets to see them, and how fatal errors end a procedure.
TEST_F(Exec, ScriptErrors) {
  TempDir dir;
  const std::string path = dir.file("Where.vrn");
  Write(path, "q = 1\n  q = 2\n");
  VORNNode* entry = LoadProcedureFile(path.c_str(), 0);
  ASSERT_NE(entry, nullptr);
  PushContext(29);
  VORNContextSetProcedure(VORNCurrentContext(), entry);
  VORNSetCurrentPosition(2, 1);
  ScriptError(605, "x");
  EXPECT_EQ(LastError(), "E605:x\n\nLine 2 of file `" + path + "':\n\"  q = 2\"\n");
  PopContext();
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"x", "E605:x\n"}, {"x\n", "E605:x\n"}};
  // A line end is added only where the text has none, so both rows give the same message.
  for (const Case& c : cases) {
    ScriptError(605, "%s", c.text);
    EXPECT_EQ(LastError(), c.expected);
  }
  // The "%s" in this text is data. It must come out unchanged, which shows that the finished
  // message is not used as a format again.
  ScriptError(605, "%s", "50%s done");
  ASSERT_FALSE(shown.seen.empty());
  EXPECT_NE(shown.seen.back().find("E605:50%s done\n"), std::string::npos);
  const size_t before = shown.seen.size();
  ScriptError(611, "quiet");
  {
    TraceCapture trace(1);
    // While the nesting is raised an error goes to the trace and is not shown. It has to be
    // lowered by the same amount, or later errors would stay hidden too.
    VORNAddErrorNesting(VORNCurrentSession(), 0, 1);
    ScriptError(605, "x");
    VORNAddErrorNesting(VORNCurrentSession(), 0, -1);
    EXPECT_EQ(trace.text(), "<Trapped VORNSetError(605,E605:x\n)>\n");
  }
  // Neither the 611 nor the trapped error has added a message for the user.
  EXPECT_EQ(shown.seen.size(), before);
  VORNSetErrorState(0);

  // A broken argument inside a running procedure ends it as 604.
  const std::string broken = dir.file("Broken.vrn");
  Write(broken, "s = \"abc\"\nq = s(\"a\")\n");
  VORNNode* run = LoadProcedureFile(broken.c_str(), 0);
  ASSERT_NE(run, nullptr);
  PushContext(29);
  EXPECT_EQ(VORNRunProtected(run), 604);
  PopContext();
  EXPECT_NE(printed.find(broken + ":2:E600:Type mismatch in intrinsic function arguments.\n"), std::string::npos);
  // Only the start is compared, because the position in the file follows the message.
  EXPECT_EQ(LastError().rfind("E604:Type mismatch in intrinsic function arguments.\n", 0), 0u);
  VORNSetErrorState(0);
  // With nothing running there is no ring: still a script error.
  VORNFatalError(600, "loose");
  EXPECT_EQ(LastError(), "E604:loose\n");
  // The text "E600:loose" with its line end is 11 characters long, so this looks at the last thing
  // printed.
  EXPECT_EQ(printed.substr(printed.size() - 11), "E600:loose\n");
  VORNSetErrorState(0);

  VORNLoadPrompt();
  EXPECT_STREQ(VORNGetPrompt(), "VORN>");
  input = {"typed"};
  char line[16];
  // One line is queued, so the first read gives 1 and the text, and the second gives 0 for the end
  // of input.
  EXPECT_EQ(VORNReadLine("?", line, sizeof line), 1);
  EXPECT_STREQ(line, "typed");
  EXPECT_EQ(VORNReadLine("?", line, sizeof line), 0);
}

std::string gPro;
// A file finder is a plain function and cannot carry state, so the directory comes from gPro. The
// path is returned as a fresh copy for the caller to free, or null if there is no such file.
char* FindInPro(const char* subdirectory, const char* name) {
  const std::string path = gPro + "/" + subdirectory + "/" + name;
  struct stat status;
  return stat(path.c_str(), &status) == 0 ? strdup(path.c_str()) : nullptr;
}

// Checks how LOAD finds a file, when it reads one again, and what a broken file leaves behind.
TEST_F(Exec, Load) {
  TempDir dir;
  gPro = dir.path();
  ASSERT_EQ(mkdir(dir.file("pro").c_str(), 0755), 0);
  const std::string far = dir.file("pro/Far.vrn");
  Write(far, "RETURN (1)\n");
  IMPFindFileFunc former = IMPOverrideFindFileFunc(FindInPro);
  EXPECT_EQ(RunText("LOAD \"Far.vrn\"\n"), 0);
  EXPECT_EQ(V("Far()"), "1");
  // The file now returns 2, but a second LOAD of a procedure already loaded does not read it
  // again, so the result stays 1.
  Write(far, "RETURN (2)\n");
  EXPECT_EQ(RunText("LOAD \"Far.vrn\"\n"), 0);
  EXPECT_EQ(V("Far()"), "1");
  IMPOverrideFindFileFunc(former);

  EXPECT_EQ(RunText("LOAD 5\n"), 600);
  EXPECT_EQ(LastError(), "E600:LOAD argument expression not of type string.\n");
  VORNSetErrorState(0);
  EXPECT_EQ(RunText("LOAD \"nothere\"\n"), 603);
  EXPECT_EQ(LastError(), "E603:Unable to find requested file (nothere) to LOAD.\n");
  VORNSetErrorState(0);

  const std::string bad = dir.file("Bad.vrn");
  // The error comes after a complete function. Loading fails with 607 and Bad is not entered, but
  // Ok had been defined by then and stays.
  Write(bad, "DEFINE FUNCTION Ok()\nRETURN (1)\nENDDEFINE\nq = = 2\n");
  EXPECT_EQ(LoadProcedureFile(bad.c_str(), 0), nullptr);
  EXPECT_EQ(VORNGetErrorState(), 607);
  EXPECT_EQ(FindInList(2, Id("Bad")), nullptr);
  EXPECT_NE(FindInList(2, Id("Ok")), nullptr);
  VORNSetErrorState(0);
}

// Text run through RunMacro gives its error back as a message and leaves the error state at 0.
// STOP counts as a normal end and gives no message, and no context remains on the stack.
TEST_F(Exec, ShellRunners) {
  VORNSession* session = VORNCurrentSession();
  const char* text = RunMacro("LOAD \"nothere\"\n", session);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text), "E603:Unable to find requested file (nothere) to LOAD.\n");
  EXPECT_EQ(VORNGetErrorState(), 0);
  EXPECT_EQ(RunMacro("STOP\n", session), nullptr);
  EXPECT_EQ(VORNGetErrorState(), 0);
  EXPECT_EQ(VORNContextDepth(), 0);
}

}  // namespace

}  // namespace vornexec_test

// The control-flow statements: IF, CASE, WHILE, FOR, CALL, RETURN, TRY and
// the ONERROR clause. A handler changes the order of execution only by
// setting the context's current statement: label resolution already made
// every target a direct reference.
#include <cmath>

#include "base/low/imperror.h"
#include "slvorn/vorndeclare.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornmodel.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// Counts children from 0 and gives null when the node is null or has too few children, so callers
// can ask for an optional part such as the ELSE branch's predecessor without checking first.
VORNNode* NthChild(VORNNode* node, int n) {
  VORNNode* at = node ? node->child : nullptr;
  while (at && n-- > 0) at = at->next;
  return at;
}

// Breakpoint nodes sit in the same sibling lists as statements, so every place that picks a
// statement by its position has to step over them.
VORNNode* SkipBreakpoints(VORNNode* node) {
  while (node && node->kind == VORN_BREAKPOINT) node = node->next;
  return node;
}

// The first statement of a branch: a block's first, or the branch itself.
VORNNode* EntryOf(VORNNode* branch) {
  // Breakpoints are skipped twice because they can stand before the branch and again inside the
  // block, ahead of its first statement.
  branch = SkipBreakpoints(branch);
  if (branch && branch->kind == VORN_PROGRAM) return SkipBreakpoints(branch->child);
  return branch;
}

// Handlers steer only through this call. One that returns without it leaves the context's current
// statement as it was, which is how a WHILE whose condition is false declines to enter its body.
void Continue(VORNNode* statement) { VORNSetContextStatement(VORNCurrentContext(), statement); }

// A number expression's value; false after an error (reported, or with
// the text when the value is no number).
bool NumberOf(VORNNode* expression, double* number, const char* notNumeric) {
  // The value belongs to this function and is freed on each way out. The error state is tested as
  // well as the pointer, because an evaluation can report an error and still hand back a value.
  VORNNode* value = EvalExpressionProtected(expression);
  if (!value || VORNGetErrorState()) {
    FreeValueNode(value);
    return false;
  }
  // Nothing is converted here: a string that holds digits is still an error 600.
  const bool ok = value->kind == VORN_NUMBER;
  if (ok)
    *number = value->value.number;
  else
    ScriptError(600, "%s", notNumeric);
  FreeValueNode(value);
  return ok;
}

// The truth of a condition: -1 after an error.
int Truth(VORNNode* condition, const char* notNumeric) {
  double number = 0;
  // The third result keeps a failed condition apart from a false one, so that VORNIf does not run
  // the ELSE branch after an error.
  if (!NumberOf(condition, &number, notNumeric)) return -1;
  // NaN counts as false, although it compares unequal to 0.
  return number != 0 && !std::isnan(number);
}

// The setting is read by setting it to 0 and putting the answer straight back, so the second call
// must stay.
int CurrentFatal() {
  const int fatal = IMPFatal(0);
  IMPFatal(fatal);
  return fatal;
}

// The null test lets callers pass a sibling pointer that may have run off the end of the list.
bool IsClause(const VORNNode* node) { return node && node->kind == VORN_KEYWORD && node->code == VK_ONERROR; }

// Makes a temporary value for the assignment and frees it afterwards. A failed assignment shows
// only in the error state, which the callers test next.
void Assign(VORNNode* target, double number) {
  VORNNode* value = NewNumberValue(number);
  VORNAssign(target, value);
  FreeValueNode(value);
}

// The children are the condition, the THEN branch and an optional ELSE branch. While a model is
// active the whole statement is handed to the model code, and the condition is not evaluated here.
void VORNIf(VORNNode* statement) {
  if (VORNModelActive()) {
    VORNModelIf(statement);
    return;
  }
  const int truth = Truth(statement->child, "VORNIf - invalid expression value.");
  if (truth < 0) return;
  VORNNode* thenPart = NthChild(statement, 1);
  // A false condition without an ELSE branch gives null, and the current statement is then left
  // alone.
  VORNNode* branch = truth ? thenPart : (thenPart ? thenPart->next : nullptr);
  if (branch) Continue(EntryOf(branch));
}

void VORNWhile(VORNNode* statement) {
  const int truth = Truth(statement->child, "VORNWhile - invalid logical expression value.");
  if (truth > 0) Continue(EntryOf(NthChild(statement, 1)));
}

// The children are, from 0: variable, initial value, final value, increment and body. VORNEndFor
// reads the same positions, so the two must change together.
void VORNFor(VORNNode* statement) {
  VORNNode* variable = NthChild(statement, 0);
  double initial = 0, final = 0, increment = 0;
  // All three numbers are worked out before the variable is assigned, so a final value or
  // increment that mentions the loop variable sees its old value on entry.
  if (!NumberOf(NthChild(statement, 1), &initial, "Initial value in FOR not numeric.")) return;
  if (!NumberOf(NthChild(statement, 3), &increment, "Interation increment not numeric in FOR statement.")) return;
  if (!NumberOf(NthChild(statement, 2), &final, "Final loop value not numeric in FOR statement.")) return;
  Assign(variable, initial);
  if (VORNGetErrorState()) return;
  // The entry test is exact; only the step at ENDFOR allows for rounding.
  if ((increment > 0 && final >= initial) || (increment < 0 && final <= initial))
    Continue(EntryOf(NthChild(statement, 4)));
}

void VORNEndFor(VORNNode* statement) {
  VORNNode* jump = statement->child;
  // ENDFOR finds its loop through the jump node that is its child. The target may be a breakpoint
  // set on the FOR, hence the skip; without a target the current statement becomes null.
  VORNNode* loop = SkipBreakpoints(jump && jump->kind == VORN_JUMP ? jump->value.target : nullptr);
  if (!loop) {
    Continue(nullptr);
    return;
  }
  VORNNode* variable = NthChild(loop, 0);
  double increment = 0, value = 0;
  // Increment and final value are evaluated afresh on each pass, so changes the body makes to
  // their variables take effect. The final value is read after the step and sees the new loop
  // variable.
  if (!NumberOf(NthChild(loop, 3), &increment, "Interation increment not numeric in FOR statement.")) return;
  if (!NumberOf(variable, &value, "Initial value in FOR not numeric.")) return;
  value += increment;
  Assign(variable, value);
  if (VORNGetErrorState()) return;
  bool goOn = true;
  // With no final value there is no test, and the loop goes round again after every step.
  VORNNode* finalExpression = NthChild(loop, 2);
  if (finalExpression && finalExpression->kind != VORN_EMPTY) {
    double final = 0;
    if (!NumberOf(finalExpression, &final, "Final loop value not numeric in FOR statement.")) return;
    // Repeated addition drifts: 0.1 added three times gives 0.30000000000000004, which an exact
    // test against 0.3 would refuse, losing the last pass. The margin of 0.000001 admits it.
    goOn = increment >= 0 ? value <= final + 0.000001 : value >= final - 0.000001;
  }
  // On leaving, the variable keeps the value that failed the test: a loop from 1 to 3 by 1 ends
  // with 4.
  Continue(goOn ? EntryOf(NthChild(loop, 4)) : loop->next);
}

void VORNCase(VORNNode* statement) {
  VORNNode* selector = EvalExpressionProtected(statement->child);
  if (!selector) return;
  // Buffers become strings on both sides, so that a buffer and a string literal pass the kind test
  // below and compare as text.
  CoerceBufferToString(selector);
  if (selector->kind != VORN_NUMBER && selector->kind != VORN_STRING)
    ScriptError(600, "CASE - invalid expression value.");
  bool matched = false;
  VORNNode* target = nullptr;
  // The selector is the first child and the jump nodes after it are the entries: each holds its
  // expression as child and its statement as target. Other nodes in the list are passed over.
  for (VORNNode* entry = statement->child ? statement->child->next : nullptr; entry; entry = entry->next) {
    if (entry->kind != VORN_JUMP) continue;
    VORNNode* value = EvalExpressionProtected(entry->child);
    if (!value) break;
    CoerceBufferToString(value);
    if (value->kind != selector->kind) {
      ScriptError(600, "CASE comparison expression does not match.");
      FreeValueNode(value);
      FreeValueNode(selector);
      return;
    }
    // Numbers must be exactly equal; the rounding margin of ENDFOR does not apply here.
    const bool equal = value->kind == VORN_NUMBER ? value->value.number == selector->value.number
                                                  : VORNTextEquals(selector->value.text, value->value.text);
    // The scan goes on after a match, so with entries 1, 2, 2 and a selector of 2 the last entry's
    // target is taken.
    if (equal) {
      matched = true;
      target = entry->value.target;
    }
    FreeValueNode(value);
  }
  FreeValueNode(selector);
  // The separate flag tells "no entry matched", which leaves the current statement alone, from a
  // match whose target is null.
  if (matched) Continue(target);
}

void VORNCall(VORNNode* statement) {
  VORNNode* name = statement->child;
  VORNNode* entry = name ? LookupName(name->code) : nullptr;
  if (!entry) {
    const char* text = name ? SymbolIdName(name->code) : nullptr;
    ScriptError(601, "Undefined target of CALL statement:%s\n", text ? text : "");
    return;
  }
  // What follows the name may be the arguments, an ONERROR clause or a '>' keyword. The latter two
  // are no arguments and must not reach the callee.
  VORNNode* arguments = name->next;
  VORNNode* clause = nullptr;
  if (IsClause(arguments)) {
    clause = arguments;
    arguments = nullptr;
  } else if (arguments && arguments->kind == VORN_KEYWORD && arguments->code == '>') {
    arguments = nullptr;
  }
  // This search has to run before the argument list is cut off below, since the clause may be
  // reached through the argument node's next pointer.
  for (VORNNode* at = name->next; at && !clause; at = at->next)
    if (IsClause(at)) clause = at;
  VORNSession* session = VORNCurrentSession();
  // Raised only when there is a clause, and lowered again under the same condition after the call.
  // A new early return between the two would leave the nesting unbalanced.
  if (clause) VORNAddErrorNesting(session, 1, 0);
  {
    // With a clause, errors are made non-fatal for the length of this block so that control comes
    // back to run it. Without one the scope merely sets the present value again.
    IMPFatalScope nonFatal(clause ? 0 : CurrentFatal());
    // The argument list is one node or a ',' node: what follows it in the
    // statement is not an argument.
    VORNNode* rest = arguments ? arguments->next : nullptr;
    if (arguments) arguments->next = nullptr;
    // The kinds are those given at registration: 515 is set by AddIntrinsicEntry, 531 and 532 by
    // AddGlobalVariable. A CALL has no use for a result, so each one is freed.
    switch (entry->kind) {
      case 515:
        FreeValueNode(CallIntrinsic(entry, arguments));
        break;
      case 516:
        FreeValueNode(CallUFunction(entry, arguments));
        break;
      case 531:
      case 532:
        // A member call: the evaluator reads the member through the
        // element, which calls the method.
        FreeValueNode(EvalExpressionProtected(name));
        break;
      default:
        ScriptError(607, "Unrecognised CALL target object.");
    }
    // The statement tree is used again when the CALL runs a second time, for instance in a loop,
    // so the cut link must be restored.
    if (arguments) arguments->next = rest;
  }
  if (clause) {
    VORNAddErrorNesting(session, -1, 0);
    // Runs after the fatal scope has closed and the nesting is back, so errors in the clause's own
    // statement are handled by the surrounding rules.
    VORNOnError(clause);
  }
}

// The value is evaluated first, while the context still stands at this statement; the null current
// statement then leaves nothing further to execute.
void VORNReturn(VORNNode* statement) {
  VORNContext* context = VORNCurrentContext();
  if (statement->child) VORNSetReturnValue(context, EvalExpressionProtected(statement->child));
  VORNSetContextStatement(context, nullptr);
}

// The handler must be pushed before the guarded part is entered. Its entry is resolved here, so an
// error can go straight to a statement.
void VORNTry(VORNNode* statement) {
  VORNNode* guarded = NthChild(statement, 0);
  VORNNode* handler = NthChild(statement, 1);
  VORNPushTry(VORNCurrentContext(), EntryOf(handler));
  Continue(EntryOf(guarded));
}

// Registered for ONERROR: when execution arrives at that keyword as a statement, the handler
// pushed by VORNTry is taken off again.
void VORNTryDone(VORNNode*) { VORNPopErrorHandler(VORNCurrentContext()); }

// ELSE and ENDIF need no action, because VORNIf has already chosen the branch and moved to it.
void VORNStatementElse(VORNNode*) {}

}  // namespace

void VORNOnError(VORNNode* clause) {
  if (!clause || !VORNGetErrorState()) return;
  if (!IsClause(clause)) {
    ScriptError(604, "VORNOnError");
    return;
  }
  // Cleared before the clause runs; otherwise NumberOf, for one, would take the old error for a
  // failure of the clause's own expressions.
  VORNSetErrorState(0);
  if (clause->child) VORNExecuteStatement(clause->child);
}

void VORNRegisterFlowHandlers() {
  static const struct {
    int code;
    VORNStatementHandler handler;
  } kHandlers[] = {{VK_IF, VORNIf},
                   {VK_ELSEIF, VORNIf},
                   {VK_ELSE, VORNStatementElse},
                   {VK_ENDIF, VORNStatementElse},
                   {VK_WHILE, VORNWhile},
                   {VK_FOR, VORNFor},
                   {VK_ENDFOR, VORNEndFor},
                   {VK_CASE, VORNCase},
                   {VK_CALL, VORNCall},
                   {VK_RETURN, VORNReturn},
                   {VK_TRY, VORNTry},
                   {VK_ONERROR, VORNTryDone}};
  // ELSEIF shares VORNIf because its children have the same layout. A new statement keyword needs
  // a row in this table to reach its handler.
  for (const auto& h : kHandlers) VORNSetStatementHandler(h.code, h.handler);
}

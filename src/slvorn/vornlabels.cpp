// Label resolution: jumps made direct, block ends linked past their
// statements, raster-model statements outside MODEL wrapped in one; and
// the procedure entry of a parsed text.
#include <strings.h>

#include <cstdlib>
#include <vector>

#include "slvorn/vorndeclare.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

int gInsideModel = 0;

VORNNode* NewJump(VORNNode* target) {
  VORNNode* jump = NewNode(VORN_JUMP, 0);
  jump->value.target = target;
  return jump;
}

// Turns a node in place into a jump to the target (or to none).
void MakeJump(VORNNode* node, VORNNode* target) {
  node->kind = VORN_JUMP;
  node->code = 0;
  node->value.target = target;
}

VORNNode* NthChild(VORNNode* node, int n) {
  VORNNode* at = node->child;
  while (at && n-- > 0) at = at->next;
  return at;
}

VORNNode* FirstBlock(VORNNode* node) {
  for (VORNNode* at = node->child; at; at = at->next)
    if (at->kind == VORN_PROGRAM) return at;
  return nullptr;
}

// The key of a GOTO or CASE target, 0 when it is neither a name nor a
// line number (line 0 cannot be a target's key in that case).
bool TargetKey(const VORNNode* node, int* key) {
  if (node->kind == VORN_IDENTIFIER) {
    *key = -node->code;
    return true;
  }
  if (node->kind == VORN_INTEGER) {
    *key = node->code;
    return true;
  }
  return false;
}

VORNNode* LookUpTarget(const VORNNode* node, int key) {
  VORNLabel* label = FindLabel(key);
  if (label) return label->statement;
  if (node->kind == VORN_IDENTIFIER) {
    const char* name = SymbolIdName(node->code);
    ScriptError(604, "Unable to find label declaration:%s", name ? name : "");
  } else {
    ScriptError(604, "Unable to find line # declaration:%d", node->code);
  }
  return nullptr;
}

void ResolveStatement(VORNNode* statement, VORNNode* after);

// IF or LET with a raster-model expression outside MODEL: the statement
// moves into a new block that ends with ENDMODEL, and its node becomes the
// MODEL statement over that block.
void WrapInModel(VORNNode* statement) {
  VORNNode* inner = NewNode(VORN_KEYWORD, statement->code);
  inner->child = statement->child;
  inner->value = statement->value;
  VORNNode* end = NewNode(VORN_KEYWORD, VK_ENDMODEL);
  end->value = statement->value;
  end->child = NewJump(statement);
  inner->next = end;
  VORNNode* block = NewNode(VORN_PROGRAM, 0);
  block->child = inner;
  statement->code = VK_MODEL;
  statement->child = block;
  const int outer = gInsideModel;
  gInsideModel = 1;
  ResolveLabels(nullptr, block, nullptr);
  gInsideModel = outer;
}

void ResolveIfPart(VORNNode* statement, VORNNode* after) {
  VORNNode* thenBlock = NthChild(statement, 1);
  if (thenBlock) ResolveLabels(nullptr, thenBlock, after);
  VORNNode* elsePart = thenBlock ? thenBlock->next : nullptr;
  if (!elsePart) {
    if (statement->code == VK_ELSEIF && thenBlock) thenBlock->next = NewJump(after);
    return;
  }
  if (elsePart->kind == VORN_PROGRAM)
    ResolveLabels(nullptr, elsePart, after);
  else
    ResolveIfPart(elsePart, after);
}

void ResolveStatement(VORNNode* statement, VORNNode* after) {
  if (statement->kind != VORN_KEYWORD) return;
  VORNNode* successor = statement->next ? statement->next : after;
  switch (statement->code) {
    case VK_GOTO: {
      VORNNode* child = statement->child;
      int key = 0;
      if (!child || !TargetKey(child, &key)) {
        ScriptError(604, "GOTO - illegal child node.\n");
        return;
      }
      VORNNode* target = LookUpTarget(child, key);
      FreeValueNode(child);
      statement->child = nullptr;
      MakeJump(statement, target);
      return;
    }
    case VK_CASE:
      for (VORNNode* target = statement->child ? statement->child->next : nullptr; target; target = target->next) {
        int key = 0;
        if (!TargetKey(target, &key)) {
          ScriptError(604, "CASE - illegal line # or label.");
          continue;
        }
        MakeJump(target, LookUpTarget(target, key));
      }
      return;
    case VK_IF:
    case VK_LET:
      if (!gInsideModel && UsesModelExpression(statement->child)) {
        WrapInModel(statement);
        return;
      }
      if (statement->code == VK_IF) {
        ResolveIfPart(statement, successor);
        return;
      }
      break;
    case VK_TRY:
      for (VORNNode* block = statement->child; block; block = block->next)
        if (block->kind == VORN_PROGRAM) ResolveLabels(nullptr, block, successor);
      return;
    case VK_MODEL: {
      const int outer = gInsideModel;
      gInsideModel = 1;
      if (VORNNode* block = FirstBlock(statement)) ResolveLabels(nullptr, block, nullptr);
      gInsideModel = outer;
      return;
    }
    case VK_FOR:
      if (VORNNode* body = NthChild(statement, 4)) ResolveLabels(nullptr, body, nullptr);
      return;
    case VK_WHILE:
      if (VORNNode* body = NthChild(statement, 1)) ResolveLabels(nullptr, body, nullptr);
      return;
    case VK_CALL:
    case VK_RUN:
    case VK_STATUS:
    case VK_S:
    case VK_SYSTEM:
    case VK_SYS:
    case VK_ASK:
    case VK_INPUT:
    case VK_EVAL:
      break;
    default:
      return;
  }
  for (VORNNode* child = statement->child; child; child = child->next)
    if (child->kind == VORN_KEYWORD && child->code == VK_ONERROR && child->child)
      ResolveStatement(child->child, nullptr);
}

bool IsModelName(const char* name) {
  static const char* const kNames[] = {"x",     "y",     "dbx",  "dby",  "meterx", "metery",
                                       "sizex", "sizey", "xmin", "ymin", "geox",   "geoy"};
  if (!name) return false;
  for (const char* n : kNames)
    if (strcasecmp(n, name) == 0) return true;
  return false;
}

}  // namespace

int AddLabel(int key, VORNNode* statement) {
  VORNLabel** labels = VORNContextLabels();
  if (!labels) return 0;
  for (VORNLabel* at = *labels; at; at = at->next)
    if (at->key == key) return 0;
  auto* label = static_cast<VORNLabel*>(std::calloc(1, sizeof(VORNLabel)));
  label->key = key;
  label->statement = statement;
  label->next = *labels;
  *labels = label;
  return 1;
}

VORNLabel* FindLabel(int key) {
  VORNLabel** labels = VORNContextLabels();
  if (!labels) return nullptr;
  for (VORNLabel **link = labels, *at = *labels; at; link = &at->next, at = at->next) {
    if (at->key != key) continue;
    if (link != labels) {
      *link = at->next;
      at->next = *labels;
      *labels = at;
    }
    return at;
  }
  return nullptr;
}

void FreeLabels(VORNLabel* list) {
  while (list) {
    VORNLabel* next = list->next;
    std::free(list);
    list = next;
  }
}

void ResolveLabels(VORNContext*, VORNNode* block, VORNNode* after) {
  if (!block) return;
  if (block->kind != VORN_PROGRAM) {
    ResolveStatement(block, after);
    return;
  }
  VORNNode* last = nullptr;
  for (VORNNode* statement = block->child; statement; statement = statement->next) {
    ResolveStatement(statement, after);
    last = statement;
  }
  if (after && last) last->next = NewJump(after);
}

int UsesModelExpression(const VORNNode* chain) {
  // Each entry is the walk of one chain; a long line nests deeply, so the
  // walks are kept here rather than on the call stack.
  std::vector<const VORNNode*> walks;
  walks.push_back(chain);
  while (!walks.empty()) {
    const VORNNode* node = walks.back();
    if (!node) {
      walks.pop_back();
      continue;
    }
    walks.back() = node->next;
    if (node->kind != VORN_KEYWORD) continue;
    if (node->code == '%' || node->code == VK_MVAR_REF) return 1;
    if (node->code == '@' && node->child && node->child->kind == VORN_IDENTIFIER) {
      if (IsModelName(SymbolIdName(node->child->code))) return 1;
      walks.back() = nullptr;
      continue;
    }
    if (node->child) walks.push_back(node->child);
  }
  return 0;
}

VORNNode* ParseProcedure(const char* name) {
  PushContext(29);
  VORNNode* entry = nullptr;
  if (VORNParse() == 0) {
    VORNNode* body = VORNTakeParseResult();
    if (body && body->child) {
      AddSymbolName(name, 0);
      entry = DefineProcedure(FindSymbolId(name), nullptr, body, 0);
      if (entry)
        ResolveLabels(nullptr, body, nullptr);
      else
        FreeValueNode(body);
    } else {
      FreeValueNode(body);
    }
  }
  if (VORNLabel** labels = VORNContextLabels()) {
    FreeLabels(*labels);
    *labels = nullptr;
  }
  PopContext();
  return entry;
}

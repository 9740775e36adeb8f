// The parser (statement trees from the lexer's tokens), label resolution
// and the procedure entry of a parsed text.
#pragma once

#include <cstdint>

#include "cv/mapmodel/scriptvalues.h"
#include "platform/export/zyqapi.h"

struct VORNContext;

// A label of the text being parsed: the line number, or minus the id of
// the label's name, and its statement.
struct VORNLabel {
  int32_t key;
  VORNNode* statement;
  VORNLabel* next;
};

// 0 with the program node as the parse result, 1 after a syntax error.
ZYQ_API int VORNParse();
// The parse result, taken (null once taken or after a failed parse).
ZYQ_API VORNNode* VORNTakeParseResult();
ZYQ_API VORNNode* ParseProcedure(const char* name);
ZYQ_API void ResolveLabels(VORNContext* context, VORNNode* block, VORNNode* after);
// 0 when the current context already holds the key.
int AddLabel(int key, VORNNode* statement);
VORNLabel* FindLabel(int key);
void FreeLabels(VORNLabel* list);
ZYQ_API int UsesModelExpression(const VORNNode* chain);

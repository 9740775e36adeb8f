// The trace form of parse trees and values.
#include "base/low/diskfile.h"
#include "slvorn/vornsymbols.h"

// Prints a parse tree or value as text, one line for each node: its address, two spaces per level
// of depth, then its kind and payload. Siblings are followed by the loop and children by
// recursion, so the call depth grows with nesting and not with list length. A null node prints
// nothing.
void DumpTree(const VORNNode* node, int depth) {
  for (; node; node = node->next) {
    DKPrintf("%p:", static_cast<const void*>(node));
    for (int i = 0; i < depth; ++i) DKPrintf("  ");
    switch (node->kind) {
      case VORN_EMPTY:
        DKPrintf("Empty Node.\n");
        break;
      case VORN_KEYWORD: {
        const char* name = node->code > 255 ? SymbolIdName(node->code) : nullptr;
        if (node->code > 255)
          DKPrintf("Keyword: %s", name ? name : "");
        else
          DKPrintf("Keyword: %c", node->code);
        DKPrintf(" (line %d)\n", node->value.position.line);
        break;
      }
      case VORN_INTEGER:
        DKPrintf("Integer Constant: %d\n", node->code);
        break;
      case VORN_NUMBER:
        DKPrintf("Real Constant: %f\n", node->value.number);
        break;
      case VORN_STRING:
        DKPrintf("String Constant: \"%s\"\n", node->value.text ? node->value.text : "");
        break;
      case VORN_IDENTIFIER: {
        const char* name = SymbolIdName(node->code);
        // The top byte of an identifier's code counts pointer levels: 0x02000011 prints as PTR*2.
        const int level = static_cast<int>(static_cast<uint32_t>(node->code) >> 24);
        if (level)
          DKPrintf("Identifier: PTR*%d %s\n", level, name ? name : "");
        else
          DKPrintf("Identifier: %s\n", name ? name : "");
        break;
      }
      case VORN_PROGRAM:
        DKPrintf("Program.\n");
        break;
      case VORN_JUMP:
        DKPrintf("Code Ref: %p\n", static_cast<const void*>(node->value.target));
        break;
      default:
        DKPrintf("Unexpected node type: %d\n", node->kind);
        break;
    }
    // Kinds past the last parse node kind are values; the walk ends here without following their
    // child or next.
    if (node->kind > VORN_LAST_NODE_KIND) return;
    DumpTree(node->child, depth + 1);
  }
}

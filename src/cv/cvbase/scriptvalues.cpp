/*
 * Builds, copies and frees the tagged value records exchanged with scripts, and passes symbol
 * lookups and script errors to an installed table of interpreter functions. Nodes start zeroed, so
 * a new one has no chains, and its kind decides which member of the union is valid and what has to
 * be freed. Without a table a lookup answers 0 and an error goes to the trace.
 */
#include "cv/cvbase/scriptvalues.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/low/debug.h"

namespace {

const VORNScriptTables* gTables = nullptr;

VORNStringList* CopyList(char* const* texts) {
  auto* list = static_cast<VORNStringList*>(std::calloc(1, sizeof(VORNStringList)));
  int32_t count = 0;
  if (texts)
    while (texts[count]) ++count;
  list->count = count;
  // One slot more than there are texts, left null by calloc: two texts get three slots. FreeList
  // needs that null to find the end.
  list->texts = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
  for (int32_t i = 0; i < count; ++i) list->texts[i] = strdup(texts[i]);
  return list;
}

void FreeList(VORNStringList* list) {
  if (!list) return;
  // Runs to the closing null and does not look at count.
  if (list->texts)
    for (int32_t i = 0; list->texts[i]; ++i) std::free(list->texts[i]);
  std::free(list->texts);
  std::free(list);
}

// Releases what one node owns and the node, not its chains.
void FreeOne(VORNNode* node) {
  // The kind must still be the one the node was filled under, or the wrong union member is freed.
  if (node->kind == VORN_STRING) std::free(node->value.text);
  if (node->kind == VORN_STRINGLIST) FreeList(node->value.list);
  std::free(node);
}

}  // namespace

VORNNode* NewBlankNode() { return static_cast<VORNNode*>(std::calloc(1, sizeof(VORNNode))); }

VORNNode* NewNode(int kind, int code) {
  VORNNode* node = NewBlankNode();
  node->kind = kind;
  node->code = code;
  return node;
}

VORNNode* NewNumberValue(double number) {
  VORNNode* node = NewNode(VORN_NUMBER, 0);
  node->value.number = number;
  return node;
}

VORNNode* NewStringValue(const char* text) {
  VORNNode* node = NewNode(VORN_STRING, 0);
  node->value.text = strdup(text ? text : "");
  return node;
}

VORNNode* NewStringListValue(char* const* texts) {
  VORNNode* node = NewNode(VORN_STRINGLIST, 0);
  node->value.list = CopyList(texts);
  // The count is repeated in code, so it can be read without opening the list.
  node->code = node->value.list->count;
  return node;
}

VORNNode* NewPointerValue(int typeCode, int count, void* address) {
  VORNNode* node = NewNode(VORN_POINTER, typeCode);
  node->value.pointer.count = count;
  node->value.pointer.address = address;
  return node;
}

void FreeValueNode(VORNNode* node) {
  // The next chain is walked rather than recursed, so that a long argument
  // list cannot exhaust the stack.
  while (node && node->kind <= 512) {
    // Read before the node is freed. Children are recursed into, so only the depth of nesting uses
    // the stack, not the length of a chain.
    VORNNode* next = node->next;
    FreeValueNode(node->child);
    FreeOne(node);
    node = next;
  }
}

// Texts and lists are duplicated, while the copy of a pointer node names the same object as the
// original. An integer needs no value member because it lives in code.
VORNNode* CopyValueNode(const VORNNode* value) {
  if (!value) return nullptr;
  switch (value->kind) {
    case VORN_INTEGER:
      return NewNode(VORN_INTEGER, value->code);
    case VORN_NUMBER:
      return NewNumberValue(value->value.number);
    case VORN_STRING:
      return NewStringValue(value->value.text);
    case VORN_STRINGLIST:
      return NewStringListValue(value->value.list ? value->value.list->texts : nullptr);
    case VORN_POINTER:
      return NewPointerValue(value->code, static_cast<int>(value->value.pointer.count), value->value.pointer.address);
    default:
      return nullptr;
  }
}

const VORNScriptTables* VORNSetScriptTables(const VORNScriptTables* tables) {
  const VORNScriptTables* former = gTables;
  gTables = tables;
  return former;
}

const VORNScriptTables* VORNGetScriptTables() { return gTables; }

int VORNFindSymbolId(const char* name) {
  return gTables && gTables->FindSymbolId && name ? gTables->FindSymbolId(name) : 0;
}

void VORNScriptError(int number, const char* format, ...) {
  // Longer messages are cut to 1023 characters.
  char text[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  if (gTables && gTables->ScriptError)
    gTables->ScriptError(number, text);
  else
    DebugOver(1, "<VORNScriptError %d>%s\n", number, text);
}

// Making, copying, coercing and freeing the script value nodes (the last without deep recursion), and setting and
// consulting the interpreter's tables of symbols.
#include "cv/mapmodel/scriptvalues.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/low/debug.h"

namespace {

const VORNScriptTables* gTables = nullptr;

// Nodes freed are kept for the next ones made, up to a bound: a script's
// expressions make and free a node per operand, and the allocator's round
// trip costs more than the evaluation. Under AddressSanitizer every node
// goes back to the allocator, so that a node used after it was freed is
// still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kKeptNodes = 0;
#else
constexpr size_t kKeptNodes = 1024;
#endif

// Linked through their next fields; nothing to destroy at exit, so a
// value freed late in the program's end still finds the list.
thread_local VORNNode* gKept = nullptr;
thread_local size_t gKeptCount = 0;

void Release(VORNNode* node) {
  if (gKeptCount < kKeptNodes) {
    node->next = gKept;
    gKept = node;
    ++gKeptCount;
    return;
  }
  std::free(node);
}

VORNStringList* CopyList(char* const* texts) {
  auto* list = static_cast<VORNStringList*>(std::calloc(1, sizeof(VORNStringList)));
  int32_t count = 0;
  if (texts)
    while (texts[count]) ++count;
  list->count = count;
  list->texts = static_cast<char**>(std::calloc(static_cast<size_t>(count) + 1, sizeof(char*)));
  for (int32_t i = 0; i < count; ++i) list->texts[i] = strdup(texts[i]);
  return list;
}

void FreeList(VORNStringList* list) {
  if (!list) return;
  if (list->texts)
    for (int32_t i = 0; list->texts[i]; ++i) std::free(list->texts[i]);
  std::free(list->texts);
  std::free(list);
}

// Releases what one node owns and the node, not its chains.
void FreeOne(VORNNode* node) {
  switch (node->kind) {
    case VORN_STRING:
      std::free(node->value.text);
      break;
    case VORN_VECTOR:
      std::free(node->value.vector);
      break;
    case VORN_STRINGLIST:
      FreeList(node->value.list);
      break;
    case VORN_BUFFER:
    case VORN_CHANNEL_BUFFER:
      // The whole count goes to the destroyer: every element of a large
      // array of strings or objects must be destroyed, not just the first.
      if (gTables && gTables->FreeObjects)
        gTables->FreeObjects(node->value.pointer.address, node->code, node->value.pointer.count);
      else
        std::free(node->value.pointer.address);
      break;
    default:
      break;
  }
  Release(node);
}

}  // namespace

VORNNode* NewBlankNode() {
  if (VORNNode* node = gKept) {
    gKept = node->next;
    --gKeptCount;
    std::memset(node, 0, sizeof(VORNNode));
    return node;
  }
  return static_cast<VORNNode*>(std::calloc(1, sizeof(VORNNode)));
}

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
  node->code = node->value.list->count;
  return node;
}

VORNNode* NewPointerValue(int typeCode, int count, void* address) {
  VORNNode* node = NewNode(VORN_POINTER, typeCode);
  node->value.pointer.count = count;
  node->value.pointer.address = address;
  return node;
}

VORNNode* NewVectorValue(int count, const double* values) {
  VORNNode* node = NewNode(VORN_VECTOR, count);
  const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
  node->value.vector = static_cast<double*>(std::calloc(n ? n : 1, sizeof(double)));
  if (values && n) std::memcpy(node->value.vector, values, n * sizeof(double));
  return node;
}

void AppendSibling(VORNNode* node, VORNNode* tail) {
  if (!node) return;
  while (node->next) node = node->next;
  node->next = tail;
}

void AppendChild(VORNNode* node, VORNNode* child) {
  if (!node->child)
    node->child = child;
  else
    AppendSibling(node->child, child);
}

void PrependChild(VORNNode* node, VORNNode* child) {
  child->next = node->child;
  node->child = child;
}

void FreeValueNode(VORNNode* node) {
  // Most values freed are single nodes (the evaluator's operands).
  if (node && node->kind <= 512 && !node->next && !node->child) {
    FreeOne(node);
    return;
  }
  // Trees of a long line nest deeply (a+a+a... leans to the left), so the
  // nodes still to free are kept on a stack of our own, not the call stack.
  std::vector<VORNNode*> pending;
  if (node && node->kind <= 512) pending.push_back(node);
  while (!pending.empty()) {
    VORNNode* at = pending.back();
    pending.pop_back();
    if (at->next && at->next->kind <= 512) pending.push_back(at->next);
    if (at->child && at->child->kind <= 512) pending.push_back(at->child);
    FreeOne(at);
  }
}

int IsStringValue(const VORNNode* value) {
  if (!value) return 0;
  return value->kind == VORN_STRING || (value->kind == VORN_POINTER && value->code == VORN_TYPE_CHAR) ? 1 : 0;
}

int CoerceBufferToString(VORNNode* value) {
  if (!value) return 0;
  if (value->kind == VORN_STRING) return 1;
  if (value->kind != VORN_POINTER || value->code != VORN_TYPE_CHAR) return 0;
  const char* bytes = static_cast<const char*>(value->value.pointer.address);
  const size_t count = value->value.pointer.count > 0 ? static_cast<size_t>(value->value.pointer.count) : 0;
  const size_t length = bytes ? strnlen(bytes, count) : 0;
  char* text = static_cast<char*>(std::malloc(length + 1));
  if (length) std::memcpy(text, bytes, length);
  text[length] = 0;
  value->kind = VORN_STRING;
  value->value.text = text;
  return 1;
}

void OwnStringList(VORNNode* value) {
  if (!value || value->kind != VORN_STRINGLIST_REF) return;
  const VORNStringList* shared = value->value.list;
  value->value.list = CopyList(shared ? shared->texts : nullptr);
  value->kind = VORN_STRINGLIST;
}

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

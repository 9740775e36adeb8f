// The script interpreter's value records as the shell exchanges them with
// scripts: integers, numbers, strings, string lists and object pointers,
// their constructors, copies and release; and the interpreter's tables of
// classes, methods and intrinsic functions, which the interpreter fills in
// once it is running (until then declarations go nowhere).
#pragma once

#include <cstdint>

#include "platform/export/zyqapi.h"

enum { VORN_INTEGER = 2, VORN_NUMBER = 3, VORN_STRING = 4, VORN_STRINGLIST = 13, VORN_POINTER = 17 };

// A list of count texts, owned by the record, with a null after the last.
struct VORNStringList {
  int32_t count;
  char** texts;
};

// One value (or parse-tree node). code is the integer of an integer node,
// the count of a string list and the type code (a class id) of a pointer.
struct VORNNode {
  int32_t kind;
  VORNNode* next;
  VORNNode* child;
  int32_t code;
  union {
    double number;
    char* text;
    VORNStringList* list;
    struct {
      intptr_t count;
      void* address;
    } pointer;
  } value;
};

ZYQ_API VORNNode* NewBlankNode();
ZYQ_API VORNNode* NewNode(int kind, int code);
ZYQ_API VORNNode* NewNumberValue(double number);
// Keeps a copy of the text (an empty one for null).
ZYQ_API VORNNode* NewStringValue(const char* text);
// Keeps copies of the texts up to the first null (an empty list for null).
ZYQ_API VORNNode* NewStringListValue(char* const* texts);
// The address is not owned.
ZYQ_API VORNNode* NewPointerValue(int typeCode, int count, void* address);
// Frees the node, what it owns, its child chain and the chain that follows
// it. Null and symbol entries (kinds above 512) are left alone.
ZYQ_API void FreeValueNode(VORNNode* node);
// A fresh copy of one value of the kinds above (its chains are not
// copied); null for null and for any other kind.
ZYQ_API VORNNode* CopyValueNode(const VORNNode* value);

// The handler of an intrinsic function or method: the argument values (the
// receiving object first for a method) in, a new value or null out.
typedef VORNNode* (*VORNIntrinsicHandler)(int argc, VORNNode** argv);

struct VORNScriptTables {
  // Interns the name; answers its id.
  int (*AddSymbolName)(const char* name, int flags);
  // 0 for an unknown name.
  int (*FindSymbolId)(const char* name);
  void (*DefineScriptClass)(int classId, int baseId, int flags, int kind);
  void (*AddIntrinsicMethod)(int classId, const char* name, VORNIntrinsicHandler handler, const char* signature);
  void (*AddIntrinsic)(const char* name, VORNIntrinsicHandler handler, const char* signature);
  // The handler behind the method "Action" of every script object.
  void (*SetObjectActionHandler)(VORNIntrinsicHandler handler);
  // Raises a script error with a ready text.
  void (*ScriptError)(int number, const char* text);
};
// Installs the tables (null: none); answers the ones installed before.
ZYQ_API const VORNScriptTables* VORNSetScriptTables(const VORNScriptTables* tables);
ZYQ_API const VORNScriptTables* VORNGetScriptTables();
// The id of the name, 0 without an interpreter or for an unknown name.
ZYQ_API int VORNFindSymbolId(const char* name);
// Formats the text and raises it as a script error; without an interpreter
// it is traced.
ZYQ_API void VORNScriptError(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));

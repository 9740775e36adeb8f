// The script interpreter's value records as the shell exchanges them with
// scripts: integers, numbers, strings, string lists and object pointers,
// their constructors, copies and release; and the interpreter's tables of
// classes, methods and intrinsic functions, which the interpreter fills in
// once it is running (until then declarations go nowhere).
#pragma once

#include <cstdint>
#include <cstdio>

#include "platform/export/zyqapi.h"

// The kinds of parse-tree nodes and values; symbol entries start above
// VORN_LAST_NODE_KIND.
enum {
  VORN_EMPTY = 0,
  VORN_KEYWORD = 1,
  VORN_INTEGER = 2,
  VORN_NUMBER = 3,
  VORN_STRING = 4,
  VORN_IDENTIFIER = 6,
  VORN_PROGRAM = 8,
  VORN_JUMP = 10,
  VORN_VECTOR = 12,
  VORN_STRINGLIST = 13,
  VORN_STRINGLIST_REF = 14,
  VORN_POINTER = 17,
  VORN_BUFFER = 18,
  VORN_CHANNEL_REF = 19,
  VORN_CHANNEL_BUFFER = 20,
  VORN_BREAKPOINT = 21,
  VORN_LAST_NODE_KIND = 511,
  VORN_SYMBOL_ENTRY = 513
};

// Type codes: a pointer level rides in the top byte.
enum { VORN_TYPE_CHAR = 32018, VORN_PTR_LEVEL = 0x1000000, VORN_TYPE_MASK = 0xFFFFFF };

// A list of count texts, owned by the record, with a null after the last.
struct VORNStringList {
  int32_t count;
  char** texts;
};

// One value (or parse-tree node). code is the keyword or operator of a
// keyword node, the integer of an integer node, the id of an identifier,
// the count of a vector or string list and the type code of a pointer or
// buffer. The value holds a count and an address side by side, so that a
// 64-bit address fits beside its count.
struct VORNNode {
  int32_t kind;
  VORNNode* next;
  VORNNode* child;
  int32_t code;
  union {
    double number;
    char* text;
    VORNStringList* list;
    double* vector;
    // A jump's statement to continue at (null: none).
    VORNNode* target;
    // A keyword node's source line and the column of its statement.
    struct {
      int32_t line;
      int32_t column;
    } position;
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
// count doubles copied from the array, zeros without one.
ZYQ_API VORNNode* NewVectorValue(int count, const double* values);
// The address is not owned.
ZYQ_API VORNNode* NewPointerValue(int typeCode, int count, void* address);
// Links tail behind the last node of the chain that node starts.
ZYQ_API void AppendSibling(VORNNode* node, VORNNode* tail);
ZYQ_API void AppendChild(VORNNode* node, VORNNode* child);
ZYQ_API void PrependChild(VORNNode* node, VORNNode* child);
// Frees the node, what it owns, its child chain and the chain that follows
// it. Null and symbol entries (kinds above 512) are left alone.
ZYQ_API void FreeValueNode(VORNNode* node);
// 1 for a string and for a pointer to CHAR.
ZYQ_API int IsStringValue(const VORNNode* value);
// Turns a pointer to CHAR into a string of its own (the characters up to
// the first zero or the count); 1 when the value is a string now.
ZYQ_API int CoerceBufferToString(VORNNode* value);
// A reference to a variable's string list becomes a list of its own.
ZYQ_API void OwnStringList(VORNNode* value);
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
  // Destroys count elements of the type and frees their memory (the
  // buffers of kinds 18 and 20); without it the memory is only freed.
  void (*FreeObjects)(void* memory, int typeCode, int64_t count);
  // Declares a class (no base) whose script objects are native ones: make
  // gives the object of each variable declared, release frees it with the
  // variable.
  void (*DefineNativeClass)(int classId, void* (*make)(), void (*release)(void*));
  // The table of open script files: a registered file's number; the file
  // a file number or a registered file's name gives (null: none, reported
  // as error 600 for a value that is neither); a file leaving the table.
  int (*RegisterScriptFile)(FILE* file);
  FILE* (*EvalFileSpecifier)(VORNNode* specifier, int kind);
  void (*UnregisterScriptFile)(FILE* file);
  // Global variables a host declares for one run (the value is consumed)
  // and takes away again by name; the address of a number global's double
  // (null for an unknown name or another kind), which the host updates
  // between runs.
  void (*AddGlobalVariable)(const char* name, VORNNode* value);
  void (*RemoveGlobalVariable)(const char* name);
  double* (*GlobalNumber)(const char* name);
  // Takes the newest intrinsic of the name away (the one shadowed by it
  // comes back).
  void (*RemoveIntrinsic)(const char* name);
  // The running raster model: the file it steps through (null without
  // one), the lines of its current tile, and ending it after that tile.
  FILE* (*CurrentModelFile)();
  int (*ModelTileLines)();
  void (*StopModelAfterTile)();
};
// Installs the tables (null: none); answers the ones installed before.
ZYQ_API const VORNScriptTables* VORNSetScriptTables(const VORNScriptTables* tables);
ZYQ_API const VORNScriptTables* VORNGetScriptTables();
// The id of the name, 0 without an interpreter or for an unknown name.
ZYQ_API int VORNFindSymbolId(const char* name);
// Formats the text and raises it as a script error; without an interpreter
// it is traced.
ZYQ_API void VORNScriptError(int number, const char* format, ...) __attribute__((format(printf, 2, 3)));

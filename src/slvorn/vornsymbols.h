// The identifier table (every script name interned once, case-insensitive,
// under a 32-bit id), the seventeen numbered symbol lists, the language's
// start-up and its shutdown.
#pragma once

#include <cstdint>

#include "cv/mapmodel/scriptvalues.h"
#include "platform/export/zyqapi.h"

// Keyword ids (also the parser's token codes) and the fixed type ids.
enum {
  VK_ALIAS = 261,
  VK_CALL,
  VK_RUN,
  VK_R,
  VK_STATUS,
  VK_S,
  VK_PRINT,
  VK_P,
  VK_LET,
  VK_SYSTEM,
  VK_SYS,
  VK_GOTO,
  VK_LOCAL,
  VK_LOAD,
  VK_GLOBAL,
  VK_RFIELD,
  VK_IMPORT,
  VK_IF,
  VK_THEN,
  VK_ELSE,
  VK_ENDIF,
  VK_ENDDEFINE,
  VK_ASK,
  VK_CLEAR,
  VK_QUIT,
  VK_STOP,
  VK_RETURN,
  VK_CASE,
  VK_INPUT,
  VK_ONERROR,
  VK_NOERROR,
  VK_VORN,
  VK_HELP,
  VK_H,
  VK_DELETE,
  VK_DEL,
  VK_DEFINE,
  VK_DEF,
  VK_M,
  VK_N,
  VK_C,
  VK_UNDEFINE,
  VK_TYPE,
  VK_STATUS_SHOW,
  VK_STATUS_S,
  VK_STATUS_TITLE,
  VK_STATUS_END,
  VK_SEE,
  VK_SHOW,
  VK_RESET,
  VK_LOG,
  VK_START,
  VK_LIST,
  VK_DOC,
  VK_DOC_END,
  VK_REM,
  VK_AND,
  VK_OR,
  VK_NOT,
  VK_FOR,
  VK_ENDFOR,
  VK_WHILE,
  VK_ENDWHILE,
  VK_BY,
  VK_TO,
  VK_FUNCTION,
  VK_STRUCTURE,
  VK_MODEL,
  VK_ENDMODEL,
  VK_OVER,
  VK_ON,
  VK_PTR,
  VK_KEY,
  VK_PRINTF,
  VK_EVAL,
  VK_ELSEIF,
  VK_VARARGS,
  VK_TRY,
  VK_ENDONERROR,
  VK_Inherits,
  VK_Class,
  VK_ReadOnly,
  VK_EndReadOnly,
  VK_Private,
  VK_EndPrivate,
  VK_Method,
  VK_DEBUG,
  VK_LE,
  VK_NE,
  VK_GE,
  VK_MVAR_REF,
  VK_MATCH
};
enum {
  VT_NUMERIC = 32010,
  VT_STRING,
  VT_MSTRING,
  VT_BYTE,
  VT_INTEGER,
  VT_INT,
  VT_FLOAT,
  VT_DOUBLE,
  VT_CHAR,
  VT_MVAR,
  VT_INT16S,
  VT_INT16U,
  VT_GeoInfo = 32030,
  VT_Vertex = 32031
};
// The first id that the counter gives.
enum { VORN_FIRST_NAME_ID = 6000 };

// Symbol entries begin with a node head: kind (513 and above), next (the
// list link) and the id in code. Variables and parameters keep their
// contents after the head.
struct VORNVariable {
  VORNNode head;
  double number;         // 513
  char* text;            // 514
  VORNStringList* list;  // 519 (owned), 520 (not)
  void* buffer;          // 517, 533 (owned), 534 (not)
  char* texts[3];        // 518
  int32_t typeCode;      // 531, 532
  int64_t count;
  void* address;  // 531 (owned), 532 (not)
};
// Procedures (516) and intrinsics (515).
struct VORNProcedure {
  VORNNode head;
  int32_t classId;
  VORNIntrinsicHandler handler;
  const char* signature;
  int32_t parameterCount;
  int32_t* parameterTypes;
  VORNNode* body;
  char* path;
  int64_t fileTime;
  // When the file was last looked at for a reload (seconds).
  int64_t lastCheck;
};

ZYQ_API void AddSymbolName(const char* name, int id);
ZYQ_API int FindSymbolId(const char* name);
ZYQ_API const char* SymbolIdName(int id);
ZYQ_API int CountSymbolNames();
ZYQ_API void FreeSymbolNames();
ZYQ_API void InitSymbolTable();
// Which start of the language this is (from 1; 0 before the first): what
// a start registered is gone after VORNShutdown, so a registration kept
// once per start compares this number.
int VORNStartNumber();
// What InitSymbolTable registered with the runtime's exit handlers.
void VORNShutdown();

struct VORNListIterator {
  VORNNode* current;
  int list;
  int walking;
};

ZYQ_API void AddToList(int list, VORNNode* entry);
ZYQ_API VORNNode* FindInList(int list, int id);
ZYQ_API VORNNode* RemoveFromList(int list, int id);
ZYQ_API int DestroyInList(int list, int id);
ZYQ_API void DestroyEntireList(int list);
ZYQ_API int CountInList(int list);
ZYQ_API void ListIteratorInit(VORNListIterator* iterator, int list);
ZYQ_API VORNNode* ListIteratorNext(VORNListIterator* iterator);
ZYQ_API void DumpList(int list);
ZYQ_API int ForgetSymbol(int id);
ZYQ_API void DestroySymbolEntry(VORNNode* entry);

// Prints a node chain and its subtrees through the runtime's printf.
ZYQ_API void DumpTree(const VORNNode* node, int depth);

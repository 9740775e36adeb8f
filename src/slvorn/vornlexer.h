// The lexer: VORN source text (a procedure file or a text in memory) cut
// into tokens, each with a value node for the parser; the line and column
// that statements and error messages carry; syntax-error reports.
#pragma once

#include <cstddef>
#include <cstdio>

#include "cv/mapmodel/scriptvalues.h"
#include "platform/export/zyqapi.h"

// Token codes besides single characters and the keyword ids.
enum {
  VORN_TOKEN_END = 0,
  VORN_TOKEN_NL = 10,
  VORN_TOKEN_INT = 257,
  VORN_TOKEN_REAL,
  VORN_TOKEN_STR,
  VORN_TOKEN_IDENT
};

typedef void (*VORNSyntaxErrorHook)(const char* text);

// The text must stay alive until the parse ends.
ZYQ_API void VORNSetSourceText(const char* text);
ZYQ_API void VORNSetSourceFile(FILE* file);
// The file being read, null for a text.
FILE* VORNGetSourceFile();
ZYQ_API int VORNLex();
// The value node of the last token (null for characters and line ends);
// taking it leaves none.
VORNNode* VORNTakeTokenValue();
ZYQ_API void VORNSyntaxError(const char* message);
ZYQ_API VORNSyntaxErrorHook SetSyntaxErrorHook(VORNSyntaxErrorHook hook);
ZYQ_API void ReadSourceLine(char* buffer, size_t size, const char* path, int line);

// The statement position, shared with the executor.
ZYQ_API int VORNGetCurrentLine();
ZYQ_API int VORNGetCurrentColumn();
ZYQ_API void VORNSetCurrentPosition(int line, int column);
// A keyword node at the statement position.
VORNNode* VORNNewStatementNode(int code);

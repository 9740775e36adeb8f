// The tokenizer of attribute query expressions ("AREA>=10 and NAME='Lake'").
//
// A lexer reads from a text in memory or from a stream and hands out one
// token per call: a word (letters, digits, bytes above 127 and "+", "-",
// ".", "_"), a text in single or double quotes, or an operator character.
// Tokens found in the lexer's keyword table (compared without regard to
// case) come back as their code; an operator of two characters is only
// formed when the pair is a keyword.
#pragma once

#include <cstdio>

// Where a lexer reads from.
enum { GDB_LEX_STREAM = 0, GDB_LEX_TEXT = 1 };

// Answers of GDBLexNextToken besides the keyword codes.
enum {
  GDB_LEX_WORD = -1,   // a word, a number or a text in double quotes
  GDB_LEX_END = -2,    // the end of the source (also inside an open quote)
  GDB_LEX_NONE = -3,   // no lexer
  GDB_LEX_QUOTED = -4  // a text in single quotes; the buffer holds its content
};

// The keyword codes of the query language.
enum {
  GDB_QK_OR = 1,
  GDB_QK_AND = 2,
  GDB_QK_NOT = 3,
  GDB_QK_OPEN = 4,
  GDB_QK_CLOSE = 5,
  GDB_QK_LESS = 6,
  GDB_QK_GREATER = 7,
  GDB_QK_EQUAL = 8,
  GDB_QK_LESS_EQUAL = 9,
  GDB_QK_GREATER_EQUAL = 10,
  GDB_QK_NOT_EQUAL = 11,
  GDB_QK_NODATA = 12
};

struct GDBLexer;

// The keyword table of the query language: *words and *codes receive two
// parallel arrays of the answered length, owned by the library.
int GDBQueryKeywords(const char* const** words, const int** codes);

// A new lexer of the kind (GDB_LEX_STREAM or GDB_LEX_TEXT) without a source
// or keywords; freed with GDBLexFree.
GDBLexer* GDBLexCreate(int kind);
void GDBLexFree(GDBLexer* lexer);
// Sets the source and starts reading it from its beginning. The text is
// copied; the stream is borrowed and must stay open while the lexer reads.
void GDBLexSetText(GDBLexer* lexer, const char* text);
void GDBLexSetStream(GDBLexer* lexer, FILE* stream);
// Sets the keyword table (copied). Ignored unless words and codes are given
// and the count is positive.
void GDBLexSetKeywords(GDBLexer* lexer, const char* const* words, const int* codes, int count);
// Reads the next token into the buffer of the given size (a longer token
// is cut to fit; the whole token is still consumed and matched) and
// answers its keyword code or one of GDB_LEX_WORD, GDB_LEX_END,
// GDB_LEX_NONE, GDB_LEX_QUOTED.
int GDBLexNextToken(GDBLexer* lexer, char* buffer, int size);

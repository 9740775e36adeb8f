// The lexer over a text or a stream with one character of push-back, quoted texts, and the query language's
// default keyword table.
#include "base/gdb/vector/gdbquerylex.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

// Splits a text or a stream into tokens and gives each a code. The setters choose the source and
// the keyword table, and GDBLexNextToken then reads one character at a time through Read, handing
// back through PushBack the one character that turned out to belong to the next token. Both look
// at the lexer's kind, so the token code itself does not care where characters come from. The
// reading position lives in the lexer or in the borrowed stream, so successive calls continue
// where the last one stopped. Words and codes are parallel arrays.
struct GDBLexer {
  int kind = GDB_LEX_TEXT;
  FILE* stream = nullptr;
  std::string text;
  size_t position = 0;
  bool hasText = false;
  std::vector<std::string> words;
  std::vector<int> codes;
};

namespace {

const char* const kQueryWords[] = {"or", "and", "not", "(", ")", "<", ">", "=", "<=", ">=", "<>", "NoData"};
// Each code belongs to the word at the same position above. The assertion compares the lengths
// only, so an entry must be added or moved in both arrays alike.
const int kQueryCodes[] = {GDB_QK_OR,         GDB_QK_AND,           GDB_QK_NOT,       GDB_QK_OPEN,
                           GDB_QK_CLOSE,      GDB_QK_LESS,          GDB_QK_GREATER,   GDB_QK_EQUAL,
                           GDB_QK_LESS_EQUAL, GDB_QK_GREATER_EQUAL, GDB_QK_NOT_EQUAL, GDB_QK_NODATA};
static_assert(sizeof kQueryWords / sizeof kQueryWords[0] == sizeof kQueryCodes / sizeof kQueryCodes[0],
              "one code per keyword");

int Read(GDBLexer* lexer) {
  if (lexer->kind == GDB_LEX_STREAM) return lexer->stream ? std::fgetc(lexer->stream) : EOF;
  if (!lexer->hasText || lexer->position >= lexer->text.size()) return EOF;
  // The cast keeps bytes above 127 positive. Where char is signed, byte 255 would otherwise read
  // as -1, the usual value of EOF, and end the text early.
  return static_cast<unsigned char>(lexer->text[lexer->position++]);
}

// Only the character just read is ever pushed back; the end of the source
// is not a character and stays where it is.
void PushBack(GDBLexer* lexer, int c) {
  if (c == EOF) return;
  if (lexer->kind == GDB_LEX_STREAM) {
    if (lexer->stream) std::ungetc(c, lexer->stream);
    return;
  }
  if (lexer->position > 0) lexer->text[--lexer->position] = static_cast<char>(c);
}

// Blanks between tokens. A carriage return counts too, so that queries
// kept in files with CR-LF line ends read as they do elsewhere.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsWordChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c > 127 || c == '+' ||
         c == '-' || c == '.' || c == '_';
}

int KeywordCode(const GDBLexer* lexer, const std::string& token) {
  // The first match wins, so of two equal words the earlier one gives the code. With an empty
  // table each token looked up is a plain word.
  for (size_t k = 0; k < lexer->words.size(); ++k)
    if (strcasecmp(lexer->words[k].c_str(), token.c_str()) == 0) return lexer->codes[k];
  return GDB_LEX_WORD;
}

bool IsKeyword(const GDBLexer* lexer, const std::string& token) { return KeywordCode(lexer, token) != GDB_LEX_WORD; }

void CopyOut(const std::string& token, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  size_t n = token.size() < static_cast<size_t>(size - 1) ? token.size() : static_cast<size_t>(size - 1);
  std::memcpy(buffer, token.data(), n);
  buffer[n] = '\0';
}

// The text of a quoted token up to its closing quote; false when the
// source ends first.
bool ReadQuoted(GDBLexer* lexer, int quote, std::string* token) {
  for (;;) {
    int c = Read(lexer);
    if (c == EOF) return false;
    if (c == quote) return true;
    if (c == '\\') {
      // The backslash is dropped and the next character kept as it is: \' puts a quote into the
      // text without ending it, and \n gives the letter n.
      c = Read(lexer);
      if (c == EOF) return false;
    }
    token->push_back(static_cast<char>(c));
  }
}

}  // namespace

int GDBQueryKeywords(const char* const** words, const int** codes) {
  if (words) *words = kQueryWords;
  if (codes) *codes = kQueryCodes;
  return static_cast<int>(sizeof kQueryCodes / sizeof kQueryCodes[0]);
}

GDBLexer* GDBLexCreate(int kind) {
  auto* lexer = new GDBLexer;
  // A kind other than GDB_LEX_STREAM is taken as text. The kind is only a start, since setting a
  // source switches it.
  lexer->kind = kind == GDB_LEX_STREAM ? GDB_LEX_STREAM : GDB_LEX_TEXT;
  return lexer;
}

void GDBLexFree(GDBLexer* lexer) { delete lexer; }

void GDBLexSetText(GDBLexer* lexer, const char* text) {
  if (!lexer) return;
  lexer->kind = GDB_LEX_TEXT;
  lexer->stream = nullptr;
  // A null text is remembered as no source, and Read then answers EOF at once.
  lexer->hasText = text != nullptr;
  lexer->text = text ? text : "";
  lexer->position = 0;
}

void GDBLexSetStream(GDBLexer* lexer, FILE* stream) {
  if (!lexer) return;
  lexer->kind = GDB_LEX_STREAM;
  lexer->stream = stream;
  lexer->hasText = false;
  lexer->text.clear();
  lexer->position = 0;
}

void GDBLexSetKeywords(GDBLexer* lexer, const char* const* words, const int* codes, int count) {
  if (!lexer || !words || !codes || count <= 0) return;
  lexer->words.clear();
  lexer->codes.clear();
  for (int k = 0; k < count; ++k) {
    // A null word still takes a place, because skipping it would shift the later words away from
    // their codes.
    lexer->words.push_back(words[k] ? words[k] : "");
    lexer->codes.push_back(codes[k]);
  }
}

int GDBLexNextToken(GDBLexer* lexer, char* buffer, int size) {
  if (!lexer) return GDB_LEX_NONE;
  CopyOut("", buffer, size);
  int c = Read(lexer);
  while (c != EOF && IsBlank(c)) c = Read(lexer);
  if (c == EOF) return GDB_LEX_END;

  std::string token;
  if (c == '\'' || c == '"') {
    bool closed = ReadQuoted(lexer, c, &token);
    CopyOut(token, buffer, size);
    if (!closed) return GDB_LEX_END;
    // Returning before the keyword lookup is what keeps 'and' a value instead of an operator.
    if (c == '\'') return GDB_LEX_QUOTED;
  } else if (IsWordChar(c)) {
    while (c != EOF && IsWordChar(c)) {
      token.push_back(static_cast<char>(c));
      c = Read(lexer);
    }
    PushBack(lexer, c);
    CopyOut(token, buffer, size);
  } else {
    token.push_back(static_cast<char>(c));
    int next = Read(lexer);
    // Two characters join only if the pair is in the table: ">=10" gives ">=" and then "10", while
    // "=-5" gives "=", with the "-" pushed back to begin the word "-5".
    if (next != EOF && IsKeyword(lexer, token + static_cast<char>(next)))
      token.push_back(static_cast<char>(next));
    else
      PushBack(lexer, next);
    CopyOut(token, buffer, size);
  }
  return KeywordCode(lexer, token);
}

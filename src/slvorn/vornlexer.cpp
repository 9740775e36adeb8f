// The source reader with its line ends and push-back, the scanners of
// strings, names, numbers and words, the token step, the current position,
// and syntax errors shown with their source line.
#include "slvorn/vornlexer.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/fptable.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornsymbols.h"

namespace {

// Cuts source text, from a file or from memory, into tokens, one per call. Characters rise through
// three steps: the raw source, a one-character look-ahead that joins line-end pairs, and a
// push-back stack where the scanners return what they read too far. A scanner leaves its value
// node in the shared state; the next token call frees it unless it was taken before. The state is
// file-wide, so one source is read at a time, and setting a source resets it. Syntax errors use
// the same state to find their line.
enum { kNoChar = -2 };

struct LexerState {
  FILE* file = nullptr;
  const char* text = nullptr;
  size_t position = 0;
  int line = 1;
  // Characters taken on the current line. A push-back does not lower it, and the token step sets
  // it to 0 when it passes a line end.
  int character = 0;
  // Last in, first out. Three places are needed when an exponent fails: after "1e+x" the x, the +
  // and the e all wait here, and come back as e, +, x.
  int pushed[3] = {kNoChar, kNoChar, kNoChar};
  int depth = 0;
  // A character read ahead from the source to see whether a line end is a
  // pair; it counts only when it is taken.
  int ahead = kNoChar;
  // True at the start of a statement, so also after a backslash in the middle of a line. The token
  // step then records the statement position and accepts '!' and '?' as openers.
  bool atLineStart = true;
  bool endSeen = false;
  bool commentForm = false;
  bool helpForm = false;
  VORNNode* value = nullptr;
};

LexerState gLex;
int gCurrentLine = 0;
int gCurrentColumn = 0;

void DefaultHook(const char* text) { std::printf("%s\n", text); }
VORNSyntaxErrorHook gHook = DefaultHook;

int ReadSource() {
  int c;
  if (gLex.file) {
    c = std::getc(gLex.file);
    // A zero byte ends a file just as it ends a text in memory. The end is -1, which no byte can
    // be, since bytes arrive here as 0 to 255.
    if (c == EOF || c == 0) return -1;
  } else {
    if (!gLex.text || !gLex.text[gLex.position]) return -1;
    c = static_cast<unsigned char>(gLex.text[gLex.position++]);
  }
  return c;
}

int ReadRaw() {
  int c = gLex.ahead;
  if (c == kNoChar)
    c = ReadSource();
  else
    gLex.ahead = kNoChar;
  // The end of the source is not a character and leaves the count alone.
  if (c != -1) ++gLex.character;
  return c;
}

void PushBack(int c) {
  if (gLex.depth < 3) gLex.pushed[gLex.depth++] = c;
}

int ReadChar() {
  // Pushed characters have already been through the line-end step, so they are returned as they
  // are and a '\n' is not paired twice.
  if (gLex.depth) return gLex.pushed[--gLex.depth];
  int c = ReadRaw();
  if (c == '\r' || c == '\n') {
    // CR LF, LF CR and a lone CR are each one line end.
    const int partner = c == '\r' ? '\n' : '\r';
    // After CR LF the partner is swallowed and counted; after LF LF the second LF stays in the
    // look-ahead and becomes the next line end.
    if (gLex.ahead == kNoChar) gLex.ahead = ReadSource();
    if (gLex.ahead == partner) ReadRaw();
    c = '\n';
  }
  return c;
}

bool IsBlank(int c) { return c == ' ' || c == '\t'; }
// The range test comes first because isalpha is undefined for negative values other than EOF; it
// also keeps bytes from 128 up out of names.
bool IsLetter(int c) { return c >= 0 && c < 128 && std::isalpha(c); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$'; }

// The lexer owns the node until it is taken, so callers may fill it in further but must not free
// it.
VORNNode* KeepValue(VORNNode* node) {
  FreeValueNode(gLex.value);
  gLex.value = node;
  return node;
}

// Starts at the first character after the blanks. Help text also stops at a backslash, comment
// text does not. The line end goes back so that the next call reports it and counts the line; an
// empty rest gives an empty string token.
int RestOfLine(int c) {
  const bool help = gLex.helpForm;
  std::string text;
  while (c != '\n' && c != -1 && !(help && c == '\\') && text.size() < 511) {
    text += static_cast<char>(c);
    c = ReadChar();
  }
  if (text.size() < 511 || c == '\n' || c == -1 || (help && c == '\\')) PushBack(c);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  gLex.commentForm = gLex.helpForm = false;
  KeepValue(NewStringValue(text.c_str()));
  return VORN_TOKEN_STR;
}

int StringConstant() {
  std::string text;
  for (;;) {
    if (text.size() >= 499) break;
    int c = ReadChar();
    if (c == '"' || c == -1) break;
    if (c == '\n') {
      PushBack(c);
      break;
    }
    if (c == '\\') {
      const int after = ReadChar();
      if (after == '\\' || after == '"') {
        text += static_cast<char>(after);
        continue;
      }
      PushBack(after);
    }
    text += static_cast<char>(c);
  }
  KeepValue(NewStringValue(text.c_str()));
  return VORN_TOKEN_STR;
}

int Word(std::string word);

int Name(int first, size_t limit, bool dollar) {
  std::string name(1, static_cast<char>(first));
  int c = ReadChar();
  while (name.size() < limit &&
         (IsLetter(c) || IsDigit(c) || c == '#' || c == ':' || c == '_' || (dollar && c == '$'))) {
    name += static_cast<char>(c);
    c = ReadChar();
  }
  PushBack(c);
  return Word(name);
}

// Reads digits into the text, at most up to the limit; gives the first
// character that is not one.
int Digits(std::string& text, size_t limit) {
  int c = ReadChar();
  while (IsDigit(c) && text.size() < limit) {
    text += static_cast<char>(c);
    c = ReadChar();
  }
  return c;
}

int Number(int first) {
  std::string text;
  int c = first;
  if (first != '.') {
    text += static_cast<char>(first);
    c = Digits(text, 499);
  }
  const size_t integerDigits = text.size();
  // Eight digits, at most 99999999, fit an int; 123456789 has nine and becomes a real. Leading
  // zeros count as digits too.
  bool real = integerDigits > 8;
  if (c == '.') {
    real = true;
    text += '.';
    c = Digits(text, 998);
  }
  if (c == 'e' || c == 'E' || c == 'd' || c == 'D') {
    const int letter = c;
    int sign = ReadChar();
    int digit = sign;
    if (sign == '+' || sign == '-') digit = ReadChar();
    if (IsDigit(digit)) {
      real = true;
      // strtod does not know the d form of an exponent, so 1.5d3 is passed on as 1.5e3 and gives
      // 1500.
      text += 'e';
      if (sign == '+' || sign == '-') text += static_cast<char>(sign);
      text += static_cast<char>(digit);
      c = Digits(text, 1100);
    } else {
      // Without a digit the letter was no exponent. The characters go back last first, so 2exp
      // yields the integer 2 and then the word exp.
      PushBack(digit);
      if (digit != sign) PushBack(sign);
      c = letter;
    }
  }
  PushBack(c);
  if (real) {
    KeepValue(NewNumberValue(std::strtod(text.c_str(), nullptr)));
    return VORN_TOKEN_REAL;
  }
  KeepValue(NewNode(VORN_INTEGER, std::atoi(text.c_str())));
  return VORN_TOKEN_INT;
}

bool IsDeviceWord(const std::string& word) {
  if (word.size() != 3) return false;
  static const char* const kPrefixes[] = {"VD", "TB", "MT", "IM", "OP", "FR", "IS"};
  const char third = word[2];
  if (!IsDigit(third) && third != 'c' && third != 'C') return false;
  for (const char* p : kPrefixes)
    if (std::toupper(static_cast<unsigned char>(word[0])) == p[0] &&
        std::toupper(static_cast<unsigned char>(word[1])) == p[1])
      return true;
  return false;
}

int Letters(int first) {
  std::string word(1, static_cast<char>(first));
  int c = ReadChar();
  while (IsWordChar(c) && word.size() < 499) {
    word += static_cast<char>(c);
    c = ReadChar();
  }
  // Only a device word takes the sign with it: MT0: is one word, while ABC: is a word followed by
  // a colon.
  if (IsDeviceWord(word) && (c == ':' || c == '#')) {
    word += static_cast<char>(c);
    c = ReadChar();
  }
  if (c == '.') {
    const int after = ReadChar();
    // A period before a name character is a token of its own, so a.b gives a, '.', b. Otherwise it
    // belongs to the word, as in "ab. ".
    if (IsLetter(after) || IsDigit(after) || after == '#' || after == '$' || after == ':' || after == '_') {
      PushBack(after);
      PushBack('.');
    } else {
      word += '.';
      PushBack(after);
    }
  } else {
    PushBack(c);
  }
  return Word(word);
}

int Word(std::string word) {
  int id = FindSymbolId(word.c_str());
  if (id >= 1 && id < VORN_FIRST_NAME_ID) {
    VORNNode* node = KeepValue(NewNode(VORN_KEYWORD, id));
    // A keyword carries the position of its statement, not of the word itself.
    node->value.position.line = gCurrentLine;
    node->value.position.column = gCurrentColumn;
    if (id == VK_REM || id == VK_DOC) gLex.commentForm = true;
    if (id == VK_HELP || id == VK_H || id == VK_KEY) gLex.helpForm = true;
    return id;
  }
  // An unknown name is entered first, so that the identifier node gets an id that later uses of
  // the name find again.
  if (!id) {
    AddSymbolName(word.c_str(), 0);
    id = FindSymbolId(word.c_str());
  }
  KeepValue(NewNode(VORN_IDENTIFIER, id));
  return VORN_TOKEN_IDENT;
}

void ResetLexer() {
  KeepValue(nullptr);
  gLex.position = 0;
  gLex.line = 1;
  gLex.character = 0;
  gLex.depth = 0;
  gLex.ahead = kNoChar;
  gLex.atLineStart = true;
  gLex.endSeen = false;
  gLex.commentForm = gLex.helpForm = false;
}

}  // namespace

void VORNSetSourceText(const char* text) {
  ResetLexer();
  gLex.text = text;
  gLex.file = nullptr;
}

void VORNSetSourceFile(FILE* file) {
  ResetLexer();
  gLex.file = file;
  gLex.text = nullptr;
}

FILE* VORNGetSourceFile() { return gLex.file; }

VORNNode* VORNTakeTokenValue() {
  VORNNode* value = gLex.value;
  gLex.value = nullptr;
  return value;
}

int VORNLex() {
  KeepValue(nullptr);
  for (;;) {
    int c = ReadChar();
    while (IsBlank(c)) c = ReadChar();
    if (gLex.commentForm || gLex.helpForm) return RestOfLine(c);
    const bool first = gLex.atLineStart;
    if (first) {
      gCurrentLine = gLex.line;
      gCurrentColumn = gLex.character > 0 ? gLex.character : 1;
      gLex.atLineStart = false;
    }
    if (c == '"') return StringConstant();
    if (c == '#') return Name('#', 509, false);
    if (c == '$') return Name('$', 511, true);
    if (IsDigit(c)) return Number(c);
    if (c == '.') {
      const int after = ReadChar();
      PushBack(after);
      if (IsDigit(after)) return Number('.');
      return '.';
    }
    if (c == '\\') {
      int after = ReadChar();
      while (IsBlank(after)) after = ReadChar();
      // A backslash at the line end continues the statement: the line is counted, but the recorded
      // position stays at the statement's first line. Anywhere else it separates two statements.
      if (after == '\n') {
        ++gLex.line;
        gLex.character = 0;
        continue;
      }
      PushBack(after);
      gLex.atLineStart = true;
      return VORN_TOKEN_NL;
    }
    if (c == -1) {
      // The end first gives a line end, which closes a last line that has none, and from then on
      // the end token.
      if (gLex.endSeen) return VORN_TOKEN_END;
      gLex.endSeen = true;
      return VORN_TOKEN_NL;
    }
    if (c == '\n') {
      ++gLex.line;
      gLex.character = 0;
      gLex.atLineStart = true;
      return VORN_TOKEN_NL;
    }
    if (first && (c == '!' || c == '?')) {
      (c == '!' ? gLex.commentForm : gLex.helpForm) = true;
      return c;
    }
    if (IsLetter(c)) return Letters(c);
    return c;
  }
}

int VORNGetCurrentLine() { return gCurrentLine; }
int VORNGetCurrentColumn() { return gCurrentColumn; }

void VORNSetCurrentPosition(int line, int column) {
  gCurrentLine = line;
  gCurrentColumn = column;
}

VORNNode* VORNNewStatementNode(int code) {
  VORNNode* node = NewNode(VORN_KEYWORD, code);
  node->value.position.line = gCurrentLine;
  node->value.position.column = gCurrentColumn;
  return node;
}

VORNSyntaxErrorHook SetSyntaxErrorHook(VORNSyntaxErrorHook hook) {
  VORNSyntaxErrorHook former = gHook;
  gHook = hook;
  return former;
}

// Lines count from 1. The file is opened anew, so the position of a running parse is not moved; a
// file that cannot be opened leaves an empty text.
void ReadSourceLine(char* buffer, size_t size, const char* path, int line) {
  if (!buffer || !size) return;
  buffer[0] = 0;
  FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return;
  int at = 1;
  size_t length = 0;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    if (c == '\n') {
      if (at == line) break;
      ++at;
      continue;
    }
    if (at == line && c != '\r' && length + 1 < size) buffer[length++] = static_cast<char>(c);
  }
  buffer[length] = 0;
  std::fclose(file);
}

void VORNSyntaxError(const char* message) {
  constexpr size_t kRoom = 1536;
  char text[kRoom];
  if (!message) message = "";
  if (gLex.file) {
    const char* path = fp2filename(gLex.file);
    if (!path) path = "";
    int line = gLex.line;
    int used;
    // A count of 0 means that the line end has been taken and the line number has moved on, so the
    // error belongs to the line before.
    if (gLex.character != 0) {
      used = std::snprintf(text, kRoom, "%s:%d:%s before character %d.\n", path, line, message, gLex.character);
    } else {
      line -= 1;
      used = std::snprintf(text, kRoom, "%s:%d:%s.\n", path, line, message);
    }
    if (used >= 0 && static_cast<size_t>(used) < kRoom - 1) ReadSourceLine(text + used, kRoom - used, path, line);
  } else {
    // The offending line of the text, up to its end or the room left.
    const char* at = gLex.text;
    for (int line = 1; at && *at && line < gLex.line; ++at)
      if (*at == '\n') ++line;
    if (at && *at) {
      int used = std::snprintf(text, kRoom, "%s near line %d:\n", message, gLex.line);
      // snprintf returns the length it wanted, not what it wrote. Capping at 1534 keeps two places
      // for the line end and the terminator.
      if (used < 0 || static_cast<size_t>(used) > kRoom - 2) used = static_cast<int>(kRoom) - 2;
      size_t length = std::strcspn(at, "\r\n");
      const size_t room = kRoom - 2 - static_cast<size_t>(used);
      if (length > room) length = room;
      std::memcpy(text + used, at, length);
      text[used + length] = '\n';
      text[used + length + 1] = 0;
    } else {
      std::snprintf(text, kRoom, "%s near line %d\n", message, gLex.line);
    }
  }
  if (gHook) gHook(text);
  VORNSetSessionError(607, text);
}

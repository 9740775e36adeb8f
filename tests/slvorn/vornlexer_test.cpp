/*
 * Runs the script tokenizer over source text or an open file and compares what successive VORNLex
 * calls return with an expected sequence. The source, the read position and the pending token
 * value sit behind global functions, so a case sets its source before its first VORNLex. The usual
 * cycle is VORNLex, VORNTakeTokenValue, then FreeValueNode on the value taken. The position, line
 * and syntax-error checks depend on how many tokens have been read by then.
 */
#include "slvorn/vornlexer.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdio>
#include <string>

#include "slvorn/vornsymbols.h"
#include "testsupport.h"
#include "vorntestsupport.h"

namespace vornlexer_test {

namespace {

using Lexer = vorntest::Front;

// The tokens of the source to its end, one word each: NL, the character,
// INT:n, REAL:x, STR:"text", ID:name, or the keyword's id.
std::string Tokens() {
  std::string out;
  // The bound turns a lexer that never returns 0 into a failed comparison ending in "<no end>"
  // instead of a hang.
  for (int guard = 0; guard < 10000; ++guard) {
    const int token = VORNLex();
    VORNNode* value = VORNTakeTokenValue();
    char word[640];
    if (token == 0) {
      out += "END";
      FreeValueNode(value);
      return out;
    }
    // The named kinds are compared first, because the last two branches are catch-alls: ids above
    // VORN_TOKEN_IDENT print as keyword numbers, whatever remains as a character.
    if (token == VORN_TOKEN_NL)
      std::snprintf(word, sizeof word, "NL");
    else if (token == VORN_TOKEN_INT)
      std::snprintf(word, sizeof word, "INT:%d", value->code);
    else if (token == VORN_TOKEN_REAL)
      std::snprintf(word, sizeof word, "REAL:%g", value->value.number);
    else if (token == VORN_TOKEN_STR)
      std::snprintf(word, sizeof word, "STR:\"%s\"", value->value.text);
    else if (token == VORN_TOKEN_IDENT)
      std::snprintf(word, sizeof word, "ID:%s", SymbolIdName(value->code));
    else if (token > VORN_TOKEN_IDENT)
      std::snprintf(word, sizeof word, "%d", token);
    else
      std::snprintf(word, sizeof word, "%c", token);
    FreeValueNode(value);
    out += word;
    out += ' ';
  }
  return out + "<no end>";
}

std::string TokensOf(const char* text) {
  VORNSetSourceText(text);
  return Tokens();
}

// The names of "ID:" words in capitals: a name keeps the spelling it was
// first met with in the process, which an earlier case may have chosen.
std::string NamesInCapitals(std::string tokens) {
  // Only the text after "ID:" up to the next blank changes, so keyword numbers and other words
  // still compare exactly.
  for (size_t at = tokens.find("ID:"); at != std::string::npos; at = tokens.find("ID:", at + 3))
    for (size_t i = at + 3; i < tokens.size() && tokens[i] != ' '; ++i)
      tokens[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(tokens[i])));
  return tokens;
}

TEST_F(Lexer, TokensOfTheLanguage) {
  // A backslash before more text yields NL, but one followed only by blanks and the line end joins
  // the lines. Source without a final line end still gets an NL before END. Eight digits stay INT,
  // nine become REAL.
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"a = 1 \\ b = 2", "ID:a = INT:1 NL ID:b = INT:2 NL END"},
      {"a = 1 \\  \n + 2\n", "ID:a = INT:1 + INT:2 NL NL END"},
      {"123456789 12345678 1d3 .5 . k", "REAL:1.23457e+08 INT:12345678 REAL:1000 REAL:0.5 . ID:k NL END"},
      {"2E-1 7e k", "REAL:0.2 INT:7 ID:e ID:k NL END"},
      {"k. j k.j", "ID:k. ID:j ID:k . ID:j NL END"},
      {"MT0: MTA: tb1#", "ID:MT0: ID:MTA : ID:tb1# NL END"},
      {"REM a \\ b  \nHELP c \\ d", "316 STR:\"a \\ b\" NL 293 STR:\"c\" NL ID:d NL END"},
      {"! note\n? help", "! STR:\"note\" NL ? STR:\"help\" NL END"},
      {"a ! b", "ID:a ! ID:b NL END"},
      {"PRINT print INTEGER", "267 267 ID:INTEGER NL END"},
      {"s = \"open", "266 = STR:\"open\" NL END"},
      {"\"a\\\\b\\\"c\\d\"", "STR:\"a\\b\"c\\d\" NL END"},
      {"#x:1 $ $a$", "ID:#x:1 ID:$ ID:$a$ NL END"},
      {"a\r\nb\n\rg\rd\n\nf", "ID:a NL ID:b NL ID:g NL ID:d NL NL ID:f NL END"},
  };
  for (const Case& c : cases) EXPECT_EQ(NamesInCapitals(TokensOf(c.text)), NamesInCapitals(c.tokens)) << c.text;
  VORNSetSourceText("INTEGER");
  ASSERT_EQ(VORNLex(), VORN_TOKEN_IDENT);
  VORNNode* integer = VORNTakeTokenValue();
  EXPECT_EQ(integer->code, 32014);
  FreeValueNode(integer);
}

TEST_F(Lexer, LinesAndColumnsOfStatements) {
  VORNSetSourceText("a\r\nb\n\r  PRINT\n g");
  int lines[4];
  int columns[4];
  for (int i = 0; i < 4; ++i) {
    int token;
    // NL tokens are skipped so that the position read afterwards belongs to a statement's first
    // token.
    do {
      token = VORNLex();
      FreeValueNode(VORNTakeTokenValue());
    } while (token == VORN_TOKEN_NL);
    lines[i] = VORNGetCurrentLine();
    columns[i] = VORNGetCurrentColumn();
  }
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[1], 2);
  EXPECT_EQ(lines[2], 3);
  EXPECT_EQ(columns[2], 3);
  EXPECT_EQ(lines[3], 4);
  EXPECT_EQ(columns[3], 2);
}

TEST_F(Lexer, AFileWithoutAFinalLineEnd) {
  TempDir dir;
  const std::string path = dir.path() + "/last.vrn";
  // Binary mode keeps the "\r\n" exactly as written.
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs("a = 1\r\nb = 2", out);
  std::fclose(out);
  FILE* in = std::fopen(path.c_str(), "rb");
  VORNSetSourceFile(in);
  EXPECT_EQ(Tokens(), "ID:a = INT:1 NL ID:b = INT:2 NL END");
  EXPECT_EQ(VORNLex(), 0);
  std::fclose(in);
  char line[8];
  ReadSourceLine(line, sizeof line, path.c_str(), 2);
  EXPECT_STREQ(line, "b = 2");
  // A size of 3 leaves room for two characters and the terminating null, hence "a ".
  ReadSourceLine(line, 3, path.c_str(), 1);
  EXPECT_STREQ(line, "a ");
  ReadSourceLine(line, sizeof line, path.c_str(), 3);
  EXPECT_STREQ(line, "");
  ReadSourceLine(line, sizeof line, (dir.path() + "/none").c_str(), 1);
  EXPECT_STREQ(line, "");
}

// Long words, strings and numbers are cut, the rest begins the next token.
TEST_F(Lexer, OverlongTokensAreCut) {
  const std::string word(600, 'w');
  VORNSetSourceText(word.c_str());
  ASSERT_EQ(VORNLex(), VORN_TOKEN_IDENT);
  VORNNode* first = VORNTakeTokenValue();
  // The 600 letters split into 499 and 101, so none is lost.
  EXPECT_EQ(std::string(SymbolIdName(first->code)).size(), 499u);
  FreeValueNode(first);
  ASSERT_EQ(VORNLex(), VORN_TOKEN_IDENT);
  VORNNode* rest = VORNTakeTokenValue();
  EXPECT_EQ(std::string(SymbolIdName(rest->code)).size(), 101u);
  FreeValueNode(rest);
}

// The hook lambda captures nothing, so it hands its text to the test through this variable.
std::string Reported;

TEST_F(Lexer, SyntaxErrorsShowTheLine) {
  SetSyntaxErrorHook([](const char* text) { Reported = text; });
  VORNSetSourceText("a = 1\nb = = 2\nc = 3");
  for (int i = 0; i < 6; ++i) {
    VORNLex();
    FreeValueNode(VORNTakeTokenValue());
  }
  VORNSyntaxError("syntax error");
  EXPECT_EQ(Reported, "syntax error near line 2:\nb = = 2\n");
  // The report also reaches the error state, as code 607 with the same text the hook received.
  EXPECT_EQ(vornstandins::ErrorState(), 607);
  EXPECT_EQ(vornstandins::ErrorText(), Reported);

  TempDir dir;
  const std::string path = dir.path() + "/bad.vrn";
  FILE* out = std::fopen(path.c_str(), "wb");
  std::fputs("a = 1\nb = = 2\n", out);
  std::fclose(out);
  FILE* in = DKOpen(path.c_str(), 4, "r");
  ASSERT_NE(in, nullptr);
  VORNSetSourceFile(in);
  for (int i = 0; i < 6; ++i) {
    VORNLex();
    FreeValueNode(VORNTakeTokenValue());
  }
  VORNSyntaxError("syntax error");
  EXPECT_EQ(Reported, path + ":2:syntax error before character 3.\nb = = 2");
  // At a line end the counter is 0: the line before is shown.
  VORNLex();
  VORNLex();
  VORNLex();
  FreeValueNode(VORNTakeTokenValue());
  VORNSyntaxError("syntax error");
  EXPECT_EQ(Reported, path + ":2:syntax error.\nb = = 2");
  DKClose(in);

  // The default hook prints on the standard output.
  SetSyntaxErrorHook(quiet);
  // An empty source has no line to show, so the message ends with an empty line.
  VORNSetSourceText("");
  testing::internal::CaptureStdout();
  VORNSyntaxError("syntax error");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "syntax error near line 1\n\n");
}

}  // namespace

}  // namespace vornlexer_test

/*
 * Runs the query lexer over the same inputs as a text and as a stream and expects identical
 * tokens. A lexer is created for one of the two kinds, given a keyword table and then a source,
 * and read token by token until the end code. Other tests leave out the table or the source, or
 * pass a buffer that is too small. Words, keywords and quoted texts are told apart by the returned
 * code, since their text alone can be the same.
 */
#include "base/gdb/vector/gdbquerylex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gdbquerylex_test {

namespace {

using Token = std::pair<int, std::string>;

// Lets unique_ptr release a lexer through the library's own function.
struct LexerFree {
  void operator()(GDBLexer* lexer) const { GDBLexFree(lexer); }
};
using LexerPtr = std::unique_ptr<GDBLexer, LexerFree>;

LexerPtr QueryLexer(int kind) {
  LexerPtr lexer(GDBLexCreate(kind));
  const char* const* words = nullptr;
  const int* codes = nullptr;
  // Words and codes are parallel arrays with a common count. They belong to the library, so
  // nothing is freed here.
  int count = GDBQueryKeywords(&words, &codes);
  GDBLexSetKeywords(lexer.get(), words, codes, count);
  return lexer;
}

// Every token up to and including the end (or at most 20).
std::vector<Token> Drain(GDBLexer* lexer) {
  std::vector<Token> tokens;
  char buffer[64];
  // The limit keeps a lexer that fails to reach the end from looping forever.
  for (int i = 0; i < 20; ++i) {
    int code = GDBLexNextToken(lexer, buffer, sizeof buffer);
    // The buffer is not read for the end token, so the tests do not depend on what it holds then.
    tokens.emplace_back(code, code == GDB_LEX_END ? "" : buffer);
    if (code == GDB_LEX_END) break;
  }
  return tokens;
}

std::vector<Token> FromText(const char* source) {
  LexerPtr lexer = QueryLexer(GDB_LEX_TEXT);
  GDBLexSetText(lexer.get(), source);
  return Drain(lexer.get());
}

std::vector<Token> FromStream(const char* source) {
  LexerPtr lexer = QueryLexer(GDB_LEX_STREAM);
  std::string bytes = source;
  FILE* stream = fmemopen(bytes.data(), bytes.size(), "r");
  GDBLexSetStream(lexer.get(), stream);
  std::vector<Token> tokens = Drain(lexer.get());
  // The lexer is released after the stream is closed, so freeing it must not touch the stream.
  std::fclose(stream);
  return tokens;
}

TEST(GDBQueryLexTest, TokensOfTextsAndStreamsAlike) {
  // Operators take the longest keyword: "<=>" splits into "<=" and ">". Double quotes still allow
  // a keyword or a name, so "and" in them gives code 2, while single quotes give a literal with
  // code -4. A backslash is dropped and the next character kept, so a\bc becomes abc. A quote that
  // is not closed yields the end, without a partial token.
  struct Case {
    const char* source;
    std::vector<Token> tokens;
  };
  const Case cases[] = {
      {"AREA>=10 and NAME='Lake'",
       {{-1, "AREA"}, {10, ">="}, {-1, "10"}, {2, "and"}, {-1, "NAME"}, {8, "="}, {-4, "Lake"}, {-2, ""}}},
      {"AND Or NODATA not", {{2, "AND"}, {1, "Or"}, {12, "NODATA"}, {3, "not"}, {-2, ""}}},
      {"\"and\" 'and'", {{2, "and"}, {-4, "and"}, {-2, ""}}},
      // A lone operator gives back the character after it.
      {"< 5", {{6, "<"}, {-1, "5"}, {-2, ""}}},
      {"a<b", {{-1, "a"}, {6, "<"}, {-1, "b"}, {-2, ""}}},
      {"x<>y (z)", {{-1, "x"}, {11, "<>"}, {-1, "y"}, {4, "("}, {-1, "z"}, {5, ")"}, {-2, ""}}},
      {"<=>", {{9, "<="}, {7, ">"}, {-2, ""}}},
      // "=<" is no keyword: two operators.
      {"=<", {{8, "="}, {6, "<"}, {-2, ""}}},
      {"!x", {{-1, "!"}, {-1, "x"}, {-2, ""}}},
      {"-1.5e+3 a_b.c", {{-1, "-1.5e+3"}, {-1, "a_b.c"}, {-2, ""}}},
      {"\xc3\xa9t\xc3\xa9=1", {{-1, "\xc3\xa9t\xc3\xa9"}, {8, "="}, {-1, "1"}, {-2, ""}}},
      {"\t\r\n NAME\r\n", {{-1, "NAME"}, {-2, ""}}},
      {"'it\\'s'", {{-4, "it's"}, {-2, ""}}},
      {"'a\\\\b'", {{-4, "a\\b"}, {-2, ""}}},
      {"'a\\bc' x", {{-4, "abc"}, {-1, "x"}, {-2, ""}}},
      {"\"two words\"", {{-1, "two words"}, {-2, ""}}},
      {"''", {{-4, ""}, {-2, ""}}},
      {"'open", {{-2, ""}}},
      {"'open\\", {{-2, ""}}},
      {"", {{-2, ""}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FromText(c.source), c.tokens) << "text: " << c.source;
    EXPECT_EQ(FromStream(c.source), c.tokens) << "stream: " << c.source;
  }
}

TEST(GDBQueryLexTest, WithoutKeywordsOrSource) {
  char buffer[16];
  EXPECT_EQ(GDBLexNextToken(nullptr, buffer, sizeof buffer), GDB_LEX_NONE);

  LexerPtr bare(GDBLexCreate(GDB_LEX_TEXT));
  EXPECT_EQ(GDBLexNextToken(bare.get(), buffer, sizeof buffer), GDB_LEX_END);
  // The operator is "<=", but joining its two characters depends on finding the pair in the
  // keyword table, so just "<" comes back.
  GDBLexSetText(bare.get(), "and<=");
  EXPECT_EQ(GDBLexNextToken(bare.get(), buffer, sizeof buffer), GDB_LEX_WORD);
  EXPECT_STREQ(buffer, "and");
  // Without a keyword table no two-character operator forms.
  EXPECT_EQ(GDBLexNextToken(bare.get(), buffer, sizeof buffer), GDB_LEX_WORD);
  EXPECT_STREQ(buffer, "<");

  // An incomplete table is ignored; a new source starts from its beginning.
  const char* words[] = {"and"};
  const int codes[] = {2};
  // Neither a count of 0 nor missing codes may install the table, so "and" is still a plain word
  // afterwards. The complete table then turns it into code 2.
  GDBLexSetKeywords(bare.get(), words, codes, 0);
  GDBLexSetKeywords(bare.get(), words, nullptr, 1);
  GDBLexSetText(bare.get(), "and");
  EXPECT_EQ(GDBLexNextToken(bare.get(), buffer, sizeof buffer), GDB_LEX_WORD);
  GDBLexSetKeywords(bare.get(), words, codes, 1);
  // The previous token used up the source, so it has to be set again.
  GDBLexSetText(bare.get(), "and");
  EXPECT_EQ(GDBLexNextToken(bare.get(), buffer, sizeof buffer), 2);

  LexerPtr stream(GDBLexCreate(GDB_LEX_STREAM));
  EXPECT_EQ(GDBLexNextToken(stream.get(), buffer, sizeof buffer), GDB_LEX_END);
}

TEST(GDBQueryLexTest, LongTokensAreCutButConsumedWhole) {
  LexerPtr lexer = QueryLexer(GDB_LEX_TEXT);
  GDBLexSetText(lexer.get(), "abcdefghij nodata 'klmnopqrst' x");
  // Room for four characters and the terminator. Filling it with '#' first makes a missing
  // terminator visible in the string comparison.
  char buffer[5];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(GDBLexNextToken(lexer.get(), buffer, sizeof buffer), GDB_LEX_WORD);
  EXPECT_STREQ(buffer, "abcd");
  // The keyword is matched on the whole token, not on what fits.
  EXPECT_EQ(GDBLexNextToken(lexer.get(), buffer, sizeof buffer), GDB_QK_NODATA);
  EXPECT_STREQ(buffer, "noda");
  EXPECT_EQ(GDBLexNextToken(lexer.get(), buffer, sizeof buffer), GDB_LEX_QUOTED);
  EXPECT_STREQ(buffer, "klmn");
  // Reading "x" next shows that the rest of the cut literal and its closing quote were consumed
  // too.
  EXPECT_EQ(GDBLexNextToken(lexer.get(), buffer, sizeof buffer), GDB_LEX_WORD);
  EXPECT_STREQ(buffer, "x");
}

}  // namespace

}  // namespace gdbquerylex_test

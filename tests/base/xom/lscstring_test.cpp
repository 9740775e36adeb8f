/*
 * Exercises LSCString from construction and shared buffers through in-place edits, slices and
 * field splitting to comparisons and searches. The collating sequence, a static setting, decides
 * what Collate, CaseCollate and the SubStr searches treat as equal, while the relational operators
 * use a map picked when the static case setting changes. Both settings outlive a test, and the
 * collation and search tests rely on their start-up values, which the fixture's teardown brings
 * back.
 */
#include "base/xom/lscstring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace lscstring_test {

namespace {

class LSCStringTest : public ::testing::Test {
 protected:
  void SetUp() override { LSCString::InitClass(); }
  void TearDown() override {
    // Back to the start-up settings: sequence 1, case-sensitive operators.
    LSCString::SetCollatingSequence(1);
    // The operators take a new map when the case setting changes, so it goes to 0 and back to 1.
    // Setting 1 alone, when it is already 1, could leave them on the map of the former sequence.
    // The sequence must be set first.
    LSCString::SetCaseSensitivity(0);
    LSCString::SetCaseSensitivity(1);
  }
};

TEST_F(LSCStringTest, EmptyTextsShareTheEmptyAtom) {
  LSCString a;
  LSCString b("");
  LSCString c(static_cast<const char*>(nullptr));
  LSCString d("abc", 0);
  for (LSCString* s : {&a, &b, &c, &d}) {
    EXPECT_EQ(s->StrLen(), 0);
    // Compares addresses, not characters: the four empty strings must point at the one buffer
    // behind gpsoEmptyString.
    EXPECT_EQ(static_cast<const char*>(*s), static_cast<const char*>(*gpsoEmptyString));
  }
  // A text of blanks is a text, not an empty one.
  LSCString blanks("   ");
  EXPECT_EQ(blanks.StrLen(), 3);
  EXPECT_STREQ(LSCString("abcdef", 4), "abcd");
  EXPECT_STREQ(LSCString('q'), "q");
  EXPECT_STREQ(LSCString(-12), "-12");
  EXPECT_STREQ(LSCString(2.5), "2.500000");
  EXPECT_STREQ(LSCString(2.5, LSCString("%.2e")), "2.50e+00");
  // The format buffer is bounded: a result past 63 characters is cut.
  EXPECT_EQ(LSCString(1.0, LSCString("%70.1f")).StrLen(), 63);
  LSCString assigned;
  assigned = 2.5;
  EXPECT_STREQ(assigned, "2.500000");
  assigned = 7;
  EXPECT_STREQ(assigned, "7");
  assigned = 'c';
  EXPECT_STREQ(assigned, "c");
}

TEST_F(LSCStringTest, CopyOnWrite) {
  LSCString a("Hello");
  LSCString b(a);
  EXPECT_EQ(static_cast<const char*>(a), static_cast<const char*>(b));
  b.Upper();
  EXPECT_STREQ(a, "Hello");
  EXPECT_STREQ(b, "HELLO");
  LSCString c;
  c = a;
  // Indexing hands out a writable character, so c must get its own buffer first, or the J would
  // show up in a as well.
  c[0] = 'J';
  EXPECT_STREQ(a, "Hello");
  EXPECT_STREQ(c, "Jello");
  // Self-assignment must not let go of the buffer it is about to take over.
  c = c;
  EXPECT_STREQ(c, "Jello");
  a += a;  // appending a string to itself doubles it
  EXPECT_STREQ(a, "HelloHello");
  EXPECT_STREQ(LSCString("ab") + LSCString("cd"), "abcd");
}

TEST_F(LSCStringTest, Mutators) {
  struct Case {
    const char* in;
    LSCString& (LSCString::*fn)();
    const char* out;
  };
  const Case cases[] = {
      {"abc", &LSCString::Reverse, "cba"},        {"aBc", &LSCString::Upper, "ABC"},
      {"AbC", &LSCString::Lower, "abc"},          {" \t ab ", &LSCString::EatWSFront, "ab "},
      {" ab \r\n", &LSCString::EatWSBack, " ab"}, {"\n ab \t", &LSCString::EatWS, "ab"},
      {" a b\tc ", &LSCString::EatAllWS, "abc"},  {"  a \t\n b  ", &LSCString::WhiteSpaceToOneSpace, " a b "},
  };
  for (const Case& c : cases) {
    LSCString original(c.in);
    // Sharing the buffer with original gives the last check of the loop its point: an edit made
    // without detaching would change original too.
    LSCString s(original);
    EXPECT_STREQ((s.*c.fn)(), c.out) << c.in;
    EXPECT_EQ(s.StrLen(), static_cast<int>(std::string(c.out).size()));
    EXPECT_STREQ(original, c.in);
  }
  LSCString s("xxaxbxx");
  EXPECT_STREQ(LSCString(s).StripFront('x'), "axbxx");
  EXPECT_STREQ(LSCString(s).StripBack('x'), "xxaxb");
  EXPECT_STREQ(LSCString(s).StripAll('x'), "ab");
  EXPECT_STREQ(s, "xxaxbxx");
}

TEST_F(LSCStringTest, Slices) {
  LSCString s("hello");
  struct Case {
    LSCString got;
    const char* want;
  };
  // Out-of-range arguments are clipped, not refused. Mid(-1, 2) starts at 0 and still takes two
  // characters, and Mid(3, 99) stops at the end with lo.
  const Case cases[] = {
      {s.AllAfter(2), "llo"}, {s.AllAfter(-3), "hello"}, {s.AllAfter(9), ""}, {s.Mid(1, 3), "ell"},
      {s.Mid(-1, 2), "he"},   {s.Mid(3, 99), "lo"},      {s.Mid(1, 0), ""},   {s.Left(2), "he"},
      {s.Left(99), "hello"},  {s.Left(-1), ""},          {s.Right(3), "llo"}, {s.Right(99), "hello"},
  };
  for (const Case& c : cases) EXPECT_STREQ(c.got, c.want);
  EXPECT_EQ(s.FindFirst('l'), 2);
  EXPECT_EQ(s.FindFirst('z'), -1);
  EXPECT_EQ(*s.StrEnd(), '\0');
  EXPECT_EQ(s.StrEnd() - static_cast<const char*>(s), 5);
}

TEST_F(LSCStringTest, Fields) {
  LSCString s("a,,b");
  LSCString out("old");
  // Fields count from 0 and neighbouring delimiters enclose an empty one, so field 1 of a,,b
  // exists. The return value is what tells it from a missing field, as out is emptied in both
  // cases.
  EXPECT_EQ(s.GetToken(out, 1, ","), 1);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(s.GetToken(out, 2, ","), 1);
  EXPECT_STREQ(out, "b");
  EXPECT_EQ(s.GetToken(out, 3, ","), 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(s.GetToken(out, -1, ","), 0);
  EXPECT_EQ(LSCString().GetToken(out, 0, ","), 0);
  EXPECT_STREQ(s.GetToken(0, ","), "a");
  EXPECT_EQ(LSCString("a,b").TokenCount(","), 2);
  EXPECT_EQ(LSCString().TokenCount(","), 1);
  EXPECT_EQ(s.TokenCount(",;"), 3);
}

TEST_F(LSCStringTest, StrTokAndTokenize) {
  LSCString s(",a,,b");
  std::vector<std::string> tok;
  // The first call names the string and later calls pass null to go on. StrTok skips empty fields,
  // while Tokenize below reports them, including the one before the leading comma.
  for (LSCString* t = StrTok(&s, ","); t; t = StrTok(nullptr, ",")) tok.push_back(static_cast<const char*>(*t));
  EXPECT_EQ(tok, (std::vector<std::string>{"a", "b"}));
  tok.clear();
  for (LSCString* t = Tokenize(&s, ","); t; t = Tokenize(nullptr, ",")) tok.push_back(static_cast<const char*>(*t));
  EXPECT_EQ(tok, (std::vector<std::string>{"", "a", "", "b"}));

  // A split string that goes away is forgotten, not left dangling.
  {
    LSCString gone("x y");
    ASSERT_NE(StrTok(&gone, " "), nullptr);
  }
  EXPECT_EQ(StrTok(nullptr, " "), nullptr);
}

TEST_F(LSCStringTest, ByteComparisons) {
  LSCString a("abc"), b("abd"), up("ABC");
  EXPECT_EQ(a.StrCmp(b), -1);
  EXPECT_EQ(b.StrCmp(a), 1);
  EXPECT_EQ(a.StrCmp(LSCString("abc")), 0);
  EXPECT_EQ(a.StrCaseCmp(up), 0);
  EXPECT_EQ(a.StrNCmp(b, 2), 0);
  EXPECT_EQ(a.StrNCmp(b, 0), 0);
  EXPECT_EQ(a.StrNCaseCmp(LSCString("ABX"), 2), 0);
  // Bytes compare as unsigned: 0xe9 is 233, above z at 122. As a signed char it would be -23 and
  // sort first.
  EXPECT_EQ(LSCString("\xe9").StrCmp(LSCString("z")), 1);
  EXPECT_EQ(LSCString("12abc").StrToL(nullptr, 10), 12);
  char* end = nullptr;
  LSCString num("2.5x");
  EXPECT_DOUBLE_EQ(num.StrToD(&end), 2.5);
  EXPECT_EQ(*end, 'x');
}

TEST_F(LSCStringTest, CollationUnderBothSequences) {
  LSCString cafe("cafe"), cafeAccent("caf\xe9"), Cafe("Cafe"), CAFE("CAF\xc9");
  // Start-up: sequence 1, case-sensitive operators.
  EXPECT_EQ(LSCString::GetCollatingSequence(), 1);
  EXPECT_EQ(LSCString::GetCaseSensitivity(), 1);
  // Sequence 1 gives e and its accented form the same weight but still tells upper from lower
  // case.
  EXPECT_TRUE(cafe == cafeAccent);
  EXPECT_FALSE(Cafe == cafe);
  EXPECT_TRUE(Cafe < cafe);
  EXPECT_EQ(cafe.Collate(cafeAccent), 0);
  EXPECT_EQ(cafe.CaseCollate(CAFE), 0);
  EXPECT_EQ(cafe.NCollate(LSCString("cafz"), 3), 0);
  EXPECT_EQ(cafe.NCaseCollate(LSCString("CAFZ"), 4), -1);

  EXPECT_EQ(LSCString::SetCaseSensitivity(0), 1);
  EXPECT_TRUE(Cafe == cafeAccent);
  EXPECT_TRUE(CAFE <= cafe);
  EXPECT_TRUE(CAFE >= cafe);

  EXPECT_EQ(LSCString::SetCollatingSequence(0), 1);
  // 5 is rejected: the current value comes back and stays in force.
  EXPECT_EQ(LSCString::SetCollatingSequence(5), 0);
  EXPECT_EQ(LSCString::GetCollatingSequence(), 0);
  EXPECT_EQ(cafe.Collate(cafeAccent), -1);
  EXPECT_EQ(cafe.CaseCollate(Cafe), 0);
  // Sequence 0 folds the case of C, A and F but does not match 0xc9 with e, so the higher byte
  // decides.
  EXPECT_EQ(cafe.CaseCollate(CAFE), -1);
  // The operators keep the map chosen with the case setting until it changes.
  EXPECT_TRUE(Cafe == cafeAccent);
  EXPECT_EQ(LSCString::SetCaseSensitivity(1), 0);
  EXPECT_TRUE(cafe != cafeAccent);
  EXPECT_TRUE(cafe < cafeAccent);
  EXPECT_TRUE(cafeAccent > cafe);
  EXPECT_EQ(LSCString::SetCaseSensitivity(1), 1);
  EXPECT_EQ(LSCString::SetCaseSensitivity(3), 1);
}

TEST_F(LSCStringTest, Searches) {
  LSCString text("Le caf\xe9 est caf\xc9");
  // StrStr matches bytes, so cafe is not found; SubStrPos goes by the collating sequence and
  // accepts the accented letter at 6.
  EXPECT_EQ(text.StrStr(LSCString("caf")), 3);
  EXPECT_EQ(text.StrStr(LSCString("cafe")), -1);
  EXPECT_EQ(text.SubStrPos(LSCString("cafe")), 3);
  EXPECT_EQ(text.SubStrCasePos(LSCString("CAFE")), 3);
  EXPECT_EQ(text.SubStrPos(LSCString("CAFE")), -1);
  EXPECT_EQ(text.SubStrNPos(LSCString("est"), 10), -1);
  // The limit counts characters of the searched text. The word begins at 8 and is three long, so
  // it needs 11 of them; with 10 it is cut off.
  EXPECT_EQ(text.SubStrNPos(LSCString("est"), 11), 8);
  EXPECT_EQ(text.SubStrNCasePos(LSCString("EST"), 11), 8);
  EXPECT_EQ(text[LSCString("cafe")], 3);
  EXPECT_EQ(text.SubStrPos(LSCString("much longer than the text itself")), -1);
  EXPECT_EQ(text.SubStrPos(text), 0);
  LSCString::SetCollatingSequence(0);
  EXPECT_EQ(text.SubStrPos(LSCString("cafe")), -1);
}

}  // namespace

}  // namespace lscstring_test

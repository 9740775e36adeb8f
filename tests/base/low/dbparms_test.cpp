/*
 * Checks how IMPGetDatabaseParms splits a text such as "x:src u=me" into six optional strings.
 * Parse makes the call, copies what came back into a Parsed and frees the blocks, so the tests can
 * compare plain strings and flags.
 */
#include "base/low/dbparms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dbparms_test {

namespace {

struct Parsed {
  int result = -1;
  std::string out[6];  // source, user, password, database, where, column
  // Tells an output left null apart from one set to an empty text; out is empty in both cases.
  bool present[6] = {};
};

Parsed Parse(const char* text) {
  char* v[6] = {};
  Parsed parsed;
  parsed.result = IMPGetDatabaseParms(text, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  for (int i = 0; i < 6; i++) {
    parsed.present[i] = v[i] != nullptr;
    if (v[i]) parsed.out[i] = v[i];
    // The caller owns each returned block, and free accepts the null ones.
    std::free(v[i]);
  }
  return parsed;
}

TEST(DatabaseParms, FullTextFillsEveryOutput) {
  Parsed p = Parse("x:src w=\"a b\" u=me p=pw d=db c=col");
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.out[0], "src");
  EXPECT_EQ(p.out[1], "me");
  EXPECT_EQ(p.out[2], "pw");
  EXPECT_EQ(p.out[3], "db");
  EXPECT_EQ(p.out[4], "a b");
  EXPECT_EQ(p.out[5], "col");
}

TEST(DatabaseParms, ItemsOnlyCountInTheirOrder) {
  // u= after p= and d= is not recognised: only the password is read.
  Parsed p = Parse("x:src p=pw d=db u=me");
  EXPECT_EQ(p.result, 1);
  EXPECT_EQ(p.out[2], "pw");
  EXPECT_EQ(p.out[3], "db");
  EXPECT_FALSE(p.present[1]);

  Parsed q = Parse("x: u=me d=db");
  EXPECT_EQ(q.result, 1);
  EXPECT_FALSE(q.present[0]);  // "u=me" is an item, not the source
  EXPECT_EQ(q.out[1], "me");
  EXPECT_EQ(q.out[3], "db");
  EXPECT_FALSE(q.present[2]);
}

TEST(DatabaseParms, UnknownKeyOrMissingColonGivesNothing) {
  // A bad item also discards what came before it: "x:src u=me z=1" yields neither src nor me.
  for (const char* text : {"x:z=1", "x:src u=me z=1", "no colon here", ""}) {
    SCOPED_TRACE(text);
    Parsed p = Parse(text);
    EXPECT_EQ(p.result, 0);
    for (bool present : p.present) EXPECT_FALSE(present);
  }
  EXPECT_EQ(IMPGetDatabaseParms(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace

}  // namespace dbparms_test

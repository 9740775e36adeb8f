// Attribute queries over the in-memory vector driver: the grammar and its
// errors, binding of field names and values, string patterns, no-data
// values, decimal tolerances, field-to-field comparisons, the growth of
// the result, the hand-over to drivers that evaluate queries themselves,
// and the layer-order filter of given ids.
#include "base/gdb/vector/gdbquery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/low/imperror.h"
#include "vectorfakes.h"

namespace gdbquery_test {

using namespace vecfakes;

namespace {

// Values of one record in field order, from NAME to B. LIST and F are passed to Put as separate
// arguments.
struct Row {
  const char* name;
  int pop;
  double area;
  int code;
  double value;
  double a;
  int b;
};

// Gives each test a layer with nine fields. Put writes records by fixed index, so the order of the
// field list in SetUp and the indices in Put have to change together.
class QueryTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gNextFields = {{"NAME", GDB_FIELD_STRING},  {"POP", GDB_FIELD_INTEGER},      {"AREA", GDB_FIELD_DOUBLE},
                   {"CODE", GDB_FIELD_INTEGER}, {"VALUE", GDB_FIELD_DOUBLE},     {"A", GDB_FIELD_DOUBLE},
                   {"B", GDB_FIELD_INTEGER},    {"LIST", GDB_FIELD_COUNTED_INT}, {"F", GDB_FIELD_FLOAT}};
    fp_ = Open("VEC:query");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBGetLayer(fp_, 1);
    ASSERT_NE(layer_, nullptr);
  }

  // Stores a shape with that record under the id, straight in the driver.
  void Put(int id, const Row& row, int listCount = 0, float f = 0) {
    GDBShape* shape = GDBShapeAlloc(layer_);
    GDBField* r = shape->pasRecord;
    // The allocated record already has a string of its own, which is freed before the new one
    // takes its place. The name is duplicated because the record must own memory that can be freed
    // with the shape.
    std::free(r[0].s);
    r[0].s = strdup(row.name);
    r[1].i = row.pop;
    r[2].d = row.area;
    r[3].i = row.code;
    r[4].d = row.value;
    r[5].d = row.a;
    r[6].i = row.b;
    std::free(r[7].l);
    // A counted list keeps its length in entry 0, hence the extra element: a listCount of 4
    // allocates five entries, the first set to 4 and the others zero. A list of length 0 still
    // needs its counter.
    r[7].l = static_cast<int32_t*>(std::calloc(static_cast<size_t>(listCount) + 1, sizeof(int32_t)));
    r[7].l[0] = listCount;
    r[8].f = f;
    Store(id, shape);
  }
  void PutWithoutRecord(int id) {
    GDBShape* shape = GDBShapeAlloc(layer_);
    GDBRecordFree(layer_, shape->pasRecord);
    // Without the null the shape would keep pointing at the freed record, and freeing the shape
    // would release it again.
    shape->pasRecord = nullptr;
    Store(id, shape);
  }
  // Hands the shape over to the segment, so callers must not free it. The former shape under the
  // id is released first, which lets an id be stored again without a leak.
  void Store(int id, GDBShape* shape) {
    Segment& seg = SegmentOf(layer_);
    GDBShapeFree(layer_, seg.shapes[id]);
    seg.shapes[id] = shape;
  }

  // The ids the query answers; "null" after an error.
  std::vector<int> Run(const char* expression, const std::vector<int>* candidates = nullptr) {
    // -7 is no possible count, so it shows whether a failing query left the caller's variable
    // alone.
    int count = -7;
    int* ids = GDBQuery(layer_, &count, candidates ? candidates->data() : nullptr,
                        candidates ? static_cast<int>(candidates->size()) : 0, expression);
    // Null means an error. A query that matches nothing has to return an array with count 0
    // instead, and Run turns that into an empty vector; -999 keeps the two outcomes apart.
    if (!ids) {
      EXPECT_EQ(count, -7) << "no count after an error";
      return {-999};
    }
    std::vector<int> out(ids, ids + count);
    std::free(ids);
    return out;
  }

  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

// What Run returns for a failed query, to be compared with its result.
const std::vector<int> kFailed = {-999};

// The text of the error the last query reported, without its kind.
std::string Reported() {
  // The prefix is cut off when the text starts with it; another text is returned whole, so a
  // mismatch shows up in the comparison.
  std::string text = imp_errstring ? imp_errstring : "";
  const std::string kind = "ERROR:   ";
  return text.compare(0, kind.size(), kind) == 0 ? text.substr(kind.size()) : text;
}

TEST_F(QueryTest, BracketsDecideWhatIsCombined) {
  Put(1, {"a", 10, 1.0, 0, 0, 0, 0});
  Put(2, {"b", 10, 5.0, 0, 0, 0, 0});
  Put(3, {"c", 2, 1.0, 0, 0, 0, 0});
  // Without brackets the text after the first comparison is not read.
  EXPECT_EQ(Run("POP > 5 and AREA < 3"), (std::vector<int>{1, 2}));
  // Shape 2 has AREA 5. It drops out here, while the same condition without brackets let it
  // through on POP alone.
  EXPECT_EQ(Run("(POP > 5) and (AREA < 3)"), (std::vector<int>{1}));
  EXPECT_EQ(Run("(POP > 5) or (AREA < 3)"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Run("not (POP > 5)"), (std::vector<int>{3}));
  EXPECT_EQ(Run("((POP > 5) and (AREA < 3)) or (NAME = 'c')"), (std::vector<int>{1, 3}));
  EXPECT_EQ(Run("(pop >= 10) AND (area <= 1)"), (std::vector<int>{1}));
}

TEST_F(QueryTest, WithoutExpressionEveryCandidateMatches) {
  Put(4, {"a", 1, 0, 0, 0, 0, 0});
  PutWithoutRecord(2);
  Put(9, {"b", 1, 0, 0, 0, 0, 0});
  // The shapes were stored as 4, 2, 9 but are answered by ascending id. The one without a record
  // is included because no field has to be read.
  EXPECT_EQ(Run(nullptr), (std::vector<int>{2, 4, 9}));
  // A text that starts with 0 counts as no expression, and what comes after it is not parsed.
  EXPECT_EQ(Run("0 whatever follows"), (std::vector<int>{2, 4, 9}));
  const std::vector<int> given = {9, 2, 4, 2};
  // Given candidates are taken as they are: the order stays and the repeated 2 is answered twice.
  EXPECT_EQ(Run(nullptr, &given), given);
  // With an expression a shape without a record never matches, and the
  // candidates keep their order.
  EXPECT_EQ(Run("POP = 1", &given), (std::vector<int>{9, 4}));
}

TEST_F(QueryTest, StringPatternsAndOperators) {
  const char* names[] = {"Apple", "avocado", "Ab", "aX", "Banana", "A"};
  for (int k = 0; k < 6; ++k) Put(k, {names[k], 0, 0, 0, 0, 0, 0});
  // Patterns ignore case, and the star also matches nothing at all, so the plain "A" of shape 5 is
  // included.
  EXPECT_EQ(Run("NAME = 'A*'"), (std::vector<int>{0, 1, 2, 3, 5}));
  // The question mark stands for exactly one character. "Ab" and "aX" match the pattern and are
  // the two names left out.
  EXPECT_EQ(Run("NAME <> 'A?'"), (std::vector<int>{0, 1, 4, 5}));
  EXPECT_EQ(Run("NAME = 'banana'"), (std::vector<int>{4}));
  EXPECT_EQ(Run("NAME <> 'banana'"), (std::vector<int>{0, 1, 2, 3, 5}));
  // A word that names no field is a literal.
  EXPECT_EQ(Run("NAME = Banana"), (std::vector<int>{4}));

  // The text parses, but a string field takes equality and inequality here and rejects an
  // ordering, so the error comes from matching the operator to the field.
  EXPECT_EQ(Run("NAME < 'B'"), kFailed);
  EXPECT_EQ(imp_errno, 303);
  EXPECT_EQ(Reported(), "Field 'NAME' has an incompatible operator\n");
}

TEST_F(QueryTest, NoDataRecordsMatchOnlyNoData) {
  GDBSetFieldNoDataValue(layer_, 3, "-99");
  Put(1, {"a", 0, 0, -99, 0, 0, 0});
  Put(2, {"b", 0, 0, 5, 0, 0, 0});
  Put(3, {"c", 0, 0, 7, 0, 0, 0});
  Put(4, {"d", 0, 0, -99, 0, 0, 0});
  EXPECT_EQ(Run("CODE = NoData"), (std::vector<int>{1, 4}));
  EXPECT_EQ(Run("CODE = nodata"), (std::vector<int>{1, 4}));
  // -99 differs from 5, yet shapes 1 and 4 are left out: a no-data record fails an ordinary
  // comparison before its number counts. The next query shows the same for -99 < 100.
  EXPECT_EQ(Run("CODE <> 5"), (std::vector<int>{3}));
  EXPECT_EQ(Run("CODE < 100"), (std::vector<int>{2, 3}));
  EXPECT_EQ(Run("CODE <> NoData"), (std::vector<int>{2, 3}));

  // A float field holds its no-data value in single precision.
  GDBSetFieldNoDataValue(layer_, 8, "0.1");
  // 0.1f widened to double is not equal to 0.1, so a comparison in double precision would miss
  // this record. It must not match F > 0 either, although 0.1 is greater than 0.
  Put(5, {"e", 0, 0, 0, 0, 0, 0}, 0, 0.1f);
  Put(6, {"f", 0, 0, 0, 0, 0, 0}, 0, 0.5f);
  EXPECT_EQ(Run("F = NoData"), (std::vector<int>{5}));
  EXPECT_EQ(Run("F > 0"), (std::vector<int>{6}));
}

TEST_F(QueryTest, DecimalLiteralsMatchWithinTheirLastDigit) {
  const double values[] = {2.495, 2.52, 2.0, 124.6, 126.0, 0.0015, 0.0031};
  for (int k = 0; k < 7; ++k) Put(k, {"v", 0, 0, 0, values[k], 0, 0});
  // A literal with a decimal point allows a deviation for equality that shrinks with its digits.
  // 2.50 accepts 2.495 but not 2.52, while "2." accepts 2.52. An exponent scales it: 1.25e2
  // accepts 124.6 but not 126.0, a full 1 away. Without a point 2 matches just 2.0. Orderings take
  // no allowance, so 2.52 is greater than 2.5.
  struct Case {
    const char* query;
    std::vector<int> ids;
  } cases[] = {
      {"VALUE = 2.50", {0}},   {"VALUE = 2", {2}},         {"VALUE = 2.", {0, 1, 2}}, {"VALUE = 1.25e2", {3}},
      {"VALUE = 1.5e-3", {5}}, {"VALUE > 2.5", {1, 3, 4}}, {"VALUE <= 2", {2, 5, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.query), c.ids) << c.query;

  // An integer field compares exactly whatever the literal looks like.
  Put(10, {"i", 3, 0, 0, 0, 0, 0});
  // The literal is not cut to an integer: 3.0 equals the stored 3, while 3.4 must not be reduced
  // to 3 and match.
  EXPECT_EQ(Run("POP = 3.0"), (std::vector<int>{10}));
  EXPECT_EQ(Run("POP = 3.4"), (std::vector<int>{}));
}

TEST_F(QueryTest, FieldsCompareWithFieldsOfTheSameRecord) {
  // The last arguments, 4, 1 and 2, are the lengths of LIST. With A at 2, 3 and 1, A < LIST holds
  // for shapes 1 and 3.
  Put(1, {"a", 0, 0, 0, 0, 2.0, 2}, 4);
  Put(2, {"b", 0, 0, 0, 0, 3.0, 2}, 1);
  Put(3, {"c", 0, 0, 0, 0, 1.0, 2}, 2);
  EXPECT_EQ(Run("A = B"), (std::vector<int>{1}));
  EXPECT_EQ(Run("A > b"), (std::vector<int>{2}));
  // A counted list stands for its number of entries.
  EXPECT_EQ(Run("A < LIST"), (std::vector<int>{1, 3}));
  // On a string field a quoted field name is a text.
  Put(4, {"B", 0, 0, 0, 0, 0, 0});
  // Shape 2 is named "b" and shape 4 "B", so both match the text regardless of case, and the
  // number in field B plays no part.
  EXPECT_EQ(Run("NAME = 'B'"), (std::vector<int>{2, 4}));

  // Without quotes POP is taken as the field, and a string field cannot be compared with a numeric
  // one. The reverse pairing fails as well.
  EXPECT_EQ(Run("NAME = POP"), kFailed);
  EXPECT_EQ(imp_errno, -1);
  EXPECT_EQ(Run("POP = NAME"), kFailed);
  EXPECT_EQ(imp_errno, -1);
  EXPECT_EQ(Reported(), "Expected 'NAME' to be a numeric field to match 'POP'.\n");
}

TEST_F(QueryTest, ParserAndBindingErrors) {
  Put(1, {"a", 1, 0, 0, 0, 0, 0});
  // Error 303 marks a well-formed query whose names or values do not fit the layer. The other
  // numbers here mean the text itself could not be parsed, and those messages repeat the whole
  // query.
  struct Case {
    const char* query;
    int number;
    const char* message;
  } cases[] = {
      {"NAME != 'x'", 313, "Could not parse NAME != 'x'. Error '!' is not a supported operator\n\n"},
      {"POP", 313, "Could not parse POP. Error Unexpected end of expression\n\n"},
      {"(POP > 5) xor (POP < 3)", 302,
       "Could not parse (POP > 5) xor (POP < 3). Error 'xor' is not a supported operation\n\n"},
      {"(POP > 5", 305, "Could not parse (POP > 5. Error Found End of String instead of closing bracket\n\n"},
      {"not POP > 5", 304, "Could not parse not POP > 5. Error Found POP instead of opening bracket\n\n"},
      {"(POP > 5) and POP < 3", 304,
       "Could not parse (POP > 5) and POP < 3. Error Found POP instead of opening bracket\n\n"},
      {"> 5", 313, "Could not parse > 5. Error Unexpected '>'\n\n"},
      {"'POP' > 5", 313, "Could not parse 'POP' > 5. Error Unexpected 'POP'\n\n"},
      {"", 313, "Could not parse . Error Unexpected 'End of String'\n\n"},
      {"POP >", 355, "Could not parse POP >.\n"},
      {"PUP > 5", 303, "Field 'PUP' doesn't exist\n"},
      {"POP > 'many'", 303, "Found 'many' when expecting a numeric value\n"},
      {"POP > many", 303, "Found 'many' when expecting a numeric value\n"},
  };
  for (const Case& c : cases) {
    // The error state is global, so number and text are read right after the query, before another
    // call can replace them.
    EXPECT_EQ(Run(c.query), kFailed) << c.query;
    EXPECT_EQ(imp_errno, c.number) << c.query;
    EXPECT_EQ(Reported(), c.message) << c.query;
  }
}

TEST_F(QueryTest, ResultGrowsGeometrically) {
  int capacity = 0;
  std::vector<int> steps;
  // The expected steps follow 1.3 times the old capacity plus 100: 0 gives 100, 100 gives 230 and
  // 230 gives 399.
  for (int k = 0; k < 3; ++k) steps.push_back(capacity = GDBQueryNextCapacity(capacity));
  EXPECT_EQ(steps, (std::vector<int>{100, 230, 399}));

  std::vector<int> expected;
  // 450 matches exceed the third step of 399, so the result has to grow repeatedly without losing
  // or reordering the ids already collected.
  for (int id = 0; id < 450; ++id) {
    Put(id, {"n", id % 2, 0, 0, 0, 0, 0});
    expected.push_back(id);
  }
  EXPECT_EQ(Run("POP >= 0"), expected);
}

int* gPushedCandidates = nullptr;
std::string gPushedQuery;
// Records what the driver is handed and answers a fixed id that is not among the candidates, which
// makes its result easy to tell from one the library worked out.
int* PushDown(GDBLayer_t*, int* count, const int* candidates, int candidateCount, const char* query) {
  gPushedCandidates = const_cast<int*>(candidates);
  gPushedQuery = query;
  *count = candidateCount;
  // Run releases the result with std::free, so it has to come from malloc.
  int* ids = static_cast<int*>(std::malloc(sizeof(int)));
  ids[0] = 42;
  return ids;
}

TEST_F(QueryTest, DriversThatQueryThemselvesTakeTheQuery) {
  GDBInfo_s* driver = GDBGetFormatInfo(kVec);
  driver->AttributeQuery = PushDown;
  std::vector<int> given = {5};
  // The slot alone is not enough: the driver must say it takes queries.
  EXPECT_EQ(Run("POP > 1", &given), (std::vector<int>{}));
  driver->Caps.QueryPushDown = 1;
  // This text would not parse as an expression, so getting an answer shows that it reaches the
  // driver unread. The candidates arrive as the same pointer, not as a copy.
  EXPECT_EQ(Run("anything at all", &given), (std::vector<int>{42}));
  EXPECT_EQ(gPushedCandidates, given.data());
  EXPECT_EQ(gPushedQuery, "anything at all");
  // The driver entry outlives this test, so both changes are undone for the tests that follow.
  driver->Caps.QueryPushDown = 0;
  driver->AttributeQuery = nullptr;
}

GDBLayer_t* gInnerLayer = nullptr;
// Starts at -1 so that the final 0 proves the inner query ran.
int gInnerMatches = -1;
GDBShape* (*gPlainGetShape)(GDBLayer_t*, int) = nullptr;
// A driver that itself runs a query while it reads a shape.
GDBShape* QueryingGetShape(GDBLayer_t* layer, int id) {
  int count = 0;
  // The inner query has a tree of its own with other fields and values. If the parser or evaluator
  // kept its state in shared variables, the outer query would go on with the wrong condition.
  int* ids = GDBQuery(gInnerLayer, &count, nullptr, 0, "(NAME = 'inner') or (POP = 1)");
  gInnerMatches = count;
  std::free(ids);
  return gPlainGetShape(layer, id);
}

TEST_F(QueryTest, AQueryRunInsideAQueryLeavesTheOuterIntact) {
  Put(1, {"x", 7, 3.0, 0, 0, 0, 0});
  Put(2, {"y", 8, 4.0, 0, 0, 0, 0});
  gInnerLayer = GDBGetLayer(fp_, 2);
  GDBInfo_s* driver = GDBGetFormatInfo(kVec);
  // The original function is saved before it is replaced, because QueryingGetShape forwards to it
  // and the test restores it afterwards.
  gPlainGetShape = driver->GetShape;
  driver->GetShape = QueryingGetShape;
  EXPECT_EQ(Run("(POP > 7) and (AREA = 4.0)"), (std::vector<int>{2}));
  driver->GetShape = gPlainGetShape;
  EXPECT_EQ(gInnerMatches, 0);
}

TEST_F(QueryTest, MatchingShapeIdsKeepLayerOrder) {
  for (int id = 1; id <= 6; ++id) Put(id, {"n", 0, 0, 0, 0, 0, 0});
  int ids[] = {9, 3, 5};
  int count = -1;
  int* found = GDBGetMatchingShapeIds(layer_, ids, 3, &count);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(std::vector<int>(found, found + count), (std::vector<int>{3, 5}));
  // The caller's array is sorted in place, while the result is a separate array that the caller
  // frees. Id 9 stays in the input but is missing from the result because the layer has no such
  // shape.
  EXPECT_EQ(std::vector<int>(ids, ids + 3), (std::vector<int>{3, 5, 9}));
  std::free(found);

  count = -1;
  EXPECT_EQ(GDBGetMatchingShapeIds(layer_, ids, 0, &count), nullptr);
  EXPECT_EQ(GDBGetMatchingShapeIds(nullptr, ids, 3, &count), nullptr);
  EXPECT_EQ(GDBGetMatchingShapeIds(layer_, nullptr, 3, &count), nullptr);
  // Rejected arguments return null and leave the count untouched.
  EXPECT_EQ(count, -1);
}

}  // namespace

}  // namespace gdbquery_test

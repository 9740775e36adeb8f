/*
 * Checks how one layer's field values are written, read back, formatted as text, validated and
 * fetched from a loaded shape. A fixture opens a fake data source and seeds shape 0, and each test
 * then addresses that shape's record by field number. Values go in through a setter and come back
 * as a number, a string or a pointer into the record, so a test covers both directions of a
 * conversion. Formats and the angle, height and text settings belong to the layer, so within a
 * test they carry over to later checks.
 */
#include "base/gdb/vector/fieldvalues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/vector/fieldprops.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdb/vector/specialfields.h"
#include "vectorfakes.h"

namespace fieldvalues_test {

using namespace vecfakes;

namespace {

class ValuesTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    // The position in this list is the field number the tests use: 0 is F, 2 is I, 5 is Angle.
    // Inserting or reordering entries would shift every table below.
    gNextFields = {{"F", GDB_FIELD_FLOAT},  {"D", GDB_FIELD_DOUBLE},      {"I", GDB_FIELD_INTEGER},
                   {"S", GDB_FIELD_STRING}, {"L", GDB_FIELD_COUNTED_INT}, {"Angle", GDB_FIELD_DOUBLE}};
    fp_ = Open("VEC:values");
    layer_ = GDBGetLayer(fp_, 1);
    // A fatal failure here ends SetUp before Seed uses the layer, and gtest then skips the test
    // body.
    ASSERT_NE(layer_, nullptr);
    Seed(layer_, 0, {{0, 0, 0}});
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
};

TEST_F(ValuesTest, NumbersRoundOrTruncate) {
  // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and 1e12 is held at the largest
  // int rather than wrapping.
  struct Case {
    int field;
    double in, stored;
  } cases[] = {{2, 2.5, 3},   {2, -2.5, -3}, {2, 2.4, 2}, {2, 1e12, 2147483647}, {2, -1e12, -2147483648.0},
               {1, 2.5, 2.5}, {0, 0.1, 0.1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GDBSetValue(layer_, 0, c.field, c.in), c.stored) << c.field << " " << c.in;
    // The tolerance is for the float field: 0.1 comes back as about 0.1000000015, although the
    // setter returned 0.1 exactly.
    EXPECT_NEAR(GDBGetValue(layer_, 0, c.field), c.stored, 1e-7) << c.field << " " << c.in;
  }
  EXPECT_EQ(GDBSetValue(layer_, 0, 3, 5), 0);  // a string field takes no number

  // Setting a bare field value truncates toward zero, unlike the layer call above: 2.5 gives 2
  // here, not 3.
  GDBField v = {};
  GDBSetFieldValueDouble(&v, GDB_FIELD_INTEGER, 2.5);
  EXPECT_EQ(v.i, 2);
  GDBSetFieldValueDouble(&v, GDB_FIELD_INTEGER, -2.9);
  EXPECT_EQ(v.i, -2);
  GDBSetFieldValueDouble(&v, GDB_FIELD_FLOAT, 1.5);
  EXPECT_EQ(v.f, 1.5f);
}

TEST_F(ValuesTest, TextInTheFieldsFormat) {
  // 115 spaces and the five characters of 2.500 make the full width of 120, so a wide but
  // reasonable format must not be cut short.
  const std::string wide = std::string(115, ' ') + "2.500";
  struct Case {
    int field;
    const char* format;
    double value;
    const char* text;
  } cases[] = {
      {1, "%.2f", 0.001, "0.001"},  // a fixed format would show 0.00
      {1, "%.2f", 0, "0.00"},
      {1, "%.2f", 3.14159, "3.14"},
      {2, "%8.3f", 7, "   7.000"},  // an integer printed as a real
      {2, "%5d", 7, "    7"},
      {1, "%s", 1.5, "1.500000"},  // a format for another type is not used
      {2, "%d %d", 7, "7"},
      // A width read from a file that would fill megabytes is not used.
      {2, "%999999999d", 7, "7"},
      {1, "%.99999f", 2.5, "2.500000"},
      {1, "%120.3f", 2.5, wide.c_str()},
  };
  for (const Case& c : cases) {
    GDBSetFieldFormat(layer_, c.field, c.format);
    GDBSetValue(layer_, 0, c.field, c.value);
    EXPECT_STREQ(GDBGetValueString(layer_, 0, c.field), c.text) << c.format << " " << c.value;
  }
  GDBField* record = GDBGetRecordRef(layer_, 0);
  // Field 1 still has the 120-wide format from the last case, yet the text comes back without
  // padding.
  GDBSetFieldAsNoData(layer_, record, 1);
  EXPECT_STREQ(GDBGetValueString(layer_, 0, 1), "NoData");

  GDBSetValueString(layer_, 0, 3, "plain text");
  EXPECT_STREQ(GDBGetValueString(layer_, 0, 3), "plain text");
  GDBSetValueString(layer_, 0, 4, "1:2, 3");
  const GDBField* list = GDBGetFieldValue(layer_, 0, 4);
  ASSERT_NE(list->l, nullptr);
  // Element 0 holds the count and the numbers follow it, so the last of three is at index 3.
  EXPECT_EQ(list->l[0], 3);
  EXPECT_EQ(list->l[3], 3);
  EXPECT_STREQ(GDBGetValueString(layer_, 0, 4), "1,2,3");
  EXPECT_STREQ(GDBGetValueString(layer_, 42, 1), "");
}

TEST_F(ValuesTest, ValidationMessages) {
  const char* chars = "@AttManagerChars:Invalid data - you cannot use characters in a numerical field.";
  const char* overflow = "@AttManagerOverflow:Invalid data - the value is too large.";
  // The limit depends on the field's type: 1e39 is too large for a float, while a double is
  // refused only beyond its own range, as with 1e999. A number too small to represent, 1e-999, is
  // accepted.
  struct Case {
    int field;
    const char* text;
    int ok;
    const char* message;
  } cases[] = {
      {2, "12abc", 0, chars},    {2, "99999999999", 0, overflow}, {2, "-12", 1, nullptr}, {1, "1e999", 0, overflow},
      {1, "1e-999", 1, nullptr}, {0, "1e39", 0, overflow},        {0, "3.5", 1, nullptr}, {1, "nodata", 1, nullptr},
      {2, "NoData", 1, nullptr}, {1, "2.5x", 0, chars},
  };
  for (const Case& c : cases) {
    // Starting from a non-null text proves that a successful validation resets the message to
    // null.
    const char* message = "unset";
    EXPECT_EQ(GDBValidateNewValue(layer_, c.field, c.text, &message, 0), c.ok) << c.text;
    if (c.message)
      EXPECT_STREQ(message, c.message) << c.text;
    else
      EXPECT_EQ(message, nullptr) << c.text;
  }
  const char* message = nullptr;
  EXPECT_EQ(GDBValidateNewValue(layer_, 2, nullptr, &message, 0), 0);
  EXPECT_EQ(message, nullptr);

  // Longer than the field's width: refused, unless the type was given or
  // the file is the native format (which stores any length).
  GDBSetFieldFormat(layer_, 3, "%-10s");
  const char* twenty = "abcdefghijklmnopqrst";
  EXPECT_EQ(GDBValidateNewValue(layer_, 3, twenty, &message, 0), 0);
  EXPECT_NE(std::strstr(message, "more than 10 characters"), nullptr) << message;
  EXPECT_EQ(GDBValidateNewValue(layer_, 3, "short", &message, 0), 1);
  EXPECT_EQ(GDBValidateNewValue(layer_, 3, twenty, &message, GDB_FIELD_STRING), 1);
}

TEST_F(ValuesTest, QuickReaders) {
  GDBShape* shape = GDBGetShape(layer_, 0);
  ASSERT_NE(shape, nullptr);
  EXPECT_EQ(GDBGetFieldValueQuickly(layer_, shape, 1), &shape->pasRecord[1]);
  EXPECT_EQ(GDBGetFieldValueQuickly(layer_, shape, -1), nullptr);
  EXPECT_EQ(GDBGetFieldValueQuickly(layer_, nullptr, 1), nullptr);

  // Nothing in the test chooses the angle field; it is already set once the layer is open.
  ASSERT_EQ(layer_->nAngleField, 5);
  GDBSetAngleUnit(layer_, 1);
  // With angle unit 1 the stored 180 is read as degrees and returned in radians.
  shape->pasRecord[5].d = 180;
  double angle = 0;
  EXPECT_EQ(GDBGetAngleQuickly(layer_, shape, &angle), 1);
  EXPECT_DOUBLE_EQ(angle, M_PI);
  double height = 9;
  EXPECT_EQ(GDBGetHeightQuickly(layer_, shape, &height), 0);
  GDBSetHeightField(layer_, "I");
  shape->pasRecord[2].i = 12;
  EXPECT_EQ(GDBGetHeightQuickly(layer_, shape, &height), 1);
  EXPECT_EQ(height, 12);
  // A null shape still returns 1 with a height of 0, whereas a layer with no height field returned
  // 0 above.
  EXPECT_EQ(GDBGetHeightQuickly(layer_, nullptr, &height), 1);
  EXPECT_EQ(height, 0);

  EXPECT_STREQ(GDBGetTextQuickly(layer_, shape), "");
  GDBSetTextField(layer_, "S");
  // The record's string is heap memory, so the old one is freed and its replacement comes from
  // strdup, not a literal.
  std::free(shape->pasRecord[3].s);
  shape->pasRecord[3].s = strdup("label");
  EXPECT_STREQ(GDBGetTextQuickly(layer_, shape), "label");
  GDBShapeFree(layer_, shape);
}

}  // namespace

}  // namespace fieldvalues_test

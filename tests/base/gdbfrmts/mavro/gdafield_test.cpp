// Tests of schemas, label definitions and field value conversions: the
// field layout and limits, the system fields, the schema segment in both
// byte orders, and the conversions with their result codes.
#include "base/gdbfrmts/mavro/gdatable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// A record image over a schema, as an accessor holds it.
struct Record {
  Schema* schema = nullptr;
  TableRec table{};
  TableAccessor access{};
  std::vector<uint8_t> bytes;
  // The accessor points at the member table, and the table at the schema the destructor frees. A
  // Record therefore has to stay where it was built: a copy would keep pointing into the original
  // and free the schema twice.
  explicit Record(int swap = 0) {
    gdaNewSchema(&schema);
    table.schema = schema;
    access.table = &table;
    access.swap = swap;
  }
  ~Record() { gdaFreeSchema(&schema); }
  // Each call resizes the record image to the new record size and refills it with blanks, even
  // when the field is refused. Values stored earlier are lost, so a test adds all its fields
  // before it sets any. The accessor's pointer is renewed because assign may move the bytes.
  int add(const char* name, int type, int width, int decimals = 0) {
    const int status = gdaSchemaAddField(schema, name, type, width, decimals, 4);
    bytes.assign(static_cast<size_t>(schema->recordSize), ' ');
    access.record = bytes.data();
    access.recordBytes = static_cast<int32_t>(bytes.size());
    return status;
  }
  // Field numbers start at 1 while the array starts at 0. The stored bytes come back with their
  // padding, so a test sees the justification too.
  std::string field(int n) const {
    const FieldDesc& f = schema->fields[n - 1];
    return std::string(reinterpret_cast<const char*>(bytes.data()) + f.offset, static_cast<size_t>(f.width));
  }
};

}  // namespace

// An odd width is followed by a pad byte. Widths 3, 4 and 5 start at 0, 4 and 8, and the end at 13
// is rounded up to a record size of 14.
TEST(GdaFieldTest, FieldsAreLaidOutOnEvenOffsetsWithinTheLimits) {
  GdaErrorScope scope;
  Record r;
  ASSERT_EQ(r.add("a", 1, 3), 0);
  ASSERT_EQ(r.add("b", 1, 4), 0);
  ASSERT_EQ(r.add("c", 1, 5), 0);
  EXPECT_EQ(gdaSchemaField(r.schema, 1).offset, 0);
  EXPECT_EQ(gdaSchemaField(r.schema, 2).offset, 4);
  EXPECT_EQ(gdaSchemaField(r.schema, 3).offset, 8);
  EXPECT_EQ(gdaSchemaRecordSize(r.schema), 14);
  // A number past the last field gives a descriptor of width 0, which callers can test for.
  EXPECT_EQ(gdaSchemaField(r.schema, 4).width, 0);

  // Names are stored in upper case and looked up without regard to case, so the same spelling
  // added again counts as a duplicate.
  EXPECT_EQ(r.add("perimeter", 0, 12, 2), 0);
  EXPECT_STREQ(gdaSchemaField(r.schema, 4).name, "PERIMETER");
  EXPECT_EQ(gdaSchemaFindField(r.schema, "Perimeter"), 4);
  EXPECT_EQ(r.add("perimeter", 0, 12, 2), gdaDuplicateNameErr);
  // Names are cut to ten characters without an error: the 17 given here become AVERYVERYL.
  EXPECT_EQ(r.add("averyverylongname", 1, 2), 0);
  EXPECT_STREQ(gdaSchemaField(r.schema, 5).name, "AVERYVERYL");

  // Each entry breaks one rule: character width over 100, decimals that fill the whole width, a
  // type 0 field without decimals, an empty name, an integer field that is too wide, an unknown
  // type, and decimals on a character field.
  struct Bad {
    const char* name;
    int type, width, decimals;
  } bad[] = {{"WIDE", 1, 101, 0}, {"DEC", 0, 4, 4},  {"NODEC", 0, 4, 0}, {"", 1, 4, 0},
             {"INT", 2, 100, 0},  {"TYPE", 4, 2, 0}, {"CHDEC", 1, 4, 1}};
  for (const Bad& b : bad) EXPECT_EQ(r.add(b.name, b.type, b.width, b.decimals), gdaBadFieldDefErr) << b.name;
  EXPECT_EQ(gdaSchemaAddField(r.schema, "ROLE", 1, 2, 0, 5), gdaBadFieldDefErr);

  Schema* big = nullptr;
  ASSERT_EQ(gdaNewSchema(&big), 0);
  // A hundred fields of two bytes take 200 bytes, far below the record limit, so it is the field
  // count that refuses F101.
  for (int i = 1; i <= 100; ++i) ASSERT_EQ(gdaSchemaAddField(big, ("F" + std::to_string(i)).c_str(), 3, 2, 0, 4), 0);
  EXPECT_EQ(gdaSchemaAddField(big, "F101", 3, 2, 0, 4), gdaSchemaLimitErr);
  // Even with system field 10 set, a schema that is full to the field limit is not usable for a
  // table.
  gdaSchemaSetSystemField(big, 10, 1);
  EXPECT_EQ(gdaSchemaUsable(big), gdaSchemaLimitErr);
  gdaFreeSchema(&big);
  ASSERT_EQ(gdaNewSchema(&big), 0);
  // The byte limit is tested apart from the count. 1000 + 26 = 1026 bytes is refused and 1000 + 24
  // = 1024 still fits. The refused field must leave the schema unchanged, or the second addition
  // would fail as well.
  ASSERT_EQ(gdaSchemaAddField(big, "HUGE", 3, 1000, 0, 4), 0);
  EXPECT_EQ(gdaSchemaAddField(big, "MORE", 3, 26, 0, 4), gdaSchemaLimitErr);
  EXPECT_EQ(gdaSchemaAddField(big, "FITS", 3, 24, 0, 4), 0);
  gdaFreeSchema(&big);
}

TEST(GdaFieldTest, DefaultSchemaHoldsTheFourteenSystemFields) {
  GdaErrorScope scope;
  Schema* s = nullptr;
  ASSERT_EQ(gdaNewDefaultSchema(&s), 0) << LastGdaError();
  EXPECT_EQ(gdaSchemaFieldCount(s), 14);
  EXPECT_STREQ(gdaSchemaField(s, 1).name, "CARTOINDCT");
  // System field slots map to field numbers, and the two need not agree: slot 19 gives field 14. A
  // slot with no field gives 0, as slot 20 does.
  EXPECT_EQ(gdaSchemaSystemField(s, 1), 1);
  EXPECT_EQ(gdaSchemaSystemField(s, 14), gdaSchemaFindField(s, "OCCURNMBR"));
  EXPECT_EQ(gdaSchemaSystemField(s, 19), 14);
  EXPECT_EQ(gdaSchemaSystemField(s, 20), 0);
  EXPECT_EQ(gdaSchemaField(s, 14).type, 2);
  // Without a tag field the schema cannot back a table.
  EXPECT_EQ(gdaSchemaUsable(s), gdaSchemaLimitErr);
  EXPECT_EQ(gdaSchemaSetSystemField(s, 14, 1), gdaParamErr);
  gdaFreeSchema(&s);
}

TEST(GdaFieldTest, LabelDefinitionsSplitIntoLinesAndBack) {
  // Each end is the count of numbers stored up to the close of that line, and -1 stops the ends.
  // Ends 2 and 3 put 5 and 6 on the first line and 7 on the second. In the built list a 0 closes a
  // line and -1 closes the list.
  const int16_t numbers[15] = {5, 6, 7};
  const int16_t ends[10] = {2, 3, -1};
  int16_t list[30];
  const int n = gdaLabelBuild(numbers, ends, list, 30);
  EXPECT_EQ(std::vector<int16_t>(list, list + n), (std::vector<int16_t>{5, 6, 0, 7, 0, -1}));
  int16_t numbersBack[15], endsBack[10];
  gdaLabelSplit(list, numbersBack, endsBack);
  // Whole arrays are compared, so the split must also zero the unused entries and put the -1 back
  // after the last end.
  EXPECT_EQ(std::memcmp(numbersBack, numbers, sizeof numbers), 0);
  EXPECT_EQ(std::memcmp(endsBack, ends, sizeof ends), 0);
  const int16_t none[15] = {}, noEnds[10] = {};
  // With no lines the list still holds its -1, so the count is 1 and not 0.
  EXPECT_EQ(gdaLabelBuild(none, noEnds, list, 30), 1);
  EXPECT_EQ(list[0], -1);
  // A line end past the stored numbers ends the list.
  const int16_t wild[10] = {2, 30000};
  EXPECT_EQ(gdaLabelBuild(numbers, wild, list, 30), 4);
}

TEST(GdaFieldTest, SchemaSegmentRoundTripsInBothOrders) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    GdaErrorScope scope;
    Schema* s = nullptr;
    ASSERT_EQ(gdaNewDefaultSchema(&s), 0);
    ASSERT_EQ(gdaSchemaAddField(s, "AREA", 0, 9, 3, 4), 0);
    ASSERT_EQ(gdaSchemaAddField(s, "NAME", 1, 7, 0, 4), 0);
    // Fields 15 and 16 share the first label line and field 1 has the second. The count set below
    // includes the closing -1.
    const int16_t list[] = {15, 16, 0, 1, 0, -1};
    std::memcpy(s->labels.values, list, sizeof list);
    s->labels.count = 6;
    std::vector<uint8_t> words(2 * GDA_SCHEMA_WORDS);
    GdaCursor c = gdaCursor(words.data(), swap);
    gdaSchemaEncode(s, &c);
    GdaCursor raw = gdaCursor(words.data(), swap);
    // The first word gives the record size in words, rounded up, plus 7.
    EXPECT_EQ(gdaGetShort(&raw), (s->recordSize + 1) / 2 + 7);
    // The field types start at word offset 58, one word each, so 14 words on is the type of field
    // 15, AREA. A type 0 field is stored as its negated decimals, here -3, and decoding must turn
    // that back into type 0 with 3 decimals.
    GdaCursor type = gdaCursor(words.data() + 2 * (58 + 14), swap);
    EXPECT_EQ(gdaGetShort(&type), -3);
    Schema* back = nullptr;
    ASSERT_EQ(gdaNewSchema(&back), 0);
    GdaCursor d = gdaCursor(words.data(), swap);
    gdaSchemaDecode(back, &d);
    EXPECT_EQ(back->fieldCount, 16);
    EXPECT_EQ(back->recordSize, s->recordSize);
    EXPECT_EQ(back->fields[14].type, 0);
    EXPECT_EQ(back->fields[14].decimals, 3);
    EXPECT_STREQ(back->fields[15].name, "NAME");
    EXPECT_EQ(back->fields[15].offset, s->fields[15].offset);
    EXPECT_EQ(std::vector<int16_t>(back->labels.values, back->labels.values + back->labels.count),
              std::vector<int16_t>(list, list + 6));
    gdaFreeSchema(&s);
    gdaFreeSchema(&back);
  }
}

// Two answers come back from each conversion. The returned status reports a pair of types that
// cannot be converted or a bad field number, while result tells how the value itself fared. A
// value that does not fit thus returns 0 with a non-zero result.
TEST(GdaFieldTest, ConversionsGiveTheirResults) {
  GdaErrorScope scope;
  Record r;
  ASSERT_EQ(r.add("NUM", 0, 6, 2), 0);     // 1
  ASSERT_EQ(r.add("NARROW", 0, 4, 2), 0);  // 2
  ASSERT_EQ(r.add("CHR", 1, 8), 0);        // 3
  ASSERT_EQ(r.add("INT", 2, 5), 0);        // 4
  ASSERT_EQ(r.add("B2", 3, 2), 0);         // 5
  ASSERT_EQ(r.add("B4", 3, 4), 0);         // 6
  ASSERT_EQ(r.add("B8", 3, 8), 0);         // 7
  ASSERT_EQ(r.add("B3", 3, 3), 0);         // 8
  int result = -1;
  TableAccessor* a = &r.access;
  // Numbers are right-justified with the field's decimals filled in: 12.5 in width 6 becomes "
  // 12.50". The same value needs five characters and so does not fit NARROW, which has four.
  ASSERT_EQ(gdaFieldSetText(a, 1, "12.5", &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(r.field(1), " 12.50");
  EXPECT_EQ(gdaFieldSetText(a, 2, "12.5", &result), 0);
  EXPECT_EQ(result, gdaFieldTooBig);
  EXPECT_EQ(gdaFieldSetText(a, 1, "abc", &result), 0);
  EXPECT_EQ(result, gdaFieldNotNumber);
  double real = 0;
  // The refused "abc" must have left the field alone, so the earlier 12.5 is still there.
  ASSERT_EQ(gdaFieldGetReal(a, 1, &real, &result), 0);
  EXPECT_DOUBLE_EQ(real, 12.5);

  ASSERT_EQ(gdaFieldSetText(a, 3, "ab  ", &result), 0);
  EXPECT_EQ(r.field(3), "ab      ");
  EXPECT_EQ(gdaFieldSetText(a, 3, "too long text", &result), 0);
  EXPECT_EQ(result, gdaFieldTooBig);
  EXPECT_EQ(gdaFieldSetReal(a, 3, 1.5, &result), gdaFieldConversionErr);
  EXPECT_EQ(result, gdaFieldUnsupported);
  // A character field can hold a pair as two numbers with a comma between them. If the second
  // number is missing, the read gives gdaFieldNotNumber through result, with status 0.
  ASSERT_EQ(gdaFieldSetText(a, 3, "12,-34", &result), 0);
  int32_t x = 0, y = 0;
  ASSERT_EQ(gdaFieldGetPair(a, 3, &x, &y, &result), 0);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, -34);
  ASSERT_EQ(gdaFieldSetText(a, 3, "12,", &result), 0);
  ASSERT_EQ(gdaFieldGetPair(a, 3, &x, &y, &result), 0);
  EXPECT_EQ(result, gdaFieldNotNumber);

  ASSERT_EQ(gdaFieldSetLong(a, 4, -42, &result), 0);
  EXPECT_EQ(r.field(4), "  -42");
  // A real stored in an integer field is truncated, not rounded: 7.9 becomes 7.
  ASSERT_EQ(gdaFieldSetReal(a, 4, 7.9, &result), 0);
  EXPECT_EQ(r.field(4), "    7");
  ASSERT_EQ(gdaFieldSetLong(a, 1, 3, &result), 0);
  EXPECT_EQ(r.field(1), "  3.00");

  // A two-byte field holds a signed number up to 32767, so 40000 is too big. The four-byte field
  // below takes -70000.
  EXPECT_EQ(gdaFieldSetText(a, 5, "40000", &result), 0);
  EXPECT_EQ(result, gdaFieldTooBig);
  ASSERT_EQ(gdaFieldSetText(a, 6, "-70000", &result), 0);
  EXPECT_EQ(result, 0);
  // The buffer must have room for the longest four-byte value, "-2147483648" and its terminator,
  // which is 12 bytes. Eleven are refused although "-70000" would fit in them.
  char small[11], room[12];
  EXPECT_EQ(gdaFieldGetText(a, 6, small, sizeof small, &result), 0);
  EXPECT_EQ(result, gdaFieldBufferSmall);
  ASSERT_EQ(gdaFieldGetText(a, 6, room, sizeof room, &result), 0);
  EXPECT_STREQ(room, "-70000");
  // An eight-byte binary field holds a pair of numbers, so a single number is a conversion error
  // there. So is a pair in a four-byte field, and text from a three-byte one.
  ASSERT_EQ(gdaFieldSetPair(a, 7, 5, -6, &result), 0);
  char pair[24];
  ASSERT_EQ(gdaFieldGetText(a, 7, pair, sizeof pair, &result), 0);
  EXPECT_STREQ(pair, "5,-6");
  EXPECT_EQ(gdaFieldSetText(a, 7, "5", &result), gdaFieldConversionErr);
  EXPECT_EQ(gdaFieldGetText(a, 8, pair, sizeof pair, &result), gdaFieldConversionErr);
  EXPECT_EQ(gdaFieldSetPair(a, 6, 1, 2, &result), gdaFieldConversionErr);
  EXPECT_EQ(gdaFieldSetRaw(a, 3, "x", 1, &result), gdaFieldConversionErr);
  EXPECT_EQ(gdaFieldSetRaw(a, 6, "12345", 5, &result), 0);
  EXPECT_EQ(result, gdaFieldTooBig);
  // A raw value shorter than the field is filled up with zeros, and a read into a larger buffer
  // zeroes the rest. The buffer starts uninitialised, so the last two zeros can only come from the
  // call.
  ASSERT_EQ(gdaFieldSetRaw(a, 6, "\x01", 1, &result), 0);
  uint8_t raw[6];
  ASSERT_EQ(gdaFieldGetRaw(a, 6, raw, sizeof raw, &result), 0);
  EXPECT_EQ(std::memcmp(raw, "\x01\0\0\0\0\0", 6), 0);
  EXPECT_EQ(gdaFieldGetRaw(a, 6, raw, 3, &result), 0);
  EXPECT_EQ(result, gdaFieldBufferSmall);
  // Field numbers outside 1 to 8 are refused through the status, before any conversion.
  EXPECT_EQ(gdaFieldGetLong(a, 9, &x, &result), gdaParamErr);
  EXPECT_EQ(gdaFieldGetLong(a, 0, &x, &result), gdaParamErr);
}

TEST(GdaFieldTest, BinaryFieldsFollowTheFilesByteOrder) {
  GdaErrorScope scope;
  for (int swap : {0, 1}) {
    Record r(swap);
    ASSERT_EQ(r.add("B4", 3, 4), 0);
    int result = -1;
    ASSERT_EQ(gdaFieldSetLong(&r.access, 1, 0x01020304, &result), 0);
    // Without swapping the low byte 4 comes first, so the expected values assume a little-endian
    // host. With swapping the high byte 1 leads.
    EXPECT_EQ(static_cast<int>(r.bytes[0]), swap ? 1 : 4);
    int32_t back = 0;
    ASSERT_EQ(gdaFieldGetLong(&r.access, 1, &back, &result), 0);
    EXPECT_EQ(back, 0x01020304);
  }
}

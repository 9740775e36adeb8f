// Style schemas: lookups of attribute combinations and the text form.
#include "base/omxrst/rstschema.h"

#include <gtest/gtest.h>

#include <string>

#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "testsupport.h"

namespace rstschema_test {

namespace {

// Ends without a line break, so text appended to it has to start with one. The order of the fields
// here is the order of the value columns in each entry.
const char kHeader[] =
    "Schema 3.0\n"
    "RepCodeIncrement 10\n"
    "RepCode Group Type Description - String(Layer) Integer(Color) Double(Width)";

// Frees the schema at the end of the scope, also when a failed ASSERT leaves the test early.
struct SchemaOwner {
  RSTSchema_t* schema;
  explicit SchemaOwner(RSTSchema_t* s) : schema(s) {}
  ~SchemaOwner() { RSTFreeSchema(schema); }
};

// Writes the text over in.sma in the given directory and reads it back. The part types must be set
// up first, because reading entries also builds styles.
RSTSchema_t* Read(const TempDir& dir, const std::string& text) {
  ARTInitSystem();
  WriteFile(dir.file("in.sma"), text);
  return RSTReadSchema(dir.file("in.sma").c_str());
}

TEST(RSTSchema, ReadingCodesCommentsAndStyles) {
  TempDir dir;
  SchemaOwner s(Read(dir, std::string(kHeader) +
                              "\n# comment\n10 1 Line - Solid \"Roads\" A 1 0.5"
                              "\n20 1 Line - Solid \" \" * * *\n# another\n35 2 Polygon - Fill \"Lakes\" B 2 *\n"));
  ASSERT_EQ(s.schema->fieldCount, 3);
  // The highest code read is 35, and the increment of 10 makes the next one 45.
  EXPECT_EQ(s.schema->nextCode, 45);
  int entries = 0;
  for (RSTSchemaEntry_t* e = s.schema->entries; e; e = e->next) ++entries;
  EXPECT_EQ(entries, 3);
  EXPECT_STREQ(RSTGetSchemaEntryType(s.schema, 35), "Polygon - Fill");
  // Field names are found without regard to case, here and for WIDTH below.
  EXPECT_STREQ(RSTGetSchemaEntryValue(s.schema, "layer", 10), "A");
  EXPECT_STREQ(s.schema->entries->next->description, " ");
  EXPECT_EQ(RSTGetSchemaFieldType(s.schema, "WIDTH"), RST_SCHEMA_DOUBLE);
  // Each entry read also gets a style under the same code, named after its description and holding
  // one part with priority 100.
  ARTStyle_t* style = ARTGetStyleById(RSTGetSchemaStyleList(s.schema), 35);
  ASSERT_NE(style, nullptr);
  EXPECT_STREQ(style->name, "Lakes");
  EXPECT_EQ(style->partCount, 1);
  EXPECT_EQ(style->parts[0]->priority, 100);

  EXPECT_EQ(RSTGetSchemaREPCode(s.schema, 0, 1, "Line - Solid", nullptr, 1, "Layer", "x"), 20)
      << "an absent text matches any text";
  // Entry 20 has a star for Color, but an absent integer does not match 7. A new entry therefore
  // takes code 45, and the next free code moves on to 55.
  EXPECT_EQ(RSTGetSchemaREPCode(s.schema, 0, 1, "Line - Solid", nullptr, 1, "Color", 7), 45);
  EXPECT_EQ(RSTGetSchemaREPCode(s.schema, 0, 1, "Line - Solid", nullptr, 1, "Nope", "x"), -1);
  EXPECT_EQ(s.schema->nextCode, 55) << "an unknown field changes nothing";
}

// Three headers that stop the reader: another version number, an unknown field type and a wrong
// column title. The schema is still created, but it has no fields and no entries.
TEST(RSTSchema, HeadersThatEndReading) {
  TempDir dir;
  for (const char* text :
       {"Schema 2.0\nRepCodeIncrement 5\nRepCode Group Type Description - String(Layer)\n10 0 X \"d\" a\n",
        "Schema 3.0\nRepCode Group Type Description - Float(Layer)\n10 0 X \"d\" a\n",
        "Schema 3.0\nRepCode Group Kind Description - String(Layer)\n10 0 X \"d\" a\n"}) {
    SCOPED_TRACE(text);
    SchemaOwner s(Read(dir, text));
    EXPECT_EQ(s.schema->fieldCount, 0);
    EXPECT_EQ(s.schema->entries, nullptr);
  }
  // A file that cannot be found gives a usable empty schema with step 10 and first code 10, not
  // null.
  SchemaOwner missing(RSTReadSchema(dir.file("none.sma").c_str()));
  EXPECT_EQ(missing.schema->step, 10);
  EXPECT_EQ(missing.schema->nextCode, 10);
}

TEST(RSTSchema, LookupsMatchAndInsertByWeight) {
  ARTInitSystem();
  SchemaOwner s(RSTNewSchema(10, 10));
  // The fields follow as pairs of type and name, and the count must equal the number of pairs.
  RSTAddSchemaFields(s.schema, 3, RST_SCHEMA_STRING, "Layer", RST_SCHEMA_STRING, "EntityType", RST_SCHEMA_INTEGER,
                     "Color");
  RSTAddSchemaFields(s.schema, 3, RST_SCHEMA_STRING, "layer", RST_SCHEMA_INTEGER, "LineType", RST_SCHEMA_DOUBLE,
                     "Width");
  RSTAddSchemaFields(s.schema, 2, RST_SCHEMA_STRING, "TextStyle", RST_SCHEMA_DOUBLE, "Height");
  RSTAddSchemaFields(s.schema, 1, RST_SCHEMA_INTEGER, "Layer");
  // The 3, 3, 2 and 1 fields make 9, less the repeated text field layer, which differs only in
  // case.
  ASSERT_EQ(s.schema->fieldCount, 8) << "Layer once as a text, once more as an integer";

  const int full =
      RSTGetSchemaREPCode(s.schema, 0, 0, "Line - Solid", "full", 3, "Layer", "Roads", "Color", 3, "Width", 0.25);
  const int two = RSTGetSchemaREPCode(s.schema, 0, 0, "Line - Solid", "two", 2, "Layer", "Roads", "EntityType", "LINE");
  EXPECT_EQ(full, 10);
  EXPECT_EQ(two, 20);
  EXPECT_EQ(RSTGetSchemaREPCode(s.schema, 0, 0, "Line - Solid", "again", 2, "Layer", "ROADS", "EntityType", "line"),
            two);
  // A width of 0.2505 still finds the entry with 0.25, so doubles are matched with some tolerance.
  EXPECT_EQ(RSTGetSchemaREPCode(s.schema, 0, 0, "Line - Solid", "w", 3, "Layer", "Roads", "Color", 3, "Width", 0.2505),
            full);
  // The entry "two" fills fields one and two, while "full" fills one, three and five. The position
  // of the fields decides, not their number or the order of creation.
  EXPECT_EQ(s.schema->entries->code, two) << "the entry with the earlier fields goes first";
  EXPECT_NE(ARTGetStyleById(RSTGetSchemaStyleList(s.schema), two), nullptr);
}

TEST(RSTSchema, WriteAndReadBack) {
  TempDir dir;
  ARTInitSystem();
  // Codes start at 10 and go up by 5, so the three lookups below create 10, 15 and 20.
  SchemaOwner s(RSTNewSchema(10, 5));
  RSTAddSchemaFields(s.schema, 3, RST_SCHEMA_STRING, "Layer", RST_SCHEMA_INTEGER, "Color", RST_SCHEMA_DOUBLE, "Width");
  RSTGetSchemaREPCode(s.schema, 0, 2, "Line - Solid", "", 2, "Layer", "Roads", "Width", 1.5);
  RSTGetSchemaREPCode(s.schema, 0, 3, "Polygon - Fill", "Say \"lake\"", 2, "Layer", "Layer 1", "Color", 4);
  // Here the star is a real layer name. It is written in quotes because a bare star stands for an
  // absent value.
  RSTGetSchemaREPCode(s.schema, 0, 3, "Polygon - Fill", "star", 1, "Layer", "*");
  const std::string path = dir.file("out.sma");
  ASSERT_EQ(RSTWriteSchema(s.schema, path.c_str()), 1);
  // Code 15 comes first because it fills Layer and Color, then 10 with Layer and Width, then 20
  // with Layer alone. Quotes inside a text are doubled, a text with a blank is quoted, and an
  // empty description is written as one blank.
  EXPECT_EQ(ReadFile(path),
            "Schema 3.0\nRepCodeIncrement 5\nRepCode Group Type Description - String(Layer) Integer(Color) "
            "Double(Width)\n15 3 Polygon - Fill \"Say \"\"lake\"\"\" \"Layer 1\" 4 *\n10 2 Line - Solid \" \" Roads * "
            "1.500000\n20 3 Polygon - Fill \"star\" \"*\" * *\n");

  SchemaOwner back(RSTReadSchema(path.c_str()));
  ASSERT_EQ(back.schema->fieldCount, 3);
  EXPECT_EQ(back.schema->step, 5);
  EXPECT_STREQ(RSTGetSchemaEntryValue(back.schema, "Layer", 15), "Layer 1");
  EXPECT_STREQ(back.schema->entries->description, "Say \"lake\"");
  EXPECT_EQ(back.schema->entries->values[1].integer, 4);
  EXPECT_EQ(back.schema->entries->values[2].present, 0);
  EXPECT_STREQ(back.schema->entries->next->description, " ");
  // The value can be compared exactly, since 1.5 has an exact binary form and six decimals lose
  // nothing of it.
  EXPECT_EQ(back.schema->entries->next->values[2].real, 1.5);
  EXPECT_STREQ(RSTGetSchemaEntryValue(back.schema, "Layer", 20), "*") << "a quoted star is a value";
  EXPECT_EQ(back.schema->entries->next->next->group, 3);
  // Both a null schema and a path in a directory that does not exist answer 0.
  EXPECT_EQ(RSTWriteSchema(nullptr, path.c_str()), 0);
  EXPECT_EQ(RSTWriteSchema(s.schema, (dir.path() + "/missing/x.sma").c_str()), 0);
}

}  // namespace

}  // namespace rstschema_test

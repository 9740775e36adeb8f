// Tests of record writing: default images, record numbering and deletion,
// directory growth read back from the file's words, copying by field name,
// moving and restructuring tables.
#include "base/gdbfrmts/mavro/gdarecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/mavro/gdaslots.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace gdarecord_test {

// Creates maps with one small table, writes records through the record calls and then checks them
// through the table accessor, often after reopening the map or straight from the file's words.
// NewMapWithTable makes the map and table, Put writes one record, and NameOf reads one back with
// its state. The holders close what they own on leaving a scope, and several tests use inner
// blocks for this, since directory changes have to reach the file before it is read again.
struct RecordMap {
  MapRecord* m = nullptr;
  ~RecordMap() { gdaMapClose(m); }
};

// Has to be declared after the RecordMap it belongs to: locals are destroyed in reverse order, so
// the table closes while its map is still open.
struct Table {
  TableAccessor* a = nullptr;
  ~Table() { gdaCloseTable(&a); }
};

// AREA numeric 8.2, NAME character 5, COUNT integer 4, BITS binary 4 and
// the tag field; `extra` fields of the test's own go behind them.
Schema* NewSchema(bool areaAsText = false) {
  Schema* s = nullptr;
  EXPECT_EQ(gdaNewSchema(&s), 0);
  // Just the type of AREA changes and its name stays, so a copy by field name still pairs the two
  // forms.
  if (areaAsText)
    EXPECT_EQ(gdaSchemaAddField(s, "AREA", gdaFieldChar, 8, 0, 0), 0);
  else
    EXPECT_EQ(gdaSchemaAddField(s, "AREA", gdaFieldNumeric, 8, 2, 0), 0);
  EXPECT_EQ(gdaSchemaAddField(s, "NAME", gdaFieldChar, 5, 0, 0), 0);
  EXPECT_EQ(gdaSchemaAddField(s, "COUNT", gdaFieldInteger, 4, 0, 0), 0);
  EXPECT_EQ(gdaSchemaAddField(s, "BITS", gdaFieldBinary, 4, 0, 0), 0);
  EXPECT_EQ(gdaSchemaAddField(s, "TAGID", gdaFieldInteger, 6, 0, 0), 0);
  // Ties system field 10 to the fifth field, TAGID, so the order of the additions above matters.
  gdaSchemaSetSystemField(s, 10, 5);
  return s;
}

void NewMapWithTable(const std::string& base, RecordMap* map, int number = 1, bool areaAsText = false) {
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0) << LastGdaError();
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &map->m), 0) << LastGdaError();
  Schema* s = NewSchema(areaAsText);
  ASSERT_EQ(gdaCreateTable(map->m, 1, number, s), 0) << LastGdaError();
  // The table no longer needs the schema once created, and freeing it remains the caller's task.
  gdaFreeSchema(&s);
}

// Writes a record with the number (0: the next free) and NAME, answering
// the number it took.
int32_t Put(TableAccessor* a, int32_t number, const char* name, int* status = nullptr) {
  GdaRecordBuffer b{};
  EXPECT_EQ(gdaNewRecord(a, number, &b), 0) << LastGdaError();
  // The field setters work on an accessor, so this temporary one points them at the buffer's image
  // instead of the record that the caller's accessor holds.
  TableAccessor view{};
  view.table = b.table;
  view.record = b.image;
  view.recordBytes = b.capacity;
  // The byte order has to match the map's, or the setters would treat numbers in the image
  // wrongly.
  view.swap = b.table->map->database->swap;
  int result = 0;
  gdaFieldSetText(&view, 2, name, &result);
  const int written = gdaWriteRecord(&b);
  // A caller that passes a status expects a possible failure and checks it itself, otherwise a
  // failed write fails the test here.
  if (status)
    *status = written;
  else
    EXPECT_EQ(written, 0) << LastGdaError();
  // Taken after the write and before the buffer is emptied, while it still belongs to this record.
  const int32_t got = b.number;
  gdaEmptyRecord(&b);
  return got;
}

std::string NameOf(TableAccessor* a, int32_t number, int* state) {
  uint8_t* record = nullptr;
  // The state is 0 for a record that exists, 1 for a number never written and 2 for a deleted one.
  // Reading also makes the record current in the accessor, which the field call below relies on.
  if (gdaReadRecord(a, number, &record, state) || *state != 0) return "";
  char text[16] = {};
  int result = 0;
  gdaFieldGetText(a, 2, text, sizeof text, &result);
  std::string name = text;
  // Removes the blanks that fill the field. For a name of blanks alone the search gives npos,
  // adding 1 wraps to 0, and the whole text goes.
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

TEST(GdaRecordTest, NewRecordsHoldTheDefaults) {
  GdaErrorScope errors;
  TempDir dir;
  RecordMap map;
  NewMapWithTable(dir.file("d"), &map);
  Table t;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 3, &t.a), 0) << LastGdaError();
  GdaRecordBuffer b{};
  ASSERT_EQ(gdaInitRecord(t.a, &b), 0) << LastGdaError();
  EXPECT_EQ(b.number, 0);
  // The fields need 8 + 5 + 1 + 4 + 4 + 6 = 28 bytes, with TAGID as the last six.
  ASSERT_GE(b.capacity, 28);
  // Stops at 22 bytes, just before TAGID, whose default is not checked.
  const std::string image(reinterpret_cast<char*>(b.image), 22);
  // AREA (8), NAME (5, one pad byte), COUNT (4), BITS (4): fields lie at
  // even offsets.
  EXPECT_EQ(image.substr(0, 8), "    0.00");
  EXPECT_EQ(image.substr(8, 5), "     ");
  EXPECT_EQ(image.substr(14, 4), "   0");
  // A binary field starts as zero bytes, whereas the integer before it holds the digit 0 padded
  // with blanks.
  EXPECT_EQ(image.substr(18, 4), std::string(4, '\0'));
  gdaEmptyRecord(&b);
  EXPECT_EQ(b.image, nullptr);
}

TEST(GdaRecordTest, NumbersGoToTheFirstFreeAndDeletedOnesStayTaken) {
  GdaErrorScope errors;
  TempDir dir;
  const std::string base = dir.file("n");
  {
    RecordMap map;
    NewMapWithTable(base, &map);
    Table t;
    ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 3, &t.a), 0);
    for (const char* n : {"ONE", "TWO", "THREE"}) Put(t.a, 0, n);
    // Leaves number 4 as a gap, which the next free number must fill before the count goes on at
    // 8.
    for (int32_t n : {5, 6, 7}) Put(t.a, n, "LATER");
    EXPECT_EQ(Put(t.a, 0, "FOUR"), 4);
    EXPECT_EQ(Put(t.a, 0, "EIGHT"), 8);
    EXPECT_EQ(Put(t.a, 2, "TWICE"), 2) << "rewritten in place";
    ASSERT_EQ(gdaDeleteRecord(t.a, 3), 0) << LastGdaError();
    EXPECT_EQ(gdaDeleteRecord(t.a, 3), 0) << "already deleted";
    // Eight records less one: the second deletion succeeds but must not lower the count again.
    EXPECT_EQ(t.a->table->recordCount, 7);
    EXPECT_EQ(gdaDeleteRecord(t.a, 0), gdaNoSuchObjectErr);
    EXPECT_EQ(gdaDeleteRecord(t.a, 9), gdaNoSuchObjectErr);
    EXPECT_NE(LastGdaError().find("Table Record"), std::string::npos) << LastGdaError();
    int status = 0;
    // The failure comes from the write. Getting a buffer for a deleted number still works, as Put
    // checks.
    Put(t.a, 3, "BACK", &status);
    EXPECT_EQ(status, gdaSegPtrErr) << "a deleted number is not written again";
    // The search passes over 3 because its directory entry stays taken, and so it goes to 9.
    EXPECT_EQ(Put(t.a, 0, "NINE"), 9);
  }
  RecordMap map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  GDATableInfo info;
  ASSERT_EQ(gdaTableInfo(map.m, 1, 1, &info), 0) << LastGdaError();
  // Nine numbers were used and one is deleted, while the highest number stays 9.
  EXPECT_EQ(info.recordCount, 8);
  EXPECT_EQ(info.highest, 9);
  Table t;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 1, &t.a), 0);
  const struct {
    int32_t number;
    int state;
    const char* name;
  } expected[] = {{1, 0, "ONE"},   {2, 0, "TWICE"}, {3, 2, ""},      {4, 0, "FOUR"},
                  {5, 0, "LATER"}, {7, 0, "LATER"}, {8, 0, "EIGHT"}, {9, 0, "NINE"}};
  for (const auto& e : expected) {
    int state = -1;
    EXPECT_EQ(NameOf(t.a, e.number, &state), e.name) << e.number;
    EXPECT_EQ(state, e.state) << e.number;
  }
  // The records chain in the order they were first written.
  std::vector<int32_t> chain;
  const std::string raw = ReadFile(base + ".dfl");
  const bool big = map.m->database->swap != 0;
  // The link to the next record stands three words into each record. The limit of 20 keeps a chain
  // that loops from running on forever.
  for (int32_t at = t.a->table->firstRecord; at > 0 && chain.size() < 20; at = RawLong(raw, at + 3, big))
    chain.push_back(at);
  // Rewriting record 2 adds no link, so the nine numbers give nine links.
  EXPECT_EQ(chain.size(), 9u) << "the deleted record stays in the chain";
  EXPECT_EQ(chain.back(), t.a->table->lastRecord);
}

TEST(GdaRecordTest, DirectoryGrowsPastItsRoomAtClose) {
  GdaErrorScope errors;
  TempDir dir;
  const std::string base = dir.file("g");
  {
    RecordMap map;
    NewMapWithTable(base, &map);
    Table t;
    ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 3, &t.a), 0);
    // The new directory has room for 100 entries, so record 150 can't be entered without growth.
    ASSERT_EQ(t.a->directory->count, 100);
    Put(t.a, 3, "LOW");
    Put(t.a, 150, "HIGH");
    int state = -1;
    EXPECT_EQ(NameOf(t.a, 150, &state), "HIGH") << "read back before the close";
    EXPECT_EQ(Put(t.a, 0, "NEXT"), 1);
  }
  RecordMap map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &map.m), 0) << LastGdaError();
  Table t;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 3, &t.a), 0) << LastGdaError();
  const int32_t d = t.a->table->directoryAddress;
  // The file is read after the first map was closed and reopened, so these words are what the
  // close wrote.
  const std::string raw = ReadFile(base + ".dfl");
  const bool big = map.m->database->swap != 0;
  EXPECT_EQ(RawWord(raw, d, big), 3501);
  // Lengths count 16-bit words. Nine come before the entries and each entry takes two, so 170
  // entries give 349.
  EXPECT_EQ(RawLong(raw, d + 2, big), 7 + 2 + 2 * 170) << "room for 150 + 20";
  EXPECT_EQ(RawLong(raw, d + 7, big), 150);
  EXPECT_EQ(t.a->directory->count, 170);
  // These are the first entry past the old room, the neighbours of 150 and the last entry. Added
  // entries must be zero, or unused numbers would appear to point at records.
  for (int32_t n : {101, 149, 151, 170}) EXPECT_EQ(RawLong(raw, d + 9 + 2 * (n - 1), big), 0) << n;
  int state = -1;
  EXPECT_EQ(NameOf(t.a, 150, &state), "HIGH");
  EXPECT_EQ(NameOf(t.a, 3, &state), "LOW");
  EXPECT_EQ(NameOf(t.a, 120, &state), "");
  // 120 lies inside the enlarged directory but was never written, hence 1 and not 2.
  EXPECT_EQ(state, 1);
  // Numbers 1 and 3 are in use from the earlier session, which makes 2 the first gap.
  EXPECT_EQ(Put(t.a, 0, "TWO"), 2);

  // Through a table opened for reading nothing is written or deleted.
  Table reader;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 1, &reader.a), 0);
  int status = 0;
  // A buffer can still be had through a reading table, and it is the write that is refused.
  Put(reader.a, 0, "LOST", &status);
  EXPECT_EQ(status, gdaNotOpenForWriteErr);
  EXPECT_EQ(gdaDeleteRecord(reader.a, 3), gdaNotOpenForWriteErr);
}

TEST(GdaRecordTest, FieldsCopyByNameInTheSourcesForm) {
  GdaErrorScope errors;
  TempDir dir;
  RecordMap map;
  NewMapWithTable(dir.file("c"), &map);
  Schema* s = NewSchema(true);
  ASSERT_EQ(gdaCreateTable(map.m, 1, 2, s), 0) << LastGdaError();
  gdaFreeSchema(&s);
  Table from, to;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 1, 3, &from.a), 0);
  ASSERT_EQ(gdaOpenTable(map.m, 1, 2, 3, &to.a), 0);
  GdaRecordBuffer a{}, b{};
  ASSERT_EQ(gdaNewRecord(from.a, 1, &a), 0);
  ASSERT_EQ(gdaNewRecord(to.a, 1, &b), 0);
  // A numeric AREA meets a character AREA: a real cannot go there.
  EXPECT_EQ(gdaCopyRecordFields(&a, &b), gdaFieldConversionErr);
  // The other way a text goes in as text and reads as a number.
  TableAccessor view{};
  view.table = b.table;
  view.record = b.image;
  view.recordBytes = b.capacity;
  view.swap = map.m->database->swap;
  int result = 0;
  ASSERT_EQ(gdaFieldSetText(&view, 1, "12.5", &result), 0);
  ASSERT_EQ(gdaFieldSetText(&view, 3, "77", &result), 0);
  ASSERT_EQ(gdaCopyRecordFields(&b, &a), 0) << LastGdaError();
  // The same view now points at the other record. Its byte order can stay because both tables
  // belong to one map.
  view.table = a.table;
  view.record = a.image;
  view.recordBytes = a.capacity;
  double area = 0;
  int32_t count = 0;
  ASSERT_EQ(gdaFieldGetReal(&view, 1, &area, &result), 0);
  EXPECT_DOUBLE_EQ(area, 12.5);
  ASSERT_EQ(gdaFieldGetLong(&view, 3, &count, &result), 0);
  EXPECT_EQ(count, 77);
  gdaEmptyRecord(&a);
  gdaEmptyRecord(&b);
}

TEST(GdaRecordTest, TablesMoveAndFreeNumbersRunOut) {
  GdaErrorScope errors;
  TempDir dir;
  const std::string base = dir.file("mv");
  {
    RecordMap map;
    NewMapWithTable(base, &map, 1);
    Schema* s = NewSchema();
    ASSERT_EQ(gdaCreateTable(map.m, 1, 2, s), 0);
    {
      // The inner block closes the table before it is moved.
      Table t;
      ASSERT_EQ(gdaOpenTable(map.m, 1, 2, 3, &t.a), 0);
      Put(t.a, 0, "MOVED");
    }
    int32_t n = 0;
    ASSERT_EQ(gdaFreeTableNumber(map.m, 1, &n), 0);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(gdaFreeTableNumber(map.m, 4, &n), gdaParamErr);
    struct {
      int kind;
      int32_t from, to;
      int status;
    } cases[] = {{1, 2, 1, gdaTableSlotErr},
                 {1, 9, 10, gdaNoSuchObjectErr},
                 {4, 1, 2, gdaParamErr},
                 {1, 2, 65, gdaParamErr},
                 {1, 2, 40, 0}};
    // The rows run in order, and the successful move comes last because the first and fourth need
    // table 2 in its old place.
    for (const auto& c : cases)
      EXPECT_EQ(gdaMoveTable(map.m, c.kind, c.from, c.to), c.status) << c.kind << " " << c.from << " " << c.to;
    // Every vector-table number taken: none is free.
    for (int32_t k = 1; k <= GDA_LEVELS; ++k) ASSERT_EQ(gdaCreateTable(map.m, 3, k, s), 0) << k;
    EXPECT_EQ(gdaFreeTableNumber(map.m, 3, &n), gdaTableNumberFullErr);
    gdaFreeSchema(&s);
  }
  RecordMap map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  // The old number must be empty in the file as well, so that the table isn't listed twice.
  EXPECT_EQ(gdaTableSlot(map.m, 1, 2), 0);
  Table t;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 40, 1, &t.a), 0) << LastGdaError();
  int state = -1;
  EXPECT_EQ(NameOf(t.a, 1, &state), "MOVED");
}

// Global because the callback is a plain function without a pointer to data of the caller. It has
// to be cleared before each use.
std::vector<int32_t> gProgress;
void Progress(int32_t number, int32_t) { gProgress.push_back(number); }

TEST(GdaRecordTest, RestructureKeepsValuesAndNumbers) {
  GdaErrorScope errors;
  TempDir dir;
  const std::string base = dir.file("rs");
  {
    RecordMap map;
    NewMapWithTable(base, &map, 4);
    {
      Table t;
      ASSERT_EQ(gdaOpenTable(map.m, 1, 4, 3, &t.a), 0);
      Put(t.a, 1, "ALPHA");
      Put(t.a, 2, "BETA");
      Put(t.a, 3, "GONE");
      Put(t.a, 5, "DELTA");
      ASSERT_EQ(gdaDeleteRecord(t.a, 3), 0);
    }
    GDATableInfo info;
    ASSERT_EQ(gdaTableInfo(map.m, 1, 4, &info), 0) << LastGdaError();
    Schema* s = info.schema;
    // A schema taken from an existing table accepts new fields only after gdaSchemaBeginEdit.
    EXPECT_EQ(gdaSchemaAddField(s, "NEWCOL", gdaFieldChar, 3, 0, 0), gdaParamErr) << "not being edited";
    ASSERT_EQ(gdaSchemaBeginEdit(s), 0);
    ASSERT_EQ(gdaSchemaAddField(s, "NEWCOL", gdaFieldChar, 3, 0, 0), 0);
    ASSERT_EQ(gdaSchemaAddField(s, "SCORE", gdaFieldInteger, 3, 0, 0), 0);
    EXPECT_EQ(gdaSchemaValidate(s), 0);
    gProgress.clear();
    // No map or number is passed, so the schema itself has to know the table it came from.
    ASSERT_EQ(gdaRestructureTable(s, Progress), 0) << LastGdaError();
    // Progress is reported for each number up to the highest, including the deleted 3 and the
    // unused 4.
    EXPECT_EQ(gProgress, (std::vector<int32_t>{1, 2, 3, 4, 5}));
    // Table 4 must be the only one left, so any table used on the way has to be gone.
    for (int32_t k = 1; k <= GDA_LEVELS; ++k) EXPECT_EQ(gdaTableSlot(map.m, 1, k) != 0, k == 4) << k;
  }
  RecordMap map;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &map.m), 0) << LastGdaError();
  GDATableInfo info;
  ASSERT_EQ(gdaTableInfo(map.m, 1, 4, &info), 0) << LastGdaError();
  // Five original fields and the two added ones.
  EXPECT_EQ(gdaSchemaFieldCount(info.schema), 7);
  EXPECT_EQ(info.recordCount, 3);
  Table t;
  ASSERT_EQ(gdaOpenTable(map.m, 1, 4, 1, &t.a), 0);
  const struct {
    int32_t number;
    int state;
    const char* name;
  } expected[] = {{1, 0, "ALPHA"}, {2, 0, "BETA"}, {3, 1, ""}, {4, 1, ""}, {5, 0, "DELTA"}};
  for (const auto& e : expected) {
    int state = -1;
    EXPECT_EQ(NameOf(t.a, e.number, &state), e.name) << e.number;
    // Record 3 had been deleted and now reads as never written, since rebuilding carries over
    // existing records and not deletion marks. Record 5 keeps its number despite the gap.
    EXPECT_EQ(state, e.state) << e.number;
    if (e.state) continue;
    char text[8] = {};
    int32_t score = -1;
    int result = 0;
    // Added fields follow the five old ones, so NEWCOL is field 6 and SCORE field 7.
    ASSERT_EQ(gdaFieldGetText(t.a, 6, text, sizeof text, &result), 0);
    EXPECT_STREQ(text, "   ") << "an added field keeps its default";
    ASSERT_EQ(gdaFieldGetLong(t.a, 7, &score, &result), 0);
    EXPECT_EQ(score, 0);
  }
}

}  // namespace gdarecord_test

// Tests of attribute tables and lookup tables: the writer's tables read in
// both byte orders with live, free and deleted records, creating and
// deleting tables, and reading and storing lookup tables.
#include "base/gdbfrmts/mavro/gdatable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdbfrmts/mavro/gdaclut.h"
#include "base/gdbfrmts/mavro/gdaslots.h"
#include "mavrofixture.h"
#include "testsupport.h"

// Attribute tables are found by type and number, described through gdaTableInfo and read through
// an accessor that holds the current record, from which the field calls take their values. Lookup
// tables are read whole into a TLUTRecord, changed there and written back. The tests close and
// reopen the map between changing and checking, so they see what was stored, and they close an
// accessor before the map or the deletion of its table.
TEST(GdaTableTest, ReadsLiveFreeAndDeletedRecordsInBothOrders) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const std::string base = dir.file("t");
    ASSERT_EQ(WriteMavroFixture(base, order, "table=1:3"), "");
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    GDATableInfo info;
    ASSERT_EQ(gdaTableInfo(m, 1, 3, &info), 0) << LastGdaError();
    EXPECT_EQ(info.recordCount, 2);
    // The highest record number is 3 while the count is 2, so a loop over the records has to run
    // to the highest number, not to the count.
    EXPECT_EQ(info.highest, 3);
    EXPECT_STREQ(info.texts[0], "1");
    ASSERT_EQ(gdaSchemaFieldCount(info.schema), 2);
    // Field numbers start at 1. The second field begins 4 bytes into the record, behind the long
    // tag.
    EXPECT_EQ(gdaSchemaField(info.schema, 2).offset, 4);
    // The same number under another table type is a different table, and here it does not exist.
    EXPECT_EQ(gdaTableInfo(m, 2, 3, &info), gdaNoSuchObjectErr);

    TableAccessor* a = nullptr;
    ASSERT_EQ(gdaOpenTable(m, 1, 3, 0, &a), 0) << LastGdaError();
    uint8_t* record = nullptr;
    int state = -1, result = -1;
    // Reading a record makes it current in the accessor, and the field calls below read from it,
    // so this must come first. State 0 marks a live record.
    ASSERT_EQ(gdaReadRecord(a, 1, &record, &state), 0) << LastGdaError();
    EXPECT_EQ(state, 0);
    int32_t tag = 0;
    ASSERT_EQ(gdaFieldGetLong(a, 1, &tag, &result), 0);
    EXPECT_EQ(tag, 42);
    char name[16];
    ASSERT_EQ(gdaFieldGetText(a, 2, name, sizeof name, &result), 0);
    EXPECT_STREQ(name, "ALPHA");
    ASSERT_EQ(gdaReadRecord(a, 2, &record, &state), 0);
    // A free record can be read without an error. State 1 tells the caller that it holds no data.
    EXPECT_EQ(state, 1);
    ASSERT_EQ(gdaReadRecord(a, 3, &record, &state), 0) << LastGdaError();
    // A deleted record reports state 2, and its old field values can still be read.
    EXPECT_EQ(state, 2);
    ASSERT_EQ(gdaFieldGetText(a, 2, name, sizeof name, &result), 0);
    // Trailing blanks are part of the returned text and are not trimmed.
    EXPECT_STREQ(name, "GONE ");
    // Record numbers run from 1 to the highest, so both 4 and 0 are refused.
    EXPECT_EQ(gdaReadRecord(a, 4, &record, &state), gdaNoSuchObjectErr);
    EXPECT_NE(LastGdaError().find("DBRecord"), std::string::npos);
    EXPECT_EQ(gdaReadRecord(a, 0, &record, &state), gdaNoSuchObjectErr);
    ASSERT_EQ(gdaCloseTable(&a), 0);
    gdaMapClose(m);
  }
}

TEST(GdaTableTest, TablesAreCreatedOnceAndDeletedWhenIdle) {
  TempDir dir;
  const std::string base = dir.file("c");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  Schema* s = nullptr;
  ASSERT_EQ(gdaNewDefaultSchema(&s), 0);
  // The default schema on its own is refused. Creation works once the tag field has been added and
  // entered as system field 10.
  EXPECT_EQ(gdaCreateTable(m, 3, 5, s), gdaSchemaLimitErr);
  ASSERT_EQ(gdaSchemaAddField(s, "TAGID", 3, 4, 0, 1), 0);
  // The new field is the last one, so the field count is its number. It follows 14 default fields
  // and becomes field 15, as checked after reopening.
  gdaSchemaSetSystemField(s, 10, gdaSchemaFieldCount(s));
  ASSERT_EQ(gdaCreateTable(m, 3, 5, s), 0) << LastGdaError();
  // The slot for type 3, number 5 is now taken, and a second creation does not replace the table.
  EXPECT_EQ(gdaCreateTable(m, 3, 5, s), gdaTableSlotErr);
  // The schema stays with the caller after the creation, so it is freed here.
  gdaFreeSchema(&s);
  ASSERT_EQ(gdaMapClose(m), 0) << LastGdaError();

  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  GDATableInfo info;
  ASSERT_EQ(gdaTableInfo(m, 3, 5, &info), 0) << LastGdaError();
  EXPECT_EQ(gdaSchemaFieldCount(info.schema), 15);
  EXPECT_EQ(gdaSchemaSystemField(info.schema, 10), 15);
  EXPECT_EQ(info.highest, 0);
  EXPECT_STREQ(info.texts[0], "1");
  TableAccessor* a = nullptr;
  ASSERT_EQ(gdaOpenTable(m, 3, 5, 2, &a), 0) << LastGdaError();
  uint8_t* record = nullptr;
  int state = -1;
  EXPECT_EQ(gdaReadRecord(a, 1, &record, &state), gdaNoSuchObjectErr);
  // A table cannot be deleted while an accessor is open on it. The same call succeeds after
  // gdaCloseTable.
  EXPECT_EQ(gdaDeleteTable(m, 3, 5), gdaGeneralErr);
  ASSERT_EQ(gdaCloseTable(&a), 0);
  ASSERT_EQ(gdaDeleteTable(m, 3, 5), 0) << LastGdaError();
  // The slot is empty after the deletion. Creating over a taken slot and deleting an empty one
  // share this error code.
  EXPECT_EQ(gdaDeleteTable(m, 3, 5), gdaTableSlotErr);
  ASSERT_EQ(gdaMapClose(m), 0) << LastGdaError();
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  EXPECT_EQ(gdaTableSlot(m, 3, 5), 0);
  gdaMapClose(m);
}

TEST(GdaTableTest, LookupTablesReadAndStoreTheirEntries) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const std::string base = dir.file("l");
    ASSERT_EQ(WriteMavroFixture(base, order, "tlut=ROADS:3"), "");
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
    EXPECT_EQ(gdaTLUTCount(m), 1);
    TLUTRecord t;
    ASSERT_EQ(gdaReadTLUT(m, 1, &t), 0) << LastGdaError();
    EXPECT_STREQ(t.name, "ROADS");
    ASSERT_EQ(t.count, 3);
    EXPECT_EQ(t.entries[2].code, 2);
    EXPECT_EQ(t.entries[2].value, 200);
    EXPECT_STREQ(t.entries[2].label, "L2");
    EXPECT_EQ(gdaReadTLUT(m, 2, &t), gdaNoSuchObjectErr);
    // The record is read again after the failed read, so the write below starts from complete
    // contents.
    ASSERT_EQ(gdaReadTLUT(m, 1, &t), 0);
    const int32_t first = gdaSlotGet(m, gdaKindTLUT, 1);
    SegHandle seg;
    ASSERT_EQ(gdaSegReadHeader(m->header, first, 15, &seg), 0);
    // The length includes the 6 header words, which leaves 85 words of data in a segment of 91.
    EXPECT_EQ(seg.length - 6, 85);
    t.entries[0].value = -5;
    ASSERT_EQ(gdaWriteTLUT(&t), 0) << LastGdaError();
    // With the number of entries unchanged the table is rewritten in its old segment, so the slot
    // keeps its address.
    EXPECT_EQ(gdaSlotGet(m, gdaKindTLUT, 1), first);
    t.count = 5;
    EXPECT_EQ(gdaWriteTLUT(&t), gdaInvalidStructErr) << "a changed count without a new stamp";
    // Rereading brings back the stored count of 3 after the refused write.
    ASSERT_EQ(gdaReadTLUT(m, 1, &t), 0);
    ASSERT_EQ(gdaMapClose(m), 0);
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    ASSERT_EQ(gdaReadTLUT(m, 1, &t), 0);
    EXPECT_EQ(t.entries[0].value, -5);
    // A valid record is still refused when its map is open for reading.
    EXPECT_EQ(gdaWriteTLUT(&t), gdaNotOpenForWriteErr);
    gdaMapClose(m);
  }
}

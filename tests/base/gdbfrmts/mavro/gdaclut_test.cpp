// Tests of colour tables and views: reading the writer's tables in both
// byte orders, the sizes of stored tables, growing into a new segment and
// shrinking in place, names, and read-only maps.
#include "base/gdbfrmts/mavro/gdaclut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/gdbfrmts/mavro/gdaslots.h"
#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// The stored data words of the segment at the address, -1 when deleted.
int32_t DataWords(MapRecord* m, int32_t address, int type) {
  SegHandle h;
  // A header that cannot be read gives -2, to keep it apart from a deleted segment. The stored
  // length includes the six header words: a length of 128 means 122 data words.
  if (gdaSegReadHeader(m->header, address, type, &h)) return -2;
  return h.deleted ? -1 : h.length - 6;
}

}  // namespace

TEST(GdaClutTest, ReadsTheWritersTablesByNumberAndName) {
  for (const char* order : {"little", "big"}) {
    SCOPED_TRACE(order);
    TempDir dir;
    const std::string base = dir.file("c");
    ASSERT_EQ(WriteMavroFixture(base, order, "cluts=RED,BLUE"), "");
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    ClutHandle h;
    // The search ignores case, while the handle receives the name as it is stored.
    ASSERT_EQ(gdaClutReadByName(m, "blue", &h), 0) << LastGdaError();
    EXPECT_EQ(h.number, 2);
    EXPECT_STREQ(h.name, "BLUE");
    EXPECT_EQ(h.model, 3);
    ASSERT_EQ(h.count, 1);
    int16_t r, g, b;
    ASSERT_EQ(gdaClutEntry(&h, 0, &r, &g, &b), 0);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(gdaClutEntry(&h, 1, &r, &g, &b), gdaParamErr);
    EXPECT_EQ(gdaClutReadByName(m, "GREEN", &h), gdaNoSuchObjectErr);
    EXPECT_NE(LastGdaError().find("CLUT"), std::string::npos) << LastGdaError();
    // Only numbers 1 and 2 are in use. An unused number and one as high as 101 get the same error.
    EXPECT_EQ(gdaClutRead(m, 3, &h), gdaNoSuchObjectErr);
    EXPECT_EQ(gdaClutRead(m, 101, &h), gdaNoSuchObjectErr);
    // The handle is filled again after the failed reads, so that the refused write comes from the
    // read-only map and not from a bad handle.
    ASSERT_EQ(gdaClutRead(m, 1, &h), 0);
    EXPECT_EQ(gdaClutWrite(&h), gdaNotOpenForWriteErr);
    gdaMapClose(m);
  }
}

TEST(GdaClutTest, StoredTablesGrowIntoNewSegmentsAndShrinkInPlace) {
  TempDir dir;
  const std::string base = dir.file("g");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  ClutHandle empty;
  ASSERT_EQ(gdaClutNew(m, 3, 0, &empty), 0);
  // A table without entries can be made in memory but not stored.
  EXPECT_EQ(gdaClutWrite(&empty), gdaInvalidStructErr);

  ClutHandle full;
  ASSERT_EQ(gdaClutNew(m, 3, 256, &full), 0);
  std::strcpy(full.name, "FULL");
  for (int i = 0; i < 256; ++i) full.entries[i][0] = static_cast<int16_t>(i);
  ASSERT_EQ(gdaClutWrite(&full), 0) << LastGdaError();
  // A stored table has 26 fixed words and three for each entry, so 256 entries add 768.
  EXPECT_EQ(DataWords(m, gdaSlotGet(m, gdaKindCLUT, full.number), 13), 26 + 768);

  ClutHandle h;
  ASSERT_EQ(gdaClutNew(m, 2, 16, &h), 0);
  std::strcpy(h.name, "FULL");
  // A refused name does not spoil the handle: after renaming, the same handle is stored.
  EXPECT_EQ(gdaClutWrite(&h), gdaDuplicateNameErr);
  std::strcpy(h.name, "SIXTEEN");
  ASSERT_EQ(gdaClutWrite(&h), 0) << LastGdaError();
  const int32_t first = gdaSlotGet(m, gdaKindCLUT, h.number);
  // Three handles were made, but the empty one was never stored and does not count.
  EXPECT_EQ(gdaMapCLUTCount(m), 2);

  // 16 entries took 26 + 48 = 74 words and 32 need 26 + 96 = 122, more than the old segment holds.
  // The write therefore makes a new segment, points the slot at it and marks the old one deleted.
  // Code that keeps a segment address across a write can end up with a stale one.
  ASSERT_EQ(gdaClutSetCount(&h, 32), 0);
  h.entries[31][2] = 77;
  ASSERT_EQ(gdaClutWrite(&h), 0) << LastGdaError();
  const int32_t grown = gdaSlotGet(m, gdaKindCLUT, h.number);
  EXPECT_GT(grown, first);
  // The segment covers 6 header words and 122 data words. As addresses start at 1, its last word,
  // grown + 127, equals the file size in words.
  EXPECT_EQ(grown + 6 + 26 + 96 - 1, MavroFileSize(m->header)) << "the new segment ends the header file";
  EXPECT_EQ(DataWords(m, first, 13), -1);
  EXPECT_EQ(DataWords(m, grown, 13), 26 + 96);

  // Eight entries fit into the segment made for 32, so the address stays the same. The count read
  // after reopening is 8, so it does not follow from the segment's larger size.
  ASSERT_EQ(gdaClutSetCount(&h, 8), 0);
  ASSERT_EQ(gdaClutWrite(&h), 0);
  EXPECT_EQ(gdaSlotGet(m, gdaKindCLUT, h.number), grown);
  EXPECT_EQ(gdaMapCLUTCount(m), 2);
  ASSERT_EQ(gdaMapClose(m), 0) << LastGdaError();

  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  ASSERT_EQ(gdaClutReadByName(m, "SIXTEEN", &h), 0) << LastGdaError();
  EXPECT_EQ(h.count, 8);
  EXPECT_EQ(h.model, 2);
  ASSERT_EQ(gdaClutReadByName(m, "FULL", &full), 0);
  EXPECT_EQ(full.entries[255][0], 255);
  ASSERT_EQ(gdaClutDelete(m, full.number), 0);
  EXPECT_EQ(gdaClutReadByName(m, "FULL", &full), gdaNoSuchObjectErr);
  // No table was stored under 99, and the call still answers 0; success is no proof that a table
  // existed.
  EXPECT_EQ(gdaClutDelete(m, 99), 0);
  gdaMapClose(m);
}

TEST(GdaClutTest, ViewsKeepTheirRectanglesAndLevelValues) {
  for (int swap : {0, 1}) {
    SCOPED_TRACE(swap);
    TempDir dir;
    const std::string base = dir.file("v");
    ASSERT_EQ(gdaMapCreateOrdered(base.c_str(), swap), 0);
    MapRecord* m = nullptr;
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
    ViewHandle v;
    ASSERT_EQ(gdaViewNew(m, &v), 0);
    std::strcpy(v.name, "THE_VIEW");
    // The value is negative and needs more than 16 bits, so a lost sign or swapped words would
    // show. The other values sit at high indexes, where a wrong offset in the stored layout would
    // be noticed.
    v.rectangles[2][3] = -123456;
    v.levelValues[63] = 64;
    v.values[19] = 20;
    std::strcpy(v.texts[3], "FOURTH");
    ASSERT_EQ(gdaViewWrite(&v), 0) << LastGdaError();
    ASSERT_EQ(gdaMapClose(m), 0) << LastGdaError();
    ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
    // A fresh handle makes sure the values come from the file and not from v.
    ViewHandle back;
    ASSERT_EQ(gdaViewReadByName(m, "THE_VIEW", &back), 0) << LastGdaError();
    EXPECT_EQ(back.rectangles[2][3], -123456);
    EXPECT_EQ(back.levelValues[63], 64);
    EXPECT_EQ(back.values[19], 20);
    EXPECT_STREQ(back.texts[3], "FOURTH");
    EXPECT_EQ(gdaViewReadByName(m, "OTHER", &back), gdaNoSuchObjectErr);
    gdaMapClose(m);
  }
}

TEST(GdaTlutTest, LookupTablesAreMadeCopiedAndDeleted) {
  TempDir dir;
  const std::string base = dir.file("l");
  ASSERT_EQ(WriteMavroFixture(base, "big", "tlut=ROADS:3"), "");
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  TLUTRecord roads, a, b;
  ASSERT_EQ(gdaReadTLUTByName(m, "rOaDs", &roads), 0) << LastGdaError();
  EXPECT_EQ(roads.number, 1);
  ASSERT_EQ(roads.count, 3);
  EXPECT_EQ(gdaReadTLUTByName(m, "RIVERS", &b), gdaNoSuchObjectErr);

  ASSERT_EQ(gdaNewTLUT(m, 16, &a), 0);
  EXPECT_EQ(a.number, 2);
  ASSERT_EQ(gdaNewTLUT(m, 5, &b), 0);
  // Table a has not been written yet, but gdaNewTLUT has already reserved number 2 for it, so b
  // gets 3.
  EXPECT_EQ(b.number, 3);
  EXPECT_EQ(b.count, 5);
  // A new table has no place in the file; the flag stays set until a write gives it one.
  EXPECT_TRUE(gdaFlagTest(b.flags, gdaObjNeedsSegment));

  // Counts: above 256 refused, growing needs a new segment, shrinking not.
  EXPECT_EQ(gdaTLUTSetCount(&a, 257), gdaParamErr);
  std::strcpy(a.name, "SOILS");
  a.stamp = roads.stamp;  // any stale stamp
  // The stamp of another record does not fit a, so even an allowed count is refused. The record is
  // then made anew before it is used again.
  EXPECT_EQ(gdaTLUTSetCount(&a, 16), gdaInvalidStructErr);
  ASSERT_EQ(gdaNewTLUT(m, 16, &a), 0);
  ASSERT_EQ(gdaWriteTLUT(&a), 0) << LastGdaError();
  EXPECT_FALSE(gdaFlagTest(a.flags, gdaObjNeedsSegment));
  ASSERT_EQ(gdaTLUTSetCount(&a, 32), 0);
  EXPECT_TRUE(gdaFlagTest(a.flags, gdaObjNeedsSegment));
  ASSERT_EQ(gdaWriteTLUT(&a), 0) << LastGdaError();
  // The segment written for 32 entries has room for 16, so no new one is needed.
  ASSERT_EQ(gdaTLUTSetCount(&a, 16), 0);
  EXPECT_FALSE(gdaFlagTest(a.flags, gdaObjNeedsSegment));

  TLUTRecord damaged = roads;
  damaged.stamp ^= 1;
  // The stamp is checked on both sides: first the source is damaged, then the target.
  EXPECT_EQ(gdaCopyTLUT(&damaged, &a), gdaInvalidStructErr);
  EXPECT_EQ(gdaCopyTLUT(&roads, &damaged), gdaInvalidStructErr);
  // Entries, count and name are copied, but a keeps its own number, so writing it would not
  // replace table 1.
  ASSERT_EQ(gdaCopyTLUT(&roads, &a), 0);
  EXPECT_EQ(a.count, 3);
  EXPECT_STREQ(a.name, "ROADS");
  TLUTEntry e, f;
  ASSERT_EQ(gdaTLUTEntry(&a, 2, &e), 0);
  ASSERT_EQ(gdaTLUTEntry(&roads, 2, &f), 0);
  EXPECT_EQ(e.code, f.code);
  EXPECT_EQ(e.value, f.value);
  EXPECT_STREQ(e.label, f.label);
  EXPECT_EQ(gdaTLUTEntry(&a, 3, &e), gdaParamErr);

  // Deleting: a reserved number stays reserved, numbers outside are refused.
  EXPECT_EQ(gdaDeleteTLUT(m, b.number), 0);
  // b was never written, so its slot holds the mark 1 instead of an address. A slot of 0 means
  // that nothing is there.
  EXPECT_EQ(gdaSlotGet(m, gdaKindTLUT, b.number), 1);
  EXPECT_EQ(gdaDeleteTLUT(m, 0), gdaNoSuchObjectErr);
  EXPECT_EQ(gdaDeleteTLUT(m, 101), gdaNoSuchObjectErr);
  const int count = gdaTLUTCount(m);
  ASSERT_EQ(gdaDeleteTLUT(m, 1), 0) << LastGdaError();
  EXPECT_EQ(gdaSlotGet(m, gdaKindTLUT, 1), 0);
  // Deleting a stored table empties its slot but does not lower the count while the map stays
  // open.
  EXPECT_EQ(gdaTLUTCount(m), count);
  // The copy takes ROADS's name, still held by the deleted table.
  EXPECT_EQ(gdaWriteTLUT(&a), gdaDuplicateNameErr);
  EXPECT_EQ(gdaReadTLUT(m, 1, &roads), gdaNoSuchObjectErr);
  ASSERT_EQ(gdaMapClose(m), 0);

  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  const int32_t number = a.number;
  // The last successful write of a had 32 entries. The shrinking and the copy from ROADS existed
  // only in memory, so this read brings back the stored table and the name has to be set again.
  ASSERT_EQ(gdaReadTLUT(m, number, &a), 0) << LastGdaError();
  std::strcpy(a.name, "ROADS");
  ASSERT_EQ(gdaWriteTLUT(&a), 0) << LastGdaError() << ": the name is free after reopening";
  ASSERT_EQ(gdaNewTLUT(m, 0, &b), 0);
  EXPECT_EQ(b.number, 1) << "the deleted number is free again";
  gdaMapClose(m);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
  ASSERT_EQ(gdaReadTLUTByName(m, "roads", &roads), 0) << LastGdaError();
  // The name now leads to the table that took it over, not to the deleted number 1.
  EXPECT_EQ(roads.number, number);
  gdaMapClose(m);
}

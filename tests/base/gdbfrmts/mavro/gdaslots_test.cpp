// Tests of object slots, name tables, iterators, the DBView chain and the
// database file's table index.
#include "base/gdbfrmts/mavro/gdaslots.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mavrofixture.h"
#include "testsupport.h"

namespace {

// The tests drive a map's slots, which hold an address for an object number of a given kind, and
// the names, iterators and counts that rest on them. Maps come from a generated fixture or from
// gdaMapCreate, are changed through the slot and name calls, and in some tests are closed and
// reopened to show that the change reached the files. Visited turns an iterator into a list of
// numbers or addresses. It takes the iterator by value, so the caller's copy does not move.
std::vector<int32_t> Visited(ObjectIter it) {
  std::vector<int32_t> seen;
  for (; !gdaIterDone(&it); gdaIterNext(&it)) seen.push_back(gdaIterCurrent(&it));
  return seen;
}

// A map written by the Python writer, open for reading and writing.
struct FixtureMap {
  TempDir dir;
  MapRecord* m = nullptr;
  // Expectations in a constructor record a failure but cannot stop the test, so some tests check m
  // for null before using it.
  FixtureMap(const char* order, const std::string& options) {
    const std::string base = dir.file("m");
    EXPECT_EQ(WriteMavroFixture(base, order, options), "");
    EXPECT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0) << LastGdaError();
  }
  ~FixtureMap() { gdaMapClose(m); }
};

}  // namespace

TEST(GdaNamesTest, DuplicateStoredNamesLeaveTheLaterObjectUnnamed) {
  for (const char* order : {"little", "big"}) {
    // ROADS and Roads are the same name once case is ignored. Number 1 keeps it, and number 2
    // exists and is counted but has no name.
    FixtureMap f(order, "cluts=ROADS,Roads,RIVERS");
    ASSERT_NE(f.m, nullptr);
    EXPECT_EQ(gdaMapCLUTCount(f.m), 3);
    EXPECT_EQ(gdaNameFind(f.m, gdaKindCLUT, "roads"), 1);
    EXPECT_STREQ(gdaNameOf(f.m, gdaKindCLUT, 1), "ROADS");
    EXPECT_EQ(gdaNameOf(f.m, gdaKindCLUT, 2), nullptr);
    EXPECT_EQ(gdaNameFind(f.m, gdaKindCLUT, "Rivers"), 3);
    // Names are kept apart by kind, so a colour table's name is not found among the views. A
    // search that finds nothing returns 0 and leaves the error state at 0.
    EXPECT_EQ(gdaNameFind(f.m, gdaKindView, "ROADS"), 0);
    EXPECT_EQ(gdaErrorState()->code, 0);

    // Object 3 already holds RIVERS, so object 2 may not take it in another case.
    EXPECT_EQ(gdaNameSet(f.m, gdaKindCLUT, 2, "rivers"), gdaDuplicateNameErr);
    EXPECT_EQ(LastGdaError(), " { 29, gdaDuplicateNameErr, CLUT, \"rivers\" }");
    EXPECT_EQ(gdaNameSet(f.m, gdaKindCLUT, 3, "rivers"), 0);  // its own name in another case
    EXPECT_EQ(gdaNameSet(f.m, gdaKindCLUT, 2, "LAKES"), 0);
    EXPECT_EQ(gdaNameFind(f.m, gdaKindCLUT, "lakes"), 2);
    EXPECT_EQ(gdaNameRemove(f.m, gdaKindCLUT, 1), 0);
    EXPECT_EQ(gdaNameFind(f.m, gdaKindCLUT, "ROADS"), 0);
    // Removing a name leaves the slot filled: number 1 is still visited.
    EXPECT_EQ(Visited(gdaIterCLUT(f.m)), (std::vector<int32_t>{1, 2, 3}));
  }
}

TEST(GdaNamesTest, NameTablesGrowPastTheirFirstEntries) {
  FixtureMap f("little", "");
  // Adding 40 names one after the other makes the table grow. Looking up 17 and 40 shows that both
  // earlier and later entries survive.
  for (int n = 1; n <= 40; ++n) ASSERT_EQ(gdaNameSet(f.m, gdaKindTLUT, n, ("T" + std::to_string(n)).c_str()), 0);
  EXPECT_EQ(gdaNameFind(f.m, gdaKindTLUT, "t40"), 40);
  EXPECT_STREQ(gdaNameOf(f.m, gdaKindTLUT, 17), "T17");
}

TEST(GdaSlotsTest, AllocationReservesTheLowestFreeSlot) {
  FixtureMap f("big", "cluts=A,B");
  int32_t number = 0;
  ASSERT_EQ(gdaSlotAllocate(f.m, gdaKindCLUT, &number), 0);
  EXPECT_EQ(number, 3);
  // An allocated slot holds the placeholder 1 until a real address is set. That makes it count as
  // taken, so the next allocation gives 4 rather than 3 again.
  EXPECT_EQ(gdaSlotGet(f.m, gdaKindCLUT, 3), 1);
  ASSERT_EQ(gdaSlotAllocate(f.m, gdaKindCLUT, &number), 0);
  EXPECT_EQ(number, 4);
  // Vector levels are not handed out by allocation, so this kind is refused.
  EXPECT_EQ(gdaSlotAllocate(f.m, gdaKindVecLevel, &number), gdaObjectAllocErr);
  // The fixture has no views, so 96 allocations give the numbers 1 to 96. Numbers start at 1 and
  // the array at 0, so number 96 is element 95.
  for (int i = 0; i < 96; ++i) ASSERT_EQ(gdaSlotAllocate(f.m, gdaKindView, &number), 0);
  EXPECT_EQ(number, 96);
  EXPECT_EQ(f.m->viewSlots[95], 1);

  // Reserving slots does not mark the group as changed, but setting an address does.
  EXPECT_EQ(f.m->gaDirty, 0);
  gdaSlotSet(f.m, gdaKindCLUT, 3, 5000);
  EXPECT_EQ(f.m->gaDirty, 1);
  gdaSlotSet(f.m, gdaKindPolygonCover, 2, 700);
  // Covers have a changed flag per cover type, indexed from 0, so a polygon cover, type 1, sets
  // element 0.
  EXPECT_EQ(f.m->coverIndexDirty[0], 1);
  EXPECT_EQ(gdaSlotGet(f.m, gdaKindPolygonCover, 2), 700);
  EXPECT_EQ(Visited(gdaIterCover(f.m, 1)), (std::vector<int32_t>{2}));
  // A cover type without any covers gives an iterator that is done at once, not an error.
  EXPECT_TRUE(Visited(gdaIterCover(f.m, 4)).empty());
}

TEST(GdaSlotsTest, SlotsPastSixteenLiveInTheExtensions) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(WriteMavroFixture(base, "little", "cluts=A"), "");
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0);
  // Number 50 is given the real address of table 1, so two numbers share one colour table when the
  // map is opened again.
  const int32_t clut = gdaSlotGet(m, gdaKindCLUT, 1);
  gdaSlotSet(m, gdaKindCLUT, 50, clut);
  gdaSlotSet(m, gdaKindTLUT, 100, 12345);
  gdaSlotSet(m, gdaKindView, 17, 999);
  // Closing writes the changed slots. The map is then opened for reading, so the values checked
  // below come from the files.
  ASSERT_EQ(gdaMapClose(m), 0);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0) << LastGdaError();
  EXPECT_EQ(gdaSlotGet(m, gdaKindCLUT, 50), clut);
  EXPECT_EQ(gdaSlotGet(m, gdaKindTLUT, 100), 12345);
  EXPECT_EQ(gdaSlotGet(m, gdaKindView, 17), 999);
  // The same colour table under a second number keeps its name once.
  EXPECT_EQ(gdaNameFind(m, gdaKindCLUT, "A"), 1);
  EXPECT_EQ(gdaNameOf(m, gdaKindCLUT, 50), nullptr);
  EXPECT_EQ(Visited(gdaIterCLUT(m)), (std::vector<int32_t>{1, 50}));
  // The count is of filled slots, not of distinct tables, so the shared table counts twice.
  EXPECT_EQ(gdaMapCLUTCount(m), 2);
  gdaMapClose(m);
}

TEST(GdaSlotsTest, SlotChecksFollowTheKindsRanges) {
  FixtureMap f("little", "dbviews=A,B");
  // The check is about ranges, not about filled slots: colour table 1 passes though the fixture
  // has none. Fixed kinds run from 1 to their limit, such as 100 or 64, while DBViews end at the
  // length of the chain, here 2.
  struct Case {
    int kind;
    int32_t number;
    int status;
  } cases[] = {{gdaKindCLUT, 1, 0},
               {gdaKindCLUT, 100, 0},
               {gdaKindCLUT, 101, gdaNoSuchObjectErr},
               {gdaKindView, 0, gdaNoSuchObjectErr},
               {gdaKindVecLevel, 64, 0},
               {gdaKindVecLevel, 65, gdaNoSuchObjectErr},
               {gdaKindDBView, 2, 0},
               {gdaKindDBView, 3, gdaNoSuchObjectErr},
               {gdaKindLineIndex, 1, gdaNoSuchObjectErr},
               {gdaKindDBRecord, 0, gdaNoSuchObjectErr},
               {gdaKindDBRecord, 1, gdaNoSuchObjectErr},
               {gdaKindDBRecord, 100, gdaNoSuchObjectErr}};
  for (const Case& c : cases) EXPECT_EQ(gdaSlotCheck(f.m, c.kind, c.number), c.status) << c.kind << " " << c.number;
  // The error state keeps the latest failure, so this text depends on the DBRecord 100 case being
  // last in the list.
  EXPECT_EQ(LastGdaError(), " { 10, gdaNoSuchObjectErr, DBRecord, 100 }");
  EXPECT_EQ(gdaCoverKindOf(1), gdaKindPolygonCover);
  EXPECT_EQ(gdaCoverKindOf(3), gdaKindSurfaceCover);
  EXPECT_EQ(gdaCoverKindOf(0), gdaKindUnknown);
  EXPECT_EQ(gdaTableKindOf(2), gdaKindPointTable);
  EXPECT_EQ(gdaTableKindOf(4), gdaKindUnknown);
  // Slots of the three types lie one after the other, 64 to a type: (3 - 1) * 64 + 64 - 1 = 191,
  // and (2 - 1) * 64 + 1 - 1 = 64.
  EXPECT_EQ(gdaLinearSlot(3, 64), 191);
  EXPECT_EQ(gdaLinearSlot(2, 1), 64);
  EXPECT_EQ(gdaMapCheckWritable(f.m), 0);
}

TEST(GdaDBViewTest, DeletedViewsKeepTheirNumbers) {
  for (const char* order : {"little", "big"}) {
    FixtureMap f(order, "dbviews=PARCELS,-OLD,OWNERS");
    ASSERT_NE(f.m, nullptr);
    // The leading minus writes OLD as a deleted view. It still takes up number 2 in the chain, so
    // the length is 3, the count is 2 and OWNERS stays number 3.
    EXPECT_EQ(f.m->dbViewLength, 3);
    EXPECT_EQ(gdaMapDBViewCount(f.m), 2);
    EXPECT_EQ(gdaDBViewAddress(f.m, 2), 0);
    EXPECT_GT(gdaDBViewAddress(f.m, 3), 0);
    EXPECT_EQ(Visited(gdaIterDBView(f.m)), (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(gdaNameFind(f.m, gdaKindDBView, "owners"), 3);
    EXPECT_EQ(gdaNameFind(f.m, gdaKindDBView, "OLD"), 0);
    GdaDBView v;
    ASSERT_EQ(gdaDBViewGet(f.m, 3, &v), 0);
    EXPECT_STREQ(v.name, "OWNERS");
    EXPECT_STREQ(v.texts[0], "T1");
    EXPECT_STREQ(v.texts[3], "");
    EXPECT_EQ(v.values[0], 1);
    EXPECT_EQ(v.values[3], 4);
    // A deleted view and a number past the end of the chain give the same error.
    EXPECT_EQ(gdaDBViewGet(f.m, 2, &v), gdaNoSuchObjectErr);
    EXPECT_EQ(gdaDBViewGet(f.m, 4, &v), gdaNoSuchObjectErr);
  }
}

TEST(GdaIterTest, LevelsAndElements) {
  FixtureMap f("big", "lines=2:+,-,+ lines=9:- levelname=4:ROADS");
  // Level 2 has live lines, level 9 just a deleted one and level 4 nothing but a name, and all
  // three are visited.
  EXPECT_EQ(Visited(gdaIterLevel(f.m)), (std::vector<int32_t>{2, 4, 9}));
  const std::vector<int32_t> elements = Visited(gdaIterElement(f.m));
  // Element iteration skips deleted lines, so the two live ones of level 2 remain.
  ASSERT_EQ(elements.size(), 2u);
  SegHandle h;
  for (int32_t at : elements) {
    ASSERT_EQ(gdaElemReadHeader(f.m->vector, at, &h), 0);
    EXPECT_EQ(h.type, 1003);
    EXPECT_EQ(h.level, 2);
  }
  EXPECT_TRUE(Visited(gdaIterTable(f.m, 1)).empty());
  EXPECT_TRUE(Visited(gdaIterTable(f.m, 0)).empty());
  EXPECT_TRUE(Visited(gdaIterView(f.m)).empty());
  EXPECT_TRUE(Visited(gdaIterTLUT(f.m)).empty());
}

TEST(GdaDatabaseTest, TableIndexIsWrittenWhenChanged) {
  TempDir dir;
  const std::string base = dir.file("m");
  ASSERT_EQ(gdaMapCreate(base.c_str()), 0);
  MapRecord* m = nullptr;
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ | GDA_FILE_WRITE, &m), 0);
  // The slot is set directly, without a table behind it, so the changed flag has to be set by
  // hand. Type 2 has flag 1, and close writes the index because of it.
  m->tableSlots[gdaLinearSlot(2, 5)] = 4242;
  m->tableIndexDirty[1] = 1;
  TableRec* table = nullptr;
  EXPECT_EQ(gdaTableRecOf(m, 1, 5, gdaLinearSlot(1, 5), &table), gdaNoSuchObjectErr);
  // The error carries the linear slot passed in, (1 - 1) * 64 + 5 - 1 = 4, and not the table
  // number 5.
  EXPECT_EQ(LastGdaError(), " { 10, gdaNoSuchObjectErr, Polygon Table, 4 }");
  ASSERT_EQ(gdaMapClose(m), 0);
  ASSERT_EQ(gdaMapOpen(base.c_str(), GDA_FILE_READ, &m), 0);
  EXPECT_EQ(gdaTableSlot(m, 2, 5), 4242);
  EXPECT_EQ(Visited(gdaIterTable(m, 2)), (std::vector<int32_t>{5}));
  // On a map open for reading, writing the index is refused even when asked for directly.
  EXPECT_EQ(gdaTableIndexWrite(m, 2), gdaNotOpenForWriteErr);
  EXPECT_EQ(gdaMapCheckWritable(m), gdaNotOpenForWriteErr);
  gdaMapClose(m);
}

TEST(GdaListTest, PushAndUnlink) {
  GdaListNode* head = nullptr;
  GdaListNode a{}, b{}, c{};
  gdaListPush(&head, &a);
  gdaListPush(&head, &b);
  gdaListPush(&head, &c);
  // Pushing puts a node at the front, so the order is now c, b, a.
  EXPECT_EQ(head, &c);
  // A node knows the list it is in, so unlinking needs no head argument. It joins the neighbours
  // and clears the node's own links.
  gdaListUnlink(&b);
  EXPECT_EQ(c.next, &a);
  EXPECT_EQ(b.next, nullptr);
  EXPECT_EQ(b.head, nullptr);
  gdaListUnlink(&c);
  // Unlinking the first node moves the list's head on to the next one, and unlinking the last node
  // leaves the head null.
  EXPECT_EQ(head, &a);
  gdaListUnlink(&a);
  EXPECT_EQ(head, nullptr);
}

/*
 * Tests how joins of a vector layer or an image channel are stored as numbered Join metadata
 * entries and read back as arrays of join information. The fixture opens a primary layer through
 * the fake driver and collects warnings; the tests add joins, then check the stored texts or read
 * the joins, which can open table files that GDBDestroyJoinInfo must close again. The final test
 * goes round the metadata and feeds the joined-field queries through hooks.
 */
#include "base/gdb/vector/joins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/layerref.h"
#include "base/low/fptable.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "vectorfakes.h"

namespace joins_test {

using namespace vecfakes;

namespace {

// Static storage, because the warning handler is a lambda without captures.
std::vector<std::string> gWarnings;

class JoinsTest : public VectorTest {
 protected:
  void SetUp() override {
    VectorTest::SetUp();
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
    fp_ = Open("VEC:primary");
    primary_ = GDBGetLayer(fp_, 1);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests use primary_ without
    // checking it again.
    ASSERT_NE(primary_, nullptr);
  }
  void TearDown() override {
    PopIMPWarningHandler();
    VectorTest::TearDown();
  }
  // Null means that the entry does not exist, which is how the tests check removal.
  const char* Meta(const char* key, int type = GDB_SEG_VECTOR, int number = 1) {
    return GDBFetchMetaDataEntry(fp_, type, number, key);
  }
  // A table in a file of its own, closed again by the user once joined:
  // reading the joins then opens it anew.
  void JoinTable(const char* path, int foreignKey = 0) {
    FILE* fp = GDBOpen(path, "r+");
    ASSERT_NE(fp, nullptr);
    // A primary key of -1 stands for the shape id; a key from 0 up is a field number, so the
    // default foreign key is the first field.
    GDBAddJoin(primary_, -1, GDBGetLayer(fp, 1), foreignKey);
    GDBClose(fp);
  }
  FILE* fp_ = nullptr;
  GDBLayer_t* primary_ = nullptr;
};

// Join numbers start at 1 and stay without gaps. Removing join 1 of 2 must move join 2 down with
// its layer and keys, and clear the entries of the number that falls free.
TEST_F(JoinsTest, AddingRemovingAndSwitchingJoins) {
  FILE* table = Open("VEC:table");
  GDBAddJoin(primary_, -1, GDBGetLayer(table, 1), 1);
  GDBAddJoin(primary_, 1, GDBGetLayer(fp_, 2), -1);  // a table of the same file
  EXPECT_EQ(GDBGetNumberJoins(fp_, GDB_SEG_VECTOR, 1), 2);
  EXPECT_STREQ(Meta("Join1_PrimaryKey"), "ShapeId");
  EXPECT_STREQ(Meta("Join1_ForeignKey"), "Value");
  // For a table of the same file the stored reference holds the segment but no file name.
  EXPECT_STREQ(Meta("Join2_Layer"), "gdb:/{VEC:2}");
  EXPECT_STREQ(Meta("Join2_Status"), "activated");

  EXPECT_EQ(GDBRemoveJoin(primary_, 1), 2);
  EXPECT_EQ(GDBGetNumberJoins(fp_, GDB_SEG_VECTOR, 1), 1);
  EXPECT_STREQ(Meta("Join1_Layer"), "gdb:/{VEC:2}");
  EXPECT_STREQ(Meta("Join1_PrimaryKey"), "Value");
  EXPECT_STREQ(Meta("Join1_ForeignKey"), "ShapeId");
  for (const char* key : {"Join2_Layer", "Join2_PrimaryKey", "Join2_ForeignKey", "Join2_Status"})
    EXPECT_EQ(Meta(key), nullptr) << key;

  const int writes = gCount.metaWrites;
  EXPECT_EQ(GDBActivateJoin(primary_, 1), 0);  // already active: nothing written
  EXPECT_EQ(gCount.metaWrites, writes);
  EXPECT_EQ(GDBDeactivateJoin(primary_, 1), 1);
  EXPECT_STREQ(Meta("Join1_Status"), "deactivated");
  EXPECT_EQ(GDBDeactivateJoin(primary_, 1), 0);
  // Joins 3 here and 4 below do not exist; the answer is 0, as for a status that needs no change.
  EXPECT_EQ(GDBActivateJoin(primary_, 3), 0);
  EXPECT_EQ(GDBJoinRekey(primary_, 1, 0), 1);
  EXPECT_STREQ(Meta("Join1_PrimaryKey"), "Name");
  EXPECT_EQ(GDBJoinRekey(primary_, 4, 0), 0);
}

TEST_F(JoinsTest, ReadingOpensTablesAndFreeingClosesOnlyThose) {
  JoinTable("VEC:table", 1);
  GDBAddJoin(primary_, 1, GDBGetLayer(fp_, 2), -1);
  // Taken after JoinTable has closed its own handle, so the one further close expected below is
  // that of the file GDBReadJoins opened.
  const int closes = gCount.close;
  GDBJoinInfo_t* info = GDBReadJoins(primary_);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info[0].nJoin, 1);
  EXPECT_EQ(info[0].bSameFile, 0);
  ASSERT_NE(info[0].psLayer, nullptr);
  EXPECT_STREQ(fp2filename(info[0].psLayer->fp), "VEC:table");
  EXPECT_EQ(info[0].nPrimaryKey, -1);
  EXPECT_EQ(info[0].nForeignKey, 1);
  EXPECT_EQ(info[0].nStatus, 1);
  EXPECT_EQ(info[1].bSameFile, 1);
  EXPECT_EQ(info[1].psLayer, GDBGetLayer(fp_, 2));
  EXPECT_EQ(info[1].nPrimaryKey, 1);
  EXPECT_EQ(info[1].nForeignKey, -1);
  // An entry numbered -1 ends the array: two joins take three entries.
  EXPECT_EQ(info[2].nJoin, -1);
  // The second join points into the primary file itself, so freeing must leave that file's
  // reference count alone.
  const int references = fpGetRefCount(fp_);
  GDBDestroyJoinInfo(info);
  EXPECT_EQ(gCount.close, closes + 1);  // the table's file, not the primary one
  EXPECT_TRUE(fpValidate(fp_));
  EXPECT_EQ(fpGetRefCount(fp_), references);
}

TEST_F(JoinsTest, AMissingTableIsReportedAndMarkedOffline) {
  char* ref = GDBBuildREF(1, "VEC:primary", "VEC:table", GDB_SEG_VECTOR, 9);
  // The join is written as raw metadata, since GDBAddJoin takes a layer and this one is to be
  // absent.
  GDBSetMetaDataEntry(fp_, GDB_SEG_VECTOR, 1, "Join1_Layer", ref);
  GDBSetMetaDataEntry(fp_, GDB_SEG_VECTOR, 1, "Join1_Status", "activated");
  std::free(ref);
  GDBJoinInfo_t* info = GDBReadJoins(primary_);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info[0].psLayer, nullptr);
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Can not find secondary table VEC:table segment 9"), std::string::npos);
  // Reading changes the stored status as well as the returned one. The join keeps its place in the
  // array with a null layer, so callers must test psLayer.
  EXPECT_STREQ(Meta("Join1_Status"), "deactivated - offline");
  EXPECT_EQ(info[0].nStatus, 0);
  GDBDestroyJoinInfo(info);
  // Reactivating the join brings it back.
  EXPECT_EQ(GDBActivateJoin(primary_, 1), 1);
}

TEST_F(JoinsTest, ClosingJoinFilesKeepsUnlistedAndParameterFiles) {
  JoinTable("VEC:a");
  JoinTable("VEC:b.prm");
  JoinTable("VEC:c");
  GDBJoinInfo_t* info = GDBReadJoins(primary_);
  ASSERT_NE(info, nullptr);
  // The handles are copied before closing and serve below just as map keys; the closed one must
  // not be used as a file again.
  FILE* a = info[0].fp;
  FILE* prm = info[1].fp;
  FILE* c = info[2].fp;
  ASSERT_TRUE(a && prm && c);
  StringList names = nullptr;
  names = AddStringToList(names, "VEC:a");
  names = AddStringToList(names, "VEC:b.prm");
  GDBCloseJoinFiles(names);
  DestroyStringList(names);
  EXPECT_EQ(gData().count(a), 0u);
  // Listed but still open: the .prm name outweighs the list. The third file stays open because it
  // is not listed.
  EXPECT_EQ(gData().count(prm), 1u);
  EXPECT_EQ(gData().count(c), 1u);
  EXPECT_TRUE(fpValidate(fp_));
  // Freeing the information closes what is still open, once.
  GDBDestroyJoinInfo(info);
  EXPECT_EQ(gData().count(prm), 0u);
  EXPECT_EQ(gData().count(c), 0u);
  EXPECT_TRUE(fpValidate(fp_));
}

TEST_F(JoinsTest, RasterJoinsRoundTripOnAChannel) {
  // The primary data set gets one image channel for this test.
  struct Restore {
    // The driver record outlives this test, so a destructor puts the old function back, even when
    // an ASSERT leaves the test early.
    GDBInfo_s* driver;
    int (*sizes)(FILE*, int*, int*, int*);
    ~Restore() { driver->SizeInfo = sizes; }
  } restore{GDBGetFormatInfo(kVec), GDBGetFormatInfo(kVec)->SizeInfo};
  restore.driver->SizeInfo = [](FILE*, int* pixels, int* lines, int* channels) {
    *pixels = *lines = 8;
    *channels = 1;
    return 1;
  };
  FILE* table = Open("VEC:table");
  GDBLayer_t* layer = GDBGetLayer(table, 1);
  EXPECT_EQ(GDBRasterAddJoin(fp_, 1, layer, 0), 1);
  EXPECT_EQ(GDBRasterAddJoin(fp_, 1, GDBGetLayer(table, 2), -1), 2);
  EXPECT_EQ(GDBGetNumberJoins(fp_, GDB_LAYERTYPE_IMAGE, 1), 2);
  // Vector segment 1 and image channel 1 share a number but not their joins, as the metadata is
  // kept by type too.
  EXPECT_EQ(GDBGetNumberJoins(fp_, GDB_SEG_VECTOR, 1), 0);
  GDBJoinInfo_t* info = GDBRasterReadJoins(fp_, 1);
  ASSERT_NE(info, nullptr);
  // The table is still open here, so the read must give the very same layer object.
  EXPECT_EQ(info[0].psLayer, layer);
  EXPECT_EQ(info[0].nForeignKey, 0);
  EXPECT_EQ(info[1].nSegment, 2);
  EXPECT_EQ(info[1].nForeignKey, -1);
  GDBDestroyJoinInfo(info);
  // Join 2 is switched off so that it can be recognised: once join 1 is removed, its status and
  // ShapeId key must turn up under number 1.
  EXPECT_EQ(GDBRasterDeactivateJoin(fp_, 1, 2), 1);
  EXPECT_EQ(GDBRasterActivateJoin(fp_, 1, 1), 0);
  GDBRasterRemoveJoin(fp_, 1, 1);
  EXPECT_EQ(GDBGetNumberJoins(fp_, GDB_LAYERTYPE_IMAGE, 1), 1);
  EXPECT_STREQ(Meta("Join1_Status", GDB_LAYERTYPE_IMAGE), "deactivated");
  EXPECT_STREQ(Meta("Join1_ForeignKey", GDB_LAYERTYPE_IMAGE), "ShapeId");
  EXPECT_EQ(Meta("Join2_Status", GDB_LAYERTYPE_IMAGE), nullptr);
}

// A joined view of the table-join format over a primary layer of two
// fields whose join 1 uses field 1 as its key.
GDBLayer_t* gPrimary = nullptr;
// Not const, because the test switches nStatus; the entry numbered -1 ends the array.
GDBJoinInfo_t gInfo[2] = {{1, 1, nullptr, 0, 1, nullptr, 0, 1, nullptr},
                          {-1, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr}};

TEST_F(JoinsTest, JoinedFieldsOfAJoinedView) {
  gPrimary = primary_;
  GDBTableJoinHooks hooks = {};
  hooks.GetPrimaryLayer = [](GDBLayer_t*) { return gPrimary; };
  hooks.GetJoinInfoRef = [](GDBLayer_t*) { return gInfo; };
  hooks.IsFieldUnique = [](GDBLayer_t*, int id, int) { return id == 3 ? 0 : 1; };
  GDBSetTableJoinHooks(&hooks);
  FILE* fp = static_cast<FILE*>(fpAlloc("view", GDB_FORMAT_JOIN, nullptr));
  GDBLayer_t* view = GDBLayerAlloc(fp);
  // The primary layer owns fields 0 and 1. Field 1 counts as joined because it is the key of an
  // active join, and fields from 2 up come from the table. For id 3, which the hook calls not
  // unique, the key field 1 still expects 0, while fields 2 and 5 expect 1.
  struct Case {
    int field, joined, nonUniqueFor3;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {5, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(GDBIsJoinedField(view, c.field), c.joined) << c.field;
    EXPECT_EQ(GDBIsJoinedFieldNonUnique(view, c.field, 3), c.nonUniqueFor3) << c.field;
    EXPECT_EQ(GDBIsJoinedFieldNonUnique(view, c.field, 4), 0) << c.field;
  }
  gInfo[0].nStatus = 0;  // a deactivated join's key is the layer's own
  EXPECT_EQ(GDBIsJoinedField(view, 1), 0);
  gInfo[0].nStatus = 1;
  EXPECT_EQ(GDBIsJoinedField(primary_, 5), 0);  // a plain layer has no joined fields
  GDBLayerFree(view);
  fpDealloc(fp);
  // Later tests must not reach the hooks, which return this test's primary layer.
  GDBSetTableJoinHooks(nullptr);
}

}  // namespace

}  // namespace joins_test

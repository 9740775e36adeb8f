// Look-up tables of style lists: key kinds and their selection, groups and
// sub-groups, group entry arrays and walks, the code index, and the keys of
// shapes.
#include "base/omxrst/tkvlut.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/memory/memory.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/artstyle.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnvectorlayer.h"

namespace tkvlut_test {

namespace {

// A style list with an empty look-up table attached. The table hangs on the list, so the list
// alone is destroyed.
struct Table {
  ARTStyleList_t* list;
  TKVLut_t* lut;
  // The comma expression makes sure that the system is set up before the list is allocated, as
  // both happen in the initialiser.
  Table() : list((ARTInitSystem(), ARTAllocStyleList())) {
    RSTCreateLut(list);
    lut = list->lut;
  }
  ~Table() { ARTDestroyStyleList(list); }
  // The key serves as the description too. The last argument -1 leaves the choice of the entry's
  // id to the table.
  TKVLutEntry_t* Add(const char* key, int code = 1) { return LUTAddEntry(lut, key, key, code, nullptr, -1); }
  const char* Selected(const char* key) const {
    TKVLutEntry_t* e = LUTGetEntryByKey(lut, key);
    return e ? e->key : nullptr;
  }
};

// Finds the chain by walking all of them and comparing pointers, without using the hash. It can
// therefore check the hash, and -1 means that the entry is not in the index.
int Chain(const LUTKeyIndex_t* index, const TKVLutEntry_t* entry) {
  for (int c = 0; c < index->chains; ++c)
    for (LUTKeyIndexNode_t* n = index->heads[c]; n; n = n->next)
      if (n->entry == entry) return c;
  return -1;
}

TEST(TKVLut, KeysGoToTheirHashChains) {
  Table t;
  TKVLutEntry_t* text = t.Add("Ab");
  TKVLutEntry_t* number = t.Add("12");
  // A text key is hashed by the sum of its characters, each multiplied by its position from 1: 65
  // + 2 * 98 = 261, which is below 4093 and stays as it is.
  EXPECT_EQ(Chain(t.lut->keyIndex, text), (1 * 'A' + 2 * 'b') % 4093);
  double whole;
  // A number key is hashed by value: 0.618034 * 12 = 7.416408, and the fraction 0.416408 times
  // 4093 gives chain 1704.
  EXPECT_EQ(Chain(t.lut->keyIndex, number), static_cast<int>(std::modf(std::fabs(0.618034 * 12), &whole) * 4093));
  // Removing one of two entries of the same key leaves the other findable.
  TKVLutEntry_t* twin = t.Add("Ab", 2);
  // Of two entries with the same key the one added last is found first, so it hides the older one
  // until it is removed.
  EXPECT_EQ(LUTGetEntryByKey(t.lut, "Ab"), twin);
  EXPECT_EQ(LUTRemoveEntry(t.lut, twin), 1);
  EXPECT_EQ(LUTGetEntryByKey(t.lut, "Ab"), text);
  EXPECT_EQ(t.lut->keyIndex->count, 2);
}

TEST(TKVLut, KeyKindsAndRanges) {
  double r[2];
  // An open end is filled with the largest double of the matching sign. The range does not record
  // whether its bound is included, so "> 5" and ">= 5" read the same. Two numbers with only a
  // blank between them count as a range, but the high end comes out as 0, not 20.
  struct Case {
    const char* key;
    int isRange;
    double low, high;
  } cases[] = {{">= 5", 1, 5, 1.7976931348623157e308},
               {"> 5", 1, 5, 1.7976931348623157e308},
               {">5", 1, 5, 1.7976931348623157e308},
               {"<10", 1, -1.7976931348623157e308, 10},
               {"5 - 10", 1, 5, 10},
               {"5:10", 1, 5, 10},
               {"10 20", 1, 10, 0},
               {"12 Main", 0, 0, 0},
               {"A12", 0, 0, 0},
               {"Info", 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ASSERT_EQ(LUTGetKeyRange(c.key, r), c.isRange);
    // The array is shared by all cases and compared only for ranges, since it may still hold the
    // numbers of the case before.
    if (c.isRange) {
      EXPECT_EQ(r[0], c.low);
      EXPECT_EQ(r[1], c.high);
    }
  }
  Table t;
  // The key is no range, yet its leading number makes it a number key. "Info" starts with "inf",
  // which strtod would read as infinity, and has to remain a text.
  EXPECT_EQ(t.Add("12 Main")->flags, TKV_LUT_NUMBER_KEY);
  EXPECT_EQ(t.Add("Info")->flags, 0) << "words a number scan might take are texts";
}

TEST(TKVLut, SelectionByKey) {
  // The keys are listed in the order they are added, and that order decides. "A12" and "12" match
  // each other, and the one added last wins in both directions. "10" prefers "10 - 20" and falls
  // back on "<10", whose open end it only touches, but the strict look-up refuses that. "5 - 10"
  // gets the wider range although its own key is there.
  struct Case {
    std::vector<const char*> keys;
    const char* lookedUp;
    const char* selected;
    const char* strictlySelected;
  } cases[] = {
      {{"<10", "10 - 20"}, "10", "10 - 20", "10 - 20"},
      {{"<10"}, "10", "<10", nullptr},
      {{"0 - 100", "5 - 10"}, "5 - 10", "0 - 100", "0 - 100"},
      {{">5"}, "> 5", ">5", ">5"},
      {{"A12", "12"}, "A12", "12", "12"},
      {{"12", "A12"}, "12", "A12", "A12"},
      {{"12"}, "B12", "12", "12"},
      {{"a", "A"}, "a", "a", "a"},
      {{"a", "A"}, "A", "A", "A"},
      {{"a"}, "b", nullptr, nullptr},
      {{}, "a", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lookedUp));
    // A fresh table per case, since entries left over from another case would change what is
    // selected.
    Table t;
    for (const char* k : c.keys) t.Add(k);
    EXPECT_STREQ(t.Selected(c.lookedUp), c.selected);
    TKVLutEntry_t* strict = LUTIsEntryExist(t.lut, c.lookedUp);
    // EXPECT_STREQ takes two null pointers as equal, so cases that select nothing need no branch
    // of their own.
    EXPECT_STREQ(strict ? strict->key : nullptr, c.strictlySelected);
  }
}

TEST(TKVLut, KeyOfCodeAndEntryOfValue) {
  Table t;
  t.Add("0 - 100", 7);
  t.Add("Roads", 3);
  // Code 7 belongs to a range entry and is found without the index. Only the search for code 3,
  // which belongs to a text key, builds it.
  EXPECT_STREQ(LUTGetKeyByREPCode(t.lut, 7), "0 - 100");
  EXPECT_EQ(t.lut->repIndex, nullptr) << "a range carries the code: no code index is built";
  EXPECT_STREQ(LUTGetKeyByREPCode(t.lut, 3), "Roads");
  ASSERT_NE(t.lut->repIndex, nullptr);
  // The index, once built, follows added and removed entries.
  TKVLutEntry_t* later = t.Add("Rivers", 4);
  EXPECT_STREQ(LUTGetKeyByREPCode(t.lut, 4), "Rivers");
  LUTRemoveEntry(t.lut, later);
  EXPECT_EQ(LUTGetKeyByREPCode(t.lut, 4), nullptr);
  EXPECT_EQ(LUTGetKeyByREPCode(t.lut, -1), nullptr);

  // The value 3 also lies within "0 - 100", but the entry with the code 3 goes first. The value 50
  // is no entry's code and so falls to the range, and 500 is outside of it.
  EXPECT_STREQ(LUTGetEntrybyValue(t.lut, 3)->key, "Roads");
  EXPECT_STREQ(LUTGetEntrybyValue(t.lut, 50)->key, "0 - 100");
  EXPECT_EQ(LUTGetEntrybyValue(t.lut, 500), nullptr);
}

// Groups and sub-groups sit in one linked list, with the sub-groups right behind their group. The
// ids in list order show that structure.
std::vector<int> NodeIds(const TKVLut_t* lut) {
  std::vector<int> ids;
  for (const TKVLutGroup_t* g = lut->groups; g; g = g->next) ids.push_back(g->id);
  return ids;
}

TEST(TKVLut, GroupsAndSubGroups) {
  Table t;
  EXPECT_EQ(LUTAddGroupById(t.lut, "zero", 0), 0);
  EXPECT_EQ(LUTAddGroupById(t.lut, "seven", 7), 7);
  EXPECT_EQ(LUTAddGroupById(t.lut, "one", 1), 1);
  // An id of -1 asks for a new one, one more than the largest so far: 7 + 1 = 8. An id already
  // taken is refused with -1, and so is a null name.
  EXPECT_EQ(LUTAddGroupById(t.lut, "next", -1), 8);
  EXPECT_EQ(LUTAddGroupById(t.lut, "again", 7), -1);
  EXPECT_EQ(LUTAddGroupById(t.lut, nullptr, -1), -1);
  // A name of blanks only is replaced by the default one, while a null name is refused above.
  EXPECT_STREQ(LUTAddGroup(t.lut, "  ", 20)->name, "Default Group");

  // A new sub-group goes directly behind its group, so the later 31 comes before 30 in the list. A
  // parent that does not exist, such as 99, is refused.
  EXPECT_EQ(LUTAddSubGroupById(t.lut, 1, "one-a", 30), 30);
  EXPECT_EQ(LUTAddSubGroupById(t.lut, 1, "one-b", 31), 31);
  EXPECT_EQ(LUTAddSubGroupById(t.lut, 1, "ONE-A", 32), -1) << "names of nodes are unique in any case";
  EXPECT_EQ(LUTAddSubGroupById(t.lut, 99, "orphan", 33), -1);
  // Groups are inserted by ascending id. Group 5 has to go in before 7 but behind the sub-groups
  // of 1, or it would cut them off from their group.
  EXPECT_EQ(LUTAddGroupById(t.lut, "five", 5), 5);
  EXPECT_EQ(NodeIds(t.lut), (std::vector<int>{0, 1, 31, 30, 5, 7, 8, 20}));
  EXPECT_EQ(LUTGetFirstSubGroupId(t.lut, 1), 31);
  EXPECT_EQ(LUTGetNextSubGroupId(t.lut, 31), 30);
  EXPECT_EQ(LUTGetNextSubGroupId(t.lut, 30), -1);
  EXPECT_EQ(LUTGetNextGroupId(t.lut, 1), 5) << "the group walk skips sub-groups";
  EXPECT_EQ(LUTGetGroupId(t.lut, "SEVEN"), 7);

  EXPECT_EQ(LUTChangeGroupId(t.lut, 0, 5), -1);
  // Changing the id leaves the group where it stands, with its sub-groups behind it. The list is
  // then no longer in ascending order: 6 comes before 5.
  EXPECT_EQ(LUTChangeGroupId(t.lut, 1, 6), 6);
  EXPECT_EQ(NodeIds(t.lut), (std::vector<int>{0, 6, 31, 30, 5, 7, 8, 20}));
  EXPECT_EQ(LUTRemoveGroup(t.lut, LUTGetGroup(t.lut, 6)), 1);
  EXPECT_EQ(NodeIds(t.lut), (std::vector<int>{0, 5, 7, 8, 20})) << "a group takes the sub-groups after it";
}

TEST(TKVLut, GroupArraysGrowAndWalksRestart) {
  Table t;
  TKVLutGroup_t* g = LUTAddGroup(t.lut, "g", 0);
  // Only changes of the capacity are recorded. The steps fit the old capacity times 1.4 plus 10,
  // cut to a whole number: 10 * 1.4 + 10 = 24, then 43.6 gives 43 and 70.2 gives 70. The 44
  // entries are just enough to bring about the last step.
  std::vector<int> capacities{g->entryCapacity};
  std::vector<TKVLutEntry_t*> entries;
  for (int i = 0; i < 44; ++i) {
    entries.push_back(LUTAddEntry(t.lut, "d", std::to_string(i).c_str(), i, g, -1));
    // Adding an entry to the table with a group does not put it into the group's array. That takes
    // this second call.
    LUTAddEntryInGroup(t.lut, g, entries.back());
    if (g->entryCapacity != capacities.back()) capacities.push_back(g->entryCapacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{0, 10, 24, 43, 70}));

  TKVLutEntry_t* e = LUTGetFirstEntryInGroup(t.lut, 0);
  e = LUTGetNextEntryInGroup(t.lut, 0, e);
  e = LUTGetNextEntryInGroup(t.lut, 0, e);
  EXPECT_EQ(e, entries[2]);
  // A second walk of the same group, started while the first is
  // unfinished, starts from the beginning.
  e = LUTGetFirstEntryInGroup(t.lut, 0);
  EXPECT_EQ(LUTGetNextEntryInGroup(t.lut, 0, e), entries[1]);
  EXPECT_EQ(LUTGetNextEntryInGroup(t.lut, 0, entries[43]), nullptr);
  EXPECT_EQ(LUTGetNextEntryInGroup(t.lut, 0, entries[5]), entries[6]) << "an entry off the cursor is searched for";

  LUTSetModifiedFlag(t.lut, 0);
  // Removing an entry from the table takes it out of its group as well, which the count of 1 below
  // shows. This way does mark the table as modified.
  for (int i = 43; i > 0; --i) LUTRemoveEntry(t.lut, entries[i]);
  EXPECT_EQ(g->entryCount, 1);
  EXPECT_EQ(LUTGetModifiedFlag(t.lut), 1);
  LUTSetModifiedFlag(t.lut, 0);
  // Takes the last entry out of the group only, and the array is given up with it: the capacity
  // goes back to 0.
  LUTRemoveEntryInGroup(t.lut, g, entries[0]);
  EXPECT_EQ(g->entryCapacity, 0);
  EXPECT_EQ(LUTGetModifiedFlag(t.lut), 0) << "emptying a group does not mark the table";
}

TEST(TKVLut, ExtractAndCopy) {
  ARTInitSystem();
  ARTStyleList_t* list = ARTAllocStyleList();
  ARTAddNewGroup(list, 2, "Roads");
  ARTAddStyle(list, ARTBuildStyle("main", 5, 2, 0, nullptr));
  // The list has no group 4 at this point. Extracting the table has to make it, or the style would
  // have no group to go into.
  ARTAddStyle(list, ARTBuildStyle("lake", 6, 4, 0, nullptr));
  TKVLut_t* lut = RSTExtractLut(list);
  ASSERT_NE(lut, nullptr);
  EXPECT_EQ(RSTExtractLut(list), nullptr) << "a list with a table keeps it";
  EXPECT_NE(ARTGetGroupById(list, 4), nullptr) << "the missing group is made in the list too";
  // The keys of an extracted table are the style codes written as text, so style 6 is found under
  // "6".
  EXPECT_EQ(LUTGetEntryByKey(lut, "6")->repCode, 6);
  EXPECT_EQ(LUTGetFirstEntryInGroup(lut, 2)->repCode, 5);
  EXPECT_EQ(ARTStyleListGetModifiedFlag(list), 1);
  // Two sub-groups are added so that the copy has to keep their order and not only their number.
  LUTAddSubGroupById(lut, 2, "Lanes", 9);
  LUTAddSubGroupById(lut, 2, "Paths", 10);

  TKVLut_t* copy = LUTCopyLut(lut);
  EXPECT_EQ(NodeIds(copy), NodeIds(lut));
  EXPECT_STREQ(LUTGetEntryByKey(copy, "5")->description, "main");
  EXPECT_EQ(LUTGetEntryByKey(copy, "5")->id, LUTGetEntryByKey(lut, "5")->id);
  // RSTFreeLut takes a list and not a table, so the copy is hung on an empty list on the stack to
  // be freed.
  ARTStyleList_t holder{};
  holder.lut = copy;
  RSTFreeLut(&holder);
  // A copied list carries a copy of its table.
  ARTStyleList_t* twin = ARTCopyStyleList(list);
  ASSERT_NE(twin->lut, nullptr);
  EXPECT_NE(twin->lut, list->lut);
  ARTDestroyStyleList(twin);
  ARTDestroyStyleList(list);
}

// A memory data set with one layer whose "Key" field holds the keys, and a
// layer object that reports key changes.
class ShapeKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    MRYRegister();
    fp_ = GDBCreate(GDB_FORMAT_MEMORY, "lutkeys", 10, 10, 0, 1, "");
    ASSERT_NE(fp_, nullptr);
    layer_ = GDBCreateLayer(fp_, "L", "D", "");
    ASSERT_NE(layer_, nullptr);
    // The order of these calls fixes the field numbers used later: "Key" is 0, "Number" is 1 and
    // "List" is 2. The list field is there to be refused as a key field.
    GDBAddField(layer_, "Key", GDB_FIELD_STRING, nullptr);
    GDBAddField(layer_, "Number", GDB_FIELD_DOUBLE, nullptr);
    GDBAddField(layer_, "List", GDB_FIELD_COUNTED_INT, nullptr);
    shape_ = GDBCreateShape(layer_, -1);
  }
  void TearDown() override { GDBClose(fp_); }
  FILE* fp_ = nullptr;
  GDBLayer_t* layer_ = nullptr;
  int shape_ = -1;
};

// The callback is a plain function, so it collects the changes here. A test has to clear the
// vector before it starts.
std::vector<std::string> gKeyChanges;
// The layer's change event wraps the event that tells what happened. Only changes of a shape's key
// are kept, as "old>new", and other changes are passed over.
void RecordKeyChange(XOMEvent* e) {
  const XOMEvent* inner = static_cast<JVectorChangeEvent*>(e)->GetEvent();
  if (!inner || inner->GetCode() != JVLYRShapeRepCodeModifiedEvent::Code) return;
  auto* change = static_cast<const JVLYRShapeRepCodeModifiedEvent*>(inner);
  gKeyChanges.push_back(std::string(change->GetOldString()) + ">" + change->GetCurString());
}

TEST_F(ShapeKeys, FieldChoiceAndCodes) {
  // A list of integers cannot serve as a key. The call answers 0 and leaves the layer's key field
  // at -2.
  EXPECT_EQ(LUTSetRepCodeField(layer_, "List"), 0);
  EXPECT_EQ(layer_->nREPCodeField, -2);
  EXPECT_EQ(LUTSetRepCodeField(layer_, "Missing"), 0);
  // This special name makes the shape's own id the key. Shape 17 does not exist in the layer, so
  // the answer comes from the id alone.
  EXPECT_EQ(LUTSetRepCodeField(layer_, "<Shape Id>"), 1);
  EXPECT_EQ(LUTGetRepCode(nullptr, layer_, 17), 17);
  EXPECT_STREQ(LUTGetRepCode2(layer_, 17), "17");

  Table t;
  t.Add("12", 40);
  // The field is called "Number", so the name is matched in any case.
  ASSERT_EQ(LUTSetRepCodeField(layer_, "number"), 1);
  GDBField value;
  // The value 12.9 is looked up as "12", and the entry with that key carries the code 40.
  value.d = 12.9;
  GDBSetFieldValue(layer_, shape_, 1, value);
  EXPECT_EQ(LUTGetRepCode(t.list, layer_, shape_), 40) << "a decimal value is cut to its whole part";
}

TEST_F(ShapeKeys, WritingAKeyKeepsTheBatchModeAndReportsTheChange) {
  ASSERT_EQ(LUTSetRepCodeField(layer_, "Key"), 1);
  TYRNFile* file = fp2TYRNFile(fp_);
  ASSERT_NE(file, nullptr);
  TYRNLayer* object = file->GetLayerRef(116, layer_->nSegment);
  // The callback needs the layer object, so the test stops here if there is none or if it is of
  // another kind.
  ASSERT_TRUE(object && object->IsA("TYRNVectorLayer"));
  object->AddCallback(JVectorChangeEvent::Code, RecordKeyChange, EvImmediate, nullptr, nullptr);
  gKeyChanges.clear();
  // In mode 0 the changes are reported. The mode is read back after the writes because writing a
  // key must leave it as the caller set it.
  TYRNVectorLayerSetBatchMode(layer_, 0);
  LUTSetRepCode(layer_, shape_, "Roads");
  LUTSetRepCode(layer_, shape_, "Rivers");
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(layer_), 0);
  // The shape had no key at first, so the old part of the first change is empty.
  EXPECT_EQ(gKeyChanges, (std::vector<std::string>{">Roads", "Roads>Rivers"}));
  TYRNVectorLayerSetBatchMode(layer_, 1);
  LUTSetRepCode(layer_, shape_, "Lakes");
  EXPECT_EQ(TYRNVectorLayerGetBatchMode(layer_), 1);
  // In batch mode the key is written, as the next line shows, but no change is reported: the count
  // stays at 2.
  EXPECT_EQ(gKeyChanges.size(), 2u);
  EXPECT_STREQ(LUTGetRepCode2(layer_, shape_), "Lakes");

  // A long value comes back whole, without its surrounding blanks.
  const std::string long_key(800, 'k');
  LUTSetRepCode(layer_, shape_, ("  " + long_key + " \t").c_str());
  EXPECT_EQ(std::string(LUTGetRepCode2(layer_, shape_)), long_key);
}

}  // namespace

}  // namespace tkvlut_test

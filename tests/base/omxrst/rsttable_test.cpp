// Style tables: styles, parts, keys, descriptions and groups, with the
// events each change sends.
#include "base/omxrst/rsttable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/omxrst/artpart.h"
#include "base/omxrst/rstevents.h"
#include "base/omxrst/tkvlut.h"
#include "rsttablefixture.h"

namespace rsttable_test {

namespace {

using rsttest::Events;
using rsttest::Line;
using rsttest::Owned;
using rsttest::Table;

TEST(RSTTable, AddStyleTakesAFreeCodeAndKey) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  // The styles added below belong to group 0, and AddStyle refuses a style whose group is not in
  // the table.
  t->CreateGroup("g", 0, 0);
  EXPECT_EQ(t->AddStyle(Line(5, 1), "A", 0), 5);
  EXPECT_EQ(t->AddStyle(Line(5, 2), "B", 0), 6) << "a taken code becomes the highest + 1";
  EXPECT_EQ(t->AddStyle(Line(9, 3), "A", 0), 9);
  EXPECT_STREQ(t->GetKeyByREPCode(9), "9") << "a taken key becomes the code's text";
  // Code 20 takes the key "10" on purpose, so that code 10, added without a key, cannot use its
  // own number and moves on to "11".
  t->AddStyle(Line(20, 1), "10", 0);
  EXPECT_EQ(t->AddStyle(Line(10, 1), nullptr, 0), 10);
  EXPECT_STREQ(t->GetKeyByREPCode(10), "11") << "or the next free number";
  EXPECT_EQ(t->GetREPCodeByKey("B"), 6);
}

TEST(RSTTable, ModifiedEventMarksTheStepToModified) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  // Event 3000 is sent only on the step from unmodified to modified, so the flag has to be cleared
  // before that step can be observed.
  t->SetModifiedFlag(0);
  EXPECT_EQ(t->IsModified(), 0);
  Events events(t.get());
  t->AddStyle(Line(1, 1), "k", 0);
  EXPECT_EQ(events.Codes(), std::vector<int>{}) << "filing the key marked the table already";
  EXPECT_EQ(t->IsModified(), 1);
  t->SetModifiedFlag(0);
  EXPECT_EQ(t->IsModified(), 0) << "clearing clears the look-up table as well";
  t->SetName("Streets");
  // The rename is reported first, then the table's change to modified.
  EXPECT_EQ(events.Codes(), (std::vector<int>{3016, 3000}));
  // A name that differs only in case counts as no change: there is no new event and the old
  // spelling stays.
  t->SetName("STREETS");
  EXPECT_EQ(events.Codes(), (std::vector<int>{3016, 3000}));
  EXPECT_STREQ(t->GetName(), "Streets");
  t->SetName(nullptr);
  EXPECT_STREQ(t->GetName(), "@MAPNewRSTDsc:New RST");
}

TEST(RSTTable, ModifyAndDeleteStyles) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  // The third argument of Line is the number of parts, so style 1 has two and style 2 has one.
  t->AddStyle(Line(1, 1, 2), "two", 0);
  t->AddStyle(Line(2, 1, 1), "one", 0);
  Events events(t.get());
  // Passes the table's own record back to it. This must succeed without any event and without
  // harming the record.
  ARTStyle_t* own = t->GetStyleById(1);
  EXPECT_EQ(t->ModifyStyle(own, 1), 1);
  EXPECT_TRUE(events.log.empty());

  // Deletes part 0 only. The answer is -1 because the style lives on with its other part.
  EXPECT_EQ(t->DeleteStyle(1, 0, 1), -1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3009 1 two 0 1"}));
  ASSERT_NE(t->GetStyleById(1), nullptr);
  EXPECT_EQ(t->GetNumOfParts(t->GetStyleById(1)), 1);

  events.log.clear();
  // Taking away the only part removes the style too, hence 0 and two events: the part first, then
  // the style. The key goes with it.
  EXPECT_EQ(t->DeleteStyle(2, 0, 1), 0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3009 2 one 0 1", "3008 2 one -1 -1"}));
  EXPECT_EQ(t->GetStyleById(2), nullptr);
  EXPECT_EQ(t->GetEntryByKey("one"), nullptr);

  events.log.clear();
  // Part index -1 deletes the whole style. The last number in the part event is then -1, where
  // deleting a single part gave 1.
  EXPECT_EQ(t->DeleteStyle(1, -1, 1), 0);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3009 1 two 0 -1", "3008 1 two -1 -1"}));
}

TEST(RSTTable, PartsPrioritiesAndFamilies) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  t->AddStyle(Line(1, 1, 3), "k", 0);
  // The given number goes to the first part and the others count up from it, so 10 gives 10, 11
  // and 12, and the highest priority read back is 12.
  t->SetHighestPriorityByKey("k", 10);
  ARTStyle_t* s = t->GetStyleByKey("k");
  ASSERT_EQ(s->partCount, 3);
  EXPECT_EQ(s->parts[0]->priority, 10);
  EXPECT_EQ(s->parts[1]->priority, 11);
  EXPECT_EQ(s->parts[2]->priority, 12);
  EXPECT_EQ(t->GetHighestPriorityByKey("k"), 12);

  Events events(t.get());
  // A null part asks the table to add one of its own. The answer is the new number of parts, so
  // the new part has index 3, and its priority is 12 + 1.
  EXPECT_EQ(t->AddPart("k", nullptr, 1), 4);
  EXPECT_EQ(t->GetStylePart(1, 3)->priority, 13);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3006 1 k 3 -1"}));

  ARTStyle_t* mixed = ARTBuildStyle("m", 2, 0, 0, nullptr);
  ARTAddPart(mixed, REPCreateVectorTextPart(1, rsttest::Red(), "Arial", 2, nullptr));
  ARTAddPart(mixed, REPCreateLineSolidPart(1, rsttest::Red(), 1, 0, 0, 0));
  // Index -1 asks about the whole style: the line part decides, although the text part comes
  // first. With index 0 that one part decides.
  EXPECT_EQ(t->GetPrimitiveType(mixed, -1), ART_PRIM_LINE);
  EXPECT_EQ(t->GetPrimitiveType(mixed, 0), ART_PRIM_TEXT);
  // This style was never put into a table, so the test has to destroy it.
  ARTDestroyStyle(mixed);
}

// Building a part equal to one a style holds answers the held record; adding
// it to a second style must leave the first one's part alive (ASan).
TEST(RSTTable, AddPartKeepsAPooledPartOtherStylesHold) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  // Both styles start with no parts, so the answers of AddPart below are plain counts.
  t->AddStyle(Line(1, 1, 0), "a", 0);
  t->AddStyle(Line(2, 1, 0), "b", 0);
  const int fill = ARTGetPrimIdByName("Raster - Fill");
  ASSERT_EQ(t->AddPart(1, ARTBuildPart(1, fill, 0, nullptr), 0), 1);
  EXPECT_EQ(t->AddPart(2, ARTBuildPart(1, fill, 0, nullptr), 0), 1);
  // The same part added twice to style 2 gets priority 2 there, while the one in style 1 keeps
  // priority 1. The two must therefore not share one record.
  EXPECT_EQ(t->AddPart(2, ARTBuildPart(1, fill, 0, nullptr), 0), 2);
  ASSERT_NE(t->GetStylePart(1, 0), nullptr);
  EXPECT_EQ(t->GetStylePart(1, 0)->primitive, fill);
  EXPECT_EQ(t->GetStylePart(1, 0)->priority, 1);
  EXPECT_EQ(t->GetStylePart(2, 1)->priority, 2);
  // Deleting all of style 1 must leave the equal part in style 2 usable.
  EXPECT_EQ(t->DeleteStyle(1, -1, 0), 0);
  EXPECT_EQ(t->GetStylePart(2, 0)->primitive, fill);
}

TEST(RSTTable, NewKeyPassesOverARange) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Classes", 0));
  t->CreateGroup("g", 0, 0);
  // The key covers 0 to 100, so a plain number in that range, such as 5, would fall inside it. The
  // new key is the upper end plus one.
  t->AddStyle(Line(3, 1), "0 - 100", 0);
  char* key = t->GetNewKey(5);
  EXPECT_STREQ(key, "101");
  // GetNewKey hands over a text that the caller releases with free.
  std::free(key);
}

TEST(RSTTable, UserVisibility) {
  ARTInitSystem();
  ARTStyleList_t* list = ARTAllocStyleList();
  // Type 4 hides a table from users unless debugging is on.
  ARTSetListType(list, 4);
  Owned<Table> t(new Table(list, 0));
  EXPECT_EQ(t->IsUserVisible(), 0);
  DebugON();
  EXPECT_EQ(t->IsUserVisible(), 1);
  // Puts the debug state back, as it would otherwise carry over to later tests.
  DebugRESTORE();
  // The table works on a list it was given, so it has to go before the test destroys that list.
  t.reset();
  ARTDestroyStyleList(list);
}

TEST(RSTTable, RefusedStyleLeavesTheListAsItWas) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  t->AddStyle(Line(1, 1), "k", 0);
  const int highest = t->GetREPStyleList()->highestId;
  ARTStyle_t* stray = Line(7, 1);
  // No group 42 exists, so adding must fail before the list, the count or the highest code is
  // touched.
  stray->group = 42;
  EXPECT_EQ(t->AddStyle(stray, "s", 1), -1);
  EXPECT_EQ(t->GetNumREPStyles(), 1);
  EXPECT_EQ(t->GetStyleById(7), nullptr);
  EXPECT_EQ(t->GetREPStyleList()->highestId, highest);
  // A refused style still belongs to the caller.
  ARTDestroyStyle(stray);
}

// ---- keys, descriptions and groups ----

TEST(RSTTable, KeysAndDescriptions) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  t->AddStyle(Line(1, 1), "a", 0);
  t->AddStyle(Line(2, 1), "b", 0);
  Events events(t.get());
  // The new key is already in use, so the answer is 0 and "a" keeps its entry.
  EXPECT_EQ(t->ModifyKey("a", "b"), 0);
  EXPECT_EQ(t->GetREPCodeByKey("a"), 1);
  EXPECT_EQ(t->ModifyKey("a", "c"), 1);
  EXPECT_EQ(t->GetREPCodeByKey("c"), 1);
  EXPECT_EQ(t->GetEntryByKey("a"), nullptr);
  EXPECT_EQ(t->GetFirstEntryByGroup(0)->repCode, 2) << "the renamed key is filed again in its group";
  EXPECT_EQ(events.Codes(), std::vector<int>{3012});

  // Changes the text in two places, the key's entry and the name of the style, which have to stay
  // equal.
  EXPECT_EQ(t->ChangeREPCodeDesc(2, "Main road"), 1);
  EXPECT_STREQ(t->GetDescriptionByKey("b"), "Main road");
  EXPECT_STREQ(t->GetStyleById(2)->name, "Main road");
  // A description that differs only in case is no change: the answer is 0 and no second 3013 is
  // sent.
  EXPECT_EQ(t->ChangeREPCodeDesc("b", t->GetStyleById(2), "MAIN ROAD"), 0);
  EXPECT_EQ(events.Codes(), (std::vector<int>{3012, 3013}));
}

TEST(RSTTable, ListOfCodes) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 3, 0);
  // An empty table answers an array holding just the closing null, which still has to be freed.
  char** empty = t->GetListOfREPCodes();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], nullptr);
  std::free(empty);
  ARTStyle_t* s = Line(12, 1);
  s->group = 3;
  // The name is heap memory owned by the style, so the old one is freed and the new one made with
  // strdup.
  std::free(s->name);
  s->name = strdup("Roads");
  t->AddStyle(s, "12", 0);
  char** lines = t->GetListOfREPCodes();
  ASSERT_NE(lines[0], nullptr);
  // Each line has fixed columns: group and code in 5 characters each, two blanks after each, then
  // the description filled up to 59.
  EXPECT_EQ(std::string(lines[0]),
            "3    "
            "  "
            "12   "
            "  "
            "Roads" +
                std::string(54, ' '));
  EXPECT_EQ(lines[1], nullptr);
  // The lines and the array are separate blocks, so both are freed.
  std::free(lines[0]);
  std::free(lines);
}

TEST(RSTTable, CreateChangeAndDeleteGroups) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  for (int id : {0, 1, 2}) t->CreateGroup("g", id, 0);
  Events events(t.get());
  // Id 2 is taken, so the group gets the next one, 3. The event has no key, which leaves two
  // blanks in a row in the log.
  EXPECT_EQ(t->CreateGroup("new", 2, 1), 3);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3004 3  -1 -1"}));
  // A blank name is replaced in both the look-up table and the style list.
  const int blank = t->CreateGroup(" ", 9, 0);
  EXPECT_STREQ(t->GetGroupNameById(blank), "Default Group");
  EXPECT_STREQ(ARTGetGroupById(t->GetREPStyleList(), blank)->name, "Default Group");

  // Id 2 belongs to another group, so nothing moves and the answer is 0.
  EXPECT_EQ(t->ChangeGroupId(1, 2), 0);
  ARTStyle_t* s = Line(4, 1);
  s->group = 1;
  t->AddStyle(s, "k", 0);
  // Renumbering a group takes its styles along: style 4 goes from group 1 to 20 and is still found
  // under its key.
  EXPECT_EQ(t->ChangeGroupId(1, 20), 1);
  EXPECT_EQ(t->GetStyleById(4)->group, 20);
  EXPECT_NE(ARTGetGroupById(t->GetREPStyleList(), 20), nullptr);
  EXPECT_EQ(t->GetGroupNameByKey("k"), std::string("g"));

  ARTStyle_t* a = Line(5, 1, 2);
  ARTStyle_t* b = Line(6, 1, 1);
  // The group must be set before AddStyle, which files each key under the group of its style.
  a->group = b->group = 3;
  t->AddStyle(a, "a", 0);
  t->AddStyle(b, "b", 0);
  events.log.clear();
  // Styles go one after the other, each with its parts from the last index down to 0 and then the
  // style itself. The group event comes last, when nothing belongs to the group any more.
  EXPECT_EQ(t->DeleteGroup(3, 1), 1);
  EXPECT_EQ(events.log, (std::vector<std::string>{"3009 5 a 1 -1", "3009 5 a 0 -1", "3008 5 a -1 -1", "3009 6 b 0 -1",
                                                  "3008 6 b -1 -1", "3007 3  -1 -1"}));
  EXPECT_EQ(t->GetGroupById(3), nullptr);
  EXPECT_EQ(ARTGetGroupById(t->GetREPStyleList(), 3), nullptr);
}

TEST(RSTTable, GroupDeletionEndsOverEntriesWithoutStyles) {
  ARTInitSystem();
  Owned<Table> t(new Table(1, "Roads", 0));
  t->CreateGroup("g", 0, 0);
  t->CreateGroup("h", 1, 0);
  t->AddStyle(Line(1, 1), "k", 0);
  // A second key of a code that has no style.
  TKVLut_t* lut = t->GetLut();
  // Files keys for codes 77 and 78, which have no style, in groups 0 and 1. A loop that only
  // removes keys by deleting their styles would meet these again and again.
  LUTAddEntryInGroup(lut, LUTGetGroup(lut, 0), LUTAddEntry(lut, "ghost", "ghost", 77, LUTGetGroup(lut, 0), -1));
  LUTAddEntryInGroup(lut, LUTGetGroup(lut, 1), LUTAddEntry(lut, "ghost", "ghost2", 78, LUTGetGroup(lut, 1), -1));
  EXPECT_EQ(t->DeleteGroup(0, 0), 1);
  EXPECT_EQ(t->GetEntryByKey("ghost"), nullptr);
  // Clears all groups, among them group 1, which still holds such a key.
  t->ClearRST(-1, 0, 0);
  EXPECT_EQ(t->GetFirstGroup(), nullptr);
  EXPECT_EQ(t->GetNumREPStyles(), 0);
}

}  // namespace

}  // namespace rsttable_test

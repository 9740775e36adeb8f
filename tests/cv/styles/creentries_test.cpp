#include "cv/styles/creentries.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/lutkeyindex.h"
#include "base/omxrst/artregistry.h"
#include "base/omxrst/rsttable.h"
#include "base/xom/dispatcher.h"
#include "cv/editing/layerrsthelpers.h"
#include "cv/mapmodel/rst.h"

namespace creentries_test {

namespace {

void Drain() {
  for (int i = 0; i < 1000 && gpoDispatcher->Dispatch(EvLow); ++i) {
  }
}

// A vector table with one group per size, each holding that many styles.
RSTIndirect* MakeTable(const char* name, const std::vector<int>& sizes) {
  static const bool primitives = (ARTInitSystem(), true);
  (void)primitives;
  auto* rst = new RSTIndirect(1, name, 0);
  int key = 0;
  for (size_t g = 0; g < sizes.size(); ++g) {
    const int id = rst->CreateGroup(("G" + std::to_string(g)).c_str(), -1, 0);
    for (int s = 0; s < sizes[g]; ++s)
      rst->CreateDefaultREPStyle((std::string(name) + std::to_string(key++)).c_str(), id, -1, 0);
  }
  return rst;
}

std::vector<std::string> Names(CREEntryBag& bag) {
  std::vector<std::string> names;
  for (CRETableEntry* e = bag.GetFirst(); e; e = bag.GetNext()) names.push_back(e->GetName());
  return names;
}

CRETableEntry* Leaf(int id, const char* name) {
  auto* entry = new CRETableEntry(nullptr, nullptr);
  entry->SetId(id);
  entry->SetName(name);
  return entry;
}

}  // namespace

// Children run by id; equal ids (-1 above all) keep their order of coming.
TEST(CREEntryBag, EqualIdsKeepInsertionOrderAheadOfLargerIds) {
  CREEntryBag bag(nullptr, "top", nullptr);
  bag.AddEntry(Leaf(2, "two"), 0, 0);
  bag.AddEntry(Leaf(-1, "first"), 0, 0);
  bag.AddEntry(Leaf(0, "zero"), 0, 0);
  bag.AddEntry(Leaf(-1, "second"), 0, 0);
  EXPECT_EQ(Names(bag), (std::vector<std::string>{"first", "second", "zero", "two"}));
  EXPECT_EQ(bag.FindByName("zero")->GetId(), 0);
  EXPECT_EQ(bag.FindByName("Zero"), nullptr);
  bag.DestroyEntries();
  EXPECT_EQ(bag.GetCount(), 0);
}

// What AddEntry takes from a bag of two leaves and one inner bag of one
// leaf, by depth and includeBags.
TEST(CREEntryBag, DepthAndIncludeBagsChooseWhatIsAdded) {
  CREEntryBag source(nullptr, "source", nullptr);
  auto* inner = new CREEntryBag(&source, "inner", nullptr);
  inner->AddEntry(Leaf(5, "deep"), 0, 0);
  source.AddEntry(Leaf(1, "a"), 0, 0);
  source.AddEntry(Leaf(2, "b"), 0, 0);
  source.AddEntry(inner, 0, 1);
  struct Case {
    int depth, includeBags;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, 0, {}},
      {0, 1, {"source"}},
      {1, 0, {"a", "b"}},
      {-1, 0, {"a", "b", "deep"}},
      {-1, 1, {"source", "inner", "a", "b", "deep"}},
  };
  for (const Case& c : cases) {
    CREEntryBag temporary(nullptr, "SelectedEntriesBag", nullptr);
    temporary.AddEntry(&source, c.depth, c.includeBags);
    std::vector<std::string> names = Names(temporary);
    EXPECT_EQ(names, c.names) << "depth " << c.depth << " includeBags " << c.includeBags;
  }
  source.DestroyEntries();
}

// An entry added twice is destroyed once when removed, from any depth.
TEST(CREEntryBag, RemoveEntryFindsItAtAnyDepth) {
  CREEntryBag top(nullptr, "top", nullptr);
  auto* inner = new CREEntryBag(&top, "inner", nullptr);
  CRETableEntry* leaf = Leaf(3, "leaf");
  inner->AddEntry(leaf, 0, 0);
  top.AddEntry(inner, 0, 1);
  top.AddEntry(Leaf(4, "other"), 0, 0);
  top.RemoveEntry(leaf);
  EXPECT_EQ(inner->GetCount(), 0);
  EXPECT_EQ(Names(top), (std::vector<std::string>{"inner", "other"}));
  top.DestroyEntries();
}

// Two groups of 3 and 4 styles and a default table of one group of 3.
TEST(CRERepresentationEntry, CountsRowsWithAndWithoutContainers) {
  RSTIndirect* user = MakeTable("u", {3, 4});
  RSTIndirect* fallback = MakeTable("d", {3});
  {
    CRERepresentationEntry representation(nullptr, user);
    for (TKVLutGroup_t* g = user->GetFirstGroup(); g; g = user->GetNextGroup(g))
      representation.AddEntry(new CREGroupEntry(&representation, user, g), 0, 1);
    representation.AddEntry(new CREDefaultRSTEntry(&representation, fallback), 0, 1);
    EXPECT_EQ(representation.CountRows(0), 10);
    EXPECT_EQ(representation.CountRows(1), 13);
    EXPECT_EQ(Names(representation), (std::vector<std::string>{"DefaultRST", "G0", "G1"}));
    representation.DestroyEntries();
  }
  user->DestroyNow();
  fallback->DestroyNow();
}

// Invalidation climbs from a group through its bag, after the handler
// that caused it; a bag is valid when every child is.
TEST(CREEntryBag, InvalidationClimbsToTheTopBag) {
  RSTIndirect* user = MakeTable("v", {1});
  int heard = 0;
  {
    CRERepresentationEntry representation(nullptr, user);
    auto* group = new CREGroupEntry(&representation, user, user->GetFirstGroup());
    CRETableEntry* leaf = Leaf(1, "style");
    group->AddEntry(leaf, 0, 0);
    representation.AddEntry(group, 0, 1);
    representation.AddCallback(
        CREEntryInvalidatedEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvLow, nullptr,
        &heard);
    representation.SetValidated(1);
    EXPECT_EQ(representation.IsValid(), 1);
    leaf->SetValidated(0);
    EXPECT_EQ(heard, 0);
    Drain();
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(representation.IsValid(), 0);
    representation.DestroyEntries();
  }
  user->DestroyNow();
}

// Keys and group names already taken are stepped over with a counter.
TEST(CRECreateNewStyleUnderEntry, TakesTheFirstFreeNumberedName) {
  RSTIndirect* user = MakeTable("w", {0});
  const int groupId = user->GetFirstGroup()->id;
  for (const char* key : {"New Value", "New Value (1)", "New Value (2)"})
    ASSERT_NE(user->CreateDefaultREPStyle(key, groupId, -1, 0), nullptr);
  user->CreateGroup("New Group", -1, 0);
  {
    CRERepresentationEntry representation(nullptr, user);
    auto* group = new CREGroupEntry(&representation, user, user->GetFirstGroup());
    representation.AddEntry(group, 0, 1);
    std::shared_ptr<CREStyleRow> row = CRECreateNewStyleUnderEntry(group, 3, 0);
    ASSERT_TRUE(row);
    EXPECT_STREQ(user->GetKeyByREPCode(row->repCode), "New Value (3)");
    EXPECT_EQ(row->lutEntry, user->GetEntryByKey("New Value (3)"));
    EXPECT_EQ(user->GetNumOfParts(user->GetStyleById(row->repCode)), 1);
    CRECreateNewGroupUnderEntry(nullptr, group);
    EXPECT_NE(user->GetGroupByName("New Group (1)"), nullptr);
    EXPECT_EQ(user->GetGroupByName("New Group (2)"), nullptr);
    representation.DestroyEntries();
  }
  Drain();
  user->DestroyNow();
}

// The announced row climbs to the top bag and is released with the last
// copy of the event (the sanitiser sees a double release or a leak).
TEST(CRECreateNewStyleUnderEntry, TheAnnouncedRowIsReleasedOnce) {
  RSTIndirect* user = MakeTable("x", {1});
  std::weak_ptr<CREStyleRow> seen;
  {
    CRERepresentationEntry representation(nullptr, user);
    auto* group = new CREGroupEntry(&representation, user, user->GetFirstGroup());
    representation.AddEntry(group, 0, 1);
    representation.AddCallback(
        CRENewEntryCreatedEvent::Code,
        [](XOMEvent* e) {
          *static_cast<std::weak_ptr<CREStyleRow>*>(e->GetUserData()) =
              static_cast<CRENewEntryCreatedEvent*>(e)->GetSharedRow();
        },
        EvLow, nullptr, &seen);
    std::shared_ptr<CREStyleRow> row = CRECreateNewStyleUnderEntry(group, 2, 1);
    ASSERT_TRUE(row);
    Drain();
    EXPECT_EQ(seen.lock(), row);
    row.reset();
    representation.DestroyEntries();
  }
  Drain();
  EXPECT_TRUE(seen.expired());
  user->DestroyNow();
}

// Without a project no layer shares the table: nothing is asked.
TEST(ConfirmSharedRSTChange, AsksNothingForATableNoLayerShares) {
  static int asked = 0;
  SharedRSTQuestion former = SetSharedRSTQuestion([](const char*, const char*, const char*) { return ++asked, 0; });
  RSTIndirect* user = MakeTable("y", {1});
  EXPECT_EQ(ConfirmSharedRSTChange(nullptr), 1);
  EXPECT_EQ(ConfirmSharedRSTChange(user), 1);
  EXPECT_EQ(asked, 0);
  SetSharedRSTQuestion(former);
  user->DestroyNow();
}

}  // namespace creentries_test

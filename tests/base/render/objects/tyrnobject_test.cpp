/*
 * Tests the tree of named objects that the render classes build on: unique sibling names, parents
 * and children, links between objects, destruction, serialization and observers. A typical test
 * builds a small tree, lets an EventLog watch some objects, acts, and compares the log, whose
 * entries read "name:code", with what is expected. Objects live on the heap and go through
 * DestroyNow, which takes the children along except those that someone holds. Pointers to
 * destroyed objects are only looked up in the registry, never followed.
 */
#include "base/render/objects/tyrnobject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnregistry.h"
#include "render_testutil.h"

namespace tyrnobject_test {

using rendertest::DumpText;
using rendertest::EventLog;
using rendertest::TestNode;

namespace {

// Lists the names in child order, which is what the reordering test compares.
std::vector<std::string> ChildNames(const TYRNObject* o) {
  std::vector<std::string> names;
  for (int i = 0; i < o->GetChildCount(); ++i) names.push_back(o->GetChild(i)->GetNameRef());
  return names;
}

TEST(TYRNObjectNames, SiblingNamesAreMadeUnique) {
  struct Case {
    const char* what;
    std::vector<const char*> existing;
    const char* added;
    const char* expected;
  };
  // A name that is free is kept. One that clashes gets the highest suffix found among the siblings
  // plus one, so Layer beside Layer_1 and Layer_5 becomes Layer_6 and gaps are not filled. Reading
  // like %d means that blanks before the number are skipped and text after it is ignored: "Layer_
  // 4x" counts as 4. The huge suffix counts as 2147483647, and adding one must not wrap.
  const Case cases[] = {
      {"second of a name", {"Layer"}, "Layer", "Layer_1"},
      {"third of a name", {"Layer", "Layer_1"}, "Layer", "Layer_2"},
      {"highest suffix wins", {"Layer", "Layer_1", "Layer_5"}, "Layer", "Layer_6"},
      {"suffix of a free name is kept", {"Layer_7"}, "Layer", "Layer"},
      {"clash ignores case, suffix scan does not", {"LAYER", "LAYER_9"}, "Layer", "Layer_1"},
      {"suffix read as %d reads it", {"Layer", "Layer_ 4x"}, "Layer", "Layer_5"},
      {"negative and zero suffixes do not count", {"Layer", "Layer_-8", "Layer_0"}, "Layer", "Layer_1"},
      {"conversions in a name stay literal", {"a%s%n", "a%s%n_3"}, "a%s%n", "a%s%n_4"},
      {"a percent sign never matches other text", {"x%d", "x7_2"}, "x%d", "x%d_1"},
      {"huge suffix does not overflow", {"Big", "Big_99999999999999"}, "Big", "Big_2147483648"},
  };
  for (const Case& c : cases) {
    TYRNObject* parent = new TYRNObject(nullptr, "Parent");
    // Constructing with a parent attaches the object, so the parent owns it and the pointer need
    // not be kept.
    for (const char* n : c.existing) new TYRNObject(parent, n);
    TYRNObject* added = new TYRNObject(parent, c.added);
    EXPECT_STREQ(added->GetNameRef(), c.expected) << c.what;
    parent->DestroyNow();
  }
}

// The highest number that "<wanted>_%d" reads above 0 from the names of
// the parent's children, read by sscanf itself (the wanted names of the
// test hold no conversions).
long long HighestSuffix(const TYRNObject* parent, const std::string& wanted) {
  const std::string format = wanted + "_%d";
  long long highest = 0;
  for (int i = 0; i < parent->GetChildCount(); ++i) {
    int n = 0;
    // Starting from 0 leaves zero and negative suffixes out, and a result of 1 requires that the
    // whole wanted name and the underscore matched first.
    if (std::sscanf(parent->GetChild(i)->GetNameRef(), format.c_str(), &n) == 1 && n > highest) highest = n;
  }
  return highest;
}

// Children come, leave, move and are renamed; every name made unique on
// the way takes the suffix that reading all sibling names would give.
TEST(TYRNObjectNames, SuffixesFollowTheChildrenThereAreNow) {
  TYRNObject* parent = new TYRNObject(nullptr, "Parent");
  TYRNObject* other = new TYRNObject(nullptr, "Other");
  // A suffix leaves with its child (moved or destroyed) and follows a
  // rename.
  new TYRNObject(parent, "Layer");
  (new TYRNObject(parent, "Layer_5"))->ChangeParent(other);
  // Layer_5 has left, so only the plain Layer remains and the count starts again at 1.
  TYRNObject* renamed = new TYRNObject(parent, "Layer");
  EXPECT_STREQ(renamed->GetNameRef(), "Layer_1");
  renamed->SetName("Layer_9");
  TYRNObject* tenth = new TYRNObject(parent, "Layer");
  EXPECT_STREQ(tenth->GetNameRef(), "Layer_10");
  // With Layer_9 and Layer_10 both gone, the next clash must get 1 again, not 11.
  renamed->DestroyNow();
  tenth->DestroyNow();
  TYRNObject* first = new TYRNObject(parent, "Layer");
  EXPECT_STREQ(first->GetNameRef(), "Layer_1");
  first->DestroyNow();
  // Then a mix of names, arrivals and departures.
  const char* names[] = {"L", "L_3", "L_3_9", "l_12", "L_ 5", "L_+6", "L_x", "L__7", "_4", "L_3_", "M_2"};
  std::vector<TYRNObject*> kids;
  int checked = 0;
  for (int round = 0; round < 40; ++round) {
    // 7 and 11 have no common factor, so every run of 11 rounds uses each name once, in a mixed
    // order.
    const char* wanted = names[(round * 7) % 11];
    const std::string before = wanted;
    // The clash and the expected suffix are taken before the new child exists; afterwards its own
    // name would be part of both answers.
    const bool clash = parent->GetNamedChild(wanted) != nullptr;
    const long long expected = HighestSuffix(parent, before) + 1;
    TYRNObject* kid = new TYRNObject(parent, wanted);
    if (clash) {
      EXPECT_EQ(kid->GetNameRef(), before + "_" + std::to_string(expected)) << "round " << round;
      ++checked;
    } else {
      EXPECT_EQ(kid->GetNameRef(), before);
    }
    kids.push_back(kid);
    // Every third round one child leaves: destroyed, moved to another
    // parent, or renamed in place.
    if (round % 3 == 2) {
      TYRNObject* k = kids[static_cast<size_t>(round / 3) % kids.size()];
      // The list keeps pointers to children that are gone, so the registry must confirm the
      // address before GetParent may follow it. Children that now live elsewhere are passed over.
      if (!GetTYRNRegistry()->Verify(k, nullptr) || k->GetParent() != parent) continue;
      // Here round modulo 9 is 2, 5 or 8, so the three ways of leaving take turns.
      if (round % 9 == 2) {
        k->DestroyNow();
      } else if (round % 9 == 5) {
        k->ChangeParent(other);
      } else {
        // From then on L_40 sets the highest suffix for L, so the next clash on L gives at least
        // L_41.
        k->SetName("L_40");
      }
    }
  }
  // Guards the test itself: without enough clashes the loop would pass while proving little.
  EXPECT_GT(checked, 10);
  parent->DestroyNow();
  other->DestroyNow();
}

TEST(TYRNObjectNames, EveryWayIntoAParentKeepsNamesUnique) {
  TYRNObject* a = new TYRNObject(nullptr, "A");
  TYRNObject* b = new TYRNObject(nullptr, "B");
  new TYRNObject(a, "Layer");
  TYRNObject* moved = new TYRNObject(b, "Layer");
  moved->ChangeParent(a);
  EXPECT_STREQ(moved->GetNameRef(), "Layer_1");
  TYRNObject* loose = new TYRNObject(nullptr, "layer");
  // The clash ignores case, but Layer_1 does not count as a suffix of "layer", so the number
  // starts at 1.
  a->AddChild(loose);
  EXPECT_STREQ(loose->GetNameRef(), "layer_1") << "the scan for suffixes is case-sensitive";
  EXPECT_EQ(loose->GetParent(), a);
  EXPECT_EQ(a->GetChildCount(), 3);
  // Renaming to a sibling's name gets a suffix too.
  EXPECT_EQ(loose->SetName("Layer"), 1);
  EXPECT_STREQ(loose->GetNameRef(), "Layer_2");
  a->DestroyNow();
  b->DestroyNow();
}

// A parent finds its children by name through an index: renaming a child,
// moving it away and destroying it keep the index true.
TEST(TYRNObjectNames, LookupByNameFollowsRenamesMovesAndDestruction) {
  TYRNObject* a = new TYRNObject(nullptr, "A");
  TYRNObject* b = new TYRNObject(nullptr, "B");
  TYRNObject* child = new TYRNObject(a, "First");
  // Lookup by name ignores case, both here and after the rename.
  EXPECT_EQ(a->GetNamedChild("FIRST"), child);
  child->SetName("Second");
  EXPECT_EQ(a->GetNamedChild("first"), nullptr);
  EXPECT_EQ(a->GetNamedChild("sECOND"), child);
  child->ChangeParent(b);
  EXPECT_EQ(a->GetNamedChild("Second"), nullptr);
  EXPECT_EQ(a->HasChild(child), 0);
  EXPECT_EQ(b->GetNamedChild("Second"), child);
  EXPECT_EQ(b->HasChild(child), 1);
  // A name taken again after its holder is gone is free.
  child->DestroyNow();
  EXPECT_EQ(b->GetNamedChild("Second"), nullptr);
  // The destroyed child must no longer block its name, so no suffix is added.
  EXPECT_STREQ((new TYRNObject(b, "Second"))->GetNameRef(), "Second");
  a->DestroyNow();
  b->DestroyNow();
}

// A parent of a few children reads their names; one of many keeps an
// index, made from the children it has when they become many. Lookups,
// membership and suffixes answer the same on both sides of that point.
TEST(TYRNObjectNames, FewAndManyChildrenAnswerAlike) {
  TYRNObject* parent = new TYRNObject(nullptr, "Parent");
  TYRNObject* other = new TYRNObject(nullptr, "Other");
  // Renamed and moved while the parent has few children, so an index made later has to pick up the
  // present names and must not contain the child that left.
  TYRNObject* renamed = new TYRNObject(parent, "Band");
  renamed->SetName("Band_4");
  TYRNObject* moved = new TYRNObject(parent, "Gone");
  moved->ChangeParent(other);
  std::vector<TYRNObject*> kids{renamed};
  for (int i = 0; i < 12; ++i) {
    TYRNObject* kid = new TYRNObject(parent, "Band");
    // The first Band is free, since the only other child is Band_4. The second clashes, finds 4 as
    // the highest suffix and becomes Band_5, so the suffix is i + 4 from then on.
    EXPECT_STREQ(kid->GetNameRef(), i == 0 ? "Band" : ("Band_" + std::to_string(i + 4)).c_str()) << i;
    kids.push_back(kid);
    // All children are asked again after every arrival, so the switch to the index is covered
    // wherever it happens.
    for (TYRNObject* k : kids) {
      EXPECT_EQ(parent->HasChild(k), 1) << k->GetNameRef() << " with " << kids.size() << " children";
      // The name is copied first, so the lookup has to compare text and cannot succeed by meeting
      // the child's own pointer.
      EXPECT_EQ(parent->GetNamedChild(std::string(k->GetNameRef()).c_str()), k) << k->GetNameRef();
    }
    EXPECT_EQ(parent->HasChild(moved), 0);
    EXPECT_EQ(parent->GetNamedChild("gone"), nullptr);
  }
  EXPECT_EQ(parent->GetNamedChild("BAND_4"), renamed) << "named before the index was made";
  parent->DestroyNow();
  other->DestroyNow();
}

TEST(TYRNObjectNames, RenameToSameNameAndAnonymousNames) {
  TYRNObject* parent = new TYRNObject(nullptr, "P");
  TYRNObject* o = new TYRNObject(parent, "Abc");
  EventLog log;
  log.Watch(o);
  // A name that differs only in case counts as the same: nothing is stored, no event goes out and
  // the old spelling stays.
  EXPECT_EQ(o->SetName("abc", parent), 0);
  EXPECT_STREQ(o->GetNameRef(), "Abc");
  EXPECT_TRUE(log.entries.empty());
  EXPECT_EQ(o->SetName("Other"), 1);
  EXPECT_EQ(log.entries, std::vector<std::string>{"Other:704"});

  TYRNObject* anon = new TYRNObject(parent);
  char expected[64];
  // The text of %p depends on the platform, so the expected name is formatted from the address
  // instead of written out.
  std::snprintf(expected, sizeof expected, "Anon_%p", static_cast<void*>(anon));
  EXPECT_STREQ(anon->GetNameRef(), expected);
  parent->DestroyNow();
}

TEST(TYRNObjectTree, ChildrenParentsAndTheirEvents) {
  TYRNObject* root = new TYRNObject(nullptr, "Root");
  TYRNObject* map = new TYRNObject(root, "Map");
  TYRNObject* other = new TYRNObject(root, "Other");
  TYRNObject* layer = new TYRNObject(map, "Layer");
  EventLog log;
  for (TYRNObject* o : {root, map, other, layer}) log.Watch(o);

  layer->ChangeParent(other);
  // Both parents report a change of children, the old one first, and the moved child reports its
  // new parent last.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"Map:700", "Other:700", "Layer:701"}));
  EXPECT_EQ(map->GetChildCount(), 0);
  EXPECT_EQ(layer->GetParent(), other);
  log.Clear();
  layer->ChangeParent(other);
  other->AddChild(layer);
  map->RemoveChild(layer);
  EXPECT_TRUE(log.entries.empty()) << "same parent, existing child and stranger change nothing";

  char* full = layer->GetFullName();
  EXPECT_STREQ(full, "Root|Other|Layer");
  // The full name is a buffer that the caller must release with free, not delete.
  std::free(full);
  EXPECT_EQ(layer->GetRoot(), root);
  EXPECT_EQ(layer->IsDescendant(root), 1);
  EXPECT_EQ(layer->IsDescendant(map), 0);
  // The search starts at the parent, so the object itself is not returned although its class
  // matches.
  EXPECT_EQ(layer->FindAncestorMatchingClassName("TYRNObject"), other);
  EXPECT_EQ(layer->FindAncestorMatchingClassName(nullptr), nullptr);
  EXPECT_EQ(root->GetNamedChild("MAP"), map);
  EXPECT_EQ(root->GetNamedChild(nullptr), nullptr);

  // Loops are refused: the tree stays a tree.
  log.Clear();
  // Three ways to close a loop: a descendant as parent, an ancestor as child, and an object as its
  // own child.
  root->ChangeParent(layer);
  layer->AddChild(root);
  other->AddChild(other);
  EXPECT_EQ(root->GetParent(), nullptr);
  EXPECT_FALSE(layer->HasChild(root));
  EXPECT_TRUE(log.entries.empty());
  root->DestroyNow();
}

TEST(TYRNObjectTree, ChildFiltersAndReordering) {
  TYRNObject* root = new TYRNObject(nullptr, "Root");
  TestNode* a = new TestNode(root, "Alpha");
  TYRNObject* b = new TYRNObject(root, "Beta");
  TestNode* c = new TestNode(root, "Gamma");
  EXPECT_EQ(root->GetChildCount("*a", nullptr), 3);
  // A leading exclamation mark inverts the pattern, and case is ignored: Beta matches *ET* and is
  // left out, so 2 remain.
  EXPECT_EQ(root->GetChildCount("!*ET*", nullptr), 2);
  EXPECT_EQ(root->GetChildCount(nullptr, "TestNode"), 2);
  // With both filters given a child must pass both. Without any filter the count is 0, not all
  // children.
  EXPECT_EQ(root->GetChildCount("g*", "testnode"), 1);
  EXPECT_EQ(root->GetChildCount(nullptr, nullptr), 0);
  EXPECT_EQ(root->GetChildrenMatching(nullptr, nullptr), nullptr);
  XOMArray* nodes = root->GetChildrenMatching(nullptr, "TestNode");
  ASSERT_EQ(nodes->GetCount(), 2);
  EXPECT_EQ((*nodes)[0], a);
  EXPECT_EQ((*nodes)[1], c);
  // The caller owns the array but not the children in it.
  delete nodes;

  EventLog log;
  log.Watch(root);
  XOMArray order;
  order.Add(c);
  order.Add(a);
  // A new order is accepted only if it holds exactly the present children, each once; otherwise
  // the call returns 0 and changes nothing. The steps below break one condition at a time.
  EXPECT_EQ(root->ReorderChildren(&order), 0) << "count different";
  order.Add(c);
  EXPECT_EQ(root->ReorderChildren(&order), 0) << "a child twice would lose another";
  TYRNObject* stranger = new TYRNObject(nullptr, "Stranger");
  order.SetAt(2, stranger);
  EXPECT_EQ(root->ReorderChildren(&order), 0) << "not a child";
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  EXPECT_TRUE(log.entries.empty());
  order.SetAt(2, b);
  EXPECT_EQ(root->ReorderChildren(&order), 1);
  EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  EXPECT_EQ(log.entries, std::vector<std::string>{"Root:705"});
  EXPECT_EQ(root->ReorderChildren(&order), 1);
  EXPECT_EQ(log.entries.size(), 1u) << "the current order sends nothing";
  stranger->DestroyNow();
  root->DestroyNow();
}

TEST(TYRNObjectClasses, IsAmongExpressions) {
  TestNode* node = new TestNode(nullptr, "N");
  struct Case {
    const char* expression;
    int expected;
  };
  // Base classes count, and case is ignored. The & binds tighter than |, so
  // "TYRNUndo&Missing|XOMEvObject&TestNode" is true through its second half. Empty names between
  // operators are skipped: they neither satisfy an expression nor spoil one.
  const Case cases[] = {
      {nullptr, 0},
      {"", 0},
      {"TestNode", 1},
      {"tyrnobject", 1},
      {"TYRNUndo", 0},
      {"TYRNUndo|TestNode", 1},
      {"TestNode&TYRNUndo", 0},
      {"TYRNUndo&Missing|XOMEvObject&TestNode", 1},
      {"||&&", 0},
      {"|TestNode&|", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(node->IsAmong(c.expression), c.expected) << (c.expression ? c.expression : "(null)");
  node->DestroyNow();
}

TEST(TYRNObjectLinks, MakeBreakFlagsAndLookups) {
  TYRNObject* a = new TYRNObject(nullptr, "A");
  TYRNObject* t = new TYRNObject(nullptr, "T");
  EventLog log;
  log.Watch(a);
  log.Watch(t);

  a->MakeLink(t, "X", 0);
  // Link names ignore case, so this meets the existing link to T and the count stays 1.
  a->MakeLink(t, "x", 0);
  int count = 0;
  a->GetLinksRef(&count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(t->IsReferenced(), 0);
  // The same link gains the flag, and a flagged link is what makes its target count as referenced.
  a->MakeLink(t, "X", 1);
  EXPECT_EQ(t->IsReferenced(), 1);
  a->MakeLink(t, "X", 0);
  int flags = -1;
  EXPECT_EQ(a->GetLink("x", 0, &flags), t);
  EXPECT_EQ(flags, 1);
  EXPECT_EQ(t->GetBackLink("X", 0, &flags), a);
  EXPECT_EQ(flags, 1) << "a later link without flags leaves them";
  // Each of the four MakeLink calls reports to both ends, even those that found the link already
  // there.
  EXPECT_EQ(log.Count("A:703"), 4);
  EXPECT_EQ(log.Count("T:703"), 4);

  // A link without a name is stored as "Link" and marked with a star in the dump.
  a->MakeLink(t, nullptr, 0);
  a->MakeLink(a, "Self", 0);
  // A null name matches every link, and the index counts from 0: X, Link, Self. Index 2 is
  // therefore the link to A itself, and 3 is past the end.
  EXPECT_EQ(a->GetLink(nullptr, 2, nullptr), a);
  EXPECT_EQ(a->GetLink(nullptr, 3, nullptr), nullptr);
  EXPECT_EQ(a->GetLink("Link", 0, nullptr), t);
  EXPECT_EQ(DumpText(a),
            "<TYRNObject/A - Linked To:X:TYRNObject/T,*Link:TYRNObject/T,Self:TYRNObject/A, - "
            "Links From:Self:TYRNObject/A,>\n");

  log.Clear();
  a->BreakLink(t, "nothing");
  EXPECT_TRUE(log.entries.empty());
  // A null name breaks only the first link to T, which is X; Link stays. The flag goes with X, so
  // T is no longer referenced.
  a->BreakLink(t, nullptr);
  EXPECT_EQ(a->GetLink("X", 0, nullptr), nullptr);
  EXPECT_EQ(a->GetLink("Link", 0, nullptr), t);
  EXPECT_EQ(t->IsReferenced(), 0);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"A:703", "T:703"}));
  // A link to oneself stands in both lists, so breaking it must clear the back link too.
  a->BreakLink(a, "SELF");
  t->GetBackLinksRef(&count);
  EXPECT_EQ(count, 1);
  a->GetBackLinksRef(&count);
  EXPECT_EQ(count, 0);
  a->DestroyNow();
  t->GetBackLinksRef(&count);
  EXPECT_EQ(count, 0) << "destroying the linking object breaks its links";
  t->DestroyNow();
}

TEST(TYRNObjectDestroy, DestroyNowTearsDownTheWholeSubtree) {
  TYRNObject* root = new TYRNObject(nullptr, "Root");
  TYRNObject* child = new TYRNObject(root, "Child");
  TYRNObject* grandchild = new TYRNObject(child, "Grandchild");
  TYRNObject* outsider = new TYRNObject(nullptr, "Outsider");
  TYRNObject* watcher = new TYRNObject(nullptr, "Watcher");
  // One link leaves the doomed subtree and one enters it, so both directions have to be cleaned up
  // on the surviving side.
  grandchild->MakeLink(outsider, "Uses", 0);
  watcher->MakeLink(child, "Shows", 1);
  EventLog log;
  log.Watch(outsider);
  log.Watch(watcher);
  log.Watch(root);
  log.Watch(child);

  root->DestroyNow();
  TYRNRegistry* registry = GetTYRNRegistry();
  // These pointers dangle, so they are passed to the registry as plain addresses and not used as
  // objects.
  for (TYRNObject* gone : {root, child, grandchild}) EXPECT_EQ(registry->Verify(gone, nullptr), 0);
  int count = -1;
  outsider->GetBackLinksRef(&count);
  EXPECT_EQ(count, 0);
  watcher->GetLinksRef(&count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.Count("Outsider:703"), 1);
  EXPECT_EQ(log.Count("Watcher:703"), 1);
  EXPECT_EQ(log.Count("Root:6"), 1);
  EXPECT_EQ(log.Count("Child:6"), 1);
  outsider->DestroyNow();
  watcher->DestroyNow();
}

TEST(TYRNObjectDestroy, HeldObjectsAndDeferredDeletion) {
  TYRNObject* held = new TYRNObject(nullptr, "Held");
  EventLog log;
  log.Watch(held);
  // While the count is above zero both ways of destroying are ignored, and the object remains
  // fully usable.
  held->IncReferenceCount();
  held->Destroy();
  held->DestroyNow();
  EXPECT_TRUE(log.entries.empty()) << "not even the destroy event";
  EXPECT_EQ(held->Verify(), 1);

  // A child that someone holds survives its parent as a root of its own.
  TYRNObject* parent = new TYRNObject(nullptr, "Parent");
  held->ChangeParent(parent);
  new TYRNObject(parent, "Free");
  parent->DestroyNow();
  EXPECT_EQ(held->Verify(), 1);
  EXPECT_EQ(held->GetParent(), nullptr);
  // Releasing the hold does not destroy the object, although it was asked to go before; a new call
  // is needed.
  held->DecReferenceCount();

  log.Clear();
  held->Destroy();
  EXPECT_EQ(log.Count("Held:6"), 1);
  EXPECT_EQ(held->Verify(), 1) << "deleted by the dispatcher, later";
  // A second request before the dispatcher has run must not lead to a second deletion.
  held->Destroy();
  rendertest::RunDeferredDeletions();
  EXPECT_EQ(GetTYRNRegistry()->Verify(held, nullptr), 0);
}

TEST(TYRNObjectDestroy, DirectDeleteStillRunsTheProtocol) {
  TYRNObject* parent = new TYRNObject(nullptr, "Parent");
  TYRNObject* o = new TYRNObject(parent, "Direct");
  TYRNObject* child = new TYRNObject(o, "Child");
  TYRNObject* target = new TYRNObject(nullptr, "Target");
  o->MakeLink(target, "L", 0);
  // The destructor has to do what DestroyNow does: leave the parent, destroy the children and
  // break the links.
  delete o;
  EXPECT_EQ(parent->GetChildCount(), 0);
  EXPECT_EQ(GetTYRNRegistry()->Verify(child, nullptr), 0);
  int count = -1;
  target->GetBackLinksRef(&count);
  EXPECT_EQ(count, 0);
  parent->DestroyNow();
  target->DestroyNow();
}

TEST(TYRNObjectSerialize, TreeLayoutAndLeftOutObjects) {
  TestNode* root = new TestNode(nullptr, "Root");
  root->count = 3;
  root->scale = 0.5;
  root->label = "a \"quoted\" label";
  // With no fields written the object keeps its name but gets no InstanceInfo.
  TestNode* empty = new TestNode(root, "Empty");
  empty->writeFields = 0;
  TestNode* refused = new TestNode(root, "Refused");
  // An object whose Serialize returns 0 is left out together with everything below it, so
  // UnderRefused is missing too.
  refused->serializeResult = 0;
  new TestNode(refused, "UnderRefused");
  new TYRNObject(root, "Plain");  // the base Serialize refuses

  PTNSubTree* tree = root->SerializeTree();
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(rendertest::TreeText(tree),
            "(TestNode SubTree\n"
            "  (Name String \"Root\")\n"
            "  (InstanceInfo SubTree\n"
            "    (Count Integer 3)\n"
            "    (Scale Double            0.50000000000)\n"
            "    (Label String \"a \\qquoted\\q label\")\n"
            "  )\n"
            "  (TestNode SubTree\n"
            "    (Name String \"Empty\")\n"
            "  )\n"
            ")");
  delete tree;
  root->SetSerializable(0);
  EXPECT_EQ(root->SerializeTree(), nullptr);
  root->DestroyNow();
}

// Records what reaches it as "name:code". Naming the subject in the constructor does not subscribe
// to anything; events arrive only after Attach.
class Watcher : public TYRNObserver {
 public:
  Watcher(TYRNObject* subject) : TYRNObserver(nullptr, "Watcher", subject) {}
  void Update(TYRNObject* subject, XOMEvent* event) override {
    seen.push_back(std::string(subject->GetNameRef()) + ":" + std::to_string(event->GetCode()));
  }
  std::vector<std::string> seen;
};

TEST(TYRNObjectObservers, AttachNotifyDetach) {
  TYRNObject* subject = new TYRNObject(nullptr, "Subject");
  Watcher* watcher = new Watcher(subject);
  EXPECT_EQ(watcher->GetSubject(), subject);
  EXPECT_EQ(watcher->IsA("TYRNObserver"), 1);
  // The registration is for one event code, so the refresh event passes by, and the last event
  // comes after Detach. One entry remains.
  subject->Attach(watcher, JMiscEvent::Code, EvImmediate);
  subject->Notify(new JMiscEvent);
  subject->Notify(new JViewRefreshEvent);
  subject->Detach(watcher, JMiscEvent::Code);
  subject->Notify(new JMiscEvent);
  EXPECT_EQ(watcher->seen, std::vector<std::string>{"Subject:706"});
  // The observer's destruction drops its registrations with the subject.
  subject->Attach(watcher, JMiscEvent::Code, EvNormal);
  watcher->DestroyNow();
  subject->Notify(new JMiscEvent);
  rendertest::RunDeferredDeletions();
  subject->DestroyNow();
}

TEST(TYRNObjectAction, DefaultDoesNothing) {
  TYRNObject* o = new TYRNObject(nullptr, "O");
  EXPECT_EQ(o->Action("Zoom", 0, nullptr), nullptr);
  // For a live object of the named class the check hands the pointer back, so it can be used
  // inside an expression.
  EXPECT_EQ(_AssertVerify(o, "TYRNObject", __FILE__, __LINE__), o);
  o->DestroyNow();
}

}  // namespace

}  // namespace tyrnobject_test

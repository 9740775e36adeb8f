/*
 * Checks the drawable base object's priority and shown flag, and the converter between raster and
 * device coordinates. The flag is watched through an event log, then both properties are written
 * to a parse tree and read back by the create function. Priorities are compared pairwise and over
 * a list, including against an object that has none. The converter is tried with and without the
 * output pointers and without a georeference.
 */
#include "cv/cvbase/graphobject.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/xom/containers.h"
#include "base/xom/parsetree.h"
#include "cv/appevents.h"
#include "eventlog.h"

namespace graphobject_test {

namespace {

TEST(TYRNGraphObject, ShownFlagTellsOnlyRealChanges) {
  auto* object = new TYRNGraphObject(nullptr, "Object");
  ModelEventLog log;
  log.Watch(object, JGOVisibilityChangedEvent::Code);
  object->SetDisplayable(1, 1);
  EXPECT_TRUE(log.codes.empty());
  // The second argument decides whether a change is announced. With 0 the flag changes silently,
  // and setting the value already held sends nothing even with 1.
  object->SetDisplayable(0, 0);
  EXPECT_EQ(object->GetDisplayable(), 0);
  EXPECT_TRUE(log.codes.empty());
  object->SetDisplayable(1, 1);
  EXPECT_EQ(log.codes.size(), 1u);
  object->DestroyNow();
}

TEST(TYRNGraphObject, KeysRoundTripAndMissingOnesKeepTheDefaults) {
  auto* object = new TYRNGraphObject(nullptr, "Object");
  object->SetPriority(7);
  object->SetDisplayable(0, 0);
  PTNSubTree tree("InstanceInfo");
  ASSERT_EQ(object->Serialize(&tree), 1);
  EXPECT_EQ(tree.GetChildAsInteger("GOPriority"), 7);
  EXPECT_EQ(tree.GetChildAsBool("GODisplayable"), 0);
  auto* copy = static_cast<TYRNGraphObject*>(CreateGraphObject(nullptr, "Copy", &tree));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetPriority(), 7);
  EXPECT_EQ(copy->GetDisplayable(), 0);
  // An empty tree still makes an object, with priority 0 and shown. A null tree makes none, and
  // Serialize into null answers 0.
  PTNSubTree empty("InstanceInfo");
  auto* plain = static_cast<TYRNGraphObject*>(CreateGraphObject(nullptr, "Plain", &empty));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetPriority(), 0);
  EXPECT_EQ(plain->GetDisplayable(), 1);
  EXPECT_EQ(CreateGraphObject(nullptr, "None", nullptr), nullptr);
  EXPECT_EQ(object->Serialize(nullptr), 0);
  for (TYRNObject* o :
       {static_cast<TYRNObject*>(object), static_cast<TYRNObject*>(copy), static_cast<TYRNObject*>(plain)})
    o->DestroyNow();
}

TEST(TYRNGraphObject, PriorityComparisonsAndTheSortingTest) {
  TYRNGraphObject* objects[3];
  for (auto*& o : objects) o = new TYRNGraphObject(nullptr, "Object");
  auto* other = new TYRNObject(nullptr, "Other");
  struct Case {
    // 1, 3, 2 needs sorting because 3 stands before 2. In 1, 1, 2 the equal neighbours count as
    // being in order.
    int p[3];
    int needsSorting;
  } cases[] = {{{1, 3, 2}, 1}, {{1, 1, 2}, 0}};
  for (const Case& c : cases) {
    auto* list = new XOMArray;
    for (int i = 0; i < 3; ++i) {
      objects[i]->SetPriority(c.p[i]);
      list->Add(objects[i]);
    }
    EXPECT_EQ(TYRNGraphObject::NeedsSorting(list), c.needsSorting);
  }
  EXPECT_EQ(TYRNGraphObject::NeedsSorting(nullptr), 0);
  // Equal priorities answer -1 both ways: not an ordering, so sorts use
  // the strict comparison, under which neither comes first.
  objects[0]->SetPriority(2);
  objects[1]->SetPriority(2);
  EXPECT_EQ(TYRNGraphObject::ComparePriority(objects[0], objects[1]), -1);
  EXPECT_EQ(TYRNGraphObject::ComparePriority(objects[1], objects[0]), -1);
  EXPECT_FALSE(TYRNGraphObject::PriorityLess(objects[0], objects[1]));
  EXPECT_FALSE(TYRNGraphObject::PriorityLess(objects[1], objects[0]));
  objects[1]->SetPriority(3);
  EXPECT_EQ(TYRNGraphObject::ComparePriority(objects[1], objects[0]), 1);
  // An object that is not a graph object has no priority and comes after those that have one,
  // whichever side it is passed on.
  EXPECT_EQ(TYRNGraphObject::ComparePriority(objects[0], other), -1);
  EXPECT_EQ(TYRNGraphObject::ComparePriority(other, objects[0]), 1);
  EXPECT_TRUE(TYRNGraphObject::PriorityLess(objects[0], other));
  EXPECT_FALSE(TYRNGraphObject::PriorityLess(other, objects[0]));
  for (auto* o : objects) o->DestroyNow();
  other->DestroyNow();
}

TEST(ViewConverter, RasterToDeviceFlipsAndGeorefNeedsAGeoref) {
  // The origin is (10, 20) and the height 100. Raster (15, 30) gives x = 15 - 10 = 5 and y = 100 -
  // (30 - 20) = 90, since device y runs the other way.
  ViewConverter plain(10, 20, 100, nullptr);
  double x = 0, y = 0;
  EXPECT_EQ(plain.RasterToDevice(15, 30, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 90);
  // Either output may be left out. The -1 shows that the y of the earlier call is not written
  // again.
  y = -1;
  EXPECT_EQ(plain.RasterToDevice(15, 30, &x, nullptr), 1);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(plain.MapToRaster(1, 2, &x, &y), 0);
  EXPECT_EQ(plain.GeorefToDevice(1, 2, &x, &y), 0);
  // Even the georeferencing converter answers 0 when it has been given no georeference.
  GeorefViewConverter placed(0, 0, 10, nullptr, nullptr);
  EXPECT_EQ(placed.GeorefToRaster(1, 2, &x, &y), 0);
}

}  // namespace

}  // namespace graphobject_test

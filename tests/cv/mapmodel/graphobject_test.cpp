/*
 * Exercises the graph object's shown flag, priority and saved keys, the coordinate converters, the
 * visitor that reopens hidden files, and the callback that unties a classification report. Events
 * are checked by counting them, either in a log or through the user data of a callback. The
 * visitor's case needs a project with its file manager and the map model installed before it opens
 * files and builds layers on them.
 */
#include "cv/mapmodel/graphobject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/omxrst/artregistry.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "base/xom/parsetree.h"
#include "cv/app/appevents.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/mapvectorlayer.h"
#include "cv/mapmodel/project.h"
#include "eventlog.h"
#include "polygonfilefixture.h"
#include "styletablefixture.h"

namespace graphobject_test {

namespace {

// The second argument decides whether a change is announced. Setting 1 over the initial 1 sends
// nothing even when asked to, hiding with 0 changes the flag silently, and showing again with 1
// sends the single event.
TEST(TYRNGraphObject, ShownFlagTellsOnlyRealChanges) {
  auto* object = new TYRNGraphObject(nullptr, "Object");
  ModelEventLog log;
  log.Watch(object, JGOVisibilityChangedEvent::Code);
  object->SetDisplayable(1, 1);
  EXPECT_TRUE(log.codes.empty());
  object->SetDisplayable(0, 0);
  EXPECT_EQ(object->GetDisplayable(), 0);
  EXPECT_TRUE(log.codes.empty());
  object->SetDisplayable(1, 1);
  EXPECT_EQ(log.codes.size(), 1u);
  object->DestroyNow();
}

// Serialize writes both keys to a node and CreateGraphObject reads them back. An empty node gives
// priority 0 and a shown object, whereas no node at all gives no object.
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
  // The list needs sorting once a lower priority follows a higher one, as the 2 after the 3 in 1,
  // 3, 2. Equal neighbours, as in 1, 1, 2, count as in order.
  struct Case {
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
  // An object that is not a graph object has no priority and goes behind one that has, whichever
  // side of the comparison it stands on.
  EXPECT_EQ(TYRNGraphObject::ComparePriority(objects[0], other), -1);
  EXPECT_EQ(TYRNGraphObject::ComparePriority(other, objects[0]), 1);
  EXPECT_TRUE(TYRNGraphObject::PriorityLess(objects[0], other));
  EXPECT_FALSE(TYRNGraphObject::PriorityLess(other, objects[0]));
  for (auto* o : objects) o->DestroyNow();
  other->DestroyNow();
}

TEST(ViewConverter, RasterToDeviceFlipsAndGeorefNeedsAGeoref) {
  // With the origin at 10, 20 and a height of 100, x becomes 15 - 10 = 5 and y becomes 100 - (30 -
  // 20) = 90.
  ViewConverter plain(10, 20, 100, nullptr);
  double x = 0, y = 0;
  EXPECT_EQ(plain.RasterToDevice(15, 30, &x, &y), 1);
  EXPECT_DOUBLE_EQ(x, 5);
  EXPECT_DOUBLE_EQ(y, 90);
  // A caller may ask for x alone: a null y output is accepted and the conversion still answers 1.
  y = -1;
  EXPECT_EQ(plain.RasterToDevice(15, 30, &x, nullptr), 1);
  EXPECT_EQ(y, -1);
  // These conversions answer 0 rather than a made-up position, so callers have to check the result
  // before they use the outputs.
  EXPECT_EQ(plain.MapToRaster(1, 2, &x, &y), 0);
  EXPECT_EQ(plain.GeorefToDevice(1, 2, &x, &y), 0);
  GeorefViewConverter placed(0, 0, 10, nullptr, nullptr);
  EXPECT_EQ(placed.GeorefToRaster(1, 2, &x, &y), 0);
}

// A selectable layer on a hidden file takes one more use of the file's
// entry; an unselectable layer is not visited, and a file the user opened
// is left alone.
TEST(ReopenHiddenFilesVisitor, OpensTheHiddenFileOfASelectableLayerAgain) {
  styletabletest::StyleFileProject project;
  ARTInitSystem();
  TKVAppInstallMapModel();
  const std::string hiddenPath = project.dir.file("hidden.zyq"), shownPath = project.dir.file("shown.zyq");
  const int segment = polygonfiletest::WritePolygonFile(hiddenPath, {{polygonfiletest::Square(0, 0, 10, 10), "a"}});
  polygonfiletest::WritePolygonFile(shownPath, {{polygonfiletest::Square(0, 0, 10, 10), "a"}});
  FMFileManager* files = GetProjectFileManager();
  ASSERT_NE(files, nullptr);
  const int hidden = files->OpenHiddenFile(hiddenPath.c_str(), "r");
  const int shown = files->OpenFile(shownPath.c_str(), "r");
  ASSERT_NE(hidden, -1);
  ASSERT_NE(shown, -1);
  auto* onHidden = new TYRNMapVectorLayer(hidden, segment, nullptr, 0);
  auto* onShown = new TYRNMapVectorLayer(shown, segment, nullptr, 0);
  ReopenHiddenFilesVisitor visitor;
  onHidden->SetSelectable(0);
  // Test decides what is worth a visit. It turns down the unselectable layer here and, further
  // down, an object that is not a layer.
  EXPECT_EQ(visitor.Test(*onHidden), 0);
  onHidden->SetSelectable(1);
  onShown->SetSelectable(1);
  EXPECT_EQ(visitor.Test(*onHidden), 1);
  TYRNObject plain(nullptr, "Plain");
  EXPECT_EQ(visitor.Test(plain), 0);
  // The layers may hold uses of their own by now, so the checks compare with the counts taken
  // here: the hidden file gains one use and stays hidden, the shown file gains none.
  const int hiddenUses = files->GetLayerCount(hidden), shownUses = files->GetLayerCount(shown);
  EXPECT_GE(hiddenUses, 1);
  EXPECT_EQ(visitor.Visit(*onHidden), 1);
  EXPECT_EQ(files->GetLayerCount(hidden), hiddenUses + 1);
  EXPECT_EQ(files->IsHidden(hidden), 1);
  EXPECT_EQ(visitor.Visit(*onShown), 1);
  EXPECT_EQ(files->GetLayerCount(shown), shownUses);
  EXPECT_EQ(files->GetLayerCount(-5), 0) << "no entry";
  onHidden->DestroyNow();
  onShown->DestroyNow();
}

// Counts into the int that the registration passes as user data, which gives each callback its own
// counter.
void NoteProjectChange(XOMEvent* event) { ++*static_cast<int*>(event->GetUserData()); }

// The object the report is tied to goes: the report's current-project
// callback on it goes along, other objects' callbacks stay.
TEST(ClassificationReport, ItsTieGoingTakesTheReportsProjectCallbackAlong) {
  auto* tie = new TYRNObject(nullptr, "Tie");
  TYRNObject report(nullptr, "Report"), other(nullptr, "Other");
  int reportCalls = 0, otherCalls = 0;
  // Both project callbacks sit on the tie with the same code and function. They differ in the
  // object given as fourth argument, and that tells the destroy callback which of them to take
  // away.
  tie->AddCallback(JCurrentProjectChangedEvent::Code, NoteProjectChange, EvImmediate, &report, &reportCalls);
  tie->AddCallback(JCurrentProjectChangedEvent::Code, NoteProjectChange, EvImmediate, &other, &otherCalls);
  tie->AddCallback(WObjectDestroyEvent::Code, ClassificationReportTieDestroyedCB, EvImmediate, &report, nullptr);
  // The destroy event is sent by hand, so the tie is still alive to deliver the second event,
  // which shows the callbacks that are left.
  tie->SendEvent(new WObjectDestroyEvent(tie));
  tie->SendEvent(new JCurrentProjectChangedEvent(tie));
  EXPECT_EQ(reportCalls, 0);
  EXPECT_EQ(otherCalls, 1);
  tie->DestroyNow();
}

}  // namespace

}  // namespace graphobject_test

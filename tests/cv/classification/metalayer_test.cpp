/*
 * Checks how the meta layers of a map area store their state, follow their member layers and go
 * away. The first tests work on bare objects: they build an area, drive one meta layer through
 * trees, setters or the closing of its file, then read the outcome from getters, from the event
 * codes the global hook recorded, or from the list of destroyed objects. The last test needs the
 * running program twice: one process saves a project and the next reads it, with a folder on disk
 * as their link. Recorded codes and addresses sit in file-wide vectors, so they are emptied before
 * a count or a watch starts. Changes that are handled from the queue show only after a drain.
 */
#include "cv/classification/metalayer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/stringlist.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "base/xom/containers.h"
#include "base/xom/events.h"
#include "base/xom/parsetree.h"
#include "cv/app/mapevents.h"
#include "cv/app/tkvapp.h"
#include "cv/classification/jms_sesedit.h"
#include "cv/classification/session.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/fmentries.h"
#include "cv/mapmodel/maparea.h"
#include "cv/mapmodel/mappctlayer.h"
#include "cv/mapmodel/project.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/viewer/analysiscommands.h"
#include "cv/viewer/viewercommands.h"
#include "guitestsupport.h"
#include "programstart.h"
#include "testsupport.h"

namespace metalayer_test {

// The codes of the events the meta layers send, seen through the global
// hook so that a layer made and dropped inside a call is seen too.
std::vector<int> gSent;
// The cast lets through a TYRNMetaLayer and the classes derived from it, so events of areas, files
// and plain map layers stay out of the counts.
void Record(XOMEvent* event) {
  if (dynamic_cast<TYRNMetaLayer*>(event->GetSource())) gSent.push_back(event->GetCode());
}
// Each comparison adds 1 or 0: with 5, 9, 5 recorded, Sent(5) is 2 and Sent(7) is 0.
int Sent(int code) {
  int n = 0;
  for (int c : gSent) n += c == code;
  return n;
}

// Puts the former hook back on leaving the scope, also when a failed ASSERT returns early from the
// test. The member holds what InstallEventHook returned, so scopes have to end in the reverse
// order of their start. The list is emptied here because it outlives a single test.
struct HookScope {
  HookScope() : former(InstallEventHook(Record)) { gSent.clear(); }
  ~HookScope() { InstallEventHook(former); }
  XOMEventHook former;
};

// Addresses of objects already destroyed. They may be compared but not dereferenced, and a later
// object could get the same address, so the list is emptied before a new watch.
std::vector<XOMEvObject*> gGone;
// The object has to be alive here. The lambda captures nothing, so it leaves the address in the
// file-wide list, where Gone looks for it.
void WatchGone(XOMEvObject* object) {
  object->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { gGone.push_back(e->GetSource()); }, EvImmediate, nullptr, nullptr);
}
bool Gone(XOMEvObject* object) { return std::find(gGone.begin(), gGone.end(), object) != gGone.end(); }

// Copies the strings so that lists compare by content and not by pointer. A null list and an empty
// one both give an empty vector; where the difference matters, the test checks the pointer itself.
std::vector<std::string> Names(StringList list) {
  std::vector<std::string> names;
  for (char** n = list; n && *n; ++n) names.emplace_back(*n);
  return names;
}

// Without channel names no "Slots" key is written and none come back;
// with them, "Slots" and "Slot%d" carry them in order.
TEST(MetaLayer, ChannelNamesRoundTripThroughSlots) {
  OwnDispatcher dispatcher;
  TYRNMetaLayer::RegisterClasses();
  auto* area = new TYRNMapArea();
  auto* plain = new TYRNMetaLayer(area, "Plain");
  PTNSubTree tree("InstanceInfo");
  ASSERT_TRUE(plain->Serialize(&tree));
  EXPECT_EQ(tree.GetChild("Slots", "PTNInteger"), nullptr);
  TYRNObject* back = TYRNMetaLayer::CreateFromTree(area, "Back", &tree);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(static_cast<TYRNMetaLayer*>(back)->GetChannelNames(), nullptr);

  // The closing nullptr marks the end of the list, so three names are counted. The cast only fits
  // the parameter type: these are literals and must not be written to.
  const char* names[] = {"Training Channel", "RGB Slot", "Result Channel", nullptr};
  plain->SetChannelNames(const_cast<char**>(names));
  // A tree of its own, so that nothing written by the first Serialize can be taken for the result
  // of this one.
  PTNSubTree full("InstanceInfo");
  plain->Serialize(&full);
  // Slots holds the count while the numbering starts at 0, so three names end at Slot2.
  EXPECT_EQ(full.GetChildAsInteger("Slots"), 3);
  EXPECT_STREQ(full.GetChildAsString("Slot2"), "Result Channel");
  auto* again = static_cast<TYRNMetaLayer*>(TYRNMetaLayer::CreateFromTree(area, "Again", &full));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Names(again->GetChannelNames()),
            (std::vector<std::string>{"Training Channel", "RGB Slot", "Result Channel"}));
  // The lower-case spelling takes out "RGB Slot": names match without regard to case, and the
  // other two keep their order.
  again->RemoveChannelName("rgb slot");
  EXPECT_EQ(Names(again->GetChannelNames()), (std::vector<std::string>{"Training Channel", "Result Channel"}));
  area->DestroyNow();
}

// Without members: not visible, showing sends nothing, the priority stays
// and a negative one is refused; a subtree that fails to read makes no
// layer and sends no event; type 0 looks for the result channel unless
// supervised.
TEST(MetaLayer, WithoutMembersAndFailedReads) {
  OwnDispatcher dispatcher;
  TYRNMetaLayer::RegisterClasses();
  auto* area = new TYRNMapArea();
  HookScope hook;
  auto* meta = new TYRNClassMetaLayer(area, "Lonely", 0, 0);
  EXPECT_EQ(meta->IsDisplayable(), 0);
  // Drops what the construction of the layer sent, so that the count below covers just the two
  // calls.
  gSent.clear();
  meta->SetDisplayable(1);
  meta->SetDisplayable(0);
  EXPECT_EQ(Sent(LYRPropertiesChangedEvent::Code), 0);
  ASSERT_TRUE(meta->SetPriority(7, 0));
  // With members this call takes the highest priority among them, as the last test checks; here
  // there is none to take, so 7 has to survive.
  meta->UpdatePriority();
  EXPECT_EQ(meta->GetPriority(), 7);
  EXPECT_EQ(meta->SetPriority(-1, 0), 0);
  EXPECT_EQ(meta->GetPriority(), 7);

  // Types 5 and 6 are paired with the flag that would give the other name under type 0. Type 0
  // supervised gives "Training Channel", yet type 5 supervised still gives "Result Channel", so
  // for these two the type decides.
  const struct {
    int type, supervised;
    const char* slot;
  } slots[] = {{0, 0, "Result Channel"},
               {0, 1, "Training Channel"},
               {5, 1, "Result Channel"},
               {6, 0, "Training Channel"},
               {3, 0, "Classified Image"}};
  for (const auto& s : slots) {
    meta->SetMetaLayerType(s.type);
    meta->SetSupervised(s.supervised);
    EXPECT_STREQ(meta->ClassifiedSlotName(), s.slot) << s.type << "/" << s.supervised;
  }

  // Type 5 is also in the good tree below, so it is the priority of -4 that makes this read fail,
  // just as SetPriority refuses -1.
  PTNSubTree bad("InstanceInfo");
  bad.AddChild(new PTNInteger("MetaLayerType", 5));
  bad.AddChild(new PTNInteger("Priority", -4));
  // Taken before the failing read: a half-made layer left behind in the area would raise the
  // count.
  const int children = area->GetChildCount();
  gSent.clear();
  EXPECT_EQ(TYRNClassMetaLayer::CreateFromTree(area, "Broken", &bad), nullptr);
  EXPECT_EQ(Sent(JMiscChangedEvent::Code), 0);
  EXPECT_EQ(area->GetChildCount(), children);
  // Has no Priority key: leaving it out is accepted, unlike a negative value.
  PTNSubTree good("InstanceInfo");
  good.AddChild(new PTNInteger("MetaLayerType", 5));
  good.AddChild(new PTNInteger("IsSupervised", 1));
  auto* read = static_cast<TYRNClassMetaLayer*>(TYRNClassMetaLayer::CreateFromTree(area, "Read", &good));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetMetaLayerType(), 5);
  EXPECT_EQ(read->IsSupervised(), 1);
  // The list was last emptied before the failed read, which added none, so the single event comes
  // from this read.
  EXPECT_EQ(Sent(JMiscChangedEvent::Code), 1);
  area->DestroyNow();
}

// The classified image's file going destroys the meta layer and its
// session.
TEST(ClassMetaLayer, TheClassifiedFileGoingTakesTheMetaLayerAndSession) {
  OwnDispatcher dispatcher;
  ALLRegister();
  TYRNInstallDataAccessHooks();
  TYRNMetaLayer::RegisterClasses();
  TempDir dir;
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, dir.file("c.zyq").c_str(), 4, 4, 2, 1, "BAND");
  ASSERT_NE(fp, nullptr);
  TYRNFile* file = fp2TYRNFile(fp);
  auto* area = new TYRNMapArea();
  auto* image = dynamic_cast<TYRNRasterLayer*>(file->GetLayerRef(2, 2));
  ASSERT_NE(image, nullptr);
  auto* result = new TYRNMapPCTLayer(image);
  result->SetName("Result Channel");
  // The layer names its meta layer and its slot before that meta layer exists. "Classes" has to
  // equal the name given to the meta layer below, or the two would not find each other.
  result->SetMetaLayerName("Classes", "Result Channel");
  area->AddLayer(result, 0, 0);
  auto* meta = new TYRNClassMetaLayer(area, "Classes", 0, 0);
  auto* session = new TYRNSession(file, image);
  meta->SetSession(session);
  const char* names[] = {"Result Channel", nullptr};
  meta->SetChannelNames(const_cast<char**>(names));
  OwnDispatcher::Drain();  // the change is followed from the queue
  EXPECT_EQ(meta->GetClassifiedLayer(), result);
  EXPECT_EQ(meta->GetWatchedFile(), file);
  EXPECT_EQ(meta->GetSession(), session);
  gGone.clear();
  WatchGone(meta);
  WatchGone(session);
  // From here on meta and session serve only as addresses to look up, since closing the file is
  // expected to destroy both.
  GDBClose(fp);
  OwnDispatcher::Drain();
  EXPECT_TRUE(Gone(meta));
  EXPECT_TRUE(Gone(session));
  area->DestroyNow();
}

// In the running program, a supervised session's Accept makes a
// classification meta layer over its three layers; the project saved and
// read back (in a program of its own) shows, hides and orders the three
// together.
// Each fresh process runs the test again from its start: the two share a
// folder named after the process that runs them both.
std::string SharedFolder(const TempDir& dir, pid_t owner) {
  // The folder lies beside the temporary one, not in it: for /tmp/a and process 41 it is
  // /tmp/metalayer-41. It therefore does not depend on which temporary folder each process got.
  return std::filesystem::path(dir.path()).parent_path() / ("metalayer-" + std::to_string(owner));
}

TEST(ClassMetaLayer, AcceptMakesItAndAProjectKeepsIt) {
  TempDir here;
  IN_FRESH_PROCESS([&] {
    // The parent of the fresh process is the one running the test, so getppid here, getppid in the
    // second process and getpid at the end all give the same number.
    const std::string folder = SharedFolder(here, getppid());
    std::filesystem::create_directories(folder);
    // Left for the second process; the folder goes at the end.
    const TempDir& dir = *new TempDir(folder.c_str());
    const std::string saved = folder + "/classes.gpr";
    ASSERT_NE(programstart::StartOnNewImage(dir, 8, 8, 5), nullptr);
    TYRNProject* project = ViewerProject();
    FMGDBFile* entry = project->GetFileManager()->FindByName(dir.file("scene.zyq").c_str());
    ASSERT_NE(entry, nullptr);
    // Each map is detached before it is destroyed, so that the project moves on to the next and
    // the loop can end. With no map left, the one found after Accept must have been made since.
    while (TYRNObject* map = project->GetCurrentMap()) {
      map->ChangeParent(nullptr);
      map->DestroyNow();
    }
    OwnDispatcher::Drain();
    ASSERT_NE(TYRNGetClassificationHooks()->createMetaLayer, nullptr);
    TYRNFile* file = fp2TYRNFile(entry->GetGDBFile());
    TYRNSession* session = TYRNSession::OpenForLayer(file, file->GetLayerRef(2, 4));
    ASSERT_NE(session, nullptr);
    session->SetSupervised(1);
    TYRNSessionEditPanel::Open(session, 1);
    OwnDispatcher::Drain();
    TYRNSessionEditPanel* panel = TYRNSessionEditPanel::GetPanel();
    ASSERT_NE(panel, nullptr);
    // Training and result go to different rows, 3 and 4, so that the two slots cannot be mistaken
    // for one another.
    panel->ClickCell(panel->GetTrainingColumn(), 3);
    panel->ClickCell(panel->GetResultColumn(), 4);
    panel->ClickCell(TYRNSessionEditPanel::kInputColumn, -1);
    panel->Accept();
    OwnDispatcher::Drain();

    auto* map = dynamic_cast<TYRNMap*>(project->GetCurrentMap());
    ASSERT_NE(map, nullptr);
    TYRNMapArea* area = map->GetCurrentArea();
    auto* meta = dynamic_cast<TYRNClassMetaLayer*>(area->GetNamedChild("Classification MetaLayer"));
    ASSERT_NE(meta, nullptr) << "the real meta layer, not a stand-in";
    EXPECT_EQ(meta->IsSupervised(), 1);
    EXPECT_EQ(meta->GetSession(), session);
    EXPECT_EQ(TYRNClassMetaLayerKind(meta), 0);
    EXPECT_EQ(Names(meta->GetChannelNames()),
              (std::vector<std::string>{"Training Channel", "RGB Slot", "Result Channel"}));
    // Being supervised, the layer follows "Training Channel" and not the result, as the row {0, 1}
    // of the slot table above has it.
    EXPECT_EQ(meta->GetClassifiedLayer(), area->FindLayerByName("Training Channel"));
    EXPECT_EQ(meta->GetWatchedFile(), file);
    EXPECT_EQ(session->GetClassMetaLayer(), meta);
    ASSERT_EQ(project->SaveProject(saved.c_str()), 1);
  });

  IN_FRESH_PROCESS([&] {
    const std::string saved = SharedFolder(here, getppid()) + "/classes.gpr";
    // The second program starts on an unrelated image in a folder of its own, so what it knows of
    // the meta layer comes from the saved project.
    TempDir home;
    ASSERT_NE(programstart::StartOnNewImage(home, 4, 4, 1), nullptr);
    ASSERT_EQ(GetTKVApp()->ReadProjectFile(saved.c_str()), 1);
    TYRNProject* reopened = GetTKVApp()->GetProject(0);
    ASSERT_NE(reopened, nullptr);
    OwnDispatcher::Drain();
    auto* readMap = dynamic_cast<TYRNMap*>(reopened->GetCurrentMap());
    ASSERT_NE(readMap, nullptr);
    TYRNMapArea* readArea = readMap->GetCurrentArea();
    ASSERT_NE(readArea, nullptr);
    auto* back = dynamic_cast<TYRNClassMetaLayer*>(readArea->GetNamedChild("Classification MetaLayer"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->IsSupervised(), 1);
    EXPECT_EQ(Names(back->GetChannelNames()),
              (std::vector<std::string>{"Training Channel", "RGB Slot", "Result Channel"}));
    // The array is the caller's to delete, further down. The member lambda holds it by reference
    // and so must not be called after that.
    XOMArray* members = back->GetMapLayers();
    ASSERT_NE(members, nullptr);
    ASSERT_EQ(members->GetCount(), 3);
    auto member = [&](int i) { return static_cast<TYRNMapLayer*>((*members)[i]); };
    back->SetDisplayable(0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(member(i)->IsDisplayable(), 0) << member(i)->GetNameRef();
    EXPECT_EQ(back->IsDisplayable(), 0);
    back->SetDisplayable(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(member(i)->IsDisplayable(), 1) << member(i)->GetNameRef();
    int highest = 0;
    // The expected value is worked out from the members, so the check does not hang on the numbers
    // stored in the project.
    for (int i = 0; i < 3; ++i) highest = std::max(highest, member(i)->GetPriority());
    back->UpdatePriority();
    EXPECT_EQ(back->GetPriority(), highest);
    delete members;
    back->ArrangeChannels();
    std::vector<std::string> order;
    // Children are taken in the area's order, and layers that name no meta layer are passed over.
    // The result runs opposite to the slots: the last slot, "Result Channel", comes first.
    for (int i = 0; i < readArea->GetChildCount(); ++i)
      if (auto* layer = dynamic_cast<TYRNMapLayer*>(readArea->GetChild(i)))
        if (layer->GetMetaLayerName()) order.emplace_back(layer->GetNameRef());
    EXPECT_EQ(order, (std::vector<std::string>{"Result Channel", "RGB Slot", "Training Channel"}));
    EXPECT_NE(back->GetSession(), nullptr) << "the restored meta layer opens its session again";
    OwnDispatcher::Drain();
  });
  // Uses getpid, since this is the process whose number the other two used as their parent's.
  std::filesystem::remove_all(SharedFolder(here, getpid()));
}

}  // namespace metalayer_test

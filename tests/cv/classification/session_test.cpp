#include "cv/classification/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnfile.h"
#include "base/render/objects/tyrnrasterlayer.h"
#include "cv/classification/classinfo.h"
#include "cv/classification/classlist.h"
#include "cv/classification/sessionevents.h"
#include "cv/mapmodel/mappctlayer.h"
#include "guitestsupport.h"
#include "testsupport.h"

namespace session_test {

// A native file of ten 8-bit channels with the metadata entries given per
// channel.
FILE* TenChannels(const TempDir& dir, const std::vector<std::pair<int, std::string>>& metadata = {},
                  const char* mode = nullptr) {
  ALLRegister();
  TYRNInstallDataAccessHooks();
  const std::string path = dir.file("session.zyq");
  FILE* fp = GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), 16, 16, 10, 1, "BAND");
  for (const auto& entry : metadata) {
    HeapList md(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, entry.first, nullptr));
    StringList list = AddStringToList(md.release(), entry.second.c_str());
    md.reset(list);
    GDBMetaDataIO(fp, 1, GDB_LAYERTYPE_IMAGE, entry.first, list);
  }
  if (mode) {
    GDBClose(fp);
    fp = GDBOpen(path.c_str(), mode);
  }
  return fp;
}

std::string Entry(FILE* fp, int channel, const char* key) {
  HeapList md(GDBMetaDataIO(fp, 0, GDB_LAYERTYPE_IMAGE, channel, nullptr));
  const char* value = FetchAuxEntry(md.get(), key);
  return value ? value : "<none>";
}

struct Fixture {
  explicit Fixture(FILE* handle) : fp(handle), file(fp2TYRNFile(handle)) {}
  ~Fixture() {
    TYRNSession::SetCurrent(nullptr);
    for (TYRNSession* s : sessions) s->DestroyNow();
    GDBClose(fp);
  }
  TYRNSession* On(int channel) {
    sessions.push_back(new TYRNSession(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, channel)));
    return sessions.back();
  }
  FILE* fp;
  TYRNFile* file;
  std::vector<TYRNSession*> sessions;
};

// The session on channel 10 of a ten-channel file: inputs in ascending
// order, references into the same file, the training reference of a
// supervised session, the scaling entries only in the result channel, and
// the same session read back.
TEST(SessionTest, StoredFormRoundTrip) {
  OwnDispatcher dispatcher;
  TempDir dir;
  Fixture f(TenChannels(dir));
  TYRNSession* s = f.On(10);
  s->SetName("Forest map");
  s->SetDescription("Summer scene");
  s->SetTrainingChannel(10);
  s->SetResultChannel(4);
  for (int c : {5, 2, 9}) s->AddInputChannel(c);
  s->AddVisualChannel(3);
  s->CreateClassList(nullptr, "|");
  s->Sync(1);

  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Input_00_REF"), "gdb:/{IMG:2}");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Input_01_REF"), "gdb:/{IMG:5}");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Input_02_REF"), "gdb:/{IMG:9}");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Training_REF"), "gdb:/{IMG:10}");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Result_REF"), "gdb:/{IMG:4}");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Type"), "Supervised");
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Name"), "Forest map");
  EXPECT_EQ(Entry(f.fp, 10, "SCALING_MIN"), "<none>") << "the training channel is not the result";

  TYRNSession* back = f.On(10);
  EXPECT_STREQ(back->GetName(), "Forest map");
  EXPECT_STREQ(back->GetDescription(), "Summer scene");
  EXPECT_EQ(back->IsSupervised(), 1);
  EXPECT_EQ(back->GetTrainingChannel(), 10);
  EXPECT_EQ(back->GetResultChannel(), 4);
  EXPECT_EQ(back->GetVisualChannel(0), 3);
  int count = 0;
  int* inputs = back->GetInputChannels(&count);
  EXPECT_EQ(std::vector<int>(inputs, inputs + count), (std::vector<int>{2, 5, 9}));
  delete[] inputs;

  // Written into the result channel, the scaling entries come too.
  s->SetTrainingChannel(4);
  s->Sync(1);
  EXPECT_EQ(Entry(f.fp, 4, "SCALING_MIN"), "0");
  EXPECT_EQ(Entry(f.fp, 4, "SCALING_MAX"), "255");
}

TEST(SessionTest, LoadingAndChannelLists) {
  OwnDispatcher dispatcher;
  struct Case {
    const char* type;
    int supervised;
  } cases[] = {{nullptr, 1}, {"unsupervised", 0}, {"UNSUPERVISED", 0}, {"Supervised", 1}, {"other", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type ? c.type : "no type");
    TempDir dir;
    std::vector<std::pair<int, std::string>> md = {{3, "MS_Session_Desc: d"}};
    if (c.type) md.push_back({3, std::string("MS_Session_Type: ") + c.type});
    Fixture f(TenChannels(dir, md));
    EXPECT_EQ(f.On(3)->IsSupervised(), c.supervised);
  }

  TempDir dir;
  Fixture f(TenChannels(dir));
  TYRNSession* s = f.On(1);
  for (int c = 20; c > 3; --c) s->AddInputChannel(c);  // seventeen channels
  int count = 0;
  int* inputs = s->GetInputChannels(&count);
  ASSERT_EQ(count, 16);
  EXPECT_EQ(inputs[0], 4);
  EXPECT_EQ(inputs[1], 6) << "the lowest (5) went when the seventeenth came";
  EXPECT_EQ(inputs[15], 20);
  delete[] inputs;
  for (int c : {7, 8, 9, 1}) s->AddVisualChannel(c);
  int* visual = s->GetVisualChannels(&count);
  EXPECT_EQ(std::vector<int>(visual, visual + count), (std::vector<int>{8, 9, 1})) << "the oldest went";
  delete[] visual;
  EXPECT_EQ(s->RemoveVisualChannel(9), 1);
  EXPECT_EQ(s->RemoveVisualChannel(42), 2);
}

// Every "MS_Session_*" entry goes before a write: a stale training entry
// of an unsupervised session and the name after the definition write.
TEST(SessionTest, WritesReplaceEveryFormerEntry) {
  OwnDispatcher dispatcher;
  TempDir dir;
  Fixture f(TenChannels(dir, {{2, "MS_Session_Training_REF: gdb:/{IMG:7}"}, {2, "MS_Session_Name: Old"}}));
  TYRNSession* s = f.On(2);
  EXPECT_EQ(s->GetTrainingChannel(), 7);
  s->SetSupervised(0);
  s->SetResultChannel(2);
  s->WriteDefinition(2);
  EXPECT_EQ(Entry(f.fp, 2, "MS_Session_Training_REF"), "<none>");
  EXPECT_EQ(Entry(f.fp, 2, "MS_Session_Name"), "<none>");
  EXPECT_EQ(Entry(f.fp, 2, "MS_Session_Type"), "Unsupervised");
  EXPECT_EQ(Entry(f.fp, 2, "SCALING_MIN"), "<none>");
}

// Sync(0) writes only after a change; the reserved classes follow the
// algorithm.
TEST(SessionTest, SyncAndReservedClasses) {
  OwnDispatcher dispatcher;
  TempDir dir;
  Fixture f(TenChannels(dir));
  TYRNSession* s = f.On(10);
  s->SetTrainingChannel(10);
  s->AddInputChannel(1);
  s->CreateClassList(nullptr, "|");
  s->Sync(0);
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Type"), "<none>") << "nothing changed, nothing written";
  s->SendEvent(new WSessionModifiedEvent(s));
  dispatcher.Drain();
  s->Sync(0);
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Type"), "Supervised");
  EXPECT_EQ(s->IsModified(), 0);

  TYRNClassInfoList* list = s->GetClassList();
  s->SetAlgorithm(2);
  ASSERT_NE(list->FindClass(0), nullptr);
  ASSERT_NE(list->FindClass(255), nullptr);
  EXPECT_EQ(list->FindClass(0)->GetColor().GetRed(), 0);
  EXPECT_EQ(list->FindClass(255)->GetColor().GetRed(), 255);
  s->SetAlgorithm(3);
  EXPECT_NE(list->FindClass(0), nullptr);
  EXPECT_EQ(list->FindClass(255), nullptr);
  s->SetAlgorithm(4);
  EXPECT_EQ(list->FindClass(0), nullptr);
  EXPECT_EQ(list->FindClass(255), nullptr);
}

// With map layers, Sync(1) writes the training map layer's channel and
// the result map layer's, the scaling entries only into the result.
TEST(SessionTest, SyncWritesTheMapLayersChannels) {
  OwnDispatcher dispatcher;
  TempDir dir;
  Fixture f(TenChannels(dir));
  auto image = [&](int channel) { return dynamic_cast<TYRNRasterLayer*>(f.file->GetLayerRef(2, channel)); };
  TYRNOwned<TYRNMapPCTLayer> training(new TYRNMapPCTLayer(image(10)));
  TYRNOwned<TYRNMapPCTLayer> result(new TYRNMapPCTLayer(image(6)));
  f.sessions.push_back(new TYRNSession(training.get()));
  TYRNSession* s = f.sessions.back();
  EXPECT_EQ(s->GetKeyChannel(), 10);
  s->SetTrainingLayer(training.get());
  EXPECT_EQ(s->GetTrainingChannel(), 10);
  s->SetResultChannel(6);
  s->AddInputChannel(1);
  s->CreateClassList(nullptr, "|");
  s->Sync(1);
  EXPECT_EQ(Entry(f.fp, 10, "MS_Session_Result_REF"), "gdb:/{IMG:6}");
  EXPECT_EQ(Entry(f.fp, 6, "MS_Session_Type"), "<none>") << "no result target yet";
  s->SetResultMapLayer(result.get());
  EXPECT_EQ(s->HasResultTarget(), 1);
  s->Sync(1);
  EXPECT_EQ(Entry(f.fp, 6, "MS_Session_Input_00_REF"), "gdb:/{IMG:1}");
  EXPECT_EQ(Entry(f.fp, 6, "SCALING_MAX"), "255");
  EXPECT_EQ(Entry(f.fp, 10, "SCALING_MAX"), "<none>");
}

TEST(SessionTest, OneCurrentSession) {
  OwnDispatcher dispatcher;
  TempDir dir;
  FILE* fp = TenChannels(dir);
  TYRNFile* file = fp2TYRNFile(fp);
  TYRNSession* first = TYRNSession::OpenForLayer(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 1));
  EXPECT_EQ(TYRNSession::GetCurrent(), first);
  int destroyed = 0;
  first->AddCallback(
      WObjectDestroyEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
      &destroyed);
  TYRNSession* second = TYRNSession::OpenForLayer(file, file->GetLayerRef(GDB_LAYERTYPE_IMAGE, 2));
  EXPECT_EQ(destroyed, 1) << "opening a second session destroys the first";
  EXPECT_EQ(TYRNSession::GetCurrent(), second);
  second->DestroyNow();
  EXPECT_EQ(TYRNSession::GetCurrent(), nullptr);
  dispatcher.Drain();
  GDBClose(fp);
}

// A read-only file refuses the write and keeps what it had.
TEST(SessionTest, ReadOnlyFileKeepsItsEntries) {
  OwnDispatcher dispatcher;
  TempDir dir;
  Fixture f(TenChannels(dir, {{1, "MS_Session_Desc: kept"}}, "r"));
  TYRNSession* s = f.On(1);
  s->SetDescription("new");
  s->WriteDefinition(1);
  EXPECT_EQ(Entry(f.fp, 1, "MS_Session_Desc"), "kept");
}

}  // namespace session_test

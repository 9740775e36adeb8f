/*
 * Checks what lies beneath the file ids: the layer infos an entry builds for its file, the
 * iterators over entries and layers, what happens to a file that is also held open outside the
 * manager, what an entry saves, and the factories that entries and layer infos answer with.
 * Several tests prepare a file through the data access layer, close it and then open it through
 * the manager, so that the entry finds the content already there. Where another handle is kept
 * open on purpose, the order of the closes is the point of the test.
 */
#include "cv/mapmodel/fmentries.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/gdbopen.h"
#include "base/gdb/core/segments.h"
#include "base/gdb/raster/chanframe.h"
#include "base/gdb/raster/chansize.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/render/objects/tyrnevents.h"
#include "base/render/objects/tyrnfile.h"
#include "base/xom/dispatcher.h"
#include "base/xom/parsetree.h"
#include "cv/mapmodel/guifactory.h"
#include "cv/mapmodel/messagecentre.h"
#include "eventlog.h"
#include "fmtestsupport.h"

namespace fmentries_test {

namespace {

using TypeAndNumber = std::vector<std::pair<int, int>>;

// Gives the (type, number) pairs in the order the iterator yields them. Kind 0 walks all infos, -1
// all but the file's own, a layer type just that type, and 65654 the channels with joins. A null
// entry yields an empty list.
TypeAndNumber Walk(FMGDBFile* entry, int kind) {
  TypeAndNumber seen;
  FMLayerIterator walk;
  walk.Start(entry, kind);
  for (FMLayerInfo* info = walk.First(); info; info = walk.Next())
    seen.emplace_back(info->GetLayerType(), info->GetLayerNumber());
  return seen;
}

// The position of a layer type in the data access layer's type table.
int TablePosition(int type) {
  int position = 0;
  // An entry of type -1 ends the table; a type not found before it gives -1.
  for (const GDBLayerTypeEntry* t = gasTypeTable; t->type != -1; ++t, ++position)
    if (t->type == type) return position;
  return -1;
}

TEST_F(FileManagerTest, LayerInfosFollowTheFileThenChannelsThenSegmentsByType) {
  const std::string path = Native("layers.zyq", 2);
  {
    // Written and closed before the manager opens the file, so these segments are found when the
    // entry is built, unlike the one added further down.
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    GDBCreateLayer(fp, "roads", "Roads", "");
    GDBSegCreate(fp, "mask", "Mask", 101);
    GDBClose(fp);
  }
  const int id = manager->OpenFile(path.c_str(), "r+");
  FMGDBFile* entry = manager->FindById(id);
  ASSERT_NE(entry, nullptr);

  const TypeAndNumber all = Walk(entry, 0);
  // At least five: the file, two channels, the vector layer and the mask.
  ASSERT_GE(all.size(), 5u);
  EXPECT_EQ(all[0].first, 1);
  EXPECT_EQ(all[1], std::make_pair(2, 1));
  EXPECT_EQ(all[2], std::make_pair(2, 2));
  // Items 0 to 2 are checked above, so item 3 is the first segment and the comparisons start with
  // the pair 3 and 4. The order meant is that of the type table.
  for (size_t i = 4; i < all.size(); ++i) {
    EXPECT_LE(TablePosition(all[i - 1].first), TablePosition(all[i].first)) << i;
    EXPECT_NE(all[i].first, 182);
  }
  EXPECT_EQ(Walk(entry, 116).size(), 1u);
  EXPECT_EQ(Walk(entry, 101).size(), 1u);
  const TypeAndNumber butFile = Walk(entry, -1);
  EXPECT_EQ(butFile, TypeAndNumber(all.begin() + 1, all.end()));
  EXPECT_EQ(Walk(nullptr, 0), TypeAndNumber{});

  // The caller owns the array that GetLayers returns.
  std::unique_ptr<XOMArray> channels(manager->GetLayers(id, 2));
  ASSERT_NE(channels, nullptr);
  EXPECT_EQ(channels->GetCount(), 2);
  FMLayerInfo* second = manager->FindLayer(id, 2, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetFileId(), id);
  EXPECT_EQ(second->GetFileManager(), manager.get());
  EXPECT_EQ(second->GetGDBFile(), manager->GetFileHandle(id));
  // The file has two channels, so asking for a third gives null.
  EXPECT_EQ(manager->FindLayer(id, 2, 3), nullptr);

  // A segment added to the file later gets its info, sorted in by type,
  // then number, and the entry passes the news on.
  static int passedOn;
  passedOn = 0;
  entry->AddCallback(
      JDataLayerAddedEvent::Code, [](XOMEvent*) { ++passedOn; }, EvImmediate, nullptr, nullptr);
  TYRNFile* file = entry->GetTYRNFile();
  // Created through the entry's own TYRNFile, not through a separate handle as before; the entry
  // has to pick it up while open.
  ASSERT_GT(file->SegCreate("second", "Second mask", 101), 0);
  const TypeAndNumber after = Walk(entry, 0);
  TypeAndNumber sorted = after;
  // Sorting starts at the second item because the file's own info stays in front. If the new info
  // had merely been put at the end, the walk would differ from this sorted copy.
  std::stable_sort(sorted.begin() + 1, sorted.end(),
                   [](auto& a, auto& b) { return a.first != b.first ? a.first < b.first : a.second < b.second; });
  EXPECT_EQ(after, sorted);
  EXPECT_EQ(Walk(entry, 101).size(), 2u);
  EXPECT_EQ(after.size(), all.size() + 1);
  EXPECT_EQ(passedOn, 1);
}

TEST_F(FileManagerTest, FileIteratorMasksAndNames) {
  const int mine = manager->OpenFile(Native("mine.zyq").c_str(), "r");
  const int temp = manager->CreateTempFile(3, 8, 8, 1, 1, "");
  const int unseen = manager->OpenFile(Native("unseen.zyq").c_str(), "r");
  manager->SetUserVisible(unseen, 0);
  ASSERT_NE(temp, -1);

  struct Case {
    int mask;
    std::vector<int> ids;
  } cases[] = {{6, {mine}}, {15, {mine, temp, unseen}}, {1 | 8, {temp}}, {10, {unseen}}};
  // Each mask joins one of 1 and 2 with one of 4 and 8, or takes all four. 6 (2 + 4) gives the
  // ordinary visible file, 10 (2 + 8) the one made invisible, 9 (1 + 8) the temporary one and 15
  // all three.
  for (const Case& c : cases) {
    std::vector<int> seen;
    FMFileIterator walk;
    walk.Start(manager.get(), c.mask);
    for (FMGDBFile* entry = walk.First(); entry; entry = walk.Next()) {
      EXPECT_EQ(walk.Current(), entry);
      seen.push_back(entry->GetFileId());
    }
    EXPECT_EQ(seen, c.ids) << c.mask;
  }
  FMFileIterator walk;
  walk.Start(manager.get(), 6);
  // NameList needs no call of First before it; Start is enough.
  EXPECT_EQ(TakeList(walk.NameList(1)), std::vector<std::string>{dir.file("mine.zyq")});
  walk.Destroy();
  // After Destroy the iterator has nothing left to walk and answers null until it is started
  // again.
  EXPECT_EQ(walk.First(), nullptr);
}

TEST_F(FileManagerTest, OpenWarningsGoToTheMessageCentreWhichIsOpened) {
  static int opened;
  opened = 0;
  ScopedAction centre("OpenMessageCentre", [](TYRNAction*, TYRNObject*, int, VORNNode**) -> VORNNode* {
    ++opened;
    return nullptr;
  });
  // Emptied first, so that a message found below must come from this open.
  GetMessageCentre()->ClearMessages();
  WriteFile(dir.file("warn.fmf"), "FMWA");
  ASSERT_NE(manager->OpenFile(dir.file("warn.fmf").c_str(), "r"), -1);
  EXPECT_EQ(opened, 1);
  EXPECT_GE(GetMessageCentre()->GetMessageCount(), 1);

  // A quiet open leaves the centre closed.
  manager->OpenFile(Native("quiet.zyq").c_str(), "r");
  EXPECT_EQ(opened, 1);
}

TEST_F(FileManagerTest, ClosingTraces) {
  TraceCapture traces(1);
  EXPECT_EQ(FMGDBFile::DeleteClosedFile(200, dir.file("x.zyq").c_str()), 0);
  EXPECT_EQ(FMGDBFile::DeleteClosedFile(3, nullptr), 0);
  EXPECT_NE(traces.text().find("File not closed.  Cannot delete file that is not closed\n"), std::string::npos);

  // Someone else holds the same data set open: one reference is closed.
  const std::string path = Native("shared.zyq");
  FILE* elsewhere = GDBOpen(path.c_str(), "r+");
  ASSERT_NE(elsewhere, nullptr);
  const int id = manager->OpenFile(path.c_str(), "r+");
  // The manager's open gives back the handle already held here and adds a reference to it, so
  // there are two at this point.
  ASSERT_EQ(manager->GetFileHandle(id), elsewhere);
  // Drops the earlier traces, so the text checked next stems from the close.
  traces.clear();
  manager->CloseFile(id, 0);
  EXPECT_NE(traces.text().find("Closing " + path + " in TYRN but still open in GDB.\n"), std::string::npos)
      << traces.text();
  // Of two references one is left, which belongs to this test and is released by the GDBClose
  // below.
  EXPECT_EQ(fpGetRefCount(elsewhere), 1);
  GDBClose(elsewhere);
}

TEST_F(FileManagerTest, TemporaryFileHeldElsewhereGoesOnlyAfterItsLastClose) {
  const int id = manager->CreateTempFile(3, 8, 8, 1, 1, "");
  ASSERT_NE(id, -1);
  const std::string path = manager->FindById(id)->GetPath();
  FILE* elsewhere = GDBOpen(path.c_str(), "r+");
  ASSERT_EQ(elsewhere, manager->GetFileHandle(id));

  // Even a forced close gives up just the manager's own reference and leaves the file on disk.
  manager->CloseFile(id, 1);
  // The other holder still reads through its handle, and the file is there.
  ASSERT_TRUE(fpValidate(elsewhere));
  EXPECT_EQ(fpGetRefCount(elsewhere), 1);
  EXPECT_EQ(GDBChanNum(elsewhere), 1);
  EXPECT_EQ(access(path.c_str(), F_OK), 0);

  GDBClose(elsewhere);
  // The next close of any entry finds the file free and deletes it.
  manager->CloseFile(manager->OpenFile(Native("other.zyq").c_str(), "r"), 1);
  EXPECT_NE(access(path.c_str(), F_OK), 0);

  // Nobody else holding it: it goes at once.
  const int alone = manager->CreateTempFile(3, 8, 8, 1, 1, "");
  const std::string alonePath = manager->FindById(alone)->GetPath();
  manager->CloseFile(alone, 1);
  EXPECT_NE(access(alonePath.c_str(), F_OK), 0);
}

TEST_F(FileManagerTest, EntriesSaveTheirAccessAndVisibilityButTemporaryOnesNothing) {
  const std::string path = Native("saved.zyq");
  struct Case {
    const char* mode;
    bool heldForUpdate;
    int fileAccess;  // -1: not written
  } cases[] = {{"r+", false, -1}, {"r", false, 1}, {"r", true, 1}};
  for (const Case& c : cases) {
    // Opened ahead of the manager, so that an entry asked for with "r" shares a handle open for
    // update. It must still save 1, the access asked for, and not that of the handle.
    FILE* elsewhere = c.heldForUpdate ? GDBOpen(path.c_str(), "r+") : nullptr;
    const int id = manager->OpenFile(path.c_str(), c.mode);
    FMGDBFile* entry = manager->FindById(id);
    ASSERT_NE(entry, nullptr);
    PTNSubTree info("InstanceInfo");
    EXPECT_EQ(entry->Serialize(&info), 1);
    // A missing FileAccess is turned into -1: access for update is not written, while read access
    // is saved as 1.
    EXPECT_EQ(info.GetChild("FileAccess") ? info.GetChildAsInteger("FileAccess") : -1, c.fileAccess) << c.mode;
    EXPECT_EQ(info.GetChildAsInteger("UserVisible"), 1);
    manager->CloseFile(id, 1);
    if (elsewhere) GDBClose(elsewhere);
  }
  const int temp = manager->CreateTempFile(3, 8, 8, 1, 1, "");
  PTNSubTree info("InstanceInfo");
  // Besides returning 0, the call must leave the tree empty, or a useless entry could be saved.
  EXPECT_EQ(manager->FindById(temp)->Serialize(&info), 0);
  EXPECT_EQ(info.GetChildren().GetCount(), 0);
}

TEST_F(FileManagerTest, JoinedChannelsKindMatchesOnlyChannelsWithJoins) {
  const std::string path = Native("joined.zyq", 2);
  {
    FILE* fp = GDBOpen(path.c_str(), "r+");
    ASSERT_NE(fp, nullptr);
    // Only the second of the two channels gets a join, so the special kind must pick out {2, 2},
    // while kind 2 still gives both.
    ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 2, "Join1_Layer", "gdb:table.zyq/{VEC:1}"), 0);
    GDBClose(fp);
  }
  FMGDBFile* entry = manager->FindById(manager->OpenFile(path.c_str(), "r"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(Walk(entry, 65654), (TypeAndNumber{{2, 2}}));
  EXPECT_EQ(Walk(entry, 2), (TypeAndNumber{{2, 1}, {2, 2}}));
}

TEST_F(FileManagerTest, LayerInfoDropsItsDescriptionOnDescriptionAndRemapEvents) {
  FMGDBFile* entry = manager->FindById(manager->OpenFile(Native("described.zyq").c_str(), "r+"));
  ASSERT_NE(entry, nullptr);
  FMLayerInfo* info = entry->FindLayerInfo(2, 1);
  ASSERT_NE(info, nullptr);
  static int resent;
  resent = 0;
  info->AddCallback(
      JDescriptionChangedEvent::Code, [](XOMEvent*) { ++resent; }, EvImmediate, nullptr, nullptr);
  TYRNLayer* layer = info->GetLayer();
  ASSERT_NE(layer, nullptr);

  // A new description reaches the info as 725; a remap (773) alone must
  // also drop the cache, and each is passed on once.
  struct Case {
    const char* description;  // null: only a remap
  } cases[] = {{"First look"}, {nullptr}, {"Second look"}};
  for (const Case& c : cases) {
    // Reading the description also fills the cache; otherwise a text kept too long could not show
    // up after the change. Null is taken as empty.
    const std::string before = info->GetFullDescription() ? info->GetFullDescription() : "";
    const int resentBefore = resent;
    if (c.description)
      layer->SetDescription(c.description);
    else
      layer->SendEvent(new JDataLayerRemappedEvent(layer));
    Pump();
    EXPECT_EQ(resent, resentBefore + 1) << (c.description ? c.description : "remap");
    // A remap brings no new text to look for, so its case ends with the count of events passed on.
    if (!c.description) continue;
    const std::string after = info->GetFullDescription() ? info->GetFullDescription() : "";
    EXPECT_NE(after, before) << c.description;
    // The full description may hold more than the text set, so it is searched for that text, not
    // compared with it.
    EXPECT_NE(after.find(c.description), std::string::npos) << after;
  }
}

TEST_F(FileManagerTest, EntriesAnswerFactoriesThatBuildNothing) {
  FMGDBFile* entry = manager->FindById(manager->OpenFile(Native("plain.zyq").c_str(), "r"));
  ASSERT_NE(entry, nullptr);
  FMLayerInfo* info = entry->FindLayerInfo(2, 1);
  ASSERT_NE(info, nullptr);
  struct Case {
    TYRNFactoryBuilder* builder;
    const char* factoryClass;
  } cases[] = {{entry, "FCTRY_FMGDBFileUI"}, {info, "FCTRY_FMFileInfoUI"}};
  for (const Case& c : cases) {
    TYRNFactory* factory = c.builder->GetFactory();
    ASSERT_NE(factory, nullptr) << c.factoryClass;
    EXPECT_STREQ(factory->GetClassName(), c.factoryClass);
    EXPECT_STREQ(factory->GetNameRef(), c.factoryClass);
    // The factory is bound to the very entry or layer info that was asked, not to one shared by
    // its class.
    EXPECT_EQ(factory->GetBuilder(), c.builder);
    EXPECT_TRUE(factory->IsA("GUIFactory"));
    auto* gui = dynamic_cast<GUIFactory*>(factory);
    ASSERT_NE(gui, nullptr);
    // The factory exists, yet this call and the four after it give null, so code that asks an
    // entry for its interface has to accept null.
    EXPECT_EQ(gui->CreateGUI(nullptr), nullptr);
    EXPECT_EQ(gui->CreateGUIElement(nullptr, "Files"), nullptr);
    EXPECT_EQ(gui->CreateToolbars(nullptr), nullptr);
    EXPECT_EQ(gui->CreatePopup(nullptr, nullptr), nullptr);
    EXPECT_EQ(gui->CreateTreeItem(nullptr, nullptr, 0), nullptr);
    // The factory is kept by its builder: a second request gives the same object.
    EXPECT_EQ(c.builder->GetFactory(), factory);
  }
}

}  // namespace

}  // namespace fmentries_test

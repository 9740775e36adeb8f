/*
 * Checks how style tables and symbol sets without a file of their own get paired with file names,
 * and what saving them then does on disk. Building the fixture's project sets gCurrent, and a map
 * made on it takes the tables that a case adds. The duo lists and the walks start from gCurrent
 * and so reach those tables through the map. A case then saves through a duo list, a namer or a
 * saver, and judges the outcome by the table's file id and by the files themselves. Dialogs are
 * answered by a scripted asker, which has to be put back after use.
 */
#include "cv/mapmodel/styleduos.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "../../base/gdbfrmts/zyqdsk/zyqdsk_reader.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/vector/gdblayer.h"
#include "base/gdb/vector/shapes.h"
#include "base/gdbfrmts/registration.h"
#include "base/low/diskfile.h"
#include "base/low/vocabulary.h"
#include "base/omxrst/artsymbols.h"
#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/savelayers.h"
#include "cv/mapmodel/tyrnmap.h"
#include "cv/styles/stylecommands.h"
#include "platform/nw/nwtest.h"
#include "styletablefixture.h"
#include "testsupport.h"
#include "wux/display.h"
#include "wux/yxt/yxtcustomdialog.h"

namespace styleduos_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::kStyleLayer;
using styletabletest::StyleFileProject;

// Lists a folder without the names that start with a dot, which drops "." and ".." but hidden
// files too. A folder that can't be opened gives an empty list, and the order is whatever readdir
// yields, so compare sizes and not positions.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  return names;
}

// A table whose write leaves half a file behind and fails.
class FailingRST : public RSTIndirect {
 public:
  FailingRST() : RSTIndirect(1, "Broken", 0) {}
  // Returning 0 reports the failure, after the half-written file is already there. A null name
  // writes nothing but still counts as a call.
  int Save(const char* name, int) override {
    ++calls;
    if (name) WriteFile(name, "half");
    return 0;
  }
  // A duo's Save() also returns 0 when it has no file name, so this count is what proves that a
  // write was really tried.
  int calls = 0;
};

// Runs the body with the working directory moved to the folder.
template <class F>
void InFolder(const std::string& dir, F&& body) {
  char former[4096];
  ASSERT_NE(getcwd(former, sizeof former), nullptr);
  ASSERT_EQ(chdir(dir.c_str()), 0);
  body();
  // A fatal assertion inside the body returns from the body alone, so control still gets here and
  // the process-wide working directory is put back.
  ASSERT_EQ(chdir(former), 0);
}

class StyleDuosTest : public testing::Test {
 protected:
  // Members are built before SetUp() runs, and building the project is what sets gCurrent, so the
  // map belongs to this case's project.
  void SetUp() override { map = new TYRNMap(gCurrent, "M"); }
  // Makes a table with no file behind it, which is what the duo lists and the namer look for. A
  // nonzero surround marks it as a surround table. The returned pointer stays good after AddRST(),
  // and the cases use it to look at the table once it has been saved.
  RSTIndirect* AddNew(const char* name, int surround) {
    auto* rst = new RSTIndirect(1, name, 0);
    rst->SetForSurround(surround);
    map->AddRST(rst);
    return rst;
  }
  StyleFileProject project;
  TYRNMap* map = nullptr;
};

}  // namespace

TEST_F(StyleDuosTest, OnlyTablesWithoutAFileOfTheirOwnAndOutsideSurroundsArePaired) {
  // This table is made from the id of an open file, Rivers.rst, so it stands for the tables that
  // need no pairing.
  const int fileId = project.Files()->OpenFile(project.path.c_str(), "r");
  map->AddRST(RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer));
  {
    RSTDuoList list;
    list.Collect(gCurrent);
    EXPECT_EQ(list.GetChildCount(), 0) << "every table has a visible file of its own";
  }
  RSTIndirect* fresh = AddNew("Fresh", 0);
  // This table has no file either, so the single child expected below shows that the surround flag
  // is enough to keep it out.
  AddNew("Frame", 1);
  RSTDuoList list;
  list.Collect(gCurrent);
  ASSERT_EQ(list.GetChildCount(), 1);
  auto* duo = dynamic_cast<RSTDuo*>(list.GetChild(0));
  ASSERT_NE(duo, nullptr);
  EXPECT_EQ(duo->GetRST(), fresh);
  EXPECT_EQ(duo->Save(), 0) << "a duo without a file name is skipped";
}

TEST_F(StyleDuosTest, NewTablesAreNamedAfterTheProjectOrInTheCurrentFolder) {
  TempDir work;
  InFolder(work.path(), [&] {
    // The unnamed project: surround tables as "surround.rst", then the next
    // free name; other tables as "new.rst".
    RSTIndirect* first = AddNew("Frame", 1);
    RSTIndirect* second = AddNew("Legend", 1);
    RSTIndirect* plain = AddNew("Roads", 0);
    // This is the name the fixture gives its project. With it the namer picks names in the current
    // folder, which is why the walk runs inside InFolder().
    RSTNewFileNamer namer("<unnamed project>");
    TYRNVisitingIterator walk;
    WalkMapRSTs(walk, namer, *gCurrent);
    for (RSTIndirect* rst : {first, second, plain}) EXPECT_NE(rst->GetFileId(), -1) << rst->GetName();
    EXPECT_EQ(std::string(project.Files()->GetFileName(first->GetFileId())), work.file("surround.rst"));
    EXPECT_EQ(std::string(project.Files()->GetFileName(plain->GetFileId())), work.file("new.rst"));
    // Two surround tables compete for one name. The second one's exact name is left open: it has
    // to differ from "surround.rst" and pass DKCheck().
    const std::string next = project.Files()->GetFileName(second->GetFileId());
    EXPECT_NE(next, work.file("surround.rst"));
    EXPECT_TRUE(DKCheck(next.c_str()));
    EXPECT_NE(ReadFile(work.file("new.rst")).find("Roads"), std::string::npos);
  });
  // A named project: beside it, the surround's with "_srd".
  const std::string town = project.dir.file("town.gpr");
  // The three tables of the first walk have file ids by now, so this walk has these two left to
  // name. From town.gpr the surround table gets town_srd.rst and the other town.rst; the case
  // itself creates no town.gpr.
  RSTIndirect* frame = AddNew("Frame2", 1);
  RSTIndirect* roads = AddNew("Roads2", 0);
  RSTNewFileNamer namer(town.c_str());
  TYRNVisitingIterator walk;
  WalkMapRSTs(walk, namer, *gCurrent);
  EXPECT_EQ(std::string(project.Files()->GetFileName(frame->GetFileId())), project.dir.file("town_srd.rst"));
  EXPECT_EQ(std::string(project.Files()->GetFileName(roads->GetFileId())), project.dir.file("town.rst"));
}

TEST_F(StyleDuosTest, AChosenFileIsReplacedOnlyByAWrittenTable) {
  const std::string target = project.dir.file("chosen.rst");
  WriteFile(target, "old table");
  auto* broken = new FailingRST;
  map->AddRST(broken);
  RSTDuoList list;
  list.Collect(gCurrent);
  ASSERT_EQ(list.GetChildCount(), 1);
  auto* duo = static_cast<RSTDuo*>(list.GetChild(0));
  duo->SetFileName(target.c_str());
  EXPECT_EQ(duo->Save(), 0);
  EXPECT_EQ(broken->calls, 1);
  EXPECT_EQ(ReadFile(target), "old table") << "a failed write keeps the file that was there";
  // Taken after the failed save, when chosen.rst is already in the folder, so a good save that
  // replaces it must leave the number of entries as it is.
  const std::vector<std::string> before = Entries(project.dir.path());

  // The broken table still has no file, so left in the map it would be paired again and the second
  // list would hold two children.
  map->RemoveRST(broken);
  RSTIndirect* fresh = AddNew("Fresh", 0);
  RSTDuoList second;
  second.Collect(gCurrent);
  ASSERT_EQ(second.GetChildCount(), 1);
  static_cast<RSTDuo*>(second.GetChild(0))->SetFileName(target.c_str());
  second.SaveAll();
  EXPECT_NE(ReadFile(target).find("Fresh"), std::string::npos);
  // However the contents reached the disk, the table's file id has to resolve to the chosen name
  // afterwards.
  EXPECT_EQ(std::string(project.Files()->GetFileName(fresh->GetFileId())), target);
  EXPECT_EQ(Entries(project.dir.path()).size(), before.size()) << "nothing is left beside the file";
}

// The questions asked, with their titles and buttons, and the answers
// given in turn (0 once they run out: closed without an answer).
struct Questions {
  // Ask() is static and has no object to keep anything in, so titles and answers live in function
  // statics. They last from one round to the next, and whoever starts a round has to reset them.
  static std::vector<std::string>& Titles() {
    static std::vector<std::string> titles;
    return titles;
  }
  static std::vector<int>& Answers() {
    static std::vector<int> answers;
    return answers;
  }
  static int Ask(YXTCustomDialog* dialog) {
    Titles().push_back(dialog->GetText() ? dialog->GetText() : "");
    // The title was pushed first, so the size is this question's number counted from 1. With
    // answers {1, 3} the second question sees size 2 and takes Answers()[1], which is 3; a third
    // would see size 3 and get 0.
    const int answer = Titles().size() <= Answers().size() ? Answers()[Titles().size() - 1] : 0;
    // The title has been copied by now, so the dialog can go.
    dialog->DestroyNow();
    return answer;
  }
};

TEST_F(StyleDuosTest, SymbolSetWalksCountAndAskAboutNewSymbolsSetBySet) {
  // Two tables: one with two sets only in memory, one with none.
  RSTIndirect* first = AddNew("First", 0);
  AddNew("Plain", 0);
  ASSERT_EQ(ARTCreateSymbolDataSet(first->GetREPStyleList(), "a.sym", GDB_FORMAT_MEMORY), 1);
  ASSERT_EQ(ARTCreateSymbolDataSet(first->GetREPStyleList(), "b.sym", GDB_FORMAT_MEMORY), 1);

  SymbolDataSetCounter counter;
  MapSymbolDataSetIterator maps;
  maps.Visit(counter, *map);
  EXPECT_EQ(counter.visited, 2);
  EXPECT_EQ(counter.withNewSymbols, 2);
  EXPECT_EQ(counter.withChangedDescription, 0);
  // The project's walk meets the same sets through its maps, and an object
  // that is no map visits nothing.
  SymbolDataSetCounter all;
  ChildMapsSymbolDataSetIterator children;
  children.Visit(all, *gCurrent);
  // A lower bound, because this walk covers the project's maps and not just the one map counted
  // above.
  EXPECT_GE(all.visited, 2);
  SymbolDataSetCounter none;
  MapSymbolDataSetIterator notMap;
  notMap.Visit(none, *first);
  EXPECT_EQ(none.visited, 0);

  // The questions stand on a screen.
  std::unique_ptr<WUXDisplay> screen;
  // A default display may exist already. If not, one is made here, and the pointer takes it away
  // at the end of the case.
  if (!WUXDisplay::GetDefaultDisplay()) {
    NWTestReset(800, 600, 24);
    screen.reset(new WUXDisplay("Screen", wuxEnd));
  }
  ASSERT_NE(WUXDisplay::GetDefaultDisplay(), nullptr);
  const SVLQuestionAsker former = SVLSetQuestionAsker(Questions::Ask);
  struct Case {
    const char* what;
    // Button numbers, as the cases name them: 1 is Yes, 2 Yes To All, 3 No, 4 No To All and 5
    // Cancel.
    std::vector<int> answers;
    size_t asked, collected;
    int cancelled;
  };
  const Case cases[] = {
      {"Yes To All at the first takes both with one question", {2}, 1, 2, 0},
      {"No To All at the first takes neither", {4}, 1, 0, 0},
      {"Yes then No", {1, 3}, 2, 1, 0},
      {"Cancel at the first stops the walk there", {5}, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Ask() picks its answer by the number of titles, so one left from the round before would
    // shift the answers.
    Questions::Titles().clear();
    Questions::Answers() = c.answers;
    // A new collector for each round, so that a "to all" answer or a cancel does not carry over.
    NewSymbolsCollector collector;
    MapSymbolDataSetIterator walk;
    walk.Visit(collector, *map);
    EXPECT_EQ(Questions::Titles().size(), c.asked);
    EXPECT_EQ(static_cast<size_t>(collector.GetCollected().GetCount()), c.collected);
    EXPECT_EQ(collector.IsCancelled(), c.cancelled);
    EXPECT_EQ(walk.Aborted(), c.cancelled);
    if (!Questions::Titles().empty()) EXPECT_EQ(Questions::Titles()[0], "New Symbols Detected");
  }
  // With one set expected the question has no "to all" answers: its second
  // button passes the set over.
  Questions::Titles().clear();
  // Here 2 refuses the first set and 1 takes the second: two questions, one set collected. If 2
  // still meant Yes To All, there would be one question and two sets.
  Questions::Answers() = {2, 1};
  NewSymbolsCollector single(1);
  MapSymbolDataSetIterator walk;
  walk.Visit(single, *map);
  ASSERT_EQ(Questions::Titles().size(), 2u);
  EXPECT_EQ(Questions::Titles()[0], "New Symbol Detected");
  EXPECT_EQ(single.GetCollected().GetCount(), 1);
  SVLSetQuestionAsker(former);
  first->UnlinkAllSymbolDataSet();
}

TEST_F(StyleDuosTest, NewSymbolSetsArePairedAndModifiedOnesSaved) {
  RSTIndirect* rst = AddNew("Symbols", 0);
  ARTStyleList_t* list = rst->GetREPStyleList();
  // A symbol file on disk, linked, then changed; and one only in memory.
  const std::string onDisk = project.dir.file("trees.sym");
  {
    // A separate style list makes the file and is then destroyed, so the table under test gets
    // this set by linking a file and not by creating it. That is what keeps it from counting as
    // new.
    ARTStyleList_t* maker = ARTAllocStyleList();
    ASSERT_EQ(ARTCreateSymbolDataSet(maker, onDisk.c_str(), GDB_FORMAT_NATIVE), 1);
    ARTDestroyStyleList(maker);
  }
  ASSERT_EQ(rst->LinkSymbolDataSet(onDisk.c_str()), 1);
  ASSERT_EQ(ARTCreateSymbolDataSet(list, "fresh.sym", GDB_FORMAT_MEMORY), 1);
  const int disk = rst->GetSymbolFileIndex(onDisk.c_str());
  const int memory = rst->GetSymbolFileIndex("fresh.sym");
  ASSERT_GE(disk, 0);
  ASSERT_GE(memory, 0);
  for (int index : {disk, memory}) {
    // Both sets get the same one-point symbol. For the linked set this is the change that marks it
    // modified, as asserted after the loop.
    GDBLayer_t* layer = list->symbols[index].layer;
    const GDBVertex at{1, 1, 0};
    const int32_t shape = GDBCreateShape(layer, -1);
    GDBSetVertices(layer, shape, 1, &at);
    ASSERT_NE(ARTSetSymbolUsingIndex(list, 7, "tree", &shape, 1, index), 0);
  }
  ASSERT_TRUE(ARTGetSymbolDataSet(list, disk)->modified);

  SYMDuoList duos;
  duos.Collect(gCurrent);
  ASSERT_EQ(duos.GetChildCount(), 1) << "the set on disk is not new";
  auto* duo = static_cast<SYMDuo*>(duos.GetChild(0));
  EXPECT_EQ(duo->GetSymbolDataSet()->GetIndex(), memory);

  // The saver deals with the modified set that already has a file. The set in memory has to wait
  // until its duo is given a name.
  SYMSaver saver;
  TYRNVisitingIterator walk;
  WalkMapSymbolSets(walk, saver, *gCurrent);
  EXPECT_FALSE(walk.Aborted());
  EXPECT_FALSE(ARTGetSymbolDataSet(list, disk)->modified) << "the modified set was saved";

  const std::string chosen = project.dir.file("chosen.sym");
  // These bytes are no symbol file, so reading the target back as a native file below proves that
  // it was replaced.
  WriteFile(chosen, "old symbols");
  duo->SetFileName(chosen.c_str());
  ASSERT_EQ(duos.GetChildCount(), 1);
  duos.SaveAll();
  EXPECT_FALSE(rst->IsNewSymbols(memory)) << "the set now lives in the chosen file";
  // Read back from outside: a native file holding the one symbol layer.
  zyqtest::File written(chosen);
  int vectors = 0;
  // Entries are numbered from 1 with 16 to a table block, so two blocks would mean entries 1 to
  // 32.
  for (int n = 1; n <= written.h.tableBlocks * 16; ++n) {
    const zyqtest::Entry e = written.entry(n);
    vectors += (e.state == 'A' || e.state == 'L') && e.type == 116;
  }
  EXPECT_EQ(vectors, 1);
  EXPECT_GE(rst->GetSymbolFileIndex(chosen.c_str()), 0);
  // The symbol files stay open until their last table lets go of them.
  rst->UnlinkAllSymbolDataSet();
}

}  // namespace styleduos_test

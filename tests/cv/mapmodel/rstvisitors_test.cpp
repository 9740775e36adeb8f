/*
 * Checks the visitors that count, find and save the style tables (RSTs) of a project's maps. One
 * fixture map holds a modified table that belongs to a file and three modified ones that belong to
 * none, and the iterators carry each visitor over them. For the saver a scripted dialog takes the
 * user's place: its queued answers decide which tables are collected and whether the walk aborts.
 * Its queues are static, so they are refilled before each walk.
 */
#include "cv/mapmodel/rstvisitors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cv/mapmodel/filemanager.h"
#include "cv/mapmodel/rst.h"
#include "cv/mapmodel/rstmgr.h"
#include "cv/mapmodel/tyrnmap.h"
#include "styletablefixture.h"
#include "testsupport.h"

namespace rstvisitors_test {

namespace {

using styletabletest::gCurrent;
using styletabletest::kStyleLayer;
using styletabletest::StyleFileProject;

// The answers the dialog gives, in turn, and what it was asked.
struct Dialog {
  static inline std::vector<int> answers;
  static inline std::vector<std::string> asked;
  // Takes one answer off the front per question. With none left it returns 0, the same value as a
  // dialog closed without a button.
  static int Ask(const char* name, const char* title, const char* message, const char* buttons) {
    asked.push_back(std::string(name) + "|" + title + "|" + message + "|" + buttons);
    if (answers.empty()) return 0;
    const int answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
};

// A map holding one table of a file (modified) and three new ones.
struct RSTMap {
  StyleFileProject project;
  TYRNMap* map = nullptr;
  std::vector<RSTAbstract*> fresh;
  RSTMap() {
    map = new TYRNMap(gCurrent, "M");
    const int fileId = project.Files()->OpenFile(project.path.c_str(), "r");
    RSTAbstract* filed = RSTMgr::GetIndirectRSTForFile(fileId, kStyleLayer);
    map->AddRST(filed);
    // The flag is set on all four tables, so only the missing file can make the other three count
    // as new.
    filed->SetModifiedFlag(1);
    for (const char* name : {"A", "B", "C"}) {
      auto* rst = new RSTIndirect(1, name, 0);
      rst->SetModifiedFlag(1);
      map->AddRST(rst);
      fresh.push_back(rst);
    }
  }
  // Aborted is reported only when the saver and the iterator agree, so a saver that cancels
  // without stopping the walk fails the cancel cases.
  std::vector<RSTAbstract*> Saved(const std::vector<int>& answers, int* aborted) {
    Dialog::answers = answers;
    Dialog::asked.clear();
    NewRSTSaver saver;
    ProjectMapRSTIterator walk;
    walk.Visit(saver, *gCurrent);
    *aborted = saver.Aborted() && walk.Aborted();
    std::vector<RSTAbstract*> out;
    for (int i = 0; i < saver.GetRSTs().GetCount(); ++i) out.push_back(static_cast<RSTAbstract*>(saver.GetRSTs()[i]));
    return out;
  }
};

TEST(RSTVisitors, ATableWithoutAFileCountsAsNewAndTheFinderStopsAtTheModifiedOne) {
  IN_FRESH_PROCESS([] {
    RSTMap fixture;
    RSTCounter counter;
    MapRSTIterator tables;
    tables.TestThenVisit(counter, *fixture.map);
    EXPECT_EQ(tables.LastCount(), 4);
    EXPECT_EQ(counter.total, 4);
    EXPECT_EQ(counter.fresh, 3);
    EXPECT_EQ(counter.modified, 1) << "a modified table without a file is new, not modified";

    ModifiedRSTFinder finder;
    MapRSTIterator find;
    find.TestThenVisit(finder, *fixture.map);
    // The table of the file was added first, so the finder must stop at index 0.
    EXPECT_EQ(find.ObjectAbortedOn(), fixture.map->GetRST(0));
    MapRSTIterator notAMap;
    // A map iterator given the project instead of a map must visit nothing.
    notAMap.Visit(finder, *gCurrent);
    EXPECT_EQ(notAMap.LastCount(), 0);
  });
}

TEST(RSTVisitors, TheSaverAsksPerNewTableUntilToAllOrCancel) {
  IN_FRESH_PROCESS([] {
    TYRNSetQuestionDialog(Dialog::Ask);
    RSTMap fixture;
    const auto& f = fixture.fresh;
    struct Case {
      std::vector<int> answers;
      std::vector<RSTAbstract*> saved;
      size_t questions;
      int aborted;
    } cases[] = {
        {{2}, {f[0], f[1], f[2]}, 1, 0},  // Yes To All on the first
        {{4}, {}, 1, 0},                  // No To All on the first
        {{1, 3, 1}, {f[0], f[2]}, 3, 0},  // Yes, No, Yes
        {{1, 5}, {f[0]}, 2, 1},           // Cancel on the second keeps the first
        {{0}, {}, 1, 1},                  // the dialog closed without a button
    };
    // The cases share one fixture: saving only collects tables here, so A, B and C are new again
    // for the next case.
    for (const Case& c : cases) {
      int aborted = 0;
      EXPECT_EQ(fixture.Saved(c.answers, &aborted), c.saved) << c.answers.size();
      EXPECT_EQ(Dialog::asked.size(), c.questions);
      EXPECT_EQ(aborted, c.aborted);
    }
    // These are the questions of the last case, whose walk began at table A again.
    EXPECT_EQ(Dialog::asked[0],
              "NewRSTsDetectedD|New Representations Detected|Do you want to save the new representation \n\"A\"?|"
              "@@Yes|@YesToAll:Yes To All|@@No|@NoToAll:No To All|@@Cancel");
    TYRNSetQuestionDialog(nullptr);
  });
}

}  // namespace

}  // namespace rstvisitors_test

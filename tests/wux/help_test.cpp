/*
 * Drives the help viewer on the headless screen through a small tree of topics and checks what a
 * user would see: title, button states, lists, dialogs and written files. Topics are set by path
 * or reached through named buttons and list lines, and each one shown is appended to the history,
 * which the checks read back. Some reactions are queued, so those tests run the dispatcher or
 * Drain before they look. A settable clock replaces the real one where timing matters.
 */
#include "wux/help.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/low/utilities.h"
#include "base/xom/dispatcher.h"
#include "helpfixture.h"
#include "platform/clock/clock.h"
#include "wux/fileselector.h"
#include "wux/label.h"
#include "wux/menu.h"

namespace help_test {

namespace {

// The time TestClock reports, in microseconds. It moves only when a test assigns it, so a timed
// wait ends exactly where the test says.
int64_t gNow = 0;
int64_t TestClock() { return gNow; }

}  // namespace

TEST_F(HelpTest, AnUnknownPathWarnsAndParentAndTopClimbTheTree) {
  MakeViewer();
  viewer_->SetTopic("a|b|c");
  EXPECT_TRUE(viewer_->IsShowing());
  EXPECT_EQ(Title(), "File: A  Topic: c");
  EXPECT_TRUE(Sensitive("ParentB"));
  EXPECT_TRUE(Sensitive("TopB"));
  const std::string text = viewer_->GetTextBlock()->GetText();
  EXPECT_NE(text.find("Text of c."), std::string::npos) << text;

  // The root exists but the rest of the path does not. The failed lookup leaves title, text and
  // history at c, and the dialog quotes the path as it was asked for.
  viewer_->SetTopic("a|nowhere");
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].type, 3);
  EXPECT_EQ(dialogs_[0].title, "Help Error");
  EXPECT_EQ(dialogs_[0].text, "Requested help topic not found: a|nowhere");
  EXPECT_EQ(dialogs_[0].buttons, "OK");
  EXPECT_EQ(Title(), "File: A  Topic: c");
  EXPECT_EQ(viewer_->GetTextBlock()->GetText(), text);
  EXPECT_EQ(HistoryEntries(), (std::vector<std::string>{"A|b|c"}));

  // ParentB climbs one step, from A|b|c to A|b. TopB goes to the root, whose topic name is empty;
  // nothing lies above it, so both buttons become insensitive.
  Press(viewer_, "ParentB");
  EXPECT_EQ(Title(), "File: A  Topic: b");
  Press(viewer_, "TopB");
  EXPECT_EQ(Title(), "File: A  Topic: ");
  EXPECT_FALSE(Sensitive("ParentB"));
  EXPECT_FALSE(Sensitive("TopB"));
  EXPECT_EQ(HistoryEntries(), (std::vector<std::string>{"A|b|c", "A|b", "A"}));
  // Next walks the reading order: the document's first topic after its top.
  Press(viewer_, "NextB");
  EXPECT_EQ(Title(), "File: A  Topic: b");
}

TEST_F(HelpTest, BackWalksTheHistoryWhichKeepsEveryTopicShown) {
  MakeViewer();
  for (const char* topic : {"a|b|c", "a|b|Zulu", "a|x"}) viewer_->SetTopic(topic);
  EXPECT_TRUE(Sensitive("BackB"));
  Press(viewer_, "BackB");
  EXPECT_EQ(Title(), "File: A  Topic: Zulu");
  EXPECT_TRUE(Sensitive("BackB"));
  Press(viewer_, "BackB");
  EXPECT_EQ(Title(), "File: A  Topic: c");
  EXPECT_FALSE(Sensitive("BackB"));
  // Going back appends too: the three topics set are followed by Zulu and c from the two presses.
  // The place Back has reached is therefore separate from the end of the history, and BackB goes
  // insensitive at the oldest topic although five entries exist.
  EXPECT_EQ(HistoryEntries(), (std::vector<std::string>{"A|b|c", "A|b|Zulu", "A|x", "A|b|Zulu", "A|b|c"}));

  // The history window lists root and name, the newest line selected.
  Press(viewer_, "HistoryB");
  WUXHelpHistory* history = viewer_->GetHistory();
  ASSERT_NE(history->GetWindow(), nullptr);
  EXPECT_TRUE(history->GetWindow()->IsShowing());
  const std::vector<std::string> lines = Entries(history->GetList());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "A                    - c");
  EXPECT_EQ(lines[2], "A                    - x");
  EXPECT_EQ(history->GetList()->GetSelection(), 4);
  // Choosing a line shows its topic, and the open window follows.
  history->GetList()->SetSelection(2, 1, 0);
  // Passing 1 as the second argument is enough to have the choice acted on. Where a test passes 0,
  // it sends the WUXSelectEvent itself.
  EXPECT_EQ(Title(), "File: A  Topic: x");
  EXPECT_EQ(Entries(history->GetList()).size(), 6u);
}

TEST_F(HelpTest, TheRingKeepsTheLast128Topics) {
  MakeViewer();
  const char* topics[] = {"a|b|c", "a|b|Zulu", "a|x"};
  // One topic more than the ring holds. The entry of i = 0, a|b|c, drops out; i = 1 is the new
  // front, and i = 128 gives 128 % 3 = 2, so a|x is the back.
  for (int i = 0; i < 129; ++i) viewer_->SetTopic(topics[i % 3]);
  const std::vector<std::string> entries = HistoryEntries();
  ASSERT_EQ(entries.size(), 128u);
  // The first topic shown is gone; the second is the oldest now.
  EXPECT_EQ(entries.front(), "A|b|Zulu");
  EXPECT_EQ(entries.back(), "A|x");
  // The entry before the newest came from i = 127, and 127 % 3 = 1 picks Zulu.
  Press(viewer_, "BackB");
  EXPECT_EQ(Title(), "File: A  Topic: Zulu");
}

TEST_F(HelpTest, TheHyperListSortsWithoutCaseAndJumps) {
  MakeViewer();
  viewer_->SetTopic("a|b");
  // Unsorted, the list has the subtopics in document order, then the see-also link marked with
  // three dots.
  EXPECT_EQ(Entries(viewer_->GetHyperList()), (std::vector<std::string>{"c", "alpha", "Zulu", "ALPHA", "Xray..."}));
  viewer_->GetSortMenu()->SetSelection(1, 1, 0);
  const std::vector<std::string> sorted = Entries(viewer_->GetHyperList());
  // Sorting folds names that differ only in case, so alpha and ALPHA become one line and five
  // entries become four. Either spelling may survive, hence the comparison without case below.
  ASSERT_EQ(sorted.size(), 4u) << ::testing::PrintToString(sorted);
  EXPECT_EQ(strcasecmp(sorted[0].c_str(), "alpha"), 0);
  EXPECT_EQ((std::vector<std::string>(sorted.begin() + 1, sorted.end())),
            (std::vector<std::string>{"c", "Xray...", "Zulu"}));
  viewer_->GetSortMenu()->SetSelection(0, 1, 0);
  EXPECT_EQ(Entries(viewer_->GetHyperList()).size(), 5u);

  // Two quick clicks on a see-also entry: one jump, then the list rests
  // for a tenth of a second.
  PLTMicrosSource former = PLTInstallMonotonicSource(TestClock);
  // Idle waits pass no time on the test clock.
  USleepHook formerSleep = InstallUSleepHook([](int) {});
  gNow = 1000000000;
  WUXList* list = viewer_->GetHyperList();
  // The menu is back on document order, so index 4 is the see-also link Xray, which leads to a|x.
  list->SetSelection(4, 0, 0);
  list->SendEvent(new WUXSelectEvent);
  list->SendEvent(new WUXSelectEvent);
  // Read after both events were sent and before the loop runs: the jump expected here happens
  // during dispatch, and the second event must not add another history entry.
  const int before = viewer_->GetHistory()->GetCount();
  dispatcher_.DispatchLoop(EvLow);
  EXPECT_EQ(viewer_->GetHistory()->GetCount(), before + 1);
  EXPECT_EQ(Title(), "File: A  Topic: x");
  EXPECT_FALSE(list->IsSensitive());
  // 50000 microseconds after the jump the list still rests. The next step brings the total to
  // 110000, past the 100000 of a tenth of a second, and it takes input again.
  gNow += 50000;
  Drain();
  EXPECT_FALSE(list->IsSensitive());
  gNow += 60000;
  Drain();
  EXPECT_TRUE(list->IsSensitive());
  // Only EXPECT checks stand between installing and restoring the hooks. An ASSERT there would
  // return early and leave the test clock in place for later tests.
  InstallUSleepHook(formerSleep);
  PLTInstallMonotonicSource(former);

  // A subtopic's label leads to it; Back returns.
  viewer_->SetTopic("a|b");
  dispatcher_.DispatchLoop(EvLow);
  // Index 2 in document order is Zulu, after c and alpha.
  list->SetSelection(2, 0, 0);
  list->SendEvent(new WUXSelectEvent);
  dispatcher_.DispatchLoop(EvLow);
  EXPECT_EQ(Title(), "File: A  Topic: Zulu");
  Press(viewer_, "BackB");
  EXPECT_EQ(Title(), "File: A  Topic: b");
}

TEST_F(HelpTest, SaveWritesTheTitleLineAndTheTextAndReportsAFolderItCannotWrite) {
  MakeViewer();
  viewer_->SetTopic("a|b|c");
  const std::string file = scratch_.file("saved topic.txt");
  // The response is queued before the button is pressed, so the selector has its answer without a
  // user.
  WUXFileSelector::PushResponse(file.c_str());
  Press(viewer_, "SaveB");
  Drain();
  ASSERT_NE(viewer_->GetSaveSelector(), nullptr);
  EXPECT_EQ(ReadFile(file), Title() + "\n" + viewer_->GetTextBlock()->GetText());
  EXPECT_TRUE(dialogs_.empty());

  // The folder in this path is never created, so opening the file fails and the error dialog names
  // the full path.
  const std::string bad = scratch_.file("no such folder/topic.txt");
  WUXFileSelector::PushResponse(bad.c_str());
  Press(viewer_, "SaveB");
  Drain();
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].title, "Error");
  EXPECT_EQ(dialogs_[0].text, "Cannot open " + bad + " for writing.");
}

TEST_F(HelpTest, SnapshotsStayOpenTogetherAndOneClosedIsFreed) {
  MakeViewer();
  viewer_->SetTopic("a|b|c");
  // The count before any snapshot doubles as the index of the first one, since new windows are
  // appended to the display's children.
  const int windows = display_->GetNumChildren();
  Press(viewer_, "SnapshotB");
  viewer_->SetTopic("a|x");
  const std::string xText = viewer_->GetTextBlock()->GetText();
  Press(viewer_, "SnapshotB");
  ASSERT_EQ(display_->GetNumChildren(), windows + 2);
  auto* first = static_cast<WUXWindow*>(display_->GetChildren()[windows]);
  auto* second = static_cast<WUXWindow*>(display_->GetChildren()[windows + 1]);
  EXPECT_STREQ(first->GetName(), "TestHLP-SnapshotW");
  EXPECT_STREQ(first->FindElement("SnapshotT")->GetText(), "File: A  Topic: c");
  EXPECT_STREQ(second->FindElement("SnapshotT")->GetText(), "File: A  Topic: x");
  EXPECT_TRUE(first->IsShowing() && second->IsShowing());
  // Closing takes the window out of the display's children by the time the queue is drained, and
  // the second moves down to its index. The pointer first must not be used after this.
  first->Popdown();
  Drain();
  ASSERT_EQ(display_->GetNumChildren(), windows + 1);
  EXPECT_EQ(display_->GetChildren()[windows], second);
  // The viewer's own text goes on; the snapshot kept its copy.
  viewer_->SetTopic("a|b");
  EXPECT_EQ(std::string(second->FindElement("SnapshotTB")->GetText()), xText);
}

// The keyword index files are found once per process: each case runs in
// a process of its own.
TEST_F(HelpTest, WithoutKeywordFilesTheSearchWarnsOnceAndStillFindsTopicPaths) {
  IN_FRESH_PROCESS([&] {
    ScopedEnv group("ZYQGROUP", nullptr), master("ZYQMASTER", nullptr), home("ZYQHOME", nullptr);
    MakeViewer();
    Press(viewer_, "SearchB");
    WUXHelpSearch* search = viewer_->GetSearch();
    ASSERT_NE(search->GetWindow(), nullptr);
    // A topic path typed as a keyword is resolved without regard to case, so zulu finds Zulu. It
    // is shown at once and also listed as the single, selected line.
    search->GetField()->SetText("a|b|zulu", 0);
    search->GetField()->SendEvent(new WUXSelectEvent);
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].text, "No Keyword files found.");
    EXPECT_EQ(Title(), "File: A  Topic: Zulu");
    EXPECT_EQ(Entries(search->GetList()), (std::vector<std::string>{"A                    - Zulu"}));
    EXPECT_EQ(search->GetList()->GetSelection(), 0);
    search->GetField()->SetText("nothing", 0);
    search->GetField()->SendEvent(new WUXSelectEvent);
    // The second search adds only its own message. Had the warning about keyword files come again,
    // there would be three dialogs.
    ASSERT_EQ(dialogs_.size(), 2u);
    EXPECT_EQ(dialogs_[1].text, "No Topics match this keyword");
  });
}

TEST_F(HelpTest, ASearchListsTheHitsSortedAndShowsTheChosenOne) {
  IN_FRESH_PROCESS([&] {
    ScopedEnv group("ZYQGROUP", nullptr), master("ZYQMASTER", nullptr), home("ZYQHOME", nullptr);
    // The index lines of three topics, as the help tool writes them.
    WriteFile(scratch_.file("FIXTURE.KEY"),
              "\"a|x\" \"xray\" \"The x topic\" topics \n"
              "\"a|b|Zulu\" \"Zulu\" \"The last letter\" topics \n"
              "\"a|b|c\" \"c\" \"A small letter\" topics \n");
    MakeViewer();
    Press(viewer_, "SearchB");
    WUXHelpSearch* search = viewer_->GetSearch();
    // The word topics stands on each of the three index lines, so the search hits them all.
    search->GetField()->SetText("topics", 0);
    search->GetField()->SendEvent(new WUXSelectEvent);
    EXPECT_TRUE(dialogs_.empty()) << LastText();
    const std::vector<std::string> lines = Entries(search->GetList());
    ASSERT_EQ(lines.size(), 3u);
    // The order ignores case: c, xray, Zulu. A plain byte comparison would put the capital Z
    // first.
    EXPECT_EQ(lines[0], "c                    - A small letter");
    EXPECT_EQ(lines[1], "xray                 - The x topic");
    EXPECT_EQ(lines[2], "Zulu                 - The last letter");
    EXPECT_EQ(ListEntries(search->GetPaths()), (std::vector<std::string>{"a|b|c", "a|x", "a|b|Zulu"}));
    search->GetList()->SetSelection(1, 0, 0);
    search->GetList()->SendEvent(new WUXSelectEvent);
    EXPECT_EQ(Title(), "File: A  Topic: x");
  });
}

}  // namespace help_test

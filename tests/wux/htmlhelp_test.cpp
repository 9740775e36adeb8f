/*
 * Checks how a help request travels between the HTML help engine and the built-in viewer. A link
 * file maps topic names to pages, and a recording opener takes the place of the real one, so the
 * tests can compare the pages requested. When the engine has no page, the program's task name
 * decides whether the main panel or the viewer answers. The viewer and the engine are each made
 * once and shared by later calls, so the fixture switches HTML help off and lets the display's
 * teardown remove the engine.
 */
#include "wux/htmlhelp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/low/htmlhelp.h"
#include "base/low/impinfo.h"
#include "helpfixture.h"
#include "wux/label.h"

namespace htmlhelp_test {

namespace {

// The pages the engine asked to open; the first few requests can be
// refused.
std::vector<std::string> gPages;
int gRefusals = 0;
// The page is recorded before the refusal is decided, so refused attempts show up in gPages as
// well. The result 0 means refused, 1 opened.
int RecordPage(const char* page) {
  gPages.push_back(page);
  if (gRefusals > 0) {
    --gRefusals;
    return 0;
  }
  return 1;
}

class HtmlHelpTest : public HelpTest {
 protected:
  void SetUp() override {
    HelpTest::SetUp();
    if (IsSkipped()) return;
    gPages.clear();
    gRefusals = 0;
    // Installed only after the skip check, so a null formerOpener_ tells TearDown that there is
    // nothing to put back.
    formerOpener_ = ZYQHtmlHelp::SetPageOpener(RecordPage);
    // The name is copied out because SetTask overwrites the same buffer.
    std::snprintf(savedTask_, sizeof savedTask_, "%s", IMPGetInfo()->taskName);
    // The book of GUIDE.CHM: its pages 12 and 7.
    WriteFile(scratch_.file("GUIDE.CHM"), "");
    // The pages lie in a folder named like the book without its extension, each called by its
    // number; Page builds the same path for the comparisons.
    mkdir(scratch_.file("GUIDE").c_str(), 0755);
    WriteFile(scratch_.file("GUIDE/12.html"), "<p>roads</p>");
    WriteFile(scratch_.file("GUIDE/7.html"), "<p>main</p>");
    linkFile_ = scratch_.file("brisel.hlk");
    // Found in the working folder, which is the scratch folder.
    WriteFile(linkFile_, "! topics of the test\nGUIDE.CHM ROADS 12\nGUIDE.CHM VEZIDE_ROZEZI|MAIN_PANEL 7\n");
    WriteFile(scratch_.file("HELPER.HLP"), "@title{helper}{The viewer}\nHow the viewer works.\n");
  }
  void TearDown() override {
    if (formerOpener_) ZYQHtmlHelp::SetPageOpener(formerOpener_);
    std::snprintf(IMPGetInfo()->taskName, sizeof IMPGetInfo()->taskName, "%s", savedTask_);
    // Switching off comes before the base teardown, which removes the display. The engine goes
    // with the display, so its pointer can be checked for null only after that.
    WUXEnableHtmlHelp(0);
    HelpTest::TearDown();
    EXPECT_EQ(WUXGetHtmlHelp(), nullptr);
  }
  void SetTask(const char* name) { std::snprintf(IMPGetInfo()->taskName, sizeof IMPGetInfo()->taskName, "%s", name); }
  std::string Page(const char* id) const { return scratch_.file(std::string("GUIDE/") + id + ".html"); }

  ZYQHtmlHelp::PageOpener formerOpener_ = nullptr;
  char savedTask_[16] = "";
  std::string linkFile_;
};

int gPopdowns = 0;
// The two callbacks add different amounts so that the sum tells which one ran: 1 for a single
// CountPopdown, 101 if both were called.
void CountPopdown(XOMEvent*) { ++gPopdowns; }
void OtherPopdown(XOMEvent*) { gPopdowns += 100; }

}  // namespace

TEST_F(HtmlHelpTest, ATopicIsTriedAsGivenThenInCapitals) {
  WUXHtmlHelp help(linkFile_.c_str());
  // With one refusal, the name as given is turned down and the capitals are tried next. Both
  // spellings lead to ROADS, so page 12 is requested twice and the second request succeeds.
  gRefusals = 1;
  EXPECT_EQ(help.ShowTopic("roads"), 1);
  EXPECT_EQ(gPages, (std::vector<std::string>{Page("12"), Page("12")}));
  // Unknown and without a program that falls back: no page at all.
  gPages.clear();
  SetTask("brisel");
  EXPECT_EQ(help.ShowTopic("nowhere"), 0);
  EXPECT_EQ(help.ShowTopic(nullptr), 0);
  EXPECT_TRUE(gPages.empty());
}

TEST_F(HtmlHelpTest, CentrixFallsBackToTheMainPanelAndOtherProgramsToTheViewer) {
  SetHtmlHelp(linkFile_.c_str());
  EXPECT_TRUE(WUXIsHtmlHelpEnabled());
  // Under this task name an unknown topic opens page 7, the MAIN_PANEL line of the link file, and
  // no viewer is created.
  SetTask("CENTRIX");
  WUXHtmlHelpSetTopic("nowhere", nullptr);
  EXPECT_EQ(gPages, (std::vector<std::string>{Page("7")}));
  EXPECT_FALSE(WUXHelpIsShowing());
  EXPECT_EQ(WUXGetHelpViewer(), nullptr);

  gPages.clear();
  // Under another name the same entry point hands an unknown topic to the viewer, which reads it
  // as a topic path.
  SetTask("brisel");
  WUXHtmlHelpSetTopic("a|b|c", nullptr);
  EXPECT_TRUE(gPages.empty());
  EXPECT_TRUE(WUXHelpIsShowing());
  ASSERT_NE(WUXGetHelpViewer(), nullptr);
  EXPECT_EQ(std::string(WUXGetHelpViewer()->GetTitleBar()->GetText()), "File: A  Topic: c");
  // A topic the engine knows goes there and leaves the viewer as it is.
  WUXHtmlHelpSetTopic("roads", nullptr);
  EXPECT_EQ(gPages, (std::vector<std::string>{Page("12")}));
  // The count is still 1, from a|b|c: a page opened by the engine adds nothing to the viewer's
  // history.
  EXPECT_EQ(WUXGetHelpViewer()->GetHistory()->GetCount(), 1);
}

TEST_F(HtmlHelpTest, AtDebugLevelTwoAMissingTopicShowsTheEnginesText) {
  SetTask("brisel");
  WUXHtmlHelp help(linkFile_.c_str());
  DebugMode = 2;
  // The label shows the topic in capitals, while the field keeps the spelling that was passed. A
  // null topic appears as the word NULL in both.
  struct Case {
    const char* topic;
    const char* error;
    const char* field;
  } cases[] = {{"nowhere", "HTML Link: NOWHERE (missing from HLK)\n", "nowhere"},
               {nullptr, "HTML Link: NULL (Missing from source file)\n", "NULL"}};
  for (const Case& c : cases) {
    EXPECT_EQ(help.ShowTopic(c.topic), 0);
    WUXWindow* window = WUXGetMissingTopicWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetText(), "Help Error");
    EXPECT_TRUE(window->IsShowing());
    const WUXArray& children = window->GetChildren();
    const WUXElement* label = nullptr;
    const WUXElement* field = nullptr;
    // The children are told apart by class index, so the check does not depend on the order in
    // which they were added.
    for (int i = 0; i < children.GetCount(); ++i) {
      if (children[i]->GetClassIndex() == 5) label = children[i];
      if (children[i]->GetClassIndex() == 17) field = children[i];
    }
    ASSERT_TRUE(label && field);
    EXPECT_STREQ(label->GetName(), "Missing Help Topic:");
    EXPECT_STREQ(label->GetText(), c.error);
    EXPECT_STREQ(field->GetText(), c.field);
    EXPECT_GE(field->GetYOff(), label->GetYOff() + label->GetYSize());
    // Deleting the display takes the window along and resets the shared pointer, so the next case
    // starts without one. The local pointers into the window are dead from here.
    delete window->GetDisplay();
    EXPECT_EQ(WUXGetMissingTopicWindow(), nullptr);
  }
}

TEST_F(HtmlHelpTest, HelpButtonsShowTheirTopicInTheOneViewer) {
  OpenWindow();
  Show();
  auto* button = new WUXButton(window_, "HelpB", wuxText, "Help", wuxCallbackCode, WUXSelectEvent::Code,
                               wuxCallbackFunction, WUXHelpCB, wuxCallbackData, "helper", wuxEnd);
  // The button's callback data is the topic, so one click creates the viewer on the button's
  // display and shows the top of HELPER.
  button->SendEvent(new WUXSelectEvent);
  WUXHelp* viewer = WUXGetHelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->GetName(), "MainHLP");
  EXPECT_EQ(viewer->GetDisplay(), display_);
  EXPECT_TRUE(viewer->IsShowing());
  EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: HELPER  Topic: ");
  const std::string text = viewer->GetTextBlock()->GetText();
  WUXHelpSetTopic("helper", nullptr);
  EXPECT_EQ(WUXGetHelpViewer(), viewer);
  EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: HELPER  Topic: ");
  EXPECT_EQ(viewer->GetTextBlock()->GetText(), text);
  // Showing the same topic again still appends to the history, so two equal entries are expected.
  EXPECT_EQ(viewer->GetHistory()->GetCount(), 2);
  EXPECT_STREQ(viewer->GetHistory()->GetEntry(0), viewer->GetHistory()->GetEntry(1));
}

TEST_F(HtmlHelpTest, WithHtmlHelpOffTheEntryPointTracesAndMakesTheViewerOnce) {
  gPopdowns = 0;
  TraceCapture trace(1);
  WUXHtmlHelpSetTopic("a|b", CountPopdown);
  // No window has been opened yet, so the trace reports that none is active. This first call also
  // creates the viewer and registers CountPopdown.
  EXPECT_NE(trace.text().find("Active window is NULL"), std::string::npos) << trace.text();
  EXPECT_NE(trace.text().find("Helper help topic = a|b\n"), std::string::npos);
  WUXHelp* viewer = WUXGetHelpViewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: A  Topic: b");

  trace.clear();
  OpenWindow();
  window_->SetText("Layers", 0);
  Show();
  // The viewer already exists, so this call changes its topic and its callback is not registered.
  // The trace now names the active window and its title.
  WUXHtmlHelpSetTopic("a|x", OtherPopdown);
  ASSERT_EQ(WUXWindow::GetActiveWindow(), window_);
  EXPECT_NE(trace.text().find("WUXHTML Help on \"a|x\" called from window named \"W\" with title \"Layers\"\n"),
            std::string::npos)
      << trace.text();
  EXPECT_EQ(WUXGetHelpViewer(), viewer);
  EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: A  Topic: x");
  viewer->Popdown();
  EXPECT_FALSE(WUXHelpIsShowing());
  // Only the callback of the call that made the viewer is registered.
  EXPECT_EQ(gPopdowns, 1);
  // A null topic brings the viewer back with what it showed.
  trace.clear();
  WUXHtmlHelpSetTopic(nullptr, nullptr);
  EXPECT_TRUE(WUXHelpIsShowing());
  EXPECT_EQ(trace.text().find("WUXHTML"), std::string::npos);
  EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: A  Topic: x");

  // The engine is made once; the default display takes it along.
  SetHtmlHelp(linkFile_.c_str());
  WUXHtmlHelp* engine = WUXGetHtmlHelp();
  ASSERT_NE(engine, nullptr);
  // A second call with another file name returns the same engine. Switching off afterwards clears
  // only the enabled state, and the next SetHtmlHelp turns that same engine on again.
  SetHtmlHelp("other.hlk");
  EXPECT_EQ(WUXGetHtmlHelp(), engine);
  WUXEnableHtmlHelp(0);
  EXPECT_FALSE(WUXIsHtmlHelpEnabled());
  SetHtmlHelp("other.hlk");
  EXPECT_TRUE(WUXIsHtmlHelpEnabled());
  EXPECT_EQ(WUXGetHtmlHelp(), engine);
}

}  // namespace htmlhelp_test

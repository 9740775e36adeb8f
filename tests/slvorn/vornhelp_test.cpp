// HELP on a display: the topic opens in the help window "MainHLP", whose
// title and text are read back; a topic the documents lack is the
// console's missing topic.
#include <gtest/gtest.h>

#include <string>

#include "helpfixture.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornlexer.h"
#include "slvorn/vornparse.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "slvorn/vornsymbols.h"
#include "standins.h"
#include "testsupport.h"
#include "wux/htmlhelp.h"

namespace vornhelp_test {

namespace {

// The error the text left, "" for none.
std::string RunHelp(const char* text) {
  VORNSetErrorState(0);
  PushContext(71);
  VORNSetSourceText(text);
  VORNNode* entry = ParseProcedure("default");
  if (entry) VORNRunProtected(entry);
  DestroySymbolEntry(entry);
  PopContext();
  const char* last = VORNLastErrorText(VORNCurrentSession());
  const std::string error = VORNGetErrorState() && last ? last : "";
  VORNSetErrorState(0);
  return error;
}

// The help viewer's fixture, set up inside the fresh process: the display
// and the help document stay there with the objects they make.
struct Screen : HelpTest {
  void TestBody() override {}
  using HelpTest::SetUp;
  using HelpTest::TearDown;
};

TEST(HelpWindow, HelpOpensTheTopicInTheHelpWindowAndAMissingOneIs609) {
  IN_FRESH_PROCESS([] {
    Screen screen;
    screen.SetUp();
    if (::testing::Test::IsSkipped()) return;
    InitSymbolTable();
    vornstandins::Reset();
    // Nothing to read: the console browser must not be reached.
    VORNSetReadLineHook([](const char*, char*, int) { return 0; });
    EXPECT_EQ(RunHelp("HELP a b\n"), "");
    WUXHelp* viewer = WUXGetHelpViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_STREQ(viewer->GetName(), "MainHLP");
    EXPECT_TRUE(viewer->IsShowing());
    EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: A  Topic: b");
    EXPECT_NE(std::string(viewer->GetTextBlock()->GetText()).find("Text of b."), std::string::npos);

    EXPECT_EQ(RunHelp("HELP a nothing\n"), "E609:Can't find help file, or topic.\n");
    EXPECT_STREQ(viewer->GetTitleBar()->GetText(), "File: A  Topic: b");
    VORNSetReadLineHook(nullptr);
    vornstandins::DestroySessions();
    screen.TearDown();
  });
}

}  // namespace

}  // namespace vornhelp_test

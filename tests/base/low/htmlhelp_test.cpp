/*
 * Checks how ZYQHtmlHelp turns link files into topics and topics into opened pages, without
 * showing anything. The fixture builds a small installation, makes it the working directory and
 * puts RecordPage in place of the page opener, so gOpened holds the paths that would have been
 * shown. Tests then build a help object from a link file name and look at results, error texts and
 * gOpened. The opener and the startup flags are process-wide, so the fixture saves and restores
 * both.
 */
#include "base/low/htmlhelp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/low/impinfo.h"
#include "installation_fixture.h"
#include "testsupport.h"

namespace htmlhelp_test {

namespace {

std::vector<std::string> gOpened;
int RecordPage(const char* page) {
  gOpened.push_back(page);
  return 1;
}

// A link file and its help book in the working directory; pages are
// recorded, never shown.
class HelpTest : public InstallationTest {
 protected:
  void SetUp() override {
    InstallationTest::SetUp();
    // The base SetUp has already saved the old working directory, so this move can be undone; it
    // lets the tests name link files without a path.
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    WriteFile(dir_.file("guide.hlk"),
              "! topics of the guide\n"
              "guide.chm  map_props\t120  extra\n"
              "guide.chm map_props_only\n"
              "#other.hlk\n"
              "  guide.chm\tmap_properties 7   \n"
              "nobook.chm lonely 3\n");
    // The two link files include each other, so reading has to end in spite of the cycle.
    WriteFile(dir_.file("other.hlk"), "guide.chm map_props 999\n#guide.hlk\n");
    WriteFile(dir_.file("guide.chm"), "");
    mkdir(dir_.file("guide").c_str(), 0755);
    WriteFile(dir_.file("guide/120.html"), "<html/>");
    WriteFile(dir_.file("guide/7.html"), "<html/>");
    gOpened.clear();
    former_ = ZYQHtmlHelp::SetPageOpener(RecordPage);
    flags_ = IMPGetInfo()->startupFlags;
  }
  void TearDown() override {
    IMPGetInfo()->startupFlags = flags_;
    ZYQHtmlHelp::SetPageOpener(former_);
    InstallationTest::TearDown();
  }
  ZYQHtmlHelp::PageOpener former_ = nullptr;
  int flags_ = 0;
};

TEST_F(HelpTest, LinkFileLinesBecomeTopics) {
  ZYQHtmlHelp help("guide.hlk");
  const char* file = nullptr;
  int id = 0;
  // The included file's entry comes first, so its id wins.
  ASSERT_EQ(help.IsValidHelpTopic("MAP_PROPS", &file, &id), 1);
  EXPECT_EQ(std::string(file), dir_.file("guide.chm"));
  EXPECT_EQ(id, 999);
  EXPECT_EQ(help.IsValidHelpTopic("map_properties", &file, &id), 1);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(help.IsValidHelpTopic("MAP_PROPS_ONLY", &file, &id), 0);  // two words
  // A help file that is not found is entered under the installation.
  ASSERT_EQ(help.IsValidHelpTopic("LONELY", &file, &id), 1);
  EXPECT_NE(std::string(file).find("/hlp/nobook.chm"), std::string::npos) << file;
}

TEST_F(HelpTest, TopicsAreConditionedAndShownAsBookPages) {
  ZYQHtmlHelp help("guide.hlk");
  // Outer blanks go, the inner one becomes an underscore and case is ignored: this is
  // map_properties with id 7, shown as 7.html in the folder named after guide.chm.
  EXPECT_EQ(help.SetHelpTopic(" map properties "), 1);
  EXPECT_EQ(help.GetErrorMsg(), nullptr);
  ASSERT_EQ(gOpened.size(), 1u);
  EXPECT_EQ(gOpened[0], dir_.file("guide/7.html"));

  // Three stages can fail: no topic text, no entry in the link files, and an entry (nobook.chm, id
  // 3) without a page. None may open a page, so the count stays 1.
  struct Case {
    const char* topic;
    const char* error;
  } cases[] = {
      {nullptr, "HTML Link: NULL (Missing from source file)\n"},
      {"no such topic", "HTML Link: NO_SUCH_TOPIC (missing from HLK)\n"},
      {"lonely", "HTML Link: LONELY (missing from CHM)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic ? c.topic : "null");
    EXPECT_EQ(help.SetHelpTopic(c.topic), 0);
    ASSERT_NE(help.GetErrorMsg(), nullptr);
    EXPECT_STREQ(help.GetErrorMsg(), c.error);
  }
  EXPECT_EQ(gOpened.size(), 1u);
}

TEST_F(HelpTest, StartupFlagKeepsTheTopicsCase) {
  // Set before the help object exists, so it is in force whenever the link file is read. Without
  // it the error below would read NO_SUCH.
  IMPGetInfo()->startupFlags |= IMP_FLAG_QUIETPRM;
  ZYQHtmlHelp help("guide.hlk");
  const char* file = nullptr;
  int id = 0;
  // Entered as written, still found ignoring case.
  EXPECT_EQ(help.IsValidHelpTopic("MAP_PROPERTIES", &file, &id), 1);
  EXPECT_EQ(help.SetHelpTopic(" map properties "), 1);
  EXPECT_EQ(help.SetHelpTopic("no such"), 0);
  EXPECT_STREQ(help.GetErrorMsg(), "HTML Link: no_such (missing from HLK)\n");
}

TEST_F(HelpTest, MissingBridgeFallsBackToPages) {
  ScopedEnv mode("ZYQHelp", "javahelp");
  ZYQHtmlHelp help("guide.hlk");
  // The first request reports the missing library and returns 0; the same request then succeeds.
  // The two calls together leave two recorded pages.
  EXPECT_EQ(help.SetHelpTopic("map_properties"), 0);
  ASSERT_NE(help.GetErrorMsg(), nullptr);
  EXPECT_NE(std::string(help.GetErrorMsg()).find("Tessaval shared library file not found"), std::string::npos);
  EXPECT_EQ(help.SetHelpTopic("map_properties"), 1);
  EXPECT_EQ(help.GetErrorMsg(), nullptr);
  EXPECT_EQ(gOpened.size(), 2u);
}

TEST_F(HelpTest, MissingLinkFileGivesNoTopics) {
  ZYQHtmlHelp help("absent.hlk");
  EXPECT_EQ(help.SetHelpTopic("map_props"), 0);
  EXPECT_STREQ(help.GetErrorMsg(), "HTML Link: MAP_PROPS (missing from HLK)\n");
}

}  // namespace

}  // namespace htmlhelp_test

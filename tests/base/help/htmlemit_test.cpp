// The gateway HTML emitter: escaping and the first address linked, gateway links and their table of
// contents, headings by level, the menu form of long documents, and a whole page read by an HTML parser.
#include "base/help/htmlemit.h"

#include <gtest/gtest.h>

#include <string>

#include "base/help/helpgen.h"
#include "base/help/helpparse.h"
#include "base/help/helptree.h"
#include "base/help/latexemit.h"
#include "base/low/directory.h"
#include "helpfixture.h"

namespace htmlemit_test {

namespace {

using helpfixture::Promote;
using helpfixture::TopicNode;

std::string HTMLOf(dn* topic, std::string* error = nullptr) {
  return helpfixture::HelpOutput([&] { EmitHTMLDocument(topic); }, error);
}

}  // namespace

TEST(HTMLEmit, EscapingLinksTheFirstAddressWithoutASentencesFullStop) {
  const struct {
    const char* text;
    const char* html;
  } cases[] = {
      {"a \"b\" & <c>", "a &quot;b&quot; &amp; &lt;c&gt;"},
      {"See http://x.org/a.", "See <a href=\"http://x.org/a\">http://x.org/a</a>."},
      {"http://one/ and http://two/", "<a href=\"http://one/\">http://one/</a> and http://two/"},
      {"at http://h/?a=1&b=2 now", "at <a href=\"http://h/?a=1&amp;b=2\">http://h/?a=1&amp;b=2</a> now"},
  };
  for (const auto& c : cases) {
    std::string out;
    EscapeHTML(c.text, out);
    EXPECT_EQ(out, c.html) << c.text;
  }
  std::string out;
  EscapeHTML(std::string(70000, '&').c_str(), out);
  EXPECT_EQ(out.size(), 70000u * 5);
}

TEST(HTMLEmit, HeadingsFollowTheLevelAndTooDeepATopicIsAnError) {
  Promote promote(0);
  ScopedEnv toc("ZYQHLP_TOC", "off");
  dn* root = TopicNode(nullptr, 0, "Root");
  dn* t = root;
  for (int level = 1; level <= 4; ++level) t = TopicNode(t, level, ("L" + std::to_string(level)).c_str());
  std::string page = HTMLOf(root);
  EXPECT_NE(page.find("\n<HEAD><STYLE"), std::string::npos);
  EXPECT_EQ(page.find("Root"), std::string::npos) << "the root has no heading";
  EXPECT_NE(page.find("<H3>L1</H3>\n<H4>L2</H4>\n<H5>L3</H5>\n<br><b>L4</b><br>\n<hr>\n<a href="), std::string::npos)
      << page;
  TopicNode(t, 5, "L5");
  std::string error;
  HTMLOf(root, &error);
  EXPECT_NE(error.find("Topic (5) = L5"), std::string::npos) << error;
  DeleteDNode(root);

  SectionPromote = 2;
  root = TopicNode(nullptr, 0, "Root");
  TopicNode(TopicNode(root, 1, "One"), 2, "Two");
  page = HTMLOf(root);
  EXPECT_NE(page.find("\n<H1>One</H1>\n\n\n<H2>Two</H2>\n\n"), std::string::npos) << page;
  DeleteDNode(root);
}

TEST(HTMLEmit, ALongDocumentIsWrittenAsItsIntroductionAndASubtopicMenu) {
  Promote promote(0);
  ScopedEnv gateway("ZYQHLPGATEWAY", "http://gw/h");
  const struct {
    size_t length;
    const char* toc;
    bool menu;
  } cases[] = {{9999, nullptr, false}, {10000, nullptr, true}, {10000, "off", false}, {100, "ON", true}};
  for (const auto& c : cases) {
    ScopedEnv toc("ZYQHLP_TOC", c.toc);
    dn* root = TopicNode(nullptr, 0, "DOC");
    SetDNodeText(NewDNode(root, DN_TEXT), "Intro.");
    dn* sub = TopicNode(root, 1, "Getting Started");
    SetDNodeText(NewDNode(sub, DN_TEXT), std::string(c.length - 3 - 6 - 15, 'x').c_str());
    ASSERT_EQ(DNodeTextLength(root, 0), c.length);
    const std::string page = HTMLOf(root);
    EXPECT_EQ(page.find("xxxx") == std::string::npos, c.menu) << c.length;
    EXPECT_EQ(page.find("<ul>\n<LI> <A href=\"http://gw/h/DOC|Getting+Started\">Getting Started</a>\n</ul>\n") !=
                  std::string::npos,
              c.menu)
        << page.substr(0, 400);
    EXPECT_NE(page.find("Intro.<P>\n"), std::string::npos);
    DeleteDNode(root);
  }
}

// A parsed page, with its links recorded in "toc.txt" of the working folder
// (a process of its own), passes the HTML parser without errors.
TEST(HTMLEmit, AFixturePageParsesAsHTMLAndRecordsItsLinks) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv tocFile("ZYQHLP_TOCFILE", "1");
    ScopedEnv gateway("ZYQHLPGATEWAY", nullptr);
    helpfixture::Parsed p;
    helpfixture::ParseFixture(p, dir, "doc.hlp",
                              "@title{Tool}{Does <all> things}\n1 Usage\nRun it & see http://x.org/.\n\n"
                              "Second paragraph.\n- first\n- second\n"
                              "@verbatim\n  tool -x <in>\n@end\nSee Also: Other Topic, More\n",
                              HLPParse);
    ASSERT_NE(p.tree, nullptr) << p.error;
    const std::string page = HTMLOf(p.tree);
    WriteFile(dir.file("page.html"), page);
    int status = -1;
    const std::string lint =
        CommandOutput("xmllint --html --noout " + ShellWord(dir.file("page.html")) + " 2>&1", &status);
    EXPECT_EQ(status, 0) << lint << page;
    EXPECT_EQ(lint, "") << page;
    EXPECT_NE(page.find("Run it &amp; see <a href=\"http://x.org/\">http://x.org/</a>.<p>\nSecond paragraph.\n<P>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("See Also: <A HREF = \"http://localhost/cgi-bin/zyqhlp/Other+Topic\">Other Topic</A>, "),
              std::string::npos)
        << page;
    EXPECT_EQ(ReadFile(dir.file("toc.txt")), "Other Topic\nMore\n");
  });
}

// A text beginning "The following" after a row stays inside the table's
// preformatted block, between blank lines.
TEST(HTMLEmit, AParameterTableKeepsItsFollowingNoteInside) {
  dn* table = NewDNode(nullptr, DN_PARM_TABLE);
  table->level = 1;
  for (const char* cell : {"FILI", "Input <file>", "1", "Str", "The following applies."})
    SetDNodeText(NewDNode(table, DN_TEXT), cell);
  EXPECT_EQ(helpfixture::HelpOutput([&] { EmitHTMLNodes(table, 0); }),
            "<pre>Name     Prompt" + std::string(34, ' ') + "Count     Type\n" + "FILI     Input &lt;file&gt;" +
                std::string(22, ' ') + "1         Str\n\nThe following applies.\n</pre>\n");
  DeleteDNode(table);
}

}  // namespace htmlemit_test

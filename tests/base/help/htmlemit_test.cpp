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

// Captures what the emitter writes to the help output and returns it as a string. A caller that
// expects the emission to fail passes error to receive the message.
std::string HTMLOf(dn* topic, std::string* error = nullptr) {
  return helpfixture::HelpOutput([&] { EmitHTMLDocument(topic); }, error);
}

// What the HTML parser says of the file, "" when it reads it without an
// error.
std::string HTMLLint(const std::string& path) {
  int status = -1;
  // The parser's messages arrive on standard error, so they are merged into the captured text.
  // Even with status 0 they are returned, which makes a mere warning fail a comparison with "".
  const std::string lint = CommandOutput("xmllint --html --noout " + ShellWord(path) + " 2>&1", &status);
  // The status is appended so that a failure without a message still gives a non-empty result.
  return status == 0 ? lint : lint + " (status " + std::to_string(status) + ")";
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
  // The rows cover an address whose closing full stop stays outside the link, a second address
  // left as plain text, and an ampersand escaped both in the href and in the visible text.
  for (const auto& c : cases) {
    std::string out;
    EscapeHTML(c.text, out);
    EXPECT_EQ(out, c.html) << c.text;
  }
  std::string out;
  // Each ampersand grows from one character to the five of "&amp;", so 70000 of them must give
  // 350000 with nothing cut off.
  EscapeHTML(std::string(70000, '&').c_str(), out);
  EXPECT_EQ(out.size(), 70000u * 5);
}

TEST(HTMLEmit, HeadingsFollowTheLevelAndTooDeepATopicIsAnError) {
  Promote promote(0);
  // Keeps the topics themselves on the page, whatever the surrounding environment asks for; the
  // menu form would replace them with links.
  ScopedEnv toc("ZYQHLP_TOC", "off");
  dn* root = TopicNode(nullptr, 0, "Root");
  dn* t = root;
  // Each topic is created under the previous one, so t ends as the level 4 topic and can take the
  // level 5 child later.
  for (int level = 1; level <= 4; ++level) t = TopicNode(t, level, ("L" + std::to_string(level)).c_str());
  std::string page = HTMLOf(root);
  EXPECT_NE(page.find("\n<HEAD><STYLE"), std::string::npos);
  EXPECT_EQ(page.find("Root"), std::string::npos) << "the root has no heading";
  // Without promotion the heading number is the level plus 2: level 1 gives H3 and level 3 gives
  // H5. Level 4 has no heading tag and becomes a bold line.
  EXPECT_NE(page.find("<H3>L1</H3>\n<H4>L2</H4>\n<H5>L3</H5>\n<br><b>L4</b><br>\n<hr>\n<a href="), std::string::npos)
      << page;
  TopicNode(t, 5, "L5");
  std::string error;
  // Only the error matters here, so the returned page is ignored. Level 5 is one deeper than the
  // bold form reaches.
  HTMLOf(root, &error);
  EXPECT_NE(error.find("Topic (5) = L5"), std::string::npos) << error;
  DeleteDNode(root);

  // Promotion by 2 lowers the heading number by 2, so level 1 moves from H3 to H1 and level 2 from
  // H4 to H2.
  SetSectionPromote(2);
  root = TopicNode(nullptr, 0, "Root");
  TopicNode(TopicNode(root, 1, "One"), 2, "Two");
  page = HTMLOf(root);
  EXPECT_NE(page.find("\n<H1>One</H1>\n\n\n<H2>Two</H2>\n\n"), std::string::npos) << page;
  DeleteDNode(root);
}

TEST(HTMLEmit, ALongDocumentIsWrittenAsItsIntroductionAndASubtopicMenu) {
  Promote promote(0);
  ScopedEnv gateway("ZYQHLPGATEWAY", "http://gw/h");
  // The menu starts at a text length of exactly 10000, so 9999 and 10000 test both sides of the
  // limit. The setting overrides the length: "off" keeps a long document whole, and "ON" gives a
  // menu even at 100.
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
    // The filler makes the total exact by leaving out the other texts: "DOC" has 3 characters,
    // "Intro." 6 and "Getting Started" 15, so a length of 9999 needs 9975 of them.
    SetDNodeText(NewDNode(sub, DN_TEXT), std::string(c.length - 3 - 6 - 15, 'x').c_str());
    // Stops the test if the counted length differs, since the limit cases would then prove
    // nothing.
    ASSERT_EQ(DNodeTextLength(root, 0), c.length);
    const std::string page = HTMLOf(root);
    // Compares two truths: the subtopic's body must be absent exactly when a menu is expected.
    EXPECT_EQ(page.find("xxxx") == std::string::npos, c.menu) << c.length;
    EXPECT_EQ(page.find("<ul>\n<LI> <A href=\"http://gw/h/DOC|Getting+Started\">Getting Started</a>\n</ul>\n") !=
                  std::string::npos,
              c.menu)
        << page.substr(0, 400);
    // The introduction is written in both forms.
    EXPECT_NE(page.find("Intro.<P>\n"), std::string::npos);
    DeleteDNode(root);
  }
}

// A parsed page, with its links recorded in "toc.txt" of the working folder
// (a process of its own), passes the HTML parser without errors.
TEST(HTMLEmit, AFixturePageParsesAsHTMLAndRecordsItsLinks) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    // The links go to "toc.txt" in the current folder, so the folder has to change before anything
    // is emitted.
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv tocFile("ZYQHLP_TOCFILE", "1");
    // With no gateway set, links use the localhost address expected below.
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
    EXPECT_EQ(HTMLLint(dir.file("page.html")), "") << page;
    EXPECT_NE(page.find("Run it &amp; see <a href=\"http://x.org/\">http://x.org/</a>.<p>\nSecond paragraph.\n<P>\n"),
              std::string::npos)
        << page;
    EXPECT_NE(page.find("See Also: <A HREF = \"http://localhost/cgi-bin/zyqhlp/Other+Topic\">Other Topic</A>, "),
              std::string::npos)
        << page;
    // The one "See Also" line is split at its comma, and each topic gets a line of its own without
    // the surrounding blanks.
    EXPECT_EQ(ReadFile(dir.file("toc.txt")), "Other Topic\nMore\n");
  });
}

// A text beginning "The following" after a row stays inside the table's
// preformatted block, between blank lines.
TEST(HTMLEmit, AParameterTableKeepsItsFollowingNoteInside) {
  // Cells come in fours: name, prompt, count and type. The fifth text stands where the next row's
  // name would, and must be recognized as a note instead.
  dn* table = NewDNode(nullptr, DN_PARM_TABLE);
  table->level = 1;
  for (const char* cell : {"FILI", "Input <file>", "1", "Str", "The following applies."})
    SetDNodeText(NewDNode(table, DN_TEXT), cell);
  // The prompt column takes 40 characters, counted on the escaped text: "Input &lt;file&gt;" has
  // 18 and gets 22 blanks, as "Prompt" has 6 and gets 34.
  EXPECT_EQ(helpfixture::HelpOutput([&] { EmitHTMLNodes(table, 0); }),
            "<pre>Name     Prompt" + std::string(34, ' ') + "Count     Type\n" + "FILI     Input &lt;file&gt;" +
                std::string(22, ' ') + "1         Str\n\nThe following applies.\n</pre>\n");
  DeleteDNode(table);
}

// A create pass then a read pass over one document, in a process of its
// own (read mode lasts for the process): every linked topic gets a page
// file of its own, linked to the others by name; other books are reached
// by "ms-its:" addresses, and "HTML:" links drop their prefix.
TEST(HTMLEmit, CompiledHelpPassesSplitADocumentIntoLinkedPageFiles) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    ScopedEnv gateway("ZYQHLPGATEWAY", nullptr);
    dn* root = TopicNode(nullptr, 0, "DOC");
    dn* one = TopicNode(root, 1, "One");
    SetDNodeText(NewDNode(one, DN_TEXT), "First.");
    dn* see = NewDNode(one, DN_SEE_ALSO);
    // A link text carries its target in braces, followed by the caption to show. "DOC|Two" names
    // the document and then the topic.
    SetDNodeText(NewDNode(see, DN_TEXT), "{DOC|Two}Two");
    SetDNodeText(NewDNode(see, DN_TEXT), "{ms-its:X.chm::/X_Y.htm}Elsewhere");
    dn* links = NewDNode(one, DN_LINKS);
    SetDNodeText(NewDNode(links, DN_TEXT), "{HTML:http://x.org/p}Site");
    dn* two = TopicNode(root, 1, "Two");
    SetDNodeText(NewDNode(NewDNode(two, DN_SEE_ALSO), DN_TEXT), "{DOC|One}One");

    FILE* out = tmpfile();
    HLPSetOutput(out);
    {
      ScopedEnv create("ZYQHLP_TOCFILE", "create");
      // The first pass writes the table that pairs each linked topic's path with its page file
      // name; the second pass needs it to resolve links between pages.
      EmitHTMLDoc(root);
    }
    const std::string toc = ReadFile(dir.file("toc.txt"));
    EXPECT_NE(toc.find("DOC|Two DOC_Two.htm\n"), std::string::npos) << toc;
    EXPECT_NE(toc.find("DOC|One DOC_One.htm\n"), std::string::npos) << toc;
    {
      ScopedEnv read("ZYQHLP_TOCFILE", "read");
      EmitHTMLDoc(root);
    }
    // The help output goes back to stdout before the temporary file is closed, so it is not left
    // pointing at a closed stream.
    HLPSetOutput(stdout);
    std::fclose(out);
    const std::string pageOne = ReadFile(dir.file("DOC_One.htm"));
    const std::string pageTwo = ReadFile(dir.file("DOC_Two.htm"));
    EXPECT_NE(pageOne.find("<HEAD><TITLE>One</TITLE><LINK REL=STYLESHEET HREF=\"hbstyles.css\""), std::string::npos)
        << pageOne;
    EXPECT_NE(pageOne.find("Book: DOC</td>"), std::string::npos) << pageOne;
    EXPECT_NE(pageOne.find("<A HREF = \"DOC_Two.htm\">Two</A>, <A HREF = \"ms-its:X.chm::/X_Y.htm\">Elsewhere</A>"),
              std::string::npos)
        << pageOne;
    EXPECT_NE(pageOne.find("<LI> <A HREF = \"http://x.org/p\">Site</A></LI>"), std::string::npos) << pageOne;
    EXPECT_NE(pageOne.find("Build date: "), std::string::npos) << "the page gets its footer when the next begins";
    EXPECT_NE(pageTwo.find("<A HREF = \"DOC_One.htm\">One</A>"), std::string::npos) << pageTwo;
    for (const char* page : {"DOC_One.htm", "DOC_Two.htm"}) EXPECT_EQ(HTMLLint(dir.file(page)), "") << page;
    EXPECT_EQ(pageTwo.find("<br>\n<a href"), std::string::npos) << "no bottom parent link in read mode";

    // Outside the table a path addresses a page of another book.
    const struct {
      const char* path;
      const char* link;
    } cases[] = {{"DOC|A/B: C?", "ms-its:DOC.chm::/DOC_A~BC}CQ.htm"},
                 {"DOC|Chapter One", "ms-its:DOC.chm::/DOC_Chapter}One.htm"},
                 {"doc|two", "DOC_Two.htm"},
                 {"ms-its:B.chm::/B_P.htm", "ms-its:B.chm::/B_P.htm"}};
    // A path in the table gives its plain file name, and "doc|two" shows that case is ignored.
    // Other paths become an address in the book's own file with some characters replaced: in "A/B:
    // C?" the slash becomes "~", the colon "C", the blank "}" and the question mark "Q". A path
    // that is already an "ms-its:" address passes unchanged.
    for (const auto& c : cases) {
      std::string link;
      MakeCompiledHelpLink(c.path, link);
      EXPECT_EQ(link, c.link) << c.path;
    }
    std::string key;
    // The key joins the parent's text and the topic's own with "|", the same form that the links
    // and the table use.
    BuildTopicKey(two, key);
    EXPECT_EQ(key, "DOC|Two");
    DeleteDNode(root);
  });
}

}  // namespace htmlemit_test

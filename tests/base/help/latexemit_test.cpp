// The LaTeX emitter: sectioning by level and promotion, escaping, typeset C prototypes, titles and the
// "@filename" switch, and a whole fixture document against the text it must give.
#include "base/help/latexemit.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/help/helpgen.h"
#include "base/help/helpparse.h"
#include "base/help/helptree.h"
#include "base/low/directory.h"
#include "helpfixture.h"

namespace latexemit_test {

namespace {

using helpfixture::Promote;
using helpfixture::TopicNode;

std::string LaTeXOf(dn* tree, std::string* error = nullptr) {
  return helpfixture::HelpOutput([&] { EmitLaTeXDocument(tree); }, error);
}

}  // namespace

TEST(LaTeXEmit, TopicLevelsGiveSectioningCommandsAndTooDeepATopicIsAnError) {
  Promote promote(0);
  dn* root = TopicNode(nullptr, 0, "Root");
  dn* one = TopicNode(root, 1, "One");
  dn* two = TopicNode(one, 2, "Two");
  TopicNode(two, 3, "Three");
  EXPECT_EQ(LaTeXOf(root), "\\subsection{One}\n\\subsubsection{Two}\n\\paragraph{Three}\n\n");
  TopicNode(two->child, 4, "Four");
  std::string error;
  LaTeXOf(root, &error);
  EXPECT_NE(error.find("Topic (4) = Four"), std::string::npos) << error;
  EXPECT_EQ(IMPErrno(), 11);
  DeleteDNode(root);

  // Promoted by one, a title under the root opens a chapter and level-1
  // topics are sections.
  SetSectionPromote(1);
  root = TopicNode(nullptr, 0, "Root");
  SetDNTitle(NewDNode(root, DN_TITLE), "Guide", "All of it");
  TopicNode(root, 1, "Part_A");
  EXPECT_EQ(LaTeXOf(root),
            "\n\\chapter{Guide -- All of it}\n\\index{Guide}\n\n\n\\section{Part\\_A}\n\n\\index{Part\\_A}\n");
  DeleteDNode(root);
}

// The entry emits the node it is given with its children but none of its
// following siblings, and leaves the sibling link as it found it; a second
// call starts from nothing the first one converted.
TEST(LaTeXEmit, TheDocumentEntryEmitsOneNodeAndKeepsItsSiblingLink) {
  Promote promote(0);
  dn* root = TopicNode(nullptr, 0, "Root");
  dn* first = TopicNode(root, 1, "First_topic_with_a_long_title");
  TopicNode(first, 2, "Inner");
  dn* second = TopicNode(root, 1, "Second");
  ASSERT_EQ(first->next, second);
  EXPECT_EQ(LaTeXOf(first), "\\subsection{First\\_topic\\_with\\_a\\_long\\_title}\n\\subsubsection{Inner}\n");
  EXPECT_EQ(first->next, second);
  EXPECT_EQ(LaTeXOf(second), "\\subsection{Second}\n");
  EXPECT_EQ(LaTeXOf(root),
            "\\subsection{First\\_topic\\_with\\_a\\_long\\_title}\n\\subsubsection{Inner}\n"
            "\\subsection{Second}\n");
  DeleteDNode(root);
}

TEST(LaTeXEmit, SpecialCharactersAreEscaped) {
  const struct {
    const char* text;
    const char* latex;
  } cases[] = {
      {"100% of a_b", "100\\% of a\\_b"},
      {"C:\\dir", "C:$\\backslash\\!$dir"},
      {"#$&{}", "\\#\\$\\&\\{\\}"},
      {"a<b>[x]", "a$<$b$>$$[$x$]$"},
      {"v[]", "v$[$\\ $]$"},
      {"x^2 |~", "x\\^{ }2 \\verb+|+\\verb+~+"},
  };
  for (const auto& c : cases) {
    std::string out;
    EscapeLaTeX(c.text, out);
    EXPECT_EQ(out, c.latex) << c.text;
  }
  // Escaping grows a text many times over: a long one comes out whole.
  std::string out;
  EscapeLaTeX(std::string(70000, '\\').c_str(), out);
  EXPECT_EQ(out.size(), 70000u * std::strlen("$\\backslash\\!$"));
}

TEST(LaTeXEmit, CPrototypesAreTypesetWithTheirArguments) {
  dn* call = NewDNode(nullptr, DN_CALL);
  call->level = 1;
  SetDNodeText(call, "int f(int a, double b)");
  SetDNodeText(NewDNode(call, DN_VERBATIM), "int a");
  dn* b = NewDNode(call, DN_VERBATIM);
  SetDNodeText(b, "double b");
  SetDNodeText(NewDNode(b, DN_VERBATIM), "    the second value\n");
  EXPECT_EQ(helpfixture::HelpOutput([&] { EmitLaTeXCCall(call); }),
            "\n\\makebox[0.7in][l]{\\bf int}{\\bf f( }\n\\parbox[t]{3.0in}{\\bf int, a, double, b );}\n"
            "\n\\makebox[0.9in][l]{\\bf int}\\ {\\bf a}\n\\vspace{-2mm}\n\n"
            "\n\\makebox[0.9in][l]{\\bf double}\\ {\\bf b}\n\\vspace{-2mm}\n\n"
            "\\hspace{1.1in}\\parbox[t]{3.9in}{\n    the second value\n}\n\n\n");
  // A long return type is set in plain bold; a prototype without "(" is
  // traced and skipped.
  SetDNodeText(call, "unsigned int g()");
  DeleteDNode(call->child);
  DeleteDNode(call->child);
  EXPECT_EQ(helpfixture::HelpOutput([&] { EmitLaTeXCCall(call); }),
            "\n{\\bf unsigned int}{\\bf g( }\n\\parbox[t]{3.0in}{\\bf  );}\n\n");
  SetDNodeText(call, "no parenthesis");
  EXPECT_EQ(helpfixture::HelpOutput([&] { EmitLaTeXCCall(call); }), "");
  DeleteDNode(call);
}

// A whole document against the text it must give, with SUPPRESSCLEARPAGE
// and without, and a "@filename" that sends the rest to its own file in
// the working folder: a process of its own.
TEST(LaTeXEmit, AFixtureDocumentGivesTheReferenceTextAndFileNamesSplitIt) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    helpfixture::Parsed p;
    helpfixture::ParseFixture(p, dir, "doc.hlp",
                              "@title{Tool}{Does 100% things}\n1 Usage\nRun it_now.\n\n- first\n- second\n"
                              "@verbatim\n  tool -x\n@end\nSee Also: Other, More\n"
                              "@filename{../up/rest}\n1 Rest\nIn the file.\n",
                              HLPParse);
    ASSERT_NE(p.tree, nullptr) << p.error;
    std::string out = LaTeXOf(p.tree);
    EXPECT_EQ(out,
              "\\clearpage\n\\section{Tool -- Does 100\\% things}\n\\index{Tool}\n"
              "\\subsection{Usage}\nRun it\\_now.\n\n\\begin{itemize}\n\\item first\n\\item second\n\\end{itemize}\n"
              "\\vspace{-2.5mm}\n\\begin{verbatim}\n tool -x\n\\end{verbatim}\n\\vspace{-2.0mm}\n"
              "\nSee Also: \\parbox[t]{4.3in}{\nOther, More}\n\n");
    EXPECT_EQ(ReadFile(dir.file("rest.tex")), "\\subsection{Rest}\nIn the file.\n");
    EXPECT_EQ(access(dir.file("up").c_str(), F_OK), -1);
    ScopedEnv suppress("SUPPRESSCLEARPAGE", "1");
    out = LaTeXOf(p.tree);
    EXPECT_EQ(out.rfind("\\section{Tool", 0), 0u) << out;
  });
}

}  // namespace latexemit_test

#include "base/help/helpgen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/help/helpparse.h"
#include "base/help/helpprepro.h"
#include "base/help/helptree.h"
#include "base/low/directory.h"
#include "helpfixture.h"

namespace helpgen_test {

namespace {

std::string Shown(const dn* node, int mode = 1) { return TakeText(GenHLPText(nullptr, node, mode)); }

}  // namespace

TEST(HelpGen, DisplayTextWrapsCentresAndShowsATopicsOwnContent) {
  HLPSetPreproMacro(nullptr, nullptr);
  std::string paragraph;
  for (int i = 0; i < 30; ++i) paragraph += (i == 15 ? "\n\nwords " : "words ");
  dn* root = NewDNode(nullptr, DN_TOPIC);
  SetDNodeText(NewDNode(root, DN_TEXT), paragraph.c_str());
  const std::vector<std::string> lines = TextLines(Shown(root->child));
  int empty = 0;
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 69u) << line;
    if (line.empty()) {
      ++empty;
      continue;
    }
    EXPECT_EQ(line.compare(0, 2, " w"), 0) << line;
  }
  EXPECT_EQ(empty, 2) << "the paragraph break and the text's own end";
  DeleteDNode(root);

  struct Title {
    std::string name;
    std::string description;
    size_t blanks;
  } titles[] = {{std::string(10, 'n'), std::string(20, 'd'), 18}, {std::string(40, 'n'), std::string(30, 'd'), 0}};
  for (const Title& t : titles) {
    dn* title = NewDNode(nullptr, DN_TITLE);
    SetDNTitle(title, t.name.c_str(), t.description.c_str());
    EXPECT_EQ(Shown(title), "\n" + std::string(t.blanks, ' ') + t.name + " -- " + t.description + "\n\n");
    DeleteDNode(title);
  }

  TempDir dir;
  helpfixture::Parsed p;
  helpfixture::ParseFixture(p, dir, "doc.hlp",
                            "1 Top\nIt''s ``quoted'' here.\n- an item\nSee Also: {..|Other}Else, Plain\n"
                            "2 Sub one\nnot shown\n2 Sub two\nnor this\n",
                            HLPParse);
  ASSERT_NE(p.tree, nullptr);
  EXPECT_EQ(TakeText(FormatTopic(p.tree->child)),
            " It\"s \"quoted\" here.\n\n  - an item\n\n See Also: Else, Plain\n\n");
  EXPECT_EQ(Shown(p.tree->child, 0), "1\tTop\n It\"s \"quoted\" here.\n\n  - an item\n\n See Also:{" +
                                         dir.file("doc.hlp") +
                                         "|Other}Else, Plain\n2\tSub one\n"
                                         " not shown\n\n2\tSub two\n nor this\n\n");
  EXPECT_EQ(TakeText(FormatTopic(nullptr)), "");
}

// The files a document's "@filename" tags split the source form into, and
// their list, come in the working folder: a process of its own.
TEST(HelpGen, FileNamesSplitTheSourceFormIntoFilesListedInTheContents) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    helpfixture::Parsed p;
    helpfixture::ParseFixture(
        p, dir, "two.hlp", "@filename{first}\n1 One\nIn the first.\n@filename{../sub/second}\n1 Two\nIn the second.\n",
        HLPParse);
    ASSERT_NE(p.tree, nullptr);
    FILE* before = tmpfile();
    HLPSetOutput(before);
    HLPFilename(7, "start.HLP");
    EmitHLPDocument(p.tree);
    EXPECT_EQ(ReadFile(dir.file("FIRST.HLP")), "1\tOne\n In the first.\n\n");
    EXPECT_EQ(ReadFile(dir.file("SECOND.HLP")), "1\tTwo\n In the second.\n\n");
    EXPECT_EQ(ReadFile(dir.file("toc.txt")), "start.HLP\nFIRST.HLP\nSECOND.HLP\n");
    // A name that leaves no file of the folder is reported, and what
    // follows it is written nowhere.
    Warnings warnings;
    helpfixture::Parsed bad;
    helpfixture::ParseFixture(bad, dir, "bad.hlp", "@filename{..}\n1 Lost\nNowhere.\n", HLPParse);
    EmitHLPDocument(bad.tree);
    EXPECT_EQ(warnings.seen.size(), 1u);
    EXPECT_EQ(ReadFile(dir.file("toc.txt")), "start.HLP\nFIRST.HLP\nSECOND.HLP\n");
    EXPECT_EQ(ReadFile(dir.file("SECOND.HLP")), "1\tTwo\n In the second.\n\n");
    HLPSetOutput(stdout);
    std::fclose(before);
  });
}

}  // namespace helpgen_test

#include "base/help/helpparse.h"

#include <gtest/gtest.h>

#include <string>

#include "base/help/helpprepro.h"
#include "helpfixture.h"

namespace helpparse_test {

using helpfixture::Parsed;
using helpfixture::ParseFixture;

TEST(HelpParse, SourcesGiveTheirTrees) {
  HLPSetPreproMacro(nullptr, nullptr);
  struct Case {
    const char* name;
    dn* (*parse)(const char*);
    const char* source;
    const char* content;
  } cases[] = {
      {"levels.hlp", HLPParse, "1 One\ntext\n2 Inner\n1 Two\n", "TOPIC1'One'(TEXT'text\\n' TOPIC2'Inner') TOPIC1'Two'"},
      {"paragraphs.hlp", HLPParse, "first\n\nsecond\n", "TEXT'first\\n\\nsecond\\n'"},
      // The reader takes one blank off: two make indented text, one not.
      {"indent.hlp", HLPParse, "  code line\n  more\n one blank\n", "VERB' code line\\n more\\n' TEXT'one blank\\n'"},
      {"tabs.hlp", HLPParse, "x\tcode\n", "TEXT'x       code\\n'"},
      {"script.vrn", VRNParse,
       "100 ! not help\n110 doc 1 Script Title\n120 DOC some text\n130 doc_end\n140 doc 1 Late\n",
       "TOPIC1'Script Title'(TEXT'some text\\n')"},
      {"prog.f", FORTRANParse, "      PROGRAM X\nC1 Not yet\nC+\nC1 Title\nC       body text\nC-\nC  outside\n",
       "TOPIC1'Title'(TEXT'body text\\n')"},
      {"seealso.hlp", HLPParse, "See Also: A, {..|B}Bee,\n  C\n", "SEE(TEXT'A' TEXT'{..|B}Bee' TEXT'C')"},
      {"list.hlp", HLPParse, "- one\n  more\n- two\nafter\n", "LIST(ITEM'one\\nmore\\n' ITEM'two\\n') TEXT'after\\n'"},
      {"tags.hlp", HLPParse,
       "@title{NAME}{Describes}\n@filename{out}\n@keyword{k1}{k2}\n1 "
       "Topic\n@subtitle{Sub}\n@include{DOC|X}{3}{nosubtopics}\n",
       "TITLE'NAME/Describes' FILE'out' KEY'k1' KEY'k2' TOPIC1'Topic'(SUB'Sub' INC3'DOC|X'(TEXT'nosubtopics'))"},
      // A title inside a section closes the sections and lands under the root.
      {"late.hlp", HLPParse, "1 A\n2 B\n@title{N}{D}\n", "TOPIC1'A'(TOPIC2'B') TITLE'N/D'"},
      // An empty verbatim block makes no node and ends the file's reading.
      {"empty.hlp", HLPParse, "@verbatim\n@end\nnever\n", ""},
      {"verbatim.hlp", HLPParse, "1 V\n@verbatim\n  kept  as is\n@end\n", "TOPIC1'V'(VERB' kept  as is\\n')"},
      {"call.hlp", HLPParse, "@call\nint f(int a,\n      int b)\nint a;\n    the first\n@end\nafter\n",
       "CALL1'int f(int a,\\n     int b)\\n'(VERB'int a;\\n'(VERB'   the first\\n')) TEXT'after\\n'"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Parsed p;
    ParseFixture(p, dir, c.name, c.source, c.parse);
    EXPECT_EQ(p.error, "") << c.name;
    EXPECT_EQ(p.Content(), c.content) << c.name;
    if (p.tree) EXPECT_EQ(std::string(p.tree->text), dir.file(c.name));
  }
}

TEST(HelpParse, ErrorsAbandonTheParseAndWarningsLetItGoOn) {
  struct Case {
    const char* name;
    const char* source;
    const char* error;  // with "%s" for the file's path
  } cases[] = {
      {"level.hlp", "intro\n2 Too Deep\n", "Level error at line 2 in file %s."},
      {"empty-see.hlp", "1 A\ntext\n2 B\nSee Also:\n", "Improper See Also: at line 4 of file %s."},
      {"colon.hlp", "1 A\nLinks without a colon\n", "Improper See Also: at line 2 of file %s."},
  };
  TempDir dir;
  for (const Case& c : cases) {
    Parsed p;
    ParseFixture(p, dir, c.name, c.source, HLPParse);
    std::string expected = c.error;
    expected.replace(expected.find("%s"), 2, dir.file(c.name));
    EXPECT_NE(p.error.find(expected), std::string::npos) << p.error;
    EXPECT_EQ(p.tree, nullptr);
  }

  Warnings warnings;
  Parsed p;
  ParseFixture(
      p, dir, "table.hlp",
      "1 Parms\nName     Prompt                                   Count   Type\n\n"
      "FILI     Database input file name                 1-64    Char\n"
      "DBIC     Input channel                            1\n"
      "\nThe following parameter is optional.\n\nLAST     Last one                                 1       Int\n"
      "\nafter\n",
      HLPParse);
  EXPECT_EQ(p.error, "");
  EXPECT_EQ(p.Content(),
            "TOPIC1'Parms'(PARM3(TEXT'FILI' TEXT'Database input file name               ' TEXT'1-64' TEXT'Char' "
            "TEXT'DBIC' TEXT'Input channel                          ' TEXT'1' TEXT'***' "
            "TEXT'The following parameter is optional.\\n' "
            "TEXT'LAST' TEXT'Last one                               ' TEXT'1' TEXT'Int') TEXT'after\\n')");
  ASSERT_EQ(warnings.seen.size(), 1u);
  EXPECT_NE(warnings.seen[0].find("Problem parsing DN_PARM_TABLE at line 5, file " + dir.file("table.hlp")),
            std::string::npos)
      << warnings.seen[0];
}

TEST(HelpParse, ClassifiesLinesByTheirTags) {
  struct Case {
    const char* line;
    int cls;
  } cases[] = {{"Name     Prompt\n", DN_PARM_TABLE}, {"  - item\n", DN_LIST},  {"@SUBTITLE{x}\n", DN_SUBTITLE},
               {"@parameter\n", DN_PARAMETER},       {"links: a\n", DN_LINKS}, {"  indented\n", DN_IMPLIED_VERBATIM},
               {"VORN> run\n", DN_IMPLIED_VERBATIM}, {"   \n", DN_TEXT},       {"plain\n", DN_TEXT}};
  for (const Case& c : cases) EXPECT_EQ(ClassifyHelpLine(c.line), c.cls) << c.line;
}

}  // namespace helpparse_test

#include "base/help/helplookup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/help/helpgen.h"
#include "base/help/helpkeys.h"
#include "base/help/helpprepro.h"
#include "base/low/directory.h"
#include "base/low/environment.h"
#include "base/low/heap.h"
#include "helpfixture.h"

namespace helplookup_test {

namespace {

const char* const kGear =
    "@title{GEAR}{The workbench}\n"
    "1 File Browser\n"
    "@subtitle{Browse files}\n"
    "Browser text.\n"
    "2 Menu Bar\n"
    "@subtitle{The menus}\n"
    "See Also: {..|Tools}Tool, {..|..|Second|}Part, {|Other}Other, Plain\n"
    "3 Export File\n"
    "Export text.\n"
    "2 Tools\n"
    "1 Second\n"
    "@include{GEAR|File Browser}{2}{nosubtopics}\n"
    "@include{GEAR|Nowhere}\n";

// Help documents are looked for in one folder of the test's own: the
// name in upper case with ".HLP", as the help search looks for them.
struct HelpFolder {
  static inline std::string folder;
  IMPFindFileFunc former;
  explicit HelpFolder(const TempDir& dir) : former(IMPOverrideFindFileFunc(Find)) { folder = dir.path(); }
  ~HelpFolder() { IMPOverrideFindFileFunc(former); }
  static char* Find(const char* subdirectory, const char* name) {
    const std::string path = folder + "/" + name + ".HLP";
    return std::string(subdirectory) == "hlp" && DKCheck(path.c_str()) ? _HString(path.c_str()) : nullptr;
  }
};

std::vector<std::pair<std::string, std::string>> TakeTopics(TopicList* list) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (TopicList* p = list; p && (p->label || p->path); ++p) pairs.emplace_back(p->label, p->path);
  DestroyTopicList(list);
  return pairs;
}

std::string PathOf(const dn* node) {
  char path[HLP_PATH_SIZE];
  GetTopicPath(node, path);
  return path;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

}  // namespace

TEST(HelpLookup, FindsTopicsByPathAndListsTheirNeighbours) {
  HLPSetPreproMacro(nullptr, nullptr);
  TempDir dir;
  WriteFile(dir.file("GEAR.HLP"), kGear);
  HelpFolder folder(dir);
  dn* forest = InitHelpTrees();

  dn* browser = FindTopic(forest, "gear|FILE");
  ASSERT_NE(browser, nullptr);
  EXPECT_STREQ(browser->text, "File Browser");
  EXPECT_STREQ(forest->child->text, "GEAR");
  EXPECT_EQ(forest->child->next, nullptr);
  dn* menu = FindTopic(forest, "GEAR|file browser|menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(PathOf(menu), "GEAR|File Browser|Menu Bar");
  EXPECT_EQ(FindTopic(forest, "GEAR|File Browser|Nothing"), nullptr);
  EXPECT_EQ(forest->child->next, nullptr) << "a loaded document is loaded once";

  EXPECT_EQ(TakeTopics(GetSubtopicList(browser)),
            (Pairs{{"The menus", "GEAR|File Browser|Menu Bar"}, {"Tools", "GEAR|File Browser|Tools"}}));
  EXPECT_EQ(TakeTopics(GetSeeAlsoList(menu)), (Pairs{{"Tool", "GEAR|File Browser|Tools"},
                                                     {"Part", "GEAR|Second|Part"},
                                                     {"Other", "GEAR|Other"},
                                                     {"Plain", "Plain"}}));
  EXPECT_EQ(GetSeeAlsoList(browser), nullptr);
  EXPECT_EQ(GetNextTopic(browser), menu);

  // The include brought the browser's own content without its subtopics;
  // the missing one says so.
  dn* second = FindTopic(forest, "GEAR|Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(
      helpfixture::Dump(second->child),
      "TOPIC2'File Browser'(SUB'Browse files' TEXT'Browser text.\\n') TEXT'Can find @include topic:GEAR|Nowhere\\n'");

  char parent[64];
  char last[64];
  struct Split {
    const char* path;
    const char* parent;
    const char* last;
  } splits[] = {{"Alone", "", "Alone"}, {"A|B|C", "A|B", "C"}, {"A|B|", "A", "B|"}};
  for (const Split& s : splits) {
    EXPECT_EQ(SplitTopic(s.path, parent, last), 1);
    EXPECT_STREQ(parent, s.parent);
    EXPECT_STREQ(last, s.last);
  }
  EXPECT_EQ(SplitTopic("", parent, last), 0);

  // A plain text file is a document of one topic.
  for (const char* bytes : {"one\r\ntwo\r\n", "one\ntwo\n"}) {
    WriteFile(dir.file("notes.txt"), bytes);
    const std::string name = "TXT:" + dir.file("notes.txt");
    dn* text = LoadHelpDocument(forest, name.c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(helpfixture::Dump(text->child), "VERB'one\\ntwo\\n'");
    EXPECT_EQ(FindTopic(forest, name.c_str()), text);
  }
  {
    ScopedEnv secure("ZYQHLPTXTSECURE", "1");
    const std::string name = "TXT:" + dir.file("notes.txt");
    EXPECT_EQ(LoadHelpDocument(forest, name.c_str()), nullptr);
  }
  DeleteDNode(forest);
}

// A document named by its file's path is read by its extension, also
// where the procedure search takes the name as it stands.
TEST(HelpLookup, ADocumentNamedByItsPathIsReadByItsExtension) {
  TempDir dir;
  WriteFile(dir.file("named.hlp"), "1 Only\nText.\n");
  dn* forest = InitHelpTrees();
  const std::string path = dir.file("named.hlp") + "|only";
  const dn* topic = FindTopic(forest, path.c_str());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(helpfixture::Dump(topic), "TOPIC1'Only'(TEXT'Text.\\n')");
  DeleteDNode(forest);
}

TEST(HelpLookup, ATooLongPathIsReportedAndLeftEmpty) {
  Warnings warnings;
  dn* root = NewDNode(nullptr, DN_TOPIC);
  SetDNodeText(root, "DOC");
  dn* topic = NewDNode(root, DN_TOPIC);
  SetDNodeText(topic, std::string(600, 't').c_str());
  EXPECT_EQ(PathOf(topic), "");
  EXPECT_EQ(GetSubtopicList(root), nullptr);
  ASSERT_EQ(warnings.seen.size(), 2u);
  EXPECT_NE(warnings.seen[0].find("subtopic path too long"), std::string::npos) << warnings.seen[0];
  DeleteDNode(root);
}

// The providers the help window calls, with the keyword index files of a
// group tree: found once per process, so in a process of its own.
TEST(HelpLookup, ProvidersFindFormatAndSearchThroughTheIndexFiles) {
  IN_FRESH_PROCESS([] {
    TempDir dir;
    IMPMkDirectory(dir.file("hlp").c_str());
    WriteFile(dir.file("GEAR.HLP"), kGear);
    WriteFile(dir.file("hlp/gear.key"),
              "\"GEAR|File Browser\" \"BROWSER\" \"The file browser\" files folders \n"
              "\"LOOP|Sub\" \"LOOP\" \"loops back\"\n"
              "\"GEAR|Second\" \"SECOND\" \"More files\"\n");
    ScopedEnv group("ZYQGROUP", dir.path().c_str());
    ScopedEnv master("ZYQMASTER", nullptr);
    ScopedEnv home("ZYQHOME", dir.file("home").c_str());
    ASSERT_EQ(IMPSetCWD(dir.path().c_str()), 1);
    HelpFolder folder(dir);
    EXPECT_EQ(ListEntries(DNKeyFileList()), (std::vector<std::string>{dir.file("hlp/gear.key")}));

    dn* forest = InitHelpTrees();
    dn* menu = FindTopic(forest, "browser()|menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(PathOf(menu), "GEAR|File Browser|Menu Bar");
    HeapText shown(FormatTopic(FindTopic(forest, "GEAR|File Browser|Menu Bar|Export")));
    EXPECT_STREQ(shown.get(), " Export text.\n\n");
    {
      TraceCapture trace(1);
      EXPECT_EQ(FindTopic(forest, "loop"), nullptr);
      EXPECT_NE(trace.text().find("<Evil recursion @ LookupHelpAlias(loop,LOOP|Sub)>"), std::string::npos)
          << trace.text();
    }
    EXPECT_EQ(TakeList(DNKeySearchAll("files")),
              (std::vector<std::string>{"GEAR|File Browser", "BROWSER", "The file browser", "GEAR|Second", "SECOND",
                                        "More files"}));
    DeleteDNode(forest);
  });
}

}  // namespace helplookup_test

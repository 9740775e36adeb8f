/*
 * Tests the PTN tree classes and their parenthesised text format. A tree is built with AddChild or
 * read by BuildFromFile, which attaches the nodes of a file beneath an existing root; GetAsString
 * and WriteToFile produce the text again. Load wraps reading in IMPTrap, so a raised error ends up
 * in the returned record together with the nodes read before it. Further groups cover include
 * directives, with their file search and cycle check, and the depth limit on reading. Warnings and
 * file lookup go through installed handlers, which the tests put back.
 */
#include "base/xom/parsetree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/environment.h"
#include "base/low/imperror.h"
#include "base/low/stringlist.h"
#include "testsupport.h"

namespace parsetree_test {

namespace {

// GetAsString hands over a string that the caller must free, so it is released here once its text
// has been copied.
std::string Text(const XOMParseTreeNode& node) {
  char* s = node.GetAsString();
  std::string out = s;
  std::free(s);
  return out;
}

// The outcome of reading a file into a subtree named "Root".
struct Loaded {
  // The root is kept even when reading fails, so tests can look at the nodes attached before the
  // error.
  std::unique_ptr<PTNSubTree> root{new PTNSubTree("Root")};
  int ok = 0;
  int errorNumber = 0;
  int errorKind = 0;
  std::string error;
};

Loaded Load(const std::string& path) {
  Loaded out;
  // Declared outside the trapped code because an error leaves the lambda early, and the file still
  // has to be closed below.
  FILE* fp = nullptr;
  out.ok = IMPTrap([&] {
    fp = DKOpen(path.c_str(), 4, "r");
    out.root->BuildFromFile(fp);
  });
  if (!out.ok) {
    out.errorNumber = imp_errno;
    out.errorKind = imp_errtype;
    out.error = imp_errstring ? imp_errstring : "";
  }
  if (fp) DKClose(fp);
  return out;
}

void Save(const PTNSubTree& tree, const std::string& path) {
  FILE* fp = DKOpen(path.c_str(), 4, "w");
  // In this void helper a failed ASSERT returns to the caller only; the calling test goes on.
  ASSERT_NE(fp, nullptr);
  tree.WriteToFile(fp);
  DKClose(fp);
}

// A global, since the handler is a lambda that has to convert to a plain function pointer and so
// cannot capture.
std::vector<std::string> gWarnings;

struct WarningCapture {
  WarningCapture() {
    gWarnings.clear();
    InstallIMPWarningHandler([](const char* text) { gWarnings.push_back(text); });
  }
  ~WarningCapture() { PopIMPWarningHandler(); }
};

// Values that clash with a line-based, quoted format: line breaks, quotes, backslashes,
// parentheses and comment signs. A quote is written as backslash q, so the text that already holds
// a backslash and a q shows whether backslashes are escaped themselves.
const char* kAwkwardTexts[] = {
    "North",           "say \"hi\"", "two\nlines\n", "back\\slash", "\\q is not a quote",
    "cr\rlf\r\n",      "",           "  padded  ",   "ends with )", "(opens",
    "# not a comment", "tab\there",  "trailing \\",  "\"",          "a \\\" b",
};

TEST(ParseTree, WritesTheDocumentedTextForm) {
  PTNSubTree settings("Settings");
  settings.AddChild(new PTNInteger("Width", 12));
  settings.AddChild(new PTNString("Label", "North"));
  auto* inner = new PTNSubTree("Inner");
  inner->AddChild(new PTNBool("On", 1));
  inner->AddChild(new PTNChar("C", 'x'));
  settings.AddChild(inner);
  settings.AddChild(new PTNDouble("D", 3.0));

  EXPECT_EQ(Text(settings),
            "(Settings SubTree\n"
            "  (Width Integer 12)\n"
            "  (Label String \"North\")\n"
            "  (Inner SubTree\n"
            "    (On Bool TRUE)\n"
            "    (C Char x)\n"
            "  )\n"
            "  (D Double 3)\n"
            ")");

  // The argument is an indent level: 1 puts two blanks before the outermost line. The caller
  // destroys the list.
  StringList lines = settings.GetAsStringList(1);
  ASSERT_EQ(CountStringList(lines), 9);
  EXPECT_STREQ(lines[0], "  (Settings SubTree");
  EXPECT_STREQ(lines[1], "    (Width Integer 12)");
  EXPECT_STREQ(lines[8], "  )");
  DestroyStringList(lines);

  TempDir dir;
  Save(settings, dir.file("s.ptn"));
  EXPECT_EQ(ReadFile(dir.file("s.ptn")), Text(settings) + "\n");
}

TEST(ParseTree, EveryKindOfNodeRoundTripsThroughAFile) {
  PTNSubTree model("Model");
  model.AddChild(new PTNString("Name", "Flood model"));
  // Written as a difference because 2147483648 does not fit an int, so its negation would not have
  // type int.
  model.AddChild(new PTNInteger("Count", -2147483647 - 1));
  model.AddChild(new PTNInteger("Max", 2147483647));
  model.AddChild(new PTNChar("Sep", ';'));
  model.AddChild(new PTNBool("Visible", 1));
  model.AddChild(new PTNBool("Hidden", 0));
  model.AddChild(new PTNDouble("Scale", 0.25));
  const double values[] = {1, -2.5, 1e-9, 123456789.75};
  model.AddChild(new PTNDoubleList("Extent", 4, values));
  model.AddChild(new PTNString("Missing", nullptr));
  StringList list = nullptr;
  for (const char* s : kAwkwardTexts) list = AddStringToList(list, s);
  // The list remains the test's own: it is compared with the list read back and destroyed at the
  // end, while the node is still alive.
  model.AddChild(new PTNStringList("Awkward", list));
  for (size_t i = 0; i < sizeof kAwkwardTexts / sizeof *kAwkwardTexts; ++i)
    model.AddChild(new PTNString(("S" + std::to_string(i)).c_str(), kAwkwardTexts[i]));
  model.AddChild(new PTNStringList("NoList", nullptr));
  model.AddChild(new PTNDoubleList("NoValues", 0, nullptr));
  auto* layer = new PTNSubTree("TYRNLayer");
  auto* info = new PTNSubTree("InstanceInfo");
  info->AddChild(new PTNString("File", "/data/dem.pix"));
  layer->AddChild(info);
  model.AddChild(layer);

  TempDir dir;
  Save(model, dir.file("model.ptn"));
  Loaded in = Load(dir.file("model.ptn"));
  ASSERT_EQ(in.ok, 1) << in.error;
  // Lookup ignores case in the node name and the class name. Naming the class is what justifies
  // the static_cast.
  auto* back = static_cast<PTNSubTree*>(in.root->GetChild("model", "PTNSubTree"));
  ASSERT_NE(back, nullptr);

  EXPECT_STREQ(back->GetChildAsString("Name"), "Flood model");
  EXPECT_EQ(back->GetChildAsInteger("Count"), -2147483647 - 1);
  EXPECT_EQ(back->GetChildAsInteger("Max"), 2147483647);
  EXPECT_EQ(back->GetChildAsChar("Sep"), ';');
  EXPECT_EQ(back->GetChildAsBool("Visible"), 1);
  EXPECT_EQ(back->GetChildAsBool("Hidden"), 0);
  EXPECT_EQ(back->GetChildAsDouble("Scale"), 0.25);
  int n = 0;
  const double* got = static_cast<PTNDoubleList*>(back->GetChild("Extent", "PTNDoubleList"))->GetValue(&n);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(got[i], values[i]);
  // No value and an empty value are the same on paper.
  EXPECT_STREQ(back->GetChildAsString("Missing"), "");

  StringList awkward = back->GetChildAsStringList("Awkward");
  ASSERT_TRUE(StringListsEqual(awkward, list));
  for (size_t i = 0; i < sizeof kAwkwardTexts / sizeof *kAwkwardTexts; ++i)
    EXPECT_STREQ(back->GetChildAsString(("S" + std::to_string(i)).c_str()), kAwkwardTexts[i]) << i;
  EXPECT_EQ(CountStringList(back->GetChildAsStringList("NoList")), 0);
  static_cast<PTNDoubleList*>(back->GetChild("NoValues", nullptr))->GetValue(&n);
  EXPECT_EQ(n, 0);

  auto* layerBack = static_cast<PTNSubTree*>(back->GetChild("TYRNLayer", nullptr));
  ASSERT_NE(layerBack, nullptr);
  auto* infoBack = static_cast<PTNSubTree*>(layerBack->GetChild("instanceinfo", "ptnsubtree"));
  ASSERT_NE(infoBack, nullptr);
  EXPECT_STREQ(infoBack->GetChildAsString("File"), "/data/dem.pix");

  // Writing what was read gives the same text again.
  EXPECT_EQ(Text(*back), Text(model));
  DestroyStringList(list);
}

TEST(ParseTree, ReadsLeafLines) {
  struct Case {
    const char* line;
    const char* cls;  // null: nothing is added
    const char* value;
  };
  // Integers stop at the first character that does not fit, so -12abc gives -12. Char takes one
  // character, and in the line ending with two parentheses the last one closes the node and the
  // other is the value. An unknown kind adds nothing and raises no error. A subtree whose closing
  // line is missing at the end of the input is accepted.
  const Case cases[] = {
      {"(Count Integer 7)", "PTNInteger", "7"},
      {"(Count Integer -12abc)", "PTNInteger", "-12"},
      {"    (x Bool yes)", "PTNBool", "TRUE"},
      {"(x Bool no)", "PTNBool", "FALSE"},
      {"(x Boolean TRUE)", "PTNBool", "TRUE"},
      {"(x BOOL y)", "PTNBool", "TRUE"},
      {"(x Bool 1)", "PTNBool", "TRUE"},
      {"(x Bool 0)", "PTNBool", "FALSE"},
      {"(x Char abc)", "PTNChar", "a"},
      {"(x Char ))", "PTNChar", ")"},
      {"(x string \"a b\"   )", "PTNString", "\"a b\""},
      {"(x String unquoted)", "PTNString", "\"unquoted\""},
      {"(x String \"\")", "PTNString", "\"\""},
      {"(x StringList \"a b\" c \"d\\qe\")", "PTNStringList", "\"a b\" \"c\" \"d\\qe\""},
      {"(x StringList )", "PTNStringList", ""},
      {"(x Double 2.5e3)", "PTNDouble", "2500"},
      {"(x DoubleList 1 2.5)", "PTNDoubleList", "1            2.50000000000"},
      {"(x DoubleList )", "PTNDoubleList", ""},
      {"(x Colour red)", nullptr, nullptr},
      {"(x SubTree extra tokens", "PTNSubTree", "(x SubTree\n)"},
  };
  for (const Case& c : cases) {
    PTNSubTree root("Root");
    char* lines[] = {const_cast<char*>(c.line), nullptr};
    int count = 0;
    ASSERT_EQ(IMPTrap([&] { root.AddChildrenFromStringList(lines, "t.ptn", &count); }), 1) << c.line;
    // The line is counted even when it adds no node, as with the unknown kind Colour.
    EXPECT_EQ(count, 1);
    XOMParseTreeNode* node = root.GetChild("x", nullptr);
    if (!node) node = root.GetChild("Count", nullptr);
    if (!c.cls) {
      EXPECT_EQ(node, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(node, nullptr) << c.line;
    EXPECT_STREQ(node->GetClassName(), c.cls) << c.line;
    EXPECT_EQ(Text(*node), c.value) << c.line;
  }
}

TEST(ParseTree, SkipsCommentsAndStopsAtTheClosingLine) {
  const char* text[] = {"# header",
                        "",
                        "(Top SubTree",
                        "  ! note",
                        "   ",
                        "  (A Integer 1)",
                        "  # between",
                        "  (B SubTree",
                        "",
                        "    (C Integer 3)",
                        "  )",
                        "  (D Integer 4)",
                        ")",
                        "(After Integer 9)",
                        nullptr};
  PTNSubTree root("Root");
  int count = 0;
  char** lines = const_cast<char**>(text);
  char** after = nullptr;
  ASSERT_EQ(IMPTrap([&] { after = root.AddChildrenFromStringList(lines, "f", &count); }), 1);
  // The outermost level has no closing line, so reading runs to the null entry at index 14, and
  // count includes comments and blanks.
  EXPECT_EQ(after, lines + 14);
  EXPECT_EQ(count, 14);
  auto* top = static_cast<PTNSubTree*>(root.GetChild("top", nullptr));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetChildren().GetCount(), 3);
  EXPECT_EQ(static_cast<PTNSubTree*>(top->GetChild("B", nullptr))->GetChildAsInteger("C"), 3);
  EXPECT_EQ(top->GetChildAsInteger("D"), 4);
  EXPECT_EQ(root.GetChildAsInteger("After"), 9);

  // The reader of one subtree hands back the line after its closing line.
  PTNSubTree only("Only");
  int c2 = 0;
  // Starting after the line that opens Top, the reader takes indices 3 to 12, ten lines with the
  // closing one, and returns index 13. The closing line at 10 belongs to B and must not end the
  // outer level.
  char** rest = only.AddChildrenFromStringList(lines + 3, "f", &c2);
  EXPECT_EQ(rest, lines + 13);
  EXPECT_EQ(c2, 10);

  EXPECT_EQ(PTNSubTree::FindPossiblePTNTreeStart(lines), 2);
  const char* none[] = {"#", "  ", "! x", nullptr};
  EXPECT_EQ(PTNSubTree::FindPossiblePTNTreeStart(const_cast<char**>(none)), -1);
  EXPECT_EQ(PTNSubTree::BuildPTNSubTreeFromStringList(lines), nullptr);
}

TEST(ParseTree, CorruptLineNamesFileAndLineAndKeepsWhatWasRead) {
  struct Case {
    const char* bad;
  };
  const Case cases[] = {{"  (x Integer)"}, {"  x Integer 7)"}, {"  (x)"}, {"  (x String)"}};
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.file("bad.ptn");
    WriteFile(path, std::string("# comment\n(Top SubTree\n\n  (A Integer 1)\n") + c.bad + "\n  (B Integer 2)\n)\n");
    Loaded in = Load(path);
    EXPECT_EQ(in.ok, 0) << c.bad;
    EXPECT_EQ(in.errorNumber, -1);
    EXPECT_EQ(in.errorKind, IMP_ERROR);
    EXPECT_NE(in.error.find("Corrupt file " + path + "\n at line 5 ... missing tokens."), std::string::npos)
        << in.error;
    // Top is found though its closing line was never reached, so a subtree must be attached to its
    // parent before an error among its children can end the reading. Nothing after the bad line is
    // read, hence no B.
    auto* top = static_cast<PTNSubTree*>(in.root->GetChild("Top", nullptr));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetChildAsInteger("A"), 1);
    EXPECT_EQ(top->GetChild("B", nullptr), nullptr);
  }
}

// Nesting is refused past a stated depth (the reader and everything that
// walks a tree later would otherwise exhaust the stack); up to it, trees
// read, write and free as usual.
TEST(ParseTree, NestingBeyondTheLimitIsACorruptLine) {
  // Puts one opening line per level, so the line number of an opening equals its depth.
  auto nested = [](int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) text += "(a SubTree\n";
    text += "(leaf Integer 7)\n";
    for (int i = 0; i < levels; ++i) text += ")\n";
    return text;
  };
  TempDir dir;
  std::string deep = dir.file("deep.ptn"), limit = dir.file("limit.ptn");
  WriteFile(deep, nested(30000));
  WriteFile(limit, nested(999));

  Loaded refused = Load(deep);
  EXPECT_EQ(refused.ok, 0);
  EXPECT_NE(refused.error.find("Corrupt file " + deep + "\n at line 1000 ... missing tokens."), std::string::npos)
      << refused.error;

  Loaded read = Load(limit);
  ASSERT_EQ(read.ok, 1) << read.error;
  const PTNSubTree* at = read.root.get();
  for (int i = 0; i < 999; ++i) {
    at = dynamic_cast<const PTNSubTree*>(at->GetChild("a", nullptr));
    ASSERT_NE(at, nullptr) << i;
  }
  EXPECT_EQ(at->GetChildAsInteger("leaf"), 7);
  std::string again = dir.file("again.ptn");
  // Saves the outermost a, not Root. Writing Root would add a level, and the file would then be
  // 1000 deep and refused on reading.
  Save(*static_cast<const PTNSubTree*>(read.root->GetChild("a", nullptr)), again);
  Loaded back = Load(again);
  ASSERT_EQ(back.ok, 1) << back.error;
  EXPECT_EQ(Text(*back.root), Text(*read.root));
}

// A tree built in memory has no such limit: freeing one far deeper than the
// stack could follow must not recurse.
TEST(ParseTree, DeepTreesAreFreedWithoutRecursion) {
  auto* root = new PTNSubTree("Root");
  PTNSubTree* at = root;
  for (int i = 0; i < 300000; ++i) {
    auto* sub = new PTNSubTree("a");
    // The parent owns sub from here on, so deleting root alone has to free the whole chain.
    at->AddChild(sub);
    at = sub;
  }
  at->AddChild(new PTNInteger("leaf", 1));
  delete root;
}

TEST(ParseTree, DoublesUseTheRuntimeForm) {
  struct Case {
    double value;
    const char* text;
  };
  // A value within a tiny distance of a whole number is written as that number, so 2 + 1e-12
  // becomes 2. Of the others, 0.25 gets a fixed form with 11 decimals, while the very small and
  // the large one get an exponent. The leading blanks are part of the text.
  const Case cases[] = {
      {3.0, "3"},
      {-7.0, "-7"},
      {0.25, "           0.25000000000"},
      {1e-9, "   1.000000000000000e-09"},
      {2.0 + 1e-12, "2"},
      {12345678.5, "   1.234567850000000e+07"},
  };
  for (const Case& c : cases) {
    PTNDouble d("d", c.value);
    EXPECT_EQ(Text(d), c.text);
    PTNDouble back("d", 0);
    back.SetAsString(c.text);
    // The margin scales with the value: losing 1e-12 from 2 is within 2e-11.
    EXPECT_NEAR(back.GetValue(), c.value, std::fabs(c.value) * 1e-11);
  }
}

TEST(ParseTree, LeafValueSetters) {
  PTNString s("s", "x");
  s.SetAsString("\"a\\qb\\nc\\\\d\\z\"");
  EXPECT_STREQ(s.GetValue(), "a\"b\nc\\dz");
  // In memory null stays distinct from an empty text, unlike after a trip through a file.
  s.SetValue(nullptr);
  EXPECT_EQ(s.GetValue(), nullptr);
  PTNInteger i("i", 0);
  i.SetAsString("42 apples");
  EXPECT_EQ(i.GetValue(), 42);
  // Starts as 1 so that the rejected yes visibly turns it to 0.
  PTNBool b("b", 1);
  b.SetAsString("yes");  // only TRUE counts here
  EXPECT_EQ(b.GetValue(), 0);
  b.SetAsString("true");
  EXPECT_EQ(b.GetValue(), 1);
  PTNDoubleList dl("dl", 0, nullptr);
  dl.SetAsString(" 1  2.5   -3 ");
  int n = 0;
  const double* v = dl.GetValue(&n);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(v[2], -3);
  const char* raw[] = {"\"a\\qb\"", "c", nullptr};
  PTNStringList sl("sl", nullptr);
  sl.SetAsStringList(const_cast<char**>(raw));
  EXPECT_STREQ(sl.GetValue()[0], "a\"b");
  EXPECT_STREQ(sl.GetValue()[1], "c");
  sl.SetName("renamed");
  EXPECT_STREQ(sl.GetName(), "renamed");
}

TEST(ParseTree, ChildGettersTolerateMissingAndOtherKinds) {
  PTNSubTree t("t");
  t.AddChild(new PTNInteger("n", 5));
  t.AddChild(new PTNString("n", "second of that name"));
  t.AddChild(new PTNDouble("d", 2.75));
  t.AddChild(new PTNBool("b", 1));
  EXPECT_STREQ(t.GetChild("N", nullptr)->GetClassName(), "PTNInteger");
  EXPECT_STREQ(t.GetChild("N", "ptnstring")->GetClassName(), "PTNString");
  EXPECT_EQ(t.GetChild("n", "PTNDouble"), nullptr);
  EXPECT_STREQ(t.GetChildAsString("nothing"), "");
  EXPECT_EQ(t.GetChildAsInteger("nothing"), 0);
  EXPECT_EQ(t.GetChildAsDouble("nothing"), 0);
  EXPECT_EQ(t.GetChildAsStringList("nothing"), nullptr);
  EXPECT_EQ(t.GetChildAsDouble("n"), 5);
  // Numbers convert between kinds, with 2.75 cut to 2, but they are not turned into text: asking
  // for d as a string gives an empty one.
  EXPECT_EQ(t.GetChildAsInteger("d"), 2);
  EXPECT_EQ(t.GetChildAsInteger("b"), 1);
  EXPECT_STREQ(t.GetChildAsString("d"), "");
  EXPECT_EQ(t.GetChildAsStringList("d"), nullptr);
}

class ParseTreeInclude : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    WriteFile(dir.file(name), text);
    return dir.file(name);
  }
  TempDir dir;
};

TEST_F(ParseTreeInclude, IncludedNodesJoinTheCurrentSubtree) {
  Write("part.ptn", "# shared part\n(Shared Integer 1)\n(Deep SubTree\n  (X Integer 2)\n)\n");
  setenv("PTN_TEST_DIR", dir.path().c_str(), 1);
  std::string main = Write("main.ptn",
                           "(Top SubTree\n"
                           "  (A Integer 0)\n"
                           "  (@include $PTN_TEST_DIR/part.ptn)\n"
                           "  (Inner SubTree\n"
                           "    (@Include \"" +
                               dir.file("part.ptn") +
                               "\")\n"
                               "  )\n"
                               "  (B Integer 3)\n"
                               ")\n");
  Loaded in = Load(main);
  // The include name is expanded while the file is read, so the variable can go now. Unsetting it
  // after the ASSERT would leave it set whenever that fails.
  unsetenv("PTN_TEST_DIR");
  ASSERT_EQ(in.ok, 1) << in.error;
  auto* top = static_cast<PTNSubTree*>(in.root->GetChild("Top", nullptr));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->GetChildAsInteger("Shared"), 1);
  EXPECT_EQ(static_cast<PTNSubTree*>(top->GetChild("Deep", nullptr))->GetChildAsInteger("X"), 2);
  auto* inner = static_cast<PTNSubTree*>(top->GetChild("Inner", nullptr));
  EXPECT_EQ(inner->GetChildAsInteger("Shared"), 1);
  EXPECT_EQ(top->GetChildAsInteger("B"), 3);
  // The same file read twice side by side is no cycle.
  EXPECT_EQ(top->GetChildren().GetCount(), 5);
}

TEST_F(ParseTreeInclude, FallsBackToTheConfigurationTrees) {
  Write("etcpart.ptn", "(FromEtc Integer 7)\n");
  // Static, so that the lambda below can use it without a capture and still convert to a function
  // pointer.
  static std::string where;
  where = dir.path();
  IMPFindFileFunc former = IMPOverrideFindFileFunc([](const char* sub, const char* name) -> char* {
    std::string p = where + "/" + name;
    return std::strcmp(sub, "etc") == 0 && DKCheck(p.c_str()) ? strdup(p.c_str()) : nullptr;
  });
  std::string main = Write("main.ptn", "(Top SubTree\n  (@include etcpart.ptn)\n)\n");
  Loaded in = Load(main);
  // The former finder is put back before the first ASSERT that could end the test.
  IMPOverrideFindFileFunc(former);
  ASSERT_EQ(in.ok, 1) << in.error;
  EXPECT_EQ(static_cast<PTNSubTree*>(in.root->GetChild("Top", nullptr))->GetChildAsInteger("FromEtc"), 7);
}

TEST_F(ParseTreeInclude, MissingFileWarnsOnlyForTheIncludeForm) {
  WarningCapture warnings;
  std::string main = Write("main.ptn",
                           "(Top SubTree\n"
                           "  # comment\n"
                           "  (@try_include nowhere/quiet.ptn)\n"
                           "  (@include nowhere/loud.ptn)\n"
                           "  (A Integer 1)\n"
                           ")\n");
  Loaded in = Load(main);
  ASSERT_EQ(in.ok, 1) << in.error;
  // Two files are missing but only @include warns. Its line number 4 counts the comment, and A
  // shows that reading went on.
  ASSERT_EQ(gWarnings.size(), 1u);
  EXPECT_NE(gWarnings[0].find("Unable to locate file 'nowhere/loud.ptn'\nrequested in @include directive\n"
                              "on line 4 of file '" +
                              main + "'.\nIgnoring."),
            std::string::npos)
      << gWarnings[0];
  EXPECT_EQ(static_cast<PTNSubTree*>(in.root->GetChild("Top", nullptr))->GetChildAsInteger("A"), 1);
}

// The included files' names are quoted: the tests' folders hold blanks.
TEST_F(ParseTreeInclude, CyclesAreAnErrorNotAHang) {
  struct Case {
    const char* what;
    std::string main;
  };
  Write("self.ptn", "(S Integer 1)\n(@include \"" + dir.file("self.ptn") + "\")\n");
  Write("a.ptn", "(A Integer 1)\n\n(@include \"" + dir.file("b.ptn") + "\")\n");
  Write("b.ptn", "(B SubTree\n  (@include \"" + dir.path() + "/./sub/../a.ptn\")\n)\n");
  // The folder must exist, or the path through sub/.. could not be opened.
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  ASSERT_EQ(symlink(dir.file("self.ptn").c_str(), dir.file("link.ptn").c_str()), 0);
  Write("vialink.ptn", "(@include \"" + dir.file("link.ptn") + "\")\n");
  const Case cases[] = {
      {"a file including itself", dir.file("self.ptn")},
      {"two files including each other, spelled differently", dir.file("a.ptn")},
      {"a cycle entered through a link", dir.file("vialink.ptn")},
  };
  for (const Case& c : cases) {
    Loaded in = Load(c.main);
    EXPECT_EQ(in.ok, 0) << c.what;
    EXPECT_EQ(in.errorKind, IMP_ERROR) << c.what;
    EXPECT_NE(in.error.find("the includes form a cycle"), std::string::npos) << c.what << ": " << in.error;
  }
  Loaded in = Load(dir.file("a.ptn"));
  EXPECT_NE(in.error.find("on line 2 of file '" + dir.file("b.ptn") + "'"), std::string::npos) << in.error;
  EXPECT_EQ(in.root->GetChildAsInteger("A"), 1);
}

TEST_F(ParseTreeInclude, CorruptLineInAnIncludedFileNamesThatFile) {
  std::string part = Write("part.ptn", "(Ok Integer 1)\n# c\n(Broken Integer)\n");
  std::string main = Write("main.ptn", "(Top SubTree\n  (@include \"" + part + "\")\n)\n");
  Loaded in = Load(main);
  EXPECT_EQ(in.ok, 0);
  // Line numbers restart in an included file: the bad line is the third of part.ptn, wherever the
  // include stands in main.ptn.
  EXPECT_NE(in.error.find("Corrupt file " + part + "\n at line 3 "), std::string::npos) << in.error;
}

TEST(ParseTreeFile, ValidateLooksAtTheFirstLineThatCounts) {
  struct Case {
    const char* text;
    const char* tree;
    int expected;
  };
  // Blanks around the name and letter case do not matter, but the name must match in full and the
  // kind must be SubTree. Only the first line that is neither blank nor comment is judged, so a
  // matching subtree further down does not help.
  const Case cases[] = {
      {"# c\n\n  ( TYRNProject   subtree\n", "tyrnproject", 1},
      {"(TYRNProject SubTree\n", "TYRNProject", 1},
      {"(TYRNProjectX SubTree\n", "TYRNProject", 0},
      {"(TYRNProject String x)\n", "TYRNProject", 0},
      {"TYRNProject SubTree\n", "TYRNProject", 0},
      {"(Other SubTree\n(TYRNProject SubTree\n", "TYRNProject", 0},
      {"# only comments\n", "TYRNProject", 0},
      {"", "TYRNProject", 0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir.file("v.ptn"), c.text);
    FILE* fp = DKOpen(dir.file("v.ptn").c_str(), 4, "r");
    ASSERT_NE(fp, nullptr);
    // Moves off the start, so a match is found only if the validator rewinds before reading.
    std::fgetc(fp);
    EXPECT_EQ(PTNSubTree::PTNValidateFile(fp, c.tree), c.expected) << c.text;
    EXPECT_EQ(DKFTell(fp), 0) << "rewound afterwards";
    EXPECT_EQ(PTNSubTree::PTNValidateFile(fp, nullptr), 0);
    DKClose(fp);
  }
  EXPECT_EQ(PTNSubTree::PTNValidateFile(nullptr, "x"), 0);
}

TEST(ParseTreeFile, BuildsFromAStreamTheFileLayerDoesNotKnow) {
  TempDir dir;
  WriteFile(dir.file("plain.ptn"), "(Top SubTree\n  (A Integer 5)\n)\n");
  FILE* fp = std::fopen(dir.file("plain.ptn").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  // Leaves the stream one character in; without a rewind the opening parenthesis would be lost and
  // the first line would be corrupt.
  std::fgetc(fp);
  PTNSubTree root("Root");
  ASSERT_EQ(IMPTrap([&] { root.BuildFromFile(fp); }), 1);
  std::fclose(fp);
  EXPECT_EQ(static_cast<PTNSubTree*>(root.GetChild("Top", nullptr))->GetChildAsInteger("A"), 5);
}

}  // namespace

}  // namespace parsetree_test

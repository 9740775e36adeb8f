#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/low/environment.h"
#include "base/low/heap.h"
#include "base/low/prmfile.h"
#include "slvorn/vornexec.h"
#include "slvorn/vornintrinsic.h"
#include "slvorn/vornsession.h"
#include "slvorn/vornstatements.h"
#include "standins.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornstatements_test {

namespace {

using Statements = vorntest::Scripted;

TEST_F(Statements, DeclarationsMakeTheirKindsAndRefuseBadOnes) {
  const Case cases[] = {
      {"LOCAL X\nX = 2.5\nPRINT X", "2.5\n", ""},
      {"LOCAL $S\n$S = \"ab\"\nPRINT $S", "ab\n", ""},
      {"LOCAL $$M\n$$M(1) = \"one\"\n$$M(2) = \"two\"\nPRINT $$M", "one\ntwo\n", ""},
      {"LOCAL NUMERIC A(0)", "", "E605:Negative variable subscript illegal.\n"},
      {"LOCAL STRING S(2)", "", "E605:Can not declare arrays of type STRING\n"},
      {"LOCAL MSTRING S(2)", "", "E605:Can not declare arrays of type MSTRING\n"},
      {"LOCAL STRING PTR S", "", "E605:Can not declare pointer to STRING\n"},
      {"LOCAL MVAR V", "", "E607:Use of MODEL variable illegal outside model.\n"},
      {"LOCAL BOGUSTYPE V", "", "E601:Undefined type in declaration.\n"},
      {"LOCAL INTEGER K\nK = 7\nLOCAL INTEGER K\nPRINT K", "7\n", ""},
      {"LOCAL INTEGER KQ\nKQ = 7\nLOCAL FLOAT KQ\nPRINT KQ",
       "Warning: Redefining and Reinitializing variable \"KQ\"\n0\n", ""},
      {"LOCAL INTEGER A(3)\nA(2) = 9.7\nA(3) = -1\nPRINT A(1), \",\", A(2), \",\", A(3)", "0,9,-1\n", ""},
      {"LOCAL BYTE B(2)\nB(1) = 300\nPRINT B(1)", "44\n", ""},
      {"LOCAL DOUBLE DQ(2)\nDQ(3) = 1", "", "E605:Subscript (3) outside the 2 elements of `DQ'.\n"},
      {"NOSUCH = 1", "", "E602:Assignment to undefined variable or parameter: NOSUCH\n"},
      {"LOCAL $S\n$S = \"x\"\n$S =\nPRINT \"[\", $S, \"]\"", "[]\n", ""},
      {"NOSUCH =", "", "E602:Unable to assign default value to undefined variable: NOSUCH\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Statements, GlobalsAreSeenThroughImport) {
  ASSERT_EQ(RunText("DEFINE FUNCTION SETG()\nGLOBAL GV\nGV = 4\nENDDEFINE\n"
                    "DEFINE FUNCTION GETG()\nIMPORT GV\nPRINT GV\nENDDEFINE\n"),
            0);
  EXPECT_EQ(Printed("CALL SETG()\nCALL GETG()\n"), "4\n");
  std::string error;
  Printed("IMPORT NOTTHERE\n", &error);
  EXPECT_EQ(error, "E608:Attempt to IMPORT unavailable global (NOTTHERE).\n");
}

TEST_F(Statements, DefineLetDefaultAndUndefineParameters) {
  TempDir dir;
  OwnParameterFile prm(dir.path());
  const Case cases[] = {
      {"DEFINE PN = N, 0, 10, 5, \"desc\"\nPRINT PN(1)", "5\n", ""},
      {"PN = 8\nPRINT PN\nPN =\nPRINT PN", "8\n5\n", ""},
      {"DEFINE PC = C, \"abc\"\nPRINT PC", "abc\n", ""},
      {"DEFINE PB = N, \"x\", 10, 5", "", "E600:Expecting numeric `rmin' expression.\n"},
      {"DEFINE PB = C, 3", "", "E600:Expecting string expression for parameter default.\n"},
      {"UNDEFINE PC\nPRINT PC", "", "E601:Undefined identifier `PC' in expression.\n"},
      {"UNDEFINE PC", "", "E601:UNDEFINE failed, because parameter `PC' doesn't exist.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  FlushParameters();
  char description[33] = {};
  float standard = 0, lower = 0, upper = 0;
  EXPECT_EQ(IMPGetDefault("PN", description, nullptr, &standard, &lower, &upper), 'N');
  EXPECT_EQ(std::string(description).rfind("desc ", 0), 0u);
  EXPECT_EQ(standard, 5);
  EXPECT_EQ(upper, 10);
}

TEST_F(Statements, ResetRereadsChangedParameters) {
  TempDir dir;
  OwnParameterFile prm(dir.path());
  ASSERT_EQ(RunText("DEFINE PR = C, \"before\"\n"), 0);
  EXPECT_EQ(Printed("PRINT PR\n"), "before\n");
  // Another program changes the file behind the cached value.
  FlushParameters();
  IMPPutChar("PR", "after");
  EXPECT_EQ(Printed("PRINT PR\n"), "before\n");
  EXPECT_EQ(Printed("RESET\nPRINT PR\n"), "after\n");
}

TEST_F(Statements, TokeniseSplitsIntoAnMString) {
  const Case cases[] = {
      {"LOCAL $$T\n$$T = Tokenise(\"one \\\"two three\\\" four\")\nPRINT F$LEN($$T), \"|\", $$T(2)", "3|two three\n",
       ""},
      {"LOCAL $$T\n$$T = Tokenize(\"a,b;;c\", \",;\")\nPRINT $$T", "a\nb\nc\n", ""},
      {"LOCAL $$T\n$$T = Tokenize(\"\")\nPRINT F$LEN($$T)", "0\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

TEST_F(Statements, AliasesExpandTypedLines) {
  ASSERT_EQ(RunText("ALIAS CP \"COPY $1\"\nALIAS TWO \"X $2 Y\"\nALIAS Q \"P #1 #*\"\n"), 0);
  struct Line {
    const char* typed;
    const char* expanded;
  } lines[] = {
      {"CP a b c", "COPY a b c"},       {"TWO a", "X  Y"},
      {"Q a b", "P \"a\" \" a b\""},    {"  cp \"x y\" z\n", "COPY \"x y\" z"},
      {"NOTALIAS a b", "NOTALIAS a b"},
  };
  for (const Line& l : lines) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%s", l.typed);
    VORNExpandAlias(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, l.expanded) << l.typed;
  }
  char small[8] = "CP abc";
  VORNExpandAlias(small, sizeof small);
  // What does not fit in the room is left out.
  EXPECT_STREQ(small, "COPY ");
  const std::string listing = Printed("ALIAS\n");
  EXPECT_NE(listing.find("CP           = \"COPY $1\"\n"), std::string::npos) << listing;
  EXPECT_EQ(Printed("ALIAS NONE\n"), "There is no alias for 'NONE'.\n");
  std::string error;
  Printed("ALIAS BAD 3\n", &error);
  EXPECT_EQ(error, "E600:Aliased to item must be string.\n");
}

TEST_F(Statements, DeleteAndSystemRunWithoutAShell) {
  TempDir dir;
  const std::string victim = dir.path() + "/gone.txt";
  std::ofstream(victim) << "x";
  const std::string marker = dir.path() + "/marker";
  EXPECT_EQ(Printed("DELETE \"" + victim + "\"\nPRINT \"ok\"\n"), "ok\n");
  const Case cases[] = {
      {"DELETE 3", "", "E600:DELETE argument expression not of type string.\n"},
      {"LOCAL $$OUT\nSYSTEM \"echo a; echo b\" > $$OUT\nPRINT $$OUT", "a; echo b\n", ""},
      {"LOCAL $$OUT\nSYSTEM \"sh -c \\\"echo out; echo err >&2\\\"\" > $$OUT\nPRINT $$OUT", "out\nerr\n", ""},
      {"SYSTEM \"false\"\nPRINT \"on\"", "on\n", ""},
      {"SYSTEM \"false\" ONERROR PRINT \"caught\"", "caught\n", ""},
      {"SYSTEM 1", "", "E600:SYSTEM argument expression not of type string.\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
  EXPECT_FALSE(std::ifstream(victim).good());
  std::string error;
  Printed("DELETE \"" + victim + "\"\n", &error);
  EXPECT_EQ(error, "E606:DELETE command failed - file `" + victim + "' does not exist.\n");
  EXPECT_EQ(Printed("TRY\nDELETE \"" + victim + "\"\nONERROR\nPRINT \"handled\"\nENDONERROR\n"), "handled\n");
  std::string rc;
  Printed("SYSTEM \"no-such-program-here\" ONERROR PRINT \"x\"\n", &rc);
  EXPECT_EQ(rc, "");
  // A word with shell characters is an argument, not a redirection.
  EXPECT_EQ(Printed("LOCAL $$OUT\nSYSTEM \"echo hi > " + marker + "\" > $$OUT\nPRINT $$OUT\n"),
            "hi > " + marker + "\n");
  EXPECT_FALSE(std::ifstream(marker).good());
}

VORNNode* VersionStandIn(int, VORNNode**) { return NewStringValue("V9.1.0  Linux/x86_64GNU/Linux"); }

TEST_F(Statements, StatusReportCounts) {
  // The version text's system and OS words, from a stand-in of the
  // version intrinsic; the types the start-up (four structures, eight
  // object classes, the six more of the rendering library's object model,
  // its sixteen data classes from georefs to views, MetaData,
  // NETPort, NETLink and DBTransferInfo) and this script declared; six
  // more (WUXElement, WUXPopupItem, YXTTabControl, YXTButconDefn and the
  // two event classes) once an earlier case of the run registered the
  // toolkit library, whose classes stay, and one more (GUIProgressMonitor)
  // when that case registered the GUI dialogs with it; three more
  // (Context_t, Georef_t, ImageWindow_t) when it registered them as the
  // interpreter's start does, with the legacy image windows' classes.
  AddIntrinsic("F$VERSION", VersionStandIn, "");
  const std::string report = Printed("DEFINE STRUCTURE Reported\nDOUBLE Width\nENDDEFINE\nVORN\n");
  EXPECT_EQ(report.rfind("VORN+ Internal Status Report", 0), 0u) << report;
  EXPECT_NE(report.find("Release: VORN+ V9.1.0   SYSTEM: Linux/x86_6 OS: GNU/Linux  \n"), std::string::npos) << report;
  EXPECT_NE(report.find("Basic Types:       9"), std::string::npos) << report;
  EXPECT_TRUE(report.find("Complex Types:    39\n") != std::string::npos ||
              report.find("Complex Types:    45\n") != std::string::npos ||
              report.find("Complex Types:    46\n") != std::string::npos ||
              report.find("Complex Types:    49\n") != std::string::npos)
      << report;
  EXPECT_NE(report.find("Identifiers:"), std::string::npos);
}

TEST_F(Statements, SystemSeesChangedParametersInTheFile) {
  TempDir dir;
  OwnParameterFile prm(dir.path());
  // The change is only cached until SYSTEM writes it out for the command.
  EXPECT_EQ(Printed("DEFINE PQ = C, \"before\"\nPQ = \"changedtext\"\nLOCAL $$OUT\n"
                    "SYSTEM \"grep -a -c changedtext PRM.PRM\" > $$OUT\nPRINT $$OUT\n"),
            "1\n");
}

// A stand-in help tree: SYSHLP with the subtopics PRINT (whose FORMAT is
// a leaf) and LOAD, and a long topic.
struct HelpTree {
  static const char* Find(const char* path) {
    static const std::string longText = [] {
      std::string t;
      for (int i = 1; i <= 30; ++i) t += "line " + std::to_string(i) + "\n";
      return t + std::string(300, 'w') + "\n";
    }();
    if (std::strcmp(path, "SYSHLP") == 0) return "The system help.\n";
    if (std::strcmp(path, "SYSHLP|PRINT") == 0) return "PRINT writes.\n";
    if (std::strcmp(path, "SYSHLP|PRINT|FORMAT") == 0) return "How PRINT formats.\n";
    if (std::strcmp(path, "SYSHLP|LOAD") == 0) return "LOAD reads.\n";
    return std::strcmp(path, "LONG") == 0 ? longText.c_str() : nullptr;
  }
  static void Related(const char* path, std::vector<VORNHelpTopic>* subtopics, std::vector<VORNHelpTopic>* seeAlso) {
    if (std::strcmp(path, "SYSHLP") == 0) *subtopics = {{"PRINT", "SYSHLP|PRINT"}, {"LOAD", "SYSHLP|LOAD"}};
    if (std::strcmp(path, "SYSHLP|PRINT") == 0) *subtopics = {{"FORMAT", "SYSHLP|PRINT|FORMAT"}};
    if (std::strcmp(path, "SYSHLP|LOAD") == 0) *seeAlso = {{"PRINT", "SYSHLP|PRINT"}};
  }
  static void Keys(const char* word, std::vector<std::string>* keys, std::vector<std::string>* descriptions,
                   std::vector<std::string>* topics) {
    if (std::strcmp(word, "print") == 0) {
      keys->push_back("PRINT");
      descriptions->push_back("writes values");
      topics->push_back("SYSHLP|PRINT|FORMAT");
    }
    if (std::strcmp(word, "many") == 0)
      for (int i = 1; i <= 20; ++i) {
        keys->push_back("K" + std::to_string(i));
        descriptions->push_back("d");
        topics->push_back("SYSHLP|LOAD");
      }
  }
};

// The prompts of the console dialogue go into what was printed.
int AnswerAndEcho(const char* prompt, char* buffer, int size) {
  vorntest::Run::printed += prompt ? prompt : "";
  auto& input = vorntest::Run::input;
  if (input.empty()) return 0;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", input.front().c_str());
  input.pop_front();
  return 1;
}

TEST_F(Statements, HelpBrowsesTopicsAndKeyPagesItsMatches) {
  const VORNHelpSource former = VORNSetHelpSource({nullptr, HelpTree::Find, HelpTree::Keys, HelpTree::Related});
  VORNSetReadLineHook(AnswerAndEcho);
  struct Dialogue {
    const char* text;
    std::vector<std::string> answers;
    const char* printed;
    const char* error;
  } cases[] = {
      {"HELP", {}, "The system help.\nSubtopics:\nPRINT     LOAD\nSYSHLP subtopic? ", ""},
      // A leaf hands the dialogue back to its parent; ? shows the topic
      // again; an empty answer goes up, past the top it ends.
      {"HELP",
       {"pr", "f", "?", "", ""},
       "The system help.\nSubtopics:\nPRINT     LOAD\nSYSHLP subtopic? PRINT writes.\nSubtopics:\nFORMAT\n"
       "PRINT subtopic? How PRINT formats.\nPRINT subtopic? PRINT writes.\nSubtopics:\nFORMAT\nPRINT subtopic? "
       "SYSHLP subtopic? ",
       ""},
      // A see-also entry is chosen like a subtopic; an unknown one is named.
      {"HELP SYSHLP LOAD",
       {"zz", "print"},
       "LOAD reads.\nLOAD subtopic? Subtopic `zz' not recognised.\nLOAD reads.\nLOAD subtopic? PRINT writes.\n"
       "Subtopics:\nFORMAT\nPRINT subtopic? ",
       ""},
      {"HELP NOWHERE", {}, "", "E609:Can't find help file, or topic.\n"},
      {"KEY nothing", {}, "No matches found.\n", ""},
      {"KEY print",
       {"pri"},
       "PRINT               - writes values\nEnter topic name:\nHow PRINT formats.\nPRINT subtopic? ",
       ""},
      {"KEY many", {"", "k20x", "x"}, "", ""},
  };
  for (const Dialogue& d : cases) {
    input.assign(d.answers.begin(), d.answers.end());
    std::string error;
    const std::string out = Printed(std::string(d.text) + "\n", &error);
    if (std::string(d.text) == "KEY many") {
      // 19 matches, then on <RETURN> the twentieth; a name that matches
      // none is asked again; a one-letter answer ends.
      EXPECT_NE(out.find("K19                 - d\nEnter topic name or <RETURN> for more:\n"), std::string::npos)
          << out;
      EXPECT_NE(out.find("K20                 - d\nEnter topic name:\nTopic `k20x' not found, enter topic name:\n"),
                std::string::npos)
          << out;
    } else {
      EXPECT_EQ(out, d.printed) << d.text;
    }
    EXPECT_EQ(error, d.error) << d.text;
  }
  // The pager stops before the 24th line of a page; Q ends the text.
  input.assign({"", "q"});
  const std::string paged = Printed("HELP LONG\n");
  EXPECT_NE(paged.find("line 23\nHit <Enter> or <Return> to continue, <Q> to quit:line 24\n"), std::string::npos)
      << paged;
  // Past 255 characters a line goes on in the next one.
  EXPECT_NE(paged.find("line 30\n" + std::string(255, 'w') + "\n" + std::string(45, 'w') + "\n"), std::string::npos)
      << paged;
  VORNSetHelpSource(former);
}

// HELP reads the help documents themselves: found in the test's folder.
TEST_F(Statements, HelpBrowsesTheHelpDocuments) {
  TempDir dir;
  static std::string folder;
  folder = dir.path();
  WriteFile(dir.file("VORNTEST.HLP"),
            "The test help.\n1 Print\nWrites values.\nSee Also: {..|Load}Load\n2 Format\nHow they look.\n1 Load\n"
            "Reads.\n");
  IMPFindFileFunc search = IMPOverrideFindFileFunc([](const char* subdirectory, const char* name) -> char* {
    const std::string path = folder + "/" + name + ".HLP";
    return std::string(subdirectory) == "hlp" && DKCheck(path.c_str()) ? _HString(path.c_str()) : nullptr;
  });
  const VORNHelpSource former = VORNSetHelpSource({nullptr, VORNHelpTopicText, nullptr, VORNHelpRelated});
  const VORNReadLineHook hook = VORNSetReadLineHook(AnswerAndEcho);
  vorntest::Run::input.assign({"pr", "", ""});
  EXPECT_EQ(Printed("HELP vorntest\n"),
            " The test help.\n\nSubtopics:\nPrint     Load\nvorntest subtopic?  Writes values.\n\n See Also: Load\n\n"
            "Subtopics:\nFormat\nPrint subtopic? VORNTEST subtopic? ");
  VORNSetReadLineHook(hook);
  VORNSetHelpSource(former);
  IMPOverrideFindFileFunc(search);
}

TEST_F(Statements, HelpOffersTheViewerFirst) {
  static std::vector<std::string> offered;
  offered.clear();
  VORNHelpSource viewer = {};
  viewer.showInViewer = [](const char* path) {
    offered.push_back(path);
    return 1;
  };
  const VORNHelpSource former = VORNSetHelpSource(viewer);
  EXPECT_EQ(Printed("HELP PRINT   FORMAT\nHELP\n"), "");
  EXPECT_EQ(offered, (std::vector<std::string>{"PRINT|FORMAT", "SYSHLP"}));
  VORNSetHelpSource(former);
  // Without a viewer of its own the interpreter's viewer is asked, and
  // without a link file it shows nothing.
  TempDir dir;
  OwnParameterFile prm(dir.path());
  OpenHelpViewer("vorn.hlk");
  EXPECT_EQ(ShowHelpTopic("SYSHLP"), 0);
}

// A text built by appending to itself keeps every piece, also between
// other stores to the variable, and a long one is whole.
TEST_F(Statements, AppendingToAStringVariableKeepsEveryPiece) {
  const Case cases[] = {
      {"LOCAL $S, $T\n$S = \"ab\"\n$S = $S + \"c\"\n$T = \"de\"\n$S = $S + $T\nPRINT $S\n", "abcde\n", ""},
      {"LOCAL $S\n$S = \"x\"\n$S = $S + \"y\"\n$S(2) = \"Z\"\n$S = $S + \"!\"\n$S = \"q\"\n$S = $S + \"r\"\nPRINT $S\n",
       "qr\n", ""},
      {"LOCAL $S\n$S = $S + $S + \"a\"\n$S = $S + $S\nPRINT $S\n", "aa\n", ""},
      {"LOCAL I, $S\nFOR I = 1 TO 3000\n$S = $S + \"ab\"\nENDFOR\nPRINT $S(5999), $S(6000), \"|\", $S(6001), \"|\"\n",
       "ab||\n", ""},
      {"LOCAL $S\n$S = $S + 1\n", "", "E600:Expression type mismatch (+).\n"},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// Every statement of the language but RUN has its handler: none of them
// answers that it is unsupported, and RUN's answer names it.
TEST_F(Statements, NoStatementAnswersThatItIsUnsupported) {
  const char* const scripts[] = {
      "LOCAL N, $T, $$L\nGLOBAL G\nIMPORT G\nN = 1\nLET $T = \"t\"\n",
      "LOCAL N\nIF 1 = 1 THEN\nN = 1\nELSEIF 2 = 2 THEN\nN = 2\nELSE\nN = 3\nENDIF\n",
      "LOCAL N\nWHILE N < 2\nN = N + 1\nENDWHILE\nFOR N = 1 TO 2\nENDFOR\n",
      "CASE (1) 1;a\na: GOTO b\nb: PRINT \"b\"\n",
      "DEFINE FUNCTION F()\nRETURN (1)\nENDDEFINE\nCALL F()\n",
      "TRY\nPRINT 1 / 0\nONERROR\nPRINT \"caught\"\nENDONERROR\n",
      "PRINTF \"%d\\n\", 1\nEVAL \"PRINT 2\"\nSHOW F$STRING\nSEE F$STRING\n",
      "DEFINE ZZPAR = C, \"a text\"\nUNDEFINE ZZPAR\nALIAS ZZA PRINT 3\n",
      "VORN\nRESET\nSTOP\n",
      "QUIT\n",
  };
  for (const char* script : scripts) {
    std::string error;
    const std::string out = Printed(script, &error);
    EXPECT_EQ(out.find("Currently unsupported statement"), std::string::npos) << script << out;
    VORNSetQuitRequested(0);
  }
  // RUN has its handler too: a name that is nothing to run is an error.
  for (const char* script : {"RUN \"zz_nothing_here\"\n", "R \"zz_nothing_here\"\n"}) {
    std::string error;
    EXPECT_EQ(Printed(script, &error), "") << script;
    EXPECT_EQ(error.substr(0, 5), "E603:") << script;
  }
}

}  // namespace

}  // namespace vornstatements_test

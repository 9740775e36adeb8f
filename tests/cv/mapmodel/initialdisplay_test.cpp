/*
 * Follows the settings of the initial display from a missing file to a written one, through
 * loading, editing and committing, to the next start-up. The display is one shared object, so each
 * case runs in a fresh process, and it builds Settings before it asks for the display.
 * GetDefaultRST answers the template table; edits are made in a separate working table and reach
 * the template and the file through Commit.
 */
#include "cv/mapmodel/initialdisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/omxrst/artpart.h"
#include "base/omxrst/artstyle.h"
#include "cv/app/tkvapp.h"
#include "cv/mapmodel/rstdefault.h"
#include "cv/mapmodel/rstmgr.h"
#include "defaulttablefixture.h"
#include "testsupport.h"

namespace initialdisplay_test {
namespace {

// The installation's etc folder is the case's own, and holds no settings
// file yet.
struct Settings : defaulttabletest::DefaultTableApp {
  std::string path;
  Settings() {
    // The home folder has to be set before the display looks for its file, or a case would read
    // and write settings outside its own folder.
    IMPSetZYQHome(dir.path().c_str());
    path = defaulttabletest::gEtc + "/initialdisplay";
  }
};

// Answers the width of the first part of style 1. The result is -1 when there is no table, no such
// style or a style without parts, so a missing line cannot pass for one of width 2.5.
double LineWidth(RSTDefault* table) {
  double width = -1;
  ARTStyle_t* line = table ? table->GetStyleById(1) : nullptr;
  if (line && line->partCount) ARTGetPartParam(line->parts[0], ART_PARAM_WIDTH, &width);
  return width;
}

// The search goes on one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

TEST(TYRNInitialDisplay, SetupWithoutAFileWritesTheBuiltInHeaderAndThreeStyles) {
  IN_FRESH_PROCESS([] {
    Settings s;
    TYRNInitialDisplay* display = TYRNInitialDisplay::Initialize();
    ASSERT_EQ(display, TYRNInitialDisplay::GetInitialDisplay());
    EXPECT_STREQ(display->GetNameRef(), "InitialDisplay");
    ASSERT_EQ(access(s.path.c_str(), F_OK), 0);
    const std::string text = ReadFile(s.path);
    // With position 0, rfind can match at the start alone, so this tests for a prefix.
    EXPECT_EQ(text.rfind("#\n# This is the format for a Initial Display file. Note that this file \n", 0), 0u);
    EXPECT_NE(text.find("TYRNInitialDisplay"), std::string::npos);
    // Each style is saved as one such subtree, so the count in the text has to agree with the
    // three styles in the table.
    EXPECT_EQ(Occurrences(text, "(RSTRepCode SubTree"), 3) << text;
    ASSERT_NE(display->GetDefaultRST(), nullptr);
    EXPECT_EQ(display->GetDefaultRST()->GetNumREPStyles(), 3);
    EXPECT_NE(display->GetWorkingLineStyle(), nullptr);
  });
}

TEST(TYRNInitialDisplay, ALoadedFileKeepsItsOwnHeaderAndABadFileChangesNothing) {
  IN_FRESH_PROCESS([] {
    Settings s;
    TYRNInitialDisplay* display = TYRNInitialDisplay::Initialize();
    RSTDefault* before = display->GetDefaultRST();
    std::string text = ReadFile(s.path);
    const size_t body = text.find("(TYRNInitialDisplay");
    ASSERT_NE(body, std::string::npos);
    // Only the comment lines in front are exchanged. The body is kept from its opening parenthesis
    // on, so the file still loads.
    WriteFile(s.path, "# my own settings\n#\n" + text.substr(body));
    ASSERT_EQ(display->Load("initialdisplay"), display);
    EXPECT_EQ(display->GetDefaultRST()->GetNumREPStyles(), 3);
    ASSERT_EQ(display->Save(nullptr), 1);
    text = ReadFile(s.path);
    // Save puts back the header that came with the loaded file, followed by an empty line, so a
    // user's own remarks survive.
    EXPECT_EQ(text.rfind("# my own settings\n#\n\n", 0), 0u) << text;
    EXPECT_EQ(text.find("This is the format"), std::string::npos);

    // A load that fails answers null and has to leave the very same table in place, since others
    // may hold a pointer to it; comparing the style count alone would miss a replaced table.
    before = display->GetDefaultRST();
    WriteFile(s.path, "SomethingElse\n{\n}\n");
    EXPECT_EQ(display->Load("initialdisplay"), nullptr);
    EXPECT_EQ(display->GetDefaultRST(), before);
    EXPECT_EQ(display->GetDefaultRST()->GetNumREPStyles(), 3);
    EXPECT_EQ(display->Load(nullptr), nullptr);
  });
}

TEST(TYRNInitialDisplay, TheWorkingCopyIsOneTableAndCommitMakesItTheTemplate) {
  IN_FRESH_PROCESS([] {
    Settings s;
    TYRNInitialDisplay* display = TYRNInitialDisplay::Initialize();
    RSTDefault* working = display->GetWorkingDefault();
    ASSERT_NE(working, nullptr);
    EXPECT_NE(working, display->GetDefaultRST());
    // The template is changed after the working table was handed out. The next request gives the
    // same working table, and the change does not show in it.
    display->GetDefaultRST()->SetAreaVisible(0);
    EXPECT_EQ(display->GetWorkingDefault(), working);
    EXPECT_EQ(working->GetVisibility(), 3);

    ModifySimpleLineParams(display->GetWorkingLineStyle(), 0, nullptr, 2.5, 0, 0);
    // The new width is in the working table alone until Commit carries it over.
    EXPECT_NE(LineWidth(display->GetDefaultRST()), 2.5);
    ASSERT_EQ(display->Commit(), 1);
    EXPECT_DOUBLE_EQ(LineWidth(display->GetDefaultRST()), 2.5);
    // A table made from the template afterwards has the new defaults, and
    // so has the file.
    RSTDefault* fresh =
        RSTMgr::NewDefaultRSTFrom(GetTKVApp(), "RSTDefault", display->GetDefaultRST(), nullptr, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(LineWidth(fresh), 2.5);
    ASSERT_EQ(display->Load("initialdisplay"), display);
    EXPECT_DOUBLE_EQ(LineWidth(display->GetDefaultRST()), 2.5);
  });
}

// At start-up the program reads its settings file, or writes a fresh one
// when there is none.
TEST(TYRNInitialDisplay, AtStartUpTheFileIsReadOrAFreshOneWritten) {
  IN_FRESH_PROCESS([] {
    Settings s;
    TYRNInitialDisplay* display = TYRNInitialDisplay::ReadAtStartup();
    ASSERT_EQ(display, TYRNInitialDisplay::GetInitialDisplay());
    ASSERT_EQ(access(s.path.c_str(), F_OK), 0);
    ASSERT_NE(display->GetDefaultRST(), nullptr);
    EXPECT_EQ(display->GetDefaultRST()->GetNumREPStyles(), 3);
    ModifySimpleLineParams(display->GetWorkingLineStyle(), 0, nullptr, 2.5, 0, 0);
    // Commit also writes the file, unlike CommitWorkingDefault below. The file therefore holds 2.5
    // while the template in memory already has 4.0, and the second start brings back 2.5.
    ASSERT_EQ(display->Commit(), 1);
    // Changed again but not written: the next start reads the file.
    ModifySimpleLineParams(display->GetWorkingLineStyle(), 0, nullptr, 4.0, 0, 0);
    display->CommitWorkingDefault();
    ASSERT_EQ(TYRNInitialDisplay::ReadAtStartup(), display);
    EXPECT_DOUBLE_EQ(LineWidth(display->GetDefaultRST()), 2.5);
  });
}

TEST(TYRNInitialDisplay, AtStartUpAnUnreadableFileStaysAndLayersTakeTheBuiltInTemplate) {
  IN_FRESH_PROCESS([] {
    Settings s;
    const std::string broken = "SomethingElse\n{\n}\n";
    WriteFile(s.path, broken);
    TYRNInitialDisplay* display = TYRNInitialDisplay::ReadAtStartup();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->GetDefaultRST(), nullptr);
    EXPECT_EQ(display->GetDefaultRST()->GetNumREPStyles(), 3);
    EXPECT_NE(display->GetWorkingLineStyle(), nullptr);
    // Start-up must not write a fresh file over one it failed to read, or the user's settings
    // would be lost; the built-in styles serve in memory only.
    EXPECT_EQ(ReadFile(s.path), broken);
  });
}

}  // namespace
}  // namespace initialdisplay_test

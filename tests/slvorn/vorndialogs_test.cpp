#include <gtest/gtest.h>

#include <string>

#include "slvorn/vorndialogs.h"
#include "standins.h"
#include "vornrun.h"

namespace vorndialogs_test {

namespace {

using Dialogs = vorntest::Scripted;

// Without a display a box answers with its first button; a pushed
// response answers the next box once, in its place.
TEST_F(Dialogs, APushedResponseAnswersTheNextBoxOnly) {
  VORNRegisterGUIIntrinsics();
  const Case cases[] = {
      {"PRINT WUXPushResponse(0)\nPRINT GUIQuestion(\"Go on?\", \"Yes\", \"No\"), GUIQuestion(\"Go on?\", \"Yes\", "
       "\"No\")",
       "0\n01\n", ""},
      {"PRINT WUXPushResponse(7)\nPRINT WUXQuestion(\"Keep?\", \"Keep\", \"Drop\")", "0\n1\n", ""},
      {"PRINT WUXPushResponse(0)\nPRINT GUIInformation(\"Done\"), WUXQuestion(\"Keep?\", \"Keep\", \"Drop\")",
       "0\n01\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// A pushed file response answers the next selector: a name chosen, or
// "<cancel>" as a selector closed without a choice answers.
TEST_F(Dialogs, FileSelectionTakesThePushedAnswerAndKnowsItsKinds) {
  VORNRegisterGUIIntrinsics();
  const Case cases[] = {
      {"PRINT GUIFileSelect(\"Folder\")", "",
       "E608:VFileSelect() class `Folder' not recognised.  Value should\nbe General, OpenExisting, Save, or "
       "Directory.\n"},
      {"CALL WUXPushFileResponse(\"<cancel>\")\nPRINT GUIFileSelect(\"Save\")", "<cancel>\n", ""},
      {"CALL WUXPushFileResponse(\"/data/run 2/x.zyq\")\nPRINT GUIFileSelect(\"general\", \"Pick\", \"\", "
       "\"first.zyq\")",
       "/data/run 2/x.zyq\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vorndialogs_test

namespace vorndialogs_test {

namespace {

// The text window's block: up to 24 rows shown with a vertical bar from
// 24 lines on, 12 to 80 columns with a horizontal bar past 79, each one
// more for the block's frame.
TEST(TextBlockLayout, RowsColumnsAndScrollBarsFollowTheText) {
  struct Case {
    int lines, width;
    int rows, columns, bars;
  };
  const Case cases[] = {{30, 100, 25, 81, 3}, {5, 3, 6, 13, 0}, {24, 79, 25, 80, 2}, {1, 80, 2, 81, 1}};
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; i < c.lines; ++i) text += std::string(static_cast<size_t>(c.width), 'x') + "\n";
    const GUITextBlockSize size = GUITextBlockLayout(text.c_str());
    EXPECT_EQ(size.rows, c.rows) << c.lines << " x " << c.width;
    EXPECT_EQ(size.columns, c.columns) << c.lines << " x " << c.width;
    EXPECT_EQ(size.scrollBars, c.bars) << c.lines << " x " << c.width;
  }
}

TEST_F(Dialogs, TextWindowsTakeTextsOnlyAndPromptsWithoutADisplayCancel) {
  VORNRegisterGUIIntrinsics();
  AddIntrinsic("ZzTyped", vorntest::PointerTypeProbe, "R");
  const Case cases[] = {
      {"CALL GUITextBlock(5, \"Numbers\")", "",
       "E600:Illegal message argument to GUITextBlock()\nArgument must be a String, MString value.\n"},
      {"CALL GUITextBlock(\"one\\ntwo\", \"Lines\")\nPRINT 1", "1\n", ""},
      {"PRINT GUIPrompt(\"Name?\", \"Ask\")", "<cancel>\n", ""},
      {"PRINT ZzTyped(CreateGuiProgressMonitor(\"Working\", 1))", "GUIProgressMonitor/0\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// Without a display the georeferencing panel cannot be shown: the call
// gives an empty pointer whatever its options, and a modal one does not
// wait.
TEST_F(Dialogs, GeoEditPanelWithoutADisplayGivesNoPanel) {
  VORNRegisterGUIIntrinsics();
  const Case cases[] = {
      {"CALL LaunchGeoEditPanel(\"in.zyq\", \"out.txt\")\nPRINT 1", "1\n", ""},
      {"CALL LaunchGeoEditPanel(\"in.zyq\", \"out.txt\", \"READONLY|MODAL\")\nPRINT 1", "1\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace

}  // namespace vorndialogs_test

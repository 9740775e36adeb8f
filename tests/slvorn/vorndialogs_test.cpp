#include <gtest/gtest.h>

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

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

}  // namespace

}  // namespace vorndialogs_test

// Toolkit elements made and driven by scripts without a display: creation
// by class name from named resources, texts and children read back,
// callbacks by reason name run by sent events, event fields, and the
// refusals of bad resource lists, classes and reasons.
#include <gtest/gtest.h>

#include <string>

#include "slvorn/vorndialogs.h"
#include "testsupport.h"
#include "vornrun.h"

namespace vornwux_test {

namespace {

using Toolkit = vorntest::Scripted;

const char* const kDialog =
    "LOCAL WUXElement PTR w, l, t, b\n"
    "w = WUXCreate(\"WUXWindow\", 0, \"ZzDialog\", \"wuxTitle\", \"Script dialog\", \"wuxXSize\", 300, wuxYSize, "
    "200, \"wuxframe\", \"wuxframeetchedin\")\n"
    "l = WUXCreate(\"WUXLabel\", w, \"Caption\", 37, \"Your name:\")\n"
    "t = WUXCreate(\"wuxtextfield\", w, \"Field\", \"wuxText\", \"\")\n"
    "b = WUXCreate(\"WUXButton\", w, \"Go\", \"wuxText\", \"Go\")\n";

TEST_F(Toolkit, ScriptBuildsADialogAndItsCallbackRunsOnSelect) {
  VORNRegisterGUIIntrinsics();
  std::string error;
  TraceCapture trace(1);
  EXPECT_EQ(Printed(std::string(kDialog) +
                        "DEFINE FUNCTION ONGO(E)\nPRINT \"go \", "
                        "WUXGetText(WUXGetNamedChild(WUXGetParent(XOMEvObject(E)), \"Field\")), \" \", "
                        "WUXEvCBData(E), \" \", XOMEvReason(E)\nENDDEFINE\n"
                        "PRINT w.GetChildrenNames()\nPRINT WUXGetText(l), \"|\", w.Caption.GetText(), \"|\", "
                        "WUXGetName(WUXGetParent(b)), \"|\", w.IsVisible()\n"
                        "CALL WUXAddCallback(b, \"wuxrselect\", ONGO, \"data\", EPImmediate)\n"
                        "CALL WUXSetText(t, \"Ada\")\nCALL WUXSendEvent(b, \"WUXRSelect\")\n"
                        "CALL WUXAddCallback(b, 201, ONGO, 7, EPImmediate)\nCALL WUXSendEvent(b, \"WUXRButtonPress\", "
                        "2, 10, 20)\nCALL WUXDestroy(w)\nCALL WUXSleep(1)\n",
                    &error),
            "Caption\nField\nGo\nYour name:|Your name:|ZzDialog|1\ngo Ada data 213\ngo Ada 7 201\n");
  EXPECT_EQ(error, "");
  EXPECT_NE(trace.text().find("<WUXSendEvent() - This intrinsic is deprecated>\n"), std::string::npos);
}

TEST_F(Toolkit, EventFieldsAndBadArgumentsAreReported) {
  VORNRegisterGUIIntrinsics();
  const std::string p = std::string(kDialog) + "LOCAL XOMEvent PTR e\ne = WUXExposeEvent()\n";
  std::vector<std::string> texts;
  texts.reserve(16);
  auto T = [&texts, &p](const char* text) {
    return texts.emplace_back(p + text + "\nCALL WUXDestroy(w)\nCALL e.Destroy()").c_str();
  };
  const Case cases[] = {
      {T("e = WUXButtonPressEvent()\nPRINT WUXEvData(e, \"Button\"), WUXEvData(e, \"xpos\"), WUXEvData(e, "
         "\"YPos\"), \" \", WUXEvData(e, \"Modifier\")"),
       "111 None\n", ""},
      {T("e = WUXSelectEvent()\nPRINT WUXEvData(e, \"Modifier\")"), "",
       "E608:`WUXSelectEvent' event doesn't have a `Modifier' field.\n"},
      {T("e = WUXDoubleButtonPressEvent()\nPRINT WUXEvData(e, \"XPos\")"), "",
       "E608:`WUXDoubleButtonPressEvent' event doesn't have a `XPos' field.\n"},
      {T("e = WUXSelectEvent()\nPRINT WUXEvData(e, \"Colour\")"), "",
       "E608:Illegal data field `Colour', in WUXEvData().\n"},
      {T("PRINT WUXCreate(\"WUXLabel\", w, \"Odd\", \"wuxText\")"), "",
       "E607:Improperly constructed resource list - wrong count.\n"},
      {T("PRINT WUXCreate(\"WUXGauge\", w, \"G\")"), "", "E608:Unrecognised Element type:WUXGauge\n"},
      {T("PRINT WUXCreate(\"WUXLabel\", w, \"L\", \"wuxHasScrollBar\", \"diagonal\")"), "",
       "E600:`diagonal' not a recognised value for `wuxHasScrollBar' resource.\n"},
      {T("PRINT WUXCreate(\"WUXLabel\", w, \"L\", \"wuxStringList\", 3)"), "",
       "E600:Resource value for `wuxStringList' must be numeric.\n"},
      {T("PRINT WUXCreate(\"WUXLabel\", w, \"L\", \"wuxColour\", 3)"), "",
       "E600:Resource `wuxColour' not recognised.\n"},
      {T("PRINT WUXAddCallback(b, \"Clicked\", ONGO, 0)"), "", "E608:Unrecognised reason code:Clicked\n"},
      {T("CALL WUXMainLoop(\"EPSoon\")"), "", "E608:Unrecognised priority code in WUXMainLoop:EPSoon\n"},
      {T("CALL l.SetPressed(1)"), "", "E608:`WUXLabel' elements do not support the SetPressed() method.\n"},
      {T("PRINT w.Nope"), "",
       "E601:Attempt to access field `Nope', in object `ZzDialog' of type\nWUXElement failed.  No child object "
       "matches that name.\n"},
      {T("CALL WUXMainLoop(\"EPLow\")\nPRINT WUXRSelect, \" \", WUXRCloseRequest, \" \", wuxText"), "213 215 37\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// WUXExit ends the program through the toolkit, with exit status 0.
TEST_F(Toolkit, WUXExitEndsTheProgramWithStatusZero) {
  VORNRegisterGUIIntrinsics();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Printed("CALL WUXExit()\nPRINT \"not reached\"\n"), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace vornwux_test

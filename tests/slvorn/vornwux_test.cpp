// Toolkit elements made and driven by scripts without a display: creation
// by class name from named resources, texts and children read back,
// callbacks by reason name run by sent events, event fields, and the
// refusals of bad resource lists, classes and reasons.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "slvorn/vorndialogs.h"
#include "slvorn/vornintrinsic.h"
#include "testsupport.h"
#include "vornrun.h"
#include "wux/element.h"
#include "wux/win/winmain.h"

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
      {T("LOCAL WUXElement PTR li\nLOCAL MSTRING m\nli = WUXCreate(\"WUXList\", w, \"Pick\", \"wuxStringList\", "
         "w.GetChildrenNames())\nm = WUXGetMString(li)\nPRINT m\nCALL WUXSetSelection(li, 2)\nPRINT "
         "WUXGetSelection(li), WUXGetSelection(l)"),
       "Caption\nField\nGo\n2-1\n", ""},
      {T("CALL WUXArrangeGrid(\"vertical\", 0, 0, 0, \"wuxElement\", l)"), "",
       "E608:Illegal count value in WUXArrangeGrid():0\n"},
      {T("LOCAL XOMColorEx PTR c\nc = CreateXOMColorEx(\"sepia\", 10, 20, 30)\nPRINT c.GetRed(), c.GetBlue()\n"
         "CALL c.Destroy()\nc = CreateXOMColorEx(\"grey\", 99)\nPRINT c.GetGrey()\nCALL c.Destroy()"),
       "1030\n99\n", ""},
      {T("CALL WUXMainLoop(\"EPLow\")\nPRINT WUXRSelect, \" \", WUXRCloseRequest, \" \", wuxText"), "213 215 37\n", ""},
  };
  Check(cases, sizeof cases / sizeof cases[0]);
}

// A person at the screen: the field of the script's form gets the keys,
// then its button a click.
VORNNode* PersonTypesAndClicks(int, VORNNode** argv) {
  auto* field = static_cast<WUXElement*>(static_cast<XOMEvObject*>(argv[0]->value.pointer.address));
  auto* button = static_cast<WUXElement*>(static_cast<XOMEvObject*>(argv[1]->value.pointer.address));
  if (!field || !button || !field->GetNTVElement() || !button->GetNTVElement()) return NewStringValue("not shown");
  NWSetFocus(static_cast<NWHWND>(field->GetNTVElement()));
  for (int vk : {'A', 'D', 'A'}) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
  }
  NWTestPumpUntilIdle(500);
  NWPoint at{5, 5};
  NWClientToScreen(static_cast<NWHWND>(button->GetNTVElement()), &at);
  NWTestClick(at.x, at.y);
  NWTestPumpUntilIdle(500);
  return NewStringValue("done");
}

TEST_F(Toolkit, APersonTypesIntoTheScriptsFieldAndClicksItsButton) {
  const char* backend = std::getenv("ZYQ_NW_BACKEND");
  if (backend && std::string(backend) == "x11") GTEST_SKIP() << "types and clicks through the headless screen's input";
  NWTestReset(1280, 1024, 24);
  WINInstallNativeLayer();
  VORNRegisterGUIIntrinsics();
  AddIntrinsic("ZzPerson", PersonTypesAndClicks, "RR");
  std::string error;
  EXPECT_EQ(Printed(std::string(kDialog) +
                        "DEFINE FUNCTION ONGO(E)\nPRINT \"typed \", "
                        "WUXGetText(WUXGetNamedChild(WUXGetParent(XOMEvObject(E)), \"Field\"))\nENDDEFINE\n"
                        "CALL WUXAddCallback(b, WUXRSelect, ONGO, 0)\nCALL WUXPopup(w)\nCALL WUXSleep(10)\n"
                        "PRINT ZzPerson(t, b)\nCALL WUXMainLoop(\"EPWait\")\nPRINT l.GetText()\nCALL WUXDestroy(w)\n"
                        "CALL WUXSleep(1)\n",
                    &error),
            "done\ntyped ada\nYour name:\n");
  EXPECT_EQ(error, "");
}

// WUXExit ends the program through the toolkit, with exit status 0.
TEST_F(Toolkit, WUXExitEndsTheProgramWithStatusZero) {
  VORNRegisterGUIIntrinsics();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(Printed("CALL WUXExit()\nPRINT \"not reached\"\n"), ::testing::ExitedWithCode(0), "");
}

}  // namespace

}  // namespace vornwux_test

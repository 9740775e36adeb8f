// The suppressible warnings: the list and its look-up, the question window
// answered as a person would (the box ticked or not, OK or Cancel), the
// preference each answer leaves, and that preference read back from the
// user's file by a new process as at the program's next start.
#include "cv/layout/ddawarnings.h"

#include <gtest/gtest.h>
#include <strings.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../wux/win/pixfixture.h"
#include "base/low/utilities.h"
#include "gearkit/wpref.h"
#include "testsupport.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/events.h"
#include "wux/window.h"

namespace ddawarnings_test {

namespace {

// What the scripted person does when the question shows: tick the box or
// not, then press OK or Cancel; how often a window was seen.
struct Answer {
  bool tick = false;
  bool ok = true;
};
Answer gAnswer;
int gShown = 0;
std::vector<std::string> gLabels;

// The question's window among those that are up.
WUXWindow* Question() {
  const WUXArray* up = WUXWindow::GetZOrder();
  for (int i = 0; up && i < up->GetCount(); ++i) {
    auto* w = static_cast<WUXWindow*>((*up)[i]);
    if (w->GetName() && !std::strcmp(w->GetName(), "PopupWarningW") && w->IsShowing()) return w;
  }
  return nullptr;
}

// The window waits for the user: each wait answers once.
void Person(int) {
  WUXWindow* w = Question();
  if (!w) return;
  ++gShown;
  gLabels.clear();
  for (int i = 1; i < 10; ++i)
    if (WUXElement* label = w->FindElement(("MainAreaA|Line-" + std::to_string(i) + "L").c_str()))
      gLabels.push_back(label->GetText() ? label->GetText() : "");
  if (gAnswer.tick) static_cast<WUXCheckBox*>(w->FindElement("MainAreaA|DontDisplayAgainCheckBox"))->SetPressed(1, 0);
  w->FindElement(gAnswer.ok ? "ButtonAreaA|OKB" : "ButtonAreaA|CancelB")->SendEvent(new WUXSelectEvent);
}

std::string Stored(const char* key) {
  const char* value = WPrefFetch(key);
  return value ? value : "<unset>";
}

// The user's preference file lives in a scratch home; the store starts
// unloaded and empty.
class Warnings : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    OpenDisplay();
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    WPrefFree();
    WPrefLoad("brisel", 0, nullptr);
    former = InstallUSleepHook(Person);
    gShown = 0;
    gAnswer = {};
  }
  void TearDown() override {
    InstallUSleepHook(former);
    WPrefFree();
    PixmapTest::TearDown();
  }
  TempDir dir;
  ScopedEnv user{"ZYQUSER", dir.path().c_str()};
  USleepHook former = nullptr;
};

const char kRep[] = "DDAWARNING_MODIFY_REPEDITOR";

}  // namespace

TEST_F(Warnings, TheListHoldsTheSixDefinitionsFoundWithoutCase) {
  DDAWarnings* list = DDAWarnings::Instance();
  ASSERT_EQ(list->GetCount(), 6);
  EXPECT_STREQ(list->GetDefinition(0)->GetName(), "DDAWARNING_LAYER_HAS_METER_PROJECTION");
  EXPECT_STREQ(list->GetDefinition(5)->GetName(), "DDAWARNING_SPATSEL_FULLY_WITHIN_RASTER");
  EXPECT_EQ(list->GetDefinition(6), nullptr);
  EXPECT_EQ(list->Find("ddawarning_modify_repeditor"), list->GetDefinition(3));
  EXPECT_EQ(list->Find("NO_SUCH_WARNING"), nullptr);
  EXPECT_EQ(DDAWarnings::IsEnabled("NO_SUCH_WARNING"), 0);
  EXPECT_EQ(gShown, 0) << "an unknown name shows nothing";
}

TEST_F(Warnings, EachAnswerLeavesItsPreference) {
  struct Case {
    const char* what;
    Answer answer;
    int result;
    const char* stored;
    // The next ask: its result and whether a window showed.
    int again;
    int shownAgain;
  } cases[] = {
      {"ticked and OK: switched off", {true, true}, 1, "FALSE", 1, 0},
      {"not ticked and OK: stays on", {false, true}, 1, "TRUE", 1, 1},
      {"ticked and Cancel: nothing stored", {true, false}, 0, "<unset>", 0, 1},
  };
  for (const Case& c : cases) {
    WPrefSet(kRep, nullptr);
    gAnswer = c.answer;
    gShown = 0;
    EXPECT_EQ(DDAWarnings::IsEnabled("ddawarning_Modify_RepEditor"), c.result) << c.what;
    EXPECT_EQ(gShown, 1) << c.what;
    EXPECT_EQ(Stored(kRep), c.stored) << c.what;
    gShown = 0;
    EXPECT_EQ(DDAWarnings::IsEnabled(kRep), c.again) << c.what;
    EXPECT_EQ(gShown, c.shownAgain) << c.what;
  }
}

TEST_F(Warnings, EachMessageLineIsALabelOfItsOwn) {
  WarningDefinitionWindow window(display_, "first\nsecond\nthird", nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window.GetWindow(), nullptr) << "without a name and a question it always shows";
  EXPECT_EQ(window.Run(), 1);
  EXPECT_EQ(gLabels, (std::vector<std::string>{"first", "second", "third"}));
  EXPECT_EQ(window.GetWindow()->FindElement("MainAreaA|Line-Question"), nullptr);
  // A warning with a question names it below the lines.
  WarningDefinitionWindow asked(display_, "one", nullptr, "@@Go on?", nullptr, nullptr, nullptr);
  EXPECT_NE(asked.GetWindow()->FindElement("MainAreaA|Line-Question"), nullptr);
}

TEST_F(Warnings, AWarningSwitchedOffStaysOffAtTheNextStart) {
  gAnswer = {true, true};
  EXPECT_EQ(DDAWarnings::IsEnabled(kRep), 1);
  // The user's file holds the choice as soon as OK was pressed.
  EXPECT_NE(ReadFile(dir.file("brisel.prf")).find("DDAWARNING_MODIFY_REPEDITOR: FALSE"), std::string::npos)
      << ReadFile(dir.file("brisel.prf"));
  // The next start reads the preferences anew from the files.
  WPrefFree();
  WPrefLoad("brisel", 0, nullptr);
  gShown = 0;
  EXPECT_EQ(Stored(kRep), "FALSE");
  EXPECT_EQ(DDAWarnings::IsEnabled(kRep), 1);
  EXPECT_EQ(gShown, 0) << "no window once switched off";
}

}  // namespace ddawarnings_test

/*
 * Answers popup questions, a label area, a classification report and an options object through
 * their windows and members, and checks what their callers get back. A question call returns only
 * once it is answered, so a test posts its steps first and then asks; the steps run while the
 * question waits. The report instead stays up between calls, so its buttons are pressed directly
 * and the events dispatched afterwards.
 */
#include "gearkit/questions.h"

#include <gtest/gtest.h>

#include <string>

#include "base/render/objects/tyrnregistry.h"
#include "gearkit/modeleroptions.h"
#include "legacyfixture.h"
#include "wux/fileselector.h"
#include "wux/parent.h"

namespace questions_test {

namespace {

// The newest of the display's windows with the name: a nested question's
// window has the same name as the one it was asked from.
WUXElement* Newest(const char* window, const char* child) {
  const WUXArray& children = WUGetPrimaryDisplay()->GetChildren();
  // Walks back from the last child, as later windows stand further on. The first window of the
  // name decides: if it lacks the child, older ones are not tried.
  for (int i = children.GetCount() - 1; i >= 0; --i) {
    auto* element = static_cast<WUXElement*>(children[i]);
    if (std::string(element->GetName()) == window)
      return child ? static_cast<WUXParent*>(element)->FindElement(child) : element;
  }
  return nullptr;
}

// A missing button ends this helper alone, not the test that posted it, because ASSERT_NE merely
// returns from the function it stands in.
void PressNewest(const char* window, const char* button) {
  WUXElement* element = Newest(window, button);
  ASSERT_NE(element, nullptr) << button;
  element->SendEvent(new WUXSelectEvent);
}

// The number AnswerWith reports for a dialog: with 1 SaveTo leaves an existing file as it is, with
// 2 it writes over it.
int gAnswer = 1;
int AnswerWith(WUXDisplay*, WUXDialogType, const char*, char**, char**, int) { return gAnswer; }

TEST_F(LegacyTest, QuestionsAnswerTheirOwnCallers) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    Post({[] {
      for (const char* name : {"PopupQuestionL0", "PopupQuestionL1", "PopupQuestionL2"})
        EXPECT_NE(Newest("PopupQuestionW", name), nullptr) << name;
      EXPECT_EQ(MadeNamed("PopupQuestionL2")->resources.GetPtr(wuxTopAttach, nullptr),
                Newest("PopupQuestionW", "PopupQuestionL1"));
      // Button names and results both count from 1: Cancel, the third label, is 3B, and pressing
      // 2B makes the call return 2.
      EXPECT_STREQ(Newest("PopupQuestionW", "3B")->GetText(), "Cancel");
      PressNewest("PopupQuestionW", "2B");
    }});
    EXPECT_EQ(PopupButtonQuestion(nullptr, "Keep?", "one\ntwo\nthree", 3, "Keep", "Drop", "Cancel"), 2);
    Post({[] { Newest("PopupQuestionW", nullptr)->SendEvent(new WUXCloseRequestEvent); }});
    EXPECT_EQ(PopupButtonQuestion(nullptr, "Keep?", "one", 3, "Keep", "Drop", "Cancel"), 1);

    // MultiQuestion counts from 0 instead: Button-0 is Yes and returns 0.
    for (int button : {0, 1}) {
      Post({[button] { PressNewest("MultiQuestionW", button ? "Button-1" : "Button-0"); }});
      EXPECT_EQ(MultiQuestion("@@Question", "Sure?", "@@Yes|@@No"), button);
    }
    // Closing the frame leaves the question open.
    Post({[] { Newest("MultiQuestionW", nullptr)->SendEvent(new WUXCloseRequestEvent); },
          [] { PressNewest("MultiQuestionW", "Button-2"); }});
    EXPECT_EQ(MultiQuestion("@@Question", "Save?", "@@Save|@@Discard|@@Cancel"), 2);

    // A question asked while another is open: Discard inside, Save outside.
    static int inner = -1;
    // The order matters, since PressNewest takes the newest MultiQuestionW. The press of Button-1
    // is posted before the inner call, which blocks inside this step; the press of Button-0 is
    // posted after that call has returned, or it could hit the inner window.
    Post({[] {
      Post({[] { PressNewest("MultiQuestionW", "Button-1"); }});
      inner = MultiQuestion("@@Question", "Inner", "@@Save|@@Discard|@@Cancel");
      Post({[] { PressNewest("MultiQuestionW", "Button-0"); }});
    }});
    EXPECT_EQ(MultiQuestion("@@Question", "Outer", "@@Save|@@Discard|@@Cancel"), 0);
    EXPECT_EQ(inner, 1);
  });
}

TEST_F(LegacyTest, LabelAreaAndTheClassificationReport) {
  IN_FRESH_PROCESS([] {
    StartLayer();
    auto* window = new WUXWindow(WUGetPrimaryDisplay(), "HostW", wuxEnd);
    WUXArea* area = MultilineLabelArea(window, "a\nb\nc");
    ASSERT_NE(area, nullptr);
    for (const char* name : {"Line1L", "Line2L", "Line3L"}) EXPECT_NE(area->FindElement(name), nullptr) << name;
    EXPECT_STREQ(area->FindElement("Line3L")->GetText(), "c");
    EXPECT_EQ(MadeNamed("Line2L")->resources.GetPtr(wuxTopAttach, nullptr), area->FindElement("Line1L"));

    ClassifyReport* first = ShowClassificationReport("class 1: 40 %");
    WUXWindow* shown = first->GetWindow();
    EXPECT_TRUE(shown->IsShowing());
    EXPECT_EQ(ShowClassificationReport("class 1: 55 %"), first);
    EXPECT_EQ(first->GetWindow(), shown);
    EXPECT_STREQ(Find("ClassifyRepW|ClassRepTB")->GetText(), "class 1: 55 %");

    // Saving: the text as it stands; over a file only after Yes.
    WUXSetDialogShower(AnswerWith);
    // gAnswer is still 1, the refusing answer, so success here shows that a new file does not
    // depend on it.
    EXPECT_EQ(first->SaveTo("report.txt"), 1);
    EXPECT_EQ(ReadFile("report.txt"), "class 1: 55 %");
    // The doubled percent sign has to reach the file unchanged; text used as a format string would
    // come out with one.
    ShowClassificationReport("class 2: 5 %%");
    gAnswer = 1;
    EXPECT_EQ(first->SaveTo("report.txt"), 0);
    EXPECT_EQ(ReadFile("report.txt"), "class 1: 55 %");
    gAnswer = 2;
    EXPECT_EQ(first->SaveTo("report.txt"), 1);
    EXPECT_EQ(ReadFile("report.txt"), "class 2: 5 %%");
    EXPECT_EQ(first->SaveTo("no/such/dir/report.txt"), 0);
    // The Save button asks for the file ("*.txt", a save dialog) and
    // writes there, over an existing one after Yes.
    auto* selector = static_cast<WUXFileSelector*>(Find("ClassRepExpW|CREWFileSel"));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->GetType(), WUXFileSelectorSave);
    EXPECT_STREQ(selector->GetFileMask(), "*.txt");
    ShowClassificationReport("class 3: 1 %");
    gAnswer = 2;
    for (const char* chosen : {"button.txt", "report.txt"}) {
      WUXFileSelector::PushResponse(chosen);
      Press("ClassifyRepW|SaveB");
      WUDispatchEvents(0);
    }
    EXPECT_EQ(ReadFile("button.txt"), "class 3: 1 %");
    EXPECT_EQ(ReadFile("report.txt"), "class 3: 1 %");

    Press("ClassifyRepW|CloseB");
    WUDispatchEvents(0);
    EXPECT_EQ(Find("ClassifyRepW"), nullptr);
    // The closed window can no longer be found, so this call has to bring one up again.
    ClassifyReport* second = ShowClassificationReport("again");
    EXPECT_STREQ(Find("ClassifyRepW|ClassRepTB")->GetText(), "again");
    EXPECT_TRUE(second->GetWindow()->IsShowing());
  });
}

// One options object per application, registered as an object class of
// its own, with its two settings that start on.
TEST(ModelerOptions, TheApplicationHasOneMROptionsChild) {
  auto* app = new TYRNObject(nullptr, "QuestionsApp");
  MRModelerOptions* options = MRGetModelerOptions(app);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(app->GetNamedChild("MROptions"), options);
  // A second call has to return the child the first one added; another child would make the count
  // 2.
  EXPECT_EQ(MRGetModelerOptions(app), options);
  EXPECT_EQ(app->GetChildCount(), 1);
  EXPECT_STREQ(GetTYRNRegistry()->GetSuperClassRef("MRModelerOptions"), "TYRNObject");
  EXPECT_EQ(options->projectName, nullptr);
  EXPECT_EQ(options->categories, nullptr);
  EXPECT_EQ(options->objects.GetCount(), 0);
  EXPECT_EQ(options->showWaitWindow + options->refreshLibrary, 2);
  EXPECT_EQ(options->layerType + options->layerNumber + options->openNamedAlgorithm, 0);
  options->SetText(&options->projectName, "survey.gpr");
  EXPECT_STREQ(MRGetModelerOptions(app)->projectName, "survey.gpr");
  app->DestroyNow();
}

}  // namespace

}  // namespace questions_test

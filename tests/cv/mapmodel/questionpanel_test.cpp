/*
 * Checks that a question panel reports its outcome to the listeners of its destruction: the
 * zero-based index of the pressed button, or -1 when its window is closed or destroyed without an
 * answer. The cases drive a panel through its window and buttons, read what a listener recorded,
 * and drain what is left before going on. The last case covers the error panel, whose lines go to
 * a list in the order they were added.
 */
#include "cv/mapmodel/questionpanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "paneltestsupport.h"
#include "wux/parent.h"
#include "wux/pixmap.h"

namespace questionpanel_test {

namespace {

// What the destroy listeners of a question saw.
struct Answers {
  std::vector<int> seen;
  explicit Answers(QuestionPanel* panel) {
    // The listener gets this object's address as user data, so an Answers object must stay in
    // place until its panel is gone.
    panel->AddCallback(WObjectDestroyEvent::Code, Seen, EvImmediate, nullptr, this);
  }
  static void Seen(XOMEvent* e) {
    auto* self = static_cast<Answers*>(e->GetUserData());
    // The answer is read while the destroy event is being delivered, when the panel can still be
    // asked.
    self->seen.push_back(static_cast<QuestionPanel*>(e->GetSource())->GetAnswer());
  }
};

using QuestionPanelTest = PanelTestBase;

TEST_F(QuestionPanelTest, EachButtonDeliversItsIndexToTheDestroyListeners) {
  for (int pressed = 0; pressed < 3; ++pressed) {
    auto* panel = new QuestionPanel(display, "Save", 1, "Save the project?", nullptr, "@@Yes|@@No|@@Cancel");
    Answers answers(panel);
    WUXWindow* window = panel->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetName(), "SaveW");
    const char* names[] = {"1B", "2B", "3B"};
    const char* labels[] = {"Yes", "No", "Cancel"};
    ASSERT_EQ(window->GetActionElements().GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
      auto* button = static_cast<WUXElement*>(window->GetActionElements()[i]);
      EXPECT_STREQ(button->GetName(), names[i]);
      EXPECT_STREQ(button->GetText(), labels[i]);
    }
    PanelProxy::Popup(panel);
    // The panel goes inside the button's own callback; the window and the
    // button must outlive that callback.
    static_cast<WUXElement*>(window->GetActionElements()[pressed])->SendEvent(new WUXSelectEvent);
    // The whole vector is compared: pressing the third button must give exactly {2}, so a listener
    // told twice fails as well.
    EXPECT_EQ(answers.seen, std::vector<int>{pressed});
    Drain();
  }
}

TEST_F(QuestionPanelTest, AnIconThatDoesNotLoadGivesTheLayoutWithoutOne) {
  auto* panel = new QuestionPanel(display, "Ask", 2, "Really?", "no-such-icon.bmp", "@@OK");
  EXPECT_EQ(panel->GetIconPixmap(), nullptr);
  auto* area = static_cast<WUXParent*>(panel->GetWindow()->FindElement("QuestionA"));
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->FindElement("QuestionL"), nullptr);
  EXPECT_STREQ(area->FindElement("QuestionL")->GetText(), "Really?");
  panel->DestroyNow();
  Drain();
}

TEST_F(QuestionPanelTest, ClosingTheWindowWithoutAnAnswerStillTellsTheListeners) {
  auto* panel = new QuestionPanel(display, "Ask", 1, "Really?", nullptr, "@@Yes|@@No");
  Answers answers(panel);
  PanelProxy::Popup(panel);
  panel->GetWindow()->SendEvent(new WUXCloseRequestEvent);
  EXPECT_EQ(answers.seen, std::vector<int>{-1});
  Drain();

  // A window destroyed under the panel does the same.
  panel = new QuestionPanel(display, "Ask", 1, "Really?", nullptr, "@@Yes|@@No");
  // A fresh recorder, so its -1 can come only from the second panel.
  Answers gone(panel);
  panel->GetWindow()->DestroyNow();
  EXPECT_EQ(gone.seen, std::vector<int>{-1});
  Drain();
}

TEST_F(QuestionPanelTest, TheErrorListAppendsEachLine) {
  TYRNOwned<TYRNErrorPanel> panel(new TYRNErrorPanel(display, "Icons"));
  EXPECT_STREQ(panel->GetWindow()->GetName(), "ErrorLogW");
  // The cast relies on the test support supplying a StandInList, whose items keep the appended
  // lines.
  auto* list = static_cast<StandInList*>(panel->GetList());
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->GetName(), "ErrorLogLST");
  panel->AddLine("first.bmp");
  panel->AddLine("second.bmp");
  EXPECT_EQ(list->items, (std::vector<std::string>{"first.bmp", "second.bmp"}));
}

}  // namespace

}  // namespace questionpanel_test

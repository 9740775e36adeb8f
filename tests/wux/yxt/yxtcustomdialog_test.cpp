#include <string>
#include <vector>

#include "panelfixture.h"
#include "platform/nw/nw.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/label.h"
#include "wux/yxt/yxtcustomdialog.h"
#include "wux/yxt/yxthelp.h"

namespace yxtcustomdialog_test {

namespace {

std::vector<std::string> gHelp;
void KeepHelp(const char* topic) { gHelp.push_back(topic); }

// What the user does once the dialog is up: press these buttons in turn,
// or close the window for a null one.
struct Script {
  YXTCustomDialog* dialog;
  std::vector<WUXElement*> presses;
  size_t next = 0;
};

void Act(XOMEvent* event) {
  auto* s = static_cast<Script*>(event->GetUserData());
  if (s->next >= s->presses.size()) return;
  WUXElement* button = s->presses[s->next++];
  if (!button) {
    s->dialog->SendEvent(new WUXCloseRequestEvent);
  } else {
    auto* select = new WUXSelectEvent;
    select->button = 1;
    button->SendEvent(select);
  }
  // Each press comes in a round of its own, as a user's would.
  if (s->next < s->presses.size()) s->dialog->SendEvent(new WUXPopupEvent);
}

class CustomDialogTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    gHelp.clear();
    former_ = YXTSetHelpShower(KeepHelp);
  }
  void TearDown() override {
    YXTSetHelpShower(former_);
    PanelTest::TearDown();
  }
  YXTCustomDialog* Make(int type, const char* labels, int defaultIndex, const char* topic = nullptr) {
    OpenWindow();
    return new YXTCustomDialog(window_, "Ask", "Question", 0, type, "Keep the file?", labels, defaultIndex, topic);
  }
  int Ask(YXTCustomDialog* d, std::vector<WUXElement*> presses) {
    Script script{d, std::move(presses)};
    int gone = 0;
    d->AddCallback(WUXPopupEvent::Code, Act, EvNormal, nullptr, &script);
    d->AddCallback(
        XOMGoodbyeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr,
        &gone);
    const int answer = d->PopupDialog();
    // Still there when the answer comes back; gone after the next round.
    EXPECT_EQ(gone, 1);
    Drain();
    return answer;
  }
  YXTHelpShower former_ = nullptr;
};

}  // namespace

TEST_F(CustomDialogTest, TheAnswerIsTheNumberOfThePressedButton) {
  YXTCustomDialog* d = Make(2, "a|b|c", 1);
  ASSERT_EQ(d->GetButtonCount(), 3);
  EXPECT_STREQ(d->GetButton(1)->GetName(), "bB");
  EXPECT_STREQ(d->GetButton(1)->GetText(), "b");
  EXPECT_EQ(d->GetDefaultButton(), d->GetButton(1));
  EXPECT_EQ(Ask(d, {d->GetButton(1)}), 2);

  YXTCustomDialog* one = Make(1, "Ok", 0);
  EXPECT_EQ(one->GetButtonCount(), 1);
  EXPECT_EQ(Ask(one, {one->GetButton(0)}), 1);

  // Help opens help and leaves the dialog waiting.
  YXTCustomDialog* helped = Make(3, "Yes|No", 0, "Book|Topic");
  ASSERT_NE(helped->GetHelpButton(), nullptr);
  EXPECT_EQ(Ask(helped, {helped->GetHelpButton(), helped->GetButton(1)}), 2);
  EXPECT_EQ(gHelp, std::vector<std::string>{"Book|Topic"});

  // The window manager's close ends the wait without an answer.
  EXPECT_EQ(Ask(Make(4, "Yes|No", 0), {nullptr}), 0);
}

TEST_F(CustomDialogTest, DefaultsAndIconsFollowTheirRanges) {
  struct Case {
    int type;
    int defaultIndex;
    bool icon, hasDefault;
  } cases[] = {
      {0, -1, false, false},
      {1, 2, true, false},
      {4, 0, true, true},
      {5, 1, false, true},
  };
  for (const Case& c : cases) {
    YXTCustomDialog* d = Make(c.type, "Yes|No", c.defaultIndex);
    EXPECT_EQ(d->GetIconPixmap() != nullptr, c.icon) << c.type;
    EXPECT_EQ(d->GetDefaultButton() != nullptr, c.hasDefault) << c.defaultIndex;
    EXPECT_STREQ(d->GetMessageLabel()->GetText(), "Keep the file?");
    if (c.icon) {
      d->Popup(0, static_cast<const WUXArray*>(nullptr));
      Settle();
      // The error icon is a red disc.
      if (c.type == 4) EXPECT_EQ(Front(d->GetIconPixmap(), 16, 4), 0xff0000u);
    }
    d->DestroyNow();
  }
}

// Shown, the default button has the keys: Return presses it, Tab moves
// on to the next button.
TEST_F(CustomDialogTest, TheKeysGoToTheDefaultButtonFirst) {
  struct Case {
    int defaultIndex;
    std::vector<int> keys;
    int answer;
  } cases[] = {
      {0, {NW_VK_RETURN}, 1},
      {0, {NW_VK_TAB, NW_VK_RETURN}, 2},
      {0, {NW_VK_TAB, NW_VK_TAB, NW_VK_SPACE}, 3},
      {1, {NW_VK_RETURN}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.size());
    struct Typing {
      YXTCustomDialog* dialog;
      std::vector<int> keys;
    } typing{Make(2, "Yes|No|Cancel", c.defaultIndex), c.keys};
    YXTCustomDialog* d = typing.dialog;
    d->AddCallback(
        WUXPopupEvent::Code,
        [](XOMEvent* e) {
          auto* t = static_cast<Typing*>(e->GetUserData());
          for (int vk : t->keys) {
            NWTestKey(vk, 1);
            NWTestKey(vk, 0);
            NWTestPumpUntilIdle(100);
          }
          // Keys that pressed nothing leave the box to its close button.
          if (t->dialog->IsShowing()) t->dialog->SendEvent(new WUXCloseRequestEvent);
        },
        EvNormal, nullptr, &typing);
    EXPECT_EQ(d->PopupDialog(), c.answer) << c.defaultIndex;
    Drain();
  }
}

}  // namespace yxtcustomdialog_test

/*
 * Checks the dialog in which a user arranges button bars by means of groups. The fixture makes
 * four definitions in two application groups and one bar, and the cases launch the dialog, choose
 * list entries and press its buttons by sending select events. Choices go from the groups list to
 * a sample bar, and from there Apply or Copy change the real bar. Definitions, groups and the
 * dialog are reached through static functions, so TearDown has to clear them in a fixed order.
 */
#include <memory>
#include <string>
#include <vector>

#include "panelfixture.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutconbar.h"
#include "wux/yxt/yxtbutconconfig.h"
#include "wux/yxt/yxtbutcondefn.h"

namespace yxtbutconconfig_test {

namespace {

class ButconConfigTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    OpenWindow(600, 100);
    WUXImage image(20, 20, XOMColor(0, 0, 200));
    for (const char* name : {"Open", "Save", "Zoom", "Pan"})
      defns_.push_back(new YXTButconDefn(nullptr, name, wuxImage, new WUXImage(image), wuxEnd));
    // "File": Open, Save; "View": Zoom, Pan.
    for (int i = 0; i < 4; ++i) defns_[i]->AddToGroup(i < 2 ? "File" : "View", 0);
    bar_ = new YXTButconBar(window_, "MainBar", wuxText, "Main Bar", wuxEnd);
    // The bar starts with Pan alone, so the later cases can tell adding from replacing.
    bar_->AddButcon(defns_[3], 0);
    Show();
  }
  void TearDown() override {
    // A dialog still open is closed first, and Drain lets it end before the window and the
    // definitions it shows are destroyed.
    if (YXTButconConfig* c = YXTButconConfig::GetConfig()) c->GetWindow()->Popdown();
    Drain();
    // The bars go before their definitions, as in the program.
    if (window_) window_->DestroyNow();
    window_ = nullptr;
    // The 1 forces the removal, which application groups such as "File" need; with 0 they would
    // stay.
    for (const char* g : {"File", "View", "Mine"}) YXTButconDefn::RemoveGroup(g, 1);
    for (YXTButconDefn* d : defns_) d->DestroyNow();
    Drain();
    PanelTest::TearDown();
  }
  // The list keeps its strings: they are copied and, unlike a list handed over to the caller, not
  // freed here.
  static std::vector<std::string> Entries(WUXList* list) {
    std::vector<std::string> out;
    for (char** e = list->GetList(); e && *e; ++e) out.push_back(*e);
    return out;
  }
  static std::vector<std::string> Shown(YXTButconBar* bar) {
    std::vector<std::string> out;
    for (int i = 0; i < bar->GetButcons().GetCount(); ++i)
      out.push_back(static_cast<YXTButcon*>(bar->GetButcons()[i])->GetDefinition()->GetName());
    return out;
  }
  void Choose(WUXList* list, int index) {
    list->SetSelection(index, 1, 0);
    Settle();
  }
  // Sends the select event for button 1 straight to the element, so no pointer position matters.
  static void Press(WUXElement* button) {
    auto* e = new WUXSelectEvent;
    e->button = 1;
    button->SendEvent(e);
  }
  std::vector<YXTButconDefn*> defns_;
  YXTButconBar* bar_ = nullptr;
};

// Compared as a whole with a list entry, so the trailing blanks count.
const char kSeparator[] = "---------------      ";

}  // namespace

TEST_F(ButconConfigTest, GroupsListSeparatorAndRemoval) {
  YXTButconConfig* c = YXTButconConfig::Launch(bar_);
  Settle();
  EXPECT_STREQ(c->GetWindow()->GetName(), "ButconConfigW");
  EXPECT_STREQ(c->GetWindow()->GetText(), "Button Bar Configuration");
  // Every definition is in the program's default group too.
  const std::vector<std::string> groups{"Default Group", "File", "View", kSeparator};
  EXPECT_EQ(Entries(c->GetGroupsList()), groups);
  EXPECT_EQ(Entries(c->GetBarsList()), std::vector<std::string>{"Main Bar"});
  Choose(c->GetGroupsList(), 2);
  EXPECT_EQ(Shown(c->GetSampleBar()), (std::vector<std::string>{"Zoom", "Pan"}));
  // "View" is an application group, and the dialog offers removal for user groups only.
  EXPECT_FALSE(c->GetRemoveButton()->IsSensitive());
  // The separator gives the former choice back.
  Choose(c->GetGroupsList(), 3);
  EXPECT_EQ(c->GetGroupsList()->GetSelection(), 2);

  // Apply leaves exactly the group, in its order; Copy adds what is missing.
  bar_->AddButcon(defns_[0], 0);
  Press(c->GetWindow()->FindElement("BottomA")
            ? static_cast<WUXParent*>(c->GetWindow()->FindElement("BottomA"))->FindElement("ApplyGroupB")
            : nullptr);
  EXPECT_EQ(Shown(bar_), (std::vector<std::string>{"Zoom", "Pan"}));
  Choose(c->GetGroupsList(), 1);
  Press(static_cast<WUXParent*>(c->GetWindow()->FindElement("BottomA"))->FindElement("CopyGroupB"));
  EXPECT_EQ(Shown(bar_), (std::vector<std::string>{"Zoom", "Pan", "Open", "Save"}));

  // A user group can go; the entry after it takes its place.
  bar_->GenerateGroup("Mine");
  // The group was made outside the dialog, so the lists are refreshed by hand. "Mine" then stands
  // at index 4, behind the separator at 3.
  YXTButconConfig::UpdateConfig();
  ASSERT_EQ(Entries(c->GetGroupsList()).back(), "Mine");
  Choose(c->GetGroupsList(), 4);
  EXPECT_TRUE(c->GetRemoveButton()->IsSensitive());
  Press(c->GetRemoveButton());
  Settle();
  EXPECT_FALSE(YXTButconDefn::IsUserGroup("Mine"));
  EXPECT_EQ(Entries(c->GetGroupsList()), groups);
  // "Mine" was the last entry and nothing follows it, so the choice falls back to the first group.
  EXPECT_EQ(c->GetGroupsList()->GetSelection(), 0);
}

TEST_F(ButconConfigTest, CreatingGroupsAndTheQuietSample) {
  YXTButconConfig* c = YXTButconConfig::Launch(bar_);
  Settle();
  auto* bottom = static_cast<WUXParent*>(c->GetWindow()->FindElement("BottomA"));
  WUXElement* create = bottom->FindElement("CreateGroupB");
  Press(create);
  Settle();
  ASSERT_NE(c->GetInputWindow(), nullptr);
  EXPECT_TRUE(c->GetInputWindow()->IsShowing());
  // An application group's name in any case is refused.
  c->GetInputField()->SetText("fILE", 0);
  // The refusal shows one warning and leaves the input window open, so another name can be typed.
  Press(c->GetInputWindow()->FindElement("OKB"));
  ASSERT_EQ(dialogs_.size(), 1u);
  EXPECT_EQ(dialogs_[0].type, 3);
  EXPECT_EQ(dialogs_[0].title, "Warning");
  EXPECT_EQ(dialogs_[0].text, "The application has already\ndefined a group with that name.");
  EXPECT_EQ(dialogs_[0].buttons, "Ok");
  EXPECT_TRUE(c->GetInputWindow()->IsShowing());
  // Blanks around the name are dropped: the group is called "Mine", and the list then selects it.
  c->GetInputField()->SetText(" Mine ", 0);
  Press(c->GetInputWindow()->FindElement("OKB"));
  Settle();
  EXPECT_FALSE(c->GetInputWindow()->IsShowing());
  ASSERT_TRUE(YXTButconDefn::IsUserGroup("Mine"));
  EXPECT_STREQ(c->GetGroupsList()->GetText(), "Mine");

  // The quiet sample never changes an application group.
  Choose(c->GetGroupsList(), 1);
  // The sample loses the button for the moment; after Settle it shows the whole group again.
  c->GetSampleBar()->RemoveButcon(defns_[0], 1);
  Settle();
  EXPECT_EQ(Shown(c->GetSampleBar()), (std::vector<std::string>{"Open", "Save"}));
  EXPECT_TRUE(defns_[0]->BelongsToGroup("File"));

  // Closing ends the dialog; Launch makes a fresh one with both lists.
  Press(c->GetWindow()->FindElement("CloseB"));
  Drain();
  EXPECT_EQ(YXTButconConfig::GetConfig(), nullptr);
  YXTButconConfig* again = YXTButconConfig::Launch(nullptr);
  Settle();
  // Default Group, File, View, the separator and Mine: the user group outlives the dialog that
  // made it.
  EXPECT_EQ(Entries(again->GetGroupsList()).size(), 5u);
  EXPECT_EQ(Entries(again->GetBarsList()), std::vector<std::string>{"Main Bar"});
  EXPECT_TRUE(YXTButconConfig::IsConfigUp());
}

}  // namespace yxtbutconconfig_test

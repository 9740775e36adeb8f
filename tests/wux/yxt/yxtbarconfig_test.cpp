/*
 * Checks how button bars write their order into a list of configuration strings and how they take
 * it back. A case makes definitions and bars in a window, feeds entries in with Apply, and
 * compares what the bars show with what GetAllBCBConfig returns. The saved entries belong to the
 * bar class, not to one bar, so they also reach bars made afterwards and have to be freed after a
 * case. The second case covers lookup by name or text and the copying of a bar's buttons through a
 * group.
 */
#include <string>
#include <vector>

#include "barfixture.h"
#include "base/low/stringlist.h"

namespace yxtbarconfig_test {

namespace {

class ConfigTest : public BarTest {
 protected:
  // A bar made later takes the saved entries, so without this call those of one case would shape
  // the bars of the next.
  void TearDown() override {
    YXTButconBar::FreeAllBCBConfig();
    BarTest::TearDown();
  }
  static std::vector<std::string> Shown(const YXTButconBar* bar) {
    std::vector<std::string> names;
    for (int i = 0; i < bar->GetButcons().GetCount(); ++i)
      names.emplace_back(static_cast<YXTButcon*>(bar->GetButcons()[i])->GetDefinition()->GetName());
    return names;
  }
  // Takes the list over: HeapList frees it on return, so the strings are copied out first. A null
  // list gives an empty vector.
  static std::vector<std::string> Entries(StringList list) {
    HeapList owned(list);
    std::vector<std::string> out;
    for (char** e = owned.get(); e && *e; ++e) out.emplace_back(*e);
    return out;
  }
  static void Apply(std::initializer_list<const char*> entries) {
    StringList list = nullptr;
    for (const char* e : entries) list = AddStringToList(list, e);
    HeapList owned(list);
    YXTButconBar::SetAllBCBConfig(owned.get());
  }
};

TEST_F(ConfigTest, OnlyChangedPrimaryBarsWriteTheirOrder) {
  Window(600, 300);
  YXTButconDefn* open = Defn("Open");
  YXTButconDefn* save = Defn("Save");
  YXTButconBar* main = Bar(window_, "Main", {open, save});
  YXTButconBar* other = Bar(window_, "Other", {open});
  YXTButconBar* quiet = Bar(window_, "Quiet", {});
  // Set before the button is added, so that this addition does not show up in the configuration
  // read below.
  quiet->SetQuietBehavior(1);
  quiet->AddButcon(save, 1);
  // The name of an existing bar makes this one a clone of main.
  auto* clone = new YXTButconBar(window_, "Main", wuxYOff, 100, wuxEnd);
  Show();
  EXPECT_EQ(Entries(YXTButconBar::GetAllBCBConfig(nullptr)), std::vector<std::string>{});
  Apply({"Main*ButconDefn*1: Save", "Main*ButconDefn*2: Open", "Other*ButconDefn*2: Save"});
  Settle();
  EXPECT_EQ(Shown(main), (std::vector<std::string>{"Save", "Open"}));
  EXPECT_EQ(Shown(clone), (std::vector<std::string>{"Save", "Open"}));
  // Position 2 without position 1 is no configuration.
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"Open"}));
  const std::vector<std::string> expected = {"Main*ButconDefn*1: Save", "Main*ButconDefn*2: Open"};
  EXPECT_EQ(Entries(YXTButconBar::GetAllBCBConfig(nullptr)), expected);
  // Reading must not use up the changed state, so a second call gives the same entries.
  EXPECT_EQ(Entries(YXTButconBar::GetAllBCBConfig(nullptr)), expected);

  // The clone follows every change of its primary bar.
  main->RemoveButcon(open, 1);
  Settle();
  EXPECT_EQ(Shown(clone), (std::vector<std::string>{"Save"}));
  main->AddButcon(open, 1);
  Settle();
  EXPECT_EQ(Shown(clone), (std::vector<std::string>{"Save", "Open"}));

  // Bars made later take the saved entries; names of no definition empty
  // a bar.
  YXTButconBar* later = Bar(window_, "Later", {open});
  EXPECT_EQ(Shown(later), (std::vector<std::string>{"Open"}));
  Apply({"Later*ButconDefn*1: Nothing", "Fresh*ButconDefn*1: Save"});
  EXPECT_EQ(Shown(later), std::vector<std::string>{});
  // The saved entry wins over the element given here: the bar shows Save, not Open.
  auto* fresh = new YXTButconBar(window_, "Fresh", wuxElement, open, wuxEnd);
  EXPECT_EQ(Shown(fresh), (std::vector<std::string>{"Save"}));
}

TEST_F(ConfigTest, BarsAreFoundByNameAndTextAndGroupsCopyThem) {
  Window(600, 300);
  YXTButconDefn* open = Defn("Open");
  YXTButconDefn* save = Defn("Save");
  YXTButconDefn* quit = Defn("Quit");
  YXTButconBar* main =
      new YXTButconBar(window_, "Main", wuxText, "Main tools", wuxElement, open, wuxElement, save, wuxEnd);
  YXTButconBar* clone = Bar(window_, "MAIN", {});
  YXTButconBar* quiet = Bar(window_, "Sample", {});
  quiet->SetQuietBehavior(1);
  EXPECT_EQ(Shown(main), (std::vector<std::string>{"Open", "Save"}));
  EXPECT_EQ(YXTButconBar::GetBCBFromName("main"), main);
  EXPECT_EQ(YXTButconBar::GetBCBFromText("MAIN TOOLS"), main);
  EXPECT_STREQ(clone->GetText(), "Main tools");
  EXPECT_EQ(Entries(YXTButconBar::GetAllBCBText()), (std::vector<std::string>{"Main tools"}));

  main->GenerateGroup("Mine");
  EXPECT_TRUE(YXTButconDefn::IsUserGroup("Mine"));
  YXTButconBar* other = Bar(window_, "Other", {quit, save});
  // With 0 the group is added to what is there: Save is present already, so only Open is appended.
  other->AddButconsFromGroup("Mine", 0);
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"Quit", "Save", "Open"}));
  other->AddButconsFromGroup("mine", 1);
  EXPECT_EQ(Shown(other), (std::vector<std::string>{"Open", "Save"}));
  // With 1 the bar is emptied first, so an unknown group leaves nothing.
  other->AddButconsFromGroup("None", 1);
  EXPECT_EQ(Shown(other), std::vector<std::string>{});
}

}  // namespace

}  // namespace yxtbarconfig_test

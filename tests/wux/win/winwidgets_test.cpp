/*
 * Takes one instance of each of seven widget classes through class defaults, realisation, fonts,
 * hints and destruction, as rows of one table. The checks run in stages over the whole table,
 * because the defaults can be read before Show() but handles, fonts and hints only after it. The
 * second test gives a label a MenuHolder as parent, whose native element is a menu, and shows that
 * the label then becomes a menu entry.
 */
#include <cstring>
#include <string>

#include "widgetfixture.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/titlebar.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwindow.h"

namespace winwidgets_test {

namespace {

// A menu entry that holds a native menu, as menu items will.
class MenuHolder : public WUXParent {
 public:
  // The menu is only borrowed: nothing here frees it, so the caller destroys it once the holder is
  // gone.
  MenuHolder(WUXParent* parent, NWHMENU menu) : WUXParent(parent, "Menu"), menu_(menu) {}
  int GetClassIndex() const override { return 7; }
  // The native menu exists before the holder does, so there is no unrealised state to report.
  int IsRealized() const override { return 1; }
  void NTVRealize() override {}
  void* GetNTVElement() const override { return menu_; }

 private:
  NWHMENU menu_;
};

using LifeCycleTest = WidgetTest;

TEST_F(LifeCycleTest, EveryWidgetClassFollowsTheLifeCycle) {
  // The hints are looked up in the window's toolTip control, so tips are turned on before the
  // window is shown.
  display_->SetShowToolTip(1);
  // Made ahead of the table because another row needs its first child, the item that comes from
  // the "a" of the token string.
  auto* menu = new WUXOptionMenu(window_, "Menu", wuxTokenString, "a|b", wuxHintText, "hint", wuxEnd);
  const struct {
    WUXElement* element;
    int index;
    const char* name;
    int key;  // a class default and its value, -1 for none
    int value;
    bool native;  // a control of its own with the hint
  } cases[] = {
      {new WUXLabel(window_, "L", wuxText, "x", wuxHintText, "hint", wuxEnd), 5, "WUXLabel", wuxJustify, 1, true},
      {new WUXTextField(window_, "T", wuxHintText, "hint", wuxEnd), 17, "WUXTextField", wuxMaxChars, 8, true},
      {new WUXList(window_, "Li", wuxHintText, "hint", wuxEnd), 6, "WUXList", wuxHasScrollBar, 2, true},
      {menu, 9, "WUXOptionMenu", wuxResizable, 0, true},
      {menu->GetChildren()[0], 10, "WUXOptionItem", -1, 0, false},
      {new WUXTitleBar(window_, "Bar", wuxText, "x", wuxHintText, "hint", wuxEnd), 18, "WUXTitleBar", -1, 0, true},
      {new WUXToolTip(window_, "Tip", wuxEnd), 29, "WUXToolTip", wuxMaxChars, 20, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.element->GetClassIndex(), c.index);
    EXPECT_STREQ(c.element->GetClassName(), c.name);
    const WUXResList* defaults = c.element->_GetResList()->GetFallback();
    if (c.key >= 0) {
      ASSERT_NE(defaults, nullptr) << c.name;
      // The -1 tells a missing key from a stored 0, which is the option menu's value for
      // wuxResizable.
      EXPECT_EQ(defaults->GetInt(c.key, -1), c.value) << c.name;
    }
  }
  Show();
  const NWHWND tips = static_cast<WINWindowRecord*>(window_->GetNativeRecord())->toolTip;
  ASSERT_NE(tips, nullptr);
  for (const auto& c : cases) {
    const NWHWND h = Hwnd(c.element);
    if (!c.native) continue;
    ASSERT_NE(h, nullptr) << c.name;
    EXPECT_EQ(WINFindControl(NWGetDlgCtrlID(h)), c.element) << c.name;
    EXPECT_EQ(reinterpret_cast<NWHFONT>(NWSendMessage(h, NW_WM_GETFONT, 0, 0)), WINElementFont(c.element)) << c.name;
  }
  // One hint for each control: the title bar's two statics both carry it.
  int hinted = 0;
  for (int i = 0; i < NWTestToolCount(tips); ++i) hinted += std::strcmp(NWTestToolText(tips, i), "hint") == 0;
  // Five rows are native and the title bar counts twice: 4 + 2 = 6.
  EXPECT_EQ(hinted, 6);
  // Row 4 is the option item, which has no native element of its own even after Show().
  EXPECT_EQ(cases[4].element->GetNTVElement(), nullptr);
  for (const auto& c : cases) {
    if (!c.native) continue;
    const NWHWND h = Hwnd(c.element);
    // The handle and id are taken before DestroyNow, since the element cannot be used to find them
    // afterwards.
    const int id = NWGetDlgCtrlID(h);
    c.element->DestroyNow();
    EXPECT_EQ(WINFindControl(id), nullptr) << c.name;
    EXPECT_FALSE(NWIsWindow(h)) << c.name;
  }
}

TEST_F(LifeCycleTest, ALabelInAMenuIsADisabledEntry) {
  const NWHMENU native = NWCreatePopupMenu();
  auto* holder = new MenuHolder(window_, native);
  auto* label = new WUXLabel(holder, "Heading", wuxText, "Heading", wuxEnd);
  // Called directly in place of Show(), as the label goes into the holder's menu and not into the
  // window.
  label->NTVMenuRealize();
  EXPECT_TRUE(label->IsRealized());
  ASSERT_EQ(NWGetMenuItemCount(native), 1);
  // NWEnableMenuItem answers the state from before the call, so enabling the entry reveals that it
  // was disabled.
  EXPECT_NE(NWEnableMenuItem(native, 0, NW_MF_BYPOSITION | NW_MF_ENABLED) & NW_MF_DISABLED, 0);
  holder->DestroyNow();
  NWDestroyMenu(native);
}

}  // namespace

}  // namespace winwidgets_test

#include <functional>
#include <string>
#include <vector>

#include "base/low/nls.h"
#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/image.h"
#include "wux/label.h"
#include "wux/menu.h"
#include "wux/win/winmenu.h"

namespace winmenu_test {

namespace {

constexpr int kSelect = 213, kPopdown = 210;

class MenuTest : public WidgetTest {
 protected:
  inline static std::function<void(int)> idle;
  inline static int step = 0;
  static void OnIdle(void*) {
    if (idle) idle(step++);
  }
  void SetUp() override {
    WidgetTest::SetUp();
    if (IsSkipped()) return;
    idle = nullptr;
    step = 0;
    NWTestOnMenuIdle(&MenuTest::OnIdle, nullptr);
  }
  void TearDown() override {
    idle = nullptr;
    NWTestOnMenuIdle(nullptr, nullptr);
    WidgetTest::TearDown();
  }
  static void Press(int vk) {
    NWTestKey(vk, 1);
    NWTestKey(vk, 0);
  }
  static uint32_t Rgb(int index) {
    const NWCOLORREF c = NWGetSysColor(index);
    return (NW_GetRValue(c) << 16) | (NW_GetGValue(c) << 8) | NW_GetBValue(c);
  }
  int Width(const std::string& text) {
    NWHDC hdc = NWGetDC(Hwnd(window_));
    NWSize size{};
    NWGetTextExtentPoint32(hdc, text.c_str(), static_cast<int>(text.size()), &size);
    NWReleaseDC(Hwnd(window_), hdc);
    return size.cx;
  }
  NWMeasureItemStruct Measure(WUXElement* e) {
    NWMeasureItemStruct mi{NW_ODT_MENU, 0, 0, 0, 0, reinterpret_cast<uintptr_t>(e)};
    NWSendMessage(Hwnd(window_), NW_WM_MEASUREITEM, 0, reinterpret_cast<NWLPARAM>(&mi));
    return mi;
  }
  // Draws the entry in (0, 0, width, 20) of the window.
  void Draw(WUXElement* e, uint32_t state, int width = 120) {
    NWHWND h = Hwnd(window_);
    NWHDC hdc = NWGetDC(h);
    NWDrawItemStruct di{
        NW_ODT_MENU, 0, 0, 0, state, nullptr, hdc, NWRect{0, 0, width, 20}, reinterpret_cast<uintptr_t>(e)};
    NWSendMessage(h, NW_WM_DRAWITEM, 0, reinterpret_cast<NWLPARAM>(&di));
    NWReleaseDC(h, hdc);
  }
  uint32_t Px(int x, int y) { return NWTestWindowPixel(Hwnd(window_), x, y); }
};

TEST_F(MenuTest, MenuBarEntriesTextsMnemonicsAndBatchedRedraws) {
  auto* file = new WUXMenuItem(window_, "FileMI", wuxEnd);
  auto* save = new WUXMenuItem(file, "SaveMI", wuxEnd);
  auto* quiet = new WUXMenuItem(file, "SaveMI", wuxAcceleratorModifiers, 0, wuxEnd);
  auto* help =
      new WUXMenuItem(file, "HelpMI", wuxText, "Help", wuxAcceleratorModifiers, 4, wuxAccelerator, 'H', wuxEnd);
  new WUXMenuItem(file, "SEPARATOR", wuxText, "not shown", wuxEnd);
  auto* find = new WUXMenuItem(file, "Find", wuxText, "Find", wuxMnemonic, 'F', wuxEnd);
  auto* grid = new WUXCheckBox(file, "Grid", wuxText, "Grid & lines", wuxMnemonic, 'G', wuxEnd);
  new WUXLabel(file, "Note", wuxText, "A note", wuxEnd);
  const std::string longText(300, 'x');
  auto* lengthy = new WUXMenuItem(file, "Long", wuxText, longText.c_str(), wuxEnd);
  const std::string saveText = NLSLookup("@@Save");
  EXPECT_EQ(std::string(save->NTVGetMenuText()), "&" + saveText + "\tCtrl+S");
  EXPECT_EQ(std::string(quiet->NTVGetMenuText()), "&" + saveText);
  EXPECT_EQ(std::string(help->NTVGetMenuText()), "Help");
  EXPECT_EQ(std::string(grid->NTVGetMenuText()), "&Grid && lines");
  EXPECT_EQ(std::string(lengthy->NTVGetMenuText()), std::string(255, 'x'));
  EXPECT_EQ(file->GetPositionOfMenuWithMnemonic('f'), 4);
  EXPECT_EQ(file->GetPositionOfMenuWithMnemonic('g'), 5);
  EXPECT_EQ(file->GetPositionOfMenuWithMnemonic('q'), -1);

  Show();
  NWHMENU bar = NWGetMenu(Hwnd(window_));
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(NWGetMenuItemCount(bar), 1);
  auto pull = static_cast<NWHMENU>(file->GetNTVElement());
  ASSERT_EQ(NWGetSubMenu(bar, 0), pull);
  ASSERT_EQ(NWGetMenuItemCount(pull), 8);
  EXPECT_EQ(NWGetMenuItemID(pull, 3), 0u);  // the separator
  EXPECT_EQ(static_cast<int>(NWGetMenuItemID(pull, 0)), save->GetCommandId());
  // The label is a disabled entry.
  EXPECT_NE(NWEnableMenuItem(pull, 6, NW_MF_BYPOSITION | NW_MF_GRAYED) & NW_MF_DISABLED, 0);

  // A command of an entry sends Select; of the check box toggles it.
  EventLog log;
  log.Watch(find, kSelect);
  NWSendMessage(Hwnd(window_), NW_WM_COMMAND, static_cast<NWWPARAM>(find->GetCommandId()), 0);
  EXPECT_EQ(log.codes, std::vector<int>{kSelect});
  NWSendMessage(Hwnd(window_), NW_WM_COMMAND, static_cast<NWWPARAM>(grid->GetCommandId()), 0);
  EXPECT_EQ(grid->GetPressed(), 1);
  EXPECT_EQ(NWCheckMenuItem(pull, 5, NW_MF_BYPOSITION | NW_MF_CHECKED), static_cast<int>(NW_MF_CHECKED));

  // A typed character chooses the entry with that mnemonic; another beeps.
  const int64_t beeps = NWTestCounter(NW_COUNT_BEEPS);
  EXPECT_EQ(
      NWSendMessage(Hwnd(window_), NW_WM_MENUCHAR, NW_MAKELONG('f', NW_MF_POPUP), reinterpret_cast<NWLPARAM>(pull)),
      NW_MAKELONG(4, NW_MNC_EXECUTE));
  EXPECT_EQ(
      NWSendMessage(Hwnd(window_), NW_WM_MENUCHAR, NW_MAKELONG('q', NW_MF_POPUP), reinterpret_cast<NWLPARAM>(pull)), 0);
  EXPECT_EQ(NWTestCounter(NW_COUNT_BEEPS), beeps + 1);

  // Batched changes redraw the bar once, at the end.
  NWTestPumpUntilIdle(200);
  const int64_t draws = NWTestCounter(NW_COUNT_MENUBAR_DRAWS);
  WUXMenuItem::StartMenuChanges(window_);
  save->SetText("Store", 0);
  find->SetSensitive(0);
  new WUXMenuItem(file, "Later", wuxText, "Later", wuxEnd);
  static_cast<WUXMenuItem*>(file->GetChildren().Find("Later"))->NTVMenuRealize();
  NWTestPumpUntilIdle(200);
  EXPECT_EQ(NWTestCounter(NW_COUNT_MENUBAR_DRAWS), draws);
  WUXMenuItem::EndMenuChanges();
  NWTestPumpUntilIdle(200);
  EXPECT_EQ(NWTestCounter(NW_COUNT_MENUBAR_DRAWS), draws + 1);
  EXPECT_EQ(NWEnableMenuItem(pull, static_cast<uint32_t>(find->GetCommandId()), NW_MF_GRAYED) & NW_MF_GRAYED,
            static_cast<int>(NW_MF_GRAYED));
}

// A hidden item's entry leaves the native menu and comes back at its own
// place; the entries after it keep their states, commands and mnemonics.
TEST_F(MenuTest, HiddenItemsLeaveTheNativeMenuAndComeBackInTheirPlace) {
  auto* file = new WUXMenuItem(window_, "FileMI", wuxText, "File", wuxEnd);
  auto* view = new WUXMenuItem(window_, "ViewMI", wuxText, "View", wuxEnd);
  auto* help = new WUXMenuItem(window_, "HelpMI", wuxText, "Help", wuxEnd);
  new WUXMenuItem(view, "Zoom", wuxText, "Zoom", wuxEnd);
  new WUXMenuItem(help, "About", wuxText, "About", wuxEnd);
  auto* a = new WUXMenuItem(file, "A", wuxText, "A", wuxEnd);
  auto* b = new WUXMenuItem(file, "B", wuxText, "B", wuxEnd);
  auto* sep = new WUXMenuItem(file, "SEPARATOR", wuxEnd);
  auto* c = new WUXMenuItem(file, "C", wuxText, "C", wuxMnemonic, 'C', wuxEnd);
  auto* more = new WUXMenuItem(file, "More", wuxText, "More", wuxEnd);
  new WUXMenuItem(more, "Deep", wuxText, "Deep", wuxEnd);
  auto* d = new WUXMenuItem(file, "D", wuxText, "D", wuxEnd);
  b->SetVisible(0);  // hidden before the menu exists
  Show();
  auto pull = static_cast<NWHMENU>(file->GetNTVElement());
  NWHMENU bar = NWGetMenu(Hwnd(window_));
  auto more_menu = static_cast<NWHMENU>(more->GetNTVElement());
  // The native entries, top to bottom: command ids, 0 a separator, -1 the
  // cascade "More".
  auto entries = [&]() {
    std::vector<int> ids;
    for (int i = 0; i < NWGetMenuItemCount(pull); ++i) ids.push_back(static_cast<int>(NWGetMenuItemID(pull, i)));
    return ids;
  };
  const int idA = a->GetCommandId(), idB = b->GetCommandId(), idC = c->GetCommandId(), idD = d->GetCommandId();
  EXPECT_EQ(entries(), (std::vector<int>{idA, 0, idC, -1, idD}));
  EXPECT_EQ(NWGetSubMenu(pull, 3), more_menu);

  sep->SetVisible(0);
  more->SetVisible(0);
  EXPECT_EQ(entries(), (std::vector<int>{idA, idC, idD}));
  // Later entries are still reached: graying by command, a cascade by its
  // place, the command of a click and the mnemonic's position.
  d->SetSensitive(0);
  EXPECT_EQ(NWEnableMenuItem(pull, 2, NW_MF_BYPOSITION | NW_MF_GRAYED) & NW_MF_GRAYED, static_cast<int>(NW_MF_GRAYED));
  EXPECT_EQ(file->GetPositionOfMenuWithMnemonic('c'), 1);
  more->SetSensitive(0);  // hidden: takes effect when shown
  b->SetVisible(1);
  sep->SetVisible(1);
  more->SetVisible(1);
  EXPECT_EQ(entries(), (std::vector<int>{idA, idB, 0, idC, -1, idD}));
  EXPECT_EQ(NWGetSubMenu(pull, 4), more_menu);
  EXPECT_EQ(NWEnableMenuItem(pull, 4, NW_MF_BYPOSITION) & NW_MF_GRAYED, static_cast<int>(NW_MF_GRAYED));
  EXPECT_EQ(file->GetPositionOfMenuWithMnemonic('c'), 3);
  EXPECT_EQ(
      NWSendMessage(Hwnd(window_), NW_WM_MENUCHAR, NW_MAKELONG('c', NW_MF_POPUP), reinterpret_cast<NWLPARAM>(pull)),
      NW_MAKELONG(3, NW_MNC_EXECUTE));
  EventLog log;
  log.Watch(c, kSelect);
  log.Watch(d, kSelect);
  NWSendMessage(Hwnd(window_), NW_WM_COMMAND, static_cast<NWWPARAM>(idC), 0);
  EXPECT_EQ(log.codes, std::vector<int>{kSelect});
  b->SetText("B again", 0);
  EXPECT_EQ(NWGetMenuItemID(pull, 1), static_cast<uint32_t>(idB));

  // A bar entry too; the pull-down after a hidden one is still grayed by
  // its place.
  view->SetVisible(0);
  ASSERT_EQ(NWGetMenuItemCount(bar), 2);
  EXPECT_EQ(NWGetSubMenu(bar, 1), static_cast<NWHMENU>(help->GetNTVElement()));
  help->SetSensitive(0);
  EXPECT_EQ(NWEnableMenuItem(bar, 1, NW_MF_BYPOSITION) & NW_MF_GRAYED, static_cast<int>(NW_MF_GRAYED));
  view->SetVisible(1);
  ASSERT_EQ(NWGetMenuItemCount(bar), 3);
  EXPECT_EQ(NWGetSubMenu(bar, 1), static_cast<NWHMENU>(view->GetNTVElement()));
  EXPECT_EQ(NWGetSubMenu(bar, 2), static_cast<NWHMENU>(help->GetNTVElement()));
}

// Entering a menu commits the text being typed in the focused field.
TEST_F(MenuTest, EnteringAMenuCommitsTheFocusedField) {
  new WUXMenuItem(window_, "FileMI", wuxEnd);
  auto* field = new WUXTextField(window_, "Field", wuxXOff, 10, wuxYOff, 10, wuxEnd);
  Show();
  NWSetFocus(Hwnd(field));
  NWSetWindowText(Hwnd(field), "typed");
  EXPECT_STREQ(field->GetText(), "");
  NWSendMessage(Hwnd(window_), NW_WM_MENUSELECT, NW_MAKELONG(0, NW_MF_POPUP), 0);
  EXPECT_STREQ(field->GetText(), "typed");
}

TEST_F(MenuTest, PopupMenusAreBuiltAtEachShowing) {
  auto* popup = new WUXPopupItem(window_, "Context", wuxEnd);
  std::vector<WUXPopupItem*> entries;
  for (int i = 0; i < 45; ++i)
    entries.push_back(new WUXPopupItem(popup, ("E" + std::to_string(i)).c_str(), wuxText, "Entry", wuxEnd));
  new WUXButton(popup, "Stray", wuxText, "skipped", wuxEnd);
  auto* nested = new WUXPopupItem(entries[0], "Nested", wuxText, "Deep", wuxEnd);
  entries[1]->SetVisible(0);
  Show();
  EventLog log;
  log.Watch(popup, kPopdown);
  log.Watch(nested, kPopdown);
  nested->Popup(5, 5, 3);
  EXPECT_TRUE(log.codes.empty());
  popup->Popup(5, 5, 3);
  EXPECT_EQ(log.codes, std::vector<int>{kPopdown});
  auto menu = static_cast<NWHMENU>(popup->GetMenu());
  ASSERT_NE(menu, nullptr);
  // 44 visible: 39 counted before the 40th child, then "More" with the rest;
  // the button is not an entry.
  ASSERT_EQ(NWGetMenuItemCount(menu), 40);
  NWHMENU more = NWGetSubMenu(menu, 39);
  ASSERT_NE(more, nullptr);
  EXPECT_EQ(NWGetMenuItemCount(more), 5);
  EXPECT_NE(NWGetSubMenu(menu, 0), nullptr);  // the cascade of E0

  // With every entry visible: 40 and a cascade of 5.
  entries[1]->SetVisible(1);
  popup->Popup(5, 5, 3);
  menu = static_cast<NWHMENU>(popup->GetMenu());
  ASSERT_EQ(NWGetMenuItemCount(menu), 41);
  EXPECT_EQ(NWGetMenuItemCount(NWGetSubMenu(menu, 40)), 5);
}

TEST_F(MenuTest, ChoosingFromAPopupSendsSelectAndTogglesCheckBoxes) {
  auto* popup = new WUXPopupItem(window_, "Context", wuxEnd);
  auto* open = new WUXPopupItem(popup, "Open", wuxText, "Open", wuxEnd);
  auto* box = new WUXCheckBox(popup, "Box", wuxText, "Box", wuxEnd);
  Show();
  EventLog log;
  log.Watch(open, kSelect);
  log.Watch(popup, kPopdown);
  idle = [](int s) {
    if (s == 0) {
      Press(NW_VK_DOWN);
      Press(NW_VK_RETURN);
    }
  };
  popup->Popup(5, 5, 3);
  NWTestPumpUntilIdle(200);
  EXPECT_EQ(log.codes.size(), 2u);
  EXPECT_EQ(std::count(log.codes.begin(), log.codes.end(), kSelect), 1);
  step = 0;
  idle = [](int s) {
    if (s == 0) {
      Press(NW_VK_DOWN);
      Press(NW_VK_DOWN);
      Press(NW_VK_RETURN);
    }
  };
  popup->Popup(5, 5, 3);
  NWTestPumpUntilIdle(200);
  EXPECT_EQ(box->GetPressed(), 1);
}

TEST_F(MenuTest, EntriesAreMeasuredAndDrawnByTheToolkit) {
  NWTestSetSysColor(NW_COLOR_MENU, NW_RGB(220, 220, 220));
  NWTestSetSysColor(NW_COLOR_MENUTEXT, NW_RGB(0, 0, 90));
  NWTestSetSysColor(NW_COLOR_HIGHLIGHT, NW_RGB(0, 0, 160));
  NWTestSetSysColor(NW_COLOR_HIGHLIGHTTEXT, NW_RGB(255, 255, 255));
  auto* file = new WUXMenuItem(window_, "FileMI", wuxEnd);
  auto* save = new WUXMenuItem(file, "SaveMI", wuxEnd);
  WUXImage picture(12, 12, XOMColor(200, 0, 0));
  auto* pictured =
      new WUXMenuItem(file, "Pic", wuxText, "Pic", wuxImage, &picture, WUXMenuItem::MenuHasImageKey, 1, wuxEnd);
  auto* grid = new WUXCheckBox(file, "Grid", wuxText, "Grid", wuxEnd);
  Show();
  const int k = NW_LOWORD(NWGetMenuCheckMarkDimensions());
  EXPECT_EQ(static_cast<int>(Measure(file).itemWidth), Width("File"));
  // The accelerator's column: a gap of two check marks after the label,
  // and a check mark's margin after the accelerator.
  EXPECT_EQ(static_cast<int>(Measure(save).itemWidth), Width(NLSLookup("@@Save")) + k + 2 * k + Width("Ctrl+S") + k);
  EXPECT_EQ(static_cast<int>(Measure(pictured).itemWidth), Width("Pic") + k + 13);

  // Plain: the menu colours; the mnemonic is underlined below the baseline.
  Draw(file, 0);
  NWTextMetric tm{};
  {
    NWHDC hdc = NWGetDC(Hwnd(window_));
    NWGetTextMetrics(hdc, &tm);
    NWReleaseDC(Hwnd(window_), hdc);
  }
  NWSize fs{};
  {
    NWHDC hdc = NWGetDC(Hwnd(window_));
    NWGetTextExtentPoint32(hdc, "F", 1, &fs);
    NWReleaseDC(Hwnd(window_), hdc);
  }
  const int y = 10 - fs.cy / 2;
  EXPECT_EQ(Px(115, 2), Rgb(NW_COLOR_MENU));
  for (int x = k / 2; x < k / 2 + fs.cx; ++x) EXPECT_EQ(Px(x, y + tm.tmAscent + 1), Rgb(NW_COLOR_MENUTEXT)) << x;
  // Selected: the highlight.
  Draw(save, NW_ODS_SELECTED);
  EXPECT_EQ(Px(115, 2), Rgb(NW_COLOR_HIGHLIGHT));
  // Greyed: embossed, a light copy under the grey text, no underline.
  NWTestSetSysColor(NW_COLOR_GRAYTEXT, NW_RGB(128, 128, 128));
  Draw(save, NW_ODS_GRAYED);
  int grey = 0, light = 0, plain = 0;
  for (int yy = 0; yy < 20; ++yy)
    for (int x = 0; x < 60; ++x) {
      grey += Px(x, yy) == Rgb(NW_COLOR_GRAYTEXT);
      light += Px(x, yy) == Rgb(NW_COLOR_HIGHLIGHTTEXT);
      plain += Px(x, yy) == Rgb(NW_COLOR_MENUTEXT);
    }
  EXPECT_GT(grey, 5);
  EXPECT_GT(light, 5);
  EXPECT_EQ(plain, 0);
  // Checked: a tick left of the label, in the text colour.
  Draw(grid, NW_ODS_CHECKED);
  int tick = 0;
  for (int yy = 0; yy < 20; ++yy)
    for (int x = 0; x < k; ++x) tick += Px(x, yy) == Rgb(NW_COLOR_MENUTEXT);
  EXPECT_GT(tick, 3);
  // A greyed image: every pixel with even x + y is the menu colour.
  Draw(pictured, NW_ODS_GRAYED);
  for (int yy = 0; yy < 9; ++yy)
    for (int x = 0; x < 9; ++x) {
      if ((x + yy) % 2 == 0) {
        EXPECT_EQ(Px(x, yy), Rgb(NW_COLOR_MENU)) << x << "," << yy;
      } else {
        EXPECT_EQ(Px(x, yy), 0xC80000u) << x << "," << yy;
      }
    }
}

// "Undo" and "Ctrl+Z" are drawn apart, the shortcut in a column of its own
// at the entry's right, in the room the entry was measured for (a pop-up
// adds a check mark's width to what its owner measured).
TEST_F(MenuTest, AnAcceleratorIsDrawnInAColumnOfItsOwnClearOfTheLabel) {
  NWTestSetSysColor(NW_COLOR_MENU, NW_RGB(220, 220, 220));
  NWTestSetSysColor(NW_COLOR_MENUTEXT, NW_RGB(0, 0, 90));
  auto* edit = new WUXMenuItem(window_, "EditMI", wuxEnd);
  struct Case {
    const char* label;
    int modifiers;
    char key;
  } cases[] = {{"Undo", 4, 'Z'}, {"Open Project.", 4, 'O'}, {"A very long label of a command", 5, 'W'}};
  const int k = NW_LOWORD(NWGetMenuCheckMarkDimensions());
  std::vector<WUXMenuItem*> entries;
  for (const Case& c : cases)
    entries.push_back(new WUXMenuItem(edit, c.label, wuxText, c.label, wuxAcceleratorModifiers, c.modifiers,
                                      wuxAccelerator, c.key, wuxEnd));
  Show();
  for (WUXMenuItem* entry : entries) {
    const std::string text = entry->NTVGetMenuText();
    const size_t tab = text.find('\t');
    ASSERT_NE(tab, std::string::npos) << text;
    const std::string label = text.substr(0, tab), shortcut = text.substr(tab + 1);
    const int width = static_cast<int>(Measure(entry).itemWidth) + k;
    Draw(entry, 0, width);
    // The columns that hold text, and the blank run between the two texts.
    std::vector<int> inked;
    for (int x = 0; x < width; ++x) {
      bool ink = false;
      for (int y = 0; y < 20 && !ink; ++y) ink = Px(x, y) == Rgb(NW_COLOR_MENUTEXT);
      if (ink) inked.push_back(x);
    }
    ASSERT_FALSE(inked.empty()) << text;
    const int labelEnd = k + Width(label), shortcutStart = width - k - Width(shortcut);
    EXPECT_GE(shortcutStart - labelEnd, 2 * k) << text << ": no gap between the label and its shortcut";
    bool labelInked = false, shortcutInked = false;
    for (int x : inked) {
      EXPECT_TRUE(x < labelEnd || x >= shortcutStart) << text << ": ink at " << x << " between the columns";
      labelInked = labelInked || x < labelEnd;
      shortcutInked = shortcutInked || x >= shortcutStart;
    }
    EXPECT_TRUE(labelInked && shortcutInked) << text;
    EXPECT_LE(inked.back(), width - k) << text << ": the shortcut runs past its margin";
  }
}

// The bar lies in the window's frame, above its client: the client keeps
// the toolkit's whole size with its first row at the top, and the window
// is taller than the client by the bar alone.
TEST_F(MenuTest, TheMenuBarIsCountedOnceAboveTheClient) {
  new WUXMenuItem(window_, "FileMI", wuxText, "File", wuxEnd);
  auto* label = new WUXLabel(window_, "L", wuxText, "Label", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  Show();
  NWRect client{}, outer{};
  NWGetClientRect(Hwnd(window_), &client);
  NWGetWindowRect(Hwnd(window_), &outer);
  EXPECT_EQ(client.bottom, 400);
  EXPECT_EQ(window_->GetYSize(), 400);
  EXPECT_EQ(outer.bottom - outer.top, 400 + NWGetSystemMetrics(NW_SM_CYMENU));
  EXPECT_EQ(Placed(Hwnd(label)).top, 0);
}

}  // namespace

}  // namespace winmenu_test

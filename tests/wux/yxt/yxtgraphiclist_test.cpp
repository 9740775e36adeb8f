/*
 * Drives a drop-down list of colours and checks what it stores, what it paints in its field and
 * which events it sends. A test fills the list, selects by index, key or pop-up, and lets the
 * display settle before it reads pixels back. Index -2 stands for None, and the events are copied
 * from the moment a collector is attached, so set-up steps come before it. The pop-up's place on
 * the screen and the arrow drawn on its button are worked out again from the sizes of the parts.
 */
#include <string>

#include "../win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "platform/nw/nwtest.h"
#include "wux/pixmapbutton.h"
#include "wux/yxt/yxtgraphiclist.h"

namespace yxtgraphiclist_test {

namespace {

class GraphicListTest : public PixmapTest {
 protected:
  template <class... A>
  YXTGraphicList* Make(A... args) {
    // Unlike the graph's fixture, this one adds no terminator, so the arguments must end with
    // wuxEnd. The window stands away from the screen's corner, so a pop-up placed in window
    // coordinates would miss its expected position.
    OpenDisplay();
    window_ = new WUXWindow(display_, "W", wuxXOff, 40, wuxYOff, 30, wuxWindowStyle, 1, wuxMargin, 0, wuxXSize, 300,
                            wuxYSize, 200, wuxEnd);
    auto* list = new YXTGraphicList(window_, "Colours", wuxXOff, 5, wuxYOff, 5, wuxXSize, 80, wuxYSize, 24, args...);
    window_->Popup(0, static_cast<const WUXArray*>(nullptr));
    Settle();
    return list;
  }
  void Settle() {
    NWTestPumpUntilIdle(1000);
    dispatcher_.DispatchLoop(EvLow);
    NWTestPumpUntilIdle(1000);
  }
  static uint32_t Field(YXTGraphicList* list, int x, int y) { return Back(list->GetMainPixmap(), x, y); }
  XOMDispatcher dispatcher_;
};

TEST_F(GraphicListTest, PlanesAreSplitRedsGreensBluesAndTruncated) {
  // Switches on the trace in which the two warnings about bad counts are looked for.
  DebugMode = 1;
  auto* list = Make(wuxEnd);
  EventCopies seen(list, WUXValueChangedEvent::Code);
  // Seven values are cut to six, which is two colours: reds 10 and 11, greens 20 and 21, blues 30
  // and 31. The 99 is dropped, and the whole array sends one change event.
  const unsigned char planes[7] = {10, 11, 20, 21, 30, 31, 99};
  list->Add(planes, 7, 1);
  ASSERT_EQ(list->GetCount(), 2);
  EXPECT_EQ(seen.events.size(), 1u);
  EXPECT_NE(Traced().find("Count 7 is not a multiple of 3. Array will be truncated to 6 entries\n"), std::string::npos);
  list->SetSelection(1, 0);
  Settle();
  EXPECT_EQ(Field(list, 3, 3), 0x0B151Fu);  // (11, 21, 31)
  // A negative count adds nothing and sends no event; it leaves just a trace.
  list->Add(planes, -1, 1);
  EXPECT_EQ(list->GetCount(), 2);
  EXPECT_EQ(seen.events.size(), 1u);
  EXPECT_NE(Traced().find("Count must be superior to 0"), std::string::npos);
}

TEST_F(GraphicListTest, SelectionBeyondTheEntriesIsIgnoredAndNoneShowsItsText) {
  auto* list = Make(wuxEnd);
  for (int i = 0; i < 5; ++i) list->Add(200, 0, 0, 0);
  EventCopies seen(list, WUXSelectEvent::Code);
  // Five entries have the indices 0 to 4, so 5 is the first one out of range and sends nothing,
  // while -2 is accepted.
  list->SetSelection(5, 1);
  EXPECT_TRUE(seen.events.empty());
  list->SetSelection(-2, 1);
  Settle();
  EXPECT_EQ(list->GetSelection(), -2);
  EXPECT_EQ(seen.events.size(), 1u);
  int dark = 0;
  for (int y = 0; y < list->GetSelectionYSize(); ++y)
    for (int x = 0; x < list->GetSelectionXSize(); ++x) dark += Field(list, x, y) == 0;
  EXPECT_GT(dark, 3) << "the None text is drawn in black";
}

TEST_F(GraphicListTest, ColourTextsFillOnlyWithThreeComponents) {
  auto* list = Make(wuxEnd);
  list->Add("10|20|30", 0);
  // Two components do not make a colour, so the entry is kept and can be selected, but the field
  // shows its plain background.
  list->Add("255|0", 0);
  list->SetSelection(0, 0);
  Settle();
  EXPECT_EQ(Field(list, 4, 4), 0x0A141Eu);
  list->SetSelection(1, 0);
  Settle();
  EXPECT_EQ(Field(list, 4, 4), Rgb(list->GetMainPixmap()->GetBackground()));
}

TEST_F(GraphicListTest, ItemClassNames) {
  const XOMColor c(1, 2, 3);
  WUXImage image(2, 2, c);
  XOMColorGI a(&c);
  RGBColorGI b(1, 2, 3);
  CharColorGI d("1|2|3");
  ImageGI e(&image);
  EXPECT_STREQ(a.GetClassName(), "XOMColorGI");
  EXPECT_STREQ(b.GetClassName(), "RGBColorGI");
  EXPECT_STREQ(d.GetClassName(), "CharColorGI");
  // The name reported by ImageGI differs from its type's name, so code that compares names must
  // use this one.
  EXPECT_STREQ(e.GetClassName(), "IconGI");
}

TEST_F(GraphicListTest, PopupOpensBelowTheFieldAndChoosingTheShownEntryStillSelects) {
  auto* list = Make(wuxEnd);
  list->Add(1, 2, 3, 0);
  list->Add(4, 5, 6, 0);
  list->SetSelection(1, 0);
  EventCopies seen(list, WUXSelectEvent::Code);
  list->PopupList();
  Settle();
  YXTPopupGraphicList* popup = list->GetPopupList();
  ASSERT_TRUE(popup->IsShowing());
  EXPECT_TRUE(list->GetPixmapButton()->GetPressed());
  // The pop-up's top left is the field's bottom left on the screen.
  // The area has no window of its own: its corner is found from the
  // pixmap inside its frame, and the list's margin lies below it.
  WUXArea* area = list->GetMainArea();
  // The frame takes the same width on both sides, so half the difference is one side. The corner
  // is then measured from the pixmap: with a frame of 2, a height of 24 and a margin of 0 it is
  // (-2, 22).
  const int inset = (area->GetXSize() - area->GetClientXSize()) / 2;
  NWPoint corner{-inset, area->GetYSize() - inset + list->GetMargin()};
  NWClientToScreen(Hwnd(list->GetMainPixmap()), &corner);
  NWRect where{};
  NWGetWindowRect(static_cast<NWHWND>(popup->GetNTVElement()), &where);
  EXPECT_EQ(where.left, corner.x);
  EXPECT_EQ(where.top, corner.y);
  // Entry 1 is already selected, yet choosing it must send one select event. It also closes the
  // pop-up, which releases the button.
  popup->Choose(1);
  Settle();
  EXPECT_EQ(list->GetSelection(), 1);
  EXPECT_EQ(seen.events.size(), 1u);
  EXPECT_FALSE(list->GetPixmapButton()->GetPressed());
}

TEST_F(GraphicListTest, CyclingFromNothing) {
  auto* list = Make(wuxEnd);
  for (int i = 0; i < 3; ++i) list->Add(i, i, i, 0);
  list->ClearSelection();
  // With nothing selected, Up goes to the last entry, index 2 of three, and Down to the first.
  list->HandleKey(WUXKeyUp, 0);
  EXPECT_EQ(list->GetSelection(), 2);
  list->ClearSelection();
  list->HandleKey(WUXKeyDown, 0);
  EXPECT_EQ(list->GetSelection(), 0) << "no None button before the first pop-up";
  // Opened and closed just to have the pop-up made: once its None button exists, Down from nothing
  // stops there first.
  list->PopupList();
  list->GetPopupList()->Popdown();
  list->ClearSelection();
  list->HandleKey(WUXKeyDown, 0);
  EXPECT_EQ(list->GetSelection(), -2);
}

TEST_F(GraphicListTest, ArrowTriangleAndColumnsOfZero) {
  auto* list = Make(YXTResColumns, 0, wuxEnd);
  Settle();
  WUXPixmapButton* button = list->GetPixmapButton();
  EXPECT_EQ(button->GetXSize(), list->GetButtonPixmap()->GetXSize()) << "the button fills its pixmap";
  const WUXImage* image = button->GetImage();
  ASSERT_NE(image, nullptr);
  const int a = image->GetXSize(), b = image->GetYSize();
  auto at = [&](int x, int y) {
    const int64_t i = int64_t(y) * a + x;
    return (uint32_t(image->GetRedData()[i]) << 16) | (uint32_t(image->GetGreenData()[i]) << 8) |
           image->GetBlueData()[i];
  };
  // The triangle points down: its first row is a / 2 wide and each row below loses a pixel on both
  // sides. For a 16 by 16 image, top is 4 and the rows cover columns 4 to 11, 5 to 10 and 6 to 9.
  const int top = (b - a / 2) / 2;
  const uint32_t face = Rgb(display_->GetCtrlColor(0));
  struct Case {
    int x, y;
    uint32_t color;
  } cases[] = {
      {a / 4, top, 0},           {a / 4 + a / 2 - 1, top, 0}, {a / 4 - 1, top, face}, {a / 4 + a / 2, top, face},
      {a / 4 + 1, top + 1, 0},   {a / 4, top + 1, face},      {a / 2, top - 1, face}, {a / 4 + 2, top + 2, 0},
      {a / 4 + 1, top + 2, face}};
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.color) << c.x << "," << c.y;
  int black = 0;
  for (int y = 0; y < b; ++y)
    for (int x = 0; x < a; ++x) black += Back(list->GetButtonPixmap(), x, y) == 0;
  // The two uppermost rows alone have a / 2 and a / 2 - 2 black pixels, 8 and 6 for a width of 16,
  // so at least that many must reach the pixmap.
  EXPECT_GE(black, a / 2 + a / 2 - 2) << "the triangle is on the screen";
  // Columns of 0 count as one: the cells take the field's width.
  EXPECT_EQ(list->GetPopupList()->GetDefaultWidth(), (list->GetClientXSize() - 2 * 2) / 1);
}

}  // namespace

}  // namespace yxtgraphiclist_test

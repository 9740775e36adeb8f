/*
 * Checks buttons, check boxes, radio groups, frames and titled areas from two sides: the toolkit's
 * getters and event logs, and the native control state and pixels on the headless screen. Widgets
 * go on the fixture's window, which must be shown before control notifications are sent or pixels
 * are read. Command plays the click notification a control sends to its parent. Several painting
 * tests first give the system colours distinct values, so the colour of a pixel tells which part
 * of the drawing produced it.
 */
#include <string>
#include <vector>

#include "widgetfixture.h"
#include "wux/button.h"
#include "wux/image.h"
#include "wux/win/winbutton.h"
#include "wux/win/wincontrols.h"
#include "wux/win/winwindow.h"

namespace winbutton_test {

namespace {

constexpr int kSelect = 213, kValueChanged = 214;

class ButtonTest : public WidgetTest {
 protected:
  NWSize TextSize(const char* text) {
    int w = 0, h = 0;
    // Measured with the toolkit's own function, so the expected sizes follow whatever font is in
    // use instead of fixed numbers.
    WINTextExtent(window_, 0, text, &w, &h);
    return NWSize{w, h};
  }
  static uint32_t Px(const WUXElement* e, int x, int y) { return NWTestWindowPixel(Hwnd(e), x, y); }
  static uint32_t Rgb(int index) {
    // A native colour keeps red in its lowest byte, while the pixel readers return red in the
    // highest. NW_RGB(200, 0, 0) becomes 0xC80000.
    const NWCOLORREF c = NWGetSysColor(index);
    return (NW_GetRValue(c) << 16) | (NW_GetGValue(c) << 8) | NW_GetBValue(c);
  }
  // Asks the native control, so it can be compared with GetPressed, which is the toolkit's view of
  // the same state.
  static bool Checked(const WUXElement* e) { return NWSendMessage(Hwnd(e), NW_BM_GETCHECK, 0, 0) != 0; }
  // Repaints the button now; with focus set when asked.
  static void Redraw(const WUXElement* e) {
    NWInvalidateRect(Hwnd(e), nullptr, 1);
    NWUpdateWindow(Hwnd(e));
    NWTestPumpUntilIdle(200);
  }
  // The box around the pixels of the colour inside the button.
  static NWRect Box(const WUXElement* e, uint32_t color) {
    // Starts inside out, so a colour that is not found leaves right below left. The edges are
    // inclusive: a picture 8 pixels wide gives right - left = 7.
    NWRect r{1000, 1000, -1, -1};
    for (int y = 0; y < e->GetYSize(); ++y)
      for (int x = 0; x < e->GetXSize(); ++x)
        if (Px(e, x, y) == color)
          r = NWRect{std::min(r.left, x), std::min(r.top, y), std::max(r.right, x), std::max(r.bottom, y)};
    return r;
  }
  static int Count(const WUXElement* e, uint32_t color) {
    int n = 0;
    for (int y = 0; y < e->GetYSize(); ++y)
      for (int x = 0; x < e->GetXSize(); ++x) n += Px(e, x, y) == color;
    return n;
  }
};

TEST_F(ButtonTest, SizeArrowAcceleratorImageAndActivation) {
  // The insets of each style around the text.
  const struct {
    // The extra is the total for both sides, added alike to width and height: style 1 makes the
    // button 6 pixels larger than its text each way.
    int style;
    int extra;
  } styles[] = {{0, 10}, {1, 6}, {3, 4}, {7, 10}};
  for (const auto& s : styles) {
    WUXButton b(window_, "B", wuxText, "Press", wuxButtonStyle, s.style, wuxEnd);
    EXPECT_EQ(b.GetXSize(), TextSize("Press").cx + s.extra) << s.style;
    EXPECT_EQ(b.GetYSize(), TextSize("Press").cy + s.extra) << s.style;
  }

  // A downward arrow: rows of 9, 7, 5, 3, 1 from y 3, in black on the
  // button's background.
  WUXButton arrow(window_, "Down", wuxArrow, 1, wuxXSize, 20, wuxYSize, 20, wuxEnd);
  const WUXImage* image = arrow._GetImage();
  ASSERT_NE(image, nullptr);
  // The image is 10 pixels smaller than the button each way, which is why a button only 10 wide,
  // further down, gets none.
  ASSERT_EQ(image->GetXSize(), 10);
  ASSERT_EQ(image->GetYSize(), 10);
  const XOMColor face = arrow.GetBackground();
  for (int y = 0; y < 10; ++y) {
    std::string row;
    for (int x = 0; x < 10; ++x) {
      const size_t i = static_cast<size_t>(y) * 10 + x;
      const bool black = image->GetRedData()[i] == 0 && image->GetGreenData()[i] == 0 && image->GetBlueData()[i] == 0;
      if (!black) {
        EXPECT_TRUE(image->GetRedData()[i] == face.GetRed() && image->GetBlueData()[i] == face.GetBlue()) << x << y;
      }
      row += black ? '#' : '.';
    }
    const int r = y - 3;
    // At y 3, r is 0 and the row is nine marks and a dot. At y 7, r is 4 and the row is four dots,
    // one mark and five dots. Rows outside 3 to 7 are all background.
    const std::string want = r >= 0 && r < 5
                                 ? std::string(r, '.') + std::string(9 - 2 * r, '#') + std::string(r + 1, '.')
                                 : std::string(10, '.');
    EXPECT_EQ(row, want) << y;
  }
  // No room inside the bevel: no image.
  WUXButton tiny(window_, "Tiny", wuxArrow, 1, wuxXSize, 10, wuxYSize, 20, wuxEnd);
  EXPECT_EQ(tiny._GetImage(), nullptr);

  WUXButton save(window_, "Save", wuxText, "Save", wuxMnemonic, 'S', wuxAcceleratorModifiers, 4, wuxEnd);
  // The mnemonic letter together with the modifiers also becomes the accelerator.
  EXPECT_EQ(save.GetAccelerator(), 'S');
  EXPECT_EQ(save.GetAcceleratorModifiers(), 4);
  WUXImage picture(4, 4, XOMColor(1, 2, 3));
  // The button was created with a text, and setting an image afterwards does not give it one.
  save.SetImage(&picture);
  EXPECT_EQ(save._GetImage(), nullptr);

  auto* plain = new WUXButton(window_, "Plain", wuxText, "Plain", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  auto* closer =
      new WUXButton(window_, "Close", wuxText, "Close", wuxPopdownWindow, 1, wuxXOff, 100, wuxYOff, 0, wuxEnd);
  Show();
  EventLog log;
  log.Watch(plain);
  // A press set by the program without asking for notification sends nothing; the click below
  // sends exactly one select event.
  plain->SetPressed(1);
  EXPECT_TRUE(log.codes.empty());
  EXPECT_EQ(Command(plain, NW_BN_CLICKED), 0);
  EXPECT_EQ(log.codes, std::vector<int>{kSelect});
  // Makes sure the window is up first, so that its disappearance below is the work of the closing
  // button.
  ASSERT_TRUE(window_->IsShowing());
  Command(closer, NW_BN_CLICKED);
  EXPECT_FALSE(window_->IsShowing());
}

TEST_F(ButtonTest, CheckBoxesAndRadioGroups) {
  auto* box = new WUXCheckBox(window_, "Box", wuxText, "Check", wuxXOff, 0, wuxYOff, 0, wuxEnd);
  EventLog log;
  log.Watch(box, kSelect);
  // Notification is asked for, but the box is not realised yet: the state changes and no event is
  // sent. The same call after Show does send one.
  box->SetPressed(1, 1);
  EXPECT_EQ(box->GetPressed(), 1);
  EXPECT_TRUE(log.codes.empty());
  // Put back to 0, so that the call after Show is a real change.
  box->SetPressed(0, 1);

  auto* mode = new WUXRadioManager(window_, "Mode", wuxTokenString, "A|B|C", wuxXOff, 0, wuxYOff, 40, wuxEnd);
  const WUXArray& group = mode->GetRadioButtons();
  ASSERT_EQ(group.GetCount(), 3);
  const char* names[] = {"Mode-00RB", "Mode-01RB", "Mode-02RB"};
  for (int i = 0; i < 3; ++i) {
    // The manager makes one button for each token and puts them in the window, not in itself. They
    // are found there by the manager's name and a two-digit index.
    ASSERT_EQ(window_->GetChildren().Find(names[i]), group[i]) << i;
    EXPECT_EQ(group[i]->GetXOff(), group[0]->GetXOff());
    if (i > 0) {
      EXPECT_GT(group[i]->GetYOff(), group[i - 1]->GetYOff());
    }
  }
  // A group placed below another element starts below it.
  auto* below = new WUXRadioManager(window_, "Below", wuxTokenString, "D|E", wuxTopAttach, group[2], wuxEnd);
  ASSERT_EQ(below->GetRadioButtons().GetCount(), 2);
  EXPECT_GE(below->GetRadioButtons()[0]->GetYOff(), group[2]->GetYOff() + group[2]->GetYSize());
  // The match ignores case, and the text read back is the token as it was given, B.
  mode->SetText("b", 0);
  EXPECT_EQ(mode->GetSelection(), 1);
  EXPECT_STREQ(mode->GetText(), "B");
  EXPECT_EQ(static_cast<WUXRadioButton*>(group[1])->GetPressed(), 1);

  Show();
  box->SetPressed(1, 1);
  EXPECT_TRUE(Checked(box));
  EXPECT_EQ(log.codes, std::vector<int>{kSelect});
  // A click flips the state: the box was pressed, so it ends up clear both in the toolkit and in
  // the control, and a second select event follows.
  Command(box, NW_BN_CLICKED);
  EXPECT_EQ(box->GetPressed(), 0);
  EXPECT_FALSE(Checked(box));
  EXPECT_EQ(log.codes.size(), 2u);

  EXPECT_TRUE(Checked(group[1]));
  {
    EventLog radio;
    radio.Watch(mode);
    // Three buttons have the indices 0 to 2, so 3 is refused without changing anything or sending
    // an event. An index of -1 is valid and clears the selection.
    mode->SetSelection(3, 1, 0);
    EXPECT_EQ(mode->GetSelection(), 1);
    EXPECT_TRUE(radio.codes.empty());
    mode->SetSelection(-1, 1, 0);
    EXPECT_FALSE(Checked(group[1]));
    EXPECT_EQ(radio.codes, (std::vector<int>{kValueChanged, kSelect}));
  }
  EXPECT_STREQ(mode->GetText(), "");
  Command(group[2], NW_BN_CLICKED);
  EXPECT_EQ(mode->GetSelection(), 2);
  EXPECT_TRUE(Checked(group[2]));

  // Fetched before the manager is destroyed, so nothing afterwards has to go through the group.
  // The button belongs to the window and outlives its manager: it keeps its native control, loses
  // its link to the manager and still accepts a click.
  auto* last = static_cast<WUXRadioButton*>(group[2]);
  mode->DestroyNow();
  EXPECT_EQ(last->GetRadioManager(), nullptr);
  EXPECT_NE(Hwnd(last), nullptr);
  EXPECT_EQ(WINWidgetCommand(last, NW_BN_CLICKED), 0);
}

TEST_F(ButtonTest, OwnerDrawnBevelsTextAndImages) {
  // Set before any button is made. Highlight, shadow and text each get a colour of their own,
  // which the pixel table and Box depend on.
  NWTestSetSysColor(NW_COLOR_BTNHIGHLIGHT, NW_RGB(250, 250, 250));
  NWTestSetSysColor(NW_COLOR_BTNSHADOW, NW_RGB(100, 100, 100));
  NWTestSetSysColor(NW_COLOR_BTNTEXT, NW_RGB(200, 0, 0));
  auto make = [&](const char* name, int y, auto... extra) {
    // The further keys go in front of wuxEnd, which closes the argument list. The buttons are 24
    // high and start 30 apart, so they do not overlap.
    return new WUXButton(window_, name, wuxXOff, 0, wuxYOff, y, wuxXSize, 60, wuxYSize, 24, extra..., wuxEnd);
  };
  WUXButton* raised = make("Raised", 0, wuxText, "Ok");
  WUXButton* toggled = make("Toggled", 30, wuxText, "Ok");
  WUXButton* focused = make("Focused", 60, wuxText, "Ok");
  WUXButton* two = make("Two", 90, wuxText, "a\nb");
  WUXImage picture(8, 6, XOMColor(0, 0, 255));
  WUXButton* pictured = make("Pictured", 120, wuxImage, &picture);
  WUXButton* grey = make("Grey", 150, wuxText, "Ok");
  Show();
  // Both this button and the next are pressed, but only the next gets the focus. That separates
  // the effect of the press from the effect of the focus.
  toggled->SetPressed(1);
  focused->SetPressed(1);
  grey->SetSensitive(0);
  NWSetFocus(Hwnd(focused));
  Redraw(focused);
  NWTestPumpUntilIdle(200);

  const uint32_t hi = Rgb(NW_COLOR_BTNHIGHLIGHT), sh = Rgb(NW_COLOR_BTNSHADOW), black = 0;
  const struct {
    const WUXButton* button;
    int x, y;
    uint32_t color;
  } pixels[] = {
      // raised: light inner top-left, shadow inner bottom-right, black outside
      {raised, 1, 1, hi},
      {raised, 30, 1, hi},
      {raised, 1, 12, hi},
      {raised, 58, 12, sh},
      {raised, 30, 22, sh},
      {raised, 59, 12, black},
      {raised, 30, 23, black},
      // sunken: black outer top-left, shadow inside it, light inner bottom-right
      {toggled, 0, 12, black},
      {toggled, 30, 0, black},
      {toggled, 1, 12, sh},
      {toggled, 30, 1, sh},
      {toggled, 58, 12, hi},
      {toggled, 30, 22, hi},
  };
  for (const auto& p : pixels)
    EXPECT_EQ(Px(p.button, p.x, p.y), p.color) << p.button->GetName() << " " << p.x << "," << p.y;

  // The toggle without focus keeps its text in place; pressed with focus
  // it moves one pixel right and down.
  const uint32_t text = Rgb(NW_COLOR_BTNTEXT);
  const NWRect still = Box(raised, text), same = Box(toggled, text), moved = Box(focused, text);
  // An empty box would make the comparisons below meaningless.
  ASSERT_GE(still.right, still.left);
  EXPECT_EQ(same.left, still.left);
  EXPECT_EQ(same.top, still.top);
  EXPECT_EQ(moved.left, still.left + 1);
  EXPECT_EQ(moved.top, still.top + 1);

  // The focus rectangle of the pressed, focused button runs along the top
  // of its shifted text: dots in that row, none where the unfocused
  // toggle's text starts.
  const uint32_t face = Rgb(NW_COLOR_BTNFACE);
  int w = 0, h = 0;
  WINTextExtent(focused, 0, "Ok", &w, &h);
  // The text is centred in 60 by 24, and the 1 is the shift of a pressed, focused button. The row
  // fy - 1 is therefore where the unshifted text of the toggle starts.
  const int fx = (60 - w) / 2 + 1, fy = (24 - h) / 2 + 1;
  auto dots = [&](const WUXButton* b, int y) {
    int n = 0;
    // Counts whatever differs from the face, from one pixel left of the text to one pixel right of
    // it.
    for (int x = fx - 1; x <= fx + w; ++x) n += Px(b, x, y) != face;
    return n;
  };
  EXPECT_GT(dots(focused, fy), 3);
  EXPECT_EQ(dots(toggled, fy - 1), 0);
  // An image button's focus rectangle is inset by b + c = 3.
  auto row3 = [&]() {
    int n = 0;
    // Row 3 lies inside the bevel and above the picture, whose rows are 9 to 14, so without focus
    // it shows nothing but the face.
    for (int x = 3; x < 57; ++x) n += Px(pictured, x, 3) != face;
    return n;
  };
  EXPECT_EQ(row3(), 0);
  NWSetFocus(Hwnd(pictured));
  Redraw(pictured);
  EXPECT_GT(row3(), 10);

  // Two lines are one block centred on the button.
  const NWRect block = Box(two, text);
  EXPECT_NEAR((block.top + block.bottom) / 2.0, 12, 2.5);
  // Two lines must be taller than one; otherwise the line break was not honoured.
  EXPECT_GT(block.bottom - block.top, still.bottom - still.top);

  // The image is centred.
  const NWRect blue = Box(pictured, 0x0000FF);
  EXPECT_EQ(blue.left, (60 - 8 + 1) / 2);
  EXPECT_EQ(blue.top, (24 - 6 + 1) / 2);
  EXPECT_EQ(blue.right - blue.left, 7);

  // Insensitive text is grey.
  EXPECT_EQ(Count(grey, text), 0);
  EXPECT_GT(Count(grey, Rgb(NW_COLOR_GRAYTEXT)), 0);
}

// Grey text the colour of the face cannot show through DrawText: the
// unmarked text goes through GrayString, without the mnemonic's underline
// below the letters.
TEST_F(ButtonTest, UnusableGreyTextGoesThroughGrayString) {
  auto greyPixels = [&](bool unusable) {
    // Grey text in the face colour would vanish on an ordinary button. This one has its own green
    // background, so the text can still be found by its colour.
    if (unusable) NWTestSetSysColor(NW_COLOR_GRAYTEXT, NWGetSysColor(NW_COLOR_BTNFACE));
    // A display and window of its own for each call, so the button is realised after the colour
    // change.
    WUXDisplay display("Grey", wuxEnd);
    auto* w = new WUXWindow(&display, "G", wuxXOff, 10, wuxYOff, 10, wuxXSize, 200, wuxYSize, 100, wuxWindowStyle, 1,
                            wuxMargin, 0, wuxEnd);
    const XOMColor own(0, 128, 0);
    auto* b = new WUXButton(w, "Save", wuxText, "Save", wuxMnemonic, 'S', wuxBackground, &own, wuxXOff, 0, wuxYOff, 0,
                            wuxXSize, 60, wuxYSize, 24, wuxEnd);
    b->SetSensitive(0);
    w->Popup(0, static_cast<const WUXArray*>(nullptr));
    NWTestPumpUntilIdle(1000);
    // The lowest grey row inside the bevel.
    int lowest = -1;
    // Rows run downwards, so the last match is the lowest. It stays -1 when no grey pixel is
    // found.
    for (int y = 4; y < 20; ++y)
      for (int x = 4; x < 56; ++x)
        if (Px(b, x, y) == Rgb(NW_COLOR_GRAYTEXT)) lowest = y;
    w->DestroyNow();
    return lowest;
  };
  // The usual colour has to come first, because the changed grey is not put back between the
  // calls.
  const int drawn = greyPixels(false), grayed = greyPixels(true);
  EXPECT_GT(grayed, 0);
  // The underline below the letters is the lowest grey in the first drawing, so without it the
  // lowest row lies higher.
  EXPECT_LT(grayed, drawn);
}

TEST_F(ButtonTest, FrameStyles) {
  NWTestSetSysColor(NW_COLOR_BTNHIGHLIGHT, NW_RGB(250, 250, 250));
  NWTestSetSysColor(NW_COLOR_BTNSHADOW, NW_RGB(100, 100, 100));
  NWTestSetSysColor(NW_COLOR_ACTIVEBORDER, NW_RGB(10, 20, 30));
  NWTestSetSysColor(NW_COLOR_3DDKSHADOW, NW_RGB(40, 40, 40));
  Show();
  const uint32_t H = Rgb(NW_COLOR_BTNHIGHLIGHT), S = Rgb(NW_COLOR_BTNSHADOW);
  // Pixels of a frame on (10, 10) to (30, 20).
  const struct {
    int style;
    // A is the highlight and B the shadow, exchanged for the inverted styles; none means the white
    // fill shows through. The points include the right and bottom edges: style 1 draws on x 30,
    // while style 14 stops at 29 and leaves 30 white.
    std::vector<std::vector<int>> pixels;  // x, y, which (0 none, 1 A, 2 B)
  } cases[] = {
      {0, {{10, 10, 0}, {30, 20, 0}}},
      {10, {{10, 10, 0}, {30, 20, 0}}},
      {1, {{10, 10, 2}, {29, 19, 2}, {11, 11, 1}, {20, 20, 1}, {30, 15, 1}}},
      {4, {{10, 10, 2}, {29, 19, 2}, {11, 11, 1}, {20, 20, 1}, {30, 15, 1}}},
      {5, {{10, 10, 2}, {29, 19, 2}, {11, 11, 1}, {20, 20, 1}, {30, 15, 1}}},
      {2, {{10, 15, 2}, {11, 15, 2}, {20, 11, 2}, {20, 20, 1}, {20, 19, 1}, {29, 15, 1}}},
      {3, {{10, 15, 2}, {11, 15, 2}, {20, 11, 2}, {20, 20, 1}, {20, 19, 1}, {29, 15, 1}}},
      {6, {{10, 15, 2}, {20, 10, 2}, {20, 20, 1}, {30, 15, 1}, {11, 15, 0}}},
      {7, {{10, 15, 2}, {20, 10, 2}, {20, 20, 1}, {30, 15, 1}, {11, 15, 0}}},
      {11, {{20, 10, 2}, {20, 11, 1}, {20, 20, 0}}},
      {12, {{20, 10, 2}, {20, 11, 1}, {20, 19, 2}, {20, 20, 1}}},
      {13, {{20, 10, 1}, {20, 20, 2}, {10, 15, 0}}},
      {14, {{10, 15, 1}, {20, 10, 1}, {20, 20, 2}, {29, 15, 2}, {30, 15, 0}}},
      {15, {{31, 10, 2}, {11, 20, 2}, {10, 10, 0}}},
  };
  NWHWND hwnd = Hwnd(window_);
  for (const auto& c : cases) {
    NWHDC hdc = NWGetDC(hwnd);
    NWRect all{0, 0, 60, 40};
    // Wipes the frame of the case before, since the expected blanks would otherwise show its
    // leftovers.
    NWFillRect(hdc, &all, static_cast<NWHBRUSH>(NWGetStockObject(NW_WHITE_BRUSH)));
    WINDrawFrame(hdc, c.style, 10, 10, 30, 20);
    NWReleaseDC(hwnd, hdc);
    const bool inverted = c.style == 3 || c.style == 5 || c.style == 7;
    for (const auto& p : c.pixels) {
      // For style 2 the point (10, 15) is B and gives the shadow. Style 3 has the same points but
      // is inverted, so there it gives the highlight.
      const uint32_t want = p[2] == 0 ? 0xFFFFFF : (p[2] == 1) != inverted ? H : S;
      EXPECT_EQ(NWTestWindowPixel(hwnd, p[0], p[1]), want) << "style " << c.style << " at " << p[0] << "," << p[1];
    }
  }
  // The sash: eight columns right of the rectangle.
  NWHDC hdc = NWGetDC(hwnd);
  // Drawn without a new white fill, because each of the eight columns checked is expected to be
  // painted. They are x 31 to 38, read halfway down at y 15.
  WINDrawFrame(hdc, 8, 10, 10, 30, 20);
  NWReleaseDC(hwnd, hdc);
  const uint32_t border = Rgb(NW_COLOR_ACTIVEBORDER);
  const uint32_t sash[8] = {border, H, border, border, border, border, S, Rgb(NW_COLOR_3DDKSHADOW)};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(NWTestWindowPixel(hwnd, 31 + i, 15), sash[i]) << i;
}

TEST_F(ButtonTest, TitledAreasRunTheirGrooveThroughTheTitle) {
  NWTestSetSysColor(NW_COLOR_BTNSHADOW, NW_RGB(100, 100, 100));
  const XOMColor own(0, 0, 200);
  auto* titled = new WUXArea(window_, "Titled", wuxTitle, "Title", wuxFrameStyle, 4, wuxXOff, 10, wuxYOff, 10, wuxXSize,
                             200, wuxYSize, 100, wuxEnd);
  auto* filled = new WUXArea(window_, "Filled", wuxFrameStyle, 0, wuxBackground, &own, wuxXOff, 250, wuxYOff, 10,
                             wuxXSize, 50, wuxYSize, 50, wuxEnd);
  Show();
  NWInvalidateRect(Hwnd(window_), nullptr, 1);
  NWUpdateWindow(Hwnd(window_));
  NWTestPumpUntilIdle(500);
  int tw = 0, th = 0;
  // The same measure gives both the expected width of the title control and the height at which
  // the groove runs.
  WUXStringSize(titled, "Title", &tw, &th, -1);
  // Positions relative to the window, because the pixels are read from the window and Placed
  // returns its client coordinates.
  const int x = titled->GetWinXOff(), y = titled->GetWinYOff();
  // The groove's outer line runs at the middle of the title, right of it.
  EXPECT_EQ(NWTestWindowPixel(Hwnd(window_), x + titled->GetXSize() - 20, y + th / 2), Rgb(NW_COLOR_BTNSHADOW));
  auto* r = static_cast<WINAreaRecord*>(titled->GetNativeRecord());
  ASSERT_NE(r->title, nullptr);
  const NWRect placed = Placed(r->title);
  EXPECT_EQ(placed.left, x + titled->GetMargin() + 2);
  EXPECT_EQ(placed.top, y);
  // Two pixels on either side of the text, matching the 2 added to the left edge above.
  EXPECT_EQ(placed.right - placed.left, tw + 4);
  // The middle of the 50 by 50 area, in its own background: blue 200 is 0xC8.
  EXPECT_EQ(NWTestWindowPixel(Hwnd(window_), filled->GetWinXOff() + 25, filled->GetWinYOff() + 25), 0x0000C8u);
}

}  // namespace

}  // namespace winbutton_test

/*
 * Drives button bars in real windows and checks their layout, drawing, events and tool tips. The
 * cases build definitions, put them on bars, and let pending work run with Settle before they look
 * at the outcome, since clones, resizing and image changes take effect through it. A definition is
 * shared by its buttons on several bars, so many checks change one button or the definition and
 * look at the others. Pointer and key input is simulated in screen positions, and waiting for tips
 * goes through Later.
 */
#include "wux/yxt/yxtbutconbar.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "barfixture.h"
#include "wux/titlebar.h"
#include "wux/yxt/yxtbarmanager.h"
#include "wux/yxt/yxtbutcon.h"
#include "wux/yxt/yxtbutcondefn.h"
#include "wux/yxt/yxtevents.h"

namespace yxtbutconbar_test {

namespace {

const uint32_t kGrey = 0x808080u, kWhite = 0xFFFFFFu;

// The key gives the width in pixels but never less than 4, so 2 becomes 4 while 5 stays 5. In the
// table -1 stands for a bar made without the key, which gets 7.
TEST_F(BarTest, SeparatorWidthsFollowTheSpacingKey) {
  Window(200, 100);
  struct Case {
    int spacing;
    int width;
  } cases[] = {{2, 4}, {4, 4}, {5, 5}, {9, 9}, {-1, 7}};
  for (const Case& c : cases) {
    auto* bar = c.spacing < 0 ? new YXTButconBar(window_, "S", wuxEnd)
                              : new YXTButconBar(window_, "S", YXTResBarSpacing, c.spacing, wuxEnd);
    EXPECT_EQ(bar->GetSeparatorWidth(), c.width) << c.spacing;
    EXPECT_EQ(bar->GetClassIndex(), 35);
    bar->DestroyNow();
  }
}

TEST_F(BarTest, ButtonsThatDoNotFitAreCutOffBehindTheExpandButton) {
  Window(400, 100);
  YXTButconBar* bar = Bar(window_, "Main", Defns("Cmd-", 3));
  Show();
  ASSERT_EQ(bar->GetMargin(), 2);
  ASSERT_EQ(Butcon(bar, 0)->GetXSize(), 40);
  EXPECT_EQ(bar->GetCutOffButtons()->GetCount(), 0);
  // Two buttons of 40, each followed by the margin of 2, come before it: 2 x 42 = 84.
  EXPECT_EQ(Butcon(bar, 2)->GetXOff(), 84);
  // At 100 pixels the second button ends at 42 + 40 = 82 and fits, while the third would end at 84
  // + 40 = 124 and is cut off.
  bar->ResizeClientRegion(100, 40);
  Settle();
  ASSERT_EQ(bar->GetPixmap()->GetXSize(), 100);
  EXPECT_EQ(Butcon(bar, 0)->GetXOff(), 0);
  EXPECT_EQ(Butcon(bar, 1)->GetXOff(), 42);
  EXPECT_TRUE(Butcon(bar, 1)->IsVisible());
  EXPECT_FALSE(Butcon(bar, 2)->IsVisible());
  ASSERT_EQ(bar->GetCutOffButtons()->GetCount(), 1);
  EXPECT_EQ((*bar->GetCutOffButtons())[0], Butcon(bar, 2));
  WUXPixmapButton* expand = bar->GetExpandButton();
  EXPECT_STREQ(expand->GetName(), "ExpandB");
  EXPECT_TRUE(expand->IsVisible());
  // This is 85, just right of the second button's end at 82.
  EXPECT_EQ(expand->GetXOff(), 100 - 2 * 2 - 11);

  // The expand button opens the window of the cut-off buttons and closes
  // it; moving the bar's window closes it too.
  Click(expand);
  WUXWindow* hidden = YXTButconBar::GetExpandWindow();
  ASSERT_NE(hidden, nullptr);
  EXPECT_STREQ(hidden->GetName(), "HiddenW");
  EXPECT_TRUE(hidden->IsShowing());
  EXPECT_EQ(expand->GetPressed(), 1);
  // The rows of the window are bars themselves, named after the bar that opened it and numbered
  // from 0.
  auto* row = static_cast<YXTButconBar*>(hidden->FindElement("Main-HiddenBCB-0"));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->GetButcons().GetCount(), 1);
  EXPECT_EQ(Butcon(row, 0)->GetDefinition(), Butcon(bar, 2)->GetDefinition());
  // While the window is open, the definition answers with the button in the row, not with the
  // hidden one on the bar itself.
  EXPECT_EQ(Butcon(bar, 2)->GetDefinition()->FindButcon(bar), Butcon(row, 0));
  Click(expand);
  EXPECT_EQ(YXTButconBar::GetExpandWindow(), nullptr);
  EXPECT_EQ(expand->GetPressed(), 0);
  Click(expand);
  ASSERT_NE(YXTButconBar::GetExpandWindow(), nullptr);
  window_->Move(30, 20);
  Settle();
  EXPECT_EQ(YXTButconBar::GetExpandWindow(), nullptr);

  // The first button stays, however narrow the bar.
  bar->ResizeClientRegion(20, 40);
  Settle();
  EXPECT_TRUE(Butcon(bar, 0)->IsVisible());
  EXPECT_EQ(bar->GetCutOffButtons()->GetCount(), 2);
}

TEST_F(BarTest, NineCutOffButtonsFillThreeRowsOfFour) {
  Window(400, 100);
  YXTButconBar* bar = Bar(window_, "Main", Defns("Cmd-", 10));
  Show();
  // A width of 40 has room for the first button alone, which leaves nine of the ten for the
  // window.
  bar->ResizeClientRegion(40, 40);
  Settle();
  ASSERT_EQ(bar->GetCutOffButtons()->GetCount(), 9);
  bar->PopupHiddenList(1);
  Settle();
  WUXWindow* hidden = YXTButconBar::GetExpandWindow();
  ASSERT_NE(hidden, nullptr);
  int rowHeight = 0;
  for (int r = 0; r < 3; ++r) {
    auto* row = static_cast<YXTButconBar*>(hidden->FindElement(("Main-HiddenBCB-" + std::to_string(r)).c_str()));
    ASSERT_NE(row, nullptr) << r;
    // Nine buttons at four to a row make 4 + 4 + 1.
    EXPECT_EQ(row->GetButcons().GetCount(), r < 2 ? 4 : 1) << r;
    EXPECT_TRUE(row->IsExpandedBCB());
    if (r == 1) rowHeight = row->GetYOff();
  }
  EXPECT_GT(rowHeight, 0);
  EXPECT_EQ(hidden->FindElement("Main-HiddenBCB-3"), nullptr);
  EXPECT_EQ(bar->GetExpandWindowButtons()->GetCount(), 9);
  // The window goes with the bar that opened it.
  bar->DestroyNow();
  EXPECT_EQ(YXTButconBar::GetExpandWindow(), nullptr);
  Settle();
}

TEST_F(BarTest, SeparatorsAreAGreyAndAWhiteLineBeforeTheButton) {
  Window(400, 100);
  std::vector<YXTButconDefn*> shown = {Defn("A-One"), Defn("A-Two", YXTResGapBefore, 1)};
  YXTButconBar* bar = Bar(window_, "Main", shown);
  Show();
  YXTButcon* second = Butcon(bar, 1);
  // The second button would stand at 42; the gap before it adds the default separator width of 7
  // and moves it to 49.
  ASSERT_EQ(second->GetXOff(), 42 + 7);
  // This gives column 44 for the grey line, with the white one at 45, both inside the gap that
  // ends at 49.
  const int x = 49 - 1 - 3 - 1;
  // The line runs from row 2 to row 36. The checks below at rows 1 and 37 prove that it stops
  // there, and the one at x - 1 that it is one pixel wide on the left.
  for (int y : {2, 20, 36}) {
    EXPECT_EQ(Front(bar->GetPixmap(), x, y), kGrey) << y;
    EXPECT_EQ(Front(bar->GetPixmap(), x + 1, y), kWhite) << y;
  }
  EXPECT_NE(Front(bar->GetPixmap(), x, 1), kGrey);
  EXPECT_NE(Front(bar->GetPixmap(), x, 37), kGrey);
  EXPECT_NE(Front(bar->GetPixmap(), x - 1, 20), kGrey);
}

TEST_F(BarTest, ClonesFollowTheirPrimaryBarAndTakeOverFromIt) {
  Window(400, 200);
  std::vector<YXTButconDefn*> d = Defns("Cmd-", 3);
  YXTButconBar* primary = Bar(window_, "Main", {d[0]});
  // Names are compared without regard to case, so "main" becomes a clone of "Main" and has its
  // button at once.
  auto* clone = new YXTButconBar(window_, "main", wuxYOff, 60, wuxEnd);
  EXPECT_TRUE(clone->IsClone());
  EXPECT_EQ(clone->GetButcons().GetCount(), 1);
  Show();
  {
    EventLog log;
    log.Watch(primary, YXTConfigChangeEvent::Code);
    // A clone passes the addition on to its primary bar: the button returned belongs to the
    // primary, which reports one change. The clone's own button is there after Settle.
    YXTButcon* added = clone->AddButcon(d[1], 1);
    EXPECT_EQ(added->GetBar(), primary);
    EXPECT_EQ(log.Count(YXTConfigChangeEvent::Code), 1);
    // Adding a definition that the bar already shows returns the existing button and reports no
    // further change.
    EXPECT_EQ(primary->AddButcon(d[1], 1), added);
    EXPECT_EQ(log.Count(YXTConfigChangeEvent::Code), 1);
  }
  Settle();
  ASSERT_EQ(clone->GetButcons().GetCount(), 2);
  EXPECT_EQ(Butcon(clone, 1)->GetDefinition(), d[1]);
  EXPECT_EQ(clone->IsModified(), 1);
  // The clone becomes the primary bar of that name, so the lookup finds it and the next button
  // goes straight onto it, without waiting for Settle.
  primary->DestroyNow();
  EXPECT_FALSE(clone->IsClone());
  EXPECT_EQ(YXTButconBar::GetBCBFromName("MAIN"), clone);
  clone->AddButcon(d[2], 1);
  EXPECT_EQ(clone->GetButcons().GetCount(), 3);

  // A definition that goes takes its buttons from every bar with it.
  auto* again = new YXTButconBar(window_, "Main", wuxYOff, 120, wuxEnd);
  ASSERT_EQ(again->GetButcons().GetCount(), 3);
  d[1]->DestroyNow();
  // The fixture's list must not keep a pointer to the destroyed definition.
  defns_.erase(std::find(defns_.begin(), defns_.end(), d[1]));
  EXPECT_EQ(clone->GetButcons().GetCount(), 2);
  EXPECT_EQ(again->GetButcons().GetCount(), 2);
  Settle();
  // Counted again after Settle, so that a delayed update of the clone cannot bring the button back
  // unnoticed.
  EXPECT_EQ(again->GetButcons().GetCount(), 2);
}

TEST_F(BarTest, DefinitionsSetAndReadThePressedStateByBar) {
  Window(400, 200);
  YXTButconDefn* zoom = Defn("View-Zoom");
  YXTButconBar* one = Bar(window_, "One", {zoom});
  YXTButconBar* two = Bar(window_, "Two", {zoom});
  Show();
  zoom->SetPressed(1, "NoSuchBar");
  // A bar name that matches nothing changes no button. With null the question is whether the
  // button is pressed on some bar, with a name whether it is on that one.
  EXPECT_EQ(zoom->IsPressed(nullptr), 0);
  zoom->SetPressed(1, "two");
  EXPECT_EQ(zoom->IsPressed(nullptr), 1);
  EXPECT_EQ(zoom->IsPressed("One"), 0);
  EXPECT_EQ(Butcon(two, 0)->GetPressed(), 1);
  zoom->SetSensitive(0);
  EXPECT_FALSE(Butcon(one, 0)->IsSensitive());
  EXPECT_FALSE(Butcon(two, 0)->IsSensitive());
  EXPECT_FALSE(zoom->IsSensitive());
}

TEST_F(BarTest, AClickOnTheBodyChoosesTheButtonOnce) {
  Window(400, 100);
  YXTButconDefn* open = Defn("File-Open");
  YXTButconBar* bar = Bar(window_, "Main", {open, Defn("File-Save")});
  Show();
  YXTButcon* b = Butcon(bar, 0);
  std::vector<YXTButconSelectEvent> chosen;
  // Each event is copied into the vector, so its fields can still be compared once the callback
  // has returned.
  open->AddCallback(
      YXTButconSelectEvent::Code,
      [](XOMEvent* e) {
        static_cast<std::vector<YXTButconSelectEvent>*>(e->GetUserData())
            ->push_back(*static_cast<YXTButconSelectEvent*>(e));
      },
      EvImmediate, nullptr, &chosen);
  // Pressed, moved off and released outside: nothing.
  NWPoint in = At(b, 10, 10), out = At(b, 200, 10);
  Point(in.x, in.y);
  NWTestMouseButton(0, 1, in.x, in.y);
  Settle();
  Point(out.x, out.y);
  Settle();
  NWTestMouseButton(0, 0, out.x, out.y);
  Settle();
  EXPECT_TRUE(chosen.empty());
  // Released with Shift held: nothing.
  Point(in.x, in.y);
  NWTestMouseButton(0, 1, in.x, in.y);
  Settle();
  // Shift goes down after the press and up after the release, so it is the release that carries
  // the modifier.
  NWTestKey(0x10, 1);
  NWTestMouseButton(0, 0, in.x, in.y);
  NWTestKey(0x10, 0);
  Settle();
  EXPECT_TRUE(chosen.empty());
  Click(b, 10, 10);
  ASSERT_EQ(chosen.size(), 1u);
  EXPECT_EQ(chosen[0].button, 1);
  EXPECT_EQ(chosen[0].modifier, 0);
  EXPECT_EQ(chosen[0].bar, bar);
  EXPECT_EQ(chosen[0].butcon, b);

  // A quiet bar sends nothing, but its tip still shows: 1 s after Enter,
  // gone 5 s later.
  bar->SetQuietBehavior(1);
  Click(b, 10, 10);
  EXPECT_EQ(chosen.size(), 1u);
  // The pointer first goes to the neighbour, so that coming back counts as a new Enter and starts
  // the wait for the tip afresh.
  NWPoint other = At(Butcon(bar, 1), 10, 10);
  Point(other.x, other.y);
  Settle();
  Point(in.x, in.y);
  Settle();
  WUXToolTip* tip = bar->GetToolTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->IsVisible());
  // The two waits add up to 0.9 and 1.1 seconds after Enter, one on either side of the 1 second
  // delay.
  Later(0.9);
  EXPECT_FALSE(tip->IsVisible());
  Later(0.2);

  EXPECT_TRUE(tip->IsVisible());
  EXPECT_STREQ(tip->GetText(), "Tip");
  // The tip's own window shows it, below the resting pointer.
  auto* native = static_cast<NWHWND>(tip->GetNTVElement());
  EXPECT_TRUE(NWIsWindowVisible(native));
  NWRect shownAt{};
  NWGetWindowRect(native, &shownAt);
  EXPECT_EQ(shownAt.left, in.x);
  EXPECT_GT(shownAt.top, in.y);
  // The tip has been up for about 0.1 seconds by now. This wait makes it 4.9, still within the 5
  // seconds, and the next one 5.2.
  Later(4.8);
  EXPECT_TRUE(tip->IsVisible());
  Later(0.3);
  EXPECT_FALSE(tip->IsVisible());
  EXPECT_FALSE(NWIsWindowVisible(static_cast<NWHWND>(tip->GetNTVElement())));
}

// A click before the tip is due empties the tip; the tip asked for on
// entering still comes and must show no empty box.
TEST_F(BarTest, AClickBeforeTheTipIsDueLeavesNoEmptyTip) {
  Window(400, 100);
  YXTButconBar* bar = Bar(window_, "Main", {Defn("File-Open"), Defn("File-Save")});
  Show();
  YXTButcon* b = Butcon(bar, 0);
  NWPoint other = At(Butcon(bar, 1), 10, 10), in = At(b, 10, 10);
  Point(other.x, other.y);
  Settle();
  Point(in.x, in.y);
  Settle();
  Later(0.3);
  Click(b, 10, 10);
  WUXToolTip* tip = bar->GetToolTip();
  ASSERT_NE(tip, nullptr);
  // Together with the 0.3 seconds before the click this passes the 1 second at which the tip falls
  // due.
  Later(1.0);
  EXPECT_FALSE(tip->IsVisible()) << "a tip of \"" << (tip->GetText() ? tip->GetText() : "") << "\" shows";
  EXPECT_FALSE(NWIsWindowVisible(static_cast<NWHWND>(tip->GetNTVElement())));
}

TEST_F(BarTest, ComboButtonsReportTheirComboPartAndChooseThroughSelect) {
  Window(400, 100);
  YXTButconDefn* pick = Defn("Draw-Pick", wuxButtonStyle, 5, wuxComboMode, 1);
  YXTButconBar* bar = Bar(window_, "Main", {pick});
  Show();
  YXTButcon* b = Butcon(bar, 0);
  EventLog log;
  log.Watch(pick);
  // Three pixels from the right edge lies in the combo part, which reports its own press and
  // release and does not choose the button.
  Click(b, b->GetXSize() - 3, 10);
  EXPECT_EQ(log.Count(WUXComboPressEvent::Code), 1);
  EXPECT_EQ(log.Count(WUXComboReleaseEvent::Code), 1);
  EXPECT_EQ(log.Count(YXTButconSelectEvent::Code), 0);
  Click(b, 5, 10);
  EXPECT_EQ(log.Count(YXTButconSelectEvent::Code), 1);
}

TEST_F(BarTest, ButtonSizesAndTipHandlersFollowTheDefinitionAndTheDisplay) {
  Window(400, 100, 0);
  YXTButconDefn* text = new YXTButconDefn(nullptr, "T-Text", wuxText, "Label", wuxEnd);
  defns_.push_back(text);
  YXTButconDefn* flat = Defn("T-Flat", wuxButtonStyle, 5);
  YXTButconBar* bar = Bar(window_, "Main", {Defn("T-Image"), text, flat});
  EXPECT_EQ(bar->GetToolTip(), nullptr);
  YXTButcon* b = Butcon(bar, 1);
  int w = 0, h = 0;
  WUXStringSize(b, "Label", &w, &h, 0);
  const int s = display_->GetIndent();
  EXPECT_EQ(Butcon(bar, 0)->GetXSize(), 40);
  EXPECT_EQ(Butcon(bar, 0)->GetYSize(), 40);
  // A button with text takes the size of its label plus the display's indent and 4 pixels, in both
  // directions.
  EXPECT_EQ(b->GetXSize(), w + s + 4);
  EXPECT_EQ(b->GetYSize(), h + s + 4);
  // A plain pixmap button with the same image and style serves as the measure for the flat one.
  auto* natural = new WUXPixmapButton(bar->GetPixmap(), "N", wuxImage, image_.get(), wuxButtonStyle, 5, wuxEnd);
  EXPECT_EQ(Butcon(bar, 2)->GetXSize(), natural->GetXSize());
  EXPECT_EQ(Butcon(bar, 2)->GetYSize(), natural->GetYSize());
  const int without = b->CountRegistrations();
  // The first bar has to go before the next is made, or the second "Main" would be a clone of it.
  bar->DestroyNow();
  display_->SetShowToolTip(1);
  YXTButconBar* tipped = Bar(window_, "Main", {text});
  EXPECT_NE(tipped->GetToolTip(), nullptr);
  // With tips switched on, a button registers two more handlers than the same button did without
  // them.
  EXPECT_EQ(Butcon(tipped, 0)->CountRegistrations(), without + 2);
}

TEST_F(BarTest, AnImageChangeReachesEveryOtherButtonOfTheDefinitionOnce) {
  Window(400, 200);
  YXTButconDefn* zoom = Defn("View-Zoom");
  YXTButconBar* one = Bar(window_, "One", {zoom});
  YXTButconBar* two = Bar(window_, "Two", {zoom});
  YXTButconBar* three = Bar(window_, "Three", {zoom});
  Show();
  EventLog log;
  log.Watch(zoom, YXTButconDefnUpdateEvent::Code);
  WUXImage red(36, 36, XOMColor(255, 0, 0));
  Butcon(one, 0)->SetImage(&red, 1, 0);
  Settle();
  // Three bars share the definition, yet one change gives one event: the buttons that are brought
  // up to date must not announce the change again. The text set on another bar below therefore
  // brings the count to 2, not more.
  EXPECT_EQ(log.Count(YXTButconDefnUpdateEvent::Code), 1);
  for (YXTButconBar* bar : {two, three}) {
    const WUXImage* image = Butcon(bar, 0)->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetRedData()[0], 255) << bar->GetName();
    EXPECT_EQ(image->GetBlueData()[0], 0) << bar->GetName();
  }
  Butcon(two, 0)->SetText("Zoom", 1);
  Settle();
  EXPECT_EQ(log.Count(YXTButconDefnUpdateEvent::Code), 2);
}

}  // namespace

}  // namespace yxtbutconbar_test

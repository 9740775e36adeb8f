/*
 * Drives the colour selector and its panel through typed fields and mouse events, then reads back
 * the colour, the cursors and the drawn pixels. The selector holds two colours: edits go to the
 * one behind GetCurrentColorRef, while GetColorRef gives the applied one, which changes through
 * SetColor or the panel's Ok button. EventCopies counts the events sent while it exists, so its
 * place and scope decide what a count covers. Settle or Drain must come before pixels, or the
 * effects of queued events, are checked.
 */
#include <cstdlib>
#include <string>

#include "panelfixture.h"
#include "wux/label.h"
#include "wux/list.h"
#include "wux/yxt/yxtcolorsel.h"
#include "wux/yxt/yxthelp.h"
#include "wux/yxt/yxttable.h"

namespace yxtcolorsel_test {

namespace {

class ColorSelTest : public PanelTest {
 protected:
  YXTColorSelector* Make(const ColorIF* color) {
    OpenWindow(420, 320);
    auto* s = new YXTColorSelector(window_, "Sel", color, wuxEnd);
    Show();
    return s;
  }
  static void Rgb3(const ColorIF* c, int* r, int* g, int* b) {
    unsigned char cr, cg, cb;
    c->GetRGBColor(&cr, &cg, &cb);
    *r = cr, *g = cg, *b = cb;
  }
  // Packs the three bytes as 0xRRGGBB, so red 0, green 200, blue 0 gives 0x00c800.
  static uint32_t Hex(const ColorIF* c) {
    int r, g, b;
    Rgb3(c, &r, &g, &b);
    return (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
  }
  // The tests use space 0 for grey, 1 for RGB, 2 for CMYK and 3 for hue, lightness and saturation;
  // index counts the fields within that space.
  static WUXTextField* Field(YXTColorSelector* s, int space, int index) { return s->GetSpace(space)->GetField(index); }
};

// The event is made on the heap and handed to SendEvent; the tests neither delete it nor touch it
// again.
template <class E>
void Send(XOMEvObject* to, int x, int y, int button = 1) {
  auto* e = new E;
  e->x = x;
  e->y = y;
  e->button = button;
  to->SendEvent(e);
}

int Count(const EventCopies& c) { return int(c.events.size()); }

}  // namespace

TEST_F(ColorSelTest, FieldsClampConvertAndShowTheirModel) {
  const XOMColorEx grey(int(10), int(20), int(30));
  YXTColorSelector* s = Make(&grey);
  struct Case {
    int space, field;
    const char* typed;
    int channel;  // 0..2 red, green, blue read back; 3.. CMYK component
    int expected;
  } cases[] = {
      {1, 0, "300", 0, 255}, {1, 0, "-5", 0, 0}, {1, 2, "128", 2, 128}, {2, 0, "150", 3, 255}, {2, 3, "0", 6, 0},
  };
  for (const Case& c : cases) {
    // Switched before EventCopies starts, so nothing the change of space sends can enter the count
    // of one below.
    s->SetColorSpace(c.space, 1);
    EventCopies changed(s, WUXValueChangedEvent::Code);
    Field(s, c.space, c.field)->SetText(c.typed, 1);
    Settle();
    // Red, green and blue fill v[0] to v[2] and the CMYK parts v[3] to v[6], so one channel number
    // picks from either model. CMYK fields take percentages: 150 is held to 100, which reads back
    // as 255.
    unsigned char v[7] = {};
    s->GetCurrentColorRef()->GetRGBColor(&v[0], &v[1], &v[2]);
    s->GetCurrentColorRef()->GetCMYKColor(&v[3], &v[4], &v[5], &v[6]);
    EXPECT_EQ(v[c.channel], c.expected) << c.typed;
    EXPECT_EQ(Count(changed), 1) << c.typed;
  }
  // Hue is shown as a share of a full turn.
  s->SetColorSpace(3, 1);
  // Pure blue has hue 240, and 240 / 360 is 66.7 percent, shown as 67.
  for (auto [rgb, hue] : {std::pair<uint32_t, int>{0xff0000, 0}, {0x0000ff, 67}}) {
    const XOMColorEx c(int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255));
    s->SetColor(&c);
    EXPECT_EQ(std::atoi(Field(s, 3, 0)->GetText()), hue) << std::hex << rgb;
  }
  // Grey shows one field and turns the colour into its grey value.
  s->SetColorSpace(0, 1);
  EXPECT_TRUE(s->GetSpace(0)->IsVisible());
  EXPECT_FALSE(s->GetSpace(3)->IsVisible());
  EXPECT_EQ(s->GetCurrentColorRef()->GetColorSpace(), OMX_GREY);
  EXPECT_EQ(s->GetModelMenu()->GetSelection(), 0);
}

TEST_F(ColorSelTest, PlaneStripAndSamplesPickColoursAndMoveTheCursors) {
  YXTColorSelector* s = Make(nullptr);
  // Without a colour: the default colour, in its own space.
  const XOMColorEx standard;
  // Compared with a default XOMColorEx rather than fixed numbers, so the test holds whatever that
  // default is.
  EXPECT_EQ(s->GetColorSpace(), standard.GetColorSpace());
  EXPECT_EQ(Hex(s->GetCurrentColorRef()), Hex(&standard));
  EXPECT_EQ(s->GetModelMenu()->GetSelection(), int(standard.GetColorSpace()));

  // The plane does nothing while Gray is shown.
  s->SetColorSpace(0, 1);
  {
    EventCopies changed(s, WUXValueChangedEvent::Code);
    const uint32_t before = Hex(s->GetCurrentColorRef());
    Send<WUXButtonReleaseEvent>(s->GetPlanePixmap(), 64, 49);
    EXPECT_EQ(Hex(s->GetCurrentColorRef()), before);
    EXPECT_EQ(Count(changed), 0);
  }
  s->SetColorSpace(1, 1);
  // In the plane x stands for hue and y for saturation: x 64 gives 180, half a turn, and y 49
  // gives 50. The strip cursor follows from lightness 50, as 104 - 50 = 54.
  Send<WUXButtonReleaseEvent>(s->GetPlanePixmap(), 64, 49);
  float h, l, sat;
  s->GetCurrentColorRef()->GetHLSColor(&h, &l, &sat);
  EXPECT_NEAR(h, 180, 1.5);
  EXPECT_NEAR(l, 50, 1.5);
  EXPECT_NEAR(sat, 50, 1.5);
  int cx, cy, sy;
  s->GetCursors(&cx, &cy, &sy);
  EXPECT_EQ(cx, 64);
  EXPECT_EQ(cy, 49);
  EXPECT_EQ(sy, 54);
  Settle();
  // The cross is white on the plane, the triangle black on the strip.
  EXPECT_EQ(Front(s->GetPlanePixmap(), 64 + 3, 49), 0xffffffu);
  // Row 54 is where the strip cursor was just reported, so this ties the drawing to GetCursors.
  EXPECT_EQ(Front(s->GetStripPixmap(), 13, 54), 0u);

  // The strip takes lightness 104 - y on 5 .. 104 only.
  for (auto [y, taken] : {std::pair<int, bool>{4, false}, {105, false}, {30, true}, {5, true}}) {
    // Read anew each round, because a refused y must leave the lightness of the round before. Row
    // 4 would mean 100 and row 105 would mean -1, both just outside; row 30 gives 74 and row 5
    // gives 99.
    s->GetCurrentColorRef()->GetHLSColor(&h, &l, &sat);
    const float before = l;
    Send<WUXButtonPressEvent>(s->GetStripPixmap(), 10, y);
    Send<WUXButtonReleaseEvent>(s->GetStripPixmap(), 10, y);
    s->GetCurrentColorRef()->GetHLSColor(&h, &l, &sat);
    EXPECT_NEAR(l, taken ? 104 - y : before, 1.0) << y;
  }

  // SampleT: 7 by 7 cells of 12 pixels; cell (1, 2) is pure red.
  YXTTable* t = s->GetSampleTable();
  XOMRect r;
  EXPECT_EQ(t->GetNumColumnsShowing(), 7);
  EXPECT_EQ(t->GetNumRowsShowing(), 7);
  ASSERT_TRUE(t->GetCellContentRect(1, 2, &r));
  EXPECT_EQ(r.width, 12);
  EXPECT_EQ(r.height, 12);
  // Five pixels into a 12 pixel cell lands well clear of its borders.
  Send<WUXButtonPressEvent>(t->GetPixmap(), r.x + 5, r.y + 5);
  Settle();
  EXPECT_EQ(Hex(s->GetCurrentColorRef()), 0xff0000u);
  EXPECT_EQ(Front(s->GetNewPixmap(), 20, 10), 0xff0000u);
  // Picking a sample moves the cursors too: red has hue 0, hence x 0, and lightness 50, hence
  // strip row 54.
  s->GetCursors(&cx, &cy, &sy);
  EXPECT_EQ(cx, 0);
  EXPECT_EQ(sy, 54);
}

TEST_F(ColorSelTest, ApplyingTellsOnlyOfARealChange) {
  const XOMColorEx blue(int(0), int(0), int(255));
  YXTColorSelector* s = Make(&blue);
  EventCopies changed(s, WUXValueChangedEvent::Code);
  // The selector was built with this same blue, so setting it again is no change and sends
  // nothing.
  s->SetColor(&blue);
  EXPECT_EQ(Count(changed), 0);
  const XOMColorEx green(int(0), int(200), int(0));
  s->SetColor(&green);
  EXPECT_EQ(Count(changed), 1);
  EXPECT_EQ(Hex(s->GetColorRef()), 0x00c800u);
  Settle();
  EXPECT_EQ(Front(s->GetOldPixmap(), 5, 5), 0x00c800u);
}

TEST_F(ColorSelTest, PanelOkAppliesCancelDoesNotAndClosingDeletes) {
  OpenDisplay();
  const XOMColorEx start(int(1), int(2), int(3));
  auto* panel = new YXTColorPanel(display_, "CP", &start, wuxEnd);
  panel->Popup(0, static_cast<const WUXArray*>(nullptr));
  Settle();
  // The start colour was built from red, green and blue, and the panel opens in that space.
  EXPECT_EQ(panel->GetColorSpace(), 1);
  {
    // The block ends the event copying before the panel is deleted further down.
    EventCopies changed(panel, WUXValueChangedEvent::Code);
    const XOMColorEx red(int(255), int(0), int(0));
    // Edits the current colour directly, which sends no change event and leaves the applied colour
    // alone.
    panel->GetCurrentColorRef()->SetColor(&red);
    auto press = [&](const char* name) {
      auto* e = new WUXSelectEvent;
      e->button = 1;
      panel->FindElement(name)->SendEvent(e);
      Settle();
    };
    press("CloseB");
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_EQ(Count(changed), 0);
    EXPECT_EQ(Hex(panel->GetColorRef()), 0x010203u);
    // Closing dropped nothing from the current colour: the red set before is still there, and Ok
    // applies it without a new edit.
    panel->Popup(0, static_cast<const WUXArray*>(nullptr));
    press("OkB");
    EXPECT_FALSE(panel->IsShowing());
    EXPECT_EQ(Count(changed), 1);
    EXPECT_EQ(Hex(panel->GetColorRef()), 0xff0000u);
  }

  // The callback counts through this variable's address, so it must outlive the panel.
  int gone = 0;
  panel->AddCallback(
      XOMGoodbyeEvent::Code, [](XOMEvent* e) { ++*static_cast<int*>(e->GetUserData()); }, EvImmediate, nullptr, &gone);
  // The close request is only queued here; the panel is gone after Drain, and its pointer must not
  // be used from then on.
  panel->SendEvent(new WUXCloseRequestEvent);
  Drain();
  EXPECT_EQ(gone, 1);
}

TEST_F(ColorSelTest, TheHookMakesAColourPanelThatAnswersTheChosenColour) {
  OpenWindow();
  const YXTColorPanelHooks* hooks = YXTGetColorPanelHooks();
  ASSERT_NE(hooks, nullptr);
  const XOMColor first(0, 128, 255);
  WUXElement* panel = hooks->create(window_, "ColorPanel", &first);
  // Checked with dynamic_cast first, since the static_cast below relies on the hook having made
  // this very type.
  ASSERT_NE(dynamic_cast<YXTColorPanel*>(panel), nullptr);
  hooks->popup(panel);
  Settle();
  EXPECT_TRUE(static_cast<YXTColorPanel*>(panel)->IsShowing());
  // Nothing was edited, so the hook answers the colour given to create: 0, 128, 255 is 0x0080ff.
  const XOMColor got = hooks->getColor(panel);
  EXPECT_EQ(Rgb(got), 0x0080ffu);
  panel->DestroyNow();
}

}  // namespace yxtcolorsel_test

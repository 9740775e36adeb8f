#include "wux/yxt/yxtbarmanager.h"

#include "barfixture.h"

namespace yxtbarmanager_test {

namespace {

class ManagerTest : public BarTest {
 protected:
  YXTButconBar* BarAt(const char* name, int y, int buttons) {
    auto* bar = new YXTButconBar(window_, name, wuxYOff, y, wuxEnd);
    for (YXTButconDefn* d : Defns(name, buttons)) bar->AddButcon(d, 0);
    return bar;
  }
  static YXTButconBarGeometryManager* Horizontal() { return YXTButconBar::GetGeometryManager(1); }
};

TEST_F(ManagerTest, RowsStackByKeyAndBarsOfARowStandInEntryOrder) {
  Window(600, 300);
  YXTButconBar* a = BarAt("A", 40, 1);
  YXTButconBar* b = BarAt("B", 40, 2);
  YXTButconBar* c = BarAt("C", 0, 1);
  Show();
  EXPECT_EQ(Horizontal()->CountBars(window_), 3);
  EXPECT_EQ(c->GetXOff(), 0);
  EXPECT_EQ(c->GetYOff(), 0);
  EXPECT_EQ(a->GetXOff(), 0);
  EXPECT_EQ(a->GetYOff(), c->GetYSize());
  EXPECT_EQ(b->GetXOff(), a->GetXSize());
  EXPECT_EQ(b->GetYOff(), c->GetYSize());
  // Each bar has the size its buttons need: one 40-pixel button and two
  // margins, inside the bar's own margins.
  EXPECT_EQ(a->GetClientXSize(), 44);
  EXPECT_EQ(a->GetXSize(), 48);

  // A bar goes alone; the parent's destruction takes all the rest.
  b->DestroyNow();
  EXPECT_EQ(Horizontal()->CountBars(window_), 2);
  WUXWindow* gone = window_;
  window_->DestroyNow();
  window_ = nullptr;
  EXPECT_FALSE(Horizontal()->HasParent(gone));
}

TEST_F(ManagerTest, ALongRowShrinksFromItsLastBarDownToTheMinimalWidths) {
  Window(300, 200);
  // Each needs 5 x 40 + 6 x 2 = 212 inside, 216 with its margins.
  YXTButconBar* first = BarAt("First", 0, 5);
  YXTButconBar* last = BarAt("Last", 0, 5);
  Show();
  ASSERT_EQ(window_->GetClientXSize(), 300);
  EXPECT_EQ(first->GetClientXSize(), 212);
  // The room left: 300 - 216 - 4.
  EXPECT_EQ(last->GetClientXSize(), 80);
  EXPECT_EQ(last->GetXOff(), 216);
  EXPECT_GT(last->GetCutOffButtons()->GetCount(), 0);
  EXPECT_EQ(first->GetCutOffButtons()->GetCount(), 0);

  window_->DestroyNow();
  Window(60, 200);
  first = BarAt("First", 0, 5);
  last = BarAt("Last", 0, 5);
  Show();
  ASSERT_EQ(window_->GetClientXSize(), 60);
  int minimal = 0;
  for (YXTButconBar* bar : {first, last}) {
    bar->CalculateMinimalSize(&minimal, nullptr);
    EXPECT_EQ(bar->GetClientXSize(), minimal) << bar->GetName();
    EXPECT_GE(minimal, 40);
  }
  EXPECT_EQ(last->GetXOff(), first->GetXSize());
}

// A window's tool bars above its view: a row longer than the window goes
// on to a line of its own, every bar whole, and the next row follows
// below the last line.
TEST_F(ManagerTest, AWrappingParentBreaksALongRowIntoLinesOfWholeBars) {
  struct Case {
    std::vector<int> lengths;
    int room;
    std::vector<size_t> starts;
  } cases[] = {{{216, 48, 216}, 300, {0, 2}},
               {{100, 100, 100}, 300, {0}},
               {{400, 50}, 300, {0, 1}},  // a bar longer than the room stands alone
               {{50, 400, 50}, 300, {0, 1, 2}},
               {{}, 300, {}}};
  for (const Case& c : cases)
    EXPECT_EQ(YXTButconBarGeometryManager::LineStarts(c.lengths, c.room), c.starts) << c.lengths.size();

  Window(300, 200);
  Horizontal()->SetWrapping(window_, 1);
  // 216, 48 and 216 wide with their margins.
  YXTButconBar* a = BarAt("A", 0, 5);
  YXTButconBar* b = BarAt("B", 0, 1);
  YXTButconBar* c = BarAt("C", 0, 5);
  YXTButconBar* d = BarAt("D", 40, 1);
  Show();
  ASSERT_EQ(window_->GetClientXSize(), 300);
  EXPECT_EQ(a->GetXOff(), 0);
  EXPECT_EQ(a->GetYOff(), 0);
  EXPECT_EQ(b->GetXOff(), a->GetXSize());
  EXPECT_EQ(b->GetYOff(), 0);
  EXPECT_EQ(c->GetXOff(), 0);
  EXPECT_EQ(c->GetYOff(), a->GetYSize());
  EXPECT_EQ(d->GetXOff(), 0);
  EXPECT_EQ(d->GetYOff(), a->GetYSize() + c->GetYSize());
  for (YXTButconBar* bar : {a, b, c, d}) {
    EXPECT_EQ(bar->GetCutOffButtons()->GetCount(), 0) << bar->GetName();
    EXPECT_LE(bar->GetXOff() + bar->GetXSize(), 300) << bar->GetName();
  }
  // Without wrapping the same row is shortened, as ever.
  Horizontal()->SetWrapping(window_, 0);
  Horizontal()->Arrange(window_);
  EXPECT_EQ(c->GetYOff(), 0);
  EXPECT_GT(c->GetCutOffButtons()->GetCount(), 0);
}

TEST_F(ManagerTest, NoLayoutStartsWhileOneRuns) {
  Window(300, 200);
  YXTButconBar* bar = BarAt("A", 0, 2);
  Show();
  // A bar moved during a layout asks for another one; were it run, the
  // layout would start over without end.
  struct Probe {
    int nested = 0;
    WUXWindow* parent = nullptr;
  } probe;
  probe.parent = window_;
  bar->AddCallback(
      WUXGeometryEvent::Code,
      [](XOMEvent* e) {
        auto* p = static_cast<Probe*>(e->GetUserData());
        if (!YXTButconBarGeometryManager::IsArranging()) return;
        ++p->nested;
        YXTButconBar::GetGeometryManager(1)->Arrange(p->parent);
      },
      EvImmediate, nullptr, &probe);
  bar->Move(50, 50);
  Horizontal()->Arrange(window_);
  EXPECT_GT(probe.nested, 0);
  EXPECT_EQ(bar->GetXOff(), 0);
  EXPECT_EQ(bar->GetYOff(), 0);
}

}  // namespace

}  // namespace yxtbarmanager_test

// The legacy progress counter on the headless screen: the plain counter
// shows at once, the delayed one only when the work is slow, with the busy
// pointer meanwhile; a value of 1 or more closes it.

#include "cv/viewer/legacycounter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "../../wux/win/pixfixture.h"
#include "base/xom/dispatcher.h"
#include "gearkit/wuutil.h"
#include "wux/monitor.h"

namespace legacycounter_test {

namespace {

class CounterTest : public PixmapTest {
 protected:
  void SetUp() override {
    PixmapTest::SetUp();
    OpenDisplay();
    WUEnsureDispatcher();
  }
  void TearDown() override {
    SetCurrentCounter(nullptr);
    for (Counter_t* c : counters_) c->SendEvent(new WObjectDestroyEvent(c));
    while (XOMGetDispatcher()->Dispatch(EvAllButLowest)) {
    }
    PixmapTest::TearDown();
  }
  Counter_t* Make(int delayed) {
    Counter_t* c = delayed ? CreateDelayedCounter(nullptr, "Loading") : CreateCounter(nullptr, "Loading");
    counters_.push_back(c);
    SetCurrentCounter(c);
    return c;
  }
  std::vector<Counter_t*> counters_;
};

TEST_F(CounterTest, APlainCounterShowsAtOnceAndClosesAtOne) {
  Counter_t* c = Make(0);
  ASSERT_NE(c, nullptr);
  EXPECT_FALSE(c->monitor->IsRealized());
  CounterSetValue(0.25);
  EXPECT_TRUE(c->monitor->IsRealized());
  EXPECT_EQ(c->monitor->GetShownValue(), 250);
  CounterSetValue(0.5);
  EXPECT_EQ(c->monitor->GetShownValue(), 500);
  CounterSetValue(1.01);
  // Shown again from the start on its next use.
  CounterSetValue(0.1);
  EXPECT_EQ(c->monitor->GetShownValue(), 100);
  CounterSetValue(1);
}

TEST_F(CounterTest, ADelayedCounterThatEndsQuicklyShowsOnlyTheBusyPointer) {
  Counter_t* c = Make(1);
  CounterSetValue(0);
  EXPECT_EQ(display_->GetCursor(), 1);
  usleep(1000 * 1000);
  CounterSetValue(0.6);
  EXPECT_EQ(c->monitor->GetShownValue(), -1);
  CounterSetValue(1.0);
  EXPECT_EQ(c->monitor->GetShownValue(), -1);
  EXPECT_FALSE(c->monitor->IsRealized());
  EXPECT_EQ(display_->GetCursor(), 0);
}

TEST_F(CounterTest, ADelayedCounterThatIsSlowPopsUp) {
  Counter_t* c = Make(1);
  CounterSetValue(0);
  usleep(700 * 1000);
  CounterSetValue(0.3);
  EXPECT_TRUE(c->monitor->IsRealized());
  EXPECT_EQ(c->monitor->GetShownValue(), 300);
  CounterSetValue(1);
}

TEST_F(CounterTest, ClosingFirstShowsNothingAndRestoresThePointer) {
  Counter_t* c = Make(1);
  display_->SetCursor(1, nullptr);
  CounterSetValue(1.01);
  EXPECT_FALSE(c->monitor->IsRealized());
  EXPECT_EQ(display_->GetCursor(), 0);
  // Without a current counter nothing happens.
  SetCurrentCounter(nullptr);
  CounterSetValue(0.5);
  EXPECT_EQ(c->monitor->GetShownValue(), -1);
}

}  // namespace

}  // namespace legacycounter_test

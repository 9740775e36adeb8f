#include "cv/classification/sessionevents.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "guitestsupport.h"
#include "platform/nw/nwtest.h"
#include "wux/button.h"
#include "wux/display.h"
#include "wux/label.h"
#include "wux/monitor.h"

namespace sessionevents_test {

// A copy made for a receiver keeps what the dispatcher and the sender set
// on the original, and the invalid-signature event its three words.
TEST(SessionEvents, DuplicatesKeepBaseFieldsAndWords) {
  auto* source = reinterpret_cast<XOMEvObject*>(0x60);
  int data = 0;
  WSigInvalidEvent invalid;
  EXPECT_EQ(invalid.Words[0], 0);
  EXPECT_EQ(invalid.Words[1], 0);
  EXPECT_EQ(invalid.Words[2], 0);
  invalid.Words[0] = 11;
  invalid.Words[1] = -12;
  invalid.Words[2] = 13;
  WSigComputeEvent compute;
  for (XOMEvent* event : {static_cast<XOMEvent*>(&invalid), static_cast<XOMEvent*>(&compute)}) {
    event->SetSource(source);
    event->SetUserData(&data);
    event->SetPriority(EvLow);
    event->extra = 5;
    std::unique_ptr<XOMEvent> copy(event->Duplicate());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetClassName(), event->GetClassName());
    EXPECT_EQ(copy->GetSource(), source);
    EXPECT_EQ(copy->GetUserData(), &data);
    EXPECT_EQ(copy->GetPriority(), EvLow);
    EXPECT_EQ(copy->extra, 5);
  }
  std::unique_ptr<XOMEvent> copy(invalid.Duplicate());
  const auto* words = static_cast<WSigInvalidEvent*>(copy.get())->Words;
  EXPECT_EQ(words[0], 11);
  EXPECT_EQ(words[1], -12);
  EXPECT_EQ(words[2], 13);
}

// A class event's copy names the same classes and old value, and holds
// the classes by pointer, not in a 32-bit word.
TEST(SessionEvents, ClassEventCopiesKeepTheirClasses) {
  static_assert(sizeof(JClassMergeEvent::classInfo) == sizeof(void*), "a class is held by pointer");
  JClassMergeEvent fresh;
  EXPECT_EQ(fresh.classInfo, nullptr);
  EXPECT_EQ(fresh.otherClass, nullptr);
  auto* gone = reinterpret_cast<TYRNClassInfo*>(uintptr_t{0x7fff00001230});
  auto* kept = reinterpret_cast<TYRNClassInfo*>(uintptr_t{0x7fff00004560});
  JClassMergeEvent merge;
  merge.classInfo = gone;
  merge.otherClass = kept;
  merge.oldValue = 9;
  merge.SetSource(reinterpret_cast<XOMEvObject*>(0x60));
  std::unique_ptr<XOMEvent> copy(merge.Duplicate());
  auto* c = static_cast<JClassMergeEvent*>(copy.get());
  EXPECT_EQ(c->classInfo, gone);
  EXPECT_EQ(c->otherClass, kept);
  EXPECT_EQ(c->oldValue, 9);
  EXPECT_EQ(c->GetSource(), merge.GetSource());
}

// Both shared monitors are "MS_Monitor" windows with the waiting message;
// only the quitable one has Quit. Each is made once while its display
// lives, and a new display gets a new pair instead of a destroyed one.
TEST(SessionEvents, SigMonitorsAreSharedPerDisplay) {
  OwnDispatcher dispatcher;
  for (int round = 0; round < 2; ++round) {
    NWTestReset(800, 600, 24);
    std::unique_ptr<WUXDisplay> display(new WUXDisplay("Screen", wuxEnd));
    WUXMonitor* plain = GetSigMonitor(0);
    WUXMonitor* quitable = GetSigMonitor(1);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(quitable, nullptr);
    EXPECT_NE(plain, quitable);
    EXPECT_EQ(GetSigMonitor(0), plain);
    EXPECT_EQ(GetSigMonitor(7), quitable);
    for (WUXMonitor* monitor : {plain, quitable}) {
      EXPECT_STREQ(monitor->GetName(), "MS_MonitorMonitorW");
      EXPECT_STREQ(monitor->GetLabel()->GetText(), "Please Wait");
    }
    EXPECT_EQ(plain->GetQuitButton(), nullptr);
    ASSERT_NE(quitable->GetQuitButton(), nullptr);
    display.reset();
    OwnDispatcher::Drain();
    EXPECT_EQ(GetSigMonitor(0), nullptr);
    EXPECT_EQ(GetSigMonitor(1), nullptr);
  }
}

}  // namespace sessionevents_test

/*
 * Checks that progress reports reach callbacks on the single process-wide monitor and that a stop
 * request makes one report return 0. Seen records the events while it is in scope. The quit flag
 * outlives a test, so each request has to be used up by a later report.
 */
#include "base/render/objects/tyrnprogress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/render/objects/tyrnevents.h"

namespace tyrnprogress_test {

namespace {

// What the monitor sends while watched.
struct Seen {
  struct Entry {
    int code;
    std::string text;
    double current;
    double total;
  };
  std::vector<Entry> entries;
  // Asks for a stop once this many events were seen (0: never).
  size_t stopAfter = 0;
  // Registers its own address as user data, which is why copying is disabled and the destructor
  // removes the same callback.
  Seen() { GetTYRNProgressMonitor()->AddCallback(-1, Record, EvImmediate, nullptr, this); }
  ~Seen() { GetTYRNProgressMonitor()->RemoveCallback(-1, Record, EvAny, nullptr, this); }
  Seen(const Seen&) = delete;
  Seen& operator=(const Seen&) = delete;
  static void Record(XOMEvent* e) {
    Seen* self = static_cast<Seen*>(e->GetUserData());
    const JProgressEvent* p = static_cast<const JProgressEvent*>(e);
    self->entries.push_back({e->GetCode(), p->GetString() ? p->GetString() : "", p->GetCurrent(), p->GetTotal()});
    // The size is at least 1 here, so a stopAfter of 0 never matches; equality makes the request
    // once, not again on the interruption event.
    if (self->entries.size() == self->stopAfter) GetTYRNProgressMonitor()->SetQuitFlag(1);
  }
};

TEST(TYRNProgress, OneMonitorForTheProcess) {
  TYRNProgressMonitor* monitor = GetTYRNProgressMonitor();
  EXPECT_EQ(GetTYRNProgressMonitor(), monitor);
  EXPECT_STREQ(monitor->GetClassName(), "TYRNProgressMonitor");
  EXPECT_EQ(monitor->WasQuitRequested(), 0);
}

TEST(TYRNProgress, ReportsProgressAndAnswersAStopOnce) {
  Seen seen;
  EXPECT_EQ(TYRNMonitorProgress(0.25, "Resampling", nullptr), 1);
  ASSERT_EQ(seen.entries.size(), 1u);
  EXPECT_EQ(seen.entries[0].code, JProgressEvent::Code);
  EXPECT_EQ(seen.entries[0].text, "Resampling");
  EXPECT_EQ(seen.entries[0].current, 25);
  EXPECT_EQ(seen.entries[0].total, 100);

  GetTYRNProgressMonitor()->SetQuitFlag(1);
  EXPECT_EQ(TYRNMonitorProgress(0.5, "Resampling", nullptr), 0);
  ASSERT_EQ(seen.entries.size(), 2u);
  EXPECT_EQ(seen.entries[1].code, JProcessProgressEvent::Code) << "the progress itself is not sent";
  EXPECT_EQ(seen.entries[1].text, "Processing Interrupted");
  EXPECT_EQ(TYRNMonitorProgress(0.75, "Resampling", nullptr), 1) << "a request is answered once";
  EXPECT_EQ(seen.entries.back().code, JProgressEvent::Code);
}

TEST(TYRNProgress, ALongOperationStopsWhenAskedTo) {
  Seen seen;
  // The flag is set inside the third call (i = 2), which still returns 1 and is counted. The
  // fourth call returns 0 and ends the loop, leaving steps at 3.
  seen.stopAfter = 3;  // the user presses stop while the third step shows
  int steps = 0;
  for (int i = 0; i < 100; ++i) {
    if (!TYRNMonitorProgress(i / 100.0, "Working", nullptr)) break;
    ++steps;
  }
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(GetTYRNProgressMonitor()->WasQuitRequested(), 0) << "the stop was used up";
}

}  // namespace

}  // namespace tyrnprogress_test

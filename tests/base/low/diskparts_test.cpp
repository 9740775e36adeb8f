#include "base/low/diskparts.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace diskparts_test {

namespace {

// A part that notes how often and where it ran, taking `work` to do it.
struct Noted {
  std::chrono::microseconds work{0};
  std::atomic<int> runs{0};
  std::thread::id ranOn;
};

void Note(void* context) {
  Noted& n = *static_cast<Noted*>(context);
  std::this_thread::sleep_for(n.work);
  n.ranOn = std::this_thread::get_id();
  n.runs.fetch_add(1);
}

// Hands a part over (or runs it here when the helper cannot take it), does
// the caller's own share and comes back for it, as the disk layer does.
void RunBeside(Noted* noted, std::chrono::microseconds own) {
  DKPart part{Note, noted};
  const int posted = DKPostPart(&part);
  std::this_thread::sleep_for(own);
  if (posted)
    DKFinishPart(&part);
  else
    Note(noted);
}

// Every part runs once and has ended when the caller comes back for it:
// whether the helper is polling, asleep or not yet started, whether the
// caller comes back before the helper began (it then runs the part
// itself) or long after, and whether the part outlasts the caller's own
// share. A caller that gives the helper time finds its part run there.
TEST(DiskPartsTest, EachPartRunsOnceAndHasEndedForItsCaller) {
  using us = std::chrono::microseconds;
  const struct {
    us own, work, gap;  // the caller's share, the part, the pause after
  } cases[] = {
      {us(0), us(0), us(0)},       {us(0), us(0), us(0)},       {us(2000), us(0), us(0)}, {us(0), us(3000), us(0)},
      {us(50), us(300), us(3000)}, {us(2000), us(0), us(3000)}, {us(0), us(0), us(3000)}, {us(2000), us(2000), us(0)},
  };
  int elsewhere = 0;
  for (int round = 0; round < 5; ++round)
    for (const auto& c : cases) {
      Noted noted;
      noted.work = c.work;
      RunBeside(&noted, c.own);
      EXPECT_EQ(noted.runs.load(), 1);
      if (noted.ranOn != std::this_thread::get_id()) ++elsewhere;
      std::this_thread::sleep_for(c.gap);
    }
  EXPECT_GT(elsewhere, 0);
}

// Callers on several threads at once: the helper takes one part at a
// time, the others run theirs themselves, and no part is lost or run
// twice.
TEST(DiskPartsTest, CallersOnSeveralThreadsEachGetTheirPartRun) {
  const int kThreads = 4, kCalls = 400;
  std::vector<std::thread> threads;
  std::atomic<int> wrong{0};
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int k = 0; k < kCalls; ++k) {
        Noted noted;
        RunBeside(&noted, std::chrono::microseconds((k + t) % 3 * 20));
        if (noted.runs.load() != 1) wrong.fetch_add(1);
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A forked child has no helper thread: it runs its parts itself, never
// waiting for one, and the parent's helper goes on serving the parent.
TEST(DiskPartsTest, AForkedChildRunsItsPartsItself) {
  Noted before;
  RunBeside(&before, std::chrono::microseconds(500));
  ASSERT_EQ(before.runs.load(), 1);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(30);  // a child waiting for a thread it does not have fails
    Noted noted;
    DKPart part{Note, &noted};
    const int posted = DKPostPart(&part);
    if (!posted) Note(&noted);
    _exit(posted == 0 && noted.runs.load() == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  Noted after;
  RunBeside(&after, std::chrono::microseconds(500));
  EXPECT_EQ(after.runs.load(), 1);
}

}  // namespace

}  // namespace diskparts_test

// A thread kept for the process that runs one part of a caller's work
// beside it: the disk layer's readers and the tile layers split a large
// copy in two, and calls come one after another (a user reading windows
// in turn).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

// One part of a caller's work: `run(context)` does it.
struct DKPart {
  void (*run)(void* context);
  void* context;
};

// Hands `part` to the helper: 1 when the helper has it, and the caller must
// then call DKFinishPart on it before the part or anything it uses goes;
// 0 when the helper cannot take it (another caller's part, a forked child,
// which has no such thread, or no thread to be had), and the caller runs
// the part itself.
int DKPostPart(DKPart* part);
// After DKPostPart answered 1, once the caller's own share is done: runs
// the part here when the helper has not begun it, or waits until the
// helper has ended it.
void DKFinishPart(DKPart* part);

// The least bytes worth sharing a copy with the helper: below it, handing
// work over costs about what running it beside the caller saves.
constexpr int64_t kDKSharedFrom = int64_t{1} << 20;

// Runs `run(begin, end)` over [0, count) in runs of `step`, taken in turn
// by this thread and the helper (when it can take part), and returns once
// all are done. Each side takes the next run when it ends one, so that a
// helper that wakes late takes less. Runs must not write what another
// run reads or writes.
template <class Run>
void DKRunShared(size_t count, size_t step, const Run& run) {
  struct Shared {
    const Run* run;
    size_t count, step;
    std::atomic<size_t> next{0};
    void Take() {
      for (size_t begin; (begin = next.fetch_add(step, std::memory_order_relaxed)) < count;)
        (*run)(begin, std::min(count, begin + step));
    }
    static void Help(void* context) { static_cast<Shared*>(context)->Take(); }
  } shared{&run, count, std::max<size_t>(step, 1)};
  DKPart part{&Shared::Help, &shared};
  const bool posted = count > shared.step && DKPostPart(&part) != 0;
  shared.Take();
  if (posted) DKFinishPart(&part);
}

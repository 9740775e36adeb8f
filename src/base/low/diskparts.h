// A thread kept for the process that runs one part of a caller's work
// beside it: the disk layer's readers and the tile layers split a large
// copy in two, and calls come one after another (a user reading windows
// in turn).
#pragma once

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

// The least bytes worth copying in two halves: below it, handing a half
// over costs about what running it beside the caller saves.
constexpr int64_t kDKHalvesFrom = int64_t{1} << 20;

// Runs `half(0)` here and `half(1)` beside it on the helper, or both here
// when the helper cannot take it; returns once both are done. The halves
// must touch nothing the other writes.
template <class Half>
void DKRunInHalves(Half&& half) {
  struct Call {
    Half* half;
    static void Run(void* context) { (*static_cast<Call*>(context)->half)(1); }
  } call{&half};
  DKPart part{&Call::Run, &call};
  const bool posted = DKPostPart(&part) != 0;
  half(0);
  if (posted)
    DKFinishPart(&part);
  else
    half(1);
}

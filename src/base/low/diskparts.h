// A thread kept for the process that runs one part of a caller's work
// beside it: the disk layer's readers split a large rearranging copy in
// two, and calls come one after another (a user reading windows in turn).
#pragma once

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

// Memory mapping and whole-file locks of open file descriptors.
#pragma once

#include <cstdint>

// Maps the first `length` bytes of an open file into memory, shared with
// every other mapping of the file in this process or another. A writable
// view needs a descriptor open for writing; a read-only view never writes.
// Answers the base, or null; *noMemory (when given) is set to 1 when the
// address space could not take a view of that length, so that a caller may
// retry with less.
void* PLTMapFile(int fd, int64_t length, int writable, int* noMemory);
void PLTUnmapFile(void* base, int64_t length);
// Whether the page of a view holding `at` is in memory, so that reading it
// will not wait for the disk. Where the system will not tell (a file
// another user owns and this one cannot write), 1.
int PLTInMemory(const void* at);

// Runs `routine(context)`, surviving a fault on the bytes from `low` up to
// `high` (a view of a file, see below): 1 when the routine ran to its end,
// 0 when such a fault cut it short, leaving what it had written so far.
// The routine is then left by a jump, not a return: it and whatever it
// calls must own nothing that needs releasing (no object with a
// destructor, no allocation, no lock). 0 as well when faults cannot be
// caught here, without running the routine.
int PLTGuardedCall(void (*routine)(void* context), void* context, const void* low, const void* high);

// Copies `lines` rows of `count` bytes, `step` apart in a view from `from`
// on, into rows `stride` apart at `to`, surviving a fault on the view: a
// file cut short by another program, or a page the disk cannot give,
// raises SIGBUS on a mapped reader. Answers the rows copied in full; fewer
// than `lines` when the view faulted in the next one (which is then
// partly copied). Faults anywhere else reach the handler that was
// installed before, or the default action, as if this were not here.
int64_t PLTCopyFromView(void* to, int64_t stride, const void* from, int64_t step, int64_t count, int64_t lines);

// Whole-file locks owned by the open file description, not by the process:
// closing another descriptor of the same file does not drop them, and two
// separate opens in one process exclude each other. The lock is exclusive
// on a descriptor open for writing and shared on a read-only one (an
// exclusive lock needs write access). Neither call waits: 1 when done, 0
// when another open holds a conflicting lock or the call failed.
int PLTLockFile(int fd);
int PLTUnlockFile(int fd);

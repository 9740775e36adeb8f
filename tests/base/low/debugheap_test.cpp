/*
 * Checks the debugging heap by calling it and reading the trace text it writes about sizes, guard
 * bytes and marks. Most cases run through HEAP_CASE, in a process of their own with IMPInitialized
 * set to 1, so that serial numbers and the debug level start afresh. Sizes and UntrackedSize take
 * numbers back out of a trace line, the first for tracked blocks and the second for untracked
 * ones. Cases in which the heap ends the process are death tests.
 */
#include "base/low/debugheap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "testsupport.h"

namespace debugheap_test {

namespace {

// The heap's state is process-wide, so each case runs in a process of its
// own, after start-up (blocks before it come from the ordinary heap).
#define HEAP_CASE(...)  \
  IN_FRESH_PROCESS([] { \
    IMPInitialized = 1; \
    __VA_ARGS__();      \
  })

// Requested and block size of a tracked block, from its trace line.
std::pair<long, long> Sizes(void* p) {
  // The capture covers this one call, so the numbers belong to p. Both stay -1 if the trace has no
  // "Sz:" part.
  TraceCapture trace(1);
  HPrintBlock(p);
  long requested = -1, block = -1;
  size_t at = trace.text().find("Sz:");
  if (at != std::string::npos) std::sscanf(trace.text().c_str() + at, "Sz: %ld %ld", &requested, &block);
  return {requested, block};
}

// Block size of an untracked block.
long UntrackedSize(void* p) {
  TraceCapture trace(1);
  _HMemInfo(p);
  long size = -1;
  size_t at = trace.text().find(" is ");
  // Adding 4 skips the characters of " is " and lands on the number.
  if (at != std::string::npos) size = std::atol(trace.text().c_str() + at + 4);
  return size;
}

TEST(DebugHeap, SizeClasses) {
  HEAP_CASE([] {
    // A tracked block needs 16 bytes more than requested, and the sum is rounded up to a power of
    // two: 17 + 16 = 33 gives 64. Above 131072 the sum is used as it is: 131072 + 16 = 131088.
    struct Case {
      int64_t size;
      long block;
    } tracked[] = {{9, 32}, {16, 32}, {17, 64}, {0, 16}, {131072 - 16, 131072}, {131072, 131088}};
    for (const auto& c : tracked) {
      void* p = HMalloc(c.size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
      EXPECT_EQ(Sizes(p), std::make_pair(static_cast<long>(c.size), c.block)) << c.size;
      EXPECT_EQ(_HTestBlock(p), 1);
      HFree(p);
      // The freed block is the next one of its class handed out.
      void* again = HMalloc(c.size);
      // Larger blocks are not kept for reuse, so nothing is expected of their next address.
      if (c.block <= 131072) {
        EXPECT_EQ(again, p) << c.size;
      }
      HFree(again);
    }
    HMDebugLevel(0);
    // Without tracking the extra cost is 8 bytes: 24 + 8 = 32 just fits a 32-byte block, 25 + 8 =
    // 33 needs 64, and 200000 becomes 200008.
    Case untracked[] = {{9, 32}, {8, 16}, {24, 32}, {25, 64}, {200000, 200008}};
    for (const auto& c : untracked) {
      void* p = HMalloc(c.size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(UntrackedSize(p), c.block) << c.size;
      HFree(p);
    }
  });
}

// Data written is what is read back, across size classes and moves.
void RoundTrip() {
  char* p = static_cast<char*>(HMalloc(10));
  std::memcpy(p, "0123456789", 10);
  // With 16 or 8 bytes added, both 10 and 12 end up in a 32-byte block, so the address stays the
  // same in tracked and untracked runs.
  EXPECT_EQ(HRealloc(p, 12), p);  // still fits its block
  char* grown = static_cast<char*>(HRealloc(p, 5000));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(std::memcmp(grown, "0123456789", 10), 0);
  std::memset(grown, 'g', 5000);
  char* shrunk = static_cast<char*>(HRealloc(grown, 3));
  EXPECT_EQ(std::memcmp(shrunk, "ggg", 3), 0);
  // A size of 0 gives null, while a null block with a size, just below, allocates a new one.
  EXPECT_EQ(HRealloc(shrunk, 0), nullptr);
  char* fresh = static_cast<char*>(HRealloc(nullptr, 4));
  EXPECT_NE(fresh, nullptr);
  char* zeroed = static_cast<char*>(HCalloc(100, 3));
  EXPECT_EQ(std::string(zeroed, 300), std::string(300, '\0'));
  HFree(zeroed);
  HFree(fresh);
}

TEST(DebugHeap, ReallocKeepsTheDataItHad) {
  HEAP_CASE([] {
    RoundTrip();
    // The same steps again for untracked blocks, whose overhead is different.
    HMDebugLevel(0);
    RoundTrip();
  });
}

TEST(DebugHeap, BadFreesAreTracedAndIgnored) {
  HEAP_CASE([] {
    TraceCapture trace(1);
    char* p = static_cast<char*>(_HMalloc(10, "caller.cpp", 7));
    _HFree(p, "first.cpp", 20);
    EXPECT_EQ(trace.text(), "");
    // The block remembers where it was first freed, so the trace names both places: second.cpp as
    // the caller and first.cpp as the earlier free.
    _HFree(p, "second.cpp", 30);
    EXPECT_NE(trace.text().find("HFree called at second.cpp 30\nBlock not in use:L: 20    F: first.cpp"),
              std::string::npos)
        << trace.text();
    EXPECT_NE(trace.text().find("Used:N"), std::string::npos);
    // Nothing was freed twice: two new blocks are two blocks.
    void* a = HMalloc(10);
    // A block entered twice in the free list would be handed out twice, and a and b would be
    // equal.
    void* b = HMalloc(10);
    EXPECT_NE(a, b);

    trace.clear();
    alignas(8) static char notOurs[64] = {};
    std::memset(notOurs, 0x7f, sizeof notOurs);
    // The address lies 16 bytes into the array, so the memory just before and after it belongs to
    // the test and can be read.
    _HFree(notOurs + 16, "third.cpp", 40);
    EXPECT_NE(trace.text().find("HFree called at third.cpp 40\nInvalid Block "), std::string::npos) << trace.text();
    EXPECT_EQ(HRealloc(notOurs + 16, 5), nullptr);
    EXPECT_NE(trace.text().find("passed to HRealloc()!!!"), std::string::npos);
  });
}

TEST(DebugHeap, OverrunIsARedZoneViolation) {
  HEAP_CASE([] {
    TraceCapture trace(1);
    char* p = static_cast<char*>(HMalloc(10));
    EXPECT_EQ(_HTestBlock(p), 1);
    _HMemoryTest("test.cpp", 1);
    EXPECT_EQ(trace.text(), "HMemoryTest Called at test.cpp 1 ... Passed\n");
    {
      // HM_QUIET silences a passing test only; the failing one further down is traced in spite of
      // it.
      ScopedEnv quiet("HM_QUIET", "1");
      trace.clear();
      _HMemoryTest("test.cpp", 2);
      EXPECT_EQ(trace.text(), "");
    }
    // The first byte past the 10 requested still lies inside the 32-byte block, so only the guard
    // bytes can show the overrun. The trace calls it byte 1 and prints 78, the hexadecimal code of
    // 'x'.
    p[10] = 'x';
    EXPECT_EQ(_HTestBlock(p), 0);
    {
      ScopedEnv quiet("HM_QUIET", "1");
      trace.clear();
      _HMemoryTest("test.cpp", 3);
      EXPECT_NE(trace.text().find("HMemoryTest Called at test.cpp 3 ..."), std::string::npos);
      EXPECT_NE(trace.text().find(" HMEMORY TEST FAILED\n"), std::string::npos);
    }
    trace.clear();
    HFree(p);
    EXPECT_NE(trace.text().find("\n*** Red Zone Violation in HFree!!\n"), std::string::npos) << trace.text();
    EXPECT_NE(trace.text().find("*** Red Zone Violation (@byte 1) 78 02 04 08 10 20 40 80\n"), std::string::npos)
        << trace.text();
  });
}

TEST(DebugHeap, TrackingOffStaysOff) {
  HEAP_CASE([] {
    void* tracked = HMalloc(8);  // 8 + 16: a 32-byte block
    HMDebugLevel(0);
    // Once tracking was switched off, a higher level does not bring it back: the next 8 bytes get
    // a 16-byte block, not the 32 a tracked one would take.
    HMDebugLevel(2);
    void* p = HMalloc(8);
    EXPECT_EQ(UntrackedSize(p), 16);
    EXPECT_EQ(UntrackedSize(tracked), 32);
    HFree(tracked);
    HFree(p);
    TraceCapture trace(1);
    // Here -1 means that no comparison was made, not a difference of one byte.
    EXPECT_EQ(HCheckMark(), -1);
    HMemoryTest();
    EXPECT_NE(trace.text().find("HMemory test must be called at Debug Level > 0\n"), std::string::npos);
  });
}

// Blocks from before start-up come from the ordinary heap and go back to it.
TEST(DebugHeap, BlocksBeforeStartUp) {
  IN_FRESH_PROCESS([] {
    IMPInitialized = 0;
    char* early = static_cast<char*>(HMalloc(5));
    std::memcpy(early, "abcd", 5);
    IMPInitialized = 1;
    // The block is older than start-up but is resized after it, so the heap has to recognise where
    // it came from.
    early = static_cast<char*>(HRealloc(early, 50));
    EXPECT_STREQ(early, "abcd");
    HFree(early);  // the sanitizer checks that it went to the right heap
  });
}

TEST(DebugHeap, LimitFailsThroughTheHandlerMode) {
  HEAP_CASE([] {
    ScopedEnv limit("HMALLOC_LIMIT", "100000");
    void* small = HMalloc(10);
    ASSERT_NE(small, nullptr);
    // HMHandler returns the former mode: 0 here, and 2 at the next call. In mode 2 a failed
    // allocation gives null; in mode 1 it raises error 18, which IMPTrap catches.
    EXPECT_EQ(HMHandler(2), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(HMalloc(200000), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "We have reached HMALLOC_LIMIT (100000)\nTrigger artificial malloc() failure.\n");
    EXPECT_EQ(HMHandler(1), 2);
    IMPFatalScope trappable;
    int ok = IMPTrap([] {
      testing::internal::CaptureStdout();
      HMalloc(200000);
    });
    // Ends the capture begun inside the trapped call, which the error left before it could do so
    // itself.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(imp_errno, 18);
  });
}

TEST(DebugHeap, FailureInTheDefaultModeEndsTheTask) {
  // The limit brings about the failure without using up memory. Below, standard output is joined
  // to standard error because a death test matches its pattern against the latter. An exit code of
  // 0 would mean that HMalloc had returned.
  ScopedEnv limit("HMALLOC_LIMIT", "100000");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        IMPInitialized = 1;
        HMalloc(200000);
        _exit(0);
      },
      ::testing::ExitedWithCode(1), "Attempt to allocate 200000 bytes failed ... out of memory.");
}

TEST(DebugHeap, AssertStopsAtTheSerialNumber) {
  // Frees take serial numbers as well as allocations, so two rounds use up four and the last
  // HMalloc gets number 5.
  ScopedEnv stop("HMALLOC_ASSERT", "5");
  EXPECT_DEATH(
      {
        dup2(2, 1);
        DebugMode = 1;
        IMPInitialized = 1;
        for (int i = 0; i < 2; ++i) HFree(HMalloc(10));  // serial numbers 1 to 4
        HMalloc(10);
      },
      "<HMalloc\\(\\):Forced IMPAssert\\(\\) in response to provided id 5>");
}

TEST(DebugHeap, NegativeSizeIsAnError) {
  HEAP_CASE([] {
    IMPFatalScope trappable;
    EXPECT_EQ(IMPTrap([] { HMalloc(-1); }), 0);
    EXPECT_EQ(imp_errno, 11);
  });
}

TEST(DebugHeap, MarksAndReports) {
  HEAP_CASE([] {
    TraceCapture trace(1);
    void* old = _HMalloc(100, "old.cpp", 1);
    void* kept = _HMalloc(20, "old.cpp", 2);
    // The mark is the next serial number to be given out: 3 after two allocations.
    EXPECT_EQ(_HMark("mark.cpp", 5), 3);
    EXPECT_EQ(trace.text(), "HMark set at mark.cpp 5\nCurrent id at 3\n");
    // This free takes number 3, so the block allocated next is listed with id 4.
    _HFree(old, "free.cpp", 9);
    void* added = _HMalloc(40, "src/new.cpp", 11);
    void* added2 = _HMalloc(10, "src/new.cpp", 11);
    trace.clear();
    // Only changes since the mark count: 40 + 10 bytes added and 100 freed.
    EXPECT_EQ(_HCheckMark("check.cpp", 3), 50 - 100);
    const std::string& t = trace.text();
    char missing[128], addedLine[128];
    // The two sizes are the bytes requested and the block: 100 + 16 = 116 gives 128, and 40 + 16 =
    // 56 gives 64. The totals below follow: 64 + 32 = 96 added, 128 freed, a net -32.
    std::snprintf(missing, sizeof missing, "-L: %-5i F:%-35s Sz: %4i %-4i Id:%6d\n", 1, "old.cpp", 100, 128, 1);
    std::snprintf(addedLine, sizeof addedLine, "L: %-5i F: %-25s Sz: %5i %-5i Id:%6d Used:Y", 11, "src/new.cpp", 40, 64,
                  4);
    for (const char* expected :
         {"HCheckMark called at check.cpp 3\nMissing Memory\n", static_cast<const char*>(missing),
          "Additional Memory\n", static_cast<const char*>(addedLine),
          "Summary\nTotal Memory Freed \t    100      128\n", "Total Memory Added \t     50       96\n",
          "Net Difference\t\t    -50      -32\n"})
      EXPECT_NE(t.find(expected), std::string::npos) << expected << "\n" << t;
    EXPECT_EQ(t.find("Sz:    20"), std::string::npos);  // older than the mark and still there

    trace.clear();
    DebugMode = 1;
    _HReportByFiles("files.cpp", 4);
    EXPECT_NE(trace.text().find("\nHReportByFiles called at files.cpp 4\n\n"), std::string::npos);
    // Two blocks hold 50 requested bytes in 96, which leaves 46 of overhead, or 92% of the 50.
    EXPECT_NE(trace.text().find("F:                   src/new.cpp    0       50       96       46 (  92%)    2\n"),
              std::string::npos)
        << trace.text();
    EXPECT_NE(trace.text().find("  Total Memory Added      "), std::string::npos);

    trace.clear();
    _HReport("report.cpp", 6);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(trace.text().rfind("HReport called at report.cpp 6\n"
                                 "\n   Block Size\t       In Use\t       Cached\t Total Blocks\t     Overhead \n",
                                 0),
              0u)
        << trace.text();
    EXPECT_NE(trace.text().find("++ Memory allocations > 131072 are not cached ++\n"), std::string::npos);
    // The blocks still in use are 20 + 40 + 10 bytes.
    EXPECT_NE(trace.text().find("Total Memory Requested         70\n"), std::string::npos) << trace.text();
    HFree(kept);
    HFree(added);
    HFree(added2);
  });
}

#if defined(__SANITIZE_ADDRESS__)
// A block the heap keeps for reuse is still off limits to the program.
TEST(DebugHeap, UseAfterFreeIsCaughtBySanitizer) {
  // The pointer refers to volatile data so that the compiler cannot drop the write to the freed
  // block.
  EXPECT_DEATH(
      {
        IMPInitialized = 1;
        volatile char* p = static_cast<char*>(HMalloc(10));
        HFree(const_cast<char*>(p));
        p[0] = 1;
      },
      "use-after-poison");
}
#endif

TEST(DebugHeap, StringOfNullIsEmpty) {
  HeapText empty(_HString(nullptr));
  EXPECT_STREQ(empty.get(), "");
}

}  // namespace

}  // namespace debugheap_test

/*
 * Checks the process-wide table that maps a file handle to its name, type, index, flags and
 * reference count, and the Promote routine that moves a found record to the front of a linked
 * list. Entries are added with fpAlloc, looked up or changed through their handle and removed with
 * fpDealloc. A lookup also reorders the table, so tests that check order depend on which calls
 * came before. The fixture removes the entries made through its helper, since the counts and lists
 * cover the whole table.
 */
#include "base/low/fptable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/promote.h"
#include "testsupport.h"

namespace fptable_test {

namespace {

void ToStderr(const char* text) { std::fputs(text, stderr); }

// Every test leaves the process-wide table as it found it.
class FpTableTest : public ::testing::Test {
 protected:
  void TearDown() override {
    for (void* h : made_) fpDealloc(h);
  }
  // Entries made here are released by TearDown. Tests that remove an entry themselves call fpAlloc
  // directly instead.
  void* Make(const char* name, int format, void* handle = nullptr) {
    void* h = fpAlloc(name, format, handle);
    made_.push_back(h);
    return h;
  }
  std::vector<void*> made_;
};

TEST_F(FpTableTest, EntryWithoutHandleGetsUniqueHandleAndDefaults) {
  char name[] = "first.pix";
  void* a = Make(name, 11);
  void* b = Make("second.pix", 12);
  std::strcpy(name, "XXXXX.xxx");  // the table keeps its own copy
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(fpValidate(a), 1);
  EXPECT_STREQ(fp2filename(a), "first.pix");
  EXPECT_EQ(fp2type(a), 11);
  EXPECT_EQ(fp2index(a), -1);
  EXPECT_EQ(fpTestFlag(a, 0x7f), 0);
  EXPECT_EQ(fpGetRefCount(a), 1);
  EXPECT_EQ(fpSETindex(a, 7), 1);
  EXPECT_EQ(fp2index(a), 7);
  EXPECT_EQ(fp2index(b), -1);
}

TEST_F(FpTableTest, GivenHandleIsTheKey) {
  // Only the address of this variable matters; it serves as the key and comes back unchanged.
  int stream = 0;
  void* h = Make("data.txt", 4, &stream);
  EXPECT_EQ(h, &stream);
  EXPECT_EQ(fp2type(&stream), 4);
}

TEST_F(FpTableTest, AHandleRegisteredTwiceAnswersWithItsOlderEntryOnceTheNewerGoes) {
  int stream = 0;
  void* other = Make("other", 2);
  fpAlloc("older", 3, &stream);
  fpAlloc("newer", 4, &stream);
  EXPECT_STREQ(fp2filename(&stream), "newer");
  fp2type(other);  // the newer entry is no longer first when it goes
  EXPECT_EQ(fpDealloc(&stream), 1);
  EXPECT_STREQ(fp2filename(&stream), "older");
  EXPECT_EQ(fpDealloc(&stream), 1);
  EXPECT_EQ(fpValidate(&stream), 0);
  EXPECT_EQ(fpDealloc(&stream), 0);
  EXPECT_STREQ(fp2filename(other), "other");
}

TEST_F(FpTableTest, ReferenceCountsAndRemoval) {
  // The test removes this entry itself, so it is not handed to the fixture.
  void* h = fpAlloc("counted.dat", 5, nullptr);
  EXPECT_EQ(fpReference(h), 2);
  EXPECT_EQ(fpGetRefCount(h), 2);
  EXPECT_EQ(fpDereference(h), 1);
  EXPECT_EQ(fpDealloc(h), 1);

  // The handle is now unknown to every operation.
  EXPECT_EQ(fpValidate(h), 0);
  // Failure values differ by call: 0 for the type, -1 for the index and the counts, and null for
  // the name. The flag setters report nothing, so the check after them shows that no flag was
  // stored.
  EXPECT_EQ(fp2type(h), 0);
  EXPECT_EQ(fp2index(h), -1);
  EXPECT_EQ(fp2filename(h), nullptr);
  EXPECT_EQ(fpGetRefCount(h), -1);
  EXPECT_EQ(fpReference(h), -1);
  EXPECT_EQ(fpDereference(h), -1);
  EXPECT_EQ(fpSETindex(h, 3), 0);
  EXPECT_EQ(fpRealloc(h, "x", 9), 0);
  fpSETflag(h, FPF_WRITE);
  EXPECT_EQ(fpTestFlag(h, FPF_WRITE), 0);
  EXPECT_EQ(fpDealloc(h), 0);
  EXPECT_EQ(fpValidate(nullptr), 0);
}

TEST_F(FpTableTest, FlagsAndRename) {
  void* h = Make("flags.dat", 1);
  fpSETflag(h, FPF_TXT | FPF_WRITE | FPF_SHARE);
  fpCLEARflag(h, FPF_WRITE);
  EXPECT_EQ(fpTestFlag(h, 0xff), FPF_TXT | FPF_SHARE);
  EXPECT_EQ(fpTestFlag(h, FPF_WRITE), 0);
  // Renaming returns the new format, 14, rather than a plain success value.
  EXPECT_EQ(fpRealloc(h, "renamed.dat", 14), 14);
  EXPECT_STREQ(fp2filename(h), "renamed.dat");
  EXPECT_EQ(fp2type(h), 14);
  EXPECT_EQ(fpTestFlag(h, FPF_SHARE), FPF_SHARE);  // rename keeps flags
}

TEST_F(FpTableTest, FileListIsMostRecentlyUsedFirst) {
  // Even with no entries the call returns an allocated array holding just the closing null, and
  // the caller has to free it.
  void** empty = fpFileList();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty[0], nullptr);
  std::free(empty);

  void* a = Make("a", 1);
  void* b = Make("b", 1);
  void* c = Make("c", 1);
  fp2type(a);  // a lookup moves the entry to the front
  // Adding a, b and c leaves the order c, b, a; looking up a then gives a, c, b.
  void** list = fpFileList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list[0], a);
  EXPECT_EQ(list[1], c);
  EXPECT_EQ(list[2], b);
  EXPECT_EQ(list[3], nullptr);
  std::free(list);
}

TEST_F(FpTableTest, FilesLowAbove450Streams) {
  // Has neither stream flag, so it must not be counted.
  Make("not a stream", 1);
  for (int i = 0; i < 450; ++i) {
    void* h = Make("s", 1);
    fpSETflag(h, i % 2 ? FPF_DKIO : FPF_STDIO);
  }
  EXPECT_EQ(DKOpenStreams(), 450);
  EXPECT_EQ(DKFilesLow(), 0);
  // Carries both stream flags yet counts once: the total goes from 450 to 451, the first value
  // reported as low on files.
  fpSETflag(Make("one more", 1), FPF_DKIO | FPF_STDIO);
  EXPECT_EQ(DKOpenStreams(), 451);
  EXPECT_EQ(DKFilesLow(), 1);
}

TEST_F(FpTableTest, DumpWritesOneLinePerEntry) {
  int stream = 0;
  // A made-up address is enough, as the handle is only compared and printed.
  Make("dumped.dat", 4, reinterpret_cast<void*>(0xabc0));
  void* h = Make("second.dat", 6, &stream);
  fpSETflag(h, FPF_TXT | FPF_DKIO | FPF_GDB);
  fpSETindex(h, 2);
  fpReference(h);
  std::vector<std::string> trace;
  {
    TraceCapture capture(1);
    EXPECT_EQ(fpDumpFiles(), 2);
    trace = capture.calls();
  }
  ASSERT_EQ(trace.size(), 2u);
  char expect[200];
  // After the name and the handle in hex come the type 6, the index 2, the reference count 2
  // raised by fpReference, and the names of the flags. The newer entry is written first.
  std::snprintf(expect, sizeof expect, "%-38s %8lx   6  2  2 TXT DKIO GDB \n", "second.dat",
                static_cast<unsigned long>(reinterpret_cast<uintptr_t>(&stream)));
  EXPECT_EQ(trace[0], expect);
  EXPECT_EQ(trace[1], "dumped.dat                                 abc0   4 -1  1 \n");
}

TEST(FpTableDeathTest, ExitListsOpenFilesWhenTracing) {
  // The child must end with the code given to IMPExit, and the name of the entry it left open must
  // appear on its error output.
  EXPECT_EXIT(
      {
        InstallDebugHandler(ToStderr);
        DebugMode = 1;
        fpAlloc("still-open.dat", 3, nullptr);
        IMPExit(3);
      },
      ::testing::ExitedWithCode(3), "still-open.dat");
}

struct Rec {
  Rec* next;
  const void* handle;
};

TEST(PromoteTest, MovesFoundRecordToFrontAndLeavesOthers) {
  int k1 = 0, k2 = 0, k3 = 0, other = 0;  // only their addresses matter
  Rec r3{nullptr, &k3}, r2{&r3, &k2}, r1{&r2, &k1};
  Rec* head = &r1;
  // The list k1, k2, k3 becomes k3, k1, k2, so r2 is now last and its link must be null.
  EXPECT_EQ(Promote(&k3, &head), 1);
  EXPECT_EQ(head, &r3);
  EXPECT_EQ(r3.next, &r1);
  EXPECT_EQ(r2.next, nullptr);
  EXPECT_EQ(Promote(&other, &head), 0);
  EXPECT_EQ(head, &r3);
  Rec* none = nullptr;
  EXPECT_EQ(Promote(&k1, &none), 0);
  EXPECT_EQ(none, nullptr);
}

}  // namespace

}  // namespace fptable_test

/*
 * Exercises memory managers that count bytes against their own quota and against one total and
 * limit shared by the process. A fake manager queues blocks of known size, so a test can see which
 * manager was asked to free memory and for how many bytes. The total and the limit outlive a test,
 * so the fixture measures from the total it finds and puts the limit back; tests without the
 * fixture restore what they change themselves.
 */
#include "base/render/objects/tyrnmemory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "base/xom/containers.h"
#include "render_testutil.h"

namespace tyrnmemory_test {

namespace {

constexpr int64_t GiB = int64_t{1} << 30;

// A manager of blocks, freed oldest first; it records every request.
class Pool : public TYRNMemoryManager {
 public:
  Pool(const char* name, int64_t quota) : TYRNMemoryManager(nullptr, name, quota) {}
  // The block is queued before it is counted, because AddMemUsed may call DiscardOldMem at once
  // and the new block must then be there to free.
  void Take(int64_t bytes) {
    blocks.push_back(bytes);
    AddMemUsed(bytes);
  }
  // Frees whole blocks until the request is met, so it can free more than asked. A negative count
  // empties the queue.
  int64_t DiscardOldMem(int64_t bytes) override {
    requests.push_back(bytes);
    int64_t freed = 0;
    while (!blocks.empty() && (bytes < 0 || freed < bytes)) {
      freed += blocks.front();
      SubMemFreed(blocks.front());
      blocks.pop_front();
    }
    return freed;
  }
  std::deque<int64_t> blocks;
  std::vector<int64_t> requests;
};

// Each test starts with a limit far above what it uses and leaves the
// limit as it found it.
class MemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = TYRNMemoryManager::GetTotalMemLimit();
    TYRNMemoryManager::SetTotalMemLimit(int64_t{1} << 62, 1);
    base = TYRNMemoryManager::GetTotalMemUsed();
  }
  void TearDown() override {
    // A manager's destructor leaves the total as it is.
    for (Pool* p : pools) {
      // Gives the pool's bytes back to the shared total, which would otherwise carry over into the
      // next test.
      p->SetMemUsed(0);
      p->DestroyNow();
    }
    TYRNMemoryManager::SetTotalMemLimit(saved, 1);
  }
  Pool* Make(const char* name, int64_t quota) {
    pools.push_back(new Pool(name, quota));
    return pools.back();
  }
  int64_t saved = 0;
  int64_t base = 0;
  std::vector<Pool*> pools;
};

TEST_F(MemoryTest, CountsQuotasAndTheLimitCheck) {
  Pool* a = Make("A", -5);
  EXPECT_EQ(a->GetMemQuota(), 0);
  a->SetMemQuota(100);
  TYRNMemoryManager::SetTotalMemLimit(base + 1000, 1);
  a->Take(600);
  a->Take(400);
  EXPECT_TRUE(a->requests.empty()) << "exactly at the limit";
  EXPECT_EQ(TYRNMemoryManager::IsOverLimit(0), 0);
  EXPECT_EQ(TYRNMemoryManager::IsOverLimit(1), 1);
  // The total becomes 1001 against 1000, so the request is 1; the oldest block of 600 goes and 401
  // stay.
  a->Take(1);
  EXPECT_EQ(a->requests, std::vector<int64_t>{1}) << "the overshoot, not the excess over quota";
  EXPECT_EQ(a->GetMemUsed(), 401);
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemUsed(), base + 401);
  EXPECT_EQ(a->IsOverQuota(0), 1);
  a->SetMemUsed(50);
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemUsed(), base + 50);
  EXPECT_EQ(a->IsOverQuota(50), 0);
  EXPECT_EQ(a->IsOverQuota(51), 1);
}

TEST_F(MemoryTest, OnlyManagersOverQuotaAreAskedFirst) {
  Pool* a = Make("A", 90);
  Pool* b = Make("B", 1000);
  a->Take(100);  // 10 over its quota
  b->Take(200);
  // The total is 300, hence a request for 4. Only A is over its quota, and its one block of 100
  // brings the total to 200.
  TYRNMemoryManager::SetTotalMemLimit(base + 296, 1);
  EXPECT_EQ(a->requests, std::vector<int64_t>{4});
  EXPECT_TRUE(b->requests.empty());
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemUsed(), base + 200);

  // A limit the program lowers may take from any manager.
  a->Take(30);
  // The total is 230, which is 130 too much. A frees its 30, and B, asked for the remaining 100,
  // gives up its block of 200.
  int64_t old = TYRNMemoryManager::SetTotalMemLimit(base + 100, 0);
  EXPECT_EQ(old, base + 296);
  EXPECT_EQ(a->requests, (std::vector<int64_t>{4, 130}));
  EXPECT_EQ(b->requests, std::vector<int64_t>{100});
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemUsed(), base);
}

TEST_F(MemoryTest, ByteCountsAre64Bit) {
  Pool* big = Make("Big", 30 * GiB);
  TYRNMemoryManager::SetTotalMemLimit(base + 32 * GiB, 1);
  big->Take(24 * GiB);
  big->Take(3 * GiB);
  EXPECT_EQ(big->GetMemUsed(), 27 * GiB);
  EXPECT_EQ(TYRNMemoryManager::GetTotalMemUsed(), base + 27 * GiB);
  EXPECT_TRUE(big->requests.empty());
  big->Take(4 * GiB);  // total 31 GiB: still within the limit, over no quota
  // The total reaches 33 GiB, 1 over the limit. The 24 GiB block goes and 9 GiB stay, the 9437184K
  // of the dump.
  big->Take(2 * GiB);
  EXPECT_EQ(big->requests, std::vector<int64_t>{1 * GiB});
  std::string dump = rendertest::DumpText(big);
  EXPECT_NE(dump.find("Limit=31457280K, Used=9437184K, TotalLimit="), std::string::npos) << dump;
}

TEST(MemoryLimit, DefaultIsAThirdOfTheMachineAtLeast25MB) {
  const char* saved = std::getenv("ZYQ_RAM_HINT");
  // Copied because setenv may invalidate the text that getenv returned; afterwards the pointer is
  // only compared with null.
  std::string keep = saved ? saved : "";
  struct Case {
    const char* megabytes;
    int64_t expected;
  };
  // 256 MB is 268435456 bytes, a third of which rounds down to 89478485. A third of 30 MB is
  // 10485760, below the floor of 25000000.
  const Case cases[] = {{"256", 89478485}, {"24576", 8589934592}, {"30", 25000000}};
  for (const Case& c : cases) {
    setenv("ZYQ_RAM_HINT", c.megabytes, 1);
    EXPECT_EQ(TYRNMemoryManager::GetDefaultMemoryLimit(), c.expected) << c.megabytes;
  }
  if (saved)
    setenv("ZYQ_RAM_HINT", keep.c_str(), 1);
  else
    unsetenv("ZYQ_RAM_HINT");
}

TEST(MemoryLimit, WithoutManagersOnlyTheLimitChanges) {
  if (TYRNMemoryManager::GetMemoryManagersRef()) GTEST_SKIP() << "managers of other tests are alive";
  std::string trace;
  {
    TraceCapture capture(1);
    int64_t old = TYRNMemoryManager::SetTotalMemLimit(12345, 0);
    // Putting the old limit back is a second call inside the capture, so the message is expected
    // twice.
    EXPECT_EQ(TYRNMemoryManager::SetTotalMemLimit(old, 0), 12345);
    trace = capture.text();
  }
  EXPECT_EQ(trace,
            "SetTotalMemLimit() - No memory managers registered.\nSetTotalMemLimit() - No memory managers "
            "registered.\n");
}

TEST(MemoryMutex, PlatformOperationsAreNotProvided) {
  TYRNMutex* m = new TYRNMutex(nullptr, "M");
  EXPECT_EQ(m->Lock(), TYRNMutexNotSupported);
  EXPECT_EQ(m->TryLock(), 4);
  EXPECT_EQ(m->Unlock(), 4);
  EXPECT_EQ(m->GetState(), TYRNMutexUnlocked);
  EXPECT_STREQ(m->GetStateString(), "Unlocked");
  EXPECT_EQ(m->IsA("TYRNObject"), 1);
  m->DestroyNow();
}

}  // namespace

}  // namespace tyrnmemory_test

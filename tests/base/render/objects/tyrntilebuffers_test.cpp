#include "base/render/objects/tyrntilebuffers.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <thread>
#include <vector>

#include "base/render/objects/tyrntile.h"
#include "tile_testutil.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace tyrntilebuffers_test {

namespace {

const int64_t kBlock = int64_t{2} << 20;

#if defined(__SANITIZE_ADDRESS__)
bool Poisoned(const unsigned char* byte) { return __asan_address_is_poisoned(byte) != 0; }
#endif

// Every size, from the heap or from the blocks, gives whole buffers of their
// own; the byte past each, and a buffer given back, are poisoned for the
// sanitizer, so that overruns and uses after freeing are still caught.
TEST(TYRNTileBuffers, EachBufferIsWholeAndItsOwnAndOverrunsAreCaught) {
  const int64_t sizes[] = {1, 40, 4095, 4096, 4097, 16129, 40000, 262144, 262145, int64_t{1} << 20};
  for (int64_t bytes : sizes) {
    SCOPED_TRACE(bytes);
    std::vector<unsigned char*> buffers;
    for (int i = 0; i < 3; ++i) {
      unsigned char* buffer = TYRNTakeTileBuffer(bytes);
      ASSERT_NE(buffer, nullptr);
      std::fill(buffer, buffer + bytes, static_cast<unsigned char>(0x41 + i));
      buffers.push_back(buffer);
    }
    for (size_t i = 0; i < buffers.size(); ++i) {
      const unsigned char* buffer = buffers[i];
      EXPECT_EQ(std::count(buffer, buffer + bytes, static_cast<unsigned char>(0x41 + i)), bytes);
#if defined(__SANITIZE_ADDRESS__)
      EXPECT_FALSE(Poisoned(buffer) || Poisoned(buffer + bytes - 1));
      EXPECT_TRUE(Poisoned(buffer + bytes));
#endif
    }
    // One more keeps the block of the others in use (an empty block is
    // unmapped, and a step into it stops the program anyway).
    unsigned char* last = TYRNTakeTileBuffer(bytes);
    for (unsigned char* buffer : buffers) {
      TYRNGiveTileBuffer(buffer);
#if defined(__SANITIZE_ADDRESS__)
      EXPECT_TRUE(Poisoned(buffer));
#endif
    }
    TYRNGiveTileBuffer(last);
  }
  EXPECT_EQ(TYRNTakeTileBuffer(0), nullptr);
  TYRNGiveTileBuffer(nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(TYRNTileBuffers, AWriteOnePastATilesSamplesStopsTheProgram) {
  EXPECT_DEATH(
      {
        unsigned char* buffer = TYRNTakeTileBuffer(127 * 127);
        buffer[127 * 127] = 1;
      },
      "use-after-poison");
}
#endif

// Blocks never outnumber what the most buffers in use at once need, however
// buffers come and go, and all go back to the system with the buffers.
TEST(TYRNTileBuffers, BlocksFollowTheBuffersInUse) {
  // A size no other test uses: the blocks of its slot size are this test's.
  const int64_t bytes = 20000;
  const int64_t perBlock = kBlock / 20480;
  const int64_t before = TYRNTileBufferBlockBytes();
  std::vector<unsigned char*> live;
  int64_t peak = 0;
  uint32_t seed = 12345;
  for (int step = 0; step < 3000; ++step) {
    seed = seed * 1103515245u + 12345u;
    const bool give = !live.empty() && (live.size() >= 300 || (seed >> 16) % 3 == 0);
    if (give) {
      const size_t at = (seed >> 8) % live.size();
      TYRNGiveTileBuffer(live[at]);
      live[at] = live.back();
      live.pop_back();
    } else {
      live.push_back(TYRNTakeTileBuffer(bytes));
      ASSERT_NE(live.back(), nullptr);
      live.back()[0] = 1;
    }
    peak = std::max(peak, static_cast<int64_t>(live.size()));
    ASSERT_LE(TYRNTileBufferBlockBytes() - before, (peak + perBlock - 1) / perBlock * kBlock) << "step " << step;
  }
  for (unsigned char* buffer : live) TYRNGiveTileBuffer(buffer);
  EXPECT_EQ(TYRNTileBufferBlockBytes(), before);
}

// Buffers given back while others keep their blocks in use give their
// pages back to the system once many lie idle: at most 8 MiB of them stay.
TEST(TYRNTileBuffers, IdleBuffersGiveTheirPagesBack) {
  const int64_t bytes = 24000;  // slots of 24 KiB, used by no other test
  std::vector<unsigned char*> buffers;
  for (int i = 0; i < 1000; ++i) {
    buffers.push_back(TYRNTakeTileBuffer(bytes));
    std::fill(buffers.back(), buffers.back() + bytes, 7);
  }
  // One buffer kept in each block, so that none goes back whole.
  std::map<uintptr_t, unsigned char*> kept;
  std::vector<unsigned char*> given;
  for (unsigned char* buffer : buffers) {
    const uintptr_t block = reinterpret_cast<uintptr_t>(buffer) & ~static_cast<uintptr_t>(kBlock - 1);
    if (kept.emplace(block, buffer).second) continue;
    TYRNGiveTileBuffer(buffer);
    given.push_back(buffer);
  }
  ASSERT_GT(given.size() * 24576, size_t{16} << 20);
  size_t resident = 0;
  for (unsigned char* buffer : given) {
    unsigned char pages[6];
    ASSERT_EQ(mincore(buffer, 24576, pages), 0);
    for (unsigned char page : pages) resident += page & 1;
  }
  EXPECT_LE(resident * 4096, size_t{8} << 20);
  for (auto& entry : kept) {
    EXPECT_EQ(entry.second[bytes - 1], 7);
    TYRNGiveTileBuffer(entry.second);
  }
}

// Pages resident in the given blocks.
size_t ResidentPages(const std::map<uintptr_t, bool>& blocks) {
  size_t resident = 0;
  for (auto& entry : blocks) {
    std::vector<unsigned char> pages(static_cast<size_t>(kBlock / 4096));
    if (mincore(reinterpret_cast<void*>(entry.first), static_cast<size_t>(kBlock), pages.data()) != 0) return SIZE_MAX;
    for (unsigned char page : pages) resident += page & 1;
  }
  return resident;
}

// The pages of new blocks are made beside the caller: blocks that go back
// at once, while their pages may still be in the making, keep none of
// them, and stay poisoned for the sanitizer.
TEST(TYRNTileBuffers, BlocksGivenBackAtOnceKeepNoPages) {
  const int64_t bytes = 250000;  // eight to a block, a size no other test uses
  for (int round = 0; round < 3; ++round) {
    std::vector<unsigned char*> buffers;
    for (int i = 0; i < 8 * 12; ++i) buffers.push_back(TYRNTakeTileBuffer(bytes));
    buffers.front()[0] = 5;
    buffers.back()[bytes - 1] = 6;
    EXPECT_EQ(buffers.front()[0] + buffers.back()[bytes - 1], 11);
    std::map<uintptr_t, bool> blocks;
    for (size_t i = 0; i < buffers.size(); ++i) {
      blocks[reinterpret_cast<uintptr_t>(buffers[i]) & ~static_cast<uintptr_t>(kBlock - 1)] = true;
      TYRNGiveTileBuffer(buffers[i]);
      // The last round pauses with half its blocks gone.
      if (round == 2 && i == buffers.size() / 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_EQ(blocks.size(), 12u);
    // A pause while they went back (a crowded machine's) is a lull: a page
    // maker may then be making one of these addresses' pages ahead, and
    // gives them back once it finds no block left in use. Pages made after
    // a block went would stay for good.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    size_t resident = ResidentPages(blocks);
    while (resident != 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      resident = ResidentPages(blocks);
    }
    EXPECT_EQ(resident, 0u) << "round " << round;
    EXPECT_EQ(TYRNTileBufferAheadBytes(), 0);
#if defined(__SANITIZE_ADDRESS__)
    for (auto& entry : blocks) EXPECT_TRUE(Poisoned(reinterpret_cast<unsigned char*>(entry.first)));
#endif
  }
}

// Once the caller takes no block for a while, the page makers make the
// pages of free blocks ahead, up to half the blocks in use; the next block
// taken has its pages before any byte of it is touched, and blocks made
// ahead go with the blocks in use.
TEST(TYRNTileBuffers, BlocksTakenAfterALullHaveTheirPagesMade) {
  const int64_t bytes = 180000;  // eleven to a block, a size no other test uses
  const int64_t before = TYRNTileBufferBlockBytes();
  std::vector<unsigned char*> buffers;
  while (TYRNTileBufferBlockBytes() - before < 8 * kBlock) {
    buffers.push_back(TYRNTakeTileBuffer(bytes));
    std::fill(buffers.back(), buffers.back() + bytes, static_cast<unsigned char>(buffers.size()));
  }
  const int64_t ahead = std::min<int64_t>(16, TYRNTileBufferBlockBytes() / kBlock / 2) * kBlock;
  // The makers' lull is a few milliseconds; a crowded machine may take far
  // longer to give them their turn.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (TYRNTileBufferAheadBytes() < ahead && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_EQ(TYRNTileBufferAheadBytes(), ahead);

  // Buffers of a block of their own: the first of the next block.
  std::vector<unsigned char*> next;
  for (int64_t blocks = TYRNTileBufferBlockBytes(); TYRNTileBufferBlockBytes() == blocks;)
    next.push_back(TYRNTakeTileBuffer(bytes));
  const uintptr_t block = reinterpret_cast<uintptr_t>(next.back()) & ~static_cast<uintptr_t>(kBlock - 1);
  std::vector<unsigned char> pages(static_cast<size_t>(kBlock / 4096));
  ASSERT_EQ(mincore(reinterpret_cast<void*>(block), static_cast<size_t>(kBlock), pages.data()), 0);
  EXPECT_EQ(std::count_if(pages.begin(), pages.end(), [](unsigned char page) { return (page & 1) == 0; }), 0);
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_TRUE(Poisoned(next.back() + bytes));
#endif

  for (size_t i = 0; i < buffers.size(); ++i) {
    ASSERT_EQ(buffers[i][0], static_cast<unsigned char>(i + 1)) << i;
    ASSERT_EQ(buffers[i][bytes - 1], static_cast<unsigned char>(i + 1)) << i;
    TYRNGiveTileBuffer(buffers[i]);
  }
  for (unsigned char* buffer : next) TYRNGiveTileBuffer(buffer);
  EXPECT_EQ(TYRNTileBufferBlockBytes(), before);
  EXPECT_LE(TYRNTileBufferAheadBytes(), before / 2);
}

}  // namespace

}  // namespace tyrntilebuffers_test

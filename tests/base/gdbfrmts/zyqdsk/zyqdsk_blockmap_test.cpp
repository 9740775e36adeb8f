// System block maps: the directory a sync writes, checked from the raw
// bytes, block reuse through the free list, and damaged directories.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_blockmap_test {

namespace {

using zyqtest::BlockMap;
using zyqtest::File;

// Runs a body that should fail inside a trap of its own: the error number
// and text of the failure.
template <class F>
std::pair<int, std::string> Failure(F&& body) {
  if (IMPTrapHere(body)) return {0, ""};
  return {imp_errno, imp_errstring ? imp_errstring : ""};
}

// Overwrites bytes of a file at an offset.
void Patch(const std::string& path, size_t at, const std::string& bytes) {
  std::string all = zyqtest::Slurp(path);
  all.replace(at, bytes.size(), bytes);
  WriteFile(path, all);
}

TEST(ZyqdskBlockMap, FirstSyncWritesTheDirectory) {
  TempDir dir;
  const std::string path = dir.file("map.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  int layer = -1;
  ASSERT_TRUE(IMPTrapHere([&] {
    layer = IDBSysCreateLayer(fp, IDB_SYS_LAYER_TILED);
    IDBSysByteIO(fp, layer, 8190, 10, 1, const_cast<char*>("0123456789"));
    EXPECT_EQ(IDBSysGetLayerLength(fp, layer), 8200);
  })) << imp_errstring;
  EXPECT_EQ(layer, 0);
  // Nothing reaches the file before the sync.
  EXPECT_EQ(File(path).segmentNamed("SysBMDir"), 0);
  ASSERT_EQ(IDBSync(fp), 1) << imp_errstring;
  ASSERT_EQ(IDBClose(fp), 0);

  File f(path);
  const int dirSegment = f.segmentNamed("SysBMDir");
  const int dataSegment = f.segmentNamed("SysBData");
  ASSERT_GT(dirSegment, 0);
  ASSERT_GT(dataSegment, 0);
  EXPECT_EQ(f.entry(dirSegment).type, 182);
  EXPECT_EQ(f.entry(dirSegment).size, 12);
  // One growth: the header and 256 data blocks.
  EXPECT_EQ(f.entry(dataSegment).type, 182);
  EXPECT_EQ(f.entry(dataSegment).size, 258);
  zyqtest::Entry d = f.entry(dirSegment);
  const std::string raw = f.segmentData(d, 1, 10);
  EXPECT_EQ(raw.substr(0, 34), "VERSION  1       1      16       2");
  EXPECT_EQ(raw.substr(34, 478), std::string(478, ' '));
  // Block entries from 512, 28 bytes each, then the layer entry.
  EXPECT_EQ(raw.substr(512, 28), std::string(MkName("%4d       0       0       1", dataSegment)));
  EXPECT_EQ(raw.substr(540, 28), std::string(MkName("%4d       1       0      -1", dataSegment)));
  EXPECT_EQ(raw.substr(512 + 15 * 28, 28), std::string(MkName("%4d      15      -1      -1", dataSegment)));
  EXPECT_EQ(raw.substr(512 + 16 * 28, 24), "   2       0        8200");

  BlockMap map(f);
  EXPECT_EQ(map.stream(0).substr(8190), "0123456789");
  EXPECT_EQ(map.stream(0).substr(0, 8190), std::string(8190, '\0'));

  // The directory loads again with the file.
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  char back[12] = {};
  ASSERT_TRUE(IMPTrapHere([&] { IDBSysByteIO(fp, 0, 8189, 11, 0, back); })) << imp_errstring;
  EXPECT_EQ(std::string(back + 1, 10), "0123456789");
  IDBClose(fp);
}

TEST(ZyqdskBlockMap, StreamsSurviveReopeningAndReadsNeverGrowTheLayer) {
  TempDir dir;
  const std::string path = dir.file("streams.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // Two layers interleaved over several growths, written in pieces of
  // every alignment.
  std::vector<uint8_t> a(300000), b(70001);
  for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<uint8_t>(i * 7 + i / 251);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(255 - i % 253);
  ASSERT_TRUE(IMPTrapHere([&] {
    EXPECT_EQ(IDBSysCreateLayer(fp, 2), 0);
    EXPECT_EQ(IDBSysCreateLayer(fp, 2), 1);
    for (size_t at = 0, step = 1; at < a.size(); at += step, step = step * 3 % 40000 + 1) {
      size_t n = std::min(step, a.size() - at);
      IDBSysByteIO(fp, 0, static_cast<int64_t>(at), static_cast<int64_t>(n), 1, a.data() + at);
      if (at < b.size()) {
        size_t m = std::min(n, b.size() - at);
        IDBSysByteIO(fp, 1, static_cast<int64_t>(at), static_cast<int64_t>(m), 1, b.data() + at);
      }
    }
  })) << imp_errstring;
  ASSERT_EQ(IDBClose(fp), 0);

  File f(path);
  BlockMap map(f);
  ASSERT_EQ(map.layers.size(), 2u);
  EXPECT_EQ(map.stream(0), std::string(a.begin(), a.end()));
  EXPECT_EQ(map.stream(1), std::string(b.begin(), b.end()));

  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> back(a.size());
  std::vector<uint8_t> tail(100, 0xEE);
  ASSERT_TRUE(IMPTrapHere([&] {
    IDBSysByteIO(fp, 0, 0, static_cast<int64_t>(back.size()), 0, back.data());
    // Past the end: zeros, and the layer keeps its length.
    IDBSysByteIO(fp, 1, 70001 - 50, 100, 0, tail.data());
    EXPECT_EQ(IDBSysGetLayerLength(fp, 1), 70001);
  })) << imp_errstring;
  EXPECT_EQ(back, a);
  EXPECT_EQ(std::vector<uint8_t>(tail.begin(), tail.begin() + 50), std::vector<uint8_t>(b.end() - 50, b.end()));
  EXPECT_EQ(std::vector<uint8_t>(tail.begin() + 50, tail.end()), std::vector<uint8_t>(50, 0));
  IDBClose(fp);
}

// Reads of pieces of blocks take the following blocks ahead: reads and
// writes of both layers mixed, of every alignment, partial writes left in
// the write cache among them, always read back what was last written.
TEST(ZyqdskBlockMap, ReadsAfterWritesSeeTheLatestBytesWhateverWasReadAhead) {
  TempDir dir;
  const std::string path = dir.file("ahead.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  std::vector<uint8_t> model[2] = {std::vector<uint8_t>(400000), std::vector<uint8_t>(90000)};
  for (size_t i = 0; i < model[0].size(); ++i) model[0][i] = static_cast<uint8_t>(i * 7 + i / 251);
  for (size_t i = 0; i < model[1].size(); ++i) model[1][i] = static_cast<uint8_t>(255 - i % 253);
  uint32_t seed = 12345;
  const auto next = [&seed](uint32_t below) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % below;
  };
  int mismatches = 0;
  ASSERT_TRUE(IMPTrapHere([&] {
    IDBSysCreateLayer(fp, 2);
    IDBSysCreateLayer(fp, 2);
    // Layer 0 mostly in long runs of blocks, layer 1 between them.
    for (size_t at = 0; at < model[0].size(); at += 50000) {
      IDBSysByteIO(fp, 0, static_cast<int64_t>(at),
                   std::min<int64_t>(50000, static_cast<int64_t>(model[0].size() - at)), 1, model[0].data() + at);
      if (at < model[1].size())
        IDBSysByteIO(fp, 1, static_cast<int64_t>(at),
                     std::min<int64_t>(50000, static_cast<int64_t>(model[1].size() - at)), 1, model[1].data() + at);
    }
    std::vector<uint8_t> back;
    int op = 0;
    const auto write = [&](int layer, size_t at, size_t n) {
      std::vector<uint8_t>& m = model[layer];
      n = std::min(n, m.size() - at);
      for (size_t i = 0; i < n; ++i) m[at + i] = static_cast<uint8_t>(op + i);
      IDBSysByteIO(fp, layer, static_cast<int64_t>(at), static_cast<int64_t>(n), 1, m.data() + at);
    };
    const auto read = [&](int layer, size_t at, size_t n) {
      const std::vector<uint8_t>& m = model[layer];
      n = std::min(n, m.size() - at);
      back.assign(n, 0xEE);
      IDBSysByteIO(fp, layer, static_cast<int64_t>(at), static_cast<int64_t>(n), 0, back.data());
      if (!std::equal(back.begin(), back.end(), m.begin() + static_cast<std::ptrdiff_t>(at))) mismatches++;
    };
    // A whole block written straight to the file after it was read ahead.
    read(0, 100, 10);
    write(0, 2 * 8192, 8192);
    read(0, 2 * 8192 + 5, 100);
    // A block written in the cache, then sent to the file by the next one.
    read(0, 100, 10);
    op = 1;
    write(0, 3 * 8192 + 7, 30);
    write(0, 40 * 8192 + 7, 30);
    read(0, 3 * 8192, 100);
    // Then reads and writes of both layers mixed: tile-sized and smaller
    // pieces, and now and then whole blocks.
    for (op = 2; op < 400; ++op) {
      const int layer = static_cast<int>(next(4) == 0);
      const size_t size = next(5) == 0 ? 8192 * (1 + next(3)) : 1 + next(17000);
      const size_t at = next(5) == 0 ? 8192 * next(static_cast<uint32_t>(model[layer].size() / 8192))
                                     : next(static_cast<uint32_t>(model[layer].size() - size));
      if (next(4) == 0)
        write(layer, at, size);
      else
        read(layer, at, size);
    }
    // Reads that cover whole blocks take them straight from the file: a
    // piece left in the write cache in one of them, or at either end, is
    // seen all the same; so is a whole block written after a small read
    // took it ahead.
    const size_t span = 5 * 8192 + 100;
    for (const size_t cachedAt : {span + 2 * 8192 + 10, span + 50, span + 4 * 8192 + 3}) {
      read(0, span, 4 * 8192);
      write(0, cachedAt, 20);
      read(0, span, 4 * 8192);
      ++op;
    }
    read(0, 12 * 8192 + 5, 10);
    write(0, 14 * 8192, 8192);
    read(0, 12 * 8192 + 5, 4 * 8192);
    // After a length change: bytes past a shortened end read as zeros, and
    // the blocks the layer then grows by read back what was written.
    const size_t shorter = 5 * 8192 + 300;
    read(1, 3 * 8192 + 7, 3 * 8192);
    IDBSysSetLayerLength(fp, 1, static_cast<int64_t>(shorter));
    model[1].resize(shorter);
    back.assign(3 * 8192, 0xEE);
    IDBSysByteIO(fp, 1, 3 * 8192 + 7, 3 * 8192, 0, back.data());
    std::vector<uint8_t> expected(model[1].begin() + 3 * 8192 + 7, model[1].end());
    expected.resize(back.size(), 0);
    EXPECT_EQ(back, expected);
    model[1].resize(shorter + 3 * 8192 - 50);
    write(1, shorter - 50, 3 * 8192);
    read(1, shorter - 4000, 3 * 8192 + 17);
    read(1, 0, model[1].size());
  })) << imp_errstring;
  EXPECT_EQ(mismatches, 0);
  ASSERT_EQ(IDBClose(fp), 0);
  File f(path);
  BlockMap map(f);
  EXPECT_EQ(map.stream(0), std::string(model[0].begin(), model[0].end()));
  EXPECT_EQ(map.stream(1), std::string(model[1].begin(), model[1].end()));
}

TEST(ZyqdskBlockMap, DeletedBlocksHeadTheFreeListAndAreReused) {
  TempDir dir;
  const std::string path = dir.file("reuse.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  std::string bytes(3 * 8192, 'x');
  ASSERT_TRUE(IMPTrapHere([&] {
    IDBSysCreateLayer(fp, 2);  // layer 0: entries 0..2
    IDBSysByteIO(fp, 0, 0, 3 * 8192, 1, bytes.data());
    IDBSysCreateLayer(fp, 2);  // layer 1: entry 3
    IDBSysByteIO(fp, 1, 0, 1, 1, bytes.data());
    IDBSysCreateLayer(fp, 2);  // layer 2: no blocks
  })) << imp_errstring;
  ASSERT_EQ(IDBSync(fp), 1);
  EXPECT_EQ(BlockMap(File(path)).freeHead, 4);

  // A layer without blocks leaves the free list as it is.
  ASSERT_TRUE(IMPTrapHere([&] { IDBSysDeleteLayer(fp, 2); }));
  ASSERT_EQ(IDBSync(fp), 1);
  EXPECT_EQ(BlockMap(File(path)).freeHead, 4);

  ASSERT_TRUE(IMPTrapHere([&] { IDBSysDeleteLayer(fp, 0); }));
  ASSERT_EQ(IDBSync(fp), 1);
  {
    File f(path);
    BlockMap map(f);
    EXPECT_EQ(map.freeHead, 0);
    EXPECT_EQ(map.blocks[2].next, 4);
    EXPECT_EQ(map.blocks[0].layer, -1);
    EXPECT_EQ(map.layers[0].type, 1);
    EXPECT_EQ(map.layers[0].first, -1);
    EXPECT_EQ(map.layers[0].length, 0);
  }
  // The next layer that grows takes them first, without a new growth.
  ASSERT_TRUE(IMPTrapHere([&] { IDBSysByteIO(fp, 1, 8192, 2 * 8192, 1, bytes.data()); })) << imp_errstring;
  ASSERT_EQ(IDBClose(fp), 0);
  File f(path);
  BlockMap map(f);
  EXPECT_EQ(map.blockCount, 16);
  EXPECT_EQ(map.layers[1].first, 3);
  EXPECT_EQ(map.blocks[3].next, 0);
  EXPECT_EQ(map.blocks[0].next, 1);
  EXPECT_EQ(map.blocks[1].next, -1);
  EXPECT_EQ(map.freeHead, 2);
  EXPECT_EQ(map.stream(1).size(), 3u * 8192);
}

TEST(ZyqdskBlockMap, DamagedDirectoriesEndInAnErrorNeverAHang) {
  TempDir dir;
  const std::string path = dir.file("good.zyq");
  FILE* fp = zyqtest::NewBandFile(path, 8, 8, 1);
  ASSERT_NE(fp, nullptr);
  // 17 blocks: two growths, 32 block entries.
  std::string bytes(16 * 8192 + 1, 'y');
  ASSERT_TRUE(IMPTrapHere([&] {
    IDBSysCreateLayer(fp, 2);
    IDBSysByteIO(fp, 0, 0, static_cast<int64_t>(bytes.size()), 1, bytes.data());
  }));
  ASSERT_EQ(IDBClose(fp), 0);
  const File good(path);
  ASSERT_EQ(BlockMap(good).blockCount, 32);
  const size_t data = good.Block(good.entry(good.segmentNamed("SysBMDir")).start + 2);
  const auto blockEntry = [&](int i) { return data + 512 + 28 * static_cast<size_t>(i); };

  struct Case {
    const char* name;
    size_t at;
    std::string bytes;
    const char* message;  // null: any error
  };
  const Case cases[] = {
      {"a chain naming entry 40 of 32", blockEntry(0) + 20, "      40", "Invalid block number: 40 of 32"},
      {"a chain looping back", blockEntry(5) + 20, "       2", nullptr},
      {"a layer longer than its blocks", blockEntry(32) + 12, "      999999", nullptr},
      {"more entries than the directory holds", data + 18, "  999999", nullptr},
      {"a block outside its segment", blockEntry(0) + 4, "    9999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string copy = dir.file("bad.zyq");
    WriteFile(copy, good.bytes);
    Patch(copy, c.at, c.bytes);
    FILE* bad = IDBOpen(copy.c_str(), "r+");
    ASSERT_NE(bad, nullptr) << imp_errstring;
    std::vector<char> out(bytes.size());
    auto failure = Failure([&] { IDBSysByteIO(bad, 0, 0, static_cast<int64_t>(out.size()), 0, out.data()); });
    EXPECT_NE(failure.first, 0);
    if (c.message) {
      EXPECT_NE(failure.second.find(c.message), std::string::npos) << failure.second;
    }
    IDBClose(bad);
    // Nothing was grown or rewritten by the failed load.
    EXPECT_EQ(zyqtest::Slurp(copy).size(), good.bytes.size());
  }
}

}  // namespace

}  // namespace zyqdsk_blockmap_test

// Segment storage: entries, creation and reuse, data blocks and growth,
// moves, compaction, and what a failed extension leaves behind.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/utilities.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_segments_test {

namespace {

// A small writable BAND file (64 x 64, one 8U channel) without segments.
FILE* NewFile(const std::string& path) { return zyqtest::NewBandFile(path, 64, 64, 1); }

std::vector<char> Blocks(int count, char fill) { return std::vector<char>(static_cast<size_t>(count) * 512, fill); }

TEST(ZyqdskSegments, EntryChoiceSizesAndReuse) {
  TempDir dir;
  std::string path = dir.file("s.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  const int fileBlocks = IDBGetInfo(fp)->fileBlocks;
  // Metadata segments take entries from the end, others from the start.
  EXPECT_EQ(IDBSegCreate(fp, "METADATA", "meta", 182, 0), 1024);
  EXPECT_EQ(IDBSegCreate(fp, "SIG", "signatures", 121, 0), 1);
  // A size of 0 leaves the choice to the type: 180 gets its two header blocks alone, while 121
  // above gets 14 blocks.
  EXPECT_EQ(IDBSegCreate(fp, "BIN", "header only", 180, 0), 2);
  EXPECT_EQ(IDBSegCreate(fp, "BITS", "bitmap", 101, 0), 3);
  // The name field holds 8 characters, and this name has 11. The call returns 0, which is no valid
  // segment number.
  EXPECT_EQ(IDBSegCreate(fp, "TOOLONGNAME", "x", 180, 0), 0);
  EXPECT_EQ(imp_errno, 11);
  // The reader below opens the path on its own, so changes must reach the disk first.
  IDBSync(fp);

  zyqtest::File f(path);
  // Listed in creation order, not by segment number, because next runs through the file from one
  // entry to the following one.
  struct Expect {
    int segment;
    char state;
    int type;
    const char* name;
    int64_t size;
  } expected[] = {{1024, 'A', 182, "METADATA", 2},
                  {1, 'A', 121, "SIG", 14},
                  {2, 'A', 180, "BIN", 2},
                  {3, 'A', 101, "BITS", (64 * 64 + 4095) / 4096 + 2}};
  // Block numbers count from 1, so the first appended segment starts one past the old last block.
  // The four sizes add up to 2 + 14 + 2 + 3 = 21 blocks.
  int64_t next = fileBlocks + 1;
  for (const Expect& e : expected) {
    zyqtest::Entry got = f.entry(e.segment);
    EXPECT_EQ(got.state, e.state) << e.segment;
    EXPECT_EQ(got.type, e.type);
    EXPECT_EQ(got.name, e.name);
    EXPECT_EQ(got.size, e.size);
    EXPECT_EQ(got.start, next);  // appended in creation order
    next += e.size;
  }
  EXPECT_EQ(f.h.fileBlocks, next - 1);
  // The bitmap's format-dependent area.
  zyqtest::Entry bits = f.entry(3);
  EXPECT_EQ(f.bytes.substr(f.Block(bits.start) + 160, 80),
            "               0               0              64              64              -1");

  // A deleted 14-block signature segment gives its entry and blocks to the
  // next one, in place; other types with other sizes do not take them.
  int64_t sigStart = f.entry(1).start;
  IDBSegDelete(fp, 1);
  // A deleted entry is passed over by the search, which reports -1 when nothing matches.
  EXPECT_EQ(IDBSegNext(fp, 121, 0), -1);
  EXPECT_EQ(IDBSegCreate(fp, "SIG2", "again", 121, 0), 1);
  IDBSync(fp);
  zyqtest::File g(path);
  EXPECT_EQ(g.entry(1).start, sigStart);
  EXPECT_EQ(g.entry(1).name, "SIG2");
  // Reuse in place must not lengthen the file.
  EXPECT_EQ(g.h.fileBlocks, f.h.fileBlocks);

  // Lookups.
  char state = 0;
  // Numbers outside 1 to 1024 report state 'E' instead of raising an error.
  IDBSegInfo(fp, 0, &state, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(state, 'E');
  IDBSegInfo(fp, 1025, &state, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(state, 'E');
  EXPECT_EQ(IDBSegNext(fp, 101, 0), 3);
  // The search begins behind the given segment, so segment 3 does not find itself again.
  EXPECT_EQ(IDBSegNext(fp, 101, 3), -1);
  IDBClose(fp);
}

TEST(ZyqdskSegments, GcpLookupsAcceptTheOlderType) {
  TempDir dir;
  FILE* fp = NewFile(dir.file("g.zyq"));
  ASSERT_NE(fp, nullptr);
  int old = IDBSegCreate(fp, "OLDGCP", "old", 213, 3);
  int current = IDBSegCreate(fp, "GCP", "new", 214, 0);
  // Asking for 214 also matches 213, but not the other way round: the search for 213 below passes
  // over the newer segment.
  EXPECT_EQ(IDBSegNext(fp, 214, 0), old);
  EXPECT_EQ(IDBSegNext(fp, 214, old), current);
  EXPECT_EQ(IDBSegNext(fp, 213, old), -1);
  int list[] = {old, current};
  EXPECT_TRUE(IMPTrap([&] { IDBSegCheck(fp, list, 2, 214, "gcpseg"); }));
  // Type 150 matches neither segment, and the message has to carry the caller's argument name.
  EXPECT_FALSE(IMPTrap([&] { IDBSegCheck(fp, list, 2, 150, "geoseg"); }));
  EXPECT_EQ(imp_errno, 20);
  EXPECT_NE(std::string(imp_errstring).find("geoseg"), std::string::npos);
  IDBClose(fp);
}

TEST(ZyqdskSegments, DataBlocksGrowInPlaceOrMoveToTheEnd) {
  TempDir dir;
  std::string path = dir.file("grow.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  int a = IDBSegCreate(fp, "A", "first", 180, 0);
  std::vector<char> one = Blocks(1, 'a');
  // The last segment of the file grows in place.
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, a, 1, 1, one.data(), 1); }));
  char st;
  int start = 0, size = 0;
  IDBSegInfo(fp, a, &st, nullptr, nullptr, &start, &size);
  const int aStart = start;
  // Two header blocks plus the one data block just written.
  EXPECT_EQ(size, 3);
  // The segment ends the file, at start + 3 - 1, which is what lets it grow without moving.
  EXPECT_EQ(IDBGetInfo(fp)->fileBlocks, start + 2);
  // One that is not last moves to the end first.
  int b = IDBSegCreate(fp, "B", "second", 180, 0);
  std::vector<char> two = Blocks(2, 'x');
  // Data blocks 2 and 3 need 5 blocks in total, but a has 3 and b now follows it directly.
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, a, 2, 2, two.data(), 1); }));
  IDBSegInfo(fp, a, &st, nullptr, nullptr, &start, &size);
  int bStart = 0;
  IDBSegInfo(fp, b, &st, nullptr, nullptr, &bStart, nullptr);
  EXPECT_GT(start, bStart);
  EXPECT_EQ(size, 5);
  std::vector<char> back = Blocks(3, 0);
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, a, 1, 3, back.data(), 0); }));
  // Block 1 was written before the move, so finding it here shows that the old data went along.
  EXPECT_EQ(std::string(back.data(), 512), std::string(512, 'a'));
  EXPECT_EQ(std::string(back.data() + 512, 1024), std::string(1024, 'x'));
  // Reading past the end, a bad first block, a fixed-size segment written
  // past its end.
  EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, a, 4, 1, back.data(), 0); }));
  EXPECT_EQ(imp_errno, 360);
  // Data blocks count from 1, so 0 is refused as a bad argument, not as a read past the end.
  EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, a, 0, 1, back.data(), 0); }));
  EXPECT_EQ(imp_errno, 11);
  int lut = IDBSegCreate(fp, "LUT", "lut", 170, 0);
  std::vector<char> three = Blocks(3, 'l');
  EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, lut, 1, 3, three.data(), 1); }));
  IDBSync(fp);
  IDBClose(fp);
  // The moved segment's old blocks are free until compaction.
  zyqtest::File f(path);
  EXPECT_EQ(f.entry(a).start, start);
  EXPECT_NE(start, aStart);
  EXPECT_EQ(f.segmentData(f.entry(a), 2, 1), std::string(512, 'x'));
}

TEST(ZyqdskSegments, BinaryAccessIsBlockAlignedAndKeepsTheCallersBuffer) {
  TempDir dir;
  FILE* fp = NewFile(dir.file("bin.zyq"));
  ASSERT_NE(fp, nullptr);
  // The size passed to IDBSegCreate includes the header: 4 blocks leave 2 for data.
  int s = IDBSegCreate(fp, "BIN", "bytes", 180, 4);
  EXPECT_EQ(IDBGetBinaryLength(fp, s), 2 * 512);
  char buffer[700];
  // The offset has to be a multiple of 512, and 100 is not. The length is free: 700 bytes below
  // end 188 bytes into the second block.
  EXPECT_FALSE(IMPTrap([&] { IDBBinaryIO(fp, 0, s, 100, 10, buffer); }));
  EXPECT_EQ(imp_errno, 338);
  std::string text(700, 'q');
  ASSERT_TRUE(IMPTrap([&] { IDBBinaryIO(fp, 1, s, 0, 700, &text[0]); }));
  // A length that ends inside a block moves only the caller's bytes.
  std::vector<char> guarded(700 + 64, '#');
  ASSERT_TRUE(IMPTrap([&] { IDBBinaryIO(fp, 0, s, 0, 700, guarded.data()); }));
  EXPECT_EQ(std::string(guarded.data(), 700), text);
  EXPECT_EQ(std::string(guarded.data() + 700, 64), std::string(64, '#'));
  IDBClose(fp);
}

TEST(ZyqdskSegments, CompactionPacksInTableOrderAndShrinksTheFile) {
  TempDir dir;
  std::string path = dir.file("pack.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  // The block right behind the image data, where compaction should place the first segment it
  // keeps.
  const int firstFree = IDBGetInfo(fp)->dataStart + IDBGetInfo(fp)->dataBlocks;
  int a = IDBSegCreate(fp, "A", "a", 180, 10);
  int b = IDBSegCreate(fp, "B", "b", 180, 5);
  int c = IDBSegCreate(fp, "C", "c", 180, 7);
  std::vector<char> data = Blocks(3, 'c');
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, c, 1, 3, data.data(), 1); }));
  // Grow b past c: b moves to the end, behind c.
  std::vector<char> bData = Blocks(6, 'b');
  // Six data blocks need 8 in total and b has 5. Counted from firstFree, the file now holds a at
  // 0, the old b at 10, c at 15 and the new b at 22, 30 blocks in all.
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, b, 1, 6, bData.data(), 1); }));
  IDBSegDelete(fp, a);
  EXPECT_EQ(IDBNeedsCompress(fp), 1);
  ASSERT_EQ(IDBCompress(fp), 1);
  EXPECT_EQ(IDBNeedsCompress(fp), 0);
  IDBClose(fp);

  zyqtest::File f(path);
  zyqtest::Entry ea = f.entry(a), eb = f.entry(b), ec = f.entry(c);
  EXPECT_EQ(ea.state, 'D');
  // The deleted entry remains in the table, with no blocks and a start just past the last segment.
  EXPECT_EQ(ea.size, 0);
  // Order follows the segment numbers: b comes before c although it lay behind c in the file. The
  // 30 blocks shrink to 8 + 7 = 15.
  EXPECT_EQ(eb.start, firstFree);
  EXPECT_EQ(eb.size, 8);
  EXPECT_EQ(ec.start, firstFree + 8);
  EXPECT_EQ(ea.start, ec.start + ec.size);
  EXPECT_EQ(f.h.fileBlocks, ec.start + ec.size - 1);
  // The file on disk must be cut as well, not just the block count in its header.
  EXPECT_EQ(static_cast<int64_t>(f.bytes.size()), f.h.fileBlocks * 512);
  EXPECT_EQ(f.segmentData(eb, 1, 6), std::string(6 * 512, 'b'));
  EXPECT_EQ(f.segmentData(ec, 1, 3), std::string(3 * 512, 'c'));
  // The description sits at the start of the segment header, so this shows that headers move with
  // their data.
  EXPECT_EQ(zyqtest::Trim(f.bytes.substr(f.Block(ec.start), 64)), "c");
}

TEST(ZyqdskSegments, CompactionDropsOutOfDateOverviewLayers) {
  TempDir dir;
  FILE* fp = NewFile(dir.file("ov.zyq"));
  ASSERT_NE(fp, nullptr);
  // Two overview layers of channel 1, the first out of date.
  int stale = -1, current = -1;
  ASSERT_TRUE(IMPTrapHere([&] {
    stale = SISCreateLayer(fp, 32, 32, 1, "");
    current = SISCreateLayer(fp, 16, 16, 1, "");
  })) << imp_errstring;
  const int64_t length = IDBSysGetLayerLength(fp, current);
  // Both layers must hold something at first, or a length of 0 after compaction would prove
  // nothing.
  ASSERT_GT(IDBSysGetLayerLength(fp, stale), 0);
  ASSERT_GT(length, 0);
  IDBFileInfo* info = IDBGetInfo(fp);
  // The value is the layer number followed by a flag: 0 marks the overview as out of date, 1 as
  // current.
  idbSetMeta(info, 2, 1, "_Overview_2", MkName("%d 0", stale));
  const std::string kept = MkName("%d 1", current);
  idbSetMeta(info, 2, 1, "_Overview_4", kept.c_str());
  EXPECT_EQ(IDBCompress(fp), 1);
  // The stale layer alone is deleted: its blocks are free again.
  EXPECT_EQ(IDBSysGetLayerLength(fp, stale), 0);
  EXPECT_EQ(IDBSysGetLayerLength(fp, current), length);
  // Fetched again rather than reusing the pointer taken before compaction.
  info = IDBGetInfo(fp);
  // The metadata item must go with its layer, or it would name a layer that has been deleted.
  EXPECT_EQ(idbGetMeta(info, 2, 1, "_Overview_2"), nullptr);
  ASSERT_NE(idbGetMeta(info, 2, 1, "_Overview_4"), nullptr);
  EXPECT_STREQ(idbGetMeta(info, 2, 1, "_Overview_4"), kept.c_str());
  IDBClose(fp);
}

TEST(ZyqdskSegments, MovesCopyOverlappingRangesAndZeroFromNegativeSources) {
  TempDir dir;
  FILE* fp = NewFile(dir.file("mv.zyq"));
  ASSERT_NE(fp, nullptr);
  int s = IDBSegCreate(fp, "M", "m", 180, 12);
  std::vector<char> data(10 * 512);
  // Since 512 is no multiple of 26, neighbouring blocks begin with different letters, and data
  // shifted by 1,000 bytes does not match itself.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('A' + i % 26);
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, s, 1, 10, data.data(), 1); }));
  int start = 0;
  char st;
  IDBSegInfo(fp, s, &st, nullptr, nullptr, &start, nullptr);
  // The segment begins at byte (start - 1) * 512 and its data two blocks later, hence start + 1.
  // The 64-bit type keeps the product from overflowing an int.
  const int64_t base = (int64_t{start} + 1) * 512;
  // Towards the end by 1,000 bytes, then back, then zeros over the head.
  EXPECT_EQ(IDBMove(fp, base, base + 1000, 3000, nullptr, 0, 0), 1);
  // Source and target share 2,000 bytes in both moves, so copying in the wrong direction would
  // overwrite bytes not yet read.
  EXPECT_EQ(IDBMove(fp, base + 1000, base, 3000, nullptr, 0, 0), 1);
  EXPECT_EQ(IDBMove(fp, -1, base, 100, nullptr, 0, 0), 1);
  std::vector<char> back(10 * 512);
  ASSERT_TRUE(IMPTrap([&] { IDBSegIO(fp, s, 1, 10, back.data(), 0); }));
  EXPECT_EQ(std::string(back.data(), 100), std::string(100, '\0'));
  // Only the first 3,000 bytes were restored, and 100 of them are now zero. The 1,000 bytes behind
  // them still hold what the first move left there, so they are not compared.
  EXPECT_EQ(std::string(back.data() + 100, 2900), std::string(data.data() + 100, 2900));
  IDBClose(fp);
}

TEST(ZyqdskSegments, AFailedExtensionLeavesTheFileAsItWas) {
  TempDir dir;
  std::string path = dir.file("full.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  int s = IDBSegCreate(fp, "GROW", "grows", 180, 0);
  IDBSync(fp);
  const std::string before = zyqtest::Slurp(path);
  std::vector<char> big = Blocks(64, 'g');
  // Room for 10 more blocks where 64 are asked for, so the extension can start but not finish.
  zyqtest::WithFileSizeLimit(before.size() + 10 * 512, [&] {
    EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, s, 1, 64, big.data(), 1); }));
    EXPECT_EQ(imp_errno, 339);
    EXPECT_NE(std::string(imp_errstring).find("Attempt to extend"), std::string::npos) << imp_errstring;
    // A new segment that cannot get its blocks is not entered either.
    EXPECT_EQ(IDBSegCreate(fp, "BIG", "too big", 180, 200), 0);
    EXPECT_EQ(imp_errno, 339);
  });
  IDBClose(fp);
  // Compared after closing, so anything written on close counts too; the whole content and the
  // length must match.
  EXPECT_EQ(zyqtest::Slurp(path), before);
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr) << imp_errstring;
  // The reopened file has no type 180 segment behind s, so the refused one left no entry.
  EXPECT_EQ(IDBSegNext(fp, 180, s), -1);
  IDBClose(fp);
}

TEST(ZyqdskSegments, AFailedMoveKeepsTheSegmentAndTheFileLength) {
  TempDir dir;
  std::string path = dir.file("move.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  // 40 blocks hold 38 data blocks, so writing 39 below forces growth, and the segment created next
  // keeps it from growing in place.
  int a = IDBSegCreate(fp, "A", "first", 180, 40);
  IDBSegCreate(fp, "B", "second", 180, 0);
  IDBSync(fp);
  const std::string before = zyqtest::Slurp(path);
  std::vector<char> one = Blocks(39, 'm');
  // Moving takes more than 40 blocks at the end of the file, and the limit leaves 8.
  zyqtest::WithFileSizeLimit(before.size() + 8 * 512, [&] {
    EXPECT_FALSE(IMPTrap([&] { IDBSegIO(fp, a, 1, 39, one.data(), 1); }));
    EXPECT_EQ(imp_errno, 223);
  });
  IDBClose(fp);
  EXPECT_EQ(zyqtest::Slurp(path), before);
}

TEST(ZyqdskSegments, AFailedZeroFillDeletesTheHalfMadeFile) {
  TempDir dir;
  std::string path = dir.file("nospace.zyq");
  // The single 8-bit channel alone needs 1,000,000 bytes, well over the limit of 204,800, so
  // creation fails while the file is being filled.
  zyqtest::WithFileSizeLimit(200 * 1024, [&] {
    EXPECT_EQ(IDBCreate(path.c_str(), 1000, 1000, 1, 0, 0, 0, "BAND"), nullptr);
    EXPECT_EQ(imp_errno, 339);
    EXPECT_NE(std::string(imp_errstring).find("lack of disk space"), std::string::npos) << imp_errstring;
  });
  EXPECT_FALSE(DKCheck(path.c_str()));
}

}  // namespace

}  // namespace zyqdsk_segments_test

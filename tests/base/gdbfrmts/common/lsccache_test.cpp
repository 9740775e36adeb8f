// The group-code reader over small files written by the test: lines,
// groups, comments, marks and the block boundary.
#include "base/gdbfrmts/common/lsccache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

namespace lsccache_test {

namespace {

struct Reader {
  LSCCache_t* r;
  explicit Reader(const std::string& path, int words = 1000) : r(LSCCacheOpen(path.c_str(), 15, 0, 0, words)) {}
  ~Reader() {
    LSCCacheClose(r);
    LSCCacheFree(r);
  }
  std::pair<int, std::string> Next() {
    LSCCacheGroup* g = LSCCacheReadGroup(r);
    if (!g) return {-1, "<end>"};
    return {g->code, g->value};
  }
};

std::vector<std::pair<int, std::string>> AllGroups(const std::string& path, int words = 1000) {
  Reader reader(path, words);
  std::vector<std::pair<int, std::string>> out;
  for (auto g = reader.Next(); g.first != -1; g = reader.Next()) out.push_back(g);
  return out;
}

}  // namespace

// Right-aligned codes, comments, CR LF line ends and a last line without
// its line feed all read as the same groups.
TEST(LSCCache, ReadsGroupsOfEveryLineEnd) {
  TempDir dir;
  const std::vector<std::pair<int, std::string>> expected = {{0, "SECTION"}, {2, "ENTITIES"}, {0, "EOF"}};
  const std::vector<std::string> files = {
      "  0\nSECTION\n  2\nENTITIES\n999\na comment\n  0\nEOF\n",
      "  0\r\nSECTION\r\n  2\r\nENTITIES\r\n999\r\nnote\r\n  0\r\nEOF\r\n", "0\nSECTION\n2\nENTITIES\n0\nEOF",
      "0   \nSECTION\n\n2\nENTITIES\n0\nEOF\n",  // a blank code line is passed over
  };
  for (size_t i = 0; i < files.size(); i++) {
    const std::string path = dir.file("f" + std::to_string(i) + ".dxf");
    WriteFile(path, files[i]);
    EXPECT_EQ(AllGroups(path), expected) << "file " << i;
  }
}

// A mark set at (2, "ENTITIES") brings that group back after reading on;
// a word and a long line read across block boundaries come whole.
TEST(LSCCache, MarksAndBlocks) {
  TempDir dir;
  const std::string path = dir.file("m.dxf");
  const std::string longValue(5000, 'x');
  WriteFile(path, "  0\nSECTION\n  2\nENTITIES\n  1\n" + longValue + "\n  0\nEOF\n");
  {
    Reader reader(path, 2);
    reader.Next();
    EXPECT_EQ(reader.Next(), std::make_pair(2, std::string("ENTITIES")));
    EXPECT_EQ(LSCCacheSetMark(reader.r, "Entities"), 1);
    EXPECT_EQ(reader.Next(), std::make_pair(1, longValue));
    EXPECT_EQ(reader.Next(), std::make_pair(0, std::string("EOF")));
    EXPECT_EQ(reader.Next().first, -1);
    LSCCacheSeekMark(reader.r, "ENTITIES");
    EXPECT_EQ(reader.Next(), std::make_pair(2, std::string("ENTITIES")));
    EXPECT_EQ(std::string(LSCCacheCurrentGroup(reader.r)->codeText), "  2");

    // Bytes 6..9 straddle the end of the block 0..7 loaded first: "CTIO".
    uint32_t word = 0;
    ASSERT_EQ(LSCCacheReadWord(reader.r, 0, &word), 1);
    ASSERT_EQ(LSCCacheReadWord(reader.r, 6, &word), 1);
    EXPECT_EQ(word, static_cast<uint32_t>('C' | 'T' << 8 | 'I' << 16 | 'O' << 24));
    ASSERT_EQ(LSCCacheReadWord(reader.r, 1, &word), 1);  // back before the block
    EXPECT_EQ(word & 0xFF, static_cast<uint32_t>(' '));
  }
  // Marks compare by position: the one set later lies after.
  Reader reader(path);
  EXPECT_EQ(LSCCacheMarkBefore(reader.r, "A", "B"), 1);  // no marks at all
  reader.Next();
  LSCCacheSetMark(reader.r, "BLOCKS");
  reader.Next();
  LSCCacheSetMark(reader.r, "ENTITIES");
  EXPECT_EQ(LSCCacheMarkBefore(reader.r, "ENTITIES", "BLOCKS"), 1);
  EXPECT_EQ(LSCCacheMarkBefore(reader.r, "BLOCKS", "ENTITIES"), 0);
  EXPECT_EQ(LSCCacheMarkBefore(reader.r, "NONE", "BLOCKS"), 0);
  EXPECT_EQ(LSCCacheMarkBefore(reader.r, "BLOCKS", "NONE"), 1);
  EXPECT_EQ(LSCCacheCopyMark(reader.r, "BLOCKS", "copy"), 1);
  EXPECT_EQ(LSCCacheCopyMark(reader.r, "NONE", "copy"), 0);
  LSCCacheSeekMark(reader.r, "copy");
  EXPECT_EQ(reader.Next(), std::make_pair(0, std::string("SECTION")));
  EXPECT_EQ(LSCCacheOpen(dir.file("missing.dxf").c_str(), 15, 0, 0, 1000), nullptr);
}

}  // namespace lsccache_test

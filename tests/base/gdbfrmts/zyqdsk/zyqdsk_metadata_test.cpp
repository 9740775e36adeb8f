// Metadata entries of ZYQDSK files (per file, channel and segment, kept as
// prefixed lines of the METADATA segment) and text segments (lines ended
// by carriage returns, the text by a NUL).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/gdb/core/gdbmetadata.h"
#include "base/gdb/core/textaccess.h"
#include "base/gdb/core/textread.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk.h"
#include "base/low/imperror.h"
#include "base/low/impinfo.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "testsupport.h"
#include "zyqdsk_reader.h"
#include "zyqdsk_testutil.h"

namespace zyqdsk_metadata_test {

namespace {

FILE* NewFile(const std::string& path) { return zyqtest::NewBandFile(path, 8, 8, 4); }

// Builds the list by appending, so the order of the entries is kept. No entries give a null list,
// and the caller has to destroy the result.
StringList List(std::vector<std::string> entries) {
  StringList list = nullptr;
  for (const std::string& e : entries) list = AddStringToList(list, e.c_str());
  return list;
}

// Copies the entries into strings and destroys the list the driver returned. A null list, which
// stands for no entries, becomes an empty vector.
std::vector<std::string> Read(FILE* fp, int type, int index) {
  StringList list = IDBMetaDataIO(fp, 0, type, index, nullptr);
  std::vector<std::string> out;
  for (int i = 0; list && list[i]; ++i) out.emplace_back(list[i]);
  DestroyStringList(list);
  return out;
}

// The list stays with the caller after the write, so it is destroyed here. The null result holds
// for a read-only file too, where the write is ignored.
void Write(FILE* fp, int type, int index, std::vector<std::string> entries) {
  StringList list = List(std::move(entries));
  EXPECT_EQ(IDBMetaDataIO(fp, 1, type, index, list), nullptr);
  DestroyStringList(list);
}

// The lines of the METADATA segment, read from the bytes on disk.
std::vector<std::string> SegmentLines(const std::string& path) {
  const zyqtest::File f(path);
  // Segment numbers start at 1, and each block of the segment table holds 16 entries.
  for (int s = 1; s <= 16 * f.h.tableBlocks; ++s) {
    zyqtest::Entry e = f.entry(s);
    if (e.state != 'A' || e.type != 182 || e.name != "METADATA") continue;
    // The entry's size includes the two header blocks of the segment, so the data area is two
    // blocks shorter.
    std::string text = f.segmentData(e, 1, e.size - 2);
    // Cuts the text at its first NUL, which drops the unused rest of the data area.
    text.resize(std::strlen(text.c_str()));
    std::vector<std::string> lines;
    // Only lines ended by a newline are collected; a tail without one is left out.
    for (size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
      lines.push_back(text.substr(from, at - from));
    return lines;
  }
  return {};
}

TEST(ZyqdskMetadata, EntriesOfEachLayerAreKeptUnderTheirPrefixAndSurviveSync) {
  TempDir dir;
  const std::string path = dir.file("m.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  // These two entries exist only to be replaced. Neither may turn up in the later reads or on
  // disk.
  Write(fp, 2, 3, {"Old: gone", "Other: gone too"});
  Write(fp, 2, 4, {"Keep: four"});
  // Writing channel 3 replaces all it had and leaves channel 4 alone.
  Write(fp, 2, 3, {"Zeta: 1", "Alpha: 2"});
  // The name's own underscore follows the one that ends the prefix, hence the double underscore in
  // the stored line.
  Write(fp, 2, 2, {"_Overview_2: 5 1"});
  Write(fp, 1, 0, {"_DBLayout: BAND"});
  Write(fp, 150, 1, {"Units: metre"});
  // Type 999 has no short name such as IMG or GEO, so its number stands in the prefix.
  Write(fp, 999, 5, {"Odd: type"});
  EXPECT_EQ(Read(fp, 2, 3), (std::vector<std::string>{"Zeta: 1", "Alpha: 2"}));
  EXPECT_EQ(Read(fp, 2, 4), (std::vector<std::string>{"Keep: four"}));
  EXPECT_TRUE(Read(fp, 2, 1).empty());
  ASSERT_EQ(IDBSync(fp), 1);
  IDBClose(fp);

  // The rewritten lines of channel 3 come after that of channel 4, because a write removes the
  // layer's old lines and appends the new ones at the end.
  EXPECT_EQ(SegmentLines(path),
            (std::vector<std::string>{"METADATA_IMG_4_Keep: four", "METADATA_IMG_3_Zeta: 1", "METADATA_IMG_3_Alpha: 2",
                                      "METADATA_IMG_2__Overview_2: 5 1", "METADATA_FIL_0__DBLayout: BAND",
                                      "METADATA_GEO_1_Units: metre", "METADATA_999_5_Odd: type"}));

  // Read back after opening, through the generic calls too; a read-only
  // file ignores writes.
  fp = IDBOpen(path.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(Read(fp, 2, 3), (std::vector<std::string>{"Zeta: 1", "Alpha: 2"}));
  EXPECT_EQ(Read(fp, 999, 5), (std::vector<std::string>{"Odd: type"}));
  // The name was stored as "Units", so the lookup ignores case.
  EXPECT_STREQ(GDBFetchMetaDataEntry(fp, 150, 1, "units"), "metre");
  Write(fp, 2, 3, {"Lost: yes"});
  EXPECT_EQ(Read(fp, 2, 3), (std::vector<std::string>{"Zeta: 1", "Alpha: 2"}));
  IDBClose(fp);
  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_EQ(GDBSetMetaDataEntry(fp, 2, 1, "Gain", "2.5"), 0);
  // No IDBSync comes before this close, so closing alone must bring the new entry to disk.
  IDBClose(fp);
  EXPECT_EQ(SegmentLines(path).back(), "METADATA_IMG_1_Gain: 2.5");
}

// Writes lines through the generic text calls and answers the segment.
int WriteText(FILE* fp, const char* mode, int segment, const std::vector<const char*>& lines) {
  // Segment 0 with mode "w" makes a new segment, and mode "a" goes on after the present text. The
  // null line at the end finishes the text, and the segment number comes from GDBTextAccess.
  GDBTextHandle h = {};
  int s = GDBTextAccess(fp, &h, mode, segment, nullptr);
  for (const char* line : lines) EXPECT_EQ(GDBTextWrite(&h, line), 1);
  EXPECT_EQ(GDBTextWrite(&h, nullptr), 1);
  return s;
}

std::vector<std::string> ReadText(FILE* fp, int segment, int size) {
  GDBTextHandle h = {};
  IDBTextAccess(fp, &h, "r", segment);
  std::vector<std::string> lines;
  // The size includes the ending NUL, so a buffer of 3 takes two characters at a time.
  std::vector<char> buffer(static_cast<size_t>(size));
  while (GDBTextRead(&h, buffer.data(), size)) lines.emplace_back(buffer.data());
  // Reading again at the end must keep answering 0 and not start over or run on.
  EXPECT_EQ(GDBTextRead(&h, buffer.data(), size), 0);
  return lines;
}

TEST(ZyqdskMetadata, TextSegmentsHoldCarriageReturnLinesAndANul) {
  TempDir dir;
  const std::string path = dir.file("t.zyq");
  FILE* fp = NewFile(path);
  ASSERT_NE(fp, nullptr);
  // The newline in "def\n" must not be stored beside the carriage return: both lines end in a
  // single return.
  const int s = WriteText(fp, "w", 0, {"abc", "def\n"});
  ASSERT_GT(s, 0);
  IDBClose(fp);
  {
    const zyqtest::File f(path);
    const zyqtest::Entry e = f.entry(s);
    EXPECT_EQ(e.type, 140);
    EXPECT_EQ(e.name, "NONAME");
    // Two header blocks and 64 data blocks.
    EXPECT_EQ(e.size, 66);
    EXPECT_EQ(zyqtest::Trim(f.bytes.substr(f.Block(e.start), 64)),
              std::string("Created by program ") + IMPInfo.taskName);
    const std::string data = f.segmentData(e, 1, 64);
    // The length is given because the expected bytes contain a NUL: 4 + 4 characters for the two
    // lines and 1 for the end.
    EXPECT_EQ(data.substr(0, 9), std::string("abc\rdef\r\0", 9));
    EXPECT_EQ(data.find_first_not_of('\0', 8), std::string::npos);
  }

  fp = IDBOpen(path.c_str(), "r+");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(ReadText(fp, s, 80), (std::vector<std::string>{"abc", "def"}));
  // Appending goes on over the NUL; a long line crosses a block.
  const std::string long600(600, 'L');
  // The old text ends at byte 8. The empty line puts a return there, and the 600 characters then
  // run from byte 9 to 608, past the block boundary at 512.
  WriteText(fp, "a", s, {"", long600.c_str()});
  EXPECT_EQ(ReadText(fp, s, 1000), (std::vector<std::string>{"abc", "def", "", long600}));
  // A small buffer takes a line in pieces.
  WriteText(fp, "w", s, {"abcde"});
  // Five characters with room for two at a time come back as 2, 2 and 1, with nothing lost between
  // the pieces.
  EXPECT_EQ(ReadText(fp, s, 3), (std::vector<std::string>{"ab", "cd", "e"}));
  IDBClose(fp);
  {
    const zyqtest::File f(path);
    const std::string data = f.segmentData(f.entry(s), 1, 64);
    EXPECT_EQ(data.substr(0, 7), std::string("abcde\r\0", 7));
    // What the longer text left behind is cleared.
    EXPECT_EQ(data.find_first_not_of('\0', 6), std::string::npos);
  }

  fp = IDBOpen(path.c_str(), "r+");
  GDBTextHandle h = {};
  // IMPTrap answers false when the call inside raises an error, so a refused access can be checked
  // through imp_errno.
  EXPECT_FALSE(IMPTrap([&] { IDBTextAccess(fp, &h, "x", s); }));
  EXPECT_EQ(imp_errno, 11);
  const int bin = IDBSegCreate(fp, "BIN", "not text", 180, 0);
  EXPECT_FALSE(IMPTrap([&] { IDBTextAccess(fp, &h, "r", bin); }));
  EXPECT_EQ(imp_errno, 20);
  // The handle is now open for writing. Reading from it is an error, and once the null line has
  // ended the text, further lines are refused.
  IDBTextAccess(fp, &h, "w", s);
  char buffer[16];
  EXPECT_EQ(IDBTextRead(&h, buffer, 16), 0);
  EXPECT_EQ(imp_errno, 11);
  EXPECT_EQ(IDBTextWrite(&h, nullptr), 1);
  EXPECT_EQ(IDBTextWrite(&h, "after the end"), 0);
  EXPECT_EQ(imp_errno, 11);
  IDBClose(fp);
}

}  // namespace

}  // namespace zyqdsk_metadata_test

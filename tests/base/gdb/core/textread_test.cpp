/*
 * Tests reading lines from a plain stream into a buffer of fixed size. GDBTextRead returns 0 both
 * at the end of the file and on an error, with the buffer emptied, but it closes the stream just
 * in the first case. After an error the caller still owns the stream and has to close it.
 */
#include "base/gdb/core/textread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "testsupport.h"

namespace textread_test {

namespace {

TEST(GDBTextReadTest, ReadsLinesAndClosesAtTheEnd) {
  TempDir dir;
  std::string path = dir.file("t.txt");
  // Covers a CR LF ending, an empty line, ten digits against an 8-byte buffer and a last line
  // without a newline.
  WriteFile(path, "first\nwin\r\n\n0123456789\nlast");
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  ASSERT_NE(fp, nullptr);
  char buffer[8];
  std::vector<std::string> lines;
  while (GDBTextRead(fp, buffer, sizeof buffer)) lines.push_back(buffer);
  // A line longer than the buffer comes in pieces of size - 1.
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "win", "", "0123456", "789", "last"}));
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(fpValidate(fp), 0);
}

TEST(GDBTextReadTest, ErrorsEmptyTheBuffer) {
  TempDir dir;
  std::string path = dir.file("r.txt");
  WriteFile(path, "line\n");
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  ASSERT_NE(fp, nullptr);
  BreakReads(fp, dir.path());
  char buffer[16] = "stale";
  EXPECT_EQ(GDBTextRead(fp, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_NE(fpValidate(fp), 0);  // not closed after an error
  DKClose(fp);

  std::strcpy(buffer, "stale");
  // A null stream gives the same result as a read error.
  EXPECT_EQ(GDBTextRead(static_cast<FILE*>(nullptr), buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace

}  // namespace textread_test

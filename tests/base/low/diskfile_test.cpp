#include "base/low/diskfile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "platform/file/file.h"
#include "testsupport.h"

namespace diskfile_test {

namespace {

// The error number an operation raised (0 when it ran through), with a
// trap of the test's own armed around it.
template <class F>
int ErrorOf(F&& body) {
  return IMPTrap(body) ? 0 : imp_errno;
}

int64_t DiskSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class DiskFileTest : public ::testing::Test {
 protected:
  void SetUp() override { IMPFatal(0); }
  void TearDown() override { EXPECT_EQ(IMPGetProtectRingCount(), 0); }
  // A file of `size` bytes: a pattern at the start, the rest a hole.
  std::string MakeFile(const std::string& name, int64_t size, const std::string& head = "") {
    std::string path = dir.file(name);
    WriteFile(path, head);
    if (size > static_cast<int64_t>(head.size())) {
      EXPECT_EQ(truncate(path.c_str(), size), 0);
    }
    return path;
  }
  TempDir dir;
};

TEST_F(DiskFileTest, SharedOpensReuseOneHandleWithACount) {
  std::string path = MakeFile("shared.dat", 10, "0123456789");
  FILE* a = DKOpen(path.c_str(), 1, "r");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(fpTestFlag(a, 0x7f), FPF_SHARE | FPF_DKIO | FPF_STDIO);
  // The same file under another spelling is the same file.
  std::string other = dir.path() + "/./shared.dat";
  FILE* b = DKOpen(other.c_str(), 1, "rb");
  EXPECT_EQ(b, a);
  EXPECT_EQ(fpGetRefCount(a), 2);

  struct Case {
    int format;
    const char* mode;
    bool shared;
  };
  // Each of these gets a handle of its own: unshared, text, another
  // format, or writing where the open handle only reads.
  const Case separate[] = {{1, "ru", false}, {4, "r", false}, {1, "rt", false}, {2, "r", true}, {1, "r+", true}};
  for (const Case& c : separate) {
    FILE* fp = DKOpen(path.c_str(), c.format, c.mode);
    ASSERT_NE(fp, nullptr) << c.mode;
    EXPECT_NE(fp, a) << c.format << c.mode;
    EXPECT_EQ(fpTestFlag(fp, FPF_SHARE) != 0, c.shared) << c.format << c.mode;
    EXPECT_EQ(DKClose(fp), 0);
  }

  EXPECT_EQ(DKClose(a), 0);
  EXPECT_EQ(fpValidate(a), 1);  // the first close only drops a reference
  EXPECT_EQ(fpGetRefCount(a), 1);
  EXPECT_EQ(DKClose(a), 0);
  EXPECT_EQ(fpValidate(a), 0);

  // A reader shares the handle of a writer.
  FILE* w = DKOpen(path.c_str(), 1, "r+");
  EXPECT_TRUE(fpTestFlag(w, FPF_WRITE));
  EXPECT_EQ(DKOpen(path.c_str(), 1, "r"), w);
  EXPECT_EQ(DKClose(w), 0);
  EXPECT_EQ(DKClose(w), 0);
}

TEST_F(DiskFileTest, CreatingAFileThatIsOpenSharedIsAnError) {
  std::string path = MakeFile("busy.dat", 4, "keep");
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKOpen(path.c_str(), 1, "w"), nullptr);
  EXPECT_EQ(imp_errno, -1);
  EXPECT_EQ(imp_errtype, IMP_FATAL);
  EXPECT_NE(std::strstr(imp_errstring, "Attempt to create a file that is already open."), nullptr);
  EXPECT_EQ(ReadFile(path), "keep");
  EXPECT_EQ(fpGetRefCount(fp), 1);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, OpenFailuresGiveTheirErrors) {
  std::string readOnly = MakeFile("readonly.dat", 3, "abc");
  ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
  std::string missing = dir.file("missing.dat");
  struct Case {
    std::string name;
    int format;
    const char* mode;
    int error;
    const char* text;
  };
  const Case cases[] = {
      {missing, 1, "r", 3, "missing.dat"},
      {dir.path(), 1, "r", 3, nullptr},
      {"<stdin>", 1, "r+", 11, "Attempt to open <stdin> for write access."},
      {readOnly, 1, "r+", 159, "Update permission denied for `"},
      {readOnly, 1, "w", 159, "Update permission denied for `"},
      {dir.file("no/such/dir.dat"), 1, "w", 159, "dir.dat"},
  };
  for (const Case& c : cases) {
    FILE* fp = DKOpen(c.name.c_str(), c.format, c.mode);
    EXPECT_EQ(fp, nullptr) << c.name << " " << c.mode;
    EXPECT_EQ(imp_errno, c.error) << c.name << " " << c.mode;
    if (c.text) {
      EXPECT_NE(std::strstr(imp_errstring, c.text), nullptr) << imp_errstring;
    }
  }
  // The read-only file was not emptied by the refused "w".
  EXPECT_EQ(ReadFile(readOnly), "abc");

  // The parameter file's format fails quietly.
  imp_errno = 0;
  EXPECT_EQ(DKOpen(missing.c_str(), 6, "r"), nullptr);
  EXPECT_EQ(imp_errno, 0);

  // With an outer trap armed the error travels on to it.
  bool after = false;
  EXPECT_EQ(IMPTrap([&] {
              DKOpen(missing.c_str(), 1, "r");
              after = true;
            }),
            0);
  EXPECT_FALSE(after);
  EXPECT_EQ(imp_errno, 3);
}

TEST_F(DiskFileTest, MissingNameIsRebuiltByThePathBuilder) {
  mkdir(dir.file("sub").c_str(), 0755);
  WriteFile(dir.file("sub/file.dat"), "x");
  std::string windowsStyle = dir.path() + "\\sub\\file.dat";
  FILE* fp = DKOpen(windowsStyle.c_str(), 1, "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_STREQ(DKName(fp), (dir.path() + "/sub/file.dat").c_str());
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, NewFilesFollowTheUmask) {
  mode_t former = umask(027);
  FILE* fp = DKOpen(dir.file("new.dat").c_str(), 1, "w");
  umask(former);
  ASSERT_NE(fp, nullptr);
  struct stat st;
  ASSERT_EQ(stat(dir.file("new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, StandardStreamsAreHandlesThatCloseLeavesOpen) {
  FILE* out = DKOpen("<STDOUT>", 1, "w");
  EXPECT_EQ(out, stdout);
  EXPECT_STREQ(DKName(out), "<stdout>");
  EXPECT_TRUE(fpTestFlag(out, FPF_STDIO | FPF_DKIO));
  EXPECT_EQ(DKClose(out), 0);
  EXPECT_EQ(fpValidate(stdout), 0);
  EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
}

TEST_F(DiskFileTest, BlocksRoundTripAndReadZerosPastTheEnd) {
  std::string path = dir.file("blocks.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  ASSERT_NE(fp, nullptr);
  std::vector<char> out(3 * DK_BLOCK_SIZE);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i / DK_BLOCK_SIZE + 1);
  EXPECT_EQ(DKPut(fp, 2, 3, out.data()), 0);
  EXPECT_EQ(DKFTell(fp), 4 * DK_BLOCK_SIZE);
  EXPECT_EQ(DKClose(fp), 0);
  // Block 2 starts at byte 512; block 1 is a hole.
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 4u * DK_BLOCK_SIZE);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[DK_BLOCK_SIZE], 1);
  EXPECT_EQ(bytes[3 * DK_BLOCK_SIZE], 3);

  fp = DKOpen(path.c_str(), 1, "r");
  std::vector<char> in(4 * DK_BLOCK_SIZE, 'x');
  EXPECT_EQ(DKGet(fp, 3, 4, in.data()), 0);  // blocks 3 and 4 exist, 5 and 6 do not
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(in[DK_BLOCK_SIZE], 3);
  EXPECT_EQ(std::vector<char>(in.begin() + 2 * DK_BLOCK_SIZE, in.end()),
            std::vector<char>(2 * DK_BLOCK_SIZE, 0));
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, ShortReadBelowWhatWasWrittenIsAnError) {
  std::string path = dir.file("short.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  std::vector<char> block(4 * DK_BLOCK_SIZE, 'b');
  EXPECT_EQ(DKPut(fp, 1, 4, block.data()), 0);
  EXPECT_EQ(DKSync(fp), 0);
  ASSERT_EQ(truncate(path.c_str(), DK_BLOCK_SIZE), 0);  // someone else cuts the file
  EXPECT_EQ(DKGet(fp, 3, 1, block.data()), 1);
  EXPECT_EQ(imp_errno, 339);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, PositionedTransfersAndTheVirtualPosition) {
  std::string path = dir.file("bytes.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  EXPECT_EQ(DKFWrite("abc", 1, 3, fp), 3);
  // Not yet on disk, but the size counts what the handle wrote.
  EXPECT_EQ(DiskSize(path), 0);
  EXPECT_EQ(DKSize(path.c_str()), 3);
  EXPECT_EQ(DKFWrite("defg", 2, 2, fp), 2);
  EXPECT_EQ(DKFTell(fp), 7);

  char buf[16] = {};
  EXPECT_EQ(DKRead(fp, buf, 2, 10), 5);  // a short read at the end is no error
  EXPECT_STREQ(buf, "cdefg");
  EXPECT_EQ(DKFTell(fp), 12);  // the end of the range asked for

  EXPECT_EQ(DKFSeek(fp, 1, 0), 0);
  std::memset(buf, 0, sizeof buf);
  EXPECT_EQ(DKFRead(buf, 2, 2, fp), 2);
  EXPECT_STREQ(buf, "bcde");
  EXPECT_EQ(DKFSeek(fp, -2, 1), 0);
  EXPECT_EQ(DKFTell(fp), 3);
  EXPECT_EQ(DKFRead(buf, 0, 3, fp), 3);  // item size 0 counts bytes
  EXPECT_EQ(DKFRead(buf, 4, 2, fp), 0);  // only 1 byte left: no whole item
  EXPECT_EQ(DKFTell(fp), 14);
  EXPECT_EQ(DKFSeek(fp, -3, 2), 0);  // from the end, the offset is added,
  EXPECT_EQ(DKFTell(fp), 14 - 3);    // and the end is the position when past the size
  EXPECT_EQ(DKFSeek(fp, -8, 0), 0);
  EXPECT_EQ(DKFSeek(fp, 0, 2), 0);
  EXPECT_EQ(DKFTell(fp), 7);

  // The stream seek counts back from the end.
  EXPECT_EQ(DKFSeek64(fp, 3, 2), 0);
  EXPECT_EQ(ftello(fp), 4);
  EXPECT_EQ(DKFSeek64(fp, 1, 1), 0);
  EXPECT_EQ(ftello(fp), 5);
  EXPECT_EQ(DKFSeek64(fp, 1, 3), -1);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "abcdefg");
}

TEST_F(DiskFileTest, SeparateHandlesSeeEachOthersWrites) {
  std::string path = MakeFile("two.dat", 4 * DK_BLOCK_SIZE);
  FILE* reader = DKOpen(path.c_str(), 1, "ru");
  FILE* writer = DKOpen(path.c_str(), 1, "r+u");
  ASSERT_NE(reader, writer);
  std::vector<char> in(DK_BLOCK_SIZE), out(DK_BLOCK_SIZE, 'w');
  EXPECT_EQ(DKGet(reader, 1, 1, in.data()), 0);  // the reader's stream reads ahead
  EXPECT_EQ(DKPut(writer, 3, 1, out.data()), 0);
  EXPECT_EQ(DKSync(writer), 0);
  EXPECT_EQ(DKGet(reader, 3, 1, in.data()), 0);
  EXPECT_EQ(in, out);
  EXPECT_EQ(DKClose(reader), 0);
  EXPECT_EQ(DKClose(writer), 0);
}

// Text printed into the stream and small writes it gathers reach the file
// before any positioned transfer reads or overwrites those bytes.
TEST_F(DiskFileTest, PositionedTransfersSeeWhatTheStreamHolds) {
  std::string path = dir.file("mixed.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w+");
  ASSERT_NE(fp, nullptr);
  EXPECT_GT(DKFPrintf(fp, "hello"), 0);
  char buf[8] = {};
  EXPECT_EQ(DKRead(fp, buf, 0, 5), 5);
  EXPECT_STREQ(buf, "hello");
  EXPECT_EQ(DKWrite(fp, "AAAA", 0, 4), 4);  // small: gathered in the stream
  std::vector<char> big(3 * 4096, 'b');
  EXPECT_EQ(DKWrite(fp, big.data(), 2, static_cast<int64_t>(big.size())), static_cast<int64_t>(big.size()));
  std::vector<char> back(big.size() + 2);
  EXPECT_EQ(DKRead(fp, back.data(), 0, static_cast<int64_t>(back.size())), static_cast<int64_t>(back.size()));
  EXPECT_EQ(std::string(back.data(), 4), "AAbb");
  // A small write put through lands at once, after what the stream held.
  EXPECT_EQ(DKWrite(fp, "CC", 0, 2), 2);
  EXPECT_EQ(DKWriteThrough(fp, "D", 1, 1), 1);
  EXPECT_EQ(ReadFile(path).substr(0, 3), "CDb");
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "CD" + std::string(big.size(), 'b'));
}

// Zero filling overwrites the bytes below the end of the file and adds the
// rest; where the file cannot reserve space the zeros are written.
TEST_F(DiskFileTest, ZeroFillBelowAndPastTheEnd) {
  std::string path = MakeFile("zeros.dat", 0, std::string(1000, 'x'));
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, "yy", 998, 2), 2);  // still in the stream
  EXPECT_EQ(DKZeroFill(fp, 500, 3 << 20), 0);
  EXPECT_EQ(DKSize(path.c_str()), 500 + (3 << 20));
  EXPECT_EQ(DKClose(fp), 0);
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), size_t{500} + (3 << 20));
  EXPECT_EQ(bytes.substr(0, 500), std::string(500, 'x'));
  EXPECT_EQ(bytes.find_first_not_of('\0', 500), std::string::npos);

  FILE* sink = DKOpen("/dev/null", 1, "r+");
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(DKZeroFill(sink, 0, 100000), 0);
  EXPECT_EQ(DKClose(sink), 0);
  FILE* readOnly = DKOpen(path.c_str(), 1, "r");
  EXPECT_EQ(ErrorOf([&] { DKZeroFill(readOnly, 0, 10); }), 339);
  EXPECT_EQ(DKClose(readOnly), 0);
}

TEST_F(DiskFileTest, SyncFlushesAndKeepsThePosition) {
  std::string path = dir.file("sync.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  EXPECT_EQ(DKFWrite("abc", 1, 3, fp), 3);
  EXPECT_EQ(DKSync(fp), 0);
  EXPECT_EQ(ReadFile(path), "abc");
  EXPECT_EQ(DKFWrite("def", 1, 3, fp), 3);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "abcdef");
}

TEST_F(DiskFileTest, OffsetsPastFourGigabytes) {
  std::string path = dir.file("sparse.dat");
  const int64_t far = (int64_t{5} << 30) + 3;
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, "tail!", far, 5), 5);
  EXPECT_EQ(DKSize(path.c_str()), far + 5);
  // Block numbers count 512-byte blocks from 1 in 64-bit offsets.
  int block = static_cast<int>((int64_t{6} << 30) / DK_BLOCK_SIZE) + 1;
  std::vector<char> out(DK_BLOCK_SIZE, 'B'), in(DK_BLOCK_SIZE);
  EXPECT_EQ(DKPut(fp, block, 1, out.data()), 0);
  EXPECT_EQ(DKSync(fp), 0);
  EXPECT_EQ(DiskSize(path), (int64_t{6} << 30) + DK_BLOCK_SIZE);
  EXPECT_EQ(DKClose(fp), 0);

  fp = DKOpen(path.c_str(), 1, "r");
  char buf[8] = {};
  EXPECT_EQ(DKRead(fp, buf, far, 5), 5);
  EXPECT_STREQ(buf, "tail!");
  EXPECT_EQ(DKGet(fp, block, 1, in.data()), 0);
  EXPECT_EQ(in, out);
  EXPECT_EQ(DKFSeek(fp, far, 0), 0);
  EXPECT_EQ(DKFRead(buf, 1, 5, fp), 5);
  EXPECT_EQ(DKFTell(fp), far + 5);
  EXPECT_EQ(DKFSeek64(fp, DK_BLOCK_SIZE, 2), 0);
  EXPECT_EQ(ftello(fp), int64_t{6} << 30);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, NamesSizesAndModes) {
  std::string file = MakeFile("plain.dat", 5, "12345");
  mkdir(dir.file("folder").c_str(), 0755);
  EXPECT_EQ(DKCheck(file.c_str()), 1);
  EXPECT_EQ(DKCheck(dir.file("folder").c_str()), 0);
  EXPECT_EQ(DKCheck(dir.file("none").c_str()), 0);
  EXPECT_EQ(DKCheck(nullptr), 0);

  struct stat st;
  EXPECT_EQ(DKStat((dir.file("folder") + "\\").c_str(), &st), 1);
  EXPECT_EQ(DKStat((dir.file("folder") + "/").c_str(), &st), 1);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(DKStat(dir.file("none").c_str(), &st), 0);

  EXPECT_EQ(DKSize(file.c_str()), 5);
  EXPECT_EQ(DKSize(dir.file("none").c_str()), -1);
  EXPECT_EQ(imp_errno, 3);

  struct Chmod {
    int code;
    mode_t mode;
  };
  const Chmod codes[] = {{1001, 0444}, {1002, 0644}, {1003, 0755}, {1004, 0666}};
  for (const Chmod& c : codes) {
    EXPECT_EQ(DKChmod(file.c_str(), c.code), 1);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.mode) << c.code;
    EXPECT_EQ(DKIsWritable(file.c_str()), (c.mode & 0200) ? 0x80 : 0) << c.code;
  }
  EXPECT_EQ(DKChmod(file.c_str(), 7), 1);  // unknown code: nothing to do
  EXPECT_EQ(DKChmod(dir.file("none").c_str(), 1002), 0);
  EXPECT_EQ(DKIsWritable(nullptr), 0);
}

TEST_F(DiskFileTest, RenameDeleteCopyAndTruncate) {
  std::string a = MakeFile("a.dat", 3, "aaa");
  std::string b = MakeFile("b.dat", 3, "bbb");
  std::string c = dir.file("c.dat");
  EXPECT_EQ(ErrorOf([&] { DKRename(a.c_str(), b.c_str()); }), 2);
  EXPECT_EQ(ReadFile(b), "bbb");
  EXPECT_EQ(ErrorOf([&] { DKRename(c.c_str(), dir.file("d.dat").c_str()); }), 3);
  EXPECT_EQ(ErrorOf([&] { DKRename(a.c_str(), c.c_str()); }), 0);
  EXPECT_EQ(ReadFile(c), "aaa");
  EXPECT_EQ(DKCheck(a.c_str()), 0);

  EXPECT_NE(DKCopy(c.c_str(), b.c_str()), 0);  // replaces b
  EXPECT_EQ(ReadFile(b), "aaa");
  EXPECT_EQ(DKCopy(a.c_str(), b.c_str()), 0);

  EXPECT_EQ(DKDelete(c.c_str()), 1);
  EXPECT_EQ(DKCheck(c.c_str()), 0);
  EXPECT_EQ(DKDelete(c.c_str()), 0);
  EXPECT_EQ(imp_errno, 3);

  EXPECT_EQ(DKTruncate(b.c_str(), 1), 0);
  EXPECT_EQ(ReadFile(b), "a");
  EXPECT_EQ(DKTruncate(c.c_str(), 1), -1);
  // An open handle is truncated through its own descriptor, after what it
  // has buffered is written.
  FILE* fp = DKOpen(b.c_str(), 1, "r+");
  EXPECT_EQ(DKWrite(fp, "xyz", 0, 3), 3);
  EXPECT_EQ(DKTruncate(b.c_str(), 2), 0);
  EXPECT_EQ(DKSize(b.c_str()), 2);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(b), "xy");
}

TEST_F(DiskFileTest, UnknownHandlesAreError12) {
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  EXPECT_EQ(DKClose(fake), 1);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(ErrorOf([&] { DKName(fake); }), 12);
  char buf[4];
  EXPECT_EQ(DKRead(fake, buf, 0, 4), 0);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(DKMMapInfo(fake, nullptr), nullptr);
}

// Spaced reads give what one DKRead per range gives, zeros past the end,
// and see what the handle wrote but has not yet flushed.
// Bytes `count` from `offset` of a file holding `content`, zeros past it.
std::string FileRange(const std::string& content, int64_t offset, int64_t count) {
  std::string bytes(static_cast<size_t>(std::max<int64_t>(count, 0)), '\0');
  for (int64_t i = 0; i < count; ++i)
    if (offset + i >= 0 && offset + i < static_cast<int64_t>(content.size()))
      bytes[static_cast<size_t>(i)] = content[static_cast<size_t>(offset + i)];
  return bytes;
}

const int64_t kMiB = 1 << 20;

// What a spaced read of the ranges answers: each range as a read of its own
// would read it, zeros past the end, in rows two bytes apart.
std::string SpacedRead(FILE* fp, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  const size_t stride = static_cast<size_t>(count) + 2;
  std::string got(stride * static_cast<size_t>(lines), '#');
  DKReadSpaced(fp, got.data(), static_cast<int64_t>(stride), offset, step, count, lines);
  return got;
}

std::string SpacedRows(const std::string& content, int64_t offset, int64_t step, int64_t count, int64_t lines) {
  std::string want;
  for (int64_t k = 0; k < lines; ++k) want += FileRange(content, offset + k * step, count) + "##";
  return want;
}

// A megabyte of pattern and a tail of text, written as large and small
// writes (the small one left in the stream).
std::string SpacedContent() {
  std::string content(static_cast<size_t>(kMiB), '\0');
  for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(1 + i % 251);
  for (int i = 0; i < 100; ++i) content += static_cast<char>('!' + i % 90);
  return content;
}

FILE* WriteSpacedFile(const std::string& path, const std::string& content) {
  FILE* fp = DKOpen(path.c_str(), 1, "w+");
  EXPECT_EQ(DKWrite(fp, content.data(), 0, kMiB), kMiB);
  EXPECT_EQ(DKFWrite(content.data() + kMiB, 1, 100, fp), 100);
  return fp;
}

TEST_F(DiskFileTest, SpacedReadsMatchOneReadPerRange) {
  const std::string content = SpacedContent();
  struct Case {
    int64_t offset, step, count, lines;
  };
  const int64_t end = kMiB + 100;
  const Case cases[] = {
      {end - 100, 10, 4, 10},  // every range inside the file
      {end - 97, 30, 7, 4},    // the last range runs past the end
      {end - 5, 1, 10, 3},     // ranges overlapping, all running past the end
      {end + 20, 5, 3, 2},     // wholly past the end
      {7, 0, 5, 3},            // the same range again
      {5, 10, 0, 3},           // nothing to read
      {100, 5000, 300, 250},   // far apart across the file, the last past its end
  };
  // Read from the file range by range, and copied from a view of it.
  for (int views : {0, 1}) {
    SCOPED_TRACE(views);
    DKUseSpacedViews(views);
    FILE* fp = WriteSpacedFile(dir.file("spaced" + std::to_string(views) + ".dat"), content);
    ASSERT_NE(fp, nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.offset);
      DKFSeek(fp, 0, 0);
      EXPECT_EQ(SpacedRead(fp, c.offset, c.step, c.count, c.lines), SpacedRows(content, c.offset, c.step, c.count, c.lines));
      EXPECT_EQ(DKFTell(fp), c.offset + (c.lines - 1) * c.step + c.count);
    }
    EXPECT_EQ(DKHasSpacedView(fp), views);
    EXPECT_EQ(DKClose(fp), 0);
  }
  DKUseSpacedViews(1);

  // An unknown handle: each range reads as zeros after its trapped error,
  // and with a trap of the caller's armed the error goes on to it.
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  std::vector<char> rows(12, '#');
  DKReadSpaced(fake, rows.data(), 4, 0, 8, 3, 3);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(rows, std::vector<char>({0, 0, 0, '#', 0, 0, 0, '#', 0, 0, 0, '#'}));
  EXPECT_EQ(ErrorOf([&] { DKReadSpaced(fake, rows.data(), 4, 0, 8, 3, 3); }), 12);
}

bool MappedHere(const std::string& path) { return ReadFile("/proc/self/maps").find(path) != std::string::npos; }

// Another program changes the file's length under a view of it: the reads
// answer what reading the file answers.
TEST_F(DiskFileTest, SpacedReadsFollowAFileResizedUnderTheView) {
  const std::string path = dir.file("resized.dat");
  std::string content = SpacedContent() + std::string(static_cast<size_t>(kMiB), 'x');
  FILE* fp = WriteSpacedFile(path, content);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, content.data() + kMiB + 100, kMiB + 100, kMiB), kMiB);
  EXPECT_EQ(SpacedRead(fp, 0, 4096, 16, 2), SpacedRows(content, 0, 4096, 16, 2));
  ASSERT_EQ(DKHasSpacedView(fp), 1);
  EXPECT_TRUE(MappedHere(path));
  const int other = open(path.c_str(), O_RDWR);
  ASSERT_GE(other, 0);

  // Cut short: the copy from the view faults past the new end's page, and
  // the rest comes from the file (zeros); the faulting view is dropped.
  ASSERT_EQ(ftruncate(other, kMiB + 10), 0);
  content.resize(static_cast<size_t>(kMiB + 10));
  EXPECT_EQ(SpacedRead(fp, kMiB - 50000, 9000, 40, 60), SpacedRows(content, kMiB - 50000, 9000, 40, 60));
  EXPECT_EQ(DKFTell(fp), kMiB - 50000 + 59 * 9000 + 40);
  EXPECT_EQ(DKHasSpacedView(fp), 0);

  // Grown again past the view made next: the new bytes are read.
  EXPECT_EQ(SpacedRead(fp, 0, 4096, 16, 2), SpacedRows(content, 0, 4096, 16, 2));
  ASSERT_EQ(DKHasSpacedView(fp), 1);
  const std::string more(static_cast<size_t>(kMiB), 'y');
  ASSERT_EQ(pwrite(other, more.data(), more.size(), kMiB + 10), static_cast<ssize_t>(more.size()));
  content += more;
  EXPECT_EQ(SpacedRead(fp, kMiB - 7, 70000, 30, 20), SpacedRows(content, kMiB - 7, 70000, 30, 20));
  EXPECT_EQ(DKHasSpacedView(fp), 1);
  close(other);
  // The view goes with the handle.
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_FALSE(MappedHere(path));
}

TEST_F(DiskFileTest, SpacedReadsMakeNoViewWithMappingTurnedOff) {
  const std::string content = SpacedContent();
  setenv("ENABLE_MMAP", "OFF", 1);
  FILE* fp = WriteSpacedFile(dir.file("unmapped.dat"), content);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(SpacedRead(fp, 3, 20000, 50, 60), SpacedRows(content, 3, 20000, 50, 60));
  EXPECT_EQ(DKHasSpacedView(fp), 0);
  unsetenv("ENABLE_MMAP");
  EXPECT_EQ(DKClose(fp), 0);
}

// The guard takes only faults of its own copies: any other keeps the
// action it had, here the sanitizer's report or the default crash.
TEST_F(DiskFileTest, FaultsOutsideGuardedCopiesStillCrash) {
  const std::string path = MakeFile("fault.dat", 2 * kMiB, "x");
  EXPECT_DEATH(
      {
        const int fd = open(path.c_str(), O_RDWR);
        char* view = static_cast<char*>(PLTMapFile(fd, 2 * kMiB, 0, nullptr));
        char row[4];
        PLTCopyFromView(row, 4, view, 0, 4, 1);
        if (ftruncate(fd, 0) != 0) std::abort();
        std::printf("%d\n", static_cast<volatile char*>(view)[kMiB]);
      },
      "");
}

// Spaced writes leave the file, its length and the position as one
// DKWriteThrough per range would, the bytes between ranges kept (the
// stream's unwritten bytes too), and the change guard told of every byte
// they replace.
TEST_F(DiskFileTest, SpacedWritesMatchOneWritePerRange) {
  struct Case {
    int64_t offset, step, count, lines;
  };
  const Case cases[] = {
      {10, 30, 20, 5},          // gaps inside the file
      {700, 300, 200, 4},       // ... the first only
      {1001, 20, 3, 4},         // ... the first in bytes still in the stream
      {1100, 300, 200, 4},      // ranges and gaps past its end
      {0, 64, 64, 10},          // ranges back to back
      {40, 140000, 140000, 9},  // ... in more than one transfer
      {5, 3, 10, 4},            // ranges overlapping: the later wins
      {40, 150000, 140000, 9},  // more than one transfer's worth
      {5, 10, 0, 3},            // nothing to write
  };
  const int64_t length = 1000;
  std::string before(static_cast<size_t>(length), '\0');
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>(i * 37 + 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    const int64_t stride = c.count + 3;
    std::vector<char> rows(static_cast<size_t>(stride * c.lines));
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 13 + 5);
    // Rows back to back can also be written in two steps, the bytes sent
    // apart from the rest (as from another thread): the same file, and the
    // guard told of the same ranges in the same order.
    const bool backToBack = c.step == c.count && c.count > 0;
    std::vector<char> packed(static_cast<size_t>(c.count * c.lines));
    for (int64_t j = 0; j < c.lines; ++j) std::copy_n(rows.data() + j * stride, c.count, packed.data() + j * c.count);
    std::string paths[3] = {dir.file("each.dat"), dir.file("spaced.dat"), dir.file("sent.dat")};
    SavingGuard guards[2] = {{paths[1], {}}, {paths[2], {}}};
    SavingGuard& guard = guards[0];
    for (int k = 0; k < (backToBack ? 3 : 2); ++k) {
      WriteFile(paths[k], before);
      FILE* fp = DKOpen(paths[k].c_str(), 1, "r+");
      ASSERT_NE(fp, nullptr);
      // Bytes still in the stream lengthen the file.
      ASSERT_EQ(DKFSeek(fp, length, 0), 0);
      EXPECT_EQ(DKFWrite("stream", 1, 6, fp), 6);
      if (k == 0) {
        for (int64_t j = 0; j < c.lines; ++j)
          DKWriteThrough(fp, rows.data() + j * stride, c.offset + j * c.step, c.count);
      } else if (k == 1) {
        DKSetChangeGuard(fp, SavingGuard::Save, &guard);
        EXPECT_EQ(DKWriteSpaced(fp, rows.data(), stride, c.offset, c.step, c.count, c.lines), 0);
      } else {
        DKSetChangeGuard(fp, SavingGuard::Save, &guards[1]);
        EXPECT_EQ(DKPrepareRows(fp, c.offset, c.count, c.lines), 0);
        const int fd = DKSendingDescriptor(fp);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(DKSendBytes(fd, packed.data(), c.offset, c.count * c.lines), 0);
      }
      EXPECT_EQ(DKFTell(fp), c.offset + (c.lines - 1) * c.step + c.count);
      EXPECT_EQ(DKClose(fp), 0);
    }
    const std::string each = ReadFile(paths[0]), spaced = ReadFile(paths[1]);
    EXPECT_EQ(each.size(), spaced.size());
    EXPECT_TRUE(each == spaced);
    const std::string streamed = before + "stream";
    EXPECT_TRUE(guard.RolledBack(static_cast<int64_t>(streamed.size())) == streamed);
    if (!backToBack) continue;
    EXPECT_TRUE(ReadFile(paths[2]) == each);
    ASSERT_EQ(guards[1].saved.size(), guard.saved.size());
    for (size_t i = 0; i < guard.saved.size(); ++i) {
      EXPECT_EQ(guards[1].saved[i].offset, guard.saved[i].offset);
      EXPECT_TRUE(guards[1].saved[i].bytes == guard.saved[i].bytes);
    }
  }

  // Errors: an unknown handle, and a write past the largest file allowed,
  // give what a write of the range alone gives.
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  std::vector<char> rows(64, 'x');
  EXPECT_EQ(DKWriteSpaced(fake, rows.data(), 8, 0, 16, 8, 4), 1);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(ErrorOf([&] { DKWriteSpaced(fake, rows.data(), 8, 0, 16, 8, 4); }), 12);
  int errors[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit1.dat" : "limit0.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+");
    ASSERT_NE(fp, nullptr);
    WithFileSizeLimit(40, [&] {
      errors[k] = ErrorOf([&] {
        if (k)
          DKWriteSpaced(fp, rows.data(), 8, 0, 16, 8, 4);
        else
          for (int64_t j = 0; j < 4; ++j) DKWriteThrough(fp, rows.data() + 8 * j, 16 * j, 8);
      });
    });
    DKClose(fp);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
  // Rows back to back sent apart: the system's error comes back, and
  // raised on the handle it is the error of a write through it.
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit3.dat" : "limit2.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+");
    ASSERT_NE(fp, nullptr);
    WithFileSizeLimit(40, [&] {
      errors[k] = ErrorOf([&] {
        if (k == 0) {
          DKWriteSpaced(fp, rows.data(), 8, 0, 8, 8, 8);
          return;
        }
        DKPrepareRows(fp, 0, 8, 8);
        const int error = DKSendBytes(DKSendingDescriptor(fp), rows.data(), 0, 64);
        EXPECT_EQ(error, EFBIG);
        DKWriteFailed(fp, error);
      });
    });
    DKClose(fp);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
}

// Over a file made with the zero fill, spaced writes whose bytes between
// ranges are padding leave the file, the errors and the change guard's
// calls as one DKWriteThrough per range would, whatever was written in
// between and by whom; what the handle knows of the untouched zeros
// follows every change.
TEST_F(DiskFileTest, PaddedWritesOverZeroFillMatchOneWritePerRange) {
  const int64_t kData = 512, kLength = 512 * 40, kStep = 256, kCount = 200, kLines = 30;
  const int64_t spanEnd = kData + (kLines - 1) * kStep + kCount;
  std::vector<char> rows(static_cast<size_t>(kCount * kLines));
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 13 + 5);
  struct Calls {
    std::vector<std::pair<int64_t, int64_t>> list;
    static void Note(FILE*, int64_t offset, int64_t count, void* data) {
      static_cast<Calls*>(data)->list.emplace_back(offset, count);
    }
  };
  // What happens between the zero fill and the spaced write, on the handle
  // or beside it; `known` is where the handle's zeros start after the
  // write (-1: forgotten).
  struct Case {
    const char* what;
    std::function<void(FILE*, const std::string&)> between;
    bool zeroFill;
    int64_t known;
  };
  const std::string pad = "pad!";
  const Case cases[] = {
      {"gaps from the mark on", [](FILE*, const std::string&) {}, true, spanEnd},
      {"a write below the mark",
       [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), 10, 4); }, true, spanEnd},
      {"a write in a later gap raises the mark",
       [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), kData + 5 * kStep + kCount, 4); }, true,
       spanEnd},
      {"bytes in a gap still in the stream",
       [&](FILE* fp, const std::string&) { DKWrite(fp, pad.data(), kData + kCount + 3, 4); }, true, spanEnd},
      {"a write past the end keeps the zeros below it",
       [&](FILE* fp, const std::string&) { DKWriteThrough(fp, pad.data(), kLength + 100, 4); }, true, spanEnd},
      {"another handle writes into a pad",
       [&](FILE*, const std::string& path) {
         FILE* other = DKOpen(path.c_str(), 1, "r+u");
         DKWriteThrough(other, pad.data(), kData + 2 * kStep + kCount, 4);
         DKClose(other);
       },
       true, -1},
      {"another program cuts the file short and writes into a pad past it",
       [&](FILE*, const std::string& path) {
         ASSERT_EQ(truncate(path.c_str(), kData + 3 * kStep), 0);
         int fd = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, pad.data(), 4, kData + 5 * kStep + kCount), 4);
         close(fd);
       },
       true, -1},
      {"another program writes past the end",
       [&](FILE*, const std::string& path) {
         int fd = open(path.c_str(), O_WRONLY);
         ASSERT_EQ(pwrite(fd, pad.data(), 4, kLength + 7), 4);
         close(fd);
       },
       true, -1},
      {"text printed into a pad through the stream",
       [&](FILE* fp, const std::string&) {
         ASSERT_EQ(DKFSeek64(fp, kData + 4 * kStep + kCount, 0), 0);
         EXPECT_EQ(DKFPrintf(fp, "%s", pad.c_str()), 4);
       },
       true, -1},
      {"the file is truncated through the layer",
       [&](FILE*, const std::string& path) { ASSERT_EQ(DKTruncate(path.c_str(), kData + 1000), 0); }, true, -1},
      {"a file with no zero fill",
       [&](FILE* fp, const std::string&) {
         std::string data(static_cast<size_t>(kLength - kData), 'z');
         DKWriteThrough(fp, data.data(), kData, kLength - kData);
       },
       false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string paths[2] = {dir.file("each.dat"), dir.file("padded.dat")};
    Calls calls[2];
    for (int k = 0; k < 2; ++k) {
      std::remove(paths[k].c_str());
      FILE* fp = DKOpen(paths[k].c_str(), 1, "w+u");
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(DKWriteThrough(fp, "header", 0, 6), 6);
      if (c.zeroFill) {
        EXPECT_EQ(DKZeroFill(fp, kData, kLength - kData), 0);
        EXPECT_EQ(DKKnownZeros(fp).from, kData);
      }
      c.between(fp, paths[k]);
      DKSetChangeGuard(fp, Calls::Note, &calls[k]);
      if (k == 0) {
        for (int64_t j = 0; j < kLines; ++j) DKWriteThrough(fp, rows.data() + j * kCount, kData + j * kStep, kCount);
      } else {
        EXPECT_EQ(DKWriteSpaced(fp, rows.data(), kCount, kData, kStep, kCount, kLines, 1), 0);
        EXPECT_EQ(DKKnownZeros(fp).from, c.known);
      }
      EXPECT_EQ(DKFTell(fp), spanEnd);
      EXPECT_EQ(DKClose(fp), 0);
    }
    const std::string each = ReadFile(paths[0]), padded = ReadFile(paths[1]);
    EXPECT_EQ(each.size(), padded.size());
    EXPECT_TRUE(each == padded);
    EXPECT_EQ(calls[0].list, calls[1].list);
  }

  // A write failing under the largest file allowed: the same error and
  // the same bytes.
  int errors[2] = {0, 0};
  std::string files[2];
  for (int k = 0; k < 2; ++k) {
    const std::string path = dir.file(k ? "limit1.dat" : "limit0.dat");
    FILE* fp = DKOpen(path.c_str(), 1, "w+u");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(DKZeroFill(fp, kData, kLength - kData), 0);
    WithFileSizeLimit(3000, [&] {
      errors[k] = ErrorOf([&] {
        if (k) {
          DKWriteSpaced(fp, rows.data(), kCount, kData, kStep, kCount, kLines, 1);
        } else {
          for (int64_t j = 0; j < kLines; ++j) DKWriteThrough(fp, rows.data() + j * kCount, kData + j * kStep, kCount);
        }
      });
    });
    DKClose(fp);
    files[k] = ReadFile(path);
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[1], errors[0]);
  EXPECT_TRUE(files[0] == files[1]);
}

// What a handle knows of its zeros passes to a new handle of the same
// file only while the file is as the first handle left it.
TEST_F(DiskFileTest, KnownZerosPassOnlyToTheSameUnchangedFile) {
  const std::string path = dir.file("zeros.dat"), other = dir.file("other.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w+u");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKZeroFill(fp, 512, 4096), 0);
  const DKZeros zeros = DKKnownZeros(fp);
  EXPECT_EQ(zeros.from, 512);
  EXPECT_EQ(DKClose(fp), 0);
  WriteFile(other, std::string(4608, '\0'));
  struct Case {
    const char* what;
    std::string file;
    int64_t cut;  // the length the file is cut to first, -1 none
    int64_t known;
  };
  const Case cases[] = {
      {"the same file", path, -1, 512},
      {"another file", other, -1, -1},
      {"the file cut short", path, 2000, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.cut >= 0) {
      ASSERT_EQ(truncate(c.file.c_str(), c.cut), 0);
    }
    FILE* opened = DKOpen(c.file.c_str(), 1, "r+u");
    ASSERT_NE(opened, nullptr);
    DKAssumeZeros(opened, zeros);
    EXPECT_EQ(DKKnownZeros(opened).from, c.known);
    EXPECT_EQ(DKClose(opened), 0);
  }
}

TEST_F(DiskFileTest, ReadLineSplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string longLine(1000, 'L');
  const Case cases[] = {
      {"a\r\nb", {"a", "b"}},
      {"a\n\rb\n", {"a", "b"}},
      {"a\r\r", {"a", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\rb\r\n", {"a", "b"}},
      {"\n", {""}},
      {"", {}},
      {longLine + "\r\n" + "x", {longLine, "x"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = MakeFile("lines" + std::to_string(n++) + ".txt", 0, c.text);
    FILE* fp = DKOpen(path.c_str(), 4, "r");
    ASSERT_NE(fp, nullptr);
    std::vector<std::string> got;
    while (const char* line = DKReadLine(fp)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(DKClose(fp), 0);
  }

  std::string path = MakeFile("toolong.txt", 0, std::string(200000, 'x') + "\n");
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  EXPECT_EQ(ErrorOf([&] { DKReadLine(fp); }), 34);
  EXPECT_NE(std::strstr(imp_errstring, "toolong.txt: Text line too long"), nullptr);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, MappedReadOnlyOpen) {
  std::string path = MakeFile("mapped.dat", 2 * kMiB, "head");
  std::string bytes = "tail";
  {
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, bytes.data(), 4, 2 * kMiB - 4), 4);
    close(fd);
  }
  FILE* fp = DKOpen(path.c_str(), 1, "rm");
  ASSERT_NE(fp, nullptr);
  int64_t length = 0;
  ASSERT_NE(DKMMapInfo(fp, &length), nullptr);
  EXPECT_EQ(length, 2 * kMiB);
  char buf[8] = {};
  EXPECT_EQ(DKRead(fp, buf, 2 * kMiB - 4, 4), 4);
  EXPECT_STREQ(buf, "tail");
  std::vector<char> block(DK_BLOCK_SIZE);
  EXPECT_EQ(DKGet(fp, 1, 1, block.data()), 0);
  EXPECT_EQ(std::string(block.data(), 4), "head");
  // Past the view the file is read as usual: zeros beyond its end.
  EXPECT_EQ(DKGet(fp, 2 * kMiB / DK_BLOCK_SIZE + 1, 1, block.data()), 0);
  EXPECT_EQ(block, std::vector<char>(DK_BLOCK_SIZE, 0));
  // A read-only view is never written through.
  EXPECT_EQ(DKWrite(fp, "x", 0, 1), 0);
  EXPECT_EQ(imp_errno, 339);
  // Emptying a mapped file would leave the view without data.
  EXPECT_EQ(DKOpen(path.c_str(), 1, "wu"), nullptr);
  EXPECT_EQ(imp_errno, 159);
  EXPECT_EQ(DKTruncate(path.c_str(), kMiB), -1);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(DiskSize(path), 2 * kMiB);

  // Small files are not worth a view.
  std::string small = MakeFile("small.dat", kMiB - 1);
  fp = DKOpen(small.c_str(), 1, "rm");
  EXPECT_EQ(DKMMapInfo(fp, nullptr), nullptr);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, MappedUpdateWritesThroughTheView) {
  std::string path = MakeFile("update.dat", 2 * kMiB);
  FILE* fp = DKOpen(path.c_str(), 1, "r+m");
  ASSERT_NE(fp, nullptr);
  char* base = static_cast<char*>(DKMMapInfo(fp, nullptr));
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(DKWrite(fp, "view", kMiB, 4), 4);
  EXPECT_EQ(std::string(base + kMiB, 4), "view");
  // Past the view the file grows through the stream.
  EXPECT_EQ(DKWrite(fp, "more", 2 * kMiB, 4), 4);
  char buf[12] = {};
  EXPECT_EQ(DKRead(fp, buf, 2 * kMiB - 2, 6), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("\0\0more", 6));
  EXPECT_EQ(DKClose(fp), 0);
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), static_cast<size_t>(2 * kMiB + 4));
  EXPECT_EQ(bytes.substr(kMiB, 4), "view");
  EXPECT_EQ(bytes.substr(2 * kMiB), "more");
}

TEST_F(DiskFileTest, EnableMmapOffDisablesMappingEvenWhenAsked) {
  std::string path = MakeFile("switch.dat", 2 * kMiB);
  setenv("ENABLE_MMAP", "OFF", 1);
  FILE* fp = DKOpen(path.c_str(), 1, "rm");
  unsetenv("ENABLE_MMAP");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKMMapInfo(fp, nullptr), nullptr);
  EXPECT_EQ(DKClose(fp), 0);
  // Without the variable an open that asks is mapped again.
  fp = DKOpen(path.c_str(), 1, "rm");
  EXPECT_NE(DKMMapInfo(fp, nullptr), nullptr);
  EXPECT_EQ(DKClose(fp), 0);
}

// The switch is decided once per process, so this runs in a fresh one.
TEST_F(DiskFileTest, EnableMmapOnMapsLargeBinaryReads) {
  std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string big = MakeFile("big.dat", 2 * kMiB);
  std::string icons = MakeFile("icons.dat", 2 * kMiB);
  EXPECT_EXIT(
      {
        setenv("ENABLE_MMAP", "yes", 1);
        IMPFatal(0);
        auto mapped = [](const std::string& name, int format, const char* mode) {
          FILE* fp = DKOpen(name.c_str(), format, mode);
          bool m = DKMMapInfo(fp, nullptr) != nullptr;
          DKClose(fp);
          return m;
        };
        bool ok = mapped(big, 1, "r") && mapped(big, 1, "r+") && !mapped(big, 4, "r") && !mapped(big, 6, "r") &&
                  !mapped(icons, 1, "r");
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style.c_str());
}

TEST_F(DiskFileTest, WholeFileLocksSurviveOtherClosesOfTheFile) {
  std::string path = MakeFile("locked.dat", 8, "contents");
  FILE* a = DKOpen(path.c_str(), 1, "r+");
  FILE* b = DKOpen(path.c_str(), 1, "r+u");
  ASSERT_NE(a, b);
  EXPECT_EQ(PLTLockFile(fileno(a)), 1);
  EXPECT_EQ(PLTLockFile(fileno(b)), 0);  // another open in the same process
  // Closing some other descriptor of the file keeps the lock.
  FILE* c = DKOpen(path.c_str(), 1, "ru");
  EXPECT_EQ(DKClose(c), 0);
  close(open(path.c_str(), O_RDONLY));
  EXPECT_EQ(PLTLockFile(fileno(b)), 0);
  EXPECT_EQ(PLTUnlockFile(fileno(a)), 1);
  EXPECT_EQ(PLTLockFile(fileno(b)), 1);
  EXPECT_EQ(DKClose(b), 0);  // the lock goes with its open
  EXPECT_EQ(PLTLockFile(fileno(a)), 1);
  EXPECT_EQ(DKClose(a), 0);
}

TEST_F(DiskFileTest, PrintGoesToTheInstalledHandler) {
  static std::string seen;
  InstallPrintfHandler([](const char* text) { seen += text; });
  EXPECT_EQ(DKPrintf("%d-%s", 7, "x"), 1);
  EXPECT_EQ(DKFPrintf(stdout, "!"), 1);
  InstallPrintfHandler(nullptr);
  EXPECT_EQ(seen, "7-x!");
  std::string path = dir.file("printed.txt");
  FILE* fp = DKOpen(path.c_str(), 4, "w");
  EXPECT_EQ(DKFPrintf(fp, "%05d", 42), 5);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "00042");
}

TEST_F(DiskFileTest, ParameterFileErrorsEndTheTask) {
  std::string path = MakeFile("PRM.PRM", 512);
  EXPECT_EXIT(
      {
        FILE* fp = DKOpen(path.c_str(), 6, "r");
        DKError(fp);
      },
      ::testing::ExitedWithCode(1), "");
}

// ---- numbered units ----

std::string Padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

class DiskUnitTest : public DiskFileTest {};

TEST_F(DiskUnitTest, CreateWriteReadAndTruncateThroughAUnit) {
  std::string name = Padded(dir.file("unit.dat"), 64);
  int unit = 5, blocks = 3;
  dkopen_(&unit, name.c_str(), "CR", &blocks);
  EXPECT_EQ(DiskSize(dir.file("unit.dat")), 3 * DK_BLOCK_SIZE);
  std::vector<char> out(DK_BLOCK_SIZE, 'u'), in(DK_BLOCK_SIZE);
  int first = 2, count = 1;
  dkput_(&unit, &first, &count, out.data());
  dkget_(&unit, &first, &count, in.data());
  EXPECT_EQ(in, out);
  char fixed[64];
  dkname_(&unit, fixed);
  EXPECT_EQ(std::string(fixed, 64), name);
  int one = 1;
  EXPECT_EQ(dktrun_(&unit, &one), 0);
  int size = 0, flag = 0;
  dksize_(name.c_str(), &size);
  EXPECT_EQ(size, DK_BLOCK_SIZE);
  dkchek_(nullptr, name.c_str(), &flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(fp2FHandle(FHandle2fp(unit)), unit);
  dkclos_(&unit);
  EXPECT_EQ(FHandle2fp(unit), nullptr);
  dkdlte_(nullptr, name.c_str());
  dkchek_(nullptr, name.c_str(), &flag);
  EXPECT_EQ(flag, 0);
}

TEST_F(DiskUnitTest, TemporaryUnitIsDeletedAtClose) {
  char former[4096];
  ASSERT_NE(getcwd(former, sizeof former), nullptr);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  int unit = 7, blocks = 2;
  std::string name = Padded("ignored", 64);
  dkopen_(&unit, name.c_str(), "te", &blocks);
  char fixed[65] = {};
  dkname_(&unit, fixed);
  std::string made(fixed, 64);
  made.erase(made.find_last_not_of(' ') + 1);
  EXPECT_NE(made, "ignored");
  EXPECT_EQ(DiskSize(made), 2 * DK_BLOCK_SIZE);
  dkclos_(&unit);
  EXPECT_EQ(DKCheck(made.c_str()), 0);
  ASSERT_EQ(chdir(former), 0);
}

TEST_F(DiskUnitTest, UnitNumbersAndAccessModesAreChecked) {
  std::string name = Padded(dir.file("u.dat"), 64);
  int blocks = 0;
  struct Case {
    int unit;
    const char* access;
    int error;
  };
  int busy = 10;
  dkopen_(&busy, name.c_str(), "UN", &blocks);
  const Case cases[] = {{65, "RE", 29}, {-1, "RE", 29}, {10, "RE", 29}, {11, "XX", 11}};
  for (const Case& c : cases) {
    int unit = c.unit;
    EXPECT_EQ(ErrorOf([&] { dkopen_(&unit, name.c_str(), c.access, &blocks); }), c.error) << c.unit << c.access;
  }
  int free = 12, first = 1, count = 1, outside = 99;
  char buf[DK_BLOCK_SIZE];
  EXPECT_EQ(ErrorOf([&] { dkget_(&free, &first, &count, buf); }), 29);
  EXPECT_NE(std::strstr(imp_errstring, "LUN = 12."), nullptr);
  EXPECT_EQ(ErrorOf([&] { dkclos_(&outside); }), 29);
  EXPECT_NE(std::strstr(imp_errstring, "used in DKCLOS"), nullptr);

  // Unit 64 is taken when named but never chosen or found.
  int last = 64;
  dkopen_(&last, name.c_str(), "RE", &blocks);
  FILE* fp = FHandle2fp(64);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2FHandle(fp), busy);  // the shared handle is also on unit 10
  RemoveFHandle(busy);
  EXPECT_EQ(fp2FHandle(fp), -1);
  int picked = AssignFHandleForfp(fp, -1);
  EXPECT_EQ(picked, 63);
  EXPECT_EQ(AssignFHandleForfp(fp, -1), 62);
  RemoveFHandle(62);
  RemoveFHandle(63);
  AssignFHandleForfp(fp, busy);
  dkclos_(&last);
  dkclos_(&busy);
  EXPECT_EQ(fpValidate(fp), 0);
}

TEST(FortranStringTest, FixedLengthTexts) {
  struct Case {
    const char* text;
    int length;
    const char* set;
    int form;
    const char* expect;
  };
  const Case cases[] = {
      {"abc def   ", 10, " ", 1, "abc"},
      {"abcdef", 4, " ", 1, "abcd"},
      {"ab\0cd", 5, " ", 1, "ab"},
      {"a_b c  \t  ", 10, "_", 0, "a b c"},
      {"path\0junk", 9, nullptr, 0, "path"},
  };
  for (const Case& c : cases) {
    char* got = GetFORTRANStringEx(c.text, c.length, c.set, c.form);
    EXPECT_STREQ(got, c.expect) << c.text;
    std::free(got);
  }
}

}  // namespace

}  // namespace diskfile_test

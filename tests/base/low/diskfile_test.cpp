/*
 * Exercises file handles from open to close in a temporary folder: sharing, block and byte
 * transfers, positions, mapping, locks, and numbered units laid over the same handles. DKOpen
 * enters a FILE pointer in a table with flags and a reference count, and each successful open
 * needs its own DKClose. Many tests compare what the handle reports, which includes bytes still in
 * its stream, with what is on disk. Failures are read from imp_errno after the call or through
 * ErrorOf.
 */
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
#include "diskfile_testutil.h"
#include "platform/file/file.h"
#include "testsupport.h"

namespace diskfile_test {

using disktest::DiskFileTest;
using disktest::ErrorOf;
using disktest::kMiB;

namespace {

// The size on disk as the system sees it, without bytes a handle still holds in its stream; -1 if
// the path cannot be looked up.
int64_t DiskSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

TEST_F(DiskFileTest, SharedOpensReuseOneHandleWithACount) {
  std::string path = MakeFile("shared.dat", 10, "0123456789");
  FILE* a = DKOpen(path.c_str(), 1, "r");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(fpTestFlag(a, 0x7f), FPF_SHARE | FPF_DKIO | FPF_STDIO);
  // The same file under another spelling is the same file.
  std::string other = dir.path() + "/./shared.dat";
  // Neither the "./" in the path nor the "b" in the mode prevents sharing, so the count rises to
  // 2.
  FILE* b = DKOpen(other.c_str(), 1, "rb");
  EXPECT_EQ(b, a);
  EXPECT_EQ(fpGetRefCount(a), 2);

  // The shared field tells whether the new handle carries the share flag itself. Format 2 and "r+"
  // do, although they could not join the handle that was open.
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
  // A handle open for update can also serve a reader. The count is now 2, hence the two closes.
  EXPECT_EQ(DKOpen(path.c_str(), 1, "r"), w);
  EXPECT_EQ(DKClose(w), 0);
  EXPECT_EQ(DKClose(w), 0);
}

TEST_F(DiskFileTest, CreatingAFileThatIsOpenSharedIsAnError) {
  std::string path = MakeFile("busy.dat", 4, "keep");
  FILE* fp = DKOpen(path.c_str(), 1, "r+");
  ASSERT_NE(fp, nullptr);
  // Mode "w" would empty the file under the open handle, so the contents and the count must both
  // be unchanged after the refusal.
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
  // The text field is a part of the message to look for, or null where only the number is checked.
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
  // The opens above reported their error and returned null. Here the error leaves DKOpen by way of
  // the trap, so the line after the call is not reached and IMPTrap gives 0.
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
  // A backslash is an ordinary character in a file name on this platform, so the path does not
  // exist as written. DKOpen finds the file with slashes instead, and DKName returns that rebuilt
  // path.
  FILE* fp = DKOpen(windowsStyle.c_str(), 1, "r");
  ASSERT_NE(fp, nullptr);
  EXPECT_STREQ(DKName(fp), (dir.path() + "/sub/file.dat").c_str());
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, NewFilesFollowTheUmask) {
  mode_t former = umask(027);
  FILE* fp = DKOpen(dir.file("new.dat").c_str(), 1, "w");
  // Put back before any assertion can leave the test, because the mask applies to the whole
  // process. The expected mode is 0666 without the bits of 027, which is 0640.
  umask(former);
  ASSERT_NE(fp, nullptr);
  struct stat st;
  ASSERT_EQ(stat(dir.file("new.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, StandardStreamsAreHandlesThatCloseLeavesOpen) {
  // The name is recognised in capitals and stored in small letters.
  FILE* out = DKOpen("<STDOUT>", 1, "w");
  EXPECT_EQ(out, stdout);
  EXPECT_STREQ(DKName(out), "<stdout>");
  EXPECT_TRUE(fpTestFlag(out, FPF_STDIO | FPF_DKIO));
  EXPECT_EQ(DKClose(out), 0);
  // Closing takes the stream out of the table, but its descriptor must stay open for the rest of
  // the process.
  EXPECT_EQ(fpValidate(stdout), 0);
  EXPECT_NE(fcntl(fileno(stdout), F_GETFD), -1);
}

TEST_F(DiskFileTest, BlocksRoundTripAndReadZerosPastTheEnd) {
  std::string path = dir.file("blocks.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  ASSERT_NE(fp, nullptr);
  std::vector<char> out(3 * DK_BLOCK_SIZE);
  // Each block is filled with its own number, 1 to 3, so a block read from the wrong place shows
  // up.
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(i / DK_BLOCK_SIZE + 1);
  EXPECT_EQ(DKPut(fp, 2, 3, out.data()), 0);
  // Three blocks starting at block 2 end after block 4, so the position is four block sizes.
  EXPECT_EQ(DKFTell(fp), 4 * DK_BLOCK_SIZE);
  EXPECT_EQ(DKClose(fp), 0);
  // Block 2 starts at byte 512; block 1 is a hole.
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), 4u * DK_BLOCK_SIZE);
  EXPECT_EQ(bytes[0], 0);
  EXPECT_EQ(bytes[DK_BLOCK_SIZE], 1);
  EXPECT_EQ(bytes[3 * DK_BLOCK_SIZE], 3);

  fp = DKOpen(path.c_str(), 1, "r");
  // Filled with 'x' so that the zeros in the second half can only have come from DKGet.
  std::vector<char> in(4 * DK_BLOCK_SIZE, 'x');
  EXPECT_EQ(DKGet(fp, 3, 4, in.data()), 0);  // blocks 3 and 4 exist, 5 and 6 do not
  EXPECT_EQ(in[0], 2);
  EXPECT_EQ(in[DK_BLOCK_SIZE], 3);
  EXPECT_EQ(std::vector<char>(in.begin() + 2 * DK_BLOCK_SIZE, in.end()), std::vector<char>(2 * DK_BLOCK_SIZE, 0));
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, ShortReadBelowWhatWasWrittenIsAnError) {
  std::string path = dir.file("short.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  std::vector<char> block(4 * DK_BLOCK_SIZE, 'b');
  EXPECT_EQ(DKPut(fp, 1, 4, block.data()), 0);
  // Puts all four blocks on disk before the cut, so that none is left in the stream to be written
  // afterwards.
  EXPECT_EQ(DKSync(fp), 0);
  ASSERT_EQ(truncate(path.c_str(), DK_BLOCK_SIZE), 0);  // someone else cuts the file
  // This handle wrote block 3 itself, so its absence is an error and not the zeros given past the
  // end of a file.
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
  // The result counts items, not bytes: two items of 2 bytes move the position from 3 to 7.
  EXPECT_EQ(DKFWrite("defg", 2, 2, fp), 2);
  EXPECT_EQ(DKFTell(fp), 7);

  char buf[16] = {};
  // Ten bytes are asked for from offset 2 of a 7-byte file, so 5 arrive.
  EXPECT_EQ(DKRead(fp, buf, 2, 10), 5);  // a short read at the end is no error
  EXPECT_STREQ(buf, "cdefg");
  EXPECT_EQ(DKFTell(fp), 12);  // the end of the range asked for

  EXPECT_EQ(DKFSeek(fp, 1, 0), 0);
  std::memset(buf, 0, sizeof buf);
  // Two items of 2 bytes from position 1 end at 5, and the seek by -2 then gives 3.
  EXPECT_EQ(DKFRead(buf, 2, 2, fp), 2);
  EXPECT_STREQ(buf, "bcde");
  EXPECT_EQ(DKFSeek(fp, -2, 1), 0);
  EXPECT_EQ(DKFTell(fp), 3);
  EXPECT_EQ(DKFRead(buf, 0, 3, fp), 3);  // item size 0 counts bytes
  EXPECT_EQ(DKFRead(buf, 4, 2, fp), 0);  // only 1 byte left: no whole item
  // The position moves by the whole 4 * 2 bytes requested, from 6 to 14, although no item was
  // complete.
  EXPECT_EQ(DKFTell(fp), 14);
  EXPECT_EQ(DKFSeek(fp, -3, 2), 0);  // from the end, the offset is added,
  EXPECT_EQ(DKFTell(fp), 14 - 3);    // and the end is the position when past the size
  // A negative target is accepted. It brings the position back below the file size, so the next
  // seek from the end starts from the real size, 7, and not from 11.
  EXPECT_EQ(DKFSeek(fp, -8, 0), 0);
  EXPECT_EQ(DKFSeek(fp, 0, 2), 0);
  EXPECT_EQ(DKFTell(fp), 7);

  // The stream seek counts back from the end.
  EXPECT_EQ(DKFSeek64(fp, 3, 2), 0);
  // 7 - 3 = 4, where DKFSeek with the same offset would have gone to 10. The check uses ftello
  // because DKFSeek64 moves the stream itself.
  EXPECT_EQ(ftello(fp), 4);
  EXPECT_EQ(DKFSeek64(fp, 1, 1), 0);
  EXPECT_EQ(ftello(fp), 5);
  // Origins are 0 for the start, 1 for the current position and 2 for the end; 3 is refused.
  EXPECT_EQ(DKFSeek64(fp, 1, 3), -1);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "abcdefg");
}

TEST_F(DiskFileTest, SeparateHandlesSeeEachOthersWrites) {
  std::string path = MakeFile("two.dat", 4 * DK_BLOCK_SIZE);
  // The "u" gives each open a handle of its own, and with it a separate stream buffer.
  FILE* reader = DKOpen(path.c_str(), 1, "ru");
  FILE* writer = DKOpen(path.c_str(), 1, "r+u");
  ASSERT_NE(reader, writer);
  std::vector<char> in(DK_BLOCK_SIZE), out(DK_BLOCK_SIZE, 'w');
  EXPECT_EQ(DKGet(reader, 1, 1, in.data()), 0);  // the reader's stream reads ahead
  EXPECT_EQ(DKPut(writer, 3, 1, out.data()), 0);
  EXPECT_EQ(DKSync(writer), 0);
  // Block 3 may already be in the reader's buffer from the first read. Old bytes served from there
  // would make this comparison fail.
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
  // Overlaps the last two of the four A bytes gathered before. If those reached the file after
  // this write, the start would read AAAA instead of AAbb.
  EXPECT_EQ(DKWrite(fp, big.data(), 2, static_cast<int64_t>(big.size())), static_cast<int64_t>(big.size()));
  std::vector<char> back(big.size() + 2);
  EXPECT_EQ(DKRead(fp, back.data(), 0, static_cast<int64_t>(back.size())), static_cast<int64_t>(back.size()));
  EXPECT_EQ(std::string(back.data(), 4), "AAbb");
  // A small write put through lands at once, after what the stream held.
  EXPECT_EQ(DKWrite(fp, "CC", 0, 2), 2);
  EXPECT_EQ(DKWriteThrough(fp, "D", 1, 1), 1);
  // The bytes are on disk before any close or sync: CC from the stream first, then D over its
  // second byte.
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
  // If these two bytes were written only at the close, they would land on top of the zeros and the
  // search for a non-zero byte below would find them.
  EXPECT_EQ(DKWrite(fp, "yy", 998, 2), 2);  // still in the stream
  // Fills 3 MiB from offset 500, which overwrites the last 500 bytes and extends the file from
  // 1000 to 3146228 bytes.
  EXPECT_EQ(DKZeroFill(fp, 500, 3 << 20), 0);
  EXPECT_EQ(DKSize(path.c_str()), 500 + (3 << 20));
  EXPECT_EQ(DKClose(fp), 0);
  std::string bytes = ReadFile(path);
  ASSERT_EQ(bytes.size(), size_t{500} + (3 << 20));
  EXPECT_EQ(bytes.substr(0, 500), std::string(500, 'x'));
  EXPECT_EQ(bytes.find_first_not_of('\0', 500), std::string::npos);

  // A device cannot reserve space, so this call takes the route that writes the zeros.
  FILE* sink = DKOpen("/dev/null", 1, "r+");
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(DKZeroFill(sink, 0, 100000), 0);
  EXPECT_EQ(DKClose(sink), 0);
  FILE* readOnly = DKOpen(path.c_str(), 1, "r");
  // A handle opened for reading gets the write error, 339, and the file is left alone.
  EXPECT_EQ(ErrorOf([&] { DKZeroFill(readOnly, 0, 10); }), 339);
  EXPECT_EQ(DKClose(readOnly), 0);
}

TEST_F(DiskFileTest, SyncFlushesAndKeepsThePosition) {
  std::string path = dir.file("sync.dat");
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  EXPECT_EQ(DKFWrite("abc", 1, 3, fp), 3);
  EXPECT_EQ(DKSync(fp), 0);
  EXPECT_EQ(ReadFile(path), "abc");
  // Goes on at byte 3; a position lost in the sync would put "def" somewhere else.
  EXPECT_EQ(DKFWrite("def", 1, 3, fp), 3);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(path), "abcdef");
}

TEST_F(DiskFileTest, OffsetsPastFourGigabytes) {
  std::string path = dir.file("sparse.dat");
  // Just above 5 GiB, so the offset does not fit in 32 bits, and 3 bytes off a block boundary.
  const int64_t far = (int64_t{5} << 30) + 3;
  FILE* fp = DKOpen(path.c_str(), 1, "w");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(DKWrite(fp, "tail!", far, 5), 5);
  EXPECT_EQ(DKSize(path.c_str()), far + 5);
  // Block numbers count 512-byte blocks from 1 in 64-bit offsets.
  int block = static_cast<int>((int64_t{6} << 30) / DK_BLOCK_SIZE) + 1;
  std::vector<char> out(DK_BLOCK_SIZE, 'B'), in(DK_BLOCK_SIZE);
  // The block number is 12582913, which fits an int although its byte offset, 12582912 * 512, is 6
  // GiB.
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
  // The file ends at 6 GiB + 512, and the seek goes back one block from there.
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
  // A folder name is accepted with a backslash or a slash at its end.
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
  // Each code selects one fixed mode. DKIsWritable follows the owner's write bit, 0200, and
  // answers 0x80 rather than 1.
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
  // Renaming does not replace an existing file: the result is error 2 and b keeps its contents.
  // DKCopy, further down, does replace it.
  EXPECT_EQ(ErrorOf([&] { DKRename(a.c_str(), b.c_str()); }), 2);
  EXPECT_EQ(ReadFile(b), "bbb");
  EXPECT_EQ(ErrorOf([&] { DKRename(c.c_str(), dir.file("d.dat").c_str()); }), 3);
  EXPECT_EQ(ErrorOf([&] { DKRename(a.c_str(), c.c_str()); }), 0);
  EXPECT_EQ(ReadFile(c), "aaa");
  EXPECT_EQ(DKCheck(a.c_str()), 0);

  EXPECT_NE(DKCopy(c.c_str(), b.c_str()), 0);  // replaces b
  EXPECT_EQ(ReadFile(b), "aaa");
  // a no longer exists since the rename, so there is nothing to copy and the result is 0.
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
  // These 3 bytes are still in the stream when the file is cut to 2. Written after the cut, they
  // would make it 3 bytes long again.
  EXPECT_EQ(DKWrite(fp, "xyz", 0, 3), 3);
  EXPECT_EQ(DKTruncate(b.c_str(), 2), 0);
  EXPECT_EQ(DKSize(b.c_str()), 2);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(ReadFile(b), "xy");
}

TEST_F(DiskFileTest, UnknownHandlesAreError12) {
  // The address of the variable itself is not null but is no stream either. The calls have to turn
  // it down by looking it up, before they use what it points to.
  FILE* fake = reinterpret_cast<FILE*>(&fake);
  EXPECT_EQ(DKClose(fake), 1);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(ErrorOf([&] { DKName(fake); }), 12);
  char buf[4];
  EXPECT_EQ(DKRead(fake, buf, 0, 4), 0);
  EXPECT_EQ(imp_errno, 12);
  EXPECT_EQ(DKMMapInfo(fake, nullptr), nullptr);
}

TEST_F(DiskFileTest, ReadLineSplitsAtEveryKindOfLineEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::string longLine(1000, 'L');
  // A carriage return and a line feed in either order make one line end, while two of the same
  // kind make two, with an empty line between. A last line without an end is still returned, and
  // nothing follows a final line end.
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
    // Each line is copied as it arrives, so the test does not depend on how long the returned text
    // stays valid.
    std::vector<std::string> got;
    while (const char* line = DKReadLine(fp)) got.push_back(line);
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.text);
    EXPECT_EQ(DKClose(fp), 0);
  }

  std::string path = MakeFile("toolong.txt", 0, std::string(200000, 'x') + "\n");
  FILE* fp = DKOpen(path.c_str(), 4, "r");
  // A line of 1000 characters is returned whole above, but one of 200000 is too long and raises
  // error 34.
  EXPECT_EQ(ErrorOf([&] { DKReadLine(fp); }), 34);
  EXPECT_NE(std::strstr(imp_errstring, "toolong.txt: Text line too long"), nullptr);
  EXPECT_EQ(DKClose(fp), 0);
}

TEST_F(DiskFileTest, MappedReadOnlyOpen) {
  std::string path = MakeFile("mapped.dat", 2 * kMiB, "head");
  std::string bytes = "tail";
  {
    // Marks the last 4 bytes through a plain descriptor before the file is mapped, so that both
    // ends of the view can be recognised.
    int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, bytes.data(), 4, 2 * kMiB - 4), 4);
    close(fd);
  }
  // The "m" in the mode asks for a view of the file in memory.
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
  // The "u" asks for a handle of its own, so it is the mapping that causes this refusal. Creating
  // a file that is open shared gives -1 instead.
  EXPECT_EQ(imp_errno, 159);
  // Cutting the file to half its size would likewise take away data under the view.
  EXPECT_EQ(DKTruncate(path.c_str(), kMiB), -1);
  EXPECT_EQ(DKClose(fp), 0);
  EXPECT_EQ(DiskSize(path), 2 * kMiB);

  // Small files are not worth a view.
  std::string small = MakeFile("small.dat", kMiB - 1);
  fp = DKOpen(small.c_str(), 1, "rm");
  // One byte less than 1 MiB is too small, so the open succeeds without a view even though "m"
  // asked for one.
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
  // The written bytes appear at the mapped address at once, with no sync in between.
  EXPECT_EQ(std::string(base + kMiB, 4), "view");
  // Past the view the file grows through the stream.
  EXPECT_EQ(DKWrite(fp, "more", 2 * kMiB, 4), 4);
  char buf[12] = {};
  // Takes 2 bytes from the end of the view and 4 from behind it, so a single read has to join both
  // sources.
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
  // The variable counts at the time of the open, so it can be removed again before the handle is
  // used.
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
  // In this style the child starts the program anew and decides the switch for itself. A forked
  // child would inherit a decision already made by an earlier test. The former style is restored
  // at the end.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string big = MakeFile("big.dat", 2 * kMiB);
  // Has the size of big.dat and is opened with the same format and mode, so only its name can
  // explain why it is not mapped.
  std::string icons = MakeFile("icons.dat", 2 * kMiB);
  // With the variable on, format 1 is mapped without an "m" in the mode, but formats 4 and 6 are
  // not. The child reports its findings through the exit code, 0 if all of them hold.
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
  // The lock belongs to the open and not to the process, so a second handle in the same process is
  // refused.
  EXPECT_EQ(PLTLockFile(fileno(b)), 0);  // another open in the same process
  // Closing some other descriptor of the file keeps the lock.
  FILE* c = DKOpen(path.c_str(), 1, "ru");
  EXPECT_EQ(DKClose(c), 0);
  // A lock of the kind owned by the process would be dropped by this close of an unrelated
  // descriptor. That b is still refused afterwards shows that the lock is held.
  close(open(path.c_str(), O_RDONLY));
  EXPECT_EQ(PLTLockFile(fileno(b)), 0);
  EXPECT_EQ(PLTUnlockFile(fileno(a)), 1);
  EXPECT_EQ(PLTLockFile(fileno(b)), 1);
  EXPECT_EQ(DKClose(b), 0);  // the lock goes with its open
  // b was closed without unlocking, and a can take the lock straight away.
  EXPECT_EQ(PLTLockFile(fileno(a)), 1);
  EXPECT_EQ(DKClose(a), 0);
}

TEST_F(DiskFileTest, PrintGoesToTheInstalledHandler) {
  // Static because the handler is a plain function pointer, and a lambda that captures cannot be
  // converted to one.
  static std::string seen;
  seen.clear();
  InstallPrintfHandler([](const char* text) { seen += text; });
  // With a handler installed the result is 1, although 3 characters are printed. The print to a
  // file further down returns its number of characters, 5.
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
  // For a handle of format 6, DKError ends the process with code 1, which takes a child process to
  // observe.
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
  // Fills up with blanks, as the unit calls expect, but also cuts a text longer than width.
  out.resize(width, ' ');
  return out;
}

class DiskUnitTest : public DiskFileTest {};

TEST_F(DiskUnitTest, CreateWriteReadAndTruncateThroughAUnit) {
  // The unit's name is 64 characters wide: the file is named from its own
  // folder.
  InFolder working(dir.path());
  std::string name = Padded("unit.dat", 64);
  // The unit calls take their numbers by address, as Fortran passes them, so each one needs a
  // variable.
  int unit = 5, blocks = 3;
  dkopen_(&unit, name.c_str(), "CR", &blocks);
  // Creating with a count of 3 gives the file its full size at once, before any block is written.
  EXPECT_EQ(DiskSize(dir.file("unit.dat")), 3 * DK_BLOCK_SIZE);
  std::vector<char> out(DK_BLOCK_SIZE, 'u'), in(DK_BLOCK_SIZE);
  int first = 2, count = 1;
  dkput_(&unit, &first, &count, out.data());
  dkget_(&unit, &first, &count, in.data());
  EXPECT_EQ(in, out);
  char fixed[64];
  dkname_(&unit, fixed);
  // The name comes back as 64 characters padded with blanks and without a terminator, so the
  // string is built with an explicit length.
  EXPECT_EQ(std::string(fixed, 64), name);
  int one = 1;
  EXPECT_EQ(dktrun_(&unit, &one), 0);
  int size = 0, flag = 0;
  dksize_(name.c_str(), &size);
  EXPECT_EQ(size, DK_BLOCK_SIZE);
  dkchek_(nullptr, name.c_str(), &flag);
  EXPECT_EQ(flag, 1);
  // The table is read in both directions: from the unit to its handle and back to the same number.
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
  // The unit makes up its own file name, so the process moves into the test folder for the file to
  // land there. The former folder is restored at the end.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  int unit = 7, blocks = 2;
  std::string name = Padded("ignored", 64);
  dkopen_(&unit, name.c_str(), "te", &blocks);
  char fixed[65] = {};
  dkname_(&unit, fixed);
  std::string made(fixed, 64);
  // Drops the padding. If the text were all blanks, the search would give npos, and npos + 1 is 0,
  // which leaves an empty name.
  made.erase(made.find_last_not_of(' ') + 1);
  EXPECT_NE(made, "ignored");
  EXPECT_EQ(DiskSize(made), 2 * DK_BLOCK_SIZE);
  dkclos_(&unit);
  EXPECT_EQ(DKCheck(made.c_str()), 0);
  ASSERT_EQ(chdir(former), 0);
}

TEST_F(DiskUnitTest, UnitNumbersAndAccessModesAreChecked) {
  // The whole path has to fit in 64 characters, because Padded would cut off the rest.
  std::string name = Padded(dir.file("u.dat"), 64);
  int blocks = 0;
  struct Case {
    int unit;
    const char* access;
    int error;
  };
  int busy = 10;
  dkopen_(&busy, name.c_str(), "UN", &blocks);
  // Units 65 and -1 are out of range and 10 is already in use, which all give 29; an unknown
  // access text gives 11.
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
  // Names the same file as unit 10, so both units now hold one shared handle with two references.
  dkopen_(&last, name.c_str(), "RE", &blocks);
  FILE* fp = FHandle2fp(64);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fp2FHandle(fp), busy);  // the shared handle is also on unit 10
  // Frees the unit number without closing the file. The handle is still on unit 64, but the search
  // does not look there and gives -1.
  RemoveFHandle(busy);
  EXPECT_EQ(fp2FHandle(fp), -1);
  // A unit of -1 asks for a free one; they are given out from 63 downwards.
  int picked = AssignFHandleForfp(fp, -1);
  EXPECT_EQ(picked, 63);
  EXPECT_EQ(AssignFHandleForfp(fp, -1), 62);
  RemoveFHandle(62);
  RemoveFHandle(63);
  // Puts the handle back on unit 10 so that each of the two opens gets its close. Only the second
  // close releases the handle.
  AssignFHandleForfp(fp, busy);
  dkclos_(&last);
  dkclos_(&busy);
  EXPECT_EQ(fpValidate(fp), 0);
}

TEST(FortranStringTest, FixedLengthTexts) {
  // With form 1 the text ends at the first character found in set, so "abc def" gives "abc". With
  // form 0 such characters become blanks and trailing white space is dropped, so "a_b c" gives "a
  // b c". The length and a null byte also end the text.
  struct Case {
    const char* text;
    int length;
    const char* set;
    int form;
    const char* expect;
  };
  const Case cases[] = {
      {"abc def   ", 10, " ", 1, "abc"},    {"abcdef", 4, " ", 1, "abcd"},         {"ab\0cd", 5, " ", 1, "ab"},
      {"a_b c  \t  ", 10, "_", 0, "a b c"}, {"path\0junk", 9, nullptr, 0, "path"},
  };
  for (const Case& c : cases) {
    char* got = GetFORTRANStringEx(c.text, c.length, c.set, c.form);
    EXPECT_STREQ(got, c.expect) << c.text;
    std::free(got);
  }
}

}  // namespace

}  // namespace diskfile_test

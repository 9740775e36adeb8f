/*
 * Drives the in-memory and file-backed streams through their three call forms: one byte, a block
 * at the current position, and a block at an absolute offset. The checks fix one return
 * convention: a count for what was moved, -1 at the end or on a closed stream, and 0 for unusable
 * arguments such as a null buffer. Calls within a test build on each other, because each read,
 * skip, mark or write moves the position that the next check relies on. File tests work in a
 * temporary directory and compare the bytes on disk.
 */
#include "base/render/objects/tyrnstreams.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/diskfile.h"
#include "testsupport.h"

namespace tyrnstreams_test {

namespace {

// Ten bytes 0..9 in a stream that owns its copy.
ByteArrayInputStream* TenBytes() {
  unsigned char bytes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The local array is gone once this returns, so the last argument has to be 1 (copy); 0 would
  // hand the stream the array itself.
  return new ByteArrayInputStream(bytes, 10, 1);
}

TEST(ByteArrayInputStream, ReadsToTheEndInBlocks) {
  std::unique_ptr<ByteArrayInputStream> in(TenBytes());
  unsigned char buffer[4096];
  EXPECT_EQ(in->Available(), 10);
  EXPECT_EQ(in->Read(buffer, 4096), 10);
  EXPECT_EQ(buffer[9], 9);
  EXPECT_EQ(in->Read(buffer, 4096), -1);
  EXPECT_EQ(in->Read(), -1);
  EXPECT_EQ(in->Available(), 0);
  // The stream is at its end here, yet a null buffer or negative length answers 0 and not -1: the
  // arguments count before the position does.
  EXPECT_EQ(in->Read(nullptr, 4), 0);
  EXPECT_EQ(in->Read(buffer, -1), 0);
}

TEST(ByteArrayInputStream, OffsetReadsSkipsAndReset) {
  std::unique_ptr<ByteArrayInputStream> in(TenBytes());
  unsigned char buffer[8] = {};
  // Five bytes are wanted from offset 8 but only 8 and 9 exist, so two come back. The offset read
  // also moves the position, which leaves nothing available.
  EXPECT_EQ(in->Read(buffer, int64_t{8}, 5), 2);
  EXPECT_EQ(buffer[0], 8);
  EXPECT_EQ(buffer[1], 9);
  EXPECT_EQ(in->Available(), 0);
  // An offset equal to the size is the end and answers -1, while a negative one is a bad argument
  // and answers 0.
  EXPECT_EQ(in->Read(buffer, int64_t{10}, 1), -1);
  EXPECT_EQ(in->Read(buffer, int64_t{-1}, 1), 0);

  EXPECT_EQ(in->Reset(), 1) << "without a mark the stream starts over";
  EXPECT_EQ(in->Read(), 0);
  // One byte read and eight skipped put the position at 9, so the next skip of 3 can only move by
  // 1.
  EXPECT_EQ(in->Skip(8), 8);
  EXPECT_EQ(in->Skip(3), 1) << "cut to what is left";
  EXPECT_EQ(in->Skip(1), -1);
  in->Reset();
  EXPECT_EQ(in->Skip(-1), -1);

  in->Skip(3);
  // A limit of -1 lets the mark hold however far the stream goes: marked at 3, moved to 7, back to
  // 3. Reading 3 also shows that the refused negative skip moved nothing.
  in->Mark(-1);
  in->Skip(4);
  EXPECT_EQ(in->Reset(), 1);
  EXPECT_EQ(in->Read(), 3);
  // The mark is at 4 and holds for 2 bytes; skipping 5 reaches 9, beyond 6, so Reset fails.
  in->Mark(2);
  in->Skip(5);
  EXPECT_EQ(in->Reset(), 0) << "a limited mark is gone once read past its limit";
}

TEST(ByteArrayInputStream, NullDataIsAClosedEmptyStream) {
  // The stated length of 10 is ignored when there is no data.
  ByteArrayInputStream in(nullptr, 10, 1);
  unsigned char buffer[4];
  EXPECT_EQ(in.IsClosed(), 1);
  EXPECT_EQ(in.GetSize(), 0);
  EXPECT_EQ(in.Read(), -1);
  EXPECT_EQ(in.Read(buffer, 4), -1);
  EXPECT_EQ(in.Read(buffer, int64_t{0}, 4), -1);
}

TEST(ByteArrayInputStream, TakesOverTheCallersBlock) {
  unsigned char* block = static_cast<unsigned char*>(std::malloc(3));
  std::memcpy(block, "abc", 3);
  ByteArrayInputStream in(block, 3, 0);
  // The same pointer proves that no copy was made. The test does not free the block, since passing
  // 0 gave it to the stream.
  EXPECT_EQ(in.GetDataRef(), block);
  EXPECT_EQ(in.Read(), 'a');
}

// An input stream that supports no mark.
class PlainStream : public InputStream {
 public:
  // Only the reads are overridden, so MarkSupported and Reset run as the base class has them.
  int Read() override { return -1; }
  int Read(unsigned char*, int) override { return -1; }
  int Read(unsigned char*, int64_t, int) override { return -1; }
};

TEST(InputStream, ResetWithoutMarkSupportAnswersZero) {
  PlainStream plain;
  EXPECT_EQ(plain.MarkSupported(), 0);
  EXPECT_EQ(plain.Reset(), 0);
}

TEST(FileInputStream, ReadsSkipsAndResetsOnTheFile) {
  TempDir dir;
  const std::string path = dir.file("data.bin");
  WriteFile(path, "0123456789");
  FileInputStream in(path.c_str());
  ASSERT_EQ(in.IsClosed(), 0);
  EXPECT_EQ(in.Available(), 10);
  unsigned char buffer[16] = {};
  EXPECT_EQ(in.Read(buffer, 3), 3);
  // Three bytes read and two skipped leave the position at 5, hence "56" next.
  EXPECT_EQ(in.Skip(2), 2);
  EXPECT_EQ(in.Read(buffer, 2), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "56");
  EXPECT_EQ(in.Read(buffer, int64_t{8}, 5), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 2), "89");
  EXPECT_EQ(in.Read(buffer, 4), -1);
  EXPECT_EQ(in.Reset(), 1);
  EXPECT_EQ(in.Read(buffer, 16), 10) << "the file position went back with the stream";
  EXPECT_EQ(buffer[0], '0');
  in.Close();
  EXPECT_EQ(in.Read(buffer, 4), -1);
}

TEST(FileInputStream, MissingFileAnswersMinusOne) {
  TempDir dir;
  FileInputStream in(dir.file("absent").c_str());
  unsigned char buffer[4];
  EXPECT_EQ(in.IsClosed(), 1);
  EXPECT_EQ(in.Read(), -1);
  EXPECT_EQ(in.Read(buffer, 4), -1);
  EXPECT_EQ(in.Read(buffer, int64_t{0}, 4), -1);
}

TEST(FileDeleteInputStream, ReadsTheFileThenDeletesIt) {
  TempDir dir;
  const std::string path = dir.file("encoded.jpg");
  WriteFile(path, std::string(5000, 'j'));
  {
    // The wrapper takes over the inner stream. The scope ends its life before the check that the
    // file is gone.
    FileDeleteInputStream in(new FileInputStream(path.c_str()));
    EXPECT_EQ(in.Available(), 5000);
    unsigned char block[4096];
    int total = 0;
    for (int n; (n = in.Read(block, 4096)) != -1;) total += n;
    EXPECT_EQ(total, 5000);
  }
  EXPECT_EQ(DKCheck(path.c_str()), 0);
}

TEST(ByteArrayOutputStream, GrowsInWholeStepsAndAppends) {
  ByteArrayOutputStream out(0);
  EXPECT_EQ(out.GetData(), nullptr);
  std::string bytes(5000, 'x');
  EXPECT_EQ(out.Write(reinterpret_cast<unsigned char*>(&bytes[0]), 5000), 5000);
  EXPECT_EQ(out.GetCapacity(), 8192);
  EXPECT_EQ(out.GetSize(), 5000);
  out.Write('y');
  EXPECT_EQ(out.GetSize(), 5001);
  EXPECT_EQ(out.GetData()[5000], 'y');
  EXPECT_EQ(out.Write(nullptr, 3), 0);
  EXPECT_EQ(out.Write(reinterpret_cast<unsigned char*>(&bytes[0]), 0), 0);
}

TEST(ByteArrayOutputStream, WriteAtAnOffsetLeavesZerosInTheGap) {
  ByteArrayOutputStream out(0);
  unsigned char four[4] = {1, 2, 3, 4};
  EXPECT_EQ(out.Write(four, int64_t{100}, 4), 4);
  EXPECT_EQ(out.GetSize(), 104);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(out.GetData()[i], 0) << i;
  EXPECT_EQ(out.GetData()[103], 4);
  EXPECT_EQ(out.Write(four, int64_t{-8}, 4), 0) << "nothing is written in front of the buffer";
  // This offset lies beyond the 8192 bytes or fewer that a small buffer holds, so the buffer has
  // to grow before the gap and the data fit.
  EXPECT_EQ(out.Write(four, int64_t{10000}, 4), 4);
  EXPECT_EQ(out.GetSize(), 10004);
  EXPECT_GE(out.GetCapacity(), 10004);
}

TEST(FileOutputStream, WritesAndIgnoresBadArgumentsAndClosedState) {
  TempDir dir;
  const std::string path = dir.file("out.bin");
  WriteFile(path, "old contents that must go");
  {
    FileOutputStream out(path.c_str());
    ASSERT_EQ(out.IsClosed(), 0);
    unsigned char text[] = "abcdef";
    EXPECT_EQ(out.Write(text, 0), 0);
    EXPECT_EQ(out.Write(nullptr, 4), 0);
    EXPECT_EQ(out.Write(text, 3), 3);
    out.Write('Z');
    EXPECT_EQ(out.Write(text, int64_t{6}, 2), 2);
    out.Close();
    EXPECT_EQ(out.Write(text, 3), -1);
    EXPECT_EQ(out.Write(text, int64_t{0}, 3), -1);
    out.Write('Q');
  }
  const std::string got = ReadFile(path);
  // Three bytes and 'Z' fill 0 to 3, and the offset write fills 6 and 7, so the size is 8. A
  // longer file would mean that old contents or the late 'Q' got in.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got.substr(0, 4), "abcZ");
  EXPECT_EQ(got.substr(6), "ab");
}

}  // namespace

}  // namespace tyrnstreams_test

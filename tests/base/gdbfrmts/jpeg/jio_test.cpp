/*
 * Checks where the JPEG code sends the bytes it writes and how a codec error leaves it. Bytes go
 * to the installed hook if there is one and to the disk file if not; an error unwinds to the
 * enclosing trap, which reports it as error 11.
 */
#include "base/gdbfrmts/jpeg/jio.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/imptrapcall.h"
#include "testsupport.h"

namespace jio_test {

namespace {

std::vector<uint8_t> gHooked;
// Starts as a non-null marker that is not dereferenced, so finding null later proves that the hook
// was called and was given a null stream.
FILE* gHookStream = reinterpret_cast<FILE*>(1);

int Hook(FILE* stream, const unsigned char* buffer, int count) {
  gHookStream = stream;
  gHooked.insert(gHooked.end(), buffer, buffer + count);
  return count;
}

TEST(JPEGWriteBytes, GoesToTheHookElseToTheDiskFile) {
  TempDir dir;
  FILE* file = DKOpen(dir.file("out").c_str(), 0, "wu");
  ASSERT_NE(file, nullptr);
  const unsigned char bytes[3] = {1, 2, 3};
  gHooked.clear();
  InstallJPEGWriteHandler(Hook);
  EXPECT_EQ(JPEGWriteBytes(nullptr, bytes, 3), 3);
  EXPECT_EQ(gHookStream, nullptr);
  // Installing null removes the hook. The next two bytes then go to the file, and gHooked keeps
  // its three.
  InstallJPEGWriteHandler(nullptr);
  EXPECT_EQ(JPEGWriteBytes(file, bytes, 2), 2);
  DKClose(file);
  EXPECT_EQ(gHooked, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(ReadFile(dir.file("out")), std::string("\x01\x02", 2));
}

// Records that its destructor ran.
struct Flag {
  bool* gone;
  ~Flag() { *gone = true; }
};

// A codec error unwinds through our frames to the trap, running their
// destructors, and the codec can be destroyed afterwards.
TEST(JDBError, CodecErrorsUnwindToTheTrap) {
  // Declared outside the trapped body, so that it outlives the unwinding and can be destroyed at
  // the end.
  jpeg_compress_struct codec;
  jpeg_error_mgr errors;
  std::memset(&codec, 0, sizeof codec);
  codec.err = jpeg_std_error(&errors);
  errors.error_exit = JDBError;
  jpeg_create_compress(&codec);
  bool destroyed = false;
  bool pastError = false;
  const int ran = IMPTrapCallBody([&] {
    Flag flag{&destroyed};
    // Scanlines before the compression starts: the codec's state error.
    unsigned char row[3] = {0, 0, 0};
    JSAMPROW line = row;
    jpeg_write_scanlines(&codec, &line, 1);
    pastError = true;
  });
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(pastError);
  EXPECT_EQ(IMPErrno(), 11);
  EXPECT_NE(std::string(IMPErrString()).find("state"), std::string::npos) << IMPErrString();
  jpeg_destroy_compress(&codec);
}

}  // namespace

}  // namespace jio_test

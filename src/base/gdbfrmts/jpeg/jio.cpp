// The JPEG write hook and the codec's error exit.
//
// The codec is C: its own error handling would longjmp out of it, past the
// destructors of our frames. JDBError instead reports the message as an
// error, whose unwinding runs every destructor on the way to the trap; the
// caller destroys the codec from a guard.
#include "base/gdbfrmts/jpeg/jio.h"

#include "base/low/diskfile.h"
#include "base/low/imperror.h"

#include <jpeglib.h>

namespace {

JPEGWriteHandler gWriteHook = nullptr;

}  // namespace

void InstallJPEGWriteHandler(JPEGWriteHandler handler) { gWriteHook = handler; }

int JPEGWriteBytes(FILE* stream, const unsigned char* buffer, int count) {
  if (gWriteHook) return gWriteHook(stream, buffer, count);
  if (!stream) return 0;
  return static_cast<int>(DKFWrite(buffer, 1, count, stream));
}

void JDBError(jpeg_common_struct* codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  IMPError(11, IMP_ERROR, "%s\n", text);
}

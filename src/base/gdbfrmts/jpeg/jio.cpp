// The JPEG read and write hooks, the codec's source and destination over
// them, and the codec's error exit.
//
// The codec is C: its own error handling would longjmp out of it, past the
// destructors of our frames. JDBError instead reports the message as an
// error, whose unwinding runs every destructor on the way to the trap; the
// caller destroys the codec from a guard.
#include "base/gdbfrmts/jpeg/jio.h"

#include "base/low/diskfile.h"
#include "base/low/imperror.h"

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace {

JPEGReadHandler gReadHook = nullptr;
JPEGWriteHandler gWriteHook = nullptr;

constexpr int kBlock = 4096;

struct Source {
  jpeg_source_mgr pub;
  FILE* stream;
  bool started;
  JOCTET buffer[kBlock];
};

void InitSource(j_decompress_ptr codec) { reinterpret_cast<Source*>(codec->src)->started = false; }

boolean FillInput(j_decompress_ptr codec) {
  Source* s = reinterpret_cast<Source*>(codec->src);
  int n = JPEGReadBytes(s->stream, s->buffer, kBlock);
  if (n <= 0) {
    if (!s->started) ERREXIT(codec, JERR_INPUT_EMPTY);
    WARNMS(codec, JWRN_JPEG_EOF);
    s->buffer[0] = 0xFF;
    s->buffer[1] = JPEG_EOI;
    n = 2;
  }
  s->pub.next_input_byte = s->buffer;
  s->pub.bytes_in_buffer = static_cast<size_t>(n);
  s->started = true;
  return TRUE;
}

void SkipInput(j_decompress_ptr codec, long count) {
  Source* s = reinterpret_cast<Source*>(codec->src);
  while (count > static_cast<long>(s->pub.bytes_in_buffer)) {
    count -= static_cast<long>(s->pub.bytes_in_buffer);
    FillInput(codec);
  }
  if (count > 0) {
    s->pub.next_input_byte += count;
    s->pub.bytes_in_buffer -= static_cast<size_t>(count);
  }
}

void TermSource(j_decompress_ptr) {}

struct Destination {
  jpeg_destination_mgr pub;
  FILE* stream;
  JOCTET buffer[kBlock];
};

void InitDestination(j_compress_ptr codec) {
  Destination* d = reinterpret_cast<Destination*>(codec->dest);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBlock;
}

boolean EmptyOutput(j_compress_ptr codec) {
  Destination* d = reinterpret_cast<Destination*>(codec->dest);
  if (JPEGWriteBytes(d->stream, d->buffer, kBlock) != kBlock) ERREXIT(codec, JERR_FILE_WRITE);
  d->pub.next_output_byte = d->buffer;
  d->pub.free_in_buffer = kBlock;
  return TRUE;
}

// The DK file layer writes through at once, so there is nothing further
// to flush on a stream; a write it refused has already failed above.
void TermDestination(j_compress_ptr codec) {
  Destination* d = reinterpret_cast<Destination*>(codec->dest);
  const int count = kBlock - static_cast<int>(d->pub.free_in_buffer);
  if (count > 0 && JPEGWriteBytes(d->stream, d->buffer, count) != count) ERREXIT(codec, JERR_FILE_WRITE);
}

}  // namespace

void InstallJPEGReadHandler(JPEGReadHandler handler) { gReadHook = handler; }
void InstallJPEGWriteHandler(JPEGWriteHandler handler) { gWriteHook = handler; }

int JPEGReadBytes(FILE* stream, unsigned char* buffer, int count) {
  if (gReadHook) return gReadHook(stream, buffer, count);
  if (!stream) return 0;
  return static_cast<int>(DKFRead(buffer, 1, count, stream));
}

int JPEGWriteBytes(FILE* stream, const unsigned char* buffer, int count) {
  if (gWriteHook) return gWriteHook(stream, buffer, count);
  if (!stream) return 0;
  return static_cast<int>(DKFWrite(buffer, 1, count, stream));
}

void JPEGStreamSource(jpeg_decompress_struct* codec, FILE* stream) {
  if (!codec->src)
    codec->src = static_cast<jpeg_source_mgr*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(Source)));
  Source* s = reinterpret_cast<Source*>(codec->src);
  s->stream = stream;
  s->started = false;
  s->pub.init_source = InitSource;
  s->pub.fill_input_buffer = FillInput;
  s->pub.skip_input_data = SkipInput;
  s->pub.resync_to_restart = jpeg_resync_to_restart;
  s->pub.term_source = TermSource;
  s->pub.bytes_in_buffer = 0;
  s->pub.next_input_byte = nullptr;
}

void JPEGStreamDestination(jpeg_compress_struct* codec, FILE* stream) {
  if (!codec->dest)
    codec->dest = static_cast<jpeg_destination_mgr*>(
        (*codec->mem->alloc_small)(reinterpret_cast<j_common_ptr>(codec), JPOOL_PERMANENT, sizeof(Destination)));
  Destination* d = reinterpret_cast<Destination*>(codec->dest);
  d->stream = stream;
  d->pub.init_destination = InitDestination;
  d->pub.empty_output_buffer = EmptyOutput;
  d->pub.term_destination = TermDestination;
}

void JDBError(jpeg_common_struct* codec) {
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  IMPError(11, IMP_ERROR, "%s\n", text);
}

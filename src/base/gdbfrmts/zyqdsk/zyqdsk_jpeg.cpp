// The JPEG codec of tiled image layers over libjpeg.
//
// libjpeg ends the process in its default error exit; ours leaves the
// codec by longjmp back into the function that called it, which then
// answers the failure. Nothing with a destructor lives in these frames.
#include "base/gdbfrmts/zyqdsk/zyqdsk_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

namespace {

struct ErrorExit {
  jpeg_error_mgr manager;
  jmp_buf landing;
  char* message;
};

void LeaveCodec(j_common_ptr codec) {
  ErrorExit* exit = reinterpret_cast<ErrorExit*>(codec->err);
  char text[JMSG_LENGTH_MAX];
  (*codec->err->format_message)(codec, text);
  std::snprintf(exit->message, SIS_JPEG_MESSAGE, "%s", text);
  longjmp(exit->landing, 1);
}

// libjpeg reports damaged scan data (a bad Huffman code, a missing
// restart marker, data cut short) as a warning and goes on with made-up
// pixels. The streams of our tiles are written by us, so any warning means
// the tile is damaged: it ends in the error exit, with libjpeg's text.
// Trace messages (levels 0 and up) are not printed.
void OnMessage(j_common_ptr codec, int level) {
  if (level < 0) LeaveCodec(codec);
}

jpeg_error_mgr* Errors(ErrorExit* exit, char* message) {
  jpeg_std_error(&exit->manager);
  exit->manager.error_exit = LeaveCodec;
  exit->manager.emit_message = OnMessage;
  exit->message = message;
  return &exit->manager;
}

// A destination of fixed capacity: a stream that does not fit is an error.
struct Destination {
  jpeg_destination_mgr manager;
  size_t capacity;
};

void InitDestination(j_compress_ptr) {}
boolean FullDestination(j_compress_ptr codec) {
  (*codec->err->error_exit)(reinterpret_cast<j_common_ptr>(codec));
  return FALSE;
}
void TermDestination(j_compress_ptr) {}

}  // namespace

int sisJpegCompress(const uint8_t* tile, int width, int height, int quality, uint8_t* out, size_t capacity,
                    size_t* length, char* message) {
  jpeg_compress_struct codec;
  ErrorExit exit;
  Destination destination;
  std::memset(&codec, 0, sizeof codec);
  codec.err = Errors(&exit, message);
  if (setjmp(exit.landing)) {
    jpeg_destroy_compress(&codec);
    return -1;
  }
  jpeg_create_compress(&codec);
  destination.manager.next_output_byte = out;
  destination.manager.free_in_buffer = capacity;
  destination.manager.init_destination = InitDestination;
  destination.manager.empty_output_buffer = FullDestination;
  destination.manager.term_destination = TermDestination;
  destination.capacity = capacity;
  codec.dest = &destination.manager;
  codec.image_width = static_cast<JDIMENSION>(width);
  codec.image_height = static_cast<JDIMENSION>(height);
  codec.input_components = 1;
  codec.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, quality, TRUE);
  jpeg_start_compress(&codec, TRUE);
  while (codec.next_scanline < codec.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(tile + static_cast<size_t>(codec.next_scanline) * static_cast<size_t>(width));
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  *length = destination.capacity - destination.manager.free_in_buffer;
  jpeg_destroy_compress(&codec);
  return 0;
}

int sisJpegDecompress(const uint8_t* data, size_t size, int width, int height, uint8_t* tile, char* message) {
  jpeg_decompress_struct codec;
  ErrorExit exit;
  std::memset(&codec, 0, sizeof codec);
  codec.err = Errors(&exit, message);
  if (setjmp(exit.landing)) {
    jpeg_destroy_decompress(&codec);
    return -1;
  }
  jpeg_create_decompress(&codec);
  jpeg_mem_src(&codec, data, static_cast<unsigned long>(size));
  jpeg_read_header(&codec, TRUE);
  if (codec.image_width != static_cast<JDIMENSION>(width) || codec.image_height != static_cast<JDIMENSION>(height)) {
    jpeg_destroy_decompress(&codec);
    return 1;
  }
  codec.out_color_space = JCS_GRAYSCALE;
  jpeg_start_decompress(&codec);
  if (codec.output_components != 1 || codec.output_width != static_cast<JDIMENSION>(width)) {
    jpeg_destroy_decompress(&codec);
    return 1;
  }
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = tile + static_cast<size_t>(codec.output_scanline) * static_cast<size_t>(width);
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return 0;
}

// The input and output sides of every JPEG stream the system reads and
// writes. The codec's source hands its requests to JPEGReadBytes and its
// destination its bytes to JPEGWriteBytes, which pass them to an installed
// hook (the map server encodes into memory this way) or, with none, to
// the DK file the source or destination was given.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct jpeg_common_struct;
struct jpeg_compress_struct;
struct jpeg_decompress_struct;

// Answers the bytes read; 0 at the start of a stream is the codec's
// empty-input error, later the end of the stream (a premature end).
typedef int (*JPEGReadHandler)(FILE* stream, unsigned char* buffer, int count);
// Answers the bytes written; anything short of count fails the codec with
// its write error.
typedef int (*JPEGWriteHandler)(FILE* stream, const unsigned char* buffer, int count);

// Makes handler the input of every later JPEG read (null: the default).
ZYQ_API void InstallJPEGReadHandler(JPEGReadHandler handler);
// Makes handler the output of every later JPEG write (null: the default).
ZYQ_API void InstallJPEGWriteHandler(JPEGWriteHandler handler);
ZYQ_API int JPEGReadBytes(FILE* stream, unsigned char* buffer, int count);
ZYQ_API int JPEGWriteBytes(FILE* stream, const unsigned char* buffer, int count);

// The codec's stream source and destination on a stream handle (a DK
// file, or whatever a hook understands; null for a hook user that has no
// file), moving 4096 bytes at a time through the two functions above.
ZYQ_API void JPEGStreamSource(jpeg_decompress_struct* codec, FILE* stream);
ZYQ_API void JPEGStreamDestination(jpeg_compress_struct* codec, FILE* stream);

// The codec's error exit and message output: raises error 11 with the
// codec's message, which unwinds to the caller's error trap (never back
// into the codec). As the output routine it makes the first warning of a
// stream (corrupt or truncated data) an error too.
ZYQ_API void JDBError(jpeg_common_struct* codec);

// The output side of every JPEG stream the system writes. The codec's
// destination hands its bytes to JPEGWriteBytes, which passes them to an
// installed hook (the map server encodes into memory this way) or, with
// none, writes them to the stdio stream the destination was given.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdio>

struct jpeg_common_struct;

// Answers the bytes written; anything short of count fails the codec with
// its write error.
typedef int (*JPEGWriteHandler)(FILE* stream, const unsigned char* buffer, int count);

// Makes handler the output of every later JPEG write (null: the default).
ZYQ_API void InstallJPEGWriteHandler(JPEGWriteHandler handler);
ZYQ_API int JPEGWriteBytes(FILE* stream, const unsigned char* buffer, int count);

// The codec's error exit: raises error 11 with the codec's message, which
// unwinds to the caller's error trap (never back into the codec).
ZYQ_API void JDBError(jpeg_common_struct* codec);

// The JPEG codec of tiled image layers: one grey 8-bit tile to and from a
// baseline JPEG stream. libjpeg's errors come back as a failure with its
// message, never through the error trap, so no unwinding crosses the
// codec's own frames.
#pragma once

#include <cstddef>
#include <cstdint>

enum { SIS_JPEG_MESSAGE = 200 };

// 0 with the stream's length; -1 with libjpeg's message when the stream
// could not be made (or does not fit the capacity).
int sisJpegCompress(const uint8_t* tile, int width, int height, int quality, uint8_t* out, size_t capacity,
                    size_t* length, char* message);
// 0 done; 1 for a stream of another size than the tile; -1 with libjpeg's
// message for a stream it cannot read.
int sisJpegDecompress(const uint8_t* data, size_t size, int width, int height, uint8_t* tile, char* message);

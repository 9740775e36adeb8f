// One function per display request: the request block sent with its data, and the reply read back only after its
// announced counts and lengths are found to fit the caller's buffers.
#include "base/gdbfrmts/videodisplay/v19messages.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/gdb/vector/gdblayer.h"
#include "base/low/v19link.h"

namespace {

// Windows larger than this cannot be announced in one block.
bool WindowBytes(int width, int height, int64_t perPixelsNumerator, int64_t* bytes) {
  // Negative sides are refused first, since two of them would multiply to a positive size.
  if (width < 0 || height < 0) return false;
  // Widened before multiplying, since 60000 by 60000 does not fit an int. A window of 10 by 3 has
  // 30 pixels: 30 bytes at one byte each, or (30 + 7) / 8 = 4 bytes as a bitmap.
  const int64_t pixels = static_cast<int64_t>(width) * height;
  *bytes = perPixelsNumerator == 1 ? pixels : (pixels + 7) / 8;
  return *bytes <= INT32_MAX;
}

int Ack(int link) {
  // The words are thrown away, but the block must be taken off the link, or the next request would
  // read it as its own reply.
  int32_t words[V19_HEADER_WORDS];
  return V19AcceptBlock(link, words);
}

// `count` integers sent, or received into `values`.
int Int32sIO(int link, int mode, int32_t* values, int count) {
  // Values pass through a byte buffer because the V19 put and get functions fix their form on the
  // link. A failed receive leaves `values` as it was.
  std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
  if (mode == 1) {
    V19PutInt32s(bytes.data(), values, count);
    return V19Send(link, bytes.data(), static_cast<int>(bytes.size()));
  }
  if (!V19Accept(link, bytes.data(), static_cast<int>(bytes.size()))) return 0;
  V19GetInt32s(bytes.data(), values, count);
  return 1;
}

// A fixed text field sent (the text cut to the field, zero bytes after it)
// or received (ended after the field: `text` holds size + 1 bytes).
int TextFieldIO(int link, int mode, char* text, int size) {
  std::vector<char> field(static_cast<size_t>(size), '\0');
  if (mode == 1) {
    // A text as long as the field or longer fills it without an end mark; a null text sends zeros
    // only.
    if (text) std::memcpy(field.data(), text, std::min<size_t>(size, std::strlen(text)));
    return V19Send(link, field.data(), size);
  }
  // The field is received even when the caller passes no text, so that its bytes do not stay on
  // the link for the next request.
  if (!V19Accept(link, field.data(), size)) return 0;
  if (text) {
    std::memcpy(text, field.data(), static_cast<size_t>(size));
    text[size] = '\0';
  }
  return 1;
}

}  // namespace

int V19Arithmetic(int link, int function, int imageOut, int image1, int image2, int constant) {
  // The order matters: the reply is awaited only if the request went out. The other chained
  // requests in these functions work the same way.
  return V19SendHeader(link, 1, function, imageOut, image1, image2, constant) && Ack(link);
}

int V19Clear(int link, int function, int plane) { return V19SendHeader(link, 2, function, plane) && Ack(link); }

int V19CursorPos(int link, int mode, int* x, int* y) {
  if (!V19SendHeader(link, 3, mode, x ? *x : 0, y ? *y : 0)) return 0;
  // Setting the position gets no reply, so waiting for one here would block. Only reading goes on
  // to the block, with x and y in its third and fourth words.
  if (mode == 1) return 1;
  int32_t words[V19_HEADER_WORDS];
  if (!V19AcceptBlock(link, words)) return 0;
  if (x) *x = words[2];
  if (y) *y = words[3];
  return 1;
}

int V19BitmapIO(int link, int mode, int plane, int x, int y, int width, int height, uint8_t* bits) {
  int64_t bytes = 0;
  // Checked before anything is sent, so a refused window leaves the link ready for the next
  // request.
  if (!WindowBytes(width, height, 8, &bytes)) return 0;
  if (!V19SendHeader(link, 5, mode, plane, x, y, width, height)) return 0;
  // When reading, the pixels themselves are the reply and no acknowledgement follows. When
  // writing, the server confirms after the data.
  if (mode == 0) return V19Accept(link, bits, static_cast<int>(bytes));
  return V19Send(link, bits, static_cast<int>(bytes)) && Ack(link);
}

int V19Histogram(int link, int imagePlane, int graphicPlane, int32_t* counts256) {
  return V19SendHeader(link, 6, imagePlane, graphicPlane) && Int32sIO(link, 0, counts256, V19_LUT_ENTRIES);
}

int V19ImageIO(int link, int mode, int plane, int x, int y, int width, int height, uint8_t* bytes) {
  int64_t size = 0;
  if (!WindowBytes(width, height, 1, &size)) return 0;
  // The same exchange as V19BitmapIO with a byte per pixel, but each failing step prints its own
  // message.
  if (!V19SendHeader(link, 7, mode, plane, x, y, width, height)) {
    std::fprintf(stderr, "Error writing on stream socket\n");
    return 0;
  }
  if (mode == 0) {
    if (V19Accept(link, bytes, static_cast<int>(size))) return 1;
    std::fprintf(stderr, "Error reading from handler\n");
    return 0;
  }
  if (!V19Send(link, bytes, static_cast<int>(size))) {
    std::fprintf(stderr, "Error writing on to handler\n");
    return 0;
  }
  if (Ack(link)) return 1;
  std::fprintf(stderr, "Error getting coordination message\n");
  return 0;
}

int V19LutIO(int link, int mode, int table, int32_t* lut256) {
  if (!V19SendHeader(link, 8, mode, table) || !Int32sIO(link, mode, lut256, V19_LUT_ENTRIES)) return 0;
  // Only a written table is confirmed; after a read the entries were the whole reply.
  return mode == 0 || Ack(link);
}

int V19PctIO(int link, int mode, int32_t* pct768) {
  if (!V19SendHeader(link, 10, mode) || !Int32sIO(link, mode, pct768, V19_PCT_ENTRIES)) return 0;
  return mode == 0 || Ack(link);
}

int V19Reset(int link) { return V19SendHeader(link, 11) && Ack(link); }

int V19StatusIO(int link, int mode, uint8_t* status320) {
  if (!V19SendHeader(link, 13, mode)) return 0;
  // The status goes as raw bytes with no integer conversion, so any byte order inside it is the
  // caller's concern.
  if (mode == 0) return V19Accept(link, status320, V19_STATUS_BYTES);
  return V19Send(link, status320, V19_STATUS_BYTES) && Ack(link);
}

int V19Vector(int link, int function, int plane, int count, const int32_t* values) {
  // A negative count would turn into a huge buffer size in Int32sIO.
  if (count < 0) return 0;
  // The cast drops const only to fit the shared function, which just reads the values in mode 1.
  return V19SendHeader(link, 14, function, plane, count) && Int32sIO(link, 1, const_cast<int32_t*>(values), count) &&
         Ack(link);
}

int V19View(int link, int mode, float* xZoom, float* yZoom, int* xScroll, int* yScroll) {
  // All four pointers are read in both modes, so they must be set even for a query. Zooms travel
  // as integers, so 2.7 is sent as 2.
  if (!V19SendHeader(link, 15, mode, static_cast<int32_t>(*xZoom), static_cast<int32_t>(*yZoom), *xScroll, *yScroll))
    return 0;
  if (mode == 1) return 1;
  int32_t words[V19_HEADER_WORDS];
  if (!V19AcceptBlock(link, words)) return 0;
  *xZoom = static_cast<float>(words[2]);
  *yZoom = static_cast<float>(words[3]);
  *xScroll = words[4];
  *yScroll = words[5];
  return 1;
}

int V19Zoom(int link, float xZoom, float yZoom) {
  // Returns once the request is sent; no confirmation is read, so success does not tell that the
  // zoom was applied.
  return V19SendHeader(link, 16, static_cast<int32_t>(xZoom), static_cast<int32_t>(yZoom));
}

int V19ZoomScroll(int link, int mode, float* xZoom, float* yZoom, int* values4) {
  if (!V19SendHeader(link, 17, mode, static_cast<int32_t>(*xZoom), static_cast<int32_t>(*yZoom), values4[0], values4[1],
                     values4[2], values4[3]))
    return 0;
  if (mode == 1) return 1;
  int32_t words[V19_HEADER_WORDS];
  if (!V19AcceptBlock(link, words)) return 0;
  *xZoom = static_cast<float>(words[2]);
  *yZoom = static_cast<float>(words[3]);
  // The four values follow the two zooms, in words 4 to 7 of the reply.
  for (int i = 0; i < 4; i++) values4[i] = words[4 + i];
  return 1;
}

int V19Fill(int link, const int* values4) {
  return V19SendHeader(link, 18, values4[0], values4[1], values4[2], values4[3]);
}

int V19ConfigIO(int link, int mode, V19DeviceConfig* config) {
  uint8_t block[V19_CONFIG_BYTES] = {};
  // Six integers take the first 24 bytes of the block and the rest is sent as zeros. Their order
  // here must match the order in which the reply is stored back below.
  int32_t fields[6] = {config->kind,        config->xSize,         config->ySize,
                       config->imagePlanes, config->graphicPlanes, config->vectorSegments};
  if (!V19SendHeader(link, 19, mode)) return 0;
  if (mode == 1) {
    V19PutInt32s(block, fields, 6);
    return V19Send(link, block, sizeof block);
  }
  if (!V19Accept(link, block, sizeof block)) return 0;
  V19GetInt32s(block, fields, 6);
  *config = {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]};
  return 1;
}

int V19ChanDescIO(int link, int mode, int channel, char* text82) {
  // When reading, the buffer needs one byte more than the field, for the end mark TextFieldIO
  // adds.
  return V19SendHeader(link, 20, mode, channel) && TextFieldIO(link, mode, text82, V19_CHANDESC_BYTES);
}

int V19AnnounceLink(int link) { return V19SendHeader(link, 22); }

int V19LinkMove(int link, const uint8_t* record328) {
  return V19SendHeader(link, 23) && V19Send(link, record328, V19_LINKMOVE_BYTES);
}

int V19VectorInfo(int link, int mode, int segment, GDBVecInfo* info) {
  // The units name, then the shape and vertex counts in the sixth and
  // seventh integers and the extents as four reals from byte 32 on.
  uint8_t block[V19_VECINFO_BYTES] = {};
  if (!V19SendHeader(link, 24, mode, segment)) return 0;
  if (mode == 1) {
    // The name may use the 20 bytes before the count at offset 20. Nothing else is filled in, so
    // the vertex count and the extents go out as zeros.
    std::memcpy(block, info->geosys, strnlen(info->geosys, 20));
    V19PutInt32(block + 20, info->structureCount);
    return V19Send(link, block, sizeof block);
  }
  if (!V19Accept(link, block, sizeof block)) return 0;
  // Cleared in full first, so nothing of an earlier name remains behind the 16 bytes copied next.
  std::memset(info->geosys, 0, sizeof info->geosys);
  std::memcpy(info->geosys, block, 16);
  info->structureCount = V19GetInt32(block + 20);
  info->vertexCount = V19GetInt32(block + 24);
  info->xMin = V19GetDouble(block + 32);
  info->yMin = V19GetDouble(block + 40);
  info->xMax = V19GetDouble(block + 48);
  info->yMax = V19GetDouble(block + 56);
  // Taken from the request; the reply block is not consulted for it.
  info->segment = segment;
  return 1;
}

// Writes or reads a run of shapes as four integer arrays followed by all coordinates in one piece.
// Writing returns the result of the last send, while reading returns the number of shapes
// received, so 0 can mean an error or an empty range.
int V19VectorIO(int link, int mode, int segment, int first, int count, int32_t* ids, int32_t* vertexCounts,
                int32_t* groups, int32_t* attributes, double** perShape, double* vertices, int capacity) {
  if (count < 0 || capacity < 0) return 0;
  int32_t* arrays[4] = {ids, vertexCounts, groups, attributes};
  if (mode == 1) {
    // Vertex counts and one source of coordinates are required; the other three arrays may be
    // null.
    if (count > 0 && (!vertexCounts || (!vertices && !perShape))) return 0;
    int64_t coordinates = 0;
    // Two coordinates per vertex, with a negative count taken as none. Counts of 3 and 2 give 6 +
    // 4 = 10 coordinates, or 80 bytes.
    for (int i = 0; i < count; i++) coordinates += 2 * static_cast<int64_t>(std::max(vertexCounts[i], 0));
    // The coordinates are sent as one piece whose byte length must fit an int, at 8 bytes each.
    if (coordinates > INT32_MAX / 8) return 0;
    if (!V19SendHeader(link, 25, 1, segment, first, count, static_cast<int32_t>(coordinates))) return 0;
    // Stands in for each null array, because all four must go out for the data to keep its order.
    std::vector<int32_t> zeros(static_cast<size_t>(count), 0);
    for (int32_t* a : arrays)
      if (!Int32sIO(link, 1, a ? a : zeros.data(), count)) return 0;
    std::vector<uint8_t> bytes(static_cast<size_t>(coordinates) * 8);
    int64_t k = 0;
    for (int i = 0; i < count; i++) {
      // One joined array wins over the per-shape pointers. `k` runs on over all shapes, so with
      // counts of 3 and 2 the second shape is read from index 6.
      const double* from = vertices ? vertices + k : perShape[i];
      for (int v = 0; v < 2 * std::max(vertexCounts[i], 0); v++, k++) V19PutDouble(bytes.data() + 8 * k, from[v]);
    }
    return V19Send(link, bytes.data(), static_cast<int>(bytes.size()));
  }
  // With nowhere to put coordinates the server is told there is room for none, and a reply that
  // announces some is refused below.
  if (!vertices) capacity = 0;
  if (!V19SendHeader(link, 25, 0, segment, first, count, capacity)) return 0;
  int32_t words[V19_HEADER_WORDS];
  if (!V19AcceptBlock(link, words)) return 0;
  const int shapes = words[0], coordinates = words[1];
  // The server's counts decide how much follows: never more than the
  // caller has room for.
  if (shapes < 0 || shapes > count || coordinates < 0 || coordinates > capacity) {
    // The announced data is still to come and will not be read, so the link can no longer be used
    // in step and is given up.
    V19Abandon(link);
    return 0;
  }
  // The four arrays arrive one behind the other. For 3 shapes the ids are at 0 to 2, the vertex
  // counts at 3 to 5, the groups at 6 to 8 and the attributes at 9 to 11.
  std::vector<int32_t> received(static_cast<size_t>(shapes) * 4);
  if (!Int32sIO(link, 0, received.data(), shapes * 4)) return 0;
  int64_t announced = 0;
  for (int i = 0; i < shapes; i++) {
    const int32_t n = received[static_cast<size_t>(shapes) + i];
    // A negative count lifts the sum far above any 32-bit number, so the comparison below fails.
    if (n < 0) announced = INT64_MAX / 2;
    announced += 2 * static_cast<int64_t>(n);
  }
  // The counts must add up to exactly the coordinates announced. This keeps the pointers stored in
  // `perShape` inside the caller's array.
  if (announced != coordinates) {
    V19Abandon(link);
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(coordinates) * 8);
  // The caller's arrays are filled only after this last receive, so a broken transfer leaves them
  // unchanged.
  if (!V19Accept(link, bytes.data(), static_cast<int>(bytes.size()))) return 0;
  for (int a = 0; a < 4; a++)
    if (arrays[a]) std::copy_n(received.begin() + static_cast<std::ptrdiff_t>(a) * shapes, shapes, arrays[a]);
  // The `perShape` pointers set next point into `vertices`, so they last only as long as that
  // array does.
  for (int k = 0; k < coordinates; k++) vertices[k] = V19GetDouble(bytes.data() + 8 * static_cast<size_t>(k));
  if (perShape)
    for (int i = 0, k = 0; i < shapes; k += 2 * received[static_cast<size_t>(shapes) + i], i++)
      perShape[i] = vertices + k;
  return shapes;
}

int V19SegDescIO(int link, int mode, int segmentType, int segment, char* text81) {
  return V19SendHeader(link, 26, mode, segmentType, segment) && TextFieldIO(link, mode, text81, V19_SEGDESC_BYTES);
}

int V19LinkGeorefLayer(int link, int mode, int layerType, int layer, char* geosys, double* upperLeftX,
                       double* pixelWidth, double* upperLeftY, double* pixelHeight) {
  double* values[4] = {upperLeftX, pixelWidth, upperLeftY, pixelHeight};
  char name[16];
  uint8_t block[64] = {};
  if (!V19SendHeader(link, 21, mode, layerType, layer)) return 0;
  if (mode == 1) {
    // The name is padded with blanks and cut to 16 characters, with no end mark on the link. A
    // null name sends blanks.
    std::memset(name, ' ', sizeof name);
    if (geosys) std::memcpy(name, geosys, std::min(sizeof name, std::strlen(geosys)));
    // A null value is sent as 0. The four reals fill the first 32 of the 64 bytes.
    for (int i = 0; i < 4; i++) V19PutDouble(block + 8 * i, values[i] ? *values[i] : 0);
    return V19Send(link, name, sizeof name) && V19Send(link, block, sizeof block);
  }
  // Both pieces are received before anything is stored, so a failure between them changes none of
  // the caller's values.
  if (!V19Accept(link, name, sizeof name) || !V19Accept(link, block, sizeof block)) return 0;
  if (geosys) {
    std::memcpy(geosys, name, sizeof name);
    // The caller's name buffer must hold 17 characters when reading.
    geosys[sizeof name] = '\0';
  }
  for (int i = 0; i < 4; i++)
    if (values[i]) *values[i] = V19GetDouble(block + 8 * i);
  return 1;
}

int V19LinkMouseEventRead(int link, int32_t* event16) {
  // A link without the event flag is not asked at all. The event is zeroed, so the caller sees no
  // old one even if it ignores the result.
  if (!(V19Flags(link) & V19_FLAG_EVENTS)) {
    std::fill(event16, event16 + V19_EVENT_WORDS, 0);
    return 0;
  }
  return V19SendHeader(link, 27, 0) && Int32sIO(link, 0, event16, V19_EVENT_WORDS);
}

int V19LinkPlayEvent(int link, const char* text) {
  if (!(V19Flags(link) & V19_FLAG_EVENTS)) return 0;
  const char* t = text ? text : "";
  // The end mark is sent and counted: "ab" announces 3 bytes, and a null text sends 1.
  const int length = static_cast<int>(std::strlen(t)) + 1;
  int32_t reply[V19_HEADER_WORDS] = {};
  if (!V19SendHeader(link, 28, length) || !V19Send(link, t, length) || !V19AcceptBlock(link, reply)) return 0;
  // This is the server's own answer, so a 0 from it looks the same as a failed exchange.
  return reply[0];
}

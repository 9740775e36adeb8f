// A stand-in for the tiled image library the Socet Set driver binds by name: images of a plain layout of its
// own (a 64-byte head of type, lines, samples, bands and tile sizes, then each band's tiles, or each band's
// lines when untiled), with the library's eleven functions.
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The six numbers are copied to and from the file head as one block of 24 bytes, so their order,
// their size and their being adjacent are part of the file layout. A null file marks the slot as
// free.
struct Image {
  FILE* file = nullptr;
  int32_t type = 0, lines = 0, samples = 0, bands = 0, tileWidth = 0, tileHeight = 0;
};

// A handle is an index into this table, which every function below shares.
Image gImages[60];

// Gives null for a handle out of range or already closed, so callers need only this one check.
Image* Get(int handle) { return handle >= 0 && handle < 60 && gImages[handle].file ? &gImages[handle] : nullptr; }

// Finds the lowest free slot but does not reserve it; the slot counts as taken once the caller
// stores a file in it. With all 60 in use the answer is -1.
int Free() {
  for (int i = 0; i < 60; ++i)
    if (!gImages[i].file) return i;
  return -1;
}

// One byte per pixel. Tiles at the right and lower edges are stored whole, so both counts round
// up: 300 by 130 in tiles of 128 is 3 * 2 tiles, or 98304 bytes.
long BandBytes(const Image& m) {
  if (m.tileWidth > 0) {
    const long across = (m.samples + m.tileWidth - 1) / m.tileWidth, down = (m.lines + m.tileHeight - 1) / m.tileHeight;
    return across * down * m.tileWidth * m.tileHeight;
  }
  return static_cast<long>(m.lines) * m.samples;
}

// Where pixel (line, sample) of a band lies.
long Offset(const Image& m, int band, int line, int sample) {
  long at = 64 + band * BandBytes(m);
  if (m.tileWidth <= 0) return at + static_cast<long>(line) * m.samples + sample;
  const long across = (m.samples + m.tileWidth - 1) / m.tileWidth;
  const long tile = (line / m.tileHeight) * across + sample / m.tileWidth;
  return at + tile * m.tileWidth * m.tileHeight + (line % m.tileHeight) * m.tileWidth + sample % m.tileWidth;
}

}  // namespace

extern "C" {

// Mode 2 opens for reading and writing, any other mode for reading only. The slot is filled after
// the head has been checked, so a refused file leaves it free.
int img_openfile(const char* name, int mode) {
  const int h = Free();
  if (h < 0) return -1;
  FILE* f = std::fopen(name, mode == 2 ? "r+b" : "rb");
  if (!f) return -1;
  char head[64] = {};
  // Eight bytes are compared, which takes in the zero that ends the seven letters.
  if (std::fread(head, 1, 64, f) != 64 || std::memcmp(head, "FAKEIMG", 8) != 0) {
    std::fclose(f);
    return -1;
  }
  Image& m = gImages[h];
  m.file = f;
  // Fills type through tileHeight in one copy, the reverse of what img_createfile writes.
  std::memcpy(&m.type, head + 8, 24);
  return h;
}

int img_createfile(const char* name, int lines, int samples, int bands, int type, int tileWidth, int tileHeight,
                   int bytes) {
  if (!name || bytes != 1 || (type != 0 && type != 8)) return -1;
  const int h = Free();
  // With no free slot the file is not opened at all, because "w+b" would empty an existing one.
  FILE* f = h < 0 ? nullptr : std::fopen(name, "w+b");
  if (!f) return -1;
  Image& m = gImages[h];
  m = Image{f, type, lines, samples, bands, tileWidth, tileHeight};
  char head[64] = "FAKEIMG";
  std::memcpy(head + 8, &m.type, 24);
  std::fwrite(head, 1, 64, f);
  // Writing every band as zeros gives the file its full size at once, and tiles that are never
  // dumped read back as 0.
  for (long i = 0, n = BandBytes(m) * bands; i < n; ++i) std::fputc(0, f);
  return h;
}

// Clearing the pointer frees the slot for the next open. An unknown handle is ignored and still
// gives 0.
int img_closefile(int handle) {
  if (Image* m = Get(handle)) {
    std::fclose(m->file);
    m->file = nullptr;
  }
  return 0;
}

// 44 for an unknown handle cannot be mistaken for a type img_createfile accepts, which is 0 or 8.
int img_query_image_type(int handle) { return Get(handle) ? Get(handle)->type : 44; }

int img_query_dimension(int handle, int* lines, int* samples) {
  Image* m = Get(handle);
  if (!m) return -1;
  *lines = m->lines;
  *samples = m->samples;
  return 0;
}

int img_query_num_bands(int handle) { return Get(handle) ? Get(handle)->bands : -1; }

int img_query_tile_size(int handle, int* width, int* height) {
  Image* m = Get(handle);
  if (!m) return -1;
  *width = m->tileWidth;
  *height = m->tileHeight;
  return 0;
}

// Bands count from 0. Each pixel is located on its own, so a window may cross tile borders. A
// stride shorter than the row is refused, since rows would overlap in the buffer.
int img_load_buffer(int handle, int line, int sample, int lines, int samples, int band, unsigned char* buffer,
                    int stride, unsigned char*) {
  Image* m = Get(handle);
  if (!m || band < 0 || band >= m->bands || samples > stride) return -1;
  for (int i = 0; i < lines; ++i)
    for (int j = 0; j < samples; ++j) {
      std::fseek(m->file, Offset(*m, band, line + i, sample + j), SEEK_SET);
      buffer[i * stride + j] = static_cast<unsigned char>(std::fgetc(m->file));
    }
  return 0;
}

int img_dump_buffer(int handle, int line, int sample, int lines, int samples, int band, unsigned char* buffer,
                    int stride, unsigned char*) {
  Image* m = Get(handle);
  if (!m || band < 0 || band >= m->bands || samples > stride) return -1;
  for (int i = 0; i < lines; ++i)
    for (int j = 0; j < samples; ++j) {
      // The seek before each byte also meets C's rule that a stream open for update needs a
      // repositioning between reading and writing.
      std::fseek(m->file, Offset(*m, band, line + i, sample + j), SEEK_SET);
      std::fputc(buffer[i * stride + j], m->file);
    }
  return 0;
}

// Tiles count from 0, row by row within the band. Consecutive tiles lie next to each other in the
// file, so one read fetches all of them; an untiled image is refused.
int img_load_tiles(int handle, int first, int count, int band, unsigned char* buffer) {
  Image* m = Get(handle);
  if (!m || band < 0 || band >= m->bands || m->tileWidth <= 0) return -1;
  const long size = static_cast<long>(m->tileWidth) * m->tileHeight;
  std::fseek(m->file, 64 + band * BandBytes(*m) + first * size, SEEK_SET);
  return std::fread(buffer, 1, static_cast<size_t>(size * count), m->file) == static_cast<size_t>(size * count) ? 0
                                                                                                                : -1;
}

int img_dump_tiles(int handle, int first, int count, int band, unsigned char* buffer) {
  Image* m = Get(handle);
  if (!m || band < 0 || band >= m->bands || m->tileWidth <= 0) return -1;
  const long size = static_cast<long>(m->tileWidth) * m->tileHeight;
  std::fseek(m->file, 64 + band * BandBytes(*m) + first * size, SEEK_SET);
  // A short write is reported as -1, though part of the tiles may already be in the file.
  return std::fwrite(buffer, 1, static_cast<size_t>(size * count), m->file) == static_cast<size_t>(size * count) ? 0
                                                                                                                 : -1;
}
}

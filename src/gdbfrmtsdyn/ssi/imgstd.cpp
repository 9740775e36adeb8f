// The standard file engine of the tiled image library (band-sequential lines and tiles, windows and tiles read
// and written, files extended and completed) and the VITec and Helava headers it is used with.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include "gdbfrmtsdyn/ssi/imglib.h"

namespace {

// Reads and writes images through a backend of raw file calls, with a small table of operations
// per format for probing, reading and writing the header and for padding. Opening probes for the
// magic word, which also settles the byte order, then reads the header and derives the geometry;
// creating writes the header first and derives the geometry after. Window calls go either line by
// line or through rows of whole tiles, which are fetched and stored with the exported tile
// functions. Every transfer seeks first, because measuring the file's end moves the position that
// reads and writes share.
constexpr uint32_t kVitecMagic = 0x005B0720;
constexpr uint32_t kHelavaMagic = 0x48411484;
constexpr int kVitecHeaderBytes = 48;
constexpr int kVitecRecordBytes = 68;
constexpr int kVitecRecordType = 7;
constexpr int kHelavaTrailerBytes = 16;

uint32_t Swap32(uint32_t v) { return __builtin_bswap32(v); }

// The 16-bit value 1 is stored as bytes 0, 1 on a big-endian host and 1, 0 on a little-endian one,
// so a zero first byte settles it.
bool HostIsBigEndian() {
  const uint16_t one = 1;
  unsigned char first;
  std::memcpy(&first, &one, 1);
  return first == 0;
}

// Copies the bytes because p + offset need not be aligned for a 32-bit load. The result is in host
// order; swapping is left to the caller.
uint32_t WordAt(const unsigned char* p, int offset) {
  uint32_t v;
  std::memcpy(&v, p + offset, 4);
  return v;
}

// Shifting gives the same file bytes on any host, so header writers need no swap.
void PutBigEndian(unsigned char* p, int offset, uint32_t v) {
  p[offset] = static_cast<unsigned char>(v >> 24);
  p[offset + 1] = static_cast<unsigned char>(v >> 16);
  p[offset + 2] = static_cast<unsigned char>(v >> 8);
  p[offset + 3] = static_cast<unsigned char>(v);
}

// Works in place; count is in samples, so 2 * count bytes are touched.
void SwapSamples(unsigned char* p, int64_t count) {
  for (int64_t i = 0; i < count; ++i) std::swap(p[2 * i], p[2 * i + 1]);
}

// The operations a format adds to the engine.
struct HeaderOps {
  int (*probe)(img_image*);
  int (*read)(img_image*);
  int (*write)(img_image*);
  int (*paddedSamples)(const img_image*);
  int (*paddedLines)(const img_image*);
  int untiledLayout, tiledLayout;
};

const HeaderOps& OpsOf(const img_image* img);

int64_t Seek(img_image* img, int64_t offset, int origin) {
  return img->backend->seek(img->file->readFd, static_cast<off_t>(offset), origin);
}

// Reads up to count bytes at the current position; answers the count read, or -1 on a read error.
int64_t ReadSome(img_image* img, void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n =
        img->backend->read(img->file->readFd, static_cast<char*>(buffer) + done, static_cast<size_t>(count - done));
    // An error discards the count of bytes moved so far; the end of the file instead gives a short
    // count, which the callers compare with what they wanted.
    if (n < 0) return -1;
    if (n == 0) break;
    done += n;
  }
  return done;
}

int64_t WriteSome(img_image* img, const void* buffer, int64_t count) {
  int64_t done = 0;
  while (done < count) {
    const ssize_t n = img->backend->write(img->file->writeFd, static_cast<const char*>(buffer) + done,
                                          static_cast<size_t>(count - done));
    if (n < 0) return -1;
    // A backend that accepts nothing ends the loop, so the caller sees a short count rather than
    // an endless retry.
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool ReadExactly(img_image* img, void* buffer, int64_t count) { return ReadSome(img, buffer, count) == count; }

// Leaves the file position at the end, so the caller must seek again before it reads or writes.
void NoteEnd(img_image* img) {
  img->file->endOfFile = Seek(img, 0, SEEK_END);
  img->file->endLimit = img->file->endOfFile;
}

// Positions the file for a write at offset, first extending it with zero bytes when offset lies past its end.
int ExtendOrSeek(img_image* img, int64_t offset) {
  img_file_state* f = img->file;
  // With 100 bytes in the file and offset 150, the seeks go to 100 and then 49 further, and one
  // zero byte is written at 149. The file is then 150 bytes long and the write can start at 150.
  // The sum relies on endOfFile being current.
  if (offset > f->endOfFile) {
    const unsigned char zero = 0;
    if (Seek(img, 0, SEEK_END) < 0 || Seek(img, offset - f->endOfFile - 1, SEEK_CUR) < 0 ||
        WriteSome(img, &zero, 1) != 1)
      return -1;
    NoteEnd(img);
  }
  return Seek(img, offset, SEEK_SET) == offset ? 0 : -1;
}

// The magic is compared as loaded and byte-reversed. On a little-endian host the big-endian bytes
// 00 5B 07 20 load as 0x20075B00, which matches only the reversed magic, so swap becomes 1.
int Probe(img_image* img, int64_t offset, uint32_t magic) {
  if (offset < 0 || Seek(img, offset, SEEK_SET) != offset) return -1;
  unsigned char word[4];
  const bool read = ReadExactly(img, word, 4);
  // Goes back to the magic word, because the VITec header reader starts at the current position
  // and expects its first byte there.
  Seek(img, offset, SEEK_SET);
  if (!read) return -1;
  const uint32_t v = WordAt(word, 0);
  if (v == magic) {
    img->swap = 0;
    return 0;
  }
  if (v == Swap32(magic)) {
    img->swap = 1;
    return 0;
  }
  return -1;
}

// A power of two shares no bit with its predecessor: 256 & 255 is 0, while 96 & 95 is 64 and is
// refused.
bool PowerOfTwoTile(int size) { return size >= 8 && size <= 32768 && (size & (size - 1)) == 0; }

// Sizes an image may have: positive, and short enough to pad to whole tiles of the largest size.
bool SizesArePositive(const img_image* img) {
  // Keeps padded sizes inside an int: the limit 2147450879 rounds up to 2147450880 with tiles of
  // 32768.
  constexpr int kLargest = 0x7fffffff - 32768;
  return img->samples >= 1 && img->lines >= 1 && img->samples <= kLargest && img->lines <= kLargest &&
         img->bands >= 1 && img->bytesPerPixel >= 1 && img->tileWidth >= 0 && img->tileHeight >= 0;
}

// What a header read from a file may hold besides: 1 or 2 bytes per pixel, no tiles or power-of-two tiles.
bool SizesAreSound(const img_image* img) {
  if (!SizesArePositive(img) || img->bytesPerPixel > 2) return false;
  // Both tile sizes must be zero for an untiled image; a single zero falls through and fails the
  // power-of-two test.
  if (img->tileWidth == 0 && img->tileHeight == 0) return true;
  return PowerOfTwoTile(img->tileWidth) && PowerOfTwoTile(img->tileHeight);
}

// 1000 samples in tiles of 256 become 1024. A unit of 0, meaning no tiles, returns the size
// unchanged, and the 64-bit sum cannot overflow.
int RoundUp(int size, int unit) { return unit > 0 ? static_cast<int>((int64_t{size} + unit - 1) / unit * unit) : size; }

int VitecPaddedSamples(const img_image* img) { return RoundUp(img->samples, img->tileWidth); }
int VitecPaddedLines(const img_image* img) { return RoundUp(img->lines, img->tileHeight); }
// Helava lines are stored back to back, so the padded size is the real one.
int SameSamples(const img_image* img) { return img->samples; }
int SameLines(const img_image* img) { return img->lines; }

int VitecProbe(img_image* img) { return Probe(img, 0, kVitecMagic); }

// Only the record type and pixel depth are checked here; the sizes are stored as found, and
// FinishLayout must accept them before they are used.
int VitecReadHeader(img_image* img) {
  unsigned char head[kVitecHeaderBytes];
  if (!ReadExactly(img, head, sizeof head)) return -1;
  uint32_t recordAt = WordAt(head, 4);
  if (img->swap) recordAt = Swap32(recordAt);
  // The header holds the record's position less 4: the writer stores 108 and puts the record at
  // byte 112.
  const int64_t position = int64_t{recordAt} + 4;
  unsigned char record[kVitecRecordBytes];
  if (Seek(img, position, SEEK_SET) != position || !ReadExactly(img, record, sizeof record)) return -1;
  int32_t w[kVitecRecordBytes / 4];
  for (int i = 0; i < kVitecRecordBytes / 4; ++i) {
    uint32_t v = WordAt(record, 4 * i);
    // Bytes 8 to 23 are not words.
    if (img->swap && (i <= 1 || i >= 6)) v = Swap32(v);
    w[i] = static_cast<int32_t>(v);
  }
  // Only 1- and 2-byte pixels exist; the rest of the sizes are checked against the file.
  if (w[6] != kVitecRecordType || w[15] < 0 || w[15] > 1) return -1;
  img->lines = w[10];
  img->samples = w[9];
  img->tileWidth = w[11];
  img->tileHeight = w[12];
  img->bands = w[14];
  // The file stores the depth less one: 0 means 1 byte per pixel and 1 means 2 bytes.
  img->bytesPerPixel = w[15] + 1;
  img->bitsPerPixel = img->bytesPerPixel == 2 ? 12 : 8 * img->bytesPerPixel;
  // The product is taken in 64 bits because the tile sizes are still unchecked at this point and
  // could overflow an int.
  img->layout = int64_t{img->tileWidth} * img->tileHeight != 0 ? IMG_LAYOUT_TILES : IMG_LAYOUT_LINES;
  // Word 0 counts from the start of the record, so a file written here gives 112 + 132 = 244. The
  // unsigned cast keeps the offset from going negative.
  img->file->dataOffset = position + static_cast<uint32_t>(w[0]);
  return 0;
}

int VitecWriteHeader(img_image* img) {
  // The 48 header bytes are followed by 64 zero bytes, which places the record at byte 112.
  unsigned char head[kVitecHeaderBytes + 64] = {};
  PutBigEndian(head, 0, kVitecMagic);
  PutBigEndian(head, 4, 108);
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Each field is cut to one byte and keeps the C library's bases: years count from 1900 and
  // months from 0, so 2024 is stored as 124.
  const int stamp[6] = {local.tm_year, local.tm_mon, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
  for (int i = 0; i < 6; ++i) head[16 + i] = static_cast<unsigned char>(stamp[i]);
  std::memcpy(head + 32, "VITec", 6);
  if (WriteSome(img, head, sizeof head) != static_cast<int64_t>(sizeof head)) return -1;
  if (img->bands > 3) {
    std::fprintf(stderr, "Unsupported number of bands, must be less than 4!!\n");
    return -1;
  }
  // A single zero tile size is refused too; an untiled image needs both at zero.
  if ((img->tileWidth != 0 || img->tileHeight != 0) &&
      (!PowerOfTwoTile(img->tileWidth) || !PowerOfTwoTile(img->tileHeight))) {
    std::fprintf(stderr, "Unsupported tile size, must be power of 2 >= 8!!\n");
    return -1;
  }
  if (img->bytesPerPixel > 2) {
    std::fprintf(stderr, "Unsupported # bits per pixel (%d)!!\n", img->bytesPerPixel);
    return -1;
  }
  const bool tiled = img->tileWidth != 0 && img->tileHeight != 0;
  const int64_t across = tiled ? VitecPaddedSamples(img) : img->samples;
  const int64_t pixels = int64_t{img->lines} * across * img->bands * img->bytesPerPixel;
  unsigned char record[kVitecRecordBytes + 64] = {};
  // 132 is the 68-byte record plus its 64 bytes of padding, the distance from the record to the
  // first pixel.
  PutBigEndian(record, 0, 132);
  PutBigEndian(record, 4, static_cast<uint32_t>(132 + pixels));
  PutBigEndian(record, 24, kVitecRecordType);
  PutBigEndian(record, 36, static_cast<uint32_t>(img->samples));
  PutBigEndian(record, 40, static_cast<uint32_t>(img->lines));
  PutBigEndian(record, 44, static_cast<uint32_t>(img->tileWidth));
  PutBigEndian(record, 48, static_cast<uint32_t>(img->tileHeight));
  PutBigEndian(record, 52, img->bands <= 2 ? 1 : 0);
  PutBigEndian(record, 56, static_cast<uint32_t>(img->bands));
  PutBigEndian(record, 60, static_cast<uint32_t>(img->bytesPerPixel - 1));
  if (WriteSome(img, record, sizeof record) != static_cast<int64_t>(sizeof record)) return -1;
  // Comes to 244, the same offset VitecReadHeader works out on reopening. The two must change
  // together.
  img->file->dataOffset = kVitecHeaderBytes + 64 + kVitecRecordBytes + 64;
  return 0;
}

// The magic word is the last four bytes of the file. A failed seek answers a negative size and is
// refused along with files that are too short.
int HelavaProbe(img_image* img) {
  const int64_t size = Seek(img, 0, SEEK_END);
  return size < 4 ? -1 : Probe(img, size - 4, kHelavaMagic);
}

int HelavaReadHeader(img_image* img) {
  // Stays with the image in file byte order. On a failure below, DropFile frees it.
  img->header = static_cast<unsigned char*>(std::calloc(kHelavaTrailerBytes, 1));
  if (!img->header) return -1;
  const int64_t at = Seek(img, -kHelavaTrailerBytes, SEEK_END);
  if (at < 0 || !ReadExactly(img, img->header, kHelavaTrailerBytes)) return -1;
  int32_t w[4];
  // The fourth word is the magic, which the probe has already matched, so only the first three are
  // used.
  for (int i = 0; i < 4; ++i) {
    uint32_t v = WordAt(img->header, 4 * i);
    w[i] = static_cast<int32_t>(img->swap ? Swap32(v) : v);
  }
  img->lines = w[2];
  img->samples = w[1];
  img->bands = w[0];
  img->bytesPerPixel = 1;
  img->bitsPerPixel = 8;
  img->tileWidth = img->tileHeight = 0;
  img->layout = IMG_LAYOUT_LINES;
  img->file->dataOffset = 0;
  return 0;
}

int HelavaWriteHeader(img_image* img) {
  // The trailer's place counts one byte a pixel: deeper pixels would overwrite it.
  if (img->bytesPerPixel != 1) {
    std::fprintf(stderr, "Unsupported # bits per pixel (%d)!!\n", img->bytesPerPixel);
    return -1;
  }
  img->header = static_cast<unsigned char*>(std::calloc(kHelavaTrailerBytes, 1));
  if (!img->header) return -1;
  PutBigEndian(img->header, 0, static_cast<uint32_t>(img->bands));
  PutBigEndian(img->header, 4, static_cast<uint32_t>(img->samples));
  PutBigEndian(img->header, 8, static_cast<uint32_t>(img->lines));
  PutBigEndian(img->header, 12, kHelavaMagic);
  // Starts the extension from an empty file, since the end has not been measured yet for a new
  // file.
  img->file->endOfFile = 0;
  // Reserves the whole pixel area before any pixel exists: 100 samples, 1 band and 50 lines put
  // the trailer at byte 5000, and the file ends at 5016. Pixel writes later fill the space in
  // front of it.
  if (ExtendOrSeek(img, int64_t{img->samples} * img->bands * img->lines) != 0 ||
      WriteSome(img, img->header, kHelavaTrailerBytes) != kHelavaTrailerBytes)
    return -1;
  img->file->dataOffset = 0;
  return 0;
}

const HeaderOps kVitecOps = {VitecProbe,       VitecReadHeader,  VitecWriteHeader, VitecPaddedSamples,
                             VitecPaddedLines, IMG_LAYOUT_LINES, IMG_LAYOUT_TILES};
// Both layouts are lines, so even with a tile size given, a Helava image left at the default
// layout moves its windows line by line.
const HeaderOps kHelavaOps = {HelavaProbe, HelavaReadHeader, HelavaWriteHeader, SameSamples,
                              SameLines,   IMG_LAYOUT_LINES, IMG_LAYOUT_LINES};

// Every type other than Helava gets the VITec operations.
const HeaderOps& OpsOf(const img_image* img) { return img->type == IMG_TYPE_HELAVA ? kHelavaOps : kVitecOps; }

// Position just past the last band's pixels; a Helava trailer is not counted.
int64_t ImageBytes(const img_image* img) { return img->file->dataOffset + img->file->bandSize * img->bands; }

// Completes the geometry from the sizes; a header whose image would not fit its file is refused.
int FinishLayout(img_image* img, bool opened) {
  img_file_state* f = img->file;
  const HeaderOps& ops = OpsOf(img);
  // Only sizes from a file need this stricter test; on a create, the positive-size check and the
  // format's header writer have already run.
  if (opened && !SizesAreSound(img)) return -1;
  const bool tiled = img->tileWidth != 0 && img->tileHeight != 0;
  f->paddedSamples = ops.paddedSamples(img);
  f->paddedLines = ops.paddedLines(img);
  int64_t all = 0;
  // The product of two ints fits 64 bits, so only the further factors need overflow checks.
  // Stopping at half the range leaves room to add the data offset.
  if (__builtin_mul_overflow(int64_t{f->paddedSamples} * f->paddedLines, int64_t{img->bytesPerPixel}, &f->bandSize) ||
      __builtin_mul_overflow(f->bandSize, int64_t{img->bands}, &all) || all > INT64_MAX / 2) {
    std::fprintf(stderr, "Image %s is too large!!\n", img->fileName);
    return -1;
  }
  if (img->layout == IMG_LAYOUT_DEFAULT) img->layout = tiled ? ops.tiledLayout : ops.untiledLayout;
  if (tiled) {
    f->tileSize = int64_t{img->tileWidth} * img->tileHeight * img->bytesPerPixel;
    // Rounds up so that a partly filled last tile counts: 1000 samples in tiles of 256 make 4
    // tiles across.
    f->tilesAcross = static_cast<int>((int64_t{img->samples} + img->tileWidth - 1) / img->tileWidth);
    f->tilesDown = static_cast<int>((int64_t{img->lines} + img->tileHeight - 1) / img->tileHeight);
  } else {
    f->tileSize = 0;
    f->tilesAcross = f->tilesDown = 0;
  }
  NoteEnd(img);
  Seek(img, 0, SEEK_SET);
  // A newly created file is normally shorter than its image, so only opened files are held to
  // this; img_std_close completes the others.
  if (opened) {
    // Both formats end their pixels where the file (or the Helava trailer) ends.
    const int64_t end = ImageBytes(img) + (img->type == IMG_TYPE_HELAVA ? kHelavaTrailerBytes : 0);
    if (end > f->endOfFile) {
      std::fprintf(stderr, "img_std_open: header of %s does not fit the file!!\n", img->fileName);
      return -1;
    }
  }
  return 0;
}

// Opens the file through the image's backend and makes its file state.
int StartFile(img_image* img) {
  if (!img->backend) return -1;
  // One descriptor serves for both reading and writing.
  const int fd = img->backend->open(img->fileName, img->flags, 0666);
  if (fd == -1) return -1;
  img->file = new (std::nothrow) img_file_state;
  if (!img->file) {
    img->backend->close(fd);
    return -1;
  }
  img->file->readFd = img->file->writeFd = fd;
  return 0;
}

// Needs a file state, so it may be called only after StartFile has succeeded. The header may be
// null, which free accepts.
void DropFile(img_image* img) {
  img->backend->close(img->file->readFd);
  delete img->file;
  img->file = nullptr;
  std::free(img->header);
  img->header = nullptr;
}

int img_std_open(img_image* img) {
  if (StartFile(img) != 0) return -1;
  const HeaderOps& ops = OpsOf(img);
  // The order matters: the probe sets the byte order the header reader needs, and the reader fills
  // the sizes FinishLayout checks. The first failure stops the rest and undoes StartFile.
  if (ops.probe(img) != 0 || ops.read(img) == -1 || FinishLayout(img, true) != 0) {
    DropFile(img);
    return -1;
  }
  return 0;
}

int img_std_create(img_image* img) {
  // Sizes no image can have are refused before anything is written.
  if (!SizesArePositive(img)) return -1;
  if (StartFile(img) != 0) return -1;
  // The header words are big-endian; 2-byte samples follow them, so that a reopened file reads as written.
  img->swap = HostIsBigEndian() ? 0 : 1;
  // The header goes first because it sets the data offset. On failure the descriptor and memory
  // are released, but the file itself stays on disk.
  if (OpsOf(img).write(img) == -1 || FinishLayout(img, false) != 0) {
    DropFile(img);
    return -1;
  }
  return 0;
}

int img_std_close(img_image* img) {
  const int64_t size = ImageBytes(img);
  // Pixels never written may leave the file short, and a reopen would then refuse it. One zero
  // byte at the last position gives it full length: 244 header bytes and 5000 pixels put it at
  // 5243. Files that were opened have already passed the size check.
  if (img->file->endOfFile < size) {
    const unsigned char zero = 0;
    if (Seek(img, size - 1, SEEK_SET) == size - 1) WriteSome(img, &zero, 1);
  }
  const int result = img->backend->close(img->file->readFd);
  delete img->file;
  img->file = nullptr;
  return result;
}

int64_t LinePosition(const img_image* img, int band, int line, int sample) {
  const img_file_state* f = img->file;
  return f->dataOffset + band * f->bandSize + (int64_t{line} * f->paddedSamples + sample) * img->bytesPerPixel;
}

// Tiles are interleaved by band: all bands of tile 0 come first, then those of tile 1. With 3
// bands, tile 2 of band 1 starts 2 * 3 + 1 = 7 tile sizes after the data offset.
int64_t TilePosition(const img_image* img, int tile, int band) {
  const img_file_state* f = img->file;
  return f->dataOffset + (int64_t{tile} * img->bands + band) * f->tileSize;
}

// The sum is taken in 64 bits so that a large first and count cannot wrap past the test. A count
// of 0 passes.
bool TilesInRange(const img_image* img, int first, int count, int band) {
  const img_file_state* f = img->file;
  return band >= 0 && band < img->bands && first >= 0 && count >= 0 &&
         int64_t{first} + count <= int64_t{f->tilesAcross} * f->tilesDown;
}

// Swaps a 2-byte image's samples between host and file order.
bool Swapping(const img_image* img) { return img->swap && img->bytesPerPixel == 2; }

int img_std_read_window(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, void* buffer,
                        int stride) {
  if (img->layout == IMG_LAYOUT_TILES) return img_read_tiled(img, line0, samp0, nlines, nsamps, band, buffer, stride);
  return img_read_nontiled(img, line0, samp0, nlines, nsamps, band, buffer, stride);
}

int img_std_write_nontiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer,
                           int stride) {
  const int bytes = img->bytesPerPixel;
  const int64_t want = int64_t{nsamps} * bytes;
  // The caller's buffer is const and must keep host order, so each line is swapped in a scratch
  // copy.
  unsigned char* swapped =
      Swapping(img) ? static_cast<unsigned char*>(std::malloc(static_cast<size_t>(want))) : nullptr;
  if (Swapping(img) && !swapped) {
    std::perror("img_std_write_nontiled:write");
    return -1;
  }
  int result = 0;
  // Stops at the first line that fails; lines already written stay in the file.
  for (int i = 0; i < nlines && result == 0; ++i) {
    const unsigned char* line = static_cast<const unsigned char*>(buffer) + int64_t{i} * stride * bytes;
    if (swapped) {
      std::memcpy(swapped, line, static_cast<size_t>(want));
      SwapSamples(swapped, nsamps);
      line = swapped;
    }
    const int64_t done =
        ExtendOrSeek(img, LinePosition(img, band, line0 + i, samp0)) == 0 ? WriteSome(img, line, want) : -1;
    if (done < 0) {
      std::perror("img_std_write_nontiled:write");
      result = -1;
    } else if (done != want) {
      std::fprintf(stderr, "img_std_write_nontiled: %d of %d bytes written!!\n", static_cast<int>(done),
                   static_cast<int>(want));
      result = -1;
    }
    // Runs after a failed write too, since a partial write may have moved the end that the next
    // ExtendOrSeek relies on.
    NoteEnd(img);
  }
  std::free(swapped);
  return result;
}

// Delivers the tiles as they lie in the file, without swapping; img_read_tiled swaps when it
// copies samples out.
int img_std_read_tiles(img_image* img, int first, int count, int band, void* buffer) {
  img_file_state* f = img->file;
  if (f->tileSize == 0) return 0;
  if (!TilesInRange(img, first, count, band)) return -1;
  // Answers -1 in each case; img_quiet only holds back the message.
  auto failed = [&](int64_t done, int64_t want) {
    if (img_quiet) return -1;
    if (done < 0)
      std::perror("img_std_read_tiles:read");
    else
      std::fprintf(stderr, "img_std_read_tiles: %d of %d bytes read!!\n", static_cast<int>(done),
                   static_cast<int>(want));
    return -1;
  };
  unsigned char* out = static_cast<unsigned char*>(buffer);
  // With several bands, consecutive tiles of one band are not adjacent in the file, so each needs
  // its own seek.
  if (img->layout == IMG_LAYOUT_TILES && img->bands > 1) {
    for (int t = 0; t < count; ++t) {
      const int64_t at = TilePosition(img, first + t, band);
      const int64_t done = Seek(img, at, SEEK_SET) == at ? ReadSome(img, out + t * f->tileSize, f->tileSize) : -1;
      if (done != f->tileSize) return failed(done, f->tileSize);
    }
    return 0;
  }
  // Here the band's tiles lie one after another, so a single seek and read covers them.
  const int64_t at = f->dataOffset + band * f->bandSize + first * f->tileSize, want = count * f->tileSize;
  const int64_t done = Seek(img, at, SEEK_SET) == at ? ReadSome(img, out, want) : -1;
  return done == want ? 0 : failed(done, want);
}

// Expects tiles already in file byte order, and extends the file when a tile starts past its end.
int img_std_write_tiles(img_image* img, int first, int count, int band, const void* buffer) {
  img_file_state* f = img->file;
  if (f->tileSize == 0) return 0;
  if (!TilesInRange(img, first, count, band)) return -1;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  if (img->layout == IMG_LAYOUT_TILES && img->bands > 1) {
    for (int t = 0; t < count; ++t) {
      const int64_t done = ExtendOrSeek(img, TilePosition(img, first + t, band)) == 0
                               ? WriteSome(img, in + t * f->tileSize, f->tileSize)
                               : -1;
      // Refreshes the end before the next tile's ExtendOrSeek compares against it.
      NoteEnd(img);
      if (done < 0) {
        std::perror("img_std_write_tiles:write");
        return -1;
      }
      if (done != f->tileSize) {
        std::fprintf(stderr, "img_std_write_tiles:%d of %d bytes written!!\n", static_cast<int>(done),
                     static_cast<int>(f->tileSize));
        std::perror("img_std_write_tiles:partial write");
        return -1;
      }
    }
    return 0;
  }
  const int64_t want = count * f->tileSize;
  const int64_t done =
      ExtendOrSeek(img, f->dataOffset + band * f->bandSize + first * f->tileSize) == 0 ? WriteSome(img, in, want) : -1;
  NoteEnd(img);
  if (done < 0) {
    std::perror("img_std_write_tiles:write");
    return -1;
  }
  if (done != want) {
    std::fprintf(stderr, "img_std_write_tiles: %d of %d bytes written!!\n", static_cast<int>(done),
                 static_cast<int>(want));
    return -1;
  }
  return 0;
}

// The geometry of a window over tiles: tile rows and columns met, and the part of each tile inside it.
struct TileWindow {
  int row0, row1, col0, col1, n;
  int line0, line1, samp0, samp1;
  TileWindow(const img_image* img, int l0, int s0, int nlines, int nsamps)
      : row0(l0 / img->tileHeight),
        row1((l0 + nlines - 1) / img->tileHeight),
        col0(s0 / img->tileWidth),
        col1((s0 + nsamps - 1) / img->tileWidth),
        n(col1 - col0 + 1),
        line0(l0),
        line1(l0 + nlines - 1),
        samp0(s0),
        samp1(s0 + nsamps - 1) {}
  int FirstLine(const img_image* img, int row) const { return row == row0 ? line0 % img->tileHeight : 0; }
  int LastLine(const img_image* img, int row) const {
    return row == row1 ? line1 % img->tileHeight : img->tileHeight - 1;
  }
  int FirstSample(const img_image* img, int col) const { return col == col0 ? samp0 % img->tileWidth : 0; }
  int LastSample(const img_image* img, int col) const {
    return col == col1 ? samp1 % img->tileWidth : img->tileWidth - 1;
  }
};

// Moves the window's part of one tile row between the tiles and a caller buffer of lines stride pixels apart.
template <class Move>
void EachTileSpan(const img_image* img, const TileWindow& w, int row, Move&& move) {
  const img_file_state* f = img->file;
  const int bytes = img->bytesPerPixel;
  for (int tl = w.FirstLine(img, row); tl <= w.LastLine(img, row); ++tl) {
    const int64_t bufferLine = int64_t{row} * img->tileHeight + tl - w.line0;
    for (int c = w.col0; c <= w.col1; ++c) {
      const int s0 = w.FirstSample(img, c), s1 = w.LastSample(img, c);
      const int64_t tileAt = (c - w.col0) * f->tileSize + (int64_t{tl} * img->tileWidth + s0) * bytes;
      const int64_t bufferSample = int64_t{c} * img->tileWidth + s0 - w.samp0;
      move(tileAt, bufferLine, bufferSample, int64_t{s1 - s0 + 1});
    }
  }
}

// Whole tiles are the unit of storage, so each row of tiles is loaded, overlaid with the window
// and written back; that keeps the pixels around the window.
int img_std_write_tiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer,
                        int stride, const void* fill) {
  img_file_state* f = img->file;
  const int bytes = img->bytesPerPixel;
  const TileWindow w(img, line0, samp0, nlines, nsamps);
  const int64_t rowBytes = w.n * f->tileSize;
  unsigned char* tiles = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(rowBytes)));
  if (!tiles) {
    std::perror("img_std_write_tiled:malloc");
    return -1;
  }
  unsigned char pixel[2] = {0, 0};
  // Without a fill value, the pixels around the window start as zero.
  if (fill) std::memcpy(pixel, fill, static_cast<size_t>(bytes));
  const unsigned char* source = static_cast<const unsigned char*>(buffer);
  int result = 0;
  for (int row = w.row0; row <= w.row1 && result == 0; ++row) {
    // Repeated for each row, because the load below may deliver nothing for tiles not yet in the
    // file, and the buffer still holds the previous row.
    for (int64_t i = 0; i < rowBytes; i += bytes) std::memcpy(tiles + i, pixel, static_cast<size_t>(bytes));
    const int first = w.col0 + row * f->tilesAcross;
    // Tiles past the end of a growing file are expected here, so the load's result is ignored and
    // its messages are silenced. The flag is cleared right after, so that real read errors are
    // reported again.
    img_quiet = 1;
    img_load_tiles(img->handle, first, w.n, band, tiles);
    img_quiet = 0;
    EachTileSpan(img, w, row, [&](int64_t tileAt, int64_t line, int64_t sample, int64_t count) {
      unsigned char* to = tiles + tileAt;
      std::memcpy(to, source + (line * stride + sample) * bytes, static_cast<size_t>(count * bytes));
      // Only the samples just copied are swapped; those loaded from the file are already in its
      // byte order.
      if (Swapping(img)) SwapSamples(to, count);
    });
    if (img_dump_tiles(img->handle, first, w.n, band, tiles) != 0) result = -1;
  }
  std::free(tiles);
  return result;
}

// The fill value matters only for tiles; the line writer touches just the window's own pixels and
// does not take it.
int img_std_write_window(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, const void* buffer,
                         int stride, const void* fill) {
  if (img->layout == IMG_LAYOUT_TILES)
    return img_std_write_tiled(img, line0, samp0, nlines, nsamps, band, buffer, stride, fill);
  return img_std_write_nontiled(img, line0, samp0, nlines, nsamps, band, buffer, stride);
}

// Both formats share these functions and differ only through OpsOf, so the image's type must be
// set before open or create is called.
void RegisterStandard(img_format* row, const char* name, const char* extension) {
  row->registered = 1;
  row->name = name;
  row->extension = extension;
  row->open = img_std_open;
  row->create = img_std_create;
  row->close = img_std_close;
  row->readWindow = img_std_read_window;
  row->writeWindow = img_std_write_window;
  row->readTiles = img_std_read_tiles;
  row->writeTiles = img_std_write_tiles;
}

}  // namespace

void img_register_vitec(img_format* row) { RegisterStandard(row, "VITec", ".img"); }
void img_register_helava(img_format* row) { RegisterStandard(row, "Helava", ".d"); }

int img_read_nontiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, void* buffer,
                      int stride) {
  const int bytes = img->bytesPerPixel;
  const int64_t want = int64_t{nsamps} * bytes;
  for (int i = 0; i < nlines; ++i) {
    // Reads straight into the caller's buffer. Where stride exceeds nsamps, the pixels between the
    // lines are left untouched.
    unsigned char* line = static_cast<unsigned char*>(buffer) + int64_t{i} * stride * bytes;
    const int64_t at = LinePosition(img, band, line0 + i, samp0);
    const int64_t done = Seek(img, at, SEEK_SET) == at ? ReadSome(img, line, want) : -1;
    if (done < 0) {
      std::perror("img_read_nontiled:read");
      return -1;
    }
    // A short read fails the whole call, though lines read before it stay in the buffer.
    if (done != want) {
      std::fprintf(stderr, "img_read_nontiled: %d of %d bytes read!!\n", static_cast<int>(done),
                   static_cast<int>(want));
      return -1;
    }
    if (Swapping(img)) SwapSamples(line, nsamps);
  }
  return 0;
}

// Holds one row of tiles at a time, so memory grows with the window's width and not its height.
int img_read_tiled(img_image* img, int line0, int samp0, int nlines, int nsamps, int band, void* buffer, int stride) {
  img_file_state* f = img->file;
  const int bytes = img->bytesPerPixel;
  const TileWindow w(img, line0, samp0, nlines, nsamps);
  unsigned char* tiles = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w.n * f->tileSize)));
  if (!tiles) {
    std::perror("img_read_tiled:malloc");
    return -1;
  }
  unsigned char* out = static_cast<unsigned char*>(buffer);
  for (int row = w.row0; row <= w.row1; ++row) {
    // Tiles count row by row: with 4 across, row 2 and column 1 is tile 9. Unlike the writer, a
    // failed load ends the call here, since there is nothing to deliver.
    if (img_load_tiles(img->handle, w.col0 + row * f->tilesAcross, w.n, band, tiles) != 0) {
      std::free(tiles);
      return -1;
    }
    EachTileSpan(img, w, row, [&](int64_t tileAt, int64_t line, int64_t sample, int64_t count) {
      unsigned char* to = out + (line * stride + sample) * bytes;
      std::memcpy(to, tiles + tileAt, static_cast<size_t>(count * bytes));
      // Swaps the copy in the caller's buffer; the tile buffer stays in file order.
      if (Swapping(img)) SwapSamples(to, count);
    });
  }
  std::free(tiles);
  return 0;
}

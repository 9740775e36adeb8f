// The map server's image encoders.
#include "cv/mapserver/imageencoder.h"

#include "base/gdb/core/gdbclose.h"
#include "base/gdb/core/gdbcreate.h"
#include "base/gdb/raster/chanio.h"
#include "base/gdbfrmts/gif/gif.h"
#include "base/gdbfrmts/jpeg/jio.h"
#include "base/low/diskfile.h"
#include "base/low/imptrapcall.h"
#include "base/low/vocabulary.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/render/objects/tyrnstreams.h"
#include "base/xom/rect.h"
#include "cv/mapmodel/filemanager.h"

#include <immintrin.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

#if defined(__x86_64__) && defined(__GNUC__)
// The byte places of 64 interleaved pixels: for output byte j of the three
// registers, the pixel j / 3 of the first two planes (red at the pixel,
// green 64 further) and which bytes take blue.
struct InterleavePlaces {
  alignas(64) uint8_t redGreen[3][64];
  alignas(64) uint8_t pixel[3][64];
  uint64_t blue[3];
  InterleavePlaces() : blue{0, 0, 0} {
    for (int j = 0; j < 192; ++j) {
      const int part = j / 64, at = j % 64, component = j % 3, p = j / 3;
      pixel[part][at] = static_cast<uint8_t>(p);
      redGreen[part][at] = static_cast<uint8_t>(component == 1 ? 64 + p : p);
      if (component == 2) blue[part] |= uint64_t{1} << at;
    }
  }
};

// 64 pixels a step with byte permutes of 64-byte registers: red and green
// through one permute, blue put into its places by a second. Answers how
// many pixels it did.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int64_t Interleave64(const uint8_t* red, const uint8_t* green,
                                                                            const uint8_t* blue, uint8_t* out,
                                                                            int64_t count) {
  static const InterleavePlaces places;
  int64_t done = 0;
  for (; done + 64 <= count; done += 64, out += 192) {
    const __m512i r = _mm512_loadu_si512(red + done), g = _mm512_loadu_si512(green + done);
    const __m512i b = _mm512_loadu_si512(blue + done);
    for (int part = 0; part < 3; ++part) {
      const __m512i two = _mm512_permutex2var_epi8(r, _mm512_load_si512(places.redGreen[part]), g);
      const __m512i three =
          _mm512_mask_permutexvar_epi8(two, places.blue[part], _mm512_load_si512(places.pixel[part]), b);
      _mm512_storeu_si512(out + 64 * part, three);
    }
  }
  return done;
}

bool HasInterleave64() {
  static const bool has =
      __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
  return has;
}
#else
int64_t Interleave64(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, int64_t) { return 0; }
bool HasInterleave64() { return false; }
#endif

// The three planes of a rendered map and where they lie in the image.
struct Picture {
  const uint8_t* red;
  const uint8_t* green;
  const uint8_t* blue;
  XOMRect data;
  XOMRect output;
  uint8_t back[3];

  // Row `row` of the image as red, green, blue triples: the data where the
  // row crosses the data rectangle, the background elsewhere.
  void InterleavedRow(int row, uint8_t* out) const {
    const int64_t width = output.width;
    int64_t first = 0;
    int64_t end = 0;
    int64_t source = 0;
    const int64_t y = static_cast<int64_t>(output.y) + row;
    if (y >= data.y && y < static_cast<int64_t>(data.y) + data.height) {
      first = static_cast<int64_t>(data.x) - output.x;
      if (first < 0) first = 0;
      end = static_cast<int64_t>(data.x) + data.width - output.x;
      if (end > width) end = width;
      source = (first + output.x - data.x) + (y - data.y) * static_cast<int64_t>(data.width);
    }
    // The background on both sides of the data, the data in one run.
    if (first > width) first = width;
    if (end < first) end = first;
    Background(out, 0, first);
    uint8_t* pixel = out + 3 * first;
    int64_t at = source;
    const int64_t stop = source + (end - first);
    if (HasInterleave64()) {
      const int64_t done = Interleave64(red + at, green + at, blue + at, pixel, stop - at);
      at += done;
      pixel += 3 * done;
    }
    for (; at < stop; ++at, pixel += 3) {
      pixel[0] = red[at];
      pixel[1] = green[at];
      pixel[2] = blue[at];
    }
    Background(out, end, width);
  }

  void Background(uint8_t* out, int64_t from, int64_t to) const {
    for (int64_t j = from; j < to; ++j) {
      uint8_t* pixel = out + 3 * j;
      pixel[0] = back[0];
      pixel[1] = back[1];
      pixel[2] = back[2];
    }
  }
};

bool MakePicture(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                 const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue, Picture* picture) {
  if (output.width < 1 || output.height < 1) return false;
  const bool hasData = data.width > 0 && data.height > 0;
  if (hasData && (!red || !green || !blue)) return false;
  *picture = Picture{red, green, blue, data, output, {backRed, backGreen, backBlue}};
  // No data at all: every pixel is background.
  if (!hasData) picture->data = XOMRect(0, 0, 0, 0);
  return true;
}

// The memory that the write hooks of the GIF and JPEG writers fill. One
// image is encoded at a time, on the GUI thread.
ByteArrayOutputStream* gHookTarget = nullptr;

int WriteToTarget(FILE*, const unsigned char* bytes, int count) {
  if (!gHookTarget || count < 0) return 0;
  return gHookTarget->Write(const_cast<unsigned char*>(bytes), count);
}

// Points the hooks' target at a fresh array for its lifetime.
class HookTarget {
 public:
  HookTarget() : bytes(4096) { gHookTarget = &bytes; }
  ~HookTarget() { gHookTarget = nullptr; }
  HookTarget(const HookTarget&) = delete;
  HookTarget& operator=(const HookTarget&) = delete;

  // A stream over a copy of what was written; null when nothing was.
  InputStream* TakeStream() {
    if (!bytes.GetData() || bytes.GetSize() <= 0) return nullptr;
    return new ByteArrayInputStream(bytes.GetData(), bytes.GetSize(), 1);
  }

 private:
  ByteArrayOutputStream bytes;
};

InputStream* EncodeGIF(const Picture& picture, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                       int (*index)(const void* encoder, const uint8_t* rgb), const void* encoder) {
  const int width = picture.output.width;
  const int height = picture.output.height;
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int i = 0; i < height; ++i) {
    picture.InterleavedRow(i, row.data());
    uint8_t* out = pixels.data() + static_cast<size_t>(i) * width;
    for (int j = 0; j < width; ++j) out[j] = static_cast<uint8_t>(index(encoder, row.data() + 3 * j));
  }
  HookTarget target;
  InstallGIFWriteHandler(WriteToTarget);
  const int written = WriteGIF(nullptr, pixels.data(), 0, width, height, red, green, blue, 256, 0, nullptr);
  InstallGIFWriteHandler(nullptr);
  if (written != 0) return nullptr;
  return target.TakeStream();
}

// ---- JPEG ----

// Destroys the compressor however its scope is left, an error unwinding
// from the codec included.
class Compressor {
 public:
  Compressor() {
    std::memset(&codec, 0, sizeof codec);
    codec.err = jpeg_std_error(&errors);
    errors.error_exit = JDBError;
    jpeg_create_compress(&codec);
  }
  ~Compressor() { jpeg_destroy_compress(&codec); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;

  jpeg_compress_struct codec;

 private:
  jpeg_error_mgr errors;
};

void CompressJPEG(const Picture& picture) {
  Compressor compressor;
  jpeg_compress_struct& codec = compressor.codec;
  // 4096-byte blocks through the write hook, with no file behind it.
  JPEGStreamDestination(&codec, nullptr);
  codec.image_width = static_cast<JDIMENSION>(picture.output.width);
  codec.image_height = static_cast<JDIMENSION>(picture.output.height);
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, 80, TRUE);
  jpeg_start_compress(&codec, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(picture.output.width) * 3);
  for (int i = 0; i < picture.output.height; ++i) {
    picture.InterleavedRow(i, row.data());
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&codec, &line, 1);
  }
  jpeg_finish_compress(&codec);
}

// ---- ZYQ ----

// A name in the run's private folder that nothing uses yet. The folder is
// this user's alone, so the name cannot be taken or linked in between.
std::string FreshNativeName() {
  const char* folder = FMPrivateTempDir();
  if (!folder) return std::string();
  static unsigned counter = 0;
  for (int tries = 0; tries < 1000; ++tries) {
    char name[64];
    std::snprintf(name, sizeof name, "/map%06u.zyq", counter++ % 1000000u);
    std::string path = std::string(folder) + name;
    if (!DKCheck(path.c_str())) return path;
  }
  return std::string();
}

InputStream* EncodeNative(const Picture& picture) {
  const std::string path = FreshNativeName();
  if (path.empty()) return nullptr;
  FILE* fp =
      GDBCreate(GDB_FORMAT_NATIVE, path.c_str(), picture.output.width, picture.output.height, 3, GDB_CHAN_8U, nullptr);
  if (!fp) return nullptr;
  static const int channels[3] = {1, 2, 3};
  std::vector<uint8_t> row(static_cast<size_t>(picture.output.width) * 3);
  for (int i = 0; i < picture.output.height; ++i) {
    picture.InterleavedRow(i, row.data());
    GDBByteChanIOLow(fp, 1, 0, i, picture.output.width, 1, row.data(), picture.output.width, 1, 3, channels);
  }
  GDBClose(fp);
  return new FileDeleteInputStream(new FileInputStream(path.c_str()));
}

}  // namespace

// ---- classes ----

ImageEncoder::ImageEncoder(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("ImageEncoder", "TYRNObject", nullptr);
}

JPegEncoder::JPegEncoder(TYRNObject* parent, const char* name) : ImageEncoder(parent, name) {
  mcRegisterTYRNClass("JPegEncoder", "ImageEncoder", nullptr);
}

InputStream* JPegEncoder::Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                                 const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) {
  Picture picture;
  if (!MakePicture(red, green, blue, data, output, backRed, backGreen, backBlue, &picture)) return nullptr;
  HookTarget target;
  InstallJPEGWriteHandler(WriteToTarget);
  const int done = IMPTrapCallBody([&] { CompressJPEG(picture); });
  InstallJPEGWriteHandler(nullptr);
  if (!done) return nullptr;
  return target.TakeStream();
}

ZyqEncoder::ZyqEncoder(TYRNObject* parent, const char* name) : ImageEncoder(parent, name) {
  mcRegisterTYRNClass("ZyqEncoder", "ImageEncoder", nullptr);
}

InputStream* ZyqEncoder::Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                                const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) {
  Picture picture;
  if (!MakePicture(red, green, blue, data, output, backRed, backGreen, backBlue, &picture)) return nullptr;
  InputStream* stream = nullptr;
  IMPTrapCallBody([&] { stream = EncodeNative(picture); });
  return stream;
}

GifEncoder::GifEncoder(TYRNObject* parent, const char* name) : ImageEncoder(parent, name) {
  mcRegisterTYRNClass("GifEncoder", "ImageEncoder", nullptr);
  for (int i = 0; i < 256; ++i) {
    if (i < 216) {
      paletteRed[i] = static_cast<uint8_t>((i / 36) * 51);
      paletteGreen[i] = static_cast<uint8_t>(((i / 6) % 6) * 51);
      paletteBlue[i] = static_cast<uint8_t>((i % 6) * 51);
    } else {
      paletteRed[i] = paletteGreen[i] = paletteBlue[i] = 0;
    }
    const int level = (i + 25) / 51;
    lookupRed[i] = static_cast<uint8_t>(level * 36);
    lookupGreen[i] = static_cast<uint8_t>(level * 6);
    lookupBlue[i] = static_cast<uint8_t>(level);
  }
}

InputStream* GifEncoder::Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                                const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) {
  Picture picture;
  if (!MakePicture(red, green, blue, data, output, backRed, backGreen, backBlue, &picture)) return nullptr;
  auto index = [](const void* self, const uint8_t* rgb) {
    return static_cast<const GifEncoder*>(self)->Index(rgb[0], rgb[1], rgb[2]);
  };
  return EncodeGIF(picture, paletteRed, paletteGreen, paletteBlue, index, this);
}

GifBWEncoder::GifBWEncoder(TYRNObject* parent, const char* name) : ImageEncoder(parent, name) {
  mcRegisterTYRNClass("GifBWEncoder", "ImageEncoder", nullptr);
  for (int i = 0; i < 256; ++i) palette[i] = static_cast<uint8_t>(i);
}

int GifBWEncoder::Grey(uint8_t r, uint8_t g, uint8_t b) {
  // Integer weights, so that the truncation does not depend on how a
  // floating-point sum of 0.30, 0.59 and 0.11 happens to round.
  return (30 * r + 59 * g + 11 * b) / 100;
}

InputStream* GifBWEncoder::Encode(const uint8_t* red, const uint8_t* green, const uint8_t* blue, const XOMRect& data,
                                  const XOMRect& output, uint8_t backRed, uint8_t backGreen, uint8_t backBlue) {
  Picture picture;
  if (!MakePicture(red, green, blue, data, output, backRed, backGreen, backBlue, &picture)) return nullptr;
  auto index = [](const void*, const uint8_t* rgb) { return Grey(rgb[0], rgb[1], rgb[2]); };
  return EncodeGIF(picture, palette, palette, palette, index, this);
}

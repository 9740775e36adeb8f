// GIF reading: the whole file in memory, the first image's LZW data
// gathered from its sub-blocks into one buffer and decoded from there.
//
// Every read of the file goes through bounds checks against its size, and
// the gathered data is followed by at least 256 zero bytes, so a damaged
// or cut file decodes to a bounded result and never reads past what was
// allocated.
#include "base/gdbfrmts/gif/gif.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

constexpr int kTableSize = 4096;
constexpr int kStackSize = 4097;
constexpr char kTruncated[] = "This GIF file seems to be truncated.  Winging it.";

const uint8_t kStandardColours[16][3] = {{0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},
                                         {128, 0, 0},     {128, 0, 128},   {128, 128, 0},   {200, 200, 200},
                                         {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
                                         {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255}};

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using HeapBytes = std::unique_ptr<uint8_t[], FreeDeleter>;

[[noreturn]] void Fail(const char* text) {
  IMPError(-1, IMP_ERROR, "gifError: %s.", text);
  std::abort();
}

// The file's bytes with reads past its end answering 0.
struct FileBytes {
  std::vector<uint8_t> data;  // size + 256 bytes, zero past the file
  size_t size = 0;
  int Byte(size_t at) const { return at < size ? data[at] : 0; }
  int Word(size_t at) const { return Byte(at) | (Byte(at + 1) << 8); }
};

FileBytes ReadWhole(const char* path) {
  FileBytes f;
  FILE* fp = DKOpen(path, GDB_FORMAT_PLAIN_FILE, "r");
  if (!fp) Fail("can't open file");
  const int64_t size = DKSize(path);
  bool ok = size >= 0;
  if (ok) {
    f.size = static_cast<size_t>(size);
    try {
      f.data.assign(f.size + 256, 0);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  const int64_t got = ok ? DKRead(fp, f.data.data(), 0, size) : 0;
  DKClose(fp);
  if (!ok) Fail("not enough memory to read gif file");
  if (got < 0) Fail("can't open file");
  // A file that shrank under us reads as the part that was there.
  if (static_cast<size_t>(got) < f.size) f.size = static_cast<size_t>(got);
  return f;
}

// Skips a chain of sub-blocks from `at`; answers the offset behind its
// zero length (or past the file).
size_t SkipChain(const FileBytes& f, size_t at) {
  while (at < f.size) {
    const int n = f.Byte(at++);
    if (n == 0) break;
    at += static_cast<size_t>(n);
  }
  return at;
}

// Places decoded pixels, line by line or in the four interlace passes.
class PixelSink {
 public:
  PixelSink(uint8_t* pixels, int width, int height, bool interlaced)
      : pixels_(pixels), width_(width), height_(height), interlaced_(interlaced) {}

  void Put(uint8_t value) {
    if (!interlaced_) {
      pixels_[n_] = value;
    } else {
      if (row_ < height_) pixels_[static_cast<int64_t>(row_) * width_ + column_] = value;
      if (++column_ == width_) {
        column_ = 0;
        static const int kStep[4] = {8, 8, 4, 2};
        static const int kNextStart[3] = {4, 2, 1};
        row_ += kStep[pass_];
        if (pass_ < 3 && row_ >= height_) row_ = kNextStart[pass_++];
      }
    }
    ++n_;
  }
  int64_t count() const { return n_; }

 private:
  uint8_t* pixels_;
  int width_, height_;
  bool interlaced_;
  int64_t n_ = 0;
  int row_ = 0, column_ = 0, pass_ = 0;
};

// Decodes the gathered LZW data of one image. A table that fills up is
// kept and decoding goes on with it, as encoders may defer the clear code.
// The codes end with the gathered data: zeros past it would otherwise
// decode as pixels for as long as the image wants them.
void Decode(const uint8_t* data, size_t collected, int minCodeSize, int64_t total, PixelSink* sink) {
  const int clear = 1 << minCodeSize, end = clear + 1, firstFree = clear + 2;
  const int rootMask = clear - 1;
  std::vector<uint16_t> prefix(kTableSize, 0);
  std::vector<uint8_t> suffix(kTableSize, 0);
  std::vector<uint8_t> stack(kStackSize);
  int width = minCodeSize + 1, largest = 1 << width, mask = largest - 1;
  int nextFree = firstFree, previous = 0, last = 0;
  int64_t bit = 0;
  const int64_t endBit = static_cast<int64_t>(collected) * 8;
  auto read = [&] {
    if (bit + width > endBit) return end;
    const int64_t byte = bit / 8;
    uint32_t raw = data[byte] | (data[byte + 1] << 8);
    if (width >= 8) raw |= static_cast<uint32_t>(data[byte + 2]) << 16;
    raw >>= bit % 8;
    bit += width;
    return static_cast<int>(raw & static_cast<uint32_t>(mask));
  };
  int code = read();
  while (code != end && sink->count() < total) {
    if (code == clear) {
      width = minCodeSize + 1;
      largest = 1 << width;
      mask = largest - 1;
      nextFree = firstFree;
      code = read();
      if (code == end) break;
      previous = code;
      last = code & rootMask;
      sink->Put(static_cast<uint8_t>(last));
    } else {
      const int incoming = code;
      int k = 0;
      if (code >= nextFree) {
        stack[k++] = static_cast<uint8_t>(last);
        code = previous;
      }
      while (code > rootMask && k < kStackSize - 1) {
        stack[k++] = suffix[code];
        code = prefix[code];
      }
      if (code > rootMask) return;  // a string longer than any table holds
      last = code & rootMask;
      stack[k++] = static_cast<uint8_t>(last);
      if (sink->count() + k > total) k = static_cast<int>(total - sink->count());
      for (int i = k - 1; i >= 0; --i) sink->Put(stack[i]);
      if (nextFree < kTableSize) {
        prefix[nextFree] = static_cast<uint16_t>(previous);
        suffix[nextFree] = static_cast<uint8_t>(last);
        ++nextFree;
        if (nextFree >= largest && width < 12) {
          ++width;
          largest <<= 1;
          mask = largest - 1;
        }
      }
      previous = incoming;
    }
    code = read();
  }
}

struct Screen {
  int width = 0, height = 0, bits = 1, version = 0;
  bool globalTable = false;
};

// The signature and logical screen; the offset of what follows them.
size_t ReadScreen(const FileBytes& f, Screen* s) {
  const char* head = reinterpret_cast<const char*>(f.data.data());
  if (std::strncmp(head, "GIF87a", 6) == 0)
    s->version = 87;
  else if (std::strncmp(head, "GIF89a", 6) == 0)
    s->version = 89;
  else
    Fail("not a GIF file");
  s->width = f.Word(6);
  s->height = f.Word(8);
  const int flags = f.Byte(10);
  s->bits = (flags & 7) + 1;
  s->globalTable = (flags & 0x80) != 0;
  return 13;
}

// Reads the image whose descriptor starts at `at` (behind its 0x2C).
size_t ReadImage(const char* path, const FileBytes& f, size_t at, const Screen& screen, GIFPicInfo_t* pic,
                 HeapBytes* pixels, bool* interlacedOut) {
  pic->left = f.Word(at);
  pic->top = f.Word(at + 2);
  const int width = f.Word(at + 4), height = f.Word(at + 6), flags = f.Byte(at + 8);
  at += 9;
  const bool interlaced = (flags & 0x40) != 0;
  *interlacedOut = interlaced;
  if (flags & 0x80) {
    const int entries = 1 << ((flags & 7) + 1);
    for (int i = 0; i < entries; ++i, at += 3) {
      pic->red[i] = static_cast<uint8_t>(f.Byte(at));
      pic->green[i] = static_cast<uint8_t>(f.Byte(at + 1));
      pic->blue[i] = static_cast<uint8_t>(f.Byte(at + 2));
    }
  } else if (!screen.globalTable) {
    Debug("%s:  %s", path, "No colormap in this GIF file.  Assuming EGA colors.");
  }
  const int minCodeSize = f.Byte(at++);
  // Codes are at most 12 bits wide, and a clear code needs room for itself
  // and the end code below 4096.
  if (minCodeSize < 1 || minCodeSize > 11) Fail("LZW minimum code size out of range");

  std::vector<uint8_t> data(f.size + 256, 0);
  size_t collected = 0;
  bool truncated = false;
  for (;;) {
    const int n = f.Byte(at++);
    const size_t take = at < f.size ? std::min<size_t>(static_cast<size_t>(n), f.size - at) : 0;
    std::memcpy(data.data() + collected, f.data.data() + at, take);
    collected += take;
    at += static_cast<size_t>(n);
    if (at > f.size) {
      Debug("%s:  %s", path, kTruncated);
      truncated = true;
      break;
    }
    if (n == 0) break;
  }
  DebugOver(1, "LoadGIF() - picture is %dx%d, %d bits, %sinterlaced\n", width, height, screen.bits,
            interlaced ? "" : "non-");

  const int64_t total = int64_t{width} * height;
  // Each code of at least two bits gives at most 4096 pixels: an image
  // larger than its data could ever fill is refused, not allocated.
  const int64_t reachable = (static_cast<int64_t>(collected) * 8 / (minCodeSize + 1) + 1) * kTableSize;
  if (total > (int64_t{1} << 24) && total > reachable) Fail("image is larger than its data can hold");
  pixels->reset(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total > 0 ? total : 1), 1)));
  if (!*pixels) Fail("couldn't malloc 'pic8'");
  PixelSink sink(pixels->get(), width, height, interlaced);
  if (total > 0) Decode(data.data(), collected, minCodeSize, total, &sink);
  if (sink.count() != total && !truncated) Debug("%s:  %s", path, kTruncated);
  pic->width = pic->normalWidth = width;
  pic->height = pic->normalHeight = height;
  return at;
}

// Appends a comment extension's text (its chain starts at `at`).
size_t ReadComment(const FileBytes& f, size_t at, GIFPicInfo_t* pic) {
  std::string text;
  while (at < f.size) {
    const int n = f.Byte(at++);
    if (n == 0) break;
    for (int i = 0; i < n && at < f.size; ++i) text += static_cast<char>(f.Byte(at++));
  }
  if (text.empty()) return at;
  const size_t old = pic->comment ? std::strlen(pic->comment) + 1 : 0;
  char* joined = static_cast<char*>(std::malloc(old + text.size() + 1));
  if (!joined) {
    Debug("%s", "couldn't malloc space for comments\n");
    return at;
  }
  if (old) {
    std::memcpy(joined, pic->comment, old - 1);
    joined[old - 1] = '\n';
  }
  std::memcpy(joined + old, text.c_str(), text.size() + 1);
  std::free(pic->comment);
  pic->comment = joined;
  return at;
}

size_t ReadPlainText(const char* path, const FileBytes& f, size_t at) {
  Debug("%s:  %s", path, "PlainText extension found in GIF file.  Ignored.");
  const int first = f.Byte(at);
  Debug("PlainText: tgrid=%d,%d %dx%d  cell=%dx%d  col=%d,%d\n", f.Word(at + 1), f.Word(at + 3), f.Word(at + 5),
        f.Word(at + 7), f.Byte(at + 9), f.Byte(at + 10), f.Byte(at + 11), f.Byte(at + 12));
  at += 1 + static_cast<size_t>(first);
  while (at < f.size) {
    const int n = f.Byte(at++);
    if (n == 0) break;
    for (int i = 0; i < n && at < f.size; ++i) Debug("%c", f.Byte(at++));
  }
  Debug("\n\n");
  return at;
}

int Load(const char* path, GIFPicInfo_t* pic) {
  const FileBytes f = ReadWhole(path);
  Screen screen;
  size_t at = ReadScreen(f, &screen);
  pic->screenWidth = screen.width;
  pic->screenHeight = screen.height;
  if (screen.globalTable) {
    const int entries = 1 << screen.bits;
    for (int i = 0; i < entries; ++i, at += 3) {
      pic->red[i] = static_cast<uint8_t>(f.Byte(at));
      pic->green[i] = static_cast<uint8_t>(f.Byte(at + 1));
      pic->blue[i] = static_cast<uint8_t>(f.Byte(at + 2));
    }
  } else {
    for (int i = 0; i < 256; ++i) {
      pic->red[i] = kStandardColours[i % 16][0];
      pic->green[i] = kStandardColours[i % 16][1];
      pic->blue[i] = kStandardColours[i % 16][2];
    }
  }

  HeapBytes pixels;
  bool image = false, interlaced = false;
  while (!image) {
    DebugOver(1, "LoadGIF: ");
    const int block = f.Byte(at);
    if (at >= f.size) break;
    ++at;
    if (block == 0x21) {
      const int label = f.Byte(at++);
      Debug("GIF extension type 0x%02x\n", label);
      switch (label) {
        case 0x01:
          at = ReadPlainText(path, f, at);
          break;
        case 0x52:
          at = SkipChain(f, at + 1 + static_cast<size_t>(f.Byte(at)));
          break;
        case 0xF9:
          Debug("%s:  %s", path, "Graphic Control Extension in GIF file.  Ignored.");
          at = SkipChain(f, at);
          break;
        case 0xFE:
          at = ReadComment(f, at, pic);
          break;
        case 0xFF:
          DebugOver(1, "Application extension\n\n");
          at = SkipChain(f, at);
          break;
        default:
          Debug("%s:  Unknown extension 0x%02x in GIF file.  Ignored.", path, label);
          at = SkipChain(f, at);
      }
    } else if (block == 0x2C) {
      DebugOver(1, "imagesep (got=%d)  ", block);
      DebugOver(1, "  at start: offset=0x%lx\n", static_cast<unsigned long>(at));
      at = ReadImage(path, f, at, screen, pic, &pixels, &interlaced);
      DebugOver(1, "  at end:   dataptr=0x%x\n", static_cast<unsigned>(at));
      image = true;
    } else if (block == 0x3B) {
      DebugOver(1, "trailer");
      break;
    } else {
      DebugOver(1, "block type 0x%02x  ", block);
      char text[64];
      std::snprintf(text, sizeof text, "Unknown block type (0x%02x) at offset 0x%x", block,
                    static_cast<unsigned>(at - 1));
      Fail(text);
    }
  }
  if (!image) Fail("no image data found in GIF file");
  const char* v = screen.version == 87 ? "87" : "89";
  std::snprintf(pic->longDescription, sizeof pic->longDescription,
                "GIF%s, %d bit%s per pixel, %sinterlaced.  (%lld bytes)", v, screen.bits, screen.bits == 1 ? "" : "s",
                interlaced ? "" : "non-", static_cast<long long>(f.size));
  std::snprintf(pic->shortDescription, sizeof pic->shortDescription, "%dx%d GIF%s.", pic->width, pic->height, v);
  pic->pixels = pixels.release();
  return 1;
}

}  // namespace

int LoadGIF(const char* path, GIFPicInfo_t* pic) {
  pic->pixels = nullptr;
  pic->comment = nullptr;
  int result = 0;
  // Whatever unwinds leaves the record as a failed read: no pixels, no
  // comment; the error then travels on to the caller's trap.
  struct Undo {
    GIFPicInfo_t* pic;
    bool done = false;
    ~Undo() {
      if (done) return;
      std::free(pic->comment);
      pic->comment = nullptr;
      pic->pixels = nullptr;
    }
  } undo{pic};
  result = Load(path, pic);
  undo.done = true;
  return result;
}

bool GIFRewritesWhole(const char* path) {
  bool whole = false;
  IMPTrapHere([&] {
    const FileBytes f = ReadWhole(path);
    Screen screen;
    size_t at = ReadScreen(f, &screen);
    if (screen.globalTable) at += 3 * (size_t{1} << screen.bits);
    // Only the one image, at the screen's corner and size, with neither a
    // table of its own nor interlace, then the trailer: extensions (comments,
    // transparency, animation) and further images would be dropped.
    if (f.Byte(at) != 0x2C) return;
    if (f.Word(at + 1) != 0 || f.Word(at + 3) != 0 || f.Word(at + 5) != screen.width ||
        f.Word(at + 7) != screen.height || (f.Byte(at + 9) & 0xC0) != 0)
      return;
    at = SkipChain(f, at + 11);
    whole = at < f.size && f.Byte(at) == 0x3B;
  });
  return whole;
}

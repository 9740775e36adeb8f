// GIF writing: LZW with variable code widths from 9 to 12 bits, strings
// found through an open-addressed hash table, codes packed from the least
// significant bit into data sub-blocks of 254 bytes.
#include "base/gdbfrmts/gif/gif.h"

#include "base/low/debug.h"

#include <cstring>
#include <memory>

namespace {

// A short count from fwrite is not looked at by the callers here; a failed write shows in the
// stream's error flag, which WriteGIF tests at the end.
int DefaultOutput(FILE* file, const unsigned char* bytes, int count) {
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<size_t>(count), file));
}

GIFWriteHandler gOutput = DefaultOutput;

// A prime above the 3838 strings (4096 - 258) held between two clears, so a free slot is always
// left and a probe with any step reaches it.
constexpr int kHashSize = 5003;
constexpr int kMaxBits = 12;
constexpr int kMaxCodes = 1 << kMaxBits;
constexpr int kInitBits = 9;
constexpr int kClearCode = 256;
constexpr int kEndCode = 257;
constexpr int kFirstFree = 258;
constexpr int kPacketSize = 254;

// One object writes one picture: Compress turns pixels into codes, Output packs the codes into
// bytes, and AddByte and FlushPacket group the bytes into blocks that start with their length.
class LZWWriter {
 public:
  explicit LZWWriter(FILE* file) : file(file) { ClearTable(); }

  // Needs a count of at least 1, as the first pixel is read before the loop. `prefix` is the code
  // of the longest known string so far: pixels 7 7 7 give the codes 256, 7, 258, 257, because the
  // first pair becomes code 258.
  void Compress(const uint8_t* pixels, int64_t count) {
    int prefix = pixels[0];
    Output(kClearCode);
    for (int64_t n = 1; n < count; ++n) {
      const int c = pixels[n];
      // Pixel and 12-bit prefix share no bits, so each pair has its own key and -1 can mark a free
      // slot. The first slot is at most 4095, inside the table.
      const int32_t key = (static_cast<int32_t>(c) << kMaxBits) + prefix;
      int slot = (c << 4) ^ prefix;
      if (hashKeys[slot] == key) {
        prefix = codes[slot];
        continue;
      }
      if (hashKeys[slot] >= 0) {
        // The step stays the same for the whole probe: from slot 4000 it is 1003, giving 2997,
        // 1994, 991 and then -12, which wraps to 4991. Without a match, `slot` ends on the free
        // place that the new string takes.
        const int step = slot == 0 ? 1 : kHashSize - slot;
        bool found = false;
        do {
          slot -= step;
          if (slot < 0) slot += kHashSize;
          if (hashKeys[slot] == key) {
            found = true;
            break;
          }
        } while (hashKeys[slot] >= 0);
        if (found) {
          prefix = codes[slot];
          continue;
        }
      }
      Output(prefix);
      prefix = c;
      if (nextFree < kMaxCodes) {
        codes[slot] = static_cast<uint16_t>(nextFree++);
        hashKeys[slot] = key;
      } else {
        // All 4096 codes are taken. clearPending makes Output write the clear code at the old
        // width and only then return to 9 bits.
        ClearTable();
        clearPending = true;
        Output(kClearCode);
      }
    }
    Output(prefix);
    Output(kEndCode);
  }

 private:
  void ClearTable() {
    for (int32_t& k : hashKeys) k = -1;
    nextFree = kFirstFree;
  }

  void Output(int code) {
    // At most 7 bits wait here between calls, so a 12-bit code makes 19 and fits the buffer.
    accumulator &= (1u << bitCount) - 1u;
    accumulator |= static_cast<uint32_t>(code) << bitCount;
    bitCount += codeBits;
    while (bitCount >= 8) {
      AddByte(static_cast<uint8_t>(accumulator & 0xff));
      accumulator >>= 8;
      bitCount -= 8;
    }
    // The width grows once the table holds a code the current width cannot
    // name; after a clear it starts again at 9 bits.
    if (nextFree > maxCode || clearPending) {
      if (clearPending) {
        codeBits = kInitBits;
        maxCode = (1 << kInitBits) - 1;
        clearPending = false;
      } else {
        ++codeBits;
        // At 12 bits the limit is 4096, which nextFree reaches but does not pass, so the width
        // cannot become 13.
        maxCode = codeBits == kMaxBits ? kMaxCodes : (1 << codeBits) - 1;
      }
    }
    if (code == kEndCode) {
      if (bitCount > 0) AddByte(static_cast<uint8_t>(accumulator & 0xff));
      bitCount = 0;
      FlushPacket();
      if (file) std::fflush(file);
    }
  }

  void AddByte(uint8_t byte) {
    packet[packetCount++] = byte;
    if (packetCount >= kPacketSize) FlushPacket();
  }

  // The length fits one byte because AddByte flushes at 254. An empty packet is skipped, since a
  // zero length would end the image data.
  void FlushPacket() {
    if (packetCount == 0) return;
    const unsigned char length = static_cast<unsigned char>(packetCount);
    gOutput(file, &length, 1);
    gOutput(file, packet, packetCount);
    packetCount = 0;
  }

  FILE* file;
  int32_t hashKeys[kHashSize];
  uint16_t codes[kHashSize] = {};
  int nextFree = kFirstFree;
  int codeBits = kInitBits;
  int maxCode = (1 << kInitBits) - 1;
  bool clearPending = false;
  uint32_t accumulator = 0;
  int bitCount = 0;
  unsigned char packet[kPacketSize];
  int packetCount = 0;
};

// Low byte first, as GIF stores it: 640 becomes 0x80, 0x02.
void PutWord(unsigned char* at, int value) {
  at[0] = static_cast<unsigned char>(value & 0xff);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xff);
}

}  // namespace

// A null handler brings back DefaultOutput, so gOutput can be called without a test.
GIFWriteHandler InstallGIFWriteHandler(GIFWriteHandler handler) {
  gOutput = handler ? handler : DefaultOutput;
  return handler;
}

// Returns 0 when done, 1 for arguments it cannot write and -1 for a stream error. All 256 entries
// of red, green and blue are read, whatever `colours` says.
int WriteGIF(FILE* file, const uint8_t* pixels, int, int width, int height, const uint8_t* red, const uint8_t* green,
             const uint8_t* blue, int colours, int colourStyle, const char* comment) {
  DebugOver(1, "WrGIF: pic=%p, w,h=%dx%d, numcols=%d, Bits%d,Cmap=%d\n", static_cast<const void*>(pixels), width,
            height, colours, 8, 256);
  const bool defaultOutput = gOutput == DefaultOutput;
  if (defaultOutput && !file) {
    std::fprintf(stderr, "WriteGIF: file not open for writing\n");
    return 1;
  }
  // The logical screen holds 16-bit sizes: anything else would come out as
  // a different, damaged picture.
  if (!pixels || width < 1 || height < 1 || width > 65535 || height > 65535) return 1;

  const bool hasComment = comment && comment[0];
  gOutput(file, reinterpret_cast<const unsigned char*>(hasComment ? "GIF89a" : "GIF87a"), 6);

  unsigned char screen[7];
  PutWord(screen, width);
  PutWord(screen + 2, height);
  screen[4] = 0xF7;
  screen[5] = 0;
  screen[6] = 0;
  gOutput(file, screen, 7);

  unsigned char table[256 * 3];
  for (int i = 0; i < 256; ++i) {
    if (colourStyle == 1) {
      // The weights add up to 32, so white stays 255 and pure red becomes 2805 / 32 = 87.
      const unsigned char grey = static_cast<unsigned char>((11 * red[i] + 16 * green[i] + 5 * blue[i]) / 32);
      table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = grey;
    } else {
      table[3 * i] = red[i];
      table[3 * i + 1] = green[i];
      table[3 * i + 2] = blue[i];
    }
  }
  gOutput(file, table, sizeof table);

  if (hasComment) {
    const unsigned char introducer[2] = {0x21, 0xFE};
    gOutput(file, introducer, 2);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(comment);
    size_t left = std::strlen(comment);
    while (left > 0) {
      // A text of 300 characters goes out as blocks of 255 and 45, and the zero length after the
      // loop closes it.
      const unsigned char length = static_cast<unsigned char>(left > 255 ? 255 : left);
      gOutput(file, &length, 1);
      gOutput(file, text, length);
      text += length;
      left -= length;
    }
    const unsigned char end = 0;
    gOutput(file, &end, 1);
  }

  unsigned char descriptor[11];
  descriptor[0] = 0x2C;
  PutWord(descriptor + 1, 0);
  PutWord(descriptor + 3, 0);
  PutWord(descriptor + 5, width);
  PutWord(descriptor + 7, height);
  descriptor[9] = 0;
  descriptor[10] = 8;  // the LZW minimum code size
  gOutput(file, descriptor, sizeof descriptor);

  // The hash table is 30 KB: keep it off the stack.
  std::make_unique<LZWWriter>(file)->Compress(pixels, static_cast<int64_t>(width) * height);

  // The zero ends the image's sub-blocks and 0x3B ends the file.
  const unsigned char trailer[2] = {0, 0x3B};
  gOutput(file, trailer, 2);
  if (defaultOutput && std::ferror(file)) return -1;
  return 0;
}

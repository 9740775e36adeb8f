// The E00 line reader: uncompressed files read line by line through one chunk buffer (or their mapped view), the
// compressed export form decoded into logical lines, and the offsets that bring the reader back to a line.
#include <cctype>
#include <cstring>

#include "base/gdbfrmts/e00/aii.h"
#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/process.h"

namespace {

constexpr int64_t kUnreliableMemoryChunk = 78643200;
constexpr size_t kLogicalLineLimit = 200;

// The size of every chunk, fixed at the first fill: the whole file when
// memory allows, else a share of the memory a task may plan to use.
int64_t ChunkSize(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  if (r.chunkSize > 0) return r.chunkSize;
  int64_t size = DKSize(DKName(file->handle));
  int reliable = 0;
  const int64_t memory = IMPGetMemory(&reliable);
  const int64_t cap = reliable ? memory * 45 / 100 : kUnreliableMemoryChunk;
  if (size > cap) size = cap;
  r.chunkSize = size > 0 ? size : 1;
  return r.chunkSize;
}

// Reads the chunk at `at` into the buffer: false when it holds no byte.
bool LoadChunk(AIIFileInfo* file, int64_t at) {
  AIILineState& r = file->reader;
  r.chunkStart = at;
  r.position = 0;
  if (r.mapped) {
    int64_t mapped = 0;
    const char* view = static_cast<const char*>(DKMMapInfo(file->handle, &mapped));
    r.data = view && at < mapped ? view + at : nullptr;
    r.length = view && at < mapped ? mapped - at : 0;
    r.nextFill = at + r.length;
    return r.length > 0;
  }
  const int64_t size = ChunkSize(file);
  r.buffer.resize(static_cast<size_t>(size) + 1);
  int64_t got = 0;
  {
    // A read error shows as a short chunk.
    IMPFatalScope notFatal(0);
    IMPTrapHere([&] { got = DKRead(file->handle, r.buffer.data(), at, size); });
  }
  if (got < 0) got = 0;
  r.buffer[static_cast<size_t>(got)] = '\0';
  r.data = r.buffer.data();
  r.length = got;
  r.nextFill = at + got;
  ++r.chunksRead;
  return got > 0;
}

// The line starting at the read position, joined across chunks where it
// runs past the chunk's end; the line end (LF, CR LF) is not part of it.
const char* CutLine(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  r.text.clear();
  r.lineStart = r.chunkStart + r.position;
  bool any = false;
  for (;;) {
    if (r.position >= r.length) {
      if (r.atEnd || !LoadChunk(file, r.nextFill)) {
        r.atEnd = 1;
        break;
      }
    }
    const char* from = r.data + r.position;
    const void* newline = std::memchr(from, '\n', static_cast<size_t>(r.length - r.position));
    any = true;
    if (newline) {
      const char* end = static_cast<const char*>(newline);
      r.text.append(from, end);
      r.position = end - r.data + 1;
      break;
    }
    r.text.append(from, r.data + r.length);
    r.position = r.length;
  }
  if (!r.text.empty() && r.text.back() == '\r') r.text.pop_back();
  if (any) ++r.line;
  return r.text.c_str();
}

void AddChar(AIIFileInfo* file, std::string* out, int c) {
  if (out->size() >= kLogicalLineLimit)
    IMPError(11, IMP_ERROR,
             NLSLookup("@ErrReading_FLN_AsEOOFile:Error reading %s as a compressed E00 file,\nfile might be corrupt."),
             DKName(file->handle));
  out->push_back(static_cast<char>(c));
}

struct NumberCode {
  int point = -1;  // digits before the decimal point; -1 none
  int exponent = 0;
  bool odd = false;
};

bool NumberCodeOf(int c, NumberCode* n) {
  switch (c) {
    case '!':
      return true;
    case 'N':
      n->odd = true;
      return true;
    case '0':
      n->exponent = '+';
      return true;
    case '?':
      n->exponent = '-';
      return true;
    case '1':
      n->point = 1;
      n->exponent = '+';
      return true;
    case '^':
      n->point = 1;
      n->exponent = '+';
      n->odd = true;
      return true;
    case '@':
      n->point = 1;
      n->exponent = '-';
      return true;
    case 'm':
      n->point = 1;
      n->exponent = '-';
      n->odd = true;
      return true;
    default:
      break;
  }
  if (c >= 'O' && c <= ']') {
    n->point = c - 78;
    n->odd = true;
    return true;
  }
  if (c >= '"' && c <= '\\') {
    n->point = c - 33;
    return true;
  }
  return false;
}

// Decodes the digits of a number after its code into `out`; answers the
// character that ended it (0, ' ' or '~').
int DecodeNumber(AIIFileInfo* file, const NumberCode& code, std::string* out) {
  std::string digits;
  int c = 0;
  for (;;) {
    c = AIINextCompressedChar(file);
    if (c == 0 || c == ' ' || c == '~') break;
    int value = c - 33;
    if (c == '}') value = AIINextCompressedChar(file) - 33 + 92;
    if (value < 0) value = 0;
    digits.push_back(static_cast<char>('0' + value / 10 % 10));
    digits.push_back(static_cast<char>('0' + value % 10));
  }
  if (code.odd && !digits.empty()) digits.pop_back();
  std::string exponent;
  if (code.exponent && digits.size() >= 2) {
    exponent = digits.substr(digits.size() - 2);
    digits.resize(digits.size() - 2);
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    if (code.point >= 0 && i == static_cast<size_t>(code.point)) AddChar(file, out, '.');
    AddChar(file, out, digits[i]);
  }
  if (code.point >= 0 && static_cast<size_t>(code.point) == digits.size()) AddChar(file, out, '.');
  if (code.exponent) {
    AddChar(file, out, 'E');
    AddChar(file, out, code.exponent);
    for (char d : exponent) AddChar(file, out, d);
  }
  return c;
}

}  // namespace

int AIIIsBlank(const char* text) {
  if (!text) return 1;
  for (; *text; ++text)
    if (!std::isspace(static_cast<unsigned char>(*text))) return 0;
  return 1;
}

const char* AIIFillBuffer(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  const int64_t at = r.line == 0 ? 0 : r.nextFill;
  r.atEnd = 0;
  if (!LoadChunk(file, at)) {
    r.atEnd = 1;
    r.text.clear();
    return r.text.c_str();
  }
  return CutLine(file);
}

int AIINextCompressedChar(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  for (;;) {
    if (r.position >= r.length) {
      if (r.atEnd || !LoadChunk(file, r.nextFill)) {
        r.atEnd = 1;
        return 0;
      }
    }
    const char c = r.data[r.position++];
    // Physical line breaks carry no meaning in the compressed form.
    if (c == '\n' || c == '\r') continue;
    return static_cast<unsigned char>(c);
  }
}

const char* AIIDecodeCompressedLine(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  std::string out;
  r.lineStart = r.chunkStart + r.position;
  int c = AIINextCompressedChar(file);
  const bool any = c != 0;
  while (c != 0) {
    if (c != '~') {
      AddChar(file, &out, c);
      c = AIINextCompressedChar(file);
      continue;
    }
    int code = AIINextCompressedChar(file);
    bool handled = false;
    // A code after a number that ended at "~": only the end of the line and
    // a run of blanks are codes there.
    for (;;) {
      if (code == '}') {
        c = 0;
        handled = true;
        break;
      }
      if (code == ' ') {
        const int count = AIINextCompressedChar(file);
        for (int k = 32; k < count; ++k) AddChar(file, &out, ' ');
        c = AIINextCompressedChar(file);
        handled = true;
        break;
      }
      if (code == '~' || code == '-') {
        AddChar(file, &out, code);
        c = AIINextCompressedChar(file);
        handled = true;
        break;
      }
      NumberCode number;
      if (code != 0 && NumberCodeOf(code, &number)) {
        const int ended = DecodeNumber(file, number, &out);
        if (ended != '~') {
          c = ended;
          handled = true;
          break;
        }
        const int after = AIINextCompressedChar(file);
        if (after == '}' || after == ' ') {
          code = after;
          continue;
        }
        c = after;
        handled = true;
        break;
      }
      break;
    }
    if (handled) {
      if (code == '}') break;
      continue;
    }
    AddChar(file, &out, '~');
    c = code;
  }
  r.text = out;
  if (any) ++r.line;
  return r.text.c_str();
}

const char* AIIReadLine(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  if (r.line == 0 && !r.seeked) {
    r.atEnd = 0;
    r.chunksRead = 0;
    if (!r.data || r.chunkStart != 0) LoadChunk(file, 0);
    r.position = 0;
  }
  r.seeked = 0;
  if (r.compressed) return AIIDecodeCompressedLine(file);
  return CutLine(file);
}

int AIIAtEnd(const AIIFileInfo* file) { return file->reader.atEnd; }

int64_t AIITell(const AIIFileInfo* file) {
  const AIILineState& r = file->reader;
  // A compressed line may end anywhere in a physical line: its offset is
  // the reading point after it.
  return r.compressed ? r.chunkStart + r.position : r.lineStart;
}

void AIISeek(AIIFileInfo* file, int64_t offset) {
  AIILineState& r = file->reader;
  DebugOver(2, "AIISeek from line %d to offset %d\n", r.line, static_cast<int>(offset));
  if (offset < 0) offset = 0;
  r.atEnd = 0;
  if (r.data && offset >= r.chunkStart && offset <= r.chunkStart + r.length)
    r.position = offset - r.chunkStart;
  else
    LoadChunk(file, offset);
  r.seeked = 1;
  if (!r.compressed) {
    const int line = r.line;
    CutLine(file);
    r.line = line;
  }
}

void AIIRewind(AIIFileInfo* file) {
  AIILineState& r = file->reader;
  DebugOver(2, "AIIRewind(from line %d)\n", r.line);
  r.line = 0;
  r.seeked = 0;
  AIIReadLine(file);
}

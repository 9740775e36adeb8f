// The cached reader: blocks loaded on demand, words, bytes, halves, text and numbers at an offset, lines and group
// pairs read forward, and the named marks and seeks that bring the reader back to a place.
#include "base/gdbfrmts/common/lsccache.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/imperror.h"

// Reads a file through one cached block, either as words at an offset or forward as lines and
// code/value groups. Both ways share the block, so mixing distant offsets with line reading causes
// reloads. Line reading runs from currentLine and leaves the start of what it read in
// previousLine; marks store that start, and a seek puts it back into currentLine. Text returned by
// the line and group readers lives in the reader's single line buffer, which the next read
// overwrites. Closing releases the buffers and marks, but the record itself is freed separately.
struct LSCCacheMark {
  char* name;
  int64_t position;
  LSCCacheMark* next;
};

namespace {

LSCCacheMark* FindMark(const LSCCache_t* reader, const char* name) {
  if (!name) return nullptr;
  for (LSCCacheMark* m = reader->marks; m; m = m->next)
    if (strcasecmp(m->name, name) == 0) return m;
  return nullptr;
}

// Loads the block holding the byte at the offset; false when the file has
// no byte there.
bool LoadBlock(LSCCache_t* reader, int64_t offset) {
  // Four spare bytes follow the block and stay zero, so a word that starts on the last bytes of
  // the file can be assembled without leaving the buffer.
  const int64_t bytes = static_cast<int64_t>(reader->capacity) * 4;
  if (!reader->block) reader->block = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(bytes) + 4, 1));
  if (!reader->block) IMPError(10, IMP_ERROR, "Out of memory reading %s\n", DKName(reader->file));
  // Blocks start on a multiple of 4 so that byte reversal works on the same groups of four
  // wherever loading begins; offset 4003 loads from 4000.
  const int64_t start = offset & ~static_cast<int64_t>(3);
  int64_t got = DKRead(reader->file, reader->block, start, bytes);
  if (got < 0) got = 0;
  std::memset(reader->block + got, 0, static_cast<size_t>(bytes + 4 - got));
  // Only complete words are reversed; one to three bytes left at the end of the file keep their
  // order.
  if (reader->swap == 1)
    for (int64_t i = 0; i + 4 <= got; i += 4) {
      uint8_t* w = reader->block + i;
      std::swap(w[0], w[3]);
      std::swap(w[1], w[2]);
    }
  reader->blockOffset = start;
  reader->blockBytes = got;
  // With a file of 10 bytes, offset 9 loads from 8 and gets 2 bytes, and 2 > 1 holds; offset 10
  // gets the same 2 bytes and fails.
  return got > offset - start;
}

bool Loaded(const LSCCache_t* reader, int64_t offset) {
  return reader->blockBytes >= 0 && offset >= reader->blockOffset && offset < reader->blockOffset + reader->blockBytes;
}

void AppendToLine(LSCCache_t* reader, int64_t* length, const uint8_t* from, int64_t count) {
  // The size counts carriage returns that are then dropped, so it is an upper bound, plus one for
  // the terminator. Doubling starts at 512: a need of 1101 bytes gives 2048.
  if (*length + count + 1 > reader->lineSize) {
    int64_t size = reader->lineSize > 0 ? reader->lineSize : 512;
    while (size < *length + count + 1) size *= 2;
    char* grown = static_cast<char*>(std::realloc(reader->line, static_cast<size_t>(size)));
    if (!grown) IMPError(10, IMP_ERROR, "Out of memory reading %s\n", DKName(reader->file));
    reader->line = grown;
    reader->lineSize = size;
  }
  for (int64_t i = 0; i < count; i++)
    if (from[i] != '\r') reader->line[(*length)++] = static_cast<char>(from[i]);
  reader->line[*length] = '\0';
}

// Must run before previousLine is replaced, because a jump back of more than 100 bytes is detected
// by comparing it with the new start.
void TraceProgress(LSCCache_t* reader, int64_t start) {
  if (start == 0) reader->lineCount = 0;
  const bool movedBack = reader->previousLine > start + 100;
  reader->lineCount++;
  if (reader->lineCount % 20000 == 0) Debug(".");
  if (reader->lineCount % 3200000 == 0 || movedBack)
    Debug(".[%lld lines]\n", static_cast<long long>(reader->lineCount));
}

}  // namespace

LSCCache_t* LSCCacheOpen(const char* path, int format, int /*unused*/, int swap, int words) {
  FILE* fp = DKOpen(path, format, "rm");
  if (!fp) return nullptr;
  auto* reader = static_cast<LSCCache_t*>(std::calloc(1, sizeof(LSCCache_t)));
  reader->file = fp;
  reader->swap = swap;
  reader->capacity = words > 0 ? words : 1000;
  reader->wordSize = 4;
  // Offset 0 is a real position, so the zeros from calloc cannot stand for "none" here.
  reader->blockOffset = -1;
  reader->blockBytes = -1;
  reader->previousLine = -1;
  reader->group.code = -1;
  reader->previousCode = -1;
  return reader;
}

void LSCCacheClose(LSCCache_t* reader) {
  if (!reader) return;
  // Each close has its own trap, so an error in the first still lets the second file close and the
  // buffers be freed.
  if (reader->file) IMPTrapHere([&] { DKClose(reader->file); });
  if (reader->secondFile) IMPTrapHere([&] { DKClose(reader->secondFile); });
  reader->file = reader->secondFile = nullptr;
  LSCCacheRelease(reader);
}

void LSCCacheFree(LSCCache_t* reader) { std::free(reader); }

void LSCCacheRelease(LSCCache_t* reader) {
  if (!reader) return;
  std::free(reader->block);
  reader->block = nullptr;
  reader->blockOffset = reader->blockBytes = -1;
  LSCCacheResetLines(reader);
  for (LSCCacheMark* m = reader->marks; m;) {
    LSCCacheMark* next = m->next;
    std::free(m->name);
    std::free(m);
    m = next;
  }
  reader->marks = nullptr;
}

void LSCCacheResetLines(LSCCache_t* reader) {
  std::free(reader->line);
  reader->line = nullptr;
  reader->lineSize = 0;
  reader->previousLine = -1;
  reader->currentLine = 0;
  // The group's value points into the line buffer just freed, so it is cleared too and
  // LSCCacheCurrentGroup answers null.
  reader->group.code = -1;
  reader->group.value = nullptr;
  reader->previousCode = -1;
}

int LSCCacheReadWord(LSCCache_t* reader, int64_t offset, uint32_t* word) {
  // A word reaching the end of the block is loaded afresh from its own start, so it is never cut
  // between blocks. With 4000 bytes loaded from 0, offset 3992 is served from the block and 3996
  // reloads.
  if (reader->blockBytes < 0 || offset < reader->blockOffset || offset - reader->blockOffset + 4 >= reader->blockBytes)
    if (!LoadBlock(reader, offset)) return 0;
  const uint8_t* b = reader->block + (offset - reader->blockOffset);
  *word = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
          static_cast<uint32_t>(b[3]) << 24;
  return 1;
}

int LSCCacheReadByte(LSCCache_t* reader, int64_t offset, int index, uint8_t* byte) {
  uint32_t w;
  if (!LSCCacheReadWord(reader, offset, &w)) return 0;
  *byte = static_cast<uint8_t>((w >> (8 * index)) & 0xFF);
  return 1;
}

int LSCCacheReadHalf(LSCCache_t* reader, int64_t offset, int index, uint16_t* half) {
  uint32_t w;
  if (!LSCCacheReadWord(reader, offset, &w)) return 0;
  *half = static_cast<uint16_t>(index ? w >> 16 : w & 0xFFFF);
  return 1;
}

int LSCCacheReadText(LSCCache_t* reader, int64_t offset, char* buffer, int count) {
  // Whole words are stored, so a count of 5 writes 8 bytes before the terminator goes to index 5.
  // On failure the buffer may be partly filled and is not terminated.
  for (int i = 0; i < count; i += 4) {
    uint32_t w;
    if (!LSCCacheReadWord(reader, offset + i, &w)) return 0;
    for (int k = 0; k < 4; k++) buffer[i + k] = static_cast<char>((w >> (8 * k)) & 0xFF);
  }
  buffer[count] = '\0';
  return 1;
}

int LSCCacheReadNumber(LSCCache_t* reader, int64_t offset, double* value) {
  char text[32];
  if (!LSCCacheReadText(reader, offset, text, 24)) return 0;
  *value = std::atof(text);
  return 1;
}

char* LSCCacheReadLine(LSCCache_t* reader) {
  const int64_t start = reader->currentLine;
  int64_t pos = start;
  int64_t length = 0;
  bool ended = false;
  while (!ended) {
    // A line may span several blocks: each pass appends what the current block holds, then loads
    // the next one at pos until a line feed or the end of the data.
    if (!Loaded(reader, pos) && !LoadBlock(reader, pos)) break;
    const uint8_t* from = reader->block + (pos - reader->blockOffset);
    const int64_t available = reader->blockOffset + reader->blockBytes - pos;
    const void* lf = std::memchr(from, '\n', static_cast<size_t>(available));
    const int64_t take = lf ? static_cast<const uint8_t*>(lf) - from : available;
    AppendToLine(reader, &length, from, take);
    pos += take;
    if (lf) {
      pos++;
      ended = true;
    }
  }
  // A last line without its line feed still counts; only no bytes at all
  // is the end of the data.
  if (pos == start) return nullptr;
  if (!reader->line) AppendToLine(reader, &length, nullptr, 0);
  TraceProgress(reader, start);
  reader->previousLine = start;
  reader->currentLine = pos;
  return reader->line;
}

// Reads a code line and then its value line. A comment's value line is consumed with it, and
// neither comments nor skipped blanks change previousCode.
LSCCacheGroup* LSCCacheReadGroup(LSCCache_t* reader) {
  for (;;) {
    const int64_t start = reader->currentLine;
    char* line = LSCCacheReadLine(reader);
    if (!line) return nullptr;
    size_t n = std::strlen(line);
    while (n > 0 && std::isspace(static_cast<unsigned char>(line[n - 1]))) line[--n] = '\0';
    // After a group of code 1 a blank code line is accepted and atoi makes it code 0.
    if (n == 0 && reader->previousCode != 1) continue;
    const int code = std::atoi(line);
    // Copied now because reading the value line overwrites the buffer that holds the code line.
    char codeText[8];
    std::snprintf(codeText, sizeof codeText, "%s", line);
    if (!LSCCacheReadLine(reader)) return nullptr;
    if (code == 999) continue;
    // Reading the value line left its own start here; going back to the code line lets a mark set
    // now return to the whole group.
    reader->previousLine = start;
    reader->group.value = reader->line;
    reader->group.code = code;
    std::memcpy(reader->group.codeText, codeText, sizeof codeText);
    reader->previousCode = code;
    return &reader->group;
  }
}

LSCCacheGroup* LSCCacheCurrentGroup(LSCCache_t* reader) { return reader->group.value ? &reader->group : nullptr; }

char* LSCCacheCurrentLine(LSCCache_t* reader) { return reader->line; }

int64_t LSCCacheLastPosition(const LSCCache_t* reader) { return reader->previousLine; }

int LSCCacheSetMark(LSCCache_t* reader, const char* name) {
  LSCCacheMark* mark = FindMark(reader, name);
  if (mark) {
    mark->position = reader->previousLine;
    return 0;
  }
  mark = static_cast<LSCCacheMark*>(std::calloc(1, sizeof(LSCCacheMark)));
  mark->name = strdup(name);
  mark->position = reader->previousLine;
  // New marks go to the end of the list, which keeps them in the order they were first set.
  LSCCacheMark** tail = &reader->marks;
  while (*tail) tail = &(*tail)->next;
  *tail = mark;
  return 1;
}

void LSCCacheSeek(LSCCache_t* reader, int64_t position) {
  // A mark set before anything was read holds -1, which becomes the start of the file.
  reader->currentLine = position < 0 ? 0 : position;
  // The group before the new position is unknown, so a blank code line there is skipped rather
  // than taken as a code.
  reader->previousCode = -1;
}

void LSCCacheSeekMark(LSCCache_t* reader, const char* name) {
  if (const LSCCacheMark* mark = FindMark(reader, name)) LSCCacheSeek(reader, mark->position);
}

int LSCCacheCopyMark(LSCCache_t* reader, const char* from, const char* to) {
  const LSCCacheMark* source = FindMark(reader, from);
  if (!source) return 0;
  const int64_t position = source->position;
  const int64_t saved = reader->previousLine;
  // LSCCacheSetMark records previousLine, so the source position is lent to it for the call and
  // the real value put back afterwards.
  reader->previousLine = position;
  LSCCacheSetMark(reader, to);
  reader->previousLine = saved;
  return 1;
}

int LSCCacheMarkBefore(LSCCache_t* reader, const char* name, const char* other) {
  if (!reader->marks) return 1;
  const LSCCacheMark* a = FindMark(reader, name);
  if (!a) return 0;
  const LSCCacheMark* b = FindMark(reader, other);
  // Two marks at the same position give 0, as the comparison is strict.
  return !b || b->position < a->position ? 1 : 0;
}

int LSCCacheMarkPosition(LSCCache_t* reader, const char* name, int64_t* position) {
  const LSCCacheMark* mark = FindMark(reader, name);
  if (!mark) return 0;
  *position = mark->position;
  return 1;
}

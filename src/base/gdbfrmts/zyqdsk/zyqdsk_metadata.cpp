// Metadata entries and text segments of ZYQDSK files.
//
// The open file keeps the metadata of all its layers in one list of lines
// "METADATA_<code>_<index>_key: value"; the sync writes the list to the
// METADATA segment. A text segment (type 140) holds lines ended by
// carriage returns and the whole text ended by a NUL, zeros after it.
//
// A text being written is kept whole in memory and reaches the segment
// in one change when it ends: a program that dies between two lines
// leaves the text as it was, not one cut off after some line. A new text
// segment is made when its writing begins, so that its number can be
// answered at once; the making and everything written to the file until
// the text ends are one change, so a program that dies before the end
// leaves no empty segment behind.
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gdb/core/textaccess.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/fptable.h"
#include "base/low/impinfo.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

namespace {

const int kTextType = 140;

// The changes of new text segments whose writing has not ended, by handle.
struct PendingText {
  FILE* fp;
  std::unique_ptr<IDBChange> change;
};
std::map<const GDBTextHandle*, PendingText>& PendingTexts() {
  static std::map<const GDBTextHandle*, PendingText> pending;
  return pending;
}

// Ends the change of the handle's new segment: made final, or undone.
void EndPendingText(const GDBTextHandle* handle, bool keep) {
  auto it = PendingTexts().find(handle);
  if (it == PendingTexts().end()) return;
  if (!keep) it->second.change->Undo();
  std::unique_ptr<IDBChange> change = std::move(it->second.change);
  PendingTexts().erase(it);
}

IDBFileInfo* TextSegmentFile(FILE* fp, int segment) {
  if (!fp || !fpValidate(fp) || fp2type(fp) != IDB_FORMAT || !IDBGetInfo(fp))
    IMPErrChar(29, IMP_ERROR, "fp", fp2name(fp));
  idbSegUpdate(fp, segment);
  IDBFileInfo* info = idbRecord(fp, 29, "fp");
  if ((info->curSegState != 'A' && info->curSegState != 'L') || info->curSegType != kTextType)
    IMPErrInt(20, IMP_ERROR, "segnum", segment, -1);
  return info;
}

// Data blocks of the handle's segment.
int DataBlocks(GDBTextHandle* handle) {
  IDBFileInfo* info = TextSegmentFile(handle->fp, handle->segment);
  return info->curSegSize - 2;
}

void CheckHandle(GDBTextHandle* handle, int access) {
  if (!handle || handle->access != access || handle->segment <= 0 || !handle->buffer)
    IMPErrChar(11, IMP_ERROR, "tinfo", "");
}

void ReleaseBuffer(GDBTextHandle* handle) {
  std::free(handle->buffer);
  handle->buffer = nullptr;
}

// Loads data block `block` into the buffer; a block past the segment's
// data reads as zeros, the end of the text.
void LoadBlock(GDBTextHandle* handle, int block) {
  handle->block = block;
  handle->position = 0;
  std::memset(handle->buffer, 0, IDB_BLOCK);
  if (block <= DataBlocks(handle)) IDBSegIO(handle->fp, handle->segment, block, 1, handle->buffer, 0);
}

// The byte at the position, moving to the next block at the end of one.
char Peek(GDBTextHandle* handle) {
  if (handle->position >= IDB_BLOCK) LoadBlock(handle, handle->block + 1);
  return handle->buffer[handle->position];
}

// While writing, the buffer holds the text from the start of data block
// `block` on, `position` bytes of it, and always room for one more block's
// worth of zeros after them.
void Put(GDBTextHandle* handle, char c) {
  handle->buffer[handle->position++] = c;
  if (handle->position % IDB_BLOCK != 0) return;
  const size_t held = static_cast<size_t>(handle->position);
  char* grown = static_cast<char*>(std::realloc(handle->buffer, held + IDB_BLOCK));
  if (!grown) IMPErrMsg(18, IMP_ERROR);
  std::memset(grown + held, 0, IDB_BLOCK);
  handle->buffer = grown;
}

void Finish(GDBTextHandle* handle) {
  FILE* fp = handle->fp;
  IDBChange change(fp);
  const int blocks = handle->position / IDB_BLOCK + 1;
  IDBSegIO(fp, handle->segment, handle->block, blocks, handle->buffer, 1);
  // Whatever an earlier, longer text left behind is cleared.
  const int end = handle->block + blocks - 1;
  const int left = DataBlocks(handle) - end;
  if (left > 0) {
    std::vector<char> zeros(static_cast<size_t>(left) * IDB_BLOCK, '\0');
    IDBSegIO(fp, handle->segment, end + 1, left, zeros.data(), 1);
  }
  change.Commit();
  ReleaseBuffer(handle);
  EndPendingText(handle, true);
}

}  // namespace

StringList IDBMetaDataIO(FILE* fp, int mode, int layerType, int index, StringList entries) {
  IDBFileInfo* info = fp && fpValidate(fp) ? IDBGetInfo(fp) : nullptr;
  if (!info || info->access < 0) IMPErrChar(11, IMP_ERROR, "fp", fp2name(fp));
  const std::string prefix = idbMetaPrefix(layerType, index);
  if (mode != 0) {
    if (info->access != 1) return nullptr;
    const std::string pattern = prefix + "*";
    info->metaLines = DeleteAuxEntries(info->metaLines, pattern.c_str(), nullptr, 0);
    for (int i = 0; entries && entries[i]; ++i)
      info->metaLines = AddStringToList(info->metaLines, (prefix + entries[i]).c_str());
    info->metaChanged = 1;
    return nullptr;
  }
  StringList found = DuplicateStringList(nullptr);
  for (int i = 0; info->metaLines && info->metaLines[i]; ++i) {
    const char* line = info->metaLines[i];
    if (strncasecmp(line, prefix.c_str(), prefix.size()) == 0) found = AddStringToList(found, line + prefix.size());
  }
  return found;
}

int IDBTextAccess(FILE* fp, GDBTextHandle* handle, const char* access, int segment) {
  if (!handle) IMPErrChar(11, IMP_ERROR, "tinfo", "");
  const char* a = access ? access : "";
  const bool read = std::strcmp(a, "r") == 0;
  if (!read && std::strcmp(a, "w") != 0 && std::strcmp(a, "a") != 0) IMPErrChar(11, IMP_ERROR, "access", a);
  handle->access = read ? 0 : 1;
  handle->buffer = nullptr;
  // A handle used again before its text ended gives up that text's change.
  EndPendingText(handle, true);
  std::unique_ptr<IDBChange> making;
  if (!read && segment == 0) {
    idbRecord(fp, 29, "fp");
    making = std::make_unique<IDBChange>(fp);
    segment = IDBSegCreate(fp, "NONAME", MkName("Created by program %s", IMPInfo.taskName), kTextType, 66);
    if (segment < 1) IMPErrInt(20, IMP_ERROR, "segnum", segment, -1);
  }
  TextSegmentFile(fp, segment);
  handle->fp = fp;
  handle->segment = segment;
  handle->buffer = static_cast<char*>(std::calloc(1, IDB_BLOCK));
  handle->position = 0;
  handle->block = 1;
  if (a[0] == 'r') {
    LoadBlock(handle, 1);
  } else if (a[0] == 'a') {
    // Writing goes on over the NUL that ends the text.
    const int blocks = DataBlocks(handle);
    for (int b = 1;; ++b) {
      LoadBlock(handle, b);
      const void* nul = std::memchr(handle->buffer, '\0', IDB_BLOCK);
      if (nul) {
        handle->position = static_cast<int>(static_cast<const char*>(nul) - handle->buffer);
        break;
      }
      if (b > blocks) break;
    }
  }
  if (making) PendingTexts()[handle] = PendingText{fp, std::move(making)};
  return segment;
}

void idbEndPendingTexts(FILE* fp) {
  std::vector<const GDBTextHandle*> handles;
  for (const auto& [handle, text] : PendingTexts())
    if (text.fp == fp) handles.push_back(handle);
  for (const GDBTextHandle* handle : handles) EndPendingText(handle, true);
}

int IDBTextRead(GDBTextHandle* handle, char* buffer, int size) {
  int got = 0;
  if (!IMPTrap([&] {
        if (handle && handle->access == 0 && handle->segment > 0 && !handle->buffer) return;  // at the end
        CheckHandle(handle, 0);
        if (!buffer || size < 1) IMPErrInt(11, IMP_ERROR, "size", size, -1);
        int n = 0;
        while (n < size - 1) {
          const char c = Peek(handle);
          if (c == '\0') break;
          ++handle->position;
          if (c == '\r') break;
          buffer[n++] = c;
        }
        buffer[n] = '\0';
        if (n == 0 && Peek(handle) == '\0') {
          ReleaseBuffer(handle);
          return;
        }
        got = 1;
      }))
    return 0;
  return got;
}

int IDBTextWrite(GDBTextHandle* handle, const char* text) {
  const bool done = IMPTrap([&] {
    CheckHandle(handle, 1);
    if (!text) {
      Finish(handle);
      return;
    }
    size_t length = std::strlen(text);
    for (size_t i = 0; i < length; ++i) Put(handle, text[i] == '\n' ? '\r' : text[i]);
    if (length == 0 || (text[length - 1] != '\n' && text[length - 1] != '\r')) Put(handle, '\r');
  });
  // A new segment whose text could not be written goes again.
  if (!done && !text) EndPendingText(handle, false);
  return done ? 1 : 0;
}

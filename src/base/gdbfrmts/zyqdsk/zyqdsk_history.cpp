// History records and descriptions of ZYQDSK channels, segments and the
// file itself.
//
// Every image and segment header keeps eight 80-byte records, the newest
// first: the program (7 characters), ":", the change (56) and the date
// (16). A program that stops half-way leaves the aborted record, which the
// next record replaces instead of pushing the others down (for a channel,
// only a record of the same program does).
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "base/gdb/raster/chaninfo.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"
#include "base/low/debug.h"
#include "base/low/fptable.h"
#include "base/low/impinfo.h"
#include "base/low/utilities.h"

namespace {

const char kAborted[] = "*** Operation Aborted Before Completion ***";
const int kAbortedLength = 43;
const int kRecord = IDB_HISTORY_RECORD;
const int kRecords = IDB_HISTORY_RECORDS;

char gHistoryLine[kRecord + 1];

const char* Program() { return IMPInfo.taskName; }

// A fixed-width field: the text cut or blank-padded to the width.
std::string Padded(const char* text, size_t width) {
  std::string out = text ? std::string(text).substr(0, width) : std::string();
  out.resize(width, ' ');
  return out;
}

// Makes room for a new newest record unless the newest one is to be
// replaced.
void PushRecords(char* header, bool replace) {
  if (replace) return;
  std::memmove(header + IDBI_HISTORY + kRecord, header + IDBI_HISTORY, static_cast<size_t>((kRecords - 1) * kRecord));
}

// A record is ASCII text: a byte of another character set, or a control
// character, stands as '?', so that no reader takes the record for damage.
void KeepText(std::string& record) {
  for (char& c : record)
    if (!idbHistoryByte(static_cast<unsigned char>(c))) c = '?';
}

// A record of this program: "%-7.7s:%-56.56s%16s".
std::string ProgramRecord(const char* text, const char* date) {
  return Padded(Program(), 7) + ":" + Padded(text, 56) + std::string(date, 16);
}

void StampFileHeader(FILE* fp, const char* date) {
  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  std::memcpy(block + IDBH_UPDATED, date, 16);
  idbPut(fp, 1, 1, block);
}

IDBFileInfo* ChannelRecord(FILE* fp, int channel) {
  IDBFileInfo* info = fp && fpValidate(fp) ? IDBGetInfo(fp) : nullptr;
  if (!info || info->access < 0) IMPErrInt(12, IMP_ERROR, "IDBLUN", fp && fpValidate(fp) ? fp2index(fp) : -1, -1);
  if (channel < 1 || channel > info->channelCount) IMPErrInt(21, IMP_ERROR, "chnnum", channel, -1);
  return info;
}

// The segment's entry made current; it must be in use.
IDBFileInfo* UsedSegment(FILE* fp, int segment, int kind) {
  idbSegUpdate(fp, segment);
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->curSegState != 'A' && info->curSegState != 'L') IMPErrInt(23, kind, "segnum", segment, -1);
  return info;
}

// The checks and date stamps shared by the segment writes; answers the
// segment header read with its date of last update set.
void BeginSegmentWrite(FILE* fp, int segment, char* header, char* date) {
  IDBFileInfo* info = UsedSegment(fp, segment, IMP_ERROR);
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  idbPutDate(date);
  StampFileHeader(fp, date);
  info = UsedSegment(fp, segment, IMP_ERROR);
  idbGet(fp, info->curSegStart, 2, header);
  std::memcpy(header + IDBS_UPDATED, date, 16);
}

// The text of a file description line: up to its first NUL, without
// trailing blanks.
std::string DescriptionLine(const char* line) {
  size_t n = strnlen(line, 64);
  while (n > 0 && line[n - 1] == ' ') --n;
  return std::string(line, n);
}

// At most 63 characters, NUL-terminated, without trailing blanks.
void GiveDescription(char* text, std::string value) {
  if (value.size() > 63) value.resize(63);
  while (!value.empty() && value.back() == ' ') value.pop_back();
  std::memcpy(text, value.c_str(), value.size() + 1);
}

void ReadSegmentDescription(FILE* fp, int layerType, int segment, char* text) {
  if (layerType == 1 && segment == 0) {
    idbRecord(fp, 12, "idb_fp");
    char block[IDB_BLOCK];
    idbGet(fp, 1, 1, block);
    const std::string first = DescriptionLine(block + IDBH_DESCRIPTION);
    const std::string second = DescriptionLine(block + IDBH_DESCRIPTION + 64);
    if (first.empty()) {
      Debug("Empty File Headers found.\n");
      return;
    }
    GiveDescription(text, second.empty() ? first : first + "," + second);
    return;
  }
  char line[kRecord + 1];
  line[0] = '\0';
  IDBSegReadHis(fp, segment, 0, line);
  std::string description = idbGetText(line, 64);
  if (!GDBTestDescription(description.c_str())) {
    line[0] = '\0';
    IDBSegReadHis(fp, segment, 1, line);
    description = line;
  }
  GiveDescription(text, description);
}

void WriteFileDescription(FILE* fp, const char* text) {
  IDBFileInfo* info = idbRecord(fp, 12, "idb_fp");
  if (info->access != 1) IMPErrChar(46, IMP_ERROR, "idb_fp", fp2name(fp));
  char block[IDB_BLOCK];
  idbGet(fp, 1, 1, block);
  char* first = block + IDBH_DESCRIPTION;
  char* second = first + 64;
  first[0] = second[0] = '\0';
  const size_t length = text ? std::strlen(text) : 0;
  if (length > 0) {
    std::memset(first, 0, 63);
    std::memcpy(first, text, std::min<size_t>(length, 63));
    if (length >= 64) {
      std::memset(second, 0, 63);
      std::memcpy(second, text + 63, std::min<size_t>(length - 63, 63));
    }
  }
  idbPut(fp, 1, 1, block);
}

}  // namespace

int IDBChanReadHis(FILE* fp, int channel, int line, char* out) {
  IDBFileInfo* info = ChannelRecord(fp, channel);
  if (info->headerStart == 0) return 0;
  if (line < 0 || line > kRecords) IMPErrInt(11, IMP_ERROR, "hisnum", line, -1);
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);
  const char* from = line == 0 ? header : header + IDBI_HISTORY + (line - 1) * kRecord;
  std::memcpy(out, from, kRecord);
  out[kRecord] = '\0';
  return line;
}

int IDBChanWriteHis(FILE* fp, int channel, const char* text) {
  IDBFileInfo* info = ChannelRecord(fp, channel);
  if (info->access != 1) IMPErrMsg(46, IMP_ERROR);
  if (info->headerStart == 0) IMPErrChar(7, IMP_ERROR, "filename", fp2name(fp));
  char date[17];
  idbPutDate(date);
  StampFileHeader(fp, date);
  info = ChannelRecord(fp, channel);
  char header[IDB_HEADER_SIZE];
  idbReadImageHeader(info, channel, header);

  char* newest = header + IDBI_HISTORY;
  const size_t p = std::min<size_t>(std::strlen(Program()), 7);
  const bool replace = strncasecmp(newest, Program(), p) == 0 && strncasecmp(newest + 8, kAborted, kAbortedLength) == 0;
  PushRecords(header, replace);

  const std::string prefix = Padded(Program(), 7) + ":";
  std::string record;
  if (text && strncasecmp(text, prefix.c_str(), 8) == 0)
    record = Padded(text, kRecord);  // the caller wrote the whole record
  else
    record = ProgramRecord(text ? text : kAborted, date);
  KeepText(record);
  std::memcpy(newest, record.data(), kRecord);
  std::memcpy(header + IDBI_UPDATED, date, 16);

  const std::string description = idbGetText(header + IDBI_DESCRIPTION, 64);
  if (!GDBTestDescription(description.c_str()) || header[7] == ':') std::memcpy(header + IDBI_DESCRIPTION, newest, 64);
  idbWriteImageHeader(info, channel, header);
  return 0;
}

void IDBChanAbortHis(FILE* fp, int channel) { IDBChanWriteHis(fp, channel, nullptr); }

void IDBSegReadHis(FILE* fp, int segment, int line, char* out) {
  IMPTrap([&] {
    IDBFileInfo* info = UsedSegment(fp, segment, IMP_FATAL);
    if (line < 0 || line > kRecords) IMPErrInt(11, IMP_ERROR, "hisnum", line, -1);
    char header[IDB_HEADER_SIZE];
    std::memset(header, 0, sizeof header);
    const int start = info->curSegStart;
    IMPTrapHere([&] { idbGet(fp, start, 2, header); });
    if (line == 0) {
      std::memcpy(out, header + IDBS_DESCRIPTION, 64);
      std::memcpy(out + 64, header + IDBS_CREATED, 16);
    } else {
      std::memcpy(out, header + IDBS_HISTORY + (line - 1) * kRecord, kRecord);
    }
    for (int i = 0; i < kRecord; ++i)
      if (static_cast<unsigned char>(out[i]) < ' ') out[i] = ' ';
    out[kRecord] = '\0';
  });
}

int IDBSegWriteHis(FILE* fp, int segment, const char* text) {
  if (!text) text = kAborted;
  char header[IDB_HEADER_SIZE];
  char date[17];
  BeginSegmentWrite(fp, segment, header, date);
  char* newest = header + IDBS_HISTORY;
  PushRecords(header, strncasecmp(newest + 8, kAborted, 21) == 0);
  std::string record = ProgramRecord(text, date);
  if (strncasecmp(record.c_str(), text, 8) == 0) {
    // The caller wrote the whole record.
    record.assign(text, strnlen(text, kRecord));
    record.resize(kRecord, '\0');
  }
  KeepText(record);
  std::memcpy(newest, record.data(), kRecord);
  idbPut(fp, IDBGetInfo(fp)->curSegStart, 2, header);
  return 0;
}

void IDBSegAbortHis(FILE* fp, int segment) { IDBSegWriteHis(fp, segment, nullptr); }

void IDBSegWriteContents(FILE* fp, int segment, const char* text) {
  char header[IDB_HEADER_SIZE];
  char date[17];
  BeginSegmentWrite(fp, segment, header, date);
  idbPutText(header + IDBS_DESCRIPTION, 64, text);
  idbPut(fp, IDBGetInfo(fp)->curSegStart, 2, header);
}

int IDBSegDescIO(FILE* fp, int mode, int layerType, int segment, char* text) {
  if (!text) return 0;
  if (mode == 0) text[0] = '\0';
  return IMPTrap([&] {
    if (mode == 0)
      ReadSegmentDescription(fp, layerType, segment, text);
    else if (layerType == 1 && segment == 0)
      WriteFileDescription(fp, text);
    else
      IDBSegWriteContents(fp, segment, text);
  })
             ? 1
             : 0;
}

const char* IDBReadHistory(FILE* fp, int layerType, int index, int line) {
  gHistoryLine[0] = '\0';
  if (layerType != 2 && layerType <= 10) return "";
  if (line < 0 || line > kRecords) return gHistoryLine;
  if (layerType == 2)
    IDBChanReadHis(fp, index, line, gHistoryLine);
  else
    IDBSegReadHis(fp, index, line, gHistoryLine);
  return gHistoryLine;
}

int IDBWriteHistory(FILE* fp, int layerType, int index, const char* text) {
  if (layerType == 2) return IDBChanWriteHis(fp, index, text);
  if (layerType > 10) return IDBSegWriteHis(fp, index, text);
  return 0;
}

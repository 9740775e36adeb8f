// Fields, block transfers and metadata lines of ZYQDSK files.
#include "base/gdbfrmts/zyqdsk/zyqdsk_format.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/gdb/core/segments.h"
#include "base/gdbfrmts/zyqdsk/zyqdsk_tiled.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imptime.h"
#include "base/low/nls.h"
#include "base/low/sidefile.h"
#include "base/low/stringlist.h"
#include "base/low/utilities.h"

IDBFileInfo::~IDBFileInfo() {
  DestroyStringList(metaLines);
  idbFreeBlockMaps(this);
  // The key must not outlive the record in freed memory.
  volatile char* k = key.empty() ? nullptr : &key[0];
  for (size_t i = 0; k && i < key.size(); ++i) k[i] = 0;
}

// ---- fields ----

void idbPutInt(char* field, int width, int64_t value) {
  char text[32];
  int n = std::snprintf(text, sizeof text, "%*" PRId64, width, value);
  if (n < 0 || n > width) IMPError(68, IMP_ERROR, "%s", MkName("ZYQDSK field of %d characters: %s\n", width, text));
  std::memcpy(field, text, static_cast<size_t>(width));
}

int64_t idbGetInt(const char* field, int width) { return ScanInt64(field, width); }

int32_t idbGetBlockField(const char* field, int width, const char* file, const std::string& name) {
  int64_t v = idbGetInt(field, width);
  if (v < 0 || v > kIDBMaxBlocks)
    idbDamaged(file ? file : "", name, MkName("(%s) is no block number or count", PrintInt64(v)));
  return static_cast<int32_t>(v);
}

bool idbGetRealField(const char* field, int width, double* value) {
  std::string text(field, static_cast<size_t>(width));
  for (char& c : text)
    if (c == 'd' || c == 'D') c = 'E';
  size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return false;
  // strtod alone would take "inf", "nan" and hexadecimal numbers.
  const char first = text[from];
  if (!(std::isdigit(static_cast<unsigned char>(first)) || first == '-' || first == '+' || first == '.')) return false;
  if (text.find_first_of("xXnN", from) != std::string::npos) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str() + from, &end);
  if (end == text.c_str() + from || !idbBlank(end, static_cast<int>(text.c_str() + text.size() - end)) ||
      !std::isfinite(v))
    return false;
  if (value) *value = v;
  return true;
}

std::string idbShownText(const char* field, int width) {
  std::string text = idbGetText(field, width);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < ' ' || static_cast<unsigned char>(c) > '~') c = '?';
  return text;
}

int idbHistoryByte(unsigned char byte) { return byte == 0 || (byte >= ' ' && byte <= '~') ? 1 : 0; }

void idbPutText(char* field, int width, const char* text) { TextFieldFill(field, text ? text : "", width); }

std::string idbGetText(const char* field, int width) {
  int n = width;
  while (n > 0 && (field[n - 1] == ' ' || field[n - 1] == '\0')) --n;
  return std::string(field, static_cast<size_t>(n));
}

void idbPutDate(char* field) {
  char date[24];
  IMPTime(date, 8);
  std::memcpy(field, date, 16);
}

int idbBlank(const char* field, int width) {
  for (int i = 0; i < width; ++i)
    if (field[i] != ' ') return 0;
  return 1;
}

const char* idbTypeText(int type) {
  switch (type) {
    case 1:
      return "8U";
    case 2:
      return "16S";
    case 3:
      return "16U";
    case 4:
      return "32R";
    default:
      return nullptr;
  }
}

int idbTypeOfText(const char* field) {
  if (std::strncmp(field, "16U", 3) == 0) return 3;
  if (std::strncmp(field, "16S", 3) == 0) return 2;
  if (std::strncmp(field, "32R", 3) == 0) return 4;
  return 1;
}

int idbSampleSize(int type) { return type == 2 || type == 3 ? 2 : type == 4 ? 4 : 1; }

std::vector<int> idbTypeOrder(const IDBFileInfo* info) {
  std::vector<int> types;
  for (int t = 0; t < 4; ++t)
    for (int k = 0; k < info->typeCounts[static_cast<size_t>(t)]; ++k) types.push_back(t + 1);
  types.resize(static_cast<size_t>(info->channelCount), 1);
  return types;
}

int idbInDataArea(const IDBFileInfo* info, int64_t offset, int64_t pixelStep, int64_t lineStep, int type) {
  const int64_t low = info->DataOffset(), high = low + int64_t{info->dataBlocks} * IDB_BLOCK;
  if (offset < low || pixelStep < 1 || lineStep < 0) return 0;
  if (info->width <= 0 || info->height <= 0) return 1;
  // In doubles: hostile steps must not overflow on the way.
  const double last = static_cast<double>(offset) +
                      static_cast<double>(info->height - 1) * static_cast<double>(lineStep) +
                      static_cast<double>(info->width - 1) * static_cast<double>(pixelStep) + idbSampleSize(type);
  return last <= static_cast<double>(high) ? 1 : 0;
}

// ---- records and files ----

IDBFileInfo* idbRecord(FILE* fp, int error, const char* name) {
  IDBFileInfo* info = fp && fpValidate(fp) ? IDBGetInfo(fp) : nullptr;
  if (!info || info->access < 0) IMPErrChar(error, IMP_ERROR, name, fp2name(fp));
  return info;
}

void idbGet(FILE* fp, int first, int count, void* buffer) {
  if (count <= 0) return;
  if (DKGet(fp, first, count, buffer) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
}

void idbPut(FILE* fp, int first, int count, const void* buffer) {
  if (count <= 0) return;
  if (DKPut(fp, first, count, buffer) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
}

void idbSetFileBlocks(IDBFileInfo* info, int32_t blocks) {
  char block[IDB_BLOCK];
  idbGet(info->fp, 1, 1, block);
  idbPutInt(block + IDBH_FILE_BLOCKS, 16, blocks);
  idbPut(info->fp, 1, 1, block);
  info->fileBlocks = blocks;
}

int64_t idbDiskLength(FILE* fp) {
  const char* name = fp2filename(fp);
  return name ? DKSize(name) : -1;
}

namespace {

// Cuts the file back to its length before a failed extension and reports
// the extension.
[[noreturn]] void ExtensionFailed(FILE* fp, int64_t before, int64_t blocks) {
  std::string name = fp2name(fp);
  if (before >= 0) DKTruncate(name.c_str(), before);
  int64_t bytes = blocks * IDB_BLOCK;
  IMPError(339, IMP_ERROR,
           NLSLookup("@AttemptToExtend_FLN_By_NUM_BytesFailed:Attempt to extend %s by %d bytes failed.\n"
                     "Check if there is enough disk space before trying again.\n"),
           name.c_str(), static_cast<int>(bytes > INT32_MAX ? INT32_MAX : bytes));
  std::abort();
}

}  // namespace

void idbExtend(FILE* fp, int first, int count, const void* buffer) {
  int64_t before = idbDiskLength(fp);
  int ok = IMPTrapHere([&] {
    if (DKPut(fp, first, count, buffer) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
    // Buffered bytes that cannot reach the disk must fail here, not later.
    if (DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  });
  if (!ok) ExtensionFailed(fp, before, count);
}

void idbExtendZeros(FILE* fp, int64_t last, int64_t count) {
  if (count <= 0) return;
  if (last + count > kIDBMaxBlocks)
    IMPError(68, IMP_ERROR, NLSLookup("@SegmentTooLarge_NUM_:A segment of %s blocks does not fit in the file.\n"),
             PrintInt64(count));
  const int64_t before = idbDiskLength(fp);
  // A zero buffer that stays in the processor's cache writes several
  // times faster than a large one.
  const int64_t chunk = std::min<int64_t>(count, 256);
  std::vector<char> zeros(static_cast<size_t>(chunk) * IDB_BLOCK, '\0');
  int ok = IMPTrapHere([&] {
    for (int64_t first = last + 1, left = count; left > 0;) {
      const int64_t n = std::min(chunk, left);
      if (DKPut(fp, static_cast<int>(first), static_cast<int>(n), zeros.data()) != 0)
        IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
      first += n;
      left -= n;
    }
    if (DKSync(fp) != 0) IMPErrChar(339, IMP_ERROR, "File", fp2name(fp));
  });
  if (!ok) ExtensionFailed(fp, before, count);
}

void idbMoveFailed(FILE* fp, int segment) {
  IMPError(339, IMP_ERROR,
           NLSLookup("@AttemptToMove_SEG_Failed_FLN_Corrupt:Attempt to move segment %d failed.\nFile %s may be "
                     "corrupt.\n"),
           segment, fp2name(fp));
  std::abort();
}

// ---- metadata lines ----

std::string idbMetaPrefix(int type, int index) {
  const char* code = GDBLayerTypeToShortName(type);
  if (code && *code) return MkName("METADATA_%s_%d_", code, index);
  return MkName("METADATA_%d_%d_", type, index);
}

const char* idbGetMeta(IDBFileInfo* info, int type, int index, const char* key) {
  std::string full = idbMetaPrefix(type, index) + key;
  return FetchAuxEntry(info->metaLines, full.c_str());
}

void idbSetMeta(IDBFileInfo* info, int type, int index, const char* key, const char* value) {
  std::string full = idbMetaPrefix(type, index) + key;
  info->metaLines = SetAuxEntry(info->metaLines, full.c_str(), value);
  info->metaChanged = 1;
}

void idbVisitOverviewEntries(IDBFileInfo* info, int channel,
                             const std::function<bool(int line, const char* key, const char* value)>& visit) {
  const std::string prefix = idbMetaPrefix(2, channel) + "_Overview_";
  for (int i = 0; info->metaLines && info->metaLines[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    if (!ParseAuxEntry(info->metaLines[i], &key, &value) || strncasecmp(key, prefix.c_str(), prefix.size()) != 0)
      continue;
    if (!visit(i, key, value)) return;
  }
}

// ---- image headers ----

void idbReadImageHeader(IDBFileInfo* info, int channel, char* header) {
  idbGet(info->fp, info->headerStart + 2 * (channel - 1), 2, header);
}

void idbWriteImageHeader(IDBFileInfo* info, int channel, const char* header) {
  idbPut(info->fp, info->headerStart + 2 * (channel - 1), 2, header);
}

std::string idbLinkName(const char* header) {
  std::string name(header + IDBI_LINK, IDB_LINK_FIELD);
  if (!idbBlank(header + IDBI_LINK_MORE, IDB_LINK_MORE)) name.append(header + IDBI_LINK_MORE, IDB_LINK_MORE);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

int idbIsDataSetLink(const char* header) {
  return idbBlank(header + IDBI_OFFSET, 16) && !idbBlank(header + IDBI_WINDOW, 8);
}

// The shared helpers: ordered fields got and put, the damaged-header report, the overflow-safe end of an image and
// the length a file needs for it, the checks of a colour-table read or write, and the enumeration of the table
// segments.
#include "base/gdbfrmts/common/colourmaps.h"

#include <cstdlib>

#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/nls.h"
#include "base/low/utilities.h"
#include "base/low/vocabulary.h"

uint32_t GetOrdered(const uint8_t* p, int bytes, bool bigEndian) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p[bigEndian ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

void PutOrdered(uint8_t* p, uint32_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) p[bigEndian ? bytes - 1 - i : i] = static_cast<uint8_t>(value >> (8 * i));
}

void ReportDamaged(const char* kind, const char* path, const char* what) {
  IMPError(19, IMP_ERROR, NLSLookup("@Damaged_TXT_File_FLN_:The %s file %s is damaged: %s.\n"), kind, path, what);
  std::abort();
}

int64_t ImageEnd(int64_t start, int64_t lineBytes, int64_t lines) {
  if (start < 0 || lineBytes < 0 || lines < 0) return -1;
  if (lines > 0 && lineBytes > (INT64_MAX - start) / lines) return -1;
  return start + lineBytes * lines;
}

const char* ImagePastFile(int64_t end, int64_t length) {
  // What a file may lack before its sizes are taken for another file's:
  // less than a modest image, or than it holds itself.
  constexpr int64_t kModestImage = int64_t{64} << 20;
  if (length < 0 || end <= length) return nullptr;
  const int64_t lacking = end - length;
  if (lacking <= kModestImage || lacking <= length) return nullptr;
  return MkName(NLSLookup("@ImagePastFile_NUM_NUM_:its header describes %lld bytes of image but the file holds %lld"),
                static_cast<long long>(end), static_cast<long long>(length));
}

void CheckTableAccess(FILE* fp, bool known, int func, bool writable, int segment, bool exists) {
  if (!IMPHandleValid(fp)) IMPErrChar(46, IMP_ERROR, "fp", "");
  if (!known) IMPErrChar(177, IMP_ERROR, "fp", fp2filename(fp));
  if (func != 0 && func != 1) IMPErrInt(43, IMP_ERROR, "func", func, -1);
  if (func == 1 && !writable) IMPErrChar(46, IMP_ERROR, "fp", fp2filename(fp));
  if (segment < 1 || segment > 3 || !exists) IMPErrInt(23, IMP_ERROR, "segnum", segment, -1);
}

int ColourTableSegNext(bool hasPct, bool hasLuts, int layerType, int previous) {
  if (layerType == GDB_SEG_PCT && hasPct && previous == 0) return 1;
  if (layerType == GDB_SEG_LUT && hasLuts && previous >= 0 && previous <= 2) return previous + 1;
  return -1;
}

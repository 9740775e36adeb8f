// Opening a text for line access (the terminal, a plain file, or a text segment through the driver) and writing
// lines to it.
#include "base/gdb/core/textaccess.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/gdb/core/gdbinfo.h"
#include "base/gdb/core/gdbopen.h"
#include "base/low/diskfile.h"
#include "base/low/fptable.h"
#include "base/low/imperror.h"
#include "base/low/vocabulary.h"

namespace {

// A name of leading digits followed by a blank or its end names a segment;
// answers its number in *segment (0 for an empty name).
bool SegmentName(const char* name, int* segment) {
  const char* p = name;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  if (*p != '\0' && *p != ' ') return false;
  *segment = std::atoi(std::string(name, p - name).c_str());
  return true;
}

}  // namespace

int GDBTextAccess(FILE* fp, GDBTextHandle* handle, const char* mode, int segment, const char* name) {
  if (!handle) return 0;
  handle->segment = 0;
  handle->fp = nullptr;
  handle->stream = nullptr;
  if (!mode) mode = "r";
  int result = 0;
  if (!IMPTrap([&] {
        if (name) {
          if (strcasecmp(name, "TERM") == 0) {
            handle->stream = mode[0] == 'r' ? stdin : stdout;
            segment = 0;
          } else if (strcasecmp(name, "OFF") == 0) {
            segment = 0;
          } else if (!fp || !SegmentName(name, &segment)) {
            FILE* stream = IMPWithoutFatal([&] { return DKOpen(name, 4, mode); });
            if (!stream) IMPErrChar(159, IMP_ERROR, "filename", name);
            handle->stream = stream;
            segment = 0;
          }
        }
        bool newNativeSegment =
            fp && segment == 0 && !name && std::strcmp(mode, "r") != 0 && fp2type(fp) == GDB_FORMAT_NATIVE;
        if (fp && (segment != 0 || newNativeSegment)) {
          GDBInfo_s* info = GDBHandleInfo(fp, 11);
          if (!info || !info->TextAccess)
            IMPErrChar(338, IMP_ERROR, "GDBTextAccess", GDBMaskPassword(fp2filename(fp)).c_str());
          handle->fp = fp;
          handle->segment = segment;
          info->TextAccess(fp, handle, mode, segment);
          result = handle->segment;
        } else {
          result = segment;
        }
      }))
    return 0;
  return result;
}

int GDBTextWrite(GDBTextHandle* handle, const char* line) {
  if (!handle) return 0;
  return IMPTrap([&] {
    if (handle->segment != 0) {
      GDBInfo_s* info = GDBHandleInfo(handle->fp, 11);
      if (info && info->TextWrite) info->TextWrite(handle, line);
      return;
    }
    FILE* stream = handle->stream;
    if (!stream) return;
    if (!line) {
      handle->stream = nullptr;
      if (stream != stdout) DKClose(stream);
      return;
    }
    if (std::fputs(line, stream) < 0 || std::fputc('\n', stream) == EOF) DKError(stream);
  });
}

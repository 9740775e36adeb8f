// The Ilwis drivers' shared state routines: the data-file record's release and the class-name lookup in a
// domain's packed class list, which never reads past the list's bytes.
#include "base/gdbfrmts/ilwis/ilwisdomain.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/stringlist.h"

namespace {

constexpr size_t kClassNumberBytes = 8;

// The NUL-ended text at `at`, or false when the list ends before its NUL.
bool TextAt(const ILWISDomain& d, size_t at, std::string* text) {
  if (at >= d.bytes) return false;
  const void* end = std::memchr(d.classes + at, 0, d.bytes - at);
  if (!end) return false;
  text->assign(d.classes + at, static_cast<const char*>(end));
  return true;
}

}  // namespace

void ILWISInitState() {}

void ILWISFreeDataFile(ILWISDataFile record) {
  if (record.file) DKClose(record.file);
  std::free(record.offsets);
  for (StringList list : record.lists) DestroyStringList(list);
  std::free(record.path);
}

int ILWISClassName(const ILWISDomain* domain, int n, char** name, char** code) {
  *name = nullptr;
  *code = nullptr;
  if (!domain || !domain->classes || n < 1 || n > domain->classCount) return 0;
  const int extra = domain->kind >= 4 ? domain->kind - 3 : 0;
  size_t at = 0;
  for (int entry = 1; entry <= n; ++entry) {
    std::string className, classCode;
    if (!TextAt(*domain, at, &className)) return 0;
    at += className.size() + 1 + kClassNumberBytes;
    for (int i = 0; i < extra; ++i) {
      std::string text;
      if (!TextAt(*domain, at, &text)) return 0;
      if (i == 0) classCode = text;
      at += text.size() + 1;
    }
    if (entry == n) {
      *name = _HString(className.c_str());
      if (domain->kind == 4) *code = _HString(classCode.c_str());
      return 1;
    }
  }
  return 0;
}

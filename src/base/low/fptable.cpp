// The table's entries, most recently used first, with a hash index from handle to entry so that walking every open
// handle stays linear; names, formats, flags and reference counts, the listing and the count of open streams.
#include "base/low/fptable.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "base/low/debug.h"
#include "base/low/heap.h"

namespace {

struct fpEntry {
  fpEntry* next;
  fpEntry* prev;
  // The entry this one hides when a handle is registered twice; lookups
  // always reach the newest, so the hidden ones come back in order.
  fpEntry* shadowed;
  const void* handle;
  char* name;
  int32_t format;
  int32_t index;
  int32_t flags;
  int32_t refs;
};

// Most recently used first; the table is not cleared at exit.
fpEntry* gEntries = nullptr;

// Handle -> its most recent entry. Callers walk every open handle and look
// each one up (a probe checks all open files for a shared one), so a
// search along the list would make each probe quadratic in the number of
// open files. Never destroyed: exit functions still close files.
std::unordered_map<const void*, fpEntry*>& Index() {
  static auto* index = new std::unordered_map<const void*, fpEntry*>;
  return *index;
}

void Unlink(fpEntry* e) {
  if (e->prev)
    e->prev->next = e->next;
  else
    gEntries = e->next;
  if (e->next) e->next->prev = e->prev;
}

void PushFront(fpEntry* e) {
  e->prev = nullptr;
  e->next = gEntries;
  if (gEntries) gEntries->prev = e;
  gEntries = e;
}

// Every per-handle operation starts here, so the entry in use stays first.
fpEntry* Find(const void* handle) {
  if (!handle) return nullptr;
  const auto found = Index().find(handle);
  if (found == Index().end()) return nullptr;
  fpEntry* e = found->second;
  if (e != gEntries) {
    Unlink(e);
    PushFront(e);
  }
  return e;
}

const int kLowStreamMark = 450;

}  // namespace

void* fpAlloc(const char* name, int format, void* handle) {
  fpEntry* e = static_cast<fpEntry*>(std::malloc(sizeof(fpEntry)));
  e->handle = handle ? handle : e;
  e->name = _HString(name);
  e->format = format;
  e->index = -1;
  e->flags = 0;
  e->refs = 1;
  PushFront(e);
  fpEntry*& indexed = Index()[e->handle];
  e->shadowed = indexed;
  indexed = e;
  return const_cast<void*>(e->handle);
}

int fpDealloc(const void* handle) {
  fpEntry* e = Find(handle);
  if (!e) return 0;
  Unlink(e);
  if (e->shadowed)
    Index()[handle] = e->shadowed;
  else
    Index().erase(handle);
  std::free(e->name);
  std::free(e);
  return 1;
}

int fpRealloc(const void* handle, const char* name, int format) {
  fpEntry* e = Find(handle);
  if (!e) return 0;
  char* copy = _HString(name);
  std::free(e->name);
  e->name = copy;
  e->format = format;
  return format;
}

int fpValidate(const void* handle) { return Find(handle) ? 1 : 0; }

const char* fp2filename(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? e->name : nullptr;
}

const char* fp2name(const void* handle) {
  const char* name = fp2filename(handle);
  return name ? name : "";
}

int fp2type(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? e->format : 0;
}

int fp2index(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? e->index : -1;
}

int fpSETindex(const void* handle, int index) {
  fpEntry* e = Find(handle);
  if (!e) return 0;
  e->index = index;
  return 1;
}

void fpSETflag(const void* handle, int bits) {
  if (fpEntry* e = Find(handle)) e->flags |= bits;
}

void fpCLEARflag(const void* handle, int bits) {
  if (fpEntry* e = Find(handle)) e->flags &= ~bits;
}

int fpTestFlag(const void* handle, int bits) {
  fpEntry* e = Find(handle);
  return e ? (e->flags & bits) : 0;
}

int fpReference(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? ++e->refs : -1;
}

int fpDereference(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? --e->refs : -1;
}

int fpGetRefCount(const void* handle) {
  fpEntry* e = Find(handle);
  return e ? e->refs : -1;
}

void** fpFileList() {
  size_t n = 0;
  for (fpEntry* e = gEntries; e; e = e->next) ++n;
  void** list = static_cast<void**>(std::calloc(n + 1, sizeof(void*)));
  size_t i = 0;
  for (fpEntry* e = gEntries; e; e = e->next) list[i++] = const_cast<void*>(e->handle);
  return list;
}

int fpDumpFiles() {
  static const char* const kWords[] = {"TXT ", "WRITE ", "DKIO ", "STDIO ", "TAPE ", "SHARE ", "GDB "};
  int count = 0;
  for (fpEntry* e = gEntries; e; e = e->next) {
    std::string words;
    for (int bit = 0; bit < 7; ++bit)
      if (e->flags & (1 << bit)) words += kWords[bit];
    Debug("%-38s %8lx %3d%3d%3d %s\n", e->name, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->handle)),
          e->format, e->index, e->refs, words.c_str());
    ++count;
  }
  return count;
}

int DKOpenStreams() {
  int count = 0;
  for (fpEntry* e = gEntries; e; e = e->next)
    if (e->flags & (FPF_DKIO | FPF_STDIO)) ++count;
  return count;
}

int DKFilesLow() { return DKOpenStreams() > kLowStreamMark ? 1 : 0; }

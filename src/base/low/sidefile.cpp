// Side files read only when their target line names the data file and written through a temporary file put in place
// when complete; and the entry-list operations (find, set, add, parse and delete entries by key and value pattern).
#include "base/low/sidefile.h"

#include <strings.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/low/debug.h"
#include "base/low/diskfile.h"
#include "base/low/heap.h"
#include "base/low/imperror.h"
#include "base/low/paths.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"
#include "base/low/stringlistbuilder.h"
#include "base/low/tempnames.h"
#include "base/low/utilities.h"

namespace {

// The spelling is part of the file format: readers compare against this text and WriteSide prints
// the same words from its own format string, so the two must change together.
const char kTargetTag[] = "AuxilaryTarget: ";
const size_t kTargetTagLength = sizeof kTargetTag - 1;  // 16
const int kMaxKeyLength = 254;

bool IsSideExtension(const char* ext) { return strcasecmp(ext, "aux") == 0 || strcasecmp(ext, "prf") == 0; }

// The data file's name as the target line gives it.
std::string TargetName(const IMPGlob* g) {
  // A name "data" with extension "ent" gives "data.ent", while "data.aux" and "data.prf" both give
  // "data".
  std::string target = g->name;
  if (*g->extension && !IsSideExtension(g->extension)) target += std::string(".") + g->extension;
  return target;
}

// The side file of a data file; a side or preference file is its own.
// Those keep their extension as written, since names differ by case here.
std::string SidePath(IMPGlob* g) {
  // This changes the glob itself, so anything that depends on the original extension, TargetName
  // above all, has to be worked out before this call.
  if (!IsSideExtension(g->extension)) {
    std::free(g->extension);
    g->extension = _HString("aux");
  }
  char* built = IMPGlob2File(g, IMP_PATH_HOST);
  std::string path = built;
  std::free(built);
  return path;
}

// Whether the next line of a side file is the target line naming the data
// file.
bool ReadsTargetLine(FILE* in, const std::string& target) {
  // The line is consumed whether it matches or not. A match on the tag proves that the line has at
  // least 16 characters, so the comparison of the rest starts inside it.
  const char* line = DKReadLine(in);
  return line && strncasecmp(line, kTargetTag, kTargetTagLength) == 0 &&
         strcasecmp(line + kTargetTagLength, target.c_str()) == 0;
}

StringList ReadSide(const char* path) {
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_HOST));
  // Taken now because SidePath below overwrites the extension of an ordinary data file with "aux".
  bool checkTarget = !IsSideExtension(glob->extension);
  std::string target = TargetName(glob.get());
  if (checkTarget && target.size() > 255) return nullptr;
  std::string side = SidePath(glob.get());
  if (!DKCheck(side.c_str())) return nullptr;

  DKCloser in(DKOpen(side.c_str(), 4, "r"));
  if (!in.fp) return nullptr;
  // For a data file this check also takes the target line off the stream, so the list begins with
  // the first entry. For a file named directly it is skipped, and that line stays in the list.
  if (checkTarget && !ReadsTargetLine(in.fp, target)) return nullptr;
  StringListBuilder lines;
  while (const char* line = DKReadLine(in.fp)) lines.Add(line);
  in.Close();
  return lines.Release();
}

// The format must hold exactly one %s, which receives the text.
void Print(FILE* fp, const char* format, const char* text) {
  if (DKFPrintf(fp, format, text) < 0) DKError(fp);
}

void WriteSide(const char* path, const StringList list) {
  GlobPtr glob(IMPFile2Glob(path, IMP_PATH_HOST));
  std::string target = TargetName(glob.get());
  std::string side = SidePath(glob.get());

  // The old file stays in place until the new one is complete.
  DKTempFile temp(IMPRelTempName(side.c_str()));
  DKCloser out(DKOpen(temp.name.c_str(), 4, "w"));
  if (!out.fp) return;
  Print(out.fp, "AuxilaryTarget: %s\n", target.c_str());
  // A list read from a side file named directly still carries its old target line, which would
  // otherwise follow the new one. The comparison leaves out the tag's final blank, so a line
  // ending right after the colon is dropped too. A null list writes the target line alone.
  for (int i = 0; list && list[i]; ++i)
    if (strncasecmp(list[i], kTargetTag, kTargetTagLength - 1) != 0) Print(out.fp, "%s\n", list[i]);
  // Closing comes before the replacement because buffered output can still fail here, and then the
  // old file must stay.
  if (out.Close() != 0) return;
  if (DKReplace(temp.name.c_str(), side.c_str())) temp.kept = true;
}

// The colon test keeps a key from matching a longer one: "Name" finds "Name: x" but not "Names:
// x". It reads within the entry, since the first keyLength characters have already matched.
bool HasKey(const char* entry, const char* key, size_t keyLength) {
  return strncasecmp(entry, key, keyLength) == 0 && entry[keyLength] == ':';
}

// The value of an entry known to have the key: two characters past the
// key, or the terminator when the entry ends at its colon.
char* ValueOf(char* entry, size_t keyLength) {
  // With key length 3, "Key: v" gives offset 5, the "v", and "Key:" gives offset 4, an empty text.
  return entry[keyLength + 1] ? entry + keyLength + 2 : entry + keyLength + 1;
}

}  // namespace

StringList ReadAuxFile(const char* path) {
  if (!path) return nullptr;
  StringList list = nullptr;
  if (!IMPTrap([&] { list = ReadSide(path); })) return nullptr;
  return list;
}

char* FindAuxFile(const char* path) {
  if (!path) return nullptr;
  std::string found;
  // A return inside the lambda leaves only the lambda; found then stays empty and becomes null at
  // the end.
  if (!IMPTrap([&] {
        GlobPtr glob(IMPFile2Glob(path, IMP_PATH_HOST));
        if (IsSideExtension(glob->extension)) return;
        std::string target = TargetName(glob.get());
        if (target.size() > 255) return;
        std::string side = SidePath(glob.get());
        if (!DKCheck(side.c_str())) return;
        DKCloser in(DKOpen(side.c_str(), 4, "r"));
        if (in.fp && ReadsTargetLine(in.fp, target)) found = side;
      }))
    return nullptr;
  return found.empty() ? nullptr : _HString(found.c_str());
}

void WriteAuxFile(const char* path, const StringList list) {
  if (!path) return;
  IMPTrap([&] { WriteSide(path, list); });
}

char* BuildAuxEntry(const char* key, const char* value) {
  return HSPrintf("%s: %s", key ? key : "", value ? value : "");
}

StringList AddAuxEntry(StringList list, const char* key, const char* value) {
  return AddStringRefToList(list, BuildAuxEntry(key, value));
}

StringList SetAuxEntry(StringList list, const char* key, const char* value) {
  // The key serves as a pattern here, so a null key together with a null value removes every
  // entry.
  if (!value) return DeleteAuxEntries(list, key, nullptr, 0);
  char* entry = BuildAuxEntry(key, value);
  if (!list) return AddStringRefToList(nullptr, entry);
  size_t keyLength = key ? std::strlen(key) : 0;
  for (int i = 0; list[i]; ++i) {
    if (HasKey(list[i], key ? key : "", keyLength)) {
      // The list owns its entries, so value pointers fetched earlier from this one become invalid.
      // Later entries with the same key are left alone.
      std::free(list[i]);
      list[i] = entry;
      return list;
    }
  }
  return AddStringRefToList(list, entry);
}

char* FetchAuxEntry(const StringList list, const char* key) {
  if (!list || !key) return nullptr;
  size_t keyLength = std::strlen(key);
  for (int i = 0; list[i]; ++i)
    if (HasKey(list[i], key, keyLength)) return ValueOf(list[i], keyLength);
  return nullptr;
}

char* FetchNextAuxEntry(const StringList list, const char* key, const char* previous) {
  if (!list || !key || !previous) return nullptr;
  // Addresses are compared as integers because ordering pointers into separate allocations is not
  // defined by the language.
  uintptr_t at = reinterpret_cast<uintptr_t>(previous);
  int i = 0;
  for (; list[i]; ++i) {
    uintptr_t start = reinterpret_cast<uintptr_t>(list[i]);
    // The upper bound includes the terminator, since the value of an entry that ends at its colon
    // points there. Searching by address rather than by text keeps entries with equal values
    // apart.
    if (at >= start && at <= start + std::strlen(list[i])) break;
  }
  if (!list[i]) return nullptr;
  size_t keyLength = std::strlen(key);
  for (++i; list[i]; ++i)
    if (HasKey(list[i], key, keyLength)) return ValueOf(list[i], keyLength);
  return nullptr;
}

int FetchAuxFieldNameLength(const char* entry) {
  if (!entry) return 0;
  const char* colon = std::strchr(entry, ':');
  // An entry that begins with its colon also gives 0, so callers cannot tell it from one without a
  // colon.
  return colon ? static_cast<int>(colon - entry) : 0;
}

int ParseAuxEntry(const char* entry, char** key, const char** value) {
  int length = FetchAuxFieldNameLength(entry);
  // On failure neither output is touched.
  if (length < 1 || length > kMaxKeyLength) return 0;
  if (key) *key = MkName("%.*s", length, entry);
  const char* rest = entry + length + 1;
  // Just one blank is skipped, so further leading blanks belong to the value.
  if (*rest == ' ') ++rest;
  if (value) *value = rest;
  return 1;
}

StringList DeleteAuxEntries(StringList list, const char* keyPattern, const char* valuePattern, int caseSensitive) {
  if (!list) return nullptr;
  // Survivors are moved down in place. The count kept never passes i, so no unread entry is
  // overwritten: dropping B from A, B, C puts C in slot 1 and the final null in slot 2.
  int kept = 0;
  for (int i = 0; list[i]; ++i) {
    char* key = nullptr;
    const char* value = nullptr;
    bool drop;
    if (!ParseAuxEntry(list[i], &key, &value)) {
      Debug("DeleteAuxEntries(): Skipping corrupted entry! (\"%s\")\n", list[i]);
      drop = true;
    } else {
      // Both patterns must match for an entry to go.
      drop = (!keyPattern || IMPRegex(keyPattern, key, caseSensitive)) &&
             (!valuePattern || IMPRegex(valuePattern, value, caseSensitive));
    }
    if (drop)
      std::free(list[i]);
    else
      list[kept++] = list[i];
  }
  // When everything was dropped the answer is an empty list, not null.
  list[kept] = nullptr;
  return list;
}

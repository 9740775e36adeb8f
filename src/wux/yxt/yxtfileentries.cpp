// The entry store and its selection, the folder listing with pattern
// filtering, and the size and time texts of an entry.
#include "wux/yxt/yxtfileentries.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/low/debug.h"
#include "base/low/directory.h"
#include "base/low/diskfile.h"
#include "base/low/nls.h"
#include "base/low/pattern.h"
#include "base/low/stringlist.h"

bool YXTFileEntriesEqual(const YXTFileEntry& a, const YXTFileEntry& b) {
  return a.kind == b.kind && std::fabs(a.size - b.size) < 2.220446e-16 &&
         strcasecmp(a.name.c_str(), b.name.c_str()) == 0;
}

void YXTEntriesManager::FlushEntries() {
  DebugOver(2, "<YXTEntriesManager::FlushEntries>\n");
  entries.clear();
  selection.clear();
  current = 0;
}

void YXTEntriesManager::FlushSelection() {
  DebugOver(2, "<YXTEntriesManager::FlushSelection>\n");
  selection.clear();
}

bool YXTEntriesManager::Validate(int n) {
  DebugOver(2, "<YXTEntriesManager::Validate>\n");
  if (n <= 0) return false;
  if (entries.capacity() < static_cast<size_t>(n)) entries.reserve(static_cast<size_t>(n));
  if (selection.capacity() < static_cast<size_t>(n)) selection.reserve(static_cast<size_t>(n));
  return true;
}

void YXTEntriesManager::AddEntries(const YXTFileEntry* records, int n) {
  DebugOver(2, "<YXTEntriesManager::AddEntries>\n");
  if (!records || n <= 0 || !Validate(GetCount() + n)) return;
  entries.insert(entries.end(), records, records + n);
}

const YXTFileEntry* YXTEntriesManager::GetEntry(int i) const {
  return i >= 0 && i < GetCount() ? &entries[static_cast<size_t>(i)] : nullptr;
}

int YXTEntriesManager::GetIndexByName(const char* name) const {
  DebugOver(2, "<YXTEntriesManager::GetIndexByName>\n");
  if (!name) return -1;
  for (int i = 0; i < GetCount(); ++i)
    if (strcasecmp(entries[static_cast<size_t>(i)].name.c_str(), name) == 0) return i;
  return -1;
}

int YXTEntriesManager::GetIndexByPrefix(const char* prefix) const {
  DebugOver(2, "<YXTEntriesManager::GetIndexByName>\n");
  if (!prefix) return -1;
  const size_t n = std::strlen(prefix);
  for (int i = 0; i < GetCount(); ++i)
    if (std::strncmp(entries[static_cast<size_t>(i)].name.c_str(), prefix, n) == 0) return i;
  for (int i = 0; i < GetCount(); ++i)
    if (strncasecmp(entries[static_cast<size_t>(i)].name.c_str(), prefix, n) == 0) return i;
  return -1;
}

int YXTEntriesManager::IsEntrySelected(int i) const {
  const YXTFileEntry* entry = GetEntry(i);
  if (!entry) return 0;
  for (const YXTFileEntry& s : selection)
    if (YXTFileEntriesEqual(s, *entry)) return 1;
  return 0;
}

void YXTEntriesManager::SelectEntry(int i) {
  DebugOver(2, "<YXTEntriesManager::SelectEntry>\n");
  const YXTFileEntry* entry = GetEntry(i);
  if (entry && !IsEntrySelected(i)) selection.push_back(*entry);
}

void YXTEntriesManager::SelectEntries(int from, int to) {
  DebugOver(2, "<YXTEntriesManager::SelectEntries>\n");
  const int step = from <= to ? 1 : -1;
  for (int i = from;; i += step) {
    SelectEntry(i);
    if (i == to) break;
  }
}

void YXTEntriesManager::DeselectEntry(int i) {
  DebugOver(2, "<YXTEntriesManager::DeselectEntry>\n");
  const YXTFileEntry* entry = GetEntry(i);
  if (!entry) return;
  for (auto s = selection.begin(); s != selection.end(); ++s)
    if (YXTFileEntriesEqual(*s, *entry)) {
      selection.erase(s);
      return;
    }
}

void YXTEntriesManager::SetCurrentEntry(int i) {
  DebugOver(2, "<YXTEntriesManager::SetCurrentEntry>\n");
  if (GetEntry(i)) current = i;
}

std::vector<std::string> YXTSplitPatterns(const char* text) {
  std::vector<std::string> patterns;
  std::string piece;
  for (const char* p = text ? text : "";; ++p) {
    if (!*p || *p == ' ' || *p == '|' || *p == ',') {
      if (!piece.empty()) patterns.push_back(piece);
      piece.clear();
      if (!*p) break;
    } else {
      piece += *p;
    }
  }
  return patterns;
}

namespace {

// "*.*" is the mask's word for every file, also those without a dot.
bool Matches(const std::vector<std::string>& patterns, const char* name) {
  for (const std::string& p : patterns)
    if (p == "*.*" || IMPRegex(p.c_str(), name, 0)) return true;
  return false;
}

}  // namespace

std::vector<YXTFileEntry> YXTListFolder(const char* location, const std::vector<std::string>& patterns, int others) {
  std::vector<YXTFileEntry> folders, files;
  const std::string base = location && *location ? location : ".";
  const bool slash = base.back() == '/';
  HeapList names(IMPDirectory(base.c_str()));
  std::string path;
  for (char** n = names.get(); n && *n; ++n) {
    path.assign(base);
    if (!slash) path += '/';
    path += *n;
    struct stat status;
    if (DKStat(path.c_str(), &status) != 1) continue;
    YXTFileEntry entry;
    entry.size = static_cast<double>(status.st_size);
    entry.modified = static_cast<int32_t>(status.st_mtime);
    if (S_ISDIR(status.st_mode)) {
      entry.kind = YXTEntryDirectory;
    } else {
      const bool regular = S_ISREG(status.st_mode);
      if ((others ? regular : !regular) || !Matches(patterns, *n)) continue;
    }
    entry.name = *n;
    (entry.kind == YXTEntryDirectory ? folders : files).push_back(std::move(entry));
  }
  auto byName = [](const YXTFileEntry& a, const YXTFileEntry& b) {
    return std::strcmp(a.name.c_str(), b.name.c_str()) < 0;
  };
  std::sort(folders.begin(), folders.end(), byName);
  std::sort(files.begin(), files.end(), byName);
  folders.insert(folders.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
  return folders;
}

std::string YXTFileSizeText(double size) {
  char text[64];
  if (size < 1024) {
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(size), NLSLookup("@@Bytes"));
    return text;
  }
  static const double units[] = {1024.0, 1048576.0, 1073741824.0, 1099511627776.0};
  static const char* const names[] = {"@KileByte:KB", "@MegaByte:MB", "@GigaByte:GB", "@TeraByte:TB"};
  int u = 0;
  while (u < 3 && size >= units[u + 1]) ++u;
  std::snprintf(text, sizeof text, "%.1f %s", size / units[u], NLSLookup(names[u]));
  return text;
}

std::string YXTFileTimeText(int32_t modified) {
  const time_t t = modified;
  char text[64] = "";
  struct tm local;
  if (!localtime_r(&t, &local) || !asctime_r(&local, text)) return std::string();
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.24s", text);
  return shown;
}

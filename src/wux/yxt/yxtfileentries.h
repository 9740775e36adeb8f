// The file selector's store of folder entries with the user's selection,
// the folder listing behind it, and the texts the views show for an
// entry's size and time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wux/wuxapi.h"

enum YXTFileEntryKind { YXTEntryFile = 0, YXTEntryDirectory = 1 };

struct YXTFileEntry {
  int kind = YXTEntryFile;
  std::string name;  // without its folder
  double size = 0;   // bytes
  int32_t modified = 0;
};

// Same kind, sizes within 2^-52 and names equal ignoring case.
WUX_API bool YXTFileEntriesEqual(const YXTFileEntry& a, const YXTFileEntry& b);

class WUX_API YXTEntriesManager {
 public:
  void FlushEntries();
  void FlushSelection();
  // False for n <= 0; makes room for n records in both arrays.
  bool Validate(int n);
  void AddEntries(const YXTFileEntry* records, int n);
  const YXTFileEntry* GetEntry(int i) const;
  int GetCount() const { return static_cast<int>(entries.size()); }
  YXTFileEntry* GetEntries() { return entries.data(); }
  // The first entry whose name equals the text ignoring case, else -1.
  int GetIndexByName(const char* name) const;
  // The first entry beginning with the text, with case and then without.
  int GetIndexByPrefix(const char* prefix) const;
  int IsEntrySelected(int i) const;
  void SelectEntry(int i);
  void SelectEntries(int from, int to);
  void DeselectEntry(int i);
  void SetCurrentEntry(int i);
  int GetCurrentEntry() const { return current; }
  const std::vector<YXTFileEntry>& GetSelection() const { return selection; }
  int GetSelectionCount() const { return static_cast<int>(selection.size()); }

 private:
  std::vector<YXTFileEntry> entries;
  int current = 0;
  std::vector<YXTFileEntry> selection;
};

// A pattern text split at blanks, "|" and ",".
WUX_API std::vector<std::string> YXTSplitPatterns(const char* text);

// The entries of a folder: its folders always, and the files (regular
// ones, or for `others` everything else) that match one of the patterns,
// none without patterns. Folders first, each part in byte order of names.
WUX_API std::vector<YXTFileEntry> YXTListFolder(const char* location, const std::vector<std::string>& patterns,
                                                int others);

// "1023 Bytes", "1.5 KB", ... up to TB.
WUX_API std::string YXTFileSizeText(double size);
// The first 24 characters of the calendar text of the time.
WUX_API std::string YXTFileTimeText(int32_t modified);

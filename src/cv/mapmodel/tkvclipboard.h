// The application's clipboard of typed entries, through which the style
// and representation editors copy and paste style parts, representation
// cells and texts among themselves. One per process; it owns its entries
// and announces every change with a CLPModifyEvent.
#pragma once

#include "platform/export/zyqapi.h"

#include <vector>

#include "base/xom/events.h"
#include "cv/mapmodel/clipboardentry.h"

// A text on the clipboard; it owns its text.
class ZYQ_API TKVClipBoardTextEntry : public TKVClipBoardEntry {
 public:
  // Takes over text, which was made with malloc (or is null).
  TKVClipBoardTextEntry(char* text, int kind);
  ~TKVClipBoardTextEntry() override;
  int IsText() const override { return 1; }
  const char* GetText() const override { return pszText; }

 private:
  char* pszText;
};

class ZYQ_API TKVClipBoard : public XOMEvObject {
 public:
  const char* GetClassName() const override { return "TKVClipBoard"; }
  ~TKVClipBoard() override;

  // The instance, made on first use together with the exit function that
  // destroys it; installs itself as the editors' clipboard.
  static TKVClipBoard* CreateClipBoard();
  // The instance, or null before it is made and after program exit.
  static TKVClipBoard* Get();

  // Puts the scan at the first entry, then empties the clipboard; 1.
  int Reset();
  // Destroys every entry as its kind says and announces the change.
  void Empty();
  // Appends the entry (null is ignored) and announces the change.
  void Add(TKVClipBoardEntry* entry);
  // A text entry that takes over text (malloc'd), added.
  void AddText(char* text, int kind);
  // 1 when an entry has the kind (the scan restarts at the first entry);
  // else 0, and the scan stops until the next successful search. An
  // empty clipboard answers 0 and leaves the scan as it was.
  int HasKind(int kind);
  // The next entry of the kind from the scan's position, moving the scan
  // past it; null when the scan stopped or found no further entry.
  TKVClipBoardEntry* NextOfKind(int kind);
  // The next entry's text when it is a text entry, else null.
  const char* NextText(int kind);

  int GetCount() const { return static_cast<int>(entries.size()); }
  TKVClipBoardEntry* GetEntry(int i) const { return entries[static_cast<size_t>(i)]; }

 private:
  TKVClipBoard();
  void Announce();
  static void ClearScan();

  // The entries in their order (the null-terminated array of the format).
  std::vector<TKVClipBoardEntry*> entries;
  int nCursor = 0;
};

// An entry of the application's clipboard of typed entries, through which
// the style and representation editors copy and paste among themselves.
// Most entries are part of a larger object (a copied style table, a set of
// representation cells) and live as long as it does; the kind says what
// the entry holds.
#pragma once

#include "platform/export/zyqapi.h"

class TKVClipBoardEntry;

class ZYQ_API TKVClipBoardEntry {
 public:
  explicit TKVClipBoardEntry(int kind) : nKind(kind) {}
  virtual ~TKVClipBoardEntry() = default;
  TKVClipBoardEntry(const TKVClipBoardEntry&) = delete;
  TKVClipBoardEntry& operator=(const TKVClipBoardEntry&) = delete;
  virtual int IsObjectEntry() const { return 0; }
  virtual int IsCellsEntry() const { return 0; }
  virtual int IsText() const { return 0; }
  // A text entry's text; null for the others.
  virtual const char* GetText() const { return nullptr; }

  int nKind;
};

// The clipboard's list operations, which the application's clipboard
// installs. Without them nothing is kept, and nothing can be pasted.
struct TKVClipBoardHooks {
  // Empties the clipboard before the entries of a new copy.
  void (*reset)();
  // Appends an entry; the clipboard destroys it when it is emptied.
  void (*add)(TKVClipBoardEntry* entry);
  // Clears the scan's current position.
  void (*clear)();
  // 1 when an entry of the kind is on the clipboard; the scan restarts.
  int (*hasKind)(int kind);
  // The next entry of the kind from the scan's position, or null.
  TKVClipBoardEntry* (*nextOfKind)(int kind);
};
// Answers the hooks installed before; null removes them.
ZYQ_API const TKVClipBoardHooks* TKVSetClipBoardHooks(const TKVClipBoardHooks* hooks);
// The hooks in use; every member is null while none are installed.
ZYQ_API const TKVClipBoardHooks& TKVGetClipBoardHooks();
// Empties the clipboard and leaves the entry its only one; without a
// clipboard the entry is destroyed.
ZYQ_API void TKVFillClipBoard(TKVClipBoardEntry* entry);

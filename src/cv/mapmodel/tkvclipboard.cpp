// The application's clipboard: its entries, the scan by kind and the
// hooks through which the style editors reach it.
#include "cv/mapmodel/tkvclipboard.h"

#include <cstdlib>

#include "base/low/impexit.h"
#include "cv/app/appevents.h"

namespace {

TKVClipBoard* gClipBoard = nullptr;

void DestroyClipBoard() {
  TKVClipBoard* clipboard = gClipBoard;
  gClipBoard = nullptr;
  delete clipboard;
}

// Entries that are themselves objects (copied styles and tables) go
// through their own destruction; the others are deleted.
void DestroyEntry(TKVClipBoardEntry* entry) {
  if (auto* object = dynamic_cast<XOMEvObject*>(entry))
    object->DestroyNow();
  else
    delete entry;
}

void HookReset() { TKVClipBoard::CreateClipBoard()->Reset(); }
void HookAdd(TKVClipBoardEntry* entry) { TKVClipBoard::CreateClipBoard()->Add(entry); }
int HookHasKind(int kind) { return gClipBoard ? gClipBoard->HasKind(kind) : 0; }
TKVClipBoardEntry* HookNextOfKind(int kind) { return gClipBoard ? gClipBoard->NextOfKind(kind) : nullptr; }

}  // namespace

TKVClipBoardTextEntry::TKVClipBoardTextEntry(char* text, int kind) : TKVClipBoardEntry(kind), pszText(text) {}

TKVClipBoardTextEntry::~TKVClipBoardTextEntry() { std::free(pszText); }

TKVClipBoard::TKVClipBoard() {
  static const TKVClipBoardHooks hooks{HookReset, HookAdd, ClearScan, HookHasKind, HookNextOfKind};
  TKVSetClipBoardHooks(&hooks);
}

TKVClipBoard::~TKVClipBoard() {
  Empty();
  if (gClipBoard == this) gClipBoard = nullptr;
  // Hooks a test installed since are left to it.
  if (TKVGetClipBoardHooks().reset == HookReset) TKVSetClipBoardHooks(nullptr);
}

TKVClipBoard* TKVClipBoard::CreateClipBoard() {
  if (!gClipBoard) {
    gClipBoard = new TKVClipBoard;
    if (!IMPRegisteredForExit(DestroyClipBoard)) IMPAtExit(DestroyClipBoard);
  }
  return gClipBoard;
}

TKVClipBoard* TKVClipBoard::Get() { return gClipBoard; }

void TKVClipBoard::ClearScan() {
  if (gClipBoard) gClipBoard->nCursor = 0;
}

void TKVClipBoard::Announce() { SendEvent(new CLPModifyEvent(this)); }

int TKVClipBoard::Reset() {
  nCursor = 0;
  Empty();
  return 1;
}

void TKVClipBoard::Empty() {
  // The list is taken first: an entry's destruction may look at the
  // clipboard.
  std::vector<TKVClipBoardEntry*> former;
  former.swap(entries);
  for (TKVClipBoardEntry* entry : former) DestroyEntry(entry);
  Announce();
}

void TKVClipBoard::Add(TKVClipBoardEntry* entry) {
  if (!entry) return;
  entries.push_back(entry);
  Announce();
}

void TKVClipBoard::AddText(char* text, int kind) { Add(new TKVClipBoardTextEntry(text, kind)); }

int TKVClipBoard::HasKind(int kind) {
  if (entries.empty()) return 0;
  for (TKVClipBoardEntry* entry : entries)
    if (entry->nKind == kind) {
      nCursor = 0;
      return 1;
    }
  nCursor = -1;
  return 0;
}

TKVClipBoardEntry* TKVClipBoard::NextOfKind(int kind) {
  if (nCursor < 0) return nullptr;
  while (nCursor < GetCount()) {
    TKVClipBoardEntry* entry = entries[static_cast<size_t>(nCursor++)];
    if (entry->nKind == kind) return entry;
  }
  return nullptr;
}

const char* TKVClipBoard::NextText(int kind) {
  TKVClipBoardEntry* entry = NextOfKind(kind);
  return entry && entry->IsText() ? entry->GetText() : nullptr;
}

// Memory managers: accounts of large, re-creatable memory (tile buffers,
// undo states), each with its own quota, under one process-wide limit.
// When the total goes over the limit the managers are asked, in turn, to
// discard old memory. All amounts are 64-bit byte counts.
#pragma once

#include "platform/export/zyqapi.h"

#include <cstdint>
#include <cstdio>

#include "base/render/objects/tyrnobject.h"

class XOMBag;

class ZYQ_API TYRNMemoryManager : public TYRNObject {
 public:
  TYRNMemoryManager(TYRNObject* parent, const char* name, int64_t quota);
  ~TYRNMemoryManager() override;

  const char* GetClassName() const override { return "TYRNMemoryManager"; }
  void Dump(FILE* file) const override;

  // A negative quota is 0.
  virtual void SetMemQuota(int64_t bytes);
  // Frees old memory until at least bytes are freed (everything it can for
  // a negative request); answers the bytes freed.
  virtual int64_t DiscardOldMem(int64_t bytes) = 0;

  int64_t GetMemUsed() const { return used; }
  int64_t GetMemQuota() const { return quota; }
  // Counts the bytes and, when the total is then over the limit, asks the
  // managers that are over their quota to discard. Answers the new count.
  int64_t AddMemUsed(int64_t bytes);
  int64_t SubMemFreed(int64_t bytes);
  // Sets the count without a limit check.
  void SetMemUsed(int64_t bytes);
  int IsOverQuota(int64_t extra) const { return used + extra > quota; }

  // ---- class-wide ----
  static void Initialize();
  // The larger of a third of the machine's memory and 25,000,000 bytes.
  static int64_t GetDefaultMemoryLimit();
  static int64_t GetTotalMemUsed();
  static int64_t GetTotalMemLimit();
  static XOMBag* GetMemoryManagersRef();
  static int IsOverLimit(int64_t extra);
  // Sets the limit and discards down to it: first only from managers over
  // their quota, then (unless onlyOverQuota) from any. Answers the old limit.
  static int64_t SetTotalMemLimit(int64_t bytes, int onlyOverQuota);
  static int64_t AddTotalMemUsed(int64_t bytes);
  static int64_t SubTotalMemFreed(int64_t bytes);
  // Exit function: destroys every manager and marks the shutdown.
  static void CleanupMemoryManagers();
  static int IsShutdownInProgress();

 private:
  int64_t quota = 0;
  int64_t used = 0;

  ZYQ_LOCAL static int64_t nTotalMemUsedBytes;
  ZYQ_LOCAL static int64_t nTotalMemLimitBytes;
  ZYQ_LOCAL static int bInitialized;
  ZYQ_LOCAL static int mbShutdownInProgress;
  ZYQ_LOCAL static XOMBag* poMemoryManagers;
};

enum TYRNMutexState { TYRNMutexUnlocked = 0, TYRNMutexLocked = 1 };
enum TYRNMutexError { TYRNMutexOK = 0, TYRNMutexNotSupported = 4 };

// A named mutex whose platform operations are not provided: every call
// answers TYRNMutexNotSupported and the mutex stays unlocked. Everything
// runs on the dispatcher's thread, so nothing needs it.
class ZYQ_API TYRNMutex : public TYRNObject {
 public:
  TYRNMutex(TYRNObject* parent, const char* name);
  ~TYRNMutex() override;
  const char* GetClassName() const override { return "TYRNMutex"; }

  TYRNMutexState GetState() const { return state; }
  const char* GetStateString() const { return state == TYRNMutexLocked ? "Locked" : "Unlocked"; }
  TYRNMutexError Lock();
  TYRNMutexError TryLock();
  TYRNMutexError Unlock();

 private:
  TYRNMutexState state = TYRNMutexUnlocked;
};

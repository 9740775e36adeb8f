// The memory managers' accounts: quotas, usage, the process-wide limit (a third of the machine's memory by default)
// and the discarding it asks of the managers, and a mutex object that this platform does not support.

#include "base/render/objects/tyrnmemory.h"

#include <algorithm>

#include "base/low/debug.h"
#include "base/low/impexit.h"
#include "base/low/process.h"
#include "base/render/objects/tyrnregistry.h"
#include "base/xom/containers.h"

// Keeps a byte count for each memory manager and one total for the process, and asks managers to
// discard when the total passes the limit. Managers enter a shared bag when they are constructed
// and leave it when destroyed; the first one also sets the default limit and registers the exit
// function. AddMemUsed raises both counts and then goes through SetTotalMemLimit, which picks the
// managers to ask. The mutex class at the end shares none of this state and just passes on the
// result of its platform functions.
int64_t TYRNMemoryManager::nTotalMemUsedBytes = 0;
int64_t TYRNMemoryManager::nTotalMemLimitBytes = 0;
int TYRNMemoryManager::bInitialized = 0;
int TYRNMemoryManager::mbShutdownInProgress = 0;
XOMBag* TYRNMemoryManager::poMemoryManagers = nullptr;

// The class-wide accessors are out of line, so that the state they read
// stays inside the library.
int64_t TYRNMemoryManager::GetTotalMemUsed() { return nTotalMemUsedBytes; }
int64_t TYRNMemoryManager::GetTotalMemLimit() { return nTotalMemLimitBytes; }
XOMBag* TYRNMemoryManager::GetMemoryManagersRef() { return poMemoryManagers; }
// A total exactly at the limit is not over it. A caller can pass the size of a planned allocation
// as extra to ask beforehand.
int TYRNMemoryManager::IsOverLimit(int64_t extra) { return nTotalMemUsedBytes + extra > nTotalMemLimitBytes; }
int TYRNMemoryManager::IsShutdownInProgress() { return mbShutdownInProgress; }

TYRNMemoryManager::TYRNMemoryManager(TYRNObject* parent, const char* name, int64_t quota) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNMemoryManager", "TYRNObject", nullptr);
  // Must come before any counting, since Initialize sets the total to 0.
  if (!bInitialized) Initialize();
  used = 0;
  // The qualified name makes plain that this class's version runs; an override in a derived class
  // is not reached from a base constructor.
  TYRNMemoryManager::SetMemQuota(quota);
  if (!poMemoryManagers) poMemoryManagers = new XOMBag;
  poMemoryManagers->Add(this);
}

TYRNMemoryManager::~TYRNMemoryManager() {
  if (!poMemoryManagers) return;
  poMemoryManagers->Remove(this);
  // The bag goes with its last manager and the next constructor makes a new one, so the pointer
  // can be null between managers.
  if (poMemoryManagers->IsEmpty()) {
    delete poMemoryManagers;
    poMemoryManagers = nullptr;
  }
}

void TYRNMemoryManager::SetMemQuota(int64_t bytes) { quota = bytes < 0 ? 0 : bytes; }

int64_t TYRNMemoryManager::AddMemUsed(int64_t bytes) {
  nTotalMemUsedBytes += bytes;
  used += bytes;
  // Passing the current limit leaves it as it is and starts just the discarding. The count is
  // returned afterwards, so it includes whatever a manager gave back through SubMemFreed
  // meanwhile.
  if (nTotalMemUsedBytes > nTotalMemLimitBytes) SetTotalMemLimit(nTotalMemLimitBytes, 1);
  return used;
}

int64_t TYRNMemoryManager::SubMemFreed(int64_t bytes) {
  nTotalMemUsedBytes -= bytes;
  used -= bytes;
  return used;
}

void TYRNMemoryManager::SetMemUsed(int64_t bytes) {
  // The total moves by the difference: going from 300 to 500 adds 200, and going from 300 to 100
  // takes 200 away.
  nTotalMemUsedBytes += bytes - used;
  used = bytes;
}

void TYRNMemoryManager::Dump(FILE* file) const {
  TYRNObject::Dump(file);
  std::fprintf(file, "Limit=%lldK, Used=%lldK, TotalLimit=%lldK, TotalUsed=%lldK\n",
               static_cast<long long>(quota / 1024), static_cast<long long>(used / 1024),
               static_cast<long long>(nTotalMemLimitBytes / 1024), static_cast<long long>(nTotalMemUsedBytes / 1024));
}

void TYRNMemoryManager::Initialize() {
  // Later calls must not reset the total or register the exit function a second time.
  if (bInitialized) return;
  nTotalMemUsedBytes = 0;
  nTotalMemLimitBytes = GetDefaultMemoryLimit();
  bInitialized = 1;
  IMPAtExit(CleanupMemoryManagers);
}

// The fixed minimum takes effect below 75,000,000 bytes of memory; with 8 GiB the limit is
// 2,863,311,530 bytes.
int64_t TYRNMemoryManager::GetDefaultMemoryLimit() { return std::max<int64_t>(IMPGetMemory(nullptr) / 3, 25000000); }

// Say the total is 900 and the new limit 600, with A using 500 of a quota of 300 and B 400 of 350.
// A is asked for 200 and B for 50, their excesses. If they free exactly that, 650 remain, and the
// second pass asks A for the last 50 unless onlyOverQuota is set.
int64_t TYRNMemoryManager::SetTotalMemLimit(int64_t bytes, int onlyOverQuota) {
  const int64_t old = nTotalMemLimitBytes;
  nTotalMemLimitBytes = bytes;
  if (!poMemoryManagers || poMemoryManagers->IsEmpty()) {
    ::Debug("SetTotalMemLimit() - No memory managers registered.\n");
    return old;
  }
  if (nTotalMemUsedBytes <= bytes) return old;
  // A manager may come or go while it discards: walk a copy.
  XOMBag managers(*poMemoryManagers);
  XOMIter it;
  for (XOMObject* o = it.Start(&managers); o && nTotalMemUsedBytes > bytes; o = it.Next()) {
    TYRNMemoryManager* manager = static_cast<TYRNMemoryManager*>(o);
    // The copied bag may still list a manager that an earlier discard destroyed, so membership is
    // checked before the pointer is used. The shared bag itself may be gone too.
    if (!poMemoryManagers || !poMemoryManagers->IsMember(manager)) continue;
    int64_t excess = manager->used - manager->quota;
    int64_t need = nTotalMemUsedBytes - bytes;
    int64_t ask = std::min(excess, need);
    // A manager within its quota has an excess of 0 or less and must be skipped, because a
    // negative request means freeing everything it can.
    if (ask > 0) manager->DiscardOldMem(ask);
  }
  if (nTotalMemUsedBytes > bytes && !onlyOverQuota) {
    for (XOMObject* o = it.Start(&managers); o && nTotalMemUsedBytes > bytes; o = it.Next()) {
      TYRNMemoryManager* manager = static_cast<TYRNMemoryManager*>(o);
      if (poMemoryManagers && poMemoryManagers->IsMember(manager)) manager->DiscardOldMem(nTotalMemUsedBytes - bytes);
    }
  }
  return old;
}

// Changes the total alone, with no manager's count and no limit check involved.
int64_t TYRNMemoryManager::AddTotalMemUsed(int64_t bytes) { return nTotalMemUsedBytes += bytes; }

int64_t TYRNMemoryManager::SubTotalMemFreed(int64_t bytes) { return nTotalMemUsedBytes -= bytes; }

void TYRNMemoryManager::CleanupMemoryManagers() {
  TYRNObject* refused = nullptr;
  while (TYRNObject* manager = GetTYRNRegistry()->GetMatchingObject(nullptr, "TYRNMemoryManager")) {
    // A manager that someone still holds ignores DestroyNow; stop rather
    // than ask it forever.
    if (manager == refused) break;
    refused = manager;
    manager->DestroyNow();
  }
  // Set after the loop, so managers destroyed in it still see IsShutdownInProgress answer 0.
  mbShutdownInProgress = 1;
}

// ---- mutex ----

namespace {

// The platform has no named mutexes for this library: each operation
// answers "not supported".
int NTVMutexCreate(const char*) { return TYRNMutexNotSupported; }
int NTVMutexDestroy() { return TYRNMutexNotSupported; }
int NTVMutexLock() { return TYRNMutexNotSupported; }
int NTVMutexTryLock() { return TYRNMutexNotSupported; }
int NTVMutexUnlock() { return TYRNMutexNotSupported; }

}  // namespace

TYRNMutex::TYRNMutex(TYRNObject* parent, const char* name) : TYRNObject(parent, name) {
  mcRegisterTYRNClass("TYRNMutex", "TYRNObject", nullptr);
  // The result is not kept; callers learn that the mutex is unsupported from Lock, TryLock or
  // Unlock.
  NTVMutexCreate(GetNameRef());
}

TYRNMutex::~TYRNMutex() { NTVMutexDestroy(); }

TYRNMutexError TYRNMutex::Lock() {
  int result = NTVMutexLock();
  // The state follows successful operations only, and 0 is TYRNMutexOK. As the platform function
  // returns 4, the state stays unlocked.
  if (result == 0) state = TYRNMutexLocked;
  return static_cast<TYRNMutexError>(result);
}

TYRNMutexError TYRNMutex::TryLock() {
  int result = NTVMutexTryLock();
  if (result == 0) state = TYRNMutexLocked;
  return static_cast<TYRNMutexError>(result);
}

TYRNMutexError TYRNMutex::Unlock() {
  int result = NTVMutexUnlock();
  if (result == 0) state = TYRNMutexUnlocked;
  return static_cast<TYRNMutexError>(result);
}

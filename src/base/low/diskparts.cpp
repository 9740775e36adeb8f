// The one helper thread: a part is posted into a single slot, the helper polls a short while after each part before
// it sleeps, and a caller that finds its part not yet begun runs it itself; a forked child posts nothing.
#include "base/low/diskparts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/low/pollpause.h"
#include "platform/process/process.h"

namespace {

// Starting a thread per call, or waking one that sleeps, costs about what
// running half of a 1,000 x 1,000 window beside the caller saves: after a
// part the helper polls a short while before it sleeps, so that calls
// coming one after another find it awake. It is never destroyed: at exit
// it may still be polling or asleep, and it owns nothing.
class PartHelper {
 public:
  bool Post(DKPart* part) {
    if (claimed_.exchange(true, std::memory_order_acquire)) return false;
    if (owner_ != 0 && owner_ != PLTGetPID()) {
      claimed_.store(false, std::memory_order_release);
      return false;
    }
    if (owner_ == 0) {
      try {
        std::thread([this] { Run(); }).detach();
      } catch (const std::system_error&) {
        claimed_.store(false, std::memory_order_release);
        return false;
      }
      owner_ = PLTGetPID();
    }
    finished_.store(false, std::memory_order_relaxed);
    slot_.store(part);
    if (sleeping_.load()) {
      std::lock_guard<std::mutex> lock(mutex_);
      wake_.notify_one();
    }
    return true;
  }

  void Finish(DKPart* part) {
    DKPart* expected = part;
    if (slot_.compare_exchange_strong(expected, nullptr)) {
      part->run(part->context);
    } else if (!Poll([this] { return finished_.load(std::memory_order_acquire); })) {
      std::unique_lock<std::mutex> lock(mutex_);
      waiting_.store(true);
      done_.wait(lock, [this] { return finished_.load(); });
      waiting_.store(false);
    }
    claimed_.store(false, std::memory_order_release);
  }

 private:
  [[noreturn]] void Run() {
    for (;;) {
      DKPart* part = Next();
      part->run(part->context);
      finished_.store(true);
      if (waiting_.load()) {
        std::lock_guard<std::mutex> lock(mutex_);
        done_.notify_one();
      }
    }
  }

  DKPart* Next() {
    for (;;) {
      DKPart* part = nullptr;
      // The caller may have taken its part back before the helper got it.
      if (Poll([&] { return slot_.load(std::memory_order_relaxed) && (part = slot_.exchange(nullptr)); })) return part;
      std::unique_lock<std::mutex> lock(mutex_);
      sleeping_.store(true);
      wake_.wait(lock, [this] { return slot_.load() != nullptr; });
      sleeping_.store(false);
    }
  }

  // Polls `ready` for a short while: false when it did not come true.
  template <class Ready>
  static bool Poll(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
    for (int spins = 1;; ++spins) {
      if (ready()) return true;
      if (spins % 64 == 0 && std::chrono::steady_clock::now() > until) return false;
      PollPause(0);
    }
  }

  std::atomic<bool> claimed_{false};
  // The process whose thread it is, once started: a forked child has none.
  // Read and set only by the caller that has claimed the helper.
  int owner_ = 0;
  std::atomic<DKPart*> slot_{nullptr};  // the part posted and not yet begun
  std::atomic<bool> finished_{false};
  // Which side sleeps, so that the other wakes it. The helper sets
  // sleeping_ before it looks at the slot a last time, and a caller fills
  // the slot before it looks at sleeping_ (waiting_ and finished_ the same
  // way round), all in one total order: one of the two sees the other.
  std::atomic<bool> sleeping_{false}, waiting_{false};
  std::mutex mutex_;
  std::condition_variable wake_, done_;
};

PartHelper* Helper() {
  static PartHelper* const helper = new PartHelper;
  return helper;
}

}  // namespace

int DKPostPart(DKPart* part) { return part && Helper()->Post(part) ? 1 : 0; }

void DKFinishPart(DKPart* part) { Helper()->Finish(part); }

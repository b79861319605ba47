// GetTickCount: a millisecond count that a timer thread keeps up to date
// from the coarse monotonic clock, as the platform's clock interrupt keeps
// its own, so that a reading is two loads, which script loops make inline
// through the count's cell on every pass; or a test's source.
#include "standin/win32/Win32Control.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "standin/win32/CoarseClock.h"

namespace win32standin {
namespace {

std::atomic<TickSource> tickSource{nullptr};
std::atomic<DWORD> manualTicks{0};
// The timer's count while its thread keeps it and no test source is set;
// else null. A reading's usual path is this load and the count's.
std::atomic<const std::atomic<DWORD>*> publishedTicks{nullptr};

void PublishUnlessSourced(const std::atomic<DWORD>* ticks) {
  publishedTicks.store(tickSource.load() == nullptr ? ticks : nullptr, std::memory_order_release);
}

DWORD ManualTicks() { return manualTicks; }
// Found when the library loads, so a reading needs no first-use guard.
const VdsoClockGetTime vdsoClock = FindVdsoClock();

DWORD ClockMilliseconds() { return CoarseMonotonicMilliseconds(vdsoClock); }

// The published count. The thread starts at the first reading and stops
// when the library unloads; where it cannot run (it could not be made, the
// library is unloading, or in a forked child, which has no copy of it),
// readings go to the clock.
class TickTimer {
 public:
  ~TickTimer() {
    std::thread* thread = nullptr;
    {
      std::lock_guard<std::mutex> lock(mStartMutex);
      publishedTicks = nullptr;
      mState = kDirect;
      std::swap(thread, mThread);
    }
    if (thread != nullptr) {
      thread->join();
      delete thread;
    }
  }

  DWORD Read() {
    int state = mState.load(std::memory_order_acquire);
    if (state == kRunning) return mTicks.load(std::memory_order_relaxed);
    if (state == kNotStarted) Start();
    return ClockMilliseconds();
  }

  // What a reading without a test source takes from now on.
  void Republish() {
    std::lock_guard<std::mutex> lock(mStartMutex);
    PublishUnlessSourced(mState == kRunning ? &mTicks : nullptr);
  }

 private:
  enum State { kNotStarted, kRunning, kDirect };
  static constexpr std::chrono::milliseconds kPeriod{1};

  void Start() {
    std::lock_guard<std::mutex> lock(mStartMutex);
    if (mState != kNotStarted) return;
    mTicks = ClockMilliseconds();
    try {
      mThread = new std::thread(&TickTimer::Run, this);
    } catch (const std::system_error&) {
      mState = kDirect;
      return;
    }
    pthread_atfork(nullptr, nullptr, &TickTimer::AfterForkInChild);
    mState = kRunning;
    PublishUnlessSourced(&mTicks);
  }

  // Holds no lock, so that a fork finds none taken by it.
  void Run() {
    while (mState.load(std::memory_order_acquire) != kDirect) {
      mTicks.store(ClockMilliseconds(), std::memory_order_relaxed);
      std::this_thread::sleep_for(kPeriod);
    }
  }

  static void AfterForkInChild();

  std::atomic<int> mState{kNotStarted};
  std::atomic<DWORD> mTicks{0};
  std::mutex mStartMutex;
  std::thread* mThread = nullptr;
};

TickTimer tickTimer;

// The parent's thread is not in the child: its handle is dropped unjoined.
void TickTimer::AfterForkInChild() {
  publishedTicks = nullptr;
  tickTimer.mThread = nullptr;
  tickTimer.mState = kDirect;
}

// Out of line, so that the usual path saves no registers for it.
[[gnu::noinline]] DWORD UnpublishedTickCount() {
  TickSource source = tickSource;
  return source != nullptr ? source() : tickTimer.Read();
}

}  // namespace

void SetTickSource(TickSource source) {
  tickSource = source;
  tickTimer.Republish();
}

void SetManualTickCount(DWORD milliseconds) {
  manualTicks = milliseconds;
  SetTickSource(&ManualTicks);
}

}  // namespace win32standin

const DWORD* const* TickCountCell() {
  // Loops read the cell and the count with plain loads, as a reading's
  // acquire and relaxed loads are on this processor.
  static_assert(sizeof(win32standin::publishedTicks) == sizeof(const DWORD*) &&
                std::atomic<const std::atomic<DWORD>*>::is_always_lock_free);
  static_assert(sizeof(std::atomic<DWORD>) == sizeof(DWORD) && std::atomic<DWORD>::is_always_lock_free);
  return reinterpret_cast<const DWORD* const*>(&win32standin::publishedTicks);
}

DWORD GetTickCount() {
  const std::atomic<DWORD>* published = win32standin::publishedTicks.load(std::memory_order_acquire);
  if (published != nullptr) return published->load(std::memory_order_relaxed);
  return win32standin::UnpublishedTickCount();
}

// GetTickCount: a millisecond count that a timer thread keeps up to date
// from the coarse monotonic clock, as the platform's clock interrupt keeps
// its own, so that a reading is one load (script loops read it on every
// pass); or a test's source.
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
  tickTimer.mThread = nullptr;
  tickTimer.mState = kDirect;
}

}  // namespace

void SetTickSource(TickSource source) { tickSource = source; }

void SetManualTickCount(DWORD milliseconds) {
    manualTicks = milliseconds;
    tickSource = &ManualTicks;
}

}  // namespace win32standin

DWORD GetTickCount() {
    win32standin::TickSource source = win32standin::tickSource;
    return source != nullptr ? source() : win32standin::tickTimer.Read();
}

// The Win32 window-message subset for Linux. Each thread's queue has a lock of its own, so
// posts to different threads never meet. A window handle is found in a table that takes no
// lock: handles are never reused, so a window's slot, once dead, stays dead, and only the
// owner thread kills its windows, under its queue's lock. Dispatching therefore locks nothing.
// One more lock, taken only by the rare calls (classes, making a window or a queue, a thread's
// end), guards the bookkeeping. No lock is held while a window procedure runs, so it may call
// back in; no two locks are ever held at once. A thread blocked in GetMessageA sleeps on its
// queue's wake-up word, and is woken once for a batch of posts, not once per post. It takes the
// whole batch at once: the posted messages move into a ring that only the owner touches, so that
// it reads them without the lock, and a poster meets the owner on the lock once per batch rather
// than once per message. The queue's lock is held for a few dozen nanoseconds at a time, and a
// thread that meets its holder spins before it sleeps (CFutexLock), so a poster does not sleep
// unless the holder was itself descheduled.
#include "windows.h"

#include <dlfcn.h>
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/posix/futex_lock.h"

namespace {

constexpr uintptr_t kFirstWindow = 0x10000;
constexpr std::size_t kQueueLimit = 10000;
constexpr unsigned kFirstAtom = 0xC000;
constexpr unsigned kLastAtom = 0xFFFF;
constexpr DWORD kInfiniteSleep = 0xFFFFFFFFu;
// A filter that selects only the messages posted to the thread itself (hWnd NULL), as in Win32.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<intptr_t>(-1));
// What GetModuleHandleA(NULL) answers: the base address executables have on Windows. It is a
// name for the executable, never dereferenced.
const HMODULE kExecutableModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));

// Laid out as Win32's CREATESTRUCTA, which WM_CREATE's lParam points at, so that a window
// procedure can read lpCreateParams there as it does on Windows.
struct CreateStruct {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// Posted messages, oldest first, in a ring that grows by doubling and never shrinks, so a
// queue in steady use allocates nothing per message.
class MessageRing {
 public:
  std::size_t Size() const noexcept { return m_nCount; }
  const MSG& At(std::size_t i) const noexcept { return m_slots[Slot(i)]; }

  // Appends msg; false when the ring had to grow and memory ran out.
  bool PushBack(const MSG& msg) noexcept {
    if (m_nCount == m_slots.size() && !Grow()) return false;
    m_slots[Slot(m_nCount)] = msg;
    ++m_nCount;
    return true;
  }

  // Removes message i; the others keep their order. The shorter side moves, so taking the
  // oldest message, the usual case, moves nothing.
  void Erase(std::size_t i) noexcept {
    if (i < m_nCount / 2) {
      for (; i > 0; --i) m_slots[Slot(i)] = m_slots[Slot(i - 1)];
      m_nHead = Slot(1);
    } else {
      for (; i + 1 < m_nCount; ++i) m_slots[Slot(i)] = m_slots[Slot(i + 1)];
    }
    --m_nCount;
  }

  // Removes every message posted to hWnd.
  void EraseWindow(HWND hWnd) noexcept {
    std::size_t nKept = 0;
    for (std::size_t i = 0; i < m_nCount; ++i) {
      if (At(i).hwnd != hWnd) m_slots[Slot(nKept++)] = m_slots[Slot(i)];
    }
    m_nCount = nKept;
  }

  // Exchanges the contents of the two rings; moves no message and allocates nothing.
  void Swap(MessageRing& other) noexcept {
    m_slots.swap(other.m_slots);
    std::swap(m_nHead, other.m_nHead);
    std::swap(m_nCount, other.m_nCount);
  }

  // Removes every message and gives back the memory.
  void Reset() noexcept {
    std::vector<MSG>().swap(m_slots);
    m_nHead = 0;
    m_nCount = 0;
  }

 private:
  std::size_t Slot(std::size_t i) const noexcept { return (m_nHead + i) & (m_slots.size() - 1); }

  bool Grow() noexcept {
    try {
      std::vector<MSG> grown(m_slots.empty() ? 64 : m_slots.size() * 2);
      for (std::size_t i = 0; i < m_nCount; ++i) grown[i] = At(i);
      m_slots.swap(grown);
      m_nHead = 0;
      return true;
    } catch (...) {
      return false;
    }
  }

  std::vector<MSG> m_slots;  // a power of two long, or empty
  std::size_t m_nHead = 0;
  std::size_t m_nCount = 0;
};

// One thread's message queue; made when the thread first needs one. When the thread ends its
// queue is emptied and kept for the next thread that needs one, never freed: a poster that
// looked a window up just before its thread ended may still lock the queue, and then finds
// the window dead.
struct Queue {
  CFutexLock mutex;
  // Moved by every wake-up; the owner sleeps on it (SleepUnlocked). Read under the lock by the
  // owner before it sleeps, raised after the lock by a poster that saw it waiting.
  std::atomic<uint32_t> nWakeWord{0};
  int nWaiters = 0;  // threads asleep in SleepUnlocked; a post wakes only when there are
  // A wake-up is on its way to the waiter: later posts need not make another, a system call
  // each. Cleared by the waiter whenever its wait returns.
  bool bWakePending = false;
  MessageRing messages;  // posted and not yet taken by the owner
  // The owner's batch: messages taken out of messages in one step, all older than any still
  // there. Only the owner thread touches it, without the lock; nTaken is its size, for posters
  // to count against the queue's limit.
  MessageRing taken;
  std::atomic<std::size_t> nTaken{0};
  bool bQuit = false;  // PostQuitMessage was called and WM_QUIT not yet retrieved
  int nQuitCode = 0;
  // The indices of the thread's live windows. Only the owner thread touches it.
  std::vector<uint32_t> windows;
  Queue* pNextFree = nullptr;  // in the list of queues kept for reuse; under the registry lock
};

struct WindowClass {
  std::string name;
  WNDPROC pfnWndProc;
  ATOM atom;
  int nWindows;
};

// One window's place in the handle table, used by one window only. pOwner is set last when the
// window is made, before anyone knows its handle, and cleared under the owner's queue lock when
// it goes; the other fields are written before pOwner is set and never again, except
// bDestroying, which only the owner thread touches.
struct WindowSlot {
  std::atomic<Queue*> pOwner{nullptr};  // the owner thread's queue while the window lives
  WNDPROC pfnWndProc = nullptr;
  ATOM atom = 0;             // of its class
  bool bDestroying = false;  // WM_DESTROY is being sent; the window is still valid
};

// The handle table: chunks of slots made as windows are made, never freed, so a lookup needs
// no lock. Window n has the handle kFirstWindow + 2n.
constexpr std::size_t kChunkSlots = 1024;
constexpr std::size_t kChunks = 4096;  // about four million windows in a process's life

// Everything shared between threads. Made on first use and never destroyed: other libraries'
// threads may still post while the process exits.
struct Globals {
  // Guards classes, nWindowsMade, making chunks and pFreeQueues. Never held together with a
  // queue's lock.
  std::mutex registry;
  std::vector<WindowClass> classes;
  uint32_t nWindowsMade = 0;
  unsigned nNextAtom = kFirstAtom;
  Queue* pFreeQueues = nullptr;
  std::atomic<WindowSlot*> chunks[kChunks] = {};
};

Globals& G() {
  static Globals* const s_pGlobals = new Globals;
  return *s_pGlobals;
}

thread_local DWORD t_dwLastError = ERROR_SUCCESS;
thread_local DWORD t_dwThreadId = 0;
thread_local Queue* t_pQueue = nullptr;  // the calling thread's queue, once made

// Empties the thread's queue and ends its windows when the thread ends. The windows get no
// WM_DESTROY: their thread can no longer run a window procedure.
struct QueueReaper {
  QueueReaper() = default;
  QueueReaper(const QueueReaper&) = delete;
  QueueReaper& operator=(const QueueReaper&) = delete;
  ~QueueReaper();
};

bool IsAtomName(LPCSTR psz) noexcept { return reinterpret_cast<uintptr_t>(psz) <= kLastAtom; }

bool SameClassName(const std::string& a, const char* b) noexcept {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    char ca = a[i];
    char cb = b[i];
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<char>(ca - 'A' + 'a');
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<char>(cb - 'A' + 'a');
    if (ca != cb) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// The class named by a name or an atom, or null. Caller holds the registry lock.
WindowClass* FindClass(LPCSTR pszClass) noexcept {
  if (pszClass == nullptr) return nullptr;
  for (WindowClass& c : G().classes) {
    if (IsAtomName(pszClass) ? c.atom == reinterpret_cast<uintptr_t>(pszClass)
                             : SameClassName(c.name, pszClass)) {
      return &c;
    }
  }
  return nullptr;
}

HWND HandleOf(uint32_t n) noexcept {
  return reinterpret_cast<HWND>(kFirstWindow + 2 * uintptr_t{n});
}

// The slot of handle hWnd, live or not, or null when no window ever had that handle. No lock.
WindowSlot* FindSlot(HWND hWnd) noexcept {
  const auto nHandle = reinterpret_cast<uintptr_t>(hWnd);
  if (nHandle < kFirstWindow || (nHandle & 1) != 0) return nullptr;
  const uintptr_t n = (nHandle - kFirstWindow) / 2;
  if (n >= kChunks * kChunkSlots) return nullptr;
  WindowSlot* pChunk = G().chunks[n / kChunkSlots].load(std::memory_order_acquire);
  return pChunk == nullptr ? nullptr : &pChunk[n % kChunkSlots];
}

// The queue of the thread that owns the live window hWnd, or null. No lock. For any thread but
// the owner the answer may be out of date at once; the owner's own windows cannot go meanwhile.
Queue* OwnerOf(HWND hWnd, WindowSlot** ppSlot = nullptr) noexcept {
  WindowSlot* pSlot = FindSlot(hWnd);
  if (ppSlot != nullptr) *ppSlot = pSlot;
  return pSlot == nullptr ? nullptr : pSlot->pOwner.load(std::memory_order_acquire);
}

// Counts a window of class atom as gone. Takes the registry lock.
void ForgetWindowClass(ATOM atom) noexcept {
  std::lock_guard<std::mutex> lock(G().registry);
  WindowClass* pClass = FindClass(reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(atom)));
  if (pClass != nullptr) --pClass->nWindows;
}

// Ends window n of the calling thread, whose queue is pQueue: the handle is dead from here on
// and the messages still queued for it go. Owner thread only; takes the queue's lock, then the
// registry lock.
void KillWindow(Queue* pQueue, uint32_t n, WindowSlot& slot) noexcept {
  {
    std::lock_guard<CFutexLock> lock(pQueue->mutex);
    slot.pOwner.store(nullptr, std::memory_order_release);
    pQueue->messages.EraseWindow(HandleOf(n));
  }
  pQueue->taken.EraseWindow(HandleOf(n));
  pQueue->nTaken.store(pQueue->taken.Size(), std::memory_order_relaxed);
  std::vector<uint32_t>& windows = pQueue->windows;
  for (std::size_t i = 0; i < windows.size(); ++i) {
    if (windows[i] != n) continue;
    windows[i] = windows.back();
    windows.pop_back();
    break;
  }
  ForgetWindowClass(slot.atom);
}

QueueReaper::~QueueReaper() {
  Queue* pQueue = t_pQueue;
  if (pQueue == nullptr) return;
  std::vector<uint32_t> windows;
  windows.swap(pQueue->windows);
  {
    std::lock_guard<CFutexLock> lock(pQueue->mutex);
    for (uint32_t n : windows)
      FindSlot(HandleOf(n))->pOwner.store(nullptr, std::memory_order_release);
    pQueue->messages.Reset();
    pQueue->taken.Reset();
    pQueue->nTaken.store(0, std::memory_order_relaxed);
    pQueue->bWakePending = false;
    pQueue->bQuit = false;
    pQueue->nQuitCode = 0;
  }
  for (uint32_t n : windows) ForgetWindowClass(FindSlot(HandleOf(n))->atom);
  std::lock_guard<std::mutex> lock(G().registry);
  pQueue->pNextFree = G().pFreeQueues;
  G().pFreeQueues = pQueue;
  t_pQueue = nullptr;
}

// Arranges for the calling thread's queue to be emptied and kept when the thread ends. Called
// before any lock is taken by every function that may make a queue: the registration may wait for
// the dynamic loader's lock, and a thread inside dlclose holds that lock and may call in here.
void ArmQueueReaper() noexcept { static thread_local QueueReaper t_reaper; }

// The calling thread's queue, made (or taken from the kept ones) on first use; null when
// memory ran out. Caller has armed the reaper and holds no lock.
Queue* CurrentQueue() noexcept {
  if (t_pQueue != nullptr) return t_pQueue;
  {
    std::lock_guard<std::mutex> lock(G().registry);
    if (G().pFreeQueues != nullptr) {
      t_pQueue = G().pFreeQueues;
      G().pFreeQueues = t_pQueue->pNextFree;
      t_pQueue->pNextFree = nullptr;
      return t_pQueue;
    }
  }
  t_pQueue = new (std::nothrow) Queue;
  return t_pQueue;
}

bool Matches(const MSG& msg, HWND hFilter, UINT nMin, UINT nMax) noexcept {
  if (hFilter == kThreadMessagesOnly) {
    if (msg.hwnd != nullptr) return false;
  } else if (hFilter != nullptr && msg.hwnd != hFilter) {
    return false;
  }
  if (nMin == 0 && nMax == 0) return true;
  return msg.message >= nMin && msg.message <= nMax;
}

using Clock = std::chrono::steady_clock;

// The owner of pQueue, holding its lock, sleeps until a post or a quit request wakes it or the
// deadline (null: none) passes, and holds the lock again when this returns. False when the
// deadline had passed. A wake-up made after the lock is let go here is not lost: the word has
// moved by then, and the futex does not sleep on a word that moved.
bool SleepUnlocked(Queue* pQueue, std::unique_lock<CFutexLock>& lock,
                   const Clock::time_point* pDeadline) {
  const uint32_t nWord = pQueue->nWakeWord.load(std::memory_order_relaxed);
  ++pQueue->nWaiters;
  lock.unlock();
  bool bInTime = true;
  if (pDeadline == nullptr) {
    FutexWait(&pQueue->nWakeWord, nWord);
  } else {
    const auto nLeft =
        std::chrono::duration_cast<std::chrono::nanoseconds>(*pDeadline - Clock::now()).count();
    if (nLeft <= 0) {
      bInTime = false;
    } else {
      const timespec timeout = {static_cast<time_t>(nLeft / 1000000000),
                                static_cast<long>(nLeft % 1000000000)};
      FutexWait(&pQueue->nWakeWord, nWord, &timeout);
    }
  }
  lock.lock();
  --pQueue->nWaiters;
  pQueue->bWakePending = false;
  return bInTime;
}

// Wakes the owner of pQueue, asleep in SleepUnlocked; called without the lock, by the poster
// that set bWakePending. The queue is never freed, so it is still there; at worst its owner
// wakes for nothing.
void WakeOwner(Queue* pQueue) noexcept {
  pQueue->nWakeWord.fetch_add(1, std::memory_order_release);
  FutexWake(&pQueue->nWakeWord, 1);
}

enum class Retrieved { kMessage, kNone, kFailed };

// Copies the oldest message of *pRing that the filter chooses to *pMsg, and removes it when
// bRemove; false when none matches. pRing is the owner's batch (owner thread, no lock) or the
// posted messages (under the queue's lock).
bool TakeFrom(Queue* pQueue, MessageRing* pRing, MSG* pMsg, HWND hFilter, UINT nMin, UINT nMax,
              bool bRemove) noexcept {
  for (std::size_t i = 0; i < pRing->Size(); ++i) {
    if (!Matches(pRing->At(i), hFilter, nMin, nMax)) continue;
    *pMsg = pRing->At(i);
    if (bRemove) {
      pRing->Erase(i);
      if (pRing == &pQueue->taken) {
        pQueue->nTaken.store(pRing->Size(), std::memory_order_relaxed);
      }
    }
    return true;
  }
  return false;
}

// The common part of GetMessageA and PeekMessageA. Posted messages come first, in posting
// order; WM_QUIT from PostQuitMessage only when none of them matches, and whatever the filter.
// Takes the calling thread's queue lock.
Retrieved Retrieve(MSG* pMsg, HWND hFilter, UINT nMin, UINT nMax, bool bRemove, bool bWait) {
  if (pMsg == nullptr) {
    t_dwLastError = ERROR_INVALID_PARAMETER;
    return Retrieved::kFailed;
  }
  ArmQueueReaper();
  Queue* pQueue = CurrentQueue();
  if (pQueue == nullptr) {
    t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
    return Retrieved::kFailed;
  }
  // Another thread's window would never match here; say so instead of blocking for ever. Only
  // this thread destroys its windows, so the filter window stays valid while it waits.
  if (hFilter != nullptr && hFilter != kThreadMessagesOnly && OwnerOf(hFilter) != pQueue) {
    t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
    return Retrieved::kFailed;
  }
  // The owner's batch first, without the lock: it holds the oldest messages.
  if (TakeFrom(pQueue, &pQueue->taken, pMsg, hFilter, nMin, nMax, bRemove)) {
    return Retrieved::kMessage;
  }
  std::unique_lock<CFutexLock> lock(pQueue->mutex);
  for (;;) {
    // An empty batch takes every posted message in one swap, which moves nothing and allocates
    // nothing; a batch that still holds messages no filter chose leaves them where they are.
    if (pQueue->taken.Size() == 0 && pQueue->messages.Size() > 0) {
      pQueue->taken.Swap(pQueue->messages);
      pQueue->nTaken.store(pQueue->taken.Size(), std::memory_order_relaxed);
      if (TakeFrom(pQueue, &pQueue->taken, pMsg, hFilter, nMin, nMax, bRemove)) {
        return Retrieved::kMessage;
      }
    } else if (TakeFrom(pQueue, &pQueue->messages, pMsg, hFilter, nMin, nMax, bRemove)) {
      return Retrieved::kMessage;
    }
    if (pQueue->bQuit) {
      *pMsg = MSG{};
      pMsg->message = WM_QUIT;
      pMsg->wParam = static_cast<WPARAM>(pQueue->nQuitCode);
      pMsg->time = GetTickCount();
      if (bRemove) pQueue->bQuit = false;
      return Retrieved::kMessage;
    }
    if (!bWait) return Retrieved::kNone;
    SleepUnlocked(pQueue, lock, nullptr);
  }
}

// Blocks until the calling thread's queue holds a message (or a quit request), at most
// nTimeoutMs (INFINITE: without limit). Takes the calling thread's queue lock.
DWORD WaitForInput(DWORD nTimeoutMs) {
  ArmQueueReaper();
  Queue* pQueue = CurrentQueue();
  if (pQueue == nullptr) {
    t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
    return WAIT_FAILED;
  }
  std::unique_lock<CFutexLock> lock(pQueue->mutex);
  const auto HasInput = [pQueue] {
    return pQueue->taken.Size() > 0 || pQueue->messages.Size() > 0 || pQueue->bQuit;
  };
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(nTimeoutMs);
  bool bReady = HasInput();
  while (!bReady) {
    const bool bInTime = SleepUnlocked(pQueue, lock, nTimeoutMs == INFINITE ? nullptr : &deadline);
    bReady = HasInput();
    if (!bInTime) break;
  }
  return bReady ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

}  // namespace

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass) {
  if (lpWndClass == nullptr || lpWndClass->lpfnWndProc == nullptr ||
      IsAtomName(lpWndClass->lpszClassName)) {
    t_dwLastError = ERROR_INVALID_PARAMETER;
    return 0;
  }
  std::lock_guard<std::mutex> lock(G().registry);
  if (FindClass(lpWndClass->lpszClassName) != nullptr) {
    t_dwLastError = ERROR_CLASS_ALREADY_EXISTS;
    return 0;
  }
  if (G().nNextAtom > kLastAtom) {
    t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
  try {
    const ATOM atom = static_cast<ATOM>(G().nNextAtom);
    G().classes.push_back(WindowClass{lpWndClass->lpszClassName, lpWndClass->lpfnWndProc, atom, 0});
    ++G().nNextAtom;
    return atom;
  } catch (...) {
    t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
    return 0;
  }
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE /*hInstance*/) {
  std::lock_guard<std::mutex> lock(G().registry);
  WindowClass* pClass = FindClass(lpClassName);
  if (pClass == nullptr) {
    t_dwLastError = ERROR_CLASS_DOES_NOT_EXIST;
    return FALSE;
  }
  if (pClass->nWindows > 0) {
    t_dwLastError = ERROR_CLASS_HAS_WINDOWS;
    return FALSE;
  }
  G().classes.erase(G().classes.begin() + (pClass - G().classes.data()));
  return TRUE;
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle,
                            int X, int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam) {
  ArmQueueReaper();
  Queue* pQueue = CurrentQueue();
  if (pQueue == nullptr) {
    t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
    return nullptr;
  }
  // Room for the new window in the thread's list first, so that nothing fails once the window
  // exists.
  std::vector<uint32_t>& windows = pQueue->windows;
  if (windows.size() == windows.capacity()) {
    try {
      windows.reserve(windows.empty() ? 8 : 2 * windows.size());
    } catch (...) {
      t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
  }
  uint32_t n;
  WNDPROC pfnWndProc;
  {
    std::lock_guard<std::mutex> lock(G().registry);
    WindowClass* pClass = FindClass(lpClassName);
    if (pClass == nullptr) {
      t_dwLastError = ERROR_CANNOT_FIND_WND_CLASS;
      return nullptr;
    }
    // A parent means nothing more here than in a message-only window, but it must exist.
    if (hWndParent != nullptr && hWndParent != HWND_MESSAGE && OwnerOf(hWndParent) == nullptr) {
      t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
      return nullptr;
    }
    // Handles are never reused, so a stale handle stays invalid.
    n = G().nWindowsMade;
    if (n >= kChunks * kChunkSlots) {
      t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
      return nullptr;
    }
    std::atomic<WindowSlot*>& chunk = G().chunks[n / kChunkSlots];
    WindowSlot* pChunk = chunk.load(std::memory_order_relaxed);
    if (pChunk == nullptr) {
      pChunk = new (std::nothrow) WindowSlot[kChunkSlots];
      if (pChunk == nullptr) {
        t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
      }
      chunk.store(pChunk, std::memory_order_release);
    }
    WindowSlot& slot = pChunk[n % kChunkSlots];
    pfnWndProc = pClass->pfnWndProc;
    slot.pfnWndProc = pfnWndProc;
    slot.atom = pClass->atom;
    slot.bDestroying = false;
    slot.pOwner.store(pQueue, std::memory_order_release);
    ++G().nWindowsMade;
    ++pClass->nWindows;
  }
  windows.push_back(n);  // room was made above
  const HWND hWnd = HandleOf(n);
  CreateStruct create = {lpParam,
                         hInstance,
                         hMenu,
                         hWndParent,
                         nHeight,
                         nWidth,
                         Y,
                         X,
                         static_cast<LONG>(dwStyle),
                         lpWindowName,
                         lpClassName,
                         dwExStyle};
  // As in Win32, a window procedure that answers WM_CREATE with -1 refuses the window.
  if (pfnWndProc(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(hWnd);
    return nullptr;
  }
  return IsWindow(hWnd) ? hWnd : nullptr;  // it may have destroyed itself meanwhile
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  WindowSlot* pSlot = nullptr;
  Queue* pOwner = OwnerOf(hWnd, &pSlot);
  if (pOwner == nullptr) {
    t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
    return FALSE;
  }
  if (pOwner != t_pQueue) {
    t_dwLastError = ERROR_ACCESS_DENIED;
    return FALSE;
  }
  // From here on the window is the calling thread's, and only this thread can end it.
  if (pSlot->bDestroying) return TRUE;  // called again from its own WM_DESTROY
  pSlot->bDestroying = true;
  pSlot->pfnWndProc(hWnd, WM_DESTROY, 0, 0);
  KillWindow(pOwner, static_cast<uint32_t>((reinterpret_cast<uintptr_t>(hWnd) - kFirstWindow) / 2),
             *pSlot);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return OwnerOf(hWnd) != nullptr ? TRUE : FALSE; }

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (Msg == WM_CLOSE) DestroyWindow(hWnd);
  return 0;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  WindowSlot* pSlot = nullptr;
  Queue* pQueue;
  if (hWnd == nullptr) {
    ArmQueueReaper();
    pQueue = CurrentQueue();
    if (pQueue == nullptr) {
      t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
      return FALSE;
    }
  } else {
    pQueue = OwnerOf(hWnd, &pSlot);
    if (pQueue == nullptr) {
      t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
      return FALSE;
    }
  }
  const DWORD dwTime = GetTickCount();  // read before the lock, which the owner shares
  bool bWake;
  {
    std::lock_guard<CFutexLock> lock(pQueue->mutex);
    // The window may have gone since it was looked up: its owner ends it under this lock.
    if (pSlot != nullptr && pSlot->pOwner.load(std::memory_order_relaxed) != pQueue) {
      t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
      return FALSE;
    }
    // The owner's batch counts too: its messages still wait.
    if (pQueue->messages.Size() + pQueue->nTaken.load(std::memory_order_relaxed) >= kQueueLimit) {
      t_dwLastError = ERROR_NOT_ENOUGH_QUOTA;
      return FALSE;
    }
    const MSG msg = {hWnd, Msg, wParam, lParam, dwTime, {0, 0}};
    if (!pQueue->messages.PushBack(msg)) {
      t_dwLastError = ERROR_NOT_ENOUGH_MEMORY;
      return FALSE;
    }
    // A wake-up costs a system call: make one only when the owner is blocked waiting and no
    // other post has made one since it began to wait.
    bWake = pQueue->nWaiters > 0 && !pQueue->bWakePending;
    if (bWake) pQueue->bWakePending = true;
  }
  // Woken once the lock is let go, so that the owner does not wake only to wait for it.
  if (bWake) WakeOwner(pQueue);
  return TRUE;
}

BOOL WINAPI GetMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  switch (Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true, true)) {
    case Retrieved::kMessage:
      return lpMsg->message == WM_QUIT ? FALSE : TRUE;
    case Retrieved::kNone:
    case Retrieved::kFailed:
      break;
  }
  return -1;
}

BOOL WINAPI PeekMessageA(MSG* lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                         UINT wRemoveMsg) {
  const bool bRemove = (wRemoveMsg & PM_REMOVE) != 0;
  return Retrieve(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, bRemove, false) == Retrieved::kMessage
             ? TRUE
             : FALSE;
}

BOOL WINAPI TranslateMessage(const MSG* /*lpMsg*/) { return FALSE; }

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (lpMsg == nullptr || lpMsg->hwnd == nullptr) return 0;
  // No lock: a window that is the calling thread's stays so until this thread ends it.
  WindowSlot* pSlot = nullptr;
  const Queue* pOwner = OwnerOf(lpMsg->hwnd, &pSlot);
  if (pOwner == nullptr) {
    t_dwLastError = ERROR_INVALID_WINDOW_HANDLE;
    return 0;
  }
  if (pOwner != t_pQueue) {
    t_dwLastError = ERROR_MESSAGE_SYNC_ONLY;
    return 0;
  }
  return pSlot->pfnWndProc(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode) {
  ArmQueueReaper();
  Queue* pQueue = CurrentQueue();
  if (pQueue == nullptr) return;
  bool bWake;
  {
    std::lock_guard<CFutexLock> lock(pQueue->mutex);
    pQueue->bQuit = true;
    pQueue->nQuitCode = nExitCode;
    bWake = pQueue->nWaiters > 0 && !pQueue->bWakePending;
    if (bWake) pQueue->bWakePending = true;
  }
  if (bWake) WakeOwner(pQueue);
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (hModule != nullptr && hModule != kExecutableModule) {
    t_dwLastError = ERROR_MOD_NOT_FOUND;
    return 0;
  }
  if (lpFilename == nullptr || nSize == 0) {
    t_dwLastError = ERROR_INSUFFICIENT_BUFFER;
    return 0;
  }
  char szPath[4096];
  const ssize_t nRead = readlink("/proc/self/exe", szPath, sizeof(szPath));
  if (nRead <= 0 || static_cast<std::size_t>(nRead) >= sizeof(szPath)) {
    t_dwLastError = ERROR_FILE_NOT_FOUND;
    return 0;
  }
  const auto nLength = static_cast<DWORD>(nRead);
  if (nLength < nSize) {
    std::memcpy(lpFilename, szPath, nLength);
    lpFilename[nLength] = '\0';
    return nLength;
  }
  // As Win32 does since Vista: cut, terminated, the buffer's size returned.
  std::memcpy(lpFilename, szPath, nSize - 1);
  lpFilename[nSize - 1] = '\0';
  t_dwLastError = ERROR_INSUFFICIENT_BUFFER;
  return nSize;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (lpModuleName == nullptr) return kExecutableModule;
  t_dwLastError = ERROR_MOD_NOT_FOUND;
  return nullptr;
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  void* pLibrary =
      lpLibFileName == nullptr ? nullptr : dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
  if (pLibrary == nullptr) t_dwLastError = ERROR_MOD_NOT_FOUND;
  return static_cast<HMODULE>(pLibrary);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  void* pLibrary = hModule == kExecutableModule ? RTLD_DEFAULT : static_cast<void*>(hModule);
  void* pSymbol =
      hModule == nullptr || lpProcName == nullptr ? nullptr : dlsym(pLibrary, lpProcName);
  if (pSymbol == nullptr) {
    t_dwLastError = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(pSymbol);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  if (hLibModule == nullptr || hLibModule == kExecutableModule || dlclose(hLibModule) != 0) {
    t_dwLastError = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  return TRUE;
}

DWORD WINAPI GetLastError(void) { return t_dwLastError; }

void WINAPI SetLastError(DWORD dwErrCode) { t_dwLastError = dwErrCode; }

DWORD WINAPI GetCurrentThreadId(void) {
  if (t_dwThreadId == 0) t_dwThreadId = static_cast<DWORD>(syscall(SYS_gettid));
  return t_dwThreadId;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL bWaitAll,
                                       DWORD dwMilliseconds, DWORD dwWakeMask) {
  if (nCount != 0 || pHandles != nullptr || bWaitAll || dwWakeMask != QS_ALLINPUT) {
    t_dwLastError = ERROR_INVALID_PARAMETER;
    return WAIT_FAILED;
  }
  return WaitForInput(dwMilliseconds);
}

DWORD WINAPI GetTickCount(void) {
  // The coarse clock is several times cheaper, and Windows' own tick is 10-16 ms coarse.
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  const auto nMs = static_cast<unsigned long long>(now.tv_sec) * 1000u +
                   static_cast<unsigned long long>(now.tv_nsec) / 1000000u;
  return static_cast<DWORD>(nMs);  // wraps after 49.7 days, as on Windows
}

void WINAPI Sleep(DWORD dwMilliseconds) {
  if (dwMilliseconds == 0) {
    sched_yield();
    return;
  }
  if (dwMilliseconds == kInfiniteSleep) {
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds));
}

}  // extern "C"

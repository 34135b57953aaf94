// A window pumped by a thread of its own, and posters that never let more than kInFlight of
// their messages wait in its queue: the emulation refuses posts once 10,000 wait, so a bare
// posting loop would mostly measure refusals. Used by the Linux and the Windows benchmarks.
#ifndef NORLEN_BENCH_FLOW_WINDOW_H_
#define NORLEN_BENCH_FLOW_WINDOW_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "norlen.h"
#include "platform/win.h"

class CFlowWindow {
 public:
  static constexpr uint64_t kInFlight = 4096;

  CFlowWindow() {
    s_pConsumed = &m_nConsumed;
    m_thread = std::thread([this] {
      WNDCLASSA wc = {};
      wc.lpfnWndProc = Proc;
      wc.lpszClassName = "NorlenBenchFlow";
      RegisterClassA(&wc);
      m_hWnd.store(CreateWindowExA(0, "NorlenBenchFlow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   nullptr, nullptr));
      MSG msg;
      while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
      DestroyWindow(m_hWnd.load());
    });
    while (m_hWnd.load() == nullptr) std::this_thread::yield();
  }
  CFlowWindow(const CFlowWindow&) = delete;
  CFlowWindow& operator=(const CFlowWindow&) = delete;
  ~CFlowWindow() {
    PostMessageA(m_hWnd.load(), WM_QUIT, 0, 0);
    m_thread.join();
    s_pConsumed = nullptr;
  }

  HWND Handle() const { return m_hWnd.load(); }

  // nThreads threads call post(thread) nPerThread times each, every one of them announcing one
  // WM_QZNOTIFY to this window; returns once the window procedure has seen them all. False when
  // a post failed or the messages did not all arrive within 30 s.
  template <class Post>
  bool Run(int nThreads, uint64_t nPerThread, Post post) {
    const uint64_t nStart = m_nConsumed.load(std::memory_order_acquire);
    std::atomic<uint64_t> nFailed{0};
    // Thread i keeps its own count p_i below (kInFlight + consumed) / n; summed over the
    // threads, fewer than kInFlight messages wait, without a shared counter of posts.
    const auto Poster = [&](int nThread) {
      const uint64_t nShare = static_cast<uint64_t>(nThreads);
      uint64_t nPosted = 0;
      uint64_t nSeen = 0;
      for (uint64_t i = 0; i < nPerThread; ++i) {
        while ((nPosted + 1) * nShare > kInFlight + nSeen) {
          nSeen = m_nConsumed.load(std::memory_order_acquire) - nStart;
          if ((nPosted + 1) * nShare > kInFlight + nSeen) std::this_thread::yield();
        }
        if (post(nThread)) {
          ++nPosted;
        } else {
          nFailed.fetch_add(1, std::memory_order_relaxed);
        }
      }
    };
    if (nThreads == 1) {
      Poster(0);
    } else {
      std::vector<std::thread> posters;
      for (int t = 0; t < nThreads; ++t) posters.emplace_back(Poster, t);
      for (std::thread& t : posters) t.join();
    }
    const uint64_t nExpected = nStart + static_cast<uint64_t>(nThreads) * nPerThread -
                               nFailed.load(std::memory_order_relaxed);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (m_nConsumed.load(std::memory_order_acquire) < nExpected) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return nFailed.load(std::memory_order_relaxed) == 0;
  }

 private:
  static LRESULT CALLBACK Proc(HWND hWnd, UINT nMessage, WPARAM wParam, LPARAM lParam) {
    if (nMessage == WM_QZNOTIFY) {
      // Only the pumping thread writes the count.
      s_pConsumed->store(s_pConsumed->load(std::memory_order_relaxed) + 1,
                         std::memory_order_release);
      return 0;
    }
    return DefWindowProcA(hWnd, nMessage, wParam, lParam);
  }

  static inline std::atomic<uint64_t>* s_pConsumed = nullptr;
  std::atomic<uint64_t> m_nConsumed{0};
  std::atomic<HWND> m_hWnd{nullptr};
  std::thread m_thread;
};

#endif  // NORLEN_BENCH_FLOW_WINDOW_H_

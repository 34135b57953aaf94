/*
 * A second thread sleeps on m_cvDone until the destructor sets m_bDone or the limit passes, and in
 * the latter case ends the whole process.
 */
#include "support/watchdog.h"

#include <cstdio>
#include <cstdlib>

// m_thread is declared last, so the members Watch uses exist before it starts.
Watchdog::Watchdog(const char* pszWhat, std::chrono::seconds limit)
    : m_what(pszWhat), m_thread([this, limit] { Watch(limit); }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bDone = true;
  }
  m_cvDone.notify_all();
  m_thread.join();
}

void Watchdog::Watch(std::chrono::seconds limit) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (m_cvDone.wait_for(lock, limit, [this] { return m_bDone; })) return;
  std::fprintf(stderr, "watchdog: '%s' did not finish within %lld s: hung\n", m_what.c_str(),
               static_cast<long long>(limit.count()));
  std::fflush(stderr);
  // Runs no destructors or exit handlers, which could block on the hung threads.
  std::_Exit(3);
}

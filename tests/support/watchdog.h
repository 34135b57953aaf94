// Bounds a scenario in time. A thread fault hangs rather than fails: when the scenario is not
// over in time, the watchdog says which one hung and ends the program with exit code 3.
#ifndef NORLEN_TESTS_SUPPORT_WATCHDOG_H_
#define NORLEN_TESTS_SUPPORT_WATCHDOG_H_

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
 public:
  // Starts watching; pszWhat names the scenario in the message. Any thread.
  Watchdog(const char* pszWhat, std::chrono::seconds limit);
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;
  // Stops watching (the scenario ended in time). The thread that made it.
  ~Watchdog();

 private:
  void Watch(std::chrono::seconds limit);

  std::string m_what;
  std::mutex m_mutex;
  std::condition_variable m_cvDone;
  bool m_bDone = false;
  std::thread m_thread;
};

#endif  // NORLEN_TESTS_SUPPORT_WATCHDOG_H_

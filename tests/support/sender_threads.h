// Threads that stand for the messaging library's event sources: each thread t calls
// send(t, seq) for seq = 0, 1, 2, ... until send returns false or the group is stopped.
#ifndef NORLEN_TESTS_SUPPORT_SENDER_THREADS_H_
#define NORLEN_TESTS_SUPPORT_SENDER_THREADS_H_

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

class SenderThreads {
 public:
  using Send = std::function<bool(int nSender, int nSeq)>;

  // Starts nThreads threads at once. send must be safe to call from several threads.
  SenderThreads(int nThreads, Send send);
  SenderThreads(const SenderThreads&) = delete;
  SenderThreads& operator=(const SenderThreads&) = delete;
  // Stops and joins.
  ~SenderThreads();

  // Asks every thread to end after its current call. Any thread.
  void Stop() { m_bStop.store(true); }
  // Waits for every thread to end (after Stop, or once send returned false everywhere).
  void Join();
  // Threads that have ended. Any thread.
  int Ended() const { return m_nEnded.load(); }

 private:
  Send m_send;
  std::atomic<bool> m_bStop{false};
  std::atomic<int> m_nEnded{0};
  std::vector<std::thread> m_threads;
};

#endif  // NORLEN_TESTS_SUPPORT_SENDER_THREADS_H_

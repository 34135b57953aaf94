// The soak's event sources: threads that stand for the messaging library's feeds and call
// PlexomSim_Notify back to back, each call one ticket. Tickets are handed out in order below a
// gate that the main thread raises, so it can let the senders run dry, do something with no
// notification under way, and let them go on.
#ifndef NORLEN_TOOLS_SOAK_SENDER_POOL_H_
#define NORLEN_TOOLS_SOAK_SENDER_POOL_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// What the senders sent, by record kind (10: texts), and the calls whose status was not 0.
struct SenderTally {
  uint64_t nSent[11] = {};
  uint64_t nFailed = 0;
};

class SenderPool {
 public:
  // Starts nThreads threads for tickets 0 to nTotal - 1; the gate starts closed (at 0).
  SenderPool(int nThreads, uint64_t nTotal);
  SenderPool(const SenderPool&) = delete;
  SenderPool& operator=(const SenderPool&) = delete;
  // Lets the remaining tickets go and waits for every thread.
  ~SenderPool();

  // Lets the senders take tickets below nGate (at most nTotal). Main thread.
  void OpenUpTo(uint64_t nGate);
  // Tickets whose call has returned. Any thread.
  uint64_t Completed() const { return m_nCompleted.load(); }
  // Completed calls of the slots that mark the sink active (every slot but the text's). Any
  // thread.
  uint64_t CompletedActive() const { return m_nCompletedActive.load(); }
  // Waits for every thread to end; only after OpenUpTo(nTotal). Main thread.
  void Join();
  // The sums of every thread's counts; only after Join.
  SenderTally Tally() const;

 private:
  void Run(int nSender);
  // The next ticket, waiting while the gate is closed; false when every ticket is taken.
  bool Claim(uint64_t* pTicket);

  const uint64_t m_nTotal;
  std::mutex m_mutex;
  std::condition_variable m_cvGate;
  uint64_t m_nNext = 0;
  uint64_t m_nGate = 0;
  std::atomic<uint64_t> m_nCompleted{0};
  std::atomic<uint64_t> m_nCompletedActive{0};
  std::vector<SenderTally> m_tallies;  // one per thread, written only by it
  std::vector<std::thread> m_threads;
};

#endif  // NORLEN_TOOLS_SOAK_SENDER_POOL_H_

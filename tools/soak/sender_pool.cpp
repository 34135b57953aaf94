/*
 * Each thread claims a ticket under the mutex, sends its call outside it and counts the outcome in
 * its own tally.
 */
#include "sender_pool.h"

#include "norlen.h"
#include "stamp.h"

SenderPool::SenderPool(int nThreads, uint64_t nTotal)
    : m_nTotal(nTotal), m_tallies(static_cast<std::size_t>(nThreads)) {
  // m_tallies has its full size before the first thread starts, so the reference that Run holds
  // stays valid.
  for (int t = 0; t < nThreads; ++t) m_threads.emplace_back([this, t] { Run(t); });
}

SenderPool::~SenderPool() {
  // Threads waiting at a closed gate would never end, and Join would hang.
  OpenUpTo(m_nTotal);
  Join();
}

void SenderPool::OpenUpTo(uint64_t nGate) {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nGate = nGate < m_nTotal ? nGate : m_nTotal;
  }
  m_cvGate.notify_all();
}

void SenderPool::Join() {
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
}

SenderTally SenderPool::Tally() const {
  SenderTally sum;
  for (const SenderTally& tally : m_tallies) {
    for (int k = 0; k < 11; ++k) sum.nSent[k] += tally.nSent[k];
    sum.nFailed += tally.nFailed;
  }
  return sum;
}

bool SenderPool::Claim(uint64_t* pTicket) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // The second condition releases the waiting threads once the tickets run out, when m_nNext has
  // reached both gate and total.
  m_cvGate.wait(lock, [this] { return m_nNext < m_nGate || m_nNext >= m_nTotal; });
  if (m_nNext >= m_nTotal) return false;
  *pTicket = m_nNext++;
  return true;
}

void SenderPool::Run(int nSender) {
  SenderTally& tally = m_tallies[static_cast<std::size_t>(nSender)];
  StampCall notify;
  uint64_t nTicket = 0;
  while (Claim(&nTicket)) {
    MakeStamp(kFeedMix, nTicket, nSender, &notify);
    if (SendStampCall(notify) == 0) {
      ++tally.nSent[notify.nKind];
    } else {
      ++tally.nFailed;
    }
    // Raised before m_nCompleted, so whoever sees a ticket completed also finds it counted here.
    if (notify.nSlot != NORLEN_SLOT_TEXT) m_nCompletedActive.fetch_add(1);
    m_nCompleted.fetch_add(1);
  }
}

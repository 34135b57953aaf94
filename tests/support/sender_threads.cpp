/*
 * Runs send on each thread until it returns false or the stop flag is set; destruction stops and
 * then joins, so no thread outlives the members.
 */
#include "support/sender_threads.h"

#include <utility>

SenderThreads::SenderThreads(int nThreads, Send send) : m_send(std::move(send)) {
  for (int t = 0; t < nThreads; ++t) {
    m_threads.emplace_back([this, t] {
      for (int nSeq = 0; !m_bStop.load() && m_send(t, nSeq); ++nSeq) {
      }
      m_nEnded.fetch_add(1);
    });
  }
}

SenderThreads::~SenderThreads() {
  Stop();
  Join();
}

void SenderThreads::Join() {
  for (std::thread& thread : m_threads) {
    if (thread.joinable()) thread.join();
  }
}

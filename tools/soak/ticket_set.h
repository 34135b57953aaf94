// Which tickets have been read at least once: one bit per ticket, allocated up front so that
// the soak's own bookkeeping does not grow while it measures memory.
#ifndef NORLEN_TOOLS_SOAK_TICKET_SET_H_
#define NORLEN_TOOLS_SOAK_TICKET_SET_H_

#include <cstdint>
#include <vector>

class TicketSet {
 public:
  explicit TicketSet(uint64_t nTickets) : m_bits((nTickets + 63) / 64, 0) {}

  // Marks the ticket (below the constructor's count); returns whether it was marked before.
  bool TestAndSet(uint64_t nTicket) {
    uint64_t& word = m_bits[nTicket / 64];
    const uint64_t bit = uint64_t{1} << (nTicket % 64);
    const bool bWas = (word & bit) != 0;
    word |= bit;
    return bWas;
  }

 private:
  std::vector<uint64_t> m_bits;
};

#endif  // NORLEN_TOOLS_SOAK_TICKET_SET_H_

// The host's side of a request: reads the request in the section, carries it out on the 32-bit
// library (or the stand-in's controls) and writes the answer beside it.
#ifndef NORLEN_BRIDGE_HOST_HOST_REQUESTS_H_
#define NORLEN_BRIDGE_HOST_HOST_REQUESTS_H_

#include <cstdint>

#include "bridge/channel.h"
#include "platform/win.h"

namespace bridge {

class CHostRequests {
 public:
  explicit CHostRequests(void* pView) noexcept;
  // Carries out the request in the section and writes its answer. The host's one thread.
  void Serve() noexcept;

 private:
  // Text i of the request, or null for a null text.
  const char* TextArg(int i) const noexcept;
  // The operation itself; writes the answer's outputs and data, returns its result.
  int64_t Carry(const Request& request, Answer* pAnswer) noexcept;
  int64_t Simulate(const Request& request, Answer* pAnswer) noexcept;
  int64_t Feed(bool bNotify, int64_t nCount, HWND hWnd) noexcept;
  int64_t QueryLoop(int32_t nRecCount, int64_t nCount) noexcept;

  Header* const m_pHeader;
  unsigned char* const m_pData;
};

}  // namespace bridge

#endif  // NORLEN_BRIDGE_HOST_HOST_REQUESTS_H_

// The 64-bit library's link to its host: starts norlen-host, shares the section with it and
// carries one request at a time to it. Round trips are serialised by the link's own lock; a
// pull reads the ring in the section without one.
#ifndef NORLEN_BRIDGE_CLIENT_HOST_LINK_H_
#define NORLEN_BRIDGE_CLIENT_HOST_LINK_H_

#include <atomic>
#include <cstdint>
#include <mutex>

#include "bridge/channel.h"
#include "platform/win.h"

namespace bridge {

// What a request carries besides its operation: numbers, up to three texts (null stays null)
// and one block of bytes, copied to the start of the data area.
struct CallArgs {
  int64_t nArg[kArgs] = {};
  const char* pszText[kTexts] = {};
  int nTextLength[kTexts] = {-1, -1, -1};  // -1: up to the NUL
  const void* pBlock = nullptr;
  uint32_t nBlock = 0;
};

// What an answer holds, valid while the callback that receives it runs.
struct CallAnswer {
  int64_t nResult;
  const int64_t* pOut;
  const unsigned char* pData;
  uint32_t nData;
};

class CHostLink {
 public:
  // How long a host may take to be ready, and to answer one request, before it counts as lost.
  static constexpr DWORD kReadyTimeoutMs = 20000;
  static constexpr DWORD kAnswerTimeoutMs = 10000;

  CHostLink() noexcept = default;
  CHostLink(const CHostLink&) = delete;
  CHostLink& operator=(const CHostLink&) = delete;

  // Starts a host unless one serves already: a fresh section and two events, unnamed, whose
  // handles the host copies out of this process, then the host's process
  // (x86\norlen-host.exe beside this module). True once it is ready, false (nothing left
  // running) when it cannot be started or is not ready within kReadyTimeoutMs. Client thread,
  // while no other export runs.
  bool Start() noexcept;
  // A host started and not lost.
  bool Serving() const noexcept { return m_bServing.load(std::memory_order_acquire); }
  // The host has ended (or stopped answering) since it was started.
  bool Lost() const noexcept { return m_bLost.load(std::memory_order_acquire); }

  // One round trip: writes the request, waits for the answer (or the host's end) and hands
  // the answer to read. False, without calling read, when no host serves or it is lost on the
  // way; a host that does not answer within kAnswerTimeoutMs is ended and counts as lost. Any
  // thread; one request at a time.
  template <typename Read>
  bool Call(Op op, const CallArgs& args, Read read) noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    CallAnswer answer{};
    if (!Exchange(op, args, &answer)) return false;
    read(answer);
    return true;
  }
  bool Call(Op op, const CallArgs& args, int64_t* pResult = nullptr) noexcept {
    return Call(op, args, [&](const CallAnswer& answer) {
      if (pResult != nullptr) *pResult = answer.nResult;
    });
  }

  // The ring in the section while a host serves, else null. Any thread.
  NorlenSharedRing* Ring() const noexcept { return Serving() ? m_pRing : nullptr; }

  // This module is being unloaded while its process lives on: tells the host to stop the
  // library and end, without waiting. Loader lock held: no other call.
  void Detach() noexcept;

  // The process of the host now serving, or null (for tests that end it).
  HANDLE HostProcess() const noexcept { return m_hHost; }

 private:
  bool Exchange(Op op, const CallArgs& args, CallAnswer* pAnswer) noexcept;
  void MarkLost() noexcept;
  // Closes what the last host used. Only while no other export runs.
  void Close() noexcept;
  static void CALLBACK OnHostEnded(void* pLink, BOOLEAN bTimedOut);

  std::mutex m_mutex;
  std::atomic<bool> m_bServing{false};
  std::atomic<bool> m_bLost{false};
  HANDLE m_hSection = nullptr;
  void* m_pView = nullptr;
  NorlenSharedRing* m_pRing = nullptr;
  HANDLE m_hRequest = nullptr;
  HANDLE m_hAnswer = nullptr;
  HANDLE m_hHost = nullptr;
  HANDLE m_hWait = nullptr;
  uint32_t m_nSerial = 0;
};

// The module's one link.
CHostLink& TheHostLink() noexcept;

}  // namespace bridge

#endif  // NORLEN_BRIDGE_CLIENT_HOST_LINK_H_

// norlen-host: the 32-bit process that serves a 64-bit client of Norlen. The client starts it
// with its process id and the values of three of its handles (the section, the request event,
// the answer event); the host takes copies of them from the client, hands the section's ring to
// the 32-bit library and carries out one request at a time until the client ends or is
// unloaded. The library then posts its messages straight to the client's window.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "bridge/channel.h"
#include "bridge/host/host_requests.h"
#include "norlen_host.h"
#include "platform/win.h"

namespace {

HANDLE HandleFrom(HANDLE hClient, const char* pszValue) {
  const auto nValue = static_cast<uintptr_t>(std::strtoull(pszValue, nullptr, 10));
  HANDLE hOwn = nullptr;
  if (!DuplicateHandle(hClient, reinterpret_cast<HANDLE>(nValue), GetCurrentProcess(), &hOwn, 0,
                       FALSE, DUPLICATE_SAME_ACCESS)) {
    return nullptr;
  }
  return hOwn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const auto nClientPid = static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10));
  HANDLE hClient = OpenProcess(PROCESS_DUP_HANDLE | SYNCHRONIZE, FALSE, nClientPid);
  if (hClient == nullptr) return 3;
  HANDLE hSection = HandleFrom(hClient, argv[2]);
  HANDLE hRequest = HandleFrom(hClient, argv[3]);
  HANDLE hAnswer = HandleFrom(hClient, argv[4]);
  if (hSection == nullptr || hRequest == nullptr || hAnswer == nullptr) return 4;
  void* pView = MapViewOfFile(hSection, FILE_MAP_ALL_ACCESS, 0, 0, bridge::kSectionSize);
  if (pView == nullptr) return 5;
  bridge::Header* pHeader = bridge::HeaderOf(pView);
  if (pHeader->nMagic != bridge::kMagic || pHeader->nVersion != bridge::kVersion) return 6;
  pHeader->szClientModule[sizeof(pHeader->szClientModule) - 1] = '\0';

  NorlenHostAttach attach{};
  attach.cbSize = sizeof(attach);
  attach.nRingSize = sizeof(NorlenSharedRing);
  attach.pRing = bridge::RingOf(pView);
  attach.pszClientModule = pHeader->szClientModule[0] != '\0' ? pHeader->szClientModule : nullptr;
  if (!QZMHostAttach(&attach)) return 7;

  pHeader->nHostPid = GetCurrentProcessId();
  pHeader->bHostReady.store(1);
  SetEvent(hAnswer);

  bridge::CHostRequests requests(pView);
  HANDLE waits[2] = {hRequest, hClient};
  for (;;) {
    const DWORD nWait = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    // The client ended (or was unloaded): stop the library as its QZMFini would have.
    if (nWait != WAIT_OBJECT_0 || pHeader->bClientGone.load() != 0) break;
    requests.Serve();
    SetEvent(hAnswer);
  }
  QZMFini();
  return 0;
}

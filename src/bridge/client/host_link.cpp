#include "bridge/client/host_link.h"

#include <cstdio>
#include <cstring>

namespace bridge {

namespace {

// The folder of this module (the DLL, or the program that links the library in), with its
// closing backslash; empty when it cannot be had.
bool ModuleFolder(char* pszFolder, DWORD nSize) noexcept {
  HMODULE hModule = nullptr;
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCSTR>(&TheHostLink), &hModule)) {
    return false;
  }
  const DWORD nLength = GetModuleFileNameA(hModule, pszFolder, nSize);
  if (nLength == 0 || nLength >= nSize) return false;
  char* pLast = std::strrchr(pszFolder, '\\');
  if (pLast == nullptr) return false;
  pLast[1] = '\0';
  return true;
}

uint64_t HandleValue(HANDLE h) noexcept {
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(h));
}

}  // namespace

CHostLink& TheHostLink() noexcept {
  static CHostLink link;
  return link;
}

void CHostLink::Close() noexcept {
  if (m_hWait != nullptr) UnregisterWaitEx(m_hWait, INVALID_HANDLE_VALUE);
  if (m_pView != nullptr) UnmapViewOfFile(m_pView);
  for (HANDLE h : {m_hSection, m_hRequest, m_hAnswer, m_hHost}) {
    if (h != nullptr) CloseHandle(h);
  }
  m_hWait = m_hSection = m_hRequest = m_hAnswer = m_hHost = nullptr;
  m_pView = nullptr;
  m_pRing = nullptr;
}

bool CHostLink::Start() noexcept {
  if (Serving()) return true;
  m_bLost.store(false);
  Close();
  char szHost[MAX_PATH + 32];
  if (!ModuleFolder(szHost, MAX_PATH)) return false;
  std::strcat(szHost, "x86\\norlen-host.exe");

  const uint64_t nSize = kSectionSize;
  m_hSection =
      CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT,
                         static_cast<DWORD>(nSize >> 32), static_cast<DWORD>(nSize), nullptr);
  m_hRequest = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  m_hAnswer = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (m_hSection == nullptr || m_hRequest == nullptr || m_hAnswer == nullptr) {
    Close();
    return false;
  }
  m_pView = MapViewOfFile(m_hSection, FILE_MAP_ALL_ACCESS, 0, 0, kSectionSize);
  if (m_pView == nullptr) {
    Close();
    return false;
  }
  Header* pHeader = HeaderOf(m_pView);
  pHeader->nMagic = kMagic;
  pHeader->nVersion = kVersion;
  pHeader->nDataCapacity = kDataCapacity;
  const DWORD nName =
      GetModuleFileNameA(nullptr, pHeader->szClientModule, sizeof(pHeader->szClientModule));
  if (nName == 0 || nName >= sizeof(pHeader->szClientModule)) pHeader->szClientModule[0] = '\0';
  m_pRing = RingOf(m_pView);

  // The handles stay this process's own: the host copies them out by their values.
  char szCommand[sizeof(szHost) + 96];
  std::snprintf(szCommand, sizeof(szCommand), "\"%s\" %lu %llu %llu %llu", szHost,
                GetCurrentProcessId(), static_cast<unsigned long long>(HandleValue(m_hSection)),
                static_cast<unsigned long long>(HandleValue(m_hRequest)),
                static_cast<unsigned long long>(HandleValue(m_hAnswer)));
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(szHost, szCommand, nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                      nullptr, &startup, &process)) {
    Close();
    return false;
  }
  CloseHandle(process.hThread);
  m_hHost = process.hProcess;
  HANDLE waits[2] = {m_hAnswer, m_hHost};
  const DWORD nWait = WaitForMultipleObjects(2, waits, FALSE, kReadyTimeoutMs);
  if (nWait != WAIT_OBJECT_0 || pHeader->bHostReady.load() == 0) {
    TerminateProcess(m_hHost, 1);
    Close();
    return false;
  }
  // A host that ends is seen at once, also by the pulls, which make no call.
  RegisterWaitForSingleObject(&m_hWait, m_hHost, &CHostLink::OnHostEnded, this, INFINITE,
                              WT_EXECUTEONLYONCE);
  m_bServing.store(true, std::memory_order_release);
  return true;
}

void CALLBACK CHostLink::OnHostEnded(void* pLink, BOOLEAN) {
  static_cast<CHostLink*>(pLink)->MarkLost();
}

void CHostLink::MarkLost() noexcept {
  if (m_bServing.exchange(false)) m_bLost.store(true, std::memory_order_release);
}

bool CHostLink::Exchange(Op op, const CallArgs& args, CallAnswer* pAnswer) noexcept {
  if (!Serving()) return false;
  Header* pHeader = HeaderOf(m_pView);
  unsigned char* pData = DataOf(m_pView);
  Request request{};
  request.nOp = static_cast<uint32_t>(op);
  request.nSerial = ++m_nSerial;
  std::memcpy(request.nArg, args.nArg, sizeof(request.nArg));
  uint32_t nUsed = 0;
  if (args.nBlock > 0) {
    if (args.pBlock == nullptr || args.nBlock > kDataCapacity) return false;
    std::memcpy(pData, args.pBlock, args.nBlock);
    nUsed = args.nBlock;
  }
  for (int i = 0; i < kTexts; ++i) {
    request.text[i].nLength = -1;
    const char* pszText = args.pszText[i];
    if (pszText == nullptr) continue;
    const std::size_t nLength =
        args.nTextLength[i] >= 0 ? std::size_t(args.nTextLength[i]) : std::strlen(pszText);
    if (nLength + 1 > kDataCapacity - nUsed) return false;
    std::memcpy(pData + nUsed, pszText, nLength);
    pData[nUsed + nLength] = '\0';
    request.text[i].nOffset = nUsed;
    request.text[i].nLength = static_cast<int32_t>(nLength);
    nUsed += static_cast<uint32_t>(nLength + 1);
  }
  request.nData = nUsed;
  pHeader->request = request;
  SetEvent(m_hRequest);
  HANDLE waits[2] = {m_hAnswer, m_hHost};
  const DWORD nWait = WaitForMultipleObjects(2, waits, FALSE, kAnswerTimeoutMs);
  if (nWait != WAIT_OBJECT_0) {
    // Ended, or hung: either way no later call may wait for it.
    if (nWait == WAIT_TIMEOUT) TerminateProcess(m_hHost, 1);
    MarkLost();
    return false;
  }
  const Answer& answer = pHeader->answer;
  if (answer.nSerial != request.nSerial || answer.nData > kDataCapacity) {
    MarkLost();
    return false;
  }
  pAnswer->nResult = answer.nResult;
  pAnswer->pOut = answer.nOut;
  pAnswer->pData = pData;
  pAnswer->nData = answer.nData;
  return true;
}

void CHostLink::Detach() noexcept {
  // The wait's callback is this module's code: it must not run once the module is gone. Not
  // waited for (the loader lock is held); the callback only stores a flag.
  if (m_hWait != nullptr) UnregisterWaitEx(m_hWait, nullptr);
  m_hWait = nullptr;
  if (Serving()) {
    HeaderOf(m_pView)->bClientGone.store(1);
    SetEvent(m_hRequest);
  }
  // The process may live on without this module: the view and the handles go with it. The host
  // holds its own, so it still sees the request.
  Close();
}

}  // namespace bridge

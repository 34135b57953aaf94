// On Windows built with the library's own entry point, so that the unload runs as it does for
// Norlen: the entry point marks the module as unloading, then static objects go, under the
// loader lock. On Linux static objects go inside dlclose, and nothing marks the unload.
#include "platform/afx.h"
#include "platform/module.h"
#include "unload_probe.h"

namespace {

class CProbeWorker {
 public:
  CProbeWorker() = default;
  CProbeWorker(const CProbeWorker&) = delete;
  CProbeWorker& operator=(const CProbeWorker&) = delete;

  // Stops the worker as an owner does at unload: signal, wait, read the exit code, delete.
  ~CProbeWorker() {
    if (m_pThread == nullptr) return;
    m_stop.SetEvent();
    m_pReport->dwWait = m_pThread->Wait(5000);
    m_pThread->GetExitCode(&m_pReport->dwExitCode);
    m_pReport->bUnloading = ModuleIsUnloading();
    delete m_pThread;
  }

  int Start(UnloadReport* pReport) {
    m_pReport = pReport;
    m_pThread = AfxBeginThread(Body, this);
    if (m_pThread == nullptr) return 0;
    return m_started.Wait(kInfinite) == kWaitObject0 ? 1 : 0;
  }

 private:
  static unsigned Body(void* pParam) {
    auto* pWorker = static_cast<CProbeWorker*>(pParam);
    pWorker->m_pReport->dwThreadId = GetCurrentThreadId();
    pWorker->m_started.SetEvent();
    pWorker->m_stop.Wait(kInfinite);
    return kProbeExitCode;
  }

  CEvent m_started{false, true};
  CEvent m_stop{false, true};
  CWinThread* m_pThread = nullptr;
  UnloadReport* m_pReport = nullptr;
};

CProbeWorker g_worker;

}  // namespace

extern "C" int StartWorker(UnloadReport* pReport) { return g_worker.Start(pReport); }

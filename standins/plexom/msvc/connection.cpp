/*
 * Ties an engine application to a C++ owner that also keeps the last text handed in, replaced
 * under a lock so that threads can share a connection.
 */
#include "connection.h"

namespace plexom_msvc {

CConnection* CConnection::New() {
  void* pCore = PlexomCore_NewApplication();
  if (pCore == nullptr) return nullptr;
  try {
    return new CConnection(pCore);
  } catch (...) {
    // ~CConnection does not run for an object that was never built, so pCore is ended here.
    PlexomCore_DeleteApplication(pCore);
    return nullptr;
  }
}

CConnection::CConnection(void* pCore) : m_pCore(pCore) { InitializeCriticalSection(&m_csKept); }

CConnection::~CConnection() {
  PlexomCore_DeleteApplication(m_pCore);
  DeleteCriticalSection(&m_csKept);
}

void CConnection::Keep(const CString& text) {
  EnterCriticalSection(&m_csKept);
  try {
    m_strKept = text;
  } catch (...) {
    LeaveCriticalSection(&m_csKept);
    throw;
  }
  LeaveCriticalSection(&m_csKept);
}

CTakenText::CTakenText(CConnection* pConnection, const CString& text) : m_strCopy(text) {
  m_strAssigned = text;
  pConnection->Keep(m_strCopy);
}

}  // namespace plexom_msvc

// What a CCApplication of the library built the maker's way holds: its connection in the
// engine, and the last text handed in, which the library keeps until the next call, as MFC code
// may keep a CString it was given.
#ifndef PLEXOM_MSVC_CONNECTION_H_
#define PLEXOM_MSVC_CONNECTION_H_

#include <windows.h>

#include "platform/afx/afxstr.h"
#include "plexom_core.h"

namespace plexom_msvc {

class CConnection {
 public:
  // A connection with its engine application; null when either cannot be made. Never throws.
  static CConnection* New();
  ~CConnection();
  CConnection(const CConnection&) = delete;
  CConnection& operator=(const CConnection&) = delete;

  void* Core() const { return m_pCore; }
  // Keeps text (sharing its buffer by MFC's rules) in place of the text kept before. Any
  // thread. Throws what a copy throws.
  void Keep(const CString& text);

 private:
  explicit CConnection(void* pCore);

  void* m_pCore;
  CRITICAL_SECTION m_csKept;
  CString m_strKept;  // guarded by m_csKept
};

// A text handed in, taken as MFC code may take it: copy-constructed (a locked text is copied,
// any other shared), assigned to another string, and the copy kept by the connection; the
// engine is handed the copy's bytes. Throws what a copy throws.
class CTakenText {
 public:
  CTakenText(CConnection* pConnection, const CString& text);
  PlexomCoreText Bytes() const { return {m_strCopy.GetString(), m_strCopy.GetLength()}; }

 private:
  CString m_strCopy;
  CString m_strAssigned;
};

}  // namespace plexom_msvc

#endif  // PLEXOM_MSVC_CONNECTION_H_

// CString by MFC's rules (afxstr.h here). Allocation is msvcrt.dll's new[] and delete[], as in
// the shared MFC run time.
#include "platform/afx/afxstr.h"

#include <windows.h>

#include "msvc_runtime.h"

namespace {

// The nil: a CStringData whose count is -1 and an empty text right after it.
struct Nil {
  CStringData data;
  char chText;
};
Nil g_nil = {{-1, 0, 0}, '\0'};
static_assert(offsetof(Nil, chText) == sizeof(CStringData), "the nil's text follows its data");

bool IsNil(const CStringData* pData) { return pData == &g_nil.data; }

int Length(const char* psz) { return psz != nullptr ? static_cast<int>(strlen(psz)) : 0; }

}  // namespace

void CString::Init() { m_pchData = &g_nil.chText; }

CString::CString() { Init(); }

CString::CString(const char* pch, int nLength) {
  Init();
  if (nLength > 0) AssignCopy(nLength, pch);
}

CString::CString(const CString& stringSrc) {
  if (stringSrc.GetData()->nRefs >= 0) {
    m_pchData = stringSrc.m_pchData;
    InterlockedIncrement(&GetData()->nRefs);
  } else {
    // MFC copies a locked string as a C string: up to its first zero byte.
    Init();
    *this = stringSrc.m_pchData;
  }
}

CString::~CString() { Release(); }

CString& CString::operator=(const CString& stringSrc) {
  if (m_pchData == stringSrc.m_pchData) return *this;
  if ((GetData()->nRefs < 0 && !IsNil(GetData())) || stringSrc.GetData()->nRefs < 0) {
    AssignCopy(stringSrc.GetData()->nDataLength, stringSrc.m_pchData);
  } else {
    Release();
    m_pchData = stringSrc.m_pchData;
    InterlockedIncrement(&GetData()->nRefs);
  }
  return *this;
}

CString& CString::operator=(const char* psz) {
  AssignCopy(Length(psz), psz);
  return *this;
}

void CString::AllocBuffer(int nLength) {
  if (nLength <= 0) {
    Init();
    return;
  }
  CStringData* pData = reinterpret_cast<CStringData*>(new char[sizeof(CStringData) + nLength + 1]);
  pData->nRefs = 1;
  pData->nDataLength = nLength;
  pData->nAllocLength = nLength;
  pData->data()[nLength] = '\0';
  m_pchData = pData->data();
}

void CString::Release() {
  CStringData* pData = GetData();
  if (!IsNil(pData) && InterlockedDecrement(&pData->nRefs) <= 0) {
    delete[] reinterpret_cast<char*>(pData);
  }
  Init();
}

void CString::AssignCopy(int nLength, const char* pch) {
  if (nLength <= 0) {
    Release();
    return;
  }
  // A buffer of its own that is large enough is written over, as MFC does.
  if (GetData()->nRefs > 1 || nLength > GetData()->nAllocLength) {
    Release();
    AllocBuffer(nLength);
  }
  memcpy(m_pchData, pch, static_cast<size_t>(nLength));
  GetData()->nDataLength = nLength;
  m_pchData[nLength] = '\0';
}

#include "result/query_record.h"

#include <cstring>

#include "platform/afx.h"

CQueryRecord::~CQueryRecord() { AfxFree(m_pData); }

void CQueryRecord::Load(const unsigned char* pSource, std::size_t nSize) {
  auto* pData = static_cast<unsigned char*>(AfxAlloc(nSize));
  if (nSize > 0) std::memcpy(pData, pSource, nSize);
  AfxFree(m_pData);
  m_pData = pData;
  m_nSize = nSize;
}

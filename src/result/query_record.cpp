/*
 * Swaps record bytes in and out of buffers borrowed from the shared keeper.
 */
#include "result/query_record.h"

#include <cstring>

#include "result/record_buffers.h"

CQueryRecord::~CQueryRecord() { GiveRecordBuffer(m_pData, m_nCapacity); }

void CQueryRecord::Load(const unsigned char* pSource, std::size_t nSize) {
  std::size_t nCapacity = 0;
  auto* pData = static_cast<unsigned char*>(TakeRecordBuffer(nSize, &nCapacity));
  if (nSize > 0) std::memcpy(pData, pSource, nSize);
  // The old buffer goes back only now, so a throw above leaves the record intact.
  GiveRecordBuffer(m_pData, m_nCapacity);
  m_pData = pData;
  m_nSize = nSize;
  m_nCapacity = nCapacity;
}

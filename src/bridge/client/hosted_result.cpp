/*
 * Holds a copied query answer and gives its records out only whole.
 */
#include "bridge/client/hosted_result.h"

#include <cstring>

namespace bridge {

CHostedResult::CHostedResult(const NorlenQueryInfo& info, const unsigned char* pRecords,
                             std::size_t nBytes)
    : m_info(info), m_records(pRecords, pRecords + nBytes) {}

int CHostedResult::GetRecords(unsigned char* pBuffer, unsigned long nSize) {
  if (static_cast<uint64_t>(nSize) != static_cast<uint64_t>(m_records.size())) return 0;
  // With no records, size 0 succeeds before the pointer is looked at, so null is accepted.
  if (nSize == 0) return 1;
  if (pBuffer == nullptr) return 0;
  std::memcpy(pBuffer, m_records.data(), m_records.size());
  return 1;
}

}  // namespace bridge

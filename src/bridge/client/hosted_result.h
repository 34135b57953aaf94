// A query's answer in the 64-bit library: a copy of what the host's result holds, behind the
// same IMSGData, made when QZMGetInterfaceQuery first hands it out and freed by QZMRelease.
#ifndef NORLEN_BRIDGE_CLIENT_HOSTED_RESULT_H_
#define NORLEN_BRIDGE_CLIENT_HOSTED_RESULT_H_

#include <cstdint>
#include <vector>

#include "norlen.h"

namespace bridge {

class CHostedResult final : public IMSGData {
 public:
  // info as QZMGetQueryInfo gives it; the records back to back, RecSize * Count bytes. Throws
  // std::bad_alloc when the records cannot be copied.
  CHostedResult(const NorlenQueryInfo& info, const unsigned char* pRecords, std::size_t nBytes);
  ~CHostedResult() = default;

  int GetValue() override { return m_info.Value; }
  unsigned char* GetHead() override { return m_info.Head; }
  char GetRebuild() override { return m_info.Rebuild; }
  int GetRecCount() override { return m_info.RecCount; }
  int GetCount() override { return m_info.Count; }
  int GetRecSize() override { return m_info.RecSize; }
  // All or nothing, as the 32-bit result: every record when nSize is RecSize * Count.
  int GetRecords(unsigned char* pBuffer, unsigned long nSize) override;

 private:
  NorlenQueryInfo m_info;
  std::vector<unsigned char> m_records;
};

}  // namespace bridge

#endif  // NORLEN_BRIDGE_CLIENT_HOSTED_RESULT_H_

// Record bytes copied out of an answer block into a buffer of their own.
#ifndef NORLEN_RESULT_QUERY_RECORD_H_
#define NORLEN_RESULT_QUERY_RECORD_H_

#include <cstddef>

// Owns m_nSize bytes at m_pData (null and 0 until loaded). A result keeps its records in one or
// more of these, each holding whole records back to back. Only the parsing thread writes it;
// afterwards any thread may read it.
class CQueryRecord {
 public:
  CQueryRecord() noexcept : m_nSize(0), m_pData(nullptr) {}
  CQueryRecord(const CQueryRecord&) = delete;
  CQueryRecord& operator=(const CQueryRecord&) = delete;
  // Frees the buffer.
  ~CQueryRecord();

  // Copies nSize bytes from pSource into a new buffer, replacing what the record held.
  // Throws CMemoryException* when the buffer cannot be had; the record then stays as it was.
  void Load(const unsigned char* pSource, std::size_t nSize);

  std::size_t m_nSize;
  unsigned char* m_pData;
};

#endif  // NORLEN_RESULT_QUERY_RECORD_H_

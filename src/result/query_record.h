// Record bytes copied out of an answer block into a buffer of their own.
#ifndef NORLEN_RESULT_QUERY_RECORD_H_
#define NORLEN_RESULT_QUERY_RECORD_H_

#include <cstddef>

// Owns a buffer of m_nCapacity bytes at m_pData whose first m_nSize bytes are the records
// (null and 0 until loaded). A result keeps its records in one or more of these, each holding
// whole records back to back. Only the parsing thread writes it; afterwards any thread may
// read it.
class CQueryRecord {
 public:
  CQueryRecord() noexcept : m_nSize(0), m_pData(nullptr), m_nCapacity(0) {}
  CQueryRecord(const CQueryRecord&) = delete;
  CQueryRecord& operator=(const CQueryRecord&) = delete;
  // Gives the buffer back (a large one may be kept for the next large answer).
  ~CQueryRecord();

  // Copies nSize bytes from pSource into a buffer of its own, replacing what the record held.
  // Throws CMemoryException* when the buffer cannot be had; the record then stays as it was.
  void Load(const unsigned char* pSource, std::size_t nSize);

  std::size_t m_nSize;
  unsigned char* m_pData;

 private:
  std::size_t m_nCapacity;  // of the buffer at m_pData, at least m_nSize
};

#endif  // NORLEN_RESULT_QUERY_RECORD_H_

// The answer to one query: a few header fields and a run of equal-sized records, read by the
// client through IMSGData.
#ifndef NORLEN_RESULT_QUERY_RESULT_H_
#define NORLEN_RESULT_QUERY_RESULT_H_

#include <cstddef>
#include <cstdint>

#include "norlen.h"
#include "platform/afx.h"
#include "result/query_record.h"
#include "result/query_result_base.h"

// Built empty, parsed once on the thread that delivers the answer, then only read: the
// IMSGData operations take no lock and may run on any thread once Parse has returned. The
// store owns the object; the client's IMSGData pointer is valid until it releases the cookie.
//
// The answer block, packed and little-endian: head (28 bytes) at 0, Rebuild (1) at 28, record
// size (unsigned 32-bit) at 29, RecCount (32-bit) at 33, record count (signed 32-bit) at 37,
// then count x size record bytes from 41. Parse never reads past the block's length: a field
// is kept only when all its bytes lie inside the block, and a record only when all its bytes
// do. Bytes behind the last record are ignored.
class CQueryResult : public CQueryResultBase, public IMSGData {
 public:
  CQueryResult() noexcept;
  ~CQueryResult() override;

  // Keeps nValue and whatever of the block lies inside its nLength bytes (pData may be null
  // only when nLength is 0). Records of 0 bytes are only counted. The records that are present
  // share one buffer when it can be had; otherwise they go into smaller pieces, and the records
  // of a piece whose memory cannot be had at all are dropped while the rest are kept. Memory
  // exhaustion is caught here. Always returns 1. Call once, before the result is handed out.
  int Parse(long nValue, const unsigned char* pData, unsigned long nLength) override;

  // IMSGData. GetHead points into this object. GetRecords copies the records back to back
  // when nSize equals GetRecSize() * GetCount() (computed in 64 bits) and returns 1; with any
  // other nSize, or a null buffer for a nonzero size, it writes nothing and returns 0.
  int GetValue() override;
  unsigned char* GetHead() override;
  char GetRebuild() override;
  int GetRecCount() override;
  int GetCount() override;
  int GetRecSize() override;
  int GetRecords(unsigned char* pBuffer, unsigned long nSize) override;

  static constexpr std::size_t kHeadSize = 28;

 private:
  // Copies nPresent records of nRecSize bytes from pFirst into pieces of whole records.
  void KeepRecords(const unsigned char* pFirst, std::size_t nRecSize,
                   std::size_t nPresent) noexcept;
  // Appends one piece of nRecords records; false when its memory cannot be had.
  bool AddPiece(const unsigned char* pFirst, std::size_t nRecSize, std::size_t nRecords) noexcept;

  int32_t m_nValue;
  unsigned char m_head[kHeadSize];
  char m_chRebuild;
  int32_t m_nRecCount;
  // Pieces (CQueryRecord*) of whole records back to back, in answer order: one piece unless
  // memory was short.
  CPtrArray m_arRecords;
  std::size_t m_nRecSize;  // bytes per record held; 0 without records of nonzero size
  int m_nRecords;          // records held in the pieces
  int m_nEmptyRecords;     // records of 0 bytes: counted, never stored
};

#endif  // NORLEN_RESULT_QUERY_RESULT_H_

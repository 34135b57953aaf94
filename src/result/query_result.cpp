#include "result/query_result.h"

#include <cstring>
#include <new>

#include "platform/guarded.h"
#include "result/byte_reader.h"

namespace {
// GetRecSize reports an int, so a longer record could not be described and is never kept.
constexpr uint32_t kLargestRecord = 0x7FFFFFFF;
// The smallest piece that memory shortage splits the records into.
constexpr std::size_t kMinPieceBytes = 4096;
}  // namespace

CQueryResult::CQueryResult() noexcept
    : m_nValue(1),
      m_head{},
      m_chRebuild('0'),
      m_nRecCount(0),
      m_nRecSize(0),
      m_nRecords(0),
      m_nEmptyRecords(0) {}

CQueryResult::~CQueryResult() {
  for (int i = 0; i < m_arRecords.GetSize(); ++i) {
    delete static_cast<CQueryRecord*>(m_arRecords[i]);
  }
  m_arRecords.RemoveAll();
}

int CQueryResult::Parse(long nValue, const unsigned char* pData, unsigned long nLength) {
  m_nValue = static_cast<int32_t>(nValue);
  if (pData == nullptr) return 1;
  CByteReader reader(pData, nLength);
  uint32_t nRecSize = 0;
  int32_t nCount = 0;
  // Each field is taken only when it lies wholly inside the block; a short block keeps the
  // fields before the first one that does not.
  if (!reader.Read(m_head, kHeadSize) || !reader.Read(&m_chRebuild, 1) ||
      !reader.ReadUInt32(&nRecSize) || !reader.ReadInt32(&m_nRecCount) ||
      !reader.ReadInt32(&nCount)) {
    return 1;
  }
  if (nCount <= 0) return 1;
  if (nRecSize == 0) {
    // Nothing to copy and nothing to read: any count costs the same.
    m_nEmptyRecords = nCount;
    return 1;
  }
  if (nRecSize > kLargestRecord) return 1;
  // Only records that lie wholly inside the block are kept, so a header that claims more than
  // the block holds costs neither memory nor time.
  const std::size_t nFit = reader.Remaining() / nRecSize;
  const std::size_t nPresent =
      nFit < static_cast<std::size_t>(nCount) ? nFit : static_cast<std::size_t>(nCount);
  if (nPresent == 0) return 1;
  KeepRecords(reader.Take(nPresent * nRecSize), nRecSize, nPresent);
  return 1;
}

void CQueryResult::KeepRecords(const unsigned char* pFirst, std::size_t nRecSize,
                               std::size_t nPresent) noexcept {
  // A large answer may not find one block in a crowded 32-bit address space where smaller
  // pieces still fit, so a piece that cannot be had is halved. Pieces stay at least this
  // large (or one record), so that their bookkeeping stays a small fraction of the bytes.
  const std::size_t nMinPiece = nRecSize >= kMinPieceBytes ? 1 : kMinPieceBytes / nRecSize;
  std::size_t nPiece = nPresent;
  std::size_t nDone = 0;
  while (nDone < nPresent) {
    const std::size_t nTake = nPiece < nPresent - nDone ? nPiece : nPresent - nDone;
    if (AddPiece(pFirst + nDone * nRecSize, nRecSize, nTake)) {
      nDone += nTake;
    } else if (nPiece > nMinPiece) {
      nPiece = nPiece / 2 > nMinPiece ? nPiece / 2 : nMinPiece;
    } else {
      nDone += nTake;  // dropped; the records behind are still read from their own place
    }
  }
  if (m_nRecords > 0) m_nRecSize = nRecSize;
}

bool CQueryResult::AddPiece(const unsigned char* pFirst, std::size_t nRecSize,
                            std::size_t nRecords) noexcept {
  auto* pPiece = new (std::nothrow) CQueryRecord;
  if (pPiece == nullptr) return false;
  const bool bKept = Guarded(false, [&] {
    pPiece->Load(pFirst, nRecSize * nRecords);
    m_arRecords.Add(pPiece);
    return true;
  });
  if (!bKept) {
    delete pPiece;
    return false;
  }
  m_nRecords += static_cast<int>(nRecords);
  return true;
}

int CQueryResult::GetValue() { return m_nValue; }

unsigned char* CQueryResult::GetHead() { return m_head; }

char CQueryResult::GetRebuild() { return m_chRebuild; }

int CQueryResult::GetRecCount() { return m_nRecCount; }

int CQueryResult::GetCount() {
  // At most one of the two is nonzero.
  return m_nRecords + m_nEmptyRecords;
}

int CQueryResult::GetRecSize() { return static_cast<int>(m_nRecSize); }

int CQueryResult::GetRecords(unsigned char* pBuffer, unsigned long nSize) {
  // 64 bits: a product past 32 bits must not wrap round to a size the caller happens to pass.
  const uint64_t nExpected =
      static_cast<uint64_t>(GetRecSize()) * static_cast<uint64_t>(GetCount());
  if (nExpected != nSize) return 0;
  if (nExpected == 0) return 1;
  if (pBuffer == nullptr) return 0;
  unsigned char* pNext = pBuffer;
  for (int i = 0; i < m_arRecords.GetSize(); ++i) {
    const auto* pPiece = static_cast<const CQueryRecord*>(m_arRecords[i]);
    std::memcpy(pNext, pPiece->m_pData, pPiece->m_nSize);
    pNext += pPiece->m_nSize;
  }
  return 1;
}

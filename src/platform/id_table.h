// A hash table keyed by 32-bit ids that are handed out mostly in sequence (query cookies,
// kind-10 text ids). Norlen's own collection, not one of the framework's: unlike CMap it hashes
// an id by its low bits, so consecutive ids land in consecutive buckets, and it keeps its
// bucket array and its entries' storage when it empties, so a table that is filled and emptied
// again and again allocates nothing once it has grown.
#ifndef NORLEN_PLATFORM_ID_TABLE_H_
#define NORLEN_PLATFORM_ID_TABLE_H_

#include <cstdint>
#include <new>

#include "platform/afx/except.h"

// Entries hold a VALUE each, made value-initialised by Add and destroyed by Remove or with the
// table; their addresses stay put until then (growth relinks entries, it never moves them).
// The bucket array doubles when the entries would outnumber the buckets. All memory comes from
// AfxAlloc; a growth or an entry that cannot get memory throws CMemoryException* and leaves the
// table as it was. No lock: the owner guards the table.
template <class VALUE>
class CIdTable {
 public:
  // nBuckets: the size of the first bucket array, rounded up to a power of two (at least 16).
  // Nothing is allocated before the first Add.
  explicit CIdTable(unsigned nBuckets = 16) noexcept {
    while (m_nBuckets < nBuckets && m_nBuckets < (1u << 30)) m_nBuckets *= 2;
  }
  CIdTable(const CIdTable&) = delete;
  CIdTable& operator=(const CIdTable&) = delete;
  ~CIdTable() {
    for (unsigned i = 0; m_ppBuckets != nullptr && i < m_nBuckets; ++i) {
      for (CNode* pNode = m_ppBuckets[i]; pNode != nullptr;) {
        CNode* pNext = pNode->pNext;
        pNode->value.~VALUE();
        AfxFree(pNode);
        pNode = pNext;
      }
    }
    while (m_pFree != nullptr) {
      CNode* pNext = m_pFree->pNext;
      AfxFree(m_pFree);
      m_pFree = pNext;
    }
    AfxFree(m_ppBuckets);
  }

  int GetCount() const noexcept { return m_nCount; }

  // The value stored under id, or null.
  VALUE* Find(uint32_t id) noexcept {
    if (m_ppBuckets == nullptr) return nullptr;
    for (CNode* pNode = m_ppBuckets[id & (m_nBuckets - 1)]; pNode != nullptr;
         pNode = pNode->pNext) {
      if (pNode->id == id) return &pNode->value;
    }
    return nullptr;
  }
  bool Contains(uint32_t id) noexcept { return Find(id) != nullptr; }

  // Stores a new value-initialised VALUE under id, which the table must not hold, and returns
  // it. Throws CMemoryException* (nothing stored) when memory runs out.
  VALUE& Add(uint32_t id) {
    if (m_ppBuckets == nullptr) {
      m_ppBuckets = NewBuckets(m_nBuckets);
    } else if (static_cast<unsigned>(m_nCount) >= m_nBuckets && m_nBuckets < (1u << 30)) {
      Grow();
    }
    CNode* pNode = m_pFree;
    if (pNode != nullptr) {
      m_pFree = pNode->pNext;
    } else {
      pNode = static_cast<CNode*>(AfxAlloc(sizeof(CNode)));
    }
    pNode->id = id;
    try {
      new (&pNode->value) VALUE();
    } catch (...) {
      pNode->pNext = m_pFree;  // kept for the next Add; the table holds what it held
      m_pFree = pNode;
      throw;
    }
    CNode*& pHead = m_ppBuckets[id & (m_nBuckets - 1)];
    pNode->pNext = pHead;
    pHead = pNode;
    ++m_nCount;
    return pNode->value;
  }

  // Destroys the value under id; false when there was none. Its storage is kept for the next
  // Add.
  bool Remove(uint32_t id) noexcept {
    if (m_ppBuckets == nullptr) return false;
    for (CNode** ppNode = &m_ppBuckets[id & (m_nBuckets - 1)]; *ppNode != nullptr;
         ppNode = &(*ppNode)->pNext) {
      CNode* pNode = *ppNode;
      if (pNode->id != id) continue;
      *ppNode = pNode->pNext;
      pNode->value.~VALUE();
      pNode->pNext = m_pFree;
      m_pFree = pNode;
      --m_nCount;
      return true;
    }
    return false;
  }

  // Calls fn(id, value) for every entry, in no particular order; fn must not add or remove.
  template <class FN>
  void ForEach(FN fn) {
    for (unsigned i = 0; m_ppBuckets != nullptr && i < m_nBuckets; ++i) {
      for (CNode* pNode = m_ppBuckets[i]; pNode != nullptr; pNode = pNode->pNext) {
        fn(pNode->id, pNode->value);
      }
    }
  }

 private:
  struct CNode {
    CNode* pNext;
    uint32_t id;
    VALUE value;
  };

  static CNode** NewBuckets(unsigned n) {
    auto** ppBuckets = static_cast<CNode**>(AfxAlloc(sizeof(CNode*) * n));
    for (unsigned i = 0; i < n; ++i) ppBuckets[i] = nullptr;
    return ppBuckets;
  }

  void Grow() {
    const unsigned nNew = m_nBuckets * 2;
    CNode** ppNew = NewBuckets(nNew);
    for (unsigned i = 0; i < m_nBuckets; ++i) {
      for (CNode* pNode = m_ppBuckets[i]; pNode != nullptr;) {
        CNode* pNext = pNode->pNext;
        CNode*& pHead = ppNew[pNode->id & (nNew - 1)];
        pNode->pNext = pHead;
        pHead = pNode;
        pNode = pNext;
      }
    }
    AfxFree(m_ppBuckets);
    m_ppBuckets = ppNew;
    m_nBuckets = nNew;
  }

  CNode** m_ppBuckets = nullptr;
  unsigned m_nBuckets = 16;
  int m_nCount = 0;
  CNode* m_pFree = nullptr;  // storage of removed entries, for reuse
};

#endif  // NORLEN_PLATFORM_ID_TABLE_H_

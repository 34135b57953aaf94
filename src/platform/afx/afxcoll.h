// The framework's collections, as far as Norlen uses them: CStringArray, CDWordArray,
// CPtrArray and CMap. Growth that cannot get memory throws CMemoryException* and leaves the
// collection as it was. None of them locks: the owner guards them.
#ifndef NORLEN_PLATFORM_AFX_AFXCOLL_H_
#define NORLEN_PLATFORM_AFX_AFXCOLL_H_

#include <cstdint>
#include <new>
#include <utility>

#include "platform/afx/afxstr.h"
#include "platform/afx/except.h"

// A growable array of T, kept contiguous. Indexes are checked by the caller, as in the
// framework.
template <class T>
class CTypedArray {
 public:
  CTypedArray() = default;
  CTypedArray(const CTypedArray&) = delete;
  CTypedArray& operator=(const CTypedArray&) = delete;
  virtual ~CTypedArray() { RemoveAll(); }

  int GetSize() const noexcept { return m_nSize; }
  T& operator[](int nIndex) noexcept { return m_pData[nIndex]; }
  const T& operator[](int nIndex) const noexcept { return m_pData[nIndex]; }

  // Appends and returns the new element's index.
  int Add(const T& value) {
    Grow(m_nSize + 1);
    new (&m_pData[m_nSize]) T(value);
    return m_nSize++;
  }

  // Removes nCount elements from nIndex; the elements behind move down and keep their order.
  void RemoveAt(int nIndex, int nCount = 1) noexcept {
    for (int i = nIndex; i + nCount < m_nSize; ++i) m_pData[i] = std::move(m_pData[i + nCount]);
    for (int i = m_nSize - nCount; i < m_nSize; ++i) m_pData[i].~T();
    m_nSize -= nCount;
  }

  // Destroys every element and frees the storage.
  void RemoveAll() noexcept {
    for (int i = 0; i < m_nSize; ++i) m_pData[i].~T();
    AfxFree(m_pData);
    m_pData = nullptr;
    m_nSize = 0;
    m_nMaxSize = 0;
  }

 private:
  void Grow(int nNeeded) {
    if (nNeeded <= m_nMaxSize) return;
    int nNewMax = m_nMaxSize < 4 ? 4 : m_nMaxSize + m_nMaxSize / 2;
    if (nNewMax < nNeeded) nNewMax = nNeeded;
    T* pNew = static_cast<T*>(AfxAlloc(sizeof(T) * static_cast<std::size_t>(nNewMax)));
    for (int i = 0; i < m_nSize; ++i) {
      new (&pNew[i]) T(std::move(m_pData[i]));
      m_pData[i].~T();
    }
    AfxFree(m_pData);
    m_pData = pNew;
    m_nMaxSize = nNewMax;
  }

  T* m_pData = nullptr;
  int m_nSize = 0;
  int m_nMaxSize = 0;
};

class CStringArray : public CTypedArray<CString> {};
class CDWordArray : public CTypedArray<uint32_t> {};
class CPtrArray : public CTypedArray<void*> {};

// Hash of a map key, as the framework computes it for integers.
inline unsigned HashKey(int key) noexcept { return static_cast<unsigned>(key) >> 4; }

// A hash map with a fixed bucket array (17 buckets unless InitHashTable says otherwise,
// made at the first insertion) and entries allocated in blocks of nBlockSize. When the last
// entry goes, the bucket array and every entry block are freed.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
 public:
  explicit CMap(int nBlockSize = 10) noexcept : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10) {}
  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;
  virtual ~CMap() { RemoveAll(); }

  int GetCount() const noexcept { return m_nCount; }
  bool IsEmpty() const noexcept { return m_nCount == 0; }

  // Sets the bucket count used when the bucket array is next made.
  void InitHashTable(unsigned nHashSize) noexcept {
    if (m_pHashTable == nullptr && nHashSize > 0) m_nHashTableSize = nHashSize;
  }

  bool Lookup(ARG_KEY key, VALUE& rValue) const {
    const CAssoc* pAssoc = Find(key);
    if (pAssoc == nullptr) return false;
    rValue = pAssoc->value;
    return true;
  }

  // The value stored under key, or null.
  VALUE* PLookup(ARG_KEY key) noexcept {
    CAssoc* pAssoc = Find(key);
    return pAssoc == nullptr ? nullptr : &pAssoc->value;
  }

  // Stores value under key, replacing what was there. Throws CMemoryException* and changes
  // nothing when memory runs out.
  void SetAt(ARG_KEY key, ARG_VALUE value) {
    CAssoc* pAssoc = Find(key);
    if (pAssoc != nullptr) {
      pAssoc->value = value;
      return;
    }
    if (m_pHashTable == nullptr) {
      m_pHashTable = static_cast<CAssoc**>(AfxAlloc(sizeof(CAssoc*) * m_nHashTableSize));
      for (unsigned i = 0; i < m_nHashTableSize; ++i) m_pHashTable[i] = nullptr;
    }
    CAssoc* pNew = NewAssoc(key, value);
    unsigned nBucket = HashKey(key) % m_nHashTableSize;
    pNew->pNext = m_pHashTable[nBucket];
    m_pHashTable[nBucket] = pNew;
  }

  // Removes the entry for key; false when there was none.
  bool RemoveKey(ARG_KEY key) noexcept {
    if (m_pHashTable == nullptr) return false;
    CAssoc** ppPrev = &m_pHashTable[HashKey(key) % m_nHashTableSize];
    for (CAssoc* pAssoc = *ppPrev; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
      if (pAssoc->key == key) {
        *ppPrev = pAssoc->pNext;
        FreeAssoc(pAssoc);
        return true;
      }
      ppPrev = &pAssoc->pNext;
    }
    return false;
  }

  void RemoveAll() noexcept {
    if (m_pHashTable != nullptr) {
      for (unsigned i = 0; i < m_nHashTableSize; ++i) {
        for (CAssoc* pAssoc = m_pHashTable[i]; pAssoc != nullptr; pAssoc = pAssoc->pNext) {
          pAssoc->~CAssoc();
        }
      }
    }
    FreeStorage();
  }

 private:
  struct CAssoc {
    CAssoc* pNext;
    KEY key;
    VALUE value;
  };
  union Slot {
    Slot* pNextFree;
    alignas(CAssoc) unsigned char bytes[sizeof(CAssoc)];
  };
  struct Block {
    Block* pNext;
    // Slot array follows.
  };

  CAssoc* Find(ARG_KEY key) const noexcept {
    if (m_pHashTable == nullptr) return nullptr;
    for (CAssoc* pAssoc = m_pHashTable[HashKey(key) % m_nHashTableSize]; pAssoc != nullptr;
         pAssoc = pAssoc->pNext) {
      if (pAssoc->key == key) return pAssoc;
    }
    return nullptr;
  }

  CAssoc* NewAssoc(ARG_KEY key, ARG_VALUE value) {
    if (m_pFreeList == nullptr) {
      std::size_t nSlotOffset = (sizeof(Block) + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
      auto* pRaw = static_cast<unsigned char*>(
          AfxAlloc(nSlotOffset + sizeof(Slot) * static_cast<std::size_t>(m_nBlockSize)));
      auto* pBlock = reinterpret_cast<Block*>(pRaw);
      pBlock->pNext = m_pBlocks;
      m_pBlocks = pBlock;
      auto* pSlots = reinterpret_cast<Slot*>(pRaw + nSlotOffset);
      for (int i = m_nBlockSize - 1; i >= 0; --i) {
        pSlots[i].pNextFree = m_pFreeList;
        m_pFreeList = &pSlots[i];
      }
    }
    Slot* pSlot = m_pFreeList;
    Slot* pNextFree = pSlot->pNextFree;
    CAssoc* pAssoc;
    try {
      pAssoc = new (pSlot->bytes) CAssoc{nullptr, key, value};
    } catch (...) {
      pSlot->pNextFree = pNextFree;  // the slot stays free; the map is unchanged
      throw;
    }
    m_pFreeList = pNextFree;
    ++m_nCount;
    return pAssoc;
  }

  void FreeAssoc(CAssoc* pAssoc) noexcept {
    pAssoc->~CAssoc();
    Slot* pSlot = reinterpret_cast<Slot*>(pAssoc);
    pSlot->pNextFree = m_pFreeList;
    m_pFreeList = pSlot;
    if (--m_nCount == 0) FreeStorage();
  }

  void FreeStorage() noexcept {
    AfxFree(m_pHashTable);
    m_pHashTable = nullptr;
    while (m_pBlocks != nullptr) {
      Block* pNext = m_pBlocks->pNext;
      AfxFree(m_pBlocks);
      m_pBlocks = pNext;
    }
    m_pFreeList = nullptr;
    m_nCount = 0;
  }

  CAssoc** m_pHashTable = nullptr;
  unsigned m_nHashTableSize = 17;
  int m_nCount = 0;
  Slot* m_pFreeList = nullptr;
  Block* m_pBlocks = nullptr;
  int m_nBlockSize;
};

#endif  // NORLEN_PLATFORM_AFX_AFXCOLL_H_

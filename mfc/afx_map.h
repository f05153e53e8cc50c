// CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>: a hash map with MFC's observable behaviour, its
// key hashing (HashKey) and key comparison (CompareElements), and the LONG2 pair key.
//
// Buckets: the table has 17 buckets unless InitHashTable sets another count; it is
// allocated at the first insertion. An entry goes into bucket HashKey(key) % bucket count,
// at the head of the bucket's chain. RemoveAll, and removing the last entry, free the
// table and every entry; the bucket count stays. InitHashTable removes every entry first
// (MFC expects the map to be empty then) and sets the bucket count.
// Iteration (GetStartPosition, GetNextAssoc): buckets in ascending index, and inside a
// bucket the most recently inserted entry first. A new entry's value starts
// value-initialised (zero for plain records).
// Entries are allocated in blocks of nBlockSize (default 10) and reused through a free
// list, as MFC does.
//
// Hashing: HashKey<ARG_KEY>(key) is a function template that a key type may specialise,
// declared before the map is used, e.g.
//     template <> UINT HashKey<const DXYZ&>(const DXYZ& key);
// The general form, used for 32-bit integer keys, is the Park-Miller step: 16807 * key
// modulo 2^31 - 1, computed by Schrage's method (key = q * 127773 + r, then
// 16807 * r - 2836 * q, plus 2^31 - 1 when negative). Key 1 gives 16807, key 127773
// gives 2147480811.
// Key comparison: CompareElements(&stored, &key), by default stored == key; a key type
// provides operator== or specialises CompareElements.
#ifndef KOVA_MFC_AFX_MAP_H
#define KOVA_MFC_AFX_MAP_H

#include "afx_base.h"
#include <stdlib.h>
#include <string.h>
#include <new>
#include <utility>

// The Park-Miller step of a 32-bit key.
inline UINT ParkMillerHash(long key)
{
    long q = key / 127773;
    long r = key % 127773;
    long h = 16807 * r - 2836 * q;
    if (h < 0) h += 2147483647;
    return (UINT)h;
}

template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key)
{
    return ParkMillerHash((long)key);
}

template <class TYPE, class ARG_TYPE>
inline BOOL CompareElements(const TYPE* pElement1, const ARG_TYPE* pElement2)
{
    return *pElement1 == *pElement2;
}

// An edge key of two point indices, the smaller one first.
struct LONG2 {
    long l1;
    long l2;
};

inline bool operator==(const LONG2& a, const LONG2& b) { return a.l1 == b.l1 && a.l2 == b.l2; }

// Hash of a LONG2: the Park-Miller step of (the Park-Miller step of l1) exclusive-or l2.
inline UINT HashLong2(const LONG2& key) { return ParkMillerHash((long)(ParkMillerHash(key.l1) ^ (UINT)key.l2)); }
template <>
inline UINT HashKey<const LONG2&>(const LONG2& key) { return HashLong2(key); }
template <>
inline UINT HashKey<LONG2>(LONG2 key) { return HashLong2(key); }

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap {
public:
    explicit CMap(INT_PTR nBlockSize = 10)
        : m_pHashTable(NULL), m_nHashTableSize(17), m_nCount(0), m_pFreeList(NULL), m_pBlocks(NULL),
          m_nBlockSize(nBlockSize > 0 ? nBlockSize : 10)
    {
    }
    CMap(const CMap&) = delete;
    CMap& operator=(const CMap&) = delete;
    ~CMap() { RemoveAll(); }

    INT_PTR GetCount() const { return m_nCount; }
    INT_PTR GetSize() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }
    UINT GetHashTableSize() const { return m_nHashTableSize; }

    // Removes every entry and sets the bucket count (allocated now or at the first insert).
    void InitHashTable(UINT nHashSize, BOOL bAllocNow = TRUE);

    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        UINT nBucket, nHash;
        Assoc* p = GetAssocAt(key, nBucket, nHash);
        if (p == NULL) return FALSE;
        rValue = p->value;
        return TRUE;
    }
    // The value of key; a missing key is inserted first.
    VALUE& operator[](ARG_KEY key);
    void SetAt(ARG_KEY key, ARG_VALUE newValue) { (*this)[key] = newValue; }
    BOOL RemoveKey(ARG_KEY key);
    void RemoveAll();

    POSITION GetStartPosition() const { return m_nCount == 0 ? NULL : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const;

private:
    struct Assoc {
        Assoc* pNext;
        UINT nHashValue;
        KEY key;
        VALUE value;
    };
    // A block of entries; the entries follow the header.
    struct Block {
        Block* pNext;
    };

    Assoc* GetAssocAt(ARG_KEY key, UINT& nBucket, UINT& nHash) const
    {
        nHash = HashKey<ARG_KEY>(key);
        nBucket = nHash % m_nHashTableSize;
        if (m_pHashTable == NULL) return NULL;
        for (Assoc* p = m_pHashTable[nBucket]; p != NULL; p = p->pNext)
            if (p->nHashValue == nHash && CompareElements(&p->key, &key)) return p;
        return NULL;
    }
    Assoc* NewAssoc(ARG_KEY key);
    void FreeAssoc(Assoc* p);
    void AllocTable(UINT nHashSize)
    {
        m_pHashTable = static_cast<Assoc**>(calloc(nHashSize, sizeof(Assoc*)));
        if (m_pHashTable == NULL) throw std::bad_alloc();
    }

    Assoc** m_pHashTable;
    UINT m_nHashTableSize;
    INT_PTR m_nCount;
    Assoc* m_pFreeList;
    Block* m_pBlocks;
    INT_PTR m_nBlockSize;
};

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::InitHashTable(UINT nHashSize, BOOL bAllocNow)
{
    RemoveAll();
    m_nHashTableSize = nHashSize > 0 ? nHashSize : 1;
    if (bAllocNow) AllocTable(m_nHashTableSize);
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
VALUE& CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::operator[](ARG_KEY key)
{
    UINT nBucket, nHash;
    Assoc* p = GetAssocAt(key, nBucket, nHash);
    if (p == NULL) {
        if (m_pHashTable == NULL) AllocTable(m_nHashTableSize);
        p = NewAssoc(key);
        p->nHashValue = nHash;
        p->pNext = m_pHashTable[nBucket];
        m_pHashTable[nBucket] = p;
    }
    return p->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
BOOL CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveKey(ARG_KEY key)
{
    if (m_pHashTable == NULL) return FALSE;
    UINT nHash = HashKey<ARG_KEY>(key);
    Assoc** ppPrev = &m_pHashTable[nHash % m_nHashTableSize];
    for (Assoc* p = *ppPrev; p != NULL; p = p->pNext) {
        if (p->nHashValue == nHash && CompareElements(&p->key, &key)) {
            *ppPrev = p->pNext;
            FreeAssoc(p);
            return TRUE;
        }
        ppPrev = &p->pNext;
    }
    return FALSE;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::RemoveAll()
{
    if (m_pHashTable != NULL) {
        for (UINT i = 0; i < m_nHashTableSize; ++i)
            for (Assoc* p = m_pHashTable[i]; p != NULL; p = p->pNext) {
                p->key.~KEY();
                p->value.~VALUE();
            }
        free(m_pHashTable);
        m_pHashTable = NULL;
    }
    m_nCount = 0;
    m_pFreeList = NULL;
    while (m_pBlocks != NULL) {
        Block* pNext = m_pBlocks->pNext;
        free(m_pBlocks);
        m_pBlocks = pNext;
    }
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::GetNextAssoc(POSITION& rNextPosition, KEY& rKey, VALUE& rValue) const
{
    Assoc* p = reinterpret_cast<Assoc*>(rNextPosition);
    if (p == NULL || m_pHashTable == NULL) AfxThrowInvalidArgException();
    if (p == reinterpret_cast<Assoc*>(BEFORE_START_POSITION)) {
        p = NULL;
        for (UINT i = 0; i < m_nHashTableSize && p == NULL; ++i) p = m_pHashTable[i];
        if (p == NULL) AfxThrowInvalidArgException();
    }
    Assoc* pNext = p->pNext;
    for (UINT i = p->nHashValue % m_nHashTableSize + 1; pNext == NULL && i < m_nHashTableSize; ++i)
        pNext = m_pHashTable[i];
    rNextPosition = reinterpret_cast<POSITION>(pNext);
    rKey = p->key;
    rValue = p->value;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
typename CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::Assoc* CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::NewAssoc(ARG_KEY key)
{
    if (m_pFreeList == NULL) {
        // A new block; its entries go onto the free list.
        size_t nHeader = (sizeof(Block) + alignof(Assoc) - 1) / alignof(Assoc) * alignof(Assoc);
        Block* pBlock = static_cast<Block*>(malloc(nHeader + (size_t)m_nBlockSize * sizeof(Assoc)));
        if (pBlock == NULL) throw std::bad_alloc();
        pBlock->pNext = m_pBlocks;
        m_pBlocks = pBlock;
        Assoc* pFirst = reinterpret_cast<Assoc*>(reinterpret_cast<char*>(pBlock) + nHeader);
        for (INT_PTR i = m_nBlockSize - 1; i >= 0; --i) {
            pFirst[i].pNext = m_pFreeList;
            m_pFreeList = &pFirst[i];
        }
    }
    Assoc* p = m_pFreeList;
    Assoc* pNextFree = p->pNext;
    ::new ((void*)&p->key) KEY(key);
    ::new ((void*)&p->value) VALUE();
    m_pFreeList = pNextFree;
    ++m_nCount;
    return p;
}

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
void CMap<KEY, ARG_KEY, VALUE, ARG_VALUE>::FreeAssoc(Assoc* p)
{
    p->key.~KEY();
    p->value.~VALUE();
    p->pNext = m_pFreeList;
    m_pFreeList = p;
    if (--m_nCount == 0) RemoveAll();  // the last entry gone: release everything
}

#endif

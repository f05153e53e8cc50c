// CArray<TYPE, ARG_TYPE>: a growable array with MFC's growth rule, and the named arrays
// CStringArray, CPtrArray and CByteArray.
//
// Growth (SetSize, and so Add, SetAtGrow and InsertAt):
//   - The first block holds max(new size, growth step) elements.
//   - When a larger size does not fit, the room grows by the growth step, or to the new
//     size when that is more. With growth step 0 (the default) the step is the current
//     size / 8, at least 4 and at most 1024.
//   - SetSize(n, nGrowBy) sets the step when nGrowBy >= 0. SetSize(0) and RemoveAll free
//     the block; a smaller size keeps it. FreeExtra shrinks the block to the size.
// Elements: new elements are zero-filled and then default-constructed; removed elements
// are destroyed. SetSizeUninitialized (element types without constructor or destructor only)
// grows by the same rule but leaves the new elements as the block holds them: for arrays of
// millions of elements that the caller fills at once, in parallel, so that no thread zero-fills
// the whole block first. Elements are moved inside the array and to a new block by a plain byte
// copy, as MFC does, so TYPE must not point into itself (the program's records,
// CString and CArray are fine).
// Add, SetAtGrow and InsertAt accept an element of the same array as their argument.
// Like MFC's arrays, a CArray cannot be copied by construction or assignment; use Copy.
// Errors: an index outside the array for GetAt, SetAt, ElementAt, operator[] and RemoveAt,
// a negative size or index, InsertAt with a count below 1, and Append of the array to
// itself throw CInvalidArgException*. A failed allocation throws std::bad_alloc.
#ifndef KOVA_MFC_AFX_ARRAY_H
#define KOVA_MFC_AFX_ARRAY_H

#include "afx_base.h"
#include "afx_string.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <new>
#include <type_traits>

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray {
public:
    CArray() : m_pData(NULL), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}
    CArray(const CArray&) = delete;
    CArray& operator=(const CArray&) = delete;
    ~CArray()
    {
        DestroyElements(m_pData, m_nSize);
        free(m_pData);
    }

    INT_PTR GetSize() const { return m_nSize; }
    INT_PTR GetCount() const { return m_nSize; }
    BOOL IsEmpty() const { return m_nSize == 0; }
    INT_PTR GetUpperBound() const { return m_nSize - 1; }

    void SetSize(INT_PTR nNewSize, INT_PTR nGrowBy = -1);
    void SetSizeUninitialized(INT_PTR nNewSize);
    void FreeExtra();
    void RemoveAll() { SetSize(0, -1); }

    const TYPE& GetAt(INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& GetAt(INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }
    void SetAt(INT_PTR nIndex, ARG_TYPE newElement) { m_pData[CheckIndex(nIndex)] = newElement; }
    const TYPE& ElementAt(INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& ElementAt(INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }
    const TYPE& operator[](INT_PTR nIndex) const { return m_pData[CheckIndex(nIndex)]; }
    TYPE& operator[](INT_PTR nIndex) { return m_pData[CheckIndex(nIndex)]; }
    const TYPE* GetData() const { return m_pData; }
    TYPE* GetData() { return m_pData; }

    void SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement);
    INT_PTR Add(ARG_TYPE newElement)
    {
        INT_PTR nIndex = m_nSize;
        SetAtGrow(nIndex, newElement);
        return nIndex;
    }
    // Appends the elements of src; gives the index of the first one.
    INT_PTR Append(const CArray& src);
    void Copy(const CArray& src);

    void InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount = 1);
    void RemoveAt(INT_PTR nIndex, INT_PTR nCount = 1);

protected:
    TYPE* m_pData;       // the block, or NULL
    INT_PTR m_nSize;     // elements in use
    INT_PTR m_nMaxSize;  // elements the block holds
    INT_PTR m_nGrowBy;   // growth step; 0: size / 8 within 4 .. 1024

private:
    INT_PTR CheckIndex(INT_PTR nIndex) const
    {
        if (nIndex < 0 || nIndex >= m_nSize) AfxThrowInvalidArgException();
        return nIndex;
    }
    bool InBlock(const void* p) const
    {
        uintptr_t a = (uintptr_t)p, lo = (uintptr_t)m_pData;
        return m_pData != NULL && a >= lo && a < (uintptr_t)(m_pData + m_nMaxSize);
    }
    static void ConstructElements(TYPE* p, INT_PTR n)
    {
        memset((void*)p, 0, (size_t)n * sizeof(TYPE));
        if (!std::is_trivially_default_constructible<TYPE>::value)
            for (INT_PTR i = 0; i < n; ++i) ::new ((void*)(p + i)) TYPE;
    }
    static void DestroyElements(TYPE* p, INT_PTR n)
    {
        if (!std::is_trivially_destructible<TYPE>::value)
            for (INT_PTR i = 0; i < n; ++i) p[i].~TYPE();
    }
    // The room for a size that does not fit the block (the growth rule above).
    INT_PTR RoomFor(INT_PTR nNewSize) const
    {
        if (m_pData == NULL)
            return nNewSize > m_nGrowBy ? nNewSize : m_nGrowBy;
        INT_PTR nStep = m_nGrowBy;
        if (nStep == 0) {
            nStep = m_nSize / 8;
            nStep = nStep < 4 ? 4 : (nStep > 1024 ? 1024 : nStep);
        }
        return nNewSize < m_nMaxSize + nStep ? m_nMaxSize + nStep : nNewSize;
    }
    static TYPE* Reallocate(TYPE* p, INT_PTR n)
    {
        if ((size_t)n > (size_t)PTRDIFF_MAX / sizeof(TYPE)) AfxThrowInvalidArgException();
        TYPE* q = static_cast<TYPE*>(realloc((void*)p, (size_t)n * sizeof(TYPE)));
        if (q == NULL) throw std::bad_alloc();
        return q;
    }
};

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSize(INT_PTR nNewSize, INT_PTR nGrowBy)
{
    if (nNewSize < 0) AfxThrowInvalidArgException();
    if (nGrowBy >= 0) m_nGrowBy = nGrowBy;

    if (nNewSize == 0) {
        DestroyElements(m_pData, m_nSize);
        free(m_pData);
        m_pData = NULL;
        m_nSize = m_nMaxSize = 0;
    } else if (m_pData == NULL) {
        INT_PTR nAlloc = RoomFor(nNewSize);
        m_pData = Reallocate(NULL, nAlloc);
        ConstructElements(m_pData, nNewSize);
        m_nSize = nNewSize;
        m_nMaxSize = nAlloc;
    } else if (nNewSize <= m_nMaxSize) {
        if (nNewSize > m_nSize)
            ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
        else
            DestroyElements(m_pData + nNewSize, m_nSize - nNewSize);
        m_nSize = nNewSize;
    } else {
        INT_PTR nNewMax = RoomFor(nNewSize);
        m_pData = Reallocate(m_pData, nNewMax);
        ConstructElements(m_pData + m_nSize, nNewSize - m_nSize);
        m_nSize = nNewSize;
        m_nMaxSize = nNewMax;
    }
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetSizeUninitialized(INT_PTR nNewSize)
{
    static_assert(std::is_trivially_default_constructible<TYPE>::value && std::is_trivially_destructible<TYPE>::value,
                  "only elements without constructor and destructor may stay unwritten");
    if (nNewSize < 0) AfxThrowInvalidArgException();
    if (nNewSize == 0) {
        SetSize(0, -1);
        return;
    }
    if (nNewSize > m_nMaxSize) {
        INT_PTR nNewMax = RoomFor(nNewSize);
        m_pData = Reallocate(m_pData, nNewMax);
        m_nMaxSize = nNewMax;
    }
    m_nSize = nNewSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::FreeExtra()
{
    if (m_nSize == m_nMaxSize) return;
    if (m_nSize == 0) {
        free(m_pData);
        m_pData = NULL;
    } else {
        m_pData = Reallocate(m_pData, m_nSize);
    }
    m_nMaxSize = m_nSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::SetAtGrow(INT_PTR nIndex, ARG_TYPE newElement)
{
    if (nIndex < 0) AfxThrowInvalidArgException();
    if (nIndex >= m_nSize) {
        if (nIndex >= m_nMaxSize && InBlock(&newElement)) {
            // The argument lives in the block that is about to move.
            TYPE keep(newElement);
            SetSize(nIndex + 1, -1);
            m_pData[nIndex] = keep;
            return;
        }
        SetSize(nIndex + 1, -1);
    }
    m_pData[nIndex] = newElement;
}

template <class TYPE, class ARG_TYPE>
INT_PTR CArray<TYPE, ARG_TYPE>::Append(const CArray& src)
{
    if (this == &src) AfxThrowInvalidArgException();
    INT_PTR nOldSize = m_nSize;
    SetSize(m_nSize + src.m_nSize, -1);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[nOldSize + i] = src.m_pData[i];
    return nOldSize;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::Copy(const CArray& src)
{
    if (this == &src) return;
    SetSize(src.m_nSize, -1);
    for (INT_PTR i = 0; i < src.m_nSize; ++i) m_pData[i] = src.m_pData[i];
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::InsertAt(INT_PTR nIndex, ARG_TYPE newElement, INT_PTR nCount)
{
    if (nIndex < 0 || nCount <= 0) AfxThrowInvalidArgException();
    if (InBlock(&newElement)) {
        // The argument would move or be overwritten while room is made.
        TYPE keep(newElement);
        InsertAt(nIndex, keep, nCount);
        return;
    }
    if (nIndex >= m_nSize) {
        SetSize(nIndex + nCount, -1);
    } else {
        INT_PTR nOldSize = m_nSize;
        SetSize(m_nSize + nCount, -1);
        // The new elements at the end are replaced by the ones moved up.
        DestroyElements(m_pData + nOldSize, nCount);
        memmove((void*)(m_pData + nIndex + nCount), (const void*)(m_pData + nIndex),
                (size_t)(nOldSize - nIndex) * sizeof(TYPE));
        ConstructElements(m_pData + nIndex, nCount);
    }
    for (INT_PTR i = 0; i < nCount; ++i) m_pData[nIndex + i] = newElement;
}

template <class TYPE, class ARG_TYPE>
void CArray<TYPE, ARG_TYPE>::RemoveAt(INT_PTR nIndex, INT_PTR nCount)
{
    INT_PTR nUpper = nIndex + nCount;
    if (nIndex < 0 || nCount < 0 || nUpper > m_nSize || nUpper < nIndex) AfxThrowInvalidArgException();
    DestroyElements(m_pData + nIndex, nCount);
    INT_PTR nMove = m_nSize - nUpper;
    if (nMove > 0)
        memmove((void*)(m_pData + nIndex), (const void*)(m_pData + nUpper), (size_t)nMove * sizeof(TYPE));
    m_nSize -= nCount;
}

// The named arrays of MFC, with the same growth rule.
class CStringArray : public CArray<CString, const CString&> {};
class CPtrArray : public CArray<void*, void*> {};
class CByteArray : public CArray<BYTE, BYTE> {};

#endif

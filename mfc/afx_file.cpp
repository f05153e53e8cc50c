// CFile over CreateFileA, ReadFile, WriteFile and SetFilePointerEx.
#include "afx.h"

// Wraps one Win32 handle, m_hFile, that every method passes to the system. The file position lives
// in the handle, so Read, Write and Seek all move the same one. Open has to succeed before data
// can move, and Close puts back INVALID_HANDLE_VALUE, which Close and Flush test for.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags)
{
    // Comes before the flag checks, so even a rejected Open leaves the object closed with an empty
    // path.
    Close();
    DWORD access = 0;
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    DWORD creation = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate; without modeCreate the file must
    // already exist.
    if (nOpenFlags & modeCreate) creation = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof sa, NULL, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = CreateFileA(lpszFileName, access, share, &sa, creation, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return FALSE;
    m_hFile = h;
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE) CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD nRead = 0;
    if (nCount == 0 || !ReadFile(m_hFile, lpBuf, nCount, &nRead, NULL)) return 0;
    return nRead;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    DWORD nWritten = 0;
    if (nCount == 0) return TRUE;
    // A short write counts as failure, though the bytes already written stay in the file.
    return WriteFile(m_hFile, lpBuf, nCount, &nWritten, NULL) && nWritten == nCount;
}

void CFile::Flush()
{
    if (m_hFile != INVALID_HANDLE_VALUE) FlushFileBuffers(m_hFile);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER off, pos;
    off.QuadPart = lOff;
    pos.QuadPart = 0;
    // Any nFrom other than end or current counts from the beginning.
    DWORD method = nFrom == end ? FILE_END : (nFrom == current ? FILE_CURRENT : FILE_BEGIN);
    if (!SetFilePointerEx(m_hFile, off, &pos, method)) return (ULONGLONG)-1;
    return (ULONGLONG)pos.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    pos.QuadPart = 0;
    // A move of zero bytes reports the position without changing it.
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) return (ULONGLONG)-1;
    return (ULONGLONG)pos.QuadPart;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    // A result of 0 can mean an empty file or a failed query.
    if (!GetFileSizeEx(m_hFile, &size)) return 0;
    return (ULONGLONG)size.QuadPart;
}

// CFile: an unbuffered binary file over a Win32 handle, with MFC's open flags.
//
// Open gives FALSE when the file cannot be opened (GetLastError tells why); nothing here
// throws. modeCreate makes a new file or empties an existing one, and with modeNoTruncate
// keeps an existing file as it is. Read gives the number of bytes read (0 at the end or on
// an error); Write gives TRUE when every byte was written. Seek gives the new position.
// The destructor closes a file that is still open.
#ifndef KOVA_MFC_AFX_FILE_H
#define KOVA_MFC_AFX_FILE_H

#include "afx_base.h"
#include "afx_string.h"

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    CFile() : m_hFile(INVALID_HANDLE_VALUE) {}
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile() { Close(); }

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags);
    void Close();

    UINT Read(void* lpBuf, UINT nCount);
    BOOL Write(const void* lpBuf, UINT nCount);
    void Flush();

    ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    ULONGLONG GetPosition() const;
    ULONGLONG GetLength() const;

    CString GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile;

private:
    CString m_strFileName;
};

#endif

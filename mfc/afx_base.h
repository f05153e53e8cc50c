// Basic definitions of the MFC-compatible layer, shared by its headers
// (include afx.h rather than this file).
#ifndef KOVA_MFC_AFX_BASE_H
#define KOVA_MFC_AFX_BASE_H

#ifdef UNICODE
#error "the MFC layer is narrow (Shift-JIS) only; do not define UNICODE"
#endif

#include <windows.h>
#include <stddef.h>

// Iteration handle of CMap.
struct __POSITION {};
typedef __POSITION* POSITION;
#define BEFORE_START_POSITION ((POSITION)-1L)

// Base of the exception objects of the layer. As in MFC they are thrown as pointers
// to heap objects; the catcher calls Delete().
class CException {
public:
    virtual ~CException() {}
    void Delete() { delete this; }
};

// An argument outside its allowed range (an index outside a string or an array).
class CInvalidArgException : public CException {};

// Throws a new CInvalidArgException*.
[[noreturn]] void AfxThrowInvalidArgException();

#endif

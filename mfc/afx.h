// The program's small MFC-compatible class layer: one header for everything.
//
//   CString        narrow Shift-JIS string (afx_string.h)
//   CArray         growable array with MFC's growth rule, CStringArray, CPtrArray,
//                  CByteArray (afx_array.h)
//   CMap           hash map with MFC's buckets and iteration order, HashKey,
//                  LONG2 (afx_map.h)
//   CFile          binary file over a Win32 handle (afx_file.h)
//   CException, CInvalidArgException, AfxThrowInvalidArgException: the error
//                  raised for an index outside a string or an array.
//
// The layer is built for the ANSI (multi-byte) character set only: TCHAR is char
// and texts are Shift-JIS (code page 932).
#ifndef KOVA_MFC_AFX_H
#define KOVA_MFC_AFX_H

#include "afx_base.h"
#include "afx_string.h"
#include "afx_array.h"
#include "afx_map.h"
#include "afx_file.h"

#endif

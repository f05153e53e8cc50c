/*
 * Defines the pointers for the print dialog, the document and page calls, the device queries and
 * the bitmap copies, each starting at its system function.
 */
#include "seams/seams_print.h"

BOOL(WINAPI* SEAM_PrintDlgA)(LPPRINTDLGA) = PrintDlgA;
int(WINAPI* SEAM_StartDocA)(HDC, const DOCINFOA*) = StartDocA;
int(WINAPI* SEAM_StartPage)(HDC) = StartPage;
int(WINAPI* SEAM_EndPage)(HDC) = EndPage;
int(WINAPI* SEAM_EndDoc)(HDC) = EndDoc;
int(WINAPI* SEAM_AbortDoc)(HDC) = AbortDoc;
int(WINAPI* SEAM_GetDeviceCaps)(HDC, int) = GetDeviceCaps;
BOOL(WINAPI* SEAM_StretchBlt)(HDC, int, int, int, int, HDC, int, int, int, int, DWORD) = StretchBlt;
BOOL(WINAPI* SEAM_BitBlt)(HDC, int, int, int, int, HDC, int, int, DWORD) = BitBlt;

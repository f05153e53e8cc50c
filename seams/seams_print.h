// Seams of printing and raster blits: the print dialog and the spooler calls a person or a
// printer answers, and the blits whose failures tests bring about. They point at the real
// functions.
#pragma once
#include <windows.h>
#include <commdlg.h>

extern BOOL(WINAPI* SEAM_PrintDlgA)(LPPRINTDLGA pd);
extern int(WINAPI* SEAM_StartDocA)(HDC dc, const DOCINFOA* info);
extern int(WINAPI* SEAM_StartPage)(HDC dc);
extern int(WINAPI* SEAM_EndPage)(HDC dc);
extern int(WINAPI* SEAM_EndDoc)(HDC dc);
extern int(WINAPI* SEAM_AbortDoc)(HDC dc);
extern int(WINAPI* SEAM_GetDeviceCaps)(HDC dc, int index);
extern BOOL(WINAPI* SEAM_StretchBlt)(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                                     DWORD rop);
extern BOOL(WINAPI* SEAM_BitBlt)(HDC dc, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);

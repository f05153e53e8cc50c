// Writing DIBs to image files by extension (BMP, TIFF, JPEG, GIF, PNG), the image save dialog
// and opening existing raster files with retry.
#pragma once
#include <windows.h>
#include "glib/glib_dib.h"
#include "mfc/afx.h"

// The save dialog; path gives the initial name (at most 255 characters) and receives the
// dialog's buffer in any case. 1 when the user chose a file.
int GLIB_SaveRasterDialog(CString* path);
int GLIB_AskRasterFileName(char* buffer /* 256 characters */);
// 0 written, 1 not written (no writer knows the extension, or a BMP neither writer could write).
int GLIB_SaveDib(const char* fileName, const GLIB_DIB* dib, const void* pixels);
int GLIB_WriteBmp(const char* fileName, const GLIB_DIB* dib, const void* pixels);
// 1 when the extension is not .bmp, .jpg, .gif or .png, else 0 (GDI+ save errors not reported).
int GLIB_SaveDibWithEncoder(const char* fileName, const GLIB_DIB* dib, const void* pixels);
int GLIB_FindImageEncoder(const wchar_t* mimeType, CLSID* classId);
// 0 written, 1 when the file could not be created or a strip could not be written.
int GLIB_WriteTiff(const char* fileName, const GLIB_DIB* dib, const void* pixels);
// Kind 1 reading, kind 2 reading and writing; INVALID_HANDLE_VALUE when none.
HANDLE GLIB_OpenExistingFile(int kind, const char* fileName);

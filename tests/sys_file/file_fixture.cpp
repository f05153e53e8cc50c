/*
 * Empties the open-file list directly, closing valid handles and forgetting the records without
 * any report.
 */
#include "file_fixture.h"

void DropAllRecords()
{
    while (FILE_RECORD* r = FILE_GetOpenRecord(0)) {
        if (r->handle != INVALID_HANDLE_VALUE && r->handle != NULL)
            CloseHandle(r->handle);
        r->handle = INVALID_HANDLE_VALUE;
        FILE_ForgetRecord(r);
    }
}

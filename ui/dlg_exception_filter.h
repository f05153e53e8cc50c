// The program's exception filter (the exception reporter), as the dialog procedure's guard uses it.
#pragma once
#include <windows.h>

LONG DIAG_ExceptionFilter(EXCEPTION_POINTERS* pointers);

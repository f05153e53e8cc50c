#include "sys/sys_hooks.h"
#include "sys/diag.h"
#include "sys/s_file.h"

void SYS_InstallHooks()
{
    // A fatal error closes the files still open, without rewriting their headers.
    DIAG_ExitCloseFiles = FILE_ExitCloseFiles;
}

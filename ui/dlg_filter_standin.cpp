// Stand-in until the exception reporter is in place: asks the outer handlers.
#include "ui/dlg_exception_filter.h"

LONG DIAG_ExceptionFilter(EXCEPTION_POINTERS*)
{
    return EXCEPTION_CONTINUE_SEARCH;
}

// Reading a TEDIT window for list output, until the TEDIT windows provide it: the reader is a
// hook the TEDIT layer (or a test) sets; without one a window reads as an empty list.
#include "ui/list_output.h"

void (*LIST_ReadWindowHook)(TEDIT_WINDOW* window, LIST_OUTPUT_SOURCE* source) = nullptr;

void LIST_ReadWindow(TEDIT_WINDOW* window, LIST_OUTPUT_SOURCE* source)
{
    if (LIST_ReadWindowHook)
        LIST_ReadWindowHook(window, source);
}

/*
 * Defines the debug text pointer, which writes to the debugger until replaced.
 */
#include "seams/seams_kep.h"

void(WINAPI* SEAM_KepDebugOutput)(LPCSTR) = OutputDebugStringA;

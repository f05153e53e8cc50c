// The evaluation and design-model commands' parts that the tests reach.
#pragma once
#include <windows.h>

class REGISTERED_DATA_CLASS;

// -1 cancelled, 0 current state (現況), 1 design (計画).
int EVAL_ChooseModelRole(REGISTERED_DATA_CLASS* data);
// Reads a LandXML file as the current-state surface (role 0: it replaces item 0 once it has
// read) or as design surfaces (role 1: appended). 0 read, 2 the file gave no surface (nothing
// registered changes).
int EVAL_ReadSurfaceModel(REGISTERED_DATA_CLASS* data, int role, const char* path);
// The legend window while it is on the screen, else null.
HWND EVAL_LegendWindow();

// The 3D view object as the data model holds it, with the least of its construction and
// clean-up; the 3D view's own implementation replaces this file.
#pragma once
#include <windows.h>

struct GL3D_VIEW {
    HWND window;         // not null while the view is open
    int pointSize;       // 1..20
    int lastRedraw;
    double values[3];    // set to 0 by the data object
    unsigned char flag;  // set to 1 by the data object
    void* tinDisplay;    // the data object's TIN display block
};

void GL3D_ConstructView(GL3D_VIEW* view);
void GL3D_ViewCleanup(GL3D_VIEW* view);
void GL3D_CloseView(GL3D_VIEW* view);

// The 3D view as the data model sees it: the view record the data object holds, and the calls
// the data model makes of the 3D view through DATA_View3DHooks (data/data_hooks.h), whose null
// default keeps the record consistent without any 3D window.
#pragma once
#include <windows.h>

class REGISTERED_DATA_CLASS;

struct GL3D_VIEW {
    HWND window;         // not null while the view is open
    int pointSize;       // 1..20
    int lastRedraw;
    double values[3];    // set to 0 by the data object
    unsigned char flag;  // set to 1 by the data object
    void* tinDisplay;    // the data object's TIN display block
    void* state;         // the 3D view's own state, owned by the 3D view (null until it opens)
};


// The record as the data object makes it: all zero, point size 1.
void DATA_ConstructView3D(GL3D_VIEW* view);
void DATA_OpenView3D(REGISTERED_DATA_CLASS* data);
void DATA_CloseView3D(GL3D_VIEW* view);
void DATA_CleanupView3D(GL3D_VIEW* view);
int DATA_RedrawView3D(GL3D_VIEW* view, int interrupt);
// Redraws an open view with interruption and keeps the answer in lastRedraw; 0 when closed.
int DATA_RedrawView3DIfOpen(GL3D_VIEW* view);
void DATA_ReleaseView3DContext(GL3D_VIEW* view);
void DATA_DestroyView3DWindow(GL3D_VIEW* view);

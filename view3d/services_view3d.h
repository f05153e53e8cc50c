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

class REGISTERED_DATA_CLASS;
// Plan drawing of the TINs: the outside and exclusion frames, or the shaded triangles.
void GL3D_DrawFramesOnMap(REGISTERED_DATA_CLASS* data);
void GL3D_DrawTinsOnMap(REGISTERED_DATA_CLASS* data, int a, int b);
// One frame of the 3D view; with interrupt 1 returns 1 at once when input is pending.
int GL3D_Redraw(GL3D_VIEW* view, int interrupt);
int GL3D_RedrawIfOpen(GL3D_VIEW* view);
// Opens the 3D view over the data when something is displayable.
void GL3D_OpenView(REGISTERED_DATA_CLASS* data);
// Undoes the GL state and deletes the context of the view.
void GL3D_ReleaseContext(GL3D_VIEW* view);
void GL3D_DestroyWindow(GL3D_VIEW* view);
// Number of GL3D_OpenView calls (the stand-in has no window to open).
extern int GL3D_OpenCount;

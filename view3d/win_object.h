// Top-level windows bound to objects: each object registers its own window class, creates its
// window and is found again from the window handle by one common window procedure, which turns
// the window's messages into calls of the object's virtual handlers. GUI thread only.
#pragma once
#include <windows.h>

class WIN_OBJECT_CLASS {
public:
    explicit WIN_OBJECT_CLASS(const char* className);
    // Unregisters the class by the object's class name.
    virtual ~WIN_OBJECT_CLASS();
    WIN_OBJECT_CLASS(const WIN_OBJECT_CLASS&) = delete;
    WIN_OBJECT_CLASS& operator=(const WIN_OBJECT_CLASS&) = delete;

    virtual void OnCreate(CREATESTRUCTA*) {}
    virtual void OnPaint(PAINTSTRUCT*) {}
    virtual void OnShowWindow(BOOL, int) {}
    virtual void OnSize(unsigned short type, unsigned short width, unsigned short height) {}
    virtual void OnMouseMove(UINT, int, int) {}
    virtual void OnLButtonDown(UINT, int, int) {}
    virtual void OnLButtonUp(UINT, int, int) {}
    virtual void OnRButtonDown(UINT, int, int) {}
    virtual void OnRButtonUp(UINT, int, int) {}
    virtual void OnMButtonDown(UINT, int, int) {}
    virtual void OnMButtonUp(UINT, int, int) {}
    virtual void OnMouseWheel(UINT keys, short delta, int x, int y) {}
    virtual void OnLButtonDblClk(UINT, int, int) {}
    virtual void OnRButtonDblClk(UINT, int, int) {}
    virtual void OnMButtonDblClk(UINT, int, int) {}
    virtual void OnKeyDown(UINT vk, UINT keyData, UINT lowByte) {}
    virtual void OnKeyUp(UINT vk, UINT keyData, UINT lowByte) {}
    virtual void OnChar(UINT code, UINT lowByte, LPARAM keyData) {}
    // The default destroys the window.
    virtual void OnClose();
    virtual void OnDestroy() {}
    // Messages 0x8000 to 0xBFFF.
    virtual void OnUserMessage(UINT message, WPARAM wp, LPARAM lp) {}
    // Called first for every message that reaches the object.
    virtual void OnAnyMessage(HWND window, UINT message, WPARAM wp, LPARAM lp) {}

    HWND window;            // null until the creation message arrives
    const char* className;  // the class to register and unregister
    int destroyWord;        // cleared by GL3D_DestroyWindow
    int createdWord;        // 0 after creation, 1 after the destruction message
};

// Appends the object to the table, registers the class, creates, places and shows the window.
// A failed registration, creation or sizing ends the program (fatal system-error report).
void WIN_CreateObjectWindow(WIN_OBJECT_CLASS* object, int x, int y, int width, int height);
void WIN_RegisterAndCreate(WIN_OBJECT_CLASS* object, int x, int y, int width, int height);
// The object whose window is the handle; else the newest object; null with an empty table.
WIN_OBJECT_CLASS* WIN_FindObject(HWND window);
LRESULT CALLBACK WIN_ObjectWndProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
void WIN_OnDestroyMessage(WIN_OBJECT_CLASS* object);
// Destroys the object's window (once), takes the object out of the table and unregisters its
// class; the object stays and may create a new window later.
void GL3D_DestroyWindow(WIN_OBJECT_CLASS* object);
// Removes entry `index` (an index outside the table is the invalid-argument error).
void WIN_RemoveObject(INT_PTR index);
INT_PTR WIN_ObjectCount();

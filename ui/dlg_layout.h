// Layout dialogs: a derived dialog describes its controls in rows; the class measures the
// description, sizes the dialog to it, creates and binds the controls.
#pragma once
#include <deque>
#include "ui/dlg_base.h"

class DLG_LAYOUT_CLASS;

// Kind of a described control.
struct DLG_CONTROL_KIND {
    int valueType;
    int controlClass;
    int exStyle;
    int style;
};

enum { DLG_EXTRA_TEXT = 0, DLG_EXTRA_STRINGS = 1, DLG_EXTRA_ENTRIES = 2 };

class DLG_CONTROL_DESC {
public:
    DLG_CONTROL_DESC() {}
    DLG_CONTROL_DESC(const DLG_CONTROL_DESC& other) { *this = other; }
    DLG_CONTROL_DESC& operator=(const DLG_CONTROL_DESC& other);
    virtual ~DLG_CONTROL_DESC() { ReleaseExtra(); }
    void ReleaseExtra();
    bool IsChild() const { return exStyle == -1 && style == -1; }

    void* variable = nullptr;  // or the child dialog of a child entry
    CString caption;
    int valueType = 0;
    int controlClass = 0;
    int exStyle = 0;
    int style = 0;
    int width = 0;
    BYTE extraKind = DLG_EXTRA_TEXT;
    void* extra = nullptr;  // owned: CString, DLG_STRINGS or DLG_ENTRY_LIST by the kind
    UINT id = 0;
    int x = 0, y = 0;
};

struct DLG_CONTROL_ROW {
    DLG_LAYOUT_CLASS* owner;
    int height;  // -1: the dialog's row height
    std::vector<DLG_CONTROL_DESC> controls;
    int rowNumber;
    int* rowX;
    int* rowY;
    int distribute;  // nonzero: spread the controls evenly over the width
};

class DLG_LAYOUT_CLASS : public DLG_BASE_CLASS {
public:
    DLG_LAYOUT_CLASS();
    ~DLG_LAYOUT_CLASS() override;
    // Slot 1: the layout.
    int OnInitControls() override;
    // Describes the rows; nonzero means the dialog must not be shown.
    virtual int DescribeRows() = 0;
    // Runs after the controls are created and bound; its result becomes the layout's result.
    virtual int OnControlsBound(int rowCount);

    DWORD layoutExStyle;
    DWORD layoutStyle;
    CString title;
    int marginLeft, marginRight, marginTop, marginBottom;
    int spacing;
    int rowHeight;
    std::deque<DLG_CONTROL_ROW> rows;
    int rowX, rowY;
    int width, height;
    int fixedWidth, fixedHeight;
    int measured;
    int measureResult;
    int maxHeight;
    int asChild;  // created inside a parent layout dialog
};

void DLG_SetLayoutDefaults(DLG_LAYOUT_CLASS* dlg);

// Starts a plain row: closes the previous one, sets the running position and advances the
// height. height -1: the dialog's row height; x -1: the left margin.
DLG_CONTROL_ROW* DLG_StartRow(DLG_LAYOUT_CLASS* dlg, int height = -1, int x = -1);
// Starts a row that holds a child layout dialog (measured in this one).
DLG_CONTROL_ROW* DLG_AddRow(DLG_LAYOUT_CLASS* dlg, DLG_LAYOUT_CLASS* child, int width, int height, int gap, int x);

// Row building; each returns the packed id of the (last) control it added.
UINT DLG_AddControl(DLG_CONTROL_ROW* row, void* variable, const char* caption, const DLG_CONTROL_KIND& kind,
                    int width, int gapBefore, int gapAfter);
UINT DLG_AddStaticText(DLG_CONTROL_ROW* row, DWORD style, const char* caption, int width, int gapBefore, int gapAfter);
UINT DLG_AddCheckBox(DLG_CONTROL_ROW* row, void* variable, int valueType, const char* caption, int width,
                     int gapBefore, int gapAfter);
UINT DLG_AddComboBox(DLG_CONTROL_ROW* row, void* variable, const DLG_STRINGS* strings, const char* label, int width,
                     int gapAfter);
void DLG_SetControlList(DLG_CONTROL_ROW* row, UINT id, const DLG_STRINGS* strings);
void DLG_SetControlInitText(DLG_CONTROL_ROW* row, UINT id, const char* text);
void DLG_SetControlCaption(DLG_CONTROL_ROW* row, UINT id, const char* text);
// The description of a packed id in the dialog's rows: a private copy of the strings as its
// list entries; null detaches the list. An id that names no description is a fatal error.
void DLG_SetControlStringList(DLG_LAYOUT_CLASS* dlg, UINT id, const DLG_STRINGS* strings);
DLG_CONTROL_DESC* DLG_FindControlDesc(DLG_LAYOUT_CLASS* dlg, UINT id);

// Lines of a caption, its widest line and its height (dialog units).
int DLG_MeasureText(DLG_BASE_CLASS* dlg, const char* caption, int* widest, int* height);

// The measuring pass (once per run); the description's result.
int DLG_MeasureLayout(DLG_LAYOUT_CLASS* dlg, HWND owner, int fontSize);
// Slot 1 of a layout dialog.
int DLG_Layout(DLG_LAYOUT_CLASS* dlg);
// Scroll range of a scrolling row dialog.
void DLG_SetRowCount(DLG_BASE_CLASS* dlg, int rows);

int DLG_RunLayoutModal(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner);
HWND DLG_CreateLayoutModeless(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner, int fontSize);
int DLG_RunLayoutInGraphicsLoop(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner, int fontSize);

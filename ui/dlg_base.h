// The common base of every dialog and window the program builds in code, and the one dialog
// procedure that turns window messages into calls of its virtual operations.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <vector>
#include "mfc/afx.h"

// Value types of bound variables.
enum {
    DLG_TYPE_I8 = 0,
    DLG_TYPE_U8 = 1,
    DLG_TYPE_I16 = 2,
    DLG_TYPE_U16 = 3,
    DLG_TYPE_I32 = 4,
    DLG_TYPE_U32 = 5,
    DLG_TYPE_FLOAT = 6,
    DLG_TYPE_DOUBLE = 7,
    DLG_TYPE_TEXT = 8,  // CString; a static swatch's colour
    DLG_TYPE_DATETIME = 9,  // DLG_DATETIME
};

// Control classes (by the window class name of the control).
enum {
    DLG_CLASS_EDIT = 0,
    DLG_CLASS_BUTTON = 1,
    DLG_CLASS_LISTBOX = 2,
    DLG_CLASS_COMBOBOX = 3,
    DLG_CLASS_STATIC = 4,
    DLG_CLASS_SCROLLBAR = 5,
    DLG_CLASS_TRACKBAR = 6,
    DLG_CLASS_PROGRESS = 7,
    DLG_CLASS_DATE = 8,
    DLG_CLASS_TIME = 9,
    DLG_CLASS_LISTVIEW = 10,
    DLG_CLASS_TREEVIEW = 11,
    DLG_CLASS_OTHER = 12,
    DLG_CLASS_NONE = 255,
};

// The message that ends any kit dialog from outside: post (DLG_END_MESSAGE, result, DLG_END_MESSAGE).
const UINT DLG_END_MESSAGE = 0xBFFF;

// Date and time record of a picker variable.
struct DLG_DATETIME {
    WORD year, month, day, hour, minute, second;
};

// One entry of a list or combo box: the value stored in the variable when it is chosen.
struct DLG_ENTRY {
    int value;
    CString text;
};

class DLG_ENTRY_LIST {
public:
    std::vector<DLG_ENTRY> entries;
    void Add(int value, const char* text) { entries.push_back(DLG_ENTRY{value, CString(text)}); }
    int GetSize() const { return (int)entries.size(); }
};

// Texts of a string array (list entries of a described control).
typedef CStringArray DLG_STRINGS;

#pragma pack(push, 1)
// A control bound to a variable.
struct DLG_ITEM {
    UINT id;
    BYTE controlClass;
    BYTE valueType;
    void* variable;
    short decimals;  // reals: digits after the point (-1 general); text: maximum length
    DLG_ENTRY_LIST* entries;  // owned
    BYTE minimum[8];  // in the width of the value type
    BYTE maximum[8];
    BYTE clickToChoose;
    COLORREF* colorVariable;
    HBRUSH brush;  // owned
    BYTE reserved;
    int role;  // 1 acts as OK, 2 as Cancel
};
static_assert(sizeof(DLG_ITEM) == 62, "DLG_ITEM is a packed record");

// The head of a dialog template.
struct DLG_STYLE_BLOCK {
    DWORD style;
    DWORD exStyle;
    WORD itemCount;
    short x, y, cx, cy;
};
static_assert(sizeof(DLG_STYLE_BLOCK) == 18, "style block is the head of a DLGTEMPLATE");

// One column of the repeated row of a scrolling row dialog.
struct DLG_ROW_COLUMN {
    BYTE valueType;
    int controlClass;
    int exStyle;
    int style;
    int gapBefore;
    int yOffset;
    int width;
    int height;
};
static_assert(sizeof(DLG_ROW_COLUMN) == 29, "row column is a packed record");

// A control that moves or stretches when its dialog is resized.
struct DLG_ANCHOR_ENTRY {
    HWND window;
    BYTE flags;  // 1 stretch, 2 move right, 4 move down
    short index[3];
};
static_assert(sizeof(DLG_ANCHOR_ENTRY) == 15, "anchor entry is a packed record");
#pragma pack(pop)

class DLG_ANCHOR {
public:
    std::vector<DLG_ANCHOR_ENTRY> controls;
    std::vector<int> weights;  // per column
    int minTrackWidth = 0, minTrackHeight = 0;
    int lastWidth = 0, lastHeight = 0;
    // Per-column share of the last height change and their running sums.
    std::vector<int> deltas, sums;
};

class DLG_BASE_CLASS {
public:
    DLG_BASE_CLASS();
    // Slot 0.
    virtual ~DLG_BASE_CLASS();
    // Slot 1: control initialisation at WM_INITDIALOG; nonzero ends the dialog with -1.
    virtual int OnInitControls();
    virtual void OnFontSet(HFONT* font);                      // 2
    virtual void OnCommandDone(int code, int id, HWND control);  // 3
    virtual void OnDestroyed();                               // 4
    virtual int OnMouseActivate(WPARAM wp, int low, int high);  // 5, nonzero = handled
    virtual int OnActivate(int low, LPARAM lp, int high);     // 6
    virtual int OnNcActivate(WPARAM wp);                      // 7
    virtual void OnNotifyItem(int id, NMHDR* header);         // 8
    virtual void OnUserMessage(UINT msg, WPARAM wp, LPARAM lp);  // 9
    virtual int OnOtherMessage(UINT msg, WPARAM wp, LPARAM lp);  // 10, 1 = handled
    virtual void OnMoved(int x, int y);                       // 11
    virtual void OnSized(int type, int width, int height);   // 12
    virtual void OnSizing(WPARAM wp, LPARAM lp);              // 13
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);           // 14
    virtual void OnPaint(PAINTSTRUCT* paint);                 // 15
    virtual LRESULT CallPreviousProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);  // 16
    virtual void OnTimer(UINT_PTR timerId);                   // 17
    virtual void OnEditSetFocus(int id);                      // 18
    virtual void OnEditKillFocus(int id);                     // 19
    virtual void OnEditChange(int id);                        // 20
    virtual void OnEditUpdate(int id);                        // 21
    virtual void OnEditErrSpace(int id);                      // 22
    virtual void OnEditMaxText(int id);                       // 23
    virtual void OnEditHScroll(int id);                       // 24
    virtual void OnEditVScroll(int id);                       // 25
    virtual void OnButtonClicked(int id);                     // 26
    virtual void OnButtonDisable(int id);                     // 27
    virtual void OnButtonDoubleClicked(int id);               // 28
    virtual void OnButtonHilite(int id);                      // 29
    virtual void OnButtonPaint(int id);                       // 30
    virtual void OnButtonUnhilite(int id);                    // 31
    virtual void OnButtonSetFocus(int id);                    // 32
    virtual void OnButtonKillFocus(int id);                   // 33
    virtual void OnComboCloseUp(int id);                      // 34
    virtual void OnComboDblClk(int id);                       // 35
    virtual void OnComboDropDown(int id);                     // 36
    virtual void OnComboEditChange(int id);                   // 37
    virtual void OnComboEditUpdate(int id);                   // 38
    virtual void OnComboErrSpace(int id);                     // 39
    virtual void OnComboKillFocus(int id);                    // 40
    virtual void OnComboSelChange(int id);                    // 41
    virtual void OnComboSelEndCancel(int id);                 // 42
    virtual void OnComboSelEndOk(int id);                     // 43
    virtual void OnComboSetFocus(int id);                     // 44
    virtual void OnListDblClk(int id);                        // 45
    virtual void OnListErrSpace(int id);                      // 46
    virtual void OnListKillFocus(int id);                     // 47
    virtual void OnListSelCancel(int id);                     // 48
    virtual void OnListSelChange(int id);                     // 49
    virtual void OnListSetFocus(int id);                      // 50
    virtual void OnStaticClicked(int id);                     // 51
    virtual void OnStaticDblClk(int id);                      // 52
    virtual void OnStaticEnable(int id);                      // 53
    virtual void OnStaticDisable(int id);                     // 54
    virtual void OnTrackbarMoved(int id);                     // 55
    // 56: offers a colour; nonzero when one was chosen (written back into *color).
    virtual int OnChooseColor(HWND owner, COLORREF* color);
    virtual void OnOK();                                      // 57
    virtual void OnCancel();                                  // 58
    virtual HBRUSH OnCtlColorDefault(int id, HWND control);   // 59
    virtual void OnDrawCombo(HWND window, DRAWITEMSTRUCT* draw);      // 60
    virtual void OnDrawStatic(HWND window, DRAWITEMSTRUCT* draw);     // 61
    virtual void OnDrawListView(HWND window, DRAWITEMSTRUCT* draw);   // 62
    virtual void OnMeasureCombo(HWND window, MEASUREITEMSTRUCT* measure);     // 63
    virtual void OnMeasureListView(HWND window, MEASUREITEMSTRUCT* measure);  // 64

    int modeless;
    LPCSTR resourceName;
    HGLOBAL templateMemory;
    void* dlgTemplate;
    HWND owner;
    HWND window;
    HFONT font;
    DWORD windowStyle;
    std::vector<DLG_ITEM> items;
    int rowCount;
    int rowStep;
    int page;
    int position;
    UINT focusedEdit;
    int rowsLeft, rowsTop;
    std::vector<DLG_ROW_COLUMN> rowTemplate;
    CString errorText;
    UINT errorItem;
    int reserved1;
    int focusSetDuringInit;
    short inputSlot;
    int result;
    int inClick;
    int keepPosition;
    int savedX, savedY;
    int destroyed;
    RECT windowRect;
    std::vector<BYTE> bytes;
    int keepEnabled;
    int comboItemHeight;
    WNDPROC previousProc;
    void* reservedPointer;
    int reservedInt;
    int fontSize;
    int unitX, unitY;
    int unitScale;
    DLG_ANCHOR* anchor;
};

// Clears the items (deleting their brushes), the row template, the error text and the run state.
void DLG_ResetItems(DLG_BASE_CLASS* dlg);
// Ends the dialog with a result: EndDialog when modal; else stores it, destroys the window and
// takes the dialog off the open-dialog list.
void DLG_End(DLG_BASE_CLASS* dlg, int result);
// Index of the item bound to a control id, or -1.
int DLG_FindItem(const DLG_BASE_CLASS* dlg, UINT id);

// Open-dialog list (registration order).
void DLG_Register(DLG_BASE_CLASS* dlg);
// Takes the dialog off the list (releasing its items' entry lists); its former index, 0 for an
// empty list, -1 when it was not registered.
int DLG_Unregister(DLG_BASE_CLASS* dlg);
// The registered dialog of a window; for a window not yet known, the newest registered dialog
// whose own window is still being created (no handle yet); else null.
DLG_BASE_CLASS* DLG_FindByWindow(HWND window);
// Modal loops in progress (kept by DLG_RunModal).
void DLG_EnterModalRun(DLG_BASE_CLASS* dlg);
void DLG_LeaveModalRun(DLG_BASE_CLASS* dlg);
// Closes every open dialog, newest first, with result 0.
void DLG_CloseAll();

// The dialog procedure of every kit dialog.
INT_PTR CALLBACK DLG_DialogProc(HWND window, UINT msg, WPARAM wp, LPARAM lp);
INT_PTR CALLBACK DLG_DialogProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp);
// Filter of the guard around every handler call (the exception reporter by default).
extern LONG (*DLG_HandlerFilter)(EXCEPTION_POINTERS* pointers);

// Scrolling by rows (positive delta = towards the top).
void DLG_ScrollBy(DLG_BASE_CLASS* dlg, int delta);
inline void DLG_ScrollBy(DLG_BASE_CLASS* dlg, HWND window, int delta)
{
    dlg->window = window;
    DLG_ScrollBy(dlg, delta);
}
// Enables the vertical scroll bar only when there is something to scroll.
void DLG_UpdateScrollBar(DLG_BASE_CLASS* dlg);
// Resize of anchored controls (the default of slot 12).
void DLG_AnchorResize(HWND window, int sizeType, int width, int height, DLG_ANCHOR* anchor);

// Packed control ids of row dialogs: 0x10000000 | row << 9 | place.
inline UINT DLG_PackId(int row, int place) { return 0x10000000u | ((UINT)row << 9) | (UINT)place; }
inline int DLG_IdPlace(UINT id) { return (id & 0x10000000u) ? (int)(id & 0x1FF) : -1; }
inline int DLG_IdRow(UINT id) { return (id & 0x10000000u) ? (int)((id >> 9) & 0x7FFFF) : -1; }

// ---- Templates, running and control creation ----

// Builds the in-memory template (title and font name in UTF-16; font "ＭＳ Ｐゴシック" and size 9
// by default).
void DLG_BuildTemplate(DLG_BASE_CLASS* dlg, const DLG_STYLE_BLOCK* block, const char* title,
                       const char* fontName, int fontSize);
// Constructs (resets) a dialog that runs from an in-memory template with font size 9.
void DLG_ConstructTemplated(DLG_BASE_CLASS* dlg, const DLG_STYLE_BLOCK* block, const char* title,
                            void* userData);
// Constructs (resets) a dialog that runs from a dialog resource.
void DLG_ConstructResource(DLG_BASE_CLASS* dlg, int resourceId, HWND owner);

int DLG_RunModal(DLG_BASE_CLASS* dlg);
HWND DLG_CreateModeless(DLG_BASE_CLASS* dlg);
// Waits for a modeless dialog while the graphics windows stay usable; returns its result. The
// dialog is shown on top with the focus first: a wait on a dialog nobody can see never ends.
int DLG_RunInGraphicsLoop(DLG_BASE_CLASS* dlg);
// Shows a top-level window, raises it, activates it and gives it (or its first tab stop) the focus.
void DLG_BringToUser(HWND window);

// Creates one child control in dialog units and binds it without a variable.
HWND DLG_CreateControls(DLG_BASE_CLASS* dlg, UINT id, int valueType, int classCode, DWORD exStyle,
                        DWORD style, int x, int y, int width, int height);
// Class code of a control window (255 when it does not exist).
int DLG_GetControlClass(HWND control);
int DLG_GetControlClassById(const DLG_BASE_CLASS* dlg, UINT id);
int DLG_GetTextWidth(DLG_BASE_CLASS* dlg, const char* text);
int DLG_GetLineHeight(DLG_BASE_CLASS* dlg);
void DLG_FocusItem(DLG_BASE_CLASS* dlg, UINT id);
// Focus on a control, scrolling a row dialog so that the control's row is visible.
void DLG_SetFocusScrolled(DLG_BASE_CLASS* dlg, UINT id);

// The drawing-condition dialog "描画条件設定": cross-hair cursor, coordinate read-out at the
// cursor, base point, snap pitch (Shift) and the two grids, applied to every graphics window and
// kept in the registry's screen-layout record.
#include "map2d/map_view.h"
#include "glib/glib_cursor.h"
#include "glib/glib_device.h"
#include "glib/glib_group.h"
#include "sys/sys_gui_thread.h"
#include "sys/sys_folder_table.h"
#include "ui/dlg_base.h"
#include "ui/dlg_items.h"
#include <cfloat>
#include <cstring>

namespace {
// The screen-layout record: byte 0 the cursor kind (17 plain, 18 cross-hair); bytes 2..4 the
// read-out flag, text size and decimals; eight doubles from byte 5 (base point X, Y, snap pitch
// X, Y, solid grid X, Y, dashed grid X, Y); bytes 69 and 70 the solid and the dashed grid switch.
struct VIEW_SETTINGS {
    BYTE cross;
    BYTE showCoords, textSize, decimals;
    double baseX, baseY, snapX, snapY;
    BYTE solidOn;
    double solidX, solidY;
    BYTE dashedOn;
    double dashedX, dashedY;
};

const int kCross = 1939, kShowCoords = 1626, kTextSize = 1940, kDecimals = 1059, kBaseX = 1060, kBaseY = 1064,
          kSnapX = 1061, kSnapY = 1065, kSolidOn = 1627, kSolidX = 1062, kSolidY = 1066, kDashedOn = 1950,
          kDashedX = 1063, kDashedY = 1067, kOk = 1941;

// Unpacks the record into separate fields. The eight doubles start at byte 5, which is not a
// multiple of eight, so they are copied into an aligned array with memcpy rather than read through
// a cast pointer.
void ReadRecord(VIEW_SETTINGS* s)
{
    double d[8];
    memcpy(d, SYS_ScreenRecord + 5, sizeof d);
    // Any byte other than the plain kind counts as cross-hair, so the field is always 0 or 1 and
    // can be bound to the check box.
    s->cross = SYS_ScreenRecord[0] != GLIB_CURSOR_PLAIN;
    s->showCoords = SYS_ScreenRecord[2];
    s->textSize = SYS_ScreenRecord[3];
    s->decimals = SYS_ScreenRecord[4];
    s->baseX = d[0];
    s->baseY = d[1];
    s->snapX = d[2];
    s->snapY = d[3];
    s->solidX = d[4];
    s->solidY = d[5];
    s->dashedX = d[6];
    s->dashedY = d[7];
    s->solidOn = SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE - 2];
    s->dashedOn = SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE - 1];
}

// The inverse of ReadRecord. It changes the record in memory; writing it to the registry is left
// to SYS_SaveScreenSettings. Byte 1 is not touched and keeps its value.
void Store(const VIEW_SETTINGS& s)
{
    SYS_ScreenRecord[0] = s.cross ? GLIB_CURSOR_CROSS_HAIR : GLIB_CURSOR_PLAIN;
    SYS_ScreenRecord[2] = s.showCoords;
    SYS_ScreenRecord[3] = s.textSize;
    SYS_ScreenRecord[4] = s.decimals;
    // The order here must match the indexes d[0] to d[7] in ReadRecord, or a saved value comes
    // back in another field.
    const double d[8] = {s.baseX, s.baseY, s.snapX, s.snapY, s.solidX, s.solidY, s.dashedX, s.dashedY};
    memcpy(SYS_ScreenRecord + 5, d, sizeof d);
    SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE - 2] = s.solidOn;
    SYS_ScreenRecord[SYS_SCREEN_RECORD_SIZE - 1] = s.dashedOn;
}

// Works on a private copy: the controls are bound to edit, and the caller's values change only on
// a validated OK. Cancel therefore has nothing to undo.
class VIEW_SETTINGS_DIALOG : public DLG_BASE_CLASS {
public:
    // Keeps the pointer without taking ownership, so the settings must outlive the dialog.
    explicit VIEW_SETTINGS_DIALOG(VIEW_SETTINGS* s) : values(s)
    {
        DLG_STYLE_BLOCK block = {WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER,
                                 0, 0, 0, 0, 232, 176};
        DLG_ConstructTemplated(this, &block, "描画条件設定", nullptr);
        // The main window becomes the owner only when the dialog is opened on the GUI thread; on
        // another thread the dialog has no owner.
        owner = APP_IsGuiThread() ? APP_MainWindow : NULL;
    }
    int OnInitControls() override;
    void OnButtonClicked(int id) override;
    VIEW_SETTINGS* values;
    VIEW_SETTINGS edit;
};

// Creates one visible child control and sets its caption if one is given. It returns null when the
// creation fails, in which case the caption is skipped.
HWND Make(DLG_BASE_CLASS* d, UINT id, int cls, DWORD style, int x, int y, int w, int h, const char* text = nullptr)
{
    HWND c = DLG_CreateControls(d, id, DLG_TYPE_U8, cls, 0, WS_CHILD | WS_VISIBLE | style, x, y, w, h);
    if (c && text)
        SetWindowTextA(c, text);
    return c;
}

// Makes all the controls first and binds them afterwards, because each binding refers to its
// control by id.
int VIEW_SETTINGS_DIALOG::OnInitControls()
{
    // The copy must be taken before the bindings below, which hand out the addresses of its
    // fields.
    edit = *values;
    const DWORD label = SS_LEFT, box = WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, check = BS_AUTOCHECKBOX | WS_TABSTOP;
    Make(this, kCross, DLG_CLASS_BUTTON, check, 8, 6, 100, 12, "クロスカーソル表示");
    Make(this, kShowCoords, DLG_CLASS_BUTTON, check, 116, 6, 110, 12, "カーソルに座標値表示");
    Make(this, 0xFFFF, DLG_CLASS_STATIC, label, 8, 24, 80, 10, "座標文字ｻｲｽﾞ    ：");
    Make(this, kTextSize, DLG_CLASS_EDIT, box, 90, 22, 40, 13);
    Make(this, 0xFFFF, DLG_CLASS_STATIC, label, 8, 40, 80, 10, "座標小数桁       ：");
    Make(this, kDecimals, DLG_CLASS_EDIT, box, 90, 38, 40, 13);
    struct PAIR {
        const char* caption;
        UINT x, y;
        // Id of the check box in front of the row, or 0 for a row without one. The base point and
        // the snap pitch have none; the two grids can be switched on and off.
        int check;
    } pairs[4] = {{"基点座標        X：", kBaseX, kBaseY, 0},
                  {"ｽﾅｯﾌﾟ値(Shift) X：", kSnapX, kSnapY, 0},
                  {"ｸﾞﾘｯﾄﾞ間隔 実  X：", kSolidX, kSolidY, kSolidOn},
                  {"ｸﾞﾘｯﾄﾞ間隔 破  X：", kDashedX, kDashedY, kDashedOn}};
    for (int i = 0; i < 4; ++i) {
        // Rows are 20 units apart from 58, so the four rows start at 58, 78, 98 and 118 and end
        // above the buttons at 152.
        const int y = 58 + 20 * i;
        if (pairs[i].check)
            Make(this, pairs[i].check, DLG_CLASS_BUTTON, check, 2, y, 10, 12);
        Make(this, 0xFFFF, DLG_CLASS_STATIC, label, 14, y + 2, 76, 10, pairs[i].caption);
        Make(this, pairs[i].x, DLG_CLASS_EDIT, box, 90, y, 56, 13);
        Make(this, 0xFFFF, DLG_CLASS_STATIC, label, 150, y + 2, 16, 10, "Y：");
        Make(this, pairs[i].y, DLG_CLASS_EDIT, box, 166, y, 56, 13);
    }
    Make(this, kOk, DLG_CLASS_BUTTON, BS_DEFPUSHBUTTON | WS_TABSTOP, 50, 152, 56, 16, "OK");
    Make(this, IDCANCEL, DLG_CLASS_BUTTON, BS_PUSHBUTTON | WS_TABSTOP, 126, 152, 56, 16, "ｷｬﾝｾﾙ");

    DLG_BindButton(this, DLG_TYPE_U8, kCross, &edit.cross, "クロスカーソル表示", 0);
    DLG_BindButton(this, DLG_TYPE_U8, kShowCoords, &edit.showCoords, "カーソルに座標値表示", 0);
    // The text size starts at 1 because a size of zero would show nothing, while zero decimals is
    // a valid choice that gives whole numbers.
    const unsigned char sizeLo = 1, sizeHi = 99, decLo = 0, decHi = 99;
    DLG_BindEdit(this, DLG_TYPE_U8, kTextSize, &edit.textSize, 0, &sizeLo, &sizeHi);
    DLG_BindEdit(this, DLG_TYPE_U8, kDecimals, &edit.decimals, 0, &decLo, &decHi);
    // The base point may lie anywhere, so its range is that of a double. Of the pitches, only the
    // snap pitch is limited to zero and above.
    const double anyLo = -DBL_MAX, anyHi = DBL_MAX, zero = 0;
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kBaseX, &edit.baseX, -1, &anyLo, &anyHi);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kBaseY, &edit.baseY, -1, &anyLo, &anyHi);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kSnapX, &edit.snapX, -1, &zero, &anyHi);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kSnapY, &edit.snapY, -1, &zero, &anyHi);
    DLG_BindButton(this, DLG_TYPE_U8, kSolidOn, &edit.solidOn, "", 0);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kSolidX, &edit.solidX, -1, &anyLo, &anyHi);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kSolidY, &edit.solidY, -1, &anyLo, &anyHi);
    DLG_BindButton(this, DLG_TYPE_U8, kDashedOn, &edit.dashedOn, "", 0);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kDashedX, &edit.dashedX, -1, &anyLo, &anyHi);
    DLG_BindEdit(this, DLG_TYPE_DOUBLE, kDashedY, &edit.dashedY, -1, &anyLo, &anyHi);
    return 0;
}

// OK leaves the dialog open when validation reports an error, and neither the caller's settings
// nor the record change. Otherwise the values are handed over, stored and saved before the dialog
// ends.
void VIEW_SETTINGS_DIALOG::OnButtonClicked(int id)
{
    if (id == kOk) {
        if (DLG_ValidateAndReport(this) != 0)
            return;
        *values = edit;
        Store(*values);
        SYS_SaveScreenSettings();
        // The result 1 is what MAP_RunViewSettingsDialog recognises as OK; 0xffff stands for
        // cancel.
        DLG_End(this, 1);
    } else if (id == IDCANCEL) {
        DLG_End(this, 0xffff);
    }
}

// Working settings of the dialog, filled again from the record each time it opens, so nothing
// carries over from an earlier run.
VIEW_SETTINGS g_settings;
}  // namespace

// Returns 0 after OK and 0xffff for every other result of the modal loop. On OK the record is
// already stored, but the graphics library still has the old settings until MAP_ApplyViewSettings
// runs.
int MAP_RunViewSettingsDialog()
{
    ReadRecord(&g_settings);
    VIEW_SETTINGS_DIALOG* d = new VIEW_SETTINGS_DIALOG(&g_settings);
    int r = DLG_RunModal(d);
    delete d;
    return r == 1 ? 0 : 0xffff;
}

// Takes its values from the record, not from the dialog, so it also works when no dialog has been
// opened. It only sets library state; redrawing the windows is up to the caller.
void MAP_ApplyViewSettings()
{
    VIEW_SETTINGS s;
    ReadRecord(&s);
    const int kind = s.cross ? GLIB_CURSOR_CROSS_HAIR : GLIB_CURSOR_PLAIN;
    // The cursor is erased before its kind and read-out change, while the library still holds the
    // settings it was drawn with.
    GLIB_EraseCursor();
    // The cursor records of the 36 graphics windows (six groups of six).
    for (int slot = 5; slot <= 40; ++slot)
        GLIB_CursorSlots[slot].kind = kind;
    GLIB_Cursor.showCoords = s.showCoords;
    GLIB_Cursor.textSize = s.textSize;
    GLIB_Cursor.decimals = s.decimals;
    GLIB_Cursor.originX = s.baseX;
    GLIB_Cursor.originY = s.baseY;
    GLIB_Cursor.pitchX = s.snapX;
    GLIB_Cursor.pitchY = s.snapY;
    // The base point serves twice: as the origin of the snap pitch above and as the origin of both
    // grids here, so snapped points and grid lines count from the same place.
    GLIB_GridOriginX = s.baseX;
    GLIB_GridOriginY = s.baseY;
    // Grid 1 is the solid one and grid 0 the dashed one, the reverse of their order in the record.
    GLIB_Grids[1].on = s.solidOn;
    GLIB_Grids[1].pitchX = s.solidX;
    GLIB_Grids[1].pitchY = s.solidY;
    GLIB_Grids[0].on = s.dashedOn;
    GLIB_Grids[0].pitchX = s.dashedX;
    GLIB_Grids[0].pitchY = s.dashedY;
}

void MAP_ViewSettings()
{
    if (MAP_RunViewSettingsDialog() != 0)
        return;
    MAP_ApplyViewSettings();
    // GLIB_RedrawWindow takes no window argument and works on the current one, so the loop
    // switches GLIB_CurrentWindow and the user's window is put back afterwards.
    short keep = GLIB_CurrentWindow;
    for (int g = 0; g < GLIB_GROUP_COUNT; ++g) {
        // A group without a redraw function has nothing that could draw its contents.
        if (!GLIB_Groups[g].redraw)
            continue;
        for (int k = 0; k < 6; ++k) {
            const GLIB_GROUP_WINDOW& w = GLIB_Groups[g].windows[k];
            if (w.slot < 0 || !w.shown)
                continue;
            // Window numbers start at 5 with six to a group: group 2, place 3 is window 5 + 12 + 3
            // = 20.
            GLIB_CurrentWindow = (short)(5 + 6 * g + k);
            GLIB_RedrawWindow();
        }
    }
    GLIB_CurrentWindow = keep;
    GLIB_InvalidateWindow(-1);
}

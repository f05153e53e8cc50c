#include "ui/dlg_layout.h"
#include "ui/dlg_items.h"
#include "glib/glib_error_sites.h"
#include <algorithm>
#include <cstring>
#include <string>

namespace {
const DWORD kLayoutStyle = 0x90C008C0;  // WS_POPUP WS_VISIBLE WS_CAPTION DS_CENTER DS_MODALFRAME DS_SETFONT
// The measuring run: no DS_CENTER, and hidden, so that measuring never flashes a window.
const DWORD kMeasureStyle = 0x90C000C0 & ~WS_VISIBLE;
const DWORD kChildStyle = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT;

int Scale(const DLG_BASE_CLASS* dlg) { return dlg->unitScale ? dlg->unitScale : 0x8000; }

void CloseRow(DLG_LAYOUT_CLASS* dlg) { dlg->width = std::max(dlg->width, dlg->rowX + dlg->marginRight); }

DLG_CONTROL_ROW* AppendRow(DLG_LAYOUT_CLASS* dlg, int height, int x)
{
    const bool first = dlg->rows.empty();
    if (!first)
        CloseRow(dlg);
    dlg->rowX = x == -1 ? dlg->marginLeft : x;
    dlg->rowY = first ? dlg->marginTop : dlg->height + dlg->spacing;
    dlg->height = dlg->rowY + (height == -1 ? dlg->rowHeight : height);
    DLG_CONTROL_ROW row;
    row.owner = dlg;
    row.height = height;
    row.rowNumber = (int)dlg->rows.size();
    row.rowX = &dlg->rowX;
    row.rowY = &dlg->rowY;
    row.distribute = 0;
    dlg->rows.push_back(row);
    return &dlg->rows.back();
}

DLG_CONTROL_DESC* DescOf(DLG_CONTROL_ROW* row, UINT id)
{
    const int place = DLG_IdPlace(id);
    if (place < 0 || place >= (int)row->controls.size())
        return nullptr;
    return &row->controls[place];
}

DLG_ENTRY_LIST* EntriesOf(const DLG_CONTROL_DESC& d)
{
    if (!d.extra)
        return nullptr;
    switch (d.extraKind) {
    case DLG_EXTRA_TEXT: return DLG_SplitLines(*(const CString*)d.extra);
    case DLG_EXTRA_STRINGS: return DLG_EntriesFromStrings(*(const DLG_STRINGS*)d.extra);
    case DLG_EXTRA_ENTRIES: return new DLG_ENTRY_LIST(*(const DLG_ENTRY_LIST*)d.extra);
    }
    return nullptr;
}

void BindDescription(DLG_LAYOUT_CLASS* dlg, const DLG_CONTROL_DESC& d)
{
    HWND control = GetDlgItem(dlg->window, (int)d.id);
    switch (d.controlClass) {
    case DLG_CLASS_EDIT:
        if (d.variable) {
            if (d.valueType == DLG_TYPE_TEXT)
                DLG_BindTextEdit(dlg, d.id, (CString*)d.variable, 0);
            else
                DLG_BindEdit(dlg, d.valueType, d.id, d.variable, -1);
        } else if (d.extra && d.extraKind == DLG_EXTRA_TEXT) {
            DLG_SetItemText(dlg, d.id, *(const CString*)d.extra);
        }
        break;
    case DLG_CLASS_BUTTON: {
        CString caption = d.caption;
        if (d.extra && d.extraKind == DLG_EXTRA_STRINGS && ((const DLG_STRINGS*)d.extra)->GetSize() > 0)
            caption = ((const DLG_STRINGS*)d.extra)->GetAt(0);
        if (d.variable)
            DLG_BindButton(dlg, d.valueType, d.id, d.variable, caption, 0);
        else if (control)
            SetWindowTextA(control, caption);
        break;
    }
    case DLG_CLASS_LISTBOX: {
        DLG_ENTRY_LIST* entries = EntriesOf(d);
        DLG_BindListBox(dlg, d.valueType, d.id, d.variable, entries);
        delete entries;
        break;
    }
    case DLG_CLASS_COMBOBOX: {
        DLG_ENTRY_LIST* entries = EntriesOf(d);
        if (d.variable)
            DLG_BindComboBox(dlg, d.valueType, d.id, d.variable, entries);
        else
            DLG_SetComboBoxEntries(dlg, d.id, entries);
        delete entries;
        break;
    }
    case DLG_CLASS_STATIC:
        if (d.variable)
            DLG_BindColorSwatchVar(dlg, d.id, nullptr, (COLORREF*)d.variable);
        else if (control)
            SetWindowTextA(control, d.caption);
        break;
    case DLG_CLASS_TRACKBAR: DLG_BindTrackbar(dlg, d.valueType, d.id, d.variable); break;
    case DLG_CLASS_DATE: DLG_BindDatePicker(dlg, d.valueType, d.id, d.variable); break;
    case DLG_CLASS_TIME: DLG_BindTimePicker(dlg, d.valueType, d.id, d.variable); break;
    }
}

void BuildLayoutTemplate(DLG_LAYOUT_CLASS* dlg, const char* title, int fontSize)
{
    DLG_STYLE_BLOCK block = {dlg->layoutStyle, dlg->layoutExStyle, 0, 0, 0, (short)dlg->width, (short)dlg->height};
    DLG_BuildTemplate(dlg, &block, title, nullptr, fontSize);
}

// The client width in dialog units that shows the whole title on the caption bar beside the
// close box (0 without a caption or before the units are known).
int TitleWidth(const DLG_LAYOUT_CLASS* dlg, const char* title)
{
    if (!title || !*title || !dlg->unitX || (dlg->layoutStyle & WS_CAPTION) != WS_CAPTION)
        return 0;
    NONCLIENTMETRICSA metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return 0;
    HFONT font = CreateFontIndirectA(&metrics.lfCaptionFont);
    HDC dc = GetDC(NULL);
    SIZE size = {};
    if (dc) {
        HGDIOBJ old = font ? SelectObject(dc, font) : NULL;
        GetTextExtentPoint32A(dc, title, (int)strlen(title), &size);
        if (old)
            SelectObject(dc, old);
        ReleaseDC(NULL, dc);
    }
    if (font)
        DeleteObject(font);
    if (size.cx <= 0)
        return 0;
    // The text, the buttons of the caption bar and the margins at both ends of the text.
    const int buttons = metrics.iCaptionWidth > 0 ? metrics.iCaptionWidth : GetSystemMetrics(SM_CXSIZE);
    const int pixels = size.cx + 2 * buttons + 16;
    return (int)(((long long)pixels * Scale(dlg) + dlg->unitX - 1) / dlg->unitX);
}

// Defaults, the measuring pass and the template of a run; false when the description refused.
bool PrepareRun(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner, int fontSize)
{
    DLG_SetLayoutDefaults(dlg);
    if (DLG_MeasureLayout(dlg, owner, fontSize) != 0)
        return false;
    // A dialog is at least as wide as its title.
    dlg->width = std::max(dlg->width, TitleWidth(dlg, title));
    dlg->title = title ? title : "";
    BuildLayoutTemplate(dlg, title, fontSize);
    dlg->owner = owner;
    return true;
}
}  // namespace

// ---------------------------------------------------------------------------------------------

DLG_CONTROL_DESC& DLG_CONTROL_DESC::operator=(const DLG_CONTROL_DESC& o)
{
    if (this == &o)
        return *this;
    ReleaseExtra();
    variable = o.variable;
    caption = o.caption;
    valueType = o.valueType;
    controlClass = o.controlClass;
    exStyle = o.exStyle;
    style = o.style;
    width = o.width;
    extraKind = o.extraKind;
    id = o.id;
    x = o.x;
    y = o.y;
    if (o.extra) {
        switch (o.extraKind) {
        case DLG_EXTRA_TEXT: extra = new CString(*(const CString*)o.extra); break;
        case DLG_EXTRA_STRINGS: {
            DLG_STRINGS* copy = new DLG_STRINGS;
            copy->Copy(*(const DLG_STRINGS*)o.extra);
            extra = copy;
            break;
        }
        case DLG_EXTRA_ENTRIES: extra = new DLG_ENTRY_LIST(*(const DLG_ENTRY_LIST*)o.extra); break;
        }
    }
    return *this;
}

void DLG_CONTROL_DESC::ReleaseExtra()
{
    if (extra) {
        switch (extraKind) {
        case DLG_EXTRA_TEXT: delete (CString*)extra; break;
        case DLG_EXTRA_STRINGS: delete (DLG_STRINGS*)extra; break;
        case DLG_EXTRA_ENTRIES: delete (DLG_ENTRY_LIST*)extra; break;
        }
    }
    extra = nullptr;
}

DLG_LAYOUT_CLASS::DLG_LAYOUT_CLASS()
{
    asChild = 0;
    title = "";
    DLG_SetLayoutDefaults(this);
}

DLG_LAYOUT_CLASS::~DLG_LAYOUT_CLASS() { rows.clear(); }

int DLG_LAYOUT_CLASS::OnInitControls() { return DLG_Layout(this); }
int DLG_LAYOUT_CLASS::OnControlsBound(int) { return 0; }

void DLG_SetLayoutDefaults(DLG_LAYOUT_CLASS* dlg)
{
    dlg->layoutStyle = dlg->asChild ? kChildStyle : kLayoutStyle;
    dlg->layoutExStyle = 0;
    dlg->marginLeft = dlg->marginRight = dlg->marginTop = dlg->marginBottom = 8;
    dlg->spacing = 4;
    dlg->rowHeight = 14;
    dlg->rowX = dlg->rowY = 0;
    dlg->width = dlg->height = 0;
    dlg->fixedWidth = dlg->fixedHeight = 0;
    dlg->maxHeight = -1;
    dlg->measured = 0;
    dlg->measureResult = 0;
}

DLG_CONTROL_ROW* DLG_StartRow(DLG_LAYOUT_CLASS* dlg, int height, int x) { return AppendRow(dlg, height, x); }

DLG_CONTROL_ROW* DLG_AddRow(DLG_LAYOUT_CLASS* dlg, DLG_LAYOUT_CLASS* child, int width, int height, int gap, int x)
{
    DLG_SetLayoutDefaults(child);
    DLG_MeasureLayout(child, dlg->window, dlg->fontSize);
    const int w = child->fixedWidth ? child->fixedWidth : width + child->width;
    const int h = child->fixedHeight ? child->fixedHeight : height + child->height;
    DLG_CONTROL_ROW* row = AppendRow(dlg, h, x);
    if (gap != -1)
        dlg->rowX += gap;
    DLG_CONTROL_DESC d;
    d.variable = child;
    d.exStyle = -1;
    d.style = -1;
    d.width = w;
    d.x = dlg->rowX;
    d.y = dlg->rowY;
    d.id = DLG_PackId(row->rowNumber, (int)row->controls.size());
    row->controls.push_back(d);
    dlg->rowX += w;
    return row;
}

UINT DLG_AddControl(DLG_CONTROL_ROW* row, void* variable, const char* caption, const DLG_CONTROL_KIND& kind,
                    int width, int gapBefore, int gapAfter)
{
    int& x = *row->rowX;
    if (gapBefore != -1)
        x += gapBefore;
    DLG_CONTROL_DESC d;
    d.variable = variable;
    d.caption = caption ? caption : "";
    d.valueType = kind.valueType;
    d.controlClass = kind.controlClass;
    d.exStyle = kind.exStyle;
    d.style = kind.style;
    d.width = width;
    d.x = x;
    d.y = *row->rowY;
    d.id = DLG_PackId(row->rowNumber, (int)row->controls.size());
    row->controls.push_back(d);
    x += width;
    if (gapAfter != -1)
        x += gapAfter;
    return d.id;
}

UINT DLG_AddStaticText(DLG_CONTROL_ROW* row, DWORD style, const char* caption, int width, int gapBefore, int gapAfter)
{
    if (width == -1) {
        int widest = 0, height = 0;
        DLG_MeasureText(row->owner, caption, &widest, &height);
        width = widest + 1;
    }
    return DLG_AddControl(row, nullptr, caption, DLG_CONTROL_KIND{DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, (int)style}, width,
                          gapBefore, gapAfter);
}

UINT DLG_AddCheckBox(DLG_CONTROL_ROW* row, void* variable, int valueType, const char* caption, int width,
                     int gapBefore, int gapAfter)
{
    if (width == -1)
        width = DLG_GetTextWidth(row->owner, caption ? caption : "") + 11;
    return DLG_AddControl(row, variable, caption, DLG_CONTROL_KIND{valueType, DLG_CLASS_BUTTON, 0, 0x50010003}, width,
                          gapBefore, gapAfter);
}

UINT DLG_AddComboBox(DLG_CONTROL_ROW* row, void* variable, const DLG_STRINGS* strings, const char* label, int width,
                     int gapAfter)
{
    if (label)
        DLG_AddControl(row, nullptr, label, DLG_CONTROL_KIND{DLG_TYPE_TEXT, DLG_CLASS_STATIC, 0, 0x50000202}, 40, -1, -1);
    UINT id = DLG_AddControl(row, variable, nullptr, DLG_CONTROL_KIND{DLG_TYPE_U8, DLG_CLASS_COMBOBOX, 0, 0x50210203},
                             width, -1, gapAfter);
    DLG_SetControlList(row, id, strings);
    return id;
}

void DLG_SetControlList(DLG_CONTROL_ROW* row, UINT id, const DLG_STRINGS* strings)
{
    DLG_CONTROL_DESC* d = DescOf(row, id);
    if (!d)
        return;
    d->ReleaseExtra();
    d->extraKind = DLG_EXTRA_STRINGS;
    DLG_STRINGS* copy = new DLG_STRINGS;
    if (strings)
        copy->Copy(*strings);
    d->extra = copy;
}

void DLG_SetControlInitText(DLG_CONTROL_ROW* row, UINT id, const char* text)
{
    DLG_CONTROL_DESC* d = DescOf(row, id);
    if (!d)
        return;
    d->ReleaseExtra();
    d->extraKind = DLG_EXTRA_TEXT;
    d->extra = new CString(text ? text : "");
}

void DLG_SetControlCaption(DLG_CONTROL_ROW* row, UINT id, const char* text)
{
    DLG_CONTROL_DESC* d = DescOf(row, id);
    if (d)
        d->caption = text ? text : "";
}

DLG_CONTROL_DESC* DLG_FindControlDesc(DLG_LAYOUT_CLASS* dlg, UINT id)
{
    const int row = DLG_IdRow(id);
    if (row < 0 || row >= (int)dlg->rows.size())
        return nullptr;
    return DescOf(&dlg->rows[row], id);
}

void DLG_SetControlStringList(DLG_LAYOUT_CLASS* dlg, UINT id, const DLG_STRINGS* strings)
{
    DLG_CONTROL_DESC* d = DLG_FindControlDesc(dlg, id);
    if (!d)
        DIAG_LibraryError(0, GLIB_MODULE_PANES, __LINE__);
    d->ReleaseExtra();
    if (strings) {
        d->extraKind = DLG_EXTRA_ENTRIES;
        d->extra = DLG_EntriesFromStrings(*strings);
    }
}

int DLG_MeasureText(DLG_BASE_CLASS* dlg, const char* caption, int* widest, int* height)
{
    int lines = 0, wide = 0;
    const char* p = caption ? caption : "";
    while (true) {
        const char* end = strchr(p, '\n');
        std::string line = end ? std::string(p, end - p) : std::string(p);
        wide = std::max(wide, DLG_GetTextWidth(dlg, line.c_str()));
        ++lines;
        if (!end)
            break;
        p = end + 1;
    }
    if (widest)
        *widest = wide;
    if (height)
        *height = lines * DLG_GetLineHeight(dlg);
    return lines;
}

int DLG_MeasureLayout(DLG_LAYOUT_CLASS* dlg, HWND owner, int fontSize)
{
    if (dlg->measured)
        return dlg->measureResult;
    // The measuring run must not move the window nor overwrite the position it reopens at.
    const int keep = dlg->keepPosition;
    const int savedX = dlg->savedX, savedY = dlg->savedY;
    dlg->keepPosition = 0;
    DLG_ResetItems(dlg);
    DLG_STYLE_BLOCK block = {kMeasureStyle, 0, 0, 0, 0, 100, 100};
    DLG_BuildTemplate(dlg, &block, "", nullptr, fontSize);
    dlg->owner = owner;
    DLG_RunModal(dlg);
    if (dlg->maxHeight != -1 && dlg->height > dlg->maxHeight) {
        dlg->layoutStyle |= WS_VSCROLL;
        if (dlg->unitX)
            dlg->width += (int)((long long)GetSystemMetrics(SM_CXVSCROLL) * Scale(dlg) / dlg->unitX);
        dlg->height = dlg->maxHeight;
    }
    dlg->keepPosition = keep;
    dlg->savedX = savedX;
    dlg->savedY = savedY;
    dlg->measured = 1;
    return dlg->measureResult;
}

int DLG_Layout(DLG_LAYOUT_CLASS* dlg)
{
    if (!dlg->measured) {
        dlg->rows.clear();
        dlg->rowX = dlg->rowY = 0;
        dlg->width = dlg->height = 0;
        dlg->measureResult = dlg->DescribeRows() ? 1 : 0;
        CloseRow(dlg);
        dlg->height += dlg->marginBottom;
        DLG_End(dlg, 0);
        return 0;
    }
    for (auto& row : dlg->rows) {
        if (!row.distribute || row.controls.empty())
            continue;
        int sum = 0;
        for (const auto& d : row.controls)
            sum += d.width;
        const int gap = (dlg->width - sum) / ((int)row.controls.size() + 1);
        int x = gap;
        for (auto& d : row.controls) {
            d.x = x;
            x += d.width + gap;
        }
    }
    for (auto& row : dlg->rows) {
        const int h = row.height == -1 ? dlg->rowHeight : row.height;
        for (auto& d : row.controls) {
            if (d.IsChild()) {
                DLG_LAYOUT_CLASS* child = (DLG_LAYOUT_CLASS*)d.variable;
                child->asChild = 1;
                HWND w = DLG_CreateLayoutModeless(child, "", dlg->window, dlg->fontSize);
                if (w) {
                    const int scale = Scale(dlg);
                    SetWindowPos(w, NULL, (int)((long long)d.x * dlg->unitX / scale),
                                 (int)((long long)d.y * dlg->unitY / scale), 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                }
                continue;
            }
            DLG_CreateControls(dlg, d.id, d.valueType, d.controlClass, (DWORD)d.exStyle, (DWORD)d.style, d.x, d.y,
                               d.width, h);
        }
    }
    for (auto& row : dlg->rows)
        for (auto& d : row.controls)
            if (!d.IsChild())
                BindDescription(dlg, d);
    const int result = dlg->OnControlsBound((int)dlg->rows.size());
    if (dlg->windowStyle & WS_VSCROLL) {
        dlg->rowStep = dlg->rowHeight + dlg->spacing;
        DLG_SetRowCount(dlg, (int)dlg->rows.size());
    }
    return result;
}

void DLG_SetRowCount(DLG_BASE_CLASS* dlg, int rows)
{
    dlg->rowCount = rows;
    RECT client;
    GetClientRect(dlg->window, &client);
    const int rowPixels = (int)((long long)dlg->rowStep * dlg->unitY / Scale(dlg));
    dlg->page = rowPixels > 0 ? (client.bottom - (client.top + dlg->rowsTop) + 1) / rowPixels : rows;
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = rows > 0 ? rows - 1 : 0;
    si.nPage = (UINT)std::max(dlg->page, 0);
    si.nPos = dlg->position;
    SetScrollInfo(dlg->window, SB_VERT, &si, TRUE);
    DLG_UpdateScrollBar(dlg);
}

int DLG_RunLayoutModal(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner)
{
    if (!PrepareRun(dlg, title, owner, 9))
        return 0;
    return DLG_RunModal(dlg);
}

HWND DLG_CreateLayoutModeless(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner, int fontSize)
{
    if (!PrepareRun(dlg, title, owner, fontSize))
        return NULL;
    return DLG_CreateModeless(dlg);
}

int DLG_RunLayoutInGraphicsLoop(DLG_LAYOUT_CLASS* dlg, const char* title, HWND owner, int fontSize)
{
    if (!DLG_CreateLayoutModeless(dlg, title, owner, fontSize))
        return dlg->result;
    return DLG_RunInGraphicsLoop(dlg);
}
